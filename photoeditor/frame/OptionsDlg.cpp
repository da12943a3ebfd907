#include "photoeditor/frame/OptionsDlg.h"

#include "controls/Buttons.h"
#include "core/FolderPrompts.h"
#include "core/PathUtils.h"
#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "core/WindowUtils.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/filters/AdobePlugInManager.h"
#include "photoeditor/frame/EditorResources.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "plugins/host/PlugInManager.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>

#include <sys/sysinfo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

constexpr DWORD kOptionsChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kCheck = kOptionsChild | DWORD{BS_AUTOCHECKBOX};
constexpr DWORD kRadio = kOptionsChild | DWORD{BS_AUTORADIOBUTTON};
constexpr DWORD kFirstRadio = kRadio | DWORD{WS_GROUP};
constexpr DWORD kGroupBox = DWORD{WS_VISIBLE} | DWORD{BS_GROUPBOX};

const StringResource kOptionsStrings[] = {
    {IDS_PE_PLUGIN_FOLDER, "外掛程式資料夾"},
    {IDS_PE_FOLDER_LISTED, "您已經新增過這個資料夾。"},
    {IDS_PE_SELECT_PLUGIN_FOLDER, "選取外掛程式資料夾"},
    {IDS_PE_OPTIONS, "選項"},
    {IDS_PE_OTHER_PLUGINS_ADDRESS, "https://www.qorsystems.com/photoeditor/plugins"},
    {IDS_PE_UNDO_TOO_LARGE, "記憶體不足，無法使用這麼大的復原緩衝區。請選擇較小的大小。"},
};

const DialogItemResource kInterfaceItems[] = {
    {"Button", "視窗", -1, 7, 7, 250, 50, kGroupBox},
    {"Button", "儲存視窗大小", IDC_PE_OPT_SAVE_SIZE, 14, 18, 200, 10, kFirstRadio},
    {"Button", "儲存視窗大小和位置", IDC_PE_OPT_SAVE_PLACEMENT, 14, 30, 200, 10, kRadio},
    {"Button", "都不儲存", IDC_PE_OPT_SAVE_NOTHING, 14, 42, 200, 10, kRadio},
    {"Button", "工具列", -1, 7, 62, 250, 62, kGroupBox},
    {"Button", "主要工具列: 大圖示", IDC_PE_OPT_MAIN_LARGE, 14, 73, 200, 10, kCheck},
    {"Button", "主要工具列: 顯示文字", IDC_PE_OPT_MAIN_TEXT, 14, 85, 200, 10, kCheck},
    {"Button", "繪圖工具列: 大圖示", IDC_PE_OPT_DRAW_LARGE, 14, 97, 200, 10, kCheck},
    {"Button", "繪圖工具列: 顯示文字", IDC_PE_OPT_DRAW_TEXT, 14, 109, 200, 10, kCheck},
    {"Static", "視窗背景色彩:", -1, 7, 134, 110, 9, WS_VISIBLE},
    {"Button", "", IDC_PE_OPT_WINDOW_COLOUR, 120, 131, 40, 14, kOptionsChild},
    {"Button", "自訂...", IDC_PE_OPT_CUSTOMIZE, 180, 131, 70, 14, kOptionsChild},
};

const DialogItemResource kPluginsItems[] = {
    {"Button", "啟動時掃描外掛程式資料夾", IDC_PE_OPT_SCAN_AT_START, 7, 7, 250, 10, kCheck},
    {"SysListView32", "", IDC_PE_OPT_FOLDERS, 7, 22, 250, 90, kOptionsChild | WS_BORDER},
    {"Button", "新增路徑...", IDC_PE_OPT_ADD_PATH, 7, 117, 60, 14, kOptionsChild},
    {"Button", "移除路徑", IDC_PE_OPT_REMOVE_PATH, 72, 117, 60, 14, kOptionsChild},
    {"Button", "外掛程式設定...", IDC_PE_OPT_PLUGIN_SETTINGS, 7, 137, 80, 14, kOptionsChild},
    {"Button", "其他外掛程式...", IDC_PE_OPT_OTHER_PLUGINS, 92, 137, 80, 14, kOptionsChild},
};

