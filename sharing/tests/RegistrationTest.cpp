// The registration service's side of the program: its replies read as a table, the domain list
// and its three-minute trust, the site test against a loopback stand-in over HTTPS, and the
// checks of what the user types for the account.

#include "sharing/Registration.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "sharing/PhotoServer.h"
#include "sharing/SharingResources.h"
#include "sharing/tests/RegistrationMock.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

TEST(RegistrationReplyTest, RepliesAreReadAsTheServiceWritesThem)
{
    const struct {
        const char* name;
        std::string answer;
        bool ok;
        int status, second;
        std::string message, rest;
    } cases[] = {
        {"three lines", "status=3\nnumber=-7\nmessage=Site taken\n", true, 3, -7, "Site taken", ""},
        {"names are not examined", "a=0\nb=12\nc=hello=there\n", true, 0, 12, "hello=there", ""},
        {"empty first value", "status=\nnumber=1\nmessage=x\n", false, 42, 42, "old", "old"},
        {"no = on the first line", "status 0\nnumber=1\nmessage=x\n", false, 42, 42, "old", "old"},
        {"empty second value", "status=5\nnumber=\nmessage=x\n", false, 5, 42, "old", "old"},
        {"no = on the third line", "status=5\nnumber=6\nmessage\n", false, 5, 6, "old", "old"},
        {"empty message", "status=0\nnumber=0\nmessage=\n", true, 0, 0, "", ""},
        {"CR LF endings", "status=2\r\nnumber=9\r\nmessage=Wrong password\r\n", true, 2, 9, "Wrong password\r", ""},
        {"no digits", "status=abc\nnumber= 17x\nmessage=m", true, 0, 17, "m", ""},
        {"rest loses its white space", "s=0\nn=0\nm=ok\n  my site\tis\r\nhere \v\f", true, 0, 0, "ok", "mysiteishere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistrationReply reply{42, 42, "old", "old"};
        EXPECT_EQ(ParseRegistrationReply(c.answer, reply), c.ok);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.secondNumber, c.second);
        EXPECT_EQ(reply.message, c.message);
        EXPECT_EQ(reply.rest, c.rest);
    }
}

TEST(RegistrationReplyTest, DomainAnswersBecomeHostLabels)
{
    using Domains = std::vector<std::string>;
    const struct {
        const char* name;
        std::string answer;
        bool ok;
        Domains domains;
    } cases[] = {
        {"two domains", "START DNS;lumvex.net;photos.org;END DNS\n", true, {"lumvex.net", "photos.org"}},
        {"three separators in a row", "START DNS;lumvex.net;;;END DNS", true, {"lumvex.net"}},
        {"text before the start marker", "pre-START DNS;lumvex.net;END DNS", true, {"pre-lumvex.net"}},
        {"a reply before the start marker", "status=0\nSTART DNS;lumvex.net;photos.org;END DNS", true, {"photos.org"}},
        {"no host labels", "START DNS;bad name;evil.net/x;a@b;ok-1.net;END DNS", true, {"ok-1.net"}},
        {"empty list", "START DNS;END DNS", true, {}},
        {"no start marker", "lumvex.net;END DNS", false, {"kept"}},
        {"no end marker", "START DNS;lumvex.net;", false, {"kept"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Domains domains{"kept"};
        EXPECT_EQ(ReadDomainList(c.answer, domains), c.ok);
        EXPECT_EQ(domains, c.domains);
    }
}

TEST(RegistrationReplyTest, ServiceAddressesAreHttpsToAPlainHost)
{
    EXPECT_EQ(RegistrationUrl("dns.example.org", "/getdomainlist.php"), "https://dns.example.org/getdomainlist.php");
    EXPECT_EQ(RegistrationUrl("127.0.0.1:8443", "/testserver.php"), "https://127.0.0.1:8443/testserver.php");
    for (const char* server : {"", "evil.org/x?", "user@evil.org", "a b", "-o"})
        EXPECT_EQ(RegistrationUrl(server, "/sendpass.php"), "") << server;
    EXPECT_EQ(EncodeForm({{"kSiteName", "my site"}, {"kPassword", "p&w=1%"}, {"kURL", "http://a:80/"}}),
              "kSiteName=my+site&kPassword=p%26w%3D1%25&kURL=http%3A%2F%2Fa%3A80%2F");
}

TEST(RegistrationReplyTest, AccountTextsAreChecked)
{
    const struct {
        const char* text;
        bool email;
    } emails[] = {
        {"a@b.cd", true},
        {"first.last@mail.example.org", true},
        {"x_y-z@a-b.cd", true},
        {"@b.cd", false},
        {"a@.cd", false},
        {"a@b.", false},
        {"a@b_c.de", false},
        {"ab.cd", false},
        {"a b@c.de", false},
        {"a@bc", false},
        {"", false},
    };
    for (const auto& c : emails)
        EXPECT_EQ(IsValidEmailAddress(c.text), c.email) << c.text;

    for (const char* name : {"", "my-site_2", "__", "ABCxyz09"})
        EXPECT_TRUE(IsValidSiteName(name)) << name;
    for (const char* name : {"my site", "a.b", "a/b", "caf\xc3\xa9"})
        EXPECT_FALSE(IsValidSiteName(name)) << name;

    EXPECT_TRUE(IsValidAccountPassword(""));
    EXPECT_TRUE(IsValidAccountPassword("Abc123"));
    EXPECT_FALSE(IsValidAccountPassword("abc-123"));
    EXPECT_FALSE(IsValidAccountPassword("p w"));
}

class RegistrationService : public ::testing::Test {
protected:
    RegistrationService() { uitest::TestApplication(); }

    void SetUp() override
    {
        CPhotoServerPostDlg::SetDefaultTickMilliseconds(20);
        CPhotoServerPostDlg::HoldBudget(true);
        ForgetDomainList();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDOK;
        });
        UseServer(mock.Host());
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        CPhotoServerPostDlg::HoldBudget(false);
        CPhotoServerPostDlg::SetDefaultTickMilliseconds(0);
        SavePhotoServerSettings(PhotoServerSettings());
    }

    void UseServer(const std::string& host, int port = 8080)
    {
        PhotoServerSettings settings;
        LoadPhotoServerSettings(settings);
        settings.dns.server = host;
        settings.dns.name = "alice";
        settings.dns.domain = "lumvex.net";
        settings.network.port = static_cast<DWORD>(port);
        ASSERT_TRUE(SavePhotoServerSettings(settings));
    }

    sharingtest::RegistrationMock mock;
    std::vector<std::string> messages;
};

