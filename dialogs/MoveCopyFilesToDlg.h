#pragma once
// CMoveCopyFilesToDlg: where the chosen entries are copied or moved. A folder tree and a
// history of earlier destinations on two tabs (newest first, no duplicates, at most 100), an editable destination box,
// a button that makes a new folder, and the choice for name collisions. OK checks the destination and puts its folder
// into the request.
//
// A typed destination is a path from the user: it is resolved against the source folder and
// normalised before any test, a destination inside a moved or copied folder is refused, and a
// missing one is made only after the user says yes.
//
// Threads: user-interface thread only.

#include "core/Observer.h"
#include "platform/base/Types.h"
#include "platform/ui/Dialogs.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDataManagerContext;
class COptions;
struct FileOperationRequest;
class IBrowser;
class QComboBox;
class QTreeWidget;
class QWidget;

enum : int { IDD_MOVE_COPY_FILES_TO = 111 };

// The destination as the dialog tests it: a relative path joined to the source folder, then
// made lexically normal ("a/../b" is "b"); empty for an empty text.
std::string ResolveDestination(const std::string& typed, const std::string& sourceFolder);
// Whether destination is folder itself or lies below it (a prefix ending at '/').
bool IsInsideFolder(const std::string& destination, const std::string& folder);

// The folder tree of the dialog's tree page, by the paths of its folders. The browser gives one
// over a folder model of the catalogue context, where the catalogue's and the virtual folders
// show; without one the page is a tree of the file system.
class IMoveCopyFolderTree {
public:
    virtual ~IMoveCopyFolderTree() = default;
    virtual QWidget* Widget() = 0;
    // The selected folder's path; empty with none.
    virtual std::string SelectedFolder() = 0;
    // Selects the folder, opening the way down to it, without calling selectionChanged; false
    // when the tree has no place for it.
    virtual bool Select(const std::string& path) = 0;
    // The selected folder's children are shown (a folder made there appears).
    virtual void ExpandSelected() = 0;
    // Opens the name of the selected folder for editing, where the tree can rename.
    virtual void EditSelectedName() {}

    // The user chose another folder.
    std::function<void()> selectionChanged;
};

// Makes the tree page's tree: parent, the window's catalogue context and the opening window.
using MoveCopyFolderTreeMaker =
    std::function<std::unique_ptr<IMoveCopyFolderTree>(QWidget* parent, CDataManagerContext* context, IBrowser* owner)>;

// While a folder made with Create Folder waits for its name, the opening window's notice of
// modified entries (16) makes the renamed folder the destination.
class CMoveCopyFilesToDlg : public DialogBase, public Observer {
public:
    // makeTree: the tree page's tree (a file-system tree when none is given); owner: the
    // opening window, handed to the maker, whose notices the dialog observes while it lives.
    CMoveCopyFilesToDlg(QWidget* parent, FileOperationRequest* request, CDataManagerContext* context, COptions* options,
                        const MoveCopyFolderTreeMaker& makeTree = {}, IBrowser* owner = nullptr);
    ~CMoveCopyFilesToDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Closing without a destination still remembers the tab shown.
    void OnCancel() override;
    void OnControlNotify(int id, WORD code) override;

    std::string GetDestination();
    void SetDestination(const std::string& path);
    // Makes a new folder below the folder selected in the tree and makes it the destination;
    // its name is then open for editing in the tree.
    bool CreateNewFolder();
    bool Update(Observable* observable, void* hint) override;
    void RemoveSelectedHistory();
    QTreeWidget* HistoryList();
    QComboBox* DestinationBox();
    IMoveCopyFolderTree* FolderTree() { return folders_.get(); }
    // The folder the tree has selected; empty with none.
    std::string TreeFolder();
    int CurrentTab();

private:
    void ShowTab(int tab);
    void OnTreeSelection();
    void SelectInTree(const std::string& path);
    bool Validate();
    void Warn(const std::string& text, UINT icon);

    FileOperationRequest* request_;
    IBrowser* owner_;
    bool pendingNewFolder_ = false;
    CDataManagerContext* context_;
    COptions* options_;
    std::string sourceFolder_;
    std::vector<std::string> history_;
    std::unique_ptr<IMoveCopyFolderTree> folders_;
    bool syncing_ = false; // the tree and the destination box follow each other once
};
