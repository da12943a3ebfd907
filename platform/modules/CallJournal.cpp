#include "platform/modules/CallJournal.h"

#include "platform/files/Paths.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modules {
namespace {

constexpr char kMagic[4] = {'C', 'A', 'L', 'L'};
constexpr std::size_t kHeaderSize = 12; // magic, subject length, object length
constexpr std::size_t kSlotSize = kHeaderSize + 2 * CallJournal::kMaxText;
constexpr const char* kSuffix = ".calls";

void PutU32(unsigned char* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t GetU32(const unsigned char* in)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return value;
}

bool ReadAll(int fd, std::string* bytes)
{
    char block[65536];
    for (;;) {
        ssize_t n = read(fd, block, sizeof(block));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes->append(block, static_cast<std::size_t>(n));
    }
}

// Every slot whose header and texts lie wholly inside the file.
void ParseSlots(const std::string& bytes, std::vector<CallJournal::Entry>* entries)
{
    for (std::size_t offset = 0; offset + kHeaderSize <= bytes.size(); offset += kSlotSize) {
        const auto* head = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
        if (std::memcmp(head, kMagic, 4) != 0)
            continue;
        std::uint64_t subjectLength = GetU32(head + 4);
        std::uint64_t objectLength = GetU32(head + 8);
        if (subjectLength > CallJournal::kMaxText || objectLength > CallJournal::kMaxText)
            continue;
        std::uint64_t end = offset + kHeaderSize + subjectLength + objectLength;
        if (end > bytes.size())
            continue;
        const char* text = bytes.data() + offset + kHeaderSize;
        entries->push_back({std::string(text, subjectLength), std::string(text + subjectLength, objectLength)});
    }
}

} // namespace

bool CallJournal::Open(const std::string& folder)
{
    Close();
    if (files::CreateFolders(folder) != ERROR_SUCCESS)
        return false;
    // Another journal of this process (a second plug-in manager) holds "<pid>.calls": this one
    // takes the next free name.
    for (int attempt = 0; attempt < kSlotCount; ++attempt) {
        std::string name = std::to_string(getpid()) + (attempt ? "-" + std::to_string(attempt) : "") + kSuffix;
        std::string path = files::Join(folder, name);
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        // A process collecting abandoned journals may have taken the file between the open and
        // the lock and removed it; the lock must be on the file that the name still gives. The
        // file is emptied only once it is locked: it may be the live journal of another caller.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            bool busy = errno == EWOULDBLOCK;
            close(fd);
            if (busy)
                continue;
            return false;
        }
        struct stat held {};
        struct stat named {};
        if (fstat(fd, &held) != 0 || stat(path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
            held.st_dev != named.st_dev || ftruncate(fd, 0) != 0) {
            close(fd);
            return false;
        }
        fd_ = fd;
        path_ = path;
        return MapSlots();
    }
    return false;
}

// The slots as memory shared with the file. Its blocks are reserved first: a write into a
// mapped hole that the disc cannot take would end the process instead of failing.
bool CallJournal::MapSlots()
{
    constexpr std::size_t size = kSlotCount * kSlotSize;
    void* mapped = MAP_FAILED;
    if (posix_fallocate(fd_, 0, static_cast<off_t>(size)) == 0)
        mapped = mmap(spare_, size, PROT_READ | PROT_WRITE, MAP_SHARED | (spare_ ? MAP_FIXED : 0), fd_, 0);
    if (mapped == MAP_FAILED) {
        Close();
        return false;
    }
    spare_ = nullptr;
    slots_.store(static_cast<unsigned char*>(mapped), std::memory_order_release);
    return true;
}

void CallJournal::Close()
{
    if (fd_ < 0)
        return;
    // The file is let go of; a late entry lands in plain memory put in its place.
    if (unsigned char* slots = slots_.exchange(nullptr)) {
        void* plain = mmap(slots, kSlotCount * kSlotSize, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        spare_ = plain == MAP_FAILED ? nullptr : slots;
    }
    unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
    path_.clear();
}

CallJournal::~CallJournal()
{
    Close();
    if (spare_)
        munmap(spare_, kSlotCount * kSlotSize);
}

int CallJournal::Enter(std::string_view subject, std::string_view object)
{
    unsigned char* slots = slots_.load(std::memory_order_acquire);
    if (!slots || subject.size() > kMaxText || object.size() > kMaxText)
        return -1;
    int slot = 0;
    for (; slot < kSlotCount; ++slot) {
        bool expected = false;
        if (taken_[slot].compare_exchange_strong(expected, true))
            break;
    }
    if (slot == kSlotCount)
        return -1;
    // The magic last: a slot counts only once its texts are in.
    unsigned char* at = slots + static_cast<std::size_t>(slot) * kSlotSize;
    PutU32(at + 4, static_cast<std::uint32_t>(subject.size()));
    PutU32(at + 8, static_cast<std::uint32_t>(object.size()));
    std::memcpy(at + kHeaderSize, subject.data(), subject.size());
    std::memcpy(at + kHeaderSize + subject.size(), object.data(), object.size());
    std::memcpy(at, kMagic, 4);
    return slot;
}

void CallJournal::Leave(int slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    if (unsigned char* slots = slots_.load(std::memory_order_acquire))
        std::memset(slots + static_cast<std::size_t>(slot) * kSlotSize, 0, 4);
    taken_[slot].store(false);
}

std::vector<CallJournal::Entry> CallJournal::CollectAbandoned(const std::string& folder)
{
    std::vector<Entry> entries;
    std::vector<std::string> names;
    if (files::ListFolder(folder, &names) != ERROR_SUCCESS)
        return entries;
    for (const std::string& name : names) {
        std::size_t suffixLength = std::strlen(kSuffix);
        if (name.size() <= suffixLength || name.compare(name.size() - suffixLength, suffixLength, kSuffix) != 0)
            continue;
        std::string path = files::Join(folder, name);
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A lock that can be taken belongs to no living process.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::string bytes;
            if (ReadAll(fd, &bytes))
                ParseSlots(bytes, &entries);
            unlink(path.c_str());
        }
        close(fd);
    }
    return entries;
}

std::string CallJournal::DefaultFolder(const char* name)
{
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        state = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        state = files::Join(home, ".local/state");
    else
        state = files::TempFolder();
    return files::Join(files::Join(state, "lumvex"), name);
}

} // namespace modules
