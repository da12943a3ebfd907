#pragma once
// The viewer's three picture panes: the histogram, the magnifier and the navigator. Each is a
// docking pane whose child windows are made on its first show (or on the first picture handed
// to it), passes the mouse wheel on to the viewer and opens its own help topic on F1.
//
// Threads: user-interface thread only.

#include "browser/panes/DockingShells.h"
#include "core/Handles.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Window.h"

#include <QPointer>

#include <functional>
#include <string>

class CViewerOptions;
class HistogramCtrl;
class ImageView;
class QCheckBox;
class QLabel;
class QSlider;
struct Dib;

// Control ids of the panes' child windows.
enum : int {
    kHistogramGraphId = 123,
    kHistogramSwitchesId = 1239,
    kPaneSettingsRowId = 1236,
    kHistogramRedBox = 1000,
    kHistogramGreenBox = 1001,
    kHistogramBlueBox = 1002,
    kHistogramGreyBox = 1003,
    kMagnifyPowerSlider = 1000,
    kMagnifySmoothBox = 1001,
    kMagnifyPowerText = 1002,
    kMagnifyTitleText = 1003,
    kMagnifyFixedBox = 1004,
    kSurveyZoomSlider = 1001,
    kSurveyZoomText = 1002,
};

// The panes' help topics.
enum : int {
    kHistogramPaneHelp = 11510,
    kMagnifierPaneHelp = 11520,
    kNavigatorPaneHelp = 11530,
};

// The magnifier's texts (strings 716, 717, 773 and 817).
inline constexpr char kMagnifySmoothText[] = "平滑";
inline constexpr char kMagnifyPowerFormat[] = "%.1f  X";
inline constexpr char kMagnifyTitle[] = "放大";
inline constexpr char kMagnifyFixedText[] = "固定";

// What the three panes share: the help file and topic, the window that takes their wheel
// turns, and the area that holds their child windows, laid out again on every size change.
class CViewerPaneBar : public CLumvexDockingControlBar {
public:
    CViewerPaneBar(const QString& title, QWidget* parent, int helpTopic);

    void SetHelpFile(const std::string& path) { helpFile_ = path; }
    const std::string& GetHelpFile() const { return helpFile_; }
    void SetWheelTarget(QWidget* target) { wheelTarget_ = target; }
    // The area inside the pane's frame in which the child windows live.
    QWidget* Area() const { return area_; }

protected:
    // Opens the pane's help topic in the help file (tests watch it).
    virtual void OpenHelp(int topic);
    // Places the child windows in the area.
    virtual void LayOut() {}
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* area_;
    std::string helpFile_;
    QPointer<QWidget> wheelTarget_;
    int helpTopic_;
};

// The row of four channel switches under the histogram graph; each click redraws the graph and
// stores its switch in the viewer options ("HistRed", "HistGreen", "HistBlue", "HistGrey").
class CHistogramSettingsWnd : public QWidget {
public:
    explicit CHistogramSettingsWnd(QWidget* parent);
    bool InitControls(QWidget* graphWindow, HistogramCtrl* graph, const LockedSharedPtr<CViewerOptions>& options);
    QCheckBox* Box(int id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceControls();
    void OnBoxClicked(int id);
    void UpdateDisplay();

    QWidget* graphWindow_ = nullptr;
    HistogramCtrl* graph_ = nullptr;
    LockedSharedPtr<CViewerOptions> options_;
};

// The selection of channels the four switches give (red, green, blue, grey checked).
int HistogramSelection(bool red, bool green, bool blue, bool grey);

class CHistogramBar : public CViewerPaneBar {
public:
    static constexpr int kSwitchRowHeight = 17;

    explicit CHistogramBar(const QString& title, QWidget* parent = nullptr);

