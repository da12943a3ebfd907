#pragma once
// A loopback web server for tests, over HTTPS or plain HTTP, that records every request and
// answers as the case says. The certificates are made once per test program with openssl: a
// CA the case installs into platform/http explicitly, a server certificate of that CA for
// 127.0.0.1, one of that CA for another host, and one of a second CA for 127.0.0.1.
//
// Threads: the server answers on threads of its own; the recorded requests and the answer
// function are locked.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httptest {

struct Certificates {
    std::string caFile;
    std::string certFile, keyFile;           // the CA's, for 127.0.0.1 and localhost
    std::string otherHostCert, otherHostKey; // the CA's, for elsewhere.invalid
    std::string otherCaCert, otherCaKey;     // another CA's, for 127.0.0.1
};
const Certificates& TestCertificates();

struct Request {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers;
    std::string body;
    std::string Header(const std::string& name) const;
};

struct Reply {
    int status = 200;
    std::string contentType = "text/xml; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent in pieces without a length (chunked) when set.
    bool unknownLength = false;
};

class TestServer {
public:
    enum Kind { kHttps, kHttp };
    // An HTTPS server uses the given certificate, by default the CA's for 127.0.0.1.
    explicit TestServer(Kind kind, const std::string& certFile = {}, const std::string& keyFile = {});
    ~TestServer();

    int Port() const { return port_; }
    // "https://127.0.0.1:<port><path>" (http for a plain server).
    std::string Url(const std::string& path) const;
    void SetAnswer(std::function<Reply(const Request&)> answer);
    std::vector<Request> Requests() const;
    std::size_t RequestCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Kind kind_;
    int port_ = 0;
};

} // namespace httptest
