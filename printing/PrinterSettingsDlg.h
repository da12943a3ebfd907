#pragma once
// CPrinterSettingsDlg: the print dialog's printer tab - the printer with its status, driver and
// paper, the printer's own settings dialog, copies, the page range, the resolution and filter
// pictures are prepared with, gamma correction and EXIF 2.2 printing.
//
// Printers come from platform/print (CUPS). With no printer at creation the desktop's printer
// setup tool runs (when installed) and the printers are listed again; still none refuses the
// window with a message.
//
// Threads: user-interface thread only.

#include "platform/print/Printers.h"
#include "platform/ui/Dialogs.h"

#include <functional>
#include <string>
#include <vector>

class CPrintDlg;

enum : int {
    IDC_PRINTER_LIST = 13107,
    IDC_PRINTER_COLOUR = 13187,
    IDC_PRINTER_PROPERTIES = 13123,
    IDC_PRINTER_STATUS = 13109,
    IDC_PRINTER_TYPE = 13110,
    IDC_PRINTER_PAPER = 13122,
    IDC_PRINTER_COPIES = 13111,
    IDC_PRINTER_COPIES_SPIN = 13112,
    IDC_PRINT_ALL_PAGES = 13113,
    IDC_PRINT_PAGE_RANGE = 13114,
    IDC_PRINT_FROM_PAGE = 13115,
    IDC_PRINT_TO_PAGE = 13116,
    IDC_PRINT_RESOLUTION = 13117,
    IDC_PRINT_FILTER = 13118,
    IDC_PRINT_USE_GAMMA = 13119,
    IDC_PRINT_GAMMA_LABEL = 13209,
    IDC_PRINT_GAMMA = 13120,
    IDC_PRINT_GAMMA_SPIN = 13121,
    IDC_PRINT_EXIF = 13125,
};

// The status text's string for a printer's status bits.
UINT PrinterStatusString(DWORD status);
// The paper text's string for a paper number (IDS_PAPER_UNKNOWN for one without its own).
UINT PaperSizeString(SHORT paperSize);

class CPrinterSettingsDlg : public DialogBase {
public:
    explicit CPrinterSettingsDlg(CPrintDlg* owner);

    // Lists the printers; with none, runs the printer setup and lists them again. False, after
    // the message, when there is still none.
    bool Create();
    bool IsInitialised() const { return initialised_; }
    void UpdateFromFormat();
    void SetPageRange(int from, int to, bool force);
    // True with the range to print; false after telling the user what is wrong.
    bool GetPageRange(int* from, int* to);
    std::string GetPrinterName() const;
    bool IsPrinterReady() const;

    int CurrentPrinter() const { return current_; }
    const std::vector<PrinterInfo>& Printers() const { return printers_; }

    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;
    void OnCancel() override {}
    void OnOK() override {}

    // The printer's own settings dialog (CPrinterPropertiesDlg); true when confirmed, the
    // record then changed. Replaceable by tests.
    std::function<bool(const std::string& printer, DEVMODE* settings)> runPrinterProperties;
    // Starts the desktop's printer setup and waits for it; false when it cannot be started. One
    // for the program (the tab is made inside the print dialog's start); an empty one restores
    // the desktop's tool.
    static void SetPrinterSetup(std::function<bool()> run);

private:
    bool ListPrinters();
    void ChoosePrinter(int index);
    void ShowPrinterInfo();
    void OnCopiesEdit();
    void OnGammaEdit(bool leaving);
    void OnGammaCheck();
    void OnProperties();
    void SetGammaText(double value);
    bool eventFilter(QObject* watched, QEvent* event) override;

    CPrintDlg* owner_;
    std::vector<PrinterInfo> printers_;
    int current_ = -1;
    int pageFrom_ = 1, pageTo_ = 1;
    bool initialised_ = false;
    bool copiesGuard_ = false;
    bool gammaGuard_ = false;
};
