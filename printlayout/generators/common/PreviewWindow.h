#pragma once
// The live preview the generator wizards share: it shows the pending page, fitted to the window
// or zoomed in ten-percent steps up to 100 percent, scrolls it when it is larger than the window
// and fills the rest of the window grey. It owns no page; a generator's preview derives and
// lays the page out in BuildPage.
//
// Used on the user-interface thread only.

#include <QAbstractScrollArea>
#include <QSize>

#include <functional>

class CPage;

class PreviewWindow : public QAbstractScrollArea {
public:
    // The grey around a page smaller than the window.
    static constexpr unsigned kSurround = 0x7D7D7D;

    explicit PreviewWindow(QWidget* parent = nullptr);

    // The page shown and the settings' paper index and orientation (nonzero portrait); none
    // is owned.
    void SetPage(CPage* page, int* pageStyle, int* portrait);
    CPage* GetPage() const { return page_; }

    // The page's size at 100 percent from its real size and the screen's resolution.
    void ComputeFullSize();
    void FitToWindow();
    void ZoomIn();
    void ZoomOut();
    int GetZoom() const { return zoom_; }
    int GetFittedZoom() const { return static_cast<int>(fitFactor_ * 100); }
    bool CanZoomIn() const { return canZoomIn_; }
    bool CanZoomOut() const { return canZoomOut_; }
    QSize GetCanvasSize() const { return canvas_; }

    // Told the zoom and both buttons' states after every change (the wizard page's label
    // "%d %%" and its + and - buttons).
    void SetZoomListener(std::function<void(int zoom, bool canIn, bool canOut)> listener);

    // The paper of *pageStyle: the page emptied, set to it, laid out again and fitted.
    virtual void ApplyPageStyle();
    // *portrait changed: the page's sides exchanged, it is told its orientation, fitted and
    // laid out again.
    virtual void SwapOrientation();
    // Lays the page out again; the base has nothing to lay out.
    virtual void BuildPage() {}

protected:
    // After the paper or orientation changed: the page laid out again.
    virtual void AfterPaperChange() { BuildPage(); }

    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Resize(QSize canvas);
    void UpdateBars();
    void Notify();

    CPage* page_ = nullptr;
    int* pageStyle_ = nullptr;
    int* portrait_ = nullptr;
    QSize full_;
    QSize step_;
    QSize canvas_;
    // The part of the window that shows the canvas, within the scroll bars.
    QSize view_;
    int zoom_ = 100;
    double fitFactor_ = 1.0;
    bool canZoomIn_ = true;
    bool canZoomOut_ = false;
    std::function<void(int, bool, bool)> listener_;
};
