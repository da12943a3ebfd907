// The content of the Organize and Preview bars (the Image Basket bar's is in
// BrowserBasketBar.cpp): the category tree beside its easy-select strip and the preview
// control; how the frame's recorded operations and questions reach them; and their leaving the
// browser's observable while the browser still is one (their own destructors run only when the
// window's children go, after the browser stopped being an observable).

#include "browser/Browser.h"
#include "browser/BrowserOptionAccess.h"
#include "browser/BrowserPanes.h"
#include "browser/BrowserResources.h"
#include "browser/TreeBarStrip.h"
#include "browser/panes/PreviewCtrl.h"
#include "browser/trees/BaseTreeCtrl.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "browser/trees/CategoryResources.h"
#include "core/DBNotificationHandlers.h"
#include "core/OptionsPanes.h"
#include "platform/ui/Dialogs.h"
#include "model/Category.h"
#include "model/DataManagerContext.h"

#include <QEvent>
#include <QResizeEvent>

#include <set>

namespace {

enum : UINT { IDS_CATEGORY_EASY_SELECT_TIP = 1382 };

// The change flag of the category-tree options in the options-changed notice.
constexpr std::int32_t kCategoryTreeOptionsFlag = 0x04;

const StringResource kContentStrings[] = {
    {IDS_CATEGORY_EASY_SELECT_TIP, "多重選取：按一下以選取多個類別"},
};

TreeStripOptions CategoryStripOptions(IBrowser* browser)
{
    return ReadTreeStripOptions(browser ? browser->GetOptions() : nullptr, &COptions::GetCategoryTreeOptions);
}

// The bars' strings in the browser's module; another part's text for an id stays.
const char* ContentString(UINT id)
{
    static const bool registered = [] {
        static std::vector<StringResource> missing;
        for (const StringResource& row : kContentStrings)
            if (!FindResourceString(BrowserResources(), row.id))
                missing.push_back(row);
        if (!missing.empty())
            RegisterStringTable("Lumvex7", missing.data(), missing.size());
        return true;
    }();
    (void)registered;
    const char* text = FindResourceString(BrowserResources(), id);
    return text ? text : "";
}

// The content widget fills the bar's content area.
void Fill(QWidget* area, QWidget* content)
{
    if (content)
        content->setGeometry(area->contentsRect());
}

} // namespace

// ---- The Organize bar ----------------------------------------------------------------------

CCategoryTreeBar::~CCategoryTreeBar()
{
    DetachFromBrowser();
}

void CCategoryTreeBar::Attach(IBrowser* browser)
{
    browser_ = browser;
    Content()->installEventFilter(this);
    if (!IsContentCreated()) {
        CreateContent();
        SetContentCreated();
    }
}

void CCategoryTreeBar::CreateContent()
{
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    CCategoryTree* categories = context ? context->GetCategoryManager()->LoadCategoryTree(0) : nullptr;
    if (!categories || tree_)
        return;
    browser_->Attach(this);
    observing_ = true;
    strip_ = new CTreeCtrlSelector(Content());
    strip_->setObjectName(QStringLiteral("categoryEasySelect"));
    strip_->setGeometry(0, 0, 0, 0);
    tree_ = new CCategoryTreeCtrl(browser_, categories, strip_, false, kCategoryStyleBrowsing, Content());
    tree_->setObjectName(QStringLiteral("categoryTree"));
    SetDlgCtrlID(tree_, 3);
    tree_->show();
    tree_->Populate();
    strip_->AttachTree(tree_);
    // The caret is not shown as selected until the user picks a category.
    if (CBaseTreeCtrl::Item caret = tree_->GetCaretItem())
        tree_->RemoveItemFromSelection(caret);
    SetHasSource(true);
    ApplyStripOptions();
    LayOut();
}

void CCategoryTreeBar::DetachFromBrowser()
{
    if (observing_ && browser_)
        browser_->Detach(this);
    observing_ = false;
    if (!tree_)
        return;
    if (strip_)
        strip_->AttachTree(nullptr);
    delete tree_;
    tree_ = nullptr;
    SetHasSource(false);
}

