// The connection sequences against a loopback server, and the static-page cache refresh.

#include "onlineservices/ConnectDialogs.h"
#include "onlineservices/tests/SoapFixture.h"

#include "core/ProgressDialog.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/sync/NamedSync.h"
#include "platform/ui/DialogTemplates.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <QShortcut>

#include <filesystem>

namespace {

using veltoratest::AnswerEnvelope;
using veltoratest::SoapCall;
using veltoratest::SoapFixture;

// What the server answers each method, by name; a method without an answer fails the case.
using Script = std::map<std::string, std::string>;

// Counts the steps; answers false (cancelled) from the step given on.
class CountingProgress : public IProgress {
public:
    bool Begin(const char*, int, int end, int, const char*, bool) override
    {
        this->end = end;
        return true;
    }
    bool SetMessage(const char*) override { return true; }
    bool SetMessageAndStep(const char*, int) override { return true; }
    bool Step(int steps) override
    {
        position += steps;
        return cancelFrom == 0 || position < cancelFrom;
    }
    bool SetPosition(int) override { return true; }
    double FractionDone() override { return 0; }
    bool IsCancelled() override { return false; }
    bool Show() override { return true; }
    bool Hide() override
    {
        ++hidden;
        return true;
    }
    void Finish() override {}
    void Destroy() override {}
    int end = 0, position = 0, hidden = 0, cancelFrom = 0;
};

class ConnectionFixture : public SoapFixture {
protected:
    void SetUp() override
    {
        SoapFixture::SetUp();
        SetDialogShownHook([this](HWND dialog) {
            ++dialogs;
            CheckDlgButton(dialog, veltora::IDC_CONNECT_AUTOMATICALLY,
                           checkAutomatically ? BST_CHECKED : BST_UNCHECKED);
            EndDialog(dialog, dialogAnswer);
        });
        veltora = MakeVeltora(secure.Url("/veltoraserver.wsdl"), plain.Url("/VeltoraServer80.wsdl"));
        veltora->SetSuppressErrorDisplay(1);
        root = veltora->GetStaticPagesRoot();
    }
    void TearDown() override
    {
        SetDialogShownHook({});
        SoapFixture::TearDown();
    }
    void Play(const Script& script)
    {
        Serve(secure, [script](const SoapCall& call) {
            auto answer = script.find(call.method);
            return answer != script.end() ? answer->second : AnswerEnvelope("999");
        });
    }
    std::vector<std::string> Methods() const
    {
        std::vector<std::string> methods;
        for (const SoapCall& call : Calls(secure))
            methods.push_back(call.method);
        return methods;
    }
    // Every file below the static-pages root, relative to it.
    std::set<std::string> FilesBelowRoot() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder))
            if (entry.is_regular_file())
                names.insert(std::filesystem::relative(entry.path(), root).string());
        return names;
    }
    std::string PagePath(const std::string& name) const { return root + "/StaticPages/" + name; }

    std::unique_ptr<CVeltoraBase> veltora;
    std::string root;
    int dialogs = 0;
    int dialogAnswer = IDCANCEL;
    bool checkAutomatically = false;
    std::string url;
    int served = 0;
    DWORD flags = 0xFFFF;
    int page = 7;
};

std::string File(const std::string& name, const std::string& contents, const std::string& statuses,
                 bool encoded = false)
{
    std::string text = "<file><filename>" + name + "</filename><contents encode=\"" + (encoded ? "TRUE" : "FALSE") +
                       "\">" + contents + "</contents>";
    if (!statuses.empty())
        text += "<default-for-status>" + statuses + "</default-for-status>";
    return text + "</file>";
}

TEST_F(ConnectionFixture, TheBypassSettingAnswersYesWithoutTheDialog)
{
    RegKey key;
    key.CreateWriteKey(HKEY_CURRENT_USER, veltoratest::kProductRegPath);
    key.WriteDword("BypassVeltoraConnect", 1);
    EXPECT_EQ(veltora->AskToConnect(), 1);
    EXPECT_EQ(dialogs, 0);
}

TEST_F(ConnectionFixture, TheDialogsAnswerIsKeptOnlyWhenTheUserConnects)
{
    checkAutomatically = true;
    dialogAnswer = IDCANCEL;
    EXPECT_EQ(veltora->AskToConnect(), 0);
    EXPECT_EQ(veltora->GetBypassVeltoraDialog(), 0);
    dialogAnswer = IDOK;
    EXPECT_EQ(veltora->AskToConnect(), 1);
    EXPECT_EQ(veltora->GetBypassVeltoraDialog(), 1);
    EXPECT_EQ(dialogs, 2);
}

