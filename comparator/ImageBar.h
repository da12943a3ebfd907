#pragma once
// CImageBar: the client window of the compare-images window. It owns four view windows, four
// histograms and four property strips, lays out the first one to four of them in columns or a
// two-by-two grid, and keeps the view state the comparator's commands act on: the visible view
// count, the active view, the entry each view shows, the histogram and strip switches and the
// exposure-warning thresholds.
//
// Threads: user-interface thread only.

#include "comparator/ComparatorViews.h"
#include "editing/widgets/HistogramCtrl.h"

#include <QRect>
#include <QWidget>

#include <array>
#include <string>

class CImageComparator;
class CLumvexColorManager;
class COptions;
class Image;

// Where the layout puts one view, its histogram and its strip.
struct BarPlacement {
    QRect view;
    QRect histogram;
    QRect strip;
};

// The placements of the first n views in a bar of width by height, with histograms shown or
// not and a strip height (0 without strips); n outside 1..4 places nothing (empty rectangles).
std::array<BarPlacement, 4> ComputeBarLayout(int n, int width, int height, bool histograms, int stripHeight);
// The strip height of n views: text width m (the widest strip), bar width and line height.
int StripHeightFor(int n, int widestText, int barWidth, int lineHeight);

class CImageBar : public QWidget {
public:
    static constexpr int kViews = 4;
    static constexpr int kMinStripHeight = 17;

    CImageBar();
    ~CImageBar() override;

    void SetOptions(COptions* options) { options_ = options; }
    // Creates the bar's windows inside the comparator.
    bool CreateBar(CImageComparator* comparator);

    void Layout(int n);
    void SetViewCount(int n) { visibleCount_ = n; }
    int GetViewCount() const { return visibleCount_; }
    int GetActiveView() const;
    void SetActiveView(int index, bool focus);
    void SetViewEntry(int view, int entry);
    int GetViewEntry(int view) const;
    int FindViewOfEntry(int entry) const;
    void SetCaptionText(int view, const std::string& text);
    void ShowImage(int view, Image* image);
    void SetHistogramImage(int view, Image* image);

    int NextFreeEntry(int view) const;
    int PreviousFreeEntry(int view) const;
    void ShowNextInView(int view);
    void ShowPreviousInView(int view);
    void UpdateNavigationButtons();

    void SetPanLock(bool on);
    CLumvexColorManager* GetColorManager(int view) const;
    double GetZoom(int view) const;
    void SetZoomPercent(double percent, int view);
    double FitWidthFactor(int view) const;
    double FitHeightFactor(int view) const;
    double FitImageFactor(int view) const;
    void ZoomIn(bool zoomLock);
    void ZoomOut(bool zoomLock);
    bool CanZoomIn() const;
    bool CanZoomOut() const;

    void SetUnderexposureWarning(bool on);
    void SetOverexposureWarning(bool on);
    void SetUnderexposureThreshold(int value);
    void SetOverexposureThreshold(int value);
    int GetUnderexposureThreshold() const { return underThreshold_; }
    int GetOverexposureThreshold() const { return overThreshold_; }
    void SetViewPainting(bool on, int view);
    void SetViewDrawingMode(int view, int mode);
    void SetHistograms(int shown, int luminance, int red, int green, int blue);
    void SetCaptionsShown(bool on);
    bool AreCaptionsShown() const { return stripsShown_ != 0; }
    bool AreHistogramsShown() const { return histogramsShown_ != 0; }
    int ComputeCaptionHeight(int n) const;
    void ShowContextMenu();
    void OnFileDropped(const std::string& path, int view);

    CComparatorViewWnd& ViewWindow(int i) { return viewWindows_[i]; }
    CCImageView* View(int i) const { return views_[i]; }
    CCompareMenu& Strip(int i) { return strips_[i]; }
    HistogramCtrl& Histogram(int i) { return histograms_[i]; }
    CImageComparator* Comparator() const { return comparator_; }
    QColor BackgroundColour() const { return background_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowViews(int n);
    void StepView(int view, bool forward);
    void ApplyExposure();
    void RepaintView(int i);
    void LoadBackgroundColor();
    void ApplyHistogramDisplay(int i);

    std::array<CComparatorViewWnd, kViews> viewWindows_;
    std::array<CCImageView*, kViews> views_{};
    CImageComparator* comparator_ = nullptr;
    std::array<CCompareMenu, kViews> strips_;
    std::array<HistogramCtrl, kViews> histograms_;
    int visibleCount_ = 1;
    int activeView_ = 0;
    int histogramsShown_ = 0;
    int luminance_ = 0, red_ = 0, green_ = 0, blue_ = 0;
    int stripsShown_ = 0;
    COptions* options_ = nullptr;
    QColor background_{Qt::black};
    bool underWarning_ = false;
    bool overWarning_ = false;
    int underThreshold_ = 5;
    int overThreshold_ = 250;
};
