#pragma once
// The photo-sharing strings, in the program's string table ("LumvexSharing").

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

enum : UINT {
    // Ours: the system kept the account password in the settings tree and had no such message.
    IDS_SHARE_PASSWORD_NOT_REMEMBERED = 10900,
};

HINSTANCE SharingInstance();
// The text of a string id; empty when there is none.
const char* SharingString(UINT id);
