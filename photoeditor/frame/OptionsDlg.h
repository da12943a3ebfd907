#pragma once
// The editor window's Options sheet: program interface, plug-in folders, undo memory, file
// associations and miscellaneous settings. The pages edit the window's ProgramOptions in place
// while the sheet is open; the caller keeps a copy and puts it back on anything but OK. The
// two warning switches are written to the profile on OK and are not undone by a cancel.
//
// Threads: the user-interface thread.

#include "photoeditor/Settings.h"
#include "platform/ui/Dialogs.h"

#include <cstdint>
#include <functional>
#include <string>

namespace filters {
class AdobePlugInManager;
}
class CColorBtn;
class PlugInManager;
class QSpinBox;
class QTreeWidget;

enum : UINT {
    IDD_PE_FILE_ASSOC_PAGE = 111,
    IDD_PE_INTERFACE_PAGE = 112,
    IDD_PE_MISC_PAGE = 113,
    IDD_PE_PLUGINS_PAGE = 114,
    IDD_PE_UNDO_PAGE = 115,

    IDS_PE_PLUGIN_FOLDER = 580,
    IDS_PE_FOLDER_LISTED = 603,
    IDS_PE_SELECT_PLUGIN_FOLDER = 628,
    IDS_PE_OPTIONS = 632,
    IDS_PE_OTHER_PLUGINS_ADDRESS = 715,
    IDS_PE_UNDO_TOO_LARGE = 719,
};

enum : int {
    // Interface page.
    IDC_PE_OPT_WINDOW_COLOUR = 2070,
    IDC_PE_OPT_SAVE_NOTHING = 2179,
    IDC_PE_OPT_SAVE_PLACEMENT = 2180,
    IDC_PE_OPT_SAVE_SIZE = 2181,
    IDC_PE_OPT_MAIN_TEXT = 2500,
    IDC_PE_OPT_MAIN_LARGE = 2501,
    IDC_PE_OPT_DRAW_LARGE = 2502,
    IDC_PE_OPT_DRAW_TEXT = 2503,
    IDC_PE_OPT_CUSTOMIZE = 2522,
    // Plug-ins page.
    IDC_PE_OPT_ADD_PATH = 2032,
    IDC_PE_OPT_FOLDERS = 2115,
    IDC_PE_OPT_PLUGIN_SETTINGS = 2154,
    IDC_PE_OPT_REMOVE_PATH = 2176,
    IDC_PE_OPT_OTHER_PLUGINS = 2253,
    IDC_PE_OPT_SCAN_AT_START = 2534,
    // Undo/Redo page.
    IDC_PE_OPT_UNDO_ACTIVE = 2109,
    IDC_PE_OPT_UNDO_COMPRESS = 2245,
    IDC_PE_OPT_UNDO_SIZE = 2248,
    // Miscellaneous page.
    IDC_PE_OPT_ACTUAL_SIZE = 2030,
    IDC_PE_OPT_FIT = 2038,
    IDC_PE_OPT_GAMMA_TEXT = 2090,
    IDC_PE_OPT_GAMMA_SPIN = 2227,
    IDC_PE_OPT_SOURCE_FOLDER = 2263,
    IDC_PE_OPT_LAST_FOLDER = 2268,
    IDC_PE_OPT_GAMMA = 2329,
    IDC_PE_OPT_LUMVEX_GAMMA = 2330,
    IDC_PE_OPT_WARN_READ_ONLY = 2491,
    IDC_PE_OPT_WARN_SELECTION = 2492,
    IDC_PE_OPT_COLOUR_MANAGEMENT = 2523,
};

inline constexpr int kOptionsHelpTopic = 100;
// The undo size is stored as a signed 32-bit byte count.
inline constexpr std::uint64_t kMaxUndoBufferBytes = std::uint64_t{2047} << 20;

// Runs the sheet on firstPage (0 interface ... 4 miscellaneous) over the options and the filter
// host's folder list (null: an empty list that is never written). foldersChanged, when given,
// tells whether the user touched the folder list. customizeAllowed enables Customize...
// (only the first editor window customises its bars). plugIns serves Plug-in settings...
// IDOK or IDCANCEL.
int ShowOptionsDialog(QWidget* parent, filters::AdobePlugInManager* folders, ProgramOptions& options, int firstPage,
                      int* foldersChanged, bool customizeAllowed = true, PlugInManager* plugIns = nullptr);

