#pragma once
// What the screens that talk to the registration service share (its reply format and parser,
// the domain list's reader and the checks of texts are in RegistrationText.h):
// the domain list with its short-lived cache, the test of whether the user's site can be reached
// from outside, and the checks of site names, e-mail addresses and account passwords.
//
// The service's host is the Server field of the settings' DNS section; it is empty until the
// user names one, and nothing is sent while it is. Every request is a form POST over https with
// verified certificates (CPhotoServerPostDlg): a service must offer HTTPS. Form values are
// percent-encoded as application/x-www-form-urlencoded says.
//
// Threads: the user-interface thread; the domain-list cache is process-wide.

#include "sharing/PhotoServerPostDlg.h"
#include "sharing/PhotoServerSettings.h"
#include "sharing/RegistrationText.h"

#include <string>
#include <utility>
#include <vector>

// Replaces the list with the service's domains; true when it holds one afterwards. A list that
// had entries is trusted for three minutes, and no request is sent meanwhile. Without a host, or
// when the answer has no markers, message 10054 is shown and the list keeps what it held.
bool FetchDomainList(std::vector<std::string>& domains, QWidget* parent);
// Tests only: forgets the cached answer.
void ForgetDomainList();

// Asks the service whether it reaches the user's site (the address of BuildServerBaseUrl) and
// finds "Lumvex Share" there: IDOK when it answered status 0, IDCANCEL otherwise, also for an
// answer that cannot be read.
class CPhotoServerTestServer : public CPhotoServerPostDlg {
public:
    CPhotoServerTestServer(const PhotoServerSettings& settings, int unused = 0);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    PhotoServerSettings settings_;
};
