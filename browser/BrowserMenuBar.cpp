// The program's menu bar and the browser's record of its plug-in menu items.

#include "browser/BrowserMenuBar.h"

#include "browser/Browser.h"
#include "plugins/extensions/CommandExtensionTable.h"
#include "platform/ui/Frame.h"

#include <QAction>
#include <QActionEvent>
#include <QMenu>

namespace {

constexpr char kPlugInItem[] = "plugInMenuItem";

UINT CommandOf(const QAction* action)
{
    bool ok = false;
    const UINT id = action->isSeparator() || action->menu() ? 0 : action->data().toUInt(&ok);
    return ok ? id : 0;
}

// Removes the command's item from the menu or its sub-menus (by command, as the frame's menus
// are searched); false when there is none.
bool RemoveByCommand(QMenu* menu, UINT id)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (RemoveByCommand(sub, id))
                return true;
        } else if (CommandOf(action) == id) {
            menu->removeAction(action);
            return true;
        }
    }
    return false;
}

} // namespace

CLumvexMenuBar::CLumvexMenuBar(CommandFrame& frame, QWidget* parent) : QMenuBar(parent), frame_(frame)
{
}

CLumvexMenuBar::~CLumvexMenuBar() = default;

void CLumvexMenuBar::CreateMenuBar(std::unique_ptr<IPlugInMenuRecord> record, int mode,
                                   const std::array<int, 4>& positions)
{
    record_ = std::move(record);
    mode_ = mode;
    positions_ = positions;
}

void CLumvexMenuBar::setVisible(bool visible)
{
    setEnabled(visible);
    QMenuBar::setVisible(visible);
}

void CLumvexMenuBar::actionEvent(QActionEvent* event)
{
    QMenuBar::actionEvent(event);
    // A menu joins the bar before the frame connects its own completion: the bar's runs first.
    if (event->type() == QEvent::ActionAdded)
        if (QMenu* menu = event->action()->menu())
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { AdjustMenu(menu); });
}

int CLumvexMenuBar::PositionOf(const QMenu* menu) const
{
    int position = 0;
    for (QAction* action : actions()) {
        if (!action->menu())
            continue;
        if (action->menu() == menu)
            return position;
        ++position;
    }
    return -1;
}

void CLumvexMenuBar::AdjustMenu(QMenu* menu)
{
    RemoveMissingPlugInItems(menu);
    if (mode_ == kBrowserMode)
        InsertPlugInItems(menu);
}

void CLumvexMenuBar::RemoveMissingPlugInItems(QMenu* menu)
{
    const int position = PositionOf(menu);
    if (!record_ || position < 0)
        return;
    for (const KnownCommandPlugIn& row : KnownCommandPlugIns())
        if (record_->MenuPosition(row.menuSlot) == position && !record_->HasCommand(row.fileName, row.commandIndex))
            RemoveByCommand(menu, row.commandId);
}

void CLumvexMenuBar::InsertPlugInItems(QMenu* menu)
{
    const int position = PositionOf(menu);
    if (!record_ || position < 0)
        return;
    // Position 0 never receives the second key's items: the kit's record leaves it unset so.
    if (const int first = record_->MenuPosition(1); first != -1 && first == position)
        AppendItems(menu, ID_FIRST_PLUGIN_PLACEHOLDER, 1);
    if (const int second = record_->MenuPosition(2); second != 0 && second != -1 && second == position)
        AppendItems(menu, ID_SECOND_PLUGIN_PLACEHOLDER, 2);
}

void CLumvexMenuBar::AppendItems(QMenu* menu, UINT placeholder, int key)
{
    // The items of an earlier opening go first, so that every opening shows one set.
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions)
        if (action->property(kPlugInItem).toBool()) {
            menu->removeAction(action);
            if (action->parent() == menu)
                action->deleteLater();
        }
    RemoveByCommand(menu, placeholder);
    bool first = true;
    for (const auto& [id, text] : record_->Items(key)) {
        if (first) {
            menu->addSeparator()->setProperty(kPlugInItem, true);
            first = false;
        }
        QAction* action = frame_.Action(id);
        action->setText(QString::fromStdString(text));
        action->setProperty(kPlugInItem, true);
        menu->addAction(action);
    }
}

// ---- The browser's record ----

namespace {

class BrowserPlugInMenuRecord : public IPlugInMenuRecord {
public:
    explicit BrowserPlugInMenuRecord(CBrowser& browser) : browser_(browser) {}

    int MenuPosition(int key) override
    {
        return key >= 0 && key < 3 ? CBrowser::kPlugInMenuPositions[key] : -1;
    }
    bool HasCommand(const char* fileName, int commandIndex) override
    {
        for (const auto& [file, index] : browser_.CommandExtensions())
            if (index == commandIndex &&
                QString::fromStdString(file).compare(QString::fromUtf8(fileName), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    std::vector<std::pair<UINT, std::string>> Items(int key) override { return browser_.PlugInMenuItems(key); }

private:
    CBrowser& browser_;
};

} // namespace

void CBrowser::CreateMenuBar()
{
    auto* bar = new CLumvexMenuBar(*this, this);
    setMenuBar(bar);
    bar->CreateMenuBar(std::make_unique<BrowserPlugInMenuRecord>(*this), CLumvexMenuBar::kBrowserMode, {5, 3, 0, 4});
    bar->showOnList = 0;
}
