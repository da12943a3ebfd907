#pragma once
// The running photo editor's request channel: a local socket in the user's runtime folder
// (mode 0700) through which later starts hand their command lines over and the shell sends its
// requests. A request is its text with the terminating zero; the answer is one byte, '1' when it
// was processed. Connections from another user are closed unanswered.
//
// Threads: RequestServer on the main thread (requests run there, one at a time);
// HandOverCommandLine on any thread of a process that serves nothing.

#include "photoeditor/CommandLine.h"
#include "platform/base/Errors.h"
#include "platform/base/Types.h"

#include <QLocalServer>
#include <QObject>

#include <map>
#include <string>

class QLocalSocket;

inline constexpr char kRequestChannelName[] = "QORPhotoEditor";

// The socket's path; empty when the runtime folder is unusable.
std::string RequestChannelPath();

class RequestServer : public QObject {
public:
    explicit RequestServer(ICommandLineHost& host);
    ~RequestServer() override;

    // ERROR_SUCCESS, ERROR_ALREADY_EXISTS when another process serves, or the failing code.
    LONG Start();
    void Stop();

private:
    void Accept();
    void Read(QLocalSocket* socket);

    ICommandLineHost& host_;
    QLocalServer server_;
    std::string path_;
    struct Connection {
        RequestSender sender;
        std::string buffer;
    };
    std::map<QLocalSocket*, Connection> connections_;
};

// Hands the command line over with the sender's folder: "[setdir(folder)]", then
// "[cmd-line(...)]". Connects up to attempts times, waiting waitMs after each failure; each
// request waits up to a second for its answer. True when both were processed.
bool HandOverCommandLine(const std::string& commandLine, const std::string& folder, int attempts = 10,
                         int waitMs = 100);
