#pragma once
// CPageView: the viewer's page strip. For a picture of several pages it shows one column of
// page thumbnails under a row of a previous-page button, a page-number box and a next-page
// button; clicking a thumbnail, choosing a number or pressing a button shows that page in
// the viewer, and the viewer tells the strip which page is current (SelectPage).
//
// The list is a QListView in icon mode over a model that only counts the pages: each item is
// drawn when it comes into view, by the shared thumbnail painter asking this strip for its
// picture. The thumbnails are made by a worker thread of the strip that decodes each page of
// its own Image (never the viewer's) straight to the thumbnail size, the visible pages first.
//
// Threads: everything here is the user-interface thread's, except the worker (ThumbnailThread),
// which alone uses image_ while it runs and publishes each thumbnail under decodeLock_, the
// lock painting copies it under. firstVisible_ and stopRequested_ are atomics the worker
// reads; Clear, StopThumbnailThread and the destructor join the worker before anything it
// touches goes.

#include "browser/filelist/ThumbListPainter.h"
#include "browser/filelist/ThumbnailInterface.h"
#include "platform/ui/Window.h"

#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class COptions;
class Image;
class PlugInManager;
class QComboBox;
class QListView;
class QToolButton;
class SharedDib;
class ViewerPictures;

class CPageView : public QWidget, public IThumbnailInterface, public MessageHandler {
public:
    // The child ids of the strip's controls.
    enum : int { kListId = 110, kNextButtonId = 112, kPreviousButtonId = 113, kPageBoxId = 114 };

    // options: the thumbnail options (size, colours, scaling) come from it.
    CPageView(PlugInManager& manager, COptions* options, QWidget* parent = nullptr);
    ~CPageView() override;

    void SetViewer(ViewerPictures* viewer) { viewer_ = viewer; }
    // Loads the picture's pages into the strip: 1 when it has more than one page and the strip
    // was filled (its worker started), 0 otherwise or before the contents exist.
    int ShowEntry(const std::string& path);
    // Whether the strip holds that picture (also after ShowEntry found a single page).
    bool IsShowingEntry(const std::string& path) const;
    void SelectPage(int index);
    void Clear();
    void StopThumbnailThread();
    // Records the item at the top of the list for the worker; the worker's running state (0
    // before the contents exist).
    int UpdateFirstVisible();
    bool ContainsFocus() const;
    bool ListHasFocus() const;
    void FocusList();
    // The lists and controls are made the first time the strip is shown.
    bool HasContents() const { return list_ != nullptr; }
    void CreateContents();

    int GetPageCount() const { return pageCount_; }
    const std::vector<std::string>& GetPageNames() const { return pageNames_; }
    // A copy of a page's thumbnail with one reference for the caller, null while it has none.
    SharedDib* CopyThumbnail(int page);
    SIZE GetThumbnailSize() const;
    // The width the strip takes when it is shown: a thumbnail, a scroll bar and a margin.
    int PreferredWidth() const;
    bool IsThreadRunning() const { return threadRunning_.load(); }
    QListView* GetList() const { return list_; }
    QComboBox* GetPageBox() const { return pageBox_; }
    QToolButton* GetPreviousButton() const { return previousButton_; }
    QToolButton* GetNextButton() const { return nextButton_; }

    // ---- IThumbnailInterface ----
    bool ShowInfoLines() override { return false; }
    bool HasOverlayIcons() override { return false; }
    int GetThumbTextLineTotal() override { return 0; }
    int GetItemIconIndex(int) override { return -1; }
    QIcon GetItemIcon(int, bool) override { return QIcon(); }
    SharedDib* GetItemThumbnailState(int item, int) override { return CopyThumbnail(item); }
    bool ShowLabels() override { return true; }
    bool ShowDropShadow() override { return true; }
    bool ShowThumbBorder() override { return true; }
    bool ShowOuterBorder() override { return true; }
    COLORREF GetSchemeColor1() override;
    COLORREF GetSchemeColor2(int) override;
    COLORREF GetSchemeColor3() override;
    COLORREF GetSchemeColor4() override;
    COLORREF GetSchemeColor5() override;
    bool UseHighQualityScaling() override;
    void DrawOverlayIcons(int, HDC, const RECT&, bool) override {}
    bool HandleOverlayClick(int, const RECT&, POINT) override { return false; }

    // The worker's repaint of one item (wParam), posted to the strip's handle.
    LRESULT WindowProc(Message& message) override;

    // Draws one item of the list (the delegate's work).
    void DrawPage(QPainter& painter, const QRect& itemRect, int page, bool selected);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PageModel;
    class PageDelegate;

    void StartThumbnailThread();
    void ThumbnailThread();
    // Decodes one page of image_ at the thumbnail size; the picture, or null.
    SharedDib* DecodeThumbnail(int page);
    static int32_t ContinueDecoding(void* context, int32_t rowsDone, int32_t rowsInAll);
    // The worker's pause between pages, cut short by a stop request.
    void PauseWorker(int ms);
    void Layout();
    void ApplySchemeColours();
    void OnItemActivated(int page);
    void OnPageBoxChosen();
    void OnPageBoxReturn();
    void RunViewerCommand(UINT id);

    PlugInManager& manager_;
    COptions* options_;
    ViewerPictures* viewer_ = nullptr;
    QListView* list_ = nullptr;
    PageModel* model_ = nullptr;
    QToolButton* previousButton_ = nullptr;
    QToolButton* nextButton_ = nullptr;
    QComboBox* pageBox_ = nullptr;
    int pageCount_ = 0;
    int rowHeight_ = 0;
    std::atomic<int> firstVisible_{0};
    std::vector<SharedDib*> thumbnails_;
    std::vector<std::string> pageNames_;
    std::unique_ptr<Image> image_;
    std::string entry_;
    bool hasEntry_ = false;
    bool inSelectionChange_ = false;
    ThumbListPainter painter_;

    // The thumbnail size of the worker's decodes, read when it starts.
    SIZE thumbSize_{0, 0};
    // The strip's handle, made on the user-interface thread before any worker runs.
    HWND stripHandle_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> threadRunning_{false};
    std::mutex wakeLock_;
    std::condition_variable wakeEvent_;
    bool wakeSignalled_ = false;
    // Guards the thumbnail slots between the worker that fills them and painting.
    std::mutex decodeLock_;
};
