// The account wizard's pages against the loopback registration service: the checks of the new
// account, the domain choice, what each request sends, how the service's refusals are told, the
// e-mail text of a sign-in, and what finishing makes of the record.

#include "sharing/AccountWizard.h"

#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TestHarness.h"
#include "sharing/Registration.h"
#include "sharing/SharingResources.h"
#include "sharing/tests/RegistrationMock.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

class AccountWizard : public ::testing::Test {
protected:
    AccountWizard()
    {
        uitest::TestApplication();
        CPhotoServerPostDlg::SetDefaultTickMilliseconds(20);
        CPhotoServerPostDlg::HoldBudget(true);
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDOK;
        });
        record.server = mock.Host();
    }
    ~AccountWizard() override
    {
        SetMessageBoxHook({});
        CPhotoServerPostDlg::HoldBudget(false);
        CPhotoServerPostDlg::SetDefaultTickMilliseconds(0);
    }

    static void Type(QWidget* page, int id, const std::string& text) { SetDlgItemText(page, id, text.c_str()); }
    static std::string Text(UINT id) { return SharingString(id); }
    std::vector<std::string> Said(std::initializer_list<UINT> ids)
    {
        std::vector<std::string> texts;
        for (UINT id : ids)
            texts.push_back(Text(id));
        return texts;
    }

    sharingtest::RegistrationMock mock;
    PhotoServerDnsRecord record;
    std::vector<std::string> messages;
};

