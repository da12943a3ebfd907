#include "editing/panel/EditPreviewBar.h"

#include "editing/panel/PanelResources.h"
#include "editing/view/EditDIBView.h"
#include "editing/widgets/LinkButtons.h"
#include "imageview/MagnifierWindows.h"

#include <QCursor>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kButtonIds[] = {IDC_PREVIEW_ZOOM_IN, IDC_PREVIEW_ZOOM_OUT, IDC_PREVIEW_ACTUAL_SIZE, IDC_PREVIEW_FIT};
constexpr UINT kButtonIcons[] = {IDI_PREVIEW_ZOOM_IN, IDI_PREVIEW_ZOOM_OUT, IDI_PREVIEW_ACTUAL_SIZE, IDI_PREVIEW_FIT};
enum { kZoomIn, kZoomOut, kActualSize, kFit };

double ZoomOf(int level)
{
    const CEditPreviewBar::Zoom z = CEditPreviewBar::LevelZoom(level);
    return static_cast<double>(z.num) / z.den;
}

LPARAM PointParam(int x, int y)
{
    return static_cast<LPARAM>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
}

} // namespace

CEditPreviewBar::Zoom CEditPreviewBar::LevelZoom(int level)
{
    level = std::clamp(level, 0, static_cast<int>(kLastLevel));
    if (level <= 15)
        return {1, 17 - level};
    if (level == 16)
        return {2, 3};
    if (level == 17)
        return {1, 1};
    if (level == 18)
        return {3, 2};
    return {level - 17, 1};
}

int CEditPreviewBar::FitLevel(double ratio)
{
    int best = 0;
    double bestDifference = 0;
    for (int level = 0; level < kLevelCount; ++level) {
        const double difference = ratio - ZoomOf(level);
        if (difference > 0 && (bestDifference == 0 || difference < bestDifference)) {
            best = level;
            bestDifference = difference;
        }
    }
    return best;
}

CEditPreviewBar::CEditPreviewBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CEditPreviewBar"));
}

CEditPreviewBar::~CEditPreviewBar()
{
    CloseSurvey();
    FreeShownPicture();
}

BOOL CEditPreviewBar::Create(QWidget* parent)
{
    if (parent)
        setParent(parent);
    EditPanelInstance();
    before_ = new CEditDIBView(this);
    after_ = new CEditDIBView(this);
    for (CEditDIBView* view : {before_, after_}) {
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->SetPreviewBarView(TRUE);
        view->ShowCaption(TRUE);
    }
    before_->SetCaption(PanelString(IDS_BEFORE_CAPTION));
    after_->SetCaption(PanelString(IDS_AFTER_CAPTION));
    before_->SetTwinView(after_);
    after_->SetTwinView(before_);

    survey_ = new CSurveyButton(this);
    survey_->setText(QStringLiteral("<>"));
    survey_->setIcon(PanelIcon(IDI_PREVIEW_SURVEY));
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(this);
        button->setIcon(PanelIcon(kButtonIcons[i]));
        button->setCheckable(i >= kActualSize);
        buttons_[i] = button;
    }
    connect(buttons_[kZoomIn], &QPushButton::clicked, this, [this] { OnZoomIn(); });
    connect(buttons_[kZoomOut], &QPushButton::clicked, this, [this] { OnZoomOut(); });
    connect(buttons_[kActualSize], &QPushButton::clicked, this, [this] { OnActualSize(); });
    connect(buttons_[kFit], &QPushButton::clicked, this, [this] { OnFit(); });
    return TRUE;
}

QPushButton* CEditPreviewBar::Button(int id) const
{
    for (int i = 0; i < 4; ++i)
        if (kButtonIds[i] == id)
            return buttons_[i];
    return nullptr;
}

void CEditPreviewBar::SetEditMgr(IEditViewManager* manager)
{
    manager_ = manager;
    before_->SetEditMgr(manager);
    after_->SetEditMgr(manager);
}

