// The update reminder's times, the update check, downloads with their progress window, and the
// newer-library offer.

#include "onlineservices/tests/SoapFixture.h"

#include "core/ProgressDialog.h"
#include "platform/ui/DialogTemplates.h"
#include "testsupport/OpenerStub.h"
#include "testsupport/Tools.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using veltoratest::AnswerEnvelope;
using veltoratest::SoapCall;
using veltoratest::SoapFixture;

constexpr ULONGLONG kDay = 864000000000ULL;
constexpr ULONGLONG kSecond = 10000000ULL;
ULONGLONG clockNow = 130000000000000000ULL;

ULONGLONG TestClock()
{
    return clockNow;
}

class UpdatesFixture : public SoapFixture {
protected:
    void SetUp() override
    {
        SoapFixture::SetUp();
        clockNow = 130000000000000000ULL;
        CCheckForUpdates::SetClockForTests(&TestClock);
        SetDialogShownHook([this](HWND dialog) {
            ++dialogs;
            EndDialog(dialog, dialogAnswer);
        });
    }
    void TearDown() override
    {
        SetDialogShownHook({});
        CCheckForUpdates::SetClockForTests(nullptr);
        SoapFixture::TearDown();
    }
    ULONGLONG Stored()
    {
        CCheckForUpdates checker(&full);
        const FILETIME last = checker.GetLastCheckedDate();
        return (ULONGLONG(last.dwHighDateTime) << 32) | last.dwLowDateTime;
    }
    int dialogs = 0;
    int dialogAnswer = IDCANCEL;
};

TEST_F(UpdatesFixture, TheReminderComesOnlyWhenTheIntervalHasPassed)
{
    CCheckForUpdates checker(&full);
    EXPECT_EQ(checker.GetCheckInterval(), 60);
    EXPECT_EQ(checker.CheckIfTimeToRemind(), 0);
    const ULONGLONG first = clockNow;
    EXPECT_EQ(Stored(), first);
    struct Case {
        ULONGLONG since;
        int remind;
    } cases[] = {{60 * kDay, 0}, {60 * kDay + kSecond, 1}, {59 * kDay, 0}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.since);
        clockNow = first + item.since;
        EXPECT_EQ(checker.CheckIfTimeToRemind(), item.remind);
        EXPECT_EQ(Stored(), first);
    }
}

TEST_F(UpdatesFixture, RemindLaterStillMovesTheTime)
{
    CCheckForUpdates checker(&full);
    checker.CheckIfTimeToRemind();
    clockNow += 61 * kDay;
    dialogAnswer = IDCANCEL;
    EXPECT_EQ(checker.ShowReminder(nullptr), 0);
    EXPECT_EQ(Stored(), clockNow);
    EXPECT_EQ(checker.CheckIfTimeToRemind(), 0);
    dialogAnswer = IDOK;
    EXPECT_EQ(checker.ShowReminder(nullptr), 1);
    EXPECT_EQ(dialogs, 2);
}

TEST_F(UpdatesFixture, OnlyASuccessfulCheckMovesTheTime)
{
    auto veltora = MakeVeltora(secure.Url("/veltoraserver.wsdl"), plain.Url("/"));
    veltora->SetSuppressErrorDisplay(1);
    CCheckForUpdates checker(&full);
    const ULONGLONG first = Stored();
    clockNow += kDay;
    std::string url;
    // The server refuses, and the cache has no page for 3 or 0.
    ServeAlways(secure, AnswerEnvelope("17"));
    EXPECT_EQ(checker.CheckForUpdates(nullptr, veltora.get(), url, 1), 0);
    EXPECT_EQ(Stored(), first);
    EXPECT_EQ(dialogs, 0) << "no connect dialog for an update check";

    Serve(secure, [](const SoapCall& call) {
        return call.method == "UploadProfileEx2" ? AnswerEnvelope("0", {"32"})
                                                 : AnswerEnvelope("https://updates.invalid/u.htm");
    });
    EXPECT_EQ(checker.CheckForUpdates(nullptr, veltora.get(), url, 1), 1);
    EXPECT_EQ(url, "https://updates.invalid/u.htm");
    EXPECT_EQ(Stored(), clockNow);
    EXPECT_EQ(Calls(secure).back().Value("nStatus"), "3");
}

