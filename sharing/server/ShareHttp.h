#pragma once
// ShareHttp: the HTTP side of the photo-sharing server, over libmicrohttpd. A few polling threads
// wait on every connection at once (epoll), so a connection that sends slowly or not at all costs
// a socket and its bounded buffer, never a thread; connections are capped in all and per address,
// each has a memory limit that a request's line and header must fit in (a larger one is refused
// as soon as it passes the limit, while it is still being read), an idle timeout, a short
// deadline for its request's head and a longer one for the whole request (both from its opening,
// or from its last answer), so that a sender of a byte now and then cannot hold it for long. An
// address may hold fewer connections as the server fills, and a new connection to a full server
// takes the place of the one that has waited longest for its head, so that senders from many
// addresses cannot keep a visitor with a whole request out.
//
// A request reaches the handler once its header (and, for POST, its body of at most
// kMaxBodyBytes) is in, on one of the polling threads, and its answer leaves the connection open
// for the next request (also one sent before the answer); the handler fills a reply, whose body is
// text, a shared picture or an open file sent in pieces. A GET answered 200 with a body that
// allows ranges honours a Range header of one range (206, or 416 when it lies outside the body);
// a Range of several parts gets the whole body, so a request never makes the answer larger than
// the body.
//
// Threads: Bind, Start and Stop from one thread; the handler runs on the polling threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct MHD_Daemon;

namespace sharehttp {

// The largest POST body that is read; a larger one is answered 413 without its rest.
constexpr std::size_t kMaxBodyBytes = 1024;

struct Request {
    std::string method;
    std::string target; // as sent: the path and query, not decoded (an absolute-form's host left out)
    std::string path;   // the target up to '?'
    std::string query;  // the target after '?'
    std::vector<std::pair<std::string, std::string>> headers;
    std::string remoteAddress; // dotted IPv4 (an IPv4-mapped IPv6 address too), else IPv6 text
    std::string body;
    bool bodyTooLarge = false;
    bool targetHasNul = false; // the target was cut at a NUL byte it held

    // The first header of the name, compared without case; empty when there is none.
    std::string Header(std::string_view name) const;
};

struct Reply {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    // The body: the text, else the shared bytes, else the file (its descriptor is the reply's).
    std::string text;
    std::shared_ptr<const std::string> shared;
    int file = -1;
    std::uint64_t fileSize = 0;
    // Whether a Range header may select a part of the body.
    bool ranges = false;

    Reply() = default;
    ~Reply();
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    void Header(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
    void Content(std::string body, std::string type);
    void Redirect(const std::string& location, int redirectStatus = 302);
};

struct Limits {
    unsigned threads = 4;                    // polling threads
    unsigned connections = 512;              // open connections in all
    unsigned perAddress = 32;                // open connections from one address
    unsigned idleSeconds = 30;               // a connection with nothing sent or received this long is closed
    unsigned headSeconds = 5;                // a request's line and header must come whole this soon
    unsigned requestSeconds = 30;            // a request's line, header and form must come whole this soon
    std::size_t connectionBytes = 32 * 1024; // a connection's buffer: request line, header, reply header
};

struct ServiceContext;

class Service {
public:
    using Handler = std::function<void(const Request&, Reply&)>;

    Service();
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Binds and listens at the numeric address (every IPv6 and IPv4 address for an empty one, every
    // IPv4 address where IPv6 is missing) and the port
    // (a free one for 0). The bound port, or -1 with the reason in *error.
    int Bind(const std::string& address, int port, std::string* error);
    // Answers on the bound socket until Stop; every reply gets the headers given here. False with
    // the reason in *error when the polling threads could not start.
    bool Start(const Limits& limits, std::vector<std::pair<std::string, std::string>> commonHeaders, Handler handler,
               std::string* error);
    // Closes every connection and the socket, waiting only for handlers already running.
    void Stop();

private:
    int socket_ = -1;
    MHD_Daemon* daemon_ = nullptr;
    std::unique_ptr<ServiceContext> context_;
};

} // namespace sharehttp
