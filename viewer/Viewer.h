#pragma once
// The viewer's picture area and picture list: the image window that fills the frame's client
// area, the ordered list of pictures, the three loaded pictures that make stepping fast (the one
// kept behind, the current one and the one read ahead), the single road by which the shown
// picture changes, the navigation and fitting commands, the load-complete and folder
// notices, and the idle decoding of the read-ahead picture. The frame window that holds it
// (menus, bars, panes) forwards its messages, keys and idle time here.
//
// Threads: user-interface thread only. The image view's decode thread reaches it only through
// the load-complete message that the view sends to the notify window.

#include "core/Handles.h"
#include "imageview/ImageView.h"
#include "platform/ui/Commands.h"
#include "plugins/host/Image.h"
#include "viewer/VImageView.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AudioNotePlayer;
class CDisplayOptions;
class COptions;
class CThumbnailOptions;
class CViewerOptions;
class PlugInManager;
class ViewerPictures;
class QMimeData;
struct SaveAsRequest;
struct ZoomToChoice;

// Messages that reach the viewer.
enum : UINT {
    WM_VIEWER_FOLDER_ENTRIES = WM_USER + 1, // lParam: const std::vector<std::string>* (full paths)
    WM_VIEWER_LOAD_COMPLETE = WM_USER + 2,  // forwarded by the image view
};

// The size change that the frame sends itself after a picture is shown in a fitting mode, so
// that the layout and the fit are computed again: wParam kSizeRestored, lParam the client
// width | height << 16.
enum : UINT { WM_VIEWER_SIZE = 0x0005 };
enum : WPARAM { kSizeRestored = 0 };

// Viewer commands handled here.
enum : UINT {
    ID_VIEWER_NEXT = 2153,
    ID_VIEWER_PREVIOUS = 2154,
    ID_VIEWER_FIRST = 2234,
    ID_VIEWER_LAST = 2236,
    ID_VIEWER_RELOAD = 2237,
    ID_VIEWER_FIT_PICTURE = 2253,
    ID_VIEWER_FIT_WIDTH = 2300,
    ID_VIEWER_FIT_HEIGHT = 2301,
    ID_VIEWER_FULL_SCREEN = 2242,
    ID_VIEWER_ZOOM_TO = 2302,
};

// The commands on the current picture's audio annotation (its voice note).
enum : UINT {
    ID_VIEWER_PLAY_AUDIO = 2291,
    ID_VIEWER_STOP_AUDIO = 2292,
    ID_VIEWER_TOGGLE_AUDIO = 2293,
    ID_VIEWER_EDIT_AUDIO = 2306,
    ID_VIEWER_DELETE_AUDIO = 2309,
    ID_VIEWER_AUDIO_BUTTON = 2333,
};
// The question before an annotation is deleted, and its caption.
inline constexpr char kDeleteAudioText[] = "將要移除內嵌於或關聯於被選圖像的音訊。確實要刪除嗎?";
inline constexpr char kDeleteAudioCaption[] = "刪除音訊";

// The frame's docking panes that the display asks about, by control id.
enum : UINT {
    kHistogramPaneId = 2088,
    kMagnifierPaneId = 2313,
    kNavigatorPaneId = 2314,
};

// The kinds of WM_SIZE that the frame passes to ViewerPictures::OnFrameSize.
enum : UINT {
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    SIZE_MAXIMIZED = 2,
};

// Page commands, and the zoom commands that the sticky zoom applies.
enum : UINT {
    ID_VIEWER_FIRST_PAGE = 2248,
    ID_VIEWER_NEXT_PAGE = 2249,
    ID_VIEWER_PREVIOUS_PAGE = 2250,
    ID_VIEWER_LAST_PAGE = 2251,
    ID_VIEWER_ACTUAL_SIZE = 2254,
    ID_VIEWER_ZOOM_LOCK = 2277,
};

// Free zoom, the locks, the pointer tools, resampling and the selection.
enum : UINT {
    ID_VIEWER_PAN_LOCK = 2160,
    ID_VIEWER_CLEAR_SELECTION = 2279,
    ID_VIEWER_ZOOM_TO_RECTANGLE = 2331,
    ID_VIEWER_NEXT_RESAMPLE_LEVEL = 2340,
    ID_VIEWER_SCROLL_TOOL = 2371,
    ID_VIEWER_SELECT_TOOL = 2372,
    ID_VIEWER_ZOOM_TOOL = 2373,
    ID_VIEWER_PAUSE_AUTO_PLAY = 2353,
    ID_VIEWER_RESUME_AUTO_PLAY = 2354,
};

// Auto-play: start or stop, its manual steps, and its options.
enum : UINT {
    ID_VIEWER_AUTO_PLAY = 2243,
    ID_VIEWER_AUTO_NEXT = 2269,
    ID_VIEWER_AUTO_PREVIOUS = 2271,
    ID_VIEWER_AUTO_PLAY_OPTIONS = 2357,
};

// Status-bar panes: position, file, size, description, date, zoom, load time, caption.
enum : int {
    kStatusPosition = 0,
    kStatusFile = 1,
    kStatusSize = 2,
    kStatusDescription = 3,
    kStatusDate = 4,
    kStatusZoom = 5,
    kStatusLoadTime = 6,
    kStatusCaption = 7,
    kStatusPaneCount = 8,
};
// The texts of the status panes (the program's strings 956, 957 and 962), and the pixel
// information's colour names (strings 756-758).
inline constexpr char kLoadTimeText[] = "載入時間 %d.%01d 秒";
inline constexpr char kNoPicturesText[] = "沒有圖像";
inline constexpr char kLoadTimeWidestText[] = "載入時間: 99.9 秒";
inline constexpr char kRedText[] = "紅";
inline constexpr char kGreenText[] = "綠";
inline constexpr char kBlueText[] = "藍";

