// The viewer's menus that are filled as they open (the effects and the external editors), the
// picture and selection context menus, the tool bar's own menu and the help menu's web links.

#include "app/Frames.h"

#include "app/LumvexApp.h"
#include "app/OnlineServices.h"
#include "app/ViewerResources.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserResources.h"
#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "core/ShellContextMenu.h"
#include "platform/files/Paths.h"
#include "platform/shell/Help.h"
#include "platform/shell/Shell.h"
#include "platform/ui/ToolBarCustomize.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QToolBar>

#include <strings.h>

namespace {

enum : UINT {
    kEffectsPlaceholder = 2539,
    kEditorsPlaceholder = 2215,
    kCategoryMenuPlaceholder = 2529,
    ID_VIEWER_PRINT = 2259,
    ID_VIEWER_WALLPAPER_CENTRE = 2265,
    ID_VIEWER_WALLPAPER_TILE = 2266,
    ID_VIEWER_SUPPORT = 2294,
    ID_VIEWER_CONTACT = 2416,
    IDS_SUPPORT_ADDRESS = 599,
};

// The online-services pages of the help menu: command and page code.
struct ServicePage {
    UINT id;
    int code;
};
constexpr ServicePage kServicePages[] = {{2295, 0}, {2408, 3}, {2410, 10}, {2875, 15}};
constexpr int kServicePageKind = 2;
constexpr int kContactInfoContext = 300;
constexpr int kCustomizeHelpContext = 29;
constexpr char kSupportPageValue[] = "SupportPage";
constexpr char kContactInfoFile[] = "ContactInfo.chm";

// Items of their own for the entries of a sub-menu table (a context menu names a command in
// its own words; the frame's one action per command keeps the menu bar's), each running its
// command through the frame and carrying the command's id.
void FillFromTable(Viewer& frame, QMenu* menu, UINT menuId, std::size_t subMenu)
{
    const MenuTable table = FindMenu(ViewerResources(), menuId);
    std::size_t index = 0;
    std::size_t seen = 0;
    for (; index < table.count; ++index)
        if ((table.items[index].flags & MF_POPUP) && seen++ == subMenu)
            break;
    for (++index; index < table.count; ++index) {
        const MenuResource& item = table.items[index];
        if (item.flags & (MF_END | MF_POPUP))
            return;
        if (item.flags & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
        const UINT id = item.id;
        QObject::connect(action, &QAction::triggered, &frame, [&frame, id] { frame.RouteCommand(id); });
    }
}

// The update handlers of the commands decide each item's state.
void UpdateItems(Viewer& frame, QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        bool known = false;
        const UINT id = action->data().toUInt(&known);
        if (!known || action->isSeparator() || action->menu())
            continue;
        CmdUI ui(id);
        frame.RouteUpdate(ui);
        action->setEnabled(ui.IsEnabled());
        if (ui.Check()) {
            action->setCheckable(true);
            action->setChecked(*ui.Check() != 0);
        }
    }
}

} // namespace

static bool IsWebAddress(const std::string& address)
{
    return strncasecmp(address.c_str(), "http://", 7) == 0 || strncasecmp(address.c_str(), "https://", 8) == 0;
}

QMenu* Viewer::GetContextMenu() const
{
    return contextMenu_.data();
}

QDialog* Viewer::GetCustomizeDialog() const
{
    return customizeDialog_.data();
}

void Viewer::InitMenuCommands()
{
    Commands().On(ID_VIEWER_SUPPORT, [] { OpenWebAddress(ReadSupportPage()); });
    for (const ServicePage& page : kServicePages)
        Commands().On(page.id, [this, page] { OpenOnlineServicePage(kServicePageKind, page.code); });
    Commands().On(ID_VIEWER_CONTACT, [] {
        shell::OpenHelpPage(HelpFolderOf(kContactInfoFile), kContactInfoContext);
    });
    Commands().On(ID_VIEWER_CUSTOMIZE, [this] { CustomizeToolBar(); });
}

// The menus whose items are made when they open.
void Viewer::ConnectFilledMenus()
{
    const auto connectPlaceholder = [this](UINT id, void (Viewer::*fill)(QMenu*)) {
        QAction* placeholder = FindAction(id);
        if (!placeholder)
            return;
        for (QObject* object : placeholder->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(object); menu && menu != contextMenu_)
                connect(menu, &QMenu::aboutToShow, this, [this, menu, fill] {
                    (this->*fill)(menu);
                    UpdateItems(*this, menu);
                });
    };
    connectPlaceholder(kEffectsPlaceholder, &Viewer::FillEffectsMenu);
    connectPlaceholder(kEditorsPlaceholder, &Viewer::FillEditorsMenu);
    connectPlaceholder(kCategoryMenuPlaceholder, &Viewer::FillCategoryMenu);
    if (mainToolBar_) {
        mainToolBar_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(mainToolBar_, &QToolBar::customContextMenuRequested, this,
                [this](const QPoint& at) { ShowToolBarMenu(mainToolBar_->mapToGlobal(at)); });
    }
}

// The long list of effects only with the maker's photo editor installed.
void Viewer::FillEffectsMenu(QMenu* menu)
{
    menu->clear();
    FillFromTable(*this, menu, photoEditorInstalled_ ? IDR_VIEWER_EFFECTS_LONG : IDR_VIEWER_EFFECTS_SHORT, 0);
}

