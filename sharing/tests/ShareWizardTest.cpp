// The share wizard over a real catalogue, a fake service and the loopback registration service:
// which pages it has, what leaving the share page stores, when the server is tested, the error
// page of a server that does not start, and a share the catalogue refuses.

#include "sharing/ShareWizard.h"

#include "core/ThreadLib.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "model/Category.h"
#include "model/testing/TestContext.h"
#include "platform/service/testing/FakeServices.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestLayout.h"
#include "sharing/PhotoServer.h"
#include "sharing/PhotoServerPostDlg.h"
#include "sharing/PhotoServerStartDlg.h"
#include "sharing/Registration.h"
#include "sharing/ServerDialogs.h"
#include "sharing/ShareDialogs.h"
#include "sharing/ShareListDlg.h"
#include "sharing/ShareModel.h"
#include "sharing/ShareNames.h"
#include "sharing/SharingResources.h"
#include "sharing/WebAppearanceDlg.h"
#include "sharing/tests/RegistrationMock.h"
#include "sharing/tests/ShareCatalogueFixture.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace share_wizard_test {

namespace {

class ShareWizard : public sharingtest::ShareCatalogueFixture {
protected:
    ShareWizard() : ShareCatalogueFixture("lumvex-share-wizard") {}

    void SetUp() override
    {
        ShareCatalogueFixture::SetUp();
        if (HasFatalFailure())
            return;
        server->onStart = [this] {
            ++starts;
            if (serverStarts)
                server->state = service::SERVICE_RUNNING;
            return true;
        };
        CPhotoServerStartDlg::SetDefaultTickMilliseconds(1);
        CPhotoServerPostDlg::SetDefaultTickMilliseconds(20);
        CPhotoServerPostDlg::HoldBudget(true);
        settings.dns.server = mock.Host();
        settings.dns.name = "mysite";
        settings.dns.domain = "lumvex.net";
        settings.sharedRoots.welcomePage = false;
        InitFolderShare(record, summer);
    }
    void TearDown() override
    {
        CPhotoServerStartDlg::SetDefaultTickMilliseconds(0);
        CPhotoServerPostDlg::HoldBudget(false);
        CPhotoServerPostDlg::SetDefaultTickMilliseconds(0);
        ShareCatalogueFixture::TearDown();
    }

    std::unique_ptr<CShareWithPhotoServerWizard> Make(int kind = kShareFolderKind, const std::string& location = {})
    {
        return std::make_unique<CShareWithPhotoServerWizard>(context.get(), settings, IDS_SHARE_WIZARD_CAPTION, nullptr,
                                                             kind, record, location.empty() ? summer : location);
    }
    static void Show(CShareWithPhotoServerWizard& wizard)
    {
        wizard.OnInitDialog();
        wizard.show();
    }

