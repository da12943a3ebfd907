// The HTML slide show: picture copies and thumbnails, the fixed pages, and "data.js".

#include "discs/content/DiscExtras.h"

#include "discs/content/DiscFiles.h"
#include "discs/wizard/BurnChoices.h"
#include "discs/wizard/BurnWizardResources.h"
#include "imaging/Geometry.h"
#include "platform/files/Paths.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "writing/EncodeOptions.h"
#include "writing/WriterSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr DWORD kJpegCode = LVX_FORMAT_CODE('J', 'P', 'G', 0);
constexpr char kSlideshowFolder[] = "Slide show";
constexpr char kDataFolder[] = "Data";
constexpr char kHomePage[] = "https://www.lumvex.com/";
constexpr int kThumbnailBox = 100;
// "name_01" ... : more copies of one name than this are not made.
constexpr int kLastNumber = 9999;

struct Template {
    const char* name; // below the slide-show folder
    UINT id;
    const char* type;
};

// In the order they are written.
const Template kTemplates[] = {
    {"index.htm", IDR_SLIDESHOW_INDEX, kHtmlResourceType},
    {"Data/thumbs.htm", IDR_SLIDESHOW_THUMBS, kHtmlResourceType},
    {"Data/page.htm", IDR_SLIDESHOW_PAGE, kHtmlResourceType},
    {"Data/theme.js", IDR_SLIDESHOW_THEME, kHtmlResourceType},
    {"Data/common.js", IDR_SLIDESHOW_COMMON, kHtmlResourceType},
    {"Data/thumbs.css", IDR_SLIDESHOW_THUMBS_STYLE, kHtmlResourceType},
    {"Data/page.css", IDR_SLIDESHOW_PAGE_STYLE, kHtmlResourceType},
    {"Data/bg-tile.jpg", IDR_SLIDESHOW_BG_TILE, kBinaryResourceType},
    {"Data/masthead.jpg", IDR_SLIDESHOW_MASTHEAD, kBinaryResourceType},
    {"Data/home-button.gif", IDR_SLIDESHOW_HOME_BUTTON, kBinaryResourceType},
    {"Data/next-button.gif", IDR_SLIDESHOW_NEXT_BUTTON, kBinaryResourceType},
    {"Data/play-button.gif", IDR_SLIDESHOW_PLAY_BUTTON, kBinaryResourceType},
    {"Data/previous-button.gif", IDR_SLIDESHOW_PREVIOUS_BUTTON, kBinaryResourceType},
    {"Data/stop-button.gif", IDR_SLIDESHOW_STOP_BUTTON, kBinaryResourceType},
};

// A content picture of the show (whether or not its copies could be made).
bool IsShowPicture(const DiscNode& node)
{
    if (node.folder || node.kind != kDiscNodeContent || !node.sourceEntry)
        return false;
    CDirEntry& entry = *node.sourceEntry.Get();
    return entry.IsImage() && !entry.HasDecoderFlag4() && !entry.HasDecoderFlag8();
}

bool IsListed(const DiscNode& node)
{
    return IsShowPicture(node) && !node.slideshowExcluded;
}

DirEntryRefCountPtr& OutputOf(DiscNode& node, bool thumbnails)
{
    return thumbnails ? node.thumbnail : node.converted;
}

void Mark(DiscNode& node, bool thumbnails)
{
    node.slideshowExcluded = true;
    OutputOf(node, thumbnails).Release();
}

// The size a picture of W x H takes in the box: the side that limits gets the box's, the
// other keeps the proportion (cut, at least 1).
void FitIntoBox(int width, int height, int boxWidth, int boxHeight, int* outWidth, int* outHeight)
{
    const double w = width;
    const double h = height;
    if (w / h < static_cast<double>(boxWidth) / boxHeight) {
        *outWidth = static_cast<int>(w * (static_cast<double>(boxHeight) / h));
        *outHeight = boxHeight;
    } else {
        *outWidth = boxWidth;
        *outHeight = static_cast<int>((static_cast<double>(boxWidth) / w) * h);
    }
    *outWidth = std::max(*outWidth, 1);
    *outHeight = std::max(*outHeight, 1);
}

