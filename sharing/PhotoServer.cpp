#include "sharing/PhotoServer.h"

#include "core/Options.h"
#include "core/RegKey.h"
#include "platform/files/AtomicFile.h"
#include "platform/service/Services.h"
#include "platform/shell/Autostart.h"
#include "platform/shell/Shell.h"
#include "platform/sync/NamedSync.h"
#include "platform/sync/StopSocket.h"
#include "platform/ui/Dialogs.h"
#include "sharing/PhotoServerPostDlg.h"
#include "sharing/PhotoServerStartDlg.h"
#include "sharing/ShareNames.h"
#include "sharing/SharingResources.h"

#include <QApplication>
#include <QMenu>

#include <filesystem>
#include <system_error>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A stop request waits this long for the program's answer.
constexpr DWORD kStopAnswerMilliseconds = 5000;

bool g_socketsStarted = false;
bool g_catalogueMoved = false;

// The program file a location names, made absolute so that it is never looked up in PATH; empty
// when no such file exists.
std::string ProgramFile(const std::string& location)
{
    if (location.empty())
        return {};
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(location, error);
    if (error || !std::filesystem::is_regular_file(path, error))
        return {};
    return path.string();
}

PhotoServerPaths Paths()
{
    PhotoServerPaths paths;
    LoadPhotoServerPaths(paths);
    return paths;
}

bool RunningEventExists()
{
    NamedEvent running;
    return running.Open(kShareRunningEvent) == ERROR_SUCCESS;
}

bool EventSignalled(const char* name)
{
    NamedEvent event;
    return event.Open(name) == ERROR_SUCCESS && event.Wait(0) == WAIT_OBJECT_0;
}

int Show(UINT textId, UINT type, QWidget* parent)
{
    return ResourceMessageBox(SharingInstance(), textId, type, parent ? WindowHandle(parent) : nullptr);
}

// The server did not start: the message, with the reason the server recorded when it gave one.
void ShowNotStarted(QWidget* parent)
{
    const std::string reason = ShareStartError();
    if (reason.empty()) {
        Show(IDS_SHARE_NOT_STARTED, MB_OK, parent);
        return;
    }
    const std::string text = std::string(SharingString(IDS_SHARE_NOT_STARTED)) + "\n\n" + reason;
    MessageBox(parent ? WindowHandle(parent) : nullptr, text.c_str(),
               QApplication::applicationName().toStdString().c_str(), MB_OK);
}

bool WriteRunValue(const char* name, const std::string& location, const std::vector<std::string>& arguments)
{
    const std::string program = ProgramFile(location);
    return !program.empty() && shell::WriteAutostartEntry(name, program, arguments) == ERROR_SUCCESS;
}

} // namespace

std::function<std::string()>& PhotoServerCataloguePathSource()
{
    static std::function<std::string()> source;
    return source;
}

std::string CurrentCataloguePath()
{
    return PhotoServerCataloguePathSource() ? PhotoServerCataloguePathSource()() : std::string();
}

std::string StoredCataloguePath()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    std::string path;
    if (options::ReadText(key, "DBPath", &path) && !path.empty())
        return path;
    // As the program's options fill in a catalogue path that was never stored.
    const std::string appData = options::AppDataFolder(false);
    return appData.empty() ? std::string() : appData + "/Qor Systems/Catalogs/70/Default";
}

namespace {

std::string StartErrorFile()
{
    const std::string folder = NamedObjectFolder();
    return folder.empty() ? std::string() : folder + "/" + NamedObjectFileName(kShareStartErrorName);
}

} // namespace

std::string ShareStartError()
{
    const std::string file = StartErrorFile();
    std::string reason;
    if (file.empty() || files::ReadWholeFile(file, &reason, 4096) != ERROR_SUCCESS)
        return std::string();
    return reason;
}

void RecordShareStartError(const std::string& reason)
{
    const std::string file = StartErrorFile();
    if (file.empty())
        return;
    if (reason.empty())
        unlink(file.c_str());
    else
        files::AtomicWriteFile(file, reason);
}

