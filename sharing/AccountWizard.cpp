#include "sharing/AccountWizard.h"

#include "core/ProgramHelp.h"
#include "platform/ui/ImageResources.h"
#include "sharing/Registration.h"
#include "sharing/SharingResources.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool HasLetter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

// What a refused request tells the user, by the service's status.
UINT AccountStatusText(int status)
{
    static const std::map<int, UINT> texts = {
        {100, IDS_SHARE_CANNOT_CONNECT}, {101, IDS_SHARE_CANNOT_UPDATE}, {102, IDS_SHARE_CANNOT_CREATE},
        {103, IDS_SHARE_SITE_TAKEN},     {105, IDS_SHARE_BAD_PASSWORD},  {107, IDS_SHARE_BAD_PASSWORD},
        {106, IDS_SHARE_BAD_SITE_NAME},  {108, IDS_SHARE_NO_ACCOUNT},    {109, IDS_SHARE_ACCOUNT_EMAIL_INVALID},
    };
    const auto found = texts.find(status);
    return found != texts.end() ? found->second : IDS_SHARE_GENERAL_ERROR;
}

UINT MailStatusText(int status)
{
    static const std::map<int, UINT> texts = {
        {100, IDS_SHARE_CANNOT_CONNECT},        {106, IDS_SHARE_BAD_SITE_NAME},    {108, IDS_SHARE_NO_ACCOUNT},
        {109, IDS_SHARE_ACCOUNT_EMAIL_INVALID}, {110, IDS_SHARE_MAIL_UNREACHABLE},
    };
    const auto found = texts.find(status);
    return found != texts.end() ? found->second : IDS_SHARE_GENERAL_ERROR;
}

// The answer's e-mail text; false when a marker is missing.
bool AnswerEmail(const std::string& answer, std::string& email)
{
    static const std::string start = ";START EMAIL;", end = ";END EMAIL;";
    const std::size_t from = answer.find(start);
    if (from == std::string::npos)
        return false;
    const std::size_t to = answer.find(end, from + start.size());
    if (to == std::string::npos)
        return false;
    email = answer.substr(from + start.size(), to - from - start.size());
    return true;
}

std::string Text(QWidget* page, int id)
{
    return GetDlgItemText(page, id);
}

QComboBox* Combo(QWidget* page, int id)
{
    return qobject_cast<QComboBox*>(GetDlgItem(page, id));
}

void ShowItem(QWidget* page, int id, bool shown)
{
    if (QWidget* item = GetDlgItem(page, id)) {
        item->setVisible(shown);
        item->setEnabled(shown);
    }
}

} // namespace

// ---- Pages -----------------------------------------------------------------------------------

CPhotoServerWizardPage::CPhotoServerWizardPage(CPhotoServerWizardsBase* wizard, UINT templateId, UINT title,
                                               UINT subtitle)
    : PropertyPage(""), wizard_(wizard)
{
    LoadTemplate(SharingInstance(), templateId);
    if (title)
        SetHeader(SharingString(title), SharingString(subtitle));
    else
        SetExterior(true);
}

LRESULT CPhotoServerWizardPage::Go(const PropertyPage* page) const
{
    for (int i = 0; i < wizard_->PageCount(); ++i) {
        if (wizard_->Page(i) == page)
            return i;
    }
    return -1;
}

void CPhotoServerWizardPage::Message(UINT id) const
{
    ResourceMessageBox(SharingInstance(), id, MB_OK, WindowHandle(const_cast<CPhotoServerWizardPage*>(this)));
}

void CPhotoServerWizardPage::SetButtons(DWORD flags) const
{
    wizard_->SetWizardButtons(flags);
}

void CPhotoServerWizardPage::OnHelp()
{
    OpenProgramHelp(CPhotoServerWizardsBase::kHelpTopic);
}

CPhotoServerDNSPage_1::CPhotoServerDNSPage_1(CPhotoServerWizardsBase* wizard)
    : CPhotoServerWizardPage(wizard, IDD_DNS_PAGE_1, IDS_DNS_PAGE_1_TITLE, IDS_DNS_PAGE_1_TITLE + 1)
{
}

