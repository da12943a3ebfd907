#include "plugins/AM_LibArchive/ArchiveReader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kWindowsEpochOffset = 116444736000000000LL; // 1601 to 1970 in 100 ns
constexpr std::size_t kBlock = 64 * 1024;

// The header's ordinal in the archive, kept in the member record's reserved bytes.
void SetOrdinal(AMP_FileInfoS& member, std::uint32_t ordinal)
{
    std::memcpy(member.reserved, &ordinal, sizeof ordinal);
}

std::uint32_t Ordinal(const AMP_FileInfoS& member)
{
    std::uint32_t ordinal = 0;
    std::memcpy(&ordinal, member.reserved, sizeof ordinal);
    return ordinal;
}

void SetTime(AMP_FileInfoS& member, struct archive_entry* entry)
{
    if (!archive_entry_mtime_is_set(entry))
        return;
    const std::int64_t ticks = static_cast<std::int64_t>(archive_entry_mtime(entry)) * 10000000LL +
                               archive_entry_mtime_nsec(entry) / 100 + kWindowsEpochOffset;
    if (ticks <= 0)
        return;
    member.timeLow = static_cast<std::uint32_t>(ticks & 0xFFFFFFFFu);
    member.timeHigh = static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) >> 32);
}

// The member record of a header; false for what is neither a file nor a folder (links,
// devices), for files too large for the record and for paths that do not fit it.
bool DescribeMember(struct archive_entry* entry, std::uint32_t ordinal, AMP_FileInfoS* member)
{
    *member = AMP_FileInfoS{};
    const char* path = archive_entry_pathname_utf8(entry);
    if (!path)
        path = archive_entry_pathname(entry);
    if (!path || !*path)
        return false;
    std::string name = path;
    const auto type = archive_entry_filetype(entry);
    if (type == AE_IFDIR) {
        member->flags |= LVX_AMP_MEMBER_FOLDER;
        if (name.back() != '/')
            name.push_back('/');
    } else if (type != AE_IFREG) {
        return false;
    }
    const std::int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    if (size < 0 || size > static_cast<std::int64_t>(UINT32_MAX) || name.size() >= sizeof member->path)
        return false;
    if (archive_entry_is_encrypted(entry))
        member->flags |= LVX_AMP_MEMBER_ENCRYPTED;
    member->size = type == AE_IFDIR ? 0 : static_cast<std::uint32_t>(size);
    SetTime(*member, entry);
    std::memcpy(member->path, name.c_str(), name.size() + 1);
    SetOrdinal(*member, ordinal);
    return true;
}

bool IsPasswordError(struct archive* reader)
{
    const char* text = archive_error_string(reader);
    return text && (std::strstr(text, "assphrase") || std::strstr(text, "ncrypted") || std::strstr(text, "assword"));
}

// Where the member's bytes go: a file opened here or the host's buffer.
class Sink {
public:
    Sink(const AmpDecodeTarget& target, std::uint32_t size) : target_(target), size_(size) {}
    ~Sink()
    {
        if (fd_ >= 0)
            close(fd_);
        if (!complete_ && target_.path)
            unlink(target_.path);
    }
    bool Open()
    {
        if (!target_.path)
            return target_.buffer != nullptr;
        fd_ = open(target_.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
        return fd_ >= 0;
    }
    bool Write(const char* data, std::size_t n)
    {
        if (!target_.path) {
            // Never past the size the host made room for, whatever the archive holds.
            n = std::min<std::size_t>(n, size_ - std::min<std::uint64_t>(size_, done_));
            std::memcpy(static_cast<char*>(target_.buffer) + done_, data, n);
        } else {
            for (std::size_t written = 0; written < n;) {
                const ssize_t w = write(fd_, data + written, n - written);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return false;
                written += static_cast<std::size_t>(w);
            }
        }
        done_ += n;
        return !target_.progress ||
               target_.progress(target_.userData, static_cast<int32_t>(std::min<std::uint64_t>(done_, INT32_MAX)),
                                static_cast<int32_t>(std::min<std::uint64_t>(size_, INT32_MAX))) != 0;
    }
    bool Finish()
    {
        if (fd_ >= 0 && close(fd_) != 0) {
            fd_ = -1;
            return false;
        }
        fd_ = -1;
        complete_ = target_.path ? true : done_ == size_;
        return complete_;
    }

private:
    const AmpDecodeTarget& target_;
    std::uint32_t size_;
    std::uint64_t done_ = 0;
    int fd_ = -1;
    bool complete_ = false;
};

} // namespace

ArchiveReader::ArchiveReader(const AmpOpenRecord& record)
    : path_(record.path ? record.path : ""), passwordCallback_(record.password), userData_(record.userData)
{
}

