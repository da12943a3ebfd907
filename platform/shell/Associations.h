#pragma once
// Which program the desktop opens a file type with: the freedesktop MIME application
// defaults ("mimeapps.list" files, group [Default Applications], a type's value listing
// desktop entry ids, the first one being the default) and the application entries
// ("<id>.desktop" below the "applications" data folders).
//
// Looked up in the user's configuration folder, the configuration folders of the system,
// then the "applications" folders of the user's and the system's data folders; in each
// folder the files of the current desktops ("<desktop>-mimeapps.list") come before the
// common one. Changes are made to the user's own files only, each written to a temporary
// file and renamed over the old one.
//
// Every function may be called from any thread; none keeps state. Results are Win32 status
// codes.

#include "platform/base/Errors.h"
#include "platform/base/Types.h"

#include <string>
#include <vector>

namespace shell {

// The desktop entry id that opens the MIME type by default ("org.example.Viewer.desktop");
// "" when no defaults file names one.
std::string DefaultApplicationFor(const std::string& mimeType);

// Makes the entry the user's default for each type, keeping every other line of the user's
// defaults file. ERROR_INVALID_PARAMETER for an id or type that is not a plain name.
LONG SetDefaultApplication(const std::string& desktopId, const std::vector<std::string>& mimeTypes);

// True when an application entry with the id is installed for the user or the system.
bool HasApplicationEntry(const std::string& desktopId);

// Writes the user's application entry "<id>" (Type=Application, Name, Exec= the quoted
// program followed by %F, MimeType= the types).
// With an icon, the entry names it (Icon=).
LONG WriteApplicationEntry(const std::string& desktopId, const std::string& name, const std::string& program,
                           const std::vector<std::string>& mimeTypes, const std::string& icon = "");

// An extra way to start an application entry ([Desktop Action <id>], listed in Actions=).
struct DesktopAction {
    std::string id;   // plain letters and digits: "Edit"
    std::string name; // Name=
    std::string exec; // Exec=, as it is to be written
};
// WriteApplicationEntry with the entry's actions.
LONG WriteApplicationEntry(const std::string& desktopId, const std::string& name, const std::string& program,
                           const std::vector<std::string>& mimeTypes, const std::string& icon,
                           const std::vector<DesktopAction>& actions);

// The lines of one group of the user's own defaults file ("[Default Applications]",
// "[Added Associations]") for one MIME type. The file is read with a size limit and line by
// line; lines that are not "key=value" are left as they are when the file is rewritten.
// True when the group has a line for the type; its value, as written, into value.
bool UserAssociationLine(const std::string& group, const std::string& mimeType, std::string* value);
// Replaces the value of the type's first line in the group, adds the line at the group's end
// (the group at the file's end when it has none) or, with a null value, removes that line (and
// a heading at the file's end left with nothing under it, written with the line). Every other
// byte of the file stays as it was. ERROR_INVALID_PARAMETER for a type or value that is not plain.
LONG SetUserAssociationLine(const std::string& group, const std::string& mimeType, const std::string* value);
// The types whose line in the group of the user's defaults file names the entry first (or,
// anywhere, at any place of the list).
std::vector<std::string> UserTypesListing(const std::string& group, const std::string& desktopId,
                                          bool anywhere = false);

// A key of the [Desktop Entry] group of the user's own entry "<id>" ("Icon"); "" when the
// entry or the key is missing.
std::string UserApplicationEntryValue(const std::string& desktopId, const std::string& key);
// Deletes the user's own entry "<id>", that file only; success when there was none.
LONG RemoveUserApplicationEntry(const std::string& desktopId);

// Defines a MIME type for the user (a shared-mime-info package "<type with '-' for '/'>.xml"
// in the user's "mime/packages" folder) with a comment and the file-name patterns that name
// it, matched without regard to case ("*.plp").
LONG WriteUserMimeType(const std::string& mimeType, const std::string& comment,
                       const std::vector<std::string>& globs);
// Tells the desktop that the user's entries or types changed: rebuilds the user's
// desktop-entry and MIME caches with update-desktop-database and update-mime-database, where
// they are installed.
void RefreshUserAssociations();

// An installed application entry that claims a file type.
struct ApplicationEntry {
    std::string id;       // "org.example.Viewer.desktop"
    std::string name;     // Name= (the user's language is not looked up)
    std::string exec;     // Exec=, as written
    std::string path;     // the entry's file
};

// The applications whose entries claim the MIME type (MimeType=, plus the [Added Associations]
// of the defaults files, less their [Removed Associations]; hidden entries and entries
// without Exec= left out): the default first, then by the data folders' order and id. An
// entry id found in an earlier folder hides the same id in later ones.
std::vector<ApplicationEntry> ApplicationsFor(const std::string& mimeType);

// The argument list that starts the entry with the files: Exec= split as the desktop entry
// format quotes it, %f and %u each file (one start per file when no list code is given), %F
// and %U all of them, %c the name, %k the entry's file, %% a percent sign; other codes are
// dropped. A file is always one whole argument, whatever it holds. Empty when Exec= cannot be
// split, names no program or names it with a field code, or the files need one start each (see
// LaunchApplication).
std::vector<std::vector<std::string>> ApplicationCommands(const ApplicationEntry& entry,
                                                          const std::vector<std::string>& files);
// Starts the entry with the files; ERROR_FILE_NOT_FOUND when a program could not be started.
LONG LaunchApplication(const ApplicationEntry& entry, const std::vector<std::string>& files);

// Asks the file manager (org.freedesktop.FileManager1 on the session bus) to show the items
// selected in their folder.
LONG ShowItemsInFolder(const std::vector<std::string>& paths);

} // namespace shell
