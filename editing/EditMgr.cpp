#include "editing/EditMgr.h"

#include "platform/ui/Drawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

icm::Profile ProfileOrSRGB(const std::string& path)
{
    return path.empty() ? icm::Profile::SRGB() : icm::Profile::FromFile(path);
}

// Null when colour management is off or a profile cannot be read: the view then paints the
// pixels as they are, as an unmanaged display would.
std::shared_ptr<icm::Transform> MakeTransform(const EditColorState& state)
{
    if (!state.on)
        return nullptr;
    const icm::Profile input = ProfileOrSRGB(state.inputProfile);
    const icm::Profile monitor = ProfileOrSRGB(icm::ResolveProfilePath(state.monitorProfile));
    if (!input.IsValid() || !monitor.IsValid())
        return nullptr;
    icm::Profile proof;
    if (!state.outputProfile.empty())
        proof = icm::Profile::FromFile(icm::ResolveProfilePath(state.outputProfile));
    auto transform = std::make_shared<icm::Transform>(icm::Transform::Create(
        input, monitor, icm::PixelLayout::Bgra8, state.intent, proof.IsValid() ? &proof : nullptr));
    return transform->IsValid() ? transform : nullptr;
}

} // namespace

// ---- CBitmapView ------------------------------------------------------------------------------

CBitmapView::CBitmapView(QWidget* parent) : QWidget(parent) {}

void CBitmapView::SetBitmap(const Dib* dib)
{
    dib_ = dib;
    update();
}

SIZE CBitmapView::GetBitmapSize() const
{
    if (!dib_ || !dib_->header)
        return SIZE{0, 0};
    return SIZE{dib_->GetWidth(), dib_->GetHeight()};
}

void CBitmapView::SetZoom(int numerator, int denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return;
    numerator_ = numerator;
    denominator_ = denominator;
    update();
}

bool CBitmapView::CanScroll() const
{
    const SIZE size = GetBitmapSize();
    const std::int64_t w = std::int64_t{size.cx} * numerator_ / denominator_;
    const std::int64_t h = std::int64_t{size.cy} * numerator_ / denominator_;
    return w > width() || h > height();
}

void CBitmapView::SetColorState(const EditColorState& state)
{
    color_ = state;
    transform_ = MakeTransform(state);
    update();
}

QImage CBitmapView::RenderedImage() const
{
    if (!dib_ || !dib_->header)
        return {};
    QImage image = DibToImage(*dib_->header, dib_->GetColorTable(), dib_->bits);
    if (image.isNull() || (!transform_ && color_.gamma == 1.0))
        return image;
    // RGB32 keeps blue first in memory, the layout of the transform and the gamma table.
    image = image.convertToFormat(QImage::Format_RGB32);
    const GammaTable gamma(color_.gamma);
    for (int y = 0; y < image.height(); ++y) {
        BYTE* row = image.scanLine(y);
        if (transform_)
            transform_->Apply(row, static_cast<std::size_t>(image.width()));
        if (color_.gamma != 1.0)
            gamma.ApplyRgbx(row, image.width());
    }
    return image;
}

void CBitmapView::paintEvent(QPaintEvent*)
{
    const QImage image = RenderedImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    const QSize size(static_cast<int>(std::int64_t{image.width()} * numerator_ / denominator_),
                     static_cast<int>(std::int64_t{image.height()} * numerator_ / denominator_));
    painter.drawImage(QRect(QPoint(0, 0), size), image);
}

void CBitmapView::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    QWidget::mousePressEvent(event);
}

void CBitmapView::mouseReleaseEvent(QMouseEvent* event)
{
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
}

// ---- CViewTabManager ---------------------------------------------------------------------------

CViewTabManager::CViewTabManager(QWidget* parent)
    : QTabWidget(parent), viewPage_(new CBitmapView(this)), editPage_(new CBitmapView(this))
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
    viewPage_->SetBitmap(dib);
}

void CViewTabManager::SetEditedPicture(const Dib* dib)
{
    editPage_->SetBitmap(dib);
}

void CViewTabManager::ClearPictures()
{
    viewPage_->SetBitmap(nullptr);
    editPage_->SetBitmap(nullptr);
}

CBitmapView* CViewTabManager::GetActiveView() const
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
    return const_cast<Dib*>(views_->GetActiveView()->GetBitmap());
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
    views_->GetViewPage()->SetColorState(state);
    views_->GetEditView()->SetColorState(state);
}

int CEditMgr::UpdatePreview(int)
{
    ++previewUpdates_;
    if (views_)
        views_->GetActiveView()->update();
    return 1;
}

void CEditMgr::CloseCurrentFilter()
{
    page_.clear();
    index_ = -1;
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
