#pragma once
// The histogram graph: counts a picture's red, green, blue and luminance values with the imaging
// library's Histogram and draws the chosen channels over each other, scaled to the tallest bar
// of the channels drawn.
//
// Threads: user-interface thread only.

#include "imaging/Quantize.h"

#include <QWidget>

struct Dib;

// Which channel a selection names when it names one (3 draws a combination).
enum : int {
    kHistogramRed = 0,
    kHistogramBlue = 1,
    kHistogramGreen = 2,
    kHistogramCombined = 3,
};

class HistogramCtrl : public QWidget {
public:
    explicit HistogramCtrl(QWidget* parent = nullptr);

    // Range selection with the mouse; on by default. This graph only keeps the switch.
    void EnableRangeSelection(bool on) { rangeSelection_ = on; }
    bool IsRangeSelectionEnabled() const { return rangeSelection_; }
    // Counts the picture (any pixel format the library converts to 24 bits) and repaints; null
    // or an unreadable picture leaves an empty graph.
    void SetDib(const Dib* dib);
    // What is drawn: the selection and the four channel flags; range is unused (null).
    void SetDisplay(int selection, int red, int green, int blue, int grey, const void* range, int repaint);

    int GetSelection() const { return selection_; }
    // The channel flags as set: red, green, blue, grey.
    bool IsChannelShown(int channel) const { return shown_[channel] != 0; }
    // The counts of a channel (0 red, 1 green, 2 blue, 3 luminance); null before a picture.
    const int* Counts(int channel) const;
    int Bins() const { return histogram_.bins; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Histogram histogram_;
    bool rangeSelection_ = true;
    int selection_ = kHistogramCombined;
    int shown_[4] = {1, 1, 1, 1};
};
