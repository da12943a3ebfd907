#include "comparator/ImageBar.h"

#include "comparator/CompareOptionsAccess.h"
#include "comparator/ImageComparator.h"
#include "core/OptionsBrowser.h"
#include "imaging/Dib.h"
#include "plugins/host/Image.h"
#include "viewer/ZoomToDlg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace {

int TruncBarInt(double v)
{
    return static_cast<int>(std::trunc(v));
}

QColor FromColorRef(COLORREF c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

std::array<BarPlacement, 4> ComputeBarLayout(int n, int width, int height, bool histograms, int b)
{
    std::array<BarPlacement, 4> out{};
    const double p = histograms ? 0.8 : 1.0;
    const double q = histograms ? 1.0 - 0.8 : 0.0;
    const int W = width;
    const int H = height;
    const auto column = [&](int i, int x, int c) {
        out[i].view = QRect(x, 0, c, TruncBarInt((H - b) * p));
        out[i].histogram = QRect(x, TruncBarInt((H - b) * p), c, TruncBarInt((H - b) * q));
        out[i].strip = QRect(x, H - b, c, b);
    };
    switch (n) {
    case 1:
        column(0, 0, W);
        break;
    case 2:
        column(0, 0, W / 2);
        column(1, W / 2, W / 2);
        break;
    case 3:
        column(0, 0, W / 3);
        column(1, W / 3, W / 3);
        column(2, (2 * W) / 3, W / 3);
        break;
    case 4: {
        const int c = W / 2;
        const int h = H / 2;
        for (int i = 0; i < 2; ++i) {
            const int x = i == 0 ? 0 : W / 2;
            out[i].view = QRect(x, 0, c, TruncBarInt((h - b) * p));
            out[i].histogram = QRect(x, TruncBarInt((h - b) * p), c, TruncBarInt((h - b) * q));
            out[i].strip = QRect(x, h - b, c, b);
            out[i + 2].view = QRect(x, h, c, TruncBarInt((h - b) * p));
            out[i + 2].histogram = QRect(x, TruncBarInt(H * (1 + p) * 0.5 - p * b), c, TruncBarInt((h - b) * q));
            out[i + 2].strip = QRect(x, H - b, c, b);
        }
        break;
    }
    default:
        break;
    }
    return out;
}

int StripHeightFor(int n, int widestText, int barWidth, int lineHeight)
{
    if (barWidth <= 0)
        return 0;
    const double lines = std::ceil(double(widestText) / barWidth);
    switch (n) {
    case 1:
    case 2:
    case 4:
        return TruncBarInt(lines * lineHeight);
    case 3:
        return TruncBarInt(lines * lineHeight + lineHeight);
    default: return barWidth;
    }
}

CImageBar::CImageBar() = default;

CImageBar::~CImageBar() = default;

bool CImageBar::CreateBar(CImageComparator* comparator)
{
    comparator_ = comparator;
    setObjectName(QStringLiteral("ImageBar"));
    LoadBackgroundColor();
    for (int i = 0; i < kViews; ++i) {
        viewWindows_[i].SetOptions(options_);
        if (!viewWindows_[i].CreateViewWindow(this))
            return true;
        histograms_[i].setParent(this);
        histograms_[i].show();
        strips_[i].CreateStrip(this);
        histograms_[i].SetDib(nullptr);
        histograms_[i].SetStripHeight(6);
        views_[i] = viewWindows_[i].GetView();
        views_[i]->SetBackgroundColor(background_);
        viewWindows_[i].background = background_;
        views_[i]->SetImage(nullptr, kSetImageKeepPages);
        viewWindows_[i].index = i;
        strips_[i].SetIndex(i);
    }
    viewWindows_[0].setFocus();
    const int W = width();
    const int H = height();
    strips_[0].setGeometry(0, TruncBarInt(0.75 * H), W, TruncBarInt(0.25 * H));
    viewWindows_[0].setGeometry(0, 0, W, TruncBarInt(0.75 * H));
    return true;
}

void CImageBar::LoadBackgroundColor()
{
    const auto viewer = WithArea(options_, &COptions::GetViewerOptions, [](CViewerOptions& o) {
        return std::pair<int, COLORREF>(o.backgroundStyle, o.backgroundColour);
    });
    if (viewer.first == 1)
        background_ = FromColorRef(viewer.second);
    else if (options_)
        background_ = FromColorRef(WithArea(options_, &COptions::GetThumbnailOptions,
                                            [](CThumbnailOptions& o) { return o.GetSchemeBackColor(); }));
}

void CImageBar::resizeEvent(QResizeEvent*)
{
    Layout(visibleCount_);
}

void CImageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
}

