#pragma once
// ArchiveWriter: an archive being written by the libarchive plug-in, in ZIP (deflate, with
// AES-256 encryption when a password is given), 7-Zip (LZMA2) or tar (POSIX pax) form.
//
// The archive is written to a temporary file in the target's folder and renamed over the
// target only by a successful Finish; a writer that ends otherwise removes its temporary file,
// so an archive that cannot be completed leaves the folder as it was. Adding to an existing
// archive rewrites it: its members are copied first (those the new files replace left out),
// in the archive's own format and compression.
//
// Threads: one writer is used by one thread at a time.

#include "plugins/interface/LumvexPlugIn.h"

#include <cstdint>
#include <string>
#include <vector>

struct archive;
class ArchiveReader;

// The plug-in's add-parameters block.
struct ArchiveAddParams {
    AmpAddParamsHead head;
    int32_t level;    // 0 (store) to 9 (best); -1 the format's default
    uint32_t reserved;
};

class ArchiveWriter {
public:
    // A new archive of the format at path.
    ArchiveWriter(uint32_t formatCode, std::string path);
    // The existing archive of the reader, rewritten with the new files.
    explicit ArchiveWriter(ArchiveReader& existing);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Whether the format can be written at all.
    static bool CanWrite(uint32_t formatCode);

    // Starts the temporary file (once; later calls do nothing). The password protects the
    // new members where the format can; "" for none. LVX_AMP_OK, -7 for a format that cannot
    // be written, -1 otherwise.
    int32_t Begin(const std::string& password, const ArchiveAddParams* params,
                  const std::vector<std::string>& replacedNames);
    bool HasBegun() const { return archive_ != nullptr; }
    // Adds the files; their records stay valid until the writer ends. -9 when the progress
    // callback stopped it, -1 when a file cannot be read or written.
    int32_t Add(const AmpAddRequest& request, const AMP_FileInfoS** added);
    // Completes the archive and puts it in place: LVX_AMP_OK or -1.
    int32_t Finish(const AmpCloseRecord* record);

private:
    int32_t AddOne(const char* path, const char* name, const AmpAddRequest& request, AMP_FileInfoS* record);
    int32_t CopyExisting(const std::vector<std::string>& replacedNames);
    void Abandon();

    uint32_t formatCode_ = 0;
    std::string path_;
    std::string tempPath_;
    ArchiveReader* existing_ = nullptr;
    struct archive* archive_ = nullptr;
    int fd_ = -1;
    bool countsStored_ = false;  // the stored sizes can be measured while adding
    bool failed_ = false;
    std::string password_;
    std::vector<AMP_FileInfoS> added_;
};