class DownloadFixture : public SoapFixture {
protected:
    void SetUp() override
    {
        SoapFixture::SetUp();
        ASSERT_TRUE(window.Create(nullptr, nullptr, 0, 0, false));
        veltora = MakeVeltora(secure.Url("/veltoraserver.wsdl"), plain.Url("/"));
    }
    void TearDown() override
    {
        window.Close();
        SoapFixture::TearDown();
    }
    void ServeFile(const std::string& body, bool unknownLength, int status = 200)
    {
        secure.SetAnswer([=](const httptest::Request&) {
            return httptest::Reply{status, "application/octet-stream", body, {}, unknownLength};
        });
    }
    std::string Message() { return GetDlgItemText(window.Dialog(), IDC_PROGRESS_MESSAGE); }

    ProgressDialog window;
    std::unique_ptr<CVeltoraBase> veltora;
    std::string target = dir.file("download.bin");
};

TEST_F(DownloadFixture, AKnownLengthShowsBothCountsAndAnUnknownOneTheOtherText)
{
    const std::string body(3000, 'b');
    ServeFile(body, false);
    CDownloadURLCallback callback(&window);
    ASSERT_EQ(veltora->DownloadURL(secure.Url("/file").c_str(), target.c_str(), &callback), VT_OK);
    EXPECT_EQ(testsupport::ReadFile(target), body);
    EXPECT_NE(Message().find("之"), std::string::npos) << Message();
    EXPECT_EQ(window.BarRange(), 3000);
    EXPECT_EQ(window.BarPosition(), 3000);

    ServeFile(body, true);
    ASSERT_EQ(veltora->DownloadURL(secure.Url("/file").c_str(), target.c_str(), &callback), VT_OK);
    EXPECT_EQ(Message().rfind("已下載 ", 0), 0u) << Message();
    EXPECT_NE(Message().find("(總量未知)"), std::string::npos) << Message();
    EXPECT_EQ(window.BarPosition(), 0);
}

TEST_F(DownloadFixture, ACancelledDownloadAnswersZeroWithNoErrorAndWritesNothing)
{
    ServeFile(std::string(100000, 'c'), true);
    window.Cancel();
    CDownloadURLCallback callback(&window);
    EXPECT_EQ(veltora->DownloadURL(secure.Url("/file").c_str(), target.c_str(), &callback), VT_OK);
    EXPECT_EQ(veltora->GetErrorKind(), VT_OK);
    EXPECT_NE(access(target.c_str(), F_OK), 0);
}

TEST_F(DownloadFixture, AFailedDownloadLeavesAConnectionErrorNamingTheAddress)
{
    ServeFile("gone", false, 404);
    const std::string url = secure.Url("/missing");
    EXPECT_EQ(veltora->DownloadURL(url.c_str(), target.c_str(), nullptr), VT_CONNECTION_ERROR);
    EXPECT_EQ(veltora->GetErrorKind(), VT_CONNECTION_ERROR);
    EXPECT_EQ(veltora->GetErrorText(), "Failed download of URL " + url + "\nFile = " + target + "\nError = 0x16\n");
    EXPECT_EQ(veltora->DownloadURL("", target.c_str(), nullptr), VT_OK);
}

TEST_F(SoapFixture, ANewerLibraryOpensTheProductsPageAndNothingIsDownloaded)
{
    testsupport::OpenerStub opener;
    httptest::TestServer files(httptest::TestServer::kHttps);
    ServeAlways(secure, AnswerEnvelope("0", {files.Url("/QORVeltoraSetup.bin")}));
    RegKey key;
    key.CreateWriteKey(HKEY_CURRENT_USER, veltoratest::kProductRegPath);
    key.WriteString("ProductPage", "https://packages.invalid/lumvex");
    auto veltora = MakeVeltora(secure.Url("/veltoraserver.wsdl"), plain.Url("/"));
    EXPECT_EQ(veltora->UpdateVeltora(nullptr), VT_OK);
    EXPECT_EQ(veltora->GetErrorKind(), VT_OK);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !opener.Opened().empty(); }));
    EXPECT_EQ(opener.Opened(), (std::vector<std::string>{"https://packages.invalid/lumvex"}));
    EXPECT_EQ(files.RequestCount(), 0u);

    key.WriteString("ProductPage", "/usr/bin/xterm");
    EXPECT_EQ(veltora->UpdateVeltora(nullptr), VT_OK);
    EXPECT_EQ(veltora->GetErrorKind(), VT_GENERAL_ERROR);
}

} // namespace
