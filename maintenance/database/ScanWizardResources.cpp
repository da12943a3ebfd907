#include "maintenance/database/ScanWizard.h"

#include "platform/resources/Resources.h"
#include "platform/ui/ImageResources.h"

#include <QPainter>

namespace {

const StringResource kScanWizardStrings[] = {
    {980, "資料夾"},
    {981, "位置"},
    {982, "子資料夾"},
    {1311, "要編目的資料夾"},
    {1312, "請選擇要編目的資料夾和掃描選項。"},
    {1313, "進階選項"},
    {1314, "請選擇要設定在每個已編目檔案上的資訊。"},
    {1315, "正在編目"},
    {1316, "正在將檔案加入資料庫，請稍候..."},
    {1346, "是"},
    {1347, "否"},
    {1348, "掃描影像"},
    {1349, "進階選項"},
    {1350, "要編目的資料夾"},
    {1351, "您必須選擇至少一個資料夾來掃描"},
    {1356, "編目完成"},
    {3608, "歡迎使用編目精靈"},
};

// The interior pages' corner: a catalogue drawer with a picture going in.
QImage HeaderBitmap()
{
    return DrawWizardHeader([](QPainter& p) {
        p.setPen(QColor(70, 60, 40));
        p.setBrush(QColor(200, 160, 100));
        p.drawRect(QRectF(8.5, 24.5, 32, 18));
        p.drawLine(QPointF(20.5, 33.5), QPointF(28.5, 33.5));
        p.setBrush(QColor(170, 205, 240));
        p.drawRect(QRectF(15.5, 7.5, 18, 14));
        p.setBrush(QColor(90, 150, 60));
        p.drawEllipse(QPointF(24.5, 15.5), 3, 3);
    });
}

// The welcome page's band: a deep blue gradient with a stack of pictures over a drawer.
QImage WatermarkBitmap()
{
    return DrawWizardWatermark(QColor(20, 50, 110), QColor(120, 170, 230), [](QPainter& p) {
        for (int i = 0; i < 3; ++i) {
            p.setBrush(QColor(240 - 25 * i, 230 - 20 * i, 200));
            p.drawRect(QRectF(34 + 10 * i, 60 + 14 * i, 70, 52));
        }
        p.setBrush(QColor(190, 140, 80));
        p.drawRect(QRectF(30, 180, 104, 60));
        p.drawLine(QPointF(66, 210), QPointF(98, 210));
    });
}

} // namespace

QImage LoadScanWizardBitmap(UINT id)
{
    static const bool registered = [] {
        RegisterBitmap(ScanWizardModule(), IDB_SCAN_HEADER, HeaderBitmap());
        RegisterBitmap(ScanWizardModule(), IDB_SCAN_WATERMARK, WatermarkBitmap());
        return true;
    }();
    (void)registered;
    return LoadBitmapResource(ScanWizardModule(), id);
}

HINSTANCE ScanWizardModule()
{
    static HINSTANCE module = RegisterStringTable("LumvexScanWizard", kScanWizardStrings);
    return module;
}

std::string ScanWizardText(UINT id)
{
    const char* text = FindResourceString(ScanWizardModule(), id);
    return text ? text : "";
}
