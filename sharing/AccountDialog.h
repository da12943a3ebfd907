#pragma once
// COptionsPhotoServerDNS: the account of an existing site (site name, domain, e-mail, password),
// changed at the registration service. The record changes only when the service accepts the
// change or the account wizard finishes.
//
// Threads: the user-interface thread.

#include "platform/ui/Dialogs.h"
#include "sharing/PhotoServerSettings.h"

#include <string>
#include <vector>

class COptionsPhotoServerDNS : public DialogBase {
public:
    COptionsPhotoServerDNS(const PhotoServerDnsRecord& record, QWidget* parent = nullptr);

    PhotoServerDnsRecord record;
    // Filled before the dialog runs (FetchDomainList).
    std::vector<std::string> domains;

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;

private:
    std::string ChosenDomain();
    UINT CheckEntries(const std::string& site, const std::string& domain, const std::string& email) const;
    bool SendChange(const std::string& site, const std::string& domain, const std::string& email);
    void Message(UINT text);

    std::string newPassword_;
};

// The message of a status the service answered to a change; 0 for success.
UINT AccountChangeMessage(int status);
