// The server settings commands with their dialogs, driven as a user would: what each dialog
// shows of the record, what comes back after OK and Cancel, the port and range refusals and the
// restriction list's order and changed flag.

#include "sharing/ServerCommands.h"

#include "platform/http/testing/TestServers.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"
#include "sharing/PhotoServer.h"
#include "sharing/Registration.h"
#include "sharing/ServerDialogs.h"
#include "sharing/SharingResources.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

class ServerCommands : public ::testing::Test {
protected:
    ServerCommands()
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDNO;
        });
    }
    ~ServerCommands() override { SetMessageBoxHook({}); }

    // Runs user on the modal dialog the command puts up.
    template <class Dialog> static void WhenUp(std::function<void(Dialog&)> user)
    {
        QTimer::singleShot(0, [user] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            user(*dialog);
        });
    }
    static std::string Text(UINT id) { return SharingString(id); }
    static PhotoServerSettings Stored()
    {
        PhotoServerSettings settings;
        LoadPhotoServerSettings(settings);
        return settings;
    }

    std::vector<std::string> messages;
};

using Webserver = COptionsPhotoServerWebserverDlg;
using Restrictions = COptionsPhotoServerRestrictionsDlg;

TEST_F(ServerCommands, ServerOptionsShowAZeroSizeLimitAsFiftyAndStoreWhatWasShown)
{
    PhotoServerSettings record = Stored();
    record.log.maxSizeMB = 0;
    record.network.ipAddress = "";
    record.network.port = 8123;
    int shownSize = -1, shownIndex = -1;
    WhenUp<Webserver>([&](Webserver& d) {
        shownSize = d.maxSizeMB;
        shownIndex = qobject_cast<QComboBox*>(d.Item(IDC_SERVER_ADDRESS))->currentIndex();
        EXPECT_EQ(GetDlgItemText(&d, IDC_SERVER_PORT), "8123");
        d.OnOK();
    });
    ASSERT_TRUE(EditServerOptions(nullptr, &record, nullptr));
    EXPECT_EQ(shownSize, 50);
    EXPECT_EQ(shownIndex, 0) << "an empty address leaves the not-assigned entry";
    EXPECT_EQ(record.log.maxSizeMB, 50u);
    EXPECT_EQ(record.network.ipAddress, "");
    EXPECT_EQ(Stored().log.maxSizeMB, 50u) << "OK saves";
    EXPECT_EQ(Stored().network.port, 8123u);
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_SHARE_START_NOW)}) << "and offers to start";
}

TEST_F(ServerCommands, ServerOptionsRefuseOutOfRangeNumbersAndATakenPort)
{
    httptest::TestServer other(httptest::TestServer::kHttp);
    const struct {
        std::string port;
        const char* timeout;
        std::string message;
    } cases[] = {
        {"65535", "30", "請輸入介於 1 和 65534 之間的整數。"},
        {"0", "30", "請輸入介於 1 和 65534 之間的整數。"},
        {"8080", "301", "請輸入介於 10 和 300 之間的整數。"},
        {std::to_string(other.Port()), "30", Text(IDS_SHARE_PORT_TAKEN)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        messages.clear();
        PhotoServerSettings record = Stored();
        const PhotoServerSettings before = record;
        const std::string& port = c.port;
        bool stayed = false;
        WhenUp<Webserver>([&](Webserver& d) {
            SetDlgItemText(&d, IDC_SERVER_PORT, port.c_str());
            SetDlgItemText(&d, IDC_SERVER_TIMEOUT, c.timeout);
            d.OnOK();
            stayed = d.isVisible();
            d.OnCancel();
        });
        EXPECT_FALSE(EditServerOptions(nullptr, &record, nullptr));
        EXPECT_TRUE(stayed);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_EQ(record, before) << "Cancel hands the record back unchanged";
    }
}

TEST_F(ServerCommands, TheAddressListSelectsByPrefixAndRunOptionsFollowTheirSwitch)
{
    Webserver dialog;
    dialog.ipAddress = "no such address";
    dialog.runOnExit = 0;
    dialog.OnInitDialog();
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.Item(IDC_SERVER_ADDRESS))->currentIndex(), 0);
    EXPECT_FALSE(dialog.Item(IDC_SERVER_RUN_MONITOR)->isEnabled());
    EXPECT_FALSE(dialog.Item(IDC_SERVER_LOG_BROWSE)->isEnabled());
    CheckDlgButton(&dialog, IDC_SERVER_RUN_ON_EXIT, BST_CHECKED);
    dialog.OnCommand(IDC_SERVER_RUN_ON_EXIT);
    EXPECT_TRUE(dialog.Item(IDC_SERVER_RUN_MONITOR)->isEnabled());
}

