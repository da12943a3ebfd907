#include "browser/ConfigPhotoEditors.h"

#include "browser/BrowserResources.h"
#include "core/ProgramHelp.h"
#include "core/ShellUtils.h"
#include "platform/resources/Resources.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <iterator>
#include <memory>

namespace {

enum : int {
    IDD_CONFIG_EDITORS = 242,
    IDD_EDITOR_DETAILS = 235,
    IDC_EDITOR_LIST = 3863,
    IDC_EDITOR_ADD = 3888,
    IDC_EDITOR_EDIT = 3830,
    IDC_EDITOR_REMOVE = 3831,
    IDC_EDITOR_DEFAULT = 3889,
    IDC_EDITOR_HELP = 9,
    IDC_EDITOR_NAME = 3805,
    IDC_EDITOR_ICON = 3864,
    IDC_EDITOR_BROWSE = 3865,
    IDC_EDITOR_PATH = 3866,
    IDS_EDITOR_NAME_COLUMN = 1263,
    IDS_EDITOR_LISTED = 1264,
    IDS_EDITOR_MULTIPLE_COLUMN = 1374,
    IDS_EDITOR_NOT_A_PROGRAM = 19264,
};
constexpr int kEditorsHelpTopic = 40;
constexpr int kMaxText = 260;

constexpr DWORD kTab = DWORD{WS_VISIBLE} | WS_TABSTOP;

const StringResource kPhotoEditorStrings[] = {
    {IDS_EDITOR_NAME_COLUMN, "編輯器名稱"},
    {IDS_EDITOR_LISTED, "被選的相片編輯器已經存在於清單中"},
    {IDS_EDITOR_MULTIPLE_COLUMN, "支援多個影像"},
    {IDS_EDITOR_NOT_A_PROGRAM, "選取的位置不是可以執行的程式或桌面項目。\n請選擇一個存在的程式。"},
};

const DialogItemResource kConfigItems[] = {
    {"SysListView32", "", IDC_EDITOR_LIST, 7, 7, 200, 130, kTab | WS_BORDER},
    {"Button", "新增(&A)...", IDC_EDITOR_ADD, 214, 7, 70, 14, kTab},
    {"Button", "編輯(&E)...", IDC_EDITOR_EDIT, 214, 25, 70, 14, kTab},
    {"Button", "移除(&R)", IDC_EDITOR_REMOVE, 214, 43, 70, 14, kTab},
    {"Button", "設為預設值(&D)", IDC_EDITOR_DEFAULT, 214, 61, 70, 14, kTab},
    {"Button", "確定", IDOK, 104, 145, 56, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 166, 145, 56, 14, kTab},
    {"Button", "說明(&H)", IDC_EDITOR_HELP, 228, 145, 56, 14, kTab},
};
const DialogResource kConfig = {"設定相片編輯器", 0, 0, 291, 166, DS_SETFONT, "MS Shell Dlg", 8,
                                kConfigItems, std::size(kConfigItems)};

const DialogItemResource kDetailsItems[] = {
    {"Static", "", IDC_EDITOR_ICON, 7, 7, 20, 20, WS_VISIBLE},
    {"Static", "名稱:", -1, 34, 9, 40, 10, WS_VISIBLE},
    {"Edit", "", IDC_EDITOR_NAME, 76, 7, 170, 14, kTab | WS_BORDER},
    {"Static", "位置:", -1, 34, 29, 40, 10, WS_VISIBLE},
    {"Edit", "", IDC_EDITOR_PATH, 76, 27, 150, 14, kTab | WS_BORDER},
    {"Button", "", IDC_EDITOR_BROWSE, 230, 27, 16, 14, kTab},
    {"Button", "確定", IDOK, 134, 50, 54, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 192, 50, 54, 14, kTab},
};
const DialogResource kDetails = {"相片編輯器", 0, 0, 253, 71, DS_SETFONT, "MS Shell Dlg", 8,
                                 kDetailsItems, std::size(kDetailsItems)};

HINSTANCE Module()
{
    static HINSTANCE module = [] {
        HINSTANCE instance = RegisterStringTable("Lumvex7", kPhotoEditorStrings);
        RegisterDialog(instance, IDD_CONFIG_EDITORS, kConfig);
        RegisterDialog(instance, IDD_EDITOR_DETAILS, kDetails);
        return instance;
    }();
    return module;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { Module(); });

QString Text(UINT id)
{
    const char* text = FindResourceString(Module(), id);
    return QString::fromUtf8(text ? text : "");
}

QIcon EditorIcon(const PhotoEditor& editor)
{
    return editor.path.empty() ? QIcon() : shell::FileTypeIcon(editor.path);
}

} // namespace

