#include "creators/album/AlbumProject.h"

#include "core/XmlDocument.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr char kRootName[] = "MiniCorvantine";
constexpr char kVersion[] = "1.0.0";
const char* const kKindNames[] = {"Slideshow", "Screensaver", "Flash"};

const char* TextOf(const XmlNode* node)
{
    const char* text = node ? node->GetText() : nullptr;
    return text ? text : "";
}

// The decimal and flag values of a slide-show project, in the order they are written.
struct IntKey {
    const char* name;
    std::int32_t CorvantineShowSettings::*field;
    std::int32_t CorvantineTextBand::*bandField;
    CorvantineTextBand CorvantineShowSettings::*band;
};

const IntKey kShowInts[] = {
    {"Delay", &CorvantineShowSettings::delay, nullptr, nullptr},
    {"AutoAdvance", &CorvantineShowSettings::autoAdvance, nullptr, nullptr},
    {"AudioMode", &CorvantineShowSettings::audioMode, nullptr, nullptr},
    {"Exif", &CorvantineShowSettings::exif, nullptr, nullptr},
    {"StretchImages", &CorvantineShowSettings::stretchImages, nullptr, nullptr},
    {"StretchVideo", &CorvantineShowSettings::stretchVideo, nullptr, nullptr},
    {"CacheSize", &CorvantineShowSettings::cacheSize, nullptr, nullptr},
    {"Autohide", &CorvantineShowSettings::autoHide, nullptr, nullptr},
    {"Direction", &CorvantineShowSettings::direction, nullptr, nullptr},
    {"Repeat", &CorvantineShowSettings::repeat, nullptr, nullptr},
    {"OutputSize", &CorvantineShowSettings::outputSize, nullptr, nullptr},
    {"UseHeader", nullptr, &CorvantineTextBand::show, &CorvantineShowSettings::header},
    // The stored key has always been spelt so; reader and writer share it.
    {"HeaderAligh", nullptr, &CorvantineTextBand::align, &CorvantineShowSettings::header},
    {"UseHeaderBGClr", nullptr, &CorvantineTextBand::useBackground, &CorvantineShowSettings::header},
    {"UseFooter", nullptr, &CorvantineTextBand::show, &CorvantineShowSettings::footer},
    {"FooterAlign", nullptr, &CorvantineTextBand::align, &CorvantineShowSettings::footer},
    {"UseFooterBGClr", nullptr, &CorvantineTextBand::useBackground, &CorvantineShowSettings::footer},
    {"CaptionAlign", nullptr, &CorvantineTextBand::align, &CorvantineShowSettings::caption},
    {"UseCaptionBGClr", nullptr, &CorvantineTextBand::useBackground, &CorvantineShowSettings::caption},
};

std::int32_t& IntOf(CorvantineShowSettings& show, const IntKey& key)
{
    return key.field ? show.*key.field : (show.*key.band).*key.bandField;
}

struct ColorKey {
    const char* name;
    COLORREF CorvantineShowSettings::*field;
    COLORREF CorvantineTextBand::*bandField;
    CorvantineTextBand CorvantineShowSettings::*band;
};

const ColorKey kShowColors[] = {
    {"BGClr", &CorvantineShowSettings::backgroundColor, nullptr, nullptr},
    {"FooterBGClr", nullptr, &CorvantineTextBand::backgroundColor, &CorvantineShowSettings::footer},
    {"FooterFontClr", nullptr, &CorvantineTextBand::fontColor, &CorvantineShowSettings::footer},
    {"CaptionBGClr", nullptr, &CorvantineTextBand::backgroundColor, &CorvantineShowSettings::caption},
    {"CaptionFontClr", nullptr, &CorvantineTextBand::fontColor, &CorvantineShowSettings::caption},
    {"HeaderBGClr", nullptr, &CorvantineTextBand::backgroundColor, &CorvantineShowSettings::header},
    {"HeaderFontClr", nullptr, &CorvantineTextBand::fontColor, &CorvantineShowSettings::header},
};

COLORREF& ColorOf(CorvantineShowSettings& show, const ColorKey& key)
{
    return key.field ? show.*key.field : (show.*key.band).*key.bandField;
}

struct BandKey {
    const char* name;
    CorvantineTextBand CorvantineShowSettings::*band;
};

const BandKey kShowStrings[] = {
    {"CaptionString", &CorvantineShowSettings::caption},
    {"FooterString", &CorvantineShowSettings::footer},
    {"HeaderString", &CorvantineShowSettings::header},
};
const BandKey kShowFonts[] = {
    {"FooterFont", &CorvantineShowSettings::footer},
    {"HeaderFont", &CorvantineShowSettings::header},
    {"CaptionFont", &CorvantineShowSettings::caption},
};