// What the status panes show for the current picture (date and caption come from the frame's
// caption timer).
struct StatusTexts {
    std::string texts[kStatusPaneCount];
    // The load time is shown; otherwise pane 6's progress bar goes off unless a picture that
    // is still being decoded keeps it.
    bool loadTimeShown = false;
};

// The load-time pane's text: whole seconds and tenths ("載入時間 1.0 秒" for 1050 ms).
std::string LoadTimeText(int milliseconds);
// The text of the pixel under the pointer: "(x,y) - 紅: r 綠: g 藍: b".
std::string PixelInfoText(int x, int y, int red, int green, int blue);

// The frame's timers; the frame hands their ticks to ViewerPictures::OnTimer. Every one but
// the auto-play flip is one-shot.
enum : UINT {
    kAutoPlayTimer = 100,
    kCaptionTimer = 104,
    kNavigatorTimer = 68547,
};

// The date the status bar shows ("StatusbarDateType"): its label and the entry's date, or
// "N/A" when the entry has none (a zero time). "" for a type that shows no date.
std::string StatusDateText(int dateType, const FILETIME& date);
inline constexpr char kNoDateText[] = "N/A";

// Observer hints of the viewer: a record whose first field is its code.
enum : std::int32_t { kHintCurrentPicture = 11 };
struct CurrentPictureHint {
    std::int32_t code = kHintCurrentPicture;
    const char* entry = nullptr; // the current picture's path; valid during the notification
};

// The folder watcher's switches; their defaults are the options "ViewerSyncShowNewImmed",
// "ViewerSyncIgnoreOpen" and "ViewerSyncSort".
struct SyncSwitches {
    int showNewImmediately = 1;
    int ignoreOpenFiles = 1;
    int sortByName = 1;
};

// The distance that one idle step of held-key scrolling moves, from the view's client size,
// the running average of the time between steps and the Shift and Ctrl keys.
SIZE HeldKeyScrollStep(int width, int height, int intervalMs, bool shift, bool ctrl);

// Zoom modes.
enum : int {
    kZoomActualSize = 0,
    kZoomFitWidth = 1,
    kZoomFitHeight = 2,
    kZoomFitPicture = 3,
    kZoomLock = 4,
};

// Play directions of GetNextIndex.
enum : int {
    kPlayForward = 0,
    kPlayBackward = 1,
    kPlayRandomForward = 2,
    kPlayRandomBackward = 3,
};

// The open request of message 1034: the pictures, the index of the one shown first, how they
// join the list (0 replace, 1 append, 2 insert before the current picture, 3 after it), and
// the flags.
struct ViewerOpenRequest {
    enum : int { kViewAll = 1, kFromMailbox = 2, kForEditor = 4 };
    std::vector<std::string> paths;
    int current = 0;
    int add = 0;
    int flags = 0;
};

// The message of a picture that cannot be opened, and its caption.
inline constexpr char kPictureMissingText[] =
    "圖像已不在指定的位置，或其路徑已經無效。\n若圖像存在於可卸除式媒體中，請重新插入該媒體。"
    "若路徑已被變更，請確認其是否還是一個有效的路徑。";
inline constexpr char kErrorCaption[] = "錯誤";
// The message of a file that is there but cannot be read as a picture (%s: the file); the
// decoder family's text of why follows on a line of its own when there is one.
inline constexpr char kPictureUnreadableText[] = "無法將 %s 讀取為圖像。";
// The question asked before an edited picture is left, and its caption.
inline constexpr char kSaveChangesText[] = "需要儲存您對這幅圖像所做的修改嗎?";
inline constexpr char kSaveChangesCaption[] = "儲存改變結果";

// The zoom that a fitting mode gives a w x h page in a W x H area, from the view's zoom c
// before: fit width, fit height or fit picture, limited to 1 % .. 10000 %, enlarging only
// with autoZoom and shrinking only with autoShrink.
double FittingZoom(int mode, int w, int h, int W, int H, double c, bool autoShrink, bool autoZoom);


// The child window that fills the viewer's picture area and holds its image view; it paints
// the area around the picture (the chosen colour, the thumbnail scheme's background or the
// tiled background picture), passes size changes, clicks and dropped files to the viewer, and
// sends the viewer's frame (its top-level window) WM_COMMAND and WM_CONTEXTMENU.
class CImageViewWnd : public QWidget, public MessageHandler {
public:
    CImageViewWnd(QWidget* parent, ViewerPictures* viewer);
    ~CImageViewWnd() override;
    VImageView* GetImageView() const { return imageView_.get(); }
    void EnableErase(bool on) { eraseEnabled_ = on; }
    bool IsEraseEnabled() const { return eraseEnabled_; }

    // The option areas it paints from; each keeps its own reference.
    void SetViewerOptions(const LockedSharedPtr<CViewerOptions>& options);
    void SetThumbnailOptions(const LockedSharedPtr<CThumbnailOptions>& options);
    void SetDisplayOptions(const LockedSharedPtr<CDisplayOptions>& options);
    // The colour around the picture: "ViewerBackgroundColour" with style 1, else colour 0 of
    // the current thumbnail colour scheme.
    COLORREF GetBackgroundColour() const;

