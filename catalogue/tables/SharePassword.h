#pragma once
// The password of a share as the catalogue keeps it: never the text the user typed, but a salted
// hash that fits the 32-character PASSWORD column: "$s1$", then 6 bytes of salt and the first 15
// bytes of PBKDF2-HMAC-SHA256 over the password, both in base64. An empty column still means that
// the share has no password. The photo-sharing server checks a visitor's password against it.
//
// Threads: any.

#include <string>

// Whether the text is a hash of this form.
bool IsSharePasswordHash(const std::string& text);
// The column's text for a password: empty for none, a hash kept as it is, else a new hash; false
// when no hash could be made (no random salt), so that nothing is stored in its place.
bool StoredSharePassword(const std::string& password, std::string* stored);
// Whether the typed password is the one the column stands for. An empty column takes any
// password; a column of an older catalogue that still holds clear text is compared as text.
bool VerifySharePassword(const std::string& stored, const std::string& typed);