std::vector<std::pair<int, int>> helpAsked;

int RecordHelp(HWND, int command, int data)
{
    helpAsked.emplace_back(command, data);
    return 1;
}

TEST_F(ConnectionFixture, F1InTheConnectDialogAsksForItsHelpTopic)
{
    helpAsked.clear();
    veltora->SetHelpCallback(&RecordHelp);
    SetDialogShownHook([](HWND dialog) {
        for (QShortcut* shortcut : WidgetFromHandle(dialog)->findChildren<QShortcut*>())
            if (shortcut->key() == QKeySequence(Qt::Key_F1))
                Q_EMIT shortcut->activated();
        EndDialog(dialog, IDCANCEL);
    });
    EXPECT_EQ(veltora->AskToConnect(), 0);
    EXPECT_EQ(helpAsked, (std::vector<std::pair<int, int>>{{12, 770}}));
}

TEST_F(ConnectionFixture, DecliningGivesTheCachedPageForMinusOneWithoutUploads)
{
    dialogAnswer = IDCANCEL;
    ASSERT_EQ(veltora->StandardConnection(nullptr, 0, 1, url, &served, &flags, &page, 0, 0), 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(secure.RequestCount(), 0u);
    EXPECT_EQ(url, PagePath("chose_not_to_connect.htm"));
    EXPECT_EQ(page, 1);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(served, 1);
}

TEST_F(ConnectionFixture, AConnectedRequestUploadsThenTakesTheOnlinePage)
{
    Play({{"UploadProfileEx2", AnswerEnvelope("0", {"0"})},
          {"GetVeltoraURLEx", AnswerEnvelope("https://pages.invalid/start.htm")}});
    ASSERT_EQ(veltora->StandardConnection(nullptr, 0, 1, url, &served, &flags, &page, 0, 1), 1);
    EXPECT_EQ(url, "https://pages.invalid/start.htm");
    EXPECT_EQ(page, 1);
    EXPECT_EQ(served, 1);
    EXPECT_EQ(Methods(), (std::vector<std::string>{"UploadProfileEx2", "GetVeltoraURLEx"}));
    // Served, an unforced request does nothing more.
    EXPECT_EQ(veltora->StandardConnection(nullptr, 0, 1, url, &served, &flags, &page, 0, 1), 1);
    EXPECT_EQ(secure.RequestCount(), 2u);
}

TEST_F(ConnectionFixture, ANoPageFlagSkipsBothLookups)
{
    Play({{"UploadProfileEx2", AnswerEnvelope("0", {"256"})}});
    url = "as passed";
    ASSERT_EQ(veltora->StandardConnection(nullptr, 0, 1, url, &served, &flags, &page, 0, 1), 1);
    EXPECT_EQ(url, "as passed");
    EXPECT_EQ(served, 0);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(flags, 0x100u);
    EXPECT_EQ(Methods(), (std::vector<std::string>{"UploadProfileEx2"}));
}

TEST_F(ConnectionFixture, AFailingUploadWithoutProgressEndsTheRequestsAndClearsTheirBits)
{
    Play({{"UploadProfileEx2", AnswerEnvelope("0", {"14"})},
          {"GetVeltoraURLEx", AnswerEnvelope("https://pages.invalid/start.htm")},
          {"UploadStats", AnswerEnvelope("17")}});
    EXPECT_EQ(veltora->StandardConnection(nullptr, 0, 1, url, &served, &flags, &page, 0, 1), 0);
    EXPECT_EQ(flags, 0x008u);
    EXPECT_EQ(served, 0);
    EXPECT_EQ(Methods(), (std::vector<std::string>{"UploadProfileEx2", "GetVeltoraURLEx", "UploadStats"}));
    EXPECT_EQ(veltora->GetErrorKind(), VT_OK) << "reported at once";
}

TEST_F(ConnectionFixture, WithProgressAFailedStepStillLetsTheBannerAdsCome)
{
    Play({{"UploadProfileEx2", AnswerEnvelope("0", {"12"})},
          {"GetVeltoraURLEx", AnswerEnvelope("https://pages.invalid/start.htm")},
          {"UploadStats", AnswerEnvelope("17")},
          {"DownloadBannerAds", AnswerEnvelope("0", {"&lt;banner-ads/&gt;"})}});
    CountingProgress progress;
    EXPECT_EQ(veltora->StandardConnection(&progress, 0, 1, url, &served, &flags, &page, 0, 1), 1);
    EXPECT_EQ(Methods(),
              (std::vector<std::string>{"UploadProfileEx2", "GetVeltoraURLEx", "UploadStats", "DownloadBannerAds"}));
    EXPECT_EQ(flags, 0x00Cu);
    EXPECT_EQ(progress.end, 6);
    EXPECT_EQ(progress.hidden, 1);
}

TEST_F(ConnectionFixture, AnUnreachableLookupFallsBackToTheCachedPage)
{
    Play({{"UploadProfileEx2", AnswerEnvelope("0", {"0"})}});
    ASSERT_EQ(veltora->StandardConnection(nullptr, 3, 1, url, &served, &flags, &page, 0, 1), 1);
    EXPECT_EQ(url, PagePath("cannot_connect.htm"));
    EXPECT_EQ(page, 1);
}

TEST_F(ConnectionFixture, AStaticPagesDocumentReplacesThePagesAndTheTable)
{
    ASSERT_EQ(files::CreateFolders(root + "/Other"), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(root + "/Other/keep.txt", "kept"), ERROR_SUCCESS);
    ASSERT_EQ(files::CreateFolders(root + "/StaticPages"), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(PagePath("old.htm"), "old"), ERROR_SUCCESS);
    const std::string document = "<?xml version=\"1.0\"?><static-pages>" + File("first.htm", "a\nb", "5, 0") +
                                 File("second.htm", "QUJD", "5,3,1000000", true) + File("none.htm", "x", "") +
                                 "</static-pages>";
    ASSERT_EQ(veltora->ParseStaticPageXML(document.c_str()), VT_OK);
    const std::map<int, std::string> expected = {
        {0, PagePath("first.htm")}, {3, PagePath("second.htm")}, {5, PagePath("first.htm")}};
    EXPECT_EQ(veltora->GetStaticPageTable(), expected);
    EXPECT_EQ(testsupport::ReadFile(PagePath("first.htm")), "a\r\nb");
    EXPECT_EQ(testsupport::ReadFile(PagePath("second.htm")), "ABC");
    EXPECT_EQ(FilesBelowRoot(), (std::set<std::string>{"StaticDefault.dat", "Other/keep.txt", "StaticPages/first.htm",
                                                       "StaticPages/second.htm", "StaticPages/none.htm"}));
    EXPECT_EQ(testsupport::ReadFile(root + "/StaticDefault.dat"), "000000" + PagePath("first.htm") + "\n000003" +
                                                                      PagePath("second.htm") + "\n000005" +
                                                                      PagePath("first.htm") + "\n");
    std::string page;
    EXPECT_EQ(veltora->GetVeltoraStaticURL(42, page), VT_OK);
    EXPECT_EQ(page, PagePath("first.htm"));
}

TEST_F(ConnectionFixture, AFailedRefreshKeepsThePagesAndTheTableItHad)
{
    ASSERT_EQ(files::CreateFolders(root + "/StaticPages"), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(PagePath("cannot_connect.htm"), "installed"), ERROR_SUCCESS);
    const auto before = veltora->GetStaticPageTable();
    const std::string table = testsupport::ReadFile(root + "/StaticDefault.dat");
    const std::set<std::string> filesBefore = FilesBelowRoot();
    ASSERT_EQ(filesBefore.count("StaticPages/cannot_connect.htm"), 1u);
    struct Case {
        const char* name;
        std::string document;
        int code;
    } cases[] = {
        {"an encoded line break",
         "<static-pages>" + File("a.htm", "x", "1") + File("b.htm", "QUJD\nREVG", "2", true) + "</static-pages>", 2006},
        {"an encoded stray character", "<static-pages>" + File("b.htm", "QU*D", "2", true) + "</static-pages>", 2006},
        {"no contents", "<static-pages><file><filename>c.htm</filename></file></static-pages>", 2003},
        {"a name with nothing plain", "<static-pages>" + File("..", "x", "1") + "</static-pages>", 2007},
        {"not a document", "<static-page>", 2003},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(veltora->ParseStaticPageXML(item.document.c_str()), VT_GENERAL_ERROR);
        EXPECT_EQ(veltora->GetErrorCode(), item.code);
        veltora->ClearLastError();
        EXPECT_EQ(veltora->GetStaticPageTable(), before);
        EXPECT_EQ(testsupport::ReadFile(root + "/StaticDefault.dat"), table);
        EXPECT_EQ(FilesBelowRoot(), filesBefore);
    }
    EXPECT_EQ(veltora->ParseStaticPageXML("<static-pages/>"), VT_OK);
    EXPECT_EQ(veltora->GetStaticPageTable(), before);
}

TEST_F(ConnectionFixture, NamesFromTheServerStayInsideTheStaticPagesFolder)
{
    const std::string document = "<static-pages>" + File("../x.htm", "x", "1") + File("..\\y.htm", "y", "2") +
                                 File("/tmp/z.htm", "z", "3") + "</static-pages>";
    ASSERT_EQ(veltora->ParseStaticPageXML(document.c_str()), VT_OK);
    EXPECT_EQ(FilesBelowRoot(), (std::set<std::string>{"StaticDefault.dat", "StaticPages/x.htm", "StaticPages/y.htm",
                                                       "StaticPages/z.htm"}));
    EXPECT_EQ(testsupport::RunToolAnswer({"find", dataFolder, "-name", "x.htm"}).output, PagePath("x.htm") + "\n");
}

TEST_F(ConnectionFixture, TheStaticPagesComeWhenTheServerAsksForThem)
{
    const std::string document = "<static-pages>" + File("first.htm", "a", "3") + "</static-pages>";
    std::string escaped = document;
    CVeltora::EncodeString(escaped);
    Play({{"UploadProfileEx2", AnswerEnvelope("0", {"2"})},
          {"GetVeltoraURLEx", AnswerEnvelope("https://pages.invalid/start.htm")},
          {"GetStaticPages", AnswerEnvelope("0", {escaped})}});
    ASSERT_EQ(veltora->StandardConnection(nullptr, 0, 1, url, &served, &flags, &page, 0, 1), 1);
    EXPECT_EQ(flags, 0x002u);
    EXPECT_EQ(veltora->GetStaticPageTable().count(3), 1u);
    EXPECT_EQ(testsupport::ReadFile(PagePath("first.htm")), "a");
}

TEST_F(ConnectionFixture, AProductListDocumentIsTakenAsItIsAndAnAddressIsFetched)
{
    Play({{"UploadProfileEx2", AnswerEnvelope("0", {"0"})},
          {"GetProductList", AnswerEnvelope("0", {"&lt;products/&gt;"})}});
    std::string text;
    ASSERT_EQ(veltora->GetProductList(nullptr, text, &flags, 1), 1);
    EXPECT_EQ(text, "<products/>");
    EXPECT_EQ(Methods(), (std::vector<std::string>{"UploadProfileEx2", "GetProductList"}));

    httptest::TestServer lists(httptest::TestServer::kHttps);
    lists.SetAnswer([](const httptest::Request&) {
        return httptest::Reply{200, "text/xml", std::string("<products><p/></products>\0tail", 30), {}, false};
    });
    Play({{"UploadProfileEx2", AnswerEnvelope("0", {"0"})},
          {"GetProductList", AnswerEnvelope("0", {lists.Url("/list.xml")})}});
    CountingProgress progress;
    ASSERT_EQ(veltora->GetProductList(&progress, text, &flags, 1), 1);
    EXPECT_EQ(text, "<products><p/></products>");
    EXPECT_EQ(lists.RequestCount(), 1u);
    EXPECT_EQ(progress.end, 3);
    EXPECT_EQ(progress.position, 3);
    for (const auto& entry : std::filesystem::directory_iterator(NamedObjectFolder()))
        EXPECT_EQ(entry.path().filename().string().find("QOR"), std::string::npos) << entry.path();
}

TEST_F(ConnectionFixture, AnOfferIsAskedForAfterTheProfile)
{
    Play({{"UploadProfileEx2", AnswerEnvelope("0", {"0"})},
          {"GetOfferURL", AnswerEnvelope("https://offers.invalid/o.htm")}});
    std::string offer;
    ASSERT_EQ(veltora->GetOfferURL(nullptr, 31, 30, 1, "7000001", "CHT", "TAG", "C", offer, &flags, 1), 1);
    EXPECT_EQ(offer, "https://offers.invalid/o.htm");
    const auto calls = Calls(secure);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Value("nStatus"), "13");
    EXPECT_EQ(calls[1].Value("bsProductVersion"), "7000001");
    dialogAnswer = IDCANCEL;
    veltora->SetHasConnected(0);
    EXPECT_EQ(veltora->GetOfferURL(nullptr, 31, 30, 1, "7000001", "CHT", "TAG", "C", offer, &flags, 0), 0);
    EXPECT_EQ(secure.RequestCount(), 2u);
}

} // namespace
