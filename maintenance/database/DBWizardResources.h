#pragma once
// The database wizard's strings and their numbers.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <string>

enum : UINT {
    IDS_STEP_EXPORT = 6103,
    IDS_STEP_IMPORT = 6104,
    IDS_STEP_OPTIMISE_FILES = 6114,
    IDS_STEP_CHECK_SPACE = 6122,
    IDS_NOT_ENOUGH_SPACE = 6123,
    IDS_STEP_CHECK_ORPHANS = 6147,
    IDS_STEP_DELETE_ORPHANS = 6148,
    IDS_STEP_COMPACT_TABLES = 6150,
    IDS_STEP_COMPACT_MEMOS = 6151,
    IDS_STEP_FILE_LIST = 6152,
    IDS_STEP_THUMBNAILS = 6321,
    IDS_SAME_CATALOGUE = 6087,
    IDS_CREATE_EXPORT_FOLDER = 6088,
    IDS_IMPORT_OTHER_VERSION = 6089,
    IDS_EXPORT_EXISTS = 6105,
    IDS_EXPORT_FILE_EXISTS = 6106,
    IDS_FOLDER_TOO_LONG = 6166,
    IDS_FILE_PATH_TOO_LONG = 6167,
    IDS_NO_EXPORT_IN_FOLDER = 6168,
    IDS_BAD_PATH = 6169, // + the code of ValidateExportPath
    IDS_IMPORT_BAD_TEXT_FILE = 6281,
    IDS_IMPORT_DISC_CATALOGUE = 11505,
    IDS_SUCCESS = 6163,         // + the result: 6164 failure, 6165 no connection
    IDS_COMPLETED_TITLE = 6107, // + the mode
    IDS_FAILED_TITLE = 6156,    // + the mode
    IDS_WELCOME_TITLE = 6174,   // + the mode
    IDS_WELCOME_BODY = 6060,    // + the mode
    IDS_SHEET_CAPTION = 11460,  // + the mode
    IDS_MODE_TITLE = 6081,      // + the mode
    IDS_MODE_SUBTITLE = 6091,   // + the mode
    IDS_PROGRESS_TITLE = 6187,  // + the mode
    IDS_PROGRESS_SUBTITLE = 6193,
    IDS_SUMMARY_TITLE = 6124,
    IDS_SUMMARY_SUBTITLE = 6181, // + the mode
    IDS_FINISH = 6118,
    IDS_YES = 6141,
    IDS_NO = 6142,
    IDS_OPTIMISE_SUMMARY = 6078,
    IDS_ORPHANS_SUMMARY = 6140,
    IDS_EXPORT_FORMAT = 6138,
    IDS_EXPORT_LOCATION = 6067,
    IDS_IMPORT_FORMAT = 6069,
    IDS_IMPORT_FROM = 6077,
    IDS_WHOLE_CATALOGUE = 6059,
    IDS_TEXT_FILE = 6246,
    IDS_REMINDER_CAPTION = 6014,
    IDS_REMINDER_TEXT = 6301,
    IDS_REMINDER_YES = 6298,
    IDS_REMINDER_NO = 6299,
    IDS_REMINDER_NEVER = 6300,
};

// The interval names of "BackupTimeInterval" 0 to 6.
extern const UINT kBackupIntervalTexts[7];

HINSTANCE DBWizardModule();
std::string DBWizardText(UINT id);
