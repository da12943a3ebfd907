#include "browser/search/SearchMainWnd.h"

#include "browser/search/SearchAdvancedDlg.h"
#include "browser/search/SearchBasicDlg.h"
#include "browser/search/SearchPaneMessages.h"
#include "browser/search/SearchPreScanDlg.h"
#include "browser/search/SearchQuickDlg.h"
#include "browser/search/SearchResources.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "editing/widgets/GroupPanelCtrl.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QThread>

namespace {

// Notifications after which no search runs.
bool EndsSearch(std::int32_t code) { return code == 20 || code == 29 || code == 33; }

int GroupBit(int flags, int bit) { return (flags >> bit) & 1; }

} // namespace

// ---- The button bar

CSearchControlButtonsDlg::CSearchControlButtonsDlg(QWidget* pane) : CResizingDialog(pane), pane_(pane)
{
    setWindowFlags(Qt::Widget);
    constexpr int kWidth = 220, kButtonWidth = 64, kHeight = 24;
    resize(kWidth, kHeight);
    const struct {
        int id;
        const char* text;
    } kButtons[] = {{IDC_SEARCH_START, "開始(&S)"}, {IDC_SEARCH_STOP, "停止(&T)"}, {IDC_SEARCH_CLEAR, "清除(&C)"}};
    int x = kWidth - 3 * (kButtonWidth + 4);
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        SetDlgCtrlID(button, b.id);
        button->setGeometry(x, 0, kButtonWidth, kHeight);
        x += kButtonWidth + 4;
    }
    Button(IDC_SEARCH_START)->setDefault(true);
    Button(IDC_SEARCH_STOP)->setEnabled(false);
}

BOOL CSearchControlButtonsDlg::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    SetResizable(1, 1);
    HideSizeGrip();
    for (int id : {IDC_SEARCH_START, IDC_SEARCH_STOP, IDC_SEARCH_CLEAR})
        AddAnchor(id, 2, 0);
    ConnectButtons();
    return TRUE;
}

bool CSearchControlButtonsDlg::OnCommand(UINT id)
{
    const WPARAM command = id == IDC_SEARCH_START  ? kSearchStart
                           : id == IDC_SEARCH_STOP ? kSearchStop
                           : id == IDC_SEARCH_CLEAR ? kSearchClear
                                                    : WPARAM(-1);
    if (command == WPARAM(-1))
        return CResizingDialog::OnCommand(id);
    PostMessage(WindowHandle(pane_), WM_SEARCH_COMMAND, command, 0);
    return true;
}

QPushButton* CSearchControlButtonsDlg::Button(int id) const
{
    return qobject_cast<QPushButton*>(GetDlgItem(const_cast<CSearchControlButtonsDlg*>(this), id));
}

// ---- The pane

CSearchMainWnd::CSearchMainWnd(IBrowser* browser, QWidget* parent) : QWidget(parent), browser_(browser)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr)
        options_ = options->GetSearchOptions();
    panel_ = new GroupPanelCtrl(this);
    SetDlgCtrlID(panel_, IDC_SEARCH_PANEL);
    panel_->SetHeaderHeight(16);
    panel_->SetMargin(4);
    quick_ = new CSearchQuickDlg(browser_, panel_);
    quick_->OnInitDialog();
    basic_ = new CSearchBasicDlg(browser_, panel_);
    basic_->OnInitDialog();
    advanced_ = new CSearchAdvancedDlg(browser_, panel_);
    advanced_->OnInitDialog();
    quickGroup_ = panel_->AddGroup(SearchString(IDS_SEARCH_QUICK_GROUP));
    panel_->AddWindow(quickGroup_, quick_);
    basicGroup_ = panel_->AddGroup(SearchString(IDS_SEARCH_BASIC_GROUP));
    panel_->AddWindow(basicGroup_, basic_);
    advancedGroup_ = panel_->AddGroup(SearchString(IDS_SEARCH_ADVANCED_GROUP));
    panel_->AddWindow(advancedGroup_, advanced_);
    int flags = 7;
    if (LockHolder<CSearchOptions> hold(options_); CSearchOptions* o = hold.Get())
        flags = o->paneFlags;
    panel_->ExpandGroup(quickGroup_, GroupBit(flags, 0));
    panel_->ExpandGroup(basicGroup_, GroupBit(flags, 1));
    panel_->ExpandGroup(advancedGroup_, GroupBit(flags, 2));
    buttons_ = new CSearchControlButtonsDlg(this);
    buttons_->OnInitDialog();
    if (browser_)
        attached_ = browser_->Attach(this);
    ApplySearchType();
}

