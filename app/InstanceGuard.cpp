#include "app/InstanceGuard.h"

#include "app/CommandLine.h"
#include "app/LumvexApp.h"
#include "core/OptionsViewer.h"
#include "core/RegKey.h"
#include "platform/base/Debug.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <thread>

namespace {

// The writer's tick count, as the value's name.
std::string TickName()
{
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    char name[16];
    std::snprintf(name, sizeof name, "%d", static_cast<int>(static_cast<std::uint32_t>(ms.count())));
    return name;
}

// Values in the order they were written: by their tick number, then by name.
bool WrittenBefore(const std::string& a, const std::string& b)
{
    long long x = std::strtoll(a.c_str(), nullptr, 10);
    long long y = std::strtoll(b.c_str(), nullptr, 10);
    return x != y ? x < y : a < b;
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(CLumvexApp* app) : app_(app)
{
    runner_ = [this](const std::string& commandLine) {
        if (!app_)
            return 0;
        CommandLine parser;
        parser.RunText(*app_, commandLine);
        return 1;
    };
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    watcher_.Stop();
}

bool SingleInstanceGuard::SetUp(const char* rootKey, const std::vector<std::string>& arguments)
{
    std::string commandLine;
    std::string refused;
    bool carried = JoinCommandLine(arguments, &commandLine, &refused);
    if (Setup(rootKey, commandLine, carried))
        return true; // a first instance's command line reports what it cannot carry
    if (!carried) {
        std::string text = std::string(FindResourceString(AppInstance(), IDS_QUOTE_IN_ARGUMENT));
        std::size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, refused);
        MessageBox(nullptr, text.c_str(), kProductName, MB_OK | MB_ICONWARNING);
    }
    return false;
}

bool SingleInstanceGuard::Setup(const char* rootKey, const std::string& commandLine, bool handOver)
{
    mailboxPath_ = std::string(rootKey ? rootKey : "") + "\\MBX";
    LONG created = mutex_.Create(kInstanceMutexName);
    isFirstInstance_ = created != ERROR_ALREADY_EXISTS;
    if (isFirstInstance_) {
        writeSemaphore_.Create(kMailboxSemaphoreName, 0, 1);
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, mailboxPath_.c_str()); // left from an earlier run
        RegKey key;
        key.Open(HKEY_CURRENT_USER, mailboxPath_.c_str());
        key.Close();
        watcher_.Start(HKEY_CURRENT_USER, mailboxPath_.c_str(), &SingleInstanceGuard::WatcherCallback, this);
        writeSemaphore_.Release();
        return true;
    }
    // Handing over a different line would open other files.
    if (handOver && !WriteMailbox(commandLine)) {
        OutputDebugString("Lumvex: the running instance did not take the command line.\n");
        ResourceMessageBox(AppInstance(), IDS_HAND_OVER_FAILED, MB_OK | MB_ICONWARNING);
    }
    return false;
}

bool SingleInstanceGuard::WriteMailbox(const std::string& commandLine)
{
    // The first instance makes its semaphore just after its mutex: a start that comes in
    // between keeps trying until the deadline instead of dropping its command line.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteWaitMilliseconds);
    while (writeSemaphore_.Open(kMailboxSemaphoreName) != ERROR_SUCCESS) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!TakeWritePermission(deadline))
        return false;
    // The first instance releases the semaphore once it has read the value; a value that could
    // not be written gives the permission back at once.
    RegKey key;
    key.Open(HKEY_CURRENT_USER, mailboxPath_.c_str());
    std::string text = "[cmd-line(" + commandLine + ")]";
    if (key.WriteString(TickName().c_str(), text.c_str()) == ERROR_SUCCESS)
        return true;
    writeSemaphore_.Release();
    return false;
}

// A start that was killed while it held the permission never gives it back: the permission
// is taken back for it, so that it keeps no later start out.
bool SingleInstanceGuard::TakeWritePermission(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const DWORD slice = static_cast<DWORD>(std::clamp<long long>(left.count(), 0, 100));
        if (writeSemaphore_.Wait(slice) == WAIT_OBJECT_0)
            return true;
        if (left.count() <= 0)
            return false;
        writeSemaphore_.TakeBackFromEndedHolder();
    }
}

void SingleInstanceGuard::WatcherCallback(void* guard)
{
    static_cast<SingleInstanceGuard*>(guard)->ReadMailbox();
}

