#include "sharing/server/ShareProgram.h"

#include "platform/base/Errors.h"
#include "sharing/PhotoServer.h"

ShareProgram::ShareProgram(ShareServer::SettingsSource source, int portOverride)
    : server_(source ? std::move(source) : ServedSettings), portOverride_(portOverride)
{
}

ShareProgram::~ShareProgram()
{
    stop_.Close();
    ClearEvents();
}

void ShareProgram::ClearEvents()
{
    std::lock_guard<std::mutex> lock(eventsMutex_);
    for (NamedEvent* event : {&starting_, &running_, &stopping_}) {
        event->Reset();
        event->Close();
    }
}

int ShareProgram::Fail(const std::string& reason)
{
    error_ = reason;
    RecordShareStartError(reason);
    return 1;
}

int ShareProgram::Run(const std::function<void(int port)>& onListening)
{
    error_.clear();
    {
        std::lock_guard<std::mutex> lock(eventsMutex_);
        // The running event exists while the program runs; one held by another process means a
        // server is there already.
        if (running_.Create(kShareRunningEvent, false) != ERROR_SUCCESS) {
            running_.Close();
            // The record belongs to the server that runs; this one leaves it alone.
            error_ = "another Lumvex Share server is running";
            return 1;
        }
        starting_.Create(kShareStartingEvent, true);
        stopping_.Create(kShareStoppingEvent, false);
        starting_.Set();
    }
    const int port = server_.Open(portOverride_);
    if (port < 0) {
        ClearEvents();
        return Fail(server_.StartError());
    }
    if (stop_.Listen(kShareStopName, [this] {
            RequestStop();
            return true;
        }) != ERROR_SUCCESS) {
        ClearEvents();
        return Fail("the stop socket cannot be opened in the runtime folder");
    }
    RecordShareStartError(std::string());
    {
        std::lock_guard<std::mutex> lock(eventsMutex_);
        running_.Set();
        starting_.Reset();
    }
    if (onListening)
        onListening(port);
    const bool served = server_.Run();
    stop_.Close();
    ClearEvents();
    return served || server_.StartError().empty() ? 0 : Fail(server_.StartError());
}

void ShareProgram::RequestStop()
{
    std::lock_guard<std::mutex> lock(eventsMutex_);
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

PhotoServerSettings ServedSettings()
{
    PhotoServerSettings settings;
    LoadPhotoServerSettingsWithoutPassword(settings);
    if (settings.paths.dbPath.empty())
        settings.paths.dbPath = StoredCataloguePath();
    return settings;
}
