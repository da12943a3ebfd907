#include "browser/trees/CategoryDialogs.h"

#include "browser/trees/CategoryResources.h"
#include "core/DBNotificationHandlers.h"
#include "core/ProgramHelp.h"
#include "core/ShellUtils.h"
#include "model/DataManagerContext.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <strings.h>

namespace {

constexpr int kNameLimit = 125;

QString Text(UINT id)
{
    return QString::fromUtf8(CategoryString(id));
}

std::string Trimmed(const QString& text)
{
    return text.trimmed().toStdString();
}

QDialogButtonBox* AddButtons(QDialog* dialog, QLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    layout->addWidget(buttons);
    return buttons;
}

QComboBox* IconCombo(QWidget* parent, int id)
{
    auto* combo = new QComboBox(parent);
    SetDlgCtrlID(combo, id);
    combo->setIconSize(QSize(16, 16));
    for (UINT icon = IDI_CATEGORY_FIRST; icon <= IDI_CATEGORY_LAST; ++icon)
        combo->addItem(CategoryIcon(icon), QString(), static_cast<int>(icon));
    return combo;
}

void SelectIcon(QComboBox* combo, int icon)
{
    combo->setCurrentIndex(combo->findData(icon));
}

int SelectedIcon(QComboBox* combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

// A valid category name: what a file name may be. The message when it is not.
bool IsValidName(const std::string& name)
{
    return ValidateFileName(nullptr, name.c_str());
}

int ShowCategoryMessage(QWidget* owner, UINT id, UINT type)
{
    return MessageBox(WindowHandle(owner), CategoryString(id),
                      QApplication::applicationDisplayName().toUtf8().constData(), type);
}

} // namespace

// ---- Create

CCategoryCreateDlg::CCategoryCreateDlg(QWidget* parent, CCategoryTree* tree, Node* parentNode, UINT defaultNameId)
    : DialogBase(parent), parent_(parentNode && parentNode != tree->GetRoot() ? parentNode : nullptr), tree_(tree),
      defaultName_(CategoryString(defaultNameId)), defaultNameId_(defaultNameId)
{
    setWindowTitle(Text(IDD_CATEGORY_CREATE));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QRadioButton(Text(IDC_CREATE_TOP_LEVEL), this);
    SetDlgCtrlID(top, IDC_CREATE_TOP_LEVEL);
    auto* sub = new QRadioButton(Text(IDC_CREATE_SUB), this);
    SetDlgCtrlID(sub, IDC_CREATE_SUB);
    auto* parentName = new QLineEdit(this);
    parentName->setReadOnly(true);
    SetDlgCtrlID(parentName, IDC_CREATE_PARENT_NAME);
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setMaxLength(kNameLimit);
    SetDlgCtrlID(nameEdit_, IDC_CREATE_NAME);
    iconCombo_ = IconCombo(this, IDC_CREATE_ICON);
    for (QWidget* widget : std::initializer_list<QWidget*>{top, sub, parentName, nameEdit_, iconCombo_})
        layout->addWidget(widget);
    AddButtons(this, layout);
    QObject::connect(nameEdit_, &QLineEdit::textChanged, this, [this] { OnNameChanged(); });
    QObject::connect(top, &QRadioButton::toggled, this, [this](bool on) { OnTopLevel(on); });
    static const ControlHelpTopic kHelp[] = {
        {IDC_CREATE_TOP_LEVEL, 31}, {IDC_CREATE_SUB, 32}, {IDC_CREATE_NAME, 33}, {IDC_CREATE_ICON, 34}};
    ControlHelp(this, kHelp);
}

BOOL CCategoryCreateDlg::OnInitDialog()
{
    if (parent_) {
        SetDlgItemText(this, IDC_CREATE_PARENT_NAME, tree_->GetNodeName(parent_).c_str());
        std::int32_t icon = 0;
        Node* top = parent_;
        while (top->GetParent() && top->GetParent() != tree_->GetRoot())
            top = top->GetParent();
        if (tree_->LookupNodeRootIcon(top, &icon))
            icon_ = icon;
        CheckDlgButton(this, IDC_CREATE_SUB, BST_CHECKED);
        OnTopLevel(false);
    } else {
        EnableDlgItem(this, IDC_CREATE_SUB, false);
        EnableDlgItem(this, IDC_CREATE_PARENT_NAME, false);
        CheckDlgButton(this, IDC_CREATE_TOP_LEVEL, BST_CHECKED);
        OnTopLevel(true);
    }
    tree_->MakeUniqueChildName(parent_, defaultName_);
    name_ = defaultName_;
    nameEdit_->setText(QString::fromStdString(name_));
    nameEdit_->selectAll();
    nameEdit_->setFocus();
    SelectIcon(iconCombo_, icon_);
    OnNameChanged();
    return FALSE;
}

void CCategoryCreateDlg::OnTopLevel(bool top)
{
    EnableDlgItem(this, IDC_CREATE_PARENT_NAME, !top && parent_);
    iconCombo_->setEnabled(top);
}

void CCategoryCreateDlg::OnNameChanged()
{
    EnableDlgItem(this, IDOK, !Trimmed(nameEdit_->text()).empty());
}

bool CCategoryCreateDlg::IsOKEnabled()
{
    return Item(IDOK) && Item(IDOK)->isEnabled();
}

void CCategoryCreateDlg::ShowMessage(UINT id)
{
    ShowCategoryMessage(this, id, MB_OK | MB_ICONEXCLAMATION);
}

bool CCategoryCreateDlg::SaveData()
{
    name_ = Trimmed(nameEdit_->text());
    icon_ = SelectedIcon(iconCombo_);
    if (!IsValidName(name_)) {
        ShowMessage(IDS_CATEGORY_NAME_INVALID);
        return false;
    }
    Node* checkParent = IsDlgButtonChecked(this, IDC_CREATE_TOP_LEVEL) == BST_CHECKED ? nullptr : parent_;
    if (tree_->FindChildByName(checkParent, name_)) {
        std::string unique = CategoryString(defaultNameId_);
        tree_->MakeUniqueChildName(checkParent, unique);
        ShowMessage(IDS_CATEGORY_NAME_EXISTS);
        nameEdit_->setText(QString::fromStdString(unique));
        return false;
    }
    return true;
}

void CCategoryCreateDlg::OnOK()
{
    if (!SaveData())
        return;
    if (IsDlgButtonChecked(this, IDC_CREATE_TOP_LEVEL) == BST_CHECKED)
        parent_ = nullptr;
    result_ = tree_->AddCategory(parent_, name_, icon_);
    if (!result_) {
        // The catalogue refused: say so and let the user try again or cancel.
        ShowMessage(IDS_CATEGORY_CREATE_FAILED);
        return;
    }
    EndDialog(IDOK);
}

// ---- Edit

CCategoryEditDlg::CCategoryEditDlg(QWidget* parent, CCategoryTree* tree, Node* node)
    : DialogBase(parent), tree_(tree), node_(node)
{
    setWindowTitle(Text(IDD_CATEGORY_EDIT));
    auto* layout = new QVBoxLayout(this);
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setMaxLength(kNameLimit);
    SetDlgCtrlID(nameEdit_, IDC_EDIT_NAME);
    iconCombo_ = IconCombo(this, IDC_EDIT_ICON);
    layout->addWidget(nameEdit_);
    layout->addWidget(iconCombo_);
    AddButtons(this, layout);
    QObject::connect(nameEdit_, &QLineEdit::textChanged, this, [this] { OnNameChanged(); });
}

BOOL CCategoryEditDlg::OnInitDialog()
{
    topLevel_ = node_ && node_->GetParent() == tree_->GetRoot();
    iconCombo_->setEnabled(topLevel_);
    Node* top = node_;
    while (top && top->GetParent() && top->GetParent() != tree_->GetRoot())
        top = top->GetParent();
    std::int32_t icon = 0;
    if (tree_->LookupNodeRootIcon(top, &icon))
        icon_ = icon;
    oldName_ = name_ = tree_->GetNodeName(node_);
    nameEdit_->setText(QString::fromStdString(name_));
    SelectIcon(iconCombo_, icon_);
    OnNameChanged();
    return TRUE;
}

void CCategoryEditDlg::OnNameChanged()
{
    EnableDlgItem(this, IDOK, !Trimmed(nameEdit_->text()).empty());
}

bool CCategoryEditDlg::IsOKEnabled()
{
    return Item(IDOK) && Item(IDOK)->isEnabled();
}

void CCategoryEditDlg::ShowMessage(UINT id)
{
    ShowCategoryMessage(this, id, MB_OK | MB_ICONINFORMATION);
}

bool CCategoryEditDlg::SaveData()
{
    name_ = Trimmed(nameEdit_->text());
    icon_ = SelectedIcon(iconCombo_);
    if (!IsValidName(name_)) {
        ShowMessage(IDS_CATEGORY_NAME_INVALID);
        return false;
    }
    if (name_ == oldName_)
        return true;
    // The category itself is no clash: a change of letter case only is a rename.
    Node* parent = node_->GetParent();
    for (Node* sibling = tree_->GetFirstChild(parent); sibling; sibling = tree_->GetNextSibling(sibling)) {
        if (sibling != node_ && strcasecmp(tree_->GetNodeName(sibling).c_str(), name_.c_str()) == 0) {
            ShowMessage(IDS_CATEGORY_NAME_EXISTS);
            name_ = oldName_;
            nameEdit_->setText(QString::fromStdString(oldName_));
            return false;
        }
    }
    return true;
}

void CCategoryEditDlg::OnOK()
{
    if (!SaveData())
        return;
    if (name_ != oldName_ && !tree_->RenameNode(node_, name_)) {
        ShowMessage(IDS_CATEGORY_SAVE_FAILED);
        return;
    }
    if (topLevel_ && icon_)
        tree_->SetRootIcon(node_, icon_, 1);
    EndDialog(IDOK);
}

// ---- Folders

CCategoriesAddFolderDlg::CCategoriesAddFolderDlg(QWidget* parent) : DialogBase(parent)
{
    setWindowTitle(Text(IDD_CATEGORY_FOLDERS));
    auto* layout = new QVBoxLayout(this);
    for (UINT id : {IDC_FOLDERS_ASSIGN_FILES, IDC_FOLDERS_STRUCTURE, IDC_FOLDERS_STRUCTURE_AND_FILES}) {
        auto* radio = new QRadioButton(Text(id), this);
        SetDlgCtrlID(radio, static_cast<int>(id));
        layout->addWidget(radio);
    }
    AddButtons(this, layout);
}

BOOL CCategoriesAddFolderDlg::OnInitDialog()
{
    CheckDlgButton(this, IDC_FOLDERS_STRUCTURE_AND_FILES, BST_CHECKED);
    return TRUE;
}

void CCategoriesAddFolderDlg::OnOK()
{
    mode_ = IsDlgButtonChecked(this, IDC_FOLDERS_ASSIGN_FILES) == BST_CHECKED ? 0
            : IsDlgButtonChecked(this, IDC_FOLDERS_STRUCTURE) == BST_CHECKED  ? 1
                                                                               : 2;
    EndDialog(IDOK);
}

// ---- Chooser

CCategoryTreeChooserDlg::CCategoryTreeChooserDlg(IBrowser* browser, QWidget* parent)
    : DialogBase(parent), browser_(browser)
{
    setWindowTitle(Text(IDD_CATEGORY_CHOOSER));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(Text(IDC_CHOOSER_TEXT), this);
    SetDlgCtrlID(text, IDC_CHOOSER_TEXT);
    layout->addWidget(text);
    QDialogButtonBox* buttons = AddButtons(this, layout);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    resize(330, 360);
}

CCategoryTreeChooserDlg::~CCategoryTreeChooserDlg() = default;

BOOL CCategoryTreeChooserDlg::OnInitDialog()
{
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    tree_ = context ? context->GetCategoryManager()->LoadCategoryTree(0) : nullptr;
    if (!tree_) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    treeCtrl_ = std::make_unique<CBaseCategoryTreeCtrl>(
        browser_, tree_, nullptr, kCategoryStyleCategories | kCategoryStyleBurn | kCategoryStyleIcons, this);
    SetDlgCtrlID(treeCtrl_.get(), IDC_CATEGORY_CHOOSER_TREE);
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, treeCtrl_.get());
    if (!treeCtrl_->Populate()) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    treeCtrl_->expandAll();
    QObject::connect(treeCtrl_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this] { OnSelectionChanged(); });
    treeCtrl_->selectionChanged = [this](CBaseTreeCtrl::Item, void*, int) { OnSelectionChanged(); };
    treeCtrl_->setFocus();
    return FALSE;
}

void CCategoryTreeChooserDlg::OnSelectionChanged()
{
    CBaseTreeCtrl::Item caret = treeCtrl_ ? treeCtrl_->GetCaretItem() : nullptr;
    EnableDlgItem(this, IDOK, caret && !treeCtrl_->IsHeadItem(caret));
}

bool CCategoryTreeChooserDlg::IsOKEnabled()
{
    return Item(IDOK) && Item(IDOK)->isEnabled();
}

void CCategoryTreeChooserDlg::OnOK()
{
    result_ = treeCtrl_ ? treeCtrl_->GetSelectedCategory() : nullptr;
    EndDialog(IDOK);
}
