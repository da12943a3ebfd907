#pragma once
// Named mutexes and semaphores shared between the processes of one user, as files in the
// per-user runtime folder ($XDG_RUNTIME_DIR/lumvex, else /tmp/lumvex-<uid>; mode 0700, and
// a folder that belongs to another user is refused).
//
// An object exists while some process holds a handle to it, as a named kernel object did:
// every process that holds one keeps a shared lock on the object's ".ref" file, so files
// left behind by a process that ended do not make a later start believe that it still runs.
// A mutex is an flock()ed file, owned by one thread at a time and re-entrant for it; when
// its owning process ends the lock goes with it. A semaphore keeps its count and maximum in
// its file, changed under flock; a wait polls with a short, growing sleep (and is woken at
// once by releases in the same process).
//
// A named event is a manual-reset flag (one byte in its file, changed under flock) that the
// process which made it sets while it is in a state; other processes only test it. Like the
// other objects it exists only while some process holds it, so a program that ended leaves no
// signalled event behind.
//
// Handles may be used from any thread; within a process all handles to one name share one
// object. A child made by fork() keeps its parent's handles (as inherited handles) but
// opens objects of its own after the fork.

#include "platform/base/Types.h"
#include "platform/sync/Sync.h"

#include <string>

namespace sync_detail {
struct NamedObject;
}

// The runtime folder, created when missing; empty with *error set (ERROR_ACCESS_DENIED for
// a folder of another user or not a folder, else the failing call's code) when unusable.
std::string NamedObjectFolder(LONG* error = nullptr);

// A path a local socket can be bound to or connected at: the path itself when it fits a socket
// address, else the same file reached through a descriptor of its folder in /proc (kept open
// for the life of the process, one per folder), which the kernel follows like the folder.
// Empty when neither fits.
std::string SocketReachablePath(const std::string& path);

// The file name used for an object name: letters, digits, "-" and "_" stay, every other byte
// becomes "%XX", so no name can leave the folder, hide a file or meet another name.
// Empty for an empty name or one whose file name would be too long.
std::string NamedObjectFileName(const std::string& name);

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex() { Close(); }
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Opens the mutex, creating it (not owned) when no process holds it. ERROR_SUCCESS when
    // made now, ERROR_ALREADY_EXISTS when it existed (the handle is open in both cases),
    // ERROR_INVALID_PARAMETER for a bad name, or the failing call's code.
    LONG Create(const std::string& name);
    // ERROR_FILE_NOT_FOUND when no process holds the mutex.
    LONG Open(const std::string& name);
    bool IsOpen() const { return object_ != nullptr; }

    // WAIT_OBJECT_0 when the calling thread owns the mutex (again), WAIT_TIMEOUT, or
    // WAIT_FAILED for a closed handle.
    DWORD Wait(DWORD milliseconds);
    // False when the calling thread does not own the mutex.
    bool Release();
    void Close();

private:
    sync_detail::NamedObject* object_ = nullptr;
};

class NamedSemaphore {
public:
    NamedSemaphore() = default;
    ~NamedSemaphore() { Close(); }
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

    // As NamedMutex::Create; the counts are used only when the semaphore is made now
    // (ERROR_INVALID_PARAMETER for a maximum below 1 or an initial count outside 0 .. max).
    LONG Create(const std::string& name, LONG initialCount, LONG maximumCount);
    LONG Open(const std::string& name);
    bool IsOpen() const { return object_ != nullptr; }

    DWORD Wait(DWORD milliseconds);
    // False when the count would pass the maximum or the handle is closed.
    bool Release(LONG count = 1, LONG* previousCount = nullptr);
    // A unit that the last process to take one still holds although it has ended is given
    // back (a binary semaphore used as a permission then cannot stay taken by a start that
    // was killed); true when one was.
    bool TakeBackFromEndedHolder();
    void Close();

private:
    sync_detail::NamedObject* object_ = nullptr;
};

class NamedEvent {
public:
    NamedEvent() = default;
    ~NamedEvent() { Close(); }
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    // As NamedMutex::Create; the initial state is used only when the event is made now.
    LONG Create(const std::string& name, bool signalled);
    LONG Open(const std::string& name);
    bool IsOpen() const { return object_ != nullptr; }

    bool Set();
    bool Reset();
    // WAIT_OBJECT_0 while the event is set, WAIT_TIMEOUT when it stays clear until the deadline,
    // WAIT_FAILED for a closed handle. Another process's Set is seen by polling.
    DWORD Wait(DWORD milliseconds);
    void Close();

private:
    bool Write(char state);

    sync_detail::NamedObject* object_ = nullptr;
};
