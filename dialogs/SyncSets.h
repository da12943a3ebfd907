#pragma once
// Synchronisation sets: the settings block a set keeps in the catalogue, the set file that the
// synchronisation program (lumvex-sync) reads, the names a set may have, where the program is
// installed and how it is started for a set.
//
// A set file lives in the user's own data folder ("Qor Systems/Sync" under $XDG_DATA_HOME), so
// no other user can change what a set copies; a set's name is a plain file name of at most
// kSyncSetNameLimit bytes.
//
// Threads: any thread, except ScheduleSyncSet (user-interface thread).

#include "platform/base/Types.h"

#include <cstdint>
#include <string>
#include <vector>

class QString;
class QWidget;

namespace files {
struct VolumeInfo;
}

// The synchronisation settings of one set (the 804-byte block of the catalogue's device record
// and of the set file).
struct SyncSetSettings {
    static constexpr std::size_t kBlockSize = 804;
    static constexpr std::size_t kPathSize = 260;

    std::int32_t conflictResult = 0; // 0 ask, 1 always replace, 2 skip a newer destination file
    std::string sourcePath;
    std::string destinationPath;
    std::string logFilePath;
    std::int32_t stopOnErrors = 0;
    std::int32_t autoReplaceOldFiles = 0;
    std::int32_t logFileDetails = 0;
    std::int32_t showCompletionDialog = 0;
    std::int32_t destinationSignature = 0;

    // The settings of a new set.
    static SyncSetSettings NewSet(const std::string& sourcePath = std::string());

    // The block: little-endian integers, paths cut to 259 bytes and ended by zeros.
    std::vector<BYTE> ToBlock() const;
    // The settings of a stored block: each path ends at its first zero or at its field's end,
    // the four switches read as 0 or 1. False, with nothing read, for a block shorter than a
    // whole one (a catalogue record may hold any length).
    static bool FromBlock(const BYTE* block, std::size_t length, SyncSetSettings* settings);
};

// Catalogue kinds of the sync-device records (kind byte, second byte).
inline constexpr BYTE kFolderSyncSetKind = 1;
inline constexpr BYTE kDeviceSyncSetKind = 255;
inline constexpr BYTE kSyncSetSecondByte = 255;

// ---- Names

// The longest name in bytes: the set file and every question that shows the name stay short.
inline constexpr std::size_t kSyncSetNameLimit = 200;
// The name as a name box keeps it: at most 259 characters, without any of " / : * ? < > | \.
// *removed tells whether a character was left out.
QString FilterSyncSetName(const QString& text, bool* removed = nullptr);
// True for an empty text or one of white space only.
bool IsBlankName(const std::string& text);
// A name that names one file in the set folder: not blank, no folder part, not hidden or
// relative, no line end or character the name boxes leave out, at most kSyncSetNameLimit bytes.
bool IsSyncSetName(const std::string& name);

// ---- Set files

// The folder of the set files: "Qor Systems/Sync" in the user's data folder.
std::string SyncSettingsFolder();
// "<folder>/<name>.ini"; empty for a name IsSyncSetName refuses. With create, the folder is
// made first (private to the user).
std::string GetSyncSetFilePath(const std::string& name, bool create = false,
                               const std::string& folder = SyncSettingsFolder());
// Writes the set file with the settings in section "Settings"; false when the name is
// refused or the file could not be written.
bool WriteSyncSettingsFile(const SyncSetSettings& settings, const std::string& name,
                           const std::string& folder = SyncSettingsFolder());
// Reads a set file back; false when it has no "Settings" section.
bool ReadSyncSettingsFile(const std::string& path, SyncSetSettings* settings, std::string* name = nullptr);
// The default log of the sets: "sync.log" in the set folder.
std::string DefaultSyncLogPath();

// The destination drive's signature: 0 for an empty path, a UNC path ("\\" or "//") or a
// volume on the network, else the serial number of the volume of the destination (or of its
// nearest existing folder).
std::int32_t SyncDriveSignature(const std::string& destination);
std::int32_t SyncDriveSignatureOf(const files::VolumeInfo& volume);

// ---- The synchronisation program

// The words the program expects before the set file's name: six letters and a blank, one for a
// scheduled run and one for a run the user starts. Each goes as an argument of its own.
inline constexpr char kScheduledRunToken[] = "schrun ";
inline constexpr char kImmediateRunToken[] = "runini ";
// The program's name, and the App Paths key the installer writes for it in the machine hive.
inline constexpr char kSyncProgramName[] = "lumvex-sync";
inline constexpr char kAppPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
inline constexpr char kSyncProgramKey[] = "sync.exe";

// The synchronisation program: the suite's own beside the running program (where the suite was
// built or installed), else the one the machine hive registers; false when there is neither.
bool FindSyncProgram(std::string* path);
// The program path from the first App Paths key whose name begins with "sync.exe" (ignoring
// case) and whose default value is text; false when there is none.
bool FindRegisteredSyncProgram(std::string* path);
// The argument vector of a scheduled run: the program, the scheduled token and "<name>.ini".
// False, with an empty vector, when the program is not found.
bool BuildSyncCommand(const std::string& name, std::vector<std::string>* argv);
// Schedules the set (the schedule editor asks when); nothing when the program is not found.
void ScheduleSyncSet(const std::string& name, QWidget* parent);
