#pragma once
// ChangeNoticeQueue: the one queue of catalogue change notices of the process. Writers of every
// catalogue add notices; the catalogue service takes them one at a time and tells its windows.
// A notice added while one of the same kind for the same catalogue waits is folded into that
// one (their masks ORed), and a notice whose mask equals that of the notice handed out last
// waits until 500 ms have passed since then, so that the windows do not refresh for every
// changed record.
//
// Threads: any thread may add and take; one lock guards the queue.

#include "core/DBNotice.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ChangeNoticeQueue {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kRepeatInterval{500};

    // The process's queue, made on first use and destroyed at exit.
    static ChangeNoticeQueue& Instance();

    // A queue reading the time from clock (the steady clock when empty).
    explicit ChangeNoticeQueue(Clock clock = {});
    ChangeNoticeQueue(const ChangeNoticeQueue&) = delete;
    ChangeNoticeQueue& operator=(const ChangeNoticeQueue&) = delete;

    // Takes the notice over: folded into the first waiting notice of its kind and catalogue
    // path, else queued last. Always true.
    bool Add(std::unique_ptr<CDBChangeNotice> notice);
    // The oldest notice, unless its mask equals that of the notice handed out last and
    // kRepeatInterval has not passed since; null then and when the queue is empty.
    std::unique_ptr<CDBChangeNotice> TakeNext();

private:
    Clock clock_;
    std::mutex lock_;
    std::vector<std::unique_ptr<CDBChangeNotice>> notices_;
    std::optional<std::chrono::steady_clock::time_point> lastTake_;
    std::uint32_t lastTakeMask_ = 0;
};
