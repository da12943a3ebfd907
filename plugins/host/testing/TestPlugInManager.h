#pragma once
// The plug-in manager that tests start: the one the programs use, but over a private plug-in
// folder and call journal, with no settings left by an earlier test and no questions asked.

#include "plugins/host/PlugInManager.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace plugintest {

// Clears the stored settings, copies each module (a file path) under its own name into
// plugInFolder, names that folder as the private plug-in folder and starts a manager that
// keeps its journal in journalFolder and runs unattended. The caller scans the families it
// wants. Returns null, with the reason recorded as a test failure, when the manager does not
// start. Both folders must outlive the manager. Thread: the test's own.
std::unique_ptr<PlugInManager> StartPlugInManager(const std::string& plugInFolder, const std::string& journalFolder,
                                                  std::initializer_list<const char*> modules);

// The encoder wrapper of the module with that file name ("IEP_Script.zpm"), or null.
IE_PlugIn* FindEncoder(PlugInManager& manager, const std::string& fileName);

}  // namespace plugintest
