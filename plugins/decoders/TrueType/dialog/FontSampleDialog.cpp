// The about and settings dialog of ID_TrueType, a module of its own beside the plug-in so that
// the plug-in links no user-interface library: the plug-in loads it the first time a host asks
// for the dialog, and keeps it loaded. The host's window handles mean nothing to this module,
// so the dialog belongs to the application's active window (and is centred over it).
//
// Threads: the application's user-interface thread only; another thread gets -2, and so does
// a process without a widget application.

#include "plugins/decoders/TrueType/FontSampleSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QThread>
#include <QVBoxLayout>

#include <cstring>

namespace {

QColor ColourOf(std::uint32_t colorref)
{
    return QColor(colorref & 0xFF, colorref >> 8 & 0xFF, colorref >> 16 & 0xFF);
}

// A colour item as the lists have always drawn it: the item's rectangle less 5 pixels at the
// sides and 2 at the top and bottom, filled with the colour and framed in light grey, in black
// while it is selected.
class ColourItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect swatch = option.rect.adjusted(5, 2, -5, -2);
        painter->fillRect(swatch, ColourOf(index.data(Qt::UserRole).toUInt()));
        painter->setPen((option.state & QStyle::State_Selected) ? QColor(Qt::black) : QColor(0xC0, 0xC0, 0xC0));
        painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(80, 18); }
};

QComboBox* ColourList(QWidget* parent, const char* name, std::uint32_t selected)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setItemDelegate(new ColourItemDelegate(list));
    for (std::uint32_t colour : kFontSampleColours) {
        QPixmap swatch(40, 12);
        swatch.fill(ColourOf(colour));
        list->addItem(QIcon(swatch), QString(), colour);
    }
    list->setCurrentIndex(static_cast<int>(selected));
    return list;
}

QComboBox* NumberList(QWidget* parent, const char* name, int first, int count, std::uint32_t selected)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    for (int i = 0; i < count; ++i)
        list->addItem(QString::number(first + i));
    list->setCurrentIndex(static_cast<int>(selected));
    return list;
}

QGroupBox* Group(QWidget* parent, const QString& title, QWidget* content)
{
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return group;
}

class FontSampleDialog : public QDialog {
public:
    FontSampleDialog(FontSampleSettings* settings, const FontSampleDialogHooks& hooks)
        : QDialog(QApplication::activeWindow()), settings_(settings), hooks_(hooks)
    {
        setWindowTitle(QStringLiteral("關於 ID_TrueType"));
        auto* version = new QLabel(QStringLiteral("版本 %1").arg(QString::fromUtf8(hooks.version)), this);
        version->setObjectName("version");
        background_ = ColourList(this, "background", settings->backgroundColour);
        text_ = ColourList(this, "textColour", settings->textColour);
        size_ = NumberList(this, "size", 4, static_cast<int>(kFontSampleSizes), settings->size);
        spacing_ = NumberList(this, "spacing", 0, static_cast<int>(kFontSampleSpacings), settings->spacing);
        sample_ = new QLineEdit(QString::fromUtf8(settings->text), this);
        sample_->setObjectName("sampleText");

        auto* colours = new QWidget(this);
        auto* colourGrid = new QGridLayout(colours);
        colourGrid->addWidget(new QLabel(QStringLiteral("背景"), colours), 0, 0);
        colourGrid->addWidget(background_, 0, 1);
        colourGrid->addWidget(new QLabel(QStringLiteral("文字"), colours), 1, 0);
        colourGrid->addWidget(text_, 1, 1);
        auto* ok = new QPushButton(QStringLiteral("確定"), this);
        ok->setObjectName("ok");
        ok->setDefault(true);
        auto* cancel = new QPushButton(QStringLiteral("取消"), this);
        cancel->setObjectName("cancel");
        connect(ok, &QPushButton::clicked, this, &FontSampleDialog::Confirm);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

        auto* layout = new QGridLayout(this);
        layout->addWidget(Group(this, QStringLiteral("TrueType 字型外掛程式"), version), 0, 0, 1, 2);
        layout->addWidget(Group(this, QStringLiteral("色彩"), colours), 1, 0, 2, 1);
        layout->addWidget(Group(this, QStringLiteral("大小"), size_), 1, 1);
        layout->addWidget(Group(this, QStringLiteral("間距"), spacing_), 2, 1);
        layout->addWidget(Group(this, QStringLiteral("文字範例"), sample_), 3, 0, 1, 2);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons, 4, 0, 1, 2);
    }

private:
    // The lists' choices take effect at once; the text must have 1 to 100 characters (and fit
    // the stored value) before everything is stored and the dialog ends.
    void Confirm()
    {
        FontSampleSettings chosen = *settings_;
        chosen.backgroundColour = static_cast<std::uint32_t>(background_->currentIndex());
        chosen.textColour = static_cast<std::uint32_t>(text_->currentIndex());
        chosen.size = static_cast<std::uint32_t>(size_->currentIndex());
        chosen.spacing = static_cast<std::uint32_t>(spacing_->currentIndex());
        hooks_.apply(&chosen);
        *settings_ = chosen;
        const QString text = sample_->text();
        const QByteArray bytes = text.toUtf8();
        const qsizetype characters = text.toUcs4().size();
        if (characters == 0) {
            QMessageBox::warning(this, QStringLiteral("Error"), QStringLiteral("No Characters Entered."));
            return;
        }
        if (characters > kFontSampleMaxCharacters || bytes.size() >= static_cast<qsizetype>(sizeof(chosen.text))) {
            QMessageBox::warning(this, QStringLiteral("Error"), QStringLiteral("Too Many Characters Entered."));
            return;
        }
        std::memset(chosen.text, 0, sizeof(chosen.text));
        std::memcpy(chosen.text, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (!hooks_.save(&chosen))
            return;
        *settings_ = chosen;
        accept();
    }

    FontSampleSettings* settings_;
    FontSampleDialogHooks hooks_;
    QComboBox* background_;
    QComboBox* text_;
    QComboBox* size_;
    QComboBox* spacing_;
    QLineEdit* sample_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t TrueTypeEditFontSample(FontSampleSettings* settings,
                                                                                 const FontSampleDialogHooks* hooks)
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return -2;
    try {
        FontSampleDialog dialog(settings, *hooks);
        return dialog.exec() == QDialog::Accepted ? 1 : 0;
    } catch (...) {
        return -1;
    }
}
