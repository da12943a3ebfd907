#pragma once
// The texts of the registration service: its reply format and parser, the domain list in its
// answers, the service's address, the form bodies sent to it and the checks of site names,
// e-mail addresses and account passwords. The answers are outside input and are read whatever
// they hold.
//
// Threads: any; no state.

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

// Letters, digits, "-" and "_"; an empty text passes.
bool IsValidSiteName(const std::string& text);
// Letters and digits; an empty text passes.
bool IsValidAccountPassword(const std::string& text);
// One or more of letters, digits, "-", "_", "." before the "@"; after it letters, digits, "-"
// and ".", with a "." that is neither right after the "@" nor the last character.
bool IsValidEmailAddress(const std::string& text);
