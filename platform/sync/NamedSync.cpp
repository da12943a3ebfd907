#include "platform/sync/NamedSync.h"

#include "platform/base/Errors.h"

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sync_detail {

enum class NamedKind { Mutex, Semaphore, Event };

// One named object as this process sees it; every handle to the name shares it.
struct NamedObject {
    NamedKind kind = NamedKind::Mutex;
    std::string key;  // file name in the folder
    int refFd = -1;   // shared lock held while the process has the object open
    int dataFd = -1;  // the mutex's lock file, or the semaphore's count file
    int handles = 0;  // open handles in this process; under the registry lock

    // Serialises this process's threads on the object; the file lock works between processes.
    std::mutex mutex;
    std::condition_variable changed;
    std::thread::id owner;  // mutex: the owning thread, or a thread taking the file lock
    int depth = 0;          // mutex: times the owner has taken it; 0 while the file lock is pending
};

}  // namespace sync_detail

using sync_detail::NamedKind;
using sync_detail::NamedObject;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxFileNameBytes = 200;
constexpr const char* kGuardFile = ".guard";

// The count and maximum of a named semaphore, as kept in its file.
struct SemaphoreRecord {
    LONG count;
    LONG maximum;
};

LONG ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EIO:
        return ERROR_WRITE_FAULT;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

int Flock(int fd, int operation)
{
    int rc;
    do
        rc = flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc;
}

std::string FolderPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/lumvex";
    return "/tmp/lumvex-" + std::to_string(geteuid());
}

