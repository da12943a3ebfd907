#include "platform/service/testing/FakeServices.h"

namespace service {

FakeServices::FakeServices() : previous_(&Services())
{
    SetServiceManager(this);
}

FakeServices::~FakeServices()
{
    SetServiceManager(previous_);
}

FakeServices::Service& FakeServices::Add(const std::string& name)
{
    return services_[name];
}

FakeServices::Service* FakeServices::Find(const std::string& name)
{
    auto found = services_.find(name);
    return available && found != services_.end() ? &found->second : nullptr;
}

bool FakeServices::IsInstalled(const std::string& name)
{
    return Find(name) != nullptr;
}

bool FakeServices::QueryState(const std::string& name, DWORD* state)
{
    Service* service = Find(name);
    if (!service)
        return false;
    *state = service->stateSource ? service->stateSource() : service->state;
    return true;
}

bool FakeServices::Start(const std::string& name)
{
    requests.push_back("start " + name);
    Service* service = Find(name);
    if (!service || service->startType == SERVICE_DISABLED)
        return false;
    if (service->onStart)
        return service->onStart();
    service->state = SERVICE_RUNNING;
    return true;
}

bool FakeServices::Stop(const std::string& name)
{
    requests.push_back("stop " + name);
    Service* service = Find(name);
    if (!service)
        return false;
    if (service->onStop)
        return service->onStop();
    service->state = SERVICE_STOPPED;
    return true;
}

bool FakeServices::SetStartType(const std::string& name, DWORD startType)
{
    requests.push_back("type " + name + " " + std::to_string(startType));
    Service* service = Find(name);
    if (!service || startType < SERVICE_AUTO_START || startType > SERVICE_DISABLED)
        return false;
    service->startType = startType;
    return true;
}

bool FakeServices::ReloadUnits()
{
    requests.push_back("reload");
    return available;
}

bool FakeServices::SetUnitEnabled(const std::string& unit, bool enabled)
{
    requests.push_back((enabled ? "enable " : "disable ") + unit);
    return available;
}

bool FakeServices::StartUnit(const std::string& unit)
{
    requests.push_back("start " + unit);
    if (available)
        activeUnits.insert(unit);
    return available;
}

bool FakeServices::StopUnit(const std::string& unit)
{
    requests.push_back("stop " + unit);
    activeUnits.erase(unit);
    return available;
}

} // namespace service
