#include "printlayout/host/HostSwitches.h"

#include <algorithm>

namespace tessaline {

namespace {

// The argument behind the switch; false when the switch is missing or last.
bool ValueBehind(const std::vector<std::string>& args, const char* name, std::string* value)
{
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end() || it + 1 == args.end())
        return false;
    *value = *(it + 1);
    return true;
}

bool Has(const std::vector<std::string>& args, const char* name)
{
    return std::find(args.begin(), args.end(), name) != args.end();
}

} // namespace

HostSwitches ParseHostSwitches(const std::vector<std::string>& args)
{
    HostSwitches switches;
    if (Has(args, "-Install")) {
        switches.action = HostAction::Install;
        ValueBehind(args, "-Install", &switches.folder);
    } else if (Has(args, "-Uninstall")) {
        switches.action = HostAction::Uninstall;
    } else if (Has(args, "-SetRegKey")) {
        switches.action = HostAction::SetRegKey;
        switches.complete = ValueBehind(args, "-K", &switches.key) &&
                            ValueBehind(args, "-U", &switches.valueName) &&
                            ValueBehind(args, "-V", &switches.data);
    } else {
        const auto file = std::find_if(args.begin(), args.end(),
                                       [](const std::string& a) { return !a.empty() && a.front() != '-'; });
        if (file != args.end())
            switches.file = *file;
    }
    return switches;
}

} // namespace tessaline
