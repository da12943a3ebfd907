#include "app/CommandLine.h"

#include "app/LumvexApp.h"
#include "core/OptionsViewer.h"
#include "core/PathUtils.h"
#include "datamanager/DataManagerContext.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/files/Paths.h"
#include "platform/files/Volumes.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <strings.h>

namespace {

bool Same(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// The text after prefix when text starts with it (any case).
bool After(const std::string& text, const char* prefix, std::string* rest)
{
    std::size_t length = std::strlen(prefix);
    if (text.size() < length || strncasecmp(text.c_str(), prefix, length) != 0)
        return false;
    *rest = text.substr(length);
    return true;
}

std::string Trimmed(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The start of a refused path for its message: whole characters, then "...".
std::string ShortenedForMessage(const std::string& path)
{
    constexpr std::size_t kShownBytes = 200;
    return path.substr(0, Utf8CutLength(path.data(), path.size(), kShownBytes)) + "...";
}

bool IsDriveText(const std::string& text)
{
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

// A drive as this system names one: its mount point (or any folder), or its device node, which
// stands for the folder where it is mounted; the letter form passes as it is.
std::string DriveRootOf(const std::string& text)
{
    if (IsDriveText(text))
        return text;
    if (text.empty() || text[0] != '/')
        return {};
    if (files::IsFolder(text))
        return text;
    std::error_code error;
    const std::filesystem::path device = std::filesystem::canonical(text, error);
    if (error || !std::filesystem::is_block_file(device, error))
        return {};
    std::vector<files::MountEntry> mounts;
    if (files::ReadMountTable(&mounts) != ERROR_SUCCESS)
        return {};
    // The mount on top, where it is mounted more than once.
    std::string root;
    for (const files::MountEntry& mount : mounts) {
        std::error_code sourceError;
        if (!mount.source.empty() && mount.source[0] == '/' &&
            std::filesystem::canonical(mount.source, sourceError) == device && !sourceError)
            root = mount.mountPoint;
    }
    return root;
}

// Archives that a plug-in opens, saved searches and offline-disc catalogues are browsed.
bool IsContainerExtension(ICommandLineHost& host, const std::string& path)
{
    std::string name(files::FileName(path));
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot);
    return Same(extension, ".qsx") || Same(extension, ".ddf") || host.IsArchiveExtension(extension.substr(1));
}

// Folders followed through links.
bool IsFolderPath(const std::string& path)
{
    files::FileFacts facts;
    return files::GetFileFacts(path, &facts) == ERROR_SUCCESS && facts.isFolder;
}

// A name with wildcards: the files of its folder that match, sorted by name.
void AddMatchingFiles(const std::string& pattern, std::vector<std::string>* entries)
{
    std::string full = files::AbsolutePath(pattern);
    std::string folder = files::ParentPath(full);
    std::string namePattern(files::FileName(full));
    std::vector<std::string> names;
    if (files::ListFolder(folder, &names) != ERROR_SUCCESS)
        return;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string path = files::Join(folder, name);
        if (MatchWildcardMultibyte(name.c_str(), namePattern.c_str()) && !IsFolderPath(path))
            entries->push_back(path);
    }
}

void BringForward(HWND window)
{
    if (window)
        SetForegroundWindow(window);
}

// Lets the closing frames finish for a moment without blocking the event loop.
void RunEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

std::vector<std::string> SplitCommandLine(const std::string& text)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            std::size_t close = text.find('"', i + 1);
            tokens.push_back(text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1));
            i = close == std::string::npos ? n : close + 1;
            continue;
        }
        std::size_t end = text.find_first_of(" \t\"", i);
        tokens.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
        // A double quote inside an unquoted token ends it and is dropped.
        i = end == std::string::npos ? n : (text[end] == '"' ? end + 1 : end);
    }
    return tokens;
}

bool JoinCommandLine(const std::vector<std::string>& arguments, std::string* text, std::string* refused)
{
    text->clear();
    for (const std::string& argument : arguments) {
        if (argument.find('"') != std::string::npos) {
            if (refused)
                *refused = argument;
            return false;
        }
        if (!text->empty())
            *text += ' ';
        bool quote = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
        *text += quote ? "\"" + argument + "\"" : argument;
    }
    return true;
}

