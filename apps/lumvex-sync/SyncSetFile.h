#pragma once
// The set file of the synchronisation program: where it lives, the names it may have, what it
// holds and the rsync command made of it. A set file is outside input to this program: it is
// read whatever it holds, and its folders reach rsync only as arguments after "--".
//
// Threads: any; no state.

#include <string>
#include <vector>

struct SyncSet {
    std::string name;
    std::string source;
    std::string destination;
    std::string log;
    int conflictResult = 0;
    bool stopOnErrors = true;
    bool autoReplace = true;
    bool logDetails = true;
};

// The user's Sync folder, where the set files are.
std::string SyncFolder();

// "<name>.ini" with a plain name of at most 200 bytes, so that a command line cannot reach a
// file outside the Sync folder.
bool IsSetFileName(const std::string& file);

// The set of the file; false when it is not a regular file. A set without a log file logs to
// sync.log in the Sync folder.
bool ReadSet(const std::string& file, SyncSet* set);

// The rsync command of a set. A destination file newer than its source is kept unless the set
// says always replace (a run has nobody to ask, so "ask" keeps it too); without automatic
// replacement no existing destination file is touched.
std::vector<std::string> RsyncCommand(const SyncSet& set);
