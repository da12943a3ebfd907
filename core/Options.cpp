#include "core/Options.h"

#include "core/OptionsBrowser.h"
#include "core/OptionsFeatures.h"
#include "core/OptionsPanes.h"
#include "core/OptionsViewer.h"
#include "platform/files/Paths.h"
#include "platform/shell/Autostart.h"
#include "platform/shell/Shell.h"

#include <cstring>
#include <string>
#include <vector>

namespace options {

bool ReadText(RegKey& key, const char* name, std::string* text)
{
    char* stored = key.ReadString(name);
    if (!stored)
        return false;
    text->assign(stored);
    delete[] stored;
    return true;
}

bool ReadRecord(RegKey& key, const char* name, void* record, std::size_t size)
{
    std::vector<BYTE> buffer(size);
    DWORD read = static_cast<DWORD>(size);
    if (key.ReadBinary(name, buffer.data(), &read) != ERROR_SUCCESS || read != size)
        return false;
    std::memcpy(record, buffer.data(), size);
    return true;
}

bool ReadIdList(RegKey& key, const char* name, IdListBytes* list)
{
    DWORD size = 0;
    BYTE* stored = key.ReadValueAlloc(name, &size);
    bool found = stored && size > 1 && shell::IsValidItemIdList(stored, size);
    if (found)
        list->assign(stored, stored + size);
    delete[] stored;
    return found;
}

void WriteIdList(RegKey& key, const char* name, const IdListBytes& list)
{
    static const BYTE kNoList = 0;
    if (list.empty())
        key.WriteBinary(name, &kNoList, 1);
    else
        key.WriteBinary(name, list.data(), static_cast<DWORD>(list.size()));
}

std::string AppDataFolder(bool create)
{
    std::string folder = shell::GetSpecialFolder(shell::SpecialFolder::AppData);
    if (create && files::CreateFolders(folder) != ERROR_SUCCESS)
        return {};
    return folder;
}

}  // namespace options

// ---- COptionsTemplate -------------------------------------------------------------------

void COptionsTemplate::Load()
{
    ReadValues();
    unchanged_ = Collect();
    ForgetValuesStoredOtherwise();
}

// A value the area did not take as stored (another type or size, a damaged list, one past the
// end of a list) is the area's to put right at its next save.
void COptionsTemplate::ForgetValuesStoredOtherwise()
{
    std::vector<std::string> differing;
    RegKey key;
    const std::string* openPath = nullptr;
    for (const auto& [id, entry] : unchanged_.Entries()) {
        if (!openPath || *openPath != entry.subKey) {
            key.Close();
            key.OpenReadKey(root_, entry.subKey.c_str());
            openPath = &entry.subKey;
        }
        DWORD type = REG_NONE, size = 0;
        const bool stored = key.QueryValue(entry.name.c_str(), &type, nullptr, &size) == ERROR_SUCCESS;
        if (!stored)
            continue;  // missing: written at the save unless another set stores it first
        if (entry.change.deleted) {
            differing.push_back(id);
            continue;
        }
        std::string bytes(size, '\0');
        DWORD read = size;
        if (type != entry.change.type ||
            key.QueryValue(entry.name.c_str(), &type, reinterpret_cast<BYTE*>(bytes.data()), &read) != ERROR_SUCCESS ||
            read != size || bytes != entry.change.bytes)
            differing.push_back(id);
    }
    for (const std::string& id : differing)
        unchanged_.Erase(id);
}

RegWriteCollector COptionsTemplate::Collect()
{
    RegWriteCollector collected;
    RegWriteCollector::Scope scope(&collected);
    WriteValues();
    return collected;
}

bool COptionsTemplate::Save()
{
    const RegWriteCollector now = Collect();
    bool stored = true;
    RegKey key;
    const std::string* openPath = nullptr;
    for (const auto& [id, entry] : now.Entries()) {
        if (!openPath || *openPath != entry.subKey) {
            key.Open(root_, entry.subKey.c_str());
            openPath = &entry.subKey;
        }
        const RegWriteCollector::Change& change = entry.change;
        const RegWriteCollector::Change* before = unchanged_.Find(id);
        if (before && *before == change) {
            // Unchanged here: what the store holds now may be another set's newer change. Only
            // a value missing from the store is written, so that every value is there.
            DWORD size = 0;
            if (change.deleted || key.QueryValue(entry.name.c_str(), nullptr, nullptr, &size) == ERROR_SUCCESS)
                continue;
        }
        LONG status = change.deleted ? key.DeleteValue(entry.name.c_str())
                                     : key.WriteValue(entry.name.c_str(), change.bytes.data(),
                                                      static_cast<DWORD>(change.bytes.size()), change.type);
        if (change.deleted && status == ERROR_FILE_NOT_FOUND)
            status = ERROR_SUCCESS;
        if (status != ERROR_SUCCESS) {
            stored = false;
            continue;
        }
        unchanged_.Put(id, entry);
    }
    return stored;
}

