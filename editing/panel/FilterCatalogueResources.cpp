// The editing module's texts and icons that the filter catalogue names.

#include "editing/panel/FilterCatalogue.h"

#include "platform/ui/ImageResources.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const StringResource kStrings[] = {
    // Categories.
    {26620, "曝光"},
    {26621, "紅眼"},
    {26622, "雜點"},
    {26623, "裁切"},
    {26624, "效果"},
    {26625, "色彩"},
    {26626, "清晰"},
    {26627, "調整大小"},
    {26628, "旋轉"},
    {26651, "添加文字"},
    {26791, "變形"},
    {26794, "藝術效果"},
    {26802, "邊緣"},
    {26803, "使用者自訂"},
    {26805, "色彩效果"},
    {26810, "光源"},
    // Filters.
    {26629, "添加雜點"},
    {26630, "清晰遮罩"},
    {26631, "色階調整"},
    {26632, "亮度"},
    {26633, "自動曝光"},
    {26634, "RGB"},
    {26635, "HSL"},
    {26636, "色偏"},
    {26637, "自動調整顏色"},
    {26639, "模糊"},
    {26647, "翻轉"},
    {26650, "去雜點"},
    {26726, "鏡像"},
    {26728, "多色度分色"},
    {26730, "散佈地磚"},
    {26734, "太陽亮斑"},
    {26738, "浮雕"},
    {26744, "凸出"},
    {26748, "突顯邊緣"},
    {26752, "風吹狀"},
    {26764, "使用者自訂濾鏡參數"},
    {26766, "輪廓毛髮效果"},
    {26775, "百摺簾"},
    {26781, "百葉窗"},
    {26788, "輪廓"},
    {26804, "邊緣偵測"},
    {26806, "底片"},
    {26807, "仿古"},
    {26808, "交叉壓紋"},
    {26809, "素描"},
    {26821, "漩渦狀"},
    {26826, "地形圖"},
    {26830, "塗抹"},
    {26836, "油畫"},
    {26840, "畫素化"},
    {26845, "畫素爆發"},
    {26852, "波紋"},
    {26856, "金屬外觀"},
    {26861, "錯位"},
    {26862, "日光效果"},
};

// The effects' icon groups, 26134 .. 26161.
constexpr UINT kFirstIcon = 26134;
constexpr UINT kLastIcon = 26161;

// A tile of its own hue with one of four marks, so that neighbouring effects look apart.
QImage EffectIcon(UINT id, int size)
{
    const int n = static_cast<int>(id - kFirstIcon);
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    const QColor tile = QColor::fromHsv((n * 47) % 360, 150, 210);
    p.setPen(tile.darker(160));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    switch (n % 4) {
    case 0:
        p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        break;
    case 1:
        p.drawLine(QPointF(4, 12), QPointF(12, 4));
        break;
    case 2: {
        QPainterPath wave(QPointF(3.5, 8));
        wave.cubicTo(QPointF(6, 3), QPointF(10, 13), QPointF(12.5, 8));
        p.drawPath(wave);
        break;
    }
    default:
        p.drawRect(QRectF(5, 5, 6, 6));
        break;
    }
    return image;
}

HINSTANCE Register()
{
    HINSTANCE instance = RegisterStringTable("LumvexEditing", kStrings);
    for (UINT id = kFirstIcon; id <= kLastIcon; ++id)
        RegisterIconGroup(instance, id, {EffectIcon(id, 16), EffectIcon(id, 32)});
    return instance;
}

} // namespace

HINSTANCE FilterCatalogueInstance()
{
    static HINSTANCE instance = Register();
    return instance;
}
