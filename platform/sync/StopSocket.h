#pragma once
// The stop request of a program of the suite, sent by another program of the same user: a local
// socket per program in the per-user runtime folder (NamedObjectFolder, mode 0700, so no other
// user can reach it). A request is one line; the program answers "1" when it accepts, and the
// sender reads that answer, as a sender of a window message waits for its result.
//
// Threads: StopListener runs its own thread, which calls the handler; Close (or the destructor)
// stops and joins it and may be called from any other thread. SendStopRequest may be called from
// any thread.

#include "platform/base/Types.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class StopListener {
public:
    // Answers whether the stop is accepted; it runs on the listener's thread.
    using Handler = std::function<bool()>;

    StopListener() = default;
    ~StopListener() { Close(); }
    StopListener(const StopListener&) = delete;
    StopListener& operator=(const StopListener&) = delete;

    // Listens under the name (a socket left by a program that ended is replaced; one that still
    // answers is not: ERROR_ALREADY_EXISTS). ERROR_SUCCESS, or the failing call's code.
    LONG Listen(const std::string& name, Handler handler);
    void Close();

private:
    void Run();
    void Answer(int client);

    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::string path_;
    Handler handler_;
    std::thread thread_;
};

// The socket file of the name, in the runtime folder; empty when the folder is unusable.
std::string StopSocketPath(const std::string& name);

// Sends the stop request and waits up to the time-out for the answer; true when the program
// answered "1". False at once when nothing listens under the name.
bool SendStopRequest(const std::string& name, DWORD timeoutMilliseconds);

// A listening socket at the path, for a server of the caller's own (Qt's local server takes the
// descriptor over); the path may be deeper than a socket address holds. A socket left by a
// program that ended is replaced; one that still answers is not (ERROR_ALREADY_EXISTS).
// -1 with *error set on failure.
int ListenLocalSocket(const std::string& path, LONG* error);
// A connected socket to the path, or -1 when nothing listens there.
int ConnectLocalSocket(const std::string& path);
// Closes a descriptor of ListenLocalSocket or ConnectLocalSocket that no one took over.
void CloseLocalSocket(int fd);
// Removes the socket file of a server that stopped listening.
void RemoveLocalSocket(const std::string& path);
// True when the process at the other end of a local socket runs as the same user as this one.
bool LocalPeerIsSameUser(int fd);
