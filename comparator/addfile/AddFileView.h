#pragma once
// CAddFileView: the list of picture files inside the add-file pane (the comparator's compare
// list, the photo editor's image browser). Each item is one file-system object named by an item
// id list, with a record that caches the file's size, attributes, type name and modified time, a
// caption from catalogue metadata, a tag bit and an optional replacement file (an edited copy).
// Thumbnails come from the loader (CThumbLoader) and are kept in the list's own cache.
//
// Files: an item is modified while its current file differs from the one it was added with.
// The list owns a current file only when it lies in the list's work folder (the copies the photo
// editor makes there): such a file is deleted with its item; a file anywhere else is never
// deleted by the list.
//
// Threads: the user-interface thread.

#include "comparator/addfile/SmallImageWindow.h"
#include "comparator/addfile/ThumbCache.h"
#include "comparator/addfile/ThumbListView.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/shell/ItemIdList.h"

#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

class CDataManagerContext;
class CDropSource;
class CImageViewFrame;
class CThumbLoader;
class OpenImageDialog;
class PlugInManager;
class QMenu;
class QMimeData;

// Item flags.
enum : WORD {
    kAddFileIsFile = 0x001,
    kAddFileIsFolder = 0x002,
    kAddFileIsShortcut = 0x004,
    kAddFileSizeRead = 0x010,
    kAddFileTypeRead = 0x020,
    kAddFileTimeRead = 0x040,
    kAddFileAttributesRead = 0x080,
    kAddFileTagged = 0x200,
    kAddFileCaptionComputed = 0x400,
};

// Item attribute bits.
enum : WORD {
    kAddFileReadOnly = 0x1,
    kAddFileHidden = 0x2,
    kAddFileSystem = 0x4,
    kAddFileArchive = 0x8,
};

struct AddFileItem {
    AddFileItem() = default;
    AddFileItem(const AddFileItem&) = delete;
    AddFileItem& operator=(const AddFileItem&) = delete;
    ~AddFileItem() { shell::FreeItemIdList(idList); }

    LPITEMIDLIST idList = nullptr;
    WORD flags = 0;
    WORD attributes = 0;
    DWORD size = 0;
    std::int64_t modifiedTime = 0; // seconds since 1970
    std::string currentPath;
    std::string sourcePath;
    std::string typeName;
    std::string caption;

    bool IsModified() const { return currentPath != sourcePath; }
};

// Messages the list sends its parent (the pane relays them to its owner).
enum : UINT {
    WM_ADDFILE_CONFIRM = WM_USER + 405,
    WM_ADDFILE_REMOVED = WM_USER + 406,
    WM_ADDFILE_SENDTOVIEW = WM_USER + 407,
};

// Messages the list sends the main window of its host (the photo editor's editor window).
enum : UINT {
    WM_ADDFILE_OPENFILE = 32909,     // lParam the path; wParam 1 when it is a modified item's copy
    WM_ADDFILE_SOURCEFORMAT = 32921, // wParam the source's format code, lParam its path
    WM_ADDFILE_PRINTALL = 33071,
    WM_ADDFILE_OPENNEW = 33073,      // wParam the path, lParam 1 when the item is modified
};

// Context-menu commands of the list (menu 23023).
enum : UINT {
    ID_ADDFILE_RESTORE = 23034,
    ID_ADDFILE_UNTAG = 23036,
    ID_ADDFILE_TAG = 23037,
    ID_ADDFILE_PRINTALL = 23039,
    ID_ADDFILE_OPENNEW = 23042,
    ID_ADDFILE_CLEAR = 23043,
    ID_ADDFILE_SAVEAS = 23054,
    ID_ADDFILE_ADD = 23065,
    ID_ADDFILE_SMALLVIEW = 23066,
    ID_ADDFILE_REMOVE = 23067,
    ID_ADDFILE_SELECTALL = 23068,
    ID_ADDFILE_PROPERTIES = 23076,
    ID_ADDFILE_SENDTOVIEW = 23083,
    ID_ADDFILE_DELETE = 23086,
};

// Where the main program keeps the list's "LastDirectory".
inline constexpr char kAddFileSettingsKey[] = "Software\\Qor Systems\\Lumvex\\70\\AddFile";

