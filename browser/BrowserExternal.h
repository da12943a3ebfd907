#pragma once
// What the browser frame hands to the world outside its window: the external photo editors
// (with the list file of editors that take a list of pictures), the desktop's open and edit
// applications, the synchronisation program and its settings file, the disc wizard, the
// print dialogs, the help pages, and the dialogs of the program's other windows that the
// frame starts with its selection. Also the command ids and strings of those commands.
//
// Threads: user-interface thread, except the pure helpers (any thread).

#include "browser/BrowserDatabaseTools.h" // the wizards' results
#include "browser/PhotoEditors.h"
#include "dialogs/SyncSets.h"
#include "model/DirEntry.h"
#include "platform/base/Types.h"
#include "platform/icm/DeviceIcm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace files {
struct VolumeInfo;
}

enum : UINT {
    // External programs and tools
    ID_EDIT_IMAGE = 2138,
    ID_CONFIGURE_EDITORS = 2184,
    ID_OPEN_WITH_PROGRAM = 2185,
    ID_EDIT_WITH_PROGRAM = 2186,
    ID_SYNC_CREATE = 2542,
    ID_SYNC_EDIT = 2543,
    ID_SYNC_DEVICE = 2863,
    ID_CREATE_DISC = 2060,
    ID_PRINT = 2106,
    ID_PRINT_IMAGES = 10377,
    ID_PRINT_CONTACT_SHEET = 10376,
    ID_CREATE_CONTACT_SHEET = 2068,
    ID_CONTACT_MAKER = 2204,
    ID_ORDER_BY_PHONE = 2214,
    ID_HELP_SUPPORT_PAGE = 2023,
    ID_CAPTURE_SETTINGS = 2396,
    ID_SHARE_TELL_FRIEND = 2852,
    ID_SHARE_PROPERTIES = 2853,
    ID_SHARE_MY_WEB_PAGE = 2861,
    ID_PLUGIN_HELP_DECODER_FIRST = 2679,
    ID_PLUGIN_HELP_DECODER_LAST = 2710,
    ID_PLUGIN_HELP_ENCODER_FIRST = 2711,
    ID_PLUGIN_HELP_ENCODER_LAST = 2740,
    ID_PLUGIN_HELP_COMMAND_FIRST = 2761,
    ID_PLUGIN_HELP_COMMAND_LAST = 2790,
};

// Strings of these commands.
enum : UINT {
    IDS_MEDIA_PACKAGE_NEEDED_TEXT = 45,
    IDS_PLUGIN_WITHOUT_HELP = 714,
    IDS_PLUGIN_WITHOUT_HELP_CAPTION = 715,
    IDS_DISC_WIZARD_RUNNING = 1510,
    IDS_SYNC_START_FAILED = 1512,
    IDS_NO_APPLICATION = 1513,
    IDS_STOP_SHARING_SERVER = 10114,
};

// The dialogs, wizards and services of the program's other windows that the frame starts.
enum class ExternalDialog {
    ConfigureEditors,    // entries: none
    SyncWizard,          // text: the suggested source folder; answers: sync, projectName, schedule, syncNow
    SyncSettings,        // value: the dialog (212 projects, 10343 devices)
    SyncSchedule,        // text: the project name
    DiscWizard,          // values: from the file list, from the image basket
    Print,               // value: the command; entries; print request
    CaptureSettings,     // texts: editor path, save folder, settings key, help file
    OnlineLink,          // values: request kind, page
    ShareFolder,         // value: the command (2851 settings, wizard 2851, 2852, 2853, 2861); entries
    ShareCategory,       // value: the command; text: the category's name
    AudioEditor,         // entries: the entry; text: the scratch wave file; kToolOk when kept
    ScreenSaverPictures, // none
    PlugInSettings,      // none
    Quarantine,          // none
    PhoneImport,         // none
    ExclusionSettings,   // answer: changed
    FileListFilters,     // none; kToolOk when the filter settings changed
    ShareSettings,       // value: 2855 settings, 2856 web settings, 2391 share the folder; entries
    SharingServer,       // value: -1 asks the state (the result: 1 running, 2 stopped), 1 start, 0 stop
    AmbryxDiscUpdate,    // answer: entries (the updated disc's entry)
    PdfWizard,           // none (the wizard works on the frame's data-manager context)
};

// The synchronisation settings of one project.
using SyncSettings = SyncSetSettings;

// What the host's print dialog is opened with (the host makes the printing library's own
// request of it, which has another layout: the two must not share a name); its
// colour-management part is filled only while the window's colour manager has colour
// management on: the colour space of the picture printed (owned by the manager), the profiles
// the dialog transforms through and whether it soft-proofs.
struct ExternalPrintSetup {
    std::string productName = "Lumvex";
    std::string settingsKey;
    std::string helpFile;
    std::string layoutHelpFile; // the Print command's only
    bool colourManagement = false;
    icm::HCOLORSPACE colourSpace = nullptr;
    std::string monitorProfile;
    std::string proofProfile;
    std::string printerProfile;
    bool proofing = false;
};

struct ExternalDialogRequest {
    ExternalDialog kind = ExternalDialog::ConfigureEditors;
    CDirRefTable entries;
    std::vector<std::string> texts;
    std::vector<int> values;
    ExternalPrintSetup print;
    // Answers.
    SyncSettings sync;
    std::string projectName;
    bool schedule = false;
    bool syncNow = false;
    bool changed = false;
};

// ---- Editors

// Whether the editor takes a list file: not the program itself, and a version above 3.02 (the
// cached version; for the maker's editors read once from the program).
bool AcceptsFileList(PhotoEditor& editor);

// How an external editor starts: its argument vector and, in list mode, the lines of its list
// file (each path, ended by CR LF when written).
struct EditorLaunch {
    std::vector<std::string> argv;
    std::vector<std::string> listLines;
};
// The start of an editor for the paths (transfer paths of the entries, in order); empty argv
// without paths. Editors of several files get every path as its own argument, or with a list
// file "/FileList" and the file's path (the path is filled in when the file is written).
EditorLaunch BuildEditorLaunch(PhotoEditor& editor, const std::vector<std::string>& paths);

// Writes the list file in the user's cache folder: every line ended by CR LF, readable and
// writable by the user alone. The file's path, "" when it could not be written.
std::string WriteEditorListFile(const std::vector<std::string>& lines);

// ---- Synchronisation (the set files and signatures are in dialogs/SyncSets.h)

// The synchronisation program and the word it expects before the set file's name.
inline constexpr const char* kSyncProgram = kSyncProgramName;
inline constexpr const char* kSyncProgramToken = kImmediateRunToken;

// The named object that lets one disc wizard run at a time on the desktop.
inline constexpr char kDiscWizardObjectName[] = "Lumvex7CreateDiscWizard";

// The help context of the focused pane for F1; -1 for the contents.
int HelpContextOfPane(int paneKind, bool selectiveBrowsing);

// Registers the strings and keys of these commands in the browser's module (once).
void RegisterExternalResources();
inline constexpr UINT IDR_BROWSER_EXTERNAL_KEYS = 9080;
