#pragma once
// A synchronised card's files as the wizard's controller lists them: their facts for the
// bookkeeping, the ticks of new files, and the deletion worker that frees the card.
//
// Threads: CardFilesOf and MarkNewFiles on the user-interface thread; the deletion runs on a
// thread of the program's thread library and reports through its callbacks.

#include "acquire/wizard/SyncDevice.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CAcquireFLController;

// One entry per item of the controller, in item order; a file whose facts cannot be read
// keeps a zero time and size.
std::vector<SyncCardFile> CardFilesOf(CAcquireFLController& controller);
// Ticks every new file and unticks the old ones (a join record with the same name and time);
// the number of new files.
int MarkNewFiles(CAcquireFLController& controller, const std::vector<SyncJoin>& joins);

// The deletion worker's list and its ways back: progress(k, count, path) before file k is
// deleted, done() once at the end (also after a cancel). Failures are not reported.
struct SyncDeletion {
    std::vector<std::string> paths;
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(std::size_t, std::size_t, const std::string&)> progress;
    std::function<void()> done;
};
// Runs the deletion on a new thread of the thread library; its id, 0 when none could be made
// (the deletion then has not run and done has not been called).
DWORD StartDeleteFilesThread(SyncDeletion deletion);
// The worker's body, for the thread and for callers that run it where they stand.
void DeleteFiles(const SyncDeletion& deletion);
