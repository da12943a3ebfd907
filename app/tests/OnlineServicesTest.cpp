// The online-services hook: when a request runs at all, the questions after a connection's
// offers, the update check, and the client's life in the application.

#include "AppTestSupport.h"

#include "app/OnlineServices.h"
#include "onlineservices/PopupBrowser.h"
#include "platform/html/HtmlView.h"
#include "core/Options.h"
#include "core/RegKey.h"
#include "platform/files/Paths.h"
#include "platform/modules/Module.h"
#include "platform/shell/Help.h"

#include <QMessageBox>

namespace online_services_test {

using apptest::AppFixture;

namespace {

struct Connection {
    int kind;
    int reason;
    int details;
};

class FakeVeltora : public CLumvexVeltora {
public:
    // The base asks the product information while it is made: the information must be there.
    FakeVeltora() : CLumvexVeltora(&Info(), "/nonexistent") {}
    static LumvexAppInfo& Info()
    {
        static LumvexAppInfo info;
        return info;
    }

    int RunConnection(IProgress* progress, int kind, int reason, std::string* text, int* result, BYTE* offers,
                      int* ok, int details, int online) override
    {
        EXPECT_NE(progress, nullptr);
        connections.push_back({kind, reason, details});
        bool first = connections.size() == 1;
        *offers = offerFlags;
        *text = "https://server/answer";
        *result = 7;
        if (first && succeed)
            SetHasConnected(1);
        return first ? succeed : detailsSucceed;
    }
    int RunUpdateCheck(IProgress*, std::string* text, int reason) override
    {
        checks.push_back(reason);
        *text = "https://server/update";
        return 1;
    }
    void OpenProductPage() override { ++productPages; }

    int succeed = 1;
    int detailsSucceed = 1;
    BYTE offerFlags = 0;
    std::vector<Connection> connections;
    std::vector<int> checks;
    int productPages = 0;
};

} // namespace

class OnlineFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        SetMessageBoxHook([this](QMessageBox& box) {
            questions.push_back(box.text().toStdString());
            return answer;
        });
    }
    int Run(FakeVeltora& client, int kind, int reason, std::string* text = nullptr)
    {
        int result = 0;
        ServiceRequest request;
        request.kind = kind;
        request.reason = reason;
        request.result = &result;
        request.text = text;
        return client.RunServiceRequest(request);
    }
    std::string Text(UINT id) { return FindResourceString(AppInstance(), id); }

    int answer = IDNO;
    std::vector<std::string> questions;
};

TEST_F(OnlineFixture, AConnectedClientSkipsFurtherStandardRequestsUnlessForTheHomePage)
{
    FakeVeltora client;
    std::string text = "in";
    EXPECT_EQ(Run(client, 0, 11, &text), 1);
    EXPECT_EQ(text, "https://server/answer");
    EXPECT_EQ(Run(client, 0, 11), 0);
    EXPECT_EQ(client.connections.size(), 1u);
    EXPECT_EQ(Run(client, 0, 12), 1);
    EXPECT_EQ(client.connections.size(), 2u);
}