int CImageBar::ComputeCaptionHeight(int n) const
{
    int widest = 0;
    for (int i = 0; i < n && i < kViews; ++i)
        widest = std::max(widest, strips_[i].MeasureTextWidth(n == 1));
    return StripHeightFor(n, widest, width(), strips_[0].GetLineHeight());
}

void CImageBar::Layout(int n)
{
    const int b = stripsShown_ ? std::max(ComputeCaptionHeight(n), int(kMinStripHeight)) : 0;
    if (n < 1 || n > kViews)
        return;
    const std::array<BarPlacement, 4> places = ComputeBarLayout(n, width(), height(), histogramsShown_ != 0, b);
    for (int i = 0; i < n; ++i) {
        viewWindows_[i].setGeometry(places[i].view);
        viewWindows_[i].raise();
        histograms_[i].setGeometry(places[i].histogram);
        histograms_[i].raise();
        strips_[i].setGeometry(places[i].strip);
        strips_[i].raise();
    }
    ShowViews(n);
}

void CImageBar::ShowViews(int n)
{
    if (GetActiveView() < 0)
        viewWindows_[0].setFocus();
    for (int i = n; i < kViews; ++i) {
        viewWindows_[i].hide();
        histograms_[i].hide();
        strips_[i].hide();
    }
    for (int i = 0; i < n && i < kViews; ++i) {
        viewWindows_[i].show();
        strips_[i].setVisible(stripsShown_ != 0);
        histograms_[i].setVisible(histogramsShown_ != 0);
        viewWindows_[i].update();
        strips_[i].update();
        histograms_[i].update();
    }
}

int CImageBar::GetActiveView() const
{
    return activeView_ >= 0 && activeView_ < visibleCount_ ? activeView_ : -1;
}

void CImageBar::SetActiveView(int index, bool focus)
{
    if (activeView_ >= 0 && activeView_ < kViews)
        viewWindows_[activeView_].update();
    activeView_ = index;
    if (index >= 0 && index < kViews) {
        viewWindows_[index].update();
        if (comparator_)
            comparator_->SelectListItem(viewWindows_[index].entryIndex);
    }
    if (comparator_)
        comparator_->UpdateTitle();
    if (focus && index >= 0 && index < kViews)
        viewWindows_[index].setFocus();
}

void CImageBar::SetViewEntry(int view, int entry)
{
    if (view >= 0 && view < kViews)
        viewWindows_[view].entryIndex = entry;
}

int CImageBar::GetViewEntry(int view) const
{
    return view >= 0 && view < kViews ? viewWindows_[view].entryIndex : -1;
}

int CImageBar::FindViewOfEntry(int entry) const
{
    for (int i = 0; i < visibleCount_ && i < kViews; ++i)
        if (viewWindows_[i].entryIndex == entry)
            return i;
    return -1;
}

void CImageBar::SetCaptionText(int view, const std::string& text)
{
    if (view >= 0 && view < kViews)
        strips_[view].SetText(text);
}

void CImageBar::ShowImage(int view, Image* image)
{
    if (view < 0 || view >= kViews)
        return;
    // The decode below is synchronous: the bar takes no input meanwhile.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    views_[view]->SetImage(nullptr, kSetImageKeepPages);
    DWORD flags = kSetImageNoRepaint;
    if (image && !image->IsPageReady(-1)) {
        image->Decode(DecodeOptions());
        flags |= kSetImageKeepPages;
    }
    views_[view]->SetImage(image, flags);
    views_[view]->FitImageWindow();
    setEnabled(true);
    views_[view]->GetImageWindow()->update();
    QGuiApplication::restoreOverrideCursor();
}

void CImageBar::SetHistogramImage(int view, Image* image)
{
    if (view < 0 || view >= kViews)
        return;
    HBITMAP bitmap = image && image->IsPageReady(-1) ? image->GetPageBitmap(-1) : nullptr;
    Dib dib;
    if (bitmap && dib.FromBitmapShared(bitmap, false))
        histograms_[view].SetDib(&dib);
    else
        histograms_[view].SetDib(nullptr);
    dib.Free();
    ApplyHistogramDisplay(view);
}

