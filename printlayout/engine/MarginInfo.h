#pragma once
// The printer's side of page margins: the smallest margins a printer can print on a page of a
// given size, read through Qt Print Support.
//
// User-interface thread only (the printer system is asked synchronously).

#include "printlayout/engine/Dimensions.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;

class CMarginInfo {
public:
    enum : int { MARGIN_NO_ERROR = 0, MARGIN_NO_PRINTER = 1 };

    // The margins of printer (the default printer when empty) for a page of size, in
    // millimetres; 0 and last error MARGIN_NO_PRINTER when there is no such printer, the
    // margin left as it was.
    static int ReadPrinterMargin(const std::string& printer, const CPageDim& size, CMarginDim* margin);
    static int GetLastError();

    // The margin settings. Mode 0 reads the printer's margins for a page of size into margin.
    // Mode 1 also shows them in the margin dialog, which edits the four settings (in and out;
    // null ones are left out): 1 after OK with the printer read; 0 after Cancel, or when the
    // printer could not be read (last error MARGIN_NO_PRINTER; the settings are still taken).
    static int GetSetInfo(int mode, const std::string& printer, int* customMargin, int* useMargin, int* showMargin,
                          QColor* marginColor, const CPageDim& size, CMarginDim* margin, QWidget* parent = nullptr);
};

// The margin dialog of GetSetInfo: whether pages follow the printer's margins, show them, or
// keep the user's own, and the colour they are drawn in.
class CMarginSettingsDialog : public QDialog {
public:
    // printerMargin null: the printer could not be read.
    CMarginSettingsDialog(const CMarginDim* printerMargin, int customMargin, int useMargin, int showMargin,
                          const QColor& colour, QWidget* parent = nullptr);

    QCheckBox* UseBox() const { return use_; }
    QCheckBox* ShowBox() const { return show_; }
    QCheckBox* CustomBox() const { return custom_; }
    QLabel* PrinterText() const { return printer_; }
    QColor Colour() const { return colour_; }
    void SetColour(const QColor& colour);

private:
    QCheckBox* use_ = nullptr;
    QCheckBox* show_ = nullptr;
    QCheckBox* custom_ = nullptr;
    QLabel* printer_ = nullptr;
    QWidget* swatch_ = nullptr;
    QColor colour_;
};

// How GetSetInfo runs its dialog: exec by default; tests answer it in place of the user.
using MarginDialogRunner = std::function<int(CMarginSettingsDialog&)>;
void SetMarginDialogRunner(MarginDialogRunner runner);
