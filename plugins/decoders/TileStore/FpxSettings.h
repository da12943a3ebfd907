#pragma once
// The FlashPix plug-in's one setting, MaxResolution: the index (0-5) of the largest resolution
// the image information reports, kept as 4 bytes (REG_BINARY "MaxResolution") under the current
// user's "Software\<company>\<product>\PlugIns\FPX", the names being the host's (its init
// record). The module reads it at its initialisation and writes it from its dialog.
//
// Threads: any; each call opens and closes the store.

#include "plugins/interface/LumvexPlugIn.h"

#include <string>

namespace fpx {

std::string SettingsKey(const PlugInInitRecord& init);
// false when the key or a 4-byte value is missing (the index is then untouched).
bool ReadMaxResolution(const std::string& key, int* index);
// Creates the key when it is missing; false when it cannot be written.
bool WriteMaxResolution(const std::string& key, int index);

// The module's key, known once IDP_Init ran ("" before).
std::string ModuleSettingsKey();
void SetModuleSettingsKey(const std::string& key);

// The settings dialog (Qt): the resolution list with the current setting; OK stores the
// choice at once and writes it, and stays open when it cannot be written; Cancel changes
// nothing. 0, or -2 outside the application's user-interface thread or without a widget
// application.
int ShowSettingsDialog();

} // namespace fpx
