#include "editing/pages/EffectsBrowserDlg.h"

#include "editing/panel/FilterCatalogue.h"
#include "imaging/Operations.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QListWidget>
#include <QTimer>

#include <iterator>

namespace {

enum : UINT {
    IDS_ALL_EFFECTS = 26609,
    IDS_EFFECTS = 26624,
};

const StringResource kEffectsBrowserStrings[] = {
    {IDS_ALL_EFFECTS, "全部效果"},
    {IDS_EFFECTS, "效果"},
};

constexpr DWORD kEffectsBrowserChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};

const DialogItemResource kEffectsBrowserItems[] = {
    {"Static", "選擇一個類別:", -1, 7, 7, 150, 10, WS_VISIBLE},
    {"ComboBox", "", IDC_EFFECTS_CATEGORY, 7, 19, 150, 14, kEffectsBrowserChild | CBS_DROPDOWNLIST},
    {"Static", "雙按一種效果來執行它:", -1, 7, 38, 150, 10, WS_VISIBLE},
    {"EffectsIconList", "", IDC_EFFECTS_LIST, 7, 50, 150, 170, kEffectsBrowserChild},
};
const DialogResource kEffectsBrowserTemplate = {
    "", 0, 0, 164, 226, DS_SETFONT, "MS Shell Dlg", 8, kEffectsBrowserItems, std::size(kEffectsBrowserItems)};

constexpr int kIconSize = 32;

// The catalogue categories the combo may offer: always, then only with the photo editor.
constexpr int kAlways[] = {11, 12, 14};
constexpr int kWithPhotoEditor[] = {10, 15, 13};
// The categories the all-effects item walks.
constexpr int kAllFirst = 10, kAllLast = 15;

QWidget* MakeIconList(QWidget* parent, const DialogItemResource&)
{
    auto* list = new QListWidget(parent);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(kIconSize, kIconSize));
    list->setGridSize(QSize(65, 70));
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setWordWrap(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(true);
    list->sortItems(Qt::AscendingOrder);
    return list;
}

HINSTANCE EffectsBrowserModule()
{
    static HINSTANCE module = [] {
        RegisterWindowClass("EffectsIconList", MakeIconList);
        HINSTANCE m = RegisterStringTable("LumvexEditingEffectsBrowser", kEffectsBrowserStrings);
        RegisterDialog(m, IDD_EFFECTS_BROWSER, kEffectsBrowserTemplate);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kEffectsBrowserTemplatesListed = ListDialogTemplates([] { EffectsBrowserModule(); });

std::string EffectsBrowserText(UINT id)
{
    const char* text = FindResourceString(EffectsBrowserModule(), id);
    return text ? text : "";
}

bool SameIgnoringCase(const QString& a, const std::string& b)
{
    return a.compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

CEffectsBrowserDlg::CEffectsBrowserDlg() : CTabFilterPage(IDD_EFFECTS_BROWSER) {}

BOOL CEffectsBrowserDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(EffectsBrowserModule(), parent);
}

BOOL CEffectsBrowserDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 4;
    info->PreviewFlags = 1;
    CopyFilterName(info->Name, EffectsBrowserText(IDS_EFFECTS));
    return TRUE;
}

int CEffectsBrowserDlg::GetFilterName(char* buffer, int purpose)
{
    return CopyFilterName(buffer, purpose == 0 ? EffectsBrowserText(IDS_EFFECTS) : effectName_);
}

FilterCatalogue* CEffectsBrowserDlg::Catalogue() const
{
    return manager_ ? manager_->GetFilterCatalogue() : nullptr;
}

bool CEffectsBrowserDlg::PhotoEditor() const
{
    return manager_ && manager_->IsPhotoEditorInstalled() != 0;
}

BOOL CEffectsBrowserDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    allEffects_ = EffectsBrowserText(IDS_ALL_EFFECTS);
    combo_ = qobject_cast<QComboBox*>(Item(IDC_EFFECTS_CATEGORY));
    list_ = qobject_cast<QListWidget*>(Item(IDC_EFFECTS_LIST));
    if (list_)
        connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnDoubleClick(); });
    FillCombo();
    if (combo_ && combo_->count() > 0)
        combo_->setCurrentIndex(0);
    FillList();
    modified_ = false;
    return TRUE;
}

