#include "platform/xbase/File.h"

#include "platform/base/DiscSync.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xbase {

namespace {

// The share marks: every opener holds a read lock on the marks of what it does.
constexpr off_t kShareBase = 0x7FFFFFFF00000000LL;
enum ShareMark { kHasRead, kHasWrite, kDeniesRead, kDeniesWrite };

bool Mark(int fd, ShareMark mark)
{
    struct flock fl = {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareBase + mark;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another open file description holds the mark (this one's own marks never count).
bool OthersHold(int fd, ShareMark mark)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareBase + mark;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
}

} // namespace

File::~File()
{
    close();
}

File::File(File&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), denyRead_(other.denyRead_), denyWrite_(other.denyWrite_),
      alone_(other.alone_)
{
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        denyRead_ = other.denyRead_;
        denyWrite_ = other.denyWrite_;
        alone_ = other.alone_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::open(const std::string& path, bool writable)
{
    close();
    int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

bool File::create(const std::string& path, bool failIfExists)
{
    close();
    int flags = O_RDWR | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0)
        return false;
    fd_ = fd;
    path_ = path;
    return true;
}

void File::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    path_.clear();
    denyRead_ = denyWrite_ = alone_ = false;
}

bool File::share(bool write, bool denyRead, bool denyWrite)
{
    denyRead_ = denyRead;
    denyWrite_ = denyWrite;
    // A rewrite puts a new file in the old one's place while keeping everyone out of both; an
    // opener that reached the old file just before that finds it free once the rewrite has let it
    // go, and would go on with a file that is no longer the table's. It opens the name again.
    for (int attempt = 0;; ++attempt) {
        // Marks first, checks second: of two openers that race, at least the later one sees the
        // other.
        bool ok = Mark(fd_, kHasRead) && (!write || Mark(fd_, kHasWrite)) && (!denyRead || Mark(fd_, kDeniesRead)) &&
                  (!denyWrite || Mark(fd_, kDeniesWrite));
        ok = ok && !OthersHold(fd_, kDeniesRead) && !(write && OthersHold(fd_, kDeniesWrite)) &&
             !(denyRead && OthersHold(fd_, kHasRead)) && !(denyWrite && OthersHold(fd_, kHasWrite));
        bool replaced = false;
        if (ok) {
            struct stat mine, named;
            replaced = fstat(fd_, &mine) != 0 || ::stat(path_.c_str(), &named) != 0 || mine.st_dev != named.st_dev ||
                       mine.st_ino != named.st_ino;
            if (!replaced)
                return true;
        }
        struct flock fl = {};
        fl.l_type = F_UNLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = kShareBase;
        fl.l_len = 4;
        fcntl(fd_, F_OFD_SETLK, &fl);
        if (!replaced || attempt == 100)
            return false;
        const int flags = fcntl(fd_, F_GETFL);
        const std::string path = path_;
        close();
        if (flags < 0 || !open(path, (flags & O_ACCMODE) == O_RDWR))
            return false;
        denyRead_ = denyRead;
        denyWrite_ = denyWrite;
    }
}

bool File::othersOpen() const
{
    return fd_ >= 0 && OthersHold(fd_, kHasRead);
}

void File::unmark(int mark)
{
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareBase + mark;
    fl.l_len = 1;
    fcntl(fd_, F_OFD_SETLK, &fl);
}

bool File::lockOpeners()
{
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void File::unlockOpeners()
{
    if (fd_ >= 0)
        ::flock(fd_, LOCK_UN);
}

bool File::holdAlone()
{
    if (alone_)
        return true;
    // Marks first, checks second, as share() does.
    bool ok = (denyRead_ || Mark(fd_, kDeniesRead)) && (denyWrite_ || Mark(fd_, kDeniesWrite)) &&
              !OthersHold(fd_, kHasRead);
    alone_ = ok;
    if (!ok)
        releaseAlone();
    return ok;
}

void File::releaseAlone()
{
    if (!denyRead_)
        unmark(kDeniesRead);
    if (!denyWrite_)
        unmark(kDeniesWrite);
    alone_ = false;
}

bool File::lock(std::uint64_t start, std::uint64_t length, bool exclusive, bool wait)
{
    struct flock fl = {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    for (;;) {
        if (fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void File::unlock(std::uint64_t start, std::uint64_t length)
{
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    fcntl(fd_, F_OFD_SETLK, &fl);
}

bool File::identity(std::uint64_t& device, std::uint64_t& inode) const
{
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0)
        return false;
    device = static_cast<std::uint64_t>(st.st_dev);
    inode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool File::modified(std::int64_t& out) const
{
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0)
        return false;
    out = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

long long File::readSome(std::uint64_t offset, void* buffer, std::size_t size) const
{
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd_, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

bool File::read(std::uint64_t offset, void* buffer, std::size_t size) const
{
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool File::write(std::uint64_t offset, const void* buffer, std::size_t size)
{
    auto* p = static_cast<const char*>(buffer);
    while (size > 0) {
        ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool File::size(std::uint64_t& out) const
{
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0)
        return false;
    out = static_cast<std::uint64_t>(st.st_size);
    return true;
}

const char* File::map(std::size_t size) const
{
    if (fd_ < 0 || size == 0)
        return nullptr;
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, 0);
    return view == MAP_FAILED ? nullptr : static_cast<const char*>(view);
}

const char* File::remap(const char* view, std::size_t oldSize, std::size_t size)
{
    void* grown = ::mremap(const_cast<char*>(view), oldSize, size, MREMAP_MAYMOVE);
    if (grown != MAP_FAILED)
        return static_cast<const char*>(grown);
    unmap(view, oldSize);
    return nullptr;
}

void File::unmap(const char* view, std::size_t size)
{
    if (view)
        ::munmap(const_cast<char*>(view), size);
}

bool File::truncate(std::uint64_t size)
{
    // A file that has the length already is left as it is: ext4 takes a cut to nothing as a file
    // being rewritten and allocates and writes its blocks when it is closed, so each new scratch
    // table (made empty) would have its blocks written, and wait for them to be discarded when
    // its files go.
    std::uint64_t now = 0;
    if (this->size(now) && now == size)
        return true;
    return fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
}

void File::setMode(unsigned mode)
{
    if (fd_ >= 0)
        ::fchmod(fd_, static_cast<mode_t>(mode));
}

bool File::sync()
{
    return fd_ >= 0 && base::SyncFileData(fd_);
}

namespace {

constexpr std::size_t kTokenLength = 12;

std::string NewToken()
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char token[32];
    std::snprintf(token, sizeof token, "%012llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return token;
}

} // namespace

bool CreateTempBeside(const std::string& target, File& file, std::string& out, std::string& token)
{
    const bool fixed = !token.empty();
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!fixed)
            token = NewToken();
        std::string name = target + "." + token + ".tmp";
        if (file.create(name, true)) {
            // The replacement keeps the original's permissions.
            struct stat st;
            if (::stat(target.c_str(), &st) == 0)
                file.setMode(st.st_mode & 07777);
            out = name;
            return true;
        }
        if (errno != EEXIST || fixed)
            return false;
    }
    return false;
}

bool CreateTempBeside(const std::string& target, File& file, std::string& out)
{
    std::string token;
    return CreateTempBeside(target, file, out, token);
}

bool IsTempOf(const std::string& name, const std::string& target, const char* suffix, std::string& token)
{
    std::size_t tail = std::strlen(suffix);
    if (name.size() != target.size() + 1 + kTokenLength + tail || name.compare(0, target.size(), target) != 0 ||
        name[target.size()] != '.' || name.compare(name.size() - tail, tail, suffix) != 0)
        return false;
    token = name.substr(target.size() + 1, kTokenLength);
    return token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat x, y;
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool File::moveTo(const std::string& target)
{
    if (!ReplaceFile(path_, target))
        return false;
    path_ = target;
    return true;
}

bool ReplaceFile(const std::string& temp, const std::string& target, bool durable)
{
    if (std::rename(temp.c_str(), target.c_str()) != 0)
        return false;
    if (!durable)
        return true;
    // Make the rename itself durable.
    std::size_t slash = target.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        base::SyncFile(fd);
        ::close(fd);
    }
    return true;
}

bool RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool LinkFile(const std::string& existing, const std::string& link)
{
    return ::link(existing.c_str(), link.c_str()) == 0;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace xbase
