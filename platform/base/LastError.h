#pragma once
// The calling thread's last error: the Win32 code that a failing call leaves behind for
// callers that ask for it afterwards. Each thread has its own value.

#include "platform/base/Types.h"

#include <string>

void SetLastError(DWORD error);
DWORD GetLastError();

// The system's message text for an error code (without the line break that ended it);
// false when the system has no text for the code.
bool SystemErrorText(DWORD error, std::string& text);