BOOL CPhotoServerDNSPage_1::OnSetActive()
{
    CheckDlgButton(this, IDC_DNS_YES, yes ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_DNS_NO, yes ? BST_UNCHECKED : BST_CHECKED);
    SetButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

BOOL CPhotoServerDNSPage_1::OnKillActive()
{
    yes = IsDlgButtonChecked(this, IDC_DNS_NO) != BST_CHECKED;
    return TRUE;
}

LRESULT CPhotoServerDNSPage_1::OnWizardNext()
{
    OnKillActive();
    return yes ? 0 : Go(Wizard()->ownDomain);
}

CPhotoServerDNSPage_2::CPhotoServerDNSPage_2(CPhotoServerWizardsBase* wizard)
    : CPhotoServerWizardPage(wizard, IDD_DNS_PAGE_2, IDS_DNS_PAGE_2_TITLE, IDS_DNS_PAGE_2_TITLE + 1)
{
}

BOOL CPhotoServerDNSPage_2::OnSetActive()
{
    CheckDlgButton(this, IDC_DNS_NEW_USER, newUser ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_DNS_OLD_USER, newUser ? BST_UNCHECKED : BST_CHECKED);
    SetButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

BOOL CPhotoServerDNSPage_2::OnKillActive()
{
    newUser = IsDlgButtonChecked(this, IDC_DNS_OLD_USER) != BST_CHECKED;
    return TRUE;
}

LRESULT CPhotoServerDNSPage_2::OnWizardNext()
{
    OnKillActive();
    // The list is replaced on every pass, so the pages show exactly the domains fetched last.
    CPhotoServerDomainPage* target = newUser ? static_cast<CPhotoServerDomainPage*>(Wizard()->server)
                                             : static_cast<CPhotoServerDomainPage*>(Wizard()->accountOld);
    if (!FetchDomainList(target->domains, this))
        return Go(Wizard()->dnsError);
    return newUser ? Go(Wizard()->accountNew) : Go(Wizard()->accountOld);
}

void CPhotoServerDomainPage::ShowDomains(int listId, int editId, const std::string& prefer)
{
    QComboBox* list = Combo(this, listId);
    if (list)
        list->clear();
    ShowItem(this, listId, false);
    ShowItem(this, editId, false);
    if (domains.size() == 1) {
        ShowItem(this, editId, true);
        SetDlgItemText(this, editId, domains.front().c_str());
        return;
    }
    if (!list || domains.empty())
        return;
    for (const std::string& domain : domains)
        list->addItem(QString::fromStdString(domain));
    ShowItem(this, listId, true);
    int chosen = 0;
    const std::string wanted = Lower(prefer);
    for (std::size_t i = 0; !wanted.empty() && i < domains.size(); ++i) {
        if (Lower(domains[i]).rfind(wanted, 0) == 0) {
            chosen = static_cast<int>(i);
            break;
        }
    }
    list->setCurrentIndex(chosen);
}

std::string CPhotoServerDomainPage::ChosenDomain(int listId, int editId)
{
    if (domains.size() == 1)
        return Text(this, editId);
    QComboBox* list = Combo(this, listId);
    return list && list->currentIndex() >= 0 ? list->currentText().toStdString() : std::string();
}

bool CPhotoServerDomainPage::Request(const char* path, const std::vector<std::pair<std::string, std::string>>& form,
                                     int& status, std::string& answer)
{
    CPhotoServerPostDlg post(this);
    post.url = RegistrationUrl(record.server, path);
    post.formBody = EncodeForm(form);
    if (post.url.empty() || post.DoModal() != IDOK) {
        Message(IDS_SHARE_UNREACHABLE);
        return false;
    }
    RegistrationReply reply;
    if (!ParseRegistrationReply(post.answer, reply)) {
        Message(IDS_SHARE_GENERAL_ERROR);
        return false;
    }
    status = reply.status;
    answer = post.answer;
    return true;
}

CPhotoServerDNSPage_AccountNew::CPhotoServerDNSPage_AccountNew(CPhotoServerWizardsBase* wizard)
    : CPhotoServerWizardPage(wizard, IDD_DNS_ACCOUNT_NEW, IDS_DNS_ACCOUNT_NEW_TITLE, IDS_DNS_ACCOUNT_NEW_TITLE + 1)
{
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_DNS_NEW_PASSWORD)))
        edit->setEchoMode(QLineEdit::Password);
    FillCountries();
}

