#include "sharing/server/ShareProgram.h"

#include "platform/base/Errors.h"

ShareProgram::ShareProgram(ShareServer::SettingsSource source, int portOverride)
    : server_(std::move(source)), portOverride_(portOverride)
{
}

ShareProgram::~ShareProgram()
{
    stop_.Close();
    ClearEvents();
}

void ShareProgram::ClearEvents()
{
    for (NamedEvent* event : {&starting_, &running_, &stopping_}) {
        event->Reset();
        event->Close();
    }
}

int ShareProgram::Run(const std::function<void(int port)>& onListening)
{
    // The running event exists while the program runs; one held by another process means a
    // server is there already.
    if (running_.Create(kShareRunningEvent, false) != ERROR_SUCCESS) {
        running_.Close();
        return 1;
    }
    starting_.Create(kShareStartingEvent, true);
    stopping_.Create(kShareStoppingEvent, false);
    starting_.Set();
    const int port = server_.Open(portOverride_);
    if (port < 0 || stop_.Listen(kShareStopName, [this] {
            RequestStop();
            return true;
        }) != ERROR_SUCCESS) {
        ClearEvents();
        return 1;
    }
    running_.Set();
    starting_.Reset();
    if (onListening)
        onListening(port);
    server_.Run();
    stop_.Close();
    ClearEvents();
    return 0;
}

void ShareProgram::RequestStop()
{
    stopping_.Set();
    running_.Reset();
    server_.Stop();
}

int ShareEventState()
{
    NamedEvent running;
    if (running.Open(kShareRunningEvent) != ERROR_SUCCESS)
        return 2;
    if (running.Wait(0) == WAIT_OBJECT_0)
        return 1;
    NamedEvent other;
    if (other.Open(kShareStartingEvent) == ERROR_SUCCESS && other.Wait(0) == WAIT_OBJECT_0)
        return 0;
    if (other.Open(kShareStoppingEvent) == ERROR_SUCCESS && other.Wait(0) == WAIT_OBJECT_0)
        return 3;
    return 5;
}
