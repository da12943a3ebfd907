#pragma once
// PhotoServer: the program's control of the separately installed photo-sharing server and its
// monitor. It finds them through the locations of the settings, knows the server's run state,
// starts, stops and restarts it, decides whether server and monitor start with the session,
// checks the port before a start, keeps the server's catalogue in step with the program's and
// does the exit work.
//
// The server runs either as the user service "Lumvex Share" (platform/service) or, when no such
// service is installed but SVC-Path names a file, as a program started with "-normal" (program
// mode). A program-mode server and the monitor are stopped through their stop sockets; the
// state comes from the service manager or from the server's named events. Starting with the
// session is the service's start type, or an autostart entry. Nothing about the server is kept:
// every question goes to the service manager, the events or the settings again.
//
// Threads: the user-interface thread; the calls throw nothing.

#include "sharing/PhotoServerSettings.h"

#include <functional>
#include <string>

class QMenu;
class QWidget;

// 0 starting, 1 running, 2 stopped, 3 stopping, 4 not installed, 5 undetermined.
using PhotoServerRunState = int;
enum : PhotoServerRunState {
    kShareStarting = 0,
    kShareRunning = 1,
    kShareStopped = 2,
    kShareStopping = 3,
    kShareNotInstalled = 4,
    kShareUndetermined = 5,
};

// The program's current catalogue path (the global option "DBPath"): the program fills this at
// start; empty until then.
std::function<std::string()>& PhotoServerCataloguePathSource();
std::string CurrentCataloguePath();

// The catalogue the main program uses as its settings store it (the global option "DBPath", the
// default catalogue when none is stored), read without the program: the catalogue that the server
// publishes while DB-Path is empty.
std::string StoredCataloguePath();

// Why the server program's last start failed, as the server records it in the per-user runtime
// folder (it clears the record once it runs); empty when it recorded nothing.
std::string ShareStartError();
// An empty reason clears the record.
void RecordShareStartError(const std::string& reason);

// Loads the settings and fills an empty DB-Path with the current catalogue; the load's result.
bool LoadSettingsForEditing(PhotoServerSettings& settings);
// True when DB-Path was empty and the current catalogue path now fills it.
bool FillDefaultDatabasePath(PhotoServerSettings& settings);

namespace PhotoServer {

bool IsServiceInstalled();
bool IsProgramMode();
bool UsesService();
bool IsInstalled();
PhotoServerRunState GetServiceState();
PhotoServerRunState GetEventState();
PhotoServerRunState GetRunState();
bool IsRunning();

bool StartService(bool autoStart);
bool StopService();
bool StartServerProgram(bool autoStart);
bool SendServerStopMessage();
bool StartMonitor();
bool StopMonitor();

// The autostart entries. An entry is written only for a program file that exists; otherwise
// nothing is written and the answer is false.
bool SetServerRunValue(bool on);
bool SetMonitorRunValue();
bool DeleteMonitorRunValue();
bool SetAutoStart(bool on);

bool Launch(bool runMonitor, bool autoStart);
bool Stop();
void ShutDownAndDisable();
bool SaveRunSettings(const PhotoServerSettings& settings);

bool Start();
bool Start(const PhotoServerSettings& settings);
bool StartWithDialog(QWidget* parent);
bool StopWithDialog(QWidget* parent);
bool OfferRestart(QWidget* parent, bool onlyIfRunning);
bool EnsureRunning(QWidget* parent);
bool CanStart();
bool CanStart(const PhotoServerSettings& settings);

void NoteCatalogueMove(const std::string& previousPath);
// An empty path stands for the current catalogue.
void UpdateDatabasePath(bool offerRestart, const std::string& path, QWidget* parent);
void OnAppExit();

// Whether a catalogue move waits for the exit work.
bool CatalogueMovePending();

} // namespace PhotoServer

// A port the server can take: it binds on every local address, or the program that holds it
// answers as the server (its answer's header block names "Lumvex Share"). An empty host asks
// localhost.
bool IsPortAvailable(const std::string& host, int port);
// Posts an empty form to the host's start page, waiting up to the seconds; true with the
// answer's header block in *answer when it contains the text.
bool ServerPageContains(const std::string& host, int port, int seconds, const std::string& text, std::string* answer);
// Nothing to start on this system; the flag only records that a probe ran.
void StartWinsock();
// True when the server's DB-Path is empty or names the path, without regard to case.
bool IsServerDatabase(const std::string& path);
// The display text of a run state (10108 for one outside 0..4); false when it is not there.
bool GetRunStateText(PhotoServerRunState state, std::string& text);
// Without an installed server, removes the share submenu (the first submenu whose first item
// is the share command), with both separators around it when it stands between two.
void RemoveShareMenu(QMenu* menu);

enum : int { ID_SHARE_WITHQORPHOTOSERVER = 2391 };
