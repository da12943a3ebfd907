#pragma once
// Starting a program with the user's session: freedesktop autostart entries
// ($XDG_CONFIG_HOME/autostart/<name>.desktop, XDG_CONFIG_HOME defaulting to ~/.config), the
// place of the system's per-user Run key.
//
// Every function may be called from any thread; none keeps state. Results are Win32
// status codes.

#include "platform/base/Errors.h"
#include "platform/base/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace shell {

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
// "/_.,:+@=-") through a temporary file in the autostart folder renamed over the old entry,
// so that a failure leaves the old entry as it was. The folder is made when missing.
// ERROR_INVALID_PARAMETER for a name that is not a plain file name, an empty program, or
// text that is not UTF-8.
LONG WriteAutostartEntry(std::string_view name, const std::string& program, const std::vector<std::string>& arguments);

// Removes the entry; an entry that is not there is success.
LONG RemoveAutostartEntry(std::string_view name);

// True when the entry exists, names a command (a non-empty Exec) and is not hidden.
bool IsAutostartEntryOn(std::string_view name);

}  // namespace shell