// One item per external editor at the top, then the editors' configuration.
void Viewer::FillEditorsMenu(QMenu* menu)
{
    menu->clear();
    for (std::int32_t i = 0; i < photoEditors_.GetCount(); ++i) {
        QAction* action = menu->addAction(QString::fromStdString(photoEditors_[i]->name));
        const UINT id = kFirstEditorCommand + static_cast<UINT>(i);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    }
    FillFromTable(*this, menu, IDR_VIEWER_EDITORS_MENU, 0);
}

QMenu* Viewer::ShowPopup(UINT menuId, std::size_t subMenu, const QPoint& at, bool dropDisabled)
{
    delete contextMenu_.data();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FillFromTable(*this, menu, menuId, subMenu);
    if (menuId == IDR_VIEWER_PICTURE_MENU && !(pictures_ && pictures_->GetCurrentImage()))
        for (QAction* action : menu->actions())
            if (const UINT id = action->data().toUInt();
                id == ID_VIEWER_WALLPAPER_TILE || id == ID_VIEWER_WALLPAPER_CENTRE || id == ID_VIEWER_PRINT)
                menu->removeAction(action);
    UpdateItems(*this, menu);
    if (dropDisabled) {
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && !action->menu() && !action->isEnabled())
                menu->removeAction(action);
        // No separator at either end or twice in a row.
        QAction* previous = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() && (!previous || previous->isSeparator()))
                menu->removeAction(action);
            else
                previous = action;
        }
        if (previous && previous->isSeparator())
            menu->removeAction(previous);
    }
    contextMenu_ = menu;
    menu->popup(at);
    return menu;
}

void Viewer::OnContextMenu(QPoint at)
{
    if (at == QPoint(-1, -1))
        at = QCursor::pos();
    if (IsEditMode() || !pictures_)
        return;
    const Qt::KeyboardModifiers keys = HeldModifiers();
    if ((keys & (Qt::ShiftModifier | Qt::ControlModifier)) && !pictures_->GetCurrentPath().empty()) {
        if (!ShowShellContextMenu(pictures_->GetImageWindow(), {pictures_->GetCurrentPath()}, at.x(), at.y()))
            QApplication::beep();
        return;
    }
    VImageView* view = pictures_->GetImageView();
    const QPoint client = pictures_->GetImageWindow()->mapFromGlobal(at);
    if (view->HasSelection() && view->IsPointInSelection(client.x(), client.y())) {
        ShowPopup(IDR_VIEWER_SELECTION_MENU, 0, at, false);
        return;
    }
    ShowPopup(IDR_VIEWER_PICTURE_MENU, 0, at, true);
}

// The menu key (or Shift+F10 where the desktop maps it) opens the picture menu at the cursor.
void Viewer::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        OnContextMenu(QPoint(-1, -1));
        event->accept();
        return;
    }
    CLumvexFrame::contextMenuEvent(event);
}

void Viewer::ShowToolBarMenu(const QPoint& at)
{
    if (mainToolBar_ && mainToolBar_->isVisible() && frameGeometry().contains(at))
        ShowPopup(IDR_VIEWER_TOOLBAR_MENU, 1, at, false);
}

// The customisation of the main tool bar: the menu bar goes while it runs.
void Viewer::CustomizeToolBar()
{
    if (!mainToolBar_)
        return;
    QWidget* bar = menuWidget();
    menuBarHiddenForCustomize_ = bar && bar->isVisible();
    if (menuBarHiddenForCustomize_)
        bar->hide();
    // Every command of the menus and tool bars may go on the main tool bar.
    QList<QAction*> available;
    for (QAction* action : findChildren<QAction*>())
        if (action->data().isValid() && !action->text().isEmpty() && !available.contains(action))
            available.push_back(action);
    QDialog* dialog = MakeToolBarCustomizeDialog(this, mainToolBar_, available,
                                                 [] { OpenProgramHelp(kCustomizeHelpContext); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    customizeDialog_ = dialog;
    // The end of the customisation brings the menu bar back.
    connect(dialog, &QDialog::finished, this, [this] {
        if (menuBarHiddenForCustomize_)
            if (QWidget* menu = menuWidget())
                menu->show();
        menuBarHiddenForCustomize_ = false;
    });
    dialog->show();
}

// The settings may name another page; without one the program's own address stands, as in the
// browser's Help menu.
std::string Viewer::ReadSupportPage()
{
    RegKey key;
    key.OpenReadKey(HKEY_CURRENT_USER, kOptionsKeyPath);
    key.OpenFallbackReadKey(HKEY_LOCAL_MACHINE, kOptionsKeyPath);
    std::unique_ptr<char[]> page(key.ReadString(kSupportPageValue, nullptr));
    key.Close();
    if (page)
        return page.get();
    RegisterExternalResources();
    return BrowserString(IDS_SUPPORT_ADDRESS);
}

// Only web pages open in the desktop's browser: an address of another kind (a file, a program)
// that reached the settings or a service's answer is refused.
bool Viewer::OpenWebAddress(const std::string& address)
{
    if (!IsWebAddress(address))
        return false;
    return shell::ShellOpen(address) == ERROR_SUCCESS;
}

void Viewer::OpenOnlineServicePage(int kind, int code)
{
    CLumvexApp* app = TheApp();
    CLumvexVeltora* client = app ? app->GetVeltoraClient(true) : nullptr;
    if (!client)
        return;
    std::string address;
    int result = 0;
    ServiceRequest request;
    request.owner = Handle();
    request.kind = kind;
    request.reason = code;
    request.result = &result;
    request.text = &address;
    if (client->RunServiceRequest(request) && !address.empty())
        client->ShowPopupBrowser2(address.c_str(), Handle(), 1, nullptr, nullptr);
}
