#pragma once
// The catalogue's side of the batch tools' output: the written file is registered in the
// catalogue of the browser's data-manager context and its scan queued, and a target other than
// the source takes over the source's catalogue record.
//
// Threads: the batch tool's; the context and the scan manager take their own locks.

#include "writing/BatchOutput.h"

#include <string>

class IBrowser;

// Registers the written file in the catalogue and scans it (in the calling thread) with the
// browser's thumbnail and date options; nothing when the context has no entry for the path.
void RegisterWrittenFile(const std::string& path, IBrowser* browser);

class BrowserBatchCatalogue : public IBatchOutputCatalogue {
public:
    explicit BrowserBatchCatalogue(IBrowser* browser) : browser_(browser) {}
    void CarryRecord(const DirEntryRefCountPtr& source, const std::string& target, bool replaced) override;
    void RegisterWrittenFile(const std::string& path) override { ::RegisterWrittenFile(path, browser_); }
    void ForgetFile(const std::string& path) override;

private:
    IBrowser* browser_;
};