CSearchMainWnd::~CSearchMainWnd()
{
    StoreGroupFlags();
    Detach();
}

void CSearchMainWnd::Detach()
{
    if (attached_ && browser_)
        browser_->Detach(this);
    attached_ = false;
}

void CSearchMainWnd::StoreGroupFlags()
{
    const int flags = (panel_->IsGroupExpanded(quickGroup_) ? 1 : 0) | (panel_->IsGroupExpanded(basicGroup_) ? 2 : 0) |
                      (panel_->IsGroupExpanded(advancedGroup_) ? 4 : 0);
    if (LockHolder<CSearchOptions> hold(options_); CSearchOptions* o = hold.Get())
        o->paneFlags = flags;
}

bool CSearchMainWnd::IsSearching() const
{
    return !buttons_->Button(IDC_SEARCH_START)->isEnabled();
}

void CSearchMainWnd::SetSearching(bool searching)
{
    buttons_->Button(IDC_SEARCH_START)->setEnabled(!searching);
    buttons_->Button(IDC_SEARCH_STOP)->setEnabled(searching);
}

LRESULT CSearchMainWnd::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_SEARCH_COMMAND: return OnSearchCommand(message.wParam);
    case WM_SEARCH_APPLY_TYPE: ApplySearchType(); return 0;
    case WM_SEARCH_ENDED: SetSearching(false); return 0;
    case WM_SEARCH_SYNC: SyncWithBrowser(message.wParam != 0); return 0;
    default: return 0;
    }
}

int CSearchMainWnd::OnSearchCommand(WPARAM command)
{
    StoreGroupFlags();
    switch (command) {
    case kSearchClear: Clear(); return 0;
    case kSearchStart: return Start();
    case kSearchStop:
        if (browser_)
            browser_->EndSearch();
        return 0;
    default: return 0;
    }
}

void CSearchMainWnd::Clear()
{
    if (ResourceMessageBox(SearchModule(), IDS_SEARCH_CLEAR_QUESTION, MB_YESNO | MB_ICONQUESTION, WindowHandle(this)) ==
        IDNO)
        return;
    quick_->ClearTexts();
    basic_->ClearLists();
    advanced_->ClearConditions(false);
}

void CSearchMainWnd::SyncWithBrowser(bool useBrowserSettings)
{
    if (LockHolder<CSearchOptions> hold(options_); CSearchOptions* o = hold.Get())
        o->useBrowserSettings = useBrowserSettings ? 1 : 0;
    advanced_->ClearConditions(true);
    basic_->ClearLists();
    basic_->FillFromBrowser(kFillFilter);
    advanced_->AddCalendarCondition(false);
}

