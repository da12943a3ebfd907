#pragma once
// CSelectionProperties: what a selection of directory entries allows as a whole (delete, move,
// copy, rename, catalogue, write back in its own format ...), computed in one pass over the
// selection; and CIsEncodableMap, the program-wide memory of which picture formats and file
// extensions an encoder can write, so that the slow encoder lookup runs once per format code
// and once per extension for the whole run.
//
// Threads: a CSelectionProperties belongs to the pane that owns it (its user-interface thread).
// The encodable map is shared by every thread; each lookup and each insertion takes its lock
// on its own, so two threads may both miss and both insert the same answer.

#include "platform/base/Types.h"
#include "platform/sync/Sync.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CDataManagerContext;

// A folder as the selection summary asks it.
class SelectionFolder {
public:
    // The system's drive types that count as removable here.
    enum : int { kRemovable = 2, kRemote = 4, kCdRom = 5 };

    virtual ~SelectionFolder() = default;
    virtual bool CanCatalogue() = 0;
    virtual int GetDriveType() = 0;
    virtual bool IsArchiveFolder() = 0;
    virtual bool IsOfflineMedia() = 0;
};

// A directory entry as the selection summary asks it. Folders handed out stay valid while the
// entry lives; null when there is none.
class SelectionEntry {
public:
    struct Capabilities {
        bool canDelete = false;
        bool canRename = false;
        bool canMove = false;
        bool canCopy = false;
        bool isFileSystemItem = false;
    };

    virtual ~SelectionEntry() = default;
    // Asked of the owning folder; false when it cannot answer (then nothing is allowed).
    virtual bool GetCapabilities(Capabilities* capabilities) = 0;
    virtual bool IsFile() = 0; // shortcuts not followed
    virtual bool IsContainer() = 0;
    virtual bool IsImage() = 0;
    virtual bool HasDecoderFlag8() = 0;
    virtual int IsDecoderFormat() = 0;
    virtual bool IsVolumeRoot() = 0;
    virtual bool IsReadOnly() = 0;
    virtual bool IsFileSystemItem() = 0;
    virtual bool CanRename() = 0;
    // Asked afresh, shortcuts followed.
    virtual bool Exists() = 0;
    virtual CDataManagerContext* GetDataManager() = 0;
    virtual SelectionFolder* OpenAsFolder() = 0;
    virtual SelectionFolder* GetFolder() = 0;
    // The image format code; false (or a code of 0) when the entry has none.
    virtual bool GetImageType(DWORD* code) = 0;
    // The full path, shortcuts followed.
    virtual bool GetPath(std::string* path) = 0;
    virtual bool GetExtendedInfoFlag(int* value) = 0;
};

// Whether some encoder writes a format; the plug-in manager answers.
class EncoderQuery {
public:
    virtual ~EncoderQuery() = default;
    virtual bool HasEncoderForFormat(DWORD formatCode) = 0;
    virtual bool HasEncoderForExtension(const char* extension) = 0;
};

// The program's one map of encodable formats and extensions; it never forgets an answer.
class CIsEncodableMap {
public:
    static constexpr std::uint32_t kFormatBuckets = 97;
    static constexpr std::uint32_t kExtensionBuckets = 199;
    // Longer extensions are not cached (every lookup misses, every insertion is refused).
    static constexpr std::size_t kMaxExtension = 259;

    struct ImageType {
        DWORD formatCode;
        int answer;
        ImageType* next;
    };
    struct Extension {
        char text[kMaxExtension + 1];
        int answer;
        Extension* next;
    };

    CIsEncodableMap();
    ~CIsEncodableMap();
    CIsEncodableMap(const CIsEncodableMap&) = delete;
    CIsEncodableMap& operator=(const CIsEncodableMap&) = delete;

    // True when cached (the answer in *answer), false with *answer 0 otherwise.
    bool LookUp(DWORD formatCode, int* answer);
    bool LookUp(const char* extension, int* answer);
    void Add(DWORD formatCode, int answer);
    bool Add(const char* extension, int answer);

    // The program's text hash: h = h x 256 + c x 33 over the text's signed characters, in 32-bit
    // unsigned arithmetic.
    static std::uint32_t Hash(const char* text);

private:
    CriticalSection lock_;
    ImageType* formats_[kFormatBuckets] = {};
    Extension* extensions_[kExtensionBuckets] = {};
};

// The one map of the program.
CIsEncodableMap& EncodableMap();

class CSelectionProperties {
public:
    explicit CSelectionProperties(int sourceKind);
    virtual ~CSelectionProperties() = default;

    // Recomputes every member from the entries (a null entry counts but is passed over); the
    // item count. Encoder questions go to the map first, then to the query.
    int Compute(const std::vector<SelectionEntry*>& entries, int callerValue, EncoderQuery* encoders,
                CIsEncodableMap& map = EncodableMap());
    void Preset(int count, int everyDeletable, int everyMovable, int everyCopyable, int everyRenamable, int someFile,
                int someContainer, int everyPlainPicture);

    virtual int CanDeleteAll() const { return everyCanDelete; }
    virtual int CanMoveAll() const { return everyCanMove; }
    virtual int CanCopyAll() const { return everyCanCopy; }
    virtual int CanRenameAll() const { return everyCanRename; }

    int itemCount = 0;
    int everyCanDelete = 1;
    int everyCanMove = 1;
    int everyCanCopy = 1;
    int everyCanRename = 1;
    int someIsFile = 0;
    int someIsContainer = 0;
    int someIsPlainPicture = 0;
    int someCanBeWritten = 0;
    int someCannotBeWritten = 0;
    int someCanBeRenamed = 0;
    int someIsVolumeRoot = 0;
    int someIsReadOnly = 0;
    int everyIsPlainPicture = 1;
    int someHasDecoderFormat = 0;
    int someIsFileSystemItem = 0;
    CDataManagerContext* context = nullptr;
    int someCannotBeCatalogued = 0;
    int someHasExtendedInfo = 0;
    int everyFileSystemItemExists = 1;
    int someInArchive = 0;
    int someOnOfflineMedia = 0;
    int sourceKind;
    int callerValue = 0;

private:
    void Reset();
    void Visit(SelectionEntry& e, EncoderQuery* encoders, CIsEncodableMap& map);
    void AskEncodable(SelectionEntry& e, bool plain, EncoderQuery* encoders, CIsEncodableMap& map);
};

class CImageBasketSelectionProperties : public CSelectionProperties {
public:
    CImageBasketSelectionProperties() : CSelectionProperties(0) {}
};
