#include "editing/EditMgr.h"

#include "platform/ui/Drawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

void ApplyColorState(CLayerView& view, const EditColorState& state)
{
    const ColorSpace space{state.inputProfile, state.intent};
    view.SetColorManagement(state.on, &space, state.monitorProfile.c_str(), state.outputProfile.c_str(),
                            !state.outputProfile.empty());
    ViewState viewState;
    view.GetViewState(&viewState);
    viewState.gamma = state.gamma;
    view.SetViewState(&viewState);
}

// ---- CViewTabManager ---------------------------------------------------------------------------

CViewTabManager::CViewTabManager(QWidget* parent)
    : QTabWidget(parent), viewPage_(new CEditDIBView(this)), editPage_(new CEditDIBView(this))
{
    addTab(viewPage_, QString());
    editPage_->hide();
    setTabBarAutoHide(true);
}

void CViewTabManager::SelectPage(int page, bool force)
{
    if (page == kEditPage && !IsEditTabShown() && !force)
        return;
    if (page == kEditPage && !IsEditTabShown())
        ShowEditTab();
    setCurrentWidget(page == kEditPage ? static_cast<QWidget*>(editPage_) : viewPage_);
}

int CViewTabManager::GetSelectedPage() const
{
    return currentWidget() == editPage_ ? kEditPage : kViewPage;
}

void CViewTabManager::ShowEditTab()
{
    if (!IsEditTabShown())
        addTab(editPage_, QString::fromStdString(editTitle_));
}

void CViewTabManager::RemoveEditTab()
{
    const int at = indexOf(editPage_);
    if (at >= 0)
        removeTab(at);
}

bool CViewTabManager::IsEditTabShown() const
{
    return indexOf(editPage_) >= 0;
}

void CViewTabManager::SetEditTitle(const std::string& title)
{
    editTitle_ = title;
    const int at = indexOf(editPage_);
    if (at >= 0)
        setTabText(at, QString::fromStdString(title));
}

void CViewTabManager::SetPicture(const Dib* dib)
{
    viewPage_->SetDib(const_cast<Dib*>(dib), TRUE);
}

void CViewTabManager::SetEditedPicture(const Dib* dib)
{
    editPage_->SetDib(const_cast<Dib*>(dib), TRUE);
}

void CViewTabManager::ClearPictures()
{
    viewPage_->SetDib(nullptr, TRUE);
    editPage_->SetDib(nullptr, TRUE);
}

CEditDIBView* CViewTabManager::GetActiveView() const
{
    return GetSelectedPage() == kEditPage ? editPage_ : viewPage_;
}

// ---- CEditPanelDlg -----------------------------------------------------------------------------

bool CEditPanelDlg::Create(QWidget* parent)
{
    setParent(parent);
    setObjectName(QStringLiteral("EditPanelDlg"));
    // Dialog units of the template at the usual 8-point font: 4 x 8 units per 6 x 13 pixels.
    resize(kWidthUnits * 6 / 4, kHeightUnits * 13 / 8);
    return true;
}

void CEditPanelDlg::ShowPage(const std::string& name, int index)
{
    pageName_ = name;
    pageIndex_ = index;
}

// ---- CEditPreviewBar ---------------------------------------------------------------------------

bool CEditPreviewBar::Create(QWidget* parent, const char* name, int)
{
    setParent(parent);
    setObjectName(QString::fromUtf8(name));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    return true;
}

void CEditPreviewBar::OnSize(int, int width, int height)
{
    resize(std::max(0, width), std::max(0, height));
}

int CEditPreviewBar::SetScale(int step)
{
    if (step == kPreviewFit) {
        fit_ = true;
        return 1;
    }
    fit_ = false;
    step_ = std::clamp(step, 0, static_cast<int>(kPreviewLastStep));
    return 1;
}

void CEditPreviewBar::SetContent(QWidget* content)
{
    if (content_ && content_ != content && content_->parentWidget() == this)
        layout()->removeWidget(content_);
    content_ = content;
    if (content) {
        content->setParent(this);
        layout()->addWidget(content);
    }
}

// ---- CEditMgr ----------------------------------------------------------------------------------

bool CEditMgr::Init(CViewTabManager* views, const std::string& helpPath, UINT, IHostAppCB* host)
{
    views_ = views;
    helpPath_ = helpPath;
    host_ = host;
    return host != nullptr;
}

void CEditMgr::SetPreviewBar(CEditPreviewBar* bar)
{
    previewBar_ = bar;
    if (bar)
        bar->SetOwner(this);
}

void CEditMgr::ShowToolPanel(int, int show)
{
    if (panel_)
        panel_->setVisible(show != 0);
}

void CEditMgr::OpenToolPage(const std::string& name, int index)
{
    page_ = name;
    index_ = index;
    if (panel_)
        panel_->ShowPage(name, index);
}

void CEditMgr::SetDib(Dib* dib, PixelFormat format)
{
    dib_ = dib;
    format_ = format;
}

Dib* CEditMgr::GetEditViewDib() const
{
    if (!views_)
        return nullptr;
    return views_->GetActiveView()->GetDib();
}

void CEditMgr::RefreshViews()
{
    ++refreshes_;
    if (views_)
        views_->update();
}

void CEditMgr::ShowPreview(bool show)
{
    if (host_)
        host_->ShowPanes(show ? TRUE : FALSE);
}

void CEditMgr::SetColorState(const EditColorState& state)
{
    if (!views_)
        return;
    color_ = state;
    ApplyColorState(*views_->GetViewPage(), state);
    ApplyColorState(*views_->GetEditView(), state);
}

int CEditMgr::UpdatePreview(int)
{
    ++previewUpdates_;
    if (views_)
        views_->GetActiveView()->update();
    return 1;
}

int CEditMgr::CloseCurrentFilter()
{
    page_.clear();
    index_ = -1;
    return 0;
}

BOOL CEditMgr::RequestPreview(BOOL force)
{
    UpdatePreview(force ? 1 : 0);
    return TRUE;
}

BOOL CEditMgr::Attach(CEditDIBView*, CEditPanelDlg* panel, CEditPreviewBar* previewBar, IHostAppCB* host, int)
{
    SetPanel(panel);
    SetPreviewBar(previewBar);
    host_ = host;
    return host != nullptr;
}

void CEditMgr::Undo()
{
    if (host_)
        host_->HostUndo();
}

void CEditMgr::Redo()
{
    if (host_)
        host_->HostRedo();
}

std::string CEditMgr::GetUndoDescription()
{
    const char* text = host_ ? host_->GetUndoDescription() : nullptr;
    return text ? text : "";
}

std::string CEditMgr::GetRedoDescription()
{
    const char* text = host_ ? host_->GetRedoDescription() : nullptr;
    return text ? text : "";
}

void CEditMgr::FinishTool(Dib* result, const std::string& description)
{
    CloseCurrentFilter();
    if (host_ && result)
        host_->SetEditedImage(result, nullptr, description.c_str(), FALSE);
    else if (host_)
        host_->EndEditSession();
}

void CEditMgr::Reset()
{
    CloseCurrentFilter();
    dib_ = nullptr;
    format_ = PF_NONE;
}

void CEditMgr::Close()
{
    Reset();
    host_ = nullptr;
}
