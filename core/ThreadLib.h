#pragma once
// ThreadLib: the system's thread library. It keeps one record per known thread, creates
// threads that wait until they are started, names them, keeps their priority, reports an
// exception that escapes a thread's function to the system log, and offers blocking message
// passing: a sender waits until its receiver has taken the message and replied.
//
// Threading contract. Every operation may be called from any thread; one library lock guards
// every record and is never held while a thread blocks. Only registered threads (created by
// the library, the thread that called Initialize, or adopted ones) can send, receive or
// reply. Send blocks until it is answered, its target ends or the sender is asked to stop;
// Receive blocks until a sender arrives or the receiver is asked to stop. A thread must not
// send to itself. Before Initialize and after Shutdown every operation fails at once.
//
// Threads cannot be killed or suspended: TerminateThread asks a thread to stop (its blocking
// calls fail from then on and its function may poll IsStopRequested) and waits until its
// function has returned, so nothing it holds is abandoned half done. A sender whose message
// was taken is never woken by a stop request: its receiver may still be using what the
// message points to, so it waits for the reply or for its receiver's end.

#include "platform/base/Types.h"

#include <cstdint>

// What a sender sends, a receiver receives into and a replier answers with; owned by the
// thread that uses it (usually on its stack). The word and pointer are the payload; their
// meaning belongs to the users.
struct ThreadMessage {
    DWORD threadId = 0;  // the sender's id, or the replier's after a reply
    LONG word = 0;
    void* pointer = nullptr;
};

// A thread's state as the library sees it.
enum ThreadState : LONG {
    kThreadEnded = 0,
    kThreadCreated = 1,  // made, waiting to be started
    kThreadReady = 2,
    kThreadSending = 3,         // queued at its target
    kThreadReceiving = 4,       // blocked in Receive
    kThreadAwaitingReply = 5,   // its message was taken
};

// The levels of SetThreadPriority.
enum ThreadPriority : LONG {
    kThreadPriorityLowest = 0,
    kThreadPriorityBelowNormal = 1,
    kThreadPriorityNormal = 2,
    kThreadPriorityAboveNormal = 3,
    kThreadPriorityHighest = 4,
};

using ThreadFunction = unsigned (*)(void* userData);

namespace ThreadLib {

constexpr DWORD kBucketCount = 1999;

// The bucket of an id in the thread table: ((id >> 3) x 2654435761, kept to 32 bits) modulo
// the bucket count, so ids that differ only in their lowest three bits share a bucket.
DWORD BucketOf(DWORD threadId);

// Opens the library and registers the calling thread (the user-interface thread) as ready.
// The calling thread's id; 0 when the library is open already.
DWORD Initialize();
// Closes the library: threads made and never started end without running, every other
// thread is asked to stop (as by TerminateThread, without waiting), threads waiting on the
// initial and adopted threads are woken, and the records of those threads are freed (a
// blocked one frees its own as it comes out of its wait). True.
bool Shutdown();

// Registers a thread that the library did not create; false when it is registered already
// or a resource could not be made.
bool AdoptCurrentThread();
// Unregisters the calling thread, waking every thread that waits on it; true when it was
// registered.
bool ReleaseCurrentThread();

// Makes a thread that waits until StartThread; the new thread's id, 0 on failure. With the
// catch flag an exception that escapes function is reported to the system log as
// "ThreadLib::Thread Exception::" and the thread's name, under the source "ThreadLib".
DWORD CreateThread(ThreadFunction function, void* userData, bool catchExceptions = true);
// The same with a stack of stackKilobytes x 1024 bytes (0 gives the default).
DWORD CreateThreadWithStack(ThreadFunction function, void* userData, DWORD stackKilobytes,
                            bool catchExceptions = true);
// Lets a thread in state created run; false for any other state.
bool StartThread(DWORD threadId);
// A running thread cannot be suspended here: always false, nothing changes.
bool SuspendThread(DWORD threadId);
// There is no suspension to undo: starts a thread that was created and not started yet, as
// StartThread does.
bool ResumeThread(DWORD threadId);
// Asks a library thread to stop (a wait in Receive or a send still queued fails, later
// blocking calls fail at once, IsStopRequested answers true; a thread never started ends
// without running) and waits until it has ended. False for an unknown id, a thread the
// library did not create, or the calling thread itself.
bool TerminateThread(DWORD threadId);
// Whether the calling thread has been asked to stop.
bool IsStopRequested();
// Waits until the thread has ended: true when it has (or the id is unknown), false after the
// time-out or when called by the thread itself. Usable for library threads only.
bool WaitForThreadEnd(DWORD threadId, DWORD milliseconds);

// Replaces the record's name by a copy of text; false for an unknown id.
bool SetThreadName(DWORD threadId, const char* text);
// Levels 0 (lowest) to 4 (highest); false for another level or an unknown id. The level is
// kept in the record; the system's niceness follows where it may (raising it needs privileges,
// and without them the level is only recorded).
bool SetThreadPriority(DWORD threadId, LONG level);
// The recorded level, -1 for an unknown id.
LONG GetThreadPriority(DWORD threadId);
// The thread's state; kThreadEnded for an unknown id.
LONG GetThreadState(DWORD threadId);

// Sends message to target and blocks until the reply. The replier's id after a reply (the
// reply's id, word and pointer are then in message); the sender's own id when the target
// ended without replying (word and pointer unchanged); 0 when the message could not be sent,
// when the target is the sender itself, or when the sender was asked to stop before its
// message was taken.
DWORD Send(DWORD targetId, ThreadMessage* message);
// Blocks until a sender arrives, then copies its message into buffer. The sender's id; 0 on
// failure or when the receiver is asked to stop while it waits. The sender stays blocked
// until someone replies to it.
DWORD Receive(ThreadMessage* buffer);
// The calling thread replies to a sender whose message it took: the reply's id becomes the
// caller's, and its id, word and pointer are copied into the sender's message. False when the
// caller did not take that sender's message.
bool Reply(DWORD senderId, ThreadMessage* reply);
// Another thread replies on behalf of replierId (a service worker answering for its front
// desk); the reply's id becomes the calling thread's.
bool ReplyAs(DWORD senderId, DWORD replierId, ThreadMessage* reply);

}  // namespace ThreadLib
