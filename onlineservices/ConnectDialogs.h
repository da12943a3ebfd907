#pragma once
// The two questions the library asks: whether to connect to the online services now (701),
// and whether to check for software updates now (3019).
//
// Threads: user-interface thread only.

#include "onlineservices/Veltora.h"
#include "platform/ui/Dialogs.h"

#include <QLabel>

namespace veltora {

enum : int {
    IDD_CONNECT = 701,
    IDC_CONNECT_NOW = 3000,
    IDC_DONT_CONNECT = 3001,
    IDC_PRIVACY_LINK = 3009,
    IDC_CONNECT_AUTOMATICALLY = 3010,
    IDD_UPDATE_REMINDER = 3019,
};

// Connect now ends it with IDOK, do not connect now with IDCANCEL; the check box is read
// after it closes. F1 asks the help call-back (when there is one) for the dialog's topic 770
// with the focused control.
class CConnectDlg : public DialogBase {
public:
    explicit CConnectDlg(VeltoraHelpCallback help = nullptr);
    bool ConnectAutomatically() { return IsDlgButtonChecked(this, IDC_CONNECT_AUTOMATICALLY) == BST_CHECKED; }

    bool OnCommand(UINT id) override;
};

// Check now (the default) ends it with IDOK, remind me later with IDCANCEL.
class CUpdateReminderDlg : public DialogBase {
public:
    CUpdateReminderDlg();
};

} // namespace veltora
