#include "sharing/ShareWizard.h"

#include "controls/Labels.h"
#include "sharing/PhotoServer.h"
#include "sharing/PhotoServerStartDlg.h"
#include "sharing/Registration.h"
#include "sharing/ShareAddress.h"
#include "sharing/ShareDialogs.h"
#include "sharing/ShareModel.h"
#include "sharing/SharingResources.h"

#include <QFont>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

CShareWithPhotoServerPage_Welcome::CShareWithPhotoServerPage_Welcome(CPhotoServerWizardsBase* wizard)
    : CPhotoServerWizardPage(wizard, IDD_SHARE_WELCOME)
{
    if (QWidget* title = GetDlgItem(this, IDC_SHARE_WELCOME_TITLE)) {
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(20);
        font.setWeight(QFont::Bold);
        title->setFont(font);
    }
}

BOOL CShareWithPhotoServerPage_Welcome::OnSetActive()
{
    CheckDlgButton(this, IDC_SHARE_SKIP_WELCOME, show ? BST_UNCHECKED : BST_CHECKED);
    SetButtons(PSWIZB_NEXT);
    return TRUE;
}

bool CShareWithPhotoServerPage_Welcome::OnCommand(UINT id)
{
    if (id != IDC_SHARE_SKIP_WELCOME)
        return CPhotoServerWizardPage::OnCommand(id);
    show = IsDlgButtonChecked(this, IDC_SHARE_SKIP_WELCOME) != BST_CHECKED;
    return true;
}

CShareWithPhotoServerPage_ShareProp::CShareWithPhotoServerPage_ShareProp(CShareWithPhotoServerWizard* wizard,
                                                                         const PhotoServerSettings& settings,
                                                                         const CDBShareDefinitionRec& record,
                                                                         const std::string& location)
    : CPhotoServerWizardPage(wizard, IDD_SHARE_PROP_PAGE, IDS_SHARE_PAGE_TITLE, IDS_SHARE_PAGE_TITLE + 1),
      settings(settings), record(record), location(location), share_(wizard)
{
    // The page's template marks with an empty frame where the panel goes; the panel takes its
    // place rather than lying over it.
    QPoint place;
    for (QLabel* mark : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (mark->text().isEmpty()) {
            place = mark->pos();
            mark->hide();
        }
    panel = new CPhotoServerSharesPropOnlyDlg(this, record.name);
    panel->setWindowFlags(Qt::Widget);
    panel->OnInitDialog();
    // The template places the panel's controls itself: the layout keeps the template's size.
    panel->setMinimumSize(panel->size());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(place.x(), place.y(), 0, 0);
    layout->addWidget(panel);
    layout->addStretch();
    // Made a plain child after construction, the panel is hidden until shown.
    panel->show();
    categoryId_ = record.shareDefinitionId;
}

BOOL CShareWithPhotoServerPage_ShareProp::OnSetActive()
{
    const CShareWithPhotoServerWizard* wizard = share_;
    const bool ownDomain = wizard->HasAccountPages() && !wizard->page1->yes;
    SetButtons(ownDomain ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_NEXT);
    return TRUE;
}

LRESULT CShareWithPhotoServerPage_ShareProp::OnWizardBack()
{
    return Go(share_->page1);
}

bool CShareWithPhotoServerPage_ShareProp::StoreShare()
{
    panel->UpdateData();
    record.name = panel->name;
    record.pageTitle = panel->pageTitle;
    record.password = panel->password;
    record.isRecursive = panel->recursive ? 1 : 0;
    record.enableFreshDownload = panel->fullResolution ? 1 : 0;
    StripShareNameDefaults(record, location);
    ShareModel model(share_->context);
    if (share_->kind == kShareFolderKind)
        return model.IsFolderShared(location) ? model.UpdateShare(record) : model.AddFolderShare(record, location);
    if (model.IsCategoryShared(categoryId_))
        return model.UpdateShare(record);
    // The category's id only travelled in the record: the share gets an id of its own.
    record.shareDefinitionId = 0;
    return model.AddCategoryShare(record, categoryId_);
}

LRESULT CShareWithPhotoServerPage_ShareProp::OnWizardNext()
{
    if (!StoreShare()) {
        Message(IDS_SHARE_NOT_STORED);
        return -1;
    }
    share_->FinalizeSettings();
    CPhotoServerStartDlg start(kShareStart, share_->settings, this);
    if (start.DoModal() != IDOK)
        return Go(share_->error);
    if (!settings.runState) {
        CPhotoServerTestServer test(settings);
        if (test.DoModal() != IDOK)
            share_->complete->notVerified = true;
    }
    return Go(share_->complete);
}

CShareWithPhotoServerPage_Complete::CShareWithPhotoServerPage_Complete(CShareWithPhotoServerWizard* wizard)
    : CPhotoServerWizardPage(wizard, IDD_SHARE_COMPLETE), share_(wizard)
{
    link_ = new CMyHyperLink(this);
    link_->SubclassDlgItem(IDC_SHARE_SITE_LINK, this);
}

BOOL CShareWithPhotoServerPage_Complete::OnSetActive()
{
    siteUrl = GetShareUrl(share_->context, 0);
    link_->SetLinkTarget(siteUrl.c_str());
    link_->setToolTip(QString::fromStdString(siteUrl));
    if (QWidget* warning = GetDlgItem(this, IDC_SHARE_NOT_VERIFIED))
        warning->setVisible(notVerified);
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItem(this, IDC_SHARE_WARNING_ICON))) {
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
        icon->setVisible(notVerified);
    }
    CheckDlgButton(this, IDC_SHARE_TELL_FRIEND, tellFriend ? BST_CHECKED : BST_UNCHECKED);
    SetButtons(PSWIZB_FINISH);
    return TRUE;
}

