#include "platform/http/Http.h"
#include "platform/http/testing/TestServers.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <future>

namespace {

using httptest::Reply;
using httptest::TestServer;

class HttpFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        http::SetTestCertificateAuthority(httptest::TestCertificates().caFile);
    }
    void TearDown() override { http::SetTestCertificateAuthority({}); }

    http::Outcome Post(const std::string& url, http::Answer* answer, std::size_t limit = std::size_t(1) << 20)
    {
        http::PostRequest request;
        request.url = url;
        request.contentType = "text/xml; charset=utf-8";
        request.body = "<a/>";
        request.maxAnswer = limit;
        return client.Post(request, answer);
    }

    http::Client client;
    testsupport::TempDir dir{"http"};
};

TEST_F(HttpFixture, APostCarriesItsHeadersAndBodyAndAnyStatusComesBackWhole)
{
    TestServer server(TestServer::kHttps);
    server.SetAnswer([](const httptest::Request&) {
        Reply reply;
        reply.status = 500;
        reply.body = "<fault/>";
        reply.headers = {{"X-Server", "mock"}};
        return reply;
    });
    http::PostRequest request;
    request.url = server.Url("/svc/file.wsdl");
    request.contentType = "text/xml; charset=utf-8";
    request.headers = {"SOAPAction: http://example.invalid/action/Veltora.GetVersion"};
    request.body = "<envelope>\xe5\x9c\x96</envelope>";
    request.userAgent = "QORVeltora";
    http::Answer answer;
    const http::Outcome outcome = client.Post(request, &answer);
    ASSERT_TRUE(outcome.ok()) << outcome.text;
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body, "<fault/>");
    EXPECT_NE(answer.headers.find("X-Server: mock"), std::string::npos);
    ASSERT_EQ(server.RequestCount(), 1u);
    const httptest::Request seen = server.Requests()[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/svc/file.wsdl");
    EXPECT_EQ(seen.body, request.body);
    EXPECT_EQ(seen.Header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(seen.Header("SOAPAction"), "http://example.invalid/action/Veltora.GetVersion");
    EXPECT_EQ(seen.Header("User-Agent"), "QORVeltora");
}

TEST_F(HttpFixture, CertificatesAndHostNamesAreVerified)
{
    const httptest::Certificates& c = httptest::TestCertificates();
    struct Case {
        const char* name;
        std::string cert, key;
        bool installCa;
    } cases[] = {
        {"another CA", c.otherCaCert, c.otherCaKey, true},
        {"another host", c.otherHostCert, c.otherHostKey, true},
        {"the system's store only", c.certFile, c.keyFile, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        http::SetTestCertificateAuthority(item.installCa ? c.caFile : std::string());
        TestServer server(TestServer::kHttps, item.cert, item.key);
        http::Answer answer;
        const http::Outcome outcome = Post(server.Url("/"), &answer);
        EXPECT_EQ(outcome.code, http::kPeerFailedVerification) << outcome.text;
        EXPECT_EQ(server.RequestCount(), 0u);
    }
}

TEST_F(HttpFixture, AnAnswerLargerThanTheLimitFails)
{
    TestServer server(TestServer::kHttps);
    server.SetAnswer([](const httptest::Request&) {
        Reply reply;
        reply.body = std::string(64 * 1024, 'x');
        return reply;
    });
    http::Answer answer;
    EXPECT_EQ(Post(server.Url("/"), &answer, 1024).code, http::kTooLarge);
    EXPECT_TRUE(Post(server.Url("/"), &answer, 64 * 1024).ok());
}

TEST_F(HttpFixture, RedirectsAreFollowedOnlyToHttps)
{
    TestServer plain(TestServer::kHttp);
    TestServer secure(TestServer::kHttps);
    TestServer target(TestServer::kHttps);
    target.SetAnswer([](const httptest::Request&) { return Reply{200, "text/plain", "arrived", {}, false}; });
    auto redirectTo = [](std::string url) {
        return [url](const httptest::Request&) { return Reply{302, "text/plain", "", {{"Location", url}}, false}; };
    };
    secure.SetAnswer(redirectTo(plain.Url("/down")));
    http::Answer answer;
    EXPECT_EQ(Post(secure.Url("/"), &answer).code, http::kUnsupportedProtocol);
    EXPECT_EQ(plain.RequestCount(), 0u);

    secure.SetAnswer(redirectTo(target.Url("/there")));
    ASSERT_TRUE(Post(secure.Url("/"), &answer).ok());
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "arrived");
    EXPECT_EQ(answer.headers.rfind("HTTP/", 0), 0u);
    EXPECT_EQ(answer.headers.find("Location"), std::string::npos) << "only the final answer's headers";
}

TEST_F(HttpFixture, DownloadsReportProgressAndWriteTheFileOnlyWhenWhole)
{
    const std::string body(200 * 1024, 'd');
    struct Case {
        const char* name;
        Reply reply;
        bool cancel;
        int code;
        std::uint64_t total;
    } cases[] = {
        {"known length", {200, "application/octet-stream", body, {}, false}, false, http::kOk, body.size()},
        {"unknown length", {200, "application/octet-stream", body, {}, true}, false, http::kOk, 0},
        {"cancelled", {200, "application/octet-stream", body, {}, true}, true, http::kCancelled, 0},
        {"not found", {404, "text/plain", "gone", {}, false}, false, http::kHttpError, 0},
    };
    TestServer server(TestServer::kHttps);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        server.SetAnswer([&](const httptest::Request&) { return item.reply; });
        const std::string path = dir.file(std::string(item.name) + ".bin");
        std::ofstream(path) << "before";
        std::uint64_t lastDone = 0, lastTotal = 0;
        http::Progress progress = [&](std::uint64_t done, std::uint64_t total) {
            lastDone = done;
            lastTotal = total;
            return !(item.cancel && done > 0);
        };
        const http::Outcome outcome = client.Download(server.Url("/file"), path, progress);
        EXPECT_EQ(outcome.code, item.code) << outcome.text;
        EXPECT_EQ(testsupport::ReadFile(path), item.code == http::kOk ? body : "before");
        if (item.code == http::kOk) {
            EXPECT_EQ(lastDone, body.size());
            EXPECT_EQ(lastTotal, item.total);
        }
    }
}

TEST_F(HttpFixture, AnotherThreadCanInterruptACall)
{
    // The server's thread waits on these in its answer: they go after the server has stopped.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    TestServer server(TestServer::kHttps);
    server.SetAnswer([&](const httptest::Request&) {
        std::unique_lock<std::mutex> lock(mutex);
        released.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        return Reply{};
    });
    auto call = std::async(std::launch::async, [&] {
        http::Answer answer;
        return Post(server.Url("/"), &answer);
    });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.RequestCount() == 1; }));
    client.Interrupt();
    const http::Outcome outcome = call.get();
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    EXPECT_TRUE(outcome.cancelled()) << outcome.code;
}

} // namespace