// Opens the folder without following a link, and refuses it unless it is our own folder.
int OpenFolder(std::string* path, LONG* error)
{
    *path = FolderPath();
    if (mkdir(path->c_str(), 0700) != 0 && errno != EEXIST) {
        *error = ErrorFromErrno(errno);
        return -1;
    }
    Fd dir(open(path->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (dir.get() < 0 || fstat(dir.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        *error = ERROR_ACCESS_DENIED;
        return -1;
    }
    if ((st.st_mode & 077) != 0 && fchmod(dir.get(), 0700) != 0) {
        *error = ERROR_ACCESS_DENIED;
        return -1;
    }
    *error = ERROR_SUCCESS;
    return dir.release();
}

bool ReadRecord(int fd, SemaphoreRecord* record)
{
    if (pread(fd, record, sizeof *record, 0) != static_cast<ssize_t>(sizeof *record))
        return false;
    return record->maximum >= 1 && record->count >= 0 && record->count <= record->maximum;
}

bool WriteRecord(int fd, const SemaphoreRecord& record)
{
    return pwrite(fd, &record, sizeof record, 0) == static_cast<ssize_t>(sizeof record);
}

// The process that took a unit last and has not given it back, kept after the record (a file
// of an earlier layout has none: 0).
pid_t ReadHolder(int fd)
{
    pid_t holder = 0;
    return pread(fd, &holder, sizeof holder, sizeof(SemaphoreRecord)) == static_cast<ssize_t>(sizeof holder) ? holder
                                                                                                          : 0;
}

void WriteHolder(int fd, pid_t holder)
{
    (void)!pwrite(fd, &holder, sizeof holder, sizeof(SemaphoreRecord));
}

bool HasEnded(pid_t process)
{
    return process > 0 && kill(process, 0) != 0 && errno == ESRCH;
}

bool WriteEventState(int fd, bool signalled)
{
    const char state = signalled ? '1' : '0';
    return pwrite(fd, &state, 1, 0) == 1;
}

// The objects this process has open, by file name. Forked children start with none of
// their own (see the header), so the table is emptied in the child.
struct Registry {
    std::mutex mutex;
    std::map<std::string, NamedObject*> objects;
};

Registry& TheRegistry()
{
    static Registry* registry = [] {
        auto* r = new Registry;
        pthread_atfork([] { TheRegistry().mutex.lock(); }, [] { TheRegistry().mutex.unlock(); },
                       [] {
                           TheRegistry().objects.clear();
                           TheRegistry().mutex.unlock();
                       });
        return r;
    }();
    return *registry;
}

void CloseObject(NamedObject* object)
{
    if (object->refFd >= 0)
        close(object->refFd);
    if (object->dataFd >= 0)
        close(object->dataFd);
    delete object;
}

// Probes whether any process holds the object, under the folder's guard so that no other
// probe sees the moment between the exclusive probe lock and the shared lock that follows.
LONG OpenFiles(int dir, NamedObject* object, bool create, const SemaphoreRecord& initial, bool* madeNow)
{
    const int createFlag = create ? O_CREAT : 0;
    Fd guard(openat(dir, kGuardFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (guard.get() < 0 || Flock(guard.get(), LOCK_EX) != 0)
        return ErrorFromErrno(errno);
    std::string refName = object->key + ".ref";
    Fd ref(openat(dir, refName.c_str(), O_RDWR | createFlag | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (ref.get() < 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno);
    if (Flock(ref.get(), LOCK_EX | LOCK_NB) == 0)
        *madeNow = true;
    else if (errno == EWOULDBLOCK)
        *madeNow = false;
    else
        return ErrorFromErrno(errno);
    if (*madeNow && !create)
        return ERROR_FILE_NOT_FOUND;
    Fd data(openat(dir, object->key.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (data.get() < 0)
        return ErrorFromErrno(errno);
    if (*madeNow && object->kind != NamedKind::Mutex) {
        bool written = Flock(data.get(), LOCK_EX) == 0 && ftruncate(data.get(), 0) == 0 &&
                       (object->kind == NamedKind::Semaphore ? WriteRecord(data.get(), initial)
                                                             : WriteEventState(data.get(), initial.count != 0));
        Flock(data.get(), LOCK_UN);
        if (!written)
            return ERROR_WRITE_FAULT;
    }
    if (Flock(ref.get(), LOCK_SH) != 0)
        return ErrorFromErrno(errno);
    object->refFd = ref.release();
    object->dataFd = data.release();
    return ERROR_SUCCESS;
}

LONG Attach(NamedKind kind, const std::string& name, bool create, const SemaphoreRecord& initial,
            NamedObject** out)
{
    std::string file = NamedObjectFileName(name);
    if (file.empty())
        return ERROR_INVALID_PARAMETER;
    const char* suffix = kind == NamedKind::Mutex ? ".mutex" : kind == NamedKind::Semaphore ? ".semaphore" : ".event";
    std::string key = file + suffix;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.objects.find(key);
    if (found != registry.objects.end()) {
        ++found->second->handles;
        *out = found->second;
        return create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    }
    std::string folder;
    LONG error;
    Fd dir(OpenFolder(&folder, &error));
    if (dir.get() < 0)
        return error;
    auto* object = new NamedObject;
    object->kind = kind;
    object->key = key;
    bool madeNow = false;
    error = OpenFiles(dir.get(), object, create, initial, &madeNow);
    if (error != ERROR_SUCCESS) {
        CloseObject(object);
        return error;
    }
    object->handles = 1;
    registry.objects[key] = object;
    *out = object;
    return create && !madeNow ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
}

void Detach(NamedObject** handle)
{
    NamedObject* object = *handle;
    if (!object)
        return;
    *handle = nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (--object->handles > 0)
        return;
    auto found = registry.objects.find(object->key);
    if (found != registry.objects.end() && found->second == object)
        registry.objects.erase(found);
    CloseObject(object);
}

// Takes the file lock, polling until the deadline unless the wait has no end.
bool LockFileUntil(int fd, bool infinite, Clock::time_point deadline, bool* failed)
{
    *failed = false;
    if (infinite) {
        *failed = Flock(fd, LOCK_EX) != 0;
        return !*failed;
    }
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (Flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK) {
            *failed = true;
            return false;
        }
        auto now = Clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(16));
    }
}

Clock::time_point Deadline(DWORD milliseconds)
{
    return milliseconds == INFINITE ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(milliseconds);
}

}  // namespace

std::string SocketReachablePath(const std::string& path)
{
    constexpr std::size_t kAddressRoom = sizeof(sockaddr_un{}.sun_path);  // with its NUL
    if (path.size() < kAddressRoom)
        return path;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return {};
    const std::string folder = path.substr(0, slash);
    static std::mutex lock;
    static std::map<std::string, int> folders;
    std::lock_guard<std::mutex> held(lock);
    auto found = folders.find(folder);
    if (found == folders.end()) {
        const int descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0)
            return {};
        found = folders.emplace(folder, descriptor).first;
    }
    std::string reachable = "/proc/self/fd/" + std::to_string(found->second) + path.substr(slash);
    return reachable.size() < kAddressRoom ? reachable : std::string();
}

std::string NamedObjectFolder(LONG* error)
{
    std::string path;
    LONG status;
    int fd = OpenFolder(&path, &status);
    if (error)
        *error = status;
    if (fd < 0)
        return std::string();
    close(fd);
    return path;
}

std::string NamedObjectFileName(const std::string& name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string file;
    for (unsigned char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (plain) {
            file += static_cast<char>(c);
        } else {
            file += '%';
            file += kHex[c >> 4];
            file += kHex[c & 0xF];
        }
    }
    if (file.size() > kMaxFileNameBytes)
        return std::string();
    return file;
}

LONG NamedMutex::Create(const std::string& name)
{
    Close();
    return Attach(NamedKind::Mutex, name, true, SemaphoreRecord{}, &object_);
}

LONG NamedMutex::Open(const std::string& name)
{
    Close();
    return Attach(NamedKind::Mutex, name, false, SemaphoreRecord{}, &object_);
}

DWORD NamedMutex::Wait(DWORD milliseconds)
{
    if (!object_)
        return WAIT_FAILED;
    const auto self = std::this_thread::get_id();
    const auto deadline = Deadline(milliseconds);
    std::unique_lock<std::mutex> lock(object_->mutex);
    if (object_->owner == self && object_->depth > 0) {
        ++object_->depth;
        return WAIT_OBJECT_0;
    }
    auto free = [this] { return object_->owner == std::thread::id(); };
    if (milliseconds == INFINITE)
        object_->changed.wait(lock, free);
    else if (!object_->changed.wait_until(lock, deadline, free))
        return WAIT_TIMEOUT;
    // Claimed in this process; the other processes are kept out by the file lock.
    object_->owner = self;
    object_->depth = 0;
    lock.unlock();
    bool failed = false;
    bool locked = LockFileUntil(object_->dataFd, milliseconds == INFINITE, deadline, &failed);
    lock.lock();
    if (!locked) {
        object_->owner = std::thread::id();
        object_->changed.notify_one();
        return failed ? WAIT_FAILED : WAIT_TIMEOUT;
    }
    object_->depth = 1;
    return WAIT_OBJECT_0;
}

bool NamedMutex::Release()
{
    if (!object_)
        return false;
    std::lock_guard<std::mutex> lock(object_->mutex);
    if (object_->owner != std::this_thread::get_id() || object_->depth == 0)
        return false;
    if (--object_->depth > 0)
        return true;
    Flock(object_->dataFd, LOCK_UN);
    object_->owner = std::thread::id();
    object_->changed.notify_one();
    return true;
}

void NamedMutex::Close()
{
    Detach(&object_);
}

LONG NamedSemaphore::Create(const std::string& name, LONG initialCount, LONG maximumCount)
{
    Close();
    if (maximumCount < 1 || initialCount < 0 || initialCount > maximumCount)
        return ERROR_INVALID_PARAMETER;
    return Attach(NamedKind::Semaphore, name, true, SemaphoreRecord{initialCount, maximumCount}, &object_);
}

LONG NamedSemaphore::Open(const std::string& name)
{
    Close();
    return Attach(NamedKind::Semaphore, name, false, SemaphoreRecord{}, &object_);
}

DWORD NamedSemaphore::Wait(DWORD milliseconds)
{
    if (!object_)
        return WAIT_FAILED;
    const auto deadline = Deadline(milliseconds);
    auto pause = std::chrono::milliseconds(1);
    std::unique_lock<std::mutex> lock(object_->mutex);
    for (;;) {
        if (Flock(object_->dataFd, LOCK_EX) != 0)
            return WAIT_FAILED;
        SemaphoreRecord record;
        bool valid = ReadRecord(object_->dataFd, &record);
        bool taken = false;
        if (valid && record.count > 0) {
            --record.count;
            taken = WriteRecord(object_->dataFd, record);
            valid = taken;
            if (taken)
                WriteHolder(object_->dataFd, getpid());
        }
        Flock(object_->dataFd, LOCK_UN);
        if (!valid)
            return WAIT_FAILED;
        if (taken)
            return WAIT_OBJECT_0;
        auto now = Clock::now();
        if (now >= deadline)
            return WAIT_TIMEOUT;
        // A release in this process wakes us at once; one in another is seen by polling.
        object_->changed.wait_until(lock, std::min<Clock::time_point>(deadline, now + pause));
        pause = std::min(pause * 2, std::chrono::milliseconds(16));
    }
}

bool NamedSemaphore::Release(LONG count, LONG* previousCount)
{
    if (!object_ || count < 1)
        return false;
    std::lock_guard<std::mutex> lock(object_->mutex);
    if (Flock(object_->dataFd, LOCK_EX) != 0)
        return false;
    SemaphoreRecord record;
    bool released = ReadRecord(object_->dataFd, &record) && record.count <= record.maximum - count;
    if (released) {
        LONG previous = record.count;
        record.count += count;
        released = WriteRecord(object_->dataFd, record);
        if (released && previousCount)
            *previousCount = previous;
        if (released)
            WriteHolder(object_->dataFd, 0);
    }
    Flock(object_->dataFd, LOCK_UN);
    if (released)
        object_->changed.notify_all();
    return released;
}

bool NamedSemaphore::TakeBackFromEndedHolder()
{
    if (!object_)
        return false;
    std::lock_guard<std::mutex> lock(object_->mutex);
    if (Flock(object_->dataFd, LOCK_EX) != 0)
        return false;
    SemaphoreRecord record;
    bool given = ReadRecord(object_->dataFd, &record) && record.count < record.maximum &&
                 HasEnded(ReadHolder(object_->dataFd));
    if (given) {
        ++record.count;
        given = WriteRecord(object_->dataFd, record);
        if (given)
            WriteHolder(object_->dataFd, 0);
    }
    Flock(object_->dataFd, LOCK_UN);
    if (given)
        object_->changed.notify_all();
    return given;
}

void NamedSemaphore::Close()
{
    Detach(&object_);
}

LONG NamedEvent::Create(const std::string& name, bool signalled)
{
    Close();
    return Attach(NamedKind::Event, name, true, SemaphoreRecord{signalled ? 1 : 0, 1}, &object_);
}

LONG NamedEvent::Open(const std::string& name)
{
    Close();
    return Attach(NamedKind::Event, name, false, SemaphoreRecord{}, &object_);
}

bool NamedEvent::Write(char state)
{
    if (!object_)
        return false;
    std::lock_guard<std::mutex> lock(object_->mutex);
    if (Flock(object_->dataFd, LOCK_EX) != 0)
        return false;
    const bool written = WriteEventState(object_->dataFd, state == '1');
    Flock(object_->dataFd, LOCK_UN);
    if (written)
        object_->changed.notify_all();
    return written;
}

bool NamedEvent::Set()
{
    return Write('1');
}

bool NamedEvent::Reset()
{
    return Write('0');
}

DWORD NamedEvent::Wait(DWORD milliseconds)
{
    if (!object_)
        return WAIT_FAILED;
    const auto deadline = Deadline(milliseconds);
    auto pause = std::chrono::milliseconds(1);
    std::unique_lock<std::mutex> lock(object_->mutex);
    for (;;) {
        char state = 0;
        if (Flock(object_->dataFd, LOCK_SH) != 0)
            return WAIT_FAILED;
        const ssize_t read = pread(object_->dataFd, &state, 1, 0);
        Flock(object_->dataFd, LOCK_UN);
        if (read == 1 && state == '1')
            return WAIT_OBJECT_0;
        auto now = Clock::now();
        if (now >= deadline)
            return WAIT_TIMEOUT;
        object_->changed.wait_until(lock, std::min<Clock::time_point>(deadline, now + pause));
        pause = std::min(pause * 2, std::chrono::milliseconds(16));
    }
}

void NamedEvent::Close()
{
    Detach(&object_);
}
