#pragma once
// CDBCommunicationLayer: the one road by which the program's windows and threads reach the
// catalogue. It holds the request protocol and drives the connection manager: Start installs
// the change-notice sink and starts the manager (a pool of 10 and its timeout thread, whose
// tick also delivers notices that the queue held back); Stop and Shutdown end them at exit.
// Every facade operation takes the caller's CLocalDatabase first, answers 512 for a null
// handle, and otherwise runs the protocol operation of the same name on the handle's protocol
// object with the same arguments (the table in ProtocolTable.h).
//
// Threads: the layer is started and shut down on the user-interface thread; between the two,
// facade operations may be called from any thread, each with its own handle. Shutdown must
// not run inside a fault handler: it takes locks and waits (the fault path only journals).

#include "catalogue/service/LocalProtocols.h"
#include "core/DBStatus.h"

class CDBCommunicationLayer {
public:
    // The process's layer, over the process's connection manager and notice queue.
    static CDBCommunicationLayer& Instance();

    // With startTimeoutThread false the manager's tick is left to the caller (tests).
    CDBCommunicationLayer(CConnectionManager& manager, ChangeNoticeQueue& queue, bool startTimeoutThread = true);
    CDBCommunicationLayer(const CDBCommunicationLayer&) = delete;
    CDBCommunicationLayer& operator=(const CDBCommunicationLayer&) = delete;

    // 1 when the layer started, 0 otherwise (the program then runs without a catalogue).
    int Start(INotificationHandler* sink);
    // Stops accepting work. 1.
    int Stop();
    // Shuts the connection manager down (it waits for connections still out). 1.
    int Shutdown();

    CLocalProtocols& GetProtocols() { return protocols_; }
    CConnectionManager& GetConnectionManager() { return manager_; }

#define LUMVEX_FACADE_DECLARATION(position, name, form, area, call, facade, params, args)                              \
    LUMVEX_IF_FACADE_##facade(int name LUMVEX_WITH_DB params;)
    LUMVEX_PROTOCOL_OPERATIONS(LUMVEX_FACADE_DECLARATION)
#undef LUMVEX_FACADE_DECLARATION
    // Puts a restored catalogue folder in place of the handle's (ReplaceCatalogFolder).
    int RestoreCatalog(CLocalDatabase* db, const char* restoredFolder);

private:
    CConnectionManager& manager_;
    ChangeNoticeQueue& queue_;
    CLocalProtocols protocols_;
    bool startTimeoutThread_;
};