    LRESULT WindowProc(Message& message) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SendToFrame(UINT message, WPARAM wParam, LPARAM lParam);
    void RightButtonUp(bool leftHeld, const QPoint& screenPoint);

    ViewerPictures* viewer_;
    std::unique_ptr<VImageView> imageView_;
    bool eraseEnabled_ = true;
    LockedSharedPtr<CViewerOptions> viewerOptions_;
    LockedSharedPtr<CThumbnailOptions> thumbnailOptions_;
    LockedSharedPtr<CDisplayOptions> displayOptions_;
};

// What the picture area asks of the frame window that holds it: the title and status texts, its
// observers, its panes, and the window itself (full screen, placement, size). The defaults do
// nothing, so the picture area also works without a frame (tests).
class ViewerHost {
public:
    virtual ~ViewerHost() = default;
    // The current picture changed or finished loading: title, status texts, observers (hint 11).
    virtual void OnCurrentChanged() {}
    virtual void UpdateTitle() {}
    virtual void RefreshStatusTexts() {}
    // Whether a docking pane (by its control id) is visible.
    virtual bool IsPaneVisible(UINT paneId) const { return false; }
    // Connects the catalogue once the first picture is shown; false when it cannot be reached.
    virtual bool ConnectCatalogue() { return true; }
    // Full screen is a frame without caption.
    virtual bool IsFullScreen() const { return false; }
    virtual void SetFullScreen(bool on) {}
    virtual bool IsMaximized() const { return false; }
    virtual bool IsMinimized() const { return false; }
    // Shows, restores or maximises the frame (SW_SHOW, SW_RESTORE, ...).
    virtual void ShowFrame(int showCmd) {}
    // Applies the saved "ViewerWndPos" placement and answers the show command it implies
    // (SW_SHOW when nothing is stored).
    virtual int RestorePlacement() { return SW_SHOW; }
    // Writes the frame's placement as "ViewerWndPos".
    virtual void SavePlacement() {}
    virtual void SetAlwaysOnTop(bool on) {}
    // The area the picture may take. whole: as if the frame grew to the screen's work area.
    // False leaves it to the image window's client size.
    virtual bool GetAvailableArea(bool whole, SIZE* area) const { return false; }
    // Sizes and places the frame around the zoomed picture.
    virtual void SizeWindowToPicture() {}
    // The frame's colour manager, when enabled, takes the shown picture's profile.
    virtual void ApplyColorProfile(Image* picture) {}
    // A paint of the picture: the frame's colour manager sets the context up (on when colour
    // management is on for the viewer); true when the pixels are to be converted.
    virtual bool PrepareColourMatch(icm::IcmContext* dc) { return false; }
    // The colour profile file that a save of the picture embeds: the colour manager's input
    // profile, or with colour management off the picture's own embedded one; "" without a
    // colour manager or a profile.
    virtual std::string GetSaveColourProfile(Image* picture) { return {}; }
    // A save wrote the file (with the profile of the request): the colour manager no longer
    // takes it for a picture without a profile.
    virtual void OnColourProfileSaved(const std::string& savedPath, const std::string& profile) {}
    // A decoder's own view shows the current entry in place of the image view.
    virtual bool IsPlugInViewActive() const { return false; }
    // The editing mode's own display set-up for a new current picture.
    virtual void SetUpEditingDisplay() {}
    // The entry's catalogue thumbnail, shown scaled while the picture loads; false when the
    // catalogue has none.
    virtual bool GetCatalogueThumbnail(const std::string& path, Dib* thumbnail) { return false; }

