#include "platform/sync/StopSocket.h"

#include "platform/base/Errors.h"
#include "platform/sync/NamedSync.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kRequest[] = "stop\n";
constexpr int kClientReadMilliseconds = 2000;

// A socket's address. A path longer than the address holds (the deep per-user folders a test
// run makes, say) is reached through a descriptor of its folder in /proc, which the kernel
// follows like any folder on the way, for bind as for connect.
class SocketAddress {
public:
    explicit SocketAddress(const std::string& path)
    {
        std::memset(&address_, 0, sizeof address_);
        address_.sun_family = AF_UNIX;
        const std::size_t slash = path.rfind('/');
        std::string usable = path;
        if (path.size() >= sizeof address_.sun_path && slash != std::string::npos) {
            folderFd_ = open(slash == 0 ? "/" : path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folderFd_ < 0)
                return;
            usable = "/proc/self/fd/" + std::to_string(folderFd_) + path.substr(slash);
        }
        if (usable.empty() || usable.size() >= sizeof address_.sun_path)
            return;
        std::memcpy(address_.sun_path, usable.c_str(), usable.size());
        valid_ = true;
    }
    ~SocketAddress()
    {
        if (folderFd_ >= 0)
            close(folderFd_);
    }
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool Valid() const { return valid_; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t Size() const { return sizeof address_; }

private:
    sockaddr_un address_;
    int folderFd_ = -1;
    bool valid_ = false;
};

int Connect(const std::string& path)
{
    const SocketAddress address(path);
    if (!address.Valid())
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, address.Get(), address.Size()) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Waits for the descriptor to be readable until the deadline; false on time-out or error.
bool WaitReadable(int fd, int milliseconds)
{
    pollfd p{fd, POLLIN, 0};
    int rc;
    do
        rc = poll(&p, 1, milliseconds);
    while (rc < 0 && errno == EINTR);
    return rc > 0;
}

} // namespace

std::string StopSocketPath(const std::string& name)
{
    const std::string folder = NamedObjectFolder();
    const std::string file = NamedObjectFileName(name);
    if (folder.empty() || file.empty())
        return std::string();
    return folder + "/" + file + ".stop";
}

LONG StopListener::Listen(const std::string& name, Handler handler)
{
    Close();
    const std::string path = StopSocketPath(name);
    LONG error = ERROR_SUCCESS;
    listenFd_ = ListenLocalSocket(path, &error);
    if (listenFd_ < 0)
        return error;
    if (pipe2(wakeFds_, O_CLOEXEC) != 0) {
        path_ = path;
        Close();
        return ERROR_ACCESS_DENIED;
    }
    path_ = path;
    handler_ = std::move(handler);
    thread_ = std::thread([this] { Run(); });
    return ERROR_SUCCESS;
}

int ListenLocalSocket(const std::string& path, LONG* error)
{
    LONG ignored = ERROR_SUCCESS;
    LONG& status = error ? *error : ignored;
    const SocketAddress address(path);
    if (!address.Valid()) {
        status = ERROR_INVALID_PARAMETER;
        return -1;
    }
    const int probe = Connect(path);
    if (probe >= 0) {
        close(probe);
        status = ERROR_ALREADY_EXISTS;
        return -1;
    }
    unlink(path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, address.Get(), address.Size()) != 0 || listen(fd, 4) != 0) {
        status = errno == EADDRINUSE ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED;
        if (fd >= 0)
            close(fd);
        return -1;
    }
    status = ERROR_SUCCESS;
    return fd;
}

int ConnectLocalSocket(const std::string& path)
{
    return Connect(path);
}

void CloseLocalSocket(int fd)
{
    if (fd >= 0)
        close(fd);
}

void RemoveLocalSocket(const std::string& path)
{
    unlink(path.c_str());
}

bool LocalPeerIsSameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == geteuid();
}

void StopListener::Run()
{
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            Answer(client);
            close(client);
        }
    }
}

void StopListener::Answer(int client)
{
    // Only a whole request counts: a connection that says something else is closed unanswered.
    char request[sizeof kRequest] = {};
    std::size_t got = 0;
    while (got < sizeof kRequest - 1 && WaitReadable(client, kClientReadMilliseconds)) {
        const ssize_t n = read(client, request + got, sizeof kRequest - 1 - got);
        if (n <= 0)
            return;
        got += static_cast<std::size_t>(n);
    }
    if (got != sizeof kRequest - 1 || std::memcmp(request, kRequest, got) != 0)
        return;
    const char answer = handler_ && handler_() ? '1' : '0';
    (void)!write(client, &answer, 1);
}

void StopListener::Close()
{
    if (thread_.joinable()) {
        (void)!write(wakeFds_[1], "x", 1);
        thread_.join();
    }
    for (int* fd : {&listenFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    if (!path_.empty())
        unlink(path_.c_str());
    path_.clear();
}

bool SendStopRequest(const std::string& name, DWORD timeoutMilliseconds)
{
    const int fd = Connect(StopSocketPath(name));
    if (fd < 0)
        return false;
    bool accepted = false;
    if (write(fd, kRequest, sizeof kRequest - 1) == static_cast<ssize_t>(sizeof kRequest - 1) &&
        WaitReadable(fd, static_cast<int>(std::min<DWORD>(timeoutMilliseconds, 600000)))) {
        char answer = 0;
        accepted = read(fd, &answer, 1) == 1 && answer == '1';
    }
    close(fd);
    return accepted;
}
