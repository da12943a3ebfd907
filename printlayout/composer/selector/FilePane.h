#pragma once
// The chooser's file pane: the pictures of the folder chosen in the folder pane as tiles of a
// thumbnail list (CThumbListView), the thumbnails decoded by the chooser's worker and kept in
// the pane's cache. Folders and shortcuts to folders are listed too and open in the tree.
//
// Threads: the user-interface thread; thumbnails arrive as posted messages.

#include "platform/shell/ItemIdList.h"
#include "platform/ui/Window.h"
#include "printlayout/composer/selector/ThumbnailWorker.h"

#include <QListView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <functional>
#include <string>
#include <vector>

class PlugInManager;
class CAddFolderView;

// What a tile asks of the list's owner.
struct ThumbItemInfo {
    int item = 0;
    int width = 0;
    int height = 0;
    int depth = 24;
    unsigned flags = 0; // in: asked; out: answered
    const Dib* thumbnail = nullptr;
};
enum : unsigned { kThumbInfoThumbnail = 0x1 };

// A list view that draws its items as thumbnail tiles.
class CThumbListView : public QListView {
public:
    explicit CThumbListView(QWidget* parent);

    // FALSE when nothing changes.
    bool SetThumbnailSize(int border, int width, int height);
    virtual void SetViewType(int type);
    // The base answers nothing.
    virtual int GetItemInfo(ThumbItemInfo* info);
    int ThumbWidth() const { return width_; }
    int ThumbHeight() const { return height_; }
    int Border() const { return border_; }
    void UpdateSpacing();

private:
    int width_ = 100;
    int height_ = 100;
    int border_ = 10;
    int viewType_ = 3;
};

// File item kinds.
enum : unsigned { kFileItemFile = 0x1, kFileItemFolder = 0x2, kFileItemShortcut = 0x4 };

// Whether the pane lists a file of this name: ".plp" projects never; a name without a dot
// when it opens as a picture that is no project; any other when a decoder serves it.
bool AcceptPictureFile(PlugInManager& manager, const std::string& path);
// Whether a file without extension of this format code is listed: not 0 or 1 (unreadable)
// nor a print-layout project.
bool IsListedFormatCode(DWORD code);

class CAddFileView : public CThumbListView, public MessageHandler {
public:
    enum Role { kPathRole = Qt::UserRole + 1, kFlagsRole, kTargetRole };

    CAddFileView(PlugInManager& manager, QWidget* parent);
    ~CAddFileView() override;

    void SetWorker(CThumbnailWorker* worker) { worker_ = worker; }
    void SetFolderPane(CAddFolderView* folders) { folders_ = folders; }
    // A stand-in for the picture viewer in tests: gets the paths that would be shown.
    void SetViewerOpener(std::function<void(const std::vector<std::string>&)> opener) { opener_ = std::move(opener); }

    void ShowFolder(LPCITEMIDLIST list);
    const std::string& FolderPath() const { return folderPath_; }
    int GetItemInfo(ThumbItemInfo* info) override;
    void SetViewType(int type) override;
    void ViewSelection();
    void SelectAll() { selectAll(); }
    std::vector<std::string> SelectedPaths() const;
    // Double click or Enter on an item.
    void OpenItem(const QModelIndex& index);
    // Picture properties of the first selected item; false when it has no cached picture.
    bool ShowProperties();
    QStandardItemModel* Items() const { return model_; }
    ThumbnailCache& Cache() { return cache_; }

    LRESULT WindowProc(Message& message) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void OnThumbnail(ThumbnailAnswer& answer);
    int RowOfPath(const std::string& path) const;

    PlugInManager& manager_;
    QStandardItemModel* model_;
    CThumbnailWorker* worker_ = nullptr;
    CAddFolderView* folders_ = nullptr;
    std::function<void(const std::vector<std::string>&)> opener_;
    std::string folderPath_;
    bool dropUndecodable_ = true;
    ThumbnailCache cache_;
};