void CEditPreviewBar::FreeShownPicture()
{
    if (shownOwned_)
        DeleteDib(shown_);
    shown_ = nullptr;
    shownOwned_ = false;
}

void CEditPreviewBar::SetPicture(Dib* picture)
{
    FreeShownPicture();
    const PixelFormat format = picture ? picture->GetPixelFormat() : PF_NONE;
    if (format == PF_RGB48 || format == PF_GREY16) {
        shown_ = format == PF_RGB48 ? picture->ConvertDeepTo24() : picture->ConvertGrey16To24();
        shownOwned_ = shown_ != nullptr;
    } else {
        shown_ = picture;
    }
    before_->SetDib(shown_, TRUE);
}

void CEditPreviewBar::SetAfterPicture(Dib* picture)
{
    after_->SetDib(picture, TRUE);
    after_->SetPreviewDib(nullptr, FALSE, FALSE, FALSE, FALSE);
}

void CEditPreviewBar::SetFastReduction(BOOL on)
{
    before_->SetFastReduction(on);
    after_->SetFastReduction(on);
}

// ---- Zoom --------------------------------------------------------------------------------------

int CEditPreviewBar::ApplyZoom()
{
    const Zoom z = LevelZoom(level_);
    before_->SetZoomAndPreviewZoom(z.num, z.den, FALSE);
    after_->SetZoomAndPreviewZoom(z.num, z.den, FALSE);
    if (IEditViewManager* manager = after_->GetEditMgr())
        manager->RefreshPreviewIfIdle(FALSE, TRUE);
    after_->setUpdatesEnabled(true);
    for (CEditDIBView* view : {before_, after_})
        view->viewport()->setCursor(view->IsScrollable() ? Qt::OpenHandCursor : Qt::ArrowCursor);
    return 1;
}

int CEditPreviewBar::SetZoomLevel(int level)
{
    buttons_[kFit]->setChecked(false);
    buttons_[kActualSize]->setChecked(false);
    if (level == kPreviewFit) {
        buttons_[kFit]->setChecked(true);
        Fit();
    } else {
        level_ = std::clamp(level, 0, static_cast<int>(kLastLevel));
        fit_ = false;
        buttons_[kActualSize]->setChecked(level_ == kActualSizeLevel);
    }
    return ApplyZoom();
}

int CEditPreviewBar::GetZoomLevel() const
{
    return fit_ ? kPreviewFit : level_;
}

void CEditPreviewBar::OnZoomIn()
{
    level_ = std::min(level_ + 1, static_cast<int>(kLastLevel));
    fit_ = false;
    ApplyZoom();
    buttons_[kFit]->setChecked(false);
    buttons_[kActualSize]->setChecked(false);
}

void CEditPreviewBar::OnZoomOut()
{
    level_ = std::max(level_ - 1, 0);
    fit_ = false;
    ApplyZoom();
    buttons_[kFit]->setChecked(false);
    buttons_[kActualSize]->setChecked(false);
}

void CEditPreviewBar::OnActualSize()
{
    if (!buttons_[kActualSize]->isChecked())
        return;
    level_ = kActualSizeLevel;
    fit_ = false;
    ApplyZoom();
    buttons_[kFit]->setChecked(false);
}

void CEditPreviewBar::OnFit()
{
    if (!buttons_[kFit]->isChecked())
        return;
    Fit();
    buttons_[kActualSize]->setChecked(false);
}

void CEditPreviewBar::Fit()
{
    fit_ = true;
    const Dib* picture = before_->GetDib();
    // A picture without a size (empty, or failed to load) has nothing to fit, as no picture.
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return;
    const double ratio = std::min(static_cast<double>(before_->ClientWidth()) / picture->GetWidth(),
                                  static_cast<double>(before_->ClientHeight()) / std::abs(picture->GetHeight()));
    level_ = FitLevel(ratio);
    ApplyZoom();
}

// ---- Layout ------------------------------------------------------------------------------------

void CEditPreviewBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (before_)
        Layout(width(), height());
}