    // ---- The picture list and its moves ----
    // Whether the mouse cursor lies over the command's button of the main tool bar, and
    // putting it on the button's centre.
    virtual bool IsCursorOverButton(UINT id) const { return false; }
    virtual void MoveCursorToButton(UINT id) {}
    // The editing mode is entered (an open request asked for it).
    virtual void EnterEditMode() {}
    // The page strip follows the current picture, or selects one of its pages.
    virtual void UpdatePageStrip() {}
    virtual void SelectStripPage(int page) {}
    virtual bool HasCaption() const { return !IsFullScreen(); }
    // The status bar's progress pane goes back to 0; an edit's progress begins.
    virtual void ResetProgress() {}
    virtual void BeginEditProgress() {}
    // The edit history of the current picture: its top picture (null while it is empty), its
    // emptying, and the saving of the edited picture (true when saved).
    virtual Dib* GetEditedPicture() { return nullptr; }
    virtual void ClearEditHistory() {}
    virtual bool SaveEditedPicture() { return false; }
    // ---- Load completion, folder notices and idle work ----
    // Hands hint (a record whose first field is its int32 code) to the frame's observers.
    virtual void NotifyObservers(void* hint) {}
    // The status bar's progress pane is switched off.
    virtual void HideLoadProgress() {}
    // The histogram pane shows the current page of image.
    virtual void ShowHistogramOf(Image* image) {}
    // The magnifier takes image (null: none) at its current page and is repainted.
    virtual void RefreshMagnifier(Image* image) {}
    // Timers of the frame by id (kAutoPlayTimer, kCaptionTimer, kNavigatorTimer).
    virtual void SetViewerTimer(UINT id, UINT elapseMs) {}
    virtual void KillViewerTimer(UINT id) {}
    // The auto-play flip that waited for the read-ahead picture runs now.
    virtual void FlipNow() {}
    // The caption and date panes are built for the current picture (the caption timer).
    virtual void ShowCaptionAndDate() {}
    // The auto-play options dialog on the viewer's options; true when it was confirmed.
    virtual bool RunAutoPlayDialog() { return false; }
    // The page strip's worker pauses while the viewer is hidden, and follows the strip's scrolling.
    virtual void StopPageStripWorker() {}
    virtual void UpdatePageStripFirstVisible() {}
    // The picture tiled around the shown one when the background style is 2; null otherwise.
    virtual Image* GetBackgroundImage() { return nullptr; }
    // A double click on the picture area (Shift reported as not held).
    virtual void OnImageDoubleClick(bool shift) {}
    // Files dropped on the picture area, as local paths.
    virtual void OnDropFiles(const std::vector<std::string>& paths) {}
    // ---- The image view's pointer ----
    // The frame's own reaction to pointer moves over the picture (key flags, client point).
    virtual void OnMouseMoveView(DWORD keys, int x, int y) {}
    // A status pane's text (the pixel information goes to the caption pane).
    virtual void SetStatusPaneText(int pane, const std::string& text) {}
    // The load-time pane shows the decode's progress (hundredths of a percent) while the
    // status bar is visible; false when there is no status bar to show it.
    virtual bool ShowLoadProgressBar(int progress) { return false; }
    // Drags the shown entry out (copy and move); false when no drag could start.
    virtual bool StartEntryDrag() { return false; }
    // ---- Panes, the plug-in view and the text overlays ----
    // A decoder's own view takes the entry, opened as image (true); otherwise an active one is
    // closed and the image view shows pictures again (false).
    virtual bool ShowInPlugInView(const std::string& path, Image* image) { return false; }
    // The navigator shows the view's zoom (a percentage), and its picture anew.
    virtual void ShowNavigatorZoom(int percent) {}
    virtual void RefreshNavigator() {}
    // The header and footer texts are expanded for the current picture and drawn.
    virtual void ApplyTextOverlays() {}
    // ---- The files: saving, the file commands and the clipboard ----
    // The owning browser stops watching its folders while a save writes (pause), and watches
    // them again afterwards.
    virtual void PauseBrowserWatch(bool pause) {}
    // The owning browser learns of a saved file (newFile: under a new name, else rewritten), a
    // deleted one, a renamed one and the files that a copy or move made from the sources.
    virtual void OnFileSaved(const std::string& path, bool newFile) {}
    virtual void OnFileDeleted(const std::string& path) {}
    virtual void OnFileRenamed(const std::string& from, const std::string& to) {}
    virtual void OnFilesCopied(const std::vector<std::string>& sources, const std::vector<std::string>& created,
                               bool moved) {}
    // The file commands' work on disk, once the viewer has asked what it asks (owner: the
    // window of any further question and of the failure told). A host with a catalogue runs
    // them as the browser's file operations, so that the picture's rating, categories,
    // keywords and caption follow its file, and tells why a rename failed; these defaults
    // change only the disk and leave the reason in the last error. Delete and rename answer
    // whether they were done; the copy or move into the folder answers a file operation code
    // (FILEOP_DONE) and its new file's path.
    virtual bool DeletePictureFile(HWND owner, const std::string& path, bool forGood);
    virtual bool RenamePictureFile(HWND owner, const std::string& path, const std::string& newName);
    virtual int TransferPictureFile(HWND owner, const std::string& path, const std::string& folder, bool move,
                                    std::string* created);
    // The folder a copy or move of the file goes to, asked with the browser's copy-and-move
    // dialog: 1 with the folder chosen, 0 when cancelled; -1 when the host has no such dialog
    // (the picture area asks with a plain folder chooser then).
    virtual int ChooseTransferFolder(bool move, const std::string& path, std::string* folder) { return -1; }
    // The viewer closes (a delete, copy or move with "ViewerExitAfterDelete").
    virtual void ExitViewer() {}
    // A batch tool's wizard (by the browser's command id: 2044 rotate) over the picture; the
    // owning browser hears of the files it wrote.
    virtual void RunBatchTool(UINT command, const std::string& path) {}
    // In the editing mode a save ends the editing of the saved picture: the view tabs drop
    // their pictures and the editing manager starts again.
    virtual void ResetEditing() {}
};

class ViewerPictures {
public:
    // frame: the viewer's frame window (the image window is its child; finished loads are sent
    // to frameHandle as WM_VIEWER_LOAD_COMPLETE).
    ViewerPictures(PlugInManager& manager, COptions* options, QWidget* frame, HWND frameHandle);
    ViewerPictures(const ViewerPictures&) = delete;
    ViewerPictures& operator=(const ViewerPictures&) = delete;
    virtual ~ViewerPictures();

    CImageViewWnd* GetImageWindow() const { return imageViewWnd_; }
    COptions* GetOptions() const { return options_; }
    VImageView* GetImageView() const { return imageView_; }

