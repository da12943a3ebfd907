#pragma once
// The project file type of the print-layout product on the desktop, for the current user: an
// application entry that opens projects with the host, and the MIME type of ".plp" files with
// that entry as its default. Also the one product setting the installer may write.
//
// Results are Win32 status codes. Any thread, one call at a time.

#include "platform/base/Types.h"

#include <string>

namespace tessaline {

inline constexpr char kProjectDesktopId[] = "Tessaline.PLP.desktop";
inline constexpr char kProjectMimeType[] = "application/x-plp";
inline constexpr char kProjectTypeName[] = "Tessaline Project";
inline constexpr char kHostProgramName[] = "Tessaline31";
// The settings the installer may write: this key and the keys below it.
inline constexpr char kProductSettingsKey[] = "SOFTWARE\\Qor Systems\\Tessaline\\31";

// Writes the entry (opening projects with the host in the folder; its icon beside the host,
// unless the present entry's icon holds "%1", which stays), the type and its default, then
// tells the desktop. ERROR_INVALID_PARAMETER for an empty folder.
LONG InstallProjectFileType(const std::string& folder);
// Removes the host's own entry only; the type and its default stay.
LONG UninstallProjectFileType();

// Whether the key path is the product's settings key or one below it (names compared as the
// registry does: without case, doubled and trailing separators ignored).
bool IsProductSettingsKey(const std::string& key);
// Writes the text value under the machine hive, or under the user's when the machine hive
// cannot be written (a machine write removes the user's copy). A key outside the product's
// is refused with ERROR_ACCESS_DENIED and a message for the user in *message.
LONG SetProductValue(const std::string& key, const std::string& name, const std::string& data,
                     std::string* message);

} // namespace tessaline
