#include "editing/pages/SizePageResources.h"

#include "editing/widgets/SliderEditCtrl.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

#include <iterator>

namespace {

const StringResource kSizePageStrings[] = {
    {IDS_HALF_SIZE, "一半大小"},
    {IDS_CROP_NAME, "裁切"},
    {IDS_RESIZE_NAME, "調整大小"},
    {IDS_RATIO_ORIGINAL, "原始"},
    {IDS_RATIO_WALLET, "皮夾 (2.5x3.5)"},
    {IDS_RATIO_SQUARE, "方形"},
    {IDS_RATIO_CUSTOM, "自訂..."},
    {IDS_UNIT_PIXELS, "畫素"},
    {IDS_UNIT_INCHES, "英吋"},
    {IDS_UNIT_CENTIMETRES, "釐米"},
    {IDS_UNIT_MILLIMETRES, "毫米"},
    {IDS_ORIGINAL_SIZE, "原始尺寸:"},
    {IDS_DOUBLE_SIZE, "雙倍大小"},
    {IDS_FILTER_BOX, "方形(Box) "},
    {26702, "三角形(Triangle)"},
    {26703, "雙立方形(Bicubic) "},
    {26704, "鍾形(Bell)"},
    {26705, "B 線形(B-spline)"},
    {26706, "仁柯州形(Lanczos)"},
    {IDS_FILTER_MITCHELL, "米歇爾形(Mitchell)"},
    {IDS_RESIZE_PRESET_KEY, "調整大小 2"},
    {IDS_OUTSIDE_BRIGHTNESS_KEY, "Software\\Qor Systems\\Fenwork\\Version 1.0\\Outside crop brightness"},
    {IDS_OUTSIDE_BRIGHTNESS, "將裁剪區以外的區域變黑"},
    {IDS_PRESET_640, "640x480"},
    {IDS_PRESET_800, "800x600"},
    {IDS_PRESET_1024, "1024x768"},
};

constexpr DWORD kSizePageChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kSizePageCheck = kSizePageChild | BS_AUTOCHECKBOX;
constexpr DWORD kSizePageRadio = kSizePageChild | BS_AUTORADIOBUTTON;
constexpr DWORD kList = kSizePageChild | CBS_DROPDOWNLIST;
constexpr DWORD kLabel = WS_VISIBLE;

// Spin buttons are placeholders here; the pages put the arrows in their place.
const DialogItemResource kResizeItems[] = {
    {"Button", "畫素", IDC_RESIZE_PIXELS, 7, 36, 80, 10, kSizePageRadio},
    {"Static", "寬度", -1, 17, 50, 25, 8, kLabel},
    {"Edit", "", IDC_RESIZE_PIXEL_WIDTH, 42, 48, 40, 12, kSizePageChild | ES_NUMBER},
    {"Static", "", IDC_RESIZE_PIXEL_WIDTH_SPIN, 82, 48, 10, 12, kLabel},
    {"Static", "高度", -1, 100, 50, 25, 8, kLabel},
    {"Edit", "", IDC_RESIZE_PIXEL_HEIGHT, 125, 48, 40, 12, kSizePageChild | ES_NUMBER},
    {"Static", "", IDC_RESIZE_PIXEL_HEIGHT_SPIN, 165, 48, 10, 12, kLabel},
    {"Button", "百分比", IDC_RESIZE_PERCENT, 7, 64, 80, 10, kSizePageRadio},
    {"Static", "寬度", -1, 17, 78, 25, 8, kLabel},
    {"Edit", "", IDC_RESIZE_PERCENT_WIDTH, 42, 76, 40, 12, kSizePageChild | ES_NUMBER},
    {"Static", "", IDC_RESIZE_PERCENT_WIDTH_SPIN, 82, 76, 10, 12, kLabel},
    {"Static", "高度", -1, 100, 78, 25, 8, kLabel},
    {"Edit", "", IDC_RESIZE_PERCENT_HEIGHT, 125, 76, 40, 12, kSizePageChild | ES_NUMBER},
    {"Static", "", IDC_RESIZE_PERCENT_HEIGHT_SPIN, 165, 76, 10, 12, kLabel},
    {"Button", "實際/列印大小:", IDC_RESIZE_ACTUAL, 7, 92, 80, 10, kSizePageRadio},
    {"ComboBox", "", IDC_RESIZE_UNITS, 100, 90, 65, 60, kList},
    {"Static", "寬度", -1, 17, 108, 25, 8, kLabel},
    {"Edit", "", IDC_RESIZE_PRINT_WIDTH, 42, 106, 40, 12, kSizePageChild},
    {"Static", "", IDC_RESIZE_PRINT_WIDTH_SPIN, 82, 106, 10, 12, kLabel},
    {"Static", "高度", -1, 100, 108, 25, 8, kLabel},
    {"Edit", "", IDC_RESIZE_PRINT_HEIGHT, 125, 106, 40, 12, kSizePageChild},
    {"Static", "", IDC_RESIZE_PRINT_HEIGHT_SPIN, 165, 106, 10, 12, kLabel},
    {"Static", "點/英吋", -1, 17, 124, 40, 8, kLabel},
    {"ComboBox", "", IDC_RESIZE_RESOLUTION, 60, 122, 50, 60, kSizePageChild | CBS_DROPDOWN},
    {"Button", "維持外觀比例(&A):", IDC_RESIZE_KEEP_RATIO, 7, 140, 90, 10, kSizePageCheck},
    {"ComboBox", "", IDC_RESIZE_RATIO, 100, 138, 80, 80, kList},
    {"ComboBox", "", IDC_RESIZE_FILTER, 7, 154, 120, 80, kList},
    {"Static", "百萬畫素:", -1, 7, 172, 45, 8, kLabel},
    {"Static", "", IDC_RESIZE_MEGAPIXELS, 55, 172, 50, 8, kLabel},
    {"Button", "估計新檔案之大小", IDC_ESTIMATE, 7, 186, 90, 14, kSizePageChild},
    {"Static", "", IDC_ESTIMATE_RESULT, 100, 189, 90, 8, kLabel},
};
const DialogResource kResize = {
    "", 0, 0, 196, 206, DS_SETFONT, "MS Shell Dlg", 8, kResizeItems, std::size(kResizeItems)};

const DialogItemResource kRatioItems[] = {
    {"Static", "請輸入想要的外觀比例。", -1, 7, 7, 150, 10, kLabel},
    {"Static", "寬度", -1, 7, 24, 30, 8, kLabel},
    {"Edit", "", IDC_RATIO_WIDTH, 40, 22, 40, 12, kSizePageChild | ES_NUMBER},
    {"Static", "", IDC_RATIO_WIDTH_SPIN, 80, 22, 10, 12, kLabel},
    {"Static", "高度", -1, 7, 40, 30, 8, kLabel},
    {"Edit", "", IDC_RATIO_HEIGHT, 40, 38, 40, 12, kSizePageChild | ES_NUMBER},
    {"Static", "", IDC_RATIO_HEIGHT_SPIN, 80, 38, 10, 12, kLabel},
    {"Button", "確定", IDOK, 110, 20, 50, 14, kSizePageChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 110, 38, 50, 14, kSizePageChild},
};
const DialogResource kRatio = {"自訂外觀比例",        0, 0, 170, 60, DS_SETFONT, "MS Shell Dlg", 8, kRatioItems,
                               std::size(kRatioItems)};

const DialogItemResource kCropItems[] = {
    {"Button", "鎖定裁剪比例", IDC_CROP_LOCK, 7, 36, 90, 10, kSizePageCheck},
    {"ComboBox", "", IDC_CROP_PROPORTION, 100, 34, 90, 100, kList},
    {"Button", "橫印", IDC_CROP_LANDSCAPE, 7, 50, 60, 10, kSizePageCheck},
    {"Static", "寬度", -1, 7, 66, 30, 8, kLabel},
    {"Edit", "", IDC_CROP_WIDTH, 40, 64, 40, 12, kSizePageChild},
    {"Static", "", IDC_CROP_WIDTH_SPIN, 80, 64, 10, 12, kLabel},
    {"Static", "高度", -1, 100, 66, 30, 8, kLabel},
    {"Edit", "", IDC_CROP_HEIGHT, 130, 64, 40, 12, kSizePageChild},
    {"Static", "", IDC_CROP_HEIGHT_SPIN, 170, 64, 10, 12, kLabel},
    {"Static", "單位", -1, 7, 82, 30, 8, kLabel},
    {"ComboBox", "", IDC_CROP_UNITS, 40, 80, 60, 80, kList},
    {"Static", "點/英吋", -1, 105, 82, 30, 8, kLabel},
    {"Edit", "", IDC_CROP_RESOLUTION, 135, 80, 35, 12, kSizePageChild | ES_NUMBER},
    {"Static", "", IDC_CROP_RESOLUTION_SPIN, 170, 80, 10, 12, kLabel},
    {"Static", "原始尺寸:", IDC_CROP_ORIGINAL_SIZE, 7, 98, 180, 8, kLabel},
    {"CFancySlider", "", IDC_CROP_OUTSIDE, 5, 110, 186, 30, kSizePageChild},
    {"Button", "估計新檔案之大小", IDC_ESTIMATE, 7, 146, 90, 14, kSizePageChild},
    {"Static", "", IDC_ESTIMATE_RESULT, 100, 149, 90, 8, kLabel},
};
const DialogResource kCrop = {"", 0, 0, 196, 166, DS_SETFONT, "MS Shell Dlg", 8, kCropItems, std::size(kCropItems)};

} // namespace

HINSTANCE SizePagesInstance()
{
    static HINSTANCE module = [] {
        RegisterFancySliderClass();
        HINSTANCE m = RegisterStringTable("LumvexEditingSize", kSizePageStrings);
        RegisterDialog(m, IDD_RESIZE_PAGE, kResize);
        RegisterDialog(m, IDD_CUSTOM_RATIO, kRatio);
        RegisterDialog(m, IDD_CROP_PAGE, kCrop);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kSizePageTemplatesListed = ListDialogTemplates([] { SizePagesInstance(); });

std::string SizeString(UINT id)
{
    const char* text = FindResourceString(SizePagesInstance(), id);
    return text ? text : "";
}
