// The update reminder and check.

#include "onlineservices/ConnectDialogs.h"
#include "onlineservices/Veltora.h"

#include "core/RegKey.h"
#include "platform/base/Time.h"

namespace {

const char kIntervalValue[] = "VeltoraCFUInterval";
const char kLastCheckedValue[] = "VeltoraCFULastChecked";
constexpr LONGLONG kDay = 864000000000LL;

ULONGLONG (*testClock)() = nullptr;

ULONGLONG Now()
{
    if (testClock)
        return testClock();
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

FILETIME AsFileTime(ULONGLONG value)
{
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

} // namespace

void CCheckForUpdates::SetClockForTests(ULONGLONG (*clock)())
{
    testClock = clock;
}

void CCheckForUpdates::SetLastCheckedNow()
{
    const FILETIME now = AsFileTime(Now());
    key_->WriteBinary(kLastCheckedValue, &now, sizeof now);
}

FILETIME CCheckForUpdates::GetLastCheckedDate()
{
    FILETIME last{};
    DWORD size = sizeof last;
    if (key_->ReadBinary(kLastCheckedValue, &last, &size) == ERROR_SUCCESS && size == sizeof last)
        return last;
    last = AsFileTime(Now());
    key_->WriteBinary(kLastCheckedValue, &last, sizeof last);
    return last;
}

int CCheckForUpdates::GetCheckInterval()
{
    return static_cast<int>(key_->ReadDword(kIntervalValue, 60));
}

int CCheckForUpdates::CheckIfTimeToRemind()
{
    const FILETIME last = GetLastCheckedDate();
    const LONGLONG lastValue = static_cast<LONGLONG>((ULONGLONG(last.dwHighDateTime) << 32) | last.dwLowDateTime);
    const LONGLONG due = lastValue + LONGLONG(GetCheckInterval()) * kDay;
    return due < static_cast<LONGLONG>(Now()) ? 1 : 0;
}

int CCheckForUpdates::ShowReminder(HWND)
{
    SetLastCheckedNow();
    veltora::CUpdateReminderDlg dialog;
    return dialog.DoModal() == IDOK ? 1 : 0;
}

int CCheckForUpdates::CheckForUpdates(IProgress* progress, CVeltoraBase* veltora, std::string& url, int source)
{
    if (!veltora)
        return 0;
    int served = 0;
    DWORD flags = 0;
    int page = 0;
    const int done = veltora->StandardConnection(progress, 3, source, url, &served, &flags, &page, 1, 1);
    if (done)
        SetLastCheckedNow();
    return done;
}