void SingleInstanceGuard::ReadMailbox()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, mailboxPath_.c_str(), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD size = sizeof name;
        LONG status = RegEnumValue(key, index, name, &size, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status == ERROR_SUCCESS)
            names.emplace_back(name, size);
    }
    // The store lists names alphabetically; "999" was written before "1000".
    std::sort(names.begin(), names.end(), WrittenBefore);
    for (const std::string& name : names) {
        DWORD type = 0;
        DWORD size = 0;
        std::string text;
        if (RegQueryValueEx(key, name.c_str(), &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
            std::vector<BYTE> data(size + 1, 0);
            if (RegQueryValueEx(key, name.c_str(), &type, data.data(), &size) == ERROR_SUCCESS)
                text.assign(reinterpret_cast<const char*>(data.data()));
        }
        RegDeleteValue(key, name.c_str());
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!startupComplete_)
                pending_.push_back(text);
            else
                PostMessage(trayWindow_, WM_MAILBOX_COMMAND, 0, std::make_unique<PayloadOf<std::string>>(text));
        }
        writeSemaphore_.Release();
    }
    RegCloseKey(key);
}

void SingleInstanceGuard::StartupComplete()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        startupComplete_ = true;
        trayWindow_ = app_ ? app_->GetTrayWnd().Handle() : nullptr;
    }
    RunPending();
}

void SingleInstanceGuard::RunPending()
{
    for (;;) {
        std::string text;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (pending_.empty())
                return;
            text = std::move(pending_.front());
            pending_.pop_front();
        }
        Dispatch(text);
    }
}

void SingleInstanceGuard::Stop()
{
    if (isFirstInstance_)
        watcher_.Stop();
    mutex_.Close();
    writeSemaphore_.Close();
    RunPending();
}

int SingleInstanceGuard::Dispatch(const std::string& text)
{
    if (busy_) {
        ResourceMessageBox(AppInstance(), IDS_MAILBOX_BUSY, MB_OK | MB_ICONWARNING);
        return 0;
    }
    std::size_t open = text.find('[');
    std::size_t paren = text.find('(');
    std::size_t close = text.rfind(')');
    if (open == std::string::npos || paren == std::string::npos || close == std::string::npos || paren < open ||
        close < paren)
        return 0;
    std::string verb = text.substr(open + 1, paren - open - 1);
    if (verb.size() >= 32)
        return 0;
    std::string argument = text.substr(paren + 1, close - paren - 1);
    OutputDebugString(("Lumvex: mailbox command " + text + "\n").c_str());
    if (strcasecmp(verb.c_str(), "cmd-line") == 0) {
        runner_(argument);
        return 1;
    }
    if (strcasecmp(verb.c_str(), "edit") == 0)
        return 0;
    if (verb.compare(0, 4, "open") == 0)
        return OpenFiles(verb, argument);
    return 0;
}

int SingleInstanceGuard::OpenFiles(const std::string& verb, const std::string& argument)
{
    std::vector<std::string> paths;
    for (std::size_t start = argument.find('"'); start != std::string::npos;) {
        std::size_t end = argument.find('"', start + 1);
        if (end == std::string::npos)
            break;
        paths.push_back(argument.substr(start + 1, end - start - 1));
        start = argument.find('"', end + 1);
    }
    if (paths.empty() || !app_)
        return 0;
    Viewer* viewer = app_->OpenViewer(false);
    if (!viewer)
        return 0;
    int add = 0;
    int viewAll = 0;
    {
        LockedSharedPtr<CViewerOptions> area = viewer->GetOptions()->GetViewerOptions();
        LockHolder<CViewerOptions> options(area);
        add = options->GetStartupMode() == 2;
        viewAll = options->viewAll;
    }
    if (verb.find("-add") != std::string::npos)
        add = 1;
    if (verb.find("-noadd") != std::string::npos)
        add = 0;
    if (verb.find("-viewall") != std::string::npos)
        viewAll = 1;
    if (verb.find("-noviewall") != std::string::npos)
        viewAll = 0;
    Message message;
    message.message = WM_VIEWER_OPEN;
    message.payload = std::make_unique<PayloadOf<ViewerOpenRequest>>(ViewerOpenRequest{
        paths, 0, add, ViewerOpenRequest::kFromMailbox | (viewAll ? ViewerOpenRequest::kViewAll : 0)});
    SendMessage(viewer->Handle(), message);
    viewer->Show();
    SetForegroundWindow(viewer->Handle());
    return 1;
}
