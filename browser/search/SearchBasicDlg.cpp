#include "browser/search/SearchBasicDlg.h"

#include "browser/search/SearchConditions.h"
#include "browser/search/SearchPaneMessages.h"
#include "browser/search/SearchResources.h"
#include "browser/trees/CategoryDialogs.h"
#include "browser/trees/CategoryResources.h"
#include "browser/trees/FolderTreeChooserDlg.h"
#include "browser/viewfilter/ViewFilter.h"
#include "controls/Buttons.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "datamanager/DataManagerContext.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Dialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr int kBasicPaneWidth = 220;

QPushButton* Button(QWidget* parent, int id, const char* text, QRect rect)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    SetDlgCtrlID(button, id);
    button->setGeometry(rect);
    return button;
}

std::string CountText(const std::string& format, int count)
{
    const std::size_t at = format.find("%d");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + std::to_string(count) + format.substr(at + 2);
}

} // namespace

CSearchBasicDlg::CSearchBasicDlg(IBrowser* browser, QWidget* parent) : CResizingDialog(parent), browser_(browser)
{
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr)
        options_ = options->GetSearchOptions();
    setWindowFlags(Qt::Widget);
    BuildControls();
}

CSearchBasicDlg::~CSearchBasicDlg()
{
    StoreChoices();
}

void CSearchBasicDlg::BuildControls()
{
    constexpr int kButton = 22, kAdd = 60;
    resize(kBasicPaneWidth, 236);
    categoryLabel_ = new QLabel(QString::fromUtf8("在以下任意(%d)類別目錄中:"), this);
    SetDlgCtrlID(categoryLabel_, IDC_SEARCH_CATEGORY_LABEL);
    categoryLabel_->setGeometry(6, 4, kBasicPaneWidth - 12, 16);
    categoryList_ = new QListWidget(this);
    SetDlgCtrlID(categoryList_, IDC_SEARCH_CATEGORY_LIST);
    categoryList_->setGeometry(6, 22, kBasicPaneWidth - 12, 70);
    categoryList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    categoryList_->setIconSize(QSize(16, 16));
    Button(this, IDC_SEARCH_CATEGORY_REMOVE, "移除(&M)", QRect(kBasicPaneWidth - 2 * kAdd - 12 - kButton, 96, kAdd, 22))
        ->setEnabled(false);
    Button(this, IDC_SEARCH_CATEGORY_ADD, "新增(&A)", QRect(kBasicPaneWidth - kAdd - 10 - kButton, 96, kAdd, 22));
    categoryOptions_ = new CChoiceWindowBtn(this);
    SetDlgCtrlID(categoryOptions_, IDC_SEARCH_CATEGORY_OPTIONS);
    categoryOptions_->setGeometry(kBasicPaneWidth - 6 - kButton, 96, kButton, 22);

    folderLabel_ = new QLabel(QString::fromUtf8("在以下任意(%d)資料夾中:"), this);
    SetDlgCtrlID(folderLabel_, IDC_SEARCH_FOLDER_LABEL);
    folderLabel_->setGeometry(6, 124, kBasicPaneWidth - 12, 16);
    folderList_ = new QListWidget(this);
    SetDlgCtrlID(folderList_, IDC_SEARCH_FOLDER_LIST);
    folderList_->setGeometry(6, 142, kBasicPaneWidth - 12, 64);
    folderList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    folderList_->setIconSize(QSize(16, 16));
    Button(this, IDC_SEARCH_FOLDER_REMOVE, "移除(&E)", QRect(kBasicPaneWidth - 2 * kAdd - 12 - kButton, 210, kAdd, 22))
        ->setEnabled(false);
    Button(this, IDC_SEARCH_FOLDER_ADD, "新增(&D)", QRect(kBasicPaneWidth - kAdd - 10 - kButton, 210, kAdd, 22));
    folderOptions_ = new CChoiceWindowBtn(this);
    SetDlgCtrlID(folderOptions_, IDC_SEARCH_FOLDER_OPTIONS);
    folderOptions_->setGeometry(kBasicPaneWidth - 6 - kButton, 210, kButton, 22);

    QObject::connect(categoryList_, &QListWidget::itemSelectionChanged, this, [this] {
        EnableDlgItem(this, IDC_SEARCH_CATEGORY_REMOVE, !categoryList_->selectedItems().isEmpty());
    });
    QObject::connect(folderList_, &QListWidget::itemSelectionChanged, this, [this] {
        EnableDlgItem(this, IDC_SEARCH_FOLDER_REMOVE, !folderList_->selectedItems().isEmpty());
    });
}

