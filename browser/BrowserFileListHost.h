#pragma once
// The browser window's file-list area: the file-list controller with the windows it lays out
// around its list (the wrapper, the list's tool bar, the filmstrip's view pane, the
// selective-browsing pane and the thumbnail-size control). The controller owns these windows;
// the frame owns the controller and attaches it to its observable.
//
// Threads: user-interface thread only.

#include "browser/filelist/BrowserFileListController.h"
#include "browser/panes/WrapperWnd.h"

#include <QPointer>

class CLumvexFrame;
class CLumvexToolBar;

class CBrowserFileListController : public CFileListController {
public:
    enum : int {
        kListId = 110,
        kViewPaneId = 111,
        kSelectivePaneId = 112,
        kThumbSizeId = 113,
    };
    static constexpr UINT kToolBarResource = 475;
    static constexpr UINT kToolBarTitle = 1082;

    explicit CBrowserFileListController(CLumvexFrame& frame);
    ~CBrowserFileListController() override;

    // Makes the wrapper inside the frame (its central window), takes the view filter's strip
    // into it, and creates the list, the tool bar, the view pane, the selective-browsing pane
    // and the thumbnail-size control in it; the list is then filled.
    bool CreateViews(QWidget* strip) override;

    CWrapperWnd* GetWrapper() const { return wrapper_; }
    CLumvexToolBar* GetToolBar() const { return toolBar_; }
    CViewPane2* GetViewPane() const { return viewPane_; }
    CSelectiveBrowsingPane* GetSelectivePane() const { return selectivePane_; }
    CThumbSizeCtrl* GetThumbSizeCtrl() const { return thumbSize_; }

    // The wrapper lays its windows out again and is repainted.
    void RelayoutWrapper();
    // The list's own size steps go through the size bar, which keeps within its range.
    void ZoomThumbnails(bool larger) override;

private:
    // What the wrapper asks of the list and the view filter.
    class Host : public WrapperHost {
    public:
        explicit Host(CBrowserFileListController& owner) : owner_(owner) {}
        int ListStyle() const override;
        bool FilmstripMode() const override;
        int CellHeight() const override;
        bool IsSelectiveBrowsing() const override;
        bool IsPaneAutoHide() const override;
        int PaneWidth() const override;

    private:
        CBrowserFileListController& owner_;
    };

    CLumvexFrame& frame_;
    Host host_{*this};
    QPointer<CWrapperWnd> wrapper_;
    QPointer<CLumvexToolBar> toolBar_;
    QPointer<CViewPane2> viewPane_;
    QPointer<CSelectiveBrowsingPane> selectivePane_;
    QPointer<CThumbSizeCtrl> thumbSize_;
};

// The tool bars of the file-list area (475, the list's; 482, the view pane's) and the list
// tool bar's title, in the browser's module; once.
void RegisterFileListAreaResources();
