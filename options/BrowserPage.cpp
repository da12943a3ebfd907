// The Browser window page: the start folder, the notification-area switches, starting with the
// session, the display scheme and the browser's title and history switches.

#include "options/OptionsPages.h"

#include "core/FolderPrompts.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsDefaults.h"
#include "core/PathUtils.h"
#include "core/ShellUtils.h"
#include "options/OptionsResources.h"
#include "platform/shell/ItemIdList.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

const char* const kSchemes[] = {"淺色", "中間色", "深色"};

const ControlHelpTopic kBrowserHelp[] = {
    {3201, 721}, {3202, 722}, {3203, 722}, {3204, 723}, {3205, 724}, {3206, 725},
    {3208, 726}, {3311, 727}, {3211, 728}, {3266, 729}, {3727, 730},
};

std::string FolderPath(LPCITEMIDLIST list)
{
    shell::ItemIdRecord record;
    return list && shell::ItemIdListToRecord(list, &record) ? record.path : std::string();
}

} // namespace

std::function<bool(QWidget*, LPCITEMIDLIST, LPITEMIDLIST*)>& COptionsNewBrowserDlg::FolderPicker()
{
    static std::function<bool(QWidget*, LPCITEMIDLIST, LPITEMIDLIST*)> picker = [](QWidget* owner, LPCITEMIDLIST start,
                                                                                   LPITEMIDLIST* chosen) {
        return BrowseForFolderIDList(WindowHandle(owner), OptionsString(IDS_OPT_START_FOLDER_PROMPT), start, chosen,
                                     true);
    };
    return picker;
}

COptionsNewBrowserDlg::COptionsNewBrowserDlg(QWidget* parent, COptions* options)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_BROWSER, IDS_OPT_BROWSER)
{
    SetHelpTable({std::begin(kBrowserHelp), std::end(kBrowserHelp)});
    Commands().On(3205, [this] { OnTrayIcon(); });
    Commands().On(3204, [this] { OnPickFolder(); });
}

COptionsNewBrowserDlg::~COptionsNewBrowserDlg()
{
    shell::FreeItemIdList(folder_);
    shell::FreeItemIdList(loadedFolder_);
}

void COptionsNewBrowserDlg::PrepareControls()
{
    if (auto* combo = qobject_cast<QComboBox*>(Item(3311)))
        for (const char* scheme : kSchemes)
            combo->addItem(QString::fromUtf8(scheme));
    if (auto* button = qobject_cast<QPushButton*>(Item(3204))) {
        button->setIcon(QIcon::fromTheme(QStringLiteral("folder-open")));
        button->setIconSize(QSize(16, 16));
    }
    if (auto* label = qobject_cast<QLabel*>(Item(3203)))
        label->setTextFormat(Qt::PlainText);
}

void COptionsNewBrowserDlg::LoadPage()
{
    COptions* options = Options();
    WithArea(options->GetBrowserOptions(), [this](CBrowserOptions& b) {
        startInLastDir_.Load(b.startInLastDir ? 1 : 0);
        clearHistory_.Load(b.clearHistoryOnExit);
        fullPath_.Load(b.showFullPathInTitle);
        shell::FreeItemIdList(folder_);
        shell::FreeItemIdList(loadedFolder_);
        folder_ = loadedFolder_ = nullptr;
        LPITEMIDLIST list = nullptr;
        if (b.GetDefaultFolderIDList(&list)) {
            folder_ = list;
            loadedFolder_ = shell::CopyItemIdList(list);
        }
    });
    WithArea(options->GetThumbnailOptions(),
             [this](CThumbnailOptions& t) { scheme_.LoadClamped(t.thumbColorScheme, 0, 2); });
    if (auto global = GlobalOptions(); !global.IsEmpty())
        WithArea(global, [this](CGlobalOptions& g) {
            trayIcon_.Load(g.showTrayIcon);
            runInTray_.Load(g.runInTray);
            startWithSession_.Load(g.runOnStartup);
            exceptionFilter_.Load(g.useExceptionFilter);
        });
    ShowFolder(true);
}

