#pragma once
// CCorvantineWizard: the album creator that the browser's create-slide-show command runs
// modally. It owns the pages, the album settings (loaded when it is made, saved when it goes),
// the album project with its picture table, and the page sequence the start page chooses.
// Pages leave the sheet when another sequence is installed but stay the wizard's own.
//
// Threads: the user-interface thread of the browser that opened it.

#include "creators/album/AlbumOptions.h"
#include "creators/album/AlbumProject.h"
#include "platform/ui/Dialogs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDataManagerContext;
class CCorvantineIntroPage;
class CCorvantineFilesPage;
class CCorvantineFileSettingsPage;
class CCorvantineSettingsPage;
class CCorvantineOutputPage;
class CCorvantineFlashSettingsPage;
class CCorvantineFlashOutputPage;
class CCorvantineBuildPage;
class IBrowser;

// What the browser is asked to burn: WM_APP + 14 with the output path as an owned payload.
constexpr UINT kCorvantineBurnMessage = 0x8000 + 14;

class CCorvantineWizard : public PropertySheet {
public:
    static constexpr int kHelpContext = 6500;

    // browser: the window whose selection the pictures come from (its context resolves them);
    // parent: the window that owns the wizard and hears the burn request.
    CCorvantineWizard(IBrowser* browser, QWidget* parent);
    ~CCorvantineWizard() override;

    BOOL OnInitDialog() override;
    // Refused while the build runs: the build still holds the pages and the output file.
    void OnCancel() override;
    void OnHelp();

    // ---- The page sequence
    void QueuePage(PropertyPage* page);
    void QueueFlashPages();
    void QueueProgramPages();
    // 0 program, 1 screen saver, 2 Flash movie, as the start page holds it.
    int GetOutputKind() const;
    void UseImageBasket();

    // ---- The project
    const std::string& GetProjectPath() const { return projectPath_; }
    void SetProjectPath(const std::string& path) { projectPath_ = path; }
    // Collects the tabs into the options and writes the project; 0 when it cannot be written.
    int SaveProject(const char* path);
    // 1 with the album, the options and the tabs taken from the file; 0 when it is no
    // project. missing counts the files that are gone.
    int LoadProject(const char* path, int* outputKind, int* missing);

    // ---- The output
    const std::string& GetOutputPath() const { return outputPath_; }
    void SetOutputPath(const std::string& path) { outputPath_ = path; }
    // The pages' values into the album options, for the output kind's pages.
    void StorePages(int outputKind);
    // What the output page shows: the build's estimate of the output file's size.
    std::uint64_t EstimateOutputSize();
    // Asks the parent window to burn the output file to a disc; the path travels as a payload
    // that is freed when the window is gone.
    void BurnOutput();

    IBrowser* Browser() const { return browser_; }
    CDataManagerContext* Context() const { return context_; }
    CCorvantineOptions& GetOptions() { return *options_; }
    CorvantineFileTable& GetAlbumFiles() { return project_->GetFiles(); }
    CCorvantineProject& Project() { return *project_; }

    CCorvantineIntroPage& IntroPage() { return *intro_; }
    CCorvantineFilesPage& FilesPage() { return *files_; }
    CCorvantineFileSettingsPage& FileSettingsPage() { return *fileSettings_; }
    CCorvantineSettingsPage& SettingsPage() { return *settings_; }
    CCorvantineOutputPage& OutputPage() { return *output_; }
    CCorvantineFlashSettingsPage& FlashSettingsPage() { return *flashSettings_; }
    CCorvantineFlashOutputPage& FlashOutputPage() { return *flashOutput_; }
    CCorvantineBuildPage& BuildPage() { return *build_; }

private:
    void LoadPages();
    void InstallSequence(const std::vector<PropertyPage*>& pages);

    IBrowser* browser_;
    CDataManagerContext* context_;
    QWidget* parent_;
    std::unique_ptr<CCorvantineOptions> options_;
    std::unique_ptr<CCorvantineProject> project_;
    std::string projectPath_;
    std::string outputPath_;
    std::vector<PropertyPage*> sequence_;
    // The pages, owned here: the sheet lets go of those a new sequence removes.
    std::unique_ptr<CCorvantineIntroPage> intro_;
    std::unique_ptr<CCorvantineFilesPage> files_;
    std::unique_ptr<CCorvantineFileSettingsPage> fileSettings_;
    std::unique_ptr<CCorvantineSettingsPage> settings_;
    std::unique_ptr<CCorvantineOutputPage> output_;
    std::unique_ptr<CCorvantineFlashSettingsPage> flashSettings_;
    std::unique_ptr<CCorvantineFlashOutputPage> flashOutput_;
    std::unique_ptr<CCorvantineBuildPage> build_;
};

// The base of the wizard's pages: controls from the wizard's template, created (OnInitDialog)
// when the page is first shown and again after the sheet let it go; buttons are asked of the
// sheet by a posted message.
class CCorvantinePage : public PropertyPage {
public:
    CCorvantinePage(CCorvantineWizard& wizard, UINT dialogId);

    CCorvantineWizard& Wizard() const { return wizard_; }
    QWidget* Item(int id) { return GetDlgItem(this, id); }
    bool IsCreated() const { return created_; }
    // OnInitDialog unless the page's window exists.
    void Create();

    BOOL OnSetActive() override;
    void OnDestroy() override;
    void OnHelp() override { wizard_.OnHelp(); }

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    // What OnInitDialog made for the page's window goes.
    virtual void OnDestroyWindow() {}
    void PostWizardButtons(DWORD flags);
    int MessageBox(const std::string& text, UINT type);

private:
    CCorvantineWizard& wizard_;
    bool created_ = false;
};