TEST_F(AccountWizard, TheNewAccountIsCheckedInOrderAndTheCountryListStartsAtTheUnitedStates)
{
    CPhotoServerDNSWizard wizard(record, IDS_DNS_WIZARD_CAPTION, nullptr, 0);
    CPhotoServerDNSPage_AccountNew* page = wizard.accountNew;
    auto* countries = qobject_cast<QComboBox*>(GetDlgItem(page, IDC_DNS_COUNTRY));
    ASSERT_NE(countries, nullptr);
    EXPECT_EQ(countries->count(), 210);
    EXPECT_EQ(countries->currentText().toStdString(), Text(IDS_SHARE_UNITED_STATES));

    const struct {
        const char* name;
        std::string person, email, password, again;
        UINT refusal; // 0: accepted
    } cases[] = {
        {"empty name", "", "a@b.net", "abc", "abc", IDS_SHARE_ENTER_NAME},
        {"digits only", "1234 5678", "a@b.net", "abc", "abc", IDS_SHARE_ENTER_NAME},
        {"no e-mail", "Ann", "", "abc", "abc", IDS_SHARE_ENTER_EMAIL},
        {"no password", "Ann", "a@b.net", "", "", IDS_SHARE_ENTER_PASSWORD},
        {"different", "Ann", "a@b.net", "abc", "abd", IDS_SHARE_PASSWORDS_DIFFER},
        {"hyphen in password", "Ann 2", "a@b", "ab-c", "ab-c", IDS_SHARE_PASSWORD_CHARACTERS},
        {"bad e-mail last", "Ann", "a@b", "abc", "abc", IDS_SHARE_EMAIL_INVALID},
        {"accepted", "Ann", "a@b.net", "abc1", "abc1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        Type(page, IDC_DNS_NAME, c.person);
        Type(page, IDC_DNS_EMAIL, c.email);
        Type(page, IDC_DNS_NEW_PASSWORD, c.password);
        Type(page, IDC_DNS_NEW_PASSWORD_AGAIN, c.again);
        const LRESULT next = page->OnWizardNext();
        if (c.refusal) {
            EXPECT_EQ(next, -1);
            EXPECT_EQ(messages, Said({c.refusal}));
        } else {
            EXPECT_EQ(next, 4) << "the server page";
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(page->password, c.password);
        }
    }
}

TEST_F(AccountWizard, OneDomainUsesTheReadOnlyEditAndTheRegistrationSendsEveryField)
{
    CPhotoServerDNSWizard wizard(record, IDS_DNS_WIZARD_CAPTION, nullptr, 0);
    CPhotoServerDNSPage_AccountNew* account = wizard.accountNew;
    account->name = "Ann & Bob";
    account->company = "A=B";
    account->email = "ann@b.net";
    account->country = "美國";
    account->password = "abc1";
    CPhotoServerDNSPage_Server* page = wizard.server;

    page->domains = {"lumvex.net", "photos.org"};
    page->OnSetActive();
    EXPECT_FALSE(GetDlgItem(page, IDC_DNS_SERVER_DOMAIN_LIST)->isHidden());
    EXPECT_TRUE(GetDlgItem(page, IDC_DNS_SERVER_DOMAIN_EDIT)->isHidden());

    page->domains = {"only.net"};
    page->OnSetActive();
    EXPECT_TRUE(GetDlgItem(page, IDC_DNS_SERVER_DOMAIN_LIST)->isHidden());
    EXPECT_FALSE(GetDlgItem(page, IDC_DNS_SERVER_DOMAIN_EDIT)->isHidden());
    EXPECT_EQ(GetDlgItemText(page, IDC_DNS_SERVER_DOMAIN_EDIT), "only.net");

    Type(page, IDC_DNS_SERVER_SITE, "my site");
    EXPECT_EQ(page->OnWizardNext(), -1);
    EXPECT_EQ(messages, Said({IDS_SHARE_SITE_CHARACTERS}));
    EXPECT_EQ(mock.RequestCount(), 0u);

    Type(page, IDC_DNS_SERVER_SITE, "mysite");
    EXPECT_EQ(page->OnWizardNext(), 0);
    ASSERT_EQ(mock.RequestCount(), 1u);
    EXPECT_EQ(mock.Last().path, "/registernew.php");
    const auto form = sharingtest::DecodeForm(mock.Last().body);
    EXPECT_EQ(form.at("kSiteName"), "mysite");
    EXPECT_EQ(form.at("kDomainName"), "only.net");
    EXPECT_EQ(form.at("kName"), "Ann & Bob") << "values are encoded, not split";
    EXPECT_EQ(form.at("kCompany"), "A=B");
    EXPECT_EQ(form.at("kPassword"), "abc1");
    EXPECT_EQ(page->record.name, "mysite");
    EXPECT_EQ(page->record.domain, "only.net");
    EXPECT_EQ(page->record.email, "ann@b.net");
    EXPECT_EQ(page->record.password, "abc1");
}

TEST_F(AccountWizard, TheServicesRefusalsAreToldByRequest)
{
    CPhotoServerDNSWizard wizard(record, IDS_DNS_WIZARD_CAPTION, nullptr, 0);
    CPhotoServerDNSPage_Server* server = wizard.server;
    CPhotoServerDNSPage_AccountOld* old = wizard.accountOld;
    server->domains = old->domains = {"only.net"};
    server->OnSetActive();
    old->OnSetActive();
    Type(server, IDC_DNS_SERVER_SITE, "mysite");
    Type(old, IDC_DNS_OLD_SITE, "mysite");
    Type(old, IDC_DNS_OLD_PASSWORD, "abc1");

    enum Request { kRegister, kSignIn, kMail };
    const struct {
        Request request;
        int status;
        UINT text;
    } cases[] = {
        {kRegister, 100, IDS_SHARE_CANNOT_CONNECT}, {kRegister, 103, IDS_SHARE_SITE_TAKEN},
        {kRegister, 107, IDS_SHARE_BAD_PASSWORD},   {kRegister, 110, IDS_SHARE_GENERAL_ERROR},
        {kRegister, 42, IDS_SHARE_GENERAL_ERROR},   {kSignIn, 101, IDS_SHARE_CANNOT_UPDATE},
        {kSignIn, 106, IDS_SHARE_BAD_SITE_NAME},    {kSignIn, 109, IDS_SHARE_ACCOUNT_EMAIL_INVALID},
        {kMail, 101, IDS_SHARE_GENERAL_ERROR},      {kMail, 108, IDS_SHARE_NO_ACCOUNT},
        {kMail, 110, IDS_SHARE_MAIL_UNREACHABLE},   {kMail, 105, IDS_SHARE_GENERAL_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.request << " " << c.status);
        messages.clear();
        const std::string answer = "status=" + std::to_string(c.status) + "\nnumber=0\nmessage=no\n";
        const char* path = c.request == kRegister ? "/registernew.php"
                           : c.request == kSignIn ? "/updatedns.php"
                                                  : "/sendpass.php";
        mock.Answer(path, answer);
        if (c.request == kRegister)
            EXPECT_EQ(server->OnWizardNext(), -1);
        else if (c.request == kSignIn)
            EXPECT_EQ(old->OnWizardNext(), -1);
        else
            old->OnCommand(IDC_DNS_MAIL_PASSWORD);
        EXPECT_EQ(mock.Last().path, path);
        EXPECT_EQ(messages, Said({c.text}));
    }

    messages.clear();
    mock.Answer("/sendpass.php", "status=0\nnumber=0\nmessage=sent\n;START EMAIL;ann@b.net;END EMAIL;");
    old->OnCommand(IDC_DNS_MAIL_PASSWORD);
    EXPECT_EQ(messages, std::vector<std::string>{"密碼已經寄到 ann@b.net。"});
    EXPECT_EQ(sharingtest::DecodeForm(mock.Last().body).count("kPassword"), 0u);

    messages.clear();
    mock.Answer("/updatedns.php", "not the service's form");
    EXPECT_EQ(old->OnWizardNext(), -1);
    EXPECT_EQ(messages, Said({IDS_SHARE_GENERAL_ERROR}));
}

TEST_F(AccountWizard, ASignInTakesTheAnswersEmailOnlyBetweenBothMarkers)
{
    const struct {
        const char* answer;
        const char* email;
    } cases[] = {
        {"status=0\nnumber=0\nmessage=ok\n;START EMAIL;ann@b.net;END EMAIL;", "ann@b.net"},
        {"status=0\nnumber=0\nmessage=ok\n", ""},
        {"status=0\nnumber=0\nmessage=ok\n;START EMAIL;ann@b.net", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        record.email = "old@b.net";
        CPhotoServerDNSWizard wizard(record, IDS_DNS_WIZARD_CAPTION, nullptr, 0);
        CPhotoServerDNSPage_AccountOld* old = wizard.accountOld;
        old->domains = {"lumvex.net", "photos.org"};
        old->record.domain = "PHOTOS";
        old->OnSetActive();
        EXPECT_EQ(GetDlgItemText(old, IDC_DNS_OLD_DOMAIN_LIST), "photos.org") << "the stored domain, any case";
        Type(old, IDC_DNS_OLD_SITE, "mysite");
        Type(old, IDC_DNS_OLD_PASSWORD, "abc1");
        mock.Answer("/updatedns.php", c.answer);
        EXPECT_EQ(old->OnWizardNext(), 5) << "the page after the server page";
        EXPECT_EQ(old->record.email, c.email);
        EXPECT_EQ(old->record.domain, "photos.org");
        EXPECT_EQ(old->record.password, "abc1");
    }
}

// Alt and a letter reach one control on the first pages with the sheet's own buttons: the
// own-domain and new-user choices took the N of 下一步, so Alt+N did not go on.
TEST_F(AccountWizard, TheFirstPagesAndTheSheetsButtonsGiveEachLetterToOneControl)
{
    CPhotoServerDNSWizard wizard(record, IDS_DNS_WIZARD_CAPTION, nullptr, 0);
    wizard.OnInitDialog();
    const auto clashes = [&wizard] {
        std::string found;
        for (const std::string& clash : AccessKeyClashes(&wizard))
            found += clash + "\n";
        return found;
    };
    EXPECT_EQ(clashes(), "") << "site name or own domain";
    CheckDlgButton(wizard.page1, IDC_DNS_NO, BST_UNCHECKED);
    CheckDlgButton(wizard.page1, IDC_DNS_YES, BST_CHECKED);
    wizard.PressNext();
    ASSERT_EQ(wizard.Page(wizard.ActiveIndex()), wizard.page2);
    EXPECT_EQ(clashes(), "") << "new or signed-in user";
}

TEST_F(AccountWizard, FinishingAppliesTheFirstPagesAnswer)
{
    record.name = "old";
    record.domain = "lumvex.net";
    record.email = "a@b.net";
    record.password = "pw";
    record.userDns = "mine.example";
    CPhotoServerDNSWizard wizard(record, IDS_DNS_WIZARD_CAPTION, nullptr, 0);
    wizard.page1->yes = false;
    wizard.ownDomain->domain.clear();
    PhotoServerDnsRecord own = record;
    wizard.ApplyAccountChoice(own);
    EXPECT_EQ(own.userDns, "");
    EXPECT_EQ(own.name + own.domain + own.email + own.password, "");
    EXPECT_EQ(own.server, mock.Host());

    wizard.page1->yes = true;
    wizard.page2->newUser = false;
    wizard.accountOld->record.name = "signed";
    PhotoServerDnsRecord signedIn = record;
    wizard.ApplyAccountChoice(signedIn);
    EXPECT_EQ(signedIn.name, "signed");
    EXPECT_EQ(signedIn.userDns, "");
}

TEST_F(AccountWizard, EachPassThroughTheSecondPageReplacesTheDomains)
{
    PhotoServerSettings settings;
    settings.dns.server = mock.Host();
    ASSERT_TRUE(SavePhotoServerSettings(settings));
    ForgetDomainList();
    CPhotoServerDNSWizard wizard(record, IDS_DNS_WIZARD_CAPTION, nullptr, 0);
    wizard.page2->newUser = true;
    CheckDlgButton(wizard.page2, IDC_DNS_OLD_USER, BST_UNCHECKED);
    EXPECT_EQ(wizard.page2->OnWizardNext(), 2);
    EXPECT_EQ(wizard.page2->OnWizardNext(), 2);
    EXPECT_EQ(wizard.server->domains, (std::vector<std::string>{"lumvex.net", "photos.org"}));

    mock.Answer("/getdomainlist.php", "status=1\nnumber=0\nmessage=down\n");
    ForgetDomainList();
    wizard.accountOld->domains.clear();
    CheckDlgButton(wizard.page2, IDC_DNS_OLD_USER, BST_CHECKED);
    EXPECT_EQ(wizard.page2->OnWizardNext(), 7) << "the error page, last in the sheet";
    wizard.SetActivePage(7);
    EXPECT_TRUE(wizard.Button(ID_WIZFINISH)->isEnabled());
    SavePhotoServerSettings(PhotoServerSettings());
}

} // namespace
