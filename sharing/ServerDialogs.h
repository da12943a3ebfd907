#pragma once
// The server's own settings dialogs: COptionsPhotoServerWebserverDlg (address, port, time-out,
// log and run options) and COptionsPhotoServerRestrictionsDlg (the denied addresses). Their
// callers fill the members before DoModal and read them back after IDOK.
//
// Threads: the user-interface thread.

#include "platform/ui/Dialogs.h"
#include "sharing/PhotoServerSettings.h"

#include <string>

class COptionsPhotoServerWebserverDlg : public DialogBase {
public:
    // The store puts 80 in place of 65535 when it loads, so the dialog never lets it in.
    static constexpr int kMinPort = 1, kMaxPort = 65534;
    static constexpr int kMinTimeout = 10, kMaxTimeout = 300;

    explicit COptionsPhotoServerWebserverDlg(QWidget* parent = nullptr);

    std::string ipAddress; // "" after IDOK when the not-assigned entry was chosen
    int port = 8080;
    int timeout = 30;
    std::string logPath;
    int logEnable = 0;
    int useMaxSize = 0;
    int maxSizeMB = 50;
    int runOnExit = 1;
    int runMonitor = 1;
    int autoStart = 1;

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;

private:
    void SelectAddress();
    void UpdateControls();
    bool ReadNumber(int id, int low, int high, int& value);
};

class COptionsPhotoServerRestrictionsDlg : public DialogBase {
public:
    explicit COptionsPhotoServerRestrictionsDlg(QWidget* parent = nullptr);

    IpRestrictionList list;
    bool changed = false;

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;

private:
    void Add();
    void Remove();
};

// Whether text is a dotted IPv4 address (four numbers 0..255).
bool IsDottedIpv4(const std::string& text);

#include "sharing/ShareListDlg.h"

// The frame around the share list: its own settings copy, handed to the list child and taken
// back from it on OK.
class COptionsPhotoServerSharesDlg : public DialogBase {
public:
    COptionsPhotoServerSharesDlg(DataManager::CDataManagerContext* context, const PhotoServerSettings& settings,
                                 QWidget* parent, ShareItemChoosers choosers);

    PhotoServerSettings settings;

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;
    CPhotoServerSharesChildDlg* Child() const { return child_; }

private:
    CPhotoServerSharesChildDlg* child_;
};
