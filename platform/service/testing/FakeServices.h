#pragma once
// A service manager in memory: services are added by the test, requests are recorded, and a
// start or stop may run the test's own work (a server in a thread, say) and say whether the
// request succeeded.

#include "platform/service/Services.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace service {

class FakeServices : public ServiceManager {
public:
    struct Service {
        DWORD state = SERVICE_STOPPED;
        DWORD startType = SERVICE_DEMAND_START;
        // When set, a query reads the state here instead of the field above.
        std::function<DWORD()> stateSource;
        std::function<bool()> onStart;
        std::function<bool()> onStop;
    };

    // Installs itself as the manager every caller uses, until destroyed (the one before it
    // comes back then).
    FakeServices();
    ~FakeServices() override;

    Service& Add(const std::string& name);
    Service* Find(const std::string& name);

    bool available = true;
    // Every request, as "start <name>", "stop <name>", "type <name> <n>".
    std::vector<std::string> requests;

    bool IsAvailable() override { return available; }
    bool IsInstalled(const std::string& name) override;
    bool QueryState(const std::string& name, DWORD* state) override;
    bool Start(const std::string& name) override;
    bool Stop(const std::string& name) override;
    bool SetStartType(const std::string& name, DWORD startType) override;
    // Unit requests are recorded as "reload", "enable <unit>", "disable <unit>", "start <unit>",
    // "stop <unit>"; a unit counts as active while it is in activeUnits.
    bool ReloadUnits() override;
    bool SetUnitEnabled(const std::string& unit, bool enabled) override;
    bool IsUnitActive(const std::string& unit) override { return activeUnits.count(unit) != 0; }
    bool StartUnit(const std::string& unit) override;
    bool StopUnit(const std::string& unit) override;

    std::set<std::string> activeUnits;

private:
    ServiceManager* previous_;
    std::map<std::string, Service> services_;
};

} // namespace service
