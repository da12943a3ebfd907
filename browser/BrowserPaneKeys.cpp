#include "browser/BrowserPaneKeys.h"

#include "platform/ui/Accelerators.h"
#include "plugins/extensions/PaneExtensions.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMainWindow>

namespace {

constexpr uint32_t kKeyDown = 0x100;
constexpr uint32_t kKeyUp = 0x101;
constexpr uint32_t kChar = 0x102;
constexpr uint32_t kSysKeyDown = 0x104;
constexpr uint32_t kSysKeyUp = 0x105;

} // namespace

std::vector<LvxMessage> PaneKeyMessages(const QKeyEvent& event)
{
    std::vector<LvxMessage> messages;
    const bool alt = event.modifiers() & Qt::AltModifier;
    const intptr_t repeat = event.count() > 0 ? event.count() : 1;
    const WORD key = VirtualKeyOf(event);
    if (event.type() == QEvent::KeyRelease) {
        if (key)
            messages.push_back({alt ? kSysKeyUp : kKeyUp, key, repeat});
        return messages;
    }
    if (key)
        messages.push_back({alt ? kSysKeyDown : kKeyDown, key, repeat});
    const QString text = event.text();
    if (!alt && !text.isEmpty() && text.at(0).isPrint())
        messages.push_back({kChar, text.at(0).unicode(), repeat});
    return messages;
}

CPaneKeyRelay::CPaneKeyRelay(QMainWindow* frame, std::function<CPaneExtensions*()> panes)
    : QObject(frame), frame_(frame), panes_(std::move(panes))
{
    qApp->installEventFilter(this);
}

bool CPaneKeyRelay::IsAimedAtFrame(QObject* watched) const
{
    if (!watched->isWidgetType())
        return false;
    // A key goes to the focus window (or to the window itself when nothing has the focus); a
    // key its receiver leaves travels on to the parents, which are not asked again.
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (focus ? widget != focus : !widget->isWindow())
        return false;
    QWidget* top = widget->window();
    return top == frame_ || (qobject_cast<QDockWidget*>(top) && top->parentWidget() == frame_);
}

bool CPaneKeyRelay::Offer(const QKeyEvent& event)
{
    CPaneExtensions* panes = panes_ ? panes_() : nullptr;
    if (!panes)
        return false;
    for (const LvxMessage& message : PaneKeyMessages(event))
        if (panes->PreTranslateMessage(message) == 1)
            return true;
    return false;
}

bool CPaneKeyRelay::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!IsAimedAtFrame(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyRelease)
        return Offer(*key);
    if (type == QEvent::ShortcutOverride) {
        // The shortcuts are looked up before the press is delivered: the panes come first.
        pending_ = {key->key(), key->modifiers(), Offer(*key)};
        hasPending_ = true;
        if (!pending_.taken)
            return false;
        // Taken: no shortcut runs, and the press that follows is swallowed below.
        key->accept();
        return true;
    }
    const bool asked = hasPending_ && pending_.key == key->key() && pending_.modifiers == key->modifiers();
    hasPending_ = false;
    return asked ? pending_.taken : Offer(*key);
}