// The main program's display gamma; 1.0 when it sets none.
double GetLumvexGamma();
// Whether the main program is installed: its App Paths entry names a program.
bool IsLumvexInstalled();

// The memory an undo buffer may take: available physical memory and free swap.
std::uint64_t AvailableUndoMemory();

// Seams for callers that answer without a user. The folder picker answers the chosen folder
// (false when cancelled); the memory probe replaces AvailableUndoMemory. Null restores them.
using PluginFolderPicker = std::function<bool(QWidget* owner, std::string& folder)>;
void SetPluginFolderPicker(PluginFolderPicker picker);
using MemoryProbe = std::function<std::uint64_t()>;
void SetUndoMemoryProbe(MemoryProbe probe);

// The file-types work runs the associations page: init when it is first shown, command for its
// buttons, apply on OK (false keeps the sheet open). Until it is installed the page is empty.
class PropertyPage;
struct FileAssociationPageHandler {
    std::function<void(PropertyPage& page)> init;
    std::function<void(PropertyPage& page, UINT id)> command;
    std::function<bool(PropertyPage& page)> apply;
};
void SetFileAssociationPageHandler(FileAssociationPageHandler handler);

// The pages, for tests that drive a running sheet.
class COptionsDlg;

class CInterfacePage : public PropertyPage {
public:
    CInterfacePage(ProgramOptions& options, bool customizeAllowed);
    BOOL OnSetActive() override;
    bool OnCommand(UINT id) override;
    BOOL OnApply() override;
    void OnHelp() override;

private:
    void StoreChoices();
    ProgramOptions& options_;
    bool customizeAllowed_;
    bool initialised_ = false;
    CColorBtn* colour_ = nullptr;
    COLORREF editedColour_ = 0;
};

class CPluginsPage : public PropertyPage {
public:
    CPluginsPage(ProgramOptions& options, filters::AdobePlugInManager* folders, int& foldersChanged,
                 PlugInManager* plugIns);
    BOOL OnSetActive() override;
    bool OnCommand(UINT id) override;
    BOOL OnApply() override;
    void OnHelp() override;

private:
    void AddPath();
    ProgramOptions& options_;
    filters::AdobePlugInManager* folders_;
    int& foldersChanged_;
    PlugInManager* plugIns_;
    bool initialised_ = false;
    QTreeWidget* list_ = nullptr;
};

class CUndoPage : public PropertyPage {
public:
    explicit CUndoPage(ProgramOptions& options);
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    void OnHelp() override;

private:
    void Store();
    void Enable();
    ProgramOptions& options_;
    bool initialised_ = false;
    bool rewriting_ = false;
    std::uint64_t requestedBytes_ = 0; // what was typed, before the stored field's limit
};

class CFileAssocPage : public PropertyPage {
public:
    CFileAssocPage();
    BOOL OnSetActive() override;
    bool OnCommand(UINT id) override;
    BOOL OnApply() override;
    void OnHelp() override;

private:
    bool initialised_ = false;
};

class CMiscPage : public PropertyPage {
public:
    explicit CMiscPage(ProgramOptions& options);
    BOOL OnSetActive() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    BOOL OnApply() override;
    void OnHelp() override;

private:
    void StoreChoices();
    void Enable();
    void OnGammaText();
    void OnSpin(int position);
    ProgramOptions& options_;
    bool initialised_ = false;
    bool lumvexInstalled_ = false;
    QSpinBox* spin_ = nullptr;
};

class COptionsDlg : public PropertySheet {
public:
    COptionsDlg(QWidget* parent, filters::AdobePlugInManager* folders, ProgramOptions& options, bool customizeAllowed,
                PlugInManager* plugIns = nullptr);
    int FoldersChanged() const { return foldersChanged_; }
    void OnCustomize();

private:
    int foldersChanged_ = 0;
};