// Out of memory in the resampler is worth one more try once the decoder's buffers are gone.
Dib* Resample(const Dib& source, int width, int height)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            return ResampleDibOrNull(&source, width, height, 5, nullptr, nullptr);
        } catch (const std::bad_alloc&) {
        }
    }
    return nullptr;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string EncoderExtension(PlugInManager& plugIns, DWORD format)
{
    int index = -1;
    IE_PlugIn* encoder = plugIns.FindEncoderByFormat(format, &index);
    int count = 0;
    const IEP_FormatInfoS* formats = encoder ? encoder->GetFormats(&count) : nullptr;
    if (!formats || index < 0 || index >= count)
        return {};
    const IEP_FormatInfoS& info = formats[index];
    return LowerAscii(std::string(info.extension, strnlen(info.extension, sizeof info.extension)));
}

// The first free name of the output, made (empty) at once so that no other writer takes it;
// empty when none could be made.
std::string ReserveOutputName(const std::string& folder, const std::string& sourceName, bool thumbnails,
                              const std::string& extension)
{
    std::string base = (thumbnails ? "Thumb_" : "") + sourceName;
    // Only the file name's extension goes: a dot in a folder's name is no extension.
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.resize(dot);
    base = files::Join(folder, base);
    if (discfiles::ReserveFile(base + "." + extension))
        return base + "." + extension;
    for (int n = 1; n <= kLastNumber; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%02d.", n);
        const std::string name = base + suffix + extension;
        if (discfiles::ReserveFile(name))
            return name;
        if (!files::Exists(name))
            return {}; // not taken, yet not made: the folder refuses
    }
    return {};
}

bool StopRequested(DiscBuild& build)
{
    return build.Choices().Cancelled();
}

// A new show starts from nothing: what an earlier build left out or made may be different now
// (its files are gone).
void ClearShowMarks(DiscNodeList& list)
{
    for (auto& node : list) {
        node->slideshowExcluded = false;
        node->converted.Release();
        node->thumbnail.Release();
        ClearShowMarks(node->children);
    }
}

} // namespace

bool WriteEncodedPicture(PlugInManager& plugIns, Image& image, Dib& picture, DWORD format,
                         const EncodeOptionsBlock& options, const std::string& path)
{
    ImageWriter writer(plugIns);
    writer.Init();
    if (writer.Open(format, path.c_str(), true) != 0)
        return false;
    int count = 0;
    const IEP_FormatInfoS* formats = writer.GetEncoder()->GetFormats(&count);
    const int index = writer.GetFormatIndex();
    const DWORD flags = formats && index >= 0 && index < count ? formats[index].flags : 0;
    DecodedPage page;
    page.Borrow(&picture);
    EncodeImageRecord record{};
    page.FillRecord(&record);
    PageCompanions companions;
    companions.Gather(image, -1, flags);
    companions.FillRecord(&record);
    if (writer.WritePage(0, 1, &record, options.empty() ? nullptr : options.data(), nullptr, nullptr) != 0) {
        writer.Abort();
        return false;
    }
    return writer.Close(nullptr, nullptr, false) == 0;
}

// ---- Encoding of values

std::string JavaScriptString(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '<':
            // Keeps "</script>" out of the text should the data ever be put inline.
            out += "\\x3C";
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
            continue;
        }
        // U+2028 and U+2029 end a line in older script engines.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string UrlEncodePath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

// ---- The walk over the pictures

bool DiscExtras::CountSlideshowImages(const DiscNodeList& list, int* count)
{
    for (const auto& node : list) {
        if (!node)
            return false;
        if (node->folder) {
            if (!CountSlideshowImages(node->children, count))
                return false;
        } else if (IsListed(*node)) {
            ++*count;
        }
    }
    return true;
}

bool DiscExtras::BoxOf(const BurnChoices& choices, bool thumbnails, int* width, int* height) const
{
    if (thumbnails) {
        *width = *height = kThumbnailBox;
        return true;
    }
    if (!choices.reduceSize) {
        *width = *height = 0; // no limit
        return true;
    }
    if (!choices.SlideshowBox(width, height))
        return false;
    *width = std::max(*width, 1);
    *height = std::max(*height, 1);
    return true;
}

bool DiscExtras::WriteSlideshowPictures(DiscBuild& build, DiscNodeList& list, const std::string& folder,
                                        bool thumbnails, DWORD format, int* done, int total)
{
    for (auto& node : list) {
        if (StopRequested(build))
            return false;
        if (node->folder) {
            if (!WriteSlideshowPictures(build, node->children, folder, thumbnails, format, done, total))
                return false;
            continue;
        }
        if (!IsShowPicture(*node))
            continue;
        bool stop = false;
        WritePicture(build, *node, folder, thumbnails, format, done, total, &stop);
        if (stop)
            return false;
    }
    return true;
}

