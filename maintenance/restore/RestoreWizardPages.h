#pragma once
// The restore wizard's pages: welcome, the options page on which a unit is chosen from the
// catalogue's list or by its index file, the progress page (the backup library's), and the
// finish page with the link to the error log.
//
// Threads: user-interface thread.

#include "maintenance/restore/RestoreWizard.h"
#include "platform/ui/Dialogs.h"

#include <functional>

namespace restore {

enum : UINT {
    IDD_RESTORE_WELCOME = 6186,
    IDD_RESTORE_OPTIONS = 6187,
    IDD_RESTORE_FINISH = 6189,
    IDC_FROM_LIST = 6366,
    IDC_BROWSE_MODE = 6365,
    IDC_SET_NAMES = 6345,
    IDC_SET_DATES = 6360,
    IDC_FIND_INDEX = 6347,
    IDC_FINISH_TEXT = 11034,
    IDC_ERROR_LINK = 11012,
    IDS_RESTORE_WARNING = 6268,
    IDS_INDEX_UNREADABLE = 6258,
};

// Topic 4400 of the program's help, which every page's Help button opens.
void OpenRestoreHelp();

class CRestoreWelcomePage : public PropertyPage {
public:
    explicit CRestoreWelcomePage(CRestoreWizard* wizard);
    BOOL OnSetActive() override;
    void OnHelp() override { OpenRestoreHelp(); }
};

class CRestoreOptionPage : public PropertyPage {
public:
    explicit CRestoreOptionPage(CRestoreWizard* wizard);
    BOOL OnSetActive() override;
    void OnHelp() override { OpenRestoreHelp(); }
    LRESULT OnWizardNext() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    bool Valid() const { return valid_; }
    // Tests: the index file the find button picks (empty: the dialog was cancelled) and the
    // answers to the page's questions.
    void SetIndexChooser(std::function<std::string()> choose) { chooseIndex_ = std::move(choose); }
    void SetAsk(std::function<int(UINT id, UINT type)> ask) { ask_ = std::move(ask); }

private:
    void ListMode();
    void BrowseMode();
    void FillDates();
    void DateChosen();
    void FindIndex();
    void ShowDetails(bool nameAndDate);
    void ClearDetails();
    void SetValid(bool valid);
    int Ask(UINT id, UINT type);
    CRestoreWizard* wizard_;
    std::string rememberedPath_;
    bool valid_ = false;
    std::function<std::string()> chooseIndex_;
    std::function<int(UINT, UINT)> ask_;
};

class CRestoreFinishPage : public PropertyPage {
public:
    explicit CRestoreFinishPage(CRestoreWizard* wizard);
    BOOL OnSetActive() override;
    void OnHelp() override { OpenRestoreHelp(); }
    bool OnCommand(UINT id) override;
    // Tests: how the log is opened; by default the desktop's "open".
    void SetOpener(std::function<void(const std::string&)> open) { open_ = std::move(open); }

private:
    CRestoreWizard* wizard_;
    std::function<void(const std::string&)> open_;
};

// The four pages in a wizard sheet, the welcome page first.
void BuildRestoreSheet(PropertySheet& sheet, CRestoreWizard* wizard);

} // namespace restore
