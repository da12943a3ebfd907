#pragma once
// The backup wizard's eight pages over CBackupWizard: welcome, update, type, location,
// summary, write (disc sets only), progress and finish. The pages show the engine's records
// and hand the user's choices back; the engine decides where the wizard goes.
//
// Threads: user-interface thread.

#include "maintenance/backup/BackupWizard.h"
#include "platform/ui/Dialogs.h"

#include <functional>

namespace backup {

// The pages in the sheet's order.
enum BackupPageIndex : int {
    kWelcomePage,
    kUpdatePage,
    kTypePage,
    kLocationPage,
    kSummaryPage,
    kWritePage,
    kProgressPage,
    kFinishPage,
};

enum : UINT {
    IDC_WELCOME_TITLE = 6113,
    IDC_WELCOME_TEXT = 6114,
    IDC_NEW_BACKUP = 6362,
    IDC_UPDATE_BACKUP = 6363,
    IDC_UPDATE_SETS = 6156,
    IDC_NO_THUMBNAILS = 6159,
    IDC_DISC_THUMBNAILS = 6160,
    IDC_ALL_THUMBNAILS = 6161,
    IDC_BACKUP_FILES = 6119,
    IDC_IMAGES = 6337,
    IDC_MEDIA = 6338,
    IDC_ARCHIVES = 6340,
    IDC_SOURCE_GROUP = 6167,
    IDC_LOCAL_DRIVES = 6168,
    IDC_NETWORK_DRIVES = 6372,
    IDC_ONE_FOLDER = 6169,
    IDC_FOLDER_EDIT = 6170,
    IDC_FOLDER_BROWSE = 6171,
    IDC_LOCATION_PROMPT = 6373,
    IDC_DESTINATIONS = 11007,
    IDC_DESTINATION_BROWSE = 6143,
    IDC_SET_NAME = 6175,
    IDC_SET_NAME_LABEL = 6176,
    IDC_SUMMARY_SIZE = 6158,
    IDC_WRITE_SPEEDS = 6152,
    IDC_FINALISE = 6153,
    IDC_DVD_NOTE = 11507,
    IDC_FINISH_MESSAGE = 11009,
    IDC_FINISH_NAME = 11010,
};

// The sheet's pages for the wizard; ask answers the pages' message boxes (by default the
// boxes themselves).
void BuildBackupSheet(PropertySheet& sheet, CBackupWizard* wizard, std::function<int(UINT id, UINT type)> ask = {});

// Topic 4300 of the program's help.
void OpenBackupHelp();

} // namespace backup
