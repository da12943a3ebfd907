#pragma once
// The dialogs and tools that the browser frame's everyday commands open: the caption box, the
// image basket's delete question, the copy-or-move destination, the open-picture dialog, the
// property picker, the wallpaper, the batch tools, the file-list generator, a new browser
// window and the copy of a picture to the clipboard. (Message boxes go through platform/ui,
// whose hook the tests answer.)
// The frame asks them through this interface; the desktop's implementation shows the real
// dialogs, and the tests give a recording one.
//
// Threads: user-interface thread only.

#include "model/DirEntry.h"
#include "platform/base/Types.h"

#include <memory>
#include <string>
#include <vector>

class IBrowser;
struct ExternalDialogRequest;
class QWidget;

// Dialog results, as the system numbers them.
enum : int { kToolOk = 1, kToolCancel = 2 };

class IBrowserTools {
public:
    virtual ~IBrowserTools() = default;

    // The caption box for one entry: the caption to edit, the entry's title, whether to offer
    // "apply to all"; kToolOk with the new caption and the choice, or kToolCancel.
    virtual int AskCaption(QWidget* owner, std::string& caption, const std::string& title, bool offerApplyToAll,
                           bool* applyToAll) = 0;
    // Whether the basket's selected pictures leave the disk or only the basket (the choice is
    // preset); kToolOk or kToolCancel.
    virtual int AskBasketDelete(QWidget* owner, bool* deleteFromDisk) = 0;
    // The destination folder of a copy (0) or move (1); kToolOk or kToolCancel.
    virtual int AskTransferFolder(QWidget* owner, int move, const CDirRefTable& entries, std::string* folder) = 0;
    // The open-picture dialog. In: the title, the start folder, the preview switch and filter
    // index, the preview's gamma; out: the switch and index as left, the files chosen (in the
    // dialog's order) and whether a chosen file was refused for want of a decoder. True when
    // the user confirmed.
    struct OpenRequest {
        std::string title;
        std::string folder;
        int showPreview = 1;
        int filterIndex = 0;
        double gamma = 1.0;
        std::vector<std::string> files;
        bool refused = false;
    };
    virtual bool RunOpenDialog(QWidget* owner, OpenRequest& request) = 0;
    // The single-property picker; true with the property (tag) and its kind (group).
    virtual bool PickProperty(QWidget* owner, int* tag, int* group) = 0;
    // The picker of the details view's columns over the owner's file-list options; true when
    // the user confirmed (the options hold the new columns).
    virtual bool ChooseDetails(QWidget* owner) { return false; }
    // Sets the picture (null: the previous wallpaper) with the flags and gamma; 1 when set.
    virtual int SetWallpaper(QWidget* owner, const char* picture, int flags, double gamma) = 0;
    // Runs the batch tool of the command over the entries; the tool appends the full paths it
    // modified, created and deleted (a rename: the old path deleted, the new one created).
    virtual void RunBatchTool(UINT command, IBrowser* browser, const CDirRefTable& entries,
                              std::vector<std::string>& modified, std::vector<std::string>& created,
                              std::vector<std::string>& deleted) = 0;
    // Writes a list of the basket's (true) or the file list's entries.
    virtual void GenerateFileList(QWidget* owner, bool fromBasket, const CDirRefTable& entries,
                                  const std::string& description) = 0;
    // A new browser window on the path (empty: the default start folder).
    virtual void OpenBrowser(const std::string& path) = 0;
    // Decodes the entry's picture (its local file at the path) and copies it to the clipboard;
    // false when it could not.
    virtual bool CopyPicture(QWidget* owner, const DirEntryRefCountPtr& entry, const std::string& path) = 0;
    // The tip of the day from the tips file, modal over the owner; answers whether the user
    // left tips switched on at start-up.
    virtual bool ShowTipOfTheDay(QWidget* owner, const std::string& tipFile) = 0;

    // ---- Outside programs, help pages and the dialogs of the program's other windows.
    // Starts a program with exactly these arguments (argv[0] from PATH unless it holds a
    // '/'); ERROR_SUCCESS or why it could not start.
    virtual LONG StartProgram(const std::vector<std::string>& argv) = 0;
    // Opens the file in its program with the verb ("open" or "edit"), a file of a type without
    // one offering the programs that claim it (ShellOpenFile); an error when nothing started.
    virtual LONG OpenWithDesktop(const std::string& path, const std::string& verb) = 0;
    // Opens a web address in the desktop's browser.
    virtual LONG OpenAddress(const std::string& address) = 0;
    // Opens the topic (shell::kHelpContents: the contents) of a help file.
    virtual LONG ShowHelp(const std::string& helpFile, int topic) = 0;
    // A dialog, wizard or service of another window of the program (the synchronisation
    // wizard and settings, the disc wizard, the print dialogs, the sharing service, ...), by
    // its kind; the request carries what it is given and takes back its answers. The result
    // is the dialog's (kToolCancel when the desktop has none yet).
    virtual int RunExternalDialog(QWidget* owner, ExternalDialogRequest& request) = 0;
    // Catalogues the disc in the drive (any drive when the path is empty) as a new Ambryx disc,
    // with its own progress and naming dialogs: the entry of the new disc's top folder under
    // Offline Media, or an empty handle when it was cancelled or failed (the user was told
    // why); *created tells whether a new disc entry was made.
    virtual DirEntryRefCountPtr CreateAmbryxDisc(IBrowser* browser, const std::string& drivePath, bool* created) = 0;
};

// The desktop's dialogs and tools (the real ones).
std::shared_ptr<IBrowserTools> MakeDesktopBrowserTools();