const DialogItemResource kUndoItems[] = {
    {"Button", "啟用復原", IDC_PE_OPT_UNDO_ACTIVE, 7, 7, 200, 10, kCheck},
    {"Button", "壓縮復原緩衝區", IDC_PE_OPT_UNDO_COMPRESS, 7, 22, 200, 10, kCheck},
    {"Static", "復原緩衝區大小 (MB):", -1, 7, 40, 90, 9, WS_VISIBLE},
    {"Edit", "", IDC_PE_OPT_UNDO_SIZE, 100, 38, 50, 12, kOptionsChild | WS_BORDER | ES_NUMBER},
};

const DialogItemResource kFileAssocItems[] = {
    {"Static", "以相片編輯器開啟這些檔案類型:", -1, 7, 7, 250, 9, WS_VISIBLE},
    {"SysListView32", "", 2128, 7, 20, 250, 100, kOptionsChild | WS_BORDER},
    {"Button", "全選", 2050, 7, 125, 60, 14, kOptionsChild},
    {"Button", "全部移除", 2046, 72, 125, 60, 14, kOptionsChild},
    {"Button", "其他:", 2068, 7, 145, 40, 14, kOptionsChild},
    {"Edit", "", 2097, 52, 146, 120, 12, kOptionsChild | WS_BORDER},
};

const DialogItemResource kMiscItems[] = {
    {"Button", "新圖片", -1, 7, 7, 250, 38, kGroupBox},
    {"Button", "自動調整大小", IDC_PE_OPT_FIT, 14, 18, 200, 10, kFirstRadio},
    {"Button", "以實際大小顯示 (1:1)", IDC_PE_OPT_ACTUAL_SIZE, 14, 30, 200, 10, kRadio},
    {"Button", "啟用 Gamma 校正", IDC_PE_OPT_GAMMA, 7, 52, 150, 10, kCheck},
    {"Edit", "", IDC_PE_OPT_GAMMA_TEXT, 160, 51, 40, 12, kOptionsChild | WS_BORDER},
    {"Static", "", IDC_PE_OPT_GAMMA_SPIN, 202, 51, 30, 12, WS_VISIBLE},
    {"Button", "使用 Lumvex 的 Gamma 值", IDC_PE_OPT_LUMVEX_GAMMA, 17, 65, 200, 10, kCheck},
    {"Button", "儲存位置", -1, 7, 80, 250, 38, kGroupBox},
    {"Button", "來源圖片的資料夾", IDC_PE_OPT_SOURCE_FOLDER, 14, 91, 200, 10, kFirstRadio},
    {"Button", "上次儲存的資料夾", IDC_PE_OPT_LAST_FOLDER, 14, 103, 200, 10, kRadio},
    {"Button", "開啟唯讀圖片時發出警告", IDC_PE_OPT_WARN_READ_ONLY, 7, 124, 250, 10, kCheck},
    {"Button", "選取範圍將遺失時發出警告", IDC_PE_OPT_WARN_SELECTION, 7, 136, 250, 10, kCheck},
    {"Button", "色彩管理...", IDC_PE_OPT_COLOUR_MANAGEMENT, 7, 152, 90, 14, kOptionsChild},
};

const DialogResource kPages[] = {
    {"程式介面", 0, 0, 265, 170, 0, nullptr, 0, kInterfaceItems, std::size(kInterfaceItems)},
    {"外掛程式", 0, 0, 265, 170, 0, nullptr, 0, kPluginsItems, std::size(kPluginsItems)},
    {"復原/重做", 0, 0, 265, 170, 0, nullptr, 0, kUndoItems, std::size(kUndoItems)},
    {"檔案關聯", 0, 0, 265, 170, 0, nullptr, 0, kFileAssocItems, std::size(kFileAssocItems)},
    {"其他", 0, 0, 265, 170, 0, nullptr, 0, kMiscItems, std::size(kMiscItems)},
};
const UINT kPageIds[] = {IDD_PE_INTERFACE_PAGE, IDD_PE_PLUGINS_PAGE, IDD_PE_UNDO_PAGE, IDD_PE_FILE_ASSOC_PAGE,
                         IDD_PE_MISC_PAGE};

