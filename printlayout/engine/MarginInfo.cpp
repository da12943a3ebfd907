#include "printlayout/engine/MarginInfo.h"

#include "printlayout/engine/Units.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

int g_lastError = CMarginInfo::MARGIN_NO_ERROR;

} // namespace

int CMarginInfo::ReadPrinterMargin(const std::string& printer, const CPageDim& size, CMarginDim* margin)
{
    const QPrinterInfo info =
        printer.empty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(QString::fromStdString(printer));
    if (info.isNull() || !margin) {
        g_lastError = MARGIN_NO_PRINTER;
        return 0;
    }
    QPrinter device(info, QPrinter::HighResolution);
    CPageDim millimetres = size;
    millimetres.SetUnitType(engine::UNIT_MILLIMETRE);
    device.setPageSize(QPageSize(QSizeF(millimetres.GetWidth(), millimetres.GetHeight()), QPageSize::Millimeter));
    QPageLayout layout = device.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = layout.minimumMargins();
    *margin = CMarginDim(least.left(), least.top(), least.right(), least.bottom(), engine::UNIT_MILLIMETRE);
    g_lastError = MARGIN_NO_ERROR;
    return 1;
}

int CMarginInfo::GetLastError()
{
    return g_lastError;
}
