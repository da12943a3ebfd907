#include "plugins/AM_Archive/ArchiveReader.h"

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

// Whether the header at the member's ordinal is the member the host names.
bool SamePath(struct archive_entry* entry, const AMP_FileInfoS& member)
{
    const char* path = archive_entry_pathname_utf8(entry);
    if (!path)
        path = archive_entry_pathname(entry);
    if (!path)
        return false;
    std::string a = path;
    std::string b(member.path, strnlen(member.path, sizeof member.path));
    while (!a.empty() && a.back() == '/')
        a.pop_back();
    while (!b.empty() && b.back() == '/')
        b.pop_back();
    return a == b;
}

// Where the member's bytes go: a file opened here or the host's buffer.
class Sink {
public:
    Sink(const AmpDecodeTarget& target, std::uint32_t size) : target_(target), size_(size) {}
    bool Overflowed() const { return overflow_; }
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
            return target_.buffer != nullptr && target_.bufferSize >= size_;
        fd_ = open(target_.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
        return fd_ >= 0;
    }
    bool Write(const char* data, std::size_t n)
    {
        if (!target_.path) {
            // Never past the room the host gave, whatever the archive holds.
            if (done_ > target_.bufferSize || n > target_.bufferSize - done_) {
                overflow_ = true;
                return false;
            }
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
    bool overflow_ = false;
};

} // namespace

ArchiveReader::ArchiveReader(const AmpOpenRecord& record)
    : path_(record.path ? record.path : ""), passwordCallback_(record.password), userData_(record.userData)
{
}

ArchiveReader::~ArchiveReader()
{
    if (cursor_)
        archive_read_free(cursor_);
    std::fill(archivePassword_.begin(), archivePassword_.end(), '\0');
}

const char* ArchiveReader::AskHost(struct archive*, void* data)
{
    auto* passphrase = static_cast<Passphrase*>(data);
    // A second request in one call: the answer was wrong. The host forgets it and asks again.
    if (passphrase->asked++ > 0 || !passphrase->owner->passwordCallback_) {
        passphrase->hostAnswer = passphrase->asked > 1 ? LVX_AMP_WRONG_PASSWORD : LVX_AMP_CANCELLED;
        return nullptr;
    }
    char buffer[256] = {};
    const int32_t answer = passphrase->owner->passwordCallback_(passphrase->owner->userData_, passphrase->flags,
                                                                passphrase->name.c_str(), sizeof buffer, buffer);
    buffer[sizeof buffer - 1] = '\0';
    if (answer != 0 || !buffer[0]) {
        passphrase->hostAnswer = answer == LVX_AMP_OK || answer == LVX_AMP_NOT_UNDERSTOOD ? LVX_AMP_CANCELLED : answer;
        std::memset(buffer, 0, sizeof buffer);
        return nullptr;
    }
    passphrase->answer = buffer;
    std::memset(buffer, 0, sizeof buffer);
    return passphrase->answer.c_str();
}

struct archive* ArchiveReader::OpenReader(Passphrase* passphrase)
{
    struct archive* reader = archive_read_new();
    if (!reader)
        return nullptr;
    archive_read_support_filter_all(reader);
    archive_read_support_format_all(reader);
    if (!archivePassword_.empty())
        archive_read_add_passphrase(reader, archivePassword_.c_str());
    if (passphrase)
        archive_read_set_passphrase_callback(reader, passphrase, &ArchiveReader::AskHost);
    if (path_.empty() || archive_read_open_filename(reader, path_.c_str(), kBlock) != ARCHIVE_OK) {
        archive_read_free(reader);
        return nullptr;
    }
    return reader;
}

struct archive* ArchiveReader::OpenForCopy()
{
    return OpenReader(nullptr);
}

int32_t ArchiveReader::Failure(struct archive* reader, const Passphrase& passphrase)
{
    if (passphrase.hostAnswer != LVX_AMP_OK)
        return passphrase.hostAnswer;
    if (passphrase.asked > 0 || IsPasswordError(reader))
        return LVX_AMP_WRONG_PASSWORD;
    return LVX_AMP_ERROR;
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
    Passphrase passphrase;
    passphrase.owner = this;
    passphrase.flags = LVX_AMP_PASSWORD_ARCHIVE | LVX_AMP_PASSWORD_MEMBER;
    passphrase.name = path_;
    struct archive* reader = OpenReader(&passphrase);
    if (!reader)
        return passphrase.hostAnswer != LVX_AMP_OK ? passphrase.hostAnswer
               : passphrase.asked > 0              ? LVX_AMP_WRONG_PASSWORD
                                                   : LVX_AMP_CANNOT_OPEN;
    int32_t rc = ReadMembers(reader);
    archive_read_free(reader);
    if (rc == LVX_AMP_WRONG_PASSWORD && passphrase.hostAnswer != LVX_AMP_OK)
        rc = passphrase.hostAnswer;
    // Headers that needed a password: the members need the same one.
    if (rc == LVX_AMP_OK && !passphrase.answer.empty())
        archivePassword_ = passphrase.answer;
    std::fill(passphrase.answer.begin(), passphrase.answer.end(), '\0');
    return rc;
}

struct archive* ArchiveReader::SeekMember(const AMP_FileInfoS& member, Passphrase* passphrase, int32_t* result)
{
    *result = LVX_AMP_ERROR;
    struct archive* reader = OpenReader(passphrase);
    if (!reader)
        return nullptr;
    struct archive_entry* entry = nullptr;
    int rc = ARCHIVE_OK;
    for (std::uint32_t ordinal = 0; ordinal <= Ordinal(member); ++ordinal)
        if ((rc = archive_read_next_header(reader, &entry)) != ARCHIVE_OK && rc != ARCHIVE_WARN)
            break;
    if ((rc != ARCHIVE_OK && rc != ARCHIVE_WARN) || !SamePath(entry, member)) {
        archive_read_free(reader);
        return nullptr;
    }
    return reader;
}

int32_t ArchiveReader::Extract(const AMP_FileInfoS& member, const AmpDecodeTarget& target)
{
    if ((!target.path) == (!target.buffer) || (member.flags & LVX_AMP_MEMBER_FOLDER))
        return LVX_AMP_ERROR;
    // Members without a password are read on from where the last one ended when they come
    // later in the archive.
    const bool plain = !(member.flags & LVX_AMP_MEMBER_ENCRYPTED) && archivePassword_.empty();
    struct archive* reader = nullptr;
    if (plain && cursor_ && Ordinal(member) >= cursorNext_) {
        struct archive_entry* entry = nullptr;
        int rc = ARCHIVE_OK;
        for (std::uint32_t ordinal = cursorNext_; ordinal <= Ordinal(member); ++ordinal)
            if ((rc = archive_read_next_header(cursor_, &entry)) != ARCHIVE_OK && rc != ARCHIVE_WARN)
                break;
        if ((rc == ARCHIVE_OK || rc == ARCHIVE_WARN) && SamePath(entry, member))
            reader = cursor_;
        else
            archive_read_free(cursor_);
        cursor_ = nullptr;
    } else if (plain && cursor_) {
        archive_read_free(cursor_);
        cursor_ = nullptr;
    }
    Passphrase passphrase;
    passphrase.owner = this;
    passphrase.flags = LVX_AMP_PASSWORD_MEMBER;
    passphrase.name.assign(member.path, strnlen(member.path, sizeof member.path));
    int32_t result = LVX_AMP_ERROR;
    if (!reader && plain) {
        // The cursor's passphrase lives as long as the cursor may.
        cursorPassphrase_ = std::make_unique<Passphrase>(passphrase);
        reader = SeekMember(member, cursorPassphrase_.get(), &result);
    } else if (!reader) {
        reader = SeekMember(member, &passphrase, &result);
    }
    if (!reader)
        return result;
    const Passphrase& asked = plain ? *cursorPassphrase_ : passphrase;
    {
        Sink sink(target, member.size);
        std::vector<char> block(kBlock);
        bool ok = sink.Open();
        la_ssize_t n = 0;
        while (ok && (n = archive_read_data(reader, block.data(), block.size())) > 0)
            ok = sink.Write(block.data(), static_cast<std::size_t>(n));
        if (ok && n == 0 && sink.Finish())
            result = LVX_AMP_OK;
        else if (n < 0)
            result = Failure(reader, asked);
        else if (!ok && n > 0 && !sink.Overflowed())
            result = LVX_AMP_CANCELLED; // the host's progress stopped it (or the disk is full)
        else
            result = LVX_AMP_ERROR;
    }
    std::fill(passphrase.answer.begin(), passphrase.answer.end(), '\0');
    if (plain && result == LVX_AMP_OK) {
        cursor_ = reader;
        cursorNext_ = Ordinal(member) + 1;
    } else {
        archive_read_free(reader);
    }
    return result;
}

int32_t ArchiveReader::StartExtraction(const AMP_FileInfoS& member, const AmpDecodeTarget& target, Extraction** out)
{
    *out = nullptr;
    if (!target.buffer || target.path || (member.flags & LVX_AMP_MEMBER_FOLDER) || target.bufferSize < member.size)
        return LVX_AMP_ERROR;
    auto extraction = std::unique_ptr<Extraction>(new Extraction);
    extraction->passphrase_ = std::make_unique<Passphrase>();
    extraction->passphrase_->owner = this;
    extraction->passphrase_->flags = LVX_AMP_PASSWORD_MEMBER;
    extraction->passphrase_->name.assign(member.path, strnlen(member.path, sizeof member.path));
    int32_t result = LVX_AMP_ERROR;
    extraction->reader_ = SeekMember(member, extraction->passphrase_.get(), &result);
    if (!extraction->reader_)
        return result;
    extraction->buffer_ = static_cast<char*>(target.buffer);
    extraction->capacity_ = target.bufferSize;
    extraction->size_ = member.size;
    extraction->encrypted_ = (member.flags & LVX_AMP_MEMBER_ENCRYPTED) != 0;
    // The first block is read at once, so that a wrong password shows at the start.
    uint32_t available = 0;
    result = extraction->Step(&available);
    if (result != LVX_AMP_OK)
        return result;
    *out = extraction.release();
    return LVX_AMP_OK;
}

ArchiveReader::Extraction::~Extraction()
{
    if (passphrase_)
        std::fill(passphrase_->answer.begin(), passphrase_->answer.end(), '\0');
    if (reader_)
        archive_read_free(reader_);
}

int32_t ArchiveReader::Extraction::Step(uint32_t* available)
{
    *available = static_cast<uint32_t>(done_);
    if (failed_ != LVX_AMP_OK)
        return failed_;
    if (done_ == size_ && size_ > 0)
        return LVX_AMP_OK;
    // A step reads at most one block; the last step sees the end of the member.
    const std::size_t room = capacity_ - static_cast<std::size_t>(done_);
    char probe = 0;
    char* into = room > 0 ? buffer_ + done_ : &probe;
    const la_ssize_t n = archive_read_data(reader_, into, room > 0 ? std::min(room, kBlock) : 1);
    if (n < 0)
        return failed_ = ArchiveReader::Failure(reader_, *passphrase_);
    if (n > 0 && room == 0)
        return failed_ = LVX_AMP_ERROR; // more than the host made room for
    done_ += static_cast<std::uint64_t>(n);
    if (n == 0 && done_ != size_)
        return failed_ = LVX_AMP_ERROR; // the archive holds less than its header said
    if (done_ == size_) {
        // The member ends where its header said: nothing may follow.
        const la_ssize_t rest = archive_read_data(reader_, &probe, 1);
        if (rest != 0)
            return failed_ = rest < 0 ? ArchiveReader::Failure(reader_, *passphrase_) : LVX_AMP_ERROR;
    }
    *available = static_cast<uint32_t>(done_);
    return LVX_AMP_OK;
}
