#include "core/SelectionProperties.h"

#include <cstring>

namespace {

class SelectionSectionScope {
public:
    explicit SelectionSectionScope(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~SelectionSectionScope() { section_.Leave(); }
    SelectionSectionScope(const SelectionSectionScope&) = delete;
    SelectionSectionScope& operator=(const SelectionSectionScope&) = delete;

private:
    CriticalSection& section_;
};

bool IsRemovableRoot(SelectionEntry& e)
{
    SelectionFolder* folder = e.OpenAsFolder();
    if (!folder)
        return false;
    int type = folder->GetDriveType();
    return type == SelectionFolder::kRemovable || type == SelectionFolder::kRemote || type == SelectionFolder::kCdRom;
}

// The text after the last dot of the path's file name; "" without one.
std::string ExtensionOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

} // namespace

// ---- CIsEncodableMap ------------------------------------------------------------------------------

CIsEncodableMap::CIsEncodableMap() = default;

CIsEncodableMap::~CIsEncodableMap()
{
    for (ImageType*& bucket : formats_)
        while (ImageType* node = bucket) {
            bucket = node->next;
            delete node;
        }
    for (Extension*& bucket : extensions_)
        while (Extension* node = bucket) {
            bucket = node->next;
            delete node;
        }
}

std::uint32_t CIsEncodableMap::Hash(const char* text)
{
    std::uint32_t h = 0;
    for (const char* c = text; *c; ++c)
        h = h * 256u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*c)) * 33);
    return h;
}

bool CIsEncodableMap::LookUp(DWORD formatCode, int* answer)
{
    SelectionSectionScope scope(lock_);
    for (ImageType* node = formats_[formatCode % kFormatBuckets]; node; node = node->next)
        if (node->formatCode == formatCode) {
            *answer = node->answer;
            return true;
        }
    *answer = 0;
    return false;
}

bool CIsEncodableMap::LookUp(const char* extension, int* answer)
{
    *answer = 0;
    if (!extension || std::strlen(extension) > kMaxExtension)
        return false;
    SelectionSectionScope scope(lock_);
    for (Extension* node = extensions_[Hash(extension) % kExtensionBuckets]; node; node = node->next)
        if (std::strcmp(node->text, extension) == 0) {
            *answer = node->answer;
            return true;
        }
    return false;
}

void CIsEncodableMap::Add(DWORD formatCode, int answer)
{
    auto* node = new ImageType{formatCode, answer, nullptr};
    SelectionSectionScope scope(lock_);
    ImageType*& bucket = formats_[formatCode % kFormatBuckets];
    node->next = bucket;
    bucket = node;
}

bool CIsEncodableMap::Add(const char* extension, int answer)
{
    if (!extension || std::strlen(extension) > kMaxExtension)
        return false;
    auto* node = new Extension{};
    std::strcpy(node->text, extension);
    node->answer = answer;
    SelectionSectionScope scope(lock_);
    Extension*& bucket = extensions_[Hash(extension) % kExtensionBuckets];
    node->next = bucket;
    bucket = node;
    return true;
}

CIsEncodableMap& EncodableMap()
{
    static CIsEncodableMap map;
    return map;
}

// ---- CSelectionProperties -----------------------------------------------------------------------

CSelectionProperties::CSelectionProperties(int kind) : sourceKind(kind) {}

void CSelectionProperties::Reset()
{
    int kind = sourceKind;
    *this = CSelectionProperties(kind);
}

void CSelectionProperties::Preset(int count, int everyDeletable, int everyMovable, int everyCopyable,
                                  int everyRenamable, int someFile, int someContainer, int everyPlainPicture)
{
    int caller = callerValue;
    Reset();
    callerValue = caller;
    itemCount = count;
    everyCanDelete = everyDeletable;
    everyCanMove = everyMovable;
    everyCanCopy = everyCopyable;
    everyCanRename = everyRenamable;
    someIsFile = someFile;
    someIsContainer = someContainer;
    everyIsPlainPicture = everyPlainPicture;
    everyFileSystemItemExists = 1;
}

int CSelectionProperties::Compute(const std::vector<SelectionEntry*>& entries, int caller, EncoderQuery* encoders,
                                  CIsEncodableMap& map)
{
    Reset();
    callerValue = caller;
    itemCount = static_cast<int>(entries.size());
    for (SelectionEntry* e : entries)
        if (e)
            Visit(*e, encoders, map);
    if (entries.empty()) {
        everyCanDelete = everyCanMove = everyCanCopy = everyCanRename = 0;
        everyIsPlainPicture = 0;
        someHasDecoderFormat = 0;
        everyFileSystemItemExists = 0;
    }
    return itemCount;
}

