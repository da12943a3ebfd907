#pragma once
// CPrinterPropertiesDlg: a printer's own settings, as its queue's driver offers them - the
// medium, orientation, colour, two-sided printing, resolution and copies. Each list holds only
// what the printer offers, and a setting it offers no choice in is left out; OK writes the
// choices into the printer-settings record, which the print job hands to the printer.
//
// Threads: user-interface thread only.

#include "platform/print/Printers.h"
#include "platform/ui/Dialogs.h"

#include <string>

enum : int {
    IDC_PROPERTY_PAPER = 13450,
    IDC_PROPERTY_ORIENTATION = 13451,
    IDC_PROPERTY_COLOUR = 13452,
    IDC_PROPERTY_TWO_SIDED = 13453,
    IDC_PROPERTY_RESOLUTION = 13454,
    IDC_PROPERTY_COPIES = 13455,
};

class CPrinterPropertiesDlg : public DialogBase {
public:
    CPrinterPropertiesDlg(QWidget* parent, const std::string& printer, const PrinterCapabilities& offered,
                          const DEVMODE& settings);

    // The record with the choices taken (after OK).
    const DEVMODE& Settings() const { return settings_; }
    void OnOK() override;

private:
    void AddList(int id, UINT label, const std::vector<std::pair<std::string, int>>& items, int current);

    PrinterCapabilities offered_;
    DEVMODE settings_;
    class QFormLayout* form_ = nullptr;
};

// Shows the printer's settings dialog over owner on the record: true when the user confirmed
// it, the record then holding the choices; false, the record untouched, when cancelled or when
// the printer does not say what it offers.
bool RunPrinterProperties(QWidget* owner, const std::string& printer, DEVMODE* settings);
