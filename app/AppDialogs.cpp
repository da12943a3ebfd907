// The run of the print dialog for a request (with the stand-in job that prints its pages until
// the print job arrives), the least about dialog that serves until the browser-dialog
// subsystem brings its own, and the run of acquire's screen-capture dialog for a request.

#include "app/AppDialogs.h"

#include "acquire/CaptureDelivery.h"
#include "acquire/CaptureSettingsDlg.h"

#include "app/CommandLine.h"
#include "app/LumvexApp.h"
#include "app/TrayWnd.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/sync/Sync.h"
#include "plugins/host/Image.h"
#include "printing/PrintDlg.h"
#include "printing/PrinterSettingsDlg.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

PrintDialogRequest DialogRequest(const PrintRequest& request)
{
    PrintDialogRequest setup;
    setup.owner = request.owner;
    setup.title = request.productName;
    setup.settingsKey = request.optionsKey;
    setup.helpPath = request.helpFile;
    setup.scale = request.zoom;
    setup.sourceRect = request.selection;
    setup.inMemory = request.preparedPictures;
    setup.showColourButton = request.colourManaged;
    setup.colour.enabled = request.colourManaged;
    setup.colour.proofing = request.proofing;
    setup.colour.colorSpace = request.colorSpace;
    setup.colour.monitorProfile = request.monitorProfile;
    setup.colour.proofProfile = request.proofProfile;
    setup.colour.printerProfile = request.printerProfile;
    return setup;
}

// The pictures as the print dialog lays them out: the files, or the pictures held in memory.
std::vector<std::unique_ptr<Image>> DialogPictures(PlugInManager& manager, const std::vector<std::string>& entries,
                                                   const std::vector<QImage>& prepared)
{
    std::vector<std::unique_ptr<Image>> pictures;
    const std::size_t count = prepared.empty() ? entries.size() : prepared.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (prepared.empty()) {
            pictures.push_back(std::make_unique<Image>(manager, entries[i].c_str()));
            continue;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        prepared[i].save(&buffer, "PNG");
        pictures.push_back(Image::ImageFromMemory(manager, "prepared", png.constData(), static_cast<std::uint64_t>(png.size())));
    }
    return pictures;
}

QImage CellPicture(const PrintCell& cell, const std::vector<std::string>& entries, const std::vector<QImage>& prepared)
{
    const auto index = static_cast<std::size_t>(cell.pictureIndex);
    QImage picture = !prepared.empty() ? (index < prepared.size() ? prepared[index] : QImage())
                                       : (index < entries.size() ? QImage(QString::fromStdString(entries[index])) : QImage());
    if (picture.isNull())
        return picture;
    if (cell.cropX > 0 || cell.cropY > 0) {
        const int cutX = static_cast<int>(picture.width() * cell.cropX), cutY = static_cast<int>(picture.height() * cell.cropY);
        picture = picture.copy(cutX, cutY, picture.width() - 2 * cutX, picture.height() - 2 * cutY);
    }
    return cell.rotated ? picture.transformed(QTransform().rotate(90)) : picture;
}

// The stand-in print job: the pages in the chosen range on the chosen printer, each cell's picture
// drawn where the layout put it.
bool PrintLaidOutPages(CPrintDlg& dialog, const std::vector<std::string>& entries, const std::vector<QImage>& prepared)
{
    CPrinterSettingsDlg* settings = dialog.PrinterSettings();
    int from = 1, to = 0;
    if (!settings || !settings->GetPageRange(&from, &to))
        return false;
    const CPrintDlgState& state = dialog.State();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromStdString(settings->GetPrinterName()));
    printer.setFullPage(true);
    printer.setCopyCount(dialog.copiesPerPage);
    const DevModeBuffer& kept = state.fullPage.LastDevMode;
    if (IsOurDevMode(kept.data(), kept.size())) {
        DEVMODE record;
        std::memcpy(&record, kept.data(), sizeof record);
        if (record.dmPaperSize > 0 && QPageSize::id(record.dmPaperSize) != QPageSize::Custom)
            printer.setPageSize(QPageSize(QPageSize::id(record.dmPaperSize)));
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double sx = printer.resolution() / static_cast<double>(std::max<LONG>(state.pixelsPerInchX, 1));
    const double sy = printer.resolution() / static_cast<double>(std::max<LONG>(state.pixelsPerInchY, 1));
    for (int page = std::max(from, 1); page <= to && page <= static_cast<int>(state.pages.size()); ++page) {
        if (page > from)
            printer.newPage();
        for (const PrintCell& cell : state.pages[static_cast<std::size_t>(page) - 1]) {
            const QImage picture = CellPicture(cell, entries, prepared);
            if (!picture.isNull())
                painter.drawImage(QRectF(cell.left * sx, cell.top * sy, cell.width * sx, cell.height * sy), picture);
        }
    }
    painter.end();
    return true;
}

