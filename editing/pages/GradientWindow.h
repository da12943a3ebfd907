#pragma once
// CGradientWindow: a thin ramp from black to the full intensity of one channel, vertical (dark at
// the bottom) or horizontal (dark at the left), beside and under the curves page's tone curve as
// its output and input axes. Templates hold it as the custom class "CGradientWindow". A window
// given neither direction paints nothing.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"

#include <QWidget>

class CGradientWindow : public QWidget {
public:
    explicit CGradientWindow(QWidget* parent = nullptr);

    // 0 red, 1 blue, 2 green, any other value grey.
    BOOL SetChannel(int channel);
    void SetVerticalGradient();
    void SetHorizontalGradient();
    int Channel() const { return channel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int channel_ = 0;
    int vertical_ = 0;
    int horizontal_ = 0;
};
