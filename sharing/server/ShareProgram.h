#pragma once
// ShareProgram: the run of the photo-sharing server program. While it starts, runs and stops it
// holds the three named events that the main program and the monitor test ("... Starting ...",
// "... Running ...", "... Stopping ..."), and it listens for its stop request on the stop
// socket of "Lumvex Share App Stop Msg 1.0/2004", answering 1 and ending within a moment.
//
// A start that fails keeps its reason (Error) and records it for the main program
// (RecordShareStartError), which shows it; a start that succeeds clears the record.
//
// Threads: Run blocks its caller; RequestStop may be called from any thread.

#include "platform/sync/NamedSync.h"
#include "platform/sync/StopSocket.h"
#include "sharing/ShareNames.h"
#include "sharing/server/ShareServer.h"

#include <mutex>
#include <string>

class ShareProgram {
public:
    explicit ShareProgram(ShareServer::SettingsSource source = nullptr, int portOverride = -1);
    ~ShareProgram();

    // 0 after a requested stop; 1 when another server runs, the catalogue cannot be opened or the
    // port cannot be bound. onListening (when given) gets the bound port once requests are taken.
    int Run(const std::function<void(int port)>& onListening = nullptr);
    void RequestStop();
    // Why the last Run did not start; empty after a start.
    const std::string& Error() const { return error_; }

private:
    void ClearEvents();
    int Fail(const std::string& reason);

    ShareServer server_;
    int portOverride_;
    std::mutex eventsMutex_; // a stop request may come from the stop socket's or a signal's thread
    NamedEvent starting_, running_, stopping_;
    StopListener stop_;
    std::string error_;
};

// The state the events show, as the main program reads it: 0 starting, 1 running, 2 stopped (no
// running event), 3 stopping, 5 undetermined.
int ShareEventState();

// The settings the server program serves by, from the settings store: all but the account
// password; an empty DB-Path stands for the main program's catalogue.
PhotoServerSettings ServedSettings();
