#pragma once
// The one Save As command of the program. A caller fills a SaveAsRequest (what to save, from
// which picture, under which settings) and calls RunSaveAs, which
//   1. shows the Save As dialog: a file dialog whose types are the formats of every enabled
//      encoder, with a panel that holds the encoder's Options button and, for formats that
//      keep colour profiles, the embed-profile box with the profile's name; changing the type
//      changes the name's extension and drops the options block chosen for the old type;
//   2. asks before audio or a colour profile that the chosen format cannot keep is lost;
//   3. loads the picture (the image's page decoded again from its source, or the caller's dib),
//      cut to the crop rectangle;
//   4. writes it, with the other pages of the source when the format holds several, through
//      ImageWriter under a progress dialog, and tells the user when the file cannot be made.
// It answers 1 when the picture was saved, 0 otherwise (cancelled, refused by the user, or
// failed). Over an existing file nothing is written until every page is (see ImageWriter).
//
// The encoder settings in use are the request's options block; with an options key and prefix
// the last settings the user confirmed in the encoder's dialog are stored per format (see
// EncodeOptions.h): "SaveOptions" for the viewer and editing saves, "ClipboardSaveOptions" for
// the clipboard save, "CapImgSaveOs" for the capture save. Without a stored block for the
// format the encoder's defaults are used, except that a JPEG saved from a JPEG file keeps the
// quality that file was written at (SaveAsStartingOptions).
//
// Threads: the user-interface thread.

#include "imaging/Dib.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Window.h"
#include "writing/EncodeOptions.h"

#include <functional>
#include <string>

class EmbeddedDataList;
class Image;
class Metadata;
class PlugInManager;

enum : int {
    IDD_SAVEAS_PANEL = 3403,
    IDC_SAVEAS_OPTIONS = 3402,
    IDC_SAVEAS_PROFILE_NAME = 3421,
    IDC_SAVEAS_EMBED_PROFILE = 3422,
    // The file dialog's own file-type box and file-name box.
    IDC_SAVEAS_FILE_TYPE = 1136,
    IDC_SAVEAS_FILE_NAME = 1152,
};

// Context help: (control's window, 12, the panel's table of control and help ids ended by a
// zero pair).
using SaveAsHelpFunction = void (*)(HWND control, int command, const DWORD* helpIds);

struct SaveAsRequest {
    HINSTANCE instance;          // whose texts come first (the writers' own stand behind them)
    HWND owner;
    Image* image;                // not owned; when set the page is decoded again from its source
    Dib* dib;                    // not owned; the picture to save when there is no image
    // Asked for the picture to save (not owned) once the dialog and the questions are over, in
    // place of dib, by a caller whose picture may change while they are open.
    std::function<Dib*()> dibSource;
    int page;                    // the page that the dib or the image's current page is
    Metadata* metadata;          // not owned; null takes the image's
    EmbeddedDataList* embedded;  // not owned; null takes the image's
    const char* audioFile;
    int embedProfile;
    const char* profileFile;     // the colour profile to embed
    const char* profileText;     // its name, shown beside the box
    const RECT* crop;            // save only this part
    DWORD format;                // proposed in, chosen out
    const char* sourcePath;      // whose other pages are written when only a dib is given
    const char* initialFolder;
    std::string path;            // proposed name in, chosen path out
    const char* optionsKey;      // sub-key under the user's root of the stored settings
    const char* optionsPrefix;
    EncodeOptionsBlock optionsBlock;
    SaveAsHelpFunction help;
    const char* title;           // null: the program's Save As title
    int deep;                    // decode the image at 16 bits per channel
    // Runs the writing of the file (step 4) elsewhere, such as on a window's worker, and
    // returns once it has ended; the progress dialog is neither shown nor called meanwhile.
    // Empty: the writing runs here under the progress dialog.
    std::function<void(const std::function<void()>& write)> runWrite;

    SaveAsRequest() { Init(); }
    void Init();
    void Free() { optionsBlock.clear(); }
};

int RunSaveAs(PlugInManager& manager, SaveAsRequest& request);

// The settings a run offers and writes with for the request's format until the user chooses
// others: the stored block, else the encoder's defaults, with the JPEG quality of the source
// file (the image's, else sourcePath) when both it and the format are JPEG.
EncodeOptionsBlock SaveAsStartingOptions(PlugInManager& manager, const SaveAsRequest& request);

// Saves the clipboard's picture through RunSaveAs, proposing initialName (may be null) and the
// format the user chose last time (SaveClipFormatID of the file-operation options under
// optionsKey, where the chosen one is stored again). 1 when saved, with the path in
// *savedPath; 0 when the clipboard holds no picture or nothing was saved.
int SaveClipboardImageAs(PlugInManager& manager, HINSTANCE instance, HWND owner, const char* optionsKey,
                         SaveAsHelpFunction help, const char* initialName, std::string* savedPath);