BOOL CSearchBasicDlg::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    SetResizable(1, 0);
    HideSizeGrip();
    for (int id : {IDC_SEARCH_CATEGORY_LABEL, IDC_SEARCH_CATEGORY_LIST, IDC_SEARCH_FOLDER_LABEL, IDC_SEARCH_FOLDER_LIST})
        AddAnchor(id, 1, 0);
    for (int id : {IDC_SEARCH_CATEGORY_OPTIONS, IDC_SEARCH_CATEGORY_REMOVE, IDC_SEARCH_CATEGORY_ADD,
                   IDC_SEARCH_FOLDER_OPTIONS, IDC_SEARCH_FOLDER_REMOVE, IDC_SEARCH_FOLDER_ADD})
        AddAnchor(id, 2, 0);
    ConnectButtons();
    for (CChoiceWindowBtn* button : {folderOptions_, categoryOptions_}) {
        button->SetDropRight(true);
    }
    folderOptions_->AddChoice(SearchString(IDS_SEARCH_INCLUDE_SUBFOLDERS), 0);
    folderOptions_->AddChoice(SearchString(IDS_SEARCH_CATALOGUED_ONLY), 0);
    categoryOptions_->AddChoice(SearchString(IDS_SEARCH_INCLUDE_SUBCATEGORIES), 0);
    int flags = 3, fast = 1;
    if (LockHolder<CSearchOptions> hold(options_); CSearchOptions* o = hold.Get()) {
        flags = o->basicFlags;
        fast = o->fastDBSearch;
    }
    folderOptions_->SetChoice(1, fast ? 1 : 0);
    categoryOptions_->SetChoice(0, flags & 1);
    folderOptions_->SetChoice(0, (flags >> 1) & 1);
    folderTemplate_ = folderLabel_->text().toStdString();
    categoryTemplate_ = categoryLabel_->text().toStdString();
    initialised_ = true;
    ClearLists();
    return TRUE;
}

bool CSearchBasicDlg::FastDBSearch() const
{
    return folderOptions_->GetChoice(1) != 0;
}

void CSearchBasicDlg::StoreChoices()
{
    if (!initialised_)
        return;
    if (LockHolder<CSearchOptions> hold(options_); CSearchOptions* o = hold.Get())
        o->fastDBSearch = FastDBSearch() ? 1 : 0;
}

void CSearchBasicDlg::UpdateLabels()
{
    categoryLabel_->setText(QString::fromStdString(CountText(categoryTemplate_, categoryList_->count())));
    folderLabel_->setText(QString::fromStdString(CountText(folderTemplate_, folderList_->count())));
}

void CSearchBasicDlg::ClearLists()
{
    categoryList_->clear();
    folderList_->clear();
    categories_.clear();
    folders_.clear();
    categoryKeys_.clear();
    folderKeys_.clear();
    UpdateLabels();
}

int CSearchBasicDlg::CategoryIconId(const CCategory& category)
{
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    CCategoryTree* tree = context ? context->GetCategoryManager()->LoadCategoryTree(0) : nullptr;
    std::int32_t icon = IDI_CATEGORY_DEFAULT;
    if (tree)
        tree->LookupRootIcon(category.GetRootID(), &icon);
    if (icon < int(IDI_CATEGORY_FIRST) || icon > int(IDI_CATEGORY_LAST))
        icon = IDI_CATEGORY_DEFAULT;
    return icon;
}

