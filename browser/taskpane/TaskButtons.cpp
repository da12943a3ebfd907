#include "browser/taskpane/TaskButtons.h"

#include "browser/filelist/PaneColors.h"
#include "browser/taskpane/StateManager.h"
#include "browser/taskpane/TaskPaneResources.h"
#include "platform/ui/CommandIcons.h"
#include "platform/ui/Frame.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemLook.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QWidget>

namespace {

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QColor SysColor(int index)
{
    return ToQColor(GetSysColor(index));
}

MenuTracker& Tracker()
{
    static MenuTracker tracker;
    return tracker;
}

// Whether a picture has any pixel that shows.
bool IsUsable(const QImage& image)
{
    if (image.isNull())
        return false;
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 0)
                return true;
    }
    return false;
}

// Copies the entries of one popup level, nested popups included, into the menu.
void FillLevel(QMenu& menu, const MenuTable& table, std::size_t& index)
{
    while (index < table.count) {
        const MenuResource& item = table.items[index++];
        if (item.flags & MF_END)
            return;
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
        } else if (item.flags & MF_POPUP) {
            QMenu* sub = menu.addMenu(QString::fromUtf8(item.text ? item.text : ""));
            FillLevel(*sub, table, index);
        } else {
            QAction* action = menu.addAction(QString::fromUtf8(item.text ? item.text : ""));
            action->setData(item.id);
            action->setEnabled(!(item.flags & MF_GRAYED));
        }
    }
}

} // namespace

SubMenuRef FindPopupMenu(HINSTANCE instance, UINT menuId, int position, std::string* title)
{
    if (title)
        title->clear();
    const MenuTable table = FindMenu(instance, menuId);
    int depth = 0;
    int topLevel = 0;
    for (std::size_t i = 0; i < table.count; ++i) {
        const MenuResource& item = table.items[i];
        if (item.flags & MF_END) {
            --depth;
            continue;
        }
        if (depth == 0) {
            if (topLevel == position) {
                if (!(item.flags & MF_POPUP))
                    return {};
                if (title)
                    *title = item.text ? item.text : "";
                return SubMenuRef{table, i + 1};
            }
            ++topLevel;
        }
        if (item.flags & MF_POPUP)
            ++depth;
    }
    return {};
}

void FillMenuFromResource(QMenu& menu, const SubMenuRef& popup)
{
    if (popup.IsEmpty())
        return;
    std::size_t index = popup.index;
    FillLevel(menu, popup.table, index);
}

std::string StripSingleAmpersands(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            out += "&&";
            ++i;
        }
    }
    return out;
}

std::string ButtonText(const char* commandString)
{
    const std::string whole = commandString ? commandString : "";
    const std::size_t first = whole.find('\n');
    std::string text = whole.substr(0, first);
    if (first != std::string::npos) {
        const std::size_t second = whole.find('\n', first + 1);
        std::string tip = whole.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        if (!tip.empty())
            text = tip;
    }
    return StripSingleAmpersands(text);
}

// ---- Icons and menus ------------------------------------------------------------------------

CIconRenderer::CIconRenderer(HINSTANCE instance) : instance_(instance) {}

QImage CIconRenderer::Load(UINT iconId, int size) const
{
    if (iconId != 0) {
        QImage own = LoadIconImage(instance_, iconId & 0xFFFF, size, size);
        if (IsUsable(own))
            return own;
        // The commands' one table of pictures, the bars' and menus' too.
        if (CommandIconName(instance_, iconId & 0xFFFF)) {
            const QImage shipped = CommandIcon(instance_, iconId & 0xFFFF).pixmap(size, size).toImage();
            if (IsUsable(shipped))
                return shipped;
        }
    }
    return LoadIconImage(instance_, IDI_TASK_FALLBACK, size, size);
}

void CIconRenderer::Draw(QPainter& painter, const QPoint& at, const QImage& image, bool disabled, bool hot) const
{
    if (image.isNull())
        return;
    painter.save();
    if (disabled) {
        QImage grey = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < grey.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x) {
                const int g = qGray(row[x]);
                row[x] = qRgba(g, g, g, qAlpha(row[x]) / 2);
            }
        }
        painter.drawImage(at, grey);
    } else {
        painter.setOpacity(hot ? 1.0 : 0.92);
        painter.drawImage(at, image);
    }
    painter.restore();
}

void SetMenuTracker(MenuTracker tracker)
{
    Tracker() = std::move(tracker);
}

UINT TrackMenu(QMenu& menu, const QPoint& screenPoint)
{
    if (Tracker())
        return Tracker()(menu, screenPoint);
    QAction* chosen = menu.exec(screenPoint);
    // An item the frame put into the menu ran its command as it was chosen.
    return chosen && qobject_cast<QMenu*>(chosen->parent()) ? chosen->data().toUInt() : 0;
}

// ---- CDDBarButton ---------------------------------------------------------------------------

