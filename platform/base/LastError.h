#pragma once
// The calling thread's last error: the Win32 code that a failing call leaves behind for
// callers that ask for it afterwards. Each thread has its own value.

#include "platform/base/Types.h"

void SetLastError(DWORD error);
DWORD GetLastError();