    void SetOptions(const LockedSharedPtr<CViewerOptions>& options) { options_ = options; }
    // The page bitmap (a DIB section) counted in place.
    void SetBitmap(HBITMAP bitmap);
    void SetDib(const Dib* dib);
    void CreateContent() override { EnsureChildren(); }
    HistogramCtrl* GetGraph() const { return graph_; }
    CHistogramSettingsWnd* GetSwitches() const { return switches_; }

protected:
    void LayOut() override;
    void showEvent(QShowEvent* event) override;

private:
    void EnsureChildren();

    HistogramCtrl* graph_ = nullptr;
    CHistogramSettingsWnd* switches_ = nullptr;
    LockedSharedPtr<CViewerOptions> options_;
};

// The magnifier's settings row: the power slider (tenths of the power, 1.0 to 20.0), the power
// text, smoothing and fixed power. The slider and smoothing are stored in "MagnifyingGlassPower"
// and "MagnifyingGlassSmoothing"; the fixed box starts clear at every start.
class CMagnifySettingsWnd : public QWidget {
public:
    explicit CMagnifySettingsWnd(QWidget* parent);
    bool InitControls(HWND magnifierWindow, const LockedSharedPtr<CViewerOptions>& options);
    void SetPower(double power);
    QSlider* PowerSlider() const { return slider_; }
    QLabel* PowerText() const { return powerText_; }
    QCheckBox* SmoothBox() const { return smoothBox_; }
    QCheckBox* FixedBox() const { return fixedBox_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControls();
    void OnSliderMoved(int position);
    void OnSmoothClicked();
    void OnFixedClicked();
    void RepaintMagnifier();

    HWND magnifier_ = nullptr;
    LockedSharedPtr<CViewerOptions> options_;
    QSlider* slider_ = nullptr;
    QLabel* powerText_ = nullptr;
    QLabel* title_ = nullptr;
    QCheckBox* smoothBox_ = nullptr;
    QCheckBox* fixedBox_ = nullptr;
};

class CMagnifyBar : public CViewerPaneBar {
public:
    static constexpr int kSettingsHeight = 50;

    explicit CMagnifyBar(const QString& title, QWidget* parent = nullptr);

    void SetImageView(ImageView* view) { imageView_ = view; }
    void SetOptions(const LockedSharedPtr<CViewerOptions>& options) { options_ = options; }
    void CreateContent() override;
    // Repaints the magnifier at once.
    void Refresh();
    // One step of the power (commands 2432 and 2431); the option is not stored.
    void PowerUp();
    void PowerDown();
    CMagnifySettingsWnd* GetSettings() const { return settings_; }

protected:
    void LayOut() override;

private:
    void StepPower(int step);

    ImageView* imageView_ = nullptr;
    CMagnifySettingsWnd* settings_ = nullptr;
    LockedSharedPtr<CViewerOptions> options_;
};

// The navigator's zoom row: a slider in steps of 10 % (1 to 200) and the zoom as text. Moving
// the slider asks the viewer for the zoom.
class CSurveyWindowControls : public QWidget {
public:
    using ZoomRequest = std::function<void(double zoom)>;

    explicit CSurveyWindowControls(QWidget* parent);
    bool InitControls(ZoomRequest zoomTo);
    void RefreshText();
    QSlider* ZoomSlider() const { return slider_; }
    QLabel* ZoomText() const { return text_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControls();

    ZoomRequest zoomTo_;
    QSlider* slider_ = nullptr;
    QLabel* text_ = nullptr;
};

class CSurveyBar : public CViewerPaneBar {
public:
    static constexpr int kZoomRowHeight = 25;

    explicit CSurveyBar(const QString& title, QWidget* parent = nullptr);

    // The image view whose overview window the pane docks, and where zoom requests go.
    void SetWindows(ImageView* view, CSurveyWindowControls::ZoomRequest zoomTo);
    void SetZoom(double percent);
    void ShowOverview();
    void CreateContent() override;
    CSurveyWindowControls* GetZoomRow() const { return zoomRow_; }

protected:
    void LayOut() override;

private:
    ImageView* imageView_ = nullptr;
    CSurveyWindowControls::ZoomRequest zoomTo_;
    CSurveyWindowControls* zoomRow_ = nullptr;
};
