// The photo-sharing page of the Options dialog: its place in the dialog's tree while the server is
// installed, its run state and start/stop button over a fake service, the status tick, and
// restore defaults.

#include "sharing/OptionsPage.h"

#include "core/Options.h"
#include "options/OptionsDlg.h"
#include "options/OptionsPages.h"
#include "options/OptionsResources.h"
#include "platform/service/testing/FakeServices.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/Window.h"
#include "sharing/PhotoServer.h"
#include "sharing/ShareNames.h"
#include "sharing/SharingResources.h"

#include <QMessageBox>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using service::FakeServices;

class PhotoServerPage : public ::testing::Test {
protected:
    PhotoServerPage()
    {
        uitest::TestApplication();
        SetMessageBoxHook([](QMessageBox&) { return IDNO; });
        unit = &services.Add(kShareServiceName);
        frame = std::make_unique<QWidget>();
    }
    ~PhotoServerPage() override { SetMessageBoxHook({}); }

    std::unique_ptr<COptionsPhotoServerDlg> MakePage()
    {
        auto page = std::make_unique<COptionsPhotoServerDlg>(nullptr, nullptr, nullptr);
        page->Create(frame.get(), QRect(0, 0, 400, 300));
        return page;
    }
    static std::string Text(QWidget* page, int id) { return GetDlgItemText(page, id); }

    FakeServices services;
    FakeServices::Service* unit = nullptr;
    std::unique_ptr<QWidget> frame;
};

TEST_F(PhotoServerPage, TheOptionsDialogHoldsThisPageOnlyWhileTheServerIsInstalled)
{
    InstallPhotoServerOptionsPage();
    LockedSharedPtr<CGlobalOptions> global;
    global.ResetOwned(new CGlobalOptions(kOptionsKeyPath));
    OptionsGlobalSource() = [&global] { return global; };
    COptions options(kOptionsKeyPath);
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        FakeServices others; // replaces the fixture's services while it lives
        if (installed)
            others.Add(kShareServiceName);
        COptionsDlg dialog(nullptr, &options, nullptr, 1);
        dialog.OnInitDialog();
        const std::vector<int> pages = dialog.PageNumbers();
        EXPECT_EQ(std::count(pages.begin(), pages.end(), IDD_OPTIONS_PHOTOSERVER), installed ? 1 : 0);
        if (installed) {
            ASSERT_TRUE(dialog.SelectPage(IDD_OPTIONS_PHOTOSERVER));
            EXPECT_NE(dynamic_cast<COptionsPhotoServerDlg*>(dialog.CurrentPage()), nullptr) << "the real page";
        }
        dialog.OnCancel();
    }
    SetPhotoServerPageSource({});
    OptionsGlobalSource() = {};
    global.Release();
}

TEST_F(PhotoServerPage, TheButtonFollowsTheRunStateOnTheNextTick)
{
    unit->state = service::SERVICE_RUNNING;
    auto page = MakePage();
    EXPECT_EQ(page->Mode(), -1);
    EXPECT_EQ(Text(page.get(), IDC_OPT_SHARE_START_STOP), SharingString(IDS_SHARE_STOP_BUTTON));
    EXPECT_EQ(Text(page.get(), IDC_OPT_SHARE_STATUS), SharingString(IDS_SHARE_STATE_STARTING + 1));

    unit->state = service::SERVICE_STOPPED; // stopped from elsewhere
    EXPECT_EQ(page->Mode(), -1) << "nothing changes before the tick";
    SendMessage(WindowHandle(page.get()), WM_TIMER, COptionsPhotoServerDlg::kStatusTimer, 0);
    EXPECT_EQ(page->Mode(), 1);
    EXPECT_EQ(Text(page.get(), IDC_OPT_SHARE_START_STOP), SharingString(IDS_SHARE_START_BUTTON));
    EXPECT_EQ(Text(page.get(), IDC_OPT_SHARE_STATUS), SharingString(IDS_SHARE_STATE_STARTING + 2));
    EXPECT_TRUE(page->Item(IDC_OPT_SHARE_START_STOP)->isEnabled());

    unit->state = service::SERVICE_START_PENDING;
    SendMessage(WindowHandle(page.get()), WM_TIMER, COptionsPhotoServerDlg::kStatusTimer, 0);
    EXPECT_EQ(page->Mode(), 0);
    EXPECT_FALSE(page->Item(IDC_OPT_SHARE_START_STOP)->isEnabled());
}

TEST_F(PhotoServerPage, RestoreDefaultsResetsValuesAndKeepsTheWelcomeBox)
{
    const struct {
        const char* serverPath;
        std::string header; // "" when the header picture stays off
    } cases[] = {
        {"", ""},
        {"/opt/share", "/opt/share/images/photo-server-header.jpg"},
        {"/opt/share/", "/opt/share/images/photo-server-header.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serverPath);
        auto page = MakePage();
        page->settings.paths.serverPath = c.serverPath;
        page->settings.network.port = 9000;
        page->settings.dns.name = "me";
        CheckDlgButton(page.get(), IDC_OPT_SHARE_WELCOME, BST_UNCHECKED);
        page->ResetPage();
        page->UpdateData(false);

        PhotoServerSettings expected;
        expected.RestoreDefaults();
        expected.paths = page->settings.paths;
        expected.dns = page->settings.dns;
        expected.html.homePageText = SharingString(IDS_SHARE_WELCOME_TEXT);
        if (!c.header.empty()) {
            expected.html.headerUseBackground = true;
            expected.html.headerBackground = c.header;
            expected.html.pageBackgroundType = 1;
            expected.html.pageBackground = std::string(c.serverPath) +
                                           (c.serverPath[std::strlen(c.serverPath) - 1] == '/' ? "" : "/") +
                                           "images/photo-server-homepage-bg.gif";
        }
        expected.sharedRoots.welcomePage = page->settings.sharedRoots.welcomePage;
        EXPECT_EQ(page->settings, expected);
        EXPECT_EQ(page->settings.dns.name, "me") << "the account is no default";
        EXPECT_EQ(IsDlgButtonChecked(page.get(), IDC_OPT_SHARE_WELCOME), UINT(BST_UNCHECKED));
        page->StorePage();
        PhotoServerSettings stored;
        LoadPhotoServerSettings(stored);
        EXPECT_FALSE(stored.sharedRoots.welcomePage) << "apply writes the box";
    }
}

} // namespace
