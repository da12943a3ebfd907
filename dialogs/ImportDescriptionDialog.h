#pragma once
// Description import: the descriptions of a folder's "descript.ion" become the catalogue
// captions of the files it names. One folder and a folder tree run in CImportDescriptionDlg,
// a modeless window with a bar, a count and Cancel (Close at the end) while its owner is
// disabled; a list of folders reports in the caller's progress dialog.
//
// Only entries listed from the folder itself are captioned: a line naming anything else
// ("../x", a path) matches no entry and changes nothing.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/Dialogs.h"

#include <functional>
#include <string>
#include <vector>

class CDataManagerContext;
class CDirRefTable;
class ProgressDialog;

enum : int { IDD_IMPORT_DESCRIPTION = 167 };

class CImportDescriptionDlg : public DialogBase {
public:
    explicit CImportDescriptionDlg(CDataManagerContext* context);

    // The folder of the chosen description file; the number of captions set.
    int ImportDescriptionsForFolder(QWidget* owner, const std::string& chosenPath);
    // The chosen folder and every folder below it, each from its own file of the chosen name;
    // the number of folders.
    int ImportDescriptionsForTree(QWidget* owner, const std::string& chosenPath);
    // Each name's "descript.ion" (else its first "*.ion") under the description base captions
    // the entries of that name under the entry base; the number of captions set.
    int ImportDescriptionsForFolders(const std::vector<std::string>& names, const std::string& entryBase,
                                     const std::string& descriptionBase, ProgressDialog* progress);
    // The per-folder step; with pumping the window is served between entries and Cancel stops
    // it. The number of captions set.
    int ImportFolderDescriptions(CDirRefTable& entries, const std::string& descriptionPath, bool pump);

    bool IsCancelled() const { return cancelled_ != 0; }
    void OnCancel() override;
    void OnOK() override {}

    // Tests: called after each entry of a pumped import, with the entries done in that folder.
    std::function<void(int done)> entryDone;

private:
    bool Open(QWidget* owner, int range);
    void WaitForClose();
    void Finish();
    bool ListFolder(const std::string& folder, CDirRefTable& entries);
    void ImportTree(const std::string& folder, const std::string& name, int depth);

    CDataManagerContext* context_;
    QWidget* owner_ = nullptr;
    int cancelled_ = 0;
    int foldersDone_ = 0;
    bool barPerEntry_ = false;
    bool waiting_ = false;
    bool closed_ = false;
};