    sharingtest::RegistrationMock mock;
    PhotoServerSettings settings;
    CDBShareDefinitionRec record;
    bool serverStarts = true;
    int starts = 0;
};

TEST_F(ShareWizard, WithAnAddressAndNoWelcomeTheSharePageComesFirstWithNextOnly)
{
    auto wizard = Make();
    Show(*wizard);
    EXPECT_EQ(wizard->Page(0), wizard->shareProp);
    EXPECT_TRUE(wizard->shareProp->panel->isVisibleTo(wizard->shareProp));
    EXPECT_EQ(GetDlgItemText(wizard->shareProp->panel, IDC_SHARE_NAME), "Summer");
    EXPECT_FALSE(wizard->HasAccountPages());
    EXPECT_FALSE(wizard->Button(ID_WIZBACK)->isEnabled());
    EXPECT_TRUE(wizard->Button(ID_WIZNEXT)->isEnabled());

    settings.dns.name.clear();
    settings.dns.userDns = "mine.example";
    auto own = Make();
    EXPECT_FALSE(own->HasAccountPages()) << "an own domain is an address";
    settings.dns.userDns.clear();
    settings.sharedRoots.welcomePage = true;
    auto first = Make();
    EXPECT_EQ(first->Page(0), first->welcome);
    EXPECT_EQ(first->Page(1), first->page1);
}

// The module's windows that hold controls made in code beside their templates: the share page
// that hosts the share's properties, the list of shares and the frame that hosts it, and the web
// appearance sheet with its preview button on each of its pages.
TEST_F(ShareWizard, TheWindowsWithControlsMadeInCodeFitAtEveryTextScale)
{
    uitest::CodeBuiltLayoutCheck check("sharing");
    check.AlsoAccessKeys();
    check.Expect("share wizard's share page", [this] {
        auto wizard = Make();
        wizard->OnInitDialog();
        return wizard;
    });
    check.Expect("list of shares", [this] {
        auto list = std::make_unique<CPhotoServerSharesChildDlg>(context.get(), settings, nullptr, ShareItemChoosers{});
        list->OnInitDialog();
        return list;
    });
    check.Expect("shares frame", [this] {
        auto frame =
            std::make_unique<COptionsPhotoServerSharesDlg>(context.get(), settings, nullptr, ShareItemChoosers{});
        frame->OnInitDialog();
        return frame;
    });
    for (int page = 0; page < 4; ++page)
        check.Expect("web appearance page " + std::to_string(page + 1), [this, page] {
            COptionsPhotoServerWebDlg::RememberedPage() = page;
            auto sheet =
                std::make_unique<COptionsPhotoServerWebDlg>(settings.html, context.get(), IDS_WEB_CAPTION, nullptr);
            sheet->OnInitDialog();
            return sheet;
        });
    COptionsPhotoServerWebDlg::RememberedPage() = 0;
}

TEST_F(ShareWizard, LeavingTheSharePageStoresTheShareSavesTheSettingsStartsAndTestsTheServer)
{
    settings.sharedRoots.welcomePage = true;
    auto wizard = Make();
    Show(*wizard);
    ASSERT_EQ(wizard->ActiveIndex(), 0);
    auto* skip = qobject_cast<QAbstractButton*>(GetDlgItem(wizard->welcome, IDC_SHARE_SKIP_WELCOME));
    ASSERT_NE(skip, nullptr);
    skip->click();
    EXPECT_FALSE(wizard->welcome->show);
    wizard->PressNext();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->shareProp);
    SetDlgItemText(wizard->shareProp->panel, IDC_SHARE_PAGE_TITLE, "Our summer");
    wizard->PressNext();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->complete);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(mock.RequestCount(), 1u) << "the first share tests the server";
    EXPECT_EQ(mock.Last().path, "/testserver.php");
    EXPECT_FALSE(wizard->complete->notVerified);
    EXPECT_TRUE(GetDlgItem(wizard->complete, IDC_SHARE_NOT_VERIFIED)->isHidden());
    EXPECT_FALSE(wizard->error->shown);
    EXPECT_TRUE(messages.empty());

    EXPECT_EQ(ShareCount(), 1);
    const PhotoServerSettings stored = Stored();
    EXPECT_FALSE(stored.sharedRoots.welcomePage);
    EXPECT_TRUE(stored.runState);
    EXPECT_EQ(stored.dns.name, "mysite");
    CollectionClass<CDBShareDefinitionRec> shares;
    ShareModel(context.get()).GetShareList(&shares);
    EXPECT_EQ(shares.GetAt(0)->pageTitle, "Our summer");
    EXPECT_EQ(shares.GetAt(0)->name, "") << "the folder's own name is stored empty";
}