// The Flash values that are whole numbers, in the order they are written. Times, the frame
// rate and the stage size are kept only above a least value; the direction as read.
struct FlashIntKey {
    const char* name;
    std::int32_t CorvantineFlashSettings::*field;
    std::int64_t least; // stored only when greater
};
struct FlashFlagKey {
    const char* name;
    BYTE CorvantineFlashSettings::*field;
};

const FlashIntKey kFlashInts[] = {
    {"TransitionTime", &CorvantineFlashSettings::transitionTime, 0},
    {"DelayTime", &CorvantineFlashSettings::displayTime, 0},
    {"FPS", &CorvantineFlashSettings::frameRate, 0},
    {"FlashWidth", &CorvantineFlashSettings::width, 1},
    {"FlashHeight", &CorvantineFlashSettings::height, 1},
    {"FlashDirection", &CorvantineFlashSettings::order, INT64_MIN},
};
const FlashFlagKey kFlashFlags[] = {
    {"Stretch", &CorvantineFlashSettings::stretch},
    {"FlashRepeat", &CorvantineFlashSettings::loop},
    {"ShowButtons", &CorvantineFlashSettings::showButtons},
    {"GenerateHTML", &CorvantineFlashSettings::generateHtml},
    {"ManualAdvance", &CorvantineFlashSettings::manualAdvance},
};

void WriteFlashOptions(XmlNode* options, const CorvantineFlashSettings& flash)
{
    auto add = [options](const char* name, int value) {
        CCorvantineProject::AddOptionElement(options, name, FormatToString("%d", value).c_str());
    };
    add("TransitionTime", flash.transitionTime);
    add("DelayTime", flash.displayTime);
    add("FPS", flash.frameRate);
    add("Stretch", flash.stretch ? 1 : 0);
    add("FlashWidth", flash.width);
    add("FlashHeight", flash.height);
    add("FlashRepeat", flash.loop ? 1 : 0);
    add("ShowButtons", flash.showButtons ? 1 : 0);
    add("FlashDirection", flash.order);
    add("GenerateHTML", flash.generateHtml ? 1 : 0);
    add("ManualAdvance", flash.manualAdvance ? 1 : 0);
    add("BGColorR", flash.red);
    add("BGColorG", flash.green);
    add("BGColorB", flash.blue);
}

void WriteShowOptions(XmlNode* options, CorvantineShowSettings show)
{
    for (const IntKey& key : kShowInts)
        CCorvantineProject::AddOptionElement(options, key.name, FormatToString("%d", IntOf(show, key)).c_str());
    for (const ColorKey& key : kShowColors)
        CCorvantineProject::AddOptionElement(options, key.name,
                                             FormatToString("%X", static_cast<unsigned>(ColorOf(show, key))).c_str());
    CCorvantineProject::AddOptionElement(options, "AudioFile", show.audioFile.c_str());
    for (const BandKey& key : kShowStrings)
        CCorvantineProject::AddOptionElement(options, key.name, (show.*key.band).text.c_str());
    for (const BandKey& key : kShowFonts)
        CCorvantineProject::AddOptionElement(options, key.name, FontToHex((show.*key.band).font).c_str());
}

void ReadFlashOptions(const XmlNode* options, CorvantineFlashSettings& flash)
{
    for (const FlashIntKey& key : kFlashInts)
        if (const XmlNode* node = CCorvantineProject::FindChildElement(options, key.name)) {
            const int value = std::atoi(TextOf(node));
            if (value > key.least)
                flash.*key.field = value;
        }
    for (const FlashFlagKey& key : kFlashFlags)
        if (const XmlNode* node = CCorvantineProject::FindChildElement(options, key.name))
            flash.*key.field = std::atoi(TextOf(node)) != 0 ? 1 : 0;
    const XmlNode* red = CCorvantineProject::FindChildElement(options, "BGColorR");
    const XmlNode* green = CCorvantineProject::FindChildElement(options, "BGColorG");
    const XmlNode* blue = CCorvantineProject::FindChildElement(options, "BGColorB");
    if (red && green && blue) {
        flash.red = static_cast<BYTE>(std::atoi(TextOf(red)));
        flash.green = static_cast<BYTE>(std::atoi(TextOf(green)));
        flash.blue = static_cast<BYTE>(std::atoi(TextOf(blue)));
    }
}

