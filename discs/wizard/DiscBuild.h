#pragma once
// DiscBuild: the create-disc wizard's build of everything that goes on the disc, run on the
// sheet's build thread: the layout tree, then the extras, in the hidden work folder "Create
// Disc" under the folder the user chose. The build is incremental: what earlier builds made
// stays (the step flags say what), and only what changed choices affect is built again. The
// cleanup removes the work folder and every temporary path the steps registered.
//
// Status reaches the sheet's window by posted messages (1274-1285); message 1283 is sent, so
// the window's thread must answer sent messages while it waits for the build.
//
// Threads: Run runs on the build thread and Cleanup on the cleanup thread; the wizard's page
// flow keeps them and the user-interface thread's use apart (the pages change no choice while
// a build runs; the cleanup starts when the wizard ends).

#include "discs/wizard/DiscLayout.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <string>
#include <vector>

class DiscBuild;
struct BurnChoices;
class QWidget;

// Messages the build posts to the sheet.
enum : UINT {
    kBuildSlideshowMessage = 1274,
    kBuildPicturesMessage = 1275,
    kBuildThumbnailsMessage = 1276,
    kBuildCatalogueMessage = 1277,
    kBuildTreeMessage = 1279,
    kBuildResolveMessage = 1280,
    kBuildMpvMessage = 1281,
    kBuildHighMatMessage = 1282,
    kBuildTranscodeDialogMessage = 1283, // sent: wParam 0 makes the dialog, 1 deletes lParam's
    kBuildEndMessage = 1284,
    kBuildSizeMessage = 1285,
    kImageStartMessage = 1286,
};

// The build's steps that later work adds (album discs, slide show, MPV, HighMAT, catalogue).
// A step that is not there fails, which fails a build that asks for it with error code 0.
class DiscBuildSteps {
public:
    virtual ~DiscBuildSteps() = default;
    virtual bool PrepareAlbumDisc(DiscBuild&) { return false; }
    virtual bool PrepareMpvMedia(DiscBuild&, QWidget* dialog) { return false; }
    virtual bool PrepareHighMatMedia(DiscBuild&, QWidget* dialog) { return false; }
    virtual bool BuildHtmlSlideshow(DiscBuild&) { return false; }
    virtual bool AddSlideshowToTree(DiscBuild&) { return false; }
    virtual bool BuildMpvDisc(DiscBuild&) { return false; }
    virtual bool BuildHighMatDisc(DiscBuild&) { return false; }
    // The number of files the catalogue took goes to *files.
    virtual bool ExportDiscCatalogue(DiscBuild&, int* files) { return false; }
    virtual bool AddCatalogueToTree(DiscBuild&) { return false; }
};

class DiscBuild {
public:
    // What earlier builds left; each survives until a change throws it away.
    struct StepFlags {
        bool catalogueExported = false;
        bool catalogueAdded = false;
        bool slideshowBuilt = false;
        bool slideshowAdded = false;
        bool mpvMedia = false;
        bool highMatMedia = false;
        bool highMatAdded = false;
        bool mpvAdded = false;
    };

    DiscBuild(DiscLayout& layout, const BurnChoices& choices, DiscBuildSteps& steps, bool albumDisc);

    void SetWindow(HWND window) { window_ = window; }
    // The build: the content and its size. False with the layout's error code set (5 when
    // cancelled, 0 for a step that sets none).
    bool Run();
    bool BuildDiscContent();
    bool ComputeContentSize();
    // Removes what the builds made.
    void Cleanup();

    // "Create Disc" under the work folder, made private; false when the work folder is missing
    // or the name is taken by a link or by something not the user's.
    bool CreateWorkFolder();
    void DeleteDiscImage();
    bool DeleteCatalogueFolder();
    bool DeleteSlideshowFiles();
    void DeleteWorkFolder();
    void DeleteTemporaryFiles();
    // A file or folder a step made outside the work folder, for the cleanup.
    void AddTemporaryPath(const std::string& path) { temporaryPaths_.push_back(path); }

    // The path of a name inside "Create Disc".
    std::string WorkPath(const std::string& name) const;
    const std::string& WorkFolder() const { return workFolder_; }
    DiscLayout& Layout() { return layout_; }
    const BurnChoices& Choices() const { return choices_; }
    HWND Window() const { return window_; }

    StepFlags flags;
    bool albumContentReady = false;
    std::uint64_t totalSize = 0;
    int catalogueFileCount = 0;

private:
    bool BuildAlbumContent();
    void TakeWorkFolder();
    bool DecideRebuild(bool flat);
    bool MediaChangeNeedsRebuild();
    void CheckSlideshowSize();
    void RecordSlideshowSize();
    void RecordSource(bool flat);
    bool SameSource(bool flat) const;
    void FreeTree();
    bool PrepareMedia(bool rebuilt, bool* resolve);
    bool SlideshowStep(bool rebuilt);
    bool MpvStep(bool rebuilt);
    bool HighMatStep(bool rebuilt);
    bool CatalogueStep(bool rebuilt);
    // False, with error code 5, when the user has cancelled.
    bool GoOn();
    void Post(UINT message, WPARAM wParam = 0);

    DiscLayout& layout_;
    const BurnChoices& choices_;
    DiscBuildSteps& steps_;
    const bool albumDisc_;
    HWND window_ = nullptr;
    std::string workFolder_;
    int lastFlat_ = -1;
    int lastSource_[3] = {0, 0, 0};
    int lastReduce_ = -1;
    int lastWidth_ = -1;
    int lastHeight_ = -1;
    std::vector<std::string> temporaryPaths_;
};

// The hidden work folder's name under the folder the user chose.
inline constexpr char kWorkFolderName[] = "Create Disc";
