#include "browser/panes/DockingShells.h"

#include "browser/filelist/PaneColors.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CommandIcons.h"
#include "platform/ui/Frame.h"
#include "platform/ui/SystemLook.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QShowEvent>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

// Commands whose button runs its command and offers the menu through its arrow.
constexpr UINT kSplitButtons[] = {2042, 2088, 2093, 2095, 2138, 2264, 2333};

} // namespace

bool CanDockOnto(bool draggedIsPane, bool draggedTabbable, bool targetTabbable, bool inZone, bool onTabbedContainer)
{
    if (!inZone)
        return true;
    const bool dragged = draggedIsPane ? draggedTabbable : true;
    return onTabbedContainer ? dragged : dragged && targetTabbable;
}

QMargins PaneFrameMargins(bool floating, int tabCount)
{
    if (floating || tabCount > 1)
        return {};
    return {1, 0, 1, 1};
}

QMargins TabGroupFrameMargins(int tabCount)
{
    return tabCount > 1 ? QMargins(1, 0, 1, 1) : QMargins();
}

CLumvexDockingControlBar::CLumvexDockingControlBar(const QString& title, QWidget* parent) : QDockWidget(title, parent)
{
    setMinimumSize(kMinimumSize, kMinimumSize);
    connect(this, &QDockWidget::topLevelChanged, this, [this] { UpdateFrame(); });
    connect(this, &QDockWidget::dockLocationChanged, this, [this] { UpdateFrame(); });
}

QSize CLumvexDockingControlBar::minimumSizeHint() const
{
    return QDockWidget::minimumSizeHint().expandedTo(QSize(kMinimumSize, kMinimumSize));
}

void CLumvexDockingControlBar::showEvent(QShowEvent* event)
{
    if (!contentCreated_) {
        CreateContent();
        contentCreated_ = 1;
        UpdateFrame();
    }
    QDockWidget::showEvent(event);
}

void CLumvexDockingControlBar::UpdateFrame()
{
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    const int tabs = frame ? 1 + static_cast<int>(frame->tabifiedDockWidgets(this).size()) : 1;
    if (QWidget* content = widget())
        content->setContentsMargins(PaneFrameMargins(isFloating(), tabs));
}

CLumvexPaneExtBar::CLumvexPaneExtBar(const QString& title, QWidget* parent, CanClose canClose)
    : CLumvexDockingControlBar(title, parent), canClose_(std::move(canClose))
{
}

CLumvexPaneExtBar::~CLumvexPaneExtBar()
{
    if (hosted_) {
        hosted_->hide();
        hosted_->setParent(nullptr);
    }
}

void CLumvexPaneExtBar::AttachPaneWindow(QWidget* window)
{
    if (!window)
        return;
    hosted_ = window;
    // The dock widget's own widget slot lays the window over the whole client area on every
    // resize; the window stays the plug-in's to destroy.
    setWidget(window);
    UpdateFrame();
}

void CLumvexPaneExtBar::closeEvent(QCloseEvent* event)
{
    if (canClose_ && !canClose_(hosted_)) {
        event->ignore();
        return;
    }
    CLumvexDockingControlBar::closeEvent(event);
}

void EnforceTabbing(QMainWindow& frame)
{
    for (auto* pane : frame.findChildren<CLumvexDockingControlBar*>()) {
        if (pane->isFloating() || pane->CanBeAttached())
            continue;
        const QList<QDockWidget*> group = frame.tabifiedDockWidgets(pane);
        if (group.isEmpty())
            continue;
        // splitDockWidget would only add another tab: take the pane out and dock it anew.
        const Qt::DockWidgetArea area = frame.dockWidgetArea(group.first());
        frame.removeDockWidget(pane);
        frame.addDockWidget(area, pane);
        pane->show();
    }
    for (auto* pane : frame.findChildren<CLumvexDockingControlBar*>())
        pane->UpdateFrame();
}

