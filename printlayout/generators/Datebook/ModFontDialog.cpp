#include "printlayout/generators/Datebook/ModFontDialog.h"

#include "printlayout/engine/TextObject.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

#include <algorithm>

CModFontDialog::CModFontDialog(const QFont& initial, QWidget* parent) : QFontDialog(initial, parent)
{
    setOption(QFontDialog::DontUseNativeDialog);
    setOption(QFontDialog::ScalableFonts);
    auto* row = new QHBoxLayout;
    applyAll_ = new QCheckBox(QStringLiteral("套用至全部"), this);
    colorButton_ = new QPushButton(QStringLiteral("顏色..."), this);
    row->addWidget(applyAll_);
    row->addStretch();
    row->addWidget(colorButton_);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->addLayout(row);
    else if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());
    // The corner's size grip would lie over the colour button, now in the bottom row; the
    // dialog's edges still resize it.
    setSizeGripEnabled(false);
    connect(colorButton_, &QPushButton::clicked, this, [this] {
        const QColor chosen =
            QColorDialog::getColor(QColor(color_ & 0xFF, (color_ >> 8) & 0xFF, (color_ >> 16) & 0xFF), this);
        if (chosen.isValid())
            color_ = static_cast<std::uint32_t>(chosen.red()) | static_cast<std::uint32_t>(chosen.green()) << 8 |
                     static_cast<std::uint32_t>(chosen.blue()) << 16;
    });
}

void CModFontDialog::SetSizeLimits(int smallest, int largest)
{
    smallest_ = std::max(1, smallest);
    largest_ = std::max(smallest_, largest);
}

QFont CModFontDialog::GetLimitedFont() const
{
    QFont font = currentFont();
    const int points = font.pointSize() > 0 ? font.pointSize() : smallest_;
    font.setPointSize(std::clamp(points, smallest_, largest_));
    return font;
}

void CModFontDialog::SetApplyFontToAll(bool all)
{
    applyAll_->setChecked(all);
}

bool CModFontDialog::GetApplyFontToAll() const
{
    return applyAll_->isChecked();
}

bool CalendarFontDialog(CTextObject& text, bool& applyToAll, QWidget* parent)
{
    QFont initial(QString::fromStdString(text.GetFontName()));
    initial.setPointSizeF(text.GetFontSize());
    initial.setBold(text.IsBold());
    initial.setItalic(text.IsItalic());
    CModFontDialog dialog(initial, parent);
    dialog.SetColor(text.GetColor());
    // The size offered never grows past the text's own: the calendar's cells hold that much.
    dialog.SetSizeLimits(2, static_cast<int>(text.GetFontSize() * 10));
    dialog.AutoSizing(1);
    dialog.SetApplyFontToAll(applyToAll);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont font = dialog.GetLimitedFont();
    text.SetFontName(font.family().toStdString());
    text.SetBold(font.bold());
    text.SetItalic(font.italic());
    text.SetColor(dialog.GetColor());
    applyToAll = dialog.GetApplyFontToAll();
    return true;
}
