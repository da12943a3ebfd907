#pragma once
// The program's options: every setting the user can change is one value directly under the
// application's key on HKEY_CURRENT_USER, grouped into areas.
//
// COptionsTemplate is the base of every area: an area holds its values in memory, reads them
// all when it is made (its constructor calls its Load) and writes back what changed when it
// is destroyed (its destructor calls its Save). Missing values take the area's defaults; values
// are used as stored, never clamped on loading (the code that uses a value applies its own
// limits). Switches, numbers and colours are REG_DWORD, texts REG_SZ with their zero, item
// id lists, times, fonts and fixed records REG_BINARY.
//
// COptions is one window's set of areas, each made on first use and handed out as a
// LockedSharedPtr. Sets are not shared: every window (and several dialogs) holds its own
// objects over the same values, so a set does not see another set's changes to an area it
// already holds; since an area writes only what it changed, an older copy saved later does
// not undo a newer change. CGlobalOptions is the one object of program-wide switches.
//
// Threads: an area is reached only through a LockHolder on its handle, on any thread; its
// own accessors take no lock. COptions' getters and SaveAll may be called from any thread.

#include "core/Handles.h"
#include "core/RegKey.h"
#include "platform/base/Types.h"
#include "platform/sync/Sync.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The application's key below HKEY_CURRENT_USER (and, for "CompanyID" only, below
// HKEY_LOCAL_MACHINE).
inline constexpr char kOptionsKeyPath[] = "Software\\Qor Systems\\Lumvex\\70";

// An item id list as an area holds it: the list's bytes with its terminating empty item,
// checked when read from the store. Empty when there is no list.
using IdListBytes = std::vector<BYTE>;

class COptionsTemplate {
public:
    COptionsTemplate(HKEY root, const char* keyPath) : root_(root), keyPath_(keyPath ? keyPath : "") {}
    virtual ~COptionsTemplate() = default;
    COptionsTemplate(const COptionsTemplate&) = delete;
    COptionsTemplate& operator=(const COptionsTemplate&) = delete;

    // Reads every value of the area, defaults where missing, and takes what the area holds
    // then as the values it has not changed.
    void Load();
    // Writes the values the area changed since it was loaded or last saved, and those the
    // store lacks; a value another set stored meanwhile is left alone unless this area changed
    // it too, so the last change wins. False when a value could not be written (it is tried
    // again at the next Save).
    virtual bool Save();
    virtual HKEY GetRootKey() const { return root_; }
    virtual std::string GetKeyPath() const { return keyPath_; }
    // Puts the area's reset values in its members; writes nothing unless the area says so.
    virtual void SetDefaults() {}

protected:
    // The area's own reading and writing through RegKey objects it opens with Open. Its
    // writes are held back and compared with what it held before (WriteValues must not
    // depend on their results, nor do anything but write and delete values).
    virtual void ReadValues() = 0;
    virtual void WriteValues() = 0;

    HKEY root_;
    std::string keyPath_;

private:
    RegWriteCollector Collect();
    void ForgetValuesStoredOtherwise();

    // What WriteValues gave when the area was loaded or a value was last stored.
    RegWriteCollector unchanged_;
};

