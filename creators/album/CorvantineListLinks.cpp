#include "creators/album/CorvantineListLinks.h"

#include "core/PathUtils.h"
#include "platform/resources/Resources.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>

namespace {

enum : UINT {
    kIdsLinkCaption = 1545,
    kIdsLinkAudio = 1546,
    kIdsLinkTransition = 1547,
    kIdsRandomTransition = 1548,
    kIdsPictureSound = 1549,
};

const StringResource kListLinkStrings[] = {
    {kIdsLinkCaption, "標題"},
    {kIdsLinkAudio, "音效"},
    {kIdsLinkTransition, "轉場效果"},
    {kIdsRandomTransition, "隨機"},
    {kIdsPictureSound, "使用相片本身的音效"},
};

HINSTANCE ListStrings()
{
    static HINSTANCE module = RegisterStringTable("Lumvex7", kListLinkStrings);
    return module;
}

} // namespace

std::string CorvantineListString(UINT id)
{
    const char* text = FindResourceString(ListStrings(), id);
    return text ? std::string(text) : std::string();
}

std::string CorvantineLinkLabel(int link)
{
    switch (link) {
    case kLinkAudio:
        return CorvantineListString(kIdsLinkAudio);
    case kLinkCaption:
        return CorvantineListString(kIdsLinkCaption);
    default:
        return CorvantineListString(kIdsLinkTransition);
    }
}

std::string CorvantineLinkValue(const CCorvantineFile& file, int link, const QFontMetrics& metrics, int width)
{
    switch (link) {
    case kLinkTransition:
        if (!file.transitionName.empty())
            return file.transitionName;
        return file.transition == -2 ? CorvantineListString(kIdsRandomTransition) : std::string();
    case kLinkCaption:
        return metrics.elidedText(QString::fromStdString(file.caption), Qt::ElideRight, std::max(width, 0))
            .toStdString();
    case kLinkAudio:
        if (file.audioMode == 0 && !file.audioFile.empty())
            return GetFileNamePart(file.audioFile.c_str());
        return file.audioMode == 1 ? CorvantineListString(kIdsPictureSound) : std::string();
    default:
        return {};
    }
}

CCorvantineLinkTracker::Hit CCorvantineLinkTracker::HitTest(POINT point, int topIndex, int rowCount) const
{
    if (point.y < 0 || point.x < 0)
        return {-1, -1};
    const int row = topIndex + point.y / kCorvantineRowHeight;
    if (row < 0 || row >= rowCount)
        return {-1, -1};
    const POINT inRow{point.x, point.y % kCorvantineRowHeight};
    for (int link = 0; link < 3; ++link) {
        const RECT& r = rects_[link];
        if (shown_[link] && inRow.x >= r.left && inRow.x < r.right && inRow.y >= r.top && inRow.y < r.bottom)
            return {row, link};
    }
    return {row, -1};
}

CCorvantineLinkTracker::Hit CCorvantineLinkTracker::Release(POINT point, int topIndex, int rowCount)
{
    const Hit hit = HitTest(point, topIndex, rowCount);
    const Hit pressed = pressed_;
    pressed_ = {-1, -1};
    if (hit.first >= 0 && hit.second >= 0 && hit == pressed)
        return hit;
    return {-1, -1};
}

int FindUpdatedRow(int topIndex, int rowCount, LONG identifier, const std::function<LONG(int)>& identifierOfRow)
{
    const int last = std::min(topIndex + 4, rowCount);
    for (int row = std::max(topIndex, 0); row < last; ++row)
        if (identifierOfRow(row) == identifier)
            return row;
    return -1;
}
