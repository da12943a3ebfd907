#include "controls/ControlResources.h"

#include "controls/Buttons.h"
#include "controls/TipDialog.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"

#include <QPainter>

namespace {

constexpr DWORD kChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kPlaceholder = 0;  // hidden: the dialog paints its area itself

const StringResource kStrings[] = {
    {IDS_TIP_HEADING, "您知道嗎..."},
    {IDS_TIP_NO_FILE, "預設資料夾中沒有提示檔案。"},
    {IDS_TIP_READ_ERROR, "讀取提示檔案時發生錯誤。"},
    {IDS_ANSWER_YES, "是(&Y)"},
    {IDS_ANSWER_NO, "否(&N)"},
};

// The palette: 20 cells, four to a row, and the other-colour button below them.
constexpr short kCell = 14;
constexpr short kPitch = 16;

constexpr DialogItemResource Cell(int index)
{
    return {"Button", "", IDC_COLOR_FIRST + index, static_cast<short>(4 + kPitch * (index % 4)),
            static_cast<short>(4 + kPitch * (index / 4)), kCell, kCell, WS_VISIBLE};
}

const DialogItemResource kPaletteItems[] = {
    Cell(0),  Cell(1),  Cell(2),  Cell(3),  Cell(4),  Cell(5),  Cell(6),  Cell(7),  Cell(8),  Cell(9),
    Cell(10), Cell(11), Cell(12), Cell(13), Cell(14), Cell(15), Cell(16), Cell(17), Cell(18), Cell(19),
    {"Button", "其他色彩(&O)...", IDC_COLOR_OTHER, 4, 86, 62, 14, kChild},
};
const DialogResource kPalette = {"", 0, 0, 70, 104, DS_SETFONT, "MS Shell Dlg", 8,
                                 kPaletteItems, std::size(kPaletteItems)};

const DialogItemResource kTipItems[] = {
    {"Static", "", IDC_TIP_FRAME, 12, 11, 219, 123, kPlaceholder},
    {"Static", "", IDC_TIP_BULB, 20, 17, 24, 24, kPlaceholder},
    {"Static", "", IDC_TIP_TEXT, 62, 48, 160, 80, kPlaceholder},
    {"Button", "啟動時顯示提示(&S)", IDC_TIP_STARTUP, 12, 142, 110, 12, kChild | BS_AUTOCHECKBOX},
    {"Button", "下一個提示(&N)", IDC_TIP_NEXT, 127, 140, 52, 14, kChild},
    {"Button", "關閉", IDOK, 183, 140, 48, 14, kChild | BS_DEFPUSHBUTTON},
};
const DialogResource kTip = {"每日提示", 0, 0, 243, 162, DS_SETFONT, "MS Shell Dlg", 8,
                             kTipItems, std::size(kTipItems)};

const DialogItemResource kNoShowItems[] = {
    {"Static", "", IDC_NOSHOW_ICON, 7, 7, 21, 20, WS_VISIBLE | 0x3},
    {"Static", "", IDC_NOSHOW_TEXT, 36, 7, 180, 40, WS_VISIBLE},
    {"Button", "不要再顯示這個訊息(&D)", IDC_NOSHOW_CHECK, 36, 52, 180, 10, kChild | BS_AUTOCHECKBOX},
    {"Button", "確定", IDOK, 86, 68, 50, 14, kChild | BS_DEFPUSHBUTTON},
};
const DialogResource kNoShow = {"", 0, 0, 223, 89, DS_SETFONT, "MS Shell Dlg", 8,
                                kNoShowItems, std::size(kNoShowItems)};

const DialogItemResource kOkCancelItems[] = {
    {"Static", "", IDC_OKCANCEL_ICON, 7, 7, 21, 20, WS_VISIBLE | 0x3},
    {"Static", "", IDC_OKCANCEL_TEXT, 36, 7, 180, 40, WS_VISIBLE},
    {"Button", "", IDC_OKCANCEL_CHECK, 36, 52, 180, 10, kChild | BS_AUTOCHECKBOX},
    {"Button", "確定", IDOK, 60, 68, 50, 14, kChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 116, 68, 50, 14, kChild},
};
const DialogResource kOkCancel = {"", 0, 0, 223, 89, DS_SETFONT, "MS Shell Dlg", 8,
                                  kOkCancelItems, std::size(kOkCancelItems)};

// The tip dialog's bulb on white, as the bundled bitmap.
QImage Bulb()
{
    QImage bulb(32, 32, QImage::Format_RGB32);
    bulb.fill(Qt::white);
    QPainter painter(&bulb);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(64, 64, 0));
    painter.setBrush(QColor(255, 230, 0));
    painter.drawEllipse(QRect(8, 3, 16, 16));
    painter.setBrush(QColor(160, 160, 160));
    painter.drawRect(QRect(12, 19, 8, 7));
    painter.drawLine(12, 22, 19, 22);
    painter.setPen(QColor(255, 255, 200));
    painter.drawLine(12, 8, 14, 6);
    return bulb;
}

HINSTANCE Register()
{
    HINSTANCE instance = RegisterStringTable("LumvexControls", kStrings);
    RegisterDialog(instance, IDD_COLORBTN, kPalette);
    RegisterDialog(instance, IDD_TIP, kTip);
    RegisterDialog(instance, IDD_NOSHOW, kNoShow);
    RegisterDialog(instance, IDD_OKCANCEL_NOSHOW, kOkCancel);
    RegisterBitmap(instance, IDB_TIP_BULB, Bulb());
    return instance;
}

}  // namespace

HINSTANCE ControlsInstance()
{
    static HINSTANCE instance = Register();
    return instance;
}
