#include "platform/modules/Module.h"

#include <climits>
#include <mutex>
#include <string_view>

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

namespace {

constexpr std::string_view kInstalledProgramFolder = "/lib/lumvex";

std::mutex& SuiteProgramFolderLock()
{
    static std::mutex lock;
    return lock;
}

std::string& SuiteProgramFolderSetting()
{
    static std::string folder;
    return folder;
}

bool IsFolder(const std::string& path)
{
    struct stat facts {};
    return stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

} // namespace

std::string DataFolderOf(const std::string& programFolder)
{
    const std::string_view folder = programFolder;
    if (folder.size() > kInstalledProgramFolder.size() && folder.ends_with(kInstalledProgramFolder)) {
        const std::string installed =
            std::string(folder.substr(0, folder.size() - kInstalledProgramFolder.size())) + "/share/lumvex";
        if (IsFolder(installed))
            return installed;
    }
    return programFolder;
}

std::string DataFolder()
{
    return DataFolderOf(ProgramFolder());
}

void SetSuiteProgramFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(SuiteProgramFolderLock());
    SuiteProgramFolderSetting() = folder;
}

std::string SuiteProgram(const std::string& name)
{
    std::string folder;
    {
        std::lock_guard<std::mutex> hold(SuiteProgramFolderLock());
        folder = SuiteProgramFolderSetting();
    }
    if (folder.empty())
        folder = ProgramFolder();
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    const std::string path = folder + "/" + name;
    struct stat facts {};
    if (stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode) || access(path.c_str(), X_OK) != 0)
        return {};
    return path;
}

} // namespace modules
