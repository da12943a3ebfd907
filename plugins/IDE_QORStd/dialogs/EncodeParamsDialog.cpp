// The encoders' options dialog: a small modal dialog that edits a JPEG, PNG or TIFF block in
// place. The host's window handles mean nothing to this module, so the dialog belongs to the
// application's active window.
//
// Threads: the application's user-interface thread only; another thread gets
// LVX_IEP_NOT_NOW, and so does a process without a widget application.

#include "plugins/IDE_QORStd/dialogs/EncodeParamsDialog.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QThread>


namespace {

QSpinBox* AddNumber(QDialog& dialog, QFormLayout& form, const char* name, const QString& label, int low, int high,
                    int value)
{
    auto* box = new QSpinBox(&dialog);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(value);
    form.addRow(label, box);
    return box;
}

QComboBox* AddChoice(QDialog& dialog, QFormLayout& form, const char* name, const QString& label,
                     const QStringList& choices, int value)
{
    auto* box = new QComboBox(&dialog);
    box->setObjectName(name);
    box->addItems(choices);
    box->setCurrentIndex(value);
    form.addRow(label, box);
    return box;
}

QCheckBox* AddSwitch(QDialog& dialog, QFormLayout& form, const char* name, const QString& label, bool value)
{
    auto* box = new QCheckBox(label, &dialog);
    box->setObjectName(name);
    box->setChecked(value);
    form.addRow(box);
    return box;
}

bool Run(QDialog& dialog, QFormLayout& form)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form.addRow(buttons);
    return dialog.exec() == QDialog::Accepted;
}

bool EditJpeg(QDialog& dialog, QFormLayout& form, QorStdJpegParams* params)
{
    dialog.setWindowTitle(QStringLiteral("JPEG"));
    QSpinBox* quality = AddNumber(dialog, form, "quality", QStringLiteral("品質"), 1, 100, params->quality);
    QComboBox* sampling =
        AddChoice(dialog, form, "subsampling", QStringLiteral("色度取樣"),
                  {QStringLiteral("4:2:0"), QStringLiteral("4:2:2"), QStringLiteral("4:4:4")}, params->subsampling);
    QCheckBox* progressive = AddSwitch(dialog, form, "progressive", QStringLiteral("漸進式"), params->progressive != 0);
    if (!Run(dialog, form))
        return false;
    params->quality = quality->value();
    params->subsampling = sampling->currentIndex();
    params->progressive = progressive->isChecked() ? 1 : 0;
    return true;
}

bool EditPng(QDialog& dialog, QFormLayout& form, QorStdPngParams* params)
{
    dialog.setWindowTitle(QStringLiteral("PNG"));
    QSpinBox* level = AddNumber(dialog, form, "compression", QStringLiteral("壓縮等級"), 0, 9, params->compression);
    QCheckBox* interlace = AddSwitch(dialog, form, "interlace", QStringLiteral("交錯"), params->interlace != 0);
    if (!Run(dialog, form))
        return false;
    params->compression = level->value();
    params->interlace = interlace->isChecked() ? 1 : 0;
    return true;
}

bool EditTiff(QDialog& dialog, QFormLayout& form, QorStdTiffParams* params)
{
    dialog.setWindowTitle(QStringLiteral("TIFF"));
    QComboBox* compression =
        AddChoice(dialog, form, "compression", QStringLiteral("壓縮方式"),
                  {QStringLiteral("None"), QStringLiteral("LZW"), QStringLiteral("Deflate"), QStringLiteral("PackBits"),
                   QStringLiteral("JPEG"), QStringLiteral("CCITT Group 4")},
                  params->compression);
    QSpinBox* quality = AddNumber(dialog, form, "quality", QStringLiteral("JPEG 品質"), 1, 100, params->jpegQuality);
    if (!Run(dialog, form))
        return false;
    params->compression = compression->currentIndex();
    params->jpegQuality = quality->value();
    return true;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t QorStdEditEncodeParams(uint32_t formatCode, void* block)
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return LVX_IEP_NOT_NOW;
    try {
        QDialog dialog(QApplication::activeWindow());
        auto* form = new QFormLayout(&dialog);
        if (formatCode == QORSTD_FORMAT_JPEG)
            return EditJpeg(dialog, *form, static_cast<QorStdJpegParams*>(block)) ? 1 : 0;
        if (formatCode == QORSTD_FORMAT_PNG)
            return EditPng(dialog, *form, static_cast<QorStdPngParams*>(block)) ? 1 : 0;
        return EditTiff(dialog, *form, static_cast<QorStdTiffParams*>(block)) ? 1 : 0;
    } catch (...) {
        return LVX_IEP_INTERNAL;
    }
}
