#include "platform/ui/Window.h"

#include "platform/base/Text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// Qt's queue of posted events is locked by code that ThreadSanitizer does not watch (Qt is not
// built with it), so what a thread wrote before posting an event is marked as published with
// the event, and the thread that takes the event marks it received before touching it.
#if defined(__SANITIZE_THREAD__)
void Publish(QEvent* event)
{
    __tsan_release(event);
}
void Receive(const QEvent* event)
{
    __tsan_acquire(const_cast<QEvent*>(event));
}
#else
void Publish(QEvent*) {}
void Receive(const QEvent*) {}
#endif

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kSentWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// USER_TIMER_MINIMUM: shorter intervals are raised to this.
constexpr UINT kMinimumTimerMs = 10;

class MessageEvent : public QEvent {
public:
    explicit MessageEvent(Message m) : QEvent(kMessageEvent), message(std::move(m)) {}
    // Also when it is never delivered: the receiver's end frees it with its payload.
    ~MessageEvent() override { Receive(this); }
    Message message;
};

std::uintptr_t HandleValue(HWND window)
{
    return reinterpret_cast<std::uintptr_t>(window);
}

HWND HandleFromValue(std::uintptr_t value)
{
    return reinterpret_cast<HWND>(value);
}

}  // namespace

// The hidden child that gives a window its handle, receives its messages and runs its
// timers. It lives on the window's thread and dies with the window.
class MessageReceiver : public QObject {
public:
    MessageReceiver(QObject* window, std::uintptr_t handle) : QObject(window), window_(window), handle_(handle) {}
    ~MessageReceiver() override;

    QObject* Window() const { return window_; }
    std::uintptr_t Handle() const { return handle_; }
    void SetHandler(MessageHandler* handler) { handler_ = handler; }
    void SetProc(MessageProc proc) { proc_ = std::move(proc); }
    void Detach()
    {
        handler_ = nullptr;
        proc_ = nullptr;
    }

    LRESULT Dispatch(Message& message);
    DWORD Style() const;
    void SetStyle(DWORD style);
    UINT_PTR StartWindowTimer(UINT_PTR id, UINT elapseMs);
    bool StopWindowTimer(UINT_PTR id);

protected:
    bool event(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    QObject* window_;
    std::uintptr_t handle_;
    MessageHandler* handler_ = nullptr;
    MessageProc proc_;
    std::map<UINT_PTR, int> timers_;  // window timer id -> Qt timer id
    DWORD style_ = 0;

public:
    LONG_PTR userData = 0;
};

namespace {

// Live handles. Handle numbers are never reused, so a stale handle simply is not found.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, MessageReceiver*> byHandle;
    std::unordered_map<QObject*, MessageReceiver*> byWindow;
    std::uintptr_t next = 0x10;
};

HandleTable& Handles()
{
    static HandleTable* table = new HandleTable;  // outlives every window
    return *table;
}

void Unregister(MessageReceiver* receiver)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byHandle.find(receiver->Handle());
    if (it != t.byHandle.end() && it->second == receiver)
        t.byHandle.erase(it);
    auto w = t.byWindow.find(receiver->Window());
    if (w != t.byWindow.end() && w->second == receiver)
        t.byWindow.erase(w);
}

// The receiver of a live handle on the calling thread, else null.
MessageReceiver* LocalReceiver(HWND window)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byHandle.find(HandleValue(window));
    if (it == t.byHandle.end() || it->second->thread() != QThread::currentThread())
        return nullptr;
    return it->second;
}

// A message sent from another thread: it waits in the queue of the receiving thread and
// is run there; the sender waits for it, or gives up on a time-out.
struct SentItem {
    enum State { Queued, Running, Done, Abandoned };
    std::uintptr_t handle = 0;
    QThread* thread = nullptr;
    Message message;
    LRESULT result = 0;
    State state = Queued;
};

struct SentQueue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<SentItem>> items;
};

SentQueue& Sent()
{
    static SentQueue* queue = new SentQueue;
    return *queue;
}

bool HasQueuedFor(const SentQueue& q, QThread* thread)
{
    return std::any_of(q.items.begin(), q.items.end(), [thread](const auto& item) {
        return item->thread == thread && item->state == SentItem::Queued;
    });
}