CSelectionProperties* CCategoryTreeBar::GetSelectionProperties()
{
    return tree_ ? const_cast<CSelectionProperties*>(&tree_->SelectionProperties()) : nullptr;
}

CategoryTreeItem CCategoryTreeBar::GetSelectedItem() const
{
    CategoryTreeItem selected;
    CBaseTreeCtrl::Item item = tree_ ? tree_->GetTargetItem() : nullptr;
    if (!item)
        return selected;
    if (CCategoryTree::Node* node = tree_->GetItemNode(item)) {
        const CCategory* category = CCategoryTree::GetNodeCategory(node);
        selected.kind = CategoryTreeItem::kCategory;
        selected.attributes = static_cast<std::uint32_t>(category->GetAttributes());
        selected.text = category->GetName();
        return selected;
    }
    if (CCategoryTreeBaseItem* fixed = tree_->GetFixedItem(item)) {
        selected.kind = fixed->kind;
        selected.text = fixed->text;
        if (fixed->kind == CCategoryTreeBaseItem::kRating)
            selected.rating = static_cast<CCategoryTreeRatingItem*>(fixed)->rating;
    }
    return selected;
}

void CCategoryTreeBar::AssignToCategory(const CCategory& category)
{
    Record("Assign:" + category.GetName());
    if (!tree_)
        return;
    if (CCategoryTree::Node* node = tree_->GetTree()->FindNodeByID(tree_->GetTree()->GetRoot(), category.GetID(), true))
        tree_->AssignToNode(node);
}

void CCategoryTreeBar::RemoveFromScope(const std::string& operation, std::intptr_t value)
{
    Record(operation);
    if (!tree_)
        return;
    if (operation == "RemoveRating") {
        tree_->DeselectRatingOrSpecial(static_cast<int>(value), true);
    } else if (operation == "RemoveCategory") {
        CCategoryTree::Node* node = tree_->GetTree()->FindNodeByID(tree_->GetTree()->GetRoot(), value, true);
        if (node)
            tree_->DeselectCategory(CCategoryTree::GetNodeCategory(node));
    }
}

void CCategoryTreeBar::RefreshSpecialItems()
{
    if (tree_)
        tree_->RefreshSpecialItems();
}

void CCategoryTreeBar::Perform(const std::string& operation)
{
    if (!tree_)
        return;
    static const std::pair<const char*, UINT> kTreeCommands[] = {
        {"DeleteSelected", ID_CATEGORY_DELETE}, {"Cut", ID_CATEGORY_CUT},           {"Copy", ID_CATEGORY_COPY},
        {"Paste", ID_CATEGORY_PASTE},           {"BeginRename", ID_CATEGORY_RENAME}, {"NewCategory", ID_CATEGORY_NEW},
        {"Empty", ID_CATEGORY_EMPTY},
    };
    for (const auto& [name, id] : kTreeCommands)
        if (operation == name) {
            tree_->OnCommand(id);
            return;
        }
    if (operation == "ClearChecks")
        tree_->ClearSelectionAndBrowse();
    else if (operation == "SetMatchAll" || operation == "SetMatchAny")
        tree_->SetMatchAll(operation == "SetMatchAll" ? 1 : 0);
    else if (operation == "ToggleSubcategories")
        tree_->ToggleIncludeSubCategories();
    else if (operation == "Browse")
        tree_->BrowseSelection(1);
    else if (operation == "RemoveGroup2" || operation == "RemoveGroup3")
        tree_->DeselectRatingOrSpecial(operation == "RemoveGroup2" ? CCategoryTreeBaseItem::kImageWell
                                                                   : CCategoryTreeBaseItem::kUncategorized,
                                       false);
    else if (operation == "RemoveRating-1")
        tree_->DeselectRatingOrSpecial(-1, true);
    else if (operation == "RemoveAllCategories")
        tree_->DeselectCategory(nullptr);
    else if (operation == "ImportAlbum")
        albumImported_ = tree_->ImportAlbumFile() != 0;
}

// Photo sharing is not available, so no item is a shared one.
namespace {

SharedCategoryTest& SharedCategory()
{
    static SharedCategoryTest test;
    return test;
}

} // namespace

void SetSharedCategoryTest(SharedCategoryTest test)
{
    SharedCategory() = std::move(test);
}

