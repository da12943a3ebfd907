// The MPV disc's steps: the content's media converted into what MPV players read, then the
// album (manifest, thumbnails, player page) added to the disc's root.

#include "core/MetadataValue.h"
#include "discs/content/DiscExtras.h"
#include "discs/content/HighMatBuilder.h"
#include "discs/content/MpvBuilder.h"
#include "discs/media/MediaTranscoder.h"
#include "discs/media/TranscodingProgressDlg.h"
#include "discs/wizard/BurnChoices.h"
#include "imaging/Geometry.h"
#include "platform/files/Paths.h"
#include "platform/transcode/Transcode.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "writing/EncodeOptions.h"
#include "writing/WriterSupport.h"

#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace {

constexpr DWORD Code(char a, char b, char c)
{
    return LVX_FORMAT_CODE(a, b, c, 0);
}
constexpr DWORD kJpegFormat = Code('J', 'P', 'G');

bool OneOf(DWORD code, std::initializer_list<DWORD> codes)
{
    for (DWORD kept : codes)
        if (code == kept)
            return true;
    return false;
}

// The dialog's answer is its cancel flag.
LRESULT SendToDialog(QWidget* dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!dialog)
        return 0;
    return SendMessage(static_cast<CTranscodingProgressDlg*>(dialog)->Handle(), message, wParam, lParam);
}

std::string ChangeExtension(const std::string& name, const char* extension)
{
    const std::size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    return base + "." + extension;
}

} // namespace

std::string DiscExtras::TranscodeFolder(DiscBuild& build)
{
    std::string parent;
    const std::string folder = MakePrivateWorkFolder("Transcode", &parent);
    if (!folder.empty())
        build.AddTemporaryPath(parent);
    return folder;
}

// A picture decoded at its own size and written as JPEG; false only when the writing fails (a
// picture no decoder reads stays as it is).
bool DiscExtras::ConvertPictureToJpeg(const std::string& source, const std::string& target, bool* made)
{
    *made = false;
    if (!plugIns_)
        return true;
    Image image(*plugIns_, source.c_str());
    if (!image.CanOpen())
        return true;
    DecodeOptions options;
    options.targetDepth = 24;
    DecodedPage page;
    if (!image.Decode(options) || !page.TakeCurrent(image, nullptr, nullptr) || !page.Get() || !page.Get()->header)
        return true;
    if (!WriteEncodedPicture(*plugIns_, image, *page.Get(), kJpegFormat,
                             GetDefaultEncodeOptions(*plugIns_, kJpegFormat), target)) {
        files::DeleteFile(target);
        return false;
    }
    *made = true;
    return true;
}

const char* MpvConversion(bool video, bool audio, bool picture, DWORD code)
{
    if (video)
        return OneOf(code, {Code('A', 'V', 'I'), Code('Q', 'T', 0), Code('M', 'P', 'G'), Code('W', 'M', 'V'),
                            Code('M', 'O', 'V')})
                   ? nullptr
                   : "wmv";
    if (audio)
        return OneOf(code, {Code('M', 'P', '3'), Code('W', 'M', 'A'), Code('W', 'A', 'V')}) ? nullptr : "wma";
    if (picture)
        return OneOf(code, {kJpegFormat, Code('G', 'I', 'F'), Code('P', 'N', 'G'), Code('B', 'M', 'P')}) ? nullptr
                                                                                                         : "jpg";
    return nullptr;
}