TEST_F(ShareWizard, WithoutAnAddressTheAccountPagesComeFirstAndAnOwnDomainIsStored)
{
    settings.dns.name.clear();
    settings.dns.domain.clear();
    settings.dns.password = "old";
    auto wizard = Make();
    Show(*wizard);
    ASSERT_TRUE(wizard->HasAccountPages());
    ASSERT_EQ(wizard->Page(0), wizard->page1);
    CheckDlgButton(wizard->page1, IDC_DNS_YES, BST_UNCHECKED);
    CheckDlgButton(wizard->page1, IDC_DNS_NO, BST_CHECKED);
    wizard->PressNext();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->ownDomain);
    SetDlgItemText(wizard->ownDomain, IDC_DNS_OWN_DOMAIN, "photos.example.org");
    wizard->PressNext();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->shareProp);
    EXPECT_TRUE(wizard->Button(ID_WIZBACK)->isEnabled()) << "back to the first account page";
    wizard->PressNext();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->complete);
    const PhotoServerSettings stored = Stored();
    EXPECT_EQ(stored.dns.userDns, "photos.example.org");
    EXPECT_EQ(stored.dns.name + stored.dns.domain + stored.dns.email, "");
    EXPECT_EQ(stored.dns.server, mock.Host());
}

TEST_F(ShareWizard, ANewAccountIsRegisteredOnTheWayToTheSharePage)
{
    settings.dns.name.clear();
    settings.dns.domain.clear();
    ASSERT_TRUE(SavePhotoServerSettings(settings)); // the domain list asks the stored host
    ForgetDomainList();
    auto wizard = Make();
    Show(*wizard);
    wizard->PressNext();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->page2);
    wizard->PressNext();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->accountNew);
    SetDlgItemText(wizard->accountNew, IDC_DNS_NAME, "Ann");
    SetDlgItemText(wizard->accountNew, IDC_DNS_EMAIL, "ann@b.net");
    SetDlgItemText(wizard->accountNew, IDC_DNS_NEW_PASSWORD, "abc1");
    SetDlgItemText(wizard->accountNew, IDC_DNS_NEW_PASSWORD_AGAIN, "abc1");
    wizard->PressNext();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->server);
    SetDlgItemText(wizard->server, IDC_DNS_SERVER_SITE, "annsite");
    wizard->PressNext();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->shareProp);
    EXPECT_FALSE(wizard->Button(ID_WIZBACK)->isEnabled());
    wizard->PressNext();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->complete);
    const PhotoServerSettings stored = Stored();
    EXPECT_EQ(stored.dns.name, "annsite");
    EXPECT_EQ(stored.dns.domain, "lumvex.net");
    EXPECT_EQ(stored.dns.email, "ann@b.net");
    EXPECT_EQ(stored.dns.userDns, "");
    // Only a machine without a keyring says that the account password is not kept.
    for (const std::string& message : messages)
        EXPECT_EQ(message, SharingString(IDS_SHARE_PASSWORD_NOT_REMEMBERED));
}

TEST_F(ShareWizard, TheTestRunsOnlyTheFirstTimeAndAFailureWarns)
{
    const struct {
        const char* name;
        bool running;
        const char* answer;
        std::size_t requests;
        bool warned;
    } cases[] = {
        {"stored Run-State 1", true, "status=0\nnumber=0\nmessage=ok\n", 0, false},
        {"unreachable", false, "status=1\nnumber=0\nmessage=no\n", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = mock.RequestCount();
        settings.runState = c.running;
        mock.Answer("/testserver.php", c.answer);
        InitFolderShare(record, summer);
        auto wizard = Make();
        Show(*wizard);
        wizard->PressNext();
        ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->complete);
        EXPECT_EQ(mock.RequestCount() - before, c.requests);
        EXPECT_EQ(wizard->complete->notVerified, c.warned);
        EXPECT_EQ(!GetDlgItem(wizard->complete, IDC_SHARE_NOT_VERIFIED)->isHidden(), c.warned);
        EXPECT_EQ(!GetDlgItem(wizard->complete, IDC_SHARE_WARNING_ICON)->isHidden(), c.warned);
        server->state = service::SERVICE_STOPPED;
        ShareModel(context.get()).RemoveShare(wizard->shareProp->record.shareDefinitionId);
    }
}

