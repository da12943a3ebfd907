#include "platform/modules/Module.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace modules {

ModuleHandle LoadModule(const std::string& path, std::string* error)
{
    ModuleHandle module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module && error) {
        const char* reason = dlerror();
        *error = reason ? reason : "";
    }
    return module;
}

void* FindExport(ModuleHandle module, const char* name)
{
    if (!module || !name)
        return nullptr;
    return dlsym(module, name);
}

void FreeModule(ModuleHandle module)
{
    if (module)
        dlclose(module);
}

std::string ProgramFolder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    std::string text(path, static_cast<std::size_t>(length));
    std::size_t slash = text.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : text.substr(0, slash);
}

} // namespace modules