void COptionsNewBrowserDlg::DoDataExchange(bool fromControls)
{
    ExchangeRadio(fromControls, {3202, 3201}, startInLastDir_.value);
    ExchangeCheck(fromControls, 3205, trayIcon_.value);
    ExchangeCheck(fromControls, 3206, runInTray_.value);
    ExchangeCheck(fromControls, 3208, startWithSession_.value);
    ExchangeComboIndex(fromControls, 3311, scheme_.value);
    ExchangeCheck(fromControls, 3211, clearHistory_.value);
    ExchangeCheck(fromControls, 3266, fullPath_.value);
    ExchangeCheck(fromControls, 3727, exceptionFilter_.value);
    if (!fromControls) {
        EnableDlgItem(this, 3206, trayIcon_.value != 0);
        EnableDlgItem(this, 3208, trayIcon_.value != 0);
    }
}

void COptionsNewBrowserDlg::OnTrayIcon()
{
    UpdateData(true);
    if (!trayIcon_.value)
        runInTray_.value = startWithSession_.value = 0;
    UpdateData(false);
}

void COptionsNewBrowserDlg::OnPickFolder()
{
    UpdateData(true);
    startInLastDir_.value = 0;
    UpdateData(false);
    LPITEMIDLIST chosen = nullptr;
    if (!FolderPicker()(this, folder_, &chosen) || !chosen)
        return;
    ReplaceFolder(chosen);
    ShowFolder(false);
}

void COptionsNewBrowserDlg::ReplaceFolder(LPITEMIDLIST list)
{
    shell::FreeItemIdList(folder_);
    folder_ = list;
}

// A folder without a file-system path (a virtual root) shows an empty label.
void COptionsNewBrowserDlg::ShowFolder(bool)
{
    SetDlgItemText(this, 3203, FolderPath(folder_).c_str());
}

void COptionsNewBrowserDlg::StorePage()
{
    COptions* options = Options();
    auto browser = options->GetBrowserOptions();
    StoreKept(clearHistory_, [&](int v) { WithArea(browser, [v](CBrowserOptions& b) { b.clearHistoryOnExit = v; }); });
    auto global = GlobalOptions();
    auto toGlobal = [&](Kept<int>& kept, int CGlobalOptions::*member) {
        if (!global.IsEmpty())
            StoreKept(kept, [&](int v) { WithArea(global, [&](CGlobalOptions& g) { g.*member = v; }); });
    };
    toGlobal(runInTray_, &CGlobalOptions::runInTray);
    StoreKept(fullPath_, [&](int v) { WithArea(browser, [v](CBrowserOptions& b) { b.showFullPathInTitle = v; }); });
    toGlobal(exceptionFilter_, &CGlobalOptions::useExceptionFilter);
    StoreKept(scheme_, [&](int v) {
        WithArea(options->GetThumbnailOptions(), [v](CThumbnailOptions& t) { t.thumbColorScheme = v; });
    });
    StoreKept(startInLastDir_, [&](int v) { WithArea(browser, [v](CBrowserOptions& b) { b.startInLastDir = v; }); });
    toGlobal(trayIcon_, &CGlobalOptions::showTrayIcon);
    if (!IsSameItemIDList(folder_, loadedFolder_)) {
        WithArea(browser, [this](CBrowserOptions& b) { b.SetDefaultFolderIDList(folder_); });
        SetModified();
    }
    // The autostart entry lives outside the settings, so it is written now rather than when
    // the program's switches are next saved.
    if (startWithSession_.Changed() && !global.IsEmpty()) {
        toGlobal(startWithSession_, &CGlobalOptions::runOnStartup);
        WithArea(global, [](CGlobalOptions& g) { g.Save(); });
    }
    startWithSession_.loaded = startWithSession_.value;
}

void COptionsNewBrowserDlg::ResetPage()
{
    startInLastDir_.value = 0;
    trayIcon_.value = runInTray_.value = startWithSession_.value = 0;
    clearHistory_.value = fullPath_.value = exceptionFilter_.value = 0;
    LPITEMIDLIST pictures = nullptr;
    if (GetMyPicturesIDList(&pictures))
        ReplaceFolder(pictures);
    ShowFolder(false);
    scheme_.value = DefaultThumbColorScheme();
}