// The MPV rules: media MPV players do not read are converted; the rest stays.
bool DiscExtras::ConvertForMpv(DiscNode& node, const std::string& folder, int index, std::string* target,
                               const char** extension, QWidget* dialog)
{
    CDirEntry& entry = *node.sourceEntry.Get();
    DWORD code = 0;
    if (!entry.GetImageType(&code, 0))
        return true; // a format that cannot be read: nothing is converted
    char name[64];
    auto transcode = [&](std::uint32_t tag, const char* ext) {
        std::snprintf(name, sizeof name, "qor%d.%s", index, ext);
        *target = files::Join(folder, name);
        *extension = ext;
        const TranscodeRequest request{node.source.c_str(), 0,   GetMediaDurationMs(node.source.c_str()),
                                       target->c_str(),     tag, nullptr};
        return TranscodeMedia(&request, dialog, dialog ? TranscodeProgressToDialog : nullptr, folder.c_str()) == 0;
    };
    const char* ext = MpvConversion(entry.HasDecoderFlag4(), entry.HasDecoderFlag8(), entry.IsImage(), code);
    if (!ext)
        return true;
    if (ext[2] == 'v')
        return transcode(kFormatWmv, "wmv");
    if (ext[2] == 'a')
        return transcode(kFormatWma, "wma");
    std::snprintf(name, sizeof name, "qor%d.jpg", index);
    *target = files::Join(folder, name);
    *extension = "jpg";
    bool made = false;
    return ConvertPictureToJpeg(node.source, *target, &made);
}

bool DiscExtras::PrepareMpvMedia(DiscBuild& build, QWidget* dialog)
{
    std::vector<DiscLayout::CNode> table;
    build.Layout().CollectFiles(table, build.Layout().ActiveRootList(), true, {});
    const std::string folder = TranscodeFolder(build);
    if (folder.empty())
        return false;
    SendToDialog(dialog, kTranscodeSetOverallRange, 0, static_cast<LPARAM>(table.size()));
    SendToDialog(dialog, kTranscodeSetFileRange, 0, 100);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (SendToDialog(dialog, kTranscodeQueryCancel, 0, 0) != 0 || build.Choices().Cancelled())
            return false;
        SendToDialog(dialog, kTranscodeSetOverallPos, i, 0);
        DiscNode& node = *table[i].node;
        if (!node.sourceEntry)
            continue;
        std::string target;
        const char* extension = nullptr;
        if (!ConvertForMpv(node, folder, static_cast<int>(i), &target, &extension, dialog))
            return false;
        if (!extension || !files::Exists(target))
            continue;
        PointNodeAt(build, node, target, extension);
    }
    return true;
}

bool DiscExtras::BuildMpvDisc(DiscBuild& build)
{
    CMPVBuilder builder(plugIns_);
    std::vector<std::string> folders;
    builder.AddFolderTo(folders);
    for (const std::string& folder : folders)
        build.AddTemporaryPath(folder);
    builder.SetCreator(CurrentUserName());
    builder.SetDescription(build.Choices().discLabel);
    builder.SetTitle(build.Choices().discLabel);
    std::vector<DiscLayout::CNode> table;
    build.Layout().CollectFiles(table, build.Layout().ActiveRootList(), true, {});
    for (const DiscLayout::CNode& file : table)
        builder.AddFile(file.node->sourceEntry, file.path);
    // Both files go into the build's own work folder, never to fixed names shared with others.
    const std::string manifest = build.WorkPath("album.pvm");
    build.AddTemporaryPath(manifest);
    builder.WriteManifest(manifest);
    build.Layout().AddPathToTree(manifest, kDiscNodeMpv);
    const std::string player = build.WorkPath("player.htm");
    build.AddTemporaryPath(player);
    WritePlayerPage(player);
    build.Layout().AddPathToTree(player, kDiscNodeMpv);
    if (!builder.GetFolder().empty())
        build.Layout().AddEntryToTree(build.Layout().GetEntry(builder.GetFolder()), &build.Layout().ActiveRoot(),
                                      kDiscNodeMpv);
    return true;
}

// ---- HighMAT discs

void HighMatVideoSize(int width, int height, int* outWidth, int* outHeight)
{
    // Raised to a multiple of 4 first, then limited; a size that cannot be read takes the limit.
    auto fit = [](int side, int limit) {
        if (side <= 0)
            return limit;
        const int raised = (side + 3) / 4 * 4;
        return raised < limit ? raised : limit;
    };
    *outWidth = fit(width, kHighMatVideoWidth);
    *outHeight = fit(height, kHighMatVideoHeight);
}

