#include "desktopgrab/CaptureRun.h"
#include "desktopgrab/GrabStrings.h"

#include "platform/sync/Sync.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace desktopgrab {

// One set per process: the pending capture, its thread and its X connection (for waking it).
struct Library {
    std::mutex lock;
    bool pending = false;
    bool quit = false;
    capture::XSession* session = nullptr;
    std::thread thread;
    DWORD serial = 0;
    bool firstUse[kFirstUseCount] = {true, true, true};

    ~Library()
    {
        if (thread.joinable())
            thread.join();
    }
};

static Library& Lib()
{
    static Library library;
    return library;
}

static void CaptureThread(GrabberSettings settings, std::shared_ptr<Event> finished)
{
    {
        CaptureRun run(settings, GrabHost());
        run.Execute();
    }
    {
        std::lock_guard<std::mutex> hold(Lib().lock);
        Lib().pending = false;
        Lib().session = nullptr;
    }
    // The receiver waits on the event for this thread to let go of everything.
    PostMessage(settings.hwndNotify, WM_DESKTOPGRAB_DONE, 0,
                std::make_unique<PayloadOf<std::shared_ptr<WaitObject>>>(finished));
    finished->Set();
}

bool TakeFirstUse(FirstUse which)
{
    std::lock_guard<std::mutex> hold(Lib().lock);
    const bool first = Lib().firstUse[which];
    Lib().firstUse[which] = false;
    return first;
}

bool QuitRequested()
{
    std::lock_guard<std::mutex> hold(Lib().lock);
    return Lib().quit;
}

void CaptureRun::Execute()
{
    if (s_.nInitCapture != kTriggerHotKey && s_.nInitCapture != kTriggerTimer)
        return;
    session_ = capture::XSession::Open();
    if (!session_) {
        // A desktop without X11 (Wayland alone) cannot be captured here.
        FailureTip();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(Lib().lock);
        Lib().session = session_.get();
        if (Lib().quit)
            session_->Wake();
    }
    if (s_.fShowTips)
        host_.ShowTip(StartTipText(s_), GrabString(IDS_TIP_TITLE));
    const bool fired = WaitForTrigger();
    host_.RemoveIcon();
    session_->UngrabHotKey();
    if (fired)
        Dispatch();
    std::lock_guard<std::mutex> hold(Lib().lock);
    Lib().session = nullptr;
}

bool CaptureRun::WaitForTrigger()
{
    using Clock = std::chrono::steady_clock;
    if (s_.nInitCapture == kTriggerHotKey) {
        // A key another program holds leaves the capture to the icon's quit command.
        session_->GrabHotKey(s_.dwHotKey >> 16, s_.dwHotKey & 0xffff);
        for (;;) {
            const capture::InputEvent event = session_->Wait(-1);
            if (event.kind == capture::InputEvent::HotKey)
                return true;
            if (event.kind == capture::InputEvent::Woken && QuitRequested())
                return false;
        }
    }
    const long long delay = std::clamp<long long>(s_.nTimerDelay, 0, 24LL * 3600) * 1000;
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(delay);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
        if (left <= 0)
            return true;
        const capture::InputEvent event = session_->Wait(static_cast<int>(left));
        if (event.kind == capture::InputEvent::Woken && QuitRequested())
            return false;
    }
}

void CaptureRun::Dispatch()
{
    if (s_.nDestination < kToClipboard || s_.nDestination > kToEditor)
        return;
    if (s_.nSource < Desktop || s_.nSource > MenuUnderCursor)
        return;
    Taken taken = Take();
    if (taken.cancelled) {
        host_.RemoveIcon();
        return;
    }
    if (s_.nDestination == kToClipboard)
        DeliverToClipboard(taken);
    else
        FinishImageCapture(taken.picture);
}

void CaptureRun::Tip(int text, int title)
{
    if (s_.fShowTips)
        host_.ShowTip(GrabString(text), GrabString(title));
}

void CaptureRun::FailureTip()
{
    Tip(IDS_FAILURE_TEXT, IDS_FAILURE_TITLE);
}

void CaptureRun::DeliverToClipboard(const Taken& taken)
{
    if (taken.picture.argb.empty()) {
        FailureTip();
        return;
    }
    const bool taken_ = host_.OfferToClipboard(taken.picture);
    if (s_.pfnClipboardDone)
        s_.pfnClipboardDone();
    if (!s_.fShowTips)
        return;
    if (taken_)
        Tip(IDS_RESULT_CLIPBOARD, IDS_TIP_TITLE);
    else
        FailureTip();
    host_.Pause(2000);
    host_.RemoveIcon();
}

void CaptureRun::FinishImageCapture(const Pixels& picture)
{
    std::vector<std::uint8_t> dib = PackDib(picture);
    void* block = dib.empty() ? nullptr : std::malloc(dib.size());
    if (block)
        std::memcpy(block, dib.data(), dib.size());
    // A capture that failed says so rather than announcing a picture that never comes.
    if (!block)
        FailureTip();
    else
        Tip(s_.nDestination == kToFile ? IDS_RESULT_FILE : IDS_RESULT_EDITOR, IDS_TIP_TITLE);
    if (block) {
        if (s_.pfnImageReady)
            s_.pfnImageReady(block, dib.size());
        else
            std::free(block);
    }
    if (!s_.fShowTips)
        return;
    if (s_.nDestination != kToFile)
        host_.Pause(2000);
    host_.RemoveIcon();
}

} // namespace desktopgrab

DWORD StartDesktopGrab(const GrabberSettings* settings)
{
    if (!settings)
        return 0;
    desktopgrab::Library& lib = desktopgrab::Lib();
    std::unique_lock<std::mutex> hold(lib.lock);
    // One capture at a time: a second start would otherwise change what the pending one
    // captures and where it delivers.
    if (lib.pending)
        return 0;
    if (lib.thread.joinable()) {
        // The last capture has posted its message and is ending.
        std::thread last = std::move(lib.thread);
        hold.unlock();
        last.join();
        hold.lock();
    }
    lib.pending = true;
    lib.quit = false;
    auto finished = std::make_shared<Event>(true, false);
    try {
        lib.thread = std::thread(desktopgrab::CaptureThread, *settings, finished);
    } catch (const std::system_error&) {
        lib.pending = false;
        return 0;
    }
    return ++lib.serial == 0 ? ++lib.serial : lib.serial;
}

void QuitPendingCapture()
{
    std::lock_guard<std::mutex> hold(desktopgrab::Lib().lock);
    if (!desktopgrab::Lib().pending)
        return;
    desktopgrab::Lib().quit = true;
    if (desktopgrab::Lib().session)
        desktopgrab::Lib().session->Wake();
}
