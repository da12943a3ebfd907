#pragma once
// CQuivoDlg: the browser's set-screen-saver dialog, in which the user chooses the pictures of
// the program's own screen saver. It opens with the browser's selected pictures followed by
// the stored ones that still exist; OK writes "quivo.data" with each picture's header and
// footer already expanded, and makes the own saver the user's screen saver or stops it being
// one. Its settings button edits the "Quivo" slide-show profile.
//
// Threads: the user-interface thread.

#include "creators/album/QuivoData.h"
#include "model/DirEntry.h"
#include "platform/ui/Dialogs.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQuivoFileList;
class CSlideShowOptions;
class IBrowser;
class PlugInManager;

class CQuivoDlg : public DialogBase {
public:
    enum : int {
        kPlaceholder = 3385,
        kAdd = 3309,
        kRemove = 3314,
        kSettings = 3420,
        kUseAsScreenSaver = 3419,
        kHelpButton = 3418,
        kListId = 100,
    };

    // The manager decodes and previews in the settings dialog and answers which files are
    // still pictures; without one the folder model answers.
    CQuivoDlg(QWidget* parent, IBrowser* browser, PlugInManager* manager);
    ~CQuivoDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;
    LRESULT WindowProc(Message& message) override;

    void OnAdd();
    void OnRemove();
    void OnSettings();
    void OnHelpButton();
    void OnSelectionChanged();

    CQuivoFileList* List() const { return list_; }
    // The records OK writes for the listed pictures, in list order.
    std::vector<QuivoRecord> MakeRecords(const CSlideShowOptions& profile);

    // The select-items dialog of the program; true with the chosen paths.
    std::function<bool(QWidget* owner, std::vector<std::string>* paths)> choosePictures;
    // Where the list is read and written (the user's "quivo.data" unless a test says).
    std::string dataPath;

protected:
    virtual bool IsStillImage(const DirEntryRefCountPtr& entry);
    // A decoder claims the file's extension.
    bool HasDecoder(const DirEntryRefCountPtr& entry);
    // Runs the slide-show options dialog of the screen saver over the profile.
    virtual void RunSettingsDialog(CSlideShowOptions& profile);

private:
    void AppendStillImages(CDirRefTable& entries, const CDirRefTable& candidates, bool* unsupported);
    std::string ExpandText(const DirEntryRefCountPtr& entry, const std::string& text);

    IBrowser* browser_;
    PlugInManager* manager_;
    CQuivoFileList* list_ = nullptr;
};

// The "Quivo" profile of the main program's key.
std::unique_ptr<CSlideShowOptions> MakeQuivoProfile();
