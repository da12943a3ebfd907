#pragma once
// CShareWithPhotoServerWizard: publishes one folder or category through the photo-sharing
// server. An optional welcome page, the account pages while no address is configured, the share
// page and a closing page with a link to the site. Leaving the share page stores the share,
// saves the settings, starts the server and, the first time, tests it from outside; a share that
// cannot be stored is reported and the page stays.
//
// Threads: the user-interface thread.

#include "sharing/AccountWizard.h"
#include "sharing/ShareCommands.h"

#include <cstdint>

class CMyHyperLink;
class CPhotoServerSharesPropOnlyDlg;
class CShareWithPhotoServerWizard;

class CShareWithPhotoServerPage_Welcome : public CPhotoServerWizardPage {
public:
    explicit CShareWithPhotoServerPage_Welcome(CPhotoServerWizardsBase* wizard);
    bool show = true;
    BOOL OnSetActive() override;
    bool OnCommand(UINT id) override;
};

class CShareWithPhotoServerPage_ShareProp : public CPhotoServerWizardPage {
public:
    CShareWithPhotoServerPage_ShareProp(CShareWithPhotoServerWizard* wizard, const PhotoServerSettings& settings,
                                        const CDBShareDefinitionRec& record, const std::string& location);
    PhotoServerSettings settings;
    CDBShareDefinitionRec record;
    std::string location;
    CPhotoServerSharesPropOnlyDlg* panel;

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;

private:
    bool StoreShare();
    CShareWithPhotoServerWizard* share_;
    std::int64_t categoryId_ = 0; // a category share's category, as the caller passed it
};

class CShareWithPhotoServerPage_Complete : public CPhotoServerWizardPage {
public:
    explicit CShareWithPhotoServerPage_Complete(CShareWithPhotoServerWizard* wizard);
    bool tellFriend = true;
    bool notVerified = false;
    std::string siteUrl;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL OnWizardFinish() override;

private:
    CShareWithPhotoServerWizard* share_;
    CMyHyperLink* link_ = nullptr;
};

class CShareWithPhotoServerPage_Error : public CPhotoServerWizardPage {
public:
    explicit CShareWithPhotoServerPage_Error(CPhotoServerWizardsBase* wizard);
    bool shown = false;
    BOOL OnSetActive() override;
};

class CShareWithPhotoServerWizard : public CPhotoServerWizardsBase {
public:
    CShareWithPhotoServerWizard(DataManager::CDataManagerContext* context, const PhotoServerSettings& settings,
                                UINT caption, QWidget* parent, int kind, const CDBShareDefinitionRec& record,
                                const std::string& location);

    // Completes the settings from the pages and saves them; false when they could not be saved.
    bool FinalizeSettings();
    PropertyPage* PageAfterServer() override { return shareProp; }
    bool HasAccountPages() const { return accountPages_; }

    DataManager::CDataManagerContext* context;
    int kind;
    CShareWithPhotoServerPage_Welcome* welcome;
    CShareWithPhotoServerPage_ShareProp* shareProp;
    CShareWithPhotoServerPage_Complete* complete;
    CShareWithPhotoServerPage_Error* error;
    PhotoServerSettings settings;

private:
    bool accountPages_ = false;
};

// Runs the wizard over the sharing commands' request; ID_WIZFINISH when the user finished.
int RunShareWithServerWizard(ShareWizardRequest& request);