// ---- The details of one editor

CEditorDetailsDlg::CEditorDetailsDlg(QWidget* parent, PhotoEditor* editor) : DialogBase(parent), editor_(editor)
{
    LoadTemplate(Module(), IDD_EDITOR_DETAILS);
    Commands().On(IDC_EDITOR_BROWSE, [this] {
        if (BrowseForProgram(this) != IDOK)
            return;
        // A desktop entry names itself.
        const std::string path = GetDlgItemText(this, IDC_EDITOR_PATH);
        if (const std::string name = DesktopEntryValue(path, "Name"); !name.empty())
            SetDlgItemText(this, IDC_EDITOR_NAME, name.c_str());
    });
}

BOOL CEditorDetailsDlg::OnInitDialog()
{
    for (int id : {IDC_EDITOR_NAME, IDC_EDITOR_PATH})
        if (auto* edit = qobject_cast<QLineEdit*>(Item(id)))
            edit->setMaxLength(kMaxText - 1);
    SetDlgItemText(this, IDC_EDITOR_NAME, editor_->name.c_str());
    SetDlgItemText(this, IDC_EDITOR_PATH, editor_->path.c_str());
    if (auto* icon = qobject_cast<QLabel*>(Item(IDC_EDITOR_ICON)))
        icon->setPixmap(EditorIcon(*editor_).pixmap(32, 32));
    if (auto* browse = qobject_cast<QAbstractButton*>(Item(IDC_EDITOR_BROWSE)))
        browse->setIcon(QIcon::fromTheme(QStringLiteral("folder-open")));
    // A new record starts with the program browser; cancelling it cancels the dialog.
    if (editor_->path.empty() && BrowseForProgram(this) != IDOK) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    return TRUE;
}

void CEditorDetailsDlg::OnOK()
{
    const std::string name = GetDlgItemText(this, IDC_EDITOR_NAME);
    const std::string path = GetDlgItemText(this, IDC_EDITOR_PATH);
    // The editor is started from this path later: keep only something that can be started.
    if (name.empty() || !IsUsableEditorProgram(path)) {
        ResourceMessageBox(Module(), IDS_EDITOR_NOT_A_PROGRAM, MB_OK | MB_ICONWARNING, WindowHandle(this));
        if (QWidget* edit = Item(name.empty() ? IDC_EDITOR_NAME : IDC_EDITOR_PATH))
            edit->setFocus();
        return;
    }
    editor_->name = name.substr(0, kMaxText - 1);
    editor_->path = path.substr(0, kMaxText - 1);
    editor_->version = 0;
    EndDialog(IDOK);
}

// ---- The list of editors

std::function<int(QWidget*, PhotoEditor*)>& CConfigPhotoEditors::DetailsDialog()
{
    static std::function<int(QWidget*, PhotoEditor*)> dialog = [](QWidget* owner, PhotoEditor* editor) {
        CEditorDetailsDlg details(owner, editor);
        return details.DoModal();
    };
    return dialog;
}

CConfigPhotoEditors::CConfigPhotoEditors(QWidget* parent) : DialogBase(parent)
{
    LoadTemplate(Module(), IDD_CONFIG_EDITORS);
    Commands().On(IDC_EDITOR_ADD, [this] { OnAdd(); });
    Commands().On(IDC_EDITOR_EDIT, [this] { OnEdit(); });
    Commands().On(IDC_EDITOR_REMOVE, [this] { OnRemove(); });
    Commands().On(IDC_EDITOR_DEFAULT, [this] { OnSetDefault(); });
    Commands().On(IDC_EDITOR_HELP, [] { OpenProgramHelp(kEditorsHelpTopic); });
}

BOOL CConfigPhotoEditors::OnInitDialog()
{
    auto* list = qobject_cast<QTreeWidget*>(Item(IDC_EDITOR_LIST));
    if (!list || !table_)
        return TRUE;
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnCount(2);
    list->setHeaderLabels({Text(IDS_EDITOR_NAME_COLUMN), Text(IDS_EDITOR_MULTIPLE_COLUMN)});
    list->header()->resizeSection(0, list->viewport()->width() / 2);
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    // The check in the second column is the editor's multiple-files mark.
    connect(list, &QTreeWidget::itemChanged, this, [this, list](QTreeWidgetItem* item, int column) {
        if (filling_ || column != 1)
            return;
        if (PhotoEditor* editor = (*table_)[list->indexOfTopLevelItem(item)]; editor && !editor->self)
            editor->multipleFiles = item->checkState(1) == Qt::Checked ? 1 : 0;
    });
    FillList();
    SelectRow(0);
    UpdateButtons();
    return TRUE;
}

