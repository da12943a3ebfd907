#pragma once
// The acquire wizard's naming rules, shared by the naming page and the transfer: which
// characters a file name may hold, date folder names, the name template's expansion, unique
// names beside existing files, the answer to a name that is taken, and the short histories of
// sub-folder names and destination folders kept under the acquire options' key.
//
// Names are UTF-8; lengths count bytes and are cut on character boundaries. A file name holds
// at most kMaxNameBytes bytes and a path kMaxPathBytes: what the file system takes.
//
// Threads: any, except ResolveNameConflict, whose asker decides where its dialog runs.

#include "model/DirEntry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDataManagerContext;

namespace acquire {

constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxPathBytes = 4095;
// Sub-folder names and destination folders kept.
constexpr std::size_t kMaxSubFolderNames = 15;
constexpr std::size_t kMaxRecentFolders = 8;

// Backslash, slash, colon, asterisk, question mark, double quote, less-than, greater-than,
// vertical bar and the control characters cannot stand in a file name.
bool IsValidNameCharacter(unsigned char c);
bool IsValidName(const std::string& text);
// Each character that cannot stand in a file name becomes "-".
std::string ReplaceInvalidNameCharacters(const std::string& text);
// Exactly four digits, "-", two digits, "-", two digits.
bool IsDateName(const std::string& text);
// Today's date as "yyyy-MM-dd" in the local calendar.
std::string TodayFolderName();
// The current local date and time in the locale's short formats, made a valid name.
std::string NowFileName();

// The text cut to at most bytes bytes, never inside a UTF-8 character.
std::string CutToBytes(const std::string& text, std::size_t bytes);
// Each run of N "#" replaced by the counter written with at least N digits, zero-padded.
std::string ExpandCounterRuns(const std::string& text, long long counter);
// The template of a first run: the placeholder of the date and time the picture was taken,
// then "_####".
std::string DefaultNameTemplate(CDataManagerContext* context);

// The template expanded for the entry (metadata placeholders, invalid characters as "-", the
// counter runs), cut to one file name. Without an entry: "不可用" and false.
bool ExpandNameTemplate(CDataManagerContext* context, const std::string& nameTemplate, std::string* result,
                        const DirEntryRefCountPtr& entry, long long counter);

// The last component's extension with its point ("" when none; a point in a folder name is
// none), and the path without it.
std::string ExtensionOf(const std::string& path);
std::string WithoutExtension(const std::string& path);
// The name cut so that name + extension fits one file name; "" when even the extension
// alone does not fit.
std::string FitName(const std::string& name, const std::string& extension);

// When the path exists, "base (n)ext" for n = 2, 3, ... until one does not. False when no
// such name fits the file system (the path is then unchanged).
bool MakeUniquePath(std::string* path);

// The choices of the duplicate-name dialog; anything else is its Cancel.
enum ConflictChoice : int { kConflictUnique = 0, kConflictSkip = 1, kConflictReplace = 2 };
// Asks the user once per transfer; the choice, or -1 when the dialog was cancelled.
using ConflictAsker = std::function<int()>;
// The answer to a path that may be taken: 1 go on (the path may have become unique, or skip
// set), 0 do not write (cancel set when the dialog was cancelled). remembered is -1 until the
// user has chosen in this transfer.
int ResolveNameConflict(int* remembered, std::string* path, const ConflictAsker& ask, int* cancel, int* skip);

// ---- Histories under the acquire options' key

// The sub-folder names to keep: the current text first unless it is a date name, then the
// others in order, without date names or repeats, at most kMaxSubFolderNames.
std::vector<std::string> SubFolderNamesToStore(const std::string& current, const std::vector<std::string>& others);
// "AcquireNewFolder" as stored (each name ended by a zero, one more zero at the end) and read.
std::vector<std::uint8_t> PackNames(const std::vector<std::string>& names);
std::vector<std::string> UnpackNames(const std::uint8_t* bytes, std::size_t size);

// The destination folders: adding a listed folder only selects it (index 0 answers where it
// is); a new one goes to the top or the end, the oldest past kMaxRecentFolders dropped. The
// index of the folder afterwards.
int AddRecentFolder(std::vector<std::string>& folders, const std::string& folder, bool atTop);
// "AcquireWithinFolder": each folder as an item id list, then an empty list; and read back
// (lists that do not check out end the reading).
std::vector<std::uint8_t> PackFolders(const std::vector<std::string>& folders);
std::vector<std::string> UnpackFolders(const std::uint8_t* bytes, std::size_t size);

// Free bytes of the file system holding the path; false when they cannot be read.
bool FreeBytes(const std::string& path, std::uint64_t* bytes);
// A probe file made in the folder and removed again: whether new files can be written there.
bool IsFolderWritable(const std::string& folder);

} // namespace acquire
