#include "plugins/AM_Archive/ArchiveWriter.h"

#include "plugins/AM_Archive/ArchiveReader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kZip = LVX_FORMAT_CODE('Z', 'I', 'P', 0);
constexpr uint32_t kTar = LVX_FORMAT_CODE('T', 'A', 'R', 0);
constexpr uint32_t k7z = LVX_FORMAT_CODE('7', 'Z', 0, 0);
constexpr std::size_t kWriteBlockBytes = 64 * 1024;
constexpr std::int64_t kFileTimeFromUnixEpoch = 116444736000000000LL;

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SetMemberTime(AMP_FileInfoS& record, const struct stat& facts)
{
    const std::int64_t ticks = static_cast<std::int64_t>(facts.st_mtim.tv_sec) * 10000000LL +
                               facts.st_mtim.tv_nsec / 100 + kFileTimeFromUnixEpoch;
    if (ticks <= 0)
        return;
    record.timeLow = static_cast<uint32_t>(ticks & 0xFFFFFFFFu);
    record.timeHigh = static_cast<uint32_t>(static_cast<std::uint64_t>(ticks) >> 32);
}

// A stored name: '/'-separated and relative, without "." or ".." parts; "" when nothing is
// left. A name never makes the archive's readers write outside their folder.
std::string CleanName(const char* name)
{
    std::string clean;
    std::string part;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            if (!part.empty() && part != "." && part != "..") {
                if (!clean.empty())
                    clean += '/';
                clean += part;
            }
            part.clear();
            if (*p == '\0')
                break;
        } else {
            part += *p;
        }
    }
    return clean;
}

bool Progress(const AmpAddRequest& request, int32_t done, int32_t total, const char* text)
{
    return !request.progress || request.progress(request.userData, done, total, 0, text) != 0;
}

} // namespace

ArchiveWriter::ArchiveWriter(uint32_t formatCode, std::string path) : formatCode_(formatCode), path_(std::move(path)) {}

ArchiveWriter::ArchiveWriter(ArchiveReader& existing) : path_(existing.Path()), existing_(&existing) {}

ArchiveWriter::~ArchiveWriter()
{
    Abandon();
    std::fill(password_.begin(), password_.end(), '\0');
}

bool ArchiveWriter::CanWrite(uint32_t formatCode)
{
    return formatCode == kZip || formatCode == kTar || formatCode == k7z;
}

