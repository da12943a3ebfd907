// The printer tab of the print dialog: the printer and its information, the printer's own
// settings, copies, the page range, resampling, gamma and EXIF printing.

#include "printing/PrinterSettingsDlg.h"

#include "controls/SpinButton.h"
#include "platform/locale/Locale.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/LanguageCheck.h"
#include "printing/PrintDlg.h"
#include "printing/PrintResources.h"
#include "printing/PrinterPropertiesDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QStandardPaths>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

const int kResolutions[] = {0, 75, 150, 200, 300, 600};
const int kFilters[] = {-1, 0, 1, 2, 3, 4, 5, 6};
const int kGammaControls[] = {IDC_PRINT_GAMMA_LABEL, IDC_PRINT_GAMMA, IDC_PRINT_GAMMA_SPIN};
constexpr double kGammaLow = 0.1, kGammaHigh = 3.0;

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void SelectAll(QWidget* edit)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->setFocus(Qt::OtherFocusReason);
        line->selectAll();
    }
}

int ItemValue(QComboBox* list)
{
    return list && list->currentIndex() >= 0 ? list->currentData().toInt() : 0;
}

// Selects the item that carries value; false (selection kept) when none does.
bool SelectValue(QComboBox* list, int value)
{
    const int index = list ? list->findData(value) : -1;
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

// The desktop's printer setup tool, run with an argument list; messages are handled while it runs.
bool RunDesktopPrinterSetup()
{
    const QString tool = QStandardPaths::findExecutable("system-config-printer");
    if (tool.isEmpty())
        return false;
    pid_t pid = 0;
    if (shell::StartProcess({tool.toStdString()}, &pid) != 0 || pid <= 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        QApplication::processEvents(QEventLoop::AllEvents, 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

std::function<bool()>& PrinterSetup()
{
    static std::function<bool()> run = RunDesktopPrinterSetup;
    return run;
}

}  // namespace

void CPrinterSettingsDlg::SetPrinterSetup(std::function<bool()> run)
{
    PrinterSetup() = run ? std::move(run) : std::function<bool()>(RunDesktopPrinterSetup);
}

UINT PrinterStatusString(DWORD status)
{
    if (status == 0)
        return IDS_PRINTER_READY;
    if (status & PRINTER_STATUS_BUSY)
        return IDS_PRINTER_BUSY;
    if (status & PRINTER_STATUS_OFFLINE)
        return IDS_PRINTER_OFFLINE;
    if (status & PRINTER_STATUS_SERVER_UNKNOWN)
        return IDS_PRINTER_UNKNOWN;
    if (status & PRINTER_STATUS_NOT_AVAILABLE)
        return IDS_PRINTER_NOT_AVAILABLE;
    return IDS_PRINTER_ERROR;
}

UINT PaperSizeString(SHORT paperSize)
{
    switch (paperSize) {
    case DMPAPER_LETTER: return IDS_PAPER_LETTER;
    case DMPAPER_LEGAL: return IDS_PAPER_LEGAL;
    case DMPAPER_A4: return IDS_PAPER_A4;
    case DMPAPER_A5: return IDS_PAPER_A5;
    case DMPAPER_B4: return IDS_PAPER_B4;
    case DMPAPER_B5: return IDS_PAPER_B5;
    case DMPAPER_10X14: return IDS_PAPER_10X14;
    case DMPAPER_11X17: return IDS_PAPER_11X17;
    default:
        if ((paperSize >= 19 && paperSize <= 23) || (paperSize >= 27 && paperSize <= 38))
            return IDS_PAPER_ENVELOPE;
        return IDS_PAPER_UNKNOWN;
    }
}

CPrinterSettingsDlg::CPrinterSettingsDlg(CPrintDlg* owner) : DialogBase(owner), owner_(owner)
{
    setWindowFlags(Qt::Widget);
    if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(PrintingInstance(), IDD_PRINTER_SETTINGS)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(this, *dialogTemplate);
    }
    for (int id : {IDC_PRINTER_COPIES_SPIN, IDC_PRINT_GAMMA_SPIN}) {
        auto* spin = new CSpinButtonCtrl;
        ReplaceDlgItem(this, id, spin);
        spin->SetRange(100, 0);  // the up arrow reports -1, as the system's default range does
    }
    if (QWidget* gamma = Item(IDC_PRINT_GAMMA))
        gamma->installEventFilter(this);
    runPrinterProperties = [this](const std::string& printer, DEVMODE* settings) {
        return RunPrinterProperties(owner_, printer, settings);
    };
    hide();
}

bool CPrinterSettingsDlg::ListPrinters()
{
    printers_ = EnumPrinters();
    return !printers_.empty();
}

bool CPrinterSettingsDlg::Create()
{
    if (!ListPrinters()) {
        if (PrinterSetup()() && ListPrinters()) {
            if (printers_.front().hasDevMode)
                owner_->ChangePageSize(printers_.front().name.c_str(), &printers_.front().devMode);
        } else {
            MessageBox(WindowHandle(owner_), PrintString(IDS_NO_PRINTER).c_str(),
                       owner_->MessageCaption(IDS_PRINT_ERROR).c_str(), MB_ICONINFORMATION);
            return false;
        }
    }
    ConnectButtons();
    // The printer's make and model and its paper's name are the print system's own words.
    for (int id : {IDC_PRINTER_TYPE, IDC_PRINTER_PAPER})
        Item(id)->setProperty(kShowsOutsideText, true);
    if (owner_->InMemory())
        for (int id : {IDC_PRINT_USE_GAMMA, IDC_PRINT_GAMMA_LABEL, IDC_PRINT_GAMMA, IDC_PRINT_GAMMA_SPIN, IDC_PRINT_EXIF})
            Item(id)->hide();
    auto* list = qobject_cast<QComboBox*>(Item(IDC_PRINTER_LIST));
    if (!list)
        return false;
    static_cast<CSpinButtonCtrl*>(Item(IDC_PRINTER_COPIES_SPIN))->SetBuddy(qobject_cast<QLineEdit*>(Item(IDC_PRINTER_COPIES)));
    char defaultName[260];
    const std::string defaultPrinter = GetDefaultPrinterName(defaultName, sizeof defaultName) ? defaultName : "";
    const std::string& last = owner_->State().fullPage.LastPrinter;
    int byDefault = -1, byLast = -1;
    for (std::size_t i = 0; i < printers_.size(); ++i) {
        list->addItem(QString::fromStdString(printers_[i].name));
        if (byDefault < 0 && printers_[i].name == defaultPrinter)
            byDefault = static_cast<int>(i);
        if (byLast < 0 && SameIgnoringCase(printers_[i].name, last))
            byLast = static_cast<int>(i);
    }
    const DevModeBuffer& stored = owner_->State().fullPage.LastDevMode;
    if (byLast >= 0 && printers_[byLast].hasDevMode && IsOurDevMode(stored.data(), stored.size())) {
        DEVMODE& settings = printers_[byLast].devMode;
        std::memcpy(&settings, stored.data(), sizeof settings);
        std::snprintf(settings.dmDeviceName, sizeof settings.dmDeviceName, "%s", printers_[byLast].name.c_str());
    }
    ChoosePrinter(byLast >= 0 ? byLast : byDefault >= 0 ? byDefault : 0);
    CheckDlgButton(this, IDC_PRINT_ALL_PAGES, BST_CHECKED);
    EnableDlgItem(this, IDC_PRINT_FROM_PAGE, false);
    EnableDlgItem(this, IDC_PRINT_TO_PAGE, false);
    Item(IDC_PRINTER_COLOUR)->setVisible(owner_->Request().showColourButton != 0);
    if (!owner_->InMemory())
        static_cast<CSpinButtonCtrl*>(Item(IDC_PRINT_GAMMA_SPIN))->SetBuddy(qobject_cast<QLineEdit*>(Item(IDC_PRINT_GAMMA)));
    auto* resolutions = qobject_cast<QComboBox*>(Item(IDC_PRINT_RESOLUTION));
    for (std::size_t i = 0; i < std::size(kResolutions); ++i)
        resolutions->addItem(QString::fromStdString(PrintString(IDS_RESOLUTION_FIRST + static_cast<UINT>(i))), kResolutions[i]);
    auto* filters = qobject_cast<QComboBox*>(Item(IDC_PRINT_FILTER));
    filters->addItem(QString::fromStdString(PrintString(IDS_FILTER_DEFAULT)), kFilters[0]);
    for (std::size_t i = 1; i < std::size(kFilters); ++i)
        filters->addItem(QString::fromStdString(PrintString(IDS_FILTER_FIRST + static_cast<UINT>(i) - 1)), kFilters[i]);
    UpdateFromFormat();
    initialised_ = true;
    return true;
}

void CPrinterSettingsDlg::ChoosePrinter(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= printers_.size())
        return;
    current_ = index;
    const PrinterInfo& printer = printers_[static_cast<std::size_t>(index)];
    if (printer.hasDevMode)
        owner_->ChangePageSize(printer.name.c_str(), &printer.devMode);
    if (auto* list = qobject_cast<QComboBox*>(Item(IDC_PRINTER_LIST)))
        list->setCurrentIndex(index);
    ShowPrinterInfo();
}

void CPrinterSettingsDlg::ShowPrinterInfo()
{
    if (current_ < 0)
        return;
    const PrinterInfo& printer = printers_[static_cast<std::size_t>(current_)];
    std::string paper;
    if (printer.hasDevMode) {
        const UINT id = PaperSizeString(printer.devMode.dmPaperSize);
        paper = PrintString(id);
        if (id == IDS_PAPER_UNKNOWN) {
            const std::string own = GetMediaDisplayName(printer.name.c_str(), printer.devMode);
            if (!own.empty())
                paper = own.substr(0, 64);
        }
    }
    SetDlgItemText(this, IDC_PRINTER_STATUS, PrintString(PrinterStatusString(printer.status)).c_str());
    SetDlgItemText(this, IDC_PRINTER_TYPE, printer.driverName.c_str());
    SetDlgItemText(this, IDC_PRINTER_PAPER, paper.c_str());
    SetDlgItemText(this, IDC_PRINTER_COPIES, std::to_string(printer.hasDevMode ? printer.devMode.dmCopies : 1).c_str());
}

void CPrinterSettingsDlg::UpdateFromFormat()
{
    CPrintDlgState& state = owner_->State();
    if (state.mode != 1 && state.mode != 2)
        return;
    const bool full = state.mode == 1;
    const float gamma = full ? state.fullPage.gamma : state.contactSheet.gamma;
    const bool useGamma = (full ? state.fullPage.fGamma : state.contactSheet.fGamma) != 0;
    gammaGuard_ = true;
    SetDlgItemText(this, IDC_PRINT_GAMMA, Format("%.2f", gamma).c_str());
    gammaGuard_ = false;
    CheckDlgButton(this, IDC_PRINT_USE_GAMMA, useGamma ? BST_CHECKED : BST_UNCHECKED);
    for (int id : kGammaControls)
        EnableDlgItem(this, id, useGamma);
    auto* resolutions = qobject_cast<QComboBox*>(Item(IDC_PRINT_RESOLUTION));
    if (SelectValue(resolutions, full ? state.fullPage.netDPI : state.contactSheet.netDPI))
        EnableDlgItem(this, IDC_PRINT_FILTER, ItemValue(resolutions) != 0);
    SelectValue(qobject_cast<QComboBox*>(Item(IDC_PRINT_FILTER)), full ? state.fullPage.nFilter : state.contactSheet.nFilter);
    CheckDlgButton(this, IDC_PRINT_EXIF,
                   (full ? state.fullPage.bUseExifPrinting : state.contactSheet.bUseExifPrinting) ? BST_CHECKED
                                                                                                  : BST_UNCHECKED);
}

// ---- Page range --------------------------------------------------------------------------------

void CPrinterSettingsDlg::SetPageRange(int from, int to, bool force)
{
    if (!initialised_ || (IsDlgButtonChecked(this, IDC_PRINT_PAGE_RANGE) == BST_CHECKED && !force))
        return;
    pageFrom_ = std::max(from, 1);
    pageTo_ = std::max(to, pageFrom_);
    SetDlgItemText(this, IDC_PRINT_FROM_PAGE, std::to_string(pageFrom_).c_str());
    SetDlgItemText(this, IDC_PRINT_TO_PAGE, std::to_string(pageTo_).c_str());
}

bool CPrinterSettingsDlg::GetPageRange(int* from, int* to)
{
    const int count = owner_->State().pageCount;
    if (IsDlgButtonChecked(this, IDC_PRINT_PAGE_RANGE) != BST_CHECKED) {
        *from = 1;
        *to = count;
        return true;
    }
    const int first = std::atoi(GetDlgItemText(this, IDC_PRINT_FROM_PAGE).c_str());
    const int last = std::atoi(GetDlgItemText(this, IDC_PRINT_TO_PAGE).c_str());
    if (first > 0 && first <= last && last <= count) {
        *from = pageFrom_ = first;
        *to = pageTo_ = last;
        return true;
    }
    char text[256];
    std::snprintf(text, sizeof text, PrintString(IDS_BAD_PAGE_RANGE).c_str(), count);
    MessageBox(WindowHandle(owner_), text, owner_->MessageCaption(IDS_PRINT_ERROR).c_str(), MB_ICONWARNING);
    SelectAll(Item(first <= 0 || first > last ? IDC_PRINT_FROM_PAGE : IDC_PRINT_TO_PAGE));
    return false;
}

std::string CPrinterSettingsDlg::GetPrinterName() const
{
    auto* list = qobject_cast<QComboBox*>(const_cast<CPrinterSettingsDlg*>(this)->Item(IDC_PRINTER_LIST));
    return list ? list->currentText().toStdString() : std::string();
}

bool CPrinterSettingsDlg::IsPrinterReady() const
{
    const std::string name = GetPrinterName();
    if (name.empty())
        return false;
    for (const PrinterInfo& printer : EnumPrinters())
        if (printer.name == name)
            return !(printer.status & (PRINTER_STATUS_OFFLINE | PRINTER_STATUS_NOT_AVAILABLE));
    return false;
}

// ---- Commands and notifications ----------------------------------------------------------------

bool CPrinterSettingsDlg::OnCommand(UINT id)
{
    CPrintDlgState& state = owner_->State();
    const bool print = state.mode == 1 || state.mode == 2;
    switch (id) {
    case IDC_PRINTER_PROPERTIES: OnProperties(); return true;
    case IDC_PRINTER_COLOUR:
        owner_->RequestColourManagement();
        owner_->update();
        return true;
    case IDC_PRINT_ALL_PAGES:
    case IDC_PRINT_PAGE_RANGE:
        EnableDlgItem(this, IDC_PRINT_FROM_PAGE, id == IDC_PRINT_PAGE_RANGE);
        EnableDlgItem(this, IDC_PRINT_TO_PAGE, id == IDC_PRINT_PAGE_RANGE);
        return true;
    case IDC_PRINT_EXIF:
        if (print && !owner_->InMemory())
            (state.mode == 1 ? state.fullPage.bUseExifPrinting : state.contactSheet.bUseExifPrinting) =
                IsDlgButtonChecked(this, IDC_PRINT_EXIF) == BST_CHECKED ? 1 : 0;
        return true;
    case IDC_PRINT_USE_GAMMA: OnGammaCheck(); return true;
    default: return DialogBase::OnCommand(id);
    }
}

void CPrinterSettingsDlg::OnControlNotify(int id, WORD code)
{
    CPrintDlgState& state = owner_->State();
    const bool print = state.mode == 1 || state.mode == 2;
    if (id == IDC_PRINTER_LIST && code == CBN_SELCHANGE) {
        const int index = qobject_cast<QComboBox*>(Item(IDC_PRINTER_LIST))->currentIndex();
        if (index != current_)
            ChoosePrinter(index);
        ShowPrinterInfo();
    } else if (id == IDC_PRINT_RESOLUTION && code == CBN_SELCHANGE) {
        const int value = ItemValue(qobject_cast<QComboBox*>(Item(IDC_PRINT_RESOLUTION)));
        if (print)
            (state.mode == 1 ? state.fullPage.netDPI : state.contactSheet.netDPI) = static_cast<std::int16_t>(value);
        EnableDlgItem(this, IDC_PRINT_FILTER, value != 0);
    } else if (id == IDC_PRINT_FILTER && code == CBN_SELCHANGE) {
        if (print)
            (state.mode == 1 ? state.fullPage.nFilter : state.contactSheet.nFilter) =
                ItemValue(qobject_cast<QComboBox*>(Item(IDC_PRINT_FILTER)));
    } else if (id == IDC_PRINTER_COPIES && code == EN_CHANGE) {
        OnCopiesEdit();
    } else if (id == IDC_PRINT_GAMMA && code == EN_CHANGE) {
        OnGammaEdit(false);
    }
}

LRESULT CPrinterSettingsDlg::WindowProc(Message& message)
{
    if (message.message == WM_NOTIFY && message.lParam) {
        const auto* notice = reinterpret_cast<const NMUPDOWN*>(message.lParam);
        if (notice->hdr.code == UDN_DELTAPOS && notice->hdr.idFrom == IDC_PRINTER_COPIES_SPIN) {
            const int copies = std::atoi(GetDlgItemText(this, IDC_PRINTER_COPIES).c_str());
            SetDlgItemText(this, IDC_PRINTER_COPIES, std::to_string(copies - notice->iDelta).c_str());
            return 1;
        }
        if (notice->hdr.code == UDN_DELTAPOS && notice->hdr.idFrom == IDC_PRINT_GAMMA_SPIN) {
            const double shown = ParseLocaleNumber(GetDlgItemText(this, IDC_PRINT_GAMMA));
            SetGammaText(std::clamp(shown - notice->iDelta * 0.1, kGammaLow, kGammaHigh));
            return 1;
        }
    }
    return DialogBase::WindowProc(message);
}

bool CPrinterSettingsDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == Item(IDC_PRINT_GAMMA))
        OnGammaEdit(true);
    return DialogBase::eventFilter(watched, event);
}