bool FillDefaultDatabasePath(PhotoServerSettings& settings)
{
    if (!settings.paths.dbPath.empty())
        return false;
    std::string current = CurrentCataloguePath();
    if (current.empty())
        return false;
    settings.paths.dbPath = std::move(current);
    return true;
}

bool LoadSettingsForEditing(PhotoServerSettings& settings)
{
    const bool loaded = LoadPhotoServerSettings(settings);
    FillDefaultDatabasePath(settings);
    return loaded;
}

namespace PhotoServer {

bool IsServiceInstalled()
{
    service::ServiceManager& services = service::Services();
    return services.IsAvailable() && services.IsInstalled(kShareServiceName);
}

bool IsProgramMode()
{
    return !ProgramFile(Paths().servicePath).empty() && !IsServiceInstalled();
}

bool UsesService()
{
    if (!IsServiceInstalled())
        return false;
    if (GetServiceState() == kShareRunning)
        return true;
    // A program-mode server that holds its running event beside a stopped service is the one
    // to control.
    return !RunningEventExists();
}

bool IsInstalled()
{
    return IsServiceInstalled() || IsProgramMode();
}

PhotoServerRunState GetServiceState()
{
    if (!IsServiceInstalled())
        return kShareNotInstalled;
    DWORD state = 0;
    if (!service::Services().QueryState(kShareServiceName, &state))
        return kShareUndetermined;
    switch (state) {
    case service::SERVICE_STOPPED:
        return kShareStopped;
    case service::SERVICE_START_PENDING:
        return kShareStarting;
    case service::SERVICE_STOP_PENDING:
        return kShareStopping;
    case service::SERVICE_RUNNING:
        return kShareRunning;
    default:
        return kShareUndetermined;
    }
}

PhotoServerRunState GetEventState()
{
    NamedEvent running;
    if (running.Open(kShareRunningEvent) != ERROR_SUCCESS)
        return IsProgramMode() ? kShareStopped : kShareUndetermined;
    if (running.Wait(0) == WAIT_OBJECT_0)
        return kShareRunning;
    if (EventSignalled(kShareStartingEvent))
        return kShareStarting;
    if (EventSignalled(kShareStoppingEvent))
        return kShareStopping;
    return kShareUndetermined;
}

PhotoServerRunState GetRunState()
{
    // Each question asks the service manager again; ask the one that decides only once.
    const bool usesService = UsesService();
    if (!usesService && RunningEventExists())
        return GetEventState();
    if (IsProgramMode())
        return GetEventState();
    if (usesService || IsServiceInstalled())
        return GetServiceState();
    return kShareNotInstalled;
}

bool IsRunning()
{
    return GetRunState() == kShareRunning;
}

bool StartService(bool autoStart)
{
    const bool typeSet = service::SetServiceStartType(kShareServiceName, autoStart ? service::SERVICE_AUTO_START
                                                                                   : service::SERVICE_DEMAND_START);
    if (!IsServiceInstalled())
        return typeSet;
    return service::Services().Start(kShareServiceName);
}

bool StopService()
{
    return IsServiceInstalled() && service::Services().Stop(kShareServiceName);
}

bool StartServerProgram(bool autoStart)
{
    SetServerRunValue(autoStart);
    const std::string program = ProgramFile(Paths().servicePath);
    return !program.empty() && shell::StartProcess({program, "-normal"}) == ERROR_SUCCESS;
}

bool SendServerStopMessage()
{
    return SendStopRequest(kShareStopName, kStopAnswerMilliseconds);
}

bool StartMonitor()
{
    const std::string program = ProgramFile(Paths().monitorPath);
    return !program.empty() && shell::StartProcess({program}) == ERROR_SUCCESS;
}

bool StopMonitor()
{
    return SendStopRequest(kMonitorStopName, kStopAnswerMilliseconds);
}

bool SetServerRunValue(bool on)
{
    if (!on)
        return shell::RemoveAutostartEntry(kShareAutostartName) == ERROR_SUCCESS;
    return WriteRunValue(kShareAutostartName, Paths().servicePath, {"-normal"});
}

bool SetMonitorRunValue()
{
    return WriteRunValue(kMonitorAutostartName, Paths().monitorPath, {});
}

bool DeleteMonitorRunValue()
{
    return shell::RemoveAutostartEntry(kMonitorAutostartName) == ERROR_SUCCESS;
}

bool SetAutoStart(bool on)
{
    if (!on)
        SetServerRunValue(false);
    if (IsProgramMode())
        return SetServerRunValue(on);
    if (IsServiceInstalled())
        return service::SetServiceStartType(kShareServiceName,
                                            on ? service::SERVICE_AUTO_START : service::SERVICE_DEMAND_START);
    return false;
}

bool Launch(bool runMonitor, bool autoStart)
{
    if (runMonitor) {
        SetMonitorRunValue();
        StartMonitor();
    } else {
        DeleteMonitorRunValue();
    }
    if (IsProgramMode())
        return StartServerProgram(autoStart);
    if (IsServiceInstalled())
        return StartService(autoStart);
    return false;
}

namespace {

bool StopServer()
{
    if (UsesService())
        return StopService();
    if (RunningEventExists())
        return SendServerStopMessage();
    return false;
}

} // namespace

bool Stop()
{
    DeleteMonitorRunValue();
    return StopServer();
}

void ShutDownAndDisable()
{
    DeleteMonitorRunValue();
    StopServer();
    StopMonitor();
    DeleteMonitorRunValue();
    SetAutoStart(false);
    if (IsServiceInstalled())
        service::SetServiceStartType(kShareServiceName, service::SERVICE_DISABLED);
}

bool SaveRunSettings(const PhotoServerSettings& settings)
{
    if (!settings.network.runMonitor)
        StopMonitor();
    SetAutoStart(settings.network.autoStart);
    if (settings.network.runMonitor && IsRunning())
        StartMonitor();
    return SavePhotoServerSettings(settings);
}

bool Start(const PhotoServerSettings& settings)
{
    return Launch(settings.network.runMonitor, settings.network.autoStart);
}

bool Start()
{
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    return Start(settings);
}

bool StartWithDialog(QWidget* parent)
{
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    SaveRunSettings(settings);
    if (!CanStart(settings)) {
        Show(IDS_SHARE_PORT_IN_USE, MB_OK, parent);
        return true;
    }
    RecordShareStartError(std::string()); // a reason of an earlier start is not this start's
    CPhotoServerStartDlg dialog(kShareStart, settings, parent);
    if (dialog.DoModal() != IDOK)
        ShowNotStarted(parent);
    return true;
}

bool StopWithDialog(QWidget* parent)
{
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    CPhotoServerStartDlg dialog(kShareStop, settings, parent);
    if (dialog.DoModal() != IDOK)
        Show(IDS_SHARE_NOT_STOPPED, MB_OK, parent);
    return true;
}

bool OfferRestart(QWidget* parent, bool onlyIfRunning)
{
    if (onlyIfRunning && !IsRunning())
        return true;
    const UINT question = onlyIfRunning || GetRunState() == kShareRunning ? IDS_SHARE_RESTART_NOW : IDS_SHARE_START_NOW;
    if (Show(question, MB_YESNO, parent) != IDYES)
        return true;
    const PhotoServerRunState state = GetRunState();
    const bool restart =
        onlyIfRunning || state == kShareRunning || state == kShareStarting || state == kShareUndetermined;
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    SaveRunSettings(settings);
    RecordShareStartError(std::string());
    CPhotoServerStartDlg dialog(restart ? kShareRestart : kShareStart, settings, parent);
    if (dialog.DoModal() != IDOK)
        ShowNotStarted(parent);
    return true;
}

bool EnsureRunning(QWidget* parent)
{
    if (GetRunState() != kShareRunning && Show(IDS_SHARE_START_NOW, MB_YESNO, parent) == IDYES)
        StartWithDialog(parent);
    return IsRunning();
}

bool CanStart(const PhotoServerSettings& settings)
{
    if (IsRunning())
        return true;
    return IsPortAvailable(std::string(), static_cast<int>(settings.network.port));
}

bool CanStart()
{
    if (IsRunning())
        return true;
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    return CanStart(settings);
}

void NoteCatalogueMove(const std::string& previousPath)
{
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    g_catalogueMoved = !settings.paths.dbPath.empty() && IsServerDatabase(previousPath) &&
                       CurrentCataloguePath() != settings.paths.dbPath;
}

bool CatalogueMovePending()
{
    return g_catalogueMoved;
}

void UpdateDatabasePath(bool offerRestart, const std::string& path, QWidget* parent)
{
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    settings.paths.dbPath = path.empty() ? CurrentCataloguePath() : path;
    SaveRunSettings(settings);
    if (offerRestart)
        OfferRestart(parent, true);
    g_catalogueMoved = false;
}

void OnAppExit()
{
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    if (!settings.network.runOnExit) {
        Stop();
        StopMonitor();
    }
    if (g_catalogueMoved) {
        UpdateDatabasePath(false, std::string(), nullptr);
        if (IsRunning()) {
            Show(IDS_SHARE_CATALOGUE_MOVED, MB_OK, nullptr);
            ShutDownAndDisable();
        }
    }
    if (!settings.network.autoStart)
        DeleteMonitorRunValue();
    g_socketsStarted = false;
}

} // namespace PhotoServer