// The pane's settings for its list.
struct AddFileListSettings {
    int thumbWidth = 75;
    int thumbHeight = 75;
    int spacing = 10;
    int listMode = 0; // 0 compare list with tags, 1 plain file list
    int singleSelection = 0;
    int contextMenuDisabled = 0;
    int tagBoxesHidden = 0;
};

class CAddFileView : public CThumbListView {
public:
    // Column ids of the report mode.
    enum Column { kName = 0, kSize = 1, kType = 2, kModified = 3, kAttributes = 4 };

    CAddFileView(PlugInManager& manager, QWidget* parent = nullptr);
    ~CAddFileView() override;

    void ApplySettings(const AddFileListSettings& settings);
    void SetViewMode(int mode) override;
    void SetEntries(const CDirRefTable& entries);
    const CDirRefTable& GetEntries() const { return entries_; }
    void SetLoader(CThumbLoader* loader) { loader_ = loader; }
    void SetDataManagerContext(CDataManagerContext* context) { context_ = context; }
    // The window that hears WM_ADDFILE_REMOVED; the pane.
    void SetNotifyWindow(HWND window) { notify_ = window; }
    int GetListMode() const { return listMode_; }
    bool IsContextMenuDisabled() const { return contextMenuDisabled_; }
    // The photo editor's image browser: its own menu, the hint of an empty list, and a
    // double-click that opens the picture in the editor.
    void SetPhotoEditorHost(bool on) { photoEditor_ = on; }
    bool IsPhotoEditorHost() const { return photoEditor_; }
    // The key under HKEY_CURRENT_USER that keeps the Open dialog's last folder.
    void SetSettingsKey(const std::string& key) { settingsKey_ = key; }

    // ---- Mouse and keys ----
    // A click at a viewport point: 1 when it toggled the tag of the item whose tag box it hit.
    int OnClick(const QPoint& point);
    // A double click or Enter at a viewport point.
    void OnDoubleClick(const QPoint& point);
    // true when the key was the list's (Delete, Ctrl+A).
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The item's info tip: its source path, then size, picture and time lines when its
    // thumbnail is at hand; at most 511 bytes.
    std::string GetInfoTip(int index);
    QString GetEmptyHint() const;

    // ---- Context menu ----
    void OnContextMenu(const QPoint& viewportPoint, const QPoint& screenPoint);
    // Fills menu with the pop-up of the list mode, greyed by the selection; false without one.
    bool BuildContextMenu(QMenu& menu);
    void RunMenuCommand(UINT id, const QPoint& viewportPoint);
    bool IsMenuCommandEnabled(UINT id) const;
    void AddFromOpenDialog();
    void ShowSmallImageWindow();
    // The small image window while it is open; null otherwise.
    CImageViewFrame* GetSmallImageWindow() const { return smallWindow_; }

    // ---- Dragging ----
    void BeginDrag();
    // 1 while a mark is shown, 0 within 24 pixels of the press point.
    int TrackInsertMark(const QPoint& point);
    void DrawInsertMark(int item, bool erase);
    DWORD OnDragOver(const QPoint& point);
    void OnDragLeave();
    DWORD OnDrop(const QPoint& point);
    bool IsDraggingFromHere() const { return draggingFromHere_; }
    int GetInsertionItem() const { return insertionItem_; }
    bool IsMarkShown() const { return markShown_; }
    const QRect* GetMarkRects() const { return markRects_; }

    // ---- Adding and removing ----
    int AddFiles(const std::vector<std::string>& paths, bool select, int position = -1);
    int AddItem(LPCITEMIDLIST idList, DWORD attributes, const std::string& displayName, int position);
    static bool IsLayoutProjectFile(const std::string& path);
    void RemoveSelected(int flag);
    void DeleteAllItems();
    int ClearList();

    // ---- Tags ----
    bool IsTagged(int index) const;
    int SetTag(int index, bool on, bool redraw);
    void SetTagOfSelected(bool on);
    void UntagAll();
    void TagAll();

    // ---- Selection and order ----
    void SelectItem(int index);
    void SelectAll();
    // Neighbours in reading order on the screen (rows top to bottom, cells left to right),
    // whatever the flow of the cells; -1 when there is none or the list has at most one item.
    int NextItem(int index) const;
    int PreviousItem(int index) const;
    // The last item in reading order; -1 for an empty list.
    int LastItem() const;
    int GetSortState() const { return sortState_; }

