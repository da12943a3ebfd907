// The "Calendar" tool: one month drawn as a grid of day numbers under a title, set through
// named int items. SetData answers 1 only for its own items, so a generator tells calendars
// from the page's other tools by whether "Month" is accepted.
//
// "FirstDay" is 1 (Sunday) to 7 (Saturday); "SpecDay" is a bit set of weekdays drawn in
// "SpecDayColor" (0x01 Sunday ... 0x40 Saturday). "D_Alignment" is kept and written as given;
// the generators' layouts choose it.
//
// "CalStyle" is a bit set: 0 is the plain calendar with the month's name; 0x02000000 names the
// month in the title (without it, and with other bits set, the title gives the month's number);
// 0x000003A1 marks a calendar that shares its page with others, and the fields 0x00924000 (six
// to a page) and 0x00A48000 (twelve to a page) say how many, so 0x029243A1 and 0x02A483A1 are
// the six- and twelve-month layouts' calendars. Other bits are kept and written as given.
//
// Its three texts, "BannerTextObject" (the month title), "WeekDayTextObject" (the weekday row)
// and "DateTextObject" (the day numbers), answer GetData with their CTextObject; SetData with
// another CTextObject copies its font, size, colour and style, which are drawn scaled to the
// calendar's rows (12 points fill a row's usual height).
#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/XMLTree.h"

#include <QDate>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace {

constexpr std::array<const char*, 8> kItems = {"Month",    "Year",    "CalStyle",     "D_Alignment",
                                               "FirstDay", "SpecDay", "SpecDayColor", "ApplyFontToAll"};
constexpr unsigned kNamedMonth = 0x02000000;
enum ItemIndex { MONTH, YEAR, CAL_STYLE, D_ALIGNMENT, FIRST_DAY, SPEC_DAY, SPEC_DAY_COLOR, APPLY_FONT_TO_ALL };

constexpr std::array<const char*, 3> kTexts = {"BannerTextObject", "WeekDayTextObject", "DateTextObject"};
enum TextIndex { BANNER, WEEKDAY, DATE };

int TextIndexOf(const char* key)
{
    if (!key)
        return -1;
    for (std::size_t i = 0; i < kTexts.size(); ++i)
        if (std::string_view(key) == kTexts[i])
            return static_cast<int>(i);
    return -1;
}