std::shared_ptr<SentItem> TakeQueuedFor(SentQueue& q, QThread* thread)
{
    for (auto it = q.items.begin(); it != q.items.end(); ++it) {
        if ((*it)->thread == thread && (*it)->state == SentItem::Queued) {
            auto item = *it;
            q.items.erase(it);
            item->state = SentItem::Running;
            return item;
        }
    }
    return nullptr;
}

// Runs every message that other threads sent to this thread's windows.
void RunSentMessages()
{
    QThread* self = QThread::currentThread();
    SentQueue& q = Sent();
    for (;;) {
        std::shared_ptr<SentItem> item;
        {
            std::lock_guard<std::mutex> guard(q.lock);
            item = TakeQueuedFor(q, self);
        }
        if (!item)
            return;
        LRESULT result = 0;
        if (MessageReceiver* receiver = LocalReceiver(HandleFromValue(item->handle)))
            result = receiver->Dispatch(item->message);
        std::lock_guard<std::mutex> guard(q.lock);
        item->result = result;
        if (item->state == SentItem::Running)
            item->state = SentItem::Done;
        q.changed.notify_all();
    }
}

// A window that goes away answers 0 to the messages still waiting for it.
void FailSentMessagesFor(std::uintptr_t handle)
{
    SentQueue& q = Sent();
    std::lock_guard<std::mutex> guard(q.lock);
    for (auto it = q.items.begin(); it != q.items.end();) {
        if ((*it)->handle == handle) {
            (*it)->result = 0;
            if ((*it)->state == SentItem::Queued)
                (*it)->state = SentItem::Done;
            it = q.items.erase(it);
        } else {
            ++it;
        }
    }
    q.changed.notify_all();
}

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineAfter(DWORD timeoutMs)
{
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

// "Forever", kept finite so that the clock arithmetic of the waits cannot overflow.
Clock::time_point NoDeadline()
{
    return Clock::now() + std::chrono::hours(24 * 365);
}

// Sends across threads; false when the window is gone or the time ran out.
bool SendAcrossThreads(std::uintptr_t handle, Message& message, Clock::time_point deadline, LRESULT* result)
{
    auto item = std::make_shared<SentItem>();
    item->handle = handle;
    item->message = std::move(message);
    SentQueue& q = Sent();
    {
        HandleTable& t = Handles();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.byHandle.find(handle);
        if (it == t.byHandle.end())
            return false;
        item->thread = it->second->thread();
        {
            std::lock_guard<std::mutex> sentGuard(q.lock);
            q.items.push_back(item);
            q.changed.notify_all();  // the receiving thread may be waiting in a send of its own
        }
        auto* wake = new QEvent(kSentWakeEvent);
        Publish(wake);
        QCoreApplication::postEvent(it->second, wake);
    }
    QThread* self = QThread::currentThread();
    for (;;) {
        RunSentMessages();
        std::unique_lock<std::mutex> lock(q.lock);
        if (item->state == SentItem::Done) {
            message = std::move(item->message);
            *result = item->result;
            return true;
        }
        if (Clock::now() >= deadline) {
            if (item->state == SentItem::Queued)
                q.items.erase(std::find(q.items.begin(), q.items.end(), item));
            item->state = SentItem::Abandoned;
            return false;
        }
        q.changed.wait_until(lock, deadline,
                             [&] { return item->state == SentItem::Done || HasQueuedFor(q, self); });
    }
}

bool SendToWindow(HWND window, Message& message, Clock::time_point deadline, LRESULT* result)
{
    if (MessageReceiver* receiver = LocalReceiver(window)) {
        *result = receiver->Dispatch(message);
        return true;
    }
    if (SendAcrossThreads(HandleValue(window), message, deadline, result))
        return true;
    if (!IsWindow(window))
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

}  // namespace

MessageReceiver::~MessageReceiver()
{
    Unregister(this);
    FailSentMessagesFor(handle_);
}

LRESULT MessageReceiver::Dispatch(Message& message)
{
    if (handler_)
        return handler_->WindowProc(message);
    if (proc_)
        return proc_(message);
    if (message.message == WM_CLOSE)
        CloseWindow(HandleFromValue(handle_));
    return 0;
}

bool MessageReceiver::event(QEvent* e)
{
    Receive(e);
    if (e->type() == kMessageEvent) {
        Dispatch(static_cast<MessageEvent*>(e)->message);
        return true;
    }
    if (e->type() == kSentWakeEvent) {
        RunSentMessages();
        return true;
    }
    return QObject::event(e);
}

void MessageReceiver::timerEvent(QTimerEvent* e)
{
    for (const auto& [id, qtId] : timers_) {
        if (qtId == e->timerId()) {
            Message m;
            m.message = WM_TIMER;
            m.wParam = id;
            Dispatch(m);
            return;
        }
    }
}

DWORD MessageReceiver::Style() const
{
    DWORD style = style_ & ~(WS_VISIBLE | WS_DISABLED);
    if (auto* widget = qobject_cast<QWidget*>(window_)) {
        if (!widget->isHidden())
            style |= WS_VISIBLE;
        if (!widget->isEnabled())
            style |= WS_DISABLED;
    } else {
        style |= style_ & (WS_VISIBLE | WS_DISABLED);
    }
    return style;
}

void MessageReceiver::SetStyle(DWORD style)
{
    style_ = style;
    if (auto* widget = qobject_cast<QWidget*>(window_)) {
        widget->setVisible((style & WS_VISIBLE) != 0);
        widget->setEnabled(!(style & WS_DISABLED));
    }
}

UINT_PTR MessageReceiver::StartWindowTimer(UINT_PTR id, UINT elapseMs)
{
    StopWindowTimer(id);
    int qtId = startTimer(static_cast<int>(std::clamp<UINT>(elapseMs, kMinimumTimerMs, 0x7FFFFFFF)));
    if (qtId == 0)
        return 0;
    timers_[id] = qtId;
    return id;
}

bool MessageReceiver::StopWindowTimer(UINT_PTR id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return false;
    killTimer(it->second);
    timers_.erase(it);
    return true;
}

MessageHandler::~MessageHandler()
{
    if (!handle_)
        return;
    HandleTable& t = Handles();
    MessageReceiver* receiver = nullptr;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.byHandle.find(HandleValue(handle_));
        if (it != t.byHandle.end()) {
            receiver = it->second;
            t.byHandle.erase(it);
        }
    }
    if (receiver)
        receiver->Detach();
    FailSentMessagesFor(HandleValue(handle_));
}