TEST_F(OnlineFixture, OffersAskOneQuestionAndNeverRunDownloadedCode)
{
    struct Case {
        const char* name;
        BYTE offers;
        int answer;
        int detailsSucceed;
        std::vector<UINT> questions;
        size_t connections;
        int productPages;
    };
    const Case cases[] = {
        {"no offer", 0, IDYES, 1, {}, 1, 0},
        {"upgrade and update: the upgrade only, No", kOfferUpgrade | kOfferUpdate, IDNO, 1, {IDS_UPGRADE_OFFER}, 1, 0},
        {"update, Yes", kOfferUpdate, IDYES, 1, {IDS_UPDATE_OFFER}, 2, 0},
        {"upgrade, details fail, newer component: its page",
         kOfferUpgrade | kOfferComponentUpdate,
         IDYES,
         0,
         {IDS_UPGRADE_OFFER, IDS_COMPONENT_UPDATE},
         2,
         1},
        {"details fail without a newer component", kOfferUpgrade, IDYES, 0, {IDS_UPGRADE_OFFER}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeVeltora client;
        client.offerFlags = c.offers;
        client.detailsSucceed = c.detailsSucceed;
        answer = c.answer;
        questions.clear();
        EXPECT_EQ(Run(client, 0, 11), 1);
        std::vector<std::string> expected;
        for (UINT id : c.questions)
            expected.push_back(Text(id));
        EXPECT_EQ(questions, expected);
        ASSERT_EQ(client.connections.size(), c.connections);
        if (c.connections == 2) {
            EXPECT_EQ(client.connections[1].kind, c.offers & kOfferUpgrade ? 6 : 3);
            EXPECT_EQ(client.connections[1].reason, 2);
            EXPECT_EQ(client.connections[1].details, 1);
        }
        EXPECT_EQ(client.productPages, c.productPages);
    }
}

TEST_F(OnlineFixture, AFailedConnectionClearsTheConnectedFlag)
{
    FakeVeltora client;
    client.SetHasConnected(1);
    client.SetLastStatus(5);
    client.succeed = 0;
    EXPECT_EQ(Run(client, 0, 11), 0);
    EXPECT_EQ(client.GetHasConnected(), 0);
    EXPECT_EQ(client.GetLastStatus(), 0);
}

TEST_F(OnlineFixture, TheUpdateCheckAndTheHomePage)
{
    FakeVeltora client;
    std::string text;
    EXPECT_EQ(Run(client, 3, 4, &text), 1);
    EXPECT_EQ(client.checks, std::vector<int>{4});
    EXPECT_EQ(text, "https://server/update");
    EXPECT_TRUE(client.connections.empty());

    std::string home;
    EXPECT_EQ(client.OnBrowserHome(nullptr, home), VT_OK);
    ASSERT_EQ(client.connections.size(), 1u);
    EXPECT_EQ(client.connections[0].reason, 12);
    EXPECT_EQ(home, "https://server/answer");
}

TEST_F(OnlineFixture, TheApplicationMakesOneClientOnDemand)
{
    Start();
    EXPECT_EQ(app->GetVeltoraClient(false), nullptr);
    CLumvexVeltora* client = app->GetVeltoraClient(true);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(app->GetVeltoraClient(true), client);
    EXPECT_TRUE(files::IsFolder(client->GetDataFolder()));
    EXPECT_NE(client->GetDataFolder().find("Qor Systems/Lumvex/7.0/QORVeltora"), std::string::npos);
    EXPECT_EQ(client->GetHelpCallback(), &HelpCallback);
    // The library's own sequence runs: without a stored profile id the product information
    // fails before anything is sent, and the failure is reported (and cleared) at once.
    int result = 0;
    ServiceRequest request;
    request.result = &result;
    EXPECT_EQ(client->RunServiceRequest(request), 0);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(client->GetErrorKind(), VT_OK);
    // With a progress window the update check answers its last step, although no page came.
    request.kind = 3;
    std::string text;
    request.text = &text;
    EXPECT_EQ(client->RunServiceRequest(request), 1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(questions.size(), 2u);
}

TEST_F(OnlineFixture, TheBrowsersLinksReachTheClientsPopUpBrowser)
{
    Start();
    html::SetWebEngineEnabled(false); // the windows, not the pages
    QWidget owner;
    app->BrowseOnlineServicesBrowser("https://server/none");
    EXPECT_EQ(app->GetVeltoraClient(false), nullptr) << "browsing makes no client";
    app->ShowOnlineServicesBrowser(&owner, "https://server/first");
    CLumvexVeltora* client = app->GetVeltoraClient(false);
    ASSERT_NE(client, nullptr);
    auto* browser = dynamic_cast<CPopupBrowser2Dlg*>(WidgetFromHandle(client->GetPopupBrowser()));
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->IsModal());
    EXPECT_EQ(browser->URL(), "https://server/first");
    app->BrowseOnlineServicesBrowser("https://server/second");
    EXPECT_EQ(browser->URL(), "https://server/second");
    browser->close();
    uitest::DeleteDeferred();
    EXPECT_EQ(client->GetPopupBrowser(), nullptr);
    html::SetWebEngineEnabled(true);
}

TEST(LumvexAppInfo, AnswersWhatTheProgramKnowsOfItself)
{
    LumvexAppInfo info;
    std::string text;
    EXPECT_EQ(info.GetProductName(text), 0);
    EXPECT_EQ(text, "Lumvex");
    EXPECT_EQ(info.GetProductRegPath(text), 0);
    EXPECT_EQ(text, kOptionsKeyPath);
    int id = 0;
    EXPECT_EQ(info.GetProductID(id), 1);
    const char guid[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
    EXPECT_EQ(info.SetUserProfileID(guid), 0);
    EXPECT_EQ(LumvexAppInfo().GetUserProfileID(text), 0);
    EXPECT_EQ(text, guid);
}

TEST(OnlineHelp, KindsChooseTheHelpPage)
{
    EXPECT_EQ(HelpTopic(0, 5), kNoHelp);
    EXPECT_EQ(HelpTopic(1, 5), 5);
    EXPECT_EQ(HelpTopic(11, 5), shell::kHelpContents);
    EXPECT_EQ(HelpTopic(12, 9), 9);
    EXPECT_EQ(HelpTopic(4, 9), 9);
    EXPECT_EQ(HelpCallback(nullptr, 0, 0), 0);
    EXPECT_EQ(HelpFolderOf("Lumvex7.chm"), files::Join(modules::ProgramFolder(), "help/Lumvex7"));
    EXPECT_EQ(HelpFolderOf("Tessaline3_CS.chm"), files::Join(modules::ProgramFolder(), "help/Tessaline3_CS"));
}

TEST(LumvexAppInfo, ProductPageIsASettingWithNoBuiltInAddress)
{
    LumvexAppInfo info;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    key.DeleteValue("ProductPage");
    EXPECT_EQ(info.ProductPage(), "");
    const char page[] = "https://example.org/lumvex";
    ASSERT_EQ(key.WriteString("ProductPage", page), ERROR_SUCCESS);
    EXPECT_EQ(info.ProductPage(), page);
    key.DeleteValue("ProductPage");
    key.Close();
}

} // namespace online_services_test