// ---- COptions -----------------------------------------------------------------------

COptions::COptions(const char* keyPath) : keyPath_(keyPath ? keyPath : "") {}

COptions::~COptions()
{
    if (retired_)
        ReloadAll();
    // Each area saves itself when its last handle goes: here, unless a worker still holds
    // one, in which case the area lives on until that worker lets go.
    viewer_.Release();
    generic_.Release();
    display_.Release();
    folderTree_.Release();
    categoryTree_.Release();
    calendarView_.Release();
    moveCopy_.Release();
    fileList_.Release();
    fileOperations_.Release();
    browser_.Release();
    thumbnails_.Release();
    scanner_.Release();
    search_.Release();
    acquire_.Release();
    colorMgt_.Release();
    properties_.Release();
    compare_.Release();
}

template <class Area>
LockedSharedPtr<Area> COptions::GetArea(LockedSharedPtr<Area>& handle)
{
    // Made under the set's lock, so that two threads asking at once share one area.
    creation_.Enter();
    if (handle.IsEmpty())
        handle.ResetOwned(new Area(keyPath_.c_str()));
    LockedSharedPtr<Area> copy(handle);
    creation_.Leave();
    return copy;
}

template <class Area>
LockedSharedPtr<Area> COptions::Peek(const LockedSharedPtr<Area>& handle)
{
    creation_.Enter();
    LockedSharedPtr<Area> copy(handle);
    creation_.Leave();
    return copy;
}

// clang-format off
LockedSharedPtr<CFileListOptions> COptions::GetFileListOptions() { return GetArea(fileList_); }
LockedSharedPtr<CViewerOptions> COptions::GetViewerOptions() { return GetArea(viewer_); }
LockedSharedPtr<CGenericOptions> COptions::GetGenericOptions() { return GetArea(generic_); }
LockedSharedPtr<CDisplayOptions> COptions::GetDisplayOptions() { return GetArea(display_); }
LockedSharedPtr<CFolderTreeOptions> COptions::GetFolderTreeOptions() { return GetArea(folderTree_); }
LockedSharedPtr<CCategoryTreeOptions> COptions::GetCategoryTreeOptions() { return GetArea(categoryTree_); }
LockedSharedPtr<CCalendarViewOptions> COptions::GetCalendarViewOptions() { return GetArea(calendarView_); }
LockedSharedPtr<CMoveCopyOptions> COptions::GetMoveCopyOptions() { return GetArea(moveCopy_); }
LockedSharedPtr<CFileOperationOptions> COptions::GetFileOperationOptions() { return GetArea(fileOperations_); }
LockedSharedPtr<CBrowserOptions> COptions::GetBrowserOptions() { return GetArea(browser_); }
LockedSharedPtr<CThumbnailOptions> COptions::GetThumbnailOptions() { return GetArea(thumbnails_); }
LockedSharedPtr<CScannerOptions> COptions::GetScannerOptions() { return GetArea(scanner_); }
LockedSharedPtr<CSearchOptions> COptions::GetSearchOptions() { return GetArea(search_); }
LockedSharedPtr<CAcquireOptions> COptions::GetAcquireOptions() { return GetArea(acquire_); }
LockedSharedPtr<CColorMgtOptions> COptions::GetColorMgtOptions() { return GetArea(colorMgt_); }
LockedSharedPtr<CPropertiesOptions> COptions::GetPropertiesOptions() { return GetArea(properties_); }
LockedSharedPtr<CCompareOptions> COptions::GetCompareOptions() { return GetArea(compare_); }
// clang-format on

namespace {

template <class Area>
bool SaveUnderLock(const LockedSharedPtr<Area>& handle)
{
    auto holder = MakeLockHolder(handle);
    Area* area = holder.Get();
    return !area || area->Save();
}

template <class Area>
void ReloadUnderLock(const LockedSharedPtr<Area>& handle)
{
    auto holder = MakeLockHolder(handle);
    if (Area* area = holder.Get())
        area->Load();
}

}  // namespace