void CEffectsBrowserDlg::AddCategoryItems(int category)
{
    FilterCatalogue* catalogue = Catalogue();
    if (FilterCategory* c = catalogue ? catalogue->GetCategory(category) : nullptr)
        combo_->addItem(QString::fromStdString(c->name));
}

void CEffectsBrowserDlg::FillCombo()
{
    if (!combo_)
        return;
    combo_->clear();
    if (list_)
        list_->clear();
    combo_->addItem(QString::fromStdString(allEffects_));
    for (const int category : kAlways)
        AddCategoryItems(category);
    if (PhotoEditor())
        for (const int category : kWithPhotoEditor)
            AddCategoryItems(category);
}

void CEffectsBrowserDlg::OnControlNotify(int id, WORD code)
{
    if (id == IDC_EFFECTS_CATEGORY && code == CBN_SELCHANGE)
        FillList();
}

void CEffectsBrowserDlg::FillList()
{
    if (!list_)
        return;
    list_->clear();
    FilterCatalogue* catalogue = Catalogue();
    if (!combo_ || combo_->currentIndex() < 0 || !catalogue)
        return;
    const QString selected = combo_->currentText();
    std::vector<FilterCategory*> walked;
    if (SameIgnoringCase(selected, allEffects_)) {
        for (int type = kAllFirst; type <= kAllLast; ++type)
            walked.push_back(catalogue->GetCategory(type));
    } else {
        walked.push_back(catalogue->FindCategoryByName(selected.toUtf8().constData()));
    }
    const bool photoEditor = PhotoEditor();
    for (FilterCategory* category : walked) {
        if (!category)
            continue;
        for (FilterEntry& entry : category->entries) {
            if (entry.photoEditorOnly && !photoEditor)
                continue;
            list_->addItem(new QListWidgetItem(entry.GetIcon(), QString::fromStdString(entry.name)));
        }
    }
    for (int row = 0; row < list_->count(); ++row)
        list_->item(row)->setData(Qt::UserRole, row);
}

void CEffectsBrowserDlg::OnDoubleClick()
{
    QListWidgetItem* item = list_ ? list_->currentItem() : nullptr;
    FilterCatalogue* catalogue = Catalogue();
    if (!item || !item->isSelected() || !catalogue)
        return;
    const std::string name = item->text().toStdString();
    FilterEntry* entry = catalogue->FindEntry(name.c_str());
    if (!entry)
        return;
    FilterCategory* category = catalogue->FindCategoryByName(entry->categoryName.c_str());
    if (!category)
        return;
    category_ = category->type;
    entryId_ = entry->id;
    const int page = category->CountOffered(entry->id, PhotoEditor() ? TRUE : FALSE);
    const char* key = CategoryKey(category->type);
    if (!entry->opensSheet)
        effectName_ = entry->name;
    Run(key ? key : "", page, entry->opensSheet != 0);
}

void CEffectsBrowserDlg::Run(const std::string& key, int page, bool opensSheet)
{
    // Both requests close the sheet that holds this page: they run once the handler is done,
    // and not at all when the page is gone by then.
    QTimer::singleShot(0, this, [this, key, page, opensSheet] {
        if (!manager_)
            return;
        if (opensSheet) {
            manager_->OpenFilter(key.c_str(), page);
            return;
        }
        modified_ = true;
        manager_->ApplyFilter(FALSE);
    });
}

BOOL CEffectsBrowserDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                                      void* progressContext, const RenderOptions*)
{
    Dib* made = nullptr;
    if (category_ == 12 && entryId_ == 0)
        made = LaplacianEdgeDib(source, progress, progressContext);
    else if (category_ == 14 && entryId_ == 2)
        made = InvertDib(source, progress, progressContext);
    else if (category_ == 14 && entryId_ == 3)
        made = ColorizeDib(source, 8, 24, progress, progressContext);
    else if (category_ == 11 && entryId_ == 12)
        made = CrossEmbossDib(source, progress, progressContext);
    else if (category_ == 11 && entryId_ == 13)
        made = InvertedEdgeDib(source, progress, progressContext);
    if (!made)
        return FALSE;
    *result = made;
    return TRUE;
}

CEffectsBrowserDlgParent::CEffectsBrowserDlgParent(int pixelFormat, IFilterCB* manager)
    : CTabFilterSheet("Effects")
{
    browser_.SetEditMgr(manager);
    if (browser_.SupportsPixelFormat(pixelFormat))
        AddPage(&browser_);
}
