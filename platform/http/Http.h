#pragma once
// The suite's HTTP and TLS client: posts a request body and reads the whole answer, or
// downloads a resource into a file with a progress call that can cancel.
//
// Certificates and host names are always verified against the system's CA store; there is no
// way to switch that off. Redirects are followed only to https addresses. Proxies come from the
// environment (http_proxy, https_proxy, no_proxy). A connection that cannot be made within the
// connect time-out, or that carries less than one byte a second for the low-speed time, fails.
//
// Threads: a Client is used by one thread at a time; Interrupt may be called from any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace http {

// libcurl's result codes are the error numbers callers keep; these are the ones they test.
enum : int {
    kOk = 0,
    kUnsupportedProtocol = 1,
    kCouldNotConnect = 7,
    kHttpError = 22,
    kWriteError = 23,
    kTimedOut = 28,
    kCancelled = 42,
    kPeerFailedVerification = 60,
    kTooLarge = 63,
};

struct Outcome {
    int code = kOk;
    // What went wrong, for logs; empty on success.
    std::string text;
    bool ok() const { return code == kOk; }
    bool cancelled() const { return code == kCancelled; }
};

struct PostRequest {
    std::string url;
    std::string contentType;
    // Further header lines, "Name: value".
    std::vector<std::string> headers;
    std::string body;
    std::string userAgent;
    // A larger answer body fails with kTooLarge.
    std::size_t maxAnswer = std::size_t(16) << 20;
};

struct Answer {
    long status = 0;
    // The header block of the final answer (after redirects), as received.
    std::string headers;
    std::string body;
};

struct Limits {
    long connectSeconds = 30;
    long lowSpeedSeconds = 60;
};

// Called as bytes arrive: bytes so far and the announced total (0 when unknown); false cancels.
using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void SetLimits(const Limits& limits) { limits_ = limits; }

    // The HTTP status is the caller's to judge: any answer that arrives whole is success.
    Outcome Post(const PostRequest& request, Answer* answer);
    // Writes the resource to path only when it arrived whole with a status below 400 (the file
    // is replaced in one step); otherwise path is untouched.
    Outcome Download(const std::string& url, const std::string& path, const Progress& progress,
                     std::uint64_t maxSize = std::uint64_t(1) << 30);

    // Ends the running call (or, when none runs, the next one) with kCancelled, as soon as
    // libcurl next reports progress.
    void Interrupt() { interrupted_.store(true); }

    struct Transfer;

private:
    Outcome Perform(Transfer& transfer);

    void* handle_ = nullptr;
    Limits limits_;
    std::atomic<bool> interrupted_{false};
};

// Tests only: the CA certificate file that stands for the system's store (empty: the system's).
void SetTestCertificateAuthority(const std::string& caFile);

} // namespace http
