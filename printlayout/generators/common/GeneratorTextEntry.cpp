#include "printlayout/generators/common/GeneratorTextEntry.h"

#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/Tool.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The fields a caption can name; each frame's picture fills them in.
const char* const kCaptionFields[] = {"FileName", "Date", "Size"};

QColor FromColorRef(unsigned c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

GeneratorTextEntryDialog::GeneratorTextEntryDialog(CTextObject& text, int mode, QWidget* parent)
    : QDialog(parent), text_(text), color_(text.GetColor())
{
    setWindowTitle(QStringLiteral("輸入文字"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    font_ = new QFontComboBox(this);
    font_->setCurrentFont(QFont(QString::fromStdString(text.GetFontName())));
    size_ = new QDoubleSpinBox(this);
    size_->setRange(1, 1000);
    size_->setValue(text.GetFontSize());
    alignment_ = new QComboBox(this);
    alignment_->addItems({QStringLiteral("靠左"), QStringLiteral("置中"), QStringLiteral("靠右")});
    alignment_->setCurrentIndex(text.GetAlignment());
    colorButton_ = new QPushButton(QStringLiteral("顏色..."), this);
    connect(colorButton_, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(FromColorRef(color_), this);
        if (chosen.isValid())
            color_ = static_cast<unsigned>(chosen.red()) | static_cast<unsigned>(chosen.green()) << 8 |
                     static_cast<unsigned>(chosen.blue()) << 16;
    });
    form->addRow(QStringLiteral("字型:"), font_);
    form->addRow(QStringLiteral("大小:"), size_);
    form->addRow(QStringLiteral("對齊:"), alignment_);
    form->addRow(QString(), colorButton_);
    layout->addLayout(form);
    edit_ = new QPlainTextEdit(QString::fromStdString(text.GetText()), this);
    layout->addWidget(edit_);
    if (mode == 1) {
        auto* fields = new QComboBox(this);
        fields->addItem(QStringLiteral("插入欄位..."));
        for (const char* field : kCaptionFields)
            fields->addItem(QString::fromLatin1(field));
        connect(fields, &QComboBox::activated, this, [this, fields](int index) {
            if (index > 0)
                edit_->insertPlainText(QStringLiteral("<%1>").arg(fields->itemText(index)));
            fields->setCurrentIndex(0);
        });
        layout->addWidget(fields);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void GeneratorTextEntryDialog::Apply()
{
    text_.SetText(edit_->toPlainText().toStdString());
    text_.SetFontName(font_->currentFont().family().toStdString());
    text_.SetFontSize(size_->value());
    text_.SetAlignment(alignment_->currentIndex());
    text_.SetColor(color_);
}

int GeneratorTextEntry(CTool* tool, int mode, QWidget* parent)
{
    auto* text = tool ? static_cast<CTextObject*>(tool->GetData("TextObject")) : nullptr;
    if (!text)
        return 0;
    GeneratorTextEntryDialog dialog(*text, mode, parent);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    dialog.Apply();
    return 1;
}
