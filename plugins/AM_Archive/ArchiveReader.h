#pragma once
// ArchiveReader: one open archive of the libarchive plug-in. Opening reads every member's
// header once; each extraction reads the archive again from its start up to the member (the
// formats are streams), asking for a password only when libarchive needs one.
//
// Passwords come from the host's callback through libarchive's passphrase callback: the
// archive's own (a 7-Zip archive whose headers are encrypted) while opening, a member's while
// its data is read. One answer is tried per call: a second request from libarchive means the
// answer was wrong, and the call fails with -6 so that the host can forget it and ask again.
// The archive's own password is kept while the archive is open (its members need it too).
//
// Threads: one reader is used by one thread at a time.

#include "plugins/interface/LumvexPlugIn.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct archive;

class ArchiveReader {
public:
    explicit ArchiveReader(const AmpOpenRecord& record);
    ~ArchiveReader();

    // LVX_AMP_OK, or -3 (no archive libarchive reads), -6 (wrong or missing password), -9 (the
    // host gave none).
    int32_t Open();
    const std::vector<AMP_FileInfoS>& Members() const { return members_; }
    // Writes the member into the target's file or buffer: LVX_AMP_OK, -6 when its password
    // is wrong, -9 when none was given or the progress callback stopped it, -1 for any other
    // failure (a member larger than the buffer; a file not written whole is removed).
    int32_t Extract(const AMP_FileInfoS& member, const AmpDecodeTarget& target);

    // A progressive extraction into the target's buffer.
    class Extraction;
    int32_t StartExtraction(const AMP_FileInfoS& member, const AmpDecodeTarget& target, Extraction** out);

    // Opens a reader positioned at the start with the archive's known password (null on failure),
    // for copying the members into a rewritten archive.
    struct archive* OpenForCopy();
    const std::string& Path() const { return path_; }
    const std::string& ArchivePassword() const { return archivePassword_; }

    // The passphrase bridge between libarchive and the host's callback.
    struct Passphrase {
        ArchiveReader* owner = nullptr;
        uint32_t flags = 0;
        std::string name;
        std::string answer;
        int asked = 0;
        int32_t hostAnswer = LVX_AMP_OK;
    };

private:
    struct archive* OpenReader(Passphrase* passphrase);
    // Opens a reader and moves to the member's header; null on failure with *result set.
    struct archive* SeekMember(const AMP_FileInfoS& member, Passphrase* passphrase, int32_t* result);
    int32_t ReadMembers(struct archive* reader);
    static int32_t Failure(struct archive* reader, const Passphrase& passphrase);

    std::string path_;
    AmpPasswordCallback passwordCallback_;
    void* userData_;
    std::string archivePassword_;
    std::vector<AMP_FileInfoS> members_;
    // A reader left after the last member extracted without a password, so that members asked
    // for in the archive's order are reached without reading the archive from its start again.
    struct archive* cursor_ = nullptr;
    std::uint32_t cursorNext_ = 0;
    std::unique_ptr<Passphrase> cursorPassphrase_;

public:
    // libarchive's passphrase callback over a Passphrase.
    static const char* AskHost(struct archive* reader, void* data);
};

class ArchiveReader::Extraction {
public:
    ~Extraction();
    // Reads more of the member: LVX_AMP_OK with *available bytes in the buffer (the member's
    // size once complete), or a failure as Extract's.
    int32_t Step(uint32_t* available);

private:
    friend class ArchiveReader;
    struct archive* reader_ = nullptr;
    std::unique_ptr<Passphrase> passphrase_;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::uint64_t done_ = 0;
    std::uint32_t size_ = 0;
    bool encrypted_ = false;
    int32_t failed_ = LVX_AMP_OK;
};
