// The request dialog against loopback servers: what it sends, which answers end it with IDOK
// and what the caller then reads, and the ends without an answer (an error status, a refused
// certificate, a server that never answers within the tick budget).

#include "sharing/PhotoServerPostDlg.h"

#include "platform/http/testing/TestServers.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class PostDialog : public ::testing::Test {
protected:
    PostDialog() { uitest::TestApplication(); }

    // Runs the dialog with short ticks; the budget stays the caller's.
    int Run(CPhotoServerPostDlg& dialog, const std::string& url, UINT tickMilliseconds = 100)
    {
        dialog.url = url;
        dialog.SetTickMilliseconds(tickMilliseconds);
        return dialog.DoModal();
    }
};

TEST_F(PostDialog, AnEmptyFormIsAPostWithTheFormContentType)
{
    httptest::TestServer server(httptest::TestServer::kHttp);
    server.SetAnswer([](const httptest::Request&) {
        httptest::Reply reply;
        reply.body = "status=0";
        return reply;
    });
    CPhotoServerPostDlg dialog;
    ASSERT_EQ(Run(dialog, server.Url("/getdomainlist.php")), IDOK);
    ASSERT_EQ(server.RequestCount(), 1u);
    const httptest::Request request = server.Requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/getdomainlist.php");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(dialog.answer, "status=0");
    EXPECT_EQ(dialog.TicksRun(), 1) << "an answer before the next tick ends it on the first";
}

TEST_F(PostDialog, AnswersAreReadAsTheCallerExpects)
{
    const struct {
        const char* name;
        int status;
        std::string body;
        int result;
        std::string answer;
        int length;
    } cases[] = {
        {"plain answer", 200, "kSiteName=a&x", IDOK, "kSiteName=a&x", 13},
        {"empty body, header block only", 200, "", IDOK, "", 0},
        {"NUL in the body", 200, std::string("status=0\0rest", 13), IDOK, "status=0", 13},
        {"error page", 500, "status=0", IDCANCEL, "", 0},
        {"not found", 404, "", IDCANCEL, "", 0},
        {"over a megabyte", 200, std::string((1 << 20) + 1, 'a'), IDCANCEL, "", 0},
    };
    httptest::TestServer server(httptest::TestServer::kHttp);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetAnswer([&](const httptest::Request&) {
            httptest::Reply reply;
            reply.status = c.status;
            reply.body = c.body;
            reply.headers = {{"Server", "Lumvex Share"}};
            return reply;
        });
        CPhotoServerPostDlg dialog;
        dialog.formBody = "kURL=http://example.invalid&kSearchStr=Lumvex";
        EXPECT_EQ(Run(dialog, server.Url("/testserver.php")), c.result);
        EXPECT_EQ(dialog.answer, c.answer);
        EXPECT_EQ(dialog.answerLength, c.length);
        EXPECT_EQ(dialog.secondText.find("Server: Lumvex Share") != std::string::npos, c.result == IDOK)
            << dialog.secondText;
        EXPECT_EQ(server.Requests().back().body, dialog.formBody);
    }
}

TEST_F(PostDialog, ACertificateOfNoKnownAuthorityIsRefused)
{
    httptest::TestServer server(httptest::TestServer::kHttps);
    server.SetAnswer([](const httptest::Request&) {
        httptest::Reply reply;
        reply.body = "status=0";
        return reply;
    });
    CPhotoServerPostDlg dialog;
    EXPECT_EQ(Run(dialog, server.Url("/getdomainlist.php")), IDCANCEL);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_TRUE(dialog.secondText.empty());

    // The same server once its authority is known.
    http::SetTestCertificateAuthority(httptest::TestCertificates().caFile);
    CPhotoServerPostDlg trusted;
    EXPECT_EQ(Run(trusted, server.Url("/getdomainlist.php")), IDOK);
    http::SetTestCertificateAuthority({});
    EXPECT_EQ(trusted.answer, "status=0");
}

TEST_F(PostDialog, AServerThatNeverAnswersIsGivenUpAfterTheBudget)
{
    // A socket that takes connections into its backlog and never reads them.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t size = sizeof address;
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    for (int budget : {2, 10}) {
        CPhotoServerPostDlg dialog;
        EXPECT_EQ(dialog.tickBudget, 10);
        dialog.tickBudget = budget;
        EXPECT_EQ(Run(dialog, url, 20), IDCANCEL);
        // The first tick starts the request, the budget's ticks count down, the next one ends it.
        EXPECT_EQ(dialog.TicksRun(), budget + 1);
        EXPECT_TRUE(dialog.answer.empty());
    }
    close(silent);
}

} // namespace