HWND WindowHandle(QObject* window)
{
    if (!window)
        return nullptr;
    HandleTable& t = Handles();
    std::unique_lock<std::mutex> lock(t.lock);
    auto it = t.byWindow.find(window);
    if (it != t.byWindow.end())
        return HandleFromValue(it->second->Handle());
    if (window->thread() != QThread::currentThread())
        return nullptr;  // a handle is made on the window's own thread
    std::uintptr_t value = t.next++;
    lock.unlock();
    // Created unlocked: constructing a child sends events to the window.
    auto* receiver = new MessageReceiver(window, value);
    if (auto* handler = dynamic_cast<MessageHandler*>(window)) {
        receiver->SetHandler(handler);
        handler->handle_ = HandleFromValue(value);
    }
    lock.lock();
    t.byHandle[value] = receiver;
    t.byWindow[window] = receiver;
    return HandleFromValue(value);
}

void SetMessageProc(HWND window, MessageProc proc)
{
    if (MessageReceiver* receiver = LocalReceiver(window))
        receiver->SetProc(std::move(proc));
}

QObject* WindowFromHandle(HWND window)
{
    MessageReceiver* receiver = LocalReceiver(window);
    return receiver ? receiver->Window() : nullptr;
}

QWidget* WidgetFromHandle(HWND window)
{
    return qobject_cast<QWidget*>(WindowFromHandle(window));
}

bool IsWindow(HWND window)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.byHandle.count(HandleValue(window)) != 0;
}