    // ---- Paths and modified files ----
    AddFileItem* GetItemRecord(int index) const;
    std::string GetItemPath(int index) const;
    void SetItemFile(int index, const std::string& path, bool keepSource);
    bool IsModified(int index) const;
    bool AnyModified() const;
    int RestoreItem(int index);
    virtual int SaveItem(int index);
    // 1 when every item asked for was saved.
    int SaveItems(int which);
    // The private folder (mode 0700) of the copies the list owns, made on first use.
    const std::string& GetWorkFolder();

    // ---- Thumbnails and item information ----
    int GetItemInfo(ThumbItemInfo& info) override;
    int SetDisplayOptions(const ThumbDisplayOptions& options) override;
    void ComputeCaption(AddFileItem& item);
    CThumbPictureCache& GetCache() { return cache_; }
    LRESULT WindowProc(Message& message) override;

protected:
    // The window that hears the main-window messages: the host's window.
    HWND MainWindow() const;
    // Runs the menu at a screen point; the chosen command, 0 for none.
    virtual UINT TrackContextMenu(QMenu& menu, const QPoint& screenPoint);
    virtual int RunOpenDialog(OpenImageDialog& dialog);
    // Runs a drag of this list's own data; the effect performed.
    virtual DWORD RunDrag(CDropSource& source, DWORD allowedEffects);
    bool OnViewEvent(QWidget* target, QEvent* event) override;
    void PaintOverlay(QPainter& painter) override;
    void OnDeleteItem(int index, void* param) override;
    QString GetColumnText(int index, int column) override;
    QIcon GetItemIcon(int index) override;
    void OnColumnClick(int column) override;

private:
    void CreateColumns();
    void ReadSize(AddFileItem& item) const;
    void ReadTypeName(AddFileItem& item) const;
    void ReadModifiedTime(AddFileItem& item) const;
    void ReadAttributes(AddFileItem& item) const;
    QString ItemText(const AddFileItem& item) const;
    bool IsListedPath(const std::string& path) const;
    bool OwnsFile(const std::string& path) const;
    void RequestThumbnail(const AddFileItem& item, int index, const ThumbItemInfo& info);
    void FillPictureInfo(const AddFileItem& item, ThumbItemInfo& info);
    void OnThumbLoaded(std::unique_ptr<ThumbLoadResult> result);
    int Compare(AddFileItem* a, AddFileItem* b);
    void InvalidateTagBox(int index);
    void DeleteOwnedFile(const std::string& path) const;
    std::vector<int> ReadingOrder() const;
    bool OnViewportEvent(QEvent* event);
    bool OnMouseEvent(QEvent* event);
    bool OnDragEvent(QEvent* event);
    void OpenInEditor(int index);
    void SendToView(const QPoint& point);
    void DeleteSelectedFiles();
    std::string ReadLastDirectory() const;
    void WriteLastDirectory(const std::string& folder) const;
    int ItemAtMark(const QPoint& point) const;
    bool NearPressPoint(const QPoint& point) const;
    void MoveDraggedItems(const std::vector<std::string>& paths, int before);
    void ResetDragState();

    PlugInManager& manager_;
    int sortState_ = 1;
    int itemCounter_ = 0;
    int removeFailedItems_ = 1;
    int listMode_ = 0;
    bool contextMenuDisabled_ = false;
    CThumbLoader* loader_ = nullptr;
    CThumbPictureCache cache_;
    CDirRefTable entries_;
    CDataManagerContext* context_ = nullptr;
    HWND notify_ = nullptr;
    std::string workFolder_;
    bool photoEditor_ = false;
    std::string settingsKey_ = kAddFileSettingsKey;
    QPoint pressPoint_;
    bool pressOnItem_ = false;
    bool skipNextRelease_ = false;
    bool draggingFromHere_ = false;
    std::vector<std::string> draggedPaths_;
    int insertionItem_ = -1;
    int lastMarkedItem_ = -1;
    QPoint markPosition_;
    QRect markRects_[3];
    bool markShown_ = false;
    QPointer<CImageViewFrame> smallWindow_;
};

// Bytes of text that fit in limit bytes without cutting a UTF-8 character.
std::size_t Utf8Prefix(const std::string& text, std::size_t limit);
// Copies text into a fixed field of size bytes, cut at a UTF-8 character boundary.
void CopyUtf8Field(char* field, std::size_t size, const std::string& text);