void COptions::Retire()
{
    SaveAll();
    retired_ = true;
}

void COptions::ReloadAll()
{
    ReloadUnderLock(Peek(viewer_));
    ReloadUnderLock(Peek(generic_));
    ReloadUnderLock(Peek(folderTree_));
    ReloadUnderLock(Peek(categoryTree_));
    ReloadUnderLock(Peek(calendarView_));
    ReloadUnderLock(Peek(moveCopy_));
    ReloadUnderLock(Peek(fileList_));
    ReloadUnderLock(Peek(fileOperations_));
    ReloadUnderLock(Peek(browser_));
    ReloadUnderLock(Peek(thumbnails_));
    ReloadUnderLock(Peek(scanner_));
    ReloadUnderLock(Peek(search_));
    ReloadUnderLock(Peek(acquire_));
    ReloadUnderLock(Peek(display_));
    ReloadUnderLock(Peek(colorMgt_));
    ReloadUnderLock(Peek(properties_));
    ReloadUnderLock(Peek(compare_));
}

bool COptions::SaveAll()
{
    // Every area is saved, whatever another one answered.
    bool stored = SaveUnderLock(Peek(viewer_));
    stored = SaveUnderLock(Peek(generic_)) && stored;
    stored = SaveUnderLock(Peek(folderTree_)) && stored;
    stored = SaveUnderLock(Peek(categoryTree_)) && stored;
    stored = SaveUnderLock(Peek(calendarView_)) && stored;
    stored = SaveUnderLock(Peek(moveCopy_)) && stored;
    stored = SaveUnderLock(Peek(fileList_)) && stored;
    stored = SaveUnderLock(Peek(fileOperations_)) && stored;
    stored = SaveUnderLock(Peek(browser_)) && stored;
    stored = SaveUnderLock(Peek(thumbnails_)) && stored;
    stored = SaveUnderLock(Peek(scanner_)) && stored;
    stored = SaveUnderLock(Peek(search_)) && stored;
    stored = SaveUnderLock(Peek(acquire_)) && stored;
    stored = SaveUnderLock(Peek(display_)) && stored;
    stored = SaveUnderLock(Peek(colorMgt_)) && stored;
    stored = SaveUnderLock(Peek(properties_)) && stored;
    stored = SaveUnderLock(Peek(compare_)) && stored;
    return stored;
}

// ---- CGlobalOptions -------------------------------------------------------------------

namespace {

using options::DwordValue;

const DwordValue<CGlobalOptions, int> kGlobalValues[] = {
    {"RunInTray", &CGlobalOptions::runInTray, 0},
    {"ShowTrayIcon", &CGlobalOptions::showTrayIcon, 0},
    {"ShowNewDeviceDlg", &CGlobalOptions::showNewDeviceDlg, 1},
    {"AutoDetectInserts", &CGlobalOptions::autoDetectInserts, 1},
    {"ShowScreenCapTips", &CGlobalOptions::showScreenCapTips, 1},
    {"VerifyFileAssocs", &CGlobalOptions::verifyFileAssocs, 1},
    {"UseExceptionFilter", &CGlobalOptions::useExceptionFilter, 1},
};

}  // namespace

CGlobalOptions::CGlobalOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CGlobalOptions::~CGlobalOptions()
{
    Save();
}

void CGlobalOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kGlobalValues);
    if (!options::ReadText(key, "DBPath", &dbPath))
        dbPath.clear();
    if (dbPath.empty()) {
        std::string appData = options::AppDataFolder(false);
        if (!appData.empty())
            dbPath = appData + "/Qor Systems/Catalogs/70/Default";
    }
    runOnStartup = shell::IsAutostartEntryOn(kAutostartName) ? 1 : 0;
}

void CGlobalOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kGlobalValues);
    key.WriteDword("RunOnStartup", static_cast<DWORD>(runOnStartup));
    key.WriteString("DBPath", dbPath.c_str());
}

bool CGlobalOptions::Save()
{
    const bool stored = COptionsTemplate::Save();
    const LONG status = runOnStartup ? shell::WriteAutostartEntry(kAutostartName, shell::RunningProgramPath(), {"/tray"})
                                     : shell::RemoveAutostartEntry(kAutostartName);
    return stored && status == ERROR_SUCCESS;
}
