#include "printing/PrinterPropertiesDlg.h"

#include "printing/PrintResources.h"
#include "printing/PrinterSettingsDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

QString Text(UINT id)
{
    return QString::fromStdString(PrintString(id));
}

// The medium as the printer settings name it, else as the driver does, else by its PWG name.
std::string MediaLabel(const MediaChoice& media)
{
    const UINT id = PaperSizeString(PaperSizeFromMediaName(media.name.c_str()));
    if (id != IDS_PAPER_UNKNOWN && id != IDS_PAPER_ENVELOPE)
        return PrintString(id) + (media.borderless ? " (無邊界)" : "");
    return media.displayName.empty() ? media.name : media.displayName;
}

int Chosen(QWidget* dialog, int id, int fallback)
{
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(dialog, id));
    return list && list->currentIndex() >= 0 ? list->currentData().toInt() : fallback;
}

} // namespace

CPrinterPropertiesDlg::CPrinterPropertiesDlg(QWidget* parent, const std::string& printer,
                                             const PrinterCapabilities& offered, const DEVMODE& settings)
    : DialogBase(parent), offered_(offered), settings_(settings)
{
    char title[300];
    std::snprintf(title, sizeof title, PrintString(IDS_PROPERTIES_TITLE).c_str(), printer.c_str());
    setWindowTitle(QString::fromUtf8(title));
    auto* layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    layout->addLayout(form_);

    std::vector<std::pair<std::string, int>> media;
    int currentMedia = -1;
    for (std::size_t i = 0; i < offered.media.size(); ++i) {
        media.emplace_back(MediaLabel(offered.media[i]), static_cast<int>(i));
        if (offered.media[i].name == settings.dmFormName)
            currentMedia = static_cast<int>(i);
    }
    AddList(IDC_PROPERTY_PAPER, IDS_PROPERTY_PAPER, media, currentMedia);
    if (offered.landscape)
        AddList(IDC_PROPERTY_ORIENTATION, IDS_PROPERTY_ORIENTATION,
                {{PrintString(IDS_PORTRAIT), DMORIENT_PORTRAIT}, {PrintString(IDS_LANDSCAPE), DMORIENT_LANDSCAPE}},
                settings.dmOrientation);
    if (offered.colour && offered.monochrome)
        AddList(IDC_PROPERTY_COLOUR, IDS_PROPERTY_COLOUR,
                {{PrintString(IDS_COLOUR), DMCOLOR_COLOR}, {PrintString(IDS_MONOCHROME), DMCOLOR_MONOCHROME}},
                settings.dmColor ? settings.dmColor : static_cast<int>(DMCOLOR_COLOR));
    if (offered.twoSidedLongEdge || offered.twoSidedShortEdge) {
        std::vector<std::pair<std::string, int>> sides = {{PrintString(IDS_ONE_SIDED), DMDUP_SIMPLEX}};
        if (offered.twoSidedLongEdge)
            sides.emplace_back(PrintString(IDS_TWO_SIDED_LONG_EDGE), DMDUP_VERTICAL);
        if (offered.twoSidedShortEdge)
            sides.emplace_back(PrintString(IDS_TWO_SIDED_SHORT_EDGE), DMDUP_HORIZONTAL);
        AddList(IDC_PROPERTY_TWO_SIDED, IDS_PROPERTY_TWO_SIDED, sides,
                settings.dmDuplex ? settings.dmDuplex : static_cast<int>(DMDUP_SIMPLEX));
    }
    if (offered.resolutions.size() > 1) {
        std::vector<std::pair<std::string, int>> resolutions;
        int current = -1;
        for (std::size_t i = 0; i < offered.resolutions.size(); ++i) {
            char text[64];
            std::snprintf(text, sizeof text, PrintString(IDS_RESOLUTION_DPI).c_str(), offered.resolutions[i].first,
                          offered.resolutions[i].second);
            resolutions.emplace_back(text, static_cast<int>(i));
            if (offered.resolutions[i] == std::pair<int, int>(settings.dmPrintQuality, settings.dmYResolution))
                current = static_cast<int>(i);
        }
        AddList(IDC_PROPERTY_RESOLUTION, IDS_PROPERTY_RESOLUTION, resolutions, current);
    }
    auto* copies = new QSpinBox(this);
    copies->setRange(1, 999); // as the print settings' copies
    copies->setValue(std::max<int>(settings.dmCopies, 1));
    SetDlgCtrlID(copies, IDC_PROPERTY_COPIES);
    form_->addRow(Text(IDS_PROPERTY_COPIES), copies);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Text(IDS_OK_TEXT), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    SetDlgCtrlID(ok, IDOK);
    SetDlgCtrlID(cancel, IDCANCEL);
    ok->setDefault(true);
    layout->addWidget(buttons);
}

void CPrinterPropertiesDlg::AddList(int id, UINT label, const std::vector<std::pair<std::string, int>>& items,
                                    int current)
{
    auto* list = new QComboBox(this);
    for (const auto& [text, value] : items)
        list->addItem(QString::fromStdString(text), value);
    const int index = list->findData(current);
    list->setCurrentIndex(index >= 0 ? index : 0);
    SetDlgCtrlID(list, id);
    form_->addRow(Text(label), list);
}

void CPrinterPropertiesDlg::OnOK()
{
    const int media = Chosen(this, IDC_PROPERTY_PAPER, -1);
    if (media >= 0 && static_cast<std::size_t>(media) < offered_.media.size()) {
        std::snprintf(settings_.dmFormName, sizeof settings_.dmFormName, "%s",
                      offered_.media[static_cast<std::size_t>(media)].name.c_str());
        settings_.dmPaperSize = PaperSizeFromMediaName(settings_.dmFormName);
    }
    settings_.dmOrientation = static_cast<SHORT>(Chosen(this, IDC_PROPERTY_ORIENTATION, DMORIENT_PORTRAIT));
    settings_.dmColor = static_cast<SHORT>(Chosen(this, IDC_PROPERTY_COLOUR, settings_.dmColor));
    settings_.dmDuplex = static_cast<SHORT>(Chosen(this, IDC_PROPERTY_TWO_SIDED, settings_.dmDuplex));
    const int resolution = Chosen(this, IDC_PROPERTY_RESOLUTION, -1);
    if (resolution >= 0 && static_cast<std::size_t>(resolution) < offered_.resolutions.size()) {
        settings_.dmPrintQuality = offered_.resolutions[static_cast<std::size_t>(resolution)].first;
        settings_.dmYResolution = offered_.resolutions[static_cast<std::size_t>(resolution)].second;
    }
    if (auto* copies = qobject_cast<QSpinBox*>(GetDlgItem(this, IDC_PROPERTY_COPIES)))
        settings_.dmCopies = static_cast<SHORT>(std::clamp(copies->value(), 1, 9999));
    EndDialog(IDOK);
}

bool RunPrinterProperties(QWidget* owner, const std::string& printer, DEVMODE* settings)
{
    PrinterCapabilities offered;
    if (!settings || !GetPrinterCapabilities(printer.c_str(), &offered) || offered.raw)
        return false;
    CPrinterPropertiesDlg dialog(owner, printer, offered, *settings);
    if (dialog.DoModal() != IDOK)
        return false;
    *settings = dialog.Settings();
    return true;
}
