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

#include "comparator/addfile/ThumbCache.h"
#include "comparator/addfile/ThumbListView.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/shell/ItemIdList.h"

#include <cstdint>
#include <string>
#include <vector>

class CDataManagerContext;
class CThumbLoader;
class PlugInManager;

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
};

// Copies text into a fixed field of size bytes, cut at a UTF-8 character boundary.
void CopyUtf8Field(char* field, std::size_t size, const std::string& text);
