#pragma once
// The user's background services, as the system's service control manager offered them: whether
// a service is installed, its state, start and stop requests, and whether it starts with the
// user's session. A service is a systemd user unit ("<name>.service", the name lower-cased with
// every byte other than a letter, digit, '-' or '_' made '-'), reached through
// `systemctl --user` started with an argument list.
//
// Start types keep the system's numbers: 2 automatic (the unit is enabled), 3 on demand (not
// enabled), 4 disabled (masked, so nothing can start it until the type changes again).
//
// Threads: the user-interface thread; SetServiceManager only while no other call runs.

#include "platform/base/Types.h"

#include <string>
#include <vector>

namespace service {

enum : DWORD {
    SERVICE_AUTO_START = 2,
    SERVICE_DEMAND_START = 3,
    SERVICE_DISABLED = 4,
};

// The states a query reports, with the system's numbers.
enum : DWORD {
    SERVICE_STOPPED = 1,
    SERVICE_START_PENDING = 2,
    SERVICE_STOP_PENDING = 3,
    SERVICE_RUNNING = 4,
    SERVICE_STATE_UNKNOWN = 0,
};

class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // False when the manager cannot be reached (no user session bus, no systemctl).
    virtual bool IsAvailable() = 0;
    virtual bool IsInstalled(const std::string& name) = 0;
    // False when the query fails; else *state is one of the states above.
    virtual bool QueryState(const std::string& name, DWORD* state) = 0;
    // Requests that do not wait for the service to get there.
    virtual bool Start(const std::string& name) = 0;
    virtual bool Stop(const std::string& name) = 0;
    virtual bool SetStartType(const std::string& name, DWORD startType) = 0;

    // Operations on units by their full names ("x.timer"), for the scheduled tasks of
    // TimerTasks.h: re-reading the unit files, enabling (and arming) or disabling a unit, and
    // whether one is active, starting and stopping it. A manager without units answers false.
    virtual bool ReloadUnits() { return false; }
    virtual bool SetUnitEnabled(const std::string& unit, bool enabled) { return false; }
    virtual bool IsUnitActive(const std::string& unit) { return false; }
    virtual bool StartUnit(const std::string& unit) { return false; }
    virtual bool StopUnit(const std::string& unit) { return false; }
};

// The manager every caller uses: the user's systemd unless a test set another.
ServiceManager& Services();
// Null restores the user's systemd.
void SetServiceManager(ServiceManager* manager);

// The unit of a service name ("Lumvex Share" -> "lumvex-share.service").
std::string UnitName(const std::string& serviceName);

// Changes only the start type; false when the manager or the service cannot be had.
bool SetServiceStartType(const std::string& serviceName, DWORD startType);

// The user's systemd through `systemctl --user`; the program is "systemctl" from PATH unless a
// test names another.
class SystemdUserServices : public ServiceManager {
public:
    explicit SystemdUserServices(std::string program = "systemctl") : program_(std::move(program)) {}

    bool IsAvailable() override;
    bool IsInstalled(const std::string& name) override;
    bool QueryState(const std::string& name, DWORD* state) override;
    bool Start(const std::string& name) override;
    bool Stop(const std::string& name) override;
    bool SetStartType(const std::string& name, DWORD startType) override;
    bool ReloadUnits() override;
    bool SetUnitEnabled(const std::string& unit, bool enabled) override;
    bool IsUnitActive(const std::string& unit) override;
    bool StartUnit(const std::string& unit) override;
    bool StopUnit(const std::string& unit) override;

private:
    bool Run(const std::vector<std::string>& arguments, std::string* output = nullptr);

    std::string program_;
};

} // namespace service