HINSTANCE OptionsResources()
{
    static HINSTANCE instance = [] {
        HINSTANCE module = EditorFrameResources();
        RegisterStringTable("QORPhotoEditor3", kOptionsStrings);
        for (std::size_t i = 0; i < std::size(kPages); ++i)
            RegisterDialog(module, kPageIds[i], kPages[i]);
        return module;
    }();
    return instance;
}
[[maybe_unused]] const bool kOptionsTemplatesListed = ListDialogTemplates([] { OptionsResources(); });

std::string OptionsText(UINT id)
{
    const char* text = FindResourceString(OptionsResources(), id);
    return text ? text : "";
}

PluginFolderPicker& FolderPicker()
{
    static PluginFolderPicker picker;
    return picker;
}

MemoryProbe& Probe()
{
    static MemoryProbe probe;
    return probe;
}

FileAssociationPageHandler& AssociationHandler()
{
    static FileAssociationPageHandler handler;
    return handler;
}

std::string FormatGamma(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.02f", value);
    return text;
}

// A kilobyte figure of /proc/meminfo; -1 when absent.
long long MemInfoFieldKilobytes(const std::string& text, const char* name)
{
    const std::string key = std::string("\n") + name + ":";
    const std::size_t at = ("\n" + text).find(key);
    if (at == std::string::npos)
        return -1;
    return std::strtoll(text.c_str() + at + key.size() - 1, nullptr, 10);
}

bool PickFolder(QWidget* owner, std::string& folder)
{
    if (const PluginFolderPicker& picker = FolderPicker())
        return picker(owner, folder);
    char path[MAX_PATH] = {};
    if (!BrowseForFolderPath(WindowHandle(owner), path, OptionsText(IDS_PE_SELECT_PLUGIN_FOLDER).c_str(), false))
        return false;
    folder = path;
    return true;
}

bool SameFolder(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void OpenOptionsHelp()
{
    OpenProgramHelp(kOptionsHelpTopic);
}

} // namespace

void SetPluginFolderPicker(PluginFolderPicker picker)
{
    FolderPicker() = std::move(picker);
}

void SetUndoMemoryProbe(MemoryProbe probe)
{
    Probe() = std::move(probe);
}

void SetFileAssociationPageHandler(FileAssociationPageHandler handler)
{
    AssociationHandler() = std::move(handler);
}

std::uint64_t AvailableUndoMemory()
{
    if (const MemoryProbe& probe = Probe())
        return probe();
    std::ifstream in("/proc/meminfo");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const long long available = MemInfoFieldKilobytes(text, "MemAvailable");
    const long long swap = MemInfoFieldKilobytes(text, "SwapFree");
    if (available >= 0)
        return (static_cast<std::uint64_t>(available) + static_cast<std::uint64_t>(std::max(0LL, swap))) * 1024;
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    return (static_cast<std::uint64_t>(info.freeram) + info.bufferram + info.freeswap) * info.mem_unit;
}