    // ---- The list and the slots ----
    const std::vector<std::string>& GetPictures() const { return pictures_; }
    int GetCount() const { return static_cast<int>(pictures_.size()); }
    int GetCurrentIndex() const { return currentIndex_; }
    int GetCacheBehindIndex() const { return cacheBehindIndex_; }
    int GetReadAheadIndex() const { return readAheadIndex_; }
    Image* GetCurrentImage() const { return currentImage_; }
    Image* GetCacheBehindImage() const { return cacheBehindImage_; }
    Image* GetReadAheadImage() const { return readAheadImage_; }
    // The current picture's path, "" without one.
    std::string GetCurrentPath() const;
    int GetZoomMode() const { return zoomMode_; }
    int GetPlayDirection() const { return playDirection_; }
    // Whether the caption and date have been asked for once (the catalogue is reached): from
    // then on every status refresh builds them for the picture it shows.
    bool CaptionTimerStarted() const { return captionTimerStarted_; }
    void SetEditMode(bool on) { editMode_ = on; }
    bool IsEditMode() const { return editMode_; }

    void ReleaseCurrentImage();
    void ReleaseCacheBehindImage();
    void ReleaseReadAheadImage();
    void SetReadAheadImage(int index, Image* image);
    void SetCacheBehindImage(int index, Image* image);
    int GetNextIndex(int direction, bool wrap);
    int BuildRandomOrder();
    const std::vector<int>& GetRandomOrder() const { return randomOrder_; }
    int StartReadAheadDecode(int value);
    void CloseAllPictures();
    // Decodes the current picture again; 0 when the save question was cancelled or there is
    // no current picture.
    int ReloadPicture(bool refit, bool keepZoom);
    // Makes sure the page holds its full-size pixels (at 16 bits a channel with fullDepth; of
    // the page's own depth with matchDepth); 1 when it does.
    int PreparePage(Image* image, int page, bool matchDepth, bool fullDepth);
    // The pixels of the current picture (the edited one while edits exist); null without one.
    // The Dib stays the picture's unless it was made here to share the page's bitmap: the
    // caller deletes that one (DeleteDib) when *owned is set.
    Dib* GetCurrentDib(bool* owned);
    // The current page's own pixels at full depth, whatever the edits; owned as above.
    Dib* GetUneditedDib(bool* owned);
    // The pixels of the selection, or of the whole page without one; *owned says whether the
    // caller deletes the Dib.
    Dib* GetSelectionDib(bool* owned);

    // ---- Filling the list and moving ----
    int OpenPaths(const ViewerOpenRequest& request);
    // The browser's hand-over: full paths that join (or replace) the list.
    int OpenEntries(const std::vector<std::string>& entries, int startIndex, bool forEditing, bool replace);
    int ShowPicture(int index, bool reload);
    int PrepareReadAhead();
    void RemoveCurrentPicture(bool clearWhenEmpty);
    // Drops the read-ahead and current pictures whose files are gone (after a file operation).
    void DropMissingPictures();
    // Asked before an edited picture is left; 1 when the viewer may go on. *cancelled (when
    // given) becomes 1 when the user cancelled.
    int ConfirmSaveChanges(int* cancelled);
    // Another page of the current picture.
    void GoToPage(int page);

    // While busy (saving) or locked by an editing tool, next and previous do nothing.
    void SetBusy(bool on) { busy_ = on; }
    bool IsBusy() const { return busy_; }
    void SetNavigationLocked(bool on) { navigationLocked_ = on; }
    bool IsNavigationLocked() const { return navigationLocked_; }
    PlugInManager& GetManager() const { return manager_; }
    // The unedited current picture comes back into the image view (its page prepared when
    // incomplete), with the histogram and navigator following it.
    void ShowCurrentUnedited();
    // The picture's view goes to its top-left corner (before a turn).
    void ScrollToTopLeft();
    // After an edit step outside the editing mode: the view's zoom again, and the window fitted
    // to the picture with "ViewerAutoSizeWindow" unless maximised.
    void RefitAfterEdit();
    void SetSkipSavePrompt(bool on) { skipSavePrompt_ = on; }
    bool SkipsSavePrompt() const { return skipSavePrompt_; }
    void SetShowsEditedPicture(bool on) { showsEditedPicture_ = on; }
    bool ShowsEditedPicture() const { return showsEditedPicture_; }
    void SetAutoPlayRunning(bool on) { autoPlayRunning_ = on; }
    bool IsOpenForEditing() const { return openForEditing_; }
    // Set while the first picture of an entry hand-over is shown: the page strip stays hidden.
    bool HidesPageView() const { return hidePageView_; }
    // The picture area's commands. Each concern adds its handlers and update handlers to
    // Commands(); RunCommand and IsCommandEnabled ask it before the navigation and fitting
    // commands of the enum above, and the frame routes every viewer command through them.
    CommandMap& Commands() { return commands_; }
    // Whether RunCommand knows the id.
    bool HandlesCommand(UINT id) const;
    // Runs a command; false when it is not one of them.
    bool RunCommand(UINT id);
    // An id with a handler but no update handler is enabled; an unknown id is not.
    bool IsCommandEnabled(UINT id) const;