// One picture: decoded, reduced to the box when larger, written as the target format when it
// is another; false (the node marked) when it is left out of the show; *stop for a failure
// that ends the show.
bool DiscExtras::WritePicture(DiscBuild& build, DiscNode& node, const std::string& folder, bool thumbnails,
                              DWORD format, int* done, int total, bool* stop)
{
    PostMessage(build.Window(), thumbnails ? kBuildThumbnailsMessage : kBuildPicturesMessage,
                static_cast<WPARAM>(*done), static_cast<LPARAM>(total));
    Image image(*plugIns_, node.source.c_str());
    if (!image.CanOpen() || image.LoadAllPageInfo() != 0) {
        Mark(node, thumbnails);
        return false;
    }
    const EncodeOptionsBlock encodeOptions = GetDefaultEncodeOptions(*plugIns_, format);
    if (encodeOptions.empty()) {
        OutputOf(node, thumbnails).Release();
        *stop = true;
        return false;
    }
    int boxWidth = 0;
    int boxHeight = 0;
    if (!BoxOf(build.Choices(), thumbnails, &boxWidth, &boxHeight)) {
        OutputOf(node, thumbnails).Release();
        *stop = true;
        return false;
    }
    const int width = std::abs(image.GetPageWidth(-1));
    const int height = std::abs(image.GetPageHeight(-1));
    const bool resize = boxWidth > 0 && (width > boxWidth || height > boxHeight);
    int newWidth = width;
    int newHeight = height;
    DecodeOptions options;
    if (resize) {
        FitIntoBox(width, height, boxWidth, boxHeight, &newWidth, &newHeight);
        // A decoder that can decode at a reduced scale does so: a picture reduced to a few
        // hundred pixels never needs its full size in memory.
        options.targetWidth = newWidth;
        options.targetHeight = newHeight;
    }
    DecodedPage page;
    if (width <= 0 || height <= 0 || !image.Decode(options) || !page.TakeCurrent(image, nullptr, nullptr) ||
        !page.Get()->header) {
        Mark(node, thumbnails);
        return false;
    }
    const bool reencode = image.GetFormatCode() != format;
    if (!resize && !reencode) {
        OutputOf(node, thumbnails).Release(); // the source itself serves
        return true;
    }
    Dib* decoded = page.Get();
    DibPtr resized;
    const bool exact = std::abs(static_cast<int>(decoded->GetWidth())) == newWidth &&
                       std::abs(static_cast<int>(decoded->GetHeight())) == newHeight;
    if (resize && !exact) {
        resized.reset(Resample(*decoded, newWidth, newHeight));
        if (!resized) {
            Mark(node, thumbnails);
            return false;
        }
    }
    const std::string extension = EncoderExtension(*plugIns_, format);
    const std::string path = extension.empty() ? std::string()
                                               : ReserveOutputName(folder, std::string(files::FileName(node.source)),
                                                                   thumbnails, extension);
    if (path.empty()) {
        Mark(node, thumbnails);
        return false;
    }
    if (!WriteEncodedPicture(*plugIns_, image, resized ? *resized : *decoded, format, encodeOptions, path)) {
        files::DeleteFile(path);
        Mark(node, thumbnails);
        return false;
    }
    DirEntryRefCountPtr entry = files::Exists(path) ? build.Layout().GetEntry(path) : DirEntryRefCountPtr();
    if (!entry) {
        Mark(node, thumbnails);
        return false;
    }
    OutputOf(node, thumbnails) = entry;
    ++*done;
    return true;
}

// ---- The fixed files and "data.js"

bool DiscExtras::WriteSlideshowTemplates(const std::string& folder)
{
    if (!discfiles::MakeFolder(files::Join(folder, kDataFolder)))
        return false;
    for (const Template& file : kTemplates)
        if (!ExtractResourceToFile(DiscContentModule(), file.id, files::Join(folder, file.name), file.type, true))
            return false;
    return true;
}

bool DiscExtras::AppendPictureList(std::string& text, const DiscNodeList& list, const std::string& prefix,
                                   bool thumbnails)
{
    for (const auto& node : list) {
        if (node->folder) {
            if (!AppendPictureList(text, node->children, prefix + UrlEncodePath(node->discName) + "/", thumbnails))
                return false;
            continue;
        }
        if (!IsListed(*node))
            continue;
        const DirEntryRefCountPtr& output = thumbnails ? node->thumbnail : node->converted;
        std::string value;
        if (!output) {
            value = prefix + UrlEncodePath(node->discName);
        } else {
            const std::string path = output->GetPath();
            if (path.empty())
                return false;
            value = "../" + UrlEncodePath(std::string(files::FileName(path)));
        }
        text += "\"" + JavaScriptString(value) + "\",\r\n";
    }
    return true;
}

