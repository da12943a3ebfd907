#pragma once
// The album wizard's first pages: the start page (which output, a new album or a project),
// the picture page (which pictures, in which order) and the per-picture page (each picture's
// transition, caption and sound).
//
// Threads: the user-interface thread.

#include "creators/album/wizard/CorvantineWizard.h"
#include "model/DirEntry.h"

#include <functional>

#include <memory>
#include <string>
#include <vector>

class CCorvantineListBox;
class CQuivoFileList;

class CCorvantineIntroPage : public CCorvantinePage {
public:
    explicit CCorvantineIntroPage(CCorvantineWizard& wizard);

    int GetOutputKind() const { return outputKind_; }
    void SetOutputKind(int kind) { outputKind_ = kind; }
    int GetStartMode() const { return startMode_; }

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    bool OnCommand(UINT id) override;
    void OnNewShow();
    void OnLoadShow();
    void OnBrowse();
    // Controls to values (save) or values to controls.
    void UpdateData(bool save);

    // Answers the project chooser in place of the open dialog (tests).
    std::function<bool(std::string* path)> projectChooser;

protected:
    BOOL OnInitDialog() override;
    // The open dialog for a project; true with the chosen path.
    bool ChooseProjectFile(std::string* path);

private:
    int outputKind_ = 0;
    int startMode_ = 0;
};

class CCorvantineFilesPage : public CCorvantinePage {
public:
    explicit CCorvantineFilesPage(CCorvantineWizard& wizard);
    ~CCorvantineFilesPage() override;

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    LRESULT OnKickIdle() override;
    bool OnCommand(UINT id) override;
    LRESULT OnMessage(Message& message) override;

    void OnAdd();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void OnSelectionChanged();
    // Back and Next for more than one picture or one of several pages, else Back only.
    void ApplyNextRule();

    void SetUseImageBasket(bool on) { useImageBasket_ = on; }
    // A loaded project shows its own pictures, not the browser's selection.
    void ClearFirstFill() { firstFillPending_ = false; }
    // The album table rebuilt in the list's order; pictures still listed keep their settings.
    void SyncAlbumItems();
    CQuivoFileList* List() const { return list_.get(); }

    // Answers the select-items dialog (tests).
    std::function<bool(std::vector<std::string>* paths)> itemChooser;

protected:
    BOOL OnInitDialog() override;
    void OnDestroyWindow() override;
    // The select-items dialog; true with the chosen paths.
    bool ChooseItems(std::vector<std::string>* paths);
    // The entry's display name is that of a still picture.
    bool IsStillImage(const DirEntryRefCountPtr& entry);

private:
    void FirstFill();
    void FillFromAlbum();
    void TakeEntries(const CDirRefTable& entries);

    std::unique_ptr<CQuivoFileList> list_;
    bool useImageBasket_ = false;
    bool firstFillPending_ = true;
};

class CCorvantineFileSettingsPage : public CCorvantinePage {
public:
    explicit CCorvantineFileSettingsPage(CCorvantineWizard& wizard);
    ~CCorvantineFileSettingsPage() override;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnMessage(Message& message) override;
    // Message 32769 from the album list: row 0 audio, 1 caption, 2 transition.
    LRESULT OnItemSetting(WPARAM item, LPARAM row);
    CCorvantineListBox* ListBox() const { return listBox_.get(); }

    // Answer the three dialogs (tests): true for OK, after changing the picture's record.
    std::function<bool(CCorvantineFile* file)> audioDialog;
    std::function<bool(CCorvantineFile* file)> captionDialog;
    // With the dialog's mode; sets the chosen transition and the apply-to-all box.
    std::function<bool(int mode, int* transition, bool* applyToAll, std::string* name)> transitionDialog;

protected:
    BOOL OnInitDialog() override;
    void OnDestroyWindow() override;
    // Whether the context's browse-and-scan manager runs a job; cancels them all.
    bool HasRunningScan();
    void CancelScans();
    // Scans the entries in the background so that their thumbnails and properties are current.
    void StartScan(const CDirRefTable& entries);

private:
    bool RunAudioDialog(CCorvantineFile* file);
    bool RunCaptionDialog(CCorvantineFile* file);
    bool RunTransitionDialog(int mode, int* transition, bool* applyToAll, std::string* name);

    std::unique_ptr<CCorvantineListBox> listBox_;
};
