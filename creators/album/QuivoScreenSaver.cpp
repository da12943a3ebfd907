#include "creators/album/QuivoScreenSaver.h"

#include "core/Options.h"
#include "core/RegKey.h"
#include "creators/album/QuivoData.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/modules/Module.h"
#include "platform/shell/Shell.h"

#include <strings.h>

#include <filesystem>
#include <memory>

namespace {

const char kDesktopKey[] = "Control Panel\\Desktop";
const char kScreenSaverValue[] = "SCRNSAVE.EXE";

} // namespace

std::string OwnScreenSaverPath()
{
    return files::Join(modules::ProgramFolder(), "Lumvex.scr");
}

std::string QuivoDataPath()
{
    const std::string appData = options::AppDataFolder(false);
    return appData.empty() ? std::string() : files::Join(files::Join(appData, "Qor Systems"), "quivo.data");
}

bool SetSystemScreenSaver(const std::string& path)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kDesktopKey);
    // Where xscreensaver runs the user's savers, it is told too; its file is optional.
    shell::SelectXScreenSaverProgram(shell::XScreenSaverSettingsFile(), path);
    return key.WriteString(kScreenSaverValue, path.c_str()) == ERROR_SUCCESS;
}

bool IsOwnScreenSaverActive()
{
    RegKey key;
    if (key.OpenReadKey(HKEY_CURRENT_USER, kDesktopKey) != ERROR_SUCCESS)
        return false;
    std::unique_ptr<char[]> value(key.ReadString(kScreenSaverValue));
    return value && strcasecmp(value.get(), OwnScreenSaverPath().c_str()) == 0;
}

void ApplyScreenSaverChoice(bool useOwn)
{
    if (useOwn)
        SetSystemScreenSaver(OwnScreenSaverPath());
    else if (IsOwnScreenSaverActive())
        SetSystemScreenSaver(std::string());
}

void LoadQuivoPictures(const std::string& file, CDataManagerContext* context, CDirRefTable& list)
{
    if (!context)
        return;
    for (const QuivoRecord& record : ReadQuivoData(file)) {
        std::error_code error;
        if (record.path.empty() || !std::filesystem::exists(record.path, error))
            continue;
        DirEntryRefCountPtr entry = context->GetEntry(record.path);
        if (!entry)
            continue;
        bool listed = false;
        for (std::int32_t i = 0; i < list.GetCount() && !listed; ++i)
            listed = list[i].Get() == entry.Get();
        if (!listed)
            list.Add(entry);
    }
}
