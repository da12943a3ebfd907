#pragma once
// The album build: the album project becomes the output the wizard chose - a stand-alone
// slide-show program or screen saver (the slide-show player, resource 3341, followed by a
// package of the show's items) or a Flash movie.
//
// The build runs on the wizard's thread inside the Build page's timer message. It asks its
// host for everything that belongs to the pages: the progress bar and text, the cancel flag,
// the message pump and the questions it puts to the user. The pages store their values into
// the album options (StorePages) before the build reads them.
//
// An output is written into a temporary file beside the output path and renamed over it only
// when the build succeeded, so a failed or cancelled build leaves an existing file as it was.
//
// Threads: the user-interface thread that runs the wizard.

#include "creators/album/AlbumProject.h"

#include <cstdint>
#include <exception>
#include <string>

class CDataManagerContext;
struct Dib;
class FlashSlideShow;
class Image;
class PackageFile;
class PlugInManager;
struct FlashPicture;

// A picture that cannot become part of a Flash movie; the text is its path.
class FlashBuildErrorException : public std::exception {
public:
    explicit FlashBuildErrorException(std::string text) : text_(std::move(text)) {}
    FlashBuildErrorException(const FlashBuildErrorException&) = default;
    const char* what() const noexcept override { return text_.c_str(); }
    const std::string& GetText() const { return text_; }

private:
    std::string text_;
};

// What the build needs of the Build page and the wizard.
class ICorvantineBuildHost {
public:
    virtual ~ICorvantineBuildHost() = default;
    // The pages' values into the album options: the General tab, the Text tab and the Output
    // page for a program or screen saver, the two Flash pages for a movie.
    virtual void StorePages(int outputKind) = 0;
    virtual void ShowCancel(bool show) = 0;
    virtual bool IsCancelled() = 0;
    virtual void SetProgressRange(int low, int high) = 0;
    virtual void SetProgressPos(int pos) = 0;
    // The page shows the text at once.
    virtual void SetProgressText(const std::string& text) = 0;
    // Serves the windows between steps (PumpMessages).
    virtual void Pump() = 0;
    // A message box owned by the wizard: IDOK, IDYES, IDNO ...
    virtual int MessageBox(const std::string& text, UINT type) = 0;
    // An output-folder probe's failure code reported to the user (ReportPathError).
    virtual void ReportPathError(int code) = 0;
};

// The size box of an output size code: 0 640x480, 1 800x600, 2 1024x768, 3 1280x1024,
// 4 1600x1200; any other code 0x0, no limit.
void CorvantineMaxImageSize(int code, int* width, int* height);

class CCorvantineBuild {
public:
    // project: the album and its options; outputPath: the Output page's path (the Flash page's
    // movie path for a Flash build). The host outlives the build.
    CCorvantineBuild(CCorvantineProject& project, CDataManagerContext* context, int outputKind,
                     std::string outputPath, ICorvantineBuildHost* host);
    ~CCorvantineBuild();
    CCorvantineBuild(const CCorvantineBuild&) = delete;
    CCorvantineBuild& operator=(const CCorvantineBuild&) = delete;

    // 1 when the output was made, 0 when not (an existing output file stays untouched).
    int RunBuild();
    int BuildSlideShowProgram();
    int BuildFlashMovie();
    // The JPEG of one page for the movie; throws FlashBuildErrorException.
    void PrepareFlashPicture(FlashPicture* picture, Image* image, int page, FlashSlideShow& show);

    // The sum of the page counts of the album pictures that open as images of a known format.
    int CountSlides();
    // What the Output page shows as the output's size, and the audio part of it.
    std::uint64_t EstimateOutputSize();
    std::uint64_t EstimateAudioSize();

    // The display time of a slide (milliseconds) and the background audio code the package
    // record gets, as the build works them out; false when the user refused to go on.
    bool ComputeDisplayTime(std::int32_t* displayTime, std::int32_t* audioCode);

    int GetOutputKind() const { return outputKind_; }
    const std::string& GetOutputPath() const { return outputPath_; }

private:
    // Two pictures or more, or one of several pages.
    bool HasEnoughPictures();
    void StartProgress();
    void ShowPictureProgress(int index);
    void ShowPictureText(const std::string& path);
    // The new file beside the output path, with its folder made first; its descriptor or -1.
    int CreateWorkFile();
    int FillPackage(PackageFile& package);
    int AddSlide(PackageFile& package, CCorvantineFile& file, Image& image, int index, int page, int boxWidth,
                 int boxHeight, std::int32_t displayTime, bool manual);
    std::string SlideText(const CCorvantineFile& file, const std::string& text);
    static bool SaveJpeg(PlugInManager& manager, const Dib& dib, const std::string& path);

    CCorvantineProject& project_;
    CDataManagerContext* context_;
    int outputKind_;
    std::string outputPath_;
    ICorvantineBuildHost* host_;
    // The file the build writes; renamed over the output path on success.
    std::string workPath_;
};
