#pragma once
// The share properties windows: CPhotoServerSharesChildPropertiesDlg, the modal dialog that edits
// one share's name, page title, password and flags, and CPhotoServerSharesPropOnlyDlg, the same
// fields as a panel inside the share wizard.
//
// A stored share password is only a salted hash and cannot be shown again. A share that has one
// shows a fixed placeholder in both password fields: left as it is the stored hash stays, a new
// entry replaces it (the catalogue hashes it), and clearing both fields removes the password.
//
// Threads: the user-interface thread.

#include "platform/ui/Dialogs.h"

#include <string>

struct SharePropertiesRequest;

class CPhotoServerSharesChildPropertiesDlg : public DialogBase {
public:
    static constexpr int kMaxPassword = 15;
    // What the password fields show for a password that is kept.
    static constexpr const char* kPasswordPlaceholder = "*#*#*#*#";

    explicit CPhotoServerSharesChildPropertiesDlg(QWidget* parent = nullptr);

    // Filled by the caller before DoModal and read back after IDOK. The password is the stored
    // one (perhaps a hash) before, and after IDOK what is to be stored.
    std::string name, location, pageTitle, password;
    bool recursive = true;
    bool fullResolution = true;

    BOOL OnInitDialog() override;
    void OnOK() override;
};

// Runs the dialog over the sharing commands' request; IDOK or IDCANCEL.
int RunSharePropertiesDialog(SharePropertiesRequest& request);

// The share wizard's panel: a child window over template 270. The password is set through its
// button and starts empty; both check boxes start on.
class CPhotoServerSharesPropOnlyDlg : public DialogBase {
public:
    CPhotoServerSharesPropOnlyDlg(QWidget* parent, const std::string& name);

    std::string name, pageTitle, password;
    bool recursive = true;
    bool fullResolution = true;

    BOOL OnInitDialog() override;
    // Reads the fields into the members.
    void UpdateData();
    bool OnCommand(UINT id) override;
};

// The set-password dialog of the panel and the account dialog: a new password typed twice, both
// entries equal in exact case and made of ASCII letters and digits (empty allowed, at most 15);
// after IDOK the password, after Cancel the text as it was.
class COptionsPhotoServerWebserverSetpassDlg : public DialogBase {
public:
    explicit COptionsPhotoServerWebserverSetpassDlg(QWidget* parent = nullptr);

    std::string password;

    BOOL OnInitDialog() override;
    void OnOK() override;
};
