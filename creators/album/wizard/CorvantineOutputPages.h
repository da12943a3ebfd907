#pragma once
// The album wizard's last pages: where a program or screen saver goes (the output page), how a
// Flash movie plays and where it goes (the two Flash pages), and the build page that builds
// the output and offers to start, test, install or burn it.
//
// Threads: the user-interface thread.

#include "creators/album/AlbumBuild.h"
#include "creators/album/wizard/CorvantineWizard.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CColorBtn;
class CSpinButtonCtrl;

// Whether every character of the path may stand in a file path: valid UTF-8 without control
// characters and without * ? " < > |.
bool IsValidOutputPathText(const std::string& path);

// What the output pages share: the project file's box, edit and browse button, the save
// dialog and the checks before Next that write the project file and probe the output file.
class CCorvantineOutputPageBase : public CCorvantinePage {
public:
    CCorvantineOutputPageBase(CCorvantineWizard& wizard, UINT dialogId);

    void OnSaveProjectClicked();
    void OnBrowseProject();

    std::string outputPath;
    std::string projectPath;
    int saveProject = 0;

    // Answers the save dialog (tests): the filter text, the default extension and the
    // initial name in, the chosen path out.
    std::function<bool(const std::string& filter, const std::string& extension, std::string* path)> saveChooser;

protected:
    // The project file as the box says: asks before overwriting another file, checks the
    // characters, writes it and makes it the wizard's project. False: stay on the page.
    bool SaveProjectIfAsked();
    // The character test with text 619; false: stay.
    bool CheckPathText(const std::string& path);
    // Offers to make the output's folder when it is missing (text of IDS_CV_CREATE_FOLDER);
    // false when the user declines: stay.
    bool OfferOutputFolder(const std::string& path);
    // Asks before replacing an existing output file, else probes that a file can be made
    // there (text 850 when not). False: stay.
    bool CheckOutputFile(const std::string& path);
    bool ChooseSaveFile(const std::string& filter, const std::string& extension, std::string* path);
    // The project path for a new page: the wizard's project, else My Documents' "Project.vrk".
    std::string DefaultProjectPath() const;
    void EnableProjectControls();
    static std::string DocumentsPath(const char* name);
};

class CCorvantineOutputPage : public CCorvantineOutputPageBase {
public:
    explicit CCorvantineOutputPage(CCorvantineWizard& wizard);

    void LoadFromOptions(CCorvantineOptions& options);
    void StoreToOptions(CCorvantineOptions& options);
    // The size box of the chosen entry (0 x 0: no limit), read from the page first.
    void GetMaxImageSize(int* width, int* height);

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    void DoDataExchange(bool save);
    void UpdateEstimate();
    void OnSizeChanged();
    void OnBrowseOutput();
    void OnOutputPathChanged();

    int stretchSmall = 0;
    int sizeEntry = 0;

protected:
    BOOL OnInitDialog() override;

private:
    const char* KindExtension() const;
};

class CCorvantineFlashSettingsPage : public CCorvantinePage {
public:
    explicit CCorvantineFlashSettingsPage(CCorvantineWizard& wizard);

    void LoadFromOptions(CCorvantineOptions& options);
    void StoreToOptions(CCorvantineOptions& options);

    LRESULT OnWizardNext() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    void DoDataExchange(bool save);
    void OnAutomatic();
    void OnManual();
    void OnTransitionTimeChanged();
    void OnDelayTimeChanged();
    void OnColorButton();

    int manual = 0;
    int transitionTime = 2;
    int delayTime = 2;
    int order = 0;
    int loop = 0;
    int hideButtons = 0;
    COLORREF backgroundColor = 0;
    int frameRate = 30;

protected:
    BOOL OnInitDialog() override;

private:
    void RaiseToOne(int editId, int* value);

    // Set while the page writes its controls: their change notices are not the user's.
    bool filling_ = false;
    CColorBtn* colour_ = nullptr;
    CSpinButtonCtrl* transitionSpin_ = nullptr;
    CSpinButtonCtrl* delaySpin_ = nullptr;
};

class CCorvantineFlashOutputPage : public CCorvantineOutputPageBase {
public:
    explicit CCorvantineFlashOutputPage(CCorvantineWizard& wizard);

    void LoadFromOptions(CCorvantineOptions& options);
    void StoreToOptions(CCorvantineOptions& options);

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    void DoDataExchange(bool save);
    void OnBrowseOutput();
    void OnOutputPathChanged();

    int stretch = 0;
    int width = 400;
    int height = 400;
    int generateHtml = 1;

protected:
    BOOL OnInitDialog() override;

private:
    CSpinButtonCtrl* widthSpin_ = nullptr;
    CSpinButtonCtrl* heightSpin_ = nullptr;
};

// The build page builds when it becomes active and is the build's host: progress, the cancel
// flag, the pump and the build's questions.
class CCorvantineBuildPage : public CCorvantinePage, public ICorvantineBuildHost {
public:
    static constexpr UINT_PTR kBuildTimer = 567;
    static constexpr UINT_PTR kSucceededTimer = 568;
    static constexpr UINT_PTR kFailedTimer = 569;

    explicit CCorvantineBuildPage(CCorvantineWizard& wizard);

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    bool OnCommand(UINT id) override;
    LRESULT OnMessage(Message& message) override;
    void OnTimer(UINT_PTR id);
    void OnStartShow();
    void OnTestSaver();
    void OnInstallSaver();
    void OnBurnDisc();
    void OnCancelBuild();

    bool IsBuilding() const { return building_; }
    // The user's saver folder, $XDG_DATA_HOME/lumvex/savers.
    static std::string SaverFolder();

    // ICorvantineBuildHost.
    void StorePages(int outputKind) override;
    void ShowCancel(bool show) override;
    bool IsCancelled() override { return cancelled_; }
    void SetProgressRange(int low, int high) override;
    void SetProgressPos(int pos) override;
    void SetProgressText(const std::string& text) override;
    void Pump() override;
    int MessageBox(const std::string& text, UINT type) override { return CCorvantinePage::MessageBox(text, type); }
    void ReportPathError(int code) override;

    // Seams: the build (default: the album build over the wizard's project), the program
    // starter (default: the argument vector started detached), the desktop's opener of a
    // movie (default: ShellOpen) and whether discs can be written here.
    std::function<int(ICorvantineBuildHost& host)> build;
    std::function<LONG(const std::vector<std::string>& argv)> starter;
    std::function<LONG(const std::string& path)> opener;
    std::function<bool()> discWritingAvailable;

private:
    int RunBuild();
    void Start(std::vector<std::string> argv);

    bool building_ = false;
    bool cancelled_ = false;
};