const Message* PostedMessageOf(const QEvent* event)
{
    if (!event)
        return nullptr;
    Receive(event);
    if (event->type() != kMessageEvent)
        return nullptr;
    return &static_cast<const MessageEvent*>(event)->message;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Message m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    std::unique_ptr<MessageEvent> event(new MessageEvent(std::move(m)));
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byHandle.find(HandleValue(window));
    if (it == t.byHandle.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Still under the lock: the receiver cannot be destroyed before the event is queued,
    // and once queued, the receiver's destruction deletes the event with its payload.
    Publish(event.get());
    QCoreApplication::postEvent(it->second, event.release());
    return TRUE;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, std::unique_ptr<MessagePayload> payload)
{
    Message m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = reinterpret_cast<LPARAM>(payload.get());
    m.payload = std::move(payload);
    std::unique_ptr<MessageEvent> event(new MessageEvent(std::move(m)));
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byHandle.find(HandleValue(window));
    if (it == t.byHandle.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Publish(event.get());
    QCoreApplication::postEvent(it->second, event.release());
    return TRUE;
}

LRESULT SendMessage(HWND window, Message& message)
{
    LRESULT result = 0;
    if (!SendToWindow(window, message, NoDeadline(), &result))
        return 0;
    return result;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Message m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return SendMessage(window, m);
}

BOOL SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result)
{
    Message m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    LRESULT r = 0;
    if (!SendToWindow(window, m, DeadlineAfter(timeoutMs), &r)) {
        if (IsWindow(window))
            SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    if (result)
        *result = r;
    return TRUE;
}

bool WaitHandlingSentMessages(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const auto deadline = DeadlineAfter(timeoutMs);
    QThread* self = QThread::currentThread();
    SentQueue& q = Sent();
    for (;;) {
        RunSentMessages();
        if (condition())
            return true;
        if (Clock::now() >= deadline)
            return false;
        // The condition belongs to the caller, so it is polled; sent messages wake at once.
        std::unique_lock<std::mutex> lock(q.lock);
        q.changed.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(5)),
                             [&] { return HasQueuedFor(q, self); });
    }
}

BOOL DestroyWindow(HWND window)
{
    MessageReceiver* receiver = LocalReceiver(window);
    if (!receiver) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    QObject* object = receiver->Window();
    Message destroy;
    destroy.message = WM_DESTROY;
    receiver->Dispatch(destroy);
    receiver = LocalReceiver(window);  // the handler may have destroyed it meanwhile
    if (!receiver)
        return TRUE;
    receiver->Detach();
    Unregister(receiver);
    FailSentMessagesFor(HandleValue(window));
    if (auto* widget = qobject_cast<QWidget*>(object))
        widget->hide();
    object->deleteLater();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    if (QThread* thread = QThread::currentThread(); thread == QCoreApplication::instance()->thread())
        QCoreApplication::exit(exitCode);
    else
        thread->exit(exitCode);
}

BOOL CloseWindow(HWND window)
{
    auto* widget = qobject_cast<QWidget*>(WindowFromHandle(window));
    if (!widget)
        return FALSE;
    const bool deletes = widget->testAttribute(Qt::WA_DeleteOnClose);  // close() clears it
    if (!widget->close())
        return FALSE;
    if (deletes)
        DestroyWindow(window);
    return TRUE;
}

void SendMessageToDescendants(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QObject* root = WindowFromHandle(window);
    if (!root)
        return;
    for (QObject* child : root->findChildren<QObject*>()) {
        if (dynamic_cast<MessageReceiver*>(child))
            continue;
        bool known = dynamic_cast<MessageHandler*>(child) != nullptr;
        if (!known) {
            HandleTable& t = Handles();
            std::lock_guard<std::mutex> guard(t.lock);
            known = t.byWindow.count(child) != 0;
        }
        if (known)
            SendMessage(WindowHandle(child), message, wParam, lParam);
    }
}

DWORD GetWindowStyle(HWND window)
{
    MessageReceiver* receiver = LocalReceiver(window);
    return receiver ? receiver->Style() : 0;
}

DWORD SetWindowStyle(HWND window, DWORD style)
{
    MessageReceiver* receiver = LocalReceiver(window);
    if (!receiver) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const DWORD previous = receiver->Style();
    receiver->SetStyle(style);
    return previous;
}

