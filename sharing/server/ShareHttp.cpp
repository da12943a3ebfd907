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

// The connections whose request has not come whole yet, each with the time by which it must: the
// library closes a connection only after a while with nothing received, so a sender of a byte
// now and then would hold its connection for ever; a sweeper shuts those that are late.
struct Pending {
    int fd = -1;
    Clock::time_point deadline;
    bool serving = false;
};

struct ServiceContext {
    Service::Handler handler;
    Headers commonHeaders;
    std::chrono::seconds requestTime;

    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::map<const MHD_Connection*, Pending> connections;
    std::thread sweeper;

    // The connection waits for a request again (opened, or its last answer went out).
    void Awaits(const MHD_Connection* connection)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto found = connections.find(connection); found != connections.end()) {
            found->second.serving = false;
            found->second.deadline = Clock::now() + requestTime;
        }
    }
    void Serves(const MHD_Connection* connection)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto found = connections.find(connection); found != connections.end())
            found->second.serving = true;
    }
    // Shuts the sockets of the late connections every second; the library then sees their end
    // and closes them. The descriptors are used only under the lock, and a connection leaves the
    // map (under the lock) before the library closes its descriptor.
    void Sweep()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!changed.wait_for(lock, std::chrono::seconds(1), [this] { return stopping; })) {
            const Clock::time_point now = Clock::now();
            for (auto& [connection, pending] : connections)
                if (!pending.serving && pending.deadline < now) {
                    shutdown(pending.fd, SHUT_RDWR);
                    pending.deadline = Clock::time_point::max();
                }
        }
    }
};

namespace {

// One request, from its request line to its end.
struct Exchange {
    Request request;
    bool started = false;
    bool answered = false;
};

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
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
    if (reply.file < 0 && !reply.text.empty())
        return MHD_create_response_from_buffer(static_cast<std::size_t>(length), reply.text.data() + first,
                                               MHD_RESPMEM_MUST_COPY);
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
    request.target = uri ? uri : "";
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

void NoteConnection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code)
{
    auto* service = static_cast<ServiceContext*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        std::lock_guard<std::mutex> lock(service->mutex);
        service->connections[connection] =
            Pending{info ? info->connect_fd : -1, Clock::now() + service->requestTime, false};
    } else {
        std::lock_guard<std::mutex> lock(service->mutex);
        service->connections.erase(connection);
    }
}

MHD_Result Answer(void* cls, MHD_Connection* connection, const char*, const char* method, const char*,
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
        MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &KeepHeader, &request.headers);
        if (request.method == "POST") {
            std::uint64_t declared = 0;
            const std::string length = request.Header("Content-Length");
            request.bodyTooLarge = !length.empty() && (!ReadNumber(length, &declared) || declared > kMaxBodyBytes);
            if (!request.bodyTooLarge)
                return MHD_YES; // the body follows
        }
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
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    hints.ai_family = address.empty() ? AF_INET : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int looked =
        getaddrinfo(address.empty() ? nullptr : address.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (looked != 0) {
        *error = "the address " + address + " is not one of this computer: " + gai_strerror(looked);
        return -1;
    }
    int reason = 0;
    for (const addrinfo* a = list; a && socket_ < 0; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            reason = errno;
            continue;
        }
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0) {
            socket_ = fd;
            break;
        }
        reason = errno;
        close(fd);
    }
    freeaddrinfo(list);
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
    context_->requestTime = std::chrono::seconds(limits.requestSeconds);
    const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC;
    ServiceContext* context = context_.get();
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &Answer, context, MHD_OPTION_LISTEN_SOCKET, socket_,
                               MHD_OPTION_THREAD_POOL_SIZE, std::max(1u, limits.threads), MHD_OPTION_CONNECTION_LIMIT,
                               limits.connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.perAddress,
                               MHD_OPTION_CONNECTION_TIMEOUT, limits.idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                               limits.connectionBytes, MHD_OPTION_URI_LOG_CALLBACK, &BeginExchange, nullptr,
                               MHD_OPTION_NOTIFY_COMPLETED, &EndExchange, context, MHD_OPTION_NOTIFY_CONNECTION,
                               &NoteConnection, context, MHD_OPTION_END);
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