void ReadShowOptions(const XmlNode* options, CorvantineShowSettings& show)
{
    for (const IntKey& key : kShowInts)
        if (const XmlNode* node = CCorvantineProject::FindChildElement(options, key.name))
            IntOf(show, key) = std::atoi(TextOf(node));
    for (const ColorKey& key : kShowColors)
        if (const XmlNode* node = CCorvantineProject::FindChildElement(options, key.name))
            ColorOf(show, key) = static_cast<COLORREF>(std::strtoul(TextOf(node), nullptr, 16));
    if (const XmlNode* node = CCorvantineProject::FindChildElement(options, "AudioFile"))
        show.audioFile = TextOf(node);
    for (const BandKey& key : kShowStrings)
        if (const XmlNode* node = CCorvantineProject::FindChildElement(options, key.name))
            (show.*key.band).text = TextOf(node);
    for (const BandKey& key : kShowFonts)
        if (const XmlNode* node = CCorvantineProject::FindChildElement(options, key.name))
            (show.*key.band).font = FontFromHex(TextOf(node));
}

bool FileExists(const std::string& path)
{
    files::FileFacts facts;
    return files::GetFileFacts(path, &facts) == ERROR_SUCCESS && !facts.isFolder;
}

// The root element of a parsed project, or null.
XmlNode* FindRoot(const XmlDocument& document)
{
    XmlNode* top = document.GetRoot();
    if (!top)
        return nullptr;
    if (top->GetName() == kRootName)
        return top;
    return CCorvantineProject::FindChildElement(top, kRootName);
}

void TakeOutputKind(const XmlNode* type, int* outputKind)
{
    const char* text = TextOf(type);
    for (int kind = 0; kind < 3; ++kind)
        if (std::strcmp(text, kKindNames[kind]) == 0 && outputKind)
            *outputKind = kind;
}

} // namespace

int FindCorvantineFile(CorvantineFileTable& table, const DirEntryRefCountPtr& entry)
{
    for (std::int32_t i = 0; i < table.GetCount(); ++i)
        if (table[i] && table[i]->entry && table[i]->entry->IsSame(entry))
            return i;
    return -1;
}

void SyncCorvantineFiles(CorvantineFileTable& table, const CDirRefTable& entries,
                         const std::function<CCorvantineFile*(const DirEntryRefCountPtr&)>& makeFile)
{
    std::vector<CCorvantineFile*> ordered;
    ordered.reserve(static_cast<std::size_t>(entries.GetCount()));
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        const int found = FindCorvantineFile(table, entries[i]);
        if (found >= 0) {
            ordered.push_back(table[found]);
            table.RemoveAt(found);
        } else {
            ordered.push_back(makeFile(entries[i]));
        }
    }
    table.RemoveAll();
    for (CCorvantineFile* file : ordered)
        table.Add(file);
}

CCorvantineProject::CCorvantineProject(CDataManagerContext* context, CCorvantineOptions* options)
    : context_(context), options_(options)
{
    files_.SetOwnsItems(true);
}

int CCorvantineProject::SaveProject(const char* path, int outputKind)
{
    if (!path || !*path)
        return 0;
    XmlDocument document;
    document.CreateRoot(1);
    auto* root = new XmlNode(kRootName);
    document.GetRoot()->AppendChild(root);
    AddOptionElement(root, "Type", outputKind >= 0 && outputKind <= 2 ? kKindNames[outputKind] : "");
    AddOptionElement(root, "Version", kVersion);
    auto* options = new XmlNode("Options");
    root->AppendChild(options);
    WriteProjectOptions(options, outputKind);
    auto* files = new XmlNode("Files");
    root->AppendChild(files);
    WriteProjectFiles(files, outputKind);
    std::string text;
    document.Write(text);
    return files::AtomicWriteFile(path, text) == ERROR_SUCCESS ? 1 : 0;
}

int CCorvantineProject::LoadProject(const char* path, int* outputKind, int* missing)
{
    if (missing)
        *missing = 0;
    std::string text;
    XmlDocument document;
    if (!path || files::ReadWholeFile(path, &text) != ERROR_SUCCESS || !document.Parse(text.data(), text.size()))
        return 0;
    const XmlNode* root = FindRoot(document);
    const XmlNode* type = root ? FindChildElement(root, "Type") : nullptr;
    if (!type)
        return 0;
    TakeOutputKind(type, outputKind);
    const XmlNode* version = FindChildElement(root, "Version");
    const XmlNode* options = FindChildElement(root, "Options");
    const XmlNode* files = FindChildElement(root, "Files");
    if (!version || !options || !files || std::strcmp(TextOf(version), kVersion) != 0)
        return 0;
    int count = 0;
    ReadProjectFiles(files, &count);
    ReadProjectOptions(options);
    if (missing)
        *missing = count;
    return 1;
}

