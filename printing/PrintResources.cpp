#include "printing/PrintResources.h"

#include "platform/ui/Commands.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Window.h"

#include <iterator>

namespace {

const StringResource kStrings[] = {
    {IDS_PRINT_OPTIONS_TAB, "列印選項"},
    {IDS_PAGE_SETTINGS_TAB, "頁面設定"},
    // A Traditional Chinese serif face that the suite's fonts provide.
    {IDS_PRINT_FONT_FACE, "Noto Serif CJK TC"},
    {IDS_PRINTER_READY, "就緒"},
    {IDS_PRINTER_BUSY, "忙碌"},
    {IDS_PRINTER_OFFLINE, "離線"},
    {IDS_PRINTER_NOT_AVAILABLE, "無"},
    {IDS_PRINTER_ERROR, "錯誤"},
    {IDS_PRINTER_UNKNOWN, "未知"},
    {IDS_PAPER_LETTER, "Letter"},
    {IDS_PAPER_LEGAL, "Legal"},
    {IDS_PAPER_10X14, "10 x 14 英吋"},
    {IDS_PAPER_11X17, "11 x 17 英吋"},
    {IDS_PAPER_A4, "A4"},
    {IDS_PAPER_A5, "A5"},
    {IDS_PAPER_B4, "B4"},
    {IDS_PAPER_B5, "B5"},
    {IDS_PAPER_ENVELOPE, "信封"},
    {IDS_PAPER_UNKNOWN, "未知"},
    {IDS_PAGE_OF_PAGES, "頁 %d 之 %d"},
    {13320, "左上"},
    {13321, "中上"},
    {13322, "右上"},
    {13323, "左中"},
    {13324, "置中"},
    {13325, "右中"},
    {13326, "左下"},
    {13327, "中下"},
    {13328, "右下"},
    {IDS_SIZE_ACTUAL, "使用圖像的原始大小"},
    {IDS_SIZE_FIT_TO_PAGE, "符合頁面大小"},
    {IDS_PRINTING, "列印"},
    {IDS_PRINT_JOB, "列印作業"},
    {IDS_PRINT_FAILED, "列印失敗"},
    {IDS_DECODING, "解碼中"},
    {IDS_DECODE_FAILED, "讀取以下圖像時發生錯誤:\n%s\n還要繼續列印嗎?"},
    {IDS_BITMAP_PRINT_ERROR, "列印點陣圖時發生錯誤。"},
    {IDS_NO_BITMAP, "無法控制點陣圖。"},
    {IDS_CROP_FAILED, "無法裁剪點陣圖選取區域 -- 記憶體可能不足?"},
    {IDS_GO_ON_OR_CANCEL, "若要繼續列印，請選擇確定,， 若要取消列印，選擇取消。"},
    {IDS_HEADER_TAB, "頁首"},
    {IDS_FOOTER_TAB, "頁尾"},
    {IDS_CAPTION_TAB, "標題"},
    {IDS_USE_FOOTER_TEXT, "列印頁尾文字(&P)"},
    {IDS_USE_HEADER_TEXT, "列印頁首文字(&P)"},
    {IDS_ALIGN_LEFT, "靠左"},
    {IDS_ALIGN_RIGHT, "靠右"},
    {IDS_ALIGN_CENTRE, "置中"},
    {IDS_PAGE_NUMBER_MACRO, "<頁碼>"},
    {IDS_PAGE_COUNT_MACRO, "<頁數>"},
    {IDS_INSERT_PAGE_NUMBER, "插入頁碼(&I)"},
    {IDS_INSERT_METADATA, "插入中繼資料(&I)"},
    {IDS_USE_CAPTION_TEXT, "列印標題文字(&P)"},
    {IDS_BAD_PAGE_RANGE, "請驗證列印範圍已被設定在 1 到 %d 頁之間。"},
    {IDS_PRINT_ERROR, "列印錯誤"},
    {IDS_NO_BITMAP_SUPPORT, "被選的印表機無法列印，\n因為此印表機不支援列印點陣圖。"},
    {IDS_NO_STRETCH_SUPPORT, "被選的印表機驅動程式\n不支援點陣圖的比例縮放，\n還要嘗試列印嗎 ?"},
    {IDS_NO_PRINTER, "連接到所選印表機時出錯。\n請檢查與印表機的連線，或新增一個印表機後再試一次。"},
    {IDS_UNIT_INCHES, "英吋"},
    {IDS_UNIT_MILLIMETRES, "毫米"},
    {IDS_BAD_CUSTOM_SIZE, "新格式的寬和高必須是一個小於 120 英吋或 3048 毫米的正數。"},
    {IDS_SIZE_EXISTS, "格式已存在。請使用現有的格式。"},
    {IDS_OUTPUT_SETTINGS_TAB, "匯出設定"},
    {IDS_DEFAULT_SHEET_NAME, "圖檔目錄"},
    {IDS_DEFAULT_IMAGE_MAP, "ImageMap.htm"},
    {IDS_TITLE_OUTPUT, "建立圖檔目錄"},
    {IDS_TITLE_CONTACT_SHEET, "列印圖檔目錄"},
    {IDS_TITLE_PRINT, "列印"},
    {IDS_OK_TEXT, "確定"},
    {13377, "不重新取樣"},
    {13378, "75 ppi (海報)"},
    {13379, "150 ppi (一般相片)"},
    {13380, "200 ppi (高品質)"},
    {13381, "300 ppi (非常高)"},
    {13382, "600 ppi (最高)"},
    {IDS_FILTER_DEFAULT, "預設"},
    {13384, "Box "},
    {13385, "Triangle "},
    {13386, "Bicubic "},
    {13387, "Bell "},
    {13388, "B-Spline "},
    {13389, "Lanczos "},
    {13390, "Mitchell "},
    {IDS_LOADING_PICTURES, "載入圖像資料"},
    {IDS_MORE_TOOLS_TIP, "取得更多的列印選項"},
    {IDS_INVALID_VALUE, "您輸入了一個無效的數值"},
    {IDS_MAXIMUM, "最大值:"},
    {IDS_SELECT_PICTURE, "選擇圖像檔案"},
    {IDS_SPACING_PIXELS, "間距 (像素):"},
    {IDS_FRAME_PIXELS, "邊界 (像素):"},
    {IDS_NOT_A_PICTURE, "指定檔案不是一個有效的圖像。"},
    {IDS_WRITING_OUTPUT, "正在寫匯出檔案..."},
    {IDS_FILE_EXISTS, "檔案: \"%s\" 已存在。您要覆寫它嗎?"},
    {IDS_CANNOT_CREATE, "無法建立: \"%s\" 檔案。路徑好像無效。"},
    {IDS_OUTPUT_ERROR, "圖檔目錄錯誤"},
    {IDS_WRITE_FAILED, "寫入檔案到磁片時出現一個錯誤。您的磁碟機可能已滿。"},
    {IDS_JOB_NOT_DELIVERED, "列印作業沒有送達印表機。\n%s"},
    {IDS_RAW_PRINTER,
     "所選的印表機沒有安裝驅動程式，無法列印圖像。\n請為此印表機安裝驅動程式，或選擇另一個印表機後再試一次。"},
    {IDS_NOTHING_TO_PRINT, "沒有可以列印的圖像。"},
    {IDS_JOB_WAITS_ON_STOPPED_PRINTER, "印表機「%s」已停止。列印作業會留在佇列中，直到印表機重新啟動。"},
    {IDS_PROPERTIES_TITLE, "%s 內容"},
    {IDS_PROPERTY_PAPER, "紙張大小(&S):"},
    {IDS_PROPERTY_ORIENTATION, "方向(&O):"},
    {IDS_PORTRAIT, "直向"},
    {IDS_LANDSCAPE, "橫向"},
    {IDS_PROPERTY_COLOUR, "色彩(&C):"},
    {IDS_COLOUR, "彩色"},
    {IDS_MONOCHROME, "黑白"},
    {IDS_PROPERTY_TWO_SIDED, "雙面列印(&D):"},
    {IDS_ONE_SIDED, "關閉"},
    {IDS_TWO_SIDED_LONG_EDGE, "長邊翻頁"},
    {IDS_TWO_SIDED_SHORT_EDGE, "短邊翻頁"},
    {IDS_PROPERTY_RESOLUTION, "解析度(&R):"},
    {IDS_RESOLUTION_DPI, "%d x %d dpi"},
    {IDS_PROPERTY_COPIES, "份數(&N):"},
    {IDS_EXTENSION_DIFFERS, "目前所選的圖檔目錄之檔名含有不同於目前所選的匯出格式所定義的副檔名\n\n您要改變副檔名嗎？"},
    // What the photo editor's caption fields insert.
    {35134, "<檔名>"},
    {35135, "<副檔名>"},
    {35173, "<時間戳>"},
    {35136, "<寬度>"},
    {35137, "<高度>"},
    {35140, "<色深>"},
    {35144, "<廠牌>"},
    {35145, "<型號>"},
    {35146, "<攝影師?"},
    {35167, "<圖像詳細說明>"},
    {35141, "<存檔日期>"},
    {35142, "<存檔時間>"},
    {35148, "<曝光>"},
    {35149, "<快門速度>"},
    {35147, "<使用者註解>"},
    {35150, "<閃光燈>"},
    {35151, "<光圈>"},
    {35152, "<亮度>"},
    {35153, "<主体距離>"},
    {35154, "測光模式"},
    {35155, "光源"},
    {35156, "焦距"},
    {35157, "<FNumber>"},
    {35158, "<ISO>"},
    {35159, "<緯度參照>"},
    {35160, "<緯度>"},
    {35161, "<經度參照>"},
    {35162, "<經度>"},
    {35163, "<高度>"},
    {35164, "<GPS時間>"},
    {35165, "<速度參照>"},
    {35166, "<速度>"},
};

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kTab = DWORD{WS_VISIBLE} | WS_TABSTOP;

const DialogItemResource kPrintItems[] = {
    {"Button", "列印(&P)", 13019, 400, 322, 50, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消(&C)", 2, 455, 322, 50, 14, kTab | BS_PUSHBUTTON},
    {"Button", "重設(&R)", 13020, 67, 322, 50, 14, kTab | BS_PUSHBUTTON},
    {"Button", "說明(&H)", 13022, 10, 322, 50, 14, kTab | BS_PUSHBUTTON},
    {"Static", "", 13105, 0, 313, 512, 1, kVisible | 0x10},
    {"ComboBox", "", 13100, 340, 322, 55, 60, kTab | CBS_DROPDOWNLIST},
    {"Static", "度量單位:", 13101, 300, 324, 38, 8, kVisible},
    {"CMyHyperLink", "更多列印工具", 13106, 124, 324, 80, 8, kVisible},
    {"Button", "預覽", 13102, 170, 12, 165, 290, kVisible | BS_GROUPBOX},
    {"SysTabControl32", "", 13103, 342, 12, 167, 290, kTab},
    {"SysTabControl32", "", 13104, 10, 190, 153, 111, kTab},
    {"Button", "|<", 13127, 190, 285, 14, 12, kTab | BS_PUSHBUTTON},
    {"Button", "<", 13124, 207, 285, 14, 12, kTab | BS_PUSHBUTTON},
    {"Button", ">", 13126, 298, 285, 14, 12, kTab | BS_PUSHBUTTON},
    {"Button", ">|", 13128, 315, 285, 14, 12, kTab | BS_PUSHBUTTON},
    {"Edit", "", 13129, 224, 285, 70, 12, kVisible | ES_READONLY},
    {"Static", "", 13130, 0, 0, 1, 1, 0x7},
    {"Static", "列印版面:", 13108, 10, 12, 60, 8, kVisible},
    {"Button", "整頁(&F)", 13138, 10, 24, 70, 10, kTab | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "圖檔目錄(&T)", 13140, 80, 24, 70, 10, kVisible | BS_AUTORADIOBUTTON},
};
const DialogResource kPrintDialog = {"列印", 0, 0, 512, 344, DS_SETFONT, "MS Shell Dlg", 8, kPrintItems,
                                     std::size(kPrintItems)};

const DialogItemResource kPrinterItems[] = {
    {"Button", "印表機", -1, 4, 2, 159, 86, kVisible | BS_GROUPBOX},
    {"ComboBox", "", 13107, 10, 14, 147, 100, kTab | CBS_DROPDOWNLIST},
    {"Button", "色彩管理...", 13187, 10, 30, 70, 14, WS_TABSTOP | BS_PUSHBUTTON},
    {"Button", "內容...", 13123, 87, 30, 70, 14, kTab | BS_PUSHBUTTON},
    {"Static", "狀態:", -1, 10, 50, 40, 8, kVisible},
    {"Static", "", 13109, 52, 50, 105, 8, kVisible},
    {"Static", "類型:", -1, 10, 61, 40, 8, kVisible},
    {"Static", "", 13110, 52, 61, 105, 8, kVisible},
    {"Static", "紙張大小:", -1, 10, 72, 40, 8, kVisible},
    {"Static", "", 13122, 52, 72, 105, 8, kVisible},
    {"Static", "份數:", -1, 10, 96, 40, 8, kVisible},
    {"Edit", "1", 13111, 52, 94, 40, 12, kTab | ES_NUMBER},
    {"msctls_updown32", "", 13112, 92, 94, 10, 12, kVisible},
    {"Button", "全部", 13113, 10, 112, 100, 10, kTab | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "頁面範圍: 從", 13114, 10, 125, 60, 10, kVisible | BS_AUTORADIOBUTTON},
    {"Edit", "1", 13115, 72, 123, 30, 12, kTab | ES_NUMBER},
    {"Static", "到", -1, 105, 125, 10, 8, kVisible},
    {"Edit", "1", 13116, 117, 123, 30, 12, kTab | ES_NUMBER},
    {"Static", "解析度 (PPI):", -1, 10, 144, 60, 8, kVisible},
    {"ComboBox", "", 13117, 72, 142, 85, 100, kTab | CBS_DROPDOWNLIST},
    {"Static", "篩選器:", -1, 10, 160, 60, 8, kVisible},
    {"ComboBox", "", 13118, 72, 158, 85, 100, kTab | CBS_DROPDOWNLIST},
    {"Button", "使用伽瑪修正:", 13119, 10, 178, 147, 10, kTab | BS_AUTOCHECKBOX},
    {"Static", "伽瑪數值:", 13209, 20, 193, 50, 8, kVisible},
    {"Edit", "1.20", 13120, 72, 191, 40, 12, kTab},
    {"msctls_updown32", "", 13121, 112, 191, 10, 12, kVisible},
    {"Button", "若可用，則使用 EXIF 2.2 列印。", 13125, 10, 210, 147, 10, kTab | BS_AUTOCHECKBOX},
};
const DialogResource kPrinterDialog = {"", 0, 0, 167, 230, DS_SETFONT, "MS Shell Dlg", 8, kPrinterItems,
                                       std::size(kPrinterItems)};

const DialogItemResource kPageItems[] = {
    {"Static", "頁面位置", -1, 10, 6, 60, 8, kVisible},
    {"ComboBox", "", 13131, 72, 4, 85, 120, kTab | CBS_DROPDOWNLIST},
    {"Button", "邊界", -1, 4, 22, 159, 64, kVisible | BS_GROUPBOX},
    {"Static", "上:", -1, 10, 36, 20, 8, kVisible},
    {"Edit", "", 13132, 32, 34, 40, 12, kTab},
    {"msctls_updown32", "", 13136, 72, 34, 10, 12, kVisible},
    {"Static", "下:", -1, 88, 36, 20, 8, kVisible},
    {"Edit", "", 13133, 110, 34, 40, 12, kTab},
    {"msctls_updown32", "", 13137, 150, 34, 10, 12, kVisible},
    {"Static", "左:", -1, 10, 56, 20, 8, kVisible},
    {"Edit", "", 13134, 32, 54, 40, 12, kTab},
    {"msctls_updown32", "", 13139, 72, 54, 10, 12, kVisible},
    {"Static", "右:", -1, 88, 56, 20, 8, kVisible},
    {"Edit", "", 13135, 110, 54, 40, 12, kTab},
    {"msctls_updown32", "", 13141, 150, 54, 10, 12, kVisible},
    {"Static", "每幅圖像之列印份數:", -1, 10, 96, 90, 8, kVisible},
    {"Edit", "1", 13142, 102, 94, 40, 12, kTab | ES_NUMBER},
    {"msctls_updown32", "", 13143, 142, 94, 10, 12, kVisible},
    {"Button", "基於列印格式自動旋轉圖片(&R)", 13156, 10, 114, 150, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "維持外觀比例(&A)", 13158, 10, 128, 150, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "裁剪圖像以吻合列印格式", 13159, 20, 142, 140, 10, kTab | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "縮小圖像到吻合列印格式", 13160, 20, 156, 140, 10, kVisible | BS_AUTORADIOBUTTON},
};
const DialogResource kPageDialog = {"", 0, 0, 167, 175, DS_SETFONT, "MS Shell Dlg", 8, kPageItems,
                                    std::size(kPageItems)};

const DialogItemResource kFormatItems[] = {
    {"Button", "格式 (高x寬)", 13147, 0, 0, 153, 150, kVisible | BS_GROUPBOX},
    {"SysListView32", "", 13144, 7, 12, 139, 110, kTab},
    {"Button", "刪除", 13145, 42, 128, 50, 14, kTab | BS_PUSHBUTTON},
    {"Button", "新增", 13146, 96, 128, 50, 14, kTab | BS_PUSHBUTTON},
};
const DialogResource kFormatDialog = {"", 0, 0, 153, 150, DS_SETFONT, "MS Shell Dlg", 8, kFormatItems,
                                      std::size(kFormatItems)};

const DialogItemResource kAddFormatItems[] = {
    {"Static", "格式寬度:", -1, 7, 9, 50, 8, kVisible},
    {"Edit", "", 13161, 60, 7, 50, 12, kTab},
    {"Static", "", 13163, 115, 9, 90, 8, kVisible},
    {"Static", "格式高度:", -1, 7, 27, 50, 8, kVisible},
    {"Edit", "", 13162, 60, 25, 50, 12, kTab},
    {"Static", "", 13164, 115, 27, 90, 8, kVisible},
    {"Static", "度量單位:", -1, 7, 45, 50, 8, kVisible},
    {"ComboBox", "", 13165, 60, 43, 50, 60, kTab | CBS_DROPDOWNLIST},
    {"Button", "新增(&A)", 13025, 100, 66, 50, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消(&C)", 2, 155, 66, 50, 14, kTab | BS_PUSHBUTTON},
};
const DialogResource kAddFormatDialog = {"新增自訂格式", 0, 0, 212, 87, DS_SETFONT, "MS Shell Dlg", 8,
                                         kAddFormatItems, std::size(kAddFormatItems)};

// The header and footer macros, and the photo editor's caption fields (file information,
// picture metadata, GPS and the catalogue's fields, which the editor takes out).
const MenuResource kMacroMenu[] = {
    {MF_POPUP, 0, "巨集"},
    {0, 13023, "插入頁碼(&I)\tCtrl+Shift+P"},
    {0, 13024, "插入頁數(&N)\tCtrl+Shift+N"},
    {MF_END, 0, ""},
};
const MenuResource kEditorFieldMenu[] = {
    {MF_POPUP, 0, "欄位"},
    {MF_POPUP, 0, "檔案資訊"},
    {0, 13026, "檔名"}, {0, 13027, "副檔名"}, {0, 13028, "時間戳"}, {0, 13029, "寬度"}, {0, 13030, "高度"},
    {0, 13031, "色深"},
    {MF_END, 0, ""},
    {MF_POPUP, 0, "圖像中繼資料"},
    {0, 13032, "廠牌"}, {0, 13033, "型號"}, {0, 13034, "攝影師"}, {0, 13035, "圖像詳細說明"}, {0, 13036, "存檔日期"},
    {0, 13037, "存檔時間"}, {0, 13038, "曝光"}, {0, 13039, "快門速度"}, {0, 13040, "使用者註解"}, {0, 13041, "閃光燈"},
    {0, 13042, "光圈"}, {0, 13043, "亮度"}, {0, 13044, "主体距離"}, {0, 13045, "測光模式"}, {0, 13046, "光源"},
    {0, 13047, "焦距"}, {0, 13048, "FNumber"}, {0, 13049, "ISO"},
    {MF_END, 0, ""},
    {MF_POPUP, 0, "GPS 中繼資料"},
    {0, 13050, "緯度參照"}, {0, 13051, "緯度"}, {0, 13052, "經度參照"}, {0, 13053, "經度"}, {0, 13054, "高度"},
    {0, 13055, "GPS時間"}, {0, 13056, "速度參照"}, {0, 13057, "速度"},
    {MF_END, 0, ""},
    {MF_POPUP, 0, "目錄欄位"},
    {0, 13058, "標題"}, {0, 13059, "關鍵字"}, {0, 13060, "類別"}, {0, 13061, "評等"}, {0, 13062, "附註"},
    {MF_END, 0, ""},
    {MF_END, 0, ""},
};

const DialogItemResource kHeaderFooterItems[] = {
    {"Button", "", 13148, 4, 4, 146, 10, kTab | BS_AUTOCHECKBOX},
    {"Edit", "", 13152, 4, 18, 200, 40, kTab | ES_MULTILINE},
    {"Button", "", 13149, 4, 62, 70, 14, kTab | BS_PUSHBUTTON},
    {"Button", "字型(&F)...", 13150, 130, 62, 70, 14, kTab | BS_PUSHBUTTON},
    {"Static", "文字對齊方式(&A):", 13154, 4, 82, 70, 12, kVisible},
    {"ComboBox", "", 13151, 78, 82, 72, 80, kTab | CBS_DROPDOWNLIST},
    {"ComboBox", "", 13157, 78, 82, 72, 100, kTab | CBS_DROPDOWNLIST},
    {"Button", "行數(&N):", 13212, 4, 100, 50, 10, kTab | BS_AUTOCHECKBOX},
    {"Edit", "1", 13153, 58, 98, 30, 12, kTab | ES_NUMBER},
};
const DialogResource kHeaderFooterDialog = {"", 0, 0, 208, 114, DS_SETFONT, "MS Shell Dlg", 8, kHeaderFooterItems,
                                            std::size(kHeaderFooterItems)};

// The contact-sheet format tab: a group box, and inside it the taller part that scrolls.
const DialogItemResource kSheetFormatItems[] = {
    {"Button", "圖檔目錄格式", 13166, 0, 0, 153, 150, kVisible | BS_GROUPBOX},
};
const DialogResource kSheetFormatDialog = {"", 0, 0, 153, 150, DS_SETFONT, "MS Shell Dlg", 8, kSheetFormatItems,
                                           std::size(kSheetFormatItems)};

const DialogItemResource kSheetDetailItems[] = {
    {"Static", "直欄(&C)", -1, 2, 6, 34, 8, kVisible},
    {"msctls_trackbar32", "", 13167, 36, 3, 70, 14, kTab},
    {"Static", "1", 13169, 110, 6, 16, 8, kVisible},
    {"Static", "橫列(&R)", -1, 2, 24, 34, 8, kVisible},
    {"msctls_trackbar32", "", 13168, 36, 21, 70, 14, kTab},
    {"Static", "1", 13171, 110, 24, 16, 8, kVisible},
    {"Static", "間距:", 13213, 2, 42, 100, 8, kVisible},
    {"Static", "水平(&A)", -1, 2, 56, 28, 8, kVisible},
    {"Edit", "", 13170, 30, 54, 24, 12, kTab},
    {"msctls_updown32", "", 13173, 54, 54, 9, 12, kVisible},
    {"Static", "垂直(&E)", -1, 65, 56, 28, 8, kVisible},
    {"Edit", "", 13172, 93, 54, 24, 12, kTab},
    {"msctls_updown32", "", 13174, 117, 54, 9, 12, kVisible},
    {"Button", "使用縮圖邊框(&B)", 13175, 2, 74, 120, 10, kTab | BS_AUTOCHECKBOX},
    {"Static", "邊界:", 13214, 2, 88, 100, 8, kVisible},
    {"Static", "水平(&H)", 13215, 2, 102, 28, 8, kVisible},
    {"Edit", "", 13176, 30, 100, 24, 12, kTab},
    {"msctls_updown32", "", 13178, 54, 100, 9, 12, kVisible},
    {"Static", "垂直(&T)", 13216, 65, 102, 28, 8, kVisible},
    {"Edit", "", 13177, 93, 100, 24, 12, kTab},
    {"msctls_updown32", "", 13179, 117, 100, 9, 12, kVisible},
    {"Button", "原色(&D)", 13180, 8, 120, 60, 10, kTab | WS_GROUP | BS_RADIOBUTTON},
    {"Button", "", 13182, 72, 118, 24, 14, kTab | BS_PUSHBUTTON},
    {"Button", "並列圖像(&I)", 13181, 8, 138, 60, 10, kVisible | BS_RADIOBUTTON},
    {"Button", "瀏覽(&O)...", 13184, 72, 136, 50, 14, kTab | BS_PUSHBUTTON},
    {"Button", "彩色陰影(&P)", 13185, 2, 160, 66, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "", 13186, 72, 158, 24, 14, kTab | BS_PUSHBUTTON},
    {"Button", "彩色淡邊(&F)", 13190, 2, 178, 66, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "", 13192, 72, 176, 24, 14, kTab | BS_PUSHBUTTON},
    {"Button", "彩色粗邊(&M)", 13194, 2, 196, 66, 10, kTab | BS_AUTOCHECKBOX},
    {"Button", "", 13196, 72, 194, 24, 14, kTab | BS_PUSHBUTTON},
    {"Button", "斜邊(無預覽)(&V)", 13188, 2, 214, 120, 10, kTab | BS_AUTOCHECKBOX},
    {"Static", "背景:", -1, 2, 232, 100, 8, kVisible},
    {"Button", "原色(&S)", 13200, 8, 246, 60, 10, kTab | WS_GROUP | BS_RADIOBUTTON},
    {"Button", "", 13204, 72, 244, 24, 14, kTab | BS_PUSHBUTTON},
    {"Button", "並列圖像(&G)", 13202, 8, 264, 60, 10, kVisible | BS_RADIOBUTTON},
    {"Button", "瀏覽(&W)...", 13207, 72, 262, 50, 14, kTab | BS_PUSHBUTTON},
};
const DialogResource kSheetDetailDialog = {"", 0, 0, 130, 282, DS_SETFONT, "MS Shell Dlg", 8, kSheetDetailItems,
                                           std::size(kSheetDetailItems)};

// The output tab of contact sheets written as files, and the overwrite question.
const DialogItemResource kOutputItems[] = {
    {"Button", "頁面大小 (畫素)", -1, 4, 2, 159, 44, kVisible | BS_GROUPBOX},
    {"Static", "寬度(&W)", -1, 10, 16, 40, 8, kVisible},
    {"Edit", "", 13193, 52, 14, 40, 12, kTab | ES_NUMBER},
    {"msctls_updown32", "", 13197, 92, 14, 10, 12, kVisible},
    {"Static", "高度(&H)", -1, 10, 30, 40, 8, kVisible},
    {"Edit", "", 13195, 52, 28, 40, 12, kTab | ES_NUMBER},
    {"msctls_updown32", "", 13198, 92, 28, 10, 12, kVisible},
    {"Button", "頁邊距 (畫素):", -1, 4, 48, 159, 30, kVisible | BS_GROUPBOX},
    {"Static", "水平(&O)", -1, 10, 62, 30, 8, kVisible},
    {"Edit", "", 13134, 40, 60, 30, 12, kTab | ES_NUMBER},
    {"msctls_updown32", "", 13139, 70, 60, 10, 12, kVisible},
    {"Static", "垂直(&V)", -1, 86, 62, 30, 8, kVisible},
    {"Edit", "", 13132, 116, 60, 30, 12, kTab | ES_NUMBER},
    {"msctls_updown32", "", 13136, 146, 60, 10, 12, kVisible},
    {"Button", "匯出格式:", -1, 4, 80, 159, 34, kVisible | BS_GROUPBOX},
    {"ComboBox", "", 13189, 10, 94, 96, 120, kTab | CBS_DROPDOWNLIST},
    {"Button", "設定(&S)...", 13191, 110, 93, 48, 14, kTab | BS_PUSHBUTTON},
    {"Button", "匯出檔案路徑:", -1, 4, 116, 159, 34, kVisible | BS_GROUPBOX},
    {"ComboBox", "", 13199, 10, 130, 96, 120, kTab | CBS_DROPDOWN},
    {"Button", "瀏覽(&B)...", 13201, 110, 129, 48, 14, kTab | BS_PUSHBUTTON},
    {"Button", "圖像映射選項:", -1, 4, 152, 159, 48, kVisible | BS_GROUPBOX},
    {"Button", "匯出一個 HTML 圖像映射(&M)", 13203, 10, 164, 148, 10, kTab | BS_AUTOCHECKBOX},
    {"ComboBox", "", 13205, 10, 180, 96, 120, kTab | CBS_DROPDOWN},
    {"Button", "瀏覽(&E)...", 13208, 110, 179, 48, 14, kTab | BS_PUSHBUTTON},
};
const DialogResource kOutputDialog = {"", 0, 0, 167, 206, DS_SETFONT, "MS Shell Dlg", 8, kOutputItems,
                                      std::size(kOutputItems)};

const DialogItemResource kOverwriteItems[] = {
    {"Static", "", 13206, 7, 7, 226, 32, kVisible},
    {"Button", "是(&Y)", 6, 7, 46, 50, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "否(&N)", 7, 63, 46, 50, 14, kTab | BS_PUSHBUTTON},
    {"Button", "取消(&C)", 2, 119, 46, 50, 14, kTab | BS_PUSHBUTTON},
    {"Button", "全部是(&A)", 13018, 175, 46, 58, 14, kTab | BS_PUSHBUTTON},
};
const DialogResource kOverwriteDialog = {"警告", 0, 0, 240, 67, DS_SETFONT, "MS Shell Dlg", 8,
                                         kOverwriteItems, std::size(kOverwriteItems)};

}  // namespace

HINSTANCE PrintingInstance()
{
    static HINSTANCE instance = [] {
        HINSTANCE module = RegisterStringTable("Lumvex7", kStrings);
        RegisterDialog(module, 13000, kPrintDialog);
        RegisterDialog(module, IDD_PRINTER_SETTINGS, kPrinterDialog);
        RegisterDialog(module, IDD_PAGE_SETTINGS, kPageDialog);
        RegisterDialog(module, IDD_FULL_PAGE_FORMATS, kFormatDialog);
        RegisterDialog(module, IDD_ADD_CUSTOM_FORMAT, kAddFormatDialog);
        RegisterDialog(module, 13004, kSheetFormatDialog);
        RegisterDialog(module, 13005, kHeaderFooterDialog);
        RegisterDialog(module, 13007, kSheetDetailDialog);
        RegisterDialog(module, 13008, kOutputDialog);
        RegisterDialog(module, 13009, kOverwriteDialog);
        RegisterMenu(module, 13016, kMacroMenu);
        RegisterMenu(module, 13017, kEditorFieldMenu);
        return module;
    }();
    return instance;
}

std::string PrintString(UINT id)
{
    char buffer[512];
    const int length = LoadString(PrintingInstance(), id, buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}
