#pragma once
// Loading shared objects (plug-in modules) and finding their exports, the folder of the
// running program, and where the suite keeps its data and its other programs.
//
// A module is loaded with every symbol resolved at once and its own symbols kept to itself
// (RTLD_NOW | RTLD_LOCAL), so two modules may export the same names. Every function may be
// called from any thread; the loader serialises itself.

#include <string>

namespace modules {

using ModuleHandle = void*;

// Null when the module cannot be loaded; the loader's reason goes to *error when given.
ModuleHandle LoadModule(const std::string& path, std::string* error = nullptr);
// As LoadModule, for a module from a folder the user names: only a regular file owned by the
// user or by root whose mode lets no one else write it is loaded. The file is checked and
// loaded through one open descriptor, so a file swapped in after the check is never loaded.
ModuleHandle LoadOwnedModule(const std::string& path, std::string* error = nullptr);
// Whether the file passes that check now.
bool IsOwnedModuleFile(const std::string& path);
// The address of an export, null when the module has none of that name.
void* FindExport(ModuleHandle module, const char* name);
// Null does nothing.
void FreeModule(ModuleHandle module);

// The folder of the running program's file, without a final '/'; "" when unknown.
std::string ProgramFolder();

// The folder of the suite's data files (help pages, tips, templates, paper types, ...), without
// a final '/'. An installed suite keeps its programs, plug-ins and page libraries together in
// "<prefix>/lib/lumvex" and its data in "<prefix>/share/lumvex"; a build tree keeps the data
// beside the programs. "" when the program's folder is unknown.
std::string DataFolder();
// The same for a given program folder.
std::string DataFolderOf(const std::string& programFolder);

// The suite's program of that name beside the running program (programs are built and
// installed together), when it is an executable file there; "" otherwise.
std::string SuiteProgram(const std::string& name);
// For tests: the folder SuiteProgram looks in ("" restores the program's own). The test main
// gives each case an empty one, so that no case meets the build's programs by chance.
void SetSuiteProgramFolder(const std::string& folder);

} // namespace modules
