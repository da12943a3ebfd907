#pragma once
// The copy-EXIF wizard: the start page (direction and options), the mappings page with its
// fields dialog, the progress page that runs the copy and the finish page with the failures.
//
// Threads: user-interface thread only.

#include "batch/WizardSheet.h"
#include "batch/exif/CopyExifJob.h"

#include <memory>

class QTreeWidget;

class CCopyExifStartDialog : public PropertyPage {
public:
    explicit CCopyExifStartDialog(CopyExifJob& job);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnHelp() override;

private:
    CopyExifJob& job_;
};

class CCopyExifMappingsDialog : public PropertyPage {
public:
    explicit CCopyExifMappingsDialog(CopyExifJob& job);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnHelp() override;

    void Refresh();
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void MoveSelected(int by);
    QTreeWidget* List() const;
    // The row of the selection mark; -1 for none.
    int SelectedRow() const;

private:
    void Select(int row);
    CopyExifJob& job_;
};

// Picks a mapping's source and destination fields and whether the copy replaces or appends.
class CCopyExifFieldsDialog : public DialogBase {
public:
    enum : int { kAdd = 0, kEdit = 1 };
    CCopyExifFieldsDialog(CopyExifJob& job, CFieldMapping& mapping, int mode, QWidget* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnControlNotify(int id, WORD code) override;

    void OnSourceChange();
    void OnDestinationChange();

private:
    int SelectedId(int listId, const std::vector<int>& ids) const;
    CopyExifJob& job_;
    CFieldMapping& mapping_;
    int mode_;
    std::vector<int> sources_;
    std::vector<int> destinations_;
};

class CCopyExifProgressDialog : public BatchProgressPage, public CopyExifProgress {
public:
    explicit CCopyExifProgressDialog(CopyExifJob& job);
    void OnHelp() override;

    void SwitchMode(bool copy) override;
    bool Step() override;
    int StepCount() const { return steps_; }

protected:
    void PrepareRun() override;
    void RunWork() override;
    void ShowEndState() override;

private:
    void ShowCounter();
    void ShowMappingLabels(int mapping);
    CopyExifJob& copy_;
    int files_ = 0;
    int mapping_ = 0;
    bool checkMode_ = true;
    int steps_ = 0;
};

class CCopyExifFinishDialog : public BatchFinishPage {
public:
    explicit CCopyExifFinishDialog(CopyExifJob& job);
    void OnHelp() override;

private:
    CopyExifJob& copy_;
};

struct CopyExifWizard {
    explicit CopyExifWizard(CopyExifJob& job);
    std::unique_ptr<CWizardSheet> sheet;
    CCopyExifStartDialog* start;
    CCopyExifMappingsDialog* mappings;
    CCopyExifProgressDialog* progress;
    CCopyExifFinishDialog* finish;
};
