#include "platform/files/CopyMove.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

#include "platform/base/DiscSync.h"
#include "platform/base/Time.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace files {

namespace {

constexpr std::size_t kBlock = 1 << 20; // bytes between two looks at progress and cancel

class Transfer {
public:
    Transfer(const TransferOptions& options, CopyBatch* batch) : options_(options), batch_(batch) {}

    void CountTotal(const std::string& path)
    {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            return;
        if (S_ISREG(st.st_mode)) {
            total_ += static_cast<std::uint64_t>(st.st_size);
        } else if (S_ISDIR(st.st_mode)) {
            for (const std::string& name : ListFolder(path))
                CountTotal(Join(path, name));
        }
    }

    LONG Copy(const std::string& from, const std::string& to)
    {
        struct stat st;
        if (lstat(from.c_str(), &st) != 0)
            return ErrorFromErrno(errno);
        if (S_ISDIR(st.st_mode))
            return CopyFolder(from, to, st);
        if (S_ISLNK(st.st_mode))
            return CopyLink(from, to);
        if (!S_ISREG(st.st_mode))
            return ERROR_NOT_SUPPORTED;
        return CopyFile(from, to, st);
    }

    bool Cancelled()
    {
        if (options_.cancel && options_.cancel->load())
            return true;
        return options_.progress && !options_.progress(done_, total_);
    }

private:
    static std::vector<std::string> ListFolder(const std::string& path)
    {
        std::vector<std::string> names;
        files::ListFolder(path, &names);
        return names;
    }

    LONG CopyFile(const std::string& from, const std::string& to, const struct stat& st)
    {
        const bool replacing = Exists(to);
        if (!options_.overwrite && replacing)
            return ERROR_FILE_EXISTS;
        int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return ErrorFromErrno(errno);
        // A copy goes into the folder it names: a link there is written through only when its
        // file lies in that folder too.
        AtomicFileWriter out(to, LinkRule::kWithinFolder);
        out.TakeAttributesFrom(from);
        LONG rc = out.Open();
        if (rc == ERROR_SUCCESS)
            rc = CopyBytes(in, out);
        close(in);
        if (rc != ERROR_SUCCESS)
            return rc;
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out.Descriptor(), times);
        // A new file waits for the batch's sync, its writing started now; a replaced file's
        // old content is given up only for new content on disc.
        if (!replacing)
            sync_file_range(out.Descriptor(), 0, 0, SYNC_FILE_RANGE_WRITE);
        batch_->NoteWritten(out.Descriptor());
        return out.Commit(options_.overwrite, replacing);
    }

    // The bytes in the kernel where it can (copy_file_range), else through a buffer.
    LONG CopyBytes(int in, AtomicFileWriter& out)
    {
        bool inKernel = true;
        for (;;) {
            if (Cancelled())
                return ERROR_CANCELLED;
            ssize_t n = -1;
            if (inKernel) {
                n = copy_file_range(in, nullptr, out.Descriptor(), nullptr, kBlock, 0);
                if (n < 0 && errno != EINTR && errno != EIO && errno != ENOSPC && errno != EDQUOT) {
                    inKernel = false; // not between these files: copy through a buffer
                    continue;
                }
            } else {
                if (block_.empty())
                    block_.resize(kBlock);
                n = read(in, block_.data(), block_.size());
                if (n > 0 && out.Write(block_.data(), static_cast<std::size_t>(n)) != ERROR_SUCCESS)
                    return out.Write(nullptr, 0);
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return inKernel && errno != EIO ? ErrorFromErrno(errno) : ERROR_READ_FAULT;
            if (n == 0)
                return ERROR_SUCCESS;
            done_ += static_cast<std::uint64_t>(n);
        }
    }

    LONG CopyLink(const std::string& from, const std::string& to)
    {
        std::vector<char> target(4096);
        ssize_t n = readlink(from.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size())
            return n < 0 ? ErrorFromErrno(errno) : ERROR_FILENAME_EXCED_RANGE;
        std::string text(target.data(), static_cast<std::size_t>(n));
        if (symlink(text.c_str(), to.c_str()) != 0) {
            if (errno != EEXIST || !options_.overwrite || IsFolder(to))
                return ErrorFromErrno(errno);
            unlink(to.c_str());
            if (symlink(text.c_str(), to.c_str()) != 0)
                return ErrorFromErrno(errno);
        }
        batch_->NoteWritten(ParentPath(to));
        return ERROR_SUCCESS;
    }

    LONG CopyFolder(const std::string& from, const std::string& to, const struct stat& st)
    {
        if (mkdir(to.c_str(), 0700) != 0 && !(errno == EEXIST && IsFolder(to)))
            return ErrorFromErrno(errno);
        batch_->NoteWritten(to);
        for (const std::string& name : ListFolder(from)) {
            LONG rc = Copy(Join(from, name), Join(to, name));
            if (rc != ERROR_SUCCESS)
                return rc;
        }
        chmod(to.c_str(), st.st_mode & 07777);
        return ERROR_SUCCESS;
    }

    const TransferOptions& options_;
    CopyBatch* const batch_;
    std::vector<char> block_;
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
};

// The copy is on disc when this answers, unless it joined the options' batch.
LONG CopyCleaningUp(const std::string& from, const std::string& to, const TransferOptions& options)
{
    bool folderWasThere = Exists(to);
    CopyBatch own;
    Transfer transfer(options, options.batch ? options.batch : &own);
    transfer.CountTotal(from);
    LONG rc = transfer.Copy(from, to);
    if (rc == ERROR_SUCCESS)
        rc = own.Flush();
    // A folder this call made is taken away again when the copy did not finish.
    if (rc != ERROR_SUCCESS && !folderWasThere && IsFolder(to) && IsFolder(from))
        RemoveFolderTree(to);
    return rc;
}

// A folder copied into itself would never end.
bool IsInside(const std::string& path, const std::string& folder)
{
    std::string p = AbsolutePath(path);
    std::string f = AbsolutePath(folder);
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && (f == "/" || p[f.size()] == '/');
}

LONG RemovePath(const std::string& path)
{
    if (IsFolder(path))
        return RemoveFolderTree(path);
    return unlink(path.c_str()) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

}  // namespace

int ErrnoFromError(LONG error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
        return ENOENT;
    case ERROR_PATH_NOT_FOUND:
        return ENOTDIR;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_DIRECTORY:
        return EISDIR;
    case ERROR_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_CANCELLED:
        return ECANCELED;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    default:
        return EIO;
    }
}

