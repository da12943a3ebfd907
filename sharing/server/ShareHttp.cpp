#include "sharing/server/ShareHttp.h"
#include "sharing/server/ShareRange.h"

#include <microhttpd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sharehttp {

using Headers = std::vector<std::pair<std::string, std::string>>;

using Clock = std::chrono::steady_clock;

// Every open connection, with the time by which its request must have come: the library closes
// a connection only after a while with nothing received, so a sender of a byte now and then would
// hold its connection for ever; a sweeper shuts those that are late. The head (request line and
// header) has a short time of its own, from the opening or the last answer; a form's body then
// has the request time.
struct Pending {
    enum Stage { Head, Body, Serving };
    int fd = -1;
    std::string address;
    Clock::time_point since; // the head is awaited since
    Clock::time_point deadline;
    Stage stage = Head;
    bool dropped = false;
};

struct ServiceContext {
    Service::Handler handler;
    Headers commonHeaders;
    std::chrono::seconds headTime;
    std::chrono::seconds requestTime;
    std::size_t capacity = 0;
    std::size_t perAddress = 0;

    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::map<const MHD_Connection*, Pending> connections;
    std::thread sweeper;

    // The connection waits for a request again (its last answer went out).
    void Awaits(const MHD_Connection* connection)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto found = connections.find(connection); found != connections.end()) {
            found->second.stage = Pending::Head;
            found->second.since = Clock::now();
            found->second.deadline = found->second.since + headTime;
        }
    }
    // The head is in; a form's body follows.
    void HeadIn(const MHD_Connection* connection)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto found = connections.find(connection);
            found != connections.end() && found->second.stage == Pending::Head) {
            found->second.stage = Pending::Body;
            found->second.deadline = Clock::now() + requestTime;
        }
    }
    void Serves(const MHD_Connection* connection)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto found = connections.find(connection); found != connections.end())
            found->second.stage = Pending::Serving;
    }
    // Shuts the connection's socket; the library then sees its end and closes it. The descriptors
    // are used only under the lock, and a connection leaves the map (under the lock) before the
    // library closes its descriptor.
    static void Drop(Pending& pending)
    {
        shutdown(pending.fd, SHUT_RDWR);
        pending.deadline = Clock::time_point::max();
        pending.dropped = true;
    }
    // Whether a new connection from the address is taken. Each address may hold a share of the
    // connections that shrinks as the server fills, so that a few addresses cannot take them
    // all; when they are all taken, the connection that has waited longest for its head gives
    // way, so that a visitor from a new address is served while others trickle bytes.
    bool Admit(const std::string& address)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::size_t open = 0, fromAddress = 0;
        Pending* oldestHead = nullptr;
        for (auto& [connection, pending] : connections) {
            if (pending.dropped)
                continue;
            ++open;
            if (pending.address == address)
                ++fromAddress;
            if (pending.stage == Pending::Head && (!oldestHead || pending.since < oldestHead->since))
                oldestHead = &pending;
        }
        constexpr std::size_t kLeastShare = 4;
        const std::size_t free = capacity > open ? capacity - open : 0;
        const std::size_t share = std::max(kLeastShare, perAddress * free / std::max<std::size_t>(1, capacity));
        if (fromAddress >= std::min(share, perAddress))
            return false;
        if (open < capacity)
            return true;
        if (!oldestHead)
            return false;
        Drop(*oldestHead);
        return true;
    }
    // Shuts the late connections every second.
    void Sweep()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!changed.wait_for(lock, std::chrono::seconds(1), [this] { return stopping; })) {
            const Clock::time_point now = Clock::now();
            for (auto& [connection, pending] : connections)
                if (pending.stage != Pending::Serving && pending.deadline < now)
                    Drop(pending);
        }
    }
};