void CPrinterSettingsDlg::OnCopiesEdit()
{
    if (copiesGuard_)
        return;
    const double read = ParseLocaleNumber(GetDlgItemText(this, IDC_PRINTER_COPIES));
    int copies = static_cast<int>(std::clamp(read, -1.0, 100000.0));
    if (copies < 1 || copies > 999) {
        owner_->beep();
        copies = copies < 1 ? 1 : 999;
        copiesGuard_ = true;
        SetDlgItemText(this, IDC_PRINTER_COPIES, std::to_string(copies).c_str());
        copiesGuard_ = false;
        SelectAll(Item(IDC_PRINTER_COPIES));
    }
    owner_->copiesPerPage = copies;
}

void CPrinterSettingsDlg::SetGammaText(double value)
{
    SetDlgItemText(this, IDC_PRINT_GAMMA, Format("%.2f", value).c_str());
}

// Gamma stays in 0.1 .. 3.0; a 0 is left while typing (so 0.5 can be typed) and corrected when
// the edit is left.
void CPrinterSettingsDlg::OnGammaEdit(bool leaving)
{
    CPrintDlgState& state = owner_->State();
    if (gammaGuard_ || owner_->InMemory() || (state.mode != 1 && state.mode != 2))
        return;
    const std::string text = GetDlgItemText(this, IDC_PRINT_GAMMA);
    double value = ParseLocaleNumber(text);
    bool corrected = false;
    if (text.empty() || owner_->IsInvalidNumberText(text) || (value > 0 && value < kGammaLow) ||
        (leaving && value < kGammaLow)) {
        value = kGammaLow;
        corrected = true;
    } else if (value > kGammaHigh) {
        value = kGammaHigh;
        corrected = true;
    }
    if (corrected) {
        gammaGuard_ = true;
        SetGammaText(value);
        gammaGuard_ = false;
        if (!leaving)
            SelectAll(Item(IDC_PRINT_GAMMA));
    }
    const float gamma = static_cast<float>(std::max(value, kGammaLow));
    float& stored = state.mode == 1 ? state.fullPage.gamma : state.contactSheet.gamma;
    if (gamma != stored) {
        stored = gamma;
        owner_->ReloadPictures();
    }
}

void CPrinterSettingsDlg::OnGammaCheck()
{
    CPrintDlgState& state = owner_->State();
    if (owner_->InMemory())
        return;
    const bool on = IsDlgButtonChecked(this, IDC_PRINT_USE_GAMMA) == BST_CHECKED;
    for (int id : kGammaControls)
        EnableDlgItem(this, id, on);
    if (state.mode != 1 && state.mode != 2)
        return;
    (state.mode == 1 ? state.fullPage.fGamma : state.contactSheet.fGamma) = on ? 1 : 0;
    owner_->ReloadPictures();
}

void CPrinterSettingsDlg::OnProperties()
{
    if (current_ < 0)
        return;
    PrinterInfo& printer = printers_[static_cast<std::size_t>(current_)];
    if (!printer.hasDevMode)
        return;
    const int copies = std::atoi(GetDlgItemText(this, IDC_PRINTER_COPIES).c_str());
    if (copies > 0)
        printer.devMode.dmCopies = static_cast<SHORT>(std::min(copies, 9999));
    if (!runPrinterProperties || !runPrinterProperties(printer.name, &printer.devMode))
        return;
    owner_->ChangePageSize(printer.name.c_str(), &printer.devMode);
    ShowPrinterInfo();
}