void ArchiveWriter::Abandon()
{
    if (archive_) {
        archive_write_free(archive_);
        archive_ = nullptr;
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

int32_t ArchiveWriter::Begin(const std::string& password, const ArchiveAddParams* params,
                             const std::vector<std::string>& replacedNames)
{
    if (archive_)
        return LVX_AMP_OK;
    if (failed_)
        return LVX_AMP_ERROR;
    struct archive* source = nullptr;
    int sourceFormat = 0;
    std::vector<int> filters;
    if (existing_) {
        // The existing archive's format and compression decide the new file's.
        if (!(source = existing_->OpenForCopy()))
            return LVX_AMP_ERROR;
        struct archive_entry* entry = nullptr;
        const int rc = archive_read_next_header(source, &entry);
        sourceFormat = archive_format(source) & ARCHIVE_FORMAT_BASE_MASK;
        for (int i = archive_filter_count(source) - 1; i >= 0; --i)
            if (archive_filter_code(source, i) != ARCHIVE_FILTER_NONE)
                filters.push_back(archive_filter_code(source, i));
        archive_read_free(source);
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN && rc != ARCHIVE_EOF)
            return LVX_AMP_ERROR;
        formatCode_ = sourceFormat == ARCHIVE_FORMAT_ZIP    ? kZip
                      : sourceFormat == ARCHIVE_FORMAT_7ZIP ? k7z
                      : sourceFormat == ARCHIVE_FORMAT_TAR  ? kTar
                                                            : 0;
    }
    if (!CanWrite(formatCode_))
        return LVX_AMP_NOT_IMPLEMENTED;

    std::string pattern = FolderOf(path_) + "/." + FileNameOf(path_) + ".XXXXXX";
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        return LVX_AMP_ERROR;
    tempPath_ = pattern;
    // The archive gets the permissions a new file would have.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);

    archive_ = archive_write_new();
    if (!archive_) {
        Abandon();
        return LVX_AMP_ERROR;
    }
    const int level = params && params->head.size >= sizeof(ArchiveAddParams) ? params->level : -1;
    char option[64];
    int rc = ARCHIVE_OK;
    if (formatCode_ == kZip) {
        rc = archive_write_set_format_zip(archive_);
        if (rc == ARCHIVE_OK && level >= 0 && level <= 9) {
            std::snprintf(option, sizeof option, "zip:compression-level=%d", level);
            rc = archive_write_set_options(archive_, option);
        }
        if (rc == ARCHIVE_OK && !password.empty()) {
            rc = archive_write_set_options(archive_, "zip:encryption=aes256");
            if (rc == ARCHIVE_OK)
                rc = archive_write_set_passphrase(archive_, password.c_str());
        }
        // Written through at once, so that each member's stored size can be measured.
        archive_write_set_bytes_per_block(archive_, 0);
        countsStored_ = true;
    } else if (formatCode_ == k7z) {
        rc = archive_write_set_format_7zip(archive_);
        if (rc == ARCHIVE_OK)
            rc = archive_write_set_options(archive_, "7zip:compression=lzma2");
        if (rc == ARCHIVE_OK && level >= 0 && level <= 9) {
            std::snprintf(option, sizeof option, "7zip:compression-level=%d", level);
            rc = archive_write_set_options(archive_, option);
        }
    } else {
        rc = archive_write_set_format_pax_restricted(archive_);
        for (int filter : filters)
            if (rc == ARCHIVE_OK)
                rc = archive_write_add_filter(archive_, filter);
    }
    if (rc != ARCHIVE_OK || archive_write_open_fd(archive_, fd_) != ARCHIVE_OK) {
        Abandon();
        return LVX_AMP_ERROR;
    }
    password_ = password;
    if (existing_) {
        const int32_t copied = CopyExisting(replacedNames);
        if (copied != LVX_AMP_OK) {
            Abandon();
            failed_ = true;
            return copied;
        }
    }
    return LVX_AMP_OK;
}

int32_t ArchiveWriter::CopyExisting(const std::vector<std::string>& replacedNames)
{
    struct archive* source = existing_->OpenForCopy();
    if (!source)
        return LVX_AMP_ERROR;
    if (!password_.empty() && password_ != existing_->ArchivePassword())
        archive_read_add_passphrase(source, password_.c_str());
    struct archive_entry* entry = nullptr;
    std::vector<char> block(kWriteBlockBytes);
    int32_t result = LVX_AMP_OK;
    int rc;
    while (result == LVX_AMP_OK && ((rc = archive_read_next_header(source, &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN)) {
        const char* name = archive_entry_pathname_utf8(entry);
        if (!name)
            name = archive_entry_pathname(entry);
        const std::string clean = CleanName(name ? name : "");
        if (clean.empty() || std::find(replacedNames.begin(), replacedNames.end(), clean) != replacedNames.end())
            continue;
        if (archive_write_header(archive_, entry) != ARCHIVE_OK) {
            result = LVX_AMP_ERROR;
            break;
        }
        la_ssize_t n;
        while ((n = archive_read_data(source, block.data(), block.size())) > 0)
            if (archive_write_data(archive_, block.data(), static_cast<std::size_t>(n)) != n) {
                n = -2;
                break;
            }
        if (n == -2)
            result = LVX_AMP_ERROR;
        else if (n < 0)
            result = archive_entry_is_encrypted(entry) ? LVX_AMP_WRONG_PASSWORD : LVX_AMP_ERROR;
        else if (archive_write_finish_entry(archive_) != ARCHIVE_OK)
            result = LVX_AMP_ERROR;
    }
    if (result == LVX_AMP_OK && rc != ARCHIVE_EOF)
        result = LVX_AMP_ERROR;
    archive_read_free(source);
    return result;
}

int32_t ArchiveWriter::AddOne(const char* path, const char* name, const AmpAddRequest& request, AMP_FileInfoS* record)
{
    *record = AMP_FileInfoS{};
    struct stat facts{};
    if (!path || stat(path, &facts) != 0)
        return LVX_AMP_ERROR;
    const bool folder = S_ISDIR(facts.st_mode);
    if (!folder && !S_ISREG(facts.st_mode))
        return LVX_AMP_ERROR;
    std::string stored = CleanName(name ? name : "");
    if (stored.empty() || (!folder && facts.st_size > static_cast<off_t>(UINT32_MAX)))
        return LVX_AMP_ERROR;
    if (folder)
        stored += '/';
    if (stored.size() >= sizeof record->path)
        return LVX_AMP_ERROR;

    int fd = -1;
    if (!folder && (fd = open(path, O_RDONLY | O_CLOEXEC)) < 0)
        return LVX_AMP_ERROR;
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, stored.c_str());
    archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, facts.st_mode & 07777);
    archive_entry_set_mtime(entry, facts.st_mtim.tv_sec, facts.st_mtim.tv_nsec);
    archive_entry_set_size(entry, folder ? 0 : facts.st_size);
    const std::int64_t before = archive_filter_bytes(archive_, -1);
    int32_t result = archive_write_header(archive_, entry) == ARCHIVE_OK ? LVX_AMP_OK : LVX_AMP_ERROR;
    archive_entry_free(entry);

    std::uint64_t done = 0;
    std::vector<char> block(kWriteBlockBytes);
    while (result == LVX_AMP_OK && fd >= 0) {
        const ssize_t n = read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A file that changed size while it was read is not stored short or long.
            if (n < 0 || done != static_cast<std::uint64_t>(facts.st_size))
                result = LVX_AMP_ERROR;
            break;
        }
        if (archive_write_data(archive_, block.data(), static_cast<std::size_t>(n)) != n)
            result = LVX_AMP_ERROR;
        done += static_cast<std::uint64_t>(n);
        if (done > static_cast<std::uint64_t>(facts.st_size))
            result = LVX_AMP_ERROR;
        else if (done % (16 * kWriteBlockBytes) == 0 && !Progress(request, -1, -1, nullptr))
            result = LVX_AMP_CANCELLED;
    }
    if (fd >= 0)
        close(fd);
    if (result == LVX_AMP_OK && archive_write_finish_entry(archive_) != ARCHIVE_OK)
        result = LVX_AMP_ERROR;
    if (result != LVX_AMP_OK)
        return result;
    record->flags = folder ? LVX_AMP_MEMBER_FOLDER : 0;
    if (!folder && !password_.empty() && formatCode_ == kZip)
        record->flags |= LVX_AMP_MEMBER_ENCRYPTED;
    record->size = folder ? 0 : static_cast<uint32_t>(facts.st_size);
    const std::int64_t written = archive_filter_bytes(archive_, -1) - before;
    record->storedSize = countsStored_ && written >= 0 ? static_cast<uint32_t>(std::min<std::int64_t>(written, UINT32_MAX))
                                                       : record->size;
    SetMemberTime(*record, facts);
    std::memcpy(record->path, stored.c_str(), stored.size() + 1);
    return LVX_AMP_OK;
}

