#include "platform/files/ReadOnlyFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The block a thread closed last, kept for its next open.
struct SpareBlock {
    std::uint8_t* block = nullptr;
    std::uint64_t reserved = 0;
    std::uint64_t dirty = 0;
    ~SpareBlock();
};

thread_local SpareBlock t_spare;
// Set once the thread's spare is destroyed at its exit: a block closed after that (by another
// thread-local or static object) is unmapped, not kept.
thread_local bool t_spareGone = false;

SpareBlock::~SpareBlock()
{
    if (block)
        ::munmap(block, static_cast<std::size_t>(reserved));
    block = nullptr;
    t_spareGone = true;
}

// Whole mebibytes, so that the next picture of a similar size fits the spare; untouched
// address space costs nothing.
std::uint64_t ReserveFor(std::uint64_t length)
{
    constexpr std::uint64_t step = 1024 * 1024;
    if (length > FileBlock::kSpareLimit)
        return length;
    return std::min(FileBlock::kSpareLimit, (length + step - 1) / step * step);
}

} // namespace

LONG ReadOnlyFile::Open(const std::string& path)
{
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ERROR_FILE_NOT_FOUND;
        return errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return ERROR_DIRECTORY;
    }
    fd_ = fd;
    return ERROR_SUCCESS;
}

void ReadOnlyFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool ReadOnlyFile::GetSize(std::uint64_t* size) const
{
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0 || status.st_size < 0)
        return false;
    *size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

std::int64_t ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const
{
    if (fd_ < 0 || offset > static_cast<std::uint64_t>(INT64_MAX))
        return -1;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n =
            ::pread(fd_, static_cast<char*>(buffer) + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

LONG FileBlock::Open(const std::string& path, std::uint64_t offset, std::uint64_t size, std::uint64_t largest)
{
    Close();
    LONG opened = file_.Open(path);
    if (opened != ERROR_SUCCESS)
        return opened;
    std::uint64_t fileSize = 0;
    if (!file_.GetSize(&fileSize) || fileSize <= offset) {
        file_.Close();
        return ERROR_READ_FAULT;
    }
    std::uint64_t length = fileSize - offset;
    if (size != 0 && size < length)
        length = size;
    if (length > largest || length > SIZE_MAX / 2) {
        file_.Close();
        return ERROR_FILE_TOO_LARGE;
    }
    if (!t_spareGone && t_spare.block && t_spare.reserved >= length) {
        block_ = t_spare.block;
        reserved_ = t_spare.reserved;
        dirty_ = t_spare.dirty;
        t_spare.block = nullptr;
        t_spare.reserved = t_spare.dirty = 0;
        const std::uint64_t stale = std::min(dirty_, length);
        std::memset(block_, 0, static_cast<std::size_t>(stale));
        if (dirty_ <= length)
            dirty_ = 0;
    } else {
        const std::uint64_t reserve = ReserveFor(length);
        void* block = ::mmap(nullptr, static_cast<std::size_t>(reserve), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (block == MAP_FAILED) {
            file_.Close();
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        block_ = static_cast<std::uint8_t*>(block);
        reserved_ = reserve;
        dirty_ = 0;
    }
    offset_ = offset;
    size_ = length;
    available_ = 0;
    return ERROR_SUCCESS;
}

void FileBlock::Close()
{
    if (block_) {
        const bool keep = !t_spareGone && reserved_ <= kSpareLimit && (!t_spare.block || t_spare.reserved < reserved_);
        if (keep) {
            if (t_spare.block)
                ::munmap(t_spare.block, static_cast<std::size_t>(t_spare.reserved));
            t_spare.block = block_;
            t_spare.reserved = reserved_;
            t_spare.dirty = std::max(dirty_, available_);
        } else {
            ::munmap(block_, static_cast<std::size_t>(reserved_));
        }
    }
    block_ = nullptr;
    reserved_ = size_ = available_ = offset_ = dirty_ = 0;
    file_.Close();
}

bool FileBlock::Ensure(std::uint64_t end)
{
    if (end <= available_)
        return true;
    if (!block_ || end > size_)
        return false;
    // A piece at least, so that decoders asking a few bytes at a time cost few reads.
    const std::uint64_t target = std::min(size_, std::max(end, available_ + kReadPiece));
    const std::int64_t read = file_.ReadAt(offset_ + available_, block_ + available_,
                                           static_cast<std::size_t>(target - available_));
    if (read > 0)
        available_ += static_cast<std::uint64_t>(read);
    return available_ >= end;
}