void StartWinsock()
{
    g_socketsStarted = true;
}

bool ServerPageContains(const std::string& host, int port, int seconds, const std::string& text, std::string* answer)
{
    CPhotoServerPostDlg dialog;
    dialog.tickBudget = seconds;
    dialog.url = "http://" + (host.empty() ? std::string("localhost") : host) + ":" + std::to_string(port);
    if (dialog.DoModal() != IDOK || dialog.secondText.find(text) == std::string::npos)
        return false;
    if (answer)
        *answer = dialog.secondText;
    return true;
}

bool IsPortAvailable(const std::string& host, int port)
{
    if (port <= 0 || port > 65535)
        return false;
    StartWinsock();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return true;
    // Connections of an earlier run that linger in TIME_WAIT do not hold the port.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool bound =
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(fd, SOMAXCONN) == 0;
    close(fd);
    if (bound)
        return true;
    std::string answer;
    return ServerPageContains(host, port, 2, "Lumvex Share", &answer);
}

bool IsServerDatabase(const std::string& path)
{
    PhotoServerSettings settings;
    LoadPhotoServerSettings(settings);
    return settings.paths.dbPath.empty() || settings.paths.dbPath == path;
}

bool GetRunStateText(PhotoServerRunState state, std::string& text)
{
    const UINT id = state >= kShareStarting && state <= kShareNotInstalled
                        ? IDS_SHARE_STATE_STARTING + static_cast<UINT>(state)
                        : IDS_SHARE_STATE_UNDETERMINED;
    text = SharingString(id);
    return !text.empty();
}

void RemoveShareMenu(QMenu* menu)
{
    if (!menu || PhotoServer::IsInstalled())
        return;
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QMenu* sub = items[i]->menu();
        if (!sub || sub->actions().isEmpty() || sub->actions().first()->data().toInt() != ID_SHARE_WITHQORPHOTOSERVER)
            continue;
        const bool between =
            i > 0 && i + 1 < items.size() && items[i - 1]->isSeparator() && items[i + 1]->isSeparator();
        if (between)
            menu->removeAction(items[i + 1]);
        menu->removeAction(items[i]);
        if (between)
            menu->removeAction(items[i - 1]);
        return;
    }
}