TEST_F(ServerCommands, RestrictionsComeBackSortedAsTextAndKeepTheirChangedFlag)
{
    PhotoServerSettings record = Stored();
    record.ipRestrictions.entries = {"9.0.0.1"};
    bool afterDuplicate = true, afterRemove = false;
    WhenUp<Restrictions>([&](Restrictions& d) {
        SetDlgItemText(&d, IDC_RESTRICT_ADDRESS, "9.0.0.1");
        d.OnCommand(IDC_RESTRICT_ADD);
        afterDuplicate = d.changed;
        d.OnCommand(IDC_RESTRICT_REMOVE); // nothing selected: still a change
        afterRemove = d.changed;
        SetDlgItemText(&d, IDC_RESTRICT_ADDRESS, "10.0.0.2");
        d.OnCommand(IDC_RESTRICT_ADD);
        SetDlgItemText(&d, IDC_RESTRICT_ADDRESS, "10.0.0");
        d.OnCommand(IDC_RESTRICT_ADD); // not a whole address
        d.OnOK();
    });
    ASSERT_TRUE(EditIpRestrictions(nullptr, &record, nullptr));
    EXPECT_FALSE(afterDuplicate);
    EXPECT_TRUE(afterRemove);
    EXPECT_EQ(record.ipRestrictions.entries, (std::vector<std::string>{"10.0.0.2", "9.0.0.1"}));
    EXPECT_EQ(Stored().ipRestrictions.entries, record.ipRestrictions.entries);
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_SHARE_START_NOW)}) << "a change offers a restart";
}

TEST_F(ServerCommands, RemoveMovesTheSelectionToTheSameRowOrTheLast)
{
    Restrictions dialog;
    dialog.list.entries = {"1.1.1.1", "2.2.2.2", "3.3.3.3"};
    dialog.OnInitDialog();
    auto* box = qobject_cast<QListWidget*>(dialog.Item(IDC_RESTRICT_LIST));
    box->setCurrentRow(1);
    dialog.OnCommand(IDC_RESTRICT_REMOVE);
    EXPECT_EQ(box->currentItem()->text().toStdString(), "3.3.3.3");
    dialog.OnCommand(IDC_RESTRICT_REMOVE);
    EXPECT_EQ(box->currentItem()->text().toStdString(), "1.1.1.1");
}

TEST_F(ServerCommands, ACallersRecordComesBackUnchangedAfterCancel)
{
    PhotoServerSettings record = Stored();
    record.network.ipAddress = "192.0.2.9";
    record.sharedRoots.webSiteName = "Mine";
    const PhotoServerSettings before = record;
    WhenUp<Restrictions>([](Restrictions& d) {
        SetDlgItemText(&d, IDC_RESTRICT_ADDRESS, "1.2.3.4");
        d.OnCommand(IDC_RESTRICT_ADD);
        d.OnCancel();
    });
    EXPECT_FALSE(EditIpRestrictions(nullptr, &record, nullptr));
    WhenUp<COptionsPhotoServerSharesDlg>([](COptionsPhotoServerSharesDlg& d) {
        SetDlgItemText(d.Child(), IDC_SHARE_WEB_SITE_NAME, "Other");
        d.OnCancel();
    });
    EXPECT_FALSE(EditShares(nullptr, &record, nullptr));
    EXPECT_EQ(record, before);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ServerCommands, SharesOkTakesTheWebSiteNameEvenWhenCleared)
{
    PhotoServerSettings record = Stored();
    record.sharedRoots.webSiteName = "Mine";
    std::string shown;
    WhenUp<COptionsPhotoServerSharesDlg>([&](COptionsPhotoServerSharesDlg& d) {
        shown = GetDlgItemText(d.Child(), IDC_SHARE_WEB_SITE_NAME);
        SetDlgItemText(d.Child(), IDC_SHARE_WEB_SITE_NAME, "");
        d.OnOK();
    });
    ASSERT_TRUE(EditShares(nullptr, &record, nullptr));
    EXPECT_EQ(shown, "Mine");
    EXPECT_EQ(record.sharedRoots.webSiteName, "");
    EXPECT_EQ(Stored().sharedRoots.webSiteName, "");
}

TEST_F(ServerCommands, AnAccountWithoutDomainRunsTheWizardAndAFailedDomainListSavesNothing)
{
    PhotoServerSettings record = Stored();
    record.dns.name = "me";
    record.dns.domain = "";
    bool wizard = false;
    QTimer::singleShot(0, [&] {
        QWidget* up = QApplication::activeModalWidget();
        ASSERT_NE(up, nullptr);
        wizard = up->windowTitle().toStdString() == Text(IDS_DNS_WIZARD_CAPTION);
        up->close();
    });
    EXPECT_FALSE(EditAccount(nullptr, &record, nullptr));
    EXPECT_TRUE(wizard);

    ForgetDomainList();
    record.dns.domain = "example.net";
    // The stored service is not reachable from the tests: the list cannot be fetched.
    record.network.port = 9001;
    PhotoServerSettings handed = record;
    EXPECT_FALSE(EditAccount(nullptr, &handed, nullptr));
    EXPECT_EQ(handed, record);
    EXPECT_NE(Stored().network.port, 9001u) << "nothing saved";
}

TEST_F(ServerCommands, AFailedSaveIsToldAndTheDialogsResultStands)
{
    PhotoServerSettings record = Stored();
    RegCloseStores();
    ASSERT_EQ(chmod(std::getenv("LUMVEX_USER_SETTINGS"), 0444), 0);
    WhenUp<Restrictions>([](Restrictions& d) { d.OnOK(); });
    const bool ok = EditIpRestrictions(nullptr, &record, nullptr);
    ASSERT_EQ(chmod(std::getenv("LUMVEX_USER_SETTINGS"), 0600), 0);
    RegCloseStores();
    EXPECT_TRUE(ok);
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_SHARE_NOT_SAVED)}) << "no change, no restart offer";
}

} // namespace
