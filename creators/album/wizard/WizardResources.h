#pragma once
// The album wizard's dialogs, control ids and texts, in the program's module.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <string>

enum : UINT {
    IDD_CORVANTINE_FILE_SETTINGS = 112,
    IDD_CORVANTINE_FILES = 146,
    IDD_CORVANTINE_SETTINGS = 147,
    IDD_CORVANTINE_GENERAL = 150,
    IDD_CORVANTINE_TEXT = 178,
    IDD_CORVANTINE_INTRO = 181,
};

enum : UINT {
    IDB_CORVANTINE_WATERMARK = 503,
    IDB_CORVANTINE_HEADER = 504,
};

enum : UINT {
    IDS_CV_PROJECT_CANNOT_OPEN = 57,
    IDS_CV_PROJECT_NOT_FOUND = 58,
    IDS_CV_PICTURES_MISSING = 60,
    IDS_CV_PROJECT_FILTER = 61,
    IDS_CV_AUDIO_FILES = 71,
    IDS_CV_FILE_SETTINGS_TITLE = 819,
    IDS_CV_FILE_SETTINGS_SUBTITLE = 820,
    IDS_CV_WIZARD_TITLE = 1466,
    IDS_CV_UNSUPPORTED_FILES = 1468,
    IDS_CV_FILES_TITLE = 1470,
    IDS_CV_SETTINGS_TITLE = 1471,
    IDS_CV_FILES_SUBTITLE = 1473,
    IDS_CV_SETTINGS_SUBTITLE = 1474,
};

// Controls.
enum : int {
    // Start page.
    IDC_CV_TITLE = 3581,
    IDC_CV_KIND_PROGRAM = 3556,
    IDC_CV_KIND_SAVER = 3572,
    IDC_CV_KIND_FLASH = 3528,
    IDC_CV_NEW_SHOW = 4072,
    IDC_CV_LOAD_SHOW = 4073,
    IDC_CV_RECENT = 4071,
    IDC_CV_BROWSE_PROJECT = 3677,
    // Picture pages.
    IDC_CV_LIST_PLACE = 3386,
    IDC_CV_ADD = 3319,
    IDC_CV_REMOVE = 3321,
    IDC_CV_UP = 3503,
    IDC_CV_DOWN = 3505,
    // General tab.
    IDC_CV_QUALITY = 3084,
    IDC_CV_AUTO_HIDE = 3088,
    IDC_CV_REPEAT = 3096,
    IDC_CV_AUDIO_LOOP = 3528,
    IDC_CV_AUDIO_ONCE = 3525,
    IDC_CV_AUDIO_FIT = 3527,
    IDC_CV_AUDIO_LOOP_SLIDES = 3533,
    IDC_CV_AUTOMATIC = 3569,
    IDC_CV_MANUAL = 3570,
    IDC_CV_DELAY = 3278,
    IDC_CV_DELAY_SPIN = 3292,
    IDC_CV_BACKGROUND = 3571,
    IDC_CV_AUDIO_FILE = 3444,
    IDC_CV_BROWSE_AUDIO = 3532,
    IDC_CV_ORDER = 3432,
    // Text tab (the header and footer ids are the slide-show text page's).
    IDC_CV_CAPTION_ALIGN = 3548,
    IDC_CV_CAPTION_FONT = 3554,
    IDC_CV_CAPTION_USE_BG = 3550,
    IDC_CV_CAPTION_BG = 3552,
};

HINSTANCE CorvantineWizardModule();
// The text of a string id ("" when missing).
std::string CorvantineWizardString(UINT id);

class QImage;
// The wizard's header (504) and watermark (503) bitmaps, drawn on first use.
QImage CorvantineWizardBitmap(UINT id);
