#pragma once
// PDFWizard: the create-PDF wizard the browser runs modally over its frame. It gathers and
// orders the pictures, sets each picture's transition and the slide-show options or the
// output file or folder, and builds on its last page one of three outputs: a full-screen slide
// show, one document of all pictures, or one document per picture page. It owns its pages, its
// picture table, both documents and the settings (loaded when made, saved when it goes).
//
// Threads: the user-interface thread. A build runs inside the build page's timer and pumps
// messages between pictures; the sheet refuses to close meanwhile.

#include "creators/album/AlbumProject.h"
#include "creators/pdf/PDFDocuments.h"
#include "creators/pdf/PDFOptions.h"
#include "platform/ui/Dialogs.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IBrowser;
class CDataManagerContext;
class Image;
class PlugInManager;
class PDFIntroPage;
class PDFFilesPage;
class PDFFileSettingsPage;
class PDFTransitionPage;
class PDFConvertPage;
class PDFBuildPage;

// A build's failure that names what was invalid (a picture's path or a temporary file).
class PDFBuildException : public std::exception {
public:
    explicit PDFBuildException(std::string text) : text_(std::move(text)) {}
    const std::string& Text() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// "PDF Build Error: <text> is invalid."
std::string PDFBuildErrorMessage(const std::string& text);

class PDFWizard : public PropertySheet {
public:
    static constexpr int kHelpContext = 15000;
    enum Choice : int { kSlideShow = 0, kAllInOne = 1, kOnePerPicture = 2 };

    // browser: whose selection and context the pictures come from; parent: the owner window.
    PDFWizard(IBrowser* browser, QWidget* parent);
    ~PDFWizard() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnHelp();

    // ---- The page sequence
    void QueuePage(PropertyPage* page);
    void QueueSlideShowPages();
    void QueueConvertPages();

    // ---- The builds
    bool Build();
    bool BuildSlideShow();
    bool BuildCombined();
    bool BuildEachPicture();
    // Decodes the page at full size into a new temporary JPEG file and describes it.
    PDFImageRecord MakeJpegRecord(Image& image, int page);
    int MapTransition(int transition);
    // The file-name part of the path with "pdf" as its extension.
    static std::string MakePdfName(const std::string& path);
    // Whether build 2 would write over a file in the folder (ending with '/').
    bool OutputFilesExist(const std::string& folder);
    bool IsBuilding() const { return building_; }

    std::string GetOutputPath() const { return outputPath_; }
    void SetOutputPath(const std::string& path) { outputPath_ = path; }
    int GetChoice() const { return choice_; }
    void SetChoice(int choice) { choice_ = choice; }
    CorvantineFileTable& GetPictures() { return pictures_; }
    void TakePictures(std::vector<CCorvantineFile*> ordered);
    PDFOptions& GetOptions() { return *options_; }
    PDFSlideShowExport& SlideShow() { return slideShow_; }
    PDFImageExport& ImageExport() { return imageExport_; }
    IBrowser* Browser() const { return browser_; }
    CDataManagerContext* Context() const { return context_; }
    PlugInManager* Manager() const;

    PDFIntroPage& IntroPage() { return *intro_; }
    PDFFilesPage& FilesPage() { return *files_; }
    PDFFileSettingsPage& FileSettingsPage() { return *fileSettings_; }
    PDFTransitionPage& TransitionPage() { return *transition_; }
    PDFConvertPage& ConvertPage() { return *convert_; }
    PDFBuildPage& BuildPage() { return *build_; }

    // The random draws of random transitions (tests seed it).
    CrtRandom& TransitionRandom() { return random_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Run;
    void InstallSequence(const std::vector<PropertyPage*>& pages);
    bool AcceptsJob();
    void StartProgress();
    void AddPicturePages(Run& run, int index, const std::function<void(PDFImageRecord&, int page)>& each);
    void Finish(Run& run, bool ok, PDFPictureDocument& document);
    bool RunGuarded(Run& run, PDFPictureDocument& document, const std::function<void()>& body);
    std::vector<std::string> OutputNames(const std::string& folder, const std::string& picture, int pages,
                                         std::vector<std::string>& taken);

    IBrowser* browser_;
    CDataManagerContext* context_;
    std::vector<PropertyPage*> queued_;
    std::unique_ptr<PDFIntroPage> intro_;
    std::unique_ptr<PDFFilesPage> files_;
    std::unique_ptr<PDFTransitionPage> transition_;
    std::unique_ptr<PDFConvertPage> convert_;
    std::unique_ptr<PDFBuildPage> build_;
    std::unique_ptr<PDFFileSettingsPage> fileSettings_;
    std::string outputPath_;
    CorvantineFileTable pictures_;
    int choice_ = kSlideShow;
    PDFSlideShowExport slideShow_;
    PDFImageExport imageExport_;
    std::unique_ptr<PDFOptions> options_;
    CrtRandom random_;
    bool building_ = false;
};