struct archive* ArchiveReader::OpenReader(const std::string& password)
{
    struct archive* reader = archive_read_new();
    if (!reader)
        return nullptr;
    archive_read_support_filter_all(reader);
    archive_read_support_format_all(reader);
    if (!password.empty())
        archive_read_add_passphrase(reader, password.c_str());
    if (path_.empty() || archive_read_open_filename(reader, path_.c_str(), kBlock) != ARCHIVE_OK) {
        archive_read_free(reader);
        return nullptr;
    }
    return reader;
}

int32_t ArchiveReader::AskPassword(uint32_t flags, const char* name, std::string* password)
{
    if (!passwordCallback_)
        return LVX_AMP_CANCELLED;
    char buffer[256] = {};
    const int32_t answer = passwordCallback_(userData_, flags, name, sizeof buffer, buffer);
    buffer[sizeof buffer - 1] = '\0';
    if (answer != 0 || !buffer[0])
        return LVX_AMP_CANCELLED;
    *password = buffer;
    std::memset(buffer, 0, sizeof buffer);
    return LVX_AMP_OK;
}

int32_t ArchiveReader::ReadMembers(struct archive* reader)
{
    members_.clear();
    struct archive_entry* entry = nullptr;
    std::uint32_t ordinal = 0;
    int rc;
    while ((rc = archive_read_next_header(reader, &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
        AMP_FileInfoS member;
        if (DescribeMember(entry, ordinal++, &member))
            members_.push_back(member);
    }
    if (rc == ARCHIVE_EOF)
        return LVX_AMP_OK;
    if (IsPasswordError(reader))
        return LVX_AMP_WRONG_PASSWORD;
    // A damaged archive shows what could be read before the damage.
    return ordinal > 0 ? LVX_AMP_OK : LVX_AMP_CANNOT_OPEN;
}

int32_t ArchiveReader::Open()
{
    struct archive* reader = OpenReader(archivePassword_);
    if (!reader)
        return LVX_AMP_CANNOT_OPEN;
    int32_t rc = ReadMembers(reader);
    archive_read_free(reader);
    if (rc != LVX_AMP_WRONG_PASSWORD)
        return rc;
    // Headers that need the archive's password.
    if (AskPassword(LVX_AMP_PASSWORD_ARCHIVE, path_.c_str(), &archivePassword_) != LVX_AMP_OK)
        return LVX_AMP_CANCELLED;
    if (!(reader = OpenReader(archivePassword_)))
        return LVX_AMP_CANNOT_OPEN;
    rc = ReadMembers(reader);
    archive_read_free(reader);
    return rc;
}

int32_t ArchiveReader::Extract(const AMP_FileInfoS& member, const AmpDecodeTarget& target)
{
    if ((!target.path) == (!target.buffer) || (member.flags & LVX_AMP_MEMBER_FOLDER))
        return LVX_AMP_ERROR;
    const bool encrypted = (member.flags & LVX_AMP_MEMBER_ENCRYPTED) != 0;
    std::string password = archivePassword_;
    if (encrypted && AskPassword(LVX_AMP_PASSWORD_MEMBER, member.path, &password) != LVX_AMP_OK)
        return LVX_AMP_CANCELLED;
    struct archive* reader = OpenReader(password);
    std::fill(password.begin(), password.end(), '\0');
    if (!reader)
        return LVX_AMP_ERROR;
    struct archive_entry* entry = nullptr;
    int rc = ARCHIVE_OK;
    for (std::uint32_t ordinal = 0; ordinal <= Ordinal(member); ++ordinal)
        if ((rc = archive_read_next_header(reader, &entry)) != ARCHIVE_OK && rc != ARCHIVE_WARN)
            break;
    int32_t result = LVX_AMP_ERROR;
    if (rc == ARCHIVE_OK || rc == ARCHIVE_WARN) {
        Sink sink(target, member.size);
        std::vector<char> block(kBlock);
        bool ok = sink.Open();
        la_ssize_t n = 0;
        while (ok && (n = archive_read_data(reader, block.data(), block.size())) > 0)
            ok = sink.Write(block.data(), static_cast<std::size_t>(n));
        if (ok && n == 0 && sink.Finish())
            result = LVX_AMP_OK;
        else if (n < 0 && (encrypted || IsPasswordError(reader)))
            result = LVX_AMP_WRONG_PASSWORD;
        else if (ok && n == 0)
            result = LVX_AMP_ERROR;
        else if (!ok && n > 0)
            result = LVX_AMP_CANCELLED; // the host's progress stopped it (or the disk is full)
    }
    archive_read_free(reader);
    return result;
}