LONG SetLastWriteTime(const std::string& path, const FILETIME& time)
{
    const std::int64_t ticks = static_cast<std::int64_t>(FileTimeToU64(time)) - 116444736000000000LL;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(ticks >= 0 ? ticks / 10000000 : (ticks - 9999999) / 10000000);
    times[1].tv_nsec = static_cast<long>((ticks - static_cast<std::int64_t>(times[1].tv_sec) * 10000000) * 100);
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

LONG RemoveEmptyFolder(const std::string& path)
{
    return rmdir(path.c_str()) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

LONG CopyPath(const std::string& from, const std::string& to, const TransferOptions& options)
{
    if (from.empty() || to.empty() || IsInside(to, from))
        return ERROR_INVALID_PARAMETER;
    return CopyCleaningUp(from, to, options);
}

LONG MovePath(const std::string& from, const std::string& to, const TransferOptions& options)
{
    if (from.empty() || to.empty() || IsInside(to, from))
        return ERROR_INVALID_PARAMETER;
    if (!Exists(from))
        return ERROR_FILE_NOT_FOUND;
    if (!options.overwrite && Exists(to))
        return ERROR_FILE_EXISTS;
    bool replace = options.overwrite && !IsFolder(to);
    LONG rc = RenameInPlace(from, to, replace);
    if (rc != ERROR_NOT_SAME_DEVICE)
        return rc;
    rc = CopyCleaningUp(from, to, options);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (!options.batch)
        return RemovePath(from);
    options.batch->DeleteWhenFlushed(from);
    return ERROR_SUCCESS;
}

CopyBatch::~CopyBatch()
{
    // Moves left waiting are finished; copies alone (a copy that failed or was cancelled) are
    // not worth a wait for the disc.
    if (!sources_.empty()) {
        Flush();
        return;
    }
    for (const FileSystem& written : fileSystems_)
        close(written.descriptor);
}

void CopyBatch::Keep(dev_t device, int descriptor)
{
    for (const FileSystem& known : fileSystems_)
        if (known.device == device)
            return;
    const int kept = descriptor >= 0 ? fcntl(descriptor, F_DUPFD_CLOEXEC, 0) : -1;
    if (kept >= 0)
        fileSystems_.push_back({device, kept});
    else
        unknownFileSystem_ = true;
}

void CopyBatch::NoteWritten(int descriptor)
{
    struct stat st;
    if (fstat(descriptor, &st) == 0)
        Keep(st.st_dev, descriptor);
    else
        unknownFileSystem_ = true;
}

void CopyBatch::NoteWritten(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        unknownFileSystem_ = true;
        return;
    }
    for (const FileSystem& known : fileSystems_)
        if (known.device == st.st_dev)
            return;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Keep(st.st_dev, fd);
    if (fd >= 0)
        close(fd);
}

void CopyBatch::DeleteWhenFlushed(const std::string& source)
{
    sources_.push_back(source);
}

LONG CopyBatch::Flush()
{
    LONG rc = ERROR_SUCCESS;
    // Without a descriptor of its file system a copy is put on disc with everything else.
    if (unknownFileSystem_ && base::DiscSyncsOn())
        sync();
    for (const FileSystem& written : fileSystems_) {
        if (!base::SyncFileSystem(written.descriptor) && rc == ERROR_SUCCESS)
            rc = ErrorFromErrno(errno);
        close(written.descriptor);
    }
    fileSystems_.clear();
    unknownFileSystem_ = false;
    std::vector<std::string> sources;
    sources.swap(sources_);
    if (rc != ERROR_SUCCESS)
        return rc;
    // A source someone else has deleted meanwhile is gone as the move wanted.
    for (const std::string& source : sources)
        if (const LONG removed = RemovePath(source);
            removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND && rc == ERROR_SUCCESS)
            rc = removed;
    return rc;
}

}  // namespace files