namespace {

// The last entry line of an array loses its comma.
void CloseArray(std::string& text, std::size_t start, const char* closing)
{
    if (text.size() > start + 3 && text.compare(text.size() - 3, 3, ",\r\n") == 0)
        text.erase(text.size() - 3, 1);
    text += closing;
}

std::string Line(const char* format, const std::string& value)
{
    std::string line = format;
    const std::size_t mark = line.find("%s");
    line.replace(mark, 2, JavaScriptString(value));
    return line;
}

} // namespace

bool DiscExtras::WriteSlideshowData(const std::string& folder, const DiscNodeList& list)
{
    int rows = 0;
    if (!CountSlideshowImages(list, &rows))
        return false;
    std::string text = "var title = \"\"\r\n";
    text += Line("var subTitle = \"%s\"\r\n", BurnWizardString(IDS_SLIDESHOW_DISC_SUBTITLE));
    text += Line("var URL = \"%s\"\r\n", kHomePage);
    text += Line("var BGCOLOR = \"%s\"\r\n", "#000000");
    text += Line("var TEXT = \"%s\"\r\n", "#FFFFFF");
    text += Line("var LINK = \"%s\"\r\n", "#000000");
    text += Line("var VLINK = \"%s\"\r\n", "#141414");
    text += Line("var ALINK = \"%s\"\r\n", "#141414");
    text += Line("var pageFontFamily = \"font-family: %s;\"\r\n", "Arial");
    text += Line("var pageFontSize = \"font-size: %s;\"\r\n", "medium");
    text += Line("var thumbFontFamily = \"font-family: %s;\"\r\n", "Arial");
    text += Line("var thumbFontSize = \"font-size: %s;\"\r\n", "medium");
    text += Line("var thumbFontColor = \"color: %s\";\r\n", "#FFFFFF");
    text += Line("var imageFontFamily = \"font-family: %s;\"\r\n", "Arial");
    text += Line("var imageFontSize = \"font-size: %s;\"\r\n", "medium");
    text += Line("var imageFontColor = \"color: %s\";\r\n", "#FFFFFF");
    text += "var rows = \"" + std::to_string(rows) + "\"\r\n";
    text += "var columns = \"1\"\r\n";

    text += "var thumbDB = new Array(\r\n";
    std::size_t start = text.size();
    if (!AppendPictureList(text, list, "../../", true))
        return false;
    CloseArray(text, start, ")\r\n\r\n");
    text += "var imageDB = new Array(\r\n";
    start = text.size();
    if (!AppendPictureList(text, list, "../../", false))
        return false;
    CloseArray(text, start, ")\r\n");
    for (const char* name : {"thumbMetadataDB", "imageMetadataDB"}) {
        text += std::string("var ") + name + " = new Array(\r\n";
        start = text.size();
        for (int i = 0; i < rows; ++i)
            text += "\"\",\"\",\"\",\"\",\"\",\"\",\r\n";
        CloseArray(text, start, ")\r\n");
    }
    const std::string path = files::Join(files::Join(folder, kDataFolder), "data.js");
    return discfiles::WriteFile(path, text, discfiles::Create::Truncate);
}

bool DiscExtras::BuildHtmlSlideshow(DiscBuild& build)
{
    if (!plugIns_)
        return false;
    if (!ExtractResourceToFile(DiscContentModule(), IDR_AUTORUN_LAUNCHER, build.WorkPath("ShellExe.exe"),
                               kBinaryResourceType, true) ||
        !WriteSlideshowAutorun(build))
        return false;
    const std::string folder = build.WorkPath(kSlideshowFolder);
    if (!discfiles::MakeFolder(folder))
        return false;
    const DWORD format = kJpegCode;
    if (!plugIns_->FindEncoderByFormat(format, nullptr))
        return false;
    DiscNodeList& list = build.Layout().ActiveRootList();
    ClearShowMarks(list);
    int total = 0;
    if (!CountSlideshowImages(list, &total))
        return false;
    int done = 1;
    if (!WriteSlideshowPictures(build, list, folder, false, format, &done, total))
        return false;
    done = 1;
    return WriteSlideshowPictures(build, list, folder, true, format, &done, total) &&
           WriteSlideshowTemplates(folder) && WriteSlideshowData(folder, list);
}
