#pragma once
// COptionsPhotoServerDlg: the photo-sharing page of the Options dialog. It keeps its own settings
// record for the dialog's life: loaded with the page, edited by the settings commands behind its
// buttons (which save what ends with OK), and saved whole by apply or the start button. A timer
// keeps the run state and the start/stop button current.
//
// Threads: the user-interface thread.

#include "options/OptionsDlgTemplate.h"
#include "sharing/PhotoServerSettings.h"

namespace DataManager {
class CDataManagerContext;
}

class COptionsPhotoServerDlg : public COptionsDlgTemplate {
public:
    static constexpr UINT_PTR kStatusTimer = 1;
    static constexpr UINT kStatusPeriodMs = 1500;

    COptionsPhotoServerDlg(QWidget* parent, COptions* options, DataManager::CDataManagerContext* context);

    void LoadPage() override;
    void StorePage() override;
    void ResetPage() override;
    int AddChangeFlags(int flags) override { return flags; }
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id) override;
    LRESULT WindowProc(Message& message) override;

    // -1 stop, 1 start, 0 nothing.
    int Mode() const { return mode_; }
    PhotoServerSettings settings;

protected:
    void DoDataExchange(bool fromControls) override;

private:
    void RefreshStatus();

    DataManager::CDataManagerContext* context_;
    int welcome_ = 1;
    int mode_ = 0;
};

// Puts the page into the Options dialog whenever the server is installed.
void InstallPhotoServerOptionsPage();
