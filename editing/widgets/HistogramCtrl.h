#pragma once
// HistogramCtrl: counts the tonal levels of a picture (HistogramData) and draws up to four
// channel curves over a strip shaded towards the chosen channel's colour, optionally with a
// levels transfer curve on top and a grey band over a level range being dragged. The levels
// page, the viewer's histogram bar and the image comparator each own one. The parent is sent
// WM_HISTOGRAM_HOVER after every mouse move over the control and reads the public range then.
//
// Channel codes of the statistics and the strip: 0 red, 1 blue, 2 green, 3 luminance (any other
// value behaves as 3).
//
// Threads: user-interface thread only; HistogramData alone may be counted on any thread.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <QWidget>

#include <vector>

struct Dib;

enum : UINT { WM_HISTOGRAM_HOVER = WM_USER + 10 };

enum : int {
    kHistogramRed = 0,
    kHistogramBlue = 1,
    kHistogramGreen = 2,
    kHistogramCombined = 3, // luminance, or a combination of channels
};

struct HistogramData {
    int valid = 0;
    int binCount = 0;
    int pixelCount = 0;
    std::vector<int> red, green, blue, luminance;
    std::vector<int> deepRed, deepGreen, deepBlue, deepLuminance;
    int maxRed = 0, maxGreen = 0, maxBlue = 0, maxLuminance = 0;

    bool Compute(const Dib* dib);
    void Free();
    // Bin i of each 256-entry table becomes the sum of deep bins 256 i .. 256 i + 255.
    void FoldDeepTables();
    int GetMaximum(bool showRed, bool showGreen, bool showBlue, bool showLuminance) const;
    // Any output may be null. from is clamped into 0..255, to into from..255.
    void GetStatistics(int channel, int from, int to, double* belowPercent, int* below, double* insidePercent,
                       int* inside, double* abovePercent, int* above, int* mean, int* median) const;
    // The first level from the chosen end at which the running count exceeds pixelCount x
    // fraction; 0 when none does.
    int FindLevel(int channel, double fraction, bool fromDark) const;
    // The table of a channel code (0 red, 1 blue, 2 green, else luminance); null before a count.
    const int* Table(int channel) const;

private:
    void ComputeMaxima();
    bool CountDeep(const Dib* dib);
};

// The levels transfer curve drawn over the histogram.
struct LevelsCurve {
    double gamma = 1.0;
    int inputWhite = 255;
    int inputBlack = 0;
    int outputWhite = 255;
    int outputBlack = 0;
};

class HistogramCtrl : public QWidget {
public:
    explicit HistogramCtrl(QWidget* parent = nullptr);

    // Counts the picture and repaints; null or a picture that cannot be counted leaves the
    // control grey (valid 0). False when nothing was counted.
    bool SetDib(const Dib* dib);
    // stripChannel: the strip's colour (channel code); the four show flags; the curve, copied
    // (null: none); shading: the filled curves get a shaded top edge.
    void SetDisplay(int stripChannel, int showRed, int showGreen, int showBlue, int showLuminance,
                    const LevelsCurve* curve, int shading);
    void SetStripHeight(int pixels) { stripHeight_ = pixels; }
    // The strip's height for the present width: the set height, or width / 30 when it is -1,
    // kept within 3..10.
    int StripHeight() const;
    const HistogramData& GetData() const { return data_; }

    // The viewer's names for the same switches.
    void EnableRangeSelection(bool on) { rangeEnabled = on ? 1 : 0; }
    bool IsRangeSelectionEnabled() const { return rangeEnabled != 0; }
    int GetSelection() const { return stripChannel_; }
    // Flags in table order: 0 red, 1 green, 2 blue, 3 luminance.
    bool IsChannelShown(int channel) const { return shown_[channel] != 0; }
    // The counts in table order (0 red, 1 green, 2 blue, 3 luminance); null before a count.
    const int* Counts(int channel) const;
    int Bins() const { return data_.binCount; }

    int rangeEnabled = 1;
    int frame = 0;
    int dragging = 0;
    int rangeStart = 0;
    int rangeEnd = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int LevelAt(int x) const;
    void Paint(QImage& image) const;
    void DrawChannel(QPainter& painter, const int* counts, int channel, bool filled, int maximum, int scale) const;
    void DrawLevelsCurve(QPainter& painter) const;

    HistogramData data_;
    int shown_[4] = {0, 0, 0, 0};
    bool hasCurve_ = false;
    LevelsCurve curve_;
    int stripChannel_ = kHistogramCombined;
    bool rangeStarted_ = false;
    int stripHeight_ = -1;
    int shading_ = 0;
};
