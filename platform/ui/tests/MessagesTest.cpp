#include "platform/ui/TestHarness.h"
#include "platform/ui/Window.h"

#include <QPointer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using uitest::RunUntil;

std::atomic<int> g_payloadsAlive{0};

struct Counted : MessagePayload {
    Counted() { ++g_payloadsAlive; }
    ~Counted() override { --g_payloadsAlive; }
};

constexpr UINT kTestMessage = WM_USER + 5;

class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        g_payloadsAlive = 0;
    }
    void TearDown() override { EXPECT_EQ(g_payloadsAlive.load(), 0); }
};

// A window living on its own thread with a running event loop. It is made here and moved to
// its thread before that starts, and deleted by its thread's event loop, so that nothing is
// handed over through Qt's own queue (which ThreadSanitizer cannot follow).
class WorkerWindow {
public:
    explicit WorkerWindow(MessageProc proc)
    {
        object_ = new QObject;
        handle_ = WindowHandle(object_);
        SetMessageProc(handle_, std::move(proc));
        object_->moveToThread(&thread_);
        thread_.start();
    }
    ~WorkerWindow()
    {
        object_->deleteLater();
        thread_.quit();
        thread_.wait();
    }
    HWND Handle() const { return handle_; }

private:
    QThread thread_;
    QObject* object_ = nullptr;
    HWND handle_ = nullptr;
};

TEST_F(Messages, PostsFromFourThreadsArriveOnTheWindowThreadInEachThreadsOrder)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    QWidget window;
    HWND hwnd = WindowHandle(&window);
    std::vector<std::vector<LPARAM>> received(kThreads);
    int total = 0;
    bool wrongThread = false;
    SetMessageProc(hwnd, [&](Message& m) -> LRESULT {
        wrongThread |= QThread::currentThread() != window.thread();
        if (m.message == kTestMessage) {
            received[m.wParam].push_back(m.lParam);
            ++total;
        }
        return 0;
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([hwnd, t] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_TRUE(PostMessage(hwnd, kTestMessage, static_cast<WPARAM>(t), i));
        });
    for (auto& w : workers)
        w.join();
    ASSERT_TRUE(RunUntil([&] { return total == kThreads * kEach; }));
    EXPECT_FALSE(wrongThread);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(received[t].size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(received[t][i], i) << "thread " << t;
    }
}

