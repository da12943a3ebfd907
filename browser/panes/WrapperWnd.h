#pragma once
// The browser's file-list area: one window that lays out, from top to bottom, the view-filter
// strip, the file list's tool bar with the thumbnail-size control at its right end, the
// filmstrip's view pane and the file list; in selective browsing the selective-browsing pane
// (a child of the browser frame, not of this window) covers its left edge and the rows below the
// tool bar move right by the pane's width. The window only places the windows it is given; their
// owner destroys them.
//
// Threads: user-interface thread only.

#include "browser/panes/SelectiveBrowsingPane.h"
#include "browser/panes/ThumbSizeCtrl.h"
#include "platform/base/Types.h"

#include <QPointer>
#include <QRect>
#include <QSlider>
#include <QWidget>

class CLumvexColorManager;
class CLumvexToolBar;
class CPreviewCtrl;
class IBrowser;

// What the layout asks of the world around it: the list's view mode ("FLStyle") and
// "FilmstripMode", one list cell's height, whether the view filter browses selectively, and the
// selective-browsing pane's auto-hide flag and width.
class WrapperHost {
public:
    virtual ~WrapperHost() = default;
    virtual int ListStyle() const = 0;
    virtual bool FilmstripMode() const = 0;
    virtual int CellHeight() const = 0;
    virtual bool IsSelectiveBrowsing() const = 0;
    virtual bool IsPaneAutoHide() const = 0;
    virtual int PaneWidth() const = 0;
};

struct WrapperLayoutInput {
    QRect client;
    bool hasStrip = false;
    bool hasToolBar = false; // the tool bar and the size control both exist
    int toolBarRowHeight = 0;
    int listStyle = 0;
    bool hasPane = false;
    bool selective = false;
    bool paneAutoHide = false;
    int paneWidth = 0;
    bool hasViewPane = false;
    bool filmstrip = false;
    int cellHeight = 0;
};

struct WrapperLayout {
    QRect strip;
    QRect toolBar;
    QRect sizeControl;
    bool sizeControlVisible = false;
    QRect pane; // in the wrapper's client coordinates
    bool paneVisible = false;
    QRect viewPane;
    bool viewPaneVisible = false;
    QRect list;
};

constexpr int kStripHeight = 28;
constexpr int kThumbSizeCtrlWidth = 150;
constexpr int kCollapsedPaneWidth = 7;

WrapperLayout ComputeWrapperLayout(const WrapperLayoutInput& input);

class CWrapperWnd : public QWidget, public ISelectivePaneOwner {
public:
    CWrapperWnd(WrapperHost& host, QWidget* parent);

    // A selective-browsing pane given here answers its own auto-hide flag and width.
    void SetChildren(QWidget* topStrip, QWidget* toolBar, QWidget* fileList, QWidget* viewPane, QWidget* selectivePane,
                     QWidget* thumbSizeCtrl);
    void LayoutChildren() override;
    // The pin button: the pane's auto-hide state flips and the browser's window takes the focus.
    void ToggleSelectiveBrowsingAutoHide() override;
    QWidget* OwnerWindow() override { return this; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WrapperHost& host_;
    QPointer<QWidget> topStrip_;
    QPointer<QWidget> toolBar_;
    QPointer<QWidget> fileList_;
    QPointer<QWidget> viewPane_;
    QPointer<QWidget> selectivePane_;
    QPointer<QWidget> thumbSizeCtrl_;
};

// The filmstrip's large preview: a preview control with a small tool bar centred below it. The
// bar carries the browser frame's own actions, so its buttons are carried out and enabled by the
// browser exactly as the main tool bar's. The content is made at the first show.
class CViewPane2 : public QWidget {
public:
    static constexpr UINT kToolBarResource = 482;

    // The browser outlives the pane; colorManager may be null.
    CViewPane2(IBrowser* browser, CLumvexColorManager* colorManager, QWidget* parent);
    ~CViewPane2() override;

    void RedecodePreview();
    void StopPreview();
    // None before the first show.
    CPreviewCtrl* GetPreviewCtrl() const { return preview_; }
    CLumvexToolBar* GetToolBar() const { return toolBar_; }
    bool IsContentCreated() const { return created_ != 0; }
    int BandHeight() const { return bandHeight_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateContent();
    void Layout();

    CPreviewCtrl* preview_ = nullptr;   // a child window
    CLumvexToolBar* toolBar_ = nullptr; // a child window
    IBrowser* browser_;
    int bandHeight_ = 0;
    int created_ = 0;
    CLumvexColorManager* colorManager_;
};

// The view pane's bar: its own width cx, centred in the pane's width w (a negative x when the
// pane is narrower), in the band of height b at the pane's bottom.
QRect ViewPaneBarRect(int w, int h, int b, int cx);

