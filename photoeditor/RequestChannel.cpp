#include "photoeditor/RequestChannel.h"

#include "platform/sync/NamedSync.h"
#include "platform/base/Errors.h"
#include "platform/sync/StopSocket.h"

#include <QLocalSocket>

#include <chrono>
#include <thread>

namespace {

// One request text with its zero, then its one-byte answer.
bool SendRequest(QLocalSocket& socket, const std::string& text)
{
    socket.write(text.c_str(), static_cast<qint64>(text.size() + 1));
    if (!socket.waitForBytesWritten(1000))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(1000))
            return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == '1';
}

int ConnectWithRetries(const std::string& path, int attempts, int waitMs)
{
    for (int i = 0; i < attempts; ++i) {
        const int fd = ConnectLocalSocket(path);
        if (fd >= 0)
            return fd;
        // The running process may be between taking its mutex and listening.
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
    return -1;
}

} // namespace

std::string RequestChannelPath()
{
    const std::string folder = NamedObjectFolder();
    const std::string file = NamedObjectFileName(kRequestChannelName);
    if (folder.empty() || file.empty())
        return std::string();
    return folder + "/" + file + ".requests";
}

RequestServer::RequestServer(ICommandLineHost& host) : host_(host)
{
    connect(&server_, &QLocalServer::newConnection, this, &RequestServer::Accept);
}

RequestServer::~RequestServer()
{
    Stop();
}

LONG RequestServer::Start()
{
    const std::string path = RequestChannelPath();
    if (path.empty())
        return ERROR_ACCESS_DENIED;
    LONG error = ERROR_SUCCESS;
    const int fd = ListenLocalSocket(path, &error);
    if (fd < 0)
        return error;
    if (!server_.listen(fd)) {
        CloseLocalSocket(fd);
        RemoveLocalSocket(path);
        return ERROR_ACCESS_DENIED;
    }
    path_ = path;
    return ERROR_SUCCESS;
}

void RequestServer::Stop()
{
    // The sockets are the server's children: they must not report to a server that is going.
    for (auto& [socket, connection] : connections_) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    connections_.clear();
    if (path_.empty())
        return;
    server_.close();
    RemoveLocalSocket(path_);
    path_.clear();
}

void RequestServer::Accept()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!LocalPeerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connections_[socket];
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            connections_.erase(socket);
            socket->deleteLater();
        });
    }
}

void RequestServer::Read(QLocalSocket* socket)
{
    auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    found->second.buffer += socket->readAll().toStdString();
    for (std::size_t end; (end = found->second.buffer.find('\0')) != std::string::npos;) {
        const std::string text = found->second.buffer.substr(0, end);
        found->second.buffer.erase(0, end + 1);
        const bool processed = ExecuteRequest(text, found->second.sender, host_);
        socket->write(processed ? "1" : "0", 1);
        // A request may have closed every window and the socket with them.
        if (connections_.find(socket) == connections_.end())
            return;
    }
}

bool HandOverCommandLine(const std::string& commandLine, const std::string& folder, int attempts, int waitMs)
{
    const int fd = ConnectWithRetries(RequestChannelPath(), attempts, waitMs);
    if (fd < 0)
        return false;
    if (!LocalPeerIsSameUser(fd)) {
        CloseLocalSocket(fd);
        return false;
    }
    QLocalSocket socket;
    if (!socket.setSocketDescriptor(fd)) {
        CloseLocalSocket(fd);
        return false;
    }
    const bool folderTaken = SendRequest(socket, "[setdir(" + folder + ")]");
    const bool lineTaken = SendRequest(socket, "[cmd-line(" + commandLine + ")]");
    socket.disconnectFromServer();
    return folderTaken && lineTaken;
}
