#include "printlayout/composer/ToolPalette.h"

#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/TemplateWindow.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kLargeIconsValue = "TP Large Icons";
// Marks a page whose cursor the palette set, so that only that cursor is taken back.
constexpr const char* kPlacementCursorProperty = "placementCursor";

// An arrow pointing up and left.
QIcon PointerIcon()
{
    return PaintedToolIcon([](QPainter& painter, int side) {
        const double u = side / 16.0;
        painter.setPen(QPen(QColor(0, 0, 0), u));
        painter.setBrush(Qt::white);
        painter.drawPolygon(QPolygonF({QPointF(4 * u, 1.5 * u), QPointF(4 * u, 13 * u), QPointF(7 * u, 10 * u),
                                       QPointF(9.5 * u, 14.5 * u), QPointF(11 * u, 13.5 * u), QPointF(8.5 * u, 9.5 * u),
                                       QPointF(12.5 * u, 9.5 * u)}));
    });
}

} // namespace

ToolPaletteBar::ToolPaletteBar(QWidget* parent) : QToolBar(parent), group_(new QActionGroup(this))
{
    setObjectName("ToolPalette");
    group_->setExclusive(true);
    // Labels off: a button shows its tool's icon, or its name when the tool has none.
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    std::vector<unsigned char> stored;
    bool large = true;
    if (ReadRegistryBytes(HKEY_CURRENT_USER, kDesignerKey, kLargeIconsValue, &stored) && !stored.empty()) {
        unsigned char raw[4] = {};
        std::memcpy(raw, stored.data(), std::min<std::size_t>(4, stored.size()));
        large = qFromLittleEndian<std::int32_t>(raw) != 0;
    }
    SetLargeIcons(large);
}

ToolPaletteBar::~ToolPaletteBar()
{
    unsigned char raw[4];
    qToLittleEndian<std::int32_t>(largeIcons_ ? 1 : 0, raw);
    WriteRegistryBytes(HKEY_CURRENT_USER, kDesignerKey, kLargeIconsValue, REG_DWORD, raw, sizeof raw);
}

void ToolPaletteBar::SetLargeIcons(bool large)
{
    largeIcons_ = large;
    setIconSize(large ? QSize(32, 32) : QSize(16, 16));
}

bool ToolPaletteBar::Fill(CToolManager& manager)
{
    manager_ = &manager;
    const int types = manager.GetNumToolTypes();
    if (types <= 0)
        return false;
    // Index 0 places nothing: it leaves clicks on the page to the page's own selection.
    AddButton(QString::fromStdString(ComposerString(IDS_TC_POINTER_TOOL)), PointerIcon());
    for (int type = 0; type < types; ++type) {
        QIcon icon;
        if (CTool* tool = manager.New(type)) {
            icon = tool->GetToolIcon();
            manager.Delete(tool);
        }
        AddButton(QString::fromStdString(manager.GetToolTypeName(type)), icon);
    }
    group_->actions().front()->setChecked(true);
    return true;
}

void ToolPaletteBar::AddButton(const QString& name, const QIcon& icon)
{
    QAction* action = addAction(name);
    action->setIcon(icon);
    action->setCheckable(true);
    action->setToolTip(name);
    action->setData(ID_TC_TOOL_FIRST + static_cast<int>(group_->actions().size()));
    group_->addAction(action);
    if (QWidget* button = widgetForAction(action))
        button->installEventFilter(this);
}

int ToolPaletteBar::ChosenTool() const
{
    const QList<QAction*> actions = group_->actions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->isChecked())
            return i;
    return -1;
}

int ToolPaletteBar::ChosenToolType() const
{
    const int index = ChosenTool();
    return index > 0 ? index - 1 : -1;
}

void ToolPaletteBar::SelectFirstTool()
{
    if (!sticky_ && !group_->actions().isEmpty())
        group_->actions().front()->setChecked(true);
}

QWidget* ToolPaletteBar::Button(int index) const
{
    const QList<QAction*> actions = group_->actions();
    return index >= 0 && index < actions.size() ? widgetForAction(actions[index]) : nullptr;
}

int ToolPaletteBar::TypeOf(QObject* button) const
{
    const QList<QAction*> actions = group_->actions();
    for (int i = 0; i < actions.size(); ++i)
        if (widgetForAction(actions[i]) == button)
            return i;
    return -1;
}

bool ToolPaletteBar::PlaceTool(CPage& page, QPoint point)
{
    const int type = ChosenToolType();
    const QRect drawn = page.GetPageDrawRect();
    const double sx = page.GetPixelToUnitWidthRatio(), sy = page.GetPixelToUnitHeightRatio();
    if (!manager_ || type < 0 || !drawn.contains(point) || sx <= 0 || sy <= 0)
        return false;
    CTool* tool = manager_->New(type);
    if (!tool)
        return false;
    CToolDim dim = tool->GetDim();
    dim.SetUnitType(engine::UNIT_REAL);
    dim.Move((point.x() - drawn.left()) / sx, (point.y() - drawn.top()) / sy);
    if (!tool->PlaceOnPage(&dim, &page)) {
        manager_->Delete(tool);
        return false;
    }
    tool->MoveInsidePage();
    page.SelectAll(0);
    tool->Select(0, 1);
    page.SaveUndoState();
    page.update();
    // The window's document now holds an unsaved change.
    for (QWidget* above = page.parentWidget(); above; above = above->parentWidget())
        if (auto* child = dynamic_cast<CChildFrame*>(above)) {
            child->Document().SetModifiedFlag(true);
            break;
        }
    return true;
}

bool ToolPaletteBar::PlaceChosenTool(CPage& page, QPoint point, bool ctrl)
{
    if (!PlaceTool(page, point))
        return false;
    if (ctrl)
        sticky_ = true;
    SelectFirstTool();
    return true;
}

void ToolPaletteBar::ShowPlacementCursor(CPage& page) const
{
    const int type = ChosenToolType();
    CPageManager* pages = page.GetPageManager();
    CToolManager* tools = pages ? pages->GetToolManager() : nullptr;
    CTool* tool = type >= 0 && tools ? tools->New(type) : nullptr;
    if (tool) {
        page.setCursor(tool->GetPlacementCursor());
        page.setProperty(kPlacementCursorProperty, true);
        tools->Delete(tool);
    } else if (page.property(kPlacementCursorProperty).toBool()) {
        page.unsetCursor();
        page.setProperty(kPlacementCursorProperty, false);
    }
}

void ToolPaletteBar::Drop(QPoint global, bool ctrl)
{
    CPage* page = nullptr;
    for (QWidget* under = QApplication::widgetAt(global); under && !page; under = under->parentWidget())
        page = dynamic_cast<CPage*>(under);
    if (page)
        PlaceChosenTool(*page, page->mapFromGlobal(global), ctrl);
}

bool ToolPaletteBar::eventFilter(QObject* watched, QEvent* event)
{
    const int type = TypeOf(watched);
    if (type < 0)
        return QToolBar::eventFilter(watched, event);
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse || mouse->button() != Qt::LeftButton)
        return QToolBar::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (type != ChosenTool()) {
            group_->actions()[type]->setChecked(true);
            sticky_ = false;
        }
        return true;
    case QEvent::MouseButtonDblClick:
        sticky_ = true;
        return true;
    case QEvent::MouseButtonRelease:
        Drop(mouse->globalPosition().toPoint(), (mouse->modifiers() & Qt::ControlModifier) != 0);
        return true;
    default:
        return QToolBar::eventFilter(watched, event);
    }
}
