#pragma once
// The PDF wizard's pages: what to build, the pictures and their order, each picture's
// transition, the slide-show options with the output file, the output file or folder of the
// other two builds, and the build itself.
//
// Threads: the user-interface thread.

#include "creators/album/CorvantineListBox.h"
#include "creators/pdf/wizard/PDFWizard.h"
#include "model/DirEntry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CColorBtn;
class CQuivoFileList;
class CSpinButtonCtrl;
class QTimer;

// The base of the pages: controls from the wizard's templates; buttons asked of the sheet
// by a posted message.
class PDFWizardPage : public PropertyPage {
public:
    PDFWizardPage(PDFWizard& wizard, UINT dialogId, UINT title, UINT subtitle);

    PDFWizard& Wizard() const { return wizard_; }
    QWidget* Item(int id) { return GetDlgItem(this, id); }
    void OnHelp() override { wizard_.OnHelp(); }

protected:
    void PostWizardButtons(DWORD flags);
    int MessageBox(const std::string& text, UINT type);
    int MessageBox(UINT textId, UINT type) { return MessageBox(PDFWizardText(textId), type); }
    static std::string PDFWizardText(UINT id);

private:
    PDFWizard& wizard_;
};

class PDFIntroPage : public PDFWizardPage {
public:
    explicit PDFIntroPage(PDFWizard& wizard);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    bool OnCommand(UINT id) override;
};

class PDFFilesPage : public PDFWizardPage {
public:
    explicit PDFFilesPage(PDFWizard& wizard);
    ~PDFFilesPage() override;

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    LRESULT OnKickIdle() override;
    bool OnCommand(UINT id) override;
    LRESULT OnMessage(Message& message) override;
    void OnDestroy() override;

    void OnAdd();
    void OnRemove();
    void OnSelectionChanged();
    void UpdateButtons();
    // The wizard's table rebuilt in the list's order; pictures still listed keep their settings.
    void SyncPictures();
    CQuivoFileList* List() const { return list_.get(); }

    // Answers the select-items dialog (tests).
    std::function<bool(std::vector<std::string>* paths)> itemChooser;

private:
    void CreateList();
    bool ChooseItems(std::vector<std::string>* paths);
    bool IsStillImage(const DirEntryRefCountPtr& entry);

    std::unique_ptr<CQuivoFileList> list_;
    bool firstInit_ = true;
};

class PDFFileSettingsPage : public PDFWizardPage {
public:
    explicit PDFFileSettingsPage(PDFWizard& wizard);
    ~PDFFileSettingsPage() override;

    BOOL OnSetActive() override;
    LRESULT OnMessage(Message& message) override;
    void OnDestroy() override;
    LRESULT OnTransitionLink(WPARAM item);
    CCorvantineListBox* ListBox() const { return listBox_.get(); }

    // Sets the chosen transition, its name and the apply-to-all box; true for OK (tests).
    std::function<bool(int* transition, bool* applyToAll, std::string* name)> transitionDialog;

private:
    bool RunTransitionDialog(int* transition, bool* applyToAll, std::string* name);
    std::unique_ptr<CCorvantineListBox> listBox_;
};

// The path with ".pdf" added when its file name has no extension.
std::string WithPdfExtension(const std::string& path);
// Every character may stand in a file name or is a path separator.
bool HasOnlyNameCharacters(const std::string& path);

class PDFTransitionPage : public PDFWizardPage {
public:
    explicit PDFTransitionPage(PDFWizard& wizard);

    void LoadOptions(const PDFOptions& options);
    void StoreOptions(PDFOptions& options);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    void UpdateData(bool save);
    bool ValidateOutputFile();

    COLORREF backgroundColor = 0;
    int manual = 0;
    int repeat = 0;
    int delay = 2;
    int transitionTime = 2;
    int order = 1;
    std::string outputPath;

    // Answers the Save As dialog (tests).
    std::function<bool(std::string* path)> fileChooser;

private:
    void ApplyButtons();
    void OnDelayChanged();
    bool updating_ = false;
    CColorBtn* colour_ = nullptr;
    CSpinButtonCtrl* spin_ = nullptr;
};

class PDFConvertPage : public PDFWizardPage {
public:
    enum Mode : int { kFileMode = 1, kFolderMode = 2 };
    explicit PDFConvertPage(PDFWizard& wizard);

    void LoadOptions(const PDFOptions& options);
    void StoreOptions(PDFOptions& options);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    void UpdateData(bool save);
    bool ValidateOutputFile();
    bool ValidateOutputFolder(const std::string& folder);

    std::string name;
    std::string defaultFilePath;
    std::string folderPath;
    int fullScreen = 0;
    int mode = kFileMode;

    // Answer the Save As and folder dialogs (tests).
    std::function<bool(std::string* path)> fileChooser;
    std::function<bool(std::string* path)> folderChooser;

private:
    bool updating_ = false;
};

class PDFBuildPage : public PDFWizardPage {
public:
    explicit PDFBuildPage(PDFWizard& wizard);
    ~PDFBuildPage() override;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardBack() override;
    bool OnCommand(UINT id) override;

    void SetProgressRange(int maximum);
    void SetProgress(int position);
    void SetStatus(const std::string& text);
    // The build ended: texts, buttons and the launch button.
    void ShowOutcome(bool ok);
    // Opens the output (the launch button); the opener answers in tests.
    void OnLaunch();
    std::function<void(const std::string& path)> opener;
    // Tells of a finished build (tests wait for it).
    std::function<void(bool ok)> built;

private:
    std::unique_ptr<QTimer> timer_;
};