bool CSearchBasicDlg::AddCategory(const CCategory* category, bool showMessages)
{
    if (!category)
        return false;
    const auto key = static_cast<std::uint32_t>(category->GetID() & 0xFFFFFFFFu);
    if (categoryKeys_.count(key)) {
        if (showMessages)
            ResourceMessageBox(SearchModule(), IDS_SEARCH_ALREADY_USED, MB_OK | MB_ICONEXCLAMATION, WindowHandle(this));
        return false;
    }
    auto* row = new QListWidgetItem(::CategoryIcon(UINT(CategoryIconId(*category))),
                                    QString::fromStdString(category->GetName()), categoryList_);
    categoryKeys_[key] = true;
    categories_.push_back(std::make_unique<CCategory>(category->GetName(), category->GetRootID(), category->GetID(),
                                                      category->GetAttributes()));
    categoryList_->scrollToItem(row);
    UpdateLabels();
    return true;
}

bool CSearchBasicDlg::AddFolder(DirEntryRefCountPtr entry, bool showMessages)
{
    if (!entry)
        return false;
    if (entry->IsShortcut()) {
        entry = entry->GetShortcutTarget();
        if (!entry)
            return false;
    }
    if (entry->IsExcluded()) {
        if (showMessages)
            ResourceMessageBox(SearchModule(), IDS_SEARCH_EXCLUDED_FOLDER, MB_OK | MB_ICONINFORMATION,
                               WindowHandle(this));
        return false;
    }
    RefCountPtr<CVirtualFolder> folder;
    entry->OpenAsFolder(folder);
    if (!folder)
        return false;
    const std::string path = folder->GetPath();
    if (folderKeys_.count(path)) {
        if (showMessages)
            ResourceMessageBox(SearchModule(), IDS_SEARCH_ALREADY_USED, MB_OK | MB_ICONEXCLAMATION, WindowHandle(this));
        return false;
    }
    auto* row = new QListWidgetItem(entry->GetIcon(false), QString::fromStdString(path), folderList_);
    folderKeys_[path] = true;
    folders_.push_back(entry);
    folderList_->scrollToItem(row);
    UpdateLabels();
    return true;
}

void CSearchBasicDlg::FillFromBrowser(int kind)
{
    if (!browser_)
        return;
    if (kind == kFillSelectedFolders) {
        CDirRefTable entries;
        browser_->GetEntries(0, entries, 1);
        for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
            DirEntryRefCountPtr entry = entries.GetAtOrNull(i);
            if (entry && entry->IsContainer())
                AddFolder(entry, false);
        }
        return;
    }
    CDirRefTable folders;
    std::vector<CCategory> categories;
    std::vector<CCalendarDateRange> ranges;
    browser_->GetFilterSelection(folders, categories, ranges);
    CViewFilter* filter = browser_->GetViewFilter();
    if (!filter)
        return;
    if (filter->HasMode(2) && (kind == kFillFilterCategories || kind == kFillFilter))
        for (const CCategory& category : categories)
            AddCategory(&category, false);
    if (filter->HasMode(1) && (kind == kFillFilterFolders || kind == kFillFilter))
        for (std::int32_t i = 0; i < folders.GetCount(); ++i)
            AddFolder(folders.GetAtOrNull(i), false);
}

