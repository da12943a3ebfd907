#pragma once
// Starting a program with the user's session: freedesktop autostart entries
// ($XDG_CONFIG_HOME/autostart/<name>.desktop, XDG_CONFIG_HOME defaulting to ~/.config),
// and the user's folders that the options need.
//
// Every function may be called from any thread; none keeps state. Results are Win32
// status codes.

#include "platform/base/Errors.h"
#include "platform/base/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// $XDG_CONFIG_HOME when it holds an absolute path, else ~/.config; never with a final '/'.
// It need not exist.
std::string UserConfigFolder();

// Creates the folder and every missing folder above it (new ones 0700, as the XDG base
// folders ask). An existing folder is success; a file in the way is ERROR_FILE_EXISTS.
LONG CreateFolderPath(const std::string& path);

// The user's pictures folder (XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures) when it
// exists; else the documents folder found the same way when that exists; else the home
// folder.
std::string UserPicturesFolder();

// The bytes of the item id list that names an absolute path: the file-system root item,
// one name item per component, and the terminating empty item. Empty when the path is not
// absolute or holds a component that is not a plain name.
std::vector<BYTE> ItemIdListBytesFromPath(const std::string& absolutePath);

// The full path of the running program file; "" when it cannot be found.
std::string RunningProgramPath();

// The autostart folder and the entry file of a name.
std::string AutostartFolder();
std::string AutostartEntryPath(std::string_view name);

// One argument of an Exec line: in double quotes with ", `, $ and \ escaped, % doubled,
// then escaped as a string value (\\, \n, \t, \r), as the Desktop Entry rules ask.
std::string QuoteExecArgument(std::string_view argument);

// Writes the entry "<name>.desktop" (Type=Application, Name=name, Exec= the quoted program
// followed by the arguments, quoted where they hold more than letters, digits and
// "/_.,:+@=-") through a temporary file in the autostart folder
// renamed over the old entry, so that a failure leaves the old entry as it was. The folder
// is made when missing. ERROR_INVALID_PARAMETER for a name that is not a plain file name or
// text that is not UTF-8.
LONG WriteAutostartEntry(std::string_view name, const std::string& program, const std::vector<std::string>& arguments);

// Removes the entry; an entry that is not there is success.
LONG RemoveAutostartEntry(std::string_view name);

// True when the entry exists, names a command (a non-empty Exec) and is not hidden.
bool IsAutostartEntryOn(std::string_view name);

}  // namespace shell
