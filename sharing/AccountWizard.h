#pragma once
// The dynamic-DNS account wizard: its eight pages live in CPhotoServerWizardsBase, which both the
// stand-alone account wizard (CPhotoServerDNSWizard) and the share wizard derive from. The user
// registers a site name under one of the registration service's domains, signs in with an
// existing one (and may have a forgotten password mailed), or names a domain of their own.
//
// The pages work on copies of the settings' DNS record; only the finish step of a wizard writes
// its own record, and only its caller stores it. Every request is one CPhotoServerPostDlg to the
// record's Server host, its form values percent-encoded.
//
// Threads: the user-interface thread.

#include "platform/ui/Dialogs.h"
#include "sharing/PhotoServerSettings.h"

#include <set>
#include <string>
#include <vector>

class CPhotoServerWizardsBase;
class QComboBox;

// A page of the account or share wizards: knows its wizard and finds its neighbours by pointer.
class CPhotoServerWizardPage : public PropertyPage {
public:
    CPhotoServerWizardPage(CPhotoServerWizardsBase* wizard, UINT templateId, UINT title = 0, UINT subtitle = 0);
    void OnHelp() override;

protected:
    CPhotoServerWizardsBase* Wizard() const { return wizard_; }
    // The sheet index of a page, for OnWizardNext and OnWizardBack; -1 (stay) when not in it.
    LRESULT Go(const PropertyPage* page) const;
    void Message(UINT id) const;
    void SetButtons(DWORD flags) const;

private:
    CPhotoServerWizardsBase* wizard_;
};

class CPhotoServerDNSPage_1 : public CPhotoServerWizardPage {
public:
    explicit CPhotoServerDNSPage_1(CPhotoServerWizardsBase* wizard);
    bool yes = true; // set up a site name at the service
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
};

class CPhotoServerDNSPage_2 : public CPhotoServerWizardPage {
public:
    explicit CPhotoServerDNSPage_2(CPhotoServerWizardsBase* wizard);
    bool newUser = true;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
};

// The domain choice of the sign-in and server pages: a drop-down list for two or more domains,
// a read-only edit for one.
class CPhotoServerDomainPage : public CPhotoServerWizardPage {
public:
    using CPhotoServerWizardPage::CPhotoServerWizardPage;
    std::vector<std::string> domains;
    PhotoServerDnsRecord record;

protected:
    // Shows the domains; the list's first entry that begins with prefer (any case), else the first.
    void ShowDomains(int listId, int editId, const std::string& prefer);
    std::string ChosenDomain(int listId, int editId);
    // One request through the request dialog: true with the answer parsed into status and the
    // raw answer; false after the message of a failed or unreadable exchange.
    bool Request(const char* path, const std::vector<std::pair<std::string, std::string>>& form, int& status,
                 std::string& answer);
};

class CPhotoServerDNSPage_AccountNew : public CPhotoServerWizardPage {
public:
    explicit CPhotoServerDNSPage_AccountNew(CPhotoServerWizardsBase* wizard);
    PhotoServerDnsRecord record;
    std::string name, company, email, country, password;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;

private:
    void FillCountries();
    bool filled_ = false;
};

class CPhotoServerDNSPage_AccountOld : public CPhotoServerDomainPage {
public:
    explicit CPhotoServerDNSPage_AccountOld(CPhotoServerWizardsBase* wizard);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    bool OnCommand(UINT id) override;

private:
    void MailPassword();
};

class CPhotoServerDNSPage_Server : public CPhotoServerDomainPage {
public:
    explicit CPhotoServerDNSPage_Server(CPhotoServerWizardsBase* wizard);
    std::string password, email, company, country, name;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
};

class CPhotoServerDNSPage_Finished : public CPhotoServerWizardPage {
public:
    explicit CPhotoServerDNSPage_Finished(CPhotoServerWizardsBase* wizard);
    BOOL OnSetActive() override;
};

class CPhotoServerDNSPage_Error : public CPhotoServerWizardPage {
public:
    explicit CPhotoServerDNSPage_Error(CPhotoServerWizardsBase* wizard);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
};

class CPhotoServerDNSPage_UseOwnDomain : public CPhotoServerWizardPage {
public:
    explicit CPhotoServerDNSPage_UseOwnDomain(CPhotoServerWizardsBase* wizard);
    std::string domain;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
};

class CPhotoServerWizardsBase : public PropertySheet {
public:
    static constexpr int kHelpTopic = 16000;

    CPhotoServerWizardsBase(UINT caption, QWidget* parent, int firstPage);
    ~CPhotoServerWizardsBase() override;

    // The page after the server page: the one that follows it in the sheet.
    virtual PropertyPage* PageAfterServer();
    // Copies the record into the pages' record copies and the own-domain text.
    void SetPageRecords(const PhotoServerDnsRecord& record);
    // The account the pages chose, applied to record: the first page's answer decides.
    void ApplyAccountChoice(PhotoServerDnsRecord& record) const;

    CPhotoServerDNSPage_1* page1;
    CPhotoServerDNSPage_2* page2;
    CPhotoServerDNSPage_AccountNew* accountNew;
    CPhotoServerDNSPage_AccountOld* accountOld;
    CPhotoServerDNSPage_Server* server;
    CPhotoServerDNSPage_Finished* finished;
    CPhotoServerDNSPage_Error* dnsError;
    CPhotoServerDNSPage_UseOwnDomain* ownDomain;

protected:
    // Adds a page to the sheet; pages made (Keep) but never added are deleted with the wizard.
    void Add(PropertyPage* page);
    template <typename Page> Page* Keep(Page* page)
    {
        made_.push_back(page);
        return page;
    }
    // The Wizard97 look with a help button.
    void MakeWizard();

private:
    std::vector<PropertyPage*> made_;
    std::set<PropertyPage*> added_;
};

class CPhotoServerDNSWizard : public CPhotoServerWizardsBase {
public:
    CPhotoServerDNSWizard(const PhotoServerDnsRecord& record, UINT caption, QWidget* parent, int firstPage);
    // ID_WIZFINISH after writing the choice into the record.
    int DoModal();
    PhotoServerDnsRecord record;
};
