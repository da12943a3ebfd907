#pragma once
// What the screens that talk to the registration service share: its reply format and parser,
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

#include <string>
#include <utility>
#include <vector>

// The service's answer: three "name=value" lines, then free text.
struct RegistrationReply {
    int status = 0; // 0 is success; the other codes are each form's to map
    int secondNumber = 0;
    std::string message; // may be empty; a CR before the line feed stays part of it
    std::string rest;    // everything after the third line, white space left out
};

// True when the first three lines have their form. After a false result the fields set before
// the failing line keep their values, the others what the caller put there.
bool ParseRegistrationReply(const std::string& answer, RegistrationReply& reply);

// The service's address for a path; empty when the host is empty or is not a plain host name or
// address (with an optional port), so that a typed value cannot change where a request goes.
std::string RegistrationUrl(const std::string& server, const std::string& path);
// "key=value&key=value", each value encoded as a form value.
std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);
// The domains between "START DNS;" and "END DNS"; text before the start marker begins the first
// one. Entries that are not plain host labels (letters, digits, "-", ".") are dropped: they
// become part of host names. False when a marker is missing.
bool ReadDomainList(std::string answer, std::vector<std::string>& domains);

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

// Letters, digits, "-" and "_"; an empty text passes.
bool IsValidSiteName(const std::string& text);
// Letters and digits; an empty text passes.
bool IsValidAccountPassword(const std::string& text);
// One or more of letters, digits, "-", "_", "." before the "@"; after it letters, digits, "-"
// and ".", with a "." that is neither right after the "@" nor the last character.
bool IsValidEmailAddress(const std::string& text);