bool CCategoryTreeBar::AnswerFromContent(const std::string& question, bool* value) const
{
    if (!tree_)
        return false;
    if (question == "CanDelete")
        *value = tree_->IsCommandEnabled(ID_CATEGORY_DELETE);
    else if (question == "CanCut")
        *value = tree_->IsCommandEnabled(ID_CATEGORY_CUT);
    else if (question == "CanPaste")
        *value = tree_->CanPaste();
    else if (question == "MatchAll")
        *value = tree_->GetMatchAll() != 0;
    else if (question == "IncludeSubcategories")
        *value = tree_->GetIncludeSubCategories() != 0;
    else if (question == "AlbumImported")
        *value = albumImported_;
    else if (question == "IsSharedItem")
        *value = SharedCategory() && browser_ && tree_->GetSelectedCategory() &&
                 SharedCategory()(browser_->GetDataContext(), tree_->GetSelectedCategory());
    else
        *value = false;
    return true;
}

void CCategoryTreeBar::ApplyStripOptions()
{
    if (strip_)
        ApplyTreeStripOptions(strip_, CategoryStripOptions(browser_), ContentString(IDS_CATEGORY_EASY_SELECT_TIP));
}

void CCategoryTreeBar::LayOut()
{
    if (strip_)
        PlaceTreeBar(Content(), strip_, tree_, CategoryStripOptions(browser_).show);
}



bool CCategoryTreeBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Content() && event->type() == QEvent::Resize)
        LayOut();
    return CSelectionPane::eventFilter(watched, event);
}

bool CCategoryTreeBar::Update(Observable*, void* hint)
{
    if (!hint)
        return false;
    const auto* notice = static_cast<const OptionsNotification*>(hint);
    if (notice->code != kNotifyOptionsChanged)
        return false;
    if ((notice->flags & kCategoryTreeOptionsFlag) && strip_) {
        ApplyStripOptions();
        LayOut();
    }
    return true;
}

// ---- The Preview bar -----------------------------------------------------------------------

CPreviewBar::~CPreviewBar()
{
    DetachFromBrowser();
}

void CPreviewBar::Attach(IBrowser* browser, CLumvexColorManager* colorManager)
{
    browser_ = browser;
    if (preview_ || !browser_)
        return;
    preview_ = new CPreviewCtrl(browser_, colorManager);
    preview_->Create(Content(), "PreviewCtrl", 101);
    preview_->show();
    Content()->installEventFilter(this);
    Fill(Content(), preview_);
    SetContentCreated();
}

void CPreviewBar::DetachFromBrowser()
{
    delete preview_;
    preview_ = nullptr;
}

void CPreviewBar::Reload()
{
    ++reloads_;
    if (preview_)
        preview_->ReloadCurrent();
}

void CPreviewBar::ReloadOptions(int changeFlags)
{
    ++optionReloads_;
    if (preview_)
        preview_->ApplyDisplayOptions(static_cast<DWORD>(changeFlags));
}

void CPreviewBar::StopPreview()
{
    if (preview_)
        preview_->ClearPreview();
}

void CPreviewBar::ReleasePicture()
{
    if (preview_)
        preview_->ReleasePicture();
}

void CPreviewBar::setVisible(bool visible)
{
    if (preview_ && browser_ && visible == isHidden()) {
        if (visible) {
            DirEntryRefCountPtr focused;
            browser_->GetFocusedEntry(5, &focused);
            preview_->LoadEntry(focused);
        } else {
            preview_->ClearPreview();
        }
    }
    CBrowserPane::setVisible(visible);
}

void CPreviewBar::Perform(const std::string& operation)
{
    if (operation == "ReleasePicture")
        ReleasePicture();
    else if (operation == "ReloadPicture" && preview_)
        preview_->ReloadCurrent();
}

bool CPreviewBar::AnswerFromContent(const std::string& question, bool* value) const
{
    if (!preview_)
        return false;
    *value = question == "HasPicture" && preview_->CurrentEntry();
    return true;
}

bool CPreviewBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Content() && event->type() == QEvent::Resize)
        Fill(Content(), preview_);
    return CBrowserPane::eventFilter(watched, event);
}
