// Archive members: the input is opened as an archive by the archive plug-in's reader, as the
// browser opens a ZIP, 7-Zip, tar, RAR, ISO, CAB or LHA file like a folder. Every member's
// path must end within its record and reduce to a clean relative path or to nothing (no
// absolute path, no "..", no empty, "." or NUL part); every small member is extracted into a
// buffer of the size its header gives, which the reader must never write past (the sanitizer
// sees that), and into a file of the private folder, which must not outgrow that size.
// Anything else is a finding.
#include "fuzz/FuzzFolder.h"
#include "model/ArchiveFolder.h"
#include "plugins/AM_Archive/ArchiveReader.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The members a run looks at, and the largest it extracts: enough for every kind of header.
constexpr std::size_t kMembersLooked = 64;
constexpr std::uint32_t kLargestExtracted = 1u << 20;

void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.c_str());
    __builtin_trap();
}

int32_t AnswerPassword(void*, uint32_t, const char*, int32_t size, char* buffer)
{
    if (size < 2)
        return -9;
    std::strcpy(buffer, "x");
    return 0;
}

void CheckCleanPath(const std::string& clean)
{
    if (clean.empty())
        return;
    if (clean.front() == '/' || clean.back() == '/' || clean.find('\\') != std::string::npos ||
        clean.find('\0') != std::string::npos)
        Fail("a member path stays unclean", clean);
    for (std::size_t start = 0; start <= clean.size();) {
        std::size_t end = clean.find('/', start);
        if (end == std::string::npos)
            end = clean.size();
        const std::string part = clean.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            Fail("a member path keeps an empty, '.' or '..' part", clean);
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::PrivatePath("input.archive");
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    AmpOpenRecord record{1, path.c_str(), AnswerPassword, nullptr};
    ArchiveReader reader(record);
    if (reader.Open() != LVX_AMP_OK)
        return 0;
    const std::string output = fuzz::PrivatePath("member.out");
    for (std::size_t i = 0; i < reader.Members().size() && i < kMembersLooked; ++i) {
        const AMP_FileInfoS& member = reader.Members()[i];
        if (!std::memchr(member.path, 0, sizeof member.path))
            Fail("a member path runs past its record", std::string(member.path, sizeof member.path));
        bool folder = false;
        CheckCleanPath(CleanMemberPath(member.path, &folder));
        if (folder || (member.flags & LVX_AMP_MEMBER_FOLDER) || member.size > kLargestExtracted)
            continue;
        std::vector<std::uint8_t> buffer(member.size + 1u);
        AmpDecodeTarget intoBuffer{0, nullptr, buffer.data(), nullptr, nullptr, member.size};
        reader.Extract(member, intoBuffer);
        AmpDecodeTarget intoFile{0, output.c_str(), nullptr, nullptr, nullptr, 0};
        if (reader.Extract(member, intoFile) == LVX_AMP_OK) {
            struct stat facts {};
            if (stat(output.c_str(), &facts) == 0 && static_cast<std::uint64_t>(facts.st_size) > member.size)
                Fail("a member extracted outgrew its size", member.path);
        }
        std::remove(output.c_str());
    }
    return 0;
}
