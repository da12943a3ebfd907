// The edit panel's texts and icons.

#include "editing/panel/PanelResources.h"

#include "editing/panel/FilterCatalogue.h"
#include "platform/ui/ImageResources.h"

#include <QPainter>
#include <QPixmap>

#include <iterator>

namespace {

const StringResource kPanelStrings[] = {
    {26603, "預覽"},
    {26610, "調整圖像的對比度、亮度、和色階。"},
    {26611, "從您的圖像去除紅眼效果。"},
    {26612, "移除或添加噪點到您的圖像。"},
    {26613, "裁剪圖像的一個矩形部份。"},
    {26614, "添加特別效果到您的圖像。"},
    {26615, "更改圖像顏色。"},
    {26616, "清晰或模糊圖像。"},
    {26617, "放大或縮小您的圖像。"},
    {26618, "旋轉和翻轉您的圖像。"},
    {26619, " "},
    {26652, "編輯台"},
    {26653, "主功能表"},
    {26662, "由於色深的原因此濾鏡將不能作用於此圖像"},
    {26667, "更多編輯工具"},
    {26668, "取得更多相片編輯選項"},
    {26669, "復原"},
    {26670, "重做"},
    {26708, "圖片修正精靈"},
    {26710, "儲存"},
    {26711, "目前"},
    {26712, "預覽"},
    {26713, "校樣後"},
    {26714, "隱藏預覽列"},
    {26715, "說明"},
    {26716, "套用改變並結束"},
    {26717, "套用改變並讓控制台開著"},
    {26718, "復原:"},
    {26719, "重做:"},
    {26720, "結束"},
    {26721, "顯示預覽列"},
    {26722, "按此按鈕來顯示變化前後的不同"},
    {26729, "Software\\Qor Systems\\Fenwork\\Version 1.0\\"},
    {26814, "校樣前"},
};

// The before/after difference: the picture's two halves, as it was and as the filter makes it.
void DrawPanelDiffPicture(QPainter& p, int size)
{
    const QRectF frame(0.5, 0.5, size - 1, size - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 100));
    p.drawRect(QRectF(frame.left(), frame.top(), frame.width() / 2, frame.height()));
    p.setBrush(QColor(250, 200, 60));
    p.drawRect(QRectF(frame.center().x(), frame.top(), frame.width() / 2, frame.height()));
    p.setPen(QPen(QColor(40, 40, 50), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    p.drawLine(QPointF(frame.center().x(), frame.top()), QPointF(frame.center().x(), frame.bottom()));
}

// The preview bar: a small window of two views, one above the other.
void DrawPanelPreviewBarPicture(QPainter& p, int size)
{
    const QRectF frame(0.5, 0.5, size - 1, size - 1);
    const qreal title = size / 5.0;
    p.setPen(QPen(QColor(40, 60, 90), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(frame);
    p.setBrush(QColor(50, 100, 170));
    p.drawRect(QRectF(frame.left(), frame.top(), frame.width(), title));
    const qreal pane = (frame.height() - title) / 2;
    p.setBrush(QColor(120, 170, 120));
    p.drawRect(QRectF(frame.left() + 2, frame.top() + title + 1.5, frame.width() - 4, pane - 2.5));
    p.drawRect(QRectF(frame.left() + 2, frame.top() + title + pane + 1, frame.width() - 4, pane - 2.5));
}

// Each icon: a tinted tile with a short mark, or a picture of its own, drawn at 16 and 32 pixels.
struct IconLook {
    UINT id;
    QRgb colour;
    const char* mark;
    void (*picture)(QPainter&, int size) = nullptr;
};

const IconLook kIcons[] = {
    {IDI_PREVIEW_ZOOM_IN, 0x2f6fb0, "+"},
    {IDI_PREVIEW_ZOOM_OUT, 0x2f6fb0, "-"},
    {IDI_PREVIEW_SURVEY, 0x607080, "<>"},
    {IDI_FILTER_DIFF, 0, nullptr, DrawPanelDiffPicture},
    {IDI_FILTER_PREVIEW_BAR, 0, nullptr, DrawPanelPreviewBarPicture},
    {IDI_PREVIEW_FIT, 0x2f6fb0, "[]"},
    {IDI_FILTER_HELP, 0x3060c0, "?"},
    {IDI_PREVIEW_ACTUAL_SIZE, 0x2f6fb0, "1"},
    {IDI_ROTATE, 0x4070a0, "R"},
    {IDI_EXPOSURE, 0xd09020, "E"},
    {IDI_EDITOR_HELP, 0x3060c0, "?"},
    {IDI_REDEYE, 0xc03030, "o"},
    {IDI_SHARPNESS, 0x406080, "S"},
    {IDI_UNDO, 0x505050, "<"},
    {IDI_REDO, 0x505050, ">"},
    {IDI_COLOR, 0xb040b0, "C"},
    {IDI_CROP, 0x407040, "#"},
    {IDI_RESIZE, 0x407090, "Z"},
    {IDI_NOISE, 0x707070, ":"},
    {IDI_EFFECTS, 0xc06020, "*"},
};

QImage DrawIcon(const IconLook& look, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (look.picture) {
        look.picture(p, size);
        return image;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(look.colour));
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    QFont font;
    font.setPixelSize(size * 2 / 3);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromLatin1(look.mark));
    return image;
}

HINSTANCE RegisterPanelResources()
{
    FilterCatalogueInstance(); // the category names are the catalogue's
    HINSTANCE instance = RegisterStringTable("LumvexEditing", kPanelStrings);
    for (const IconLook& look : kIcons)
        RegisterIconGroup(instance, look.id, {DrawIcon(look, 16), DrawIcon(look, 32)});
    return instance;
}

} // namespace

HINSTANCE EditPanelInstance()
{
    static HINSTANCE instance = RegisterPanelResources();
    return instance;
}

std::string PanelString(UINT id)
{
    const char* text = FindResourceString(EditPanelInstance(), id);
    return text ? text : "";
}

QIcon PanelIcon(UINT id)
{
    QIcon icon;
    for (const QImage& image : IconGroupImages(EditPanelInstance(), id))
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}