void CImageBar::ApplyHistogramDisplay(int i)
{
    histograms_[i].SetDisplay(kHistogramCombined, red_, green_, blue_, luminance_, nullptr, 1);
}

int CImageBar::NextFreeEntry(int view) const
{
    if (!comparator_ || view < 0 || view >= kViews)
        return -1;
    for (int e = comparator_->NextEntryIndex(viewWindows_[view].entryIndex); e >= 0;
         e = comparator_->NextEntryIndex(e))
        if (FindViewOfEntry(e) < 0)
            return e;
    return -1;
}

int CImageBar::PreviousFreeEntry(int view) const
{
    if (!comparator_ || view < 0 || view >= kViews)
        return -1;
    for (int e = comparator_->PreviousEntryIndex(viewWindows_[view].entryIndex); e >= 0;
         e = comparator_->PreviousEntryIndex(e))
        if (FindViewOfEntry(e) < 0)
            return e;
    return -1;
}

void CImageBar::ShowNextInView(int view)
{
    StepView(view, true);
}

void CImageBar::ShowPreviousInView(int view)
{
    StepView(view, false);
}

void CImageBar::StepView(int view, bool forward)
{
    if (view < 0 || view >= kViews || !comparator_)
        return;
    const double zoom = views_[view]->GetZoom();
    const int e = forward ? NextFreeEntry(view) : PreviousFreeEntry(view);
    if (e < 0) {
        viewWindows_[view].setFocus();
        return;
    }
    Image* picture = comparator_->GetEntryImage(e);
    const std::string text = comparator_->BuildEntryText(e, false);
    if (picture) {
        ShowImage(view, picture);
        SetHistogramImage(view, picture);
        viewWindows_[view].entryIndex = e;
        strips_[view].SetText(text);
    }
    if (comparator_->IsPanLocked())
        viewWindows_[view].RecentreOnSavedPosition();
    double factor = zoom;
    if (!comparator_->IsUserZoom()) {
        switch (comparator_->GetZoomMode()) {
        case kCompareActualSize: factor = 1.0; break;
        case kCompareFitWidth: factor = FitWidthFactor(view); break;
        case kCompareFitHeight: factor = FitHeightFactor(view); break;
        default: factor = FitImageFactor(view); break;
        }
    }
    if (views_[view]->GetPicture()) {
        views_[view]->SetZoom(factor);
        views_[view]->FitImageWindow();
    }
    viewWindows_[view].setFocus();
    comparator_->RefreshCaptions();
    comparator_->UpdateTitle();
    UpdateNavigationButtons();
}

void CImageBar::UpdateNavigationButtons()
{
    for (int i = 0; i < visibleCount_ && i < kViews; ++i) {
        if (QPushButton* next = strips_[i].NextButton())
            next->setEnabled(NextFreeEntry(i) != -1);
        if (QPushButton* previous = strips_[i].PreviousButton())
            previous->setEnabled(PreviousFreeEntry(i) != -1);
    }
}

void CImageBar::SetPanLock(bool on)
{
    for (CComparatorViewWnd& window : viewWindows_) {
        window.panLock = on ? 1 : 0;
        if (on)
            window.SaveCentre();
    }
}

CLumvexColorManager* CImageBar::GetColorManager(int view) const
{
    return view >= 0 && view < kViews && views_[view] ? views_[view]->GetColorManager() : nullptr;
}

double CImageBar::GetZoom(int view) const
{
    return view >= 0 && view < kViews && views_[view] ? views_[view]->GetZoom() : 0.0;
}

void CImageBar::SetZoomPercent(double percent, int view)
{
    if (view < 0 || view >= kViews || !views_[view]->GetPicture())
        return;
    views_[view]->SetZoom(percent * 0.01);
    views_[view]->FitImageWindow();
}

double CImageBar::FitWidthFactor(int view) const
{
    Image* image = view >= 0 && view < kViews ? views_[view]->GetPicture() : nullptr;
    if (!image || image->GetPageWidth(-1) <= 0)
        return 0;
    return double(viewWindows_[view].width() - 8) / image->GetPageWidth(-1);
}

double CImageBar::FitHeightFactor(int view) const
{
    Image* image = view >= 0 && view < kViews ? views_[view]->GetPicture() : nullptr;
    if (!image || image->GetPageHeight(-1) <= 0)
        return 0;
    return double(viewWindows_[view].height() - 8) / image->GetPageHeight(-1);
}