CDDBarButton::CDDBarButton(UINT commandId, int category)
    : commandId_(commandId), iconId_(commandId), category_(category)
{
    if (commandId != 0)
        text_ = ButtonText(FindResourceString(TaskPaneResources(), commandId));
}

int CDDBarButton::GetWidth() const
{
    return textWidth_ + 26;
}

bool CDDBarButton::InRect(const QPoint& point) const
{
    return point.x() >= rect_.left && point.x() < rect_.right && point.y() >= rect_.top && point.y() < rect_.bottom;
}

int CDDBarButton::HitTest(const QPoint& point) const
{
    return InRect(point) ? kHitButton : kHitNone;
}

void CDDBarButton::DrawHotBackground(QPainter& painter, RECT rect, bool pressed) const
{
    QColor top = ToQColor(GetHotTopColor());
    QColor bottom = ToQColor(GetHotBottomColor());
    if (pressed) {
        rect.left += 1;
        rect.top += 1;
        rect.right += 1;
        rect.bottom += 1;
        std::swap(top, bottom);
    }
    const QRect area = ToQRect(rect);
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(area, gradient);
    painter.save();
    painter.setPen(SysColor(COLOR_HOTLIGHT));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.restore();
}

void CDDBarButton::Draw(QPainter& painter, const RECT& rect, bool pressed, const CIconRenderer& icons, bool storeRect)
{
    if (storeRect)
        rect_ = rect;
    if (hot_ && !disabled_)
        DrawHotBackground(painter, rect, pressed);
    const QImage icon = icons.Load(GetIconId(), 16);
    icons.Draw(painter, QPoint(rect.left + 2, (rect.top + rect.bottom) / 2 - 8), icon, disabled_ != 0, hot_ != 0);
    QRect textArea = ToQRect(rect);
    textArea.setLeft(rect.left + 21);
    painter.save();
    painter.setPen(SysColor(disabled_ ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(text_));
    painter.restore();
}

void CDDBarButton::OnClick(CommandFrame* target, QWidget*, int, int)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!disabled_ && target)
        target->RouteCommand(commandId_);
    QApplication::restoreOverrideCursor();
}

// ---- CDDBarMenuButton -----------------------------------------------------------------------

CDDBarMenuButton::CDDBarMenuButton(UINT commandId, int category, SubMenuRef subMenu)
    : CDDBarButton(commandId, category), subMenu_(subMenu)
{
}

CDDBarMenuButton::CDDBarMenuButton(const std::string& text, int category, SubMenuRef subMenu, UINT number)
    : CDDBarButton(0, category), subMenu_(subMenu)
{
    iconId_ = number;
    text_ = StripSingleAmpersands(text);
}

int CDDBarMenuButton::GetWidth() const
{
    return CDDBarButton::GetWidth() + 8;
}