// A bar laid out while hidden sized its views only now: fit again on their real sizes.
void CEditPreviewBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (fit_ && before_)
        Fit();
}

void CEditPreviewBar::Layout(int width, int height)
{
    const int viewHeight = std::max(0, (height - kRowHeight) / 2);
    before_->setGeometry(0, 0, width, viewHeight);
    const int buttonWidth = width / 5;
    for (int i = 0; i < 4; ++i)
        buttons_[i]->setGeometry(i * buttonWidth, viewHeight, buttonWidth, kRowHeight);
    survey_->setGeometry(4 * buttonWidth, viewHeight, width - 4 * buttonWidth, kRowHeight);
    after_->setGeometry(0, viewHeight + kRowHeight, width, viewHeight);
    ApplyZoom();
    before_->update();
    after_->update();
    if (fit_)
        Fit();
}

// ---- The survey window -------------------------------------------------------------------------

void CEditPreviewBar::OpenSurvey()
{
    if (!surveyWindow_) {
        surveyWindow_ = CreateSurveyWindow(this, false);
        survey_->target = surveyWindow_;
    }
    SendMessage(surveyWindow_, kOverviewPicture, 0, reinterpret_cast<LPARAM>(shown_));
    SendMessage(surveyWindow_, kOverviewViewWindow, 0, reinterpret_cast<LPARAM>(WindowHandle(this)));
    QWidget* window = WidgetFromHandle(surveyWindow_);
    const Dib* picture = before_->GetDib();
    if (!window || !picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return;
    // The point of the overview under the pointer: where the views' spot lies in it.
    const double sw = window->width(), sh = window->height();
    const double pw = picture->GetWidth(), ph = std::abs(picture->GetHeight());
    double zoom = before_->GetZoom();
    POINT scroll = before_->GetScrollPosition();
    const int ax = static_cast<int>(sw * (before_->ClientWidth() / (pw * zoom)) * 0.5 + sw * (scroll.x / zoom / pw) - 0.3);
    const int ay = static_cast<int>(sh * (before_->ClientHeight() / (ph * zoom)) * 0.25 + sh * (scroll.y / zoom / ph) - 1);
    survey_->baseX = ax;
    survey_->baseY = ay;
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->move(QCursor::pos() - QPoint(ax, ay));
    window->show();
    const RECT range = before_->GetScrollRange();
    POINT limits{range.right, range.bottom};
    SendMessage(surveyWindow_, kOverviewZoom, 0, reinterpret_cast<LPARAM>(&zoom));
    SendMessage(surveyWindow_, kOverviewOrigin, 0, reinterpret_cast<LPARAM>(&scroll));
    SendMessage(surveyWindow_, kOverviewLimits, 0, reinterpret_cast<LPARAM>(&limits));
    window->setFocus();
    SendMessage(surveyWindow_, kOverviewLiveScroll, 0, 1);
    SendMessage(surveyWindow_, kOverviewButtonDown, kOverviewLiveScroll, PointParam(ax, ay));
    SendMessage(surveyWindow_, kOverviewMouseMove, kOverviewLiveScroll, PointParam(ax, ay));
}

void CEditPreviewBar::CloseSurvey()
{
    if (surveyWindow_)
        DestroyWindow(surveyWindow_);
    surveyWindow_ = nullptr;
    if (survey_)
        survey_->target = nullptr;
}

LRESULT CEditPreviewBar::WindowProc(Message& message)
{
    switch (message.message) {
    case kOpenSurvey: OpenSurvey(); return 0;
    case kCloseSurvey: CloseSurvey(); return 0;
    case kScrollTo:
        if (auto* point = reinterpret_cast<const POINT*>(message.lParam)) {
            const POINT now = before_->GetScrollPosition();
            before_->ScrollByLinked(point->x - now.x, point->y - now.y, TRUE);
        }
        return 0;
    case kGetScroll:
        if (auto* point = reinterpret_cast<POINT*>(message.lParam))
            *point = before_->GetScrollPosition();
        return 0;
    default: return 0;
    }
}