    // ---- Display and zoom ----
    // 1 when the picture was shown, 0 without a current picture.
    int DisplayCurrentPicture();
    // The display of an entry that a decoder's own view shows; 1.
    int DisplayPlugInViewPicture();
    void ApplyZoomMode();
    // The image window's size changed: the fitting mode is applied again (1) or nothing (0).
    int RefitOnViewSize();
    // The area the picture may take: the frame's answer, else the image window's client size.
    SIZE GetAvailableArea(bool whole = false) const;
    // The one road of a new zoom factor to the view; refit lets the frame follow the picture.
    void SetZoom(double zoom, bool refit);
    // Zoom in (up) or out one level of the zoom table; nothing without a current picture.
    void ZoomStep(bool up);
    // Zooms in one level keeping the picture point under the client point at the centre of
    // the view.
    void ZoomInAtPoint(POINT client);
    // The free zoom commands and the locks. Actual size and zoom lock end a zoom the user
    // chose; the steps, the rectangle and the click start one, which the next pictures keep.
    void ActualSize();
    void ZoomLock();
    bool IsZoomChangedByUser() const { return zoomChangedByUser_; }
    // Zooms so that the selection fills the available area (at most 10000 %) and centres it.
    void ZoomToSelection();
    // The next rectangle dragged over the picture is zoomed to when the button goes up.
    void BeginZoomToRectangle();
    void EndZoomToRectangle();
    bool IsZoomingToRectangle() const { return zoomToSelectionMode_; }
    void TogglePanLock();
    // 0 scroll, 1 selection, 2 zoom tool; stored as "ViewTool".
    void SetViewTool(int tool);
    // "ViewingResampleLevel" 0 -> 2 -> 1 -> 0, given to the view as its layout mode.
    void CycleResampleLevel();
    void ClearSelection();
    // The centre of the view in picture coordinates.
    POINT GetViewCentre() const;
    // ---- Pointer, wheel and keys ----
    // A pointer move over the picture (key flags MK_..., client point of the view): pixel
    // information while Shift is held, the pan memory while the scroll tool drags.
    void OnViewMouseMove(DWORD keys, int x, int y);
    // Status pane 7 tells the pixel under the pointer, or the size of the dragged rectangle or
    // of the selection.
    void ShowPixelInfo(int x, int y);
    // The wheel (delta in eighths of a degree, 120 a notch): with Ctrl zoom, with Shift the
    // pages, alone the pictures. False when it did nothing.
    bool OnMouseWheel(int delta, bool ctrl, bool shift);
    // Shift, Ctrl and P going down or up (the arrows are the held-key scrolling's).
    void OnModifierKey(int key, bool down);
    // While P is held the status bar names the full path.
    bool IsFullPathKeyDown() const { return fullPathKey_; }
    // The load pane: the decode's progress while the current page decodes, else the status
    // texts again (unless Shift shows the pixel information).
    void ShowLoadProgress();
    // The status panes' texts for the current picture; date and caption are the frame's.
    StatusTexts BuildStatusTexts() const;
    // The picture the status bar describes: the edited one while it is shown, else the file's.
    Image* DescribedPicture() const;
    // The current picture decoded to nothing (not a load that was stopped).
    bool CurrentPictureFailed() const;
    // Whether the image view's decode thread holds the picture's decode state now (its
    // renderer, last result, progress and decode time): while it does, the picture's page
    // records are all that may be read of it, and its progress through the view.
    bool DecodeHeldByView(const Image* image) const;
    // The picture is still being decoded: on the view's thread, or its decode started here
    // (idle time) and not yet taken into the page.
    bool StillDecoding(Image* image) const;
    // Its current page is not complete: still being decoded, or not decoded at all.
    bool PageIncomplete(Image* image) const;
    // Auto-play waits while paused.
    bool IsAutoPlayPaused() const { return autoPlayPaused_; }
    // WM_SIZE of the frame (SIZE_RESTORED, SIZE_MINIMIZED or SIZE_MAXIMIZED).
    void OnFrameSize(UINT type);
    bool IsCommandChecked(UINT id) const;
    // Pan lock: the view centre in picture coordinates is remembered before a picture is
    // left, and the same point of the next picture comes to the centre.
    void RememberPanCentre();
    void RecentreOnPanMemory();
    // Window-state flags shared with the frame: the frame was sized to the picture; the size
    // came from the system (maximise, restore, display change); the saved placement was
    // applied once; full screen is to be entered again once the frame is restored.
    bool IsAutoSized() const { return autoSized_; }
    void SetAutoSized(bool on) { autoSized_ = on; }
    bool IsSysSized() const { return sysSized_; }
    void SetSysSized(bool on) { sysSized_ = on; }
    bool IsPlacementRestored() const { return placementRestored_; }
    void SetPlacementRestored(bool on) { placementRestored_ = on; }
    bool IsFullScreenRefitPending() const { return fullScreenRefitPending_; }
    void SetFullScreenRefitPending(bool on) { fullScreenRefitPending_ = on; }
    void SetUpdateOnDisplay(bool on) { updateOnDisplay_ = on; }
    void SetOpenForEditing(bool on) { openForEditing_ = on; }

    // The message of the picture whose open failed last: the missing-picture text for a path
    // that names no file, else the file named and why it cannot be read as a picture.
    std::string OpenFailureText(const std::string& path) const;

