#pragma once
// The rename tool's wizard: the first page with its three tabs (template, search and replace,
// advanced), the case box and the live preview of every new name; the progress page that runs
// the rename; the finish page with the failures.
//
// Threads: user-interface thread only.

#include "batch/WizardSheet.h"

#include <memory>

class CRenameMainDialog;
class QComboBox;
class QTabBar;
class QTreeView;
class RenameJob;
class RenamePreviewModel;

// The template tab: template box with its history, digits or letters, start number and spin,
// the metadata references, and clearing the history.
class CRenameTemplateTabDialog : public DialogBase {
public:
    CRenameTemplateTabDialog(RenameJob& job, CRenameMainDialog& main);

    // Controls into the job (take) or the job into the controls.
    void TakeValues();
    void ShowValues();
    void OnUseTemplate();
    void OnDigits();
    void OnLetters();
    void OnStartIndexSpin(int delta);
    void OnStartIndexChange();
    void OnInsertMetadata();
    // The references replace the template box's remembered selection.
    void InsertReferences(const std::string& references);
    void OnClearTemplates();
    void FocusTemplate();
    QComboBox* TemplateBox() const;

    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowStartIndex();
    void RememberSelection();

    RenameJob& job_;
    CRenameMainDialog& main_;
    bool guard_ = false;
    long lastDigits_ = 0;
    long lastLetters_ = 0;
};

class CRenameSearchTabDialog : public DialogBase {
public:
    CRenameSearchTabDialog(RenameJob& job, CRenameMainDialog& main);
    void TakeValues();
    void ShowValues();
    void OnControlNotify(int id, WORD code) override;

private:
    void OnUseSearch();
    RenameJob& job_;
    CRenameMainDialog& main_;
};

class CRenameAdvancedTabDialog : public DialogBase {
public:
    explicit CRenameAdvancedTabDialog(RenameJob& job);
    void TakeValues();
    void ShowValues();

private:
    RenameJob& job_;
};

class CRenameMainDialog : public PropertyPage {
public:
    explicit CRenameMainDialog(RenameJob& job);
    ~CRenameMainDialog() override;

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnHelp() override;
    void OnControlNotify(int id, WORD code) override;

    void TakeValues();
    void ShowValues();
    void RefreshPreview();
    void FitNewNameColumn();
    // The row's name becomes the template source.
    void OnPreviewDblClk(int row);
    void ShowTab(int index);

    CRenameTemplateTabDialog* TemplateTab() const { return template_; }
    CRenameSearchTabDialog* SearchTab() const { return search_; }
    CRenameAdvancedTabDialog* AdvancedTab() const { return advanced_; }
    QTreeView* Preview() const { return preview_; }
    // The new name the preview shows in the row.
    std::string PreviewName(int row) const;

private:
    void Initialise();
    void PlaceTabs();

    RenameJob& job_;
    QTabBar* tabs_ = nullptr;
    CRenameTemplateTabDialog* template_ = nullptr;
    CRenameSearchTabDialog* search_ = nullptr;
    CRenameAdvancedTabDialog* advanced_ = nullptr;
    QTreeView* preview_ = nullptr;
    std::unique_ptr<RenamePreviewModel> model_;
    bool initialised_ = false;
};

class CRenameProgressDialog : public BatchProgressPage {
public:
    explicit CRenameProgressDialog(RenameJob& job);
    void OnHelp() override;
    // The run's step: the bar moves, pending events are served, false once cancelled.
    static bool RenameProgressStep(void* page);
    int LastResult() const { return result_; }

protected:
    void PrepareRun() override;
    void RunWork() override;
    void AfterWork() override;

private:
    bool AskAboutReadOnly();

    RenameJob& rename_;
    int result_ = -1;
    bool declined_ = false;
};

class CRenameFinishDialog : public BatchFinishPage {
public:
    explicit CRenameFinishDialog(RenameJob& job);
    void OnHelp() override;

private:
    RenameJob& rename_;
};

// Cancel while the rename runs stops the run, which then puts every name back and shows the
// finish page; at any other time it ends the wizard.
class CRenameSheet : public CWizardSheet {
public:
    using CWizardSheet::CWizardSheet;
    void OnCancel() override;
};

// The sheet with its three pages, as the tool's run builds it.
struct RenameWizard {
    explicit RenameWizard(RenameJob& job);
    std::unique_ptr<CRenameSheet> sheet;
    CRenameMainDialog* main;
    CRenameProgressDialog* progress;
    CRenameFinishDialog* finish;
};