ButtonStyle ParseButtonStyle(const char* commandString)
{
    ButtonStyle style;
    if (!commandString)
        return style;
    const QStringList parts = QString::fromUtf8(commandString).split('\n');
    if (parts.size() < 3)
        return style;
    style.styled = true;
    style.text = parts[1];
    const QString& flags = parts[2];
    style.showText = flags.contains('T');
    const int d = flags.indexOf('D');
    if (d >= 0) {
        int n = 0;
        for (int i = d + 1; i < flags.size() && flags[i].isDigit() && n < 10000; ++i)
            n = n * 10 + flags[i].digitValue();
        style.subMenu = n;
    }
    return style;
}

QMenu* BuildSubMenu(CommandFrame& frame, UINT menuId, int position, QWidget* parent)
{
    const MenuTable table = FindMenu(frame.Instance(), menuId);
    // Walk the top level of the flat table to the popup at that position.
    int top = 0;
    int depth = 0;
    for (std::size_t i = 0; i < table.count; ++i) {
        const MenuResource& item = table.items[i];
        if (depth == 0 && (item.flags & MF_POPUP) && top++ == position) {
            auto* menu = new QMenu(QString::fromUtf8(item.text), parent);
            frame.FillMenu(menu, table, i + 1);
            return menu;
        }
        if (item.flags & MF_POPUP)
            ++depth;
        else if ((item.flags & MF_END) && depth > 0)
            --depth;
        else if (depth == 0 && !(item.flags & MF_END))
            ++top;
    }
    return nullptr;
}

CLumvexToolBar::CLumvexToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {}

bool CLumvexToolBar::LoadToolBar(CommandFrame& frame, UINT toolBarId)
{
    const ToolBarTable table = FindToolBar(frame.Instance(), toolBarId);
    if (table.count == 0)
        return false;
    for (std::size_t i = 0; i < table.count; ++i) {
        const ToolBarResource& button = table.items[i];
        if (button.id == ID_SEPARATOR) {
            addSeparator();
            continue;
        }
        QAction* action = frame.Action(button.id);
        if (action->icon().isNull())
            action->setIcon(CommandIcon(frame.Instance(), button.id, button.icon));
        addAction(action);
    }
    return true;
}

void CLumvexToolBar::ApplyButtonStyles(CommandFrame& frame)
{
    for (QAction* action : actions()) {
        const UINT id = action->data().toUInt();
        if (action->isSeparator() || id == 0)
            continue;
        const ButtonStyle style = ParseButtonStyle(FindResourceString(frame.Instance(), id));
        auto* button = qobject_cast<QToolButton*>(widgetForAction(action));
        if (!style.styled || !button)
            continue;
        action->setText(style.text);
        if (style.showText)
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        if (style.subMenu < 0)
            continue;
        const bool editMenu = id == ID_EDIT_DROPDOWN_COMMAND;
        QMenu* menu =
            BuildSubMenu(frame, editMenu ? IDR_EDIT_MENU : IDR_TOOLBAR_MENUS, editMenu ? 3 : style.subMenu, button);
        if (!menu)
            continue;
        // The items are the frame's actions, grayed and checked by their update handlers as the
        // menu bar's are; a drop-down opens without the frame's menu bar noticing.
        QObject::connect(menu, &QMenu::aboutToShow, &frame, [&frame, menu] { frame.UpdateMenu(menu); });
        button->setMenu(menu);
        const bool split = std::find(std::begin(kSplitButtons), std::end(kSplitButtons), id) != std::end(kSplitButtons);
        button->setPopupMode(split ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
    }
}

QToolButton* CLumvexToolBar::ButtonOf(UINT id) const
{
    for (QAction* action : actions())
        if (!action->isSeparator() && action->data().toUInt() == id)
            return qobject_cast<QToolButton*>(widgetForAction(action));
    return nullptr;
}

bool CLumvexToolBar::IsCursorOverButton(UINT id) const
{
    const QToolButton* button = ButtonOf(id);
    return button && button->geometry().contains(mapFromGlobal(QCursor::pos()));
}

void CLumvexToolBar::MoveCursorToButton(UINT id) const
{
    if (const QToolButton* button = ButtonOf(id)) {
        const QRect r = button->geometry();
        QCursor::setPos(mapToGlobal(QPoint((r.left() + r.right() + 1) / 2, (r.top() + r.bottom() + 1) / 2)));
    }
}

void CLumvexToolBar::paintEvent(QPaintEvent* event)
{
    if (gradientFlag && !AreVisualStylesActive()) {
        QPainter painter(this);
        const QColor window = ToQColor(GetSysColor(COLOR_WINDOW));
        const QColor face = ToQColor(GetSysColor(COLOR_BTNFACE));
        const QColor top((window.red() * 85 + face.red() * 15) / 100, (window.green() * 85 + face.green() * 15) / 100,
                         (window.blue() * 85 + face.blue() * 15) / 100);
        QLinearGradient gradient(0, 0, gradientDirection ? width() : 0, gradientDirection ? 0 : height());
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, face);
        painter.fillRect(rect(), gradient);
    }
    QToolBar::paintEvent(event);
}