TEST_F(ShareWizard, AServerThatDoesNotStartLeadsToTheErrorPageWithTheShareStored)
{
    serverStarts = false;
    auto wizard = Make();
    Show(*wizard);
    wizard->PressNext();
    EXPECT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->error);
    EXPECT_TRUE(wizard->error->shown);
    EXPECT_TRUE(wizard->Button(ID_WIZFINISH)->isEnabled());
    EXPECT_EQ(ShareCount(), 1);
    EXPECT_TRUE(Stored().runState);
    EXPECT_EQ(mock.RequestCount(), 0u);
}

TEST_F(ShareWizard, AShareTheCatalogueRefusesIsReportedAndThePageStays)
{
    auto wizard = Make(kShareFolderKind, "/nowhere/at/all");
    Show(*wizard);
    wizard->PressNext();
    EXPECT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->shareProp);
    EXPECT_EQ(messages, std::vector<std::string>{SharingString(IDS_SHARE_NOT_STORED)});
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(Stored().runState) << "nothing saved";
}

TEST_F(ShareWizard, ACategoryShareGetsAFreshId)
{
    std::unique_ptr<CategoryDatabase> store = context->OpenCategoryDatabase("");
    catalogue.AddCategory(*store, "First", {});
    catalogue.AddCategory(*store, "Second", {});
    const std::int64_t category = catalogue.AddCategory(*store, "Trips", {}).GetID();
    InitCategoryShare(record, "Trips");
    record.shareDefinitionId = category;
    CShareWithPhotoServerWizard wizard(context.get(), settings, IDS_SHARE_WIZARD_CAPTION, nullptr, kShareCategoryKind,
                                       record, "Trips");
    Show(wizard);
    wizard.PressNext();
    ASSERT_EQ(wizard.Page(wizard.ActiveIndex()), wizard.complete);
    std::int64_t shareId = 0;
    ASSERT_TRUE(ShareModel(context.get()).GetCategoryShareID(category, &shareId));
    EXPECT_EQ(shareId, wizard.shareProp->record.shareDefinitionId);
    EXPECT_NE(shareId, category);
    EXPECT_EQ(ShareCount(), 1);
}

// The share page and the completion page on a private X server, grabbed as the user sees them.
void ExpectDrawnPage(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(image.width(), 300);
    ASSERT_GT(image.height(), 200);
    EXPECT_GT(uitest::DistinctColours(image, image.rect(), 3), 8u) << "the page's controls show";
}

TEST(ShareWizardOnScreen, TheSharePageShows)
{
    testsupport::RunOnScreenCase({.filter = "ShareWizard.DISABLED_SharePageOnScreen",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = ExpectDrawnPage});
}

TEST(ShareWizardOnScreen, TheCompletionPageShowsTheLinkAndTheWarning)
{
    testsupport::RunOnScreenCase({.filter = "ShareWizard.DISABLED_CompletePageOnScreen",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = ExpectDrawnPage});
}

void GrabWizard(CShareWithPhotoServerWizard& wizard)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by ShareWizardOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard.isVisible(); }, 10000));
    uitest::RunUntilDrawn();
    ASSERT_TRUE(wizard.grab().toImage().save(QString::fromUtf8(shot)));
}

TEST_F(ShareWizard, DISABLED_SharePageOnScreen)
{
    auto wizard = Make();
    Show(*wizard);
    GrabWizard(*wizard);
}

TEST_F(ShareWizard, DISABLED_CompletePageOnScreen)
{
    mock.Answer("/testserver.php", "status=1\nnumber=0\nmessage=no\n");
    auto wizard = Make();
    Show(*wizard);
    wizard->PressNext();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->complete);
    GrabWizard(*wizard);
}

} // namespace

} // namespace share_wizard_test
