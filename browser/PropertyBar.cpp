#include "browser/PropertyBar.h"

#include "browser/Browser.h"
#include "browser/BrowserOptionAccess.h"
#include "browser/panes/KeywordEntry.h"
#include "browser/panes/PropertyResources.h"
#include "browser/panes/PropsDatabaseDlg.h"
#include "browser/panes/PropsFileDlg.h"
#include "browser/panes/PropsImageDlgs.h"
#include "browser/panes/PropsMetadataDlg.h"
#include "core/OptionsPanes.h"
#include "model/EntryTree.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>

CPropertyBar2::CPropertyBar2(QWidget* parent, IBrowser* browser)
    : CBrowserPane(ID_PANE_PROPERTIES, QString::fromUtf8(PropertiesString(IDS_PROPS_PANE)), parent), browser_(browser)
{
    Content()->installEventFilter(this);
}

CPropertyBar2::~CPropertyBar2()
{
    DetachFromBrowser();
}

void CPropertyBar2::DetachFromBrowser()
{
    if (observed_)
        observed_->Detach(this);
    observed_ = nullptr;
    if (database_)
        database_->DetachFromBrowser();
    // The pages keep their settings in the browser's options as they go: they go now, while
    // the browser still exists.
    delete tabs_;
    delete host_;
    tabs_ = nullptr;
    host_ = nullptr;
    audio_ = nullptr;
    database_ = nullptr;
    file_ = nullptr;
    image_ = nullptr;
    exifFull_ = nullptr;
    mediaAudio_ = nullptr;
    mediaVideo_ = nullptr;
    exifSummary_ = nullptr;
    noSelection_ = nullptr;
    shown_ = CDirRefTable();
    browser_ = nullptr;
}

void CPropertyBar2::OnFrameClosing()
{
    CommitPages();
    SaveDefaultTab();
}

// ---- Content

void CPropertyBar2::CreateContent()
{
    if (tabs_)
        return;
    tabs_ = new CPropertyTabCtrl(Content());
    tabs_->setObjectName(QStringLiteral("LumvexTabCtrl"));
    tabs_->SetSelChangeHandler([this](int) { OnTabChange(); });
    CreatePages();
    if (browser_) {
        preferredTab_ = WithOptions(browser_->GetOptions(), &COptions::GetPropertiesOptions,
                                    [](CPropertiesOptions& o) { return o.defaultPropertyTab; });
        if (preferredTab_ == 0)
            preferredTab_ = kPropsDatabaseTab;
        browser_->Attach(this);
        observed_ = browser_;
        RefreshShownEntries(false);
    }
    RefreshPages();
    LayOut();
    tabs_->show();
    host_->show();
}

void CPropertyBar2::CreatePages()
{
    host_ = new CPropsScrollingWnd(this, Content());
    host_->setObjectName(QStringLiteral("ScrolWnd"));
    database_ = new CPropsDatabaseDlg(this, browser_);
    exifFull_ = new CPropsMetadataDlg(this, 0);
    file_ = new CPropsFileDlg(this);
    image_ = new CPropsImageDlg(this);
    audio_ = new CPropsAudioDlg(this);
    mediaAudio_ = new CPropsMediaAudioDlg(this);
    mediaVideo_ = new CPropsMediaVideoDlg(this);
    noSelection_ = new CPropsNoSel(this);
    exifSummary_ = new CPropsMetadataDlg(this, 1);
    for (CPropertyDialog* page : std::initializer_list<CPropertyDialog*>{
             database_, file_, image_, audio_, mediaAudio_, mediaVideo_, exifFull_, exifSummary_, noSelection_}) {
        page->Create(host_->PageParent());
        page->GetPageHeight();
        page->hide();
    }
}

void CPropertyBar2::LayOut()
{
    if (!tabs_ || !host_)
        return;
    const QRect client = Content()->rect();
    const int h = tabs_->GetStripHeight();
    tabs_->setGeometry(0, client.height() - h, client.width(), h);
    tabs_->update();
    host_->setGeometry(0, 0, client.width(), std::max(0, client.height() - h));
}

bool CPropertyBar2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Content() && event->type() == QEvent::Resize && tabs_) {
        // A new size lays the pages out afresh: the remembered positions no longer fit.
        fileScroll_ = 0;
        databaseScroll_ = 0;
        LayOut();
    }
    return CBrowserPane::eventFilter(watched, event);
}

void CPropertyBar2::showEvent(QShowEvent* event)
{
    if (IsContentCreated()) {
        RefreshShownEntries(false);
        RefreshPages();
    }
    CBrowserPane::showEvent(event);
}

bool CPropertyBar2::IsStyleVisible()
{
    return (GetWindowStyle(WindowHandle(this)) & WS_VISIBLE) != 0;
}

// ---- Shown entries

DirEntryRefCountPtr CPropertyBar2::GetFirstShownEntry() const
{
    return shown_.GetCount() > 0 ? shown_.GetAtOrNull(0) : DirEntryRefCountPtr();
}

