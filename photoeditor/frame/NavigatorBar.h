#pragma once
// The navigator bar of the editor window (CSurveyBar): the whole picture in small with the
// part the image view shows marked, over a strip of zoom controls (CSurveyWindowControls). The
// overview is the shared survey window; the bar feeds it the view's zoom, origin and extent
// and turns its drags into scrolling of the view. The controls do not zoom by themselves: they
// post the zoom request 0x8130 to the editor window, which zooms and refreshes the bar.
//
// Threads: the user-interface thread.

#include "platform/ui/Window.h"

#include <QWidget>

class CLayerView;
class QLabel;
class QSlider;
class QToolButton;

// The zoom level whose percentage is nearest p among the 34 levels (a tie goes to the lower).
int ZoomLevelForPercent(double percent);

class CSurveyWindowControls : public QWidget {
public:
    static constexpr int kHeight = 23;
    explicit CSurveyWindowControls(QWidget* parent);
    // Moves the slider to the level of the percentage and writes its text.
    void SetZoomPercent(double percent);
    void EnableControls(bool enable);
    QSlider* Slider() const { return slider_; }
    QLabel* PercentText() const { return text_; }
    QToolButton* FitButton() const { return fit_; }
    QToolButton* ActualSizeButton() const { return actual_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void WriteText();
    void PostZoom(int index, int request);

    QSlider* slider_ = nullptr;
    QLabel* text_ = nullptr;
    QToolButton* fit_ = nullptr;
    QToolButton* actual_ = nullptr;
};

class CSurveyBar : public QWidget, public MessageHandler {
public:
    explicit CSurveyBar(QWidget* parent);
    ~CSurveyBar() override;
    // The view whose picture is shown (null for none).
    void SetView(CLayerView* view);
    // Refreshes picture, zoom, origin and extent from the view.
    void Update();
    CSurveyWindowControls* Controls() const { return controls_; }
    HWND SurveyWindow() const { return survey_; }

    LRESULT WindowProc(Message& message) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Layout();

    HWND survey_ = nullptr;
    CSurveyWindowControls* controls_ = nullptr;
    CLayerView* view_ = nullptr;
};