void CPhotoServerDNSPage_AccountNew::FillCountries()
{
    QComboBox* list = Combo(this, IDC_DNS_COUNTRY);
    if (!list)
        return;
    for (UINT id = IDS_SHARE_FIRST_COUNTRY; id <= IDS_SHARE_LAST_COUNTRY; ++id)
        list->addItem(QString::fromUtf8(SharingString(id)));
    list->model()->sort(0);
    list->setCurrentIndex(list->findText(QString::fromUtf8(SharingString(IDS_SHARE_UNITED_STATES))));
}

BOOL CPhotoServerDNSPage_AccountNew::OnSetActive()
{
    SetButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

LRESULT CPhotoServerDNSPage_AccountNew::OnWizardNext()
{
    const std::string typedName = Text(this, IDC_DNS_NAME), typedEmail = Text(this, IDC_DNS_EMAIL);
    const std::string typedCountry = Text(this, IDC_DNS_COUNTRY), typedPassword = Text(this, IDC_DNS_NEW_PASSWORD);
    UINT refusal = 0;
    if (typedName.empty() || !HasLetter(typedName))
        refusal = IDS_SHARE_ENTER_NAME;
    else if (typedEmail.empty())
        refusal = IDS_SHARE_ENTER_EMAIL;
    else if (typedCountry.empty())
        refusal = IDS_SHARE_ENTER_COUNTRY;
    else if (typedPassword.empty())
        refusal = IDS_SHARE_ENTER_PASSWORD;
    else if (typedPassword != Text(this, IDC_DNS_NEW_PASSWORD_AGAIN))
        refusal = IDS_SHARE_PASSWORDS_DIFFER;
    else if (!IsValidAccountPassword(typedPassword))
        refusal = IDS_SHARE_PASSWORD_CHARACTERS;
    else if (!IsValidEmailAddress(typedEmail))
        refusal = IDS_SHARE_EMAIL_INVALID;
    if (refusal) {
        Message(refusal);
        return -1;
    }
    name = typedName;
    company = Text(this, IDC_DNS_COMPANY);
    email = typedEmail;
    country = typedCountry;
    password = typedPassword;
    return Go(Wizard()->server);
}

LRESULT CPhotoServerDNSPage_AccountNew::OnWizardBack()
{
    return Go(Wizard()->page2);
}

CPhotoServerDNSPage_AccountOld::CPhotoServerDNSPage_AccountOld(CPhotoServerWizardsBase* wizard)
    : CPhotoServerDomainPage(wizard, IDD_DNS_ACCOUNT_OLD, IDS_DNS_ACCOUNT_OLD_TITLE, IDS_DNS_ACCOUNT_OLD_TITLE + 1)
{
    ShowItem(this, IDC_DNS_OLD_DOMAIN_LIST, false);
    ShowItem(this, IDC_DNS_OLD_DOMAIN_EDIT, false);
}

BOOL CPhotoServerDNSPage_AccountOld::OnSetActive()
{
    ShowDomains(IDC_DNS_OLD_DOMAIN_LIST, IDC_DNS_OLD_DOMAIN_EDIT, record.domain);
    SetButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

LRESULT CPhotoServerDNSPage_AccountOld::OnWizardNext()
{
    const std::string site = Text(this, IDC_DNS_OLD_SITE), password = Text(this, IDC_DNS_OLD_PASSWORD);
    const std::string domain = ChosenDomain(IDC_DNS_OLD_DOMAIN_LIST, IDC_DNS_OLD_DOMAIN_EDIT);
    const UINT refusal = site.empty()       ? IDS_SHARE_ENTER_SITE
                         : domain.empty()   ? IDS_SHARE_CHOOSE_DOMAIN
                         : password.empty() ? IDS_SHARE_ENTER_YOUR_PASSWORD
                                            : UINT{0};
    if (refusal) {
        Message(refusal);
        return -1;
    }
    int status = 0;
    std::string answer;
    if (!Request("/updatedns.php", {{"kSiteName", site}, {"kDomainName", domain}, {"kPassword", password}}, status,
                 answer))
        return -1;
    if (status != 0) {
        Message(AccountStatusText(status));
        return -1;
    }
    record.name = site;
    record.domain = domain;
    record.password = password;
    record.email.clear();
    std::string email;
    if (AnswerEmail(answer, email) && !email.empty())
        record.email = email;
    return Go(Wizard()->PageAfterServer());
}

LRESULT CPhotoServerDNSPage_AccountOld::OnWizardBack()
{
    return Go(Wizard()->page2);
}

bool CPhotoServerDNSPage_AccountOld::OnCommand(UINT id)
{
    if (id != IDC_DNS_MAIL_PASSWORD)
        return CPhotoServerDomainPage::OnCommand(id);
    MailPassword();
    return true;
}

void CPhotoServerDNSPage_AccountOld::MailPassword()
{
    const std::string site = Text(this, IDC_DNS_OLD_SITE);
    const std::string domain = ChosenDomain(IDC_DNS_OLD_DOMAIN_LIST, IDC_DNS_OLD_DOMAIN_EDIT);
    if (site.empty() || domain.empty()) {
        Message(site.empty() ? IDS_SHARE_ENTER_SITE : IDS_SHARE_CHOOSE_DOMAIN);
        return;
    }
    int status = 0;
    std::string answer;
    if (!Request("/sendpass.php", {{"kSiteName", site}, {"kDomainName", domain}}, status, answer))
        return;
    if (status != 0) {
        Message(MailStatusText(status));
        return;
    }
    std::string email;
    if (!AnswerEmail(answer, email)) {
        Message(IDS_SHARE_GENERAL_ERROR);
        return;
    }
    const std::string text = QString::fromUtf8(SharingString(IDS_SHARE_PASSWORD_SENT))
                                 .replace(QStringLiteral("%s"), QString::fromStdString(email))
                                 .toStdString();
    MessageBox(WindowHandle(this), text.c_str(), nullptr, MB_OK);
}

CPhotoServerDNSPage_Server::CPhotoServerDNSPage_Server(CPhotoServerWizardsBase* wizard)
    : CPhotoServerDomainPage(wizard, IDD_DNS_SERVER, IDS_DNS_SERVER_TITLE, IDS_DNS_SERVER_TITLE + 1)
{
    ShowItem(this, IDC_DNS_SERVER_DOMAIN_LIST, false);
    ShowItem(this, IDC_DNS_SERVER_DOMAIN_EDIT, false);
}

BOOL CPhotoServerDNSPage_Server::OnSetActive()
{
    const CPhotoServerDNSPage_AccountNew* account = Wizard()->accountNew;
    record = account->record;
    password = account->password;
    email = account->email;
    company = account->company;
    country = account->country;
    name = account->name;
    ShowDomains(IDC_DNS_SERVER_DOMAIN_LIST, IDC_DNS_SERVER_DOMAIN_EDIT, std::string());
    SetButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

LRESULT CPhotoServerDNSPage_Server::OnWizardNext()
{
    const std::string site = Text(this, IDC_DNS_SERVER_SITE);
    const std::string domain = ChosenDomain(IDC_DNS_SERVER_DOMAIN_LIST, IDC_DNS_SERVER_DOMAIN_EDIT);
    const UINT refusal = site.empty()             ? IDS_SHARE_ENTER_SITE
                         : !IsValidSiteName(site) ? IDS_SHARE_SITE_CHARACTERS
                         : domain.empty()         ? IDS_SHARE_CHOOSE_DOMAIN
                                                  : UINT{0};
    if (refusal) {
        Message(refusal);
        return -1;
    }
    int status = 0;
    std::string answer;
    if (!Request("/registernew.php",
                 {{"kSiteName", site},
                  {"kDomainName", domain},
                  {"kPassword", password},
                  {"kEmail", email},
                  {"kCompany", company},
                  {"kCountry", country},
                  {"kName", name}},
                 status, answer))
        return -1;
    if (status != 0) {
        Message(AccountStatusText(status));
        return -1;
    }
    record.name = site;
    record.domain = domain;
    record.password = password;
    record.email = email;
    return 0;
}

LRESULT CPhotoServerDNSPage_Server::OnWizardBack()
{
    return Go(Wizard()->accountNew);
}

CPhotoServerDNSPage_Finished::CPhotoServerDNSPage_Finished(CPhotoServerWizardsBase* wizard)
    : CPhotoServerWizardPage(wizard, IDD_DNS_FINISHED)
{
}

BOOL CPhotoServerDNSPage_Finished::OnSetActive()
{
    SetButtons(PSWIZB_FINISH);
    return TRUE;
}

CPhotoServerDNSPage_Error::CPhotoServerDNSPage_Error(CPhotoServerWizardsBase* wizard)
    : CPhotoServerWizardPage(wizard, IDD_DNS_ERROR)
{
}

BOOL CPhotoServerDNSPage_Error::OnSetActive()
{
    const bool last = Go(this) == Wizard()->PageCount() - 1;
    SetButtons(last ? PSWIZB_FINISH : PSWIZB_NEXT);
    return TRUE;
}

LRESULT CPhotoServerDNSPage_Error::OnWizardNext()
{
    return Go(Wizard()->PageAfterServer());
}

CPhotoServerDNSPage_UseOwnDomain::CPhotoServerDNSPage_UseOwnDomain(CPhotoServerWizardsBase* wizard)
    : CPhotoServerWizardPage(wizard, IDD_DNS_OWN_DOMAIN, IDS_DNS_OWN_DOMAIN_TITLE, IDS_DNS_OWN_DOMAIN_TITLE + 1)
{
}

BOOL CPhotoServerDNSPage_UseOwnDomain::OnSetActive()
{
    SetDlgItemText(this, IDC_DNS_OWN_DOMAIN, domain.c_str());
    SetButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

BOOL CPhotoServerDNSPage_UseOwnDomain::OnKillActive()
{
    domain = Text(this, IDC_DNS_OWN_DOMAIN);
    return TRUE;
}

LRESULT CPhotoServerDNSPage_UseOwnDomain::OnWizardNext()
{
    OnKillActive();
    return Go(Wizard()->PageAfterServer());
}

LRESULT CPhotoServerDNSPage_UseOwnDomain::OnWizardBack()
{
    OnKillActive();
    return Go(Wizard()->page1);
}

// ---- Wizards ---------------------------------------------------------------------------------

CPhotoServerWizardsBase::CPhotoServerWizardsBase(UINT caption, QWidget* parent, int firstPage)
    : PropertySheet(SharingString(caption), parent)
{
    made_ = {page1 = new CPhotoServerDNSPage_1(this),
             page2 = new CPhotoServerDNSPage_2(this),
             accountNew = new CPhotoServerDNSPage_AccountNew(this),
             accountOld = new CPhotoServerDNSPage_AccountOld(this),
             server = new CPhotoServerDNSPage_Server(this),
             finished = new CPhotoServerDNSPage_Finished(this),
             dnsError = new CPhotoServerDNSPage_Error(this),
             ownDomain = new CPhotoServerDNSPage_UseOwnDomain(this)};
    (void)firstPage; // the sheet opens on its first page
}

CPhotoServerWizardsBase::~CPhotoServerWizardsBase()
{
    for (PropertyPage* page : made_) {
        if (!added_.count(page))
            delete page;
    }
}

void CPhotoServerWizardsBase::Add(PropertyPage* page)
{
    added_.insert(page);
    AddPage(page);
}

void CPhotoServerWizardsBase::MakeWizard()
{
    SetWizardMode();
    SetWizard97(LoadBitmapResource(SharingInstance(), IDB_SHARE_WATERMARK),
                LoadBitmapResource(SharingInstance(), IDB_SHARE_HEADER));
    ShowHelpButton();
}

PropertyPage* CPhotoServerWizardsBase::PageAfterServer()
{
    for (int i = 0; i + 1 < PageCount(); ++i) {
        if (Page(i) == server)
            return Page(i + 1);
    }
    return nullptr;
}

void CPhotoServerWizardsBase::SetPageRecords(const PhotoServerDnsRecord& record)
{
    accountNew->record = record;
    accountOld->record = record;
    server->record = record;
    ownDomain->domain = record.userDns;
}

void CPhotoServerWizardsBase::ApplyAccountChoice(PhotoServerDnsRecord& record) const
{
    if (page1->yes) {
        record = page2->newUser ? server->record : accountOld->record;
        record.userDns.clear();
        return;
    }
    record.userDns = ownDomain->domain;
    record.domain.clear();
    record.email.clear();
    record.name.clear();
    record.password.clear();
}

CPhotoServerDNSWizard::CPhotoServerDNSWizard(const PhotoServerDnsRecord& record, UINT caption, QWidget* parent,
                                             int firstPage)
    : CPhotoServerWizardsBase(caption, parent, firstPage), record(record)
{
    SetPageRecords(record);
    for (PropertyPage* page : std::initializer_list<PropertyPage*>{page1, page2, accountNew, accountOld, server,
                                                                   finished, ownDomain, dnsError})
        Add(page);
    MakeWizard();
}

int CPhotoServerDNSWizard::DoModal()
{
    const int result = PropertySheet::DoModal();
    if (result == ID_WIZFINISH)
        ApplyAccountChoice(record);
    return result;
}
