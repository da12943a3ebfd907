// The addresses of shared pages from the settings and the machine's addresses, and their mail:
// to a stub mail program on PATH that records its arguments, or through the mailto link that a
// stub opener records.

#include "sharing/ShareAddress.h"

#include "platform/ui/TestHarness.h"
#include "sharing/SharingResources.h"
#include "testsupport/OpenerStub.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace {

constexpr std::uint32_t Ip(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

class ShareAddress : public ::testing::Test {
protected:
    ShareAddress() { uitest::TestApplication(); }
    void TearDown() override { SetLocalAddressLister(nullptr); }

    void Locals(std::vector<std::uint32_t> addresses)
    {
        SetLocalAddressLister([addresses] { return addresses; });
    }
};

TEST_F(ShareAddress, TheHostIsTheFirstThatApplies)
{
    using Addresses = std::vector<std::uint32_t>;
    const struct {
        const char* name;
        std::string siteName, domain, userDns, ipAddress;
        DWORD port;
        Addresses locals;
        std::string url;
    } cases[] = {
        {"registered name on port 80",
         "alice",
         "lumvex.net",
         "",
         "10.1.1.1",
         80,
         {Ip(81, 2, 3, 4)},
         "http://alice.lumvex.net/index.html?op=index&shareid=12&folderid=34"},
        {"user DNS without domain",
         "alice",
         "",
         "my.dyn.org",
         "",
         8080,
         {},
         "http://my.dyn.org:8080/index.html?op=index&shareid=12&folderid=34"},
        {"chosen address",
         "",
         "",
         "",
         "10.1.1.1",
         8080,
         {Ip(81, 2, 3, 4)},
         "http://10.1.1.1:8080/index.html?op=index&shareid=12&folderid=34"},
        {"first public local",
         "",
         "",
         "",
         "",
         8080,
         {Ip(192, 168, 1, 5), Ip(81, 2, 3, 4)},
         "http://81.2.3.4:8080/index.html?op=index&shareid=12&folderid=34"},
        {"only private locals",
         "",
         "",
         "",
         "",
         8080,
         {Ip(192, 168, 1, 5), Ip(10, 0, 0, 2)},
         "http://192.168.1.5:8080/index.html?op=index&shareid=12&folderid=34"},
        {"nothing", "", "", "", "", 8080, {}, "http://localhost:8080/index.html?op=index&shareid=12&folderid=34"},
        {"zero and broadcast skipped",
         "",
         "",
         "",
         "",
         81,
         {0, 0xFFFFFFFF},
         "http://localhost:81/index.html?op=index&shareid=12&folderid=34"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhotoServerSettings settings;
        settings.dns.name = c.siteName;
        settings.dns.domain = c.domain;
        settings.dns.userDns = c.userDns;
        settings.network.ipAddress = c.ipAddress;
        settings.network.port = c.port;
        Locals(c.locals);
        std::string url;
        BuildShareUrl(url, settings, 12, 34, false);
        EXPECT_EQ(url, c.url);

        std::string escaped;
        BuildShareUrl(escaped, settings, 12, 34, true);
        EXPECT_EQ(escaped.find('&'), std::string::npos);
        EXPECT_EQ(QUrl::fromPercentEncoding(QByteArray::fromStdString(escaped)).toStdString(), url);
    }
}

TEST_F(ShareAddress, ThePublicAddressChangesPlacesWithTheFirst)
{
    Locals({Ip(10, 0, 0, 1), Ip(172, 16, 0, 1), Ip(172, 32, 0, 1), Ip(192, 168, 0, 9)});
    EXPECT_EQ(GetLocalIpAddresses(), (std::vector<std::string>{"172.32.0.1", "172.16.0.1", "10.0.0.1", "192.168.0.9"}));
    Locals({Ip(172, 31, 255, 255), Ip(192, 168, 255, 255), Ip(10, 255, 255, 255)});
    EXPECT_EQ(GetLocalIpAddresses(), (std::vector<std::string>{"172.31.255.255", "192.168.255.255", "10.255.255.255"}));
}

// A mail program on PATH that writes its arguments, NUL-separated, and exits with the code.
class ShareMail : public ShareAddress {
protected:
    void SetUp() override
    {
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin.path() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", oldPath.c_str(), 1);
        ShareAddress::TearDown();
    }

    void MailProgram(int exitCode)
    {
        const std::string script = bin.file("xdg-email");
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << bin.file("args") << "'\nexit " << exitCode
                              << "\n";
        chmod(script.c_str(), 0755);
    }
    std::vector<std::string> MailArguments()
    {
        std::ifstream in(bin.file("args"), std::ios::binary);
        std::vector<std::string> args;
        for (std::string arg; std::getline(in, arg, '\0');)
            args.push_back(arg);
        return args;
    }

    testsupport::TempDir bin{"lumvex-mail"};
    testsupport::OpenerStub opener;
    std::string oldPath;
};

TEST_F(ShareMail, AMailProgramGetsSubjectAndBody)
{
    MailProgram(0);
    PhotoServerSettings settings;
    settings.dns.name = "Tom & Jerry #1 100%s";
    settings.dns.domain = "lumvex.net";
    settings.network.port = 80;
    MailShare(5, 7, settings);

    const std::string address = "http://Tom & Jerry #1 100%s.lumvex.net/index.html?op=index&shareid=5&folderid=7";
    std::string subject = SharingString(IDS_SHARE_MAIL_SUBJECT);
    subject.replace(subject.find("%s"), 2, settings.dns.name);
    const std::string body = std::string(SharingString(IDS_SHARE_MAIL_INVITATION)) + " " + address + "\r\n\r\n" +
                             SharingString(IDS_SHARE_MAIL_CLOSING);
    EXPECT_EQ(MailArguments(), (std::vector<std::string>{"--subject", subject, "--body", body}));
    EXPECT_TRUE(opener.Opened().empty());
}

TEST_F(ShareMail, AMailProgramThatTookTheMessageGetsNoFallback)
{
    // The user closed the composer without sending: the program still took the message.
    MailProgram(0);
    EXPECT_TRUE(SendShareMailByMapi("s", "b"));
    MailProgram(3);
    EXPECT_FALSE(SendShareMailByMapi("s", "b"));
}

TEST_F(ShareMail, WithoutAMailProgramAMailtoLinkCarriesTheAddressThatOpensTheShare)
{
    MailProgram(3); // xdg-email's answer when the desktop has no mail program
    PhotoServerSettings settings;
    settings.dns.userDns = "my.dyn.org";
    settings.network.port = 8080;
    MailShare(5, 7, settings);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !opener.Opened().empty(); }));
    const std::string link = opener.Opened().front();
    ASSERT_EQ(link.rfind("mailto:?subject=", 0), 0u) << link;
    EXPECT_EQ(link.find(' '), std::string::npos);
    EXPECT_EQ(std::count(link.begin(), link.end(), '&'), 1) << link;

    const QUrlQuery query(QUrl(QString::fromStdString(link)).query());
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded).toStdString(),
              SharingString(IDS_SHARE_MAIL_SUBJECT_ANONYMOUS));
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded).toStdString(),
              "http://my.dyn.org:8080/index.html?op=index&shareid=5&folderid=7");
}

TEST_F(ShareMail, ASubjectWithAmpersandAndHashArrivesWhole)
{
    SendShareMailByShell("Tom & Jerry #1", "a&b");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !opener.Opened().empty(); }));
    const QUrl link(QString::fromStdString(opener.Opened().front()));
    EXPECT_TRUE(link.fragment().isEmpty());
    const QUrlQuery query(link.query());
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded).toStdString(), "Tom & Jerry #1");
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded).toStdString(), "a&b");
}

} // namespace