TEST_F(Messages, PayloadsAreFreedWhetherDeliveredOrNot)
{
    // Posted after the window is gone: refused, payload freed at once.
    auto* gone = new QWidget;
    HWND goneHandle = WindowHandle(gone);
    delete gone;
    EXPECT_FALSE(IsWindow(goneHandle));
    EXPECT_FALSE(PostMessage(goneHandle, kTestMessage, 0, std::make_unique<Counted>()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(g_payloadsAlive.load(), 0);

    // Posted, then the window is destroyed before the message runs: never delivered, freed.
    bool delivered = false;
    auto* doomed = new QWidget;
    HWND doomedHandle = WindowHandle(doomed);
    SetMessageProc(doomedHandle, [&](Message&) -> LRESULT {
        delivered = true;
        return 0;
    });
    std::thread([doomedHandle] {
        for (int i = 0; i < 10; ++i)
            PostMessage(doomedHandle, kTestMessage, 0, std::make_unique<Counted>());
    }).join();
    EXPECT_EQ(g_payloadsAlive.load(), 10);
    delete doomed;
    EXPECT_EQ(g_payloadsAlive.load(), 0);
    uitest::RunPending();
    EXPECT_FALSE(delivered);

    // Delivered: the handler sees it; it is freed afterwards unless the handler takes it.
    QWidget live;
    HWND liveHandle = WindowHandle(&live);
    std::unique_ptr<MessagePayload> kept;
    int seen = 0;
    SetMessageProc(liveHandle, [&](Message& m) -> LRESULT {
        EXPECT_NE(dynamic_cast<Counted*>(m.payload.get()), nullptr);
        EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(m.payload.get()));
        if (++seen == 1)
            kept = std::move(m.payload);
        return 0;
    });
    PostMessage(liveHandle, kTestMessage, 0, std::make_unique<Counted>());
    PostMessage(liveHandle, kTestMessage, 0, std::make_unique<Counted>());
    ASSERT_TRUE(RunUntil([&] { return seen == 2; }));
    EXPECT_EQ(g_payloadsAlive.load(), 1);
    kept.reset();
}

TEST_F(Messages, TypedPayloadCarriesAHeapString)
{
    QWidget window;
    HWND hwnd = WindowHandle(&window);
    std::string got;
    SetMessageProc(hwnd, [&](Message& m) -> LRESULT {
        if (auto* text = m.PayloadAs<std::string>())
            got = *text;
        return 0;
    });
    std::thread([hwnd] { PostMessage(hwnd, 1124, 0, std::make_unique<PayloadOf<std::string>>("/open 檔案.jpg")); })
        .join();
    ASSERT_TRUE(RunUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, "/open 檔案.jpg");
}

TEST_F(Messages, HandlesOfDestroyedWindowsAreNeverReused)
{
    std::vector<HWND> seen;
    for (int i = 0; i < 20; ++i) {
        QWidget w;
        HWND h = WindowHandle(&w);
        EXPECT_EQ(WindowHandle(&w), h);
        EXPECT_EQ(WindowFromHandle(h), &w);
        for (HWND old : seen) {
            EXPECT_NE(old, h);
            EXPECT_FALSE(IsWindow(old));
            EXPECT_EQ(WindowFromHandle(old), nullptr);
        }
        seen.push_back(h);
    }
    EXPECT_EQ(SendMessage(seen.back(), kTestMessage, 1, 2), 0);
}

class HandlerWidget : public QWidget, public MessageHandler {
public:
    LRESULT WindowProc(Message& m) override { return m.message == kTestMessage ? m.wParam * 10 : 0; }
};

TEST_F(Messages, SendRunsTheHandlerOnTheWindowsThread)
{
    HandlerWidget window;
    HWND hwnd = WindowHandle(&window);
    EXPECT_EQ(SendMessage(hwnd, kTestMessage, 4, 0), 40);  // same thread: a direct call

    LRESULT fromWorker = 0;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fromWorker = SendMessage(hwnd, kTestMessage, 7, 0);
        done = true;
    });
    // The user-interface thread waits for the worker while the worker sends to it.
    EXPECT_TRUE(WaitHandlingSentMessages([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(fromWorker, 70);
}

TEST_F(Messages, TwoThreadsSendingToEachOtherDoNotDeadlock)
{
    HandlerWidget mainWindow;
    HWND mainHandle = WindowHandle(&mainWindow);
    WorkerWindow worker([mainHandle](Message& m) -> LRESULT {
        // The worker's window asks the main window while the main thread waits for it.
        return m.message == kTestMessage ? 1 + SendMessage(mainHandle, kTestMessage, m.wParam, 0) : 0;
    });
    EXPECT_EQ(SendMessage(worker.Handle(), kTestMessage, 3, 0), 31);
}

TEST_F(Messages, SendTimeoutGivesUpOnABusyThread)
{
    std::atomic<bool> release{false};
    WorkerWindow worker([&](Message& m) -> LRESULT {
        if (m.message == kTestMessage)
            while (!release)
                std::this_thread::yield();
        return 5;
    });
    EXPECT_TRUE(PostMessage(worker.Handle(), kTestMessage, 0, 0));  // keeps the worker busy
    LRESULT result = -1;
    EXPECT_FALSE(SendMessageTimeout(worker.Handle(), WM_NULL, 0, 0, 50, &result));
    EXPECT_EQ(result, -1);
    release = true;
    EXPECT_TRUE(SendMessageTimeout(worker.Handle(), WM_NULL, 0, 0, 5000, &result));
    EXPECT_EQ(result, 5);
}

TEST_F(Messages, WindowTimersFireByIdUntilKilled)
{
    QWidget window;
    HWND hwnd = WindowHandle(&window);
    std::map<WPARAM, int> ticks;
    SetMessageProc(hwnd, [&](Message& m) -> LRESULT {
        if (m.message == WM_TIMER)
            ++ticks[m.wParam];
        return 0;
    });
    EXPECT_EQ(SetTimer(hwnd, 7, 10), 7u);
    EXPECT_EQ(SetTimer(hwnd, 9, 10), 9u);
    ASSERT_TRUE(RunUntil([&] { return ticks[7] >= 3 && ticks[9] >= 3; }));
    EXPECT_TRUE(KillTimer(hwnd, 7));
    EXPECT_FALSE(KillTimer(hwnd, 7));
    int at = ticks[7];
    ASSERT_TRUE(RunUntil([&] { return ticks[9] >= 10; }));
    EXPECT_EQ(ticks[7], at);
    EXPECT_EQ(ticks.count(0), 0u);

    std::thread([hwnd] { EXPECT_EQ(SetTimer(hwnd, 3, 10), 0u); }).join();  // not the window's thread
}

TEST_F(Messages, CloseAndDescendants)
{
    auto* top = new QWidget;
    top->setAttribute(Qt::WA_DeleteOnClose);
    top->show();
    HWND topHandle = WindowHandle(top);
    auto* child = new HandlerWidget;
    child->setParent(top);
    auto* grandChild = new QWidget(child);
    int grandChildSaw = 0;
    SetMessageProc(WindowHandle(grandChild), [&](Message& m) -> LRESULT {
        grandChildSaw += m.message == kTestMessage;
        return 0;
    });
    new QWidget(top);  // takes no part in messages
    SendMessageToDescendants(topHandle, kTestMessage, 1, 0);
    EXPECT_EQ(grandChildSaw, 1);

    EXPECT_TRUE(PostMessage(topHandle, WM_CLOSE, 0, 0));
    ASSERT_TRUE(RunUntil([&] { return !IsWindow(topHandle); }));
}

}  // namespace

namespace {

class CountingIdle : public IdleClient {
public:
    BOOL OnIdle(LONG count) override
    {
        counts.push_back(count);
        return count < 2;  // three calls, then enough
    }
    std::vector<LONG> counts;
};

TEST_F(Messages, IdleTimeGoesToClientsUntilTheyHaveEnoughAndAgainAfterAMessage)
{
    QWidget window;
    HWND hwnd = WindowHandle(&window);
    EXPECT_EQ(SetTimer(hwnd, 1, 10), 1u);  // ticks throughout: timers are not messages
    CountingIdle idle;
    uitest::TestApplication().AddIdleClient(&idle);
    ASSERT_TRUE(RunUntil([&] { return idle.counts.size() >= 3; }));
    EXPECT_FALSE(RunUntil([&] { return idle.counts.size() > 3; }, 100));
    EXPECT_EQ(idle.counts, (std::vector<LONG>{0, 1, 2}));

    PostMessage(hwnd, WM_TIMER, 5, 0);  // a posted WM_TIMER does not count either
    EXPECT_FALSE(RunUntil([&] { return idle.counts.size() > 3; }, 50));
    PostMessage(hwnd, WM_USER, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return idle.counts.size() >= 6; }));
    EXPECT_EQ(idle.counts, (std::vector<LONG>{0, 1, 2, 0, 1, 2}));
    uitest::TestApplication().RemoveIdleClient(&idle);
}

}  // namespace