    // ---- Notices and idle time ----
    // The shown picture's load ended; one that decoded to nothing is reported as a picture
    // that cannot be read.
    void OnLoadComplete();
    void OnFolderEntries(const std::vector<std::string>* entries);
    // True while more idle time is wanted.
    bool OnIdle(bool visible);
    void ReadAheadIdleStep();
    // A held arrow key (or keypad 8, 2, 4, 6) scrolls the picture from idle time until released.
    void SetScrollKey(int dx, int dy, bool held);
    bool IsScrolling() const { return scrollUp_ || scrollDown_ || scrollLeft_ || scrollRight_; }
    void ClearScrollKeys();
    // The millisecond clock the held-key scroll steps by (the steady clock unless set; tests
    // drive their own).
    void SetScrollClock(std::function<std::int64_t()> clock) { scrollClock_ = std::move(clock); }
    // Auto-play as the notices see it: its timer, and the flip that waits for the read-ahead
    // picture.
    bool IsAutoPlayRunning() const { return autoPlayRunning_; }
    void StartAutoPlay();
    void StopAutoPlay();
    // A tick of one of the frame's timers (kAutoPlayTimer flips now, kCaptionTimer rebuilds
    // the date and caption now); other ids are ignored.
    void OnTimer(UINT id);
    // The flip to the next page or picture in the play order.
    void FlipAutoPlay();
    // Space and Backspace: one step in the play order (or against it) whether or not
    // auto-play runs; a running auto-play waits a full delay again.
    void AutoPlayStep(bool forward);
    // Whether auto-play can start: more than one picture, or a playable current picture.
    bool CanAutoPlay() const;
    // Moving pictures and pictures of several pages.
    static bool IsPlayablePicture(Image* image);
    bool IsFlipPending() const { return flipPending_; }
    void SetFlipPending(bool on) { flipPending_ = on; }
    void SetMagnifierRefreshPending() { magnifierRefreshPending_ = true; }
    SyncSwitches& GetSyncSwitches() { return syncSwitches_; }

    // ---- Audio annotation: a picture's voice note, kept in the picture or beside it as a
    // ".wav" of the same name, extracted into the viewer's scratch wave file and played there.
    // Mode 1 plays the current picture's note (stopping any other), 0 stops, -1 stops when the
    // current picture's note is the one playing and plays it otherwise. 1 when it played or
    // only had to stop, 0 when there was nothing to play or it could not be played.
    int PlayAnnotation(int mode);
    // Auto-play's part when a picture is shown or auto-play starts: with "ViewerSSPlayAudio" set,
    // the playing note stops and the current picture's plays when it has one.
    void PlayAnnotationOnAutoPlay();
    // Whether the current picture has a note (embedded in it, or its companion ".wav").
    bool HasAnnotation() const;
    AudioNotePlayer& GetAudioPlayer() const { return *audioPlayer_; }
    // The scratch wave file: made at construction, exclusively, in the user's private runtime
    // folder; "" when it could not be made.
    const std::string& GetAudioTempPath() const { return audioTempPath_; }

    // ---- The files (ViewerSaving.cpp, ViewerFileCommands.cpp, ViewerClipboard.cpp) ----
    // Save As of the current picture, or of its edited result (the selection of it when there
    // is one); 1 when saved.
    int SavePictureAs();
    // Copies the current page (the selection of it) to the clipboard with its file; 1 when done.
    int CopyPictureToClipboard();
    // Cut: the current file goes on the clipboard as a cut and leaves the list.
    bool CutFile();
    // Paste: the clipboard's files, or its picture saved as a new file, join the list before
    // the current picture; the number of paths opened.
    int PasteFiles();
    // Delete of the current file: to the trash, or for good with permanent (Shift) or when
    // "UseRecycleBin" is 0; true when it is gone.
    bool DeleteCurrentFile(bool permanent);
    // Rename of the current file to a plain name typed by the user; true when renamed.
    bool RenameCurrentFile();
    // Copy or move of the current file into a folder the user chooses; true when done.
    bool CopyOrMoveCurrentFile(bool move);
    // Open: the chosen pictures join the list after the current one; the number opened.
    int OpenFilesDialog();
    // The drag of the current file out of the view (copy or move); true when a drag ran.
    bool DragCurrentPicture();
    // The folder into which a pasted clipboard picture is saved (shared by every viewer).
    static std::string& PasteFolder();
    // Set while the view drags its picture out: a drop on the viewer itself is ignored.
    bool IsDraggingOut() const { return draggingOut_; }

