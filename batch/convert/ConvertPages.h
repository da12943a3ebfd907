#pragma once
// The convert tool's wizard: the format page (a format tab listing the encoders' formats and an
// advanced tab), the destination page, the pages page, the progress page and the finish page,
// and the vector settings dialog behind the format tab.
//
// Threads: user-interface thread only.

#include "batch/TabbedFirstPage.h"
#include "batch/WizardSheet.h"

#include <memory>

class ConvertJob;
class QListWidget;
class QComboBox;

class CConvertFormatTabDialog : public DialogBase {
public:
    CConvertFormatTabDialog(ConvertJob& job, QWidget* page);
    QListWidget* List() const { return list_; }
    // The focused row's format: with store, it becomes the job's format.
    void ReadSelection(bool store);
    void OnFormatSettings();

private:
    void Fill();
    DWORD FocusedCode() const;

    ConvertJob& job_;
    QListWidget* list_ = nullptr;
    bool hasSettings_ = false;
};

class CConvertFormatDialog : public CBatchTabbedFirstPage {
public:
    explicit CConvertFormatDialog(ConvertJob& job);
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    void OnHelp() override;

    CConvertFormatTabDialog* FormatTab() const { return format_; }

private:
    ConvertJob& job_;
    CConvertFormatTabDialog* format_ = nullptr;
};

class CConvertVectorSettingsDialog : public DialogBase {
public:
    CConvertVectorSettingsDialog(ConvertJob& job, QWidget* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControls();
    ConvertJob& job_;
};

class CConvertOptionsDialog : public PropertyPage {
public:
    explicit CConvertOptionsDialog(ConvertJob& job);
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnHelp() override;
    // The values into the job; false (the page stays) when the output folder fails its check.
    bool TakeValues();

private:
    QComboBox* Folders();
    void EnableFolder(bool on);
    void OnBrowse();
    void OnClearHistory();

    ConvertJob& job_;
};

class CConvertPagesDialog : public PropertyPage {
public:
    explicit CConvertPagesDialog(ConvertJob& job);
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnHelp() override;

private:
    ConvertJob& job_;
    NextButtonText next_;
};

class CConvertProgressDialog : public BatchProgressPage {
public:
    explicit CConvertProgressDialog(ConvertJob& job);
    void OnHelp() override;

protected:
    void PrepareRun() override;
    void RunWork() override;
    void AfterWork() override;

private:
    ConvertJob& convert_;
    bool stopped_ = false;
};

class CConvertFinishDialog : public BatchFinishPage {
public:
    explicit CConvertFinishDialog(ConvertJob& job);
    void OnHelp() override;

private:
    ConvertJob& convert_;
};

// The sheet with its five pages, as the tool's run builds it.
struct ConvertWizard {
    explicit ConvertWizard(ConvertJob& job);
    std::unique_ptr<CWizardSheet> sheet;
    CConvertFormatDialog* format;
    CConvertOptionsDialog* options;
    CConvertPagesDialog* pages;
    CConvertProgressDialog* progress;
    CConvertFinishDialog* finish;
};
