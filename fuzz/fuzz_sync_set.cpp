// Synchronisation set files: the input is read as a set's ".ini" file, by the INI reader under
// both readers of it: the dialogs' (which write it again under the set's name, in the set folder
// and nowhere else, and must read back the same settings) and the synchronisation program's,
// whose reading of the written file must agree with the dialogs' and whose rsync command keeps
// the set's folders after "--". A key set in the file as it is must read back. The input is also
// read as a set's settings block of the catalogue, made again and read again. Anything else is a
// finding.
#include "apps/lumvex-sync/SyncSetFile.h"
#include "dialogs/SyncSets.h"
#include "fuzz/FuzzFolder.h"
#include "platform/files/Profile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    __builtin_trap();
}

bool operator==(const SyncSetSettings& a, const SyncSetSettings& b)
{
    return a.conflictResult == b.conflictResult && a.sourcePath == b.sourcePath &&
           a.destinationPath == b.destinationPath && a.logFilePath == b.logFilePath &&
           a.stopOnErrors == b.stopOnErrors && a.autoReplaceOldFiles == b.autoReplaceOldFiles &&
           a.logFileDetails == b.logFileDetails && a.showCompletionDialog == b.showCompletionDialog &&
           a.destinationSignature == b.destinationSignature;
}

std::string Value(const char* key, const std::string& path)
{
    char value[4096];
    GetPrivateProfileString("Settings", key, "\x01", value, sizeof value, path.c_str());
    return value;
}

// A key set in the file as it is reads back as set, and the keys beside it keep their values.
void RewriteAKey(const std::string& path)
{
    const std::string before = Value("dstpath", path);
    if (!WritePrivateProfileString("Settings", "srcpath", "/probe", path.c_str()))
        return;
    if (Value("srcpath", path) != "/probe" || Value("dstpath", path) != before)
        Fail("a key set in the file does not read back, or moved another");
}

void CheckRsyncCommand(const SyncSet& set)
{
    const std::vector<std::string> argv = RsyncCommand(set);
    std::size_t dashes = 0;
    while (dashes < argv.size() && argv[dashes] != "--")
        ++dashes;
    if (argv.size() != dashes + 3 || argv[dashes + 1] != set.source + "/" || argv[dashes + 2] != set.destination + "/")
        Fail("the set's folders are not the command's last two arguments");
    for (std::size_t i = 1; i < dashes; ++i)
        if (argv[i].rfind("--", 0) != 0)
            Fail("an argument before the folders is not an option");
}

// The settings block of a catalogue record: read and made again, it reads back into settings
// that make the same block (a path that fills its whole field loses its last byte to the zero).
void CheckBlock(const std::uint8_t* data, std::size_t size)
{
    SyncSetSettings settings;
    if (!SyncSetSettings::FromBlock(data, size, &settings))
        return;
    const std::vector<BYTE> block = settings.ToBlock();
    SyncSetSettings again;
    if (!SyncSetSettings::FromBlock(block.data(), block.size(), &again) || again.ToBlock() != block)
        Fail("the settings block reads back differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckBlock(data, size);
    RewriteAKey(fuzz::WriteInput("copy.ini", data, size));
    const std::string path = fuzz::WriteInput("set.ini", data, size);
    SyncSet set;
    if (ReadSet(path, &set))
        CheckRsyncCommand(set);
    SyncSetSettings settings;
    std::string name;
    if (!ReadSyncSettingsFile(path, &settings, &name) || !IsSyncSetName(name))
        return 0;
    const std::string folder = fuzz::FreshFolder("sets");
    if (!WriteSyncSettingsFile(settings, name, folder))
        return 0;
    const std::string written = folder + "/" + name + ".ini";
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.path() == written ? 1 : 1000;
    if (files != 1)
        Fail("the set was written elsewhere than its file in the set folder");
    SyncSetSettings again;
    std::string nameAgain;
    if (!ReadSyncSettingsFile(written, &again, &nameAgain) || !(again == settings) || nameAgain != name) {
        for (const SyncSetSettings* s : {&settings, &again})
            std::fprintf(stderr, "%d [%s] [%s] [%s] %d %d %d %d %d\n", s->conflictResult, s->sourcePath.c_str(),
                         s->destinationPath.c_str(), s->logFilePath.c_str(), s->stopOnErrors, s->autoReplaceOldFiles,
                         s->logFileDetails, s->showCompletionDialog, s->destinationSignature);
        Fail("the set file reads back differently");
    }
    SyncSet program;
    if (!ReadSet(written, &program) || program.name != name || program.source != settings.sourcePath ||
        program.destination != settings.destinationPath || program.conflictResult != settings.conflictResult ||
        (!settings.logFilePath.empty() && program.log != settings.logFilePath) ||
        program.stopOnErrors != (settings.stopOnErrors != 0) ||
        program.autoReplace != (settings.autoReplaceOldFiles != 0) ||
        program.logDetails != (settings.logFileDetails != 0))
        Fail("the program reads the set otherwise than the dialogs");
    return 0;
}