namespace {

// One request, from its request line to its end.
struct Exchange {
    Request request;
    const char* targetEnd = nullptr; // where the library's text of the target ends, past its NUL
    bool started = false;
    bool answered = false;
};

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// An absolute-form target ("http://host/index.html?...", as a proxy is asked) names its path and
// query after the host.
std::string OriginForm(std::string target)
{
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (target.size() < scheme.size() || !SameText(std::string_view(target).substr(0, scheme.size()), scheme))
            continue;
        const std::size_t cut = target.find_first_of("/?", scheme.size());
        if (cut == std::string::npos)
            return "/";
        return target[cut] == '?' ? "/" + target.substr(cut) : target.substr(cut);
    }
    return target;
}

std::string AddressText(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (!address)
        return {};
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&a))
            inet_ntop(AF_INET, &a.s6_addr[12], text, sizeof text);
        else
            inet_ntop(AF_INET6, &a, text, sizeof text);
    }
    return text;
}

bool ReadNumber(std::string_view text, std::uint64_t* value)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

void ReleaseShared(void* holder)
{
    delete static_cast<std::shared_ptr<const std::string>*>(holder);
}

// The reply's body from first, length bytes long; the reply's file passes to the response.
MHD_Response* MakeResponse(Reply& reply, std::uint64_t first, std::uint64_t length)
{
    if (reply.file >= 0 && length > 0) {
        MHD_Response* response = MHD_create_response_from_fd_at_offset64(length, reply.file, first);
        if (response)
            reply.file = -1;
        return response;
    }
    if (reply.file < 0 && reply.shared) {
        auto* holder = new std::shared_ptr<const std::string>(reply.shared);
        MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
            static_cast<std::size_t>(length), const_cast<char*>((*holder)->data() + first), &ReleaseShared, holder);
        if (!response)
            delete holder;
        return response;
    }
    if (reply.file < 0 && !reply.text.empty()) {
        // The page moves into the response rather than being copied.
        auto* holder = new std::shared_ptr<const std::string>(std::make_shared<const std::string>(std::move(reply.text)));
        MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
            static_cast<std::size_t>(length), const_cast<char*>((*holder)->data() + first), &ReleaseShared, holder);
        if (!response)
            delete holder;
        return response;
    }
    return MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
}

std::uint64_t BodySize(const Reply& reply)
{
    if (reply.file >= 0)
        return reply.fileSize;
    return reply.shared ? reply.shared->size() : reply.text.size();
}

MHD_Result Send(MHD_Connection* connection, const Request& request, Reply& reply, const Headers& common)
{
    const std::uint64_t size = BodySize(reply);
    std::uint64_t first = 0, length = size;
    int status = reply.status;
    std::string contentRange;
    if (reply.ranges && status == 200 && request.method == "GET") {
        const std::string range = request.Header("Range");
        switch (range.empty() ? RangeChoice::Whole : ChooseRange(range, size, &first, &length)) {
        case RangeChoice::Whole:
            first = 0;
            length = size;
            break;
        case RangeChoice::Part:
            status = 206;
            contentRange = "bytes " + std::to_string(first) + "-" + std::to_string(first + length - 1) + "/" +
                           std::to_string(size);
            break;
        case RangeChoice::Outside:
            status = 416;
            contentRange = "bytes */" + std::to_string(size);
            first = length = 0;
            if (reply.file >= 0)
                close(reply.file);
            reply.file = -1;
            reply.shared.reset();
            reply.text.clear();
            break;
        }
    }
    MHD_Response* response = MakeResponse(reply, first, length);
    if (!response)
        return MHD_NO;
    for (const auto& [name, value] : common)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    if (!reply.contentType.empty() && status != 416)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
    if (reply.ranges)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
    if (!contentRange.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_RANGE, contentRange.c_str());
    for (const auto& [name, value] : reply.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result KeepHeader(void* target, MHD_ValueKind, const char* name, std::size_t nameSize, const char* value,
                      std::size_t valueSize)
{
    static_cast<Headers*>(target)->emplace_back(std::string(name, nameSize),
                                                value ? std::string(value, valueSize) : std::string());
    return MHD_YES;
}

// Called once the request line is in, before anything of it is decoded: the exchange begins.
void* BeginExchange(void*, const char* uri, MHD_Connection* connection)
{
    auto* exchange = new Exchange;
    Request& request = exchange->request;
    request.target = OriginForm(uri ? uri : "");
    if (uri)
        exchange->targetEnd = uri + std::strlen(uri) + 1;
    const std::size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    if (question != std::string::npos)
        request.query = request.target.substr(question + 1);
    if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
        request.remoteAddress = AddressText(info->client_addr);
    return exchange;
}

void EndExchange(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode)
{
    delete static_cast<Exchange*>(*context);
    *context = nullptr;
    static_cast<ServiceContext*>(cls)->Awaits(connection);
}

MHD_Result AdmitConnection(void* cls, const sockaddr* address, socklen_t)
{
    return static_cast<ServiceContext*>(cls)->Admit(AddressText(address)) ? MHD_YES : MHD_NO;
}

void NoteConnection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code)
{
    auto* service = static_cast<ServiceContext*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        const MHD_ConnectionInfo* client = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        Pending pending;
        pending.fd = info ? info->connect_fd : -1;
        pending.address = client ? AddressText(client->client_addr) : std::string();
        pending.since = Clock::now();
        pending.deadline = pending.since + service->headTime;
        std::lock_guard<std::mutex> lock(service->mutex);
        service->connections[connection] = std::move(pending);
    } else {
        std::lock_guard<std::mutex> lock(service->mutex);
        service->connections.erase(connection);
    }
}