BOOL ShowWindow(HWND window, int showCmd)
{
    QWidget* widget = WidgetFromHandle(window);
    if (!widget)
        return FALSE;
    const BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
    switch (showCmd) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        widget->showMaximized();
        break;
    case SW_SHOW:
    case SW_SHOWNA:
        widget->show();  // in its present state
        break;
    default:  // normal, restore, default, no-activate
        widget->showNormal();
        break;
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND window)
{
    QWidget* widget = WidgetFromHandle(window);
    return widget && widget->isVisible() ? TRUE : FALSE;
}

namespace {

// A window that owns a modal window being shown (a message box, a dialog run modally) takes no
// input until that window ends, as if it were disabled.
bool OwnsShownModal(const QWidget* window)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isModal() || !top->isVisible())
            continue;
        for (QWidget* owner = top->parentWidget(); owner; owner = owner->parentWidget())
            if (owner->window() == window)
                return true;
    }
    return false;
}

}  // namespace

BOOL IsWindowEnabled(HWND window)
{
    QWidget* widget = WidgetFromHandle(window);
    if (!widget || !widget->isEnabled())
        return FALSE;
    return widget->isWindow() && OwnsShownModal(widget) ? FALSE : TRUE;
}

BOOL IsIconic(HWND window)
{
    QWidget* widget = WidgetFromHandle(window);
    return widget && widget->isMinimized() ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window)
{
    QWidget* widget = WidgetFromHandle(window);
    if (!widget)
        return FALSE;
    // A widget's repaint is a request queued on its top-level window.
    QCoreApplication::sendPostedEvents(widget->window(), QEvent::UpdateRequest);
    return TRUE;
}

HWND GetForegroundWindow()
{
    QWidget* active = QApplication::activeWindow();
    return active ? WindowHandle(active) : nullptr;
}

BOOL SetForegroundWindow(HWND window)
{
    QWidget* widget = WidgetFromHandle(window);
    if (!widget)
        return FALSE;
    widget = widget->window();
    if (widget->isMinimized())
        widget->showNormal();
    widget->raise();
    widget->activateWindow();
    return TRUE;
}

std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        bool known = dynamic_cast<MessageHandler*>(widget) != nullptr;
        if (!known) {
            HandleTable& t = Handles();
            std::lock_guard<std::mutex> guard(t.lock);
            known = t.byWindow.count(widget) != 0;
        }
        if (known)
            windows.push_back(WindowHandle(widget));
    }
    return windows;
}

LONG_PTR GetWindowUserData(HWND window)
{
    MessageReceiver* receiver = LocalReceiver(window);
    return receiver ? receiver->userData : 0;
}

LONG_PTR SetWindowUserData(HWND window, LONG_PTR value)
{
    MessageReceiver* receiver = LocalReceiver(window);
    if (!receiver) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return std::exchange(receiver->userData, value);
}

UINT RegisterWindowMessage(const char* name)
{
    if (!name || !*name)
        return 0;
    static std::mutex lock;
    static auto* numbers = new std::map<std::string, UINT>;
    std::string key = name;
    for (char& c : key)
        c = AsciiToLower(c);
    std::lock_guard<std::mutex> guard(lock);
    auto [it, added] = numbers->try_emplace(key, static_cast<UINT>(0xC000 + numbers->size()));
    return it->second;
}

RECT VirtualScreenRect()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return RECT{0, 0, 0, 0};
    const QRect r = screen->virtualGeometry();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

int ScreenBitsPerPixel()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 0;
}

bool WindowScreenNames(HWND window, std::string& name, std::string& description)
{
    QWidget* widget = WidgetFromHandle(window);
    QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    name = screen->name().toStdString();
    description = (screen->manufacturer() + " " + screen->model()).trimmed().toStdString();
    return true;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs)
{
    MessageReceiver* receiver = LocalReceiver(window);
    if (!receiver || id == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return receiver->StartWindowTimer(id, elapseMs);
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    MessageReceiver* receiver = LocalReceiver(window);
    return receiver && receiver->StopWindowTimer(id) ? TRUE : FALSE;
}
