#pragma once
// The browser frame's dialogs and tools as the tests drive them: every dialog answers what the
// test set and records what it was asked; the batch tools (the batch rename among them) are a
// recording stand-in that runs the test's own change of the files, when one is given, and
// reports the paths it changed as a batch tool does.

#include "browser/BrowserExternal.h"
#include "browser/BrowserTools.h"

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

namespace browsertest {

class RecordingTools : public IBrowserTools {
public:
    // ---- Caption box: the answers in order (the last repeats); each with a caption and the
    // apply-to-all choice.
    struct CaptionAnswer {
        int result = kToolOk;
        std::string caption;
        bool applyToAll = false;
    };
    std::vector<CaptionAnswer> captionAnswers;
    std::vector<std::string> captionTitles;
    std::vector<bool> captionOffers;
    int AskCaption(QWidget*, std::string& caption, const std::string& title, bool offer, bool* applyToAll) override;

    // ---- Basket delete: the answer and the choice; the preset choices seen.
    int basketResult = kToolOk;
    bool basketFromDisk = false;
    std::vector<bool> basketPresets;
    int AskBasketDelete(QWidget*, bool* deleteFromDisk) override;

    // ---- Copy or move destination.
    int transferResult = kToolOk;
    std::string transferFolder;
    int transferAsks = 0;
    std::vector<std::string> transferStarts; // the folder each chooser was opened at
    int AskTransferFolder(QWidget*, int, const CDirRefTable&, std::string* folder) override;

    // ---- Open dialog: what it was given, and what it answers.
    std::vector<OpenRequest> openRequests;
    bool openConfirmed = true;
    std::vector<std::string> openFiles;
    bool openRefused = false;
    int openPreview = 1;
    int openFilter = 0;
    bool RunOpenDialog(QWidget*, OpenRequest& request) override;

    // ---- Property picker.
    bool pickConfirmed = false;
    int pickTag = -1;
    int pickGroup = -1;
    bool PickProperty(QWidget*, int* tag, int* group) override;
    // ---- Details columns picker: how often it ran, and the answer.
    int detailsPicks = 0;
    bool detailsConfirmed = false;
    bool ChooseDetails(QWidget*) override { return ++detailsPicks, detailsConfirmed; }

    // ---- Tip of the day: the tips files shown, and the start-up choice the user leaves.
    std::vector<std::string> tipFiles;
    bool tipsAtStartup = true;
    bool ShowTipOfTheDay(QWidget*, const std::string& tipFile) override
    {
        tipFiles.push_back(tipFile);
        return tipsAtStartup;
    }

    // ---- Wallpaper: (picture or "" for the restore, flags, gamma) of each call, and whether
    // the picture existed when it was set.
    struct Wallpaper {
        std::string picture;
        int flags = 0;
        double gamma = 1.0;
    };
    std::vector<Wallpaper> wallpapers;
    int SetWallpaper(QWidget*, const char* picture, int flags, double gamma) override;

    // ---- Batch tools: each run (command and the entries' paths); the change of the test, when
    // given, fills the three lists.
    struct BatchRun {
        UINT command = 0;
        std::vector<std::string> paths;
    };
    std::vector<BatchRun> batchRuns;
    std::function<void(const CDirRefTable&, std::vector<std::string>& modified, std::vector<std::string>& created,
                       std::vector<std::string>& deleted)>
        batchChange;
    void RunBatchTool(UINT command, IBrowser*, const CDirRefTable& entries, std::vector<std::string>& modified,
                      std::vector<std::string>& created, std::vector<std::string>& deleted) override;

    // ---- The rest: recorded.
    std::vector<bool> generatedFromBasket;
    void GenerateFileList(QWidget*, bool fromBasket, const CDirRefTable&, const std::string&) override;
    std::vector<std::string> openedBrowsers;
    void OpenBrowser(const std::string& path) override { openedBrowsers.push_back(path); }
    bool copyPictureResult = true;
    std::vector<std::string> copiedPictures;
    bool CopyPicture(QWidget*, const DirEntryRefCountPtr&, const std::string& path) override;

    // ---- Outside programs: every argument vector started (the answer for all of them), the
    // desktop openings (path, verb), addresses and help pages (file, topic).
    std::vector<std::vector<std::string>> startedPrograms;
    LONG startResult = ERROR_SUCCESS;
    LONG StartProgram(const std::vector<std::string>& argv) override;
    std::vector<std::pair<std::string, std::string>> desktopOpens;
    LONG desktopResult = ERROR_SUCCESS;
    LONG OpenWithDesktop(const std::string& path, const std::string& verb) override;
    std::vector<std::string> addresses;
    LONG OpenAddress(const std::string& address) override;
    std::vector<std::pair<std::string, int>> helpPages;
    LONG ShowHelp(const std::string& helpFile, int topic) override;
    // ---- Dialogs of other windows: each request as it was answered (its entries kept as
    // their paths, so that no entry outlives its context); the test's answer (it may fill the
    // request's answers and give the result), else kToolCancel.
    struct RecordedDialog : ExternalDialogRequest {
        std::vector<std::string> paths;
    };
    std::vector<RecordedDialog> dialogs;
    std::function<int(ExternalDialogRequest&)> dialogAnswer;
    int RunExternalDialog(QWidget*, ExternalDialogRequest& request) override;

    // ---- New Ambryx disc: the drives asked for, in order; the answer is the disc set here
    // (made by the test), reported as new when newDiscCreated.
    std::vector<std::string> discDrives;
    DirEntryRefCountPtr newDisc;
    bool newDiscCreated = true;
    DirEntryRefCountPtr CreateAmbryxDisc(IBrowser*, const std::string& drivePath, bool* created) override
    {
        discDrives.push_back(drivePath);
        if (created)
            *created = newDisc && newDiscCreated;
        return newDisc;
    }
    // The requests of one kind, oldest first.
    std::vector<RecordedDialog> DialogsOf(ExternalDialog kind) const;
};

} // namespace browsertest