MHD_Result Answer(void* cls, MHD_Connection* connection, const char*, const char* method, const char* version,
                  const char* upload, std::size_t* uploadSize, void** context)
{
    auto* exchange = static_cast<Exchange*>(*context);
    if (!exchange)
        return MHD_NO;
    Request& request = exchange->request;
    if (exchange->answered) {
        *uploadSize = 0;
        return MHD_YES;
    }
    if (!exchange->started) {
        exchange->started = true;
        request.method = method ? method : "";
        // The library ends the target's text where the version begins, both in its buffer of the
        // request line; a target whose text ends sooner held a NUL byte, which would cut it.
        request.targetHasNul = exchange->targetEnd != version;
        MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &KeepHeader, &request.headers);
        if (request.method == "POST") {
            std::uint64_t declared = 0;
            const std::string length = request.Header("Content-Length");
            request.bodyTooLarge = !length.empty() && (!ReadNumber(length, &declared) || declared > kMaxBodyBytes);
        }
        static_cast<ServiceContext*>(cls)->HeadIn(connection);
        // The reply waits for the library's last call for the request (after a form's body):
        // one queued sooner makes it drop the rest of the request and close the connection after
        // the answer, so no connection could be kept for the next request. Another request that
        // brings a body is answered at once, its body left unread with its connection.
        const bool otherBody = request.method != "POST" &&
                               (!request.Header("Transfer-Encoding").empty() ||
                                (!request.Header("Content-Length").empty() && request.Header("Content-Length") != "0"));
        if (!request.bodyTooLarge && !otherBody)
            return MHD_YES;
    } else if (*uploadSize != 0) {
        request.bodyTooLarge = request.body.size() + *uploadSize > kMaxBodyBytes;
        if (!request.bodyTooLarge) {
            request.body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        request.body.clear();
        *uploadSize = 0;
    }
    exchange->answered = true;
    auto* service = static_cast<ServiceContext*>(cls);
    service->Serves(connection);
    Reply reply;
    service->handler(request, reply);
    return Send(connection, request, reply, service->commonHeaders);
}

} // namespace

std::string Request::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (SameText(key, name))
            return value;
    return {};
}

Reply::~Reply()
{
    if (file >= 0)
        close(file);
}

void Reply::Content(std::string body, std::string type)
{
    text = std::move(body);
    contentType = std::move(type);
}

void Reply::Redirect(const std::string& location, int redirectStatus)
{
    status = redirectStatus;
    Header("Location", location);
}

Service::Service() = default;

Service::~Service()
{
    Stop();
}

