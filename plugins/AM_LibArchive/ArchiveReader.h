#pragma once
// ArchiveReader: one open archive of the libarchive plug-in. Opening reads every member's
// header once; each extraction reads the archive again from its start up to the member (the
// formats are streams), with the member's password when it is encrypted.
//
// Passwords come from the host's callback: the archive's own (a 7-Zip archive whose headers
// are encrypted) while opening, a member's before its data is read. The reader remembers
// none: the host keeps them.
//
// Threads: one reader is used by one thread at a time.

#include "plugins/interface/LumvexPlugIn.h"

#include <cstdint>
#include <string>
#include <vector>

class ArchiveReader {
public:
    explicit ArchiveReader(const AmpOpenRecord& record);

    // LVX_AMP_OK, or -3 (no archive libarchive reads), -6 (wrong or missing password), -9 (the
    // host gave none).
    int32_t Open();
    const std::vector<AMP_FileInfoS>& Members() const { return members_; }
    // Writes the member into the target's file or buffer: LVX_AMP_OK, -6 when its password
    // is wrong, -9 when none was given, -1 for any other failure (a file not written whole is
    // removed).
    int32_t Extract(const AMP_FileInfoS& member, const AmpDecodeTarget& target);

private:
    struct archive* OpenReader(const std::string& password);
    int32_t AskPassword(uint32_t flags, const char* name, std::string* password);
    int32_t ReadMembers(struct archive* reader);

    std::string path_;
    AmpPasswordCallback passwordCallback_;
    void* userData_;
    std::string archivePassword_;
    std::vector<AMP_FileInfoS> members_;
};
