#pragma once
// Putting written files on disc (fsync, fdatasync, syncfs), in one place, so that a test run
// can leave it out. A test never cuts the power, so a synchronisation proves nothing there; and
// on a disc that many processes write to, each one waits for the blocks of all of them (tens of
// milliseconds, more on a busy machine), which set the pace of the entries that write most:
// the catalogue engine's kill tests and every case's new settings stores. The programs always
// synchronise.
//
// Threads: any.

namespace base {

// fsync, fdatasync and syncfs of the descriptor; true when done (or left out).
bool SyncFile(int fd);
bool SyncFileData(int fd);
bool SyncFileSystem(int fd);

// Whether synchronisations are done: true unless a test run left them out.
bool DiscSyncsOn();

// For tests (the shared test main): every synchronisation of the process is left out, or done
// again.
void SetDiscSyncsForTests(bool on);

} // namespace base