std::vector<std::string> WithAbsolutePaths(const std::vector<std::string>& arguments)
{
    std::vector<std::string> result;
    result.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        const std::string absolute =
            argument.empty() || argument.front() == '/' ? std::string() : files::AbsolutePath(argument);
        result.push_back(absolute.empty() ? argument : absolute);
    }
    return result;
}

namespace {

// The program's own windows for the command line.
class AppCommandHost : public ICommandLineHost {
public:
    explicit AppCommandHost(CLumvexApp& app) : app_(app) {}

    bool OpenBrowser(const char* folder) override
    {
        CBrowser* browser = app_.OpenBrowser(folder);
        if (!browser)
            return false;
        BringForward(browser->Handle());
        return true;
    }
    bool ShowViewer() override
    {
        Viewer* viewer = app_.OpenViewer(false);
        if (!viewer)
            return false;
        viewer->Show();
        BringForward(viewer->Handle());
        return true;
    }
    void CloseProgram() override
    {
        app_.CloseAllFrames();
        RunEventsFor(500);
        if (IsWindow(app_.GetTrayWnd().Handle()))
            PostMessage(app_.GetTrayWnd().Handle(), WM_CLOSE, 0, 0);
    }
    bool IsArchiveExtension(const std::string& extension) override { return app_.IsArchiveExtension(extension); }
    bool PostToBrowser(UINT message, DeviceRequest request) override
    {
        CBrowser* browser = app_.FindActiveBrowser();
        if (!browser)
            browser = app_.OpenBrowser(nullptr);
        if (!browser)
            return false;
        PostMessage(browser->Handle(), message, 0, std::make_unique<PayloadOf<DeviceRequest>>(std::move(request)));
        return true;
    }
    bool OpenInViewer(const std::vector<std::string>& files, bool forEditor, const ViewerSwitches& switches) override;
    int SynchroniseFolder(const std::string& folder, const ViewerSwitches& switches) override;
    void Print(const PrintRequest& request, const std::vector<std::string>& entries, bool imageList) override;
    void Tell(const std::string& text, UINT icon) override { MessageBox(nullptr, text.c_str(), kProductName, MB_OK | icon); }

private:
    Viewer* ViewerWithSwitches(const ViewerSwitches& switches);

    CLumvexApp& app_;
};

Viewer* AppCommandHost::ViewerWithSwitches(const ViewerSwitches& switches)
{
    Viewer* viewer = app_.OpenViewer(false);
    if (!viewer)
        return nullptr;
    // The switches hold for this viewer only: what the user chose in the options stays stored.
    LockedSharedPtr<CViewerOptions> area = viewer->GetOptions()->GetViewerOptions();
    LockHolder<CViewerOptions> options(area);
    if (switches.slideShow)
        options->SetOneOff(&CViewerOptions::ssAuto, 2);
    if (switches.fullScreen)
        options->SetOneOff(&CViewerOptions::fullScreenMode, 1);
    if (switches.sequenceGiven)
        options->SetOneOff(&CViewerOptions::ssSequenceMode, switches.sequence);
    return viewer;
}

bool AppCommandHost::OpenInViewer(const std::vector<std::string>& files, bool forEditor,
                                  const ViewerSwitches& switches)
{
    Viewer* viewer = ViewerWithSwitches(switches);
    if (!viewer)
        return false;
    int viewAll = 0;
    {
        LockedSharedPtr<CViewerOptions> area = viewer->GetOptions()->GetViewerOptions();
        LockHolder<CViewerOptions> options(area);
        viewAll = options->viewAll;
    }
    auto request = std::make_unique<PayloadOf<ViewerOpenRequest>>(ViewerOpenRequest{});
    request->value.paths = files;
    request->value.flags = (files.size() == 1 && viewAll ? ViewerOpenRequest::kViewAll : 0) |
                           (forEditor ? ViewerOpenRequest::kForEditor : 0);
    BringForward(viewer->Handle());
    Message message;
    message.message = WM_VIEWER_OPEN;
    message.payload = std::move(request);
    if (!SendMessage(viewer->Handle(), message))
        return false;
    viewer->Show();
    OutputDebugString("Lumvex: viewer window opened.\n");
    return true;
}

int AppCommandHost::SynchroniseFolder(const std::string& folder, const ViewerSwitches& switches)
{
    Viewer* viewer = ViewerWithSwitches(switches);
    if (!viewer)
        return 0;
    if (!viewer->StartFolderSync(folder))
        return -1;
    if (!IsWindowVisible(viewer->Handle()))
        viewer->Show();
    int ssAuto = 0;
    {
        LockedSharedPtr<CViewerOptions> area = viewer->GetOptions()->GetViewerOptions();
        LockHolder<CViewerOptions> options(area);
        ssAuto = options->ssAuto;
    }
    if (ssAuto == 2)
        viewer->StartSlideShow();
    BringForward(viewer->Handle());
    return 1;
}

void AppCommandHost::Print(const PrintRequest& request, const std::vector<std::string>& entries, bool imageList)
{
    app_.LoadPlugIns(CLumvexApp::kAllPlugIns);
    // The entries come from a context of the run's own, on the program's catalogue.
    std::string cataloguePath;
    app_.GetDatabasePath(&cataloguePath);
    const std::string logFolder = files::Join(app_.GetUserDataFolder(), "Lumvex");
    files::CreateFolders(logFolder);
    DataManager::CDataManagerContext context(cataloguePath, files::Join(logFolder, "Lumvex6ClientDBLog.txt"));
    app_.GetPrintDialogs().Print(imageList ? PrintEntry::ImageList : PrintEntry::DirEntries, request, &context,
                                 entries);
    context.Shutdown();
}

} // namespace

