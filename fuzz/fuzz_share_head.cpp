// The sharing server's request heads: the input is read as a Range header for bodies of several
// sizes, and sent as a request (its line and its header, an empty line after it) to the sharing
// server itself, answering on a loopback port over an empty catalogue, its background pictures a
// file of 1000 bytes. A range chosen lies inside its body and is never empty; every answer is a
// status line of HTTP with a status of three digits, a 206 carries a Content-Range inside the
// file and no more bytes than the file has, and the server still answers the next visitor.
// Anything else is a finding.
#include "catalogue/operations/DBConnection.h"
#include "core/DBStatus.h"
#include "fuzz/FuzzFolder.h"
#include "sharing/server/ShareRange.h"
#include "sharing/server/ShareServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr std::uint64_t kShareHeadPictureBytes = 1000;

void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.c_str());
    __builtin_trap();
}

void CheckRanges(std::string_view header)
{
    for (std::uint64_t size :
         {std::uint64_t(0), std::uint64_t(1), std::uint64_t(2), kShareHeadPictureBytes, std::uint64_t(-1)}) {
        std::uint64_t first = 0, length = 0;
        if (sharehttp::ChooseRange(header, size, &first, &length) == sharehttp::RangeChoice::Part &&
            (length == 0 || first >= size || length > size - first))
            Fail("a range lies outside its body", std::string(header) + " of " + std::to_string(size));
    }
}

ShareServer* shareHeadServer = nullptr;

// The server on a free loopback port, over an empty catalogue, answering in a thread of its own.
int ServerPort()
{
    static const int port = [] {
        const std::string folder = fuzz::PrivatePath("catalogue");
        mkdir(folder.c_str(), 0700);
        CDBConnection maker;
        if (maker.CreateCatalog(folder.c_str(), 0, 1) != DB_STATUS_SUCCESS)
            std::abort();
        const std::string picture = fuzz::PrivatePath("background.jpg");
        std::ofstream(picture, std::ios::binary) << std::string(kShareHeadPictureBytes, 'p');
        PhotoServerSettings settings;
        settings.paths.dbPath = folder;
        settings.network.ipAddress = "127.0.0.1";
        settings.html.homePageUseBackground = settings.html.headerUseBackground = true;
        settings.html.homePageBackground = settings.html.headerBackground = picture;
        settings.html.pageBackgroundType = 1;
        settings.html.pageBackground = picture;
        auto* server = new ShareServer([settings] { return settings; });
        shareHeadServer = server;
        const int bound = server->Open(0);
        if (bound <= 0)
            std::abort();
        // Stopped and waited for at the process's end, before the statics it uses go.
        static std::thread running([server] { server->Run(); });
        std::atexit([] {
            shareHeadServer->Stop();
            running.join();
        });
        return bound;
    }();
    return port;
}

std::string Exchange(const std::string& request, long silence);

// A sound request, given longer: on a loaded machine its answer may take a while to come.
bool Answers()
{
    return Exchange("GET /images/home HTTP/1.0\r\nRange: bytes=10-19", 600000).find("HTTP/1.1 206") == 0;
}

// Waits (10 seconds at most) for the server's first answer: Run starts answering a while after
// the port is bound.
void AwaitServer()
{
    static const bool answering = [] {
        for (int i = 0; i < 100; ++i)
            if (Answers())
                return true;
        return false;
    }();
    if (!answering)
        Fail("the server does not answer", "");
}

// The value of the header in the answer's head; "" when it has none.
std::string AnswerHeader(const std::string& head, const std::string& name);

// Whether the answer is whole: its head and as many bytes after it as its Content-Length says.
bool Whole(const std::string& answer)
{
    const std::size_t end = answer.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    const std::string length = AnswerHeader(answer.substr(0, end), "Content-Length");
    return !length.empty() && answer.size() - end - 4 >= std::strtoull(length.c_str(), nullptr, 10);
}

// The connection made; a signal that comes meanwhile (libFuzzer's timer rings every second, and
// its handler does not restart calls) is no refusal: the connection goes on being made.
bool Connect(int fd, const sockaddr_in& target)
{
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
        return true;
    if (errno != EINTR && errno != EINPROGRESS)
        return false;
    pollfd made{fd, POLLOUT, 0};
    int ready = 0;
    while ((ready = poll(&made, 1, 1000)) < 0)
        if (errno != EINTR)
            return false;
    if (ready == 0)
        return false;
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// The first answer to the bytes sent, the head ended by an empty line as a visitor's would be:
// read until it is whole, the server closes or stays silent for the microseconds given (inside
// the second that a run allows an input); a call cut short by a signal is made again, as a
// signal is no silence. The connection stays open for writing as a browser's.
std::string Exchange(const std::string& request, long silence)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(static_cast<std::uint16_t>(ServerPort()));
    timeval wait{0, silence};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    if (Connect(fd, target)) {
        const std::string sent = request + "\r\n\r\n";
        for (std::size_t at = 0; at < sent.size();) {
            const ssize_t n = send(fd, sent.data() + at, sent.size() - at, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        char buffer[4096];
        while (!Whole(answer)) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return answer;
}

std::string AnswerHeader(const std::string& head, const std::string& name)
{
    const std::string key = "\r\n" + name + ": ";
    const std::size_t at = head.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size();
    return head.substr(start, head.find("\r\n", start) - start);
}

void CheckAnswer(const std::string& request, const std::string& answer)
{
    if (answer.empty())
        return; // a connection closed unanswered: a malformed head, or a request still coming
    if (answer.size() < 12 || answer.compare(0, 7, "HTTP/1.") != 0 || answer[8] != ' ' ||
        answer.find_first_not_of("0123456789", 9) != 12)
        Fail("an answer's status line is not HTTP", answer.substr(0, 80));
    const std::size_t end = answer.find("\r\n\r\n");
    const std::string head = answer.substr(0, end);
    if (answer.compare(9, 3, "206") != 0)
        return;
    unsigned long long first = 0, last = 0, size = 0;
    const std::string range = AnswerHeader(head, "Content-Range");
    if (std::sscanf(range.c_str(), "bytes %llu-%llu/%llu", &first, &last, &size) != 3 || first > last || last >= size ||
        size != kShareHeadPictureBytes)
        Fail("a part's Content-Range lies outside the file", request + " -> " + range);
    if (std::strtoull(AnswerHeader(head, "Content-Length").c_str(), nullptr, 10) > last - first + 1)
        Fail("a part carries more bytes than its range", request);
}

} // namespace

// The server started before the first input, outside the time each input is given; not in a
// process that only hands inputs to forked ones (-fork=), whose server would share the settings
// store with theirs for nothing.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::string_view((*argv)[i]).substr(0, 6) == "-fork=")
            return 0;
    AwaitServer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckRanges(input);
    CheckAnswer(input, Exchange(input, 300000));
    if (!Answers())
        Fail("the server no longer answers after", input);
    return 0;
}
