// The least print, capture and about dialogs that serve until the printing, acquire and
// browser-dialog subsystems bring theirs.

#include "app/AppDialogs.h"

#include "app/CommandLine.h"
#include "app/LumvexApp.h"
#include "app/TrayWnd.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/sync/Sync.h"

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
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace {

void RunPrintDialog(const PrintRequest& request, const std::vector<std::string>& entries)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QString::fromUtf8("列印"));
    if (dialog.exec() == QDialog::Accepted)
        PrintPictures(printer, entries, request.preparedPictures ? request.prepared : std::vector<QImage>());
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

std::string CaptureScreen(const std::string& folder, const std::vector<HWND>& windowsToHide)
{
    std::vector<HWND> hidden;
    for (HWND window : windowsToHide)
        if (ShowWindow(window, SW_HIDE))
            hidden.push_back(window);
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    for (HWND window : hidden)
        ShowWindow(window, SW_SHOW);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (shot.isNull() || !buffer.open(QIODevice::WriteOnly) || !shot.save(&buffer, "PNG"))
        return "";
    std::string stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-zzz").toStdString();
    std::string path = files::Join(folder, "Capture " + stamp + ".png");
    if (files::CreateFolders(folder) != ERROR_SUCCESS ||
        files::AtomicWriteFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) !=
            ERROR_SUCCESS)
        return "";
    return path;
}

std::string CaptureFolder(const CaptureSettingsRequest& request)
{
    if (request.useGivenFolder && !request.givenFolder.empty())
        return request.givenFolder;
    return shell::GetSpecialFolder(shell::SpecialFolder::Pictures);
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

void SimplePrintDialogs::PrintDirEntries(const PrintRequest& request, const std::vector<std::string>& entries)
{
    RunPrintDialog(request, entries);
}

void SimplePrintDialogs::PrintImageList(const PrintRequest& request, const std::vector<std::string>& entries)
{
    RunPrintDialog(request, entries);
}

void SimpleCaptureSettingsDialog::Run(const CaptureSettingsRequest& request)
{
    QDialog dialog(WidgetFromHandle(request.owner));
    dialog.setWindowTitle(QString::fromUtf8("螢幕擷取"));
    auto* layout = new QVBoxLayout(&dialog);
    const std::string folder = CaptureFolder(request);
    layout->addWidget(Line(QString::fromUtf8("擷取整個螢幕，並儲存到：\n") + QString::fromStdString(folder), &dialog));
    if (request.showTips)
        layout->addWidget(Line(QString::fromUtf8("擷取時，Lumvex 的視窗會暫時隱藏。"), &dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    QPushButton* capture = buttons->addButton(QString::fromUtf8("擷取(&C)"), QDialogButtonBox::AcceptRole);
    capture->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.hide();
    CaptureScreen(folder, request.windowsToHide);
    // The capture is over and lets go of nothing more: its owner need not wait.
    auto done = std::make_shared<Event>(true, true);
    PostMessage(request.trayWindow ? request.trayWindow : request.owner, WM_CAPTURE_DONE, 0,
                std::make_unique<PayloadOf<std::shared_ptr<WaitObject>>>(done));
}

void SimpleAboutBox::Show(const AboutBoxInfo& info)
{
    MakeAboutBox(info)->exec();
}

} // namespace appparts
