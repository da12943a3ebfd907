#pragma once
// Small helpers that many windows share: dates on the clipboard and in EXIF form, checks of
// typed numbers and file names with their messages, the history lists of combo boxes in the
// settings store, the lines of a file-list text, and opening a file in its program.
//
// Threads: the user-interface thread, except IsValidSystemTime, FormatExifDateTime,
// IsNonZeroInt64, the system tests, ParseFileListText, the history value's packing,
// and GetMyPicturesIDList, which any thread may call.

#include "platform/base/Types.h"
#include "platform/shell/ItemIdList.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CommandTarget;
class QComboBox;
class QMenu;
class QWidget;

// The clipboard format of a SYSTEMTIME: 16 bytes, eight 16-bit little-endian fields.
inline constexpr const char* kSystemTimeClipboardFormat = "LumvexSYSTEMTIME";

// Year strictly between 1700 and 2400, month at most 12, day at most 31.
bool IsValidSystemTime(const SYSTEMTIME& st);
// "YYYY:MM:DD hh:mm:ss"; 1.
int FormatExifDateTime(const SYSTEMTIME& st, std::string* text);
inline bool IsNonZeroInt64(std::int64_t value) { return value != 0; }

// The date as its block and as the locale's text; false for an invalid date or a clipboard
// that cannot be written.
bool CopyDateToClipboard(HWND owner, const SYSTEMTIME& st);
// The block when the clipboard has one (any other size than 16 bytes is refused), else the
// text read as a date of the user's locale; the answer is IsValidSystemTime of the result,
// which is zero when nothing was read.
bool PasteDateFromClipboard(HWND owner, SYSTEMTIME* st);

// An optional sign, then digits with at most one '.'. Otherwise the message (under the title,
// when a parent is given) and false.
bool ValidateNumberText(HWND parent, const char* title, const char* text);
// Not empty or blank, none of \ / : * ? " < > |, not "." or "..". Otherwise the message (when a
// parent is given) and false.
bool ValidateFileName(HWND parent, const char* name);

// The history value: every text followed by a zero byte, one more zero byte at the end.
// Packing takes texts from the top: at most maxItems when 0 < maxItems < count, and stops
// before the text that would make the bytes (texts and their zero bytes) exceed maxBytes when
// maxBytes > 0. Unpacking stops at the first empty text.
std::string PackComboHistory(const std::vector<std::string>& items, int maxItems, int maxBytes);
std::vector<std::string> UnpackComboHistory(std::string_view value);
// With moveCurrentToTop the current text becomes item 0 (an equal item is removed first). The
// packed items are written as a binary value under the user's key; true when written.
bool SaveComboBoxExHistory(QComboBox* combo, bool moveCurrentToTop, int maxItems, int maxBytes, const char* key,
                           const char* valueName);
// Adds the stored texts that name existing paths, in order; false when the key or the value
// is missing.
bool LoadComboBoxExHistory(QComboBox* combo, const char* key, const char* valueName);
// The same with the caller's test of which stored texts to add (the path box keeps folders on
// removable and CD drives and catalogued discs, which need not be there now).
bool LoadComboBoxExHistory(QComboBox* combo, const char* key, const char* valueName,
                           const std::function<bool(const std::string& text)>& keep);

// The copy-or-move destinations kept under key ("HistMCFDestFolder", packed as a combo
// history): the folder a copy or move to a folder starts in is the newest that still exists,
// else sourceFolder; a confirmed destination becomes the newest (at most 100 are kept).
std::string TransferStartFolder(const char* key, const std::string& sourceFolder);
void RememberTransferDestination(const char* key, const std::string& folder);
// The same over the history a window showed (the entries its user removed stay removed).
void RememberTransferDestination(const char* key, const std::string& folder, std::vector<std::string> history);

// The paths of a file-list text: one a line, in double quotes or up to the first blank or
// tab, to the first empty path. A path longer than 259 characters would be cut into the name
// of another file: it is skipped.
std::vector<std::string> ParseFileListText(std::string_view text);

// Opens the file in its program (the desktop's default application for its type); a file of a
// type without a default application gets the file's context menu at the pointer to choose
// one. False when nothing could be started.
bool ShellOpenFile(const std::string& file, const std::string& directory, const char* verb);

// The system's version tests of callers that chose a way by the Windows release: this system
// is always newer than both.
constexpr bool IsWindowsXPOrLater() { return true; }
constexpr bool IsWindows2000() { return false; }

// The list of the user's pictures folder (XDG_PICTURES_DIR) when it exists, else of the
// documents folder when that exists, else of the home folder; false when no list can be made. The caller frees the list.
bool GetMyPicturesIDList(LPITEMIDLIST* list);

// Takes out of the menu, from its last item to its first, every item that the command target
// leaves grayed (an id without a handler is grayed) and every sub-menu that is left empty;
// separators stay. An item's command id is its action's data.
void DeleteGrayedMenuItems(QMenu* menu, CommandTarget* target);

// The rename dialog: the name is shown for editing (at most 259 characters); OK, enabled only
// while the text differs from the name it started with, accepts a valid file name, which is
// copied back. IDOK, or 0 when cancelled.
int EditFileNameDialog(HWND parent, std::string* name);

// The external-editor dialog's browse button: the user chooses a program, starting at the text
// of the description edit (3805) or in the programs folder; its path goes to the path edit
// (3866), its small icon to the icon control (3864) and its description (its version
// information's, else its file name without extension) to edit 3805, fully selected. The file
// dialog's result: IDOK or IDCANCEL.
int BrowseForProgram(QWidget* dialog);