BOOL CShareWithPhotoServerPage_Complete::OnKillActive()
{
    tellFriend = IsDlgButtonChecked(this, IDC_SHARE_TELL_FRIEND) == BST_CHECKED;
    return TRUE;
}

BOOL CShareWithPhotoServerPage_Complete::OnWizardFinish()
{
    return OnKillActive();
}

CShareWithPhotoServerPage_Error::CShareWithPhotoServerPage_Error(CPhotoServerWizardsBase* wizard)
    : CPhotoServerWizardPage(wizard, IDD_SHARE_ERROR)
{
}

BOOL CShareWithPhotoServerPage_Error::OnSetActive()
{
    SetButtons(PSWIZB_FINISH);
    shown = true;
    return TRUE;
}

CShareWithPhotoServerWizard::CShareWithPhotoServerWizard(DataManager::CDataManagerContext* context,
                                                         const PhotoServerSettings& settings, UINT caption,
                                                         QWidget* parent, int kind, const CDBShareDefinitionRec& record,
                                                         const std::string& location)
    : CPhotoServerWizardsBase(caption, parent, 0), context(context), kind(kind), settings(settings)
{
    welcome = Keep(new CShareWithPhotoServerPage_Welcome(this));
    shareProp = Keep(new CShareWithPhotoServerPage_ShareProp(this, settings, record, location));
    complete = Keep(new CShareWithPhotoServerPage_Complete(this));
    error = Keep(new CShareWithPhotoServerPage_Error(this));
    SetPageRecords(settings.dns);
    welcome->show = settings.sharedRoots.welcomePage;
    complete->tellFriend = settings.sharedRoots.emailLink;
    accountPages_ = settings.dns.name.empty() && settings.dns.userDns.empty();
    if (welcome->show)
        Add(welcome);
    if (accountPages_) {
        for (PropertyPage* page : std::initializer_list<PropertyPage*>{page1, page2, accountNew, accountOld, server})
            Add(page);
    }
    for (PropertyPage* page : std::initializer_list<PropertyPage*>{shareProp, complete, ownDomain, dnsError, error})
        Add(page);
    MakeWizard();
}

bool CShareWithPhotoServerWizard::FinalizeSettings()
{
    if (accountPages_)
        ApplyAccountChoice(settings.dns);
    settings.sharedRoots.welcomePage = welcome->show;
    settings.sharedRoots.emailLink = complete->tellFriend;
    settings.runState = true;
    return PhotoServer::SaveRunSettings(settings);
}

int RunShareWithServerWizard(ShareWizardRequest& request)
{
    CShareWithPhotoServerWizard wizard(request.context, request.settings, IDS_SHARE_WIZARD_CAPTION, request.parent,
                                       request.kind, *request.record, request.location);
    const int result = wizard.DoModal();
    if (result != ID_WIZFINISH)
        return result;
    *request.record = wizard.shareProp->record;
    request.settings = wizard.settings;
    request.showedErrorPage = wizard.error->shown;
    request.tellFriend = wizard.complete->tellFriend;
    return result;
}
