#pragma once
// The base of every batch tool's job: the entries the tool works on, the three lists through
// which it tells its caller what changed on disk, the failure lines its finish page shows, and
// the output-folder operations the tools with an output folder share.
//
// A tool's work runs on the user-interface thread inside its progress page (the page pumps
// the event loop between steps); no worker thread takes part.
//
// Threads: user-interface thread only.

#include "imaging/Dib.h"
#include "model/DirEntry.h"
#include "platform/ui/Window.h"
#include "writing/BatchOutput.h"

#include <list>
#include <string>
#include <vector>

class IBatchOutputCatalogue;
class Image;
class IBrowser;
class PlugInManager;

class BatchJob {
public:
    // What a tool's work gets from its progress page: the page, and the step called before each
    // step of the work, which answers 0 once the user cancelled.
    struct ProgressCallback {
        void* page = nullptr;
        int (*step)(void* page) = nullptr;
        bool Step() const { return !step || step(page) != 0; }
    };

    BatchJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
             std::list<std::string>* deleted, const std::string& helpFile);
    virtual ~BatchJob();
    BatchJob(const BatchJob&) = delete;
    BatchJob& operator=(const BatchJob&) = delete;

    void SetSelection(const CDirRefTable* selection) { Selection = selection; }
    // An empty handle for an index out of range.
    DirEntryRefCountPtr GetItem(int index) const;
    int GetItemCount() const;
    const std::vector<std::string>& GetFailures() const { return Failures; }
    // One line: the path's file name, " : ", the text.
    void AddFailure(const std::string& path, const std::string& text);

    // The catalogue takes notice of the folder: its asset record first when asked, then a scan
    // of it (queued behind the browser's own scans).
    void RefreshFolder(const DirEntryRefCountPtr& entry, int ensureAsset, int queue);
    // 1 when the folder exists (or was made on the user's word) and files may be made in it;
    // else 0 after telling the user why. A relative path is taken from the current folder.
    int CheckOutputFolder(HWND owner, const std::string& path);
    // The folder picker, started at *path; 1 with the chosen folder in *path when it has an
    // entry and a parent entry (the browser then shows the folder), else 0.
    int BrowseForOutputFolder(HWND owner, std::string* path);

    // A help file named without a folder lies in the program's folder.
    void ResolveHelpFile();

    // Where written files are told to the catalogue (the browser's); null for none.
    void SetCatalogue(IBatchOutputCatalogue* catalogue) { Catalogue = catalogue; }
    // The encoders and decoders the work uses.
    void SetPlugIns(PlugInManager* manager) { PlugIns = manager; }
    // A write of the picture of entry (at source) to output as every tool makes it: the job's
    // lists and catalogue, the picture's pages, the per-picture progress with its target. The
    // tool adds its page callback and encoder options.
    BatchWriteRequest MakeWriteRequest(const DirEntryRefCountPtr& entry, const std::string& source,
                                       const std::string& output, Image* image, int keepTimes,
                                       void* progressTarget) const;

    std::list<std::string>* ModifiedFiles;
    std::list<std::string>* CreatedFiles;
    std::list<std::string>* DeletedFiles;
    std::string HelpFile;
    std::vector<std::string> OutputFiles;
    std::vector<std::string> Failures;
    const CDirRefTable* Selection = nullptr;
    IBrowser* Browser;
    CDataManagerContext* Context;
    IBatchOutputCatalogue* Catalogue = nullptr;
    PlugInManager* PlugIns = nullptr;
};

// While a tool's wizard is open the current folder is the first selected file's folder (when
// it exists), so that relative output folders are taken from there; the previous one comes
// back when this ends.
class FirstFolderAsCurrent {
public:
    explicit FirstFolderAsCurrent(const BatchJob& job);
    ~FirstFolderAsCurrent();
    FirstFolderAsCurrent(const FirstFolderAsCurrent&) = delete;
    FirstFolderAsCurrent& operator=(const FirstFolderAsCurrent&) = delete;

private:
    std::string previous_;
    bool moved_ = false;
};

// The page decoded 64 bits deep as a Dib of its own, the page's pixels then freed; null when
// it cannot be decoded (or the progress stopped it).
Dib* DecodePageDeep(Image& image, int page, ProgressCallback progress, void* context);

// 1 when the path lies on an optical drive.
int IsCdromPath(const std::string& path);
// The entries of the selection that can be changed (not on an optical drive) into kept; when
// some or all are left out the user is told so, under the caption. False when none is left.
bool KeepChangeableEntries(const CDirRefTable& selection, CDirRefTable* kept, UINT caption);
// The themed tab-page texture of one old system; pages here keep the look Qt gives them.
void EnableThemeDialogTextures(const std::vector<HWND>& windows);