void RunPrintDialog(PlugInManager* manager, const PrintRequest& request, const std::vector<std::string>& entries)
{
    if (!manager)
        return;
    const std::vector<QImage> prepared = request.preparedPictures ? request.prepared : std::vector<QImage>();
    CPrintDlg dialog(DialogRequest(request), kPrintKindBoth, WidgetFromHandle(request.owner));
    dialog.SetPictures(DialogPictures(*manager, entries, prepared), nullptr, nullptr);
    dialog.printJob = [&](CPrintDlg& d) {
        if (!PrintLaidOutPages(d, entries, prepared))
            return false;
        d.State().SaveFullPageFormat();
        d.State().SaveContactSheetFormat();
        return true;
    };
    dialog.Run();
}

QLabel* Line(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

int PrintPictures(QPrinter& printer, const std::vector<std::string>& entries)
{
    return PrintPictures(printer, entries, {});
}

int PrintPictures(QPrinter& printer, const std::vector<std::string>& entries, const std::vector<QImage>& prepared)
{
    QPainter painter;
    int pages = 0;
    const std::size_t count = prepared.empty() ? entries.size() : prepared.size();
    for (std::size_t i = 0; i < count; ++i) {
        const QImage image = prepared.empty() ? QImage(QString::fromStdString(entries[i])) : prepared[i];
        if (image.isNull())
            continue;
        if (pages == 0 && !painter.begin(&printer))
            return 0;
        if (pages > 0 && !printer.newPage())
            break;
        QRect page = painter.viewport();
        QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
        QRect target(page.x() + (page.width() - size.width()) / 2, page.y() + (page.height() - size.height()) / 2,
                     size.width(), size.height());
        painter.drawImage(target, image);
        ++pages;
    }
    if (painter.isActive())
        painter.end();
    return pages;
}

std::unique_ptr<QDialog> MakeAboutBox(const AboutBoxInfo& info)
{
    auto dialog = std::make_unique<QDialog>(WidgetFromHandle(info.parent));
    QString name = QString::fromStdString(info.productName);
    dialog->setWindowTitle(QString::fromUtf8("關於 ") + name);
    auto* layout = new QVBoxLayout(dialog.get());
    QLabel* title = Line(name, dialog.get());
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.5);
    title->setFont(font);
    title->setObjectName("productName");
    layout->addWidget(title);
    QLabel* version = Line(QString::fromUtf8("版本 ") + QString::fromStdString(info.version), dialog.get());
    version->setObjectName("version");
    layout->addWidget(version);
    layout->addWidget(Line(QString("(c) %1 Qor Systems").arg(info.year), dialog.get()));
    if (!info.acknowledgements.empty())
        layout->addWidget(Line(QString::fromStdString(info.acknowledgements), dialog.get()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    layout->addWidget(buttons);
    return dialog;
}

namespace appparts {

void PrintDialogs::PrintDirEntries(const PrintRequest& request, const std::vector<std::string>& entries)
{
    RunPrintDialog(plugIns_ ? plugIns_() : nullptr, request, entries);
}

void PrintDialogs::PrintImageList(const PrintRequest& request, const std::vector<std::string>& entries)
{
    RunPrintDialog(plugIns_ ? plugIns_() : nullptr, request, entries);
}

void CaptureSettingsDialog::Run(const CaptureSettingsRequest& request)
{
    CCaptureSettingsDlg dialog(request.owner);
    dialog.SetPassThroughValue1(request.showTips);
    SetCaptureHiddenWindows(request.windowsToHide);
    CCaptureSettingsDlg::SetEditorPath(request.editorPath);
    CCaptureSettingsDlg::SetGivenFolder(request.givenFolder);
    CCaptureSettingsDlg::SetUseGivenFolder(request.useGivenFolder ? 1 : 0);
    dialog.SetPassThroughValue2(request.trayWindow ? request.trayWindow : request.owner);
    SetCapturePlugInManager(plugIns_ ? plugIns_() : nullptr);
    dialog.exec();
}

void SimpleAboutBox::Show(const AboutBoxInfo& info)
{
    MakeAboutBox(info)->exec();
}

} // namespace appparts