int CommandLine::Refuse(ICommandLineHost* host, UINT textId, const std::string& detail, UINT icon)
{
    const char* format = FindResourceString(AppInstance(), textId);
    std::string pattern = format ? format : "%s";
    std::vector<char> text(pattern.size() + detail.size() + 1);
    std::snprintf(text.data(), text.size(), pattern.c_str(), detail.c_str());
    if (host)
        host->Tell(text.data(), icon);
    else
        MessageBox(nullptr, text.data(), kProductName, MB_OK | icon);
    return 0;
}

int CommandLine::Run(CLumvexApp& app, const std::vector<std::string>& arguments)
{
    std::string text;
    std::string refused;
    if (!JoinCommandLine(arguments, &text, &refused))
        return Refuse(nullptr, IDS_QUOTE_IN_ARGUMENT, refused, MB_ICONWARNING);
    return RunText(app, text);
}

int CommandLine::RunText(CLumvexApp& app, const std::string& commandLine)
{
    AppCommandHost host(app);
    return RunText(host, commandLine);
}

ViewerSwitches CommandLine::Switches() const
{
    return {fullScreen, slideShow, sequenceGiven, sequence};
}

int CommandLine::RunText(ICommandLineHost& host, const std::string& commandLine)
{
    const std::string whole = Trimmed(commandLine);
    if (whole.empty())
        return host.OpenBrowser(nullptr) ? 1 : 0;
    std::vector<std::string> tokens = SplitCommandLine(whole);
    // Only a token "/v" is the switch: POSIX paths hold "/v" as text ("/var/...").
    if (std::any_of(tokens.begin(), tokens.end(), [](const std::string& t) { return Same(t, "/v"); }))
        return host.ShowViewer() ? 1 : 0;
    if (Same(whole, "/tray") || Same(whole, "/dde"))
        return 1;
    if (Same(whole, "/kill")) {
        host.CloseProgram();
        return 0;
    }

    bool print = false;
    bool printImageList = false;
    bool forEditor = false;
    bool syncGiven = false;
    std::string syncFolder;
    std::string stillDevice;
    std::string stillEvent;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        std::string rest;
        if (Same(token, "/p") || Same(token, "/p!")) {
            print = true;
            printImageList = Same(token, "/p!");
        } else if (After(token, "/detect:", &rest)) {
            return DetectDevice(host, rest);
        } else if (After(token, "/StiDevice:", &rest) || After(token, "/StiEvent:", &stillEvent)) {
            if (After(token, "/StiDevice:", &rest))
                stillDevice = rest;
            // The event names what happened; the device is what the browser acquires from.
            if (!stillDevice.empty() && !stillEvent.empty())
                return host.PostToBrowser(WM_DEVICE_REQUEST, {1, stillDevice}) ? 1 : 0;
        } else if (After(token, "/createambryx:", &rest)) {
            return CreateOfflineDisc(host, rest);
        } else if (Same(token, "/fullscreen")) {
            fullScreen = 1;
        } else if (Same(token, "/ss")) {
            slideShow = 1;
        } else if (Same(token, "/seq:forward") || Same(token, "/seq:reverse") || Same(token, "/seq:random")) {
            sequenceGiven = 1;
            sequence = Same(token, "/seq:forward") ? 0 : Same(token, "/seq:reverse") ? 1 : 2;
        } else if (Same(token, "/sync")) {
            if (i + 1 >= tokens.size())
                return Refuse(&host, IDS_SYNC_NEEDS_FOLDER, "", MB_ICONWARNING);
            syncGiven = true;
            syncFolder = tokens[++i];
            if (syncFolder.size() > kMaxCommandLinePath)
                return Refuse(&host, IDS_PATH_TOO_LONG, ShortenedForMessage(syncFolder), MB_ICONWARNING);
        } else if (Same(token, "/ee")) {
            forEditor = true;
        } else if (!token.empty()) {
            if (token.size() > kMaxCommandLinePath)
                return Refuse(&host, IDS_PATH_TOO_LONG, ShortenedForMessage(token), MB_ICONWARNING);
            paths.push_back(token);
        }
    }

    std::vector<std::string> fileList;
    std::vector<std::string> folderList;
    for (std::string path : paths) {
        if (path.size() > 1 && path.back() == '/')
            path.pop_back();
        path = files::AbsolutePath(path);
        bool wildcard = path.find_first_of("*?") != std::string::npos;
        if (IsContainerExtension(host, path) || (!wildcard && IsFolderPath(path))) {
            if (files::Exists(path))
                folderList.push_back(path);
        } else {
            fileList.push_back(path);
        }
    }

    if (print)
        return Print(host, fileList, printImageList);
    if (syncGiven)
        return Synchronise(host, files::AbsolutePath(syncFolder));
    if (!fileList.empty()) {
        if (host.OpenInViewer(fileList, forEditor, Switches()))
            return 1;
    } else if (!folderList.empty()) {
        // The window starts in the folder asked for, never browsing its default folder first.
        return host.OpenBrowser(folderList[0].c_str()) ? 1 : 0;
    }
    return Refuse(&host, IDS_CANNOT_OPEN, whole, MB_ICONWARNING);
}

