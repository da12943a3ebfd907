#pragma once
// The user's own print-layout data beside an installation's, whose folders belong to root:
// "Qor Systems/Tessaline" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
// Templates the user saves or imports and paper types the user adds go there when the
// installed folders cannot take them. Any thread.

#include <string>

namespace engine {

// "<data>/Qor Systems/Tessaline/Templates".
std::string OwnTemplateFolder();
// "<data>/Qor Systems/Tessaline/Pages/": ends with the separator, as the machine's page folder
// value does.
std::string OwnPageFolder();
// Makes the folder and those above it that are missing, private to the user; false when it is
// not a folder afterwards.
bool MakeOwnFolder(const std::string& folder);

} // namespace engine