int CSearchMainWnd::Start()
{
    SearchRequestNotification request;
    request.code = 28;
    request.flags = 0;
    SetSearching(true);
    for (;;) {
        int type = 0, quickFlags = 0;
        if (LockHolder<CSearchOptions> hold(options_); CSearchOptions* o = hold.Get()) {
            type = o->type;
            quickFlags = o->quickFlags;
        }
        quick_->FillRequest(request);
        if (type == 0)
            break;
        if (basic_->FillRequest(request)) {
            if (!basic_->FastDBSearch() && request.scope.GetCount() > 0) {
                // The search goes on whether the folders were catalogued or the user cancelled.
                CSearchPreScanDlg prescan(browser_, (quickFlags >> kQuickImagesOnlyBit) & 1, request, this);
                prescan.DoModal();
            }
            break;
        }
        const int answer = ResourceMessageBox(SearchModule(), IDS_SEARCH_NO_SCOPE_QUESTION,
                                              MB_YESNO | MB_ICONQUESTION, WindowHandle(this));
        if (answer == IDNO) {
            SetSearching(false);
            return 0;
        }
        quick_->SetSearchType(0);
        // The second pass writes the quick part again, now for the whole database.
        request = SearchRequestNotification();
    }
    if (!advanced_->FillRequest(request)) {
        // The user went back to fill in a condition's value.
        SetSearching(false);
        return 0;
    }
    if (browser_)
        browser_->StartSearch(request);
    return 1;
}

bool CSearchMainWnd::Update(Observable*, void* hint)
{
    if (!hint)
        return true;
    const std::int32_t code = *static_cast<const std::int32_t*>(hint);
    if (!EndsSearch(code))
        return true;
    if (code == 20)
        PostMessage(WindowHandle(this), WM_SEARCH_APPLY_TYPE, 0, 0);
    // The buttons belong to the user-interface thread; another thread's notice is posted.
    if (QThread::currentThread() == thread())
        SetSearching(false);
    else
        PostMessage(WindowHandle(this), WM_SEARCH_ENDED, 0, 0);
    return true;
}

void CSearchMainWnd::ApplySearchType()
{
    int type = 0;
    if (LockHolder<CSearchOptions> hold(options_); CSearchOptions* o = hold.Get())
        type = o->type;
    panel_->ShowItem(basicGroup_, type != 0, 1);
    panel_->Refresh();
}

void CSearchMainWnd::ShowAndExpand(int group)
{
    if (!panel_->IsItemVisible(group))
        panel_->ShowItem(group, 1, 1);
    if (!panel_->IsGroupExpanded(group))
        panel_->ExpandGroup(group, 1);
    panel_->Refresh();
}

void CSearchMainWnd::ResetForScope(int type)
{
    advanced_->ClearConditions(false);
    quick_->ClearTexts();
    basic_->ClearLists();
    quick_->SetSearchType(type);
    ApplySearchType();
}

void CSearchMainWnd::PrepareSearch(int kind)
{
    if (kind != 0)
        ResetForScope(kind == 3 ? 0 : 1);
    if (kind == 3) {
        advanced_->AddCalendarCondition(true);
        ShowAndExpand(advancedGroup_);
    } else if (kind == 4) {
        basic_->FillFromBrowser(kFillSelectedFolders);
        ShowAndExpand(basicGroup_);
    } else if (kind == 5) {
        basic_->FillFromBrowser(kFillFilter);
        advanced_->AddCalendarCondition(false);
    }
    quick_->TextCombo()->setFocus();
}

void CSearchMainWnd::SearchInCategory(const CCategory* category)
{
    ScopeToBasicGroup();
    basic_->AddCategory(category, false);
}

void CSearchMainWnd::SearchInFolder(const DirEntryRefCountPtr& folder)
{
    ScopeToBasicGroup();
    basic_->AddFolder(folder, false);
}

void CSearchMainWnd::ScopeToBasicGroup()
{
    ResetForScope(1);
    ShowAndExpand(basicGroup_);
    if (panel_->IsGroupExpanded(advancedGroup_))
        panel_->ExpandGroup(advancedGroup_, 0);
    panel_->Refresh();
}

void CSearchMainWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int barHeight = buttons_->Button(IDC_SEARCH_START)->height() + 3;
    const QSize size = event->size();
    buttons_->setGeometry(0, size.height() - barHeight, size.width(), barHeight);
    panel_->setGeometry(0, 0, size.width(), std::max(0, size.height() - barHeight));
}

void CSearchMainWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
}