namespace {

TEST_F(Messages, ShowingFindingAndMarkingWindows)
{
    QWidget frame;
    HWND hwnd = WindowHandle(&frame);
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNORMAL));  // it was hidden
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_TRUE(ShowWindow(hwnd, SW_MINIMIZE));
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_TRUE(SetForegroundWindow(hwnd));  // restores a minimised window
    EXPECT_FALSE(IsIconic(hwnd));
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    frame.setEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(hwnd));

    const std::vector<HWND> tops = TopLevelWindows();
    EXPECT_NE(std::find(tops.begin(), tops.end(), hwnd), tops.end());
    QWidget unknown;  // no handle, no handler: not one of the program's message windows
    unknown.show();
    EXPECT_EQ(TopLevelWindows().size(), tops.size());

    EXPECT_EQ(SetWindowUserData(hwnd, static_cast<LONG_PTR>(0xDEADBEEF)), 0);
    EXPECT_EQ(GetWindowUserData(hwnd), static_cast<LONG_PTR>(0xDEADBEEF));

    const UINT taskbar = RegisterWindowMessage("TaskbarCreated");
    EXPECT_GE(taskbar, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("taskbarcreated"), taskbar);
    EXPECT_NE(RegisterWindowMessage("Other"), taskbar);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);

    // A window's handle is made on its own thread only.
    QObject fresh;
    std::thread([&fresh] { EXPECT_EQ(WindowHandle(&fresh), nullptr); }).join();
    HWND freshHandle = WindowHandle(&fresh);
    EXPECT_NE(freshHandle, nullptr);
    std::thread([&] { EXPECT_EQ(WindowHandle(&fresh), freshHandle); }).join();
}

}  // namespace