double CImageBar::FitImageFactor(int view) const
{
    return std::min(FitWidthFactor(view), FitHeightFactor(view));
}

void CImageBar::ZoomIn(bool zoomLock)
{
    const int active = GetActiveView();
    if (!zoomLock && active >= 0) {
        SetZoomPercent(GetNextZoomLevel(views_[active]->GetZoom(), 1), active);
        viewWindows_[active].SaveCentre();
        return;
    }
    for (int i = 0; i < visibleCount_ && i < kViews; ++i) {
        const int step = GetNextZoomLevel(views_[i]->GetZoom(), 1);
        if (views_[i]->GetPicture()) {
            views_[i]->SetZoom(step * 0.01);
            views_[i]->FitImageWindow();
        }
        viewWindows_[i].SaveCentre();
    }
}

void CImageBar::ZoomOut(bool zoomLock)
{
    const int active = GetActiveView();
    if (!zoomLock && active >= 0) {
        SetZoomPercent(GetNextZoomLevel(views_[active]->GetZoom(), 0), active);
        viewWindows_[active].SaveCentre();
        return;
    }
    for (int i = 0; i < visibleCount_ && i < kViews; ++i) {
        const int step = GetNextZoomLevel(views_[i]->GetZoom(), 0);
        if (views_[i]->GetPicture()) {
            views_[i]->SetZoom(step * 0.01);
            views_[i]->FitImageWindow();
        }
        viewWindows_[i].SaveCentre();
    }
}

bool CImageBar::CanZoomIn() const
{
    const int active = GetActiveView();
    return active >= 0 && TruncBarInt(views_[active]->GetZoom() * 100 + 0.5) < 10000;
}

bool CImageBar::CanZoomOut() const
{
    const int active = GetActiveView();
    return active >= 0 && TruncBarInt(views_[active]->GetZoom() * 100 + 0.5) > 1;
}

void CImageBar::ApplyExposure()
{
    for (int i = 0; i < kViews; ++i) {
        if (!views_[i])
            continue;
        views_[i]->SetExposureWarnings(underWarning_, overWarning_, underThreshold_, overThreshold_);
        RepaintView(i);
    }
}

void CImageBar::RepaintView(int i)
{
    if (QWidget* window = views_[i]->GetImageWindow())
        window->repaint();
}

void CImageBar::SetUnderexposureWarning(bool on)
{
    underWarning_ = on;
    ApplyExposure();
}

void CImageBar::SetOverexposureWarning(bool on)
{
    overWarning_ = on;
    ApplyExposure();
}

void CImageBar::SetUnderexposureThreshold(int value)
{
    underThreshold_ = value;
    ApplyExposure();
}

void CImageBar::SetOverexposureThreshold(int value)
{
    overThreshold_ = value;
    ApplyExposure();
}

void CImageBar::SetViewPainting(bool on, int view)
{
    if (view < 0 || view >= kViews || !views_[view])
        return;
    views_[view]->EnableDrawing(on);
    if (on) {
        viewWindows_[view].update();
        views_[view]->GetImageWindow()->update();
    }
}

void CImageBar::SetViewDrawingMode(int view, int mode)
{
    if (view < 0 || view >= kViews || !views_[view])
        return;
    views_[view]->SetLayoutOption(mode);
    views_[view]->GetImageWindow()->update();
}

void CImageBar::SetHistograms(int shown, int luminance, int red, int green, int blue)
{
    histogramsShown_ = shown;
    luminance_ = luminance;
    red_ = red;
    green_ = green;
    blue_ = blue;
    Layout(visibleCount_);
    for (int i = 0; i < visibleCount_ && i < kViews; ++i)
        ApplyHistogramDisplay(i);
}

void CImageBar::SetCaptionsShown(bool on)
{
    stripsShown_ = on ? 1 : 0;
    Layout(visibleCount_);
}

void CImageBar::ShowContextMenu()
{
    if (comparator_)
        comparator_->ShowViewMenu();
}

void CImageBar::OnFileDropped(const std::string& path, int view)
{
    if (!comparator_ || view < 0 || view >= kViews)
        return;
    comparator_->ShowFileInView(path, view);
    viewWindows_[view].setFocus();
    viewWindows_[view].update();
    Layout(visibleCount_);
    if (comparator_->IsPanLocked())
        viewWindows_[view].RecentreOnSavedPosition();
    UpdateNavigationButtons();
}
