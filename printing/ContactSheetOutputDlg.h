#pragma once
// The output tab of the print dialog when contact sheets are written as picture files
// (CContactSheetOutputDlg): the size of each picture and its margins in pixels, the encoder's
// format and settings, and the paths of the pictures and of the HTML image map with their
// histories; and the question asked before a file is overwritten (COverwriteWarning).
//
// Threads: user-interface thread only.

#include "platform/ui/Dialogs.h"

#include <functional>
#include <string>

class CPrintDlg;
class QComboBox;

enum : UINT {
    IDD_CONTACT_SHEET_OUTPUT = 13008,
    IDD_OVERWRITE_WARNING = 13009,
};

enum : int {
    IDC_OUTPUT_WIDTH = 13193,
    IDC_OUTPUT_HEIGHT = 13195,
    IDC_OUTPUT_WIDTH_SPIN = 13197,
    IDC_OUTPUT_HEIGHT_SPIN = 13198,
    IDC_OUTPUT_MARGIN_X = 13134,
    IDC_OUTPUT_MARGIN_Y = 13132,
    IDC_OUTPUT_MARGIN_X_SPIN = 13139,
    IDC_OUTPUT_MARGIN_Y_SPIN = 13136,
    IDC_OUTPUT_FORMAT = 13189,
    IDC_OUTPUT_FORMAT_SETTINGS = 13191,
    IDC_OUTPUT_PATH = 13199,
    IDC_OUTPUT_BROWSE = 13201,
    IDC_OUTPUT_IMAGE_MAP = 13203,
    IDC_OUTPUT_MAP_PATH = 13205,
    IDC_OUTPUT_MAP_BROWSE = 13208,
    IDC_OVERWRITE_TEXT = 13206,
    IDC_YES_TO_ALL = 13018,
};

class CContactSheetOutputDlg : public DialogBase {
public:
    explicit CContactSheetOutputDlg(CPrintDlg* owner);

    bool Create();
    bool IsReady() const { return ready_; }

    // Fills the dialog from the contact-sheet record and the path histories, with the print
    // dialog working on the output page.
    void UpdateFromFormat();
    // Both histories, the current texts first.
    void SaveHistory();
    // The output run's changed extension: the new path shown, both histories saved.
    void SetOutputPath(const std::string& path);

    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;
    void OnOK() override {}
    void OnCancel() override {}

    // The save dialogs, replaceable by tests: (title filter pairs, default extension, folder)
    // to the chosen path, empty when cancelled.
    std::function<std::string(const std::string& filter, const char* extension, const std::string& folder)> choosePath;
    // The encoder's own settings dialog, replaceable by tests; true when it ended with OK.
    std::function<bool(DWORD formatCode, std::vector<std::uint8_t>& options)> showEncoderSettings;

private:
    std::string HistoryKey() const;
    void FillFormats();
    void OnFormatChanged();
    void LoadPaths();
    void SetDefaultNames();
    void OnPathChanged(int id);
    void OnSizeEdit(int id);
    void OnMarginEdit(int id);
    void OnSpin(int spinId, int delta);
    void OnEncoderSettings();
    void OnBrowse(int id);
    void SelectAllOf(int id);
    std::string RunSaveDialog(const std::string& filter, const char* extension, const std::string& folder);
    QComboBox* Combo(int id);

    CPrintDlg* owner_;
    bool ready_ = false;
    bool filling_ = false;
};

class COverwriteWarning : public DialogBase {
public:
    explicit COverwriteWarning(QWidget* parent = nullptr);
    // Shows the question modally; the button's id: IDYES, IDNO, IDCANCEL (also Esc and the close
    // box) or IDC_YES_TO_ALL.
    int Ask(const std::string& question);

    BOOL OnInitDialog() override;
    bool OnCommand(UINT id) override;

private:
    std::string question_;
};
