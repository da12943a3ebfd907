#include "core/OptionsPanes.h"

#include <cstring>

namespace {

using options::DwordValue;
using options::TextValue;

// Every area here is a list of values read and written in one go.
template <class Area, std::size_t N>
void LoadArea(Area& area, const DwordValue<Area, int> (&values)[N])
{
    RegKey key;
    key.Open(area.GetRootKey(), area.GetKeyPath().c_str());
    options::LoadDwords(key, area, values);
}

template <class Area, std::size_t N>
void SaveArea(const Area& area, const DwordValue<Area, int> (&values)[N])
{
    RegKey key;
    key.Open(area.GetRootKey(), area.GetKeyPath().c_str());
    options::SaveDwords(key, area, values);
}

// ---- Category tree ----------------------------------------------------------------------

using Category = CCategoryTreeOptions;

const DwordValue<Category, int> kCategoryValues[] = {
    {"ShowCategoryTreeEasySelect", &Category::showEasySelect, 1, 1},
    {"EnableCategoryTreeEasySelectTooltip", &Category::enableEasySelectTooltip, 1, 1},
    {"CategoryTreeMatchAll", &Category::matchAll, 0},
    {"CategoryTreeIncludeSubCategories", &Category::includeSubCategories, 1},
    {"CategoryConfirmDelWithAssigned", &Category::confirmDelWithAssigned, 1, 1},
    {"CategoryConfirmDelWithSubDirs", &Category::confirmDelWithSubDirs, 1, 1},
    {"CategoryConfirmFileRemoval", &Category::confirmFileRemoval, 1, 1},
    {"CategoryExpandedStates", &Category::expandedStates, 15, 15},
    {"ShowImageWellDlg", &Category::showImageWellDlg, 1, 1},
    {"ShowUncategorizedDlg", &Category::showUncategorizedDlg, 1, 1},
    {"ShowUnratedDlg", &Category::showUnratedDlg, 1, 1},
};

}  // namespace

CCategoryTreeOptions::CCategoryTreeOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CCategoryTreeOptions::~CCategoryTreeOptions()
{
    Save();
}

std::string CCategoryTreeOptions::DefaultBurnImageLocation()
{
    std::string appData = options::AppDataFolder(true);
    return appData.empty() ? std::string() : appData + "/Qor Systems/Lumvex";
}

void CCategoryTreeOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kCategoryValues);
    if (!options::ReadText(key, "CategoryBurnImageLocation", &burnImageLocation) || burnImageLocation.empty())
        burnImageLocation = DefaultBurnImageLocation();
}

void CCategoryTreeOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kCategoryValues);
    key.WriteString("CategoryBurnImageLocation", burnImageLocation.c_str());
}

void CCategoryTreeOptions::SetDefaults()
{
    options::ResetDwords(*this, kCategoryValues);
    burnImageLocation = DefaultBurnImageLocation();
}

// ---- Folder tree ------------------------------------------------------------------------

namespace {

using Folder = CFolderTreeOptions;

const DwordValue<Folder, int> kFolderValues[] = {
    {"ShowFolderTreeEasySelect", &Folder::showEasySelect, 1, 1},
    {"EnableFolderTreeEasySelectTooltip", &Folder::enableEasySelectTooltip, 1, 1},
    {"FolderTreeMode", &Folder::mode, 0, 0},
    {"FolderTreeConfirmMove", &Folder::confirmMove, 0, 1},
    {"FolderTreeShowExcludedOverlay", &Folder::showExcludedOverlay, 1, 1},
};

}  // namespace

CFolderTreeOptions::CFolderTreeOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CFolderTreeOptions::~CFolderTreeOptions()
{
    Save();
}

void CFolderTreeOptions::ReadValues()
{
    LoadArea(*this, kFolderValues);
}

void CFolderTreeOptions::WriteValues()
{
    SaveArea(*this, kFolderValues);
}

void CFolderTreeOptions::SetDefaults()
{
    options::ResetDwords(*this, kFolderValues);
}

// ---- Calendar view ----------------------------------------------------------------------

namespace {

using Calendar = CCalendarViewOptions;

const DwordValue<Calendar, int> kCalendarValues[] = {
    {"CalendarViewMode", &Calendar::viewMode, 0},
    {"CalendarGroupName", &Calendar::groupName, 1, 1},
    {"CalendarTagName", &Calendar::tagName, 11, 11},
    {"CalendarUse24HourClock", &Calendar::use24HourClock, 0, 0},
    {"CalendarStartOfWeek", &Calendar::startOfWeek, 0, 0},
    {"CalendarUseFileListFilters", &Calendar::useFileListFilters, 0, 0},
};

const TextValue<Calendar> kCalendarTexts[] = {
    {"CalendarYearTime", &Calendar::yearTime},
    {"CalendarMonthTime", &Calendar::monthTime},
    {"CalendarDayTime", &Calendar::dayTime},
};

}  // namespace

CCalendarViewOptions::CCalendarViewOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CCalendarViewOptions::~CCalendarViewOptions()
{
    Save();
}

void CCalendarViewOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kCalendarValues);
    options::LoadTexts(key, *this, kCalendarTexts);
}

void CCalendarViewOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kCalendarValues);
    options::SaveTexts(key, *this, kCalendarTexts);
}

void CCalendarViewOptions::SetDefaults()
{
    options::ResetDwords(*this, kCalendarValues);
}

// ---- File operations --------------------------------------------------------------------

namespace {

using FileOps = CFileOperationOptions;

const DwordValue<FileOps, int> kFileOpsValues[] = {
    {"ShowOpenPreview", &FileOps::showOpenPreview, 1},
    {"OpenDefFilter", &FileOps::openDefFilter, 1},
    {"ConfirmDelete", &FileOps::confirmDelete, 1, 1},
    {"UseRecycleBin", &FileOps::useRecycleBin, 1, 1},
    {"ConfirmDirectoryDelete", &FileOps::confirmDirectoryDelete, 1, 1},
    {"ConfirmReadOnly", &FileOps::confirmReadOnly, 1, 1},
    {"RenameSeparator", &FileOps::renameSeparator, 95, 95},
    {"SaveClipFormatID", &FileOps::saveClipFormatID, 1},
    {"SASEmbedColorProfile", &FileOps::sasEmbedColorProfile, 1},
};

const TextValue<FileOps> kFileOpsTexts[] = {
    {"OpenFolder", &FileOps::openFolder},
};

}  // namespace

CFileOperationOptions::CFileOperationOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CFileOperationOptions::~CFileOperationOptions()
{
    Save();
}

void CFileOperationOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kFileOpsValues);
    options::LoadTexts(key, *this, kFileOpsTexts);
}

void CFileOperationOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kFileOpsValues);
    options::SaveTexts(key, *this, kFileOpsTexts);
}

void CFileOperationOptions::SetDefaults()
{
    options::ResetDwords(*this, kFileOpsValues);
}

// ---- Move and copy ----------------------------------------------------------------------

namespace {

using MoveCopy = CMoveCopyOptions;

const DwordValue<MoveCopy, int> kMoveCopyValues[] = {
    {"MoveCopyCollideAction", &MoveCopy::collideAction, 0},
    {"MoveCopyTab", &MoveCopy::tab, 0},
    {"MoveCopyShowImages", &MoveCopy::showImages, 1},
    {"MoveCopyScrollUnison", &MoveCopy::scrollUnison, 1},
};

}  // namespace

CMoveCopyOptions::CMoveCopyOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CMoveCopyOptions::~CMoveCopyOptions()
{
    Save();
}

void CMoveCopyOptions::ReadValues()
{
    LoadArea(*this, kMoveCopyValues);
}

void CMoveCopyOptions::WriteValues()
{
    SaveArea(*this, kMoveCopyValues);
}

// ---- Generic ----------------------------------------------------------------------------

namespace {

using Generic = CGenericOptions;

const DwordValue<Generic, int> kGenericValues[] = {
    {"LockContext", &Generic::lockContext, 1},
    {"StretchWallpaper", &Generic::stretchWallpaper, 1, 1},
    {"ShowShellContextAsDefault", &Generic::showShellContextAsDefault, 0, 0},
};

}  // namespace

CGenericOptions::CGenericOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CGenericOptions::~CGenericOptions()
{
    Save();
}

void CGenericOptions::ReadValues()
{
    LoadArea(*this, kGenericValues);
}

void CGenericOptions::WriteValues()
{
    SaveArea(*this, kGenericValues);
}

void CGenericOptions::SetDefaults()
{
    options::ResetDwords(*this, kGenericValues);
}

// ---- Properties pane --------------------------------------------------------------------

namespace {

using Properties = CPropertiesOptions;

const DwordValue<Properties, int> kPropertiesValues[] = {
    {"DefaultPropertyTab", &Properties::defaultPropertyTab, 0, 2},
    {"ExifLabelWidth", &Properties::exifLabelWidth, 0, 0},
    {"ExifSummaryLabelWidth", &Properties::exifSummaryLabelWidth, 0},
};

constexpr int kFirstGroupNumber = 6;

}  // namespace

CPropertiesOptions::CPropertiesOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    groupStatesLength = kGroupStatesSize;
    SetDefaults();
    Load();
}

CPropertiesOptions::~CPropertiesOptions()
{
    Save();
}

void CPropertiesOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kPropertiesValues);
    // Only a whole record is taken: a shorter or longer value keeps the record as it is.
    options::ReadRecord(key, "ExifGroupPropertyStates", groupStates, sizeof groupStates);
}

void CPropertiesOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kPropertiesValues);
    key.WriteBinary("ExifGroupPropertyStates", groupStates, sizeof groupStates);
}

void CPropertiesOptions::SetDefaults()
{
    options::ResetDwords(*this, kPropertiesValues);
    for (int k = 0; k < kGroupCount; ++k)
        groupStates[k] = GroupState{k + kFirstGroupNumber, 0};
}

void CPropertiesOptions::GetGroupStates(BYTE** buffer) const
{
    if (!buffer)
        return;
    *buffer = new BYTE[kGroupStatesSize];
    std::memcpy(*buffer, groupStates, kGroupStatesSize);
}

void CPropertiesOptions::SetGroupStates(const BYTE* record)
{
    if (record)
        std::memcpy(groupStates, record, kGroupStatesSize);
}
