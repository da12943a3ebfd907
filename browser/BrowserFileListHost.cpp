#include "browser/BrowserFileListHost.h"

#include "browser/BrowserResources.h"
#include "browser/LumvexFrame.h"
#include "browser/filelist/FileListControl.h"
#include "browser/panes/DockingShells.h"
#include "browser/viewfilter/ViewFilter.h"

#include "browser/Browser.h"
#include "browser/BrowserFileList.h"

#include <QBoxLayout>

namespace {

// The list's own commands: the view modes.
const ToolBarResource kFileListToolBar[] = {
    {2014, "view-list-details"}, {2013, "view-filmstrip"}, {2008, "view-list-icons"}, {2012, "view-list-tree"},
    {2009, "view-list-icons"},   {2010, "view-list-text"}, {2011, "view-list-details"},
};

// The view pane's bar: the previous and the next picture, the quick rotations, and the
// picture's editors behind the edit button.
const ToolBarResource kViewPaneToolBar[] = {
    {2154, "go-previous"},          {2153, "go-next"},      {ID_SEPARATOR, nullptr},
    {2156, "object-rotate-left"},   {2155, "object-rotate-right"}, {ID_SEPARATOR, nullptr},
    {2138, "document-edit"},
};

// The edit button opens the editors' popup of the bars' menus (menu 400, the last popup).
const StringResource kFileListStrings[] = {
    {CBrowserFileListController::kToolBarTitle, "檔案清單工具列"},
    {2138, "編輯影像\n編輯影像\nD17"},
};

} // namespace

void RegisterFileListAreaResources()
{
    static const bool registered = [] {
        const HINSTANCE module = BrowserResources();
        RegisterStringTable("Lumvex7", kFileListStrings);
        RegisterToolBar(module, CBrowserFileListController::kToolBarResource, kFileListToolBar);
        RegisterToolBar(module, CViewPane2::kToolBarResource, kViewPaneToolBar);
        return true;
    }();
    (void)registered;
}

CBrowserFileListController::CBrowserFileListController(CLumvexFrame& frame)
    : CFileListController(&frame), frame_(frame)
{
}

// The windows the controller made go before the list's controller does; the frame may have
// destroyed them already with itself. The wrapper takes the view filter's strip with it.
CBrowserFileListController::~CBrowserFileListController()
{
    // The thumbnail thread calls this list's own functions: it ends before they are gone.
    StopFetchThread(INFINITE);
    // The list goes first, and is forgotten before it does, so that no fetch reaches it.
    FileListControl* list = GetListControl();
    SetListCtrl(nullptr);
    delete list;
    delete thumbSize_.data();
    delete selectivePane_.data();
    delete viewPane_.data();
    delete toolBar_.data();
    delete wrapper_.data();
}

bool CBrowserFileListController::CreateViews(QWidget* strip)
{
    RegisterFileListAreaResources();
    // The wrapper takes the strip's place; the frame lays it out.
    QWidget* parent = strip && strip->parentWidget() ? strip->parentWidget() : &frame_;
    auto* wrapper = new CWrapperWnd(host_, parent);
    wrapper->setObjectName(QStringLiteral("Wrapper"));
    wrapper_ = wrapper;
    if (strip)
        strip->setParent(wrapper);
    if (!CFileListController::CreateViews(wrapper))
        return false;

    auto* bar = new CLumvexToolBar(QString::fromUtf8(BrowserString(kToolBarTitle)), wrapper);
    bar->setObjectName(QStringLiteral("FileListToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    if (bar->LoadToolBar(frame_, kToolBarResource))
        bar->ApplyButtonStyles(frame_);
    toolBar_ = bar;

    viewPane_ = new CViewPane2(&frame_, frame_.GetColorManager(), wrapper);
    viewPane_->hide();
    selectivePane_ = new CSelectiveBrowsingPane(&frame_, wrapper, &frame_);
    selectivePane_->setObjectName(QStringLiteral("SelectiveBrowsingPane"));
    selectivePane_->hide();
    if (CSelectiveBrowsingTree* tree = selectivePane_->Tree())
        tree->SetFileList(this);
    thumbSize_ = new CThumbSizeCtrl(&frame_, wrapper);
    thumbSize_->SetSizeReaction([this](bool final) { frame_.OnThumbSizeChanged(final); });

    wrapper->SetChildren(strip, bar, GetListControl(), viewPane_, selectivePane_, thumbSize_);
    for (QWidget* child : {static_cast<QWidget*>(bar), static_cast<QWidget*>(GetListControl())})
        child->show();
    if (strip)
        strip->show();
    wrapper->LayoutChildren();
    return true;
}

void CBrowserFileListController::RelayoutWrapper()
{
    if (!wrapper_)
        return;
    wrapper_->LayoutChildren();
    wrapper_->update();
}

// ---- What the wrapper asks

int CBrowserFileListController::Host::ListStyle() const
{
    return owner_.GetViewMode();
}

bool CBrowserFileListController::Host::FilmstripMode() const
{
    return owner_.GetFilmstripMode();
}

int CBrowserFileListController::Host::CellHeight() const
{
    return owner_.GetThumbCellSize().cy;
}

bool CBrowserFileListController::Host::IsSelectiveBrowsing() const
{
    CViewFilter* filter = owner_.frame_.GetViewFilter();
    return filter && filter->IsSelectiveBrowsing();
}

bool CBrowserFileListController::Host::IsPaneAutoHide() const
{
    return !owner_.selectivePane_ || owner_.selectivePane_->IsAutoHide();
}

int CBrowserFileListController::Host::PaneWidth() const
{
    return owner_.selectivePane_ ? owner_.selectivePane_->PaneWidth() : 0;
}

// ---- The frame's side

namespace {
bool hostsController = false;
} // namespace

void CBrowser::SetHostsFileListController(bool on)
{
    hostsController = on;
}

bool CBrowser::HostsFileListController()
{
    return hostsController;
}

bool CBrowser::HostFileListController(QWidget* central, QWidget* strip)
{
    auto controller = std::make_unique<CBrowserFileListController>(*this);
    if (!controller->CreateViews(strip))
        return false;
    static_cast<QBoxLayout*>(central->layout())->addWidget(controller->GetWrapper(), 1);
    listController_ = std::move(controller);
    return true;
}

void CBrowser::EndFileListController()
{
    if (!listController_)
        return;
    Detach(listController_.get());
    listController_.reset();
}

void CBrowserFileListController::ZoomThumbnails(bool larger)
{
    if (!thumbSize_) {
        CFileListController::ZoomThumbnails(larger);
        return;
    }
    if (larger)
        thumbSize_->StepUp(CThumbSizeCtrl::kStep);
    else
        thumbSize_->StepDown(CThumbSizeCtrl::kStep);
}
