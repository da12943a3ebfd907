#pragma once
// The server settings commands: each runs one settings dialog on a working copy of the settings
// (the caller's record when it hands one in, else freshly loaded), applies and saves the result
// on OK, and copies the working copy back into the caller's record at the end.
//
// Threads: the user-interface thread; every dialog is modal.

#include "sharing/PhotoServerSettings.h"
#include "sharing/ShareListDlg.h"

class QWidget;

namespace DataManager {
class CDataManagerContext;
}

// The share list's folder and category pickers, which the program fills at start; empty, the
// add buttons do nothing.
ShareItemChoosers& ShareListChoosers();

// True when the dialog ended with OK.
bool EditShares(DataManager::CDataManagerContext* context, PhotoServerSettings* settings, QWidget* parent);
bool EditIpRestrictions(DataManager::CDataManagerContext* context, PhotoServerSettings* settings, QWidget* parent);
bool EditServerOptions(DataManager::CDataManagerContext* context, PhotoServerSettings* settings, QWidget* parent);
// The web appearance sheet on the working copy's HTML settings; true when it ended with OK.
bool EditWebAppearance(DataManager::CDataManagerContext* context, PhotoServerSettings* settings, QWidget* parent);
// True when the account changed.
bool EditAccount(DataManager::CDataManagerContext* context, PhotoServerSettings* settings, QWidget* parent);

// Applies the run options and saves; a failed save is told to the user. False then.
bool ApplyAndSave(const PhotoServerSettings& settings, QWidget* parent);