QColor FromColorRef(std::uint32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The text's font at a row height: 12 points take 60 percent of the row.
QFont FontOf(const CTextObject& text, double rowHeight)
{
    QFont font(QString::fromStdString(text.GetFontName()));
    font.setPixelSize(std::max(1, static_cast<int>(rowHeight * 0.6 * text.GetFontSize() / 12.0)));
    font.setBold(text.IsBold());
    font.setItalic(text.IsItalic());
    return font;
}

int ItemIndexOf(const char* key)
{
    if (!key)
        return -1;
    for (std::size_t i = 0; i < kItems.size(); ++i)
        if (std::string_view(key) == kItems[i])
            return static_cast<int>(i);
    return -1;
}

class CCalendarTool : public CTool {
public:
    CCalendarTool() : CTool("Calendar")
    {
        GetDim() = CToolDim(0, 0, 7620, 5029, 0);
        const QDate today = QDate::currentDate();
        values_ = {today.month(), today.year(), 0, 0, 1, 0, 0xFF, 0};
    }

    // A month sheet: a red heading over a grid of days.
    QIcon GetToolIcon() const override
    {
        return PaintedToolIcon([](QPainter& painter, int side) {
            const double u = side / 16.0;
            const QRectF sheet(1.5 * u, 1.5 * u, 13 * u, 13 * u);
            painter.setPen(QPen(QColor(64, 64, 64), u));
            painter.setBrush(Qt::white);
            painter.drawRect(sheet);
            painter.fillRect(QRectF(sheet.left(), sheet.top(), sheet.width(), 3.5 * u), QColor(200, 40, 40));
            painter.setPen(QPen(QColor(128, 128, 128), u / 2));
            for (int i = 1; i < 4; ++i) {
                const double x = sheet.left() + i * sheet.width() / 4;
                painter.drawLine(QPointF(x, sheet.top() + 3.5 * u), QPointF(x, sheet.bottom()));
            }
            for (int i = 1; i < 3; ++i) {
                const double y = sheet.top() + 3.5 * u + i * (sheet.height() - 3.5 * u) / 3;
                painter.drawLine(QPointF(sheet.left(), y), QPointF(sheet.right(), y));
            }
        });
    }

    void* GetData(const char* key, int* size) override
    {
        if (const int text = TextIndexOf(key); text >= 0) {
            if (size)
                *size = sizeof(CTextObject);
            return &texts_[text];
        }
        const int index = ItemIndexOf(key);
        if (index < 0)
            return CTool::GetData(key, size);
        if (size)
            *size = 4;
        return &values_[index];
    }

    int SetData(const char* key, void* value) override
    {
        if (const int text = TextIndexOf(key); text >= 0 && value) {
            // The words stay the calendar's own: only the look is taken.
            const std::string words = texts_[text].GetText();
            texts_[text].FullCopy(*static_cast<const CTextObject*>(value));
            texts_[text].SetText(words);
            return 1;
        }
        const int index = ItemIndexOf(key);
        if (index < 0 || !value)
            return CTool::SetData(key, value);
        int v = *static_cast<const int*>(value);
        if (index == MONTH)
            v = std::clamp(v, 1, 12);
        else if (index == FIRST_DAY)
            v = std::clamp(v, 1, 7);
        values_[index] = v;
        return 1;
    }

    void Draw(int quality, QPainter& painter, const QRectF& target) const override
    {
        if (quality != 5 && target.height() > 0) {
            const QDate first(values_[YEAR], values_[MONTH], 1);
            const double rowHeight = target.height() / 8;
            const double cellWidth = target.width() / 7;
            painter.save();
            painter.setFont(FontOf(texts_[BANNER], rowHeight));
            painter.setPen(FromColorRef(texts_[BANNER].GetColor()));
            painter.drawText(QRectF(target.left(), target.top(), target.width(), rowHeight), Qt::AlignCenter,
                             MonthTitle() + ' ' + QString::number(values_[YEAR]));
            painter.setFont(FontOf(texts_[WEEKDAY], rowHeight));
            painter.setPen(FromColorRef(texts_[WEEKDAY].GetColor()));
            for (int column = 0; column < 7; ++column) {
                // Qt counts Monday 1 ... Sunday 7.
                const int weekday = (values_[FIRST_DAY] - 1 + column) % 7;
                painter.drawText(
                    QRectF(target.left() + column * cellWidth, target.top() + rowHeight, cellWidth, rowHeight),
                    Qt::AlignCenter, QLocale().standaloneDayName(weekday == 0 ? 7 : weekday, QLocale::ShortFormat));
            }
            painter.setFont(FontOf(texts_[DATE], rowHeight));
            // Qt counts Monday 1 ... Sunday 7; the tool's first day counts Sunday 1 ... Saturday 7.
            const int firstColumn = (first.dayOfWeek() % 7 + 1 - values_[FIRST_DAY] + 7) % 7;
            for (int day = 1; first.isValid() && day <= first.daysInMonth(); ++day) {
                const int slot = firstColumn + day - 1;
                const int weekday = (values_[FIRST_DAY] - 1 + slot) % 7; // 0 Sunday
                painter.setPen((values_[SPEC_DAY] >> weekday) & 1
                                   ? QColor(values_[SPEC_DAY_COLOR] & 0xFF, (values_[SPEC_DAY_COLOR] >> 8) & 0xFF,
                                            (values_[SPEC_DAY_COLOR] >> 16) & 0xFF)
                                   : FromColorRef(texts_[DATE].GetColor()));
                const QRectF cell(target.left() + (slot % 7) * cellWidth, target.top() + (2 + slot / 7) * rowHeight,
                                  cellWidth, rowHeight);
                painter.drawText(cell, Qt::AlignCenter, QString::number(day));
            }
            painter.restore();
        }
        CTool::Draw(quality, painter, target);
    }

protected:
    QString MonthTitle() const
    {
        const unsigned style = static_cast<unsigned>(values_[CAL_STYLE]);
        const bool named = style == 0 || (style & kNamedMonth);
        return named ? QLocale().standaloneMonthName(values_[MONTH]) : QString::number(values_[MONTH]);
    }

    bool WriteXML(CXMLTreeNode& element, int kind) const override
    {
        for (std::size_t i = 0; i < kItems.size(); ++i)
            if (!NewIntNode(kItems[i], values_[i], &element))
                return false;
        for (std::size_t i = 0; i < kTexts.size(); ++i) {
            CXMLTreeNode* node = NewNode(kTexts[i], "", "", &element);
            if (!node || !texts_[i].WriteXML(*node))
                return false;
        }
        return true;
    }

    bool ReadXML(const CXMLTreeNode& element) override
    {
        for (std::size_t i = 0; i < kItems.size(); ++i)
            if (const CXMLTreeNode* node = element.FindValue(kItems[i])) {
                int v = node->GetIntValue(values_[i]);
                SetData(kItems[i], &v);
            }
        for (std::size_t i = 0; i < kTexts.size(); ++i)
            if (const CXMLTreeNode* node = element.FindChild(kTexts[i]))
                texts_[i].ReadXML(*node);
        return true;
    }

private:
    std::array<int, kItems.size()> values_{};
    std::array<CTextObject, kTexts.size()> texts_{};
};

} // namespace

extern "C" __attribute__((visibility("default"))) int GetNumToolTypes()
{
    return 1;
}

extern "C" __attribute__((visibility("default"))) const char* GetToolTypeName(int type)
{
    return type == 0 ? "Calendar" : nullptr;
}

extern "C" __attribute__((visibility("default"))) CTool* NewTool(int type)
{
    return type == 0 ? new CCalendarTool : nullptr;
}

extern "C" __attribute__((visibility("default"))) void DeleteTool(CTool* tool)
{
    delete tool;
}