double HighMatFrameRate(double rate)
{
    if (!(rate >= 1))
        return 25;
    return rate > 30 ? 30 : rate;
}

namespace {

std::string PropertyText(CDirEntry& entry, int tag)
{
    MetadataValue value;
    std::string text;
    if (!entry.GetPropertyValue(5, tag, &value, kLoadCatalogueThenSource) || !value.Format(&text))
        return {};
    return text;
}

} // namespace

bool DiscExtras::TranscodeVideoToWmv(CDirEntry& entry, const std::string& target, QWidget* dialog)
{
    int width = 0;
    int height = 0;
    entry.GetWidth(&width, kLoadCatalogueThenSource);
    entry.GetHeight(&height, kLoadCatalogueThenSource);
    const std::string source = entry.GetPath();
    transcode::MediaInfo info;
    // The entry knows no size for a pure video format: the stream tells it.
    if ((width <= 0 || height <= 0) && transcode::ProbeMedia(source, &info)) {
        width = info.width;
        height = info.height;
    }
    WmvSettings settings{};
    settings.profileResource = kHighMatVideoProfile;
    HighMatVideoSize(width, height, &settings.width, &settings.height);
    settings.frameRate = HighMatFrameRate(std::atof(PropertyText(entry, 144).c_str()));
    const TranscodeRequest request{source.c_str(), 0,          GetMediaDurationMs(source.c_str()),
                                   target.c_str(), kFormatWmv, &settings};
    return TranscodeMedia(&request, dialog, dialog ? TranscodeProgressToDialog : nullptr) == 0;
}

bool DiscExtras::TranscodeAudioToWma(CDirEntry& entry, const std::string& target, QWidget* dialog)
{
    // Each new attribute goes to the head of the list: Title, album title, author.
    std::vector<std::u16string> texts;
    std::vector<MediaAttribute> nodes;
    texts.reserve(3);
    nodes.reserve(3);
    for (auto [tag, attribute] : {std::pair{148, 2}, std::pair{150, 12}, std::pair{149, 1}}) {
        const std::string text = PropertyText(entry, tag);
        if (text.empty())
            continue;
        texts.push_back(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String());
        MediaAttribute node{};
        node.attribute = static_cast<std::uint16_t>(attribute);
        node.dataType = kAttributeString;
        node.value.text = texts.back().c_str();
        node.next = nodes.empty() ? nullptr : &nodes.back();
        nodes.push_back(node);
    }
    WmaSettings settings{};
    settings.profileResource = kHighMatAudioProfile;
    settings.attributes = nodes.empty() ? nullptr : &nodes.back();
    const std::string source = entry.GetPath();
    const TranscodeRequest request{source.c_str(), 0,          GetMediaDurationMs(source.c_str()),
                                   target.c_str(), kFormatWma, &settings};
    return TranscodeMedia(&request, dialog, dialog ? TranscodeProgressToDialog : nullptr) == 0;
}

