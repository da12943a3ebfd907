#include "editing/widgets/FontComboBox.h"

#include "editing/widgets/WidgetResources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemLook.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kFaceLimit = 31;

class FontItemDelegate : public QStyledItemDelegate {
public:
    explicit FontItemDelegate(CFontComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), CFontComboBox::kItemHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        combo_->DrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected,
                         option.state & QStyle::State_HasFocus);
    }

private:
    CFontComboBox* combo_;
};

// The mark with its white made see-through.
QImage Mark()
{
    QImage mark = LoadBitmapResource(EditingWidgetsInstance(), IDB_FONT_OUTLINE_MARK);
    if (mark.isNull())
        return mark;
    mark = mark.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            if ((mark.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                mark.setPixel(x, y, 0);
    return mark.copy(0, 0, std::min(15, mark.width()), mark.height());
}

std::string CutFace(const QString& face)
{
    std::string bytes = face.toStdString();
    if (bytes.size() <= kFaceLimit)
        return bytes;
    std::size_t cut = kFaceLimit;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return bytes.substr(0, cut);
}

} // namespace

CFontComboBox::CFontComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new FontItemDelegate(this));
}

bool CFontComboBox::SubclassDlgItem(int id, QWidget* dialog)
{
    return ReplaceDlgItem(dialog, id, this);
}

void CFontComboBox::FillFonts()
{
    LOGFONT gui{};
    GetDefaultGuiFont(&gui);
    setFont(FontFromLogFont(gui));
    mark_ = Mark();
    for (const QString& family : QFontDatabase::families()) {
        const int type = QFontDatabase::isSmoothlyScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        addItem(family, type);
    }
}

std::string CFontComboBox::GetSelectedFace() const
{
    return currentIndex() < 0 ? std::string() : CutFace(currentText());
}

int CFontComboBox::SelectFace(const std::string& name)
{
    const QString prefix = QString::fromStdString(name);
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
            setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

void CFontComboBox::DrawItem(QPainter& painter, const QRect& r, int index, bool selected, bool focused) const
{
    if (index < 0 || index >= count())
        return;
    painter.save();
    if (selected) {
        painter.fillRect(r, ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
        painter.setPen(ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));
    } else {
        painter.fillRect(r, ToQColor(GetSysColor(COLOR_WINDOW)));
        painter.setPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
    }
    if ((itemData(index).toInt() & TRUETYPE_FONTTYPE) && !mark_.isNull())
        painter.drawImage(r.left() + 5, r.top() + 4, mark_);
    QFont face(itemText(index));
    face.setPixelSize(16);
    face.setWeight(QFont::Normal);
    face.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(face);
    painter.drawText(QRect(QPoint(r.left() + 20, r.top()), r.bottomRight()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(index));
    if (focused) {
        painter.setPen(QPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

// The closed box shows the selected item as the list draws it.
void CFontComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawItem(painter, field, currentIndex(), false, false);
}
