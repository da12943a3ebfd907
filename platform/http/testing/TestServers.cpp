#include "platform/http/testing/TestServers.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <thread>

namespace httptest {

namespace {

const char kConfig[] = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = Lumvex Test CA
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[loopback]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
[elsewhere]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:elsewhere.invalid
)";

void Run(const std::vector<std::string>& arguments)
{
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(arguments);
    ASSERT_EQ(answer.status, 0) << answer.output;
}

std::vector<std::string> NewKey(const std::string& key)
{
    return {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key};
}

void MakeCa(const std::string& config, const std::string& cert, const std::string& key)
{
    std::vector<std::string> args{"openssl", "req", "-x509", "-config", config, "-extensions", "ca"};
    for (const std::string& a : NewKey(key))
        args.push_back(a);
    args.insert(args.end(), {"-out", cert, "-days", "2"});
    Run(args);
}

void MakeLeaf(const testsupport::TempDir& dir, const std::string& name, const std::string& section,
              const std::string& caCert, const std::string& caKey)
{
    const std::string config = dir.file("openssl.cnf");
    std::vector<std::string> args{"openssl", "req", "-new", "-config", config, "-subj", "/CN=" + name};
    for (const std::string& a : NewKey(dir.file(name + ".key")))
        args.push_back(a);
    args.insert(args.end(), {"-out", dir.file(name + ".csr")});
    Run(args);
    Run({"openssl", "x509", "-req", "-in", dir.file(name + ".csr"), "-CA", caCert, "-CAkey", caKey, "-CAcreateserial",
         "-out", dir.file(name + ".pem"), "-days", "2", "-extfile", config, "-extensions", section});
}

Certificates Make(const testsupport::TempDir& dir)
{
    std::ofstream(dir.file("openssl.cnf")) << kConfig;
    Certificates c;
    c.caFile = dir.file("ca.pem");
    MakeCa(dir.file("openssl.cnf"), c.caFile, dir.file("ca.key"));
    MakeCa(dir.file("openssl.cnf"), dir.file("other-ca.pem"), dir.file("other-ca.key"));
    MakeLeaf(dir, "loopback", "loopback", c.caFile, dir.file("ca.key"));
    MakeLeaf(dir, "elsewhere", "elsewhere", c.caFile, dir.file("ca.key"));
    MakeLeaf(dir, "stranger", "loopback", dir.file("other-ca.pem"), dir.file("other-ca.key"));
    c.certFile = dir.file("loopback.pem");
    c.keyFile = dir.file("loopback.key");
    c.otherHostCert = dir.file("elsewhere.pem");
    c.otherHostKey = dir.file("elsewhere.key");
    c.otherCaCert = dir.file("stranger.pem");
    c.otherCaKey = dir.file("stranger.key");
    return c;
}

} // namespace

const Certificates& TestCertificates()
{
    static testsupport::TempDir dir("lumvex-certificates");
    static const Certificates certificates = Make(dir);
    return certificates;
}

std::string Request::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

struct TestServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    mutable std::mutex mutex;
    std::vector<Request> requests;
    std::function<Reply(const Request&)> answer;
    // The server's stop only closes the listening socket once its loop has begun; a stop that
    // comes earlier is lost and the loop then waits in accept for good. The constructor
    // therefore returns only when the loop runs (the task queue is made just after the
    // server marks itself running) or the listen has given up.
    std::condition_variable listeningChanged;
    bool listening = false;

    void MarkListening()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            listening = true;
        }
        listeningChanged.notify_all();
    }

    void Handle(const httplib::Request& in, httplib::Response& out)
    {
        Request request{in.method, in.path, {}, in.body};
        for (const auto& [key, value] : in.headers)
            request.headers.emplace(key, value);
        std::function<Reply(const Request&)> answerNow;
        {
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(request);
            answerNow = answer;
        }
        const Reply reply = answerNow ? answerNow(request) : Reply{};
        out.status = reply.status;
        for (const auto& [key, value] : reply.headers)
            out.set_header(key, value);
        if (!reply.unknownLength) {
            out.set_content(reply.body, reply.contentType.c_str());
            return;
        }
        auto body = std::make_shared<std::string>(reply.body);
        out.set_chunked_content_provider(reply.contentType, [body](size_t offset, httplib::DataSink& sink) {
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            const size_t piece = std::min<size_t>(4096, body->size() - offset);
            return sink.write(body->data() + offset, piece);
        });
    }
};

TestServer::TestServer(Kind kind, const std::string& certFile, const std::string& keyFile)
    : impl_(std::make_unique<Impl>()), kind_(kind)
{
    if (kind == kHttps) {
        const Certificates& c = TestCertificates();
        impl_->server = std::make_unique<httplib::SSLServer>(certFile.empty() ? c.certFile.c_str() : certFile.c_str(),
                                                             keyFile.empty() ? c.keyFile.c_str() : keyFile.c_str());
    } else {
        impl_->server = std::make_unique<httplib::Server>();
    }
    auto handler = [this](const httplib::Request& in, httplib::Response& out) { impl_->Handle(in, out); };
    // One request per connection: a connection kept alive would hold the server's stop for
    // its whole idle time.
    impl_->server->set_keep_alive_max_count(1);
    impl_->server->Post(".*", handler);
    impl_->server->Get(".*", handler);
    impl_->server->new_task_queue = [this]() -> httplib::TaskQueue* {
        impl_->MarkListening();
        return new httplib::ThreadPool(CPPHTTPLIB_THREAD_POOL_COUNT);
    };
    port_ = impl_->server->bind_to_any_port("127.0.0.1");
    impl_->thread = std::thread([this] {
        impl_->server->listen_after_bind();
        impl_->MarkListening();
    });
    std::unique_lock<std::mutex> lock(impl_->mutex);
    impl_->listeningChanged.wait(lock, [this] { return impl_->listening; });
}

TestServer::~TestServer()
{
    impl_->server->stop();
    impl_->thread.join();
}

std::string TestServer::Url(const std::string& path) const
{
    return std::string(kind_ == kHttps ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void TestServer::SetAnswer(std::function<Reply(const Request&)> answer)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->answer = std::move(answer);
}

std::vector<Request> TestServer::Requests() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests;
}

std::size_t TestServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests.size();
}

} // namespace httptest
