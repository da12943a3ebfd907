// The tool-bar context menu of the editor window: labels, icon size, hiding and customising the
// bar the user right-clicked last.

#include "photoeditor/frame/EditorFrame.h"

#include "browser/panes/DockingShells.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/SmallControls.h"

#include <QVariant>

namespace {

constexpr char kLabelModeProperty[] = "labelMode";
constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 32;

// The bar's label modes: 0 none, 1 all to the right, 2 below, 3 to the right of the buttons
// whose commands ask for it.
struct LabelCommand {
    UINT command;
    int mode;
    bool needsHorizontalDock;
    bool checkedOnlyDocked;
};

constexpr LabelCommand kLabelCommands[] = {
    {ID_PE_TOOLBAR_NO_LABELS, 0, false, false},
    {ID_PE_TOOLBAR_LABELS_RIGHT, 1, true, false},
    {ID_PE_TOOLBAR_LABELS_BELOW, 2, true, true},
    {ID_PE_TOOLBAR_SELECTED_LABELS_RIGHT, 3, true, true},
};

} // namespace

int ToolBarLabelMode(const QToolBar* bar)
{
    return bar ? bar->property(kLabelModeProperty).toInt() : 0;
}

void CQORPhotoEditorFrame::SetToolBarLabelMode(QToolBar* bar, int mode)
{
    auto* ours = dynamic_cast<CLumvexToolBar*>(bar);
    if (!ours)
        return;
    ours->setProperty(kLabelModeProperty, mode);
    ours->setToolButtonStyle(mode == 1   ? Qt::ToolButtonTextBesideIcon
                             : mode == 2 ? Qt::ToolButtonTextUnderIcon
                                         : Qt::ToolButtonIconOnly);
    // The buttons whose commands ask for a label beside the icon keep it.
    if (mode == 3)
        ours->ApplyButtonStyles(*this);
}

void CQORPhotoEditorFrame::MapToolBarMenuCommands()
{
    CommandMap& map = Commands();
    auto clicked = [this]() { return dynamic_cast<CLumvexToolBar*>(rightClickedBar_.data()); };
    for (const LabelCommand& label : kLabelCommands) {
        map.On(label.command, [this, clicked, label] { SetToolBarLabelMode(clicked(), label.mode); });
        map.OnUpdate(label.command, [clicked, label](CmdUI& ui) {
            CLumvexToolBar* bar = clicked();
            const bool docked = IsDockedHorizontally(bar);
            ui.Enable(bar && (!label.needsHorizontalDock || docked));
            ui.SetCheck(bar && ToolBarLabelMode(bar) == label.mode && (!label.checkedOnlyDocked || docked));
        });
    }
    map.On(ID_PE_TOOLBAR_LARGE_ICONS, [this, clicked] {
        CLumvexToolBar* bar = clicked();
        if (!bar)
            return;
        const bool large = bar->iconSize().width() < kLargeIcon;
        bar->setIconSize(QSize(large ? kLargeIcon : kSmallIcon, large ? kLargeIcon : kSmallIcon));
        if (bar == mainToolBar_)
            options_.MainToolBarSize = large ? 1 : 0;
        else if (bar == drawToolBar_)
            options_.DrawToolBarSize = large ? 1 : 0;
    });
    map.OnUpdate(ID_PE_TOOLBAR_LARGE_ICONS, [clicked](CmdUI& ui) {
        CLumvexToolBar* bar = clicked();
        ui.Enable(bar != nullptr);
        ui.SetCheck(bar && bar->iconSize().width() >= kLargeIcon);
    });
    map.On(ID_PE_TOOLBAR_HIDE, [clicked] {
        if (CLumvexToolBar* bar = clicked())
            bar->hide();
    });
    map.On(ID_PE_TOOLBAR_CUSTOMIZE, [this] { CustomizeToolBar(); });
    map.OnUpdate(ID_PE_TOOLBAR_CUSTOMIZE, [clicked](CmdUI& ui) { ui.Enable(IsDockedHorizontally(clicked())); });
}