// The storage rules that every area follows, as tables of values.
namespace options {

enum : unsigned {
    kLoad = 1,           // read by Load
    kSave = 2,           // written by Save
    kDefaultOnLoad = 4,  // not read: every Load puts the default
    kLoadSave = kLoad | kSave,
};

// A REG_DWORD value kept in a member of type M (int, or COLORREF for colours).
template <class Area, class M>
struct DwordValue {
    const char* name;
    M Area::*member;
    M defaultValue;
    std::optional<M> reset = std::nullopt;  // what SetDefaults puts; none: left alone
    unsigned use = kLoadSave;
};

// A REG_SZ value. A missing text takes the default; with defaultWhenEmpty, so does a stored
// empty text.
template <class Area>
struct TextValue {
    const char* name;
    std::string Area::*member;
    const char* defaultValue = "";
    std::optional<const char*> reset = std::nullopt;
    bool defaultWhenEmpty = false;
};

// False when the value is missing or unreadable; *text is then left alone. A stored text
// ends at its first zero byte.
bool ReadText(RegKey& key, const char* name, std::string* text);
// A binary value of exactly size bytes into record; false (record untouched) otherwise.
bool ReadRecord(RegKey& key, const char* name, void* record, std::size_t size);
// An item id list: a value of one byte or less, a missing one, or one that is not a
// well-formed list means no list (*list is then left alone).
bool ReadIdList(RegKey& key, const char* name, IdListBytes* list);
// The whole list, or one zero byte when there is none.
void WriteIdList(RegKey& key, const char* name, const IdListBytes& list);

template <class Area, class M, std::size_t N>
void LoadDwords(RegKey& key, Area& area, const DwordValue<Area, M> (&values)[N])
{
    for (const auto& value : values) {
        if (value.use & kLoad)
            area.*value.member = static_cast<M>(key.ReadDword(value.name, static_cast<DWORD>(value.defaultValue)));
        else if (value.use & kDefaultOnLoad)
            area.*value.member = value.defaultValue;
    }
}

template <class Area, class M, std::size_t N>
void SaveDwords(RegKey& key, const Area& area, const DwordValue<Area, M> (&values)[N])
{
    for (const auto& value : values)
        if (value.use & kSave)
            key.WriteDword(value.name, static_cast<DWORD>(area.*value.member));
}

template <class Area, class M, std::size_t N>
void ResetDwords(Area& area, const DwordValue<Area, M> (&values)[N])
{
    for (const auto& value : values)
        if (value.reset)
            area.*value.member = *value.reset;
}

template <class Area, std::size_t N>
void LoadTexts(RegKey& key, Area& area, const TextValue<Area> (&values)[N])
{
    for (const auto& value : values) {
        std::string& member = area.*value.member;
        if (!ReadText(key, value.name, &member) || (value.defaultWhenEmpty && member.empty()))
            member = value.defaultValue;
    }
}

template <class Area, std::size_t N>
void SaveTexts(RegKey& key, const Area& area, const TextValue<Area> (&values)[N])
{
    for (const auto& value : values)
        key.WriteString(value.name, (area.*value.member).c_str());
}

template <class Area, std::size_t N>
void ResetTexts(Area& area, const TextValue<Area> (&values)[N])
{
    for (const auto& value : values)
        if (value.reset)
            area.*value.member = *value.reset;
}

// The current user's application-data folder (the per-user configuration folder); with
// create set it is made when missing. "" when it cannot be found.
std::string AppDataFolder(bool create);

}  // namespace options

class CFileListOptions;
class CViewerOptions;
class CGenericOptions;
class CDisplayOptions;
class CFolderTreeOptions;
class CCategoryTreeOptions;
class CCalendarViewOptions;
class CMoveCopyOptions;
class CFileOperationOptions;
class CBrowserOptions;
class CThumbnailOptions;
class CScannerOptions;
class CSearchOptions;
class CAcquireOptions;
class CColorMgtOptions;
class CPropertiesOptions;
class CCompareOptions;

// One window's areas. Each is made once, by the first getter call on any thread (the set's
// lock serialises the first calls), and lives as long as any handle to it: the set's own
// handle goes when the set is destroyed, and the last handle to go deletes the area, which
// saves it. Getters, SaveAll and the destructor may run on any thread; the destructor must
// not race with the set's other calls.
class COptions {
public:
    explicit COptions(const char* keyPath);
    virtual ~COptions();
    COptions(const COptions&) = delete;
    COptions& operator=(const COptions&) = delete;