void CSelectionProperties::Visit(SelectionEntry& e, EncoderQuery* encoders, CIsEncodableMap& map)
{
    // Each question is asked only while its flag can still change.
    bool haveFileSystemAnswer = false;
    bool fileSystemAnswer = false;
    if (everyCanDelete || everyCanMove || everyCanCopy || everyCanRename || !someIsFileSystemItem) {
        SelectionEntry::Capabilities can;
        if (!e.GetCapabilities(&can))
            can = {};
        everyCanDelete &= can.canDelete ? 1 : 0;
        everyCanRename &= can.canRename ? 1 : 0;
        everyCanMove &= can.canMove ? 1 : 0;
        everyCanCopy &= can.canCopy ? 1 : 0;
        someCanBeRenamed |= can.canRename ? 1 : 0;
        someIsFileSystemItem |= can.isFileSystemItem ? 1 : 0;
        haveFileSystemAnswer = true;
        fileSystemAnswer = can.isFileSystemItem;
    } else if (!someCanBeRenamed) {
        someCanBeRenamed = e.CanRename() ? 1 : 0;
    }

    const bool plain = e.IsImage() && !e.HasDecoderFlag8();
    everyIsPlainPicture &= plain ? 1 : 0;
    someIsPlainPicture |= plain ? 1 : 0;

    if (!someHasDecoderFormat)
        someHasDecoderFormat = e.IsDecoderFormat();

    const bool root = e.IsVolumeRoot();
    if (!someIsFile)
        someIsFile = e.IsFile() ? 1 : 0;
    if (!someIsContainer)
        someIsContainer = e.IsContainer() ? 1 : 0;
    someIsVolumeRoot |= root ? 1 : 0;

    if (!context)
        context = e.GetDataManager();

    if (!someCannotBeCatalogued) {
        SelectionFolder* folder = someIsFile ? nullptr : e.OpenAsFolder();
        someCannotBeCatalogued = someIsFile || !folder || !folder->CanCatalogue() ? 1 : 0;
    }

    int removableRoot = -1; // not yet known
    if (!someIsReadOnly) {
        removableRoot = root && IsRemovableRoot(e) ? 1 : 0;
        if (!removableRoot)
            someIsReadOnly = e.IsReadOnly() ? 1 : 0;
    }
    if (everyFileSystemItemExists) {
        if (removableRoot < 0)
            removableRoot = root && IsRemovableRoot(e) ? 1 : 0;
        if (!removableRoot) {
            bool fileSystem = haveFileSystemAnswer ? fileSystemAnswer : e.IsFileSystemItem();
            if (fileSystem)
                everyFileSystemItemExists = e.Exists() ? 1 : 0;
        }
    }

    if (!someCanBeWritten || !someCannotBeWritten)
        AskEncodable(e, plain, encoders, map);

    if (!someInArchive || !someOnOfflineMedia) {
        if (SelectionFolder* folder = e.GetFolder()) {
            if (!someInArchive)
                someInArchive = folder->IsArchiveFolder() ? 1 : 0;
            if (!someOnOfflineMedia)
                someOnOfflineMedia = folder->IsOfflineMedia() ? 1 : 0;
        }
    }

    if (!someHasExtendedInfo) {
        int value = 0;
        someHasExtendedInfo = e.GetExtendedInfoFlag(&value) && value ? 1 : 0;
    }
}

void CSelectionProperties::AskEncodable(SelectionEntry& e, bool plain, EncoderQuery* encoders, CIsEncodableMap& map)
{
    if (!plain) {
        someCannotBeWritten = 1;
        return;
    }
    int answer = 0;
    DWORD code = 0;
    if (e.GetImageType(&code) && code) {
        if (!map.LookUp(code, &answer) && encoders) {
            answer = encoders->HasEncoderForFormat(code) ? 1 : 0;
            map.Add(code, answer);
        }
    } else {
        std::string path;
        std::string extension = e.GetPath(&path) ? ExtensionOf(path) : std::string();
        if (!extension.empty() && !map.LookUp(extension.c_str(), &answer) && encoders) {
            answer = encoders->HasEncoderForExtension(extension.c_str()) ? 1 : 0;
            map.Add(extension.c_str(), answer);
        }
    }
    if (answer)
        someCanBeWritten = 1;
    else
        someCannotBeWritten = 1;
}
