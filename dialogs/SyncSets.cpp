#include "dialogs/SyncSets.h"

#include "dialogs/SyncTasks.h"
#include "platform/files/Volumes.h"
#include "platform/modules/Module.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Shell.h"

#include <QString>

#include <cstring>
#include <filesystem>

std::int32_t SyncDriveSignatureOf(const files::VolumeInfo& volume)
{
    return volume.network ? 0 : static_cast<std::int32_t>(volume.serial);
}

std::int32_t SyncDriveSignature(const std::string& destination)
{
    if (destination.empty() || destination.rfind("\\\\", 0) == 0 || destination.rfind("//", 0) == 0)
        return 0;
    // A destination the first run will make is on the volume of its nearest existing folder.
    std::filesystem::path existing(destination);
    std::error_code error;
    while (!std::filesystem::exists(existing, error) && existing.has_relative_path())
        existing = existing.parent_path();
    files::VolumeInfo volume;
    if (files::GetVolumeInfo(existing.string(), &volume) != ERROR_SUCCESS)
        return 0;
    return SyncDriveSignatureOf(volume);
}

bool FindSyncProgram(std::string* path)
{
    *path = modules::SuiteProgram(kSyncProgramName);
    return !path->empty() || FindRegisteredSyncProgram(path);
}

bool FindRegisteredSyncProgram(std::string* path)
{
    path->clear();
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kAppPathsKey, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    const std::size_t prefix = std::strlen(kSyncProgramKey);
    for (DWORD index = 0; path->empty(); ++index) {
        char name[256];
        DWORD size = sizeof name;
        const LONG found = RegEnumKeyEx(key, index, name, &size);
        if (found == ERROR_MORE_DATA)
            continue;
        if (found != ERROR_SUCCESS)
            break;
        if (std::strlen(name) < prefix || QString::fromUtf8(name, int(prefix)).compare(
                                                QString::fromUtf8(kSyncProgramKey), Qt::CaseInsensitive) != 0)
            continue;
        HKEY program = nullptr;
        if (RegOpenKeyEx(key, name, KEY_READ, &program) != ERROR_SUCCESS)
            continue;
        DWORD type = 0;
        DWORD bytes = 0;
        if (RegQueryValueEx(program, "", &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ && bytes > 0) {
            std::string value(bytes, '\0');
            if (RegQueryValueEx(program, "", &type, reinterpret_cast<BYTE*>(value.data()), &bytes) == ERROR_SUCCESS)
                *path = value.c_str();
        }
        RegCloseKey(program);
    }
    RegCloseKey(key);
    return !path->empty();
}

bool BuildSyncCommand(const std::string& name, std::vector<std::string>* argv)
{
    argv->clear();
    std::string program;
    if (!FindSyncProgram(&program))
        return false;
    *argv = {program, kScheduledRunToken, name + ".ini"};
    return true;
}

void ScheduleSyncSet(const std::string& name, QWidget* parent)
{
    SyncTaskCommand command;
    command.name = name;
    if (!BuildSyncCommand(name, &command.argv))
        return;
    CreateOrUpdateSyncTask(command, parent);
}
