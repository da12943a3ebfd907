// The "Calendar" tool: one month drawn as a grid of day numbers under a title, set through
// named int items. SetData answers 1 only for its own items, so a generator tells calendars
// from the page's other tools by whether "Month" is accepted.
//
// "FirstDay" is 1 (Sunday) to 7 (Saturday); "SpecDay" is a bit set of weekdays drawn in
// "SpecDayColor" (0x01 Sunday ... 0x40 Saturday). "CalStyle" and "D_Alignment" are kept and
// written as given; the generators' layouts choose them.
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
enum ItemIndex { MONTH, YEAR, CAL_STYLE, D_ALIGNMENT, FIRST_DAY, SPEC_DAY, SPEC_DAY_COLOR, APPLY_FONT_TO_ALL };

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

    void* GetData(const char* key, int* size) override
    {
        const int index = ItemIndexOf(key);
        if (index < 0)
            return CTool::GetData(key, size);
        if (size)
            *size = 4;
        return &values_[index];
    }

    int SetData(const char* key, void* value) override
    {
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
            painter.drawText(QRectF(target.left(), target.top(), target.width(), rowHeight), Qt::AlignCenter,
                             QLocale().standaloneMonthName(values_[MONTH]) + ' ' + QString::number(values_[YEAR]));
            // Qt counts Monday 1 ... Sunday 7; the tool's first day counts Sunday 1 ... Saturday 7.
            const int firstColumn = (first.dayOfWeek() % 7 + 1 - values_[FIRST_DAY] + 7) % 7;
            for (int day = 1; first.isValid() && day <= first.daysInMonth(); ++day) {
                const int slot = firstColumn + day - 1;
                const int weekday = (values_[FIRST_DAY] - 1 + slot) % 7; // 0 Sunday
                painter.setPen((values_[SPEC_DAY] >> weekday) & 1
                                   ? QColor(values_[SPEC_DAY_COLOR] & 0xFF, (values_[SPEC_DAY_COLOR] >> 8) & 0xFF,
                                            (values_[SPEC_DAY_COLOR] >> 16) & 0xFF)
                                   : QColor(Qt::black));
                const QRectF cell(target.left() + (slot % 7) * cellWidth, target.top() + (2 + slot / 7) * rowHeight,
                                  cellWidth, rowHeight);
                painter.drawText(cell, Qt::AlignCenter, QString::number(day));
            }
            painter.restore();
        }
        CTool::Draw(quality, painter, target);
    }

protected:
    bool WriteXML(CXMLTreeNode& element, int kind) const override
    {
        for (std::size_t i = 0; i < kItems.size(); ++i)
            if (!NewIntNode(kItems[i], values_[i], &element))
                return false;
        return true;
    }

    bool ReadXML(const CXMLTreeNode& element) override
    {
        for (std::size_t i = 0; i < kItems.size(); ++i)
            if (const CXMLTreeNode* node = element.FindValue(kItems[i])) {
                int v = node->GetIntValue(values_[i]);
                SetData(kItems[i], &v);
            }
        return true;
    }

private:
    std::array<int, kItems.size()> values_{};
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