int32_t ArchiveWriter::Add(const AmpAddRequest& request, const AMP_FileInfoS** added)
{
    if (added)
        *added = nullptr;
    if (!archive_ || failed_ || !request.paths || !request.names)
        return LVX_AMP_ERROR;
    std::size_t count = 0;
    while (request.paths[count] && request.names[count])
        ++count;
    const std::size_t first = added_.size();
    added_.resize(first + count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string line = std::string(request.names[i]) + "\r\n";
        if (!Progress(request, static_cast<int32_t>(i), static_cast<int32_t>(count), line.c_str())) {
            failed_ = true;
            return LVX_AMP_CANCELLED;
        }
        const int32_t rc = AddOne(request.paths[i], request.names[i], request, &added_[first + i]);
        if (rc != LVX_AMP_OK) {
            // libarchive cannot take a member back: the archive is not completed.
            failed_ = true;
            return rc;
        }
    }
    Progress(request, static_cast<int32_t>(count), static_cast<int32_t>(count), nullptr);
    if (added)
        *added = added_.data() + first;
    return LVX_AMP_OK;
}

int32_t ArchiveWriter::Finish(const AmpCloseRecord* record)
{
    if (!archive_ || failed_) {
        Abandon();
        return LVX_AMP_ERROR;
    }
    if (record && record->progress)
        record->progress(record->userData, 0, 1);
    bool ok = archive_write_close(archive_) == ARCHIVE_OK;
    archive_write_free(archive_);
    archive_ = nullptr;
    ok = ok && fsync(fd_) == 0;
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    if (!ok || rename(tempPath_.c_str(), path_.c_str()) != 0) {
        Abandon();
        return LVX_AMP_ERROR;
    }
    tempPath_.clear();
    if (record && record->progress)
        record->progress(record->userData, 1, 1);
    return LVX_AMP_OK;
}