int Service::Bind(const std::string& address, int port, std::string* error)
{
    // Every address is every IPv6 and IPv4 address, through one socket that takes both; where
    // the computer has no IPv6, every IPv4 address.
    int reason = 0;
    const int families[] = {address.empty() ? AF_INET6 : AF_UNSPEC, AF_INET};
    for (int family : families) {
        if (socket_ >= 0 || (family == AF_INET && !address.empty()))
            break;
        addrinfo hints{};
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        hints.ai_family = family;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        const int looked =
            getaddrinfo(address.empty() ? nullptr : address.c_str(), std::to_string(port).c_str(), &hints, &list);
        if (looked != 0) {
            if (!address.empty()) {
                *error = "the address " + address + " is not one of this computer: " + gai_strerror(looked);
                return -1;
            }
            continue;
        }
        for (const addrinfo* a = list; a && socket_ < 0; a = a->ai_next) {
            const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) {
                reason = errno;
                continue;
            }
            const int on = 1, off = 0;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            if (address.empty() && a->ai_family == AF_INET6)
                setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
            if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0) {
                socket_ = fd;
                break;
            }
            reason = errno;
            close(fd);
        }
        freeaddrinfo(list);
    }
    if (socket_ < 0) {
        *error = "port " + std::to_string(port) + " at " + (address.empty() ? std::string("every address") : address) +
                 " cannot be used: " + std::strerror(reason);
        return -1;
    }
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&bound), &size);
    return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                                             : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
}

bool Service::Start(const Limits& limits, Headers commonHeaders, Handler handler, std::string* error)
{
    if (socket_ < 0 || daemon_) {
        *error = "no address is bound";
        return false;
    }
    context_ = std::make_unique<ServiceContext>();
    context_->handler = std::move(handler);
    context_->commonHeaders = std::move(commonHeaders);
    context_->headTime = std::chrono::seconds(std::min(limits.headSeconds, limits.requestSeconds));
    context_->requestTime = std::chrono::seconds(limits.requestSeconds);
    context_->capacity = limits.connections;
    context_->perAddress = limits.perAddress;
    const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC;
    const unsigned threads = std::max(1u, limits.threads);
    // The library's own limit leaves room for the connections given way that it has not closed
    // yet; it splits it among the polling threads.
    const unsigned hardLimit = limits.connections + limits.connections / 4 + 16 * threads;
    ServiceContext* context = context_.get();
    daemon_ =
        MHD_start_daemon(flags, 0, &AdmitConnection, context, &Answer, context, MHD_OPTION_LISTEN_SOCKET, socket_,
                         MHD_OPTION_THREAD_POOL_SIZE, threads, MHD_OPTION_CONNECTION_LIMIT, hardLimit,
                         MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.perAddress, MHD_OPTION_CONNECTION_TIMEOUT,
                         limits.idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.connectionBytes,
                         MHD_OPTION_URI_LOG_CALLBACK, &BeginExchange, nullptr, MHD_OPTION_NOTIFY_COMPLETED,
                         &EndExchange, context, MHD_OPTION_NOTIFY_CONNECTION, &NoteConnection, context, MHD_OPTION_END);
    if (!daemon_) {
        *error = "the connections cannot be served";
        return false;
    }
    context_->sweeper = std::thread([context] { context->Sweep(); });
    return true;
}

void Service::Stop()
{
    if (context_ && context_->sweeper.joinable()) {
        {
            std::lock_guard<std::mutex> lock(context_->mutex);
            context_->stopping = true;
        }
        context_->changed.notify_all();
        context_->sweeper.join();
    }
    if (daemon_) {
        // Quiesced, the daemon hands the listening socket back to be closed here.
        const MHD_socket listening = MHD_quiesce_daemon(daemon_);
        MHD_stop_daemon(daemon_);
        daemon_ = nullptr;
        if (listening != MHD_INVALID_SOCKET)
            close(listening);
        socket_ = -1;
    }
    if (socket_ >= 0) {
        close(socket_);
        socket_ = -1;
    }
    context_.reset();
}

} // namespace sharehttp
