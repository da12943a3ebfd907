#pragma once
// The output of the batch tools that rewrite pictures: every finished picture is encoded page
// by page into a hidden temporary file made exclusively in the target's folder (where a link
// leads, the link staying; files::FileReplacement), and only a complete file that is on disc
// takes the target's place, in one rename, so the old target stays whole until the new one is
// there. The source's attributes (mode, group, extended attributes, access list), modification
// time (on request) and read-only mark are carried over, the target goes to the tool's list of
// replaced or new files, and the catalogue hears of it through the hook the caller gives (the
// browser's data-manager context).
//
// Threads: the caller's (a batch tool's worker); the hook is called on that thread.

#include "imaging/Dib.h"
#include "model/DirEntry.h"

#include <list>
#include <string>

class Image;
class ImageWriter;
class PlugInManager;

// What the catalogue does with a written file.
class IBatchOutputCatalogue {
public:
    virtual ~IBatchOutputCatalogue() = default;
    // The target is a file other than the source: the source's catalogue record goes to it
    // (replaced: the target's old record is removed first).
    virtual void CarryRecord(const DirEntryRefCountPtr& source, const std::string& target, bool replaced) = 0;
    // The written file is registered and its scan queued.
    virtual void RegisterWrittenFile(const std::string& path) = 0;
    // A file the tool removed: its catalogue record goes too.
    virtual void ForgetFile(const std::string& path) { (void)path; }
};

// The bitmap of a finished page, made on the heap and handed over (freed with DeleteDib), or
// null when the tool has none.
using BatchPageCallback = Dib* (*)(void* context, int page);

struct BatchWriteRequest {
    DirEntryRefCountPtr sourceEntry;       // its file gives the read-only mark
    std::string sourcePath;                // gives the time; compared with the target exactly
    std::string targetPath;
    Image* sourceImage = nullptr;          // format code, and per page metadata, embedded data, audio, profile
    int pageCount = 0;
    int keepTimes = 0;                     // the target gets the source's modification time
    const void* encoderOptions = nullptr;  // handed unchanged to every page
    std::list<std::string>* replacedList = nullptr; // targets that existed before, newest first
    std::list<std::string>* newList = nullptr;      // targets that did not
    IBatchOutputCatalogue* catalogue = nullptr;
    BatchPageCallback pageCallback = nullptr;
    void* pageContext = nullptr;
    ProgressCallback progress = nullptr;
    void* progressContext = nullptr;
    // In place of the pages: the whole output written into the temporary file at once (a
    // lossless transform), true when written, else false with *errorText saying why.
    bool (*fileWriter)(void* context, const std::string& temporary, std::string* errorText) = nullptr;
    void* fileContext = nullptr;
    std::string temporarySuffix;           // the temporary file's ending, for writers that go by it
    std::string errorText;                 // out: empty on success, else why it failed
    enum Stage { kWritten, kTemporaryFailed, kContentFailed, kPlacingFailed };
    Stage failedStage = kWritten;          // out: where a failed write stopped
};

// 1 written; 0 not (the error text says why, or is empty when the tool gave no page). On
// failure the target is as it was and no temporary file is left.
int WriteBatchOutput(PlugInManager& manager, BatchWriteRequest& request);

// The text of a writer's result: -5 (the encoder refused) is the encoder's own text for its
// last result; every other result has its own text.
void GetWriteErrorText(int result, const ImageWriter& writer, std::string* text);

// Puts a finished temporary file in place of the target (a file, not a link: see
// files::RewriteTarget) in one rename, with the attributes of the file attributesFrom (else the
// target's) and on disc first (the tests' rename alone, when set): true once it is there; false
// with the target as it was and the temporary file removed (left to the caller by the tests'
// rename).
bool RenameBatchOutput(const std::string& from, const std::string& to, const std::string& attributesFrom = {});

// Tests put a failing rename in place of the system's; null gives the system's back.
void SetBatchRenameForTesting(int (*rename)(const char* from, const char* to));

// The texts of the batch output.
enum : unsigned {
    kIdsTempFileFailed = 1527,
    kIdsTargetWriteDenied = 1528,
    kIdsNoEncoder = 1536,
    kIdsSinglePageFormat = 1537,
    kIdsTargetUnreadable = 1538,
    kIdsPageOutOfOrder = 1539,
    kIdsMissingArgument = 1540,
    kIdsWriteStopped = 1541,
    kIdsWriteFailed = 1542,
};