TEST_F(RegistrationService, NothingIsSentWithoutAServiceHost)
{
    EXPECT_EQ(PhotoServerSettings().dns.server, "");
    UseServer("");
    std::vector<std::string> domains{"kept"};
    EXPECT_FALSE(FetchDomainList(domains, nullptr));
    EXPECT_EQ(domains, std::vector<std::string>{"kept"});
    EXPECT_EQ(messages, std::vector<std::string>{SharingString(IDS_SHARE_NO_DOMAINS)});
    EXPECT_EQ(mock.RequestCount(), 0u);
}

TEST_F(RegistrationService, ADomainListIsTrustedForThreeMinutesOnlyWhenItHadEntries)
{
    std::vector<std::string> domains{"old.example"};
    ASSERT_TRUE(FetchDomainList(domains, nullptr));
    EXPECT_EQ(domains, (std::vector<std::string>{"lumvex.net", "photos.org"})) << "the list is replaced";
    EXPECT_EQ(mock.RequestCount(), 1u);
    EXPECT_EQ(mock.Last().path, "/getdomainlist.php");
    EXPECT_EQ(mock.Last().body, "");

    ASSERT_TRUE(FetchDomainList(domains, nullptr));
    EXPECT_EQ(domains.size(), 2u) << "a second pass does not append";
    EXPECT_EQ(mock.RequestCount(), 1u) << "a list with entries is trusted";

    // An empty list is not trusted: each pass asks again, and no message is shown for it.
    ForgetDomainList();
    mock.Answer("/getdomainlist.php", "START DNS;END DNS");
    EXPECT_FALSE(FetchDomainList(domains, nullptr));
    EXPECT_FALSE(FetchDomainList(domains, nullptr));
    EXPECT_EQ(mock.RequestCount(), 3u);
    EXPECT_TRUE(messages.empty());

    mock.Answer("/getdomainlist.php", "status=1\nnumber=0\nmessage=down\n");
    EXPECT_FALSE(FetchDomainList(domains, nullptr));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(mock.RequestCount(), 4u);
}

TEST_F(RegistrationService, TheSiteTestSendsTheSiteAndTheSearchTextEncoded)
{
    PhotoServerSettings settings;
    LoadPhotoServerSettings(settings);
    {
        CPhotoServerTestServer test(settings, 0);
        EXPECT_EQ(test.DoModal(), IDOK);
    }
    const httptest::Request request = mock.Last();
    EXPECT_EQ(request.path, "/testserver.php");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body.find(' '), std::string::npos) << request.body;
    const auto fields = sharingtest::DecodeForm(request.body);
    EXPECT_EQ(fields.at("kURL"), "http://alice.lumvex.net:8080/");
    EXPECT_EQ(fields.at("kSearchStr"), "Lumvex Share");

    const struct {
        const char* answer;
        int result;
    } cases[] = {
        {"status=7\nnumber=0\nmessage=not reached\n", IDCANCEL},
        {"not a reply at all", IDCANCEL},
        {"status=\nnumber=0\nmessage=x\n", IDCANCEL},
        {"status=0\r\nnumber=0\r\nmessage=ok\r\n", IDOK},
    };
    for (const auto& c : cases) {
        mock.Answer("/testserver.php", c.answer);
        CPhotoServerTestServer test(settings);
        EXPECT_EQ(test.DoModal(), c.result) << c.answer;
    }
}

} // namespace
