#include "core/DBNotificationHandlers.h"

#include <algorithm>
#include <vector>

namespace {

class SectionScope {
public:
    explicit SectionScope(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~SectionScope() { section_.Leave(); }
    SectionScope(const SectionScope&) = delete;
    SectionScope& operator=(const SectionScope&) = delete;

private:
    CriticalSection& section_;
};

} // namespace

void CDBNotificationHandlers::AddHandler(IBrowser* window)
{
    if (!window)
        return;
    SectionScope scope(lock_);
    windows_.push_front(window);
}

void CDBNotificationHandlers::RemoveHandler(IBrowser* window)
{
    SectionScope scope(lock_);
    auto it = std::find(windows_.begin(), windows_.end(), window);
    if (it != windows_.end())
        windows_.erase(it);
}

int CDBNotificationHandlers::Notify(const ChangeNotice& notice)
{
    if (notice.kind != 1 || notice.payload == 0)
        return 1;
    std::vector<HWND> frames;
    {
        SectionScope scope(lock_);
        frames.reserve(windows_.size());
        for (IBrowser* window : windows_)
            frames.push_back(window->GetFrameWndFromIBrowser());
    }
    // A frame that closed meanwhile refuses the message; handles are never reused.
    for (HWND frame : frames)
        PostMessage(frame, WM_CATALOGCHANGE, static_cast<WPARAM>(static_cast<unsigned>(notice.payload)), 0);
    return 1;
}

int CDBNotificationHandlers::GetCount()
{
    SectionScope scope(lock_);
    return static_cast<int>(windows_.size());
}
