#pragma once
// The crash record: while installed, a fault signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// that no guarded call catches writes a one-line record into a file named beforehand, with
// async-signal-safe calls only, and then ends the process as it would have ended without the
// recorder (the handler that was there before, or the default action). Nothing else runs
// inside the signal handler; the program shows its message at its next start, when it finds
// the record.
//
// Threads: Install, Remove and TakeCrashRecord on one thread (the user-interface thread); the
// handler runs on whichever thread faults.

#include <string>

namespace modules {

// Installs the handlers (again: the record's path changes). False when the path is too long.
bool InstallCrashRecorder(const std::string& recordPath);
// Puts back the handlers that were there before.
void RemoveCrashRecorder();
bool IsCrashRecorderInstalled();

// True when a record exists at the path; it is removed, and its signal number goes to *signal.
bool TakeCrashRecord(const std::string& recordPath, int* signal);

} // namespace modules
