// The File management page (confirmations, the recycle bin, renaming by click, what a copy or
// move does with a file of the same name, the rename tools' separator) and the Database page
// (where the catalogue lives, the backup reminder, new files' database date, EXIF import and
// the excluded folders).

#include "options/OptionsPages.h"

#include "core/FolderPrompts.h"
#include "core/Formatting.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsPanes.h"
#include "core/OptionsViewer.h"
#include "core/WindowUtils.h"
#include "options/OptionsDlg.h"
#include "options/OptionsResources.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/base/Time.h"
#include "platform/shell/ItemIdList.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include <unistd.h>

namespace {

const char* const kIntervals[] = {"每週", "每 2 週", "每月", "每 2 個月", "每 3 個月", "每 6 個月", "每年"};

const ControlHelpTopic kFileMgmtHelp[] = {{3215, 811}, {3216, 812}, {3217, 813}, {3218, 814}, {3220, 815},
                                          {3221, 816}, {3223, 816}, {3225, 816}, {3226, 816}, {3227, 817}};
const ControlHelpTopic kDatabaseHelp[] = {{3190, 821}, {3191, 821}, {3460, 822}, {3433, 822}, {3719, 823},
                                          {3728, 824}, {3727, 825}, {10081, 825}, {10082, 825}, {10083, 825},
                                          {10084, 825}};

bool IsWritableFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// "Inside" is a prefix ending at a separator, never a substring.
bool IsSameOrInside(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return path == base || (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
                            (base == "/" || path[base.size()] == '/'));
}

QDateTime ToDateTime(const FILETIME& time)
{
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&time, &st) || st.wYear < 1601)
        return QDateTime::currentDateTime();
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond));
}

FILETIME ToFileTime(const QDateTime& time)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(time.date().year());
    st.wMonth = static_cast<WORD>(time.date().month());
    st.wDay = static_cast<WORD>(time.date().day());
    st.wDayOfWeek = static_cast<WORD>(time.date().dayOfWeek() % 7);
    st.wHour = static_cast<WORD>(time.time().hour());
    st.wMinute = static_cast<WORD>(time.time().minute());
    st.wSecond = static_cast<WORD>(time.time().second());
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

std::string DefaultCataloguePath()
{
    const std::string appData = options::AppDataFolder(false);
    return appData.empty() ? std::string() : appData + "/Qor Systems/Catalogs/70/Default";
}

} // namespace

bool IsUsableCatalogueFolder(const std::string& path, const std::string& currentCatalogue)
{
    if (path.empty() || path.front() != '/')
        return false;
    const std::filesystem::path folder = std::filesystem::path(path).lexically_normal();
    const std::string current =
        currentCatalogue.empty() ? std::string() : std::filesystem::path(currentCatalogue).lexically_normal().string();
    if (IsSameOrInside(folder.string(), current))
        return false;
    std::error_code error;
    if (std::filesystem::exists(folder, error))
        return IsWritableFolder(folder);
    // A folder still to be made: its nearest existing ancestor must be a folder we may write.
    for (std::filesystem::path parent = folder.parent_path();; parent = parent.parent_path()) {
        if (std::filesystem::exists(parent, error))
            return IsWritableFolder(parent);
        if (parent == parent.root_path())
            return false;
    }
}

bool IsValidRenameSeparator(const std::string& text)
{
    if (text.empty())
        return false;
    const unsigned char c = static_cast<unsigned char>(text.front());
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return false;
    return std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) == std::string_view::npos;
}

// ---- File management ----

COptionsNewFileMgmtDlg::COptionsNewFileMgmtDlg(QWidget* parent, COptions* options)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_FILEMGMT, IDS_OPT_FILEMGMT)
{
    SetHelpTable({std::begin(kFileMgmtHelp), std::end(kFileMgmtHelp)});
    Switches() = {
        BindSwitch(3215, &COptions::GetFileOperationOptions, &CFileOperationOptions::confirmDirectoryDelete, 1),
        BindSwitch(3216, &COptions::GetFileOperationOptions, &CFileOperationOptions::confirmDelete, 1),
        BindSwitch(3217, &COptions::GetFileOperationOptions, &CFileOperationOptions::confirmReadOnly, 1),
        BindSwitch(3218, &COptions::GetFileListOptions, &CFileListOptions::clickToRename, 1),
        BindSwitch(3220, &COptions::GetFileOperationOptions, &CFileOperationOptions::useRecycleBin, 1),
    };
}

void COptionsNewFileMgmtDlg::PrepareControls()
{
    if (auto* edit = qobject_cast<QLineEdit*>(Item(3227)))
        edit->setMaxLength(1);
}

void COptionsNewFileMgmtDlg::LoadPage()
{
    LoadSwitches();
    WithArea(Options()->GetMoveCopyOptions(), [this](CMoveCopyOptions& m) { collide_.LoadClamped(m.collideAction, 0, 3); });
    WithArea(Options()->GetFileOperationOptions(),
             [this](CFileOperationOptions& f) { separator_.Load(f.renameSeparator & 0xFF); });
    separatorText_ = separator_.value ? std::string(1, static_cast<char>(separator_.value)) : std::string();
}

