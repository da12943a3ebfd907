// The browser frame's pane-extension plug-ins and its plug-in menus: the program's pane
// plug-ins get one bar each when the window is made, a pane's command starts the plug-in's
// window in its bar, and the menus list the plug-in commands and panes of each menu key and
// one help sub-menu per plug-in family.

#include "browser/Browser.h"

#include "browser/BrowserHost.h"
#include "browser/BrowserPaneKeys.h"
#include "browser/panes/DockingShells.h"
#include "plugins/extensions/PaneExtensions.h"
#include "plugins/host/PlugIn.h"
#include "plugins/host/PlugInManager.h"
#include "platform/resources/Resources.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStyle>

#include <memory>

namespace {

// The help sub-menus: the family's title string and the placeholder that the menu code fills
// with the family's plug-ins, in the order they stand in the menu.
struct HelpFamily {
    PlugInManager::FamilyIndex family;
    UINT title;
    UINT placeholder;
};
constexpr HelpFamily kHelpFamilies[] = {
    {PlugInManager::kDecoder, 620, 2676}, {PlugInManager::kEncoder, 709, 2677},
    {PlugInManager::kPane, 710, 2675},    {PlugInManager::kCommand, 711, 2673},
    {PlugInManager::kCamera, 712, 2674},  {PlugInManager::kArchive, 713, 2678},
};

const StringResource kPlugInMenuStrings[] = {
    {620, "圖像解碼器"}, {709, "圖像編碼器"}, {710, "新增窗格"}, {711, "新增指令"}, {712, "相機"}, {713, "壓縮檔"},
};

const char* PlugInMenuString(UINT id)
{
    static HINSTANCE module = RegisterStringTable("browser_plugin_menus", kPlugInMenuStrings);
    const char* text = FindResourceString(module, id);
    return text ? text : "";
}

PlugInManager* ProgramPlugIns()
{
    IBrowserHost* host = BrowserHost();
    return host ? host->GetSlideShowPlugIns() : nullptr;
}

constexpr QSize kPaneBarSize(120, 350);

} // namespace

void CBrowser::BuildPaneExtensionBars()
{
    PlugInManager* manager = ProgramPlugIns();
    if (!manager || paneTable_)
        return;
    paneTable_ = std::make_unique<CPaneExtensions>(*manager);
    paneTable_->Build(this);
    for (int i = 0; i < paneTable_->GetCount(); ++i) {
        CPaneInfo* entry = paneTable_->GetAt(i);
        const UINT id = entry->commandId;
        const std::string fileName = entry->plugIn->GetFileName();
        const std::string name = paneTable_->GetMenuText(*entry);
        // The bar asks the frame, which answers for the photo-goods pane itself.
        auto self = std::make_shared<QPointer<CLumvexPaneExtBar>>();
        auto* bar = new CLumvexPaneExtBar(QString::fromStdString(name), this,
                                          [this, self](QWidget*) { return ClosePaneExtension(self->data()); });
        *self = bar;
        // The saved layout finds a pane by its plug-in and pane, whatever number it got.
        bar->setObjectName(QStringLiteral("PaneExtension:%1:%2").arg(QString::fromStdString(fileName)).arg(entry->paneIndex));
        bar->resize(kPaneBarSize);
        bar->setAllowedAreas(Qt::AllDockWidgetAreas);
        addDockWidget(Qt::BottomDockWidgetArea, bar);
        bar->hide();
        ApplyPaneExtensionImage(*bar, *entry);
        PaneExtension extension;
        extension.commandId = id;
        extension.fileName = fileName;
        extension.paneName = name;
        extension.window = bar;
        // Closing the bar closes the plug-in's pane, when one is open and it agrees.
        extension.close = [this, bar] {
            QWidget* hosted = bar->HostedWindow();
            return !hosted || !paneTable_ || paneTable_->ClosePaneOfWindow(hosted) != 0;
        };
        paneExtensions_.push_back(std::move(extension));
    }
    if (paneTable_->GetCount() > 0)
        new CPaneKeyRelay(this, [this] { return paneTable_.get(); });
}

// The pane's command shows the plug-in's image in the menus and tool bars, and its bar too; a
// theme without the image leaves a standard one rather than none.
void CBrowser::ApplyPaneExtensionImage(CLumvexPaneExtBar& bar, const CPaneInfo& entry)
{
    QIcon icon = paneTable_->GetIcon(entry, false);
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    Action(entry.commandId)->setIcon(icon);
    bar.setWindowIcon(icon);
}

bool CBrowser::StartPaneExtension(CLumvexPaneExtBar& bar, UINT commandId)
{
    if (!paneTable_ || !paneTable_->StartById(&bar, commandId))
        return false;
    bar.AttachPaneWindow(paneTable_->GetWindowById(commandId));
    return bar.HostedWindow() != nullptr;
}

std::vector<std::pair<UINT, std::string>> CBrowser::PlugInMenuItems(int key)
{
    std::vector<std::pair<UINT, std::string>> items;
    if (commandTable_)
        items = commandTable_->MenuItems(key);
    if (paneTable_)
        for (int i = 0; i < paneTable_->GetCount(); ++i)
            if (CPaneInfo* entry = paneTable_->GetAt(i); entry->placement == key)
                items.emplace_back(entry->commandId, paneTable_->GetMenuText(*entry));
    return items;
}

void CBrowser::InsertPlugInHelpMenus(QMenu& menu, QAction* before)
{
    PlugInManager* manager = ProgramPlugIns();
    if (!manager)
        return;
    for (const HelpFamily& family : kHelpFamilies) {
        Table<PlugIn> plugIns;
        manager->GetFamilySnapshot(family.family, plugIns);
        if (plugIns.GetCount() == 0)
            continue;
        auto* sub = new QMenu(QString::fromUtf8(PlugInMenuString(family.title)), &menu);
        // The family's items are made as the sub-menu opens, from its one placeholder.
        QAction* placeholder = Action(family.placeholder);
        placeholder->setText(QStringLiteral(" "));
        sub->addAction(placeholder);
        QObject::connect(sub, &QMenu::aboutToShow, this, [this, sub] { UpdateMenu(sub); });
        menu.insertMenu(before, sub);
    }
}
