#pragma once
// The path checks of the export and import pages: names the system reserves, destinations that
// cannot take an export, and sources that hold no exported catalogue. Pure functions over the
// file system; any thread.

#include <string>

// Whether a name (upper-cased by the caller) may name a file: not a reserved device name, and
// none of the characters " * / : < > ? \ |.
bool IsValidFileName(const std::string& name);

// Codes of ValidateExportPath; the page shows string 6169 + code.
enum : int { kExportPathOnDisc = 1, kExportPathBadDrive = 2, kExportPathNotReady = 3, kExportPathBadName = 4 };
// False with the code when the path is on an optical disc or its last name is not valid.
bool ValidateExportPath(const std::string& path, int* code);

// The refusals of the export destination for a compressed catalogue copy; 0 when the folder
// may take it. A previous export there (its configuration table with its export record) is no
// refusal: the page asks before it is overwritten.
enum : int {
    kExportIntoCatalogue = 6087, // the catalogue's own folder, or one holding another catalogue
    kExportFolderTooLong = 6166,
};
int CheckExportFolder(const std::string& folder, const std::string& catalogueFolder);
// Whether the folder holds an earlier export ("Config.dbf").
bool HoldsExport(const std::string& folder);
// The longest folder, with its trailing separator, that an export takes.
constexpr std::size_t kMaxExportFolder = 220;
// The longest full path of a text export, less one.
constexpr std::size_t kMaxExportFile = 230;

// The text file's name: ".txt" appended unless it already ends so (exactly).
std::string ExportFileName(const std::string& name);

// 0 when the folder holds an exported catalogue that may be imported; 6087 for the catalogue's
// own folder; 6168 when "Config.dbf" or "Asset.dbf" is missing.
enum : int { kImportNoExport = 6168 };
int CheckImportFolder(const std::string& folder, const std::string& catalogueFolder);

// The folder with one trailing separator.
std::string WithSeparator(const std::string& folder);