double GetLumvexGamma()
{
    RegKey key;
    if (key.OpenReadKey(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex\\70") == ERROR_SUCCESS ||
        key.OpenReadKey(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex\\60") == ERROR_SUCCESS) {
        const DWORD useGamma = key.ReadDword("UseGamma", 0);
        char text[257] = {};
        DWORD size = 256;
        if (key.ReadBinary("GammaVal", text, &size) != ERROR_SUCCESS)
            text[0] = '\0';
        text[std::min<DWORD>(size, 256)] = '\0';
        key.Close();
        if (useGamma == 0 || text[0] == '\0')
            return 1.0;
        return std::strtod(text, nullptr);
    }
    if (key.OpenReadKey(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex\\50") != ERROR_SUCCESS &&
        key.OpenReadKey(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex") != ERROR_SUCCESS)
        return 1.0;
    BYTE correct = 0;
    DWORD size = sizeof correct;
    if (key.ReadBinary("GammaCorrect", &correct, &size) != ERROR_SUCCESS || size != sizeof correct)
        correct = 0;
    double value = 1.0;
    size = sizeof value;
    if (key.ReadBinary("GammaValue", &value, &size) != ERROR_SUCCESS || size != sizeof value)
        value = 1.0;
    key.Close();
    return correct ? value : 1.0;
}

bool IsLumvexInstalled()
{
    RegKey key;
    if (key.OpenReadKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Lumvex.exe") !=
        ERROR_SUCCESS)
        return false;
    char program[261] = {};
    DWORD size = sizeof program - 1;
    const LONG status = key.ReadBinary("", program, &size);
    return status == ERROR_SUCCESS && size > 0 && program[0] != '\0';
}

// ---- Interface page ------------------------------------------------------------------------

CInterfacePage::CInterfacePage(ProgramOptions& options, bool customizeAllowed)
    : PropertyPage(kPages[0].caption), options_(options), customizeAllowed_(customizeAllowed)
{
    LoadTemplate(OptionsResources(), IDD_PE_INTERFACE_PAGE);
}

BOOL CInterfacePage::OnSetActive()
{
    if (initialised_)
        return TRUE;
    initialised_ = true;
    CheckButton(this, IDC_PE_OPT_SAVE_SIZE, options_.SaveWindowState == 1);
    CheckButton(this, IDC_PE_OPT_SAVE_PLACEMENT, options_.SaveWindowState == 0);
    CheckButton(this, IDC_PE_OPT_SAVE_NOTHING, options_.SaveWindowState == 2);
    CheckButton(this, IDC_PE_OPT_MAIN_LARGE, options_.MainToolBarSize != 0);
    CheckButton(this, IDC_PE_OPT_MAIN_TEXT, options_.MainToolBarText != 0);
    CheckButton(this, IDC_PE_OPT_DRAW_LARGE, options_.DrawToolBarSize != 0);
    CheckButton(this, IDC_PE_OPT_DRAW_TEXT, options_.DrawToolBarText != 0);
    colour_ = new CColorBtn;
    colour_->SubclassDlgItem(IDC_PE_OPT_WINDOW_COLOUR, this);
    editedColour_ = static_cast<COLORREF>(options_.WindowColor);
    colour_->SetColor(editedColour_);
    EnableDlgItem(this, IDC_PE_OPT_CUSTOMIZE, customizeAllowed_);
    return TRUE;
}

void CInterfacePage::StoreChoices()
{
    if (ButtonChecked(this, IDC_PE_OPT_SAVE_SIZE))
        options_.SaveWindowState = 1;
    else if (ButtonChecked(this, IDC_PE_OPT_SAVE_PLACEMENT))
        options_.SaveWindowState = 0;
    else if (ButtonChecked(this, IDC_PE_OPT_SAVE_NOTHING))
        options_.SaveWindowState = 2;
    options_.MainToolBarSize = ButtonChecked(this, IDC_PE_OPT_MAIN_LARGE);
    options_.MainToolBarText = ButtonChecked(this, IDC_PE_OPT_MAIN_TEXT);
    options_.DrawToolBarSize = ButtonChecked(this, IDC_PE_OPT_DRAW_LARGE);
    options_.DrawToolBarText = ButtonChecked(this, IDC_PE_OPT_DRAW_TEXT);
}

bool CInterfacePage::OnCommand(UINT id)
{
    switch (id) {
    case IDC_PE_OPT_SAVE_SIZE:
    case IDC_PE_OPT_SAVE_PLACEMENT:
    case IDC_PE_OPT_SAVE_NOTHING:
    case IDC_PE_OPT_MAIN_LARGE:
    case IDC_PE_OPT_MAIN_TEXT:
    case IDC_PE_OPT_DRAW_LARGE:
    case IDC_PE_OPT_DRAW_TEXT:
        StoreChoices();
        return true;
    case IDC_PE_OPT_CUSTOMIZE:
        if (auto* sheet = dynamic_cast<COptionsDlg*>(Sheet()))
            sheet->OnCustomize();
        return true;
    default:
        return PropertyPage::OnCommand(id);
    }
}

BOOL CInterfacePage::OnApply()
{
    if (colour_)
        options_.WindowColor = static_cast<int>(colour_->GetColor());
    return PropertyPage::OnApply();
}

void CInterfacePage::OnHelp()
{
    OpenOptionsHelp();
}

// ---- Plug-ins page -------------------------------------------------------------------------

CPluginsPage::CPluginsPage(ProgramOptions& options, filters::AdobePlugInManager* folders, int& foldersChanged,
                           PlugInManager* plugIns)
    : PropertyPage(kPages[1].caption), options_(options), folders_(folders), foldersChanged_(foldersChanged),
      plugIns_(plugIns)
{
    LoadTemplate(OptionsResources(), IDD_PE_PLUGINS_PAGE);
}

BOOL CPluginsPage::OnSetActive()
{
    if (initialised_)
        return TRUE;
    initialised_ = true;
    CheckButton(this, IDC_PE_OPT_SCAN_AT_START, options_.AutoScanPSFolder != 0);
    list_ = qobject_cast<QTreeWidget*>(GetDlgItem(this, IDC_PE_OPT_FOLDERS));
    if (!list_)
        return TRUE;
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setColumnCount(1);
    list_->setHeaderLabels({QString::fromStdString(OptionsText(IDS_PE_PLUGIN_FOLDER))});
    list_->setColumnWidth(0, 250);
    const int count = folders_ ? folders_->GetFolderCount() : 0;
    for (int i = 0; i < count; ++i) {
        char folder[MAX_PATH + 1] = {};
        folders_->GetFolder(i, folder, MAX_PATH);
        new QTreeWidgetItem(list_, QStringList{QString::fromUtf8(folder)});
    }
    list_->resizeColumnToContents(0);
    return TRUE;
}

void CPluginsPage::AddPath()
{
    std::string folder;
    if (PickFolder(this, folder) && list_) {
        bool listed = false;
        for (int i = 0; i < list_->topLevelItemCount() && !listed; ++i)
            listed = SameFolder(list_->topLevelItem(i)->text(0).toStdString(), folder);
        if (listed)
            MessageBox(WindowHandle(this), OptionsText(IDS_PE_FOLDER_LISTED).c_str(),
                       OptionsText(IDS_PE_OPTIONS).c_str(), MB_OK | MB_ICONINFORMATION);
        else
            new QTreeWidgetItem(list_, QStringList{QString::fromStdString(folder)});
    }
    // A cancelled pick counts too: the user may have changed the folders themselves.
    foldersChanged_ = 1;
}

bool CPluginsPage::OnCommand(UINT id)
{
    switch (id) {
    case IDC_PE_OPT_ADD_PATH:
        AddPath();
        return true;
    case IDC_PE_OPT_REMOVE_PATH:
        if (list_)
            delete list_->currentItem();
        foldersChanged_ = 1;
        return true;
    case IDC_PE_OPT_PLUGIN_SETTINGS:
        if (plugIns_)
            plugIns_->ShowOptionsSheet(
                PhotoEditorInstance(), this, [](QWidget*, int, std::uintptr_t) { OpenOptionsHelp(); }, 12);
        return true;
    case IDC_PE_OPT_OTHER_PLUGINS: {
        WaitCursor wait;
        shell::ShellOpen(OptionsText(IDS_PE_OTHER_PLUGINS_ADDRESS));
        return true;
    }
    default:
        return PropertyPage::OnCommand(id);
    }
}

BOOL CPluginsPage::OnApply()
{
    if (folders_ && list_) {
        folders_->RemoveAllFolders();
        for (int i = 0; i < list_->topLevelItemCount(); ++i)
            folders_->AddFolder(list_->topLevelItem(i)->text(0).toStdString());
    }
    options_.AutoScanPSFolder = ButtonChecked(this, IDC_PE_OPT_SCAN_AT_START);
    return PropertyPage::OnApply();
}

void CPluginsPage::OnHelp()
{
    OpenOptionsHelp();
}

// ---- Undo/Redo page ------------------------------------------------------------------------

CUndoPage::CUndoPage(ProgramOptions& options) : PropertyPage(kPages[2].caption), options_(options)
{
    LoadTemplate(OptionsResources(), IDD_PE_UNDO_PAGE);
}

BOOL CUndoPage::OnSetActive()
{
    if (initialised_)
        return TRUE;
    initialised_ = true;
    CheckButton(this, IDC_PE_OPT_UNDO_COMPRESS, options_.CompressUndoBuffer != 0);
    CheckButton(this, IDC_PE_OPT_UNDO_ACTIVE, options_.UndoActive != 0);
    requestedBytes_ = static_cast<std::uint32_t>(options_.UndoBufferSize);
    rewriting_ = true;
    SetDlgItemText(this, IDC_PE_OPT_UNDO_SIZE, std::to_string(requestedBytes_ >> 20).c_str());
    rewriting_ = false;
    Enable();
    return TRUE;
}

void CUndoPage::Enable()
{
    EnableDlgItem(this, IDC_PE_OPT_UNDO_COMPRESS, options_.UndoActive != 0);
    EnableDlgItem(this, IDC_PE_OPT_UNDO_SIZE, options_.UndoActive != 0);
}

void CUndoPage::Store()
{
    options_.UndoActive = ButtonChecked(this, IDC_PE_OPT_UNDO_ACTIVE);
    options_.CompressUndoBuffer = ButtonChecked(this, IDC_PE_OPT_UNDO_COMPRESS);
    // In 64 bits: a size of 4096 MB or more must not wrap to a small buffer.
    const std::string digits = GetDlgItemText(this, IDC_PE_OPT_UNDO_SIZE);
    std::uint64_t megabytes = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        megabytes = std::min<std::uint64_t>(megabytes * 10 + static_cast<unsigned>(c - '0'), std::uint64_t{1} << 40);
    }
    requestedBytes_ = megabytes << 20;
    options_.UndoBufferSize = static_cast<int>(std::min(requestedBytes_, kMaxUndoBufferBytes));
    Enable();
}

bool CUndoPage::OnCommand(UINT id)
{
    if (id == IDC_PE_OPT_UNDO_ACTIVE || id == IDC_PE_OPT_UNDO_COMPRESS) {
        Store();
        return true;
    }
    return PropertyPage::OnCommand(id);
}

void CUndoPage::OnControlNotify(int id, WORD code)
{
    if (id == IDC_PE_OPT_UNDO_SIZE && code == EN_CHANGE && !rewriting_)
        Store();
}

BOOL CUndoPage::OnKillActive()
{
    if (!initialised_)
        return TRUE;
    const std::uint64_t requested = requestedBytes_;
    rewriting_ = true;
    SetDlgItemText(this, IDC_PE_OPT_UNDO_SIZE,
                   std::to_string(static_cast<std::uint32_t>(options_.UndoBufferSize) >> 20).c_str());
    rewriting_ = false;
    // The size asked for, not the stored one, must fit in the memory there is.
    if (options_.UndoActive && requested >= AvailableUndoMemory()) {
        MessageBox(WindowHandle(this), OptionsText(IDS_PE_UNDO_TOO_LARGE).c_str(), OptionsText(IDS_PE_OPTIONS).c_str(),
                   MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    return TRUE;
}

void CUndoPage::OnHelp()
{
    OpenOptionsHelp();
}

// ---- File associations page ----------------------------------------------------------------

CFileAssocPage::CFileAssocPage() : PropertyPage(kPages[3].caption)
{
    LoadTemplate(OptionsResources(), IDD_PE_FILE_ASSOC_PAGE);
}

BOOL CFileAssocPage::OnSetActive()
{
    if (!initialised_) {
        initialised_ = true;
        if (const auto& init = AssociationHandler().init)
            init(*this);
    }
    return TRUE;
}

bool CFileAssocPage::OnCommand(UINT id)
{
    if (const auto& command = AssociationHandler().command) {
        command(*this, id);
        return true;
    }
    return PropertyPage::OnCommand(id);
}

BOOL CFileAssocPage::OnApply()
{
    if (const auto& apply = AssociationHandler().apply)
        if (!apply(*this))
            return FALSE;
    return PropertyPage::OnApply();
}

void CFileAssocPage::OnHelp()
{
    OpenOptionsHelp();
}

// ---- Miscellaneous page --------------------------------------------------------------------

CMiscPage::CMiscPage(ProgramOptions& options) : PropertyPage(kPages[4].caption), options_(options)
{
    LoadTemplate(OptionsResources(), IDD_PE_MISC_PAGE);
}

BOOL CMiscPage::OnSetActive()
{
    if (initialised_)
        return TRUE;
    initialised_ = true;
    lumvexInstalled_ = IsLumvexInstalled();
    CheckButton(this, IDC_PE_OPT_FIT, options_.NewImageZoom == 0);
    CheckButton(this, IDC_PE_OPT_ACTUAL_SIZE, options_.NewImageZoom == 1);
    CheckButton(this, IDC_PE_OPT_GAMMA, options_.GammaCorrect != 0);
    CheckButton(this, IDC_PE_OPT_LUMVEX_GAMMA, options_.UseLumvexGamma != 0);
    CheckButton(this, IDC_PE_OPT_SOURCE_FOLDER, options_.SaveDirOption == 0);
    CheckButton(this, IDC_PE_OPT_LAST_FOLDER, options_.SaveDirOption == 1);
    CheckButton(this, IDC_PE_OPT_WARN_READ_ONLY, IsWarningEnabled(kWarnReadOnly));
    CheckButton(this, IDC_PE_OPT_WARN_SELECTION, IsWarningEnabled(kWarnLostSelection));
    // The spin steps in hundredths and is only the edit box's buddy: its own text stays hidden.
    spin_ = new QSpinBox;
    ReplaceDlgItem(this, IDC_PE_OPT_GAMMA_SPIN, spin_);
    spin_->setRange(10, 300);
    spin_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Only its arrows show: the edit box beside it holds the value.
    spin_->setFixedWidth(spin_->sizeHint().height());
    connect(spin_, &QSpinBox::valueChanged, this, [this](int position) { OnSpin(position); });
    const double gamma = options_.GammaValue;
    SetDlgItemText(this, IDC_PE_OPT_GAMMA_TEXT, FormatGamma(gamma).c_str());
    {
        const QSignalBlocker quiet(spin_);
        spin_->setValue(static_cast<int>(gamma * 100));
    }
    Enable();
    return TRUE;
}

void CMiscPage::Enable()
{
    const bool ownGamma = options_.GammaCorrect && !options_.UseLumvexGamma;
    EnableDlgItem(this, IDC_PE_OPT_GAMMA_TEXT, ownGamma);
    if (spin_)
        spin_->setEnabled(ownGamma);
    EnableDlgItem(this, IDC_PE_OPT_LUMVEX_GAMMA, options_.GammaCorrect && lumvexInstalled_);
}

void CMiscPage::StoreChoices()
{
    if (ButtonChecked(this, IDC_PE_OPT_FIT))
        options_.NewImageZoom = 0;
    else if (ButtonChecked(this, IDC_PE_OPT_ACTUAL_SIZE))
        options_.NewImageZoom = 1;
    options_.GammaCorrect = ButtonChecked(this, IDC_PE_OPT_GAMMA);
    options_.UseLumvexGamma = ButtonChecked(this, IDC_PE_OPT_LUMVEX_GAMMA);
    Enable();
}

void CMiscPage::OnGammaText()
{
    if (!initialised_)
        return;
    const std::string text = GetDlgItemText(this, IDC_PE_OPT_GAMMA_TEXT);
    double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value))
        value = 0;
    value = std::clamp(value, 0.1, 3.0);
    options_.GammaValue = value;
    if (spin_) {
        const QSignalBlocker quiet(spin_);
        spin_->setValue(static_cast<int>(value * 100));
    }
}

void CMiscPage::OnSpin(int position)
{
    SetDlgItemText(this, IDC_PE_OPT_GAMMA_TEXT, FormatGamma(position / 100.0).c_str());
}

bool CMiscPage::OnCommand(UINT id)
{
    switch (id) {
    case IDC_PE_OPT_FIT:
    case IDC_PE_OPT_ACTUAL_SIZE:
    case IDC_PE_OPT_GAMMA:
    case IDC_PE_OPT_LUMVEX_GAMMA:
        StoreChoices();
        return true;
    case IDC_PE_OPT_SOURCE_FOLDER:
        options_.SaveDirOption = 0;
        return true;
    case IDC_PE_OPT_LAST_FOLDER:
        options_.SaveDirOption = 1;
        return true;
    case IDC_PE_OPT_COLOUR_MANAGEMENT:
        if (QWidget* frame = Sheet() ? Sheet()->parentWidget() : nullptr)
            SendMessage(WindowHandle(frame), WM_COMMAND, ID_PE_COLOR_MANAGEMENT, 0);
        return true;
    default:
        return PropertyPage::OnCommand(id);
    }
}

void CMiscPage::OnControlNotify(int id, WORD code)
{
    if (id == IDC_PE_OPT_GAMMA_TEXT && code == EN_CHANGE)
        OnGammaText();
}

BOOL CMiscPage::OnApply()
{
    SetWarningEnabled(kWarnReadOnly, ButtonChecked(this, IDC_PE_OPT_WARN_READ_ONLY));
    SetWarningEnabled(kWarnLostSelection, ButtonChecked(this, IDC_PE_OPT_WARN_SELECTION));
    return PropertyPage::OnApply();
}

void CMiscPage::OnHelp()
{
    OpenOptionsHelp();
}

// ---- The sheet -----------------------------------------------------------------------------

COptionsDlg::COptionsDlg(QWidget* parent, filters::AdobePlugInManager* folders, ProgramOptions& options,
                         bool customizeAllowed, PlugInManager* plugIns)
    : PropertySheet(OptionsText(IDS_PE_OPTIONS).c_str(), parent)
{
    AddPage(new CInterfacePage(options, customizeAllowed));
    AddPage(new CPluginsPage(options, folders, foldersChanged_, plugIns));
    AddPage(new CUndoPage(options));
    AddPage(new CFileAssocPage);
    AddPage(new CMiscPage(options));
    ShowHelpButton();
    // F1 on any page opens the same topic as the Help button.
    ControlHelp(this, std::vector<ControlHelpTopic>{}, kOptionsHelpTopic);
    if (QPushButton* apply = Button(ID_APPLY_NOW))
        apply->hide();
}

void COptionsDlg::OnCustomize()
{
    if (QWidget* frame = parentWidget())
        PostMessage(WindowHandle(frame), WM_COMMAND, ID_PE_CUSTOMIZE_TOOLBARS, 0);
    // Closing counts as cancel: the caller puts its copy of the options back.
    EndDialog(IDCANCEL);
}

int ShowOptionsDialog(QWidget* parent, filters::AdobePlugInManager* folders, ProgramOptions& options, int firstPage,
                      int* foldersChanged, bool customizeAllowed, PlugInManager* plugIns)
{
    COptionsDlg sheet(parent, folders, options, customizeAllowed, plugIns);
    sheet.SetActivePage(std::clamp(firstPage, 0, sheet.PageCount() - 1));
    const int result = sheet.DoModal();
    if (foldersChanged)
        *foldersChanged = sheet.FoldersChanged();
    return result == IDOK ? IDOK : IDCANCEL;
}