    LockedSharedPtr<CFileListOptions> GetFileListOptions();
    LockedSharedPtr<CViewerOptions> GetViewerOptions();
    LockedSharedPtr<CGenericOptions> GetGenericOptions();
    LockedSharedPtr<CDisplayOptions> GetDisplayOptions();
    LockedSharedPtr<CFolderTreeOptions> GetFolderTreeOptions();
    LockedSharedPtr<CCategoryTreeOptions> GetCategoryTreeOptions();
    LockedSharedPtr<CCalendarViewOptions> GetCalendarViewOptions();
    LockedSharedPtr<CMoveCopyOptions> GetMoveCopyOptions();
    LockedSharedPtr<CFileOperationOptions> GetFileOperationOptions();
    LockedSharedPtr<CBrowserOptions> GetBrowserOptions();
    LockedSharedPtr<CThumbnailOptions> GetThumbnailOptions();
    LockedSharedPtr<CScannerOptions> GetScannerOptions();
    LockedSharedPtr<CSearchOptions> GetSearchOptions();
    LockedSharedPtr<CAcquireOptions> GetAcquireOptions();
    LockedSharedPtr<CColorMgtOptions> GetColorMgtOptions();
    LockedSharedPtr<CPropertiesOptions> GetPropertiesOptions();
    LockedSharedPtr<CCompareOptions> GetCompareOptions();

    // Saves every area that exists, each under its own lock; false when a value could not be
    // written.
    bool SaveAll();
    // The set's window has closed: its areas are written now, and when the set goes (perhaps
    // at the program's end) they write what the store holds by then, so that a change made
    // later in a window still open is not undone.
    void Retire();

    const std::string& GetKeyPath() const { return keyPath_; }

private:
    template <class Area>
    LockedSharedPtr<Area> GetArea(LockedSharedPtr<Area>& handle);
    template <class Area>
    LockedSharedPtr<Area> Peek(const LockedSharedPtr<Area>& handle);
    void ReloadAll();

    std::string keyPath_;
    bool retired_ = false;
    CriticalSection creation_;
    LockedSharedPtr<CFileListOptions> fileList_;
    LockedSharedPtr<CViewerOptions> viewer_;
    LockedSharedPtr<CGenericOptions> generic_;
    LockedSharedPtr<CDisplayOptions> display_;
    LockedSharedPtr<CFolderTreeOptions> folderTree_;
    LockedSharedPtr<CCategoryTreeOptions> categoryTree_;
    LockedSharedPtr<CCalendarViewOptions> calendarView_;
    LockedSharedPtr<CMoveCopyOptions> moveCopy_;
    LockedSharedPtr<CFileOperationOptions> fileOperations_;
    LockedSharedPtr<CBrowserOptions> browser_;
    LockedSharedPtr<CThumbnailOptions> thumbnails_;
    LockedSharedPtr<CScannerOptions> scanner_;
    LockedSharedPtr<CSearchOptions> search_;
    LockedSharedPtr<CAcquireOptions> acquire_;
    LockedSharedPtr<CColorMgtOptions> colorMgt_;
    LockedSharedPtr<CPropertiesOptions> properties_;
    LockedSharedPtr<CCompareOptions> compare_;
};

// The program-wide switches: one object, made on first use by the application object and
// shared through one LockedSharedPtr; touched only under that handle's lock.
//
// The start-with-the-session switch lives outside the settings: it is on while the
// autostart entry "Lumvex" exists and names a command. Save writes that entry (the running
// program followed by "/tray") when the switch is on and removes it when it is off; a failed
// write or removal leaves the entry as it was. "RunOnStartup" records the switch too, but is
// never read.
class CGlobalOptions : public COptionsTemplate {
public:
    static constexpr char kAutostartName[] = "Lumvex";

    explicit CGlobalOptions(const char* keyPath);
    ~CGlobalOptions() override;

    // The areas' rule, then the autostart entry.
    bool Save() override;

    void GetDBPath(std::string* path) const { *path = dbPath; }
    void SetDBPath(const char* path) { dbPath = path ? path : ""; }

    int runInTray = 0;
    int showTrayIcon = 0;
    int showNewDeviceDlg = 1;
    int autoDetectInserts = 1;
    int showScreenCapTips = 1;
    int verifyFileAssocs = 1;
    int runOnStartup = 0;
    int useExceptionFilter = 1;
    std::string dbPath;

protected:
    void ReadValues() override;
    void WriteValues() override;
};
