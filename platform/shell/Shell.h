#pragma once
// The desktop shell: the user's special folders, shell folders over item id lists,
// file type names and icons, the open and edit verbs, and shortcuts.
//
// Functions without Qt types may be called from any thread. FileTypeIcon needs the
// application object and belongs to the user-interface thread. A ShellFolder is a value
// that one thread uses at a time.

#include "platform/base/Errors.h"
#include "platform/base/Types.h"
#include "platform/shell/ItemIdList.h"

#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

class QIcon;

namespace shell {

// ---- Special folders --------------------------------------------------------------

enum class SpecialFolder {
    Home,
    Desktop,
    Documents,
    Pictures,
    Music,
    Videos,
    Downloads,
    AppData,       // per-user settings that travel with the user: $XDG_CONFIG_HOME
    LocalAppData,  // per-user data of this machine: $XDG_DATA_HOME
    Cache,         // $XDG_CACHE_HOME
    State,         // per-user state that outlives a run (logs): $XDG_STATE_HOME
    Temp,
};

// The folder's path (never with a final '/'); it need not exist yet.
std::string GetSpecialFolder(SpecialFolder folder);

// Reads the lines XDG_<NAME>_DIR="$HOME/..." or "/..." of a user-dirs.dirs text into
// name -> absolute path (the key is the <NAME> part, such as "PICTURES"). Relative
// values and any other $ variables are ignored, as the format requires.
std::map<std::string, std::string> ParseUserDirs(std::string_view text, const std::string& home);

// ---- Shell folders ----------------------------------------------------------------

// Item attribute bits asked for and answered by ParseDisplayName and GetItemAttributes.
// Rename, delete and move need a folder that may be written and searched (in a sticky folder
// also the item's or the folder's ownership, unless the caller is root) and an item that is
// no mount point; copy needs an item that may be read.
enum : DWORD {
    SFGAO_CANCOPY = 0x00000001,
    SFGAO_CANMOVE = 0x00000002,
    SFGAO_CANRENAME = 0x00000010,
    SFGAO_CANDELETE = 0x00000020,
    SFGAO_LINK = 0x00010000,
    SFGAO_READONLY = 0x00040000,
    SFGAO_FOLDER = 0x20000000,
    SFGAO_FILESYSTEM = 0x40000000,
};
// Display-name forms.
enum : DWORD {
    SHGDN_NORMAL = 0,
    SHGDN_INFOLDER = 1,
    SHGDN_FORPARSING = 0x8000,
};

// A folder of the shell namespace, named by its absolute item id list.
class ShellFolder {
public:
    // The Desktop, the top of the namespace.
    ShellFolder();
    ~ShellFolder();
    ShellFolder(const ShellFolder&) = delete;
    ShellFolder& operator=(const ShellFolder&) = delete;

    // A folder for an absolute list; null when the list is not well-formed or names a
    // file-system entry that is not an existing folder.
    static ShellFolder* Bind(LPCITEMIDLIST absolute);

    LPCITEMIDLIST AbsoluteList() const { return absolute_; }
    bool IsDesktop() const;

    // A list relative to this folder for a display name: below the Desktop an absolute
    // path; below a file-system folder a relative path or an absolute path inside it.
    // *attributes (when given) is reduced to the asked bits that the item has. The
    // named item must exist. Null on failure.
    LPITEMIDLIST ParseDisplayName(const std::string& name, DWORD* attributes) const;

    // The display name of a relative list: the last item's name, or with
    // SHGDN_FORPARSING (without SHGDN_INFOLDER) its full path. "" when unknown.
    std::string DisplayNameOf(LPCITEMIDLIST relative, DWORD flags) const;

private:
    explicit ShellFolder(LPITEMIDLIST absolute) : absolute_(absolute) {}
    LPITEMIDLIST absolute_;
};

// The attributes of the item that an absolute list names, reduced to the asked bits: a path
// as above (SFGAO_LINK for a symbolic link); the Desktop, Computer and Network are folders
// and nothing else. False when the list is not well-formed or its path does not exist.
bool GetItemAttributes(LPCITEMIDLIST absolute, DWORD* attributes);

// The file-system path of a list: its path, or the Desktop's folder for the Desktop; "" for
// a place without one (Computer, Network) and for a list that is not well-formed.
std::string PathFromItemIdList(LPCITEMIDLIST list);

// ---- File types --------------------------------------------------------------------

// The file type's description in the user's language ("JPEG image"), by name and,
// for an existing file, by content.
std::string FileTypeName(const std::string& path);
// The MIME type name ("image/jpeg").
std::string FileMimeType(const std::string& path);
// Whether the MIME database knows files of the extension (given without its dot) by name.
bool IsKnownExtension(std::string_view extension);
// The type's icon from the icon theme, else its generic icon, else a plain document
// (or folder) icon that is always there. Needs the application object.
QIcon FileTypeIcon(const std::string& path);
// The same by the name alone (no file is looked at): a folder's type is "inode/directory".
std::string FileMimeTypeByName(const std::string& name, bool folder);
QIcon FileTypeIconByName(const std::string& name, bool folder);

// ---- Processes and verbs -----------------------------------------------------------

// Starts a program with exactly these arguments (argv[0] is looked up in PATH unless
// it holds a '/'); no shell is involved. With pid the caller must reap the child with
// waitpid; without it the program runs detached and leaves no zombie. Fails with
// ERROR_FILE_NOT_FOUND when the program cannot be started.
LONG StartProcess(const std::vector<std::string>& argv, pid_t* pid = nullptr);

// Runs a program as StartProcess does, waits for it and gives what it wrote to its standard
// output (its errors are dropped). True when it ran and exited with 0.
bool RunProcessForOutput(const std::vector<std::string>& args, std::string* output = nullptr);

// Opens a file or URL in the desktop's default application ("open") or its editor
// ("edit"; the desktop offers one default application for both). The program is
// xdg-open, or the one named by $LUMVEX_OPEN_PROGRAM. A relative name that starts with
// '-' is passed as "./name" so that it is never taken for an option.
LONG ShellOpen(const std::string& target, std::string_view verb = "open", pid_t* pid = nullptr);

// ---- Shortcuts ---------------------------------------------------------------------

// A shortcut named "*.desktop" is a freedesktop Link entry (Type=Link, URL=file://...,
// Name = the description or the target's name); any other name is a symbolic link.
LONG CreateShortcutFile(const std::string& target, const std::string& linkPath, const std::string& description);

struct ShortcutTarget {
    std::string path;  // a local file or folder
    std::string url;   // any other URL (a web shortcut)
};
// Reads a symbolic link (relative targets are made absolute against the link's folder),
// a freedesktop Link entry, or a web shortcut ("[InternetShortcut]" with URL=).
LONG ReadShortcutFile(const std::string& linkPath, ShortcutTarget* target);

// Escapes a value of a desktop entry (\s for a leading space, \n, \t, \r, \\).
std::string EscapeDesktopValue(std::string_view value);

// ---- The X screen saver's choice ----------------------------------------------------

// The user's xscreensaver settings file, "~/.xscreensaver".
std::string XScreenSaverSettingsFile();
// Makes the program (a path) the one saver of an xscreensaver settings file: its entry in
// "programs:" is appended when no entry runs it, "mode:" becomes "one" and "selected:" its
// index. An empty program turns the saver off ("mode: off"), as no screen saver at all.
// Other resources and entries stay as they are; the file is replaced whole. False when the
// file does not exist (nothing is made) or cannot be written.
bool SelectXScreenSaverProgram(const std::string& settingsFile, const std::string& program);

}  // namespace shell