void CPropertyBar2::GetListedEntries(CDirRefTable& table)
{
    if (browser_)
        browser_->GetEntries(kSourceViewFilter, table, 1);
}

void CPropertyBar2::CommitPages()
{
    if (database_)
        database_->CommitAll();
    for (CPropsMetadataDlg* page : {exifFull_, exifSummary_})
        if (page)
            page->EndGridEdit();
}

void CPropertyBar2::RefreshShownEntries(bool hot)
{
    if (!browser_)
        return;
    CommitPages();
    shown_ = CDirRefTable();
    if (hot)
        browser_->GetEntries(kSourceCurrentFolder, shown_, 1);
    if (shown_.GetCount() == 0)
        browser_->GetEntries(kSourceFocused, shown_, 1);
}

void CPropertyBar2::NotifySelectionChanged(const CDirRefTable& entries, bool readOnly)
{
    if (readOnly)
        NotifyShownEntries(true);
    else
        NotifyShownEntriesChanged();
}

void CPropertyBar2::BrowseToFolder(const DirEntryRefCountPtr& folder, const CDirRefTable& select)
{
    if (!folder)
        return;
    CDirRefTable table;
    table.Add(folder);
    BrowseFolderTable(table);
}

void CPropertyBar2::FocusBar()
{
    setFocus();
}

void CPropertyBar2::NotifyShownEntries(bool updateProperties)
{
    if (!browser_)
        return;
    browser_->NotifyEntriesModified(shown_);
    if (updateProperties)
        browser_->UpdateSelectionProperties(shown_);
}

void CPropertyBar2::NotifyShownEntriesChanged()
{
    if (browser_)
        browser_->NotifyEntriesChanged(shown_);
}

void CPropertyBar2::BrowseFolderTable(CDirRefTable table)
{
    if (browser_)
        browser_->BrowseFolders(table, 0);
}

void CPropertyBar2::RefreshListedKeywords()
{
    CDirRefTable listed;
    GetListedEntries(listed);
    for (std::int32_t i = 0; i < listed.GetCount(); ++i)
        if (CDirEntry* entry = listed.GetAtOrNull(i).Get()) {
            MetadataValue value;
            entry->GetPropertyValue(kKeywordsGroup, kKeywordsField, &value, kLoadCatalogueAgain);
        }
}

// ---- Tabs

void CPropertyBar2::RebuildTabs()
{
    if (!tabs_)
        return;
    tabs_->setUpdatesEnabled(false);
    tabs_->RemoveAllTabs();
    std::string caption = PropertiesString(IDS_PROPS_PANE);
    if (shown_.GetCount() > 0) {
        const std::pair<int, UINT> candidates[] = {
            {kPropsDatabaseTab, IDS_PROPS_DATABASE_TAB},
            {kPropsFileTab, IDS_PROPS_FILE_TAB},
            {kPropsExifTab, IDS_PROPS_EXIF_TAB},
        };
        bool preferredAdded = false;
        for (const auto& [id, text] : candidates) {
            CPropertyDialog* page = id == kPropsDatabaseTab ? static_cast<CPropertyDialog*>(database_)
                                    : id == kPropsFileTab    ? static_cast<CPropertyDialog*>(file_)
                                                             : static_cast<CPropertyDialog*>(exifFull_);
            if (!page->IsApplicable(shown_))
                continue;
            tabs_->AddTab(PropertiesString(text), id);
            preferredAdded = preferredAdded || id == preferredTab_;
        }
        if (tabs_->GetTabCount() > 0) {
            // A preferred tab that does not apply now is kept for later.
            if (preferredAdded)
                tabs_->SelectTabById(preferredTab_);
            else
                tabs_->SetSelectedIndex(0);
            currentTab_ = tabs_->GetSelectedTabId();
            std::string title;
            tabs_->GetSelectedTabText(title);
            caption += " - " + title;
        }
    }
    if (tabs_->GetTabCount() == 0) {
        tabs_->AddTab(PropertiesString(IDS_PROPS_NO_SELECTION_TAB), kPropsNoSelectionTab);
        tabs_->SelectTabById(kPropsNoSelectionTab);
        currentTab_ = kPropsNoSelectionTab;
    }
    tabs_->setUpdatesEnabled(true);
    tabs_->update();
    setWindowTitle(QString::fromStdString(caption));
}