void CCorvantineProject::WriteProjectOptions(XmlNode* options, int outputKind) const
{
    if (outputKind == kCorvantineFlash)
        WriteFlashOptions(options, options_->GetFlashSettings());
    else
        WriteShowOptions(options, options_->GetShowSettings());
}

void CCorvantineProject::WriteProjectFiles(XmlNode* files, int outputKind) const
{
    const bool flash = outputKind == kCorvantineFlash;
    for (std::int32_t i = 0; i < files_.GetCount(); ++i) {
        const CCorvantineFile* picture = files_[i];
        auto* file = new XmlNode("File");
        files->AppendChild(file);
        CDirEntry* entry = picture->entry.GetOrNull();
        AddOptionElement(file, "Filename", entry ? entry->GetPath().c_str() : "");
        AddOptionElement(file, "Transition", FormatToString("%d", picture->transition).c_str());
        if (!picture->transitionName.empty())
            AddOptionElement(file, "TransitionName", picture->transitionName.c_str());
        if (!picture->caption.empty())
            AddOptionElement(file, "Caption", picture->caption.c_str());
        if (!flash)
            AddOptionElement(file, "AudioMode", FormatToString("%d", picture->audioMode).c_str());
        if (!flash && !picture->audioFile.empty())
            AddOptionElement(file, "AudioFile", picture->audioFile.c_str());
    }
}

void CCorvantineProject::ReadProjectOptions(const XmlNode* options)
{
    ReadFlashOptions(options, options_->GetFlashSettings());
    ReadShowOptions(options, options_->GetShowSettings());
}

void CCorvantineProject::ReadProjectFiles(const XmlNode* files, int* missing)
{
    int ignored = 0;
    if (!missing)
        missing = &ignored;
    files_.RemoveAll();
    for (std::int32_t i = 0; i < files->GetChildCount(); ++i) {
        auto* picture = new CCorvantineFile;
        if (ReadPicture(files->GetChild(i), picture, missing))
            files_.Add(picture);
        else
            delete picture;
    }
}

bool CCorvantineProject::ReadPicture(const XmlNode* element, CCorvantineFile* file, int* missing)
{
    const XmlNode* name = FindChildElement(element, "Filename");
    if (name && *TextOf(name) && context_)
        file->entry = context_->GetEntry(TextOf(name));
    if (!file->entry || !file->entry->Exists(true, false)) {
        ++*missing;
        return false;
    }
    if (const XmlNode* node = FindChildElement(element, "Transition"))
        file->transition = std::atoi(TextOf(node));
    if (const XmlNode* node = FindChildElement(element, "TransitionName"))
        file->transitionName = TextOf(node);
    if (const XmlNode* node = FindChildElement(element, "Caption"))
        file->caption = TextOf(node);
    if (const XmlNode* node = FindChildElement(element, "AudioMode"))
        file->audioMode = std::atoi(TextOf(node));
    if (const XmlNode* node = FindChildElement(element, "AudioFile"))
        file->audioFile = TextOf(node);
    if (!file->audioFile.empty() && !FileExists(file->audioFile)) {
        file->audioMode = 0;
        file->audioFile.clear();
        ++*missing;
    }
    return true;
}

XmlNode* CCorvantineProject::FindChildElement(const XmlNode* node, const char* name)
{
    return node ? node->FirstChildNamed(name) : nullptr;
}

void CCorvantineProject::AddOptionElement(XmlNode* parent, const char* name, const char* text)
{
    auto* node = new XmlNode(name);
    if (text && *text)
        node->SetText(text);
    parent->AppendChild(node);
}

std::string FontToHex(const LOGFONT& font)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&font);
    std::string out;
    for (std::size_t i = 0; i < sizeof font; ++i)
        out += FormatToString("%2.2X", bytes[i]);
    return out;
}

int HexDigitValue(char c)
{
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

LOGFONT FontFromHex(const char* text)
{
    LOGFONT font{};
    if (!text || std::strlen(text) != 2 * sizeof font)
        return font;
    auto* bytes = reinterpret_cast<unsigned char*>(&font);
    for (std::size_t i = 0; i < sizeof font; ++i)
        bytes[i] = static_cast<unsigned char>(HexDigitValue(text[2 * i]) * 16 + HexDigitValue(text[2 * i + 1]));
    return font;
}

std::string FormatToString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0)
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    return out;
}