int CommandLine::DetectDevice(ICommandLineHost& host, const std::string& text)
{
    std::string device;
    if (After(text, "wia:", &device))
        return host.PostToBrowser(WM_DEVICE_REQUEST, {1, device}) ? 1 : 0;
    const std::string root = DriveRootOf(text);
    if (!root.empty())
        return host.PostToBrowser(WM_DEVICE_REQUEST, {0, root}) ? 1 : 0;
    return 0;
}

int CommandLine::CreateOfflineDisc(ICommandLineHost& host, const std::string& text)
{
    const std::string root = DriveRootOf(text);
    if (root.empty())
        return 0;
    return host.PostToBrowser(WM_OFFLINE_DISC_REQUEST, {0, root}) ? 1 : 0;
}

int CommandLine::Synchronise(ICommandLineHost& host, const std::string& folder)
{
    const int done = host.SynchroniseFolder(folder, Switches());
    if (done < 0)
        return Refuse(&host, IDS_SYNC_FOLDER_MISSING, folder, MB_ICONWARNING);
    return done;
}

int CommandLine::Print(ICommandLineHost& host, const std::vector<std::string>& files, bool imageList)
{
    if (files.empty())
        return Refuse(&host, IDS_PRINT_NEEDS_FILE, "", MB_ICONWARNING);
    std::vector<std::string> entries;
    for (const std::string& name : files) {
        if (name.find_first_of("*?") == std::string::npos)
            entries.push_back(name);
        else
            AddMatchingFiles(name, &entries);
    }
    PrintRequest request;
    request.instance = AppInstance();
    request.title = kProductName;
    request.settingsKey = std::string(kOptionsKeyPath) + "\\PrintOptions";
    request.helpFile = kHelpFile;
    // Both lists go to the print dialog: the user chooses the printer and the layout.
    request.show = 1;
    if (print_)
        print_(request, entries, imageList);
    else
        host.Print(request, entries, imageList);
    // A program started only to print ends when the dialog closes.
    return 0;
}