    // The frame that holds the picture area; null gives the do-nothing host.
    void SetHost(ViewerHost* host) { host_ = host ? host : &noHost_; }
    ViewerHost& Host() const { return *host_; }

protected:
    // Opens the entry's picture; null when no decoder can open it. Flag 0 (a reload or a
    // retry) and the current picture's flag 2 open it at once and keep it open for its first
    // decode; kOpenReadAhead only makes it, to be opened when its decode starts in idle time.
    enum : int { kOpenReadAhead = 0x100 };
    virtual Image* OpenPicture(const std::string& path, int flag);
    // A new, unopened picture of the file (tests count what it reads).
    virtual Image* NewImage(const std::string& path);
    // Shows the message of a picture that cannot be opened.
    virtual void ShowOpenFailure(const std::string& path);
    // Runs the zoom-to dialog on the choice; IDOK when it was confirmed.
    virtual int RunZoomToDialog(ZoomToChoice* choice);
    // The Yes/No/Cancel question before edits are left: IDYES, IDNO or IDCANCEL.
    virtual int AskSaveChanges();
    // The Yes/No question before the annotation is deleted: IDYES or IDNO.
    virtual int AskDeleteAnnotation();
    // ---- The files' dialogs and outside parts, which tests answer ----
    // The Save As flow on the request; 1 when saved (the path in the request).
    virtual int RunSaveAs(SaveAsRequest& request);
    // The Yes/No/Cancel question before an edited picture is deleted.
    virtual int AskDiscardEdits();
    // The rename dialog on *name; true on OK with the typed name.
    virtual bool AskNewName(std::string* name);
    // The folder chooser of a copy (move false) or move; true on OK with the folder.
    virtual bool ChooseTargetFolder(bool move, std::string* folder);
    // The dialog that saves the clipboard's picture, proposing folder/name; 1 with the path.
    virtual int SaveClipboardPicture(const std::string& folder, const std::string& name, std::string* saved);
    // The Open Image dialog; the chosen paths (empty when cancelled).
    virtual std::vector<std::string> RunOpenDialog(const std::string& folder);
    // Runs the drag of data with the allowed actions; the action the drop took.
    virtual Qt::DropAction RunDrag(QMimeData* data, Qt::DropActions allowed);
    // A message of the file commands, a Yes/No question of theirs, and the warning about a
    // new name that is not a plain file name.
    virtual void ShowFileMessage(const std::string& text);
    virtual int AskFileQuestion(const std::string& text, const std::string& caption);
    virtual void WarnInvalidName(const std::string& name);

private:
    void RememberFailure(Image& image, int result);
    void MoveCurrentBehind();
    // Next and previous: a window sized to the new picture may move the tool bar away from
    // the cursor that clicked its button; the cursor follows the button.
    void StepKeepingCursorOnButton(UINT id, int index);
    void DropRandomOrder();
    bool IsMediaEntry(int index) const;
    int StepOverMedia(int from, int step) const;
    bool PageCommandAllowed(int* page, int* count) const;
    int PageForCommand(UINT id) const;
    void AfterDisplay();
    void RemoveEntry(int index);
    void InitNotices();
    void PruneGoneFiles();
    // Sorts the list by file name; answers the new index of the entry at keep.
    int SortPicturesByName(int keep);
    void HeldKeyScroll();
    void ListFolderOf(const std::string& path, std::vector<std::string>* out);
    bool Decodable(const std::string& path) const;
    void ReadOptions();
    bool RunDisplayCommand(UINT id);
    bool IsDisplayCommandEnabled(UINT id) const;
    void RunFitCommand(int mode);
    void RunZoomTo();
    void ToggleFullScreen();
    // The free zoom, the locks, the tools, the selection and auto-play's pause.
    void InitZoomCommands();
    void InitPauseCommands();
    void InitAutoPlayCommands();
    void ArmFlipTimer();
    bool PlugInViewActive() const { return Host().IsPlugInViewActive(); }
    void ShowPlaceholder();
    void FollowFrameOptions(bool fullScreen, bool alwaysOnTop);
    // Audio annotation.
    void InitAudioCommands();
    void SetAudioTempPath();
    bool HasEmbeddedAudio() const;
    bool ExtractAnnotation(const std::string& target);
    bool DeleteAnnotation();
    void RunDeleteAnnotation();
    void RunAudioEditor();
    // The files' commands.
    void InitFileCommands();
    void InitFileListCommands();
    void InitClipboardCommands();
    bool CurrentFileExists() const;
    bool AfterSave(const std::string& source, const std::string& saved);

    ViewerHost noHost_;
    ViewerHost* host_ = &noHost_;
    CommandMap commands_;
    PlugInManager& manager_;
    COptions* options_;
    QWidget* frame_;
    HWND frameHandle_;
    CImageViewWnd* imageViewWnd_ = nullptr;
    VImageView* imageView_ = nullptr;

    std::vector<std::string> pictures_;
    Image* currentImage_ = nullptr;
    Image* cacheBehindImage_ = nullptr;
    Image* readAheadImage_ = nullptr;
    int currentIndex_ = 0;
    int cacheBehindIndex_ = -1;
    int readAheadIndex_ = -1;
    std::vector<int> randomOrder_;
    std::vector<int> randomPosition_;
    int readAheadQuanta_ = 1;
    // Why the last picture could not be opened or decoded: the loaded image's result and its
    // family's text.
    int failureResult_ = 0;
    std::string failureReason_;
    int playDirection_ = 0;
    int zoomMode_ = kZoomFitPicture;
    bool zoomChangedByUser_ = false;
    bool zoomToSelectionMode_ = false;
    bool fullPathKey_ = false;
    bool autoPlayPaused_ = false;
    bool editMode_ = false;
    bool inDisplay_ = false;

    struct PanMemory {
        bool set = false;
        POINT centre{0, 0}; // picture coordinates at the page's display size
        SIZE size{0, 0};
    };
    PanMemory panMemory_;
    bool autoSized_ = false;
    bool sysSized_ = false;
    bool placementRestored_ = false;
    bool fullScreenRefitPending_ = false;
    bool openForEditing_ = false;
    bool showsEditedPicture_ = false;
    bool updateOnDisplay_ = true;
    bool busy_ = false;
    bool navigationLocked_ = false;
    bool skipSavePrompt_ = false;
    bool autoPlayRunning_ = false;
    bool flipPending_ = false;
    bool hidePageView_ = false;
    // Load completion, folder notices and idle work.
    SyncSwitches syncSwitches_;
    bool captionTimerStarted_ = false;
    bool magnifierRefreshPending_ = false;
    bool scrollUp_ = false;
    bool scrollDown_ = false;
    bool scrollLeft_ = false;
    bool scrollRight_ = false;
    std::int64_t scrollLastTick_ = 0;
    int scrollInterval_ = 0;
    std::function<std::int64_t()> scrollClock_; // empty: the steady clock
    std::unique_ptr<QObject> heldKeys_;
    // Audio annotation.
    std::unique_ptr<AudioNotePlayer> audioPlayer_;
    std::string audioTempPath_;
    bool draggingOut_ = false;
};