CLumvexStatusBar::CLumvexStatusBar(QWidget* parent) : QStatusBar(parent)
{
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (swallowText_ && !text.isEmpty())
            clearMessage();
    });
}

void CLumvexStatusBar::ShowSizeGrip(bool show)
{
    if (isSizeGripEnabled() == show)
        return;
    setSizeGripEnabled(show);
    update();
}

// ---- The visual style

namespace {

QColor Scaled(COLORREF colour, double factor)
{
    const QColor c = ToQColor(colour);
    return QColor(int(c.red() * factor), int(c.green() * factor), int(c.blue() * factor));
}

// Whether the dock widget holds the keyboard focus.
bool IsActivePane(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

} // namespace

CLumvexVisualStyle::CLumvexVisualStyle() : QProxyStyle() {}

// All tool bars and status bars of a frame share one gradient that starts at the frame's left.
void CLumvexVisualStyle::DrawBarBackground(QPainter* painter, const QRect& rect, const QWidget* widget) const
{
    if (!AreVisualStylesActive()) {
        // A bar with the gradient flag has painted its own gradient already.
        const auto* bar = dynamic_cast<const CLumvexToolBar*>(widget);
        if (!bar || !bar->gradientFlag)
            painter->fillRect(rect, ToQColor(GetSysColor(COLOR_BTNFACE)));
        return;
    }
    const int start = widget ? -widget->mapTo(widget->window(), QPoint(0, 0)).x() : rect.left();
    QLinearGradient gradient(start, 0, start + 700, 0);
    gradient.setColorAt(0, ToQColor(GetPaneBackgroundColor()));
    gradient.setColorAt(1, ToQColor(GetTabAreaColor()));
    painter->fillRect(rect, gradient);
}

void CLumvexVisualStyle::DrawButtonInterior(QPainter* painter, const QStyleOption* option) const
{
    const bool pressed = option->state & State_Sunken;
    const bool checked = option->state & State_On;
    const bool hot = option->state & State_MouseOver;
    double factor = pressed ? 0.9 : 1.0;
    QRect r = option->rect;
    if (!checked)
        r.adjust(1, 1, -1, -1);
    else if (hot)
        factor *= 0.9;
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, Scaled(GetHotTopColor(), factor));
    gradient.setColorAt(1, Scaled(GetHotBottomColor(), factor));
    painter->fillRect(r, gradient);
    painter->setPen(checked && !hot ? CheckedFrame() : ToQColor(GetHotLightColor()));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
}

void CLumvexVisualStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const
{
    switch (element) {
    case PE_PanelButtonTool:
        if (option->state & (State_MouseOver | State_Sunken | State_On)) {
            if (!CLumvexToolBar::InCustomizationMode())
                DrawButtonInterior(painter, option);
            return;
        }
        return;
    case PE_IndicatorToolBarSeparator: {
        painter->setPen(ToQColor(GetSeparatorColor()));
        const QRect& r = option->rect;
        if (option->state & State_Horizontal)
            painter->drawLine(r.center().x(), r.top(), r.center().x(), r.bottom() - 1);
        else
            painter->drawLine(r.left(), r.center().y(), r.right(), r.center().y());
        return;
    }
    case PE_FrameStatusBarItem: {
        const QRect& r = option->rect;
        painter->setPen(ToQColor(GetSeparatorColor()));
        painter->drawLine(r.right() - 5, r.top() + 3, r.right() - 5, r.bottom() - 3);
        return;
    }
    case PE_IndicatorDockWidgetResizeHandle:
        painter->fillRect(option->rect, ToQColor(GetTabAreaColor()));
        return;
    case PE_PanelStatusBar:
        DrawBarBackground(painter, option->rect, widget);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void CLumvexVisualStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    switch (element) {
    case CE_ToolBar:
        DrawBarBackground(painter, option->rect, widget);
        return;
    case CE_MenuItem: {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item && (item->state & State_Selected) && item->menuItemType != QStyleOptionMenuItem::Separator &&
            (item->state & State_Enabled)) {
            painter->fillRect(item->rect, MenuHighlightFill());
            painter->setPen(MenuHighlightFrame());
            painter->drawRect(item->rect.adjusted(0, 0, -1, -1));
            QStyleOptionMenuItem plain(*item);
            plain.state &= ~State_Selected;
            plain.palette.setColor(QPalette::Text, ToQColor(GetSysColor(COLOR_BTNTEXT)));
            plain.palette.setColor(QPalette::ButtonText, ToQColor(GetSysColor(COLOR_BTNTEXT)));
            // The item's text and check over the fill, without the base style's own highlight.
            painter->save();
            painter->setClipRect(item->rect.adjusted(1, 1, -1, -1));
            QProxyStyle::drawControl(element, &plain, painter, widget);
            painter->restore();
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    case CE_DockWidgetTitle: {
        const auto* title = qstyleoption_cast<const QStyleOptionDockWidget*>(option);
        if (!title) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const bool active = IsActivePane(widget);
        QLinearGradient gradient(title->rect.topLeft(), title->rect.bottomLeft());
        gradient.setColorAt(0, ToQColor(active ? GetHotTopColor() : GetSelectionTintColor()));
        gradient.setColorAt(1, ToQColor(active ? GetHotBottomColor() : GetSysColor(COLOR_HIGHLIGHT)));
        painter->fillRect(title->rect, gradient);
        painter->setPen(ToQColor(GetSysColor(active ? COLOR_BTNTEXT : COLOR_HIGHLIGHTTEXT)));
        painter->drawText(title->rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, title->title);
        return;
    }
    case CE_TabBarTabShape: {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (!tab) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QRect& r = tab->rect;
        if (tab->state & State_Selected) {
            const QRect fill(QPoint(r.left() + 2, r.top() + 2), QPoint(r.right(), r.bottom() - 1));
            QLinearGradient gradient(fill.topLeft(), fill.bottomLeft());
            gradient.setColorAt(0, ToQColor(GetHotTopColor()));
            gradient.setColorAt(1, ToQColor(GetHotBottomColor()));
            painter->fillRect(fill, gradient);
            painter->setPen(ToQColor(GetHotLightColor()));
            painter->drawPolyline(QPolygon({fill.topLeft(), fill.bottomLeft(), fill.bottomRight(), fill.topRight()}));
        } else if (tab->selectedPosition != QStyleOptionTab::NextIsSelected) {
            painter->setPen(ToQColor(GetHotLightColor()));
            painter->drawLine(r.right(), r.top() + 5, r.right(), r.bottom() - 3);
        }
        return;
    }
    case CE_Splitter:
        painter->fillRect(option->rect, ToQColor(GetTabAreaColor()));
        return;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}
