#include "platform/modules/Module.h"

#include <climits>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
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

namespace {

bool IsOwnedFile(const struct stat& facts)
{
    return S_ISREG(facts.st_mode) && (facts.st_uid == getuid() || facts.st_uid == 0) &&
           (facts.st_mode & S_IWOTH) == 0;
}

} // namespace

ModuleHandle LoadOwnedModule(const std::string& path, std::string* error)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat facts {};
    if (fd < 0 || fstat(fd, &facts) != 0 || !IsOwnedFile(facts)) {
        if (fd >= 0)
            close(fd);
        if (error)
            *error = "not a module file of this user";
        return nullptr;
    }
    ModuleHandle module = LoadModule("/proc/self/fd/" + std::to_string(fd), error);
    close(fd);
    return module;
}

bool IsOwnedModuleFile(const std::string& path)
{
    struct stat facts {};
    return stat(path.c_str(), &facts) == 0 && IsOwnedFile(facts);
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