bool DiscExtras::ConvertPictureForHighMat(CDirEntry& entry, const std::string& target)
{
    if (!plugIns_)
        return false;
    const std::string source = entry.GetPath();
    Image image(*plugIns_, source.c_str());
    if (!image.CanOpen())
        return false;
    if (image.GetFormatCode() == kJpegFormat && image.GetDisplayWidth(-1) <= kHighMatPictureWidth &&
        image.GetDisplayHeight(-1) <= kHighMatPictureHeight)
        return true;
    int width = 0;
    int height = 0;
    FitPageIntoBox(kHighMatPictureWidth, kHighMatPictureHeight, std::abs(static_cast<int>(image.GetDisplayWidth(-1))),
                   std::abs(static_cast<int>(image.GetDisplayHeight(-1))), &width, &height);
    DecodeOptions options;
    options.targetWidth = width;
    options.targetHeight = height;
    options.targetDepth = 24;
    DecodedPage page;
    if (!image.Decode(options) || !page.TakeCurrent(image, nullptr, nullptr) || !page.Get() || !page.Get()->header)
        return false;
    Dib* decoded = page.Get();
    DibPtr resized;
    if (std::abs(static_cast<int>(decoded->GetWidth())) > kHighMatPictureWidth ||
        std::abs(static_cast<int>(decoded->GetHeight())) > kHighMatPictureHeight) {
        resized.reset(ResampleDibOrNull(decoded, width, height, 5, nullptr, nullptr));
        if (!resized)
            return false;
    }
    if (!WriteEncodedPicture(*plugIns_, image, resized ? *resized : *decoded, kJpegFormat,
                             GetDefaultEncodeOptions(*plugIns_, kJpegFormat), target)) {
        files::DeleteFile(target);
        return false;
    }
    return true;
}

bool DiscExtras::PrepareHighMatMedia(DiscBuild& build, QWidget* dialog)
{
    std::vector<DiscLayout::CNode> table;
    build.Layout().CollectFiles(table, build.Layout().ActiveRootList(), true, {});
    const std::string folder = TranscodeFolder(build);
    if (folder.empty())
        return false;
    SendToDialog(dialog, kTranscodeSetOverallRange, 0, static_cast<LPARAM>(table.size()));
    SendToDialog(dialog, kTranscodeSetFileRange, 0, 100);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (SendToDialog(dialog, kTranscodeQueryCancel, 0, 0) != 0 || build.Choices().Cancelled())
            return false;
        SendToDialog(dialog, kTranscodeSetOverallPos, i, 0);
        DiscNode& node = *table[i].node;
        if (!node.sourceEntry)
            continue;
        CDirEntry& entry = *node.sourceEntry.Get();
        const char* extension = nullptr;
        char name[64];
        std::string target;
        auto named = [&](const char* ext) {
            std::snprintf(name, sizeof name, "qor%zu.%s", i, ext);
            target = files::Join(folder, name);
            extension = ext;
            return target;
        };
        bool converted = true;
        if (entry.HasDecoderFlag4())
            converted = TranscodeVideoToWmv(entry, named("wmv"), dialog);
        else if (entry.HasDecoderFlag8())
            converted = TranscodeAudioToWma(entry, named("wma"), dialog);
        else if (entry.IsImage())
            converted = ConvertPictureForHighMat(entry, named("jpg"));
        if (!converted)
            return false;
        if (extension && files::Exists(target))
            PointNodeAt(build, node, target, extension);
    }
    return true;
}

void DiscExtras::PointNodeAt(DiscBuild& build, DiscNode& node, const std::string& target, const char* extension)
{
    DirEntryRefCountPtr converted = build.Layout().GetEntry(target);
    if (!converted)
        return;
    node.sourceEntry = converted;
    node.source = target;
    node.discName = ChangeExtension(node.discName, extension);
    node.sourceName = ChangeExtension(node.sourceName, extension);
}

bool DiscExtras::BuildHighMatDisc(DiscBuild& build)
{
    CHighMATBuilder builder;
    // Unlike the layout it stood for, the folder goes with the build's other temporary paths.
    if (!builder.PrivateFolder().empty())
        build.AddTemporaryPath(builder.PrivateFolder());
    std::vector<DiscLayout::CNode> table;
    build.Layout().CollectFiles(table, build.Layout().ActiveRootList(), true, {});
    for (const DiscLayout::CNode& file : table)
        builder.AddFile(file.node, file.path);
    builder.Build(highMatModule_.empty() ? HighMatModulePath() : highMatModule_);
    if (!builder.GetFolder().empty())
        build.Layout().AddEntryToTree(build.Layout().GetEntry(builder.GetFolder()), &build.Layout().ActiveRoot(),
                                      kDiscNodeHighMat);
    return true;
}