void CConfigPhotoEditors::FillList()
{
    auto* list = qobject_cast<QTreeWidget*>(Item(IDC_EDITOR_LIST));
    filling_ = true;
    list->clear();
    for (std::int32_t i = 0; i < table_->GetCount(); ++i) {
        auto* item = new QTreeWidgetItem(list);
        (void)item;
        RenewRow(i);
    }
    filling_ = false;
}

void CConfigPhotoEditors::RenewRow(int row)
{
    auto* list = qobject_cast<QTreeWidget*>(Item(IDC_EDITOR_LIST));
    QTreeWidgetItem* item = list ? list->topLevelItem(row) : nullptr;
    const PhotoEditor* editor = (*table_)[row];
    if (!item || !editor)
        return;
    const bool wasFilling = filling_;
    filling_ = true;
    item->setText(0, QString::fromStdString(editor->name));
    item->setIcon(0, EditorIcon(*editor));
    if (!editor->self)
        item->setCheckState(1, editor->multipleFiles ? Qt::Checked : Qt::Unchecked);
    QFont font = list->font();
    font.setBold(row == table_->GetDefaultIndex());
    item->setFont(0, font);
    filling_ = wasFilling;
}

PhotoEditor* CConfigPhotoEditors::Selected() const
{
    auto* list = qobject_cast<QTreeWidget*>(const_cast<CConfigPhotoEditors*>(this)->Item(IDC_EDITOR_LIST));
    if (!list || !table_ || list->selectedItems().isEmpty())
        return nullptr;
    return (*table_)[list->indexOfTopLevelItem(list->selectedItems().front())];
}

void CConfigPhotoEditors::SelectRow(int row)
{
    auto* list = qobject_cast<QTreeWidget*>(Item(IDC_EDITOR_LIST));
    if (QTreeWidgetItem* item = list ? list->topLevelItem(row) : nullptr) {
        list->clearSelection();
        item->setSelected(true);
        list->setCurrentItem(item);
    }
    UpdateButtons();
}

void CConfigPhotoEditors::UpdateButtons()
{
    const PhotoEditor* editor = Selected();
    EnableDlgItem(this, IDC_EDITOR_EDIT, editor && !editor->builtIn);
    EnableDlgItem(this, IDC_EDITOR_REMOVE, editor && !editor->builtIn);
    EnableDlgItem(this, IDC_EDITOR_DEFAULT, editor != nullptr);
}

void CConfigPhotoEditors::OnAdd()
{
    auto editor = std::make_unique<PhotoEditor>();
    if (DetailsDialog()(this, editor.get()) != IDOK)
        return;
    PhotoEditor* added = editor.get();
    if (!table_->AddEditor(added)) {
        ResourceMessageBox(Module(), IDS_EDITOR_LISTED, MB_OK, WindowHandle(this));
        return;
    }
    editor.release();
    auto* list = qobject_cast<QTreeWidget*>(Item(IDC_EDITOR_LIST));
    new QTreeWidgetItem(list);
    RenewRow(table_->GetCount() - 1);
    SelectRow(table_->GetCount() - 1);
}

void CConfigPhotoEditors::OnEdit()
{
    PhotoEditor* editor = Selected();
    if (!editor || editor->builtIn)
        return;
    if (DetailsDialog()(this, editor) != IDOK)
        return;
    const int row = table_->IndexOf(editor);
    RenewRow(row);
    SelectRow(row);
}

void CConfigPhotoEditors::OnRemove()
{
    PhotoEditor* editor = Selected();
    const int row = editor ? table_->IndexOf(editor) : -1;
    if (editor && table_->RemoveEditor(editor)) {
        auto* list = qobject_cast<QTreeWidget*>(Item(IDC_EDITOR_LIST));
        delete list->takeTopLevelItem(row);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            RenewRow(i);
    }
    UpdateButtons();
}

void CConfigPhotoEditors::OnSetDefault()
{
    if (PhotoEditor* editor = Selected()) {
        table_->SetDefaultIndex(table_->IndexOf(editor));
        for (int i = 0; i < table_->GetCount(); ++i)
            RenewRow(i);
    }
}

void CConfigPhotoEditors::OnOK()
{
    if (table_)
        table_->Save();
    EndDialog(IDOK);
}