void CPropertyBar2::ShowTab(int previousTab)
{
    RebuildTabs();
    if (!host_ || currentTab_ == previousTab)
        return;
    if (previousTab == kPropsDatabaseTab)
        databaseScroll_ = host_->GetScrollPosition();
    else if (previousTab == kPropsFileTab)
        fileScroll_ = host_->GetScrollPosition();
    for (CPropertyDialog* page : host_->Pages())
        page->hide();
    host_->RemoveAllPages();
    switch (currentTab_) {
    case kPropsNoSelectionTab:
        host_->AddPage(noSelection_);
        break;
    case kPropsDatabaseTab:
        host_->AddPage(database_);
        break;
    case kPropsFileTab:
        for (CPropertyDialog* page : std::initializer_list<CPropertyDialog*>{file_, image_, audio_, mediaAudio_,
                                                                             mediaVideo_, exifSummary_})
            host_->AddPage(page);
        break;
    case kPropsExifTab:
        host_->AddPage(exifFull_);
        break;
    default:
        break;
    }
    host_->LayoutPages(currentTab_ == kPropsDatabaseTab ? databaseScroll_
                       : currentTab_ == kPropsFileTab   ? fileScroll_
                                                        : 0);
}

void CPropertyBar2::RefreshPages()
{
    if (!tabs_)
        return;
    ShowTab(currentTab_);
    for (CPropertyDialog* page : std::initializer_list<CPropertyDialog*>{
             audio_, database_, file_, image_, exifFull_, mediaAudio_, mediaVideo_, exifSummary_, noSelection_})
        page->UpdateProperties();
    host_->LayoutPages(0);
}

void CPropertyBar2::OnTabChange()
{
    const int previous = currentTab_;
    currentTab_ = tabs_->GetSelectedTabId();
    if (currentTab_ != kPropsNoSelectionTab)
        preferredTab_ = currentTab_;
    ShowTab(previous);
}

void CPropertyBar2::SelectPreviousTab()
{
    if (tabs_)
        tabs_->SelectPreviousTab();
}

void CPropertyBar2::SelectNextTab()
{
    if (tabs_)
        tabs_->SelectNextTab();
}

void CPropertyBar2::SaveDefaultTab()
{
    if (!browser_)
        return;
    const int tab = preferredTab_;
    WithOptions(browser_->GetOptions(), &COptions::GetPropertiesOptions,
                [tab](CPropertiesOptions& o) { o.defaultPropertyTab = tab; });
}

// ---- Keywords and categories

CKeywordRichEditCtrl* CPropertyBar2::GetKeywordEditor() const
{
    return database_ ? database_->GetKeywordEdit() : nullptr;
}

void CPropertyBar2::FocusKeywordEditor()
{
    show();
    raise();
    if (!IsContentCreated())
        return;
    if (currentTab_ != kPropsDatabaseTab && tabs_ && tabs_->SelectTabById(kPropsDatabaseTab))
        OnTabChange();
    if (CKeywordRichEditCtrl* edit = GetKeywordEditor()) {
        edit->setFocus();
        QTextCursor end = edit->textCursor();
        end.movePosition(QTextCursor::End);
        edit->setTextCursor(end);
    }
}

CCategoryTreeCtrl* CPropertyBar2::GetCategoryTree()
{
    if (!IsContentCreated()) {
        CreateContent();
        SetContentCreated();
    }
    return database_ ? database_->GetCategoryTree() : nullptr;
}

// ---- Notifications

bool CPropertyBar2::Update(Observable* observable, void* hint)
{
    const auto* notice = static_cast<const BrowserNotification*>(hint);
    if (!notice)
        return false;
    const HWND self = WindowHandle(this);
    switch (notice->code) {
    case 11:
    case 12:
    case 13:
    case 45:
    case 31:
        PostMessage(self, WM_PROPS_REFRESH_REQUEST, static_cast<WPARAM>(notice->code), 0);
        break;
    case 20:
        CommitPages();
        shown_ = CDirRefTable();
        PostMessage(self, WM_PROPS_REFRESH_REQUEST, 20, 0);
        break;
    case 16:
    case 17:
        if (IsStyleVisible())
            PostMessage(self, WM_PROPS_REFRESH_PAGES, 0, 0);
        break;
    case 38:
        PostMessage(self, WM_PROPS_DATABASE_REFRESH, 0, 0);
        break;
    default:
        break;
    }
    return false;
}

LRESULT CPropertyBar2::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_PROPS_REFRESH_REQUEST:
        OnRefreshRequest(static_cast<int>(message.wParam));
        return 0;
    case WM_PROPS_REFRESH_PAGES:
        RefreshPages();
        return 0;
    case WM_PROPS_DATABASE_REFRESH:
        if (database_ && IsStyleVisible())
            database_->UpdateProperties();
        return 0;
    default:
        return 0;
    }
}

void CPropertyBar2::OnRefreshRequest(int code)
{
    if (!IsContentCreated())
        return;
    if (code == 31) {
        // The catalogue changed: its keyword list may have too.
        if (database_)
            database_->ReloadMasterKeywords();
        return;
    }
    const bool visible = IsStyleVisible();
    if (visible)
        CommitPages();
    if (code == 12) {
        RefreshShownEntries(false);
        RefreshPages();
        return;
    }
    if (!visible)
        return;
    RefreshShownEntries(code == 13);
    RefreshPages();
    if (code == 20 && noSelection_)
        noSelection_->UpdateProperties();
}