namespace {

// A widget that counts its paints.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST_F(Messages, UpdateWindowPaintsWhatIsMarkedWithoutWaitingForTheEventLoop)
{
    QWidget frame;
    frame.resize(80, 60);
    auto* child = new PaintCounter(&frame);
    child->setGeometry(0, 0, 40, 30);
    frame.show();
    ASSERT_TRUE(RunUntil([&] { return child->paints > 0; }, 5000));
    const HWND handle = WindowHandle(child);

    const int before = child->paints;
    EXPECT_TRUE(UpdateWindow(handle)); // nothing marked: nothing painted
    EXPECT_EQ(child->paints, before);
    child->update(QRect(0, 0, 5, 5));
    EXPECT_TRUE(UpdateWindow(handle));
    EXPECT_EQ(child->paints, before + 1);

    DestroyWindow(handle);
    EXPECT_FALSE(UpdateWindow(handle));
    uitest::RunPending();
}

TEST_F(Messages, TheProgramEndsWithItsMainWindowNotWithTheLastVisibleOne)
{
    Application& app = uitest::TestApplication();
    auto* tray = new QWidget;  // hidden, like the tray window
    app.SetMainWindow(tray);
    auto* frame = new QWidget;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    bool frameClosed = false;
    QObject::connect(frame, &QObject::destroyed, [&] { frameClosed = true; });
    QTimer::singleShot(0, frame, &QWidget::close);
    bool trayDeleted = false;
    QTimer::singleShot(50, [&] {
        EXPECT_TRUE(frameClosed);
        trayDeleted = true;
        delete tray;  // now the program ends
    });
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    fallback.start(5000);
    EXPECT_EQ(app.exec(), 0);
    EXPECT_TRUE(trayDeleted);  // the loop ran on after the last visible window closed
    EXPECT_EQ(app.MainWindow(), nullptr);

    QTimer::singleShot(0, [] { PostQuitMessage(3); });
    fallback.start(5000);
    EXPECT_EQ(app.exec(), 3);
}

}  // namespace

namespace {

TEST_F(Messages, ASendToAWindowDestroyedBeforeItRanAnswersZero)
{
    auto* window = new HandlerWidget;
    HWND hwnd = WindowHandle(window);
    std::atomic<bool> sending{false};
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] {
        sending = true;
        result = SendMessage(hwnd, kTestMessage, 9, 0);
    });
    // The user-interface thread runs no events: the message cannot run before the window goes.
    while (!sending)
        std::this_thread::yield();
    delete window;
    worker.join();  // returns: the sender is released, not left waiting for a window that is gone
    EXPECT_EQ(result.load(), 0);
    uitest::RunPending();
}

}  // namespace

namespace {

TEST_F(Messages, DestroyWindowMakesTheHandleStaleAtOnce)
{
    auto* window = new QWidget;
    window->show();
    HWND hwnd = WindowHandle(window);
    bool ran = false;
    int destroyed = 0;
    SetMessageProc(hwnd, [&](Message& m) -> LRESULT {
        if (m.message == WM_DESTROY)
            ++destroyed;
        else
            ran = true;
        return 0;
    });
    QPointer<QWidget> watch(window);
    EXPECT_TRUE(PostMessage(hwnd, kTestMessage, 0, std::make_unique<Counted>()));
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(PostMessage(hwnd, kTestMessage, 0, std::make_unique<Counted>()));
    EXPECT_EQ(g_payloadsAlive.load(), 1);  // the one already queued waits with the window
    ASSERT_TRUE(RunUntil([&] { return watch.isNull(); }));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_EQ(destroyed, 1);
}

}  // namespace

namespace {

TEST_F(Messages, PostsRacingTheWindowsDestructionLoseNoPayload)
{
    for (int round = 0; round < 20; ++round) {
        auto* window = new QWidget;
        HWND hwnd = WindowHandle(window);
        std::atomic<int> delivered{0};
        SetMessageProc(hwnd, [&](Message&) -> LRESULT {
            ++delivered;
            return 0;
        });
        std::atomic<int> accepted{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> posters;
        for (int t = 0; t < 4; ++t)
            posters.emplace_back([&] {
                while (!go)
                    std::this_thread::yield();
                for (int i = 0; i < 200; ++i)
                    if (PostMessage(hwnd, kTestMessage, 0, std::make_unique<Counted>()))
                        ++accepted;
            });
        go = true;
        uitest::RunPending();  // some are delivered, the rest die with the window
        delete window;
        for (auto& p : posters)
            p.join();
        uitest::RunPending();
        EXPECT_LE(delivered.load(), accepted.load());
        ASSERT_EQ(g_payloadsAlive.load(), 0) << "round " << round;
    }
}

}  // namespace