void COptionsNewFileMgmtDlg::DoDataExchange(bool fromControls)
{
    ExchangeSwitches(fromControls);
    ExchangeRadio(fromControls, {3221, 3223, 3225, 3226}, collide_.value);
    ExchangeText(fromControls, 3227, separatorText_);
}

void COptionsNewFileMgmtDlg::OnControlNotify(int id, WORD code)
{
    if (id != 3227 || code != EN_CHANGE)
        return;
    auto* edit = qobject_cast<QLineEdit*>(Item(3227));
    if (!edit || IsValidRenameSeparator(edit->text().toStdString()))
        return;
    ResourceMessageBox(OptionsModule(), IDS_OPT_BAD_SEPARATOR, MB_OK | MB_ICONWARNING, WindowHandle(this));
    edit->setFocus();
    edit->selectAll();
}

void COptionsNewFileMgmtDlg::StorePage()
{
    StoreSwitches();
    StoreKept(collide_, [this](int v) {
        WithArea(Options()->GetMoveCopyOptions(), [v](CMoveCopyOptions& m) { m.collideAction = v; });
    });
    // Only a different letter counts: the separator is compared without regard to case.
    const int typed = separatorText_.empty() ? 0 : static_cast<unsigned char>(separatorText_.front());
    auto lower = [](int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (lower(typed) != lower(separator_.loaded)) {
        WithArea(Options()->GetFileOperationOptions(),
                 [typed](CFileOperationOptions& f) { f.renameSeparator = (f.renameSeparator & ~0xFF) | typed; });
        SetModified();
    }
}

void COptionsNewFileMgmtDlg::ResetPage()
{
    ResetSwitches();
    collide_.value = 0;
}

// ---- Database ----

std::function<bool(QWidget*, const std::string&, std::string*)>& COptionsNewDatabaseDlg::FolderPicker()
{
    static std::function<bool(QWidget*, const std::string&, std::string*)> picker =
        [](QWidget* owner, const std::string& start, std::string* chosen) {
            LPITEMIDLIST startList = start.empty() ? nullptr : shell::ItemIdListFromPath(start);
            LPITEMIDLIST list = nullptr;
            const bool ok = BrowseForFolderIDList(WindowHandle(owner), OptionsString(IDS_OPT_DBPATH_PROMPT),
                                                  startList, &list, true);
            shell::ItemIdRecord record;
            if (ok && list && shell::ItemIdListToRecord(list, &record))
                *chosen = record.path;
            shell::FreeItemIdList(list);
            shell::FreeItemIdList(startList);
            return ok && !chosen->empty();
        };
    return picker;
}

std::function<bool(QWidget*, COptions*, IBrowser*)>& COptionsNewDatabaseDlg::ExclusionDialog()
{
    static std::function<bool(QWidget*, COptions*, IBrowser*)> dialog = [](QWidget* owner, COptions* options,
                                                                           IBrowser* browser) {
        return COptionsExclusionListDlg::Run(owner, options, browser);
    };
    return dialog;
}

COptionsNewDatabaseDlg::COptionsNewDatabaseDlg(QWidget* parent, COptions* options, IBrowser* browser)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_DATABASE, IDS_OPT_DATABASE), browser_(browser)
{
    SetHelpTable({std::begin(kDatabaseHelp), std::end(kDatabaseHelp)});
    Commands().On(3191, [this] { OnPickFolder(); });
    Commands().On(3719, [this] {
        if (ExclusionDialog() && ExclusionDialog()(nullptr, Options(), browser_))
            SetModified();
    });
    for (int id : {3460, 3727, 10081, 10082, 10083})
        Commands().On(id, [this] {
            UpdateData(true);
            EnableControls();
        });
}

void COptionsNewDatabaseDlg::PrepareControls()
{
    if (auto* combo = qobject_cast<QComboBox*>(Item(3433)))
        for (const char* interval : kIntervals)
            combo->addItem(QString::fromUtf8(interval));
    if (auto* button = qobject_cast<QPushButton*>(Item(3191))) {
        button->setIcon(QIcon::fromTheme(QStringLiteral("folder-open")));
        button->setIconSize(QSize(16, 16));
    }
    if (auto* label = qobject_cast<QLabel*>(Item(3190)))
        label->setTextFormat(Qt::PlainText);
    if (auto* picker = qobject_cast<QDateTimeEdit*>(Item(10084))) {
        char pattern[128] = {};
        GetLocaleDateTimePattern(pattern, sizeof pattern, true, true);
        picker->setDisplayFormat(QString::fromUtf8(pattern));
    }
}

