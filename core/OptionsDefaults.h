#pragma once
// Defaults of options that depend on the machine rather than on the user's settings.
//
// Threads: any.

// The thumbnail colour scheme that light-on-dark installations start with, chosen by the
// machine's "CompanyID" (a text of at most 260 bytes): 2 (dark) for "7", "3", "11" or "12" in
// any case, else 0 (light), also when the key or value is missing.
int DefaultThumbColorScheme();
