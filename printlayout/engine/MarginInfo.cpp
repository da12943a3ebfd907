#include "printlayout/engine/MarginInfo.h"

#include "printlayout/engine/Units.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <utility>

namespace {

int g_lastError = CMarginInfo::MARGIN_NO_ERROR;

MarginDialogRunner& Runner()
{
    static MarginDialogRunner runner;
    return runner;
}

QString PrinterMarginText(const CMarginDim* margin)
{
    if (!margin)
        return QStringLiteral("無法讀取印表機資訊。");
    CMarginDim mm = *margin;
    mm.SetUnitType(engine::UNIT_MILLIMETRE);
    return QStringLiteral("印表機邊界 (公釐)：上 %1，下 %2，左 %3，右 %4")
        .arg(mm.GetTop(), 0, 'f', 1)
        .arg(mm.GetBottom(), 0, 'f', 1)
        .arg(mm.GetLeft(), 0, 'f', 1)
        .arg(mm.GetRight(), 0, 'f', 1);
}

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

int CMarginInfo::GetSetInfo(int mode, const std::string& printer, int* customMargin, int* useMargin, int* showMargin,
                            QColor* marginColor, const CPageDim& size, CMarginDim* margin, QWidget* parent)
{
    CMarginDim read;
    const int readable = ReadPrinterMargin(printer, size, &read);
    if (readable && margin)
        *margin = read;
    if (mode != 1)
        return readable;
    const int error = g_lastError;
    CMarginSettingsDialog dialog(readable ? &read : nullptr, customMargin ? *customMargin : 0,
                                 useMargin ? *useMargin : 0, showMargin ? *showMargin : 0,
                                 marginColor ? *marginColor : QColor(255, 0, 0), parent);
    const int answer = Runner() ? Runner()(dialog) : dialog.exec();
    g_lastError = error;
    if (answer != QDialog::Accepted)
        return 0;
    const std::pair<int*, QCheckBox*> boxes[] = {
        {customMargin, dialog.CustomBox()}, {useMargin, dialog.UseBox()}, {showMargin, dialog.ShowBox()}};
    for (const auto& [value, box] : boxes)
        if (value)
            *value = box->isChecked() ? 1 : 0;
    if (marginColor)
        *marginColor = dialog.Colour();
    return readable;
}

void SetMarginDialogRunner(MarginDialogRunner runner)
{
    Runner() = std::move(runner);
}

CMarginSettingsDialog::CMarginSettingsDialog(const CMarginDim* printerMargin, int customMargin, int useMargin,
                                             int showMargin, const QColor& colour, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("邊界"));
    auto* layout = new QVBoxLayout(this);
    printer_ = new QLabel(PrinterMarginText(printerMargin), this);
    layout->addWidget(printer_);
    use_ = new QCheckBox(QStringLiteral("使用印表機邊界"), this);
    show_ = new QCheckBox(QStringLiteral("顯示印表機邊界"), this);
    custom_ = new QCheckBox(QStringLiteral("使用自訂邊界"), this);
    use_->setChecked(useMargin != 0);
    show_->setChecked(showMargin != 0);
    custom_->setChecked(customMargin != 0);
    for (QCheckBox* box : {use_, show_, custom_})
        layout->addWidget(box);
    auto* row = new QHBoxLayout;
    swatch_ = new QWidget(this);
    swatch_->setFixedSize(24, 16);
    swatch_->setAutoFillBackground(true);
    auto* choose = new QPushButton(QStringLiteral("邊界顏色..."), this);
    connect(choose, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(colour_, this, QStringLiteral("邊界顏色"),
                                                     QColorDialog::DontUseNativeDialog);
        if (chosen.isValid())
            SetColour(chosen);
    });
    row->addWidget(swatch_);
    row->addWidget(choose);
    row->addStretch();
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("確定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    SetColour(colour);
}

void CMarginSettingsDialog::SetColour(const QColor& colour)
{
    colour_ = colour;
    QPalette palette = swatch_->palette();
    palette.setColor(QPalette::Window, colour);
    swatch_->setPalette(palette);
}