void COptionsNewDatabaseDlg::LoadPage()
{
    std::string path;
    if (auto global = GlobalOptions(); !global.IsEmpty())
        WithArea(global, [&path](CGlobalOptions& g) { g.GetDBPath(&path); });
    dbPath_.Load(path);
    WithArea(Options()->GetDisplayOptions(), [this](CDisplayOptions& d) {
        reminder_.Load(d.showBackupReminder ? 1 : 0);
        interval_.LoadClamped(d.backupTimeInterval, 0, 6);
    });
    WithArea(Options()->GetFileListOptions(), [this](CFileListOptions& f) {
        importExif_.Load(f.importExifMetadata ? 1 : 0);
        dateOn_ = f.dateMode > 0 ? 1 : 0;
        dateIndex_ = f.dateMode > 0 && f.dateMode <= 3 ? f.dateMode - 1 : 0;
        specific_ = ToDateTime(f.specificDateTime);
    });
}

void COptionsNewDatabaseDlg::DoDataExchange(bool fromControls)
{
    if (!fromControls) {
        if (auto* label = qobject_cast<QLabel*>(Item(3190))) {
            const QString full = QString::fromStdString(dbPath_.value);
            label->setToolTip(full);
            label->setText(label->fontMetrics().elidedText(full, Qt::ElideMiddle, std::max(label->width() - 4, 40)));
        }
    }
    ExchangeCheck(fromControls, 3460, reminder_.value);
    ExchangeComboIndex(fromControls, 3433, interval_.value);
    ExchangeCheck(fromControls, 3728, importExif_.value);
    ExchangeCheck(fromControls, 3727, dateOn_);
    ExchangeRadio(fromControls, {10081, 10082, 10083}, dateIndex_);
    if (auto* picker = qobject_cast<QDateTimeEdit*>(Item(10084))) {
        if (fromControls)
            specific_ = picker->dateTime();
        else
            picker->setDateTime(specific_);
    }
    if (!fromControls)
        EnableControls();
}

void COptionsNewDatabaseDlg::EnableControls()
{
    EnableDlgItem(this, 10328, reminder_.value != 0);
    EnableDlgItem(this, 3433, reminder_.value != 0);
    for (int id : {10081, 10082, 10083, 10084})
        EnableDlgItem(this, id, dateOn_ != 0);
}

void COptionsNewDatabaseDlg::OnPickFolder()
{
    std::string chosen;
    if (!FolderPicker()(this, dbPath_.value, &chosen) || chosen == dbPath_.value)
        return;
    // The catalogue is opened there at the next start: a folder it cannot live in, or one
    // inside the catalogue now in use, would leave the program without its catalogue.
    if (!IsUsableCatalogueFolder(chosen, dbPath_.loaded)) {
        ResourceMessageBox(OptionsModule(), IDS_OPT_DBPATH_UNUSABLE, MB_OK | MB_ICONWARNING, WindowHandle(this));
        return;
    }
    UpdateData(true);
    dbPath_.value = chosen;
    UpdateData(false);
}

void COptionsNewDatabaseDlg::StorePage()
{
    exifSwitchedOn_ = false;
    // The catalogue moves only at the next start; a path that became unusable since it was
    // chosen (or the empty default of a profile without an application-data folder) is kept out.
    if (dbPath_.value != dbPath_.loaded && IsUsableCatalogueFolder(dbPath_.value, dbPath_.loaded)) {
        if (auto global = GlobalOptions(); !global.IsEmpty()) {
            const std::string chosen = dbPath_.value;
            WithArea(global, [&chosen](CGlobalOptions& g) { g.SetDBPath(chosen.c_str()); });
            SetModified();
            MessageBoxRes(OptionsModule(), WindowHandle(this), IDS_OPT_DBPATH_RESTART, IDS_OPT_DBPATH_CAPTION,
                          MB_OK | MB_ICONINFORMATION);
            NoteCataloguePathChange(dbPath_.loaded);
        }
    }
    auto display = Options()->GetDisplayOptions();
    StoreKept(reminder_, [&](int v) { WithArea(display, [v](CDisplayOptions& d) { d.showBackupReminder = v; }); });
    StoreKept(interval_, [&](int v) { WithArea(display, [v](CDisplayOptions& d) { d.backupTimeInterval = v; }); });
    auto fileList = Options()->GetFileListOptions();
    StoreKept(importExif_, [&](int v) {
        WithArea(fileList, [v](CFileListOptions& f) { f.importExifMetadata = v; });
        exifSwitchedOn_ = v != 0;
    });
    // The date mode is written on every OK and never counts as a change.
    const int mode = dateOn_ ? dateIndex_ + 1 : 0;
    const FILETIME moment = ToFileTime(dateIndex_ == 2 ? specific_ : QDateTime::currentDateTime());
    WithArea(fileList, [&](CFileListOptions& f) {
        f.dateMode = mode;
        if (mode != 0)
            f.specificDateTime = moment;
    });
}

void COptionsNewDatabaseDlg::ResetPage()
{
    dbPath_.value = DefaultCataloguePath();
    reminder_.value = 1;
    interval_.value = 3;
    importExif_.value = 1;
    dateOn_ = 0;
    dateIndex_ = 0;
    specific_ = QDateTime::currentDateTime();
}