bool CSearchBasicDlg::FillRequest(SearchRequestNotification& request)
{
    const bool subcategories = categoryOptions_->GetChoice(0) != 0;
    const bool subfolders = folderOptions_->GetChoice(0) != 0;
    if (LockHolder<CSearchOptions> hold(options_); CSearchOptions* o = hold.Get())
        o->basicFlags = (subcategories ? 1 : 0) | (subfolders ? 2 : 0);
    StoreChoices();
    if (subfolders)
        request.flags |= SEARCH_FOLDER_SUBTREE;
    if (subcategories)
        request.flags |= SEARCH_CATEGORY_SUBTREE;
    for (const auto& category : categories_)
        request.categories.push_back(*category);
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    for (const DirEntryRefCountPtr& entry : folders_) {
        RefCountPtr<CVirtualFolder> folder;
        entry->OpenAsFolder(folder);
        // A folder gone since it was listed (an unplugged disc, say) is left out of the search.
        if (!folder)
            continue;
        if (folder->GetKind() != CVirtualFolder::kOfflineMedia) {
            request.scope.Add(entry);
            continue;
        }
        // The offline-media folder stands for the catalogued discs listed under it.
        CDirRefTable children;
        if (context && context->BrowseFolder(folder->GetPath(), nullptr, children, BrowseSwitches()) == 0)
            for (std::int32_t i = 0; i < children.GetCount(); ++i)
                request.scope.Add(children.GetAtOrNull(i));
    }
    return categoryList_->count() > 0 || folderList_->count() > 0;
}

void CSearchBasicDlg::RemoveSelected(QListWidget* list)
{
    int last = -1;
    for (int row = list->count() - 1; row >= 0; --row) {
        if (!list->item(row)->isSelected())
            continue;
        last = last < 0 ? row : last;
        if (list == categoryList_) {
            categoryKeys_.erase(static_cast<std::uint32_t>(categories_[row]->GetID() & 0xFFFFFFFFu));
            categories_.erase(categories_.begin() + row);
        } else {
            folderKeys_.erase(list->item(row)->text().toStdString());
            folders_.erase(folders_.begin() + row);
        }
        delete list->takeItem(row);
        last = row;
    }
    UpdateLabels();
    list->setFocus();
    if (last < 0 || list->count() == 0)
        return;
    list->setCurrentRow(std::min(last, list->count() - 1));
}

DirEntryRefCountPtr CSearchBasicDlg::RunFolderChooser()
{
    auto* filterBrowser = dynamic_cast<IViewFilterBrowser*>(browser_);
    auto* manager = dynamic_cast<DataManager::CDataManagerContext*>(browser_ ? browser_->GetDataContext() : nullptr);
    DataManager::CFolderTree* model = manager ? manager->GetFolderTree() : nullptr;
    if (!filterBrowser || !model)
        return {};
    CFolderTreeChooserDlg chooser(filterBrowser, model, this);
    if (chooser.DoModal() != IDOK)
        return {};
    return chooser.GetChosenEntry();
}

std::unique_ptr<CCategory> CSearchBasicDlg::RunCategoryChooser()
{
    CCategoryTreeChooserDlg chooser(browser_, this);
    if (chooser.DoModal() != IDOK || !chooser.GetResultCategory())
        return {};
    return std::make_unique<CCategory>(*chooser.GetResultCategory());
}

void CSearchBasicDlg::AddFromChooser(bool folder)
{
    // The chooser comes back until the user cancels or the chosen item is added.
    for (;;) {
        if (folder) {
            DirEntryRefCountPtr entry = chooseFolder ? chooseFolder() : RunFolderChooser();
            if (!entry || AddFolder(entry, true))
                break;
        } else {
            std::unique_ptr<CCategory> category = chooseCategory ? chooseCategory() : RunCategoryChooser();
            if (!category || AddCategory(category.get(), true))
                break;
        }
    }
    setFocus();
}

bool CSearchBasicDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_SEARCH_CATEGORY_ADD: AddFromChooser(false); return true;
    case IDC_SEARCH_FOLDER_ADD: AddFromChooser(true); return true;
    case IDC_SEARCH_CATEGORY_REMOVE: RemoveSelected(categoryList_); return true;
    case IDC_SEARCH_FOLDER_REMOVE: RemoveSelected(folderList_); return true;
    default: return CResizingDialog::OnCommand(id);
    }
}

void CSearchBasicDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* panel = parentWidget();
        if (QWidget* pane = panel ? panel->parentWidget() : nullptr)
            PostMessage(WindowHandle(pane), WM_SEARCH_COMMAND, kSearchStart, 0);
        return;
    }
    CResizingDialog::keyPressEvent(event);
}
