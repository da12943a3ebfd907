// The FlashPix plug-in's about box and settings dialog. The host's window handles mean nothing
// to this module, so the dialog belongs to the application's active window.
//
// Threads: the application's user-interface thread only.

#include "plugins/decoders/TileStore/DecodeFPX.h"
#include "plugins/decoders/TileStore/FpxSettings.h"
#include "plugins/decoders/skeleton/DecoderModule.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace fpx {

namespace {

// Strings 3 to 8: the list of MaxResolution, by index.
const char* const kResolutionTexts[] = {"    256 x   256", "    512 x   512", "  1024 x 1024",
                                        "  2048 x 2048",   "  4096 x 4096",   "最大可能（不建议）"};

QPushButton* AddButton(QDialog& dialog, QHBoxLayout& row, const char* id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
    button->setObjectName(id);
    row.addWidget(button);
    return button;
}

} // namespace

int ShowSettingsDialog()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(application) || QThread::currentThread() != application->thread())
        return LVX_IDP_NOT_NOW;
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("关于 ID_TileStore"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* about = new QGroupBox(QStringLiteral("Flashpix 图像解码插件"), &dialog);
    auto* aboutLayout = new QVBoxLayout(about);
    // A module of this system has no version record.
    auto* version = new QLabel(QStringLiteral("%1 版").arg(QString::fromStdString(FormatModuleVersion(0, 0, 0, 0))),
                               about);
    version->setObjectName("1001");
    aboutLayout->addWidget(version);
    layout->addWidget(about);
    auto* preferred = new QGroupBox(QStringLiteral("首选的基本分辨率："), &dialog);
    auto* preferredLayout = new QVBoxLayout(preferred);
    auto* list = new QComboBox(preferred);
    list->setObjectName("1000");
    for (const char* text : kResolutionTexts)
        list->addItem(QString::fromUtf8(text));
    const int current = DecodeFPX::ModuleMaxResolution();
    list->setCurrentIndex(current >= 0 && current <= DecodeFPX::kMaxResolutionIndex ? current
                                                                                  : DecodeFPX::kDefaultMaxResolution);
    preferredLayout->addWidget(list);
    layout->addWidget(preferred);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddButton(dialog, *buttons, "1", "确定");
    QPushButton* cancel = AddButton(dialog, *buttons, "2", "取消");
    layout->addLayout(buttons);
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, list] {
        const int index = list->currentIndex();
        DecodeFPX::SetModuleMaxResolution(index);
        if (WriteMaxResolution(ModuleSettingsKey(), index))
            dialog.accept();
    });
    dialog.exec();
    return LVX_IDP_OK;
}

} // namespace fpx