void CDDBarMenuButton::DrawArrow(QPainter& painter, int x, int y) const
{
    painter.save();
    painter.setPen(SysColor(disabled_ ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    for (int row = 0; row < 3; ++row)
        painter.drawLine(x + row, y + row, x + 4 - row, y + row);
    painter.restore();
}

void CDDBarMenuButton::Draw(QPainter& painter, const RECT& rect, bool pressed, const CIconRenderer& icons,
                            bool storeRect)
{
    CDDBarButton::Draw(painter, rect, pressed, icons, storeRect);
    const bool active = !disabled_ && hot_;
    const int shift = active && pressed ? 1 : 0;
    DrawArrow(painter, rect.right - 8 + shift, (rect.top + rect.bottom) / 2 - 1 + shift);
    if (IsSplit() && active && !pressed) {
        painter.save();
        painter.setPen(SysColor(COLOR_HOTLIGHT));
        painter.drawLine(rect.right - 11, rect.top, rect.right - 11, rect.bottom - 1);
        painter.restore();
    }
}

int CDDBarMenuButton::HitTest(const QPoint& point) const
{
    if (!InRect(point))
        return kHitNone;
    return point.x() >= rect_.right - 8 ? kHitArrow : kHitButton;
}

void CDDBarMenuButton::OpenSubMenu(CommandFrame* target, QWidget* list)
{
    const QPoint corner = list ? list->mapToGlobal(QPoint(rect_.left, rect_.bottom)) : QPoint(rect_.left, rect_.bottom);
    if (list && QWidget::mouseGrabber() == list)
        list->releaseMouse();
    QMenu menu(list);
    FillMenuFromResource(menu, subMenu_);
    // The frame completes the menu's placeholders (categories, sharing, editors) as it completes
    // its own menus, here and in each sub-menu as it opens.
    if (target) {
        target->UpdateMenu(&menu);
        for (QAction* action : menu.actions())
            if (QMenu* sub = action->menu())
                QObject::connect(sub, &QMenu::aboutToShow, target, [target, sub] { target->UpdateMenu(sub); });
    }
    const UINT chosen = TrackMenu(menu, corner);
    if (chosen != 0 && target)
        target->RouteCommand(chosen);
}

void CDDBarMenuButton::OnClick(CommandFrame* target, QWidget* list, int x, int y)
{
    if (disabled_)
        return;
    const int part = HitTest(QPoint(x, y));
    if (part != kHitArrow && IsSplit()) {
        if (part == kHitButton)
            CDDBarButton::OnClick(target, list, x, y);
        return;
    }
    OpenSubMenu(target, list);
}

// ---- CDDBarCustomizeButton ------------------------------------------------------------------

CDDBarCustomizeButton::CDDBarCustomizeButton(QWidget* owner) : CDDBarButton(0, 0), owner_(owner) {}

void CDDBarCustomizeButton::DrawOverflow(QPainter& painter, const RECT& rect, bool pressed, const CIconRenderer&)
{
    rect_ = rect;
    if (hot_ && !disabled_)
        DrawHotBackground(painter, rect, pressed);
    else
        painter.fillRect(ToQRect(rect), ToQColor(GetTabAreaColor()));
    painter.save();
    painter.setPen(Qt::black);
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2;
    for (int row = 0; row < 3; ++row)
        painter.drawLine(cx - 2 + row, cy + row, cx + 2 - row, cy + row);
    painter.restore();
}

QMenu* CDDBarCustomizeButton::BuildOverflowMenu(CommandFrame* target) const
{
    auto* menu = new QMenu(owner_);
    for (CLumvexCommand* command : overflow_) {
        CDDBarButton* button = command->button;
        const QString text = QString::fromStdString(button->GetText());
        if (const SubMenuRef* sub = button->GetSubMenu()) {
            // A menu button is offered by its submenu only: its own command stays out.
            QMenu* subMenu = menu->addMenu(text);
            FillMenuFromResource(*subMenu, *sub);
        } else {
            QAction* action = menu->addAction(text);
            action->setData(button->GetCommandId());
        }
    }
    if (target)
        QObject::connect(menu, &QMenu::triggered, target, [target](QAction* action) {
            if (const UINT id = action->data().toUInt())
                target->RouteCommand(id);
        });
    return menu;
}

void CDDBarCustomizeButton::OnClick(CommandFrame* target, QWidget* list, int x, int y)
{
    QMenu* menu = BuildOverflowMenu(target);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint at = list ? list->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    // The menu does not wait for a choice: its commands go to the frame when chosen.
    menu->popup(at);
}

// ---- Navigation bar buttons -----------------------------------------------------------------

CNavBarButton::CNavBarButton(UINT commandId) : CDDBarButton(commandId, 0) {}

int CNavBarButton::GetWidth() const
{
    return std::max(textWidth_ + 8, 32);
}

void DrawNavigationFace(const CDDBarButton& button, QPainter& painter, const RECT& rect, const CIconRenderer& icons)
{
    const QImage icon = icons.Load(button.GetIconId(), 24);
    icons.Draw(painter, QPoint((rect.left + rect.right) / 2 - 12, (rect.top + rect.bottom - button.GetTextHeight()) / 2 - 12),
               icon, button.IsDisabled(), button.IsHot());
    QRect textArea = ToQRect(rect);
    textArea.setTop(rect.top + 28);
    painter.save();
    painter.setPen(SysColor(button.IsDisabled() ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(button.GetText()));
    painter.restore();
}

void CNavBarButton::Draw(QPainter& painter, const RECT& rect, bool pressed, const CIconRenderer& icons, bool storeRect)
{
    if (storeRect)
        rect_ = rect;
    if (hot_ && !disabled_)
        DrawHotBackground(painter, rect, pressed);
    DrawNavigationFace(*this, painter, rect, icons);
}

CNavBarMenuButton::CNavBarMenuButton(UINT id, SubMenuRef subMenu) : CDDBarMenuButton(id, 0, subMenu)
{
    commandId_ = 0;
}

int CNavBarMenuButton::GetWidth() const
{
    return std::max(textWidth_ + 16, 40);
}

void CNavBarMenuButton::Draw(QPainter& painter, const RECT& rect, bool pressed, const CIconRenderer& icons,
                             bool storeRect)
{
    if (storeRect)
        rect_ = rect;
    if (hot_ && !disabled_)
        DrawHotBackground(painter, rect, pressed);
    DrawNavigationFace(*this, painter, rect, icons);
    const int shift = !disabled_ && hot_ && pressed ? 1 : 0;
    DrawArrow(painter, rect.right - 8 + shift, (rect.top + rect.bottom) / 2 + shift);
}

CNavBarSeperator::CNavBarSeperator() : CNavBarButton(0) {}

void CNavBarSeperator::Draw(QPainter& painter, const RECT& rect, bool, const CIconRenderer&, bool storeRect)
{
    if (storeRect)
        rect_ = rect;
    painter.save();
    painter.setPen(SysColor(COLOR_GRAYTEXT));
    painter.drawLine(rect.left, rect.top, rect.left, rect.bottom - 1);
    painter.restore();
}
