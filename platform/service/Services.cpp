#include "platform/service/Services.h"

#include "platform/shell/Shell.h"

namespace service {

namespace {

ServiceManager* g_manager = nullptr;

std::string FirstLine(const std::string& text)
{
    const std::size_t end = text.find_first_of("\r\n");
    return text.substr(0, end);
}

} // namespace

ServiceManager& Services()
{
    static SystemdUserServices systemd;
    return g_manager ? *g_manager : systemd;
}

void SetServiceManager(ServiceManager* manager)
{
    g_manager = manager;
}

std::string UnitName(const std::string& serviceName)
{
    std::string unit;
    for (unsigned char c : serviceName) {
        if (c >= 'A' && c <= 'Z')
            unit += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            unit += static_cast<char>(c);
        else
            unit += '-';
    }
    return unit + ".service";
}

bool SetServiceStartType(const std::string& serviceName, DWORD startType)
{
    ServiceManager& manager = Services();
    if (!manager.IsAvailable() || !manager.IsInstalled(serviceName))
        return false;
    return manager.SetStartType(serviceName, startType);
}

bool SystemdUserServices::Run(const std::vector<std::string>& arguments, std::string* output)
{
    std::vector<std::string> argv{program_, "--user"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return shell::RunProcessForOutput(argv, output);
}

bool SystemdUserServices::IsAvailable()
{
    return Run({"show-environment"});
}

bool SystemdUserServices::IsInstalled(const std::string& name)
{
    std::string output;
    if (!Run({"show", "--property=LoadState", "--value", "--", UnitName(name)}, &output))
        return false;
    const std::string state = FirstLine(output);
    return !state.empty() && state != "not-found";
}

bool SystemdUserServices::QueryState(const std::string& name, DWORD* state)
{
    // is-active answers with a non-zero status for every state but active; its word decides.
    std::string output;
    Run({"is-active", "--", UnitName(name)}, &output);
    const std::string word = FirstLine(output);
    if (word.empty())
        return false;
    if (word == "active" || word == "reloading" || word == "refreshing")
        *state = SERVICE_RUNNING;
    else if (word == "activating")
        *state = SERVICE_START_PENDING;
    else if (word == "deactivating")
        *state = SERVICE_STOP_PENDING;
    else if (word == "inactive" || word == "failed")
        *state = SERVICE_STOPPED;
    else
        *state = SERVICE_STATE_UNKNOWN;
    return true;
}

bool SystemdUserServices::Start(const std::string& name)
{
    return Run({"start", "--no-block", "--", UnitName(name)});
}

bool SystemdUserServices::Stop(const std::string& name)
{
    return Run({"stop", "--no-block", "--", UnitName(name)});
}

bool SystemdUserServices::SetStartType(const std::string& name, DWORD startType)
{
    const std::string unit = UnitName(name);
    switch (startType) {
    case SERVICE_AUTO_START:
        return Run({"unmask", "--", unit}) && Run({"enable", "--", unit});
    case SERVICE_DEMAND_START:
        return Run({"unmask", "--", unit}) && Run({"disable", "--", unit});
    case SERVICE_DISABLED:
        return Run({"mask", "--", unit});
    default:
        return false;
    }
}

bool SystemdUserServices::ReloadUnits()
{
    return Run({"daemon-reload"});
}

bool SystemdUserServices::SetUnitEnabled(const std::string& unit, bool enabled)
{
    return Run({enabled ? "enable" : "disable", "--now", "--", unit});
}

bool SystemdUserServices::IsUnitActive(const std::string& unit)
{
    return Run({"is-active", "--quiet", "--", unit});
}

bool SystemdUserServices::StartUnit(const std::string& unit)
{
    return Run({"start", "--no-block", "--", unit});
}

bool SystemdUserServices::StopUnit(const std::string& unit)
{
    return Run({"stop", "--", unit});
}

} // namespace service
