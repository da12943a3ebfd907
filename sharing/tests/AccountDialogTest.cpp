// The account dialog against the loopback registration service: what is sent when, what the
// service's statuses say and the checks before any request.

#include "sharing/AccountDialog.h"

#include "platform/ui/TestHarness.h"
#include "sharing/PhotoServer.h"
#include "sharing/Registration.h"
#include "sharing/ServerCommands.h"
#include "sharing/SharingResources.h"
#include "sharing/tests/RegistrationMock.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

class AccountDialog : public ::testing::Test {
protected:
    AccountDialog()
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDOK;
        });
        record.name = "mysite";
        record.domain = "lumvex.net";
        record.email = "me@example.com";
        record.password = "secret1";
        record.server = mock.Host();
    }
    ~AccountDialog() override { SetMessageBoxHook({}); }

    // Runs OK on a dialog over two domains after user has typed; the dialog's result.
    int Ok(COptionsPhotoServerDNS& dialog, const std::function<void()>& user = {})
    {
        dialog.domains = {"lumvex.net", "photos.org"};
        QTimer::singleShot(0, &dialog, [&dialog, user] {
            if (user)
                user();
            dialog.OnOK();
            if (dialog.isVisible())
                dialog.OnCancel();
        });
        return dialog.DoModal();
    }
    static std::string Text(UINT id) { return SharingString(id); }

    sharingtest::RegistrationMock mock;
    PhotoServerDnsRecord record;
    std::vector<std::string> messages;
};

TEST_F(AccountDialog, NoChangeSendsNothingAndAnEmailChangeSendsTheWholeForm)
{
    COptionsPhotoServerDNS unchanged(record);
    EXPECT_EQ(Ok(unchanged), IDOK);
    EXPECT_EQ(mock.RequestCount(), 0u);

    COptionsPhotoServerDNS dialog(record);
    EXPECT_EQ(Ok(dialog, [&] { SetDlgItemText(&dialog, IDC_ACCOUNT_EMAIL, "other@example.com"); }), IDOK);
    ASSERT_EQ(mock.RequestCount(), 1u);
    EXPECT_EQ(mock.Last().path, "/modifysite.php");
    const auto form = sharingtest::DecodeForm(mock.Last().body);
    const std::map<std::string, std::string> expected = {
        {"kOldSite", "mysite"},   {"kOldDomainName", "lumvex.net"}, {"kOldPassword", "secret1"},
        {"kNewSite", "mysite"},   {"kNewDomain", "lumvex.net"},     {"knewPassword", "secret1"},
        {"kNewEmail", "other@example.com"}};
    EXPECT_EQ(form, expected);
    EXPECT_EQ(dialog.record.email, "other@example.com");
    EXPECT_TRUE(messages.empty());
}

TEST_F(AccountDialog, RefusalsKeepTheDialogOpenAndTheRecord)
{
    const struct {
        const char* site;
        const char* answer; // nullptr: no request expected
        UINT message;
    } cases[] = {
        {"my site", nullptr, IDS_SHARE_SITE_CHARACTERS},
        {"", nullptr, IDS_SHARE_ENTER_SITE},
        {"other", "status=105\nnumber=0\nmessage=x\n", IDS_SHARE_BAD_PASSWORD},
        {"other", "status=107\nnumber=0\nmessage=x\n", IDS_SHARE_BAD_PASSWORD},
        {"other", "status=103\nnumber=0\nmessage=x\n", IDS_SHARE_SITE_TAKEN},
        {"other", "status=42\nnumber=0\nmessage=x\n", IDS_SHARE_GENERAL_ERROR},
        {"other", "no form", IDS_SHARE_GENERAL_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        messages.clear();
        const std::size_t before = mock.RequestCount();
        if (c.answer)
            mock.Answer("/modifysite.php", c.answer);
        COptionsPhotoServerDNS dialog(record);
        EXPECT_EQ(Ok(dialog, [&] { SetDlgItemText(&dialog, IDC_ACCOUNT_SITE, c.site); }), IDCANCEL);
        EXPECT_EQ(mock.RequestCount(), before + (c.answer ? 1 : 0));
        EXPECT_EQ(messages, std::vector<std::string>{Text(c.message)});
        EXPECT_EQ(dialog.record, record);
    }
}

TEST_F(AccountDialog, OneDomainShowsInTheEditAndIsTheNewDomain)
{
    COptionsPhotoServerDNS dialog(record);
    dialog.domains = {"photos.org"};
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_FALSE(dialog.Item(IDC_ACCOUNT_DOMAIN_LIST)->isVisible());
        EXPECT_TRUE(dialog.Item(IDC_ACCOUNT_DOMAIN_EDIT)->isVisible());
        dialog.OnOK();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(sharingtest::DecodeForm(mock.Last().body)["kNewDomain"], "photos.org");
    EXPECT_EQ(dialog.record.domain, "photos.org");
}

TEST_F(AccountDialog, EditAccountRunsTheDialogOverTheServicesDomainsAndSavesAChange)
{
    ForgetDomainList();
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    settings.dns = record;
    ASSERT_TRUE(SavePhotoServerSettings(settings)); // the domain list asks the stored service
    // The domain list's request dialog comes first; the account dialog once it has ended.
    std::function<void()> whenUp = [&whenUp] {
        auto* dialog = dynamic_cast<COptionsPhotoServerDNS*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(5, whenUp);
            return;
        }
        EXPECT_EQ(dialog->domains, (std::vector<std::string>{"lumvex.net", "photos.org"}));
        SetDlgItemText(dialog, IDC_ACCOUNT_SITE, "renamed");
        dialog->OnOK();
    };
    QTimer::singleShot(0, whenUp);
    EXPECT_TRUE(EditAccount(nullptr, &settings, nullptr));
    EXPECT_EQ(settings.dns.name, "renamed");
    PhotoServerSettings stored;
    LoadPhotoServerSettings(stored);
    EXPECT_EQ(stored.dns.name, "renamed");
}

} // namespace
