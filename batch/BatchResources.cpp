#include "batch/BatchResources.h"

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"

#include <QPainter>

#include <iterator>

namespace {

const StringResource kStrings[] = {
    {IDS_OVERWRITE_ASK, "詢問"},
    {IDS_OVERWRITE_SKIP, "略過"},
    {IDS_OVERWRITE_REPLACE, "取代"},
    {IDS_OVERWRITE_RENAME, "更名"},
    {IDS_OUTPUT_FOLDER_EMPTY, "您選擇了按指定的資料夾儲存輸出檔案\n 但您並未指定具體的資料夾。"},
    {IDS_OUTPUT_FOLDER_MISSING, "指定的輸出資料夾不存在，\n您要建立它嗎 ?"},
    {IDS_OUTPUT_FOLDER_NOT_WRITABLE, "無法寫入到指定的輸出資料夾。\n"},
    {IDS_BROWSE_OUTPUT_FOLDER, "瀏覽至輸出資料夾"},
    {IDS_PROCESSING_PICTURE, "正在處理圖像%d 之 %d"},
    {IDS_READ_ONLY_SELECTION, "一些被選定的物件被標記成為唯讀屬性\n您想要繼續嗎?"},
    {IDS_RESIZE_PROGRESS_TITLE, "調整圖像大小"},
    {IDS_RESIZE_PROGRESS_SUBTITLE, "請等待或按一下取消。"},
    {IDS_SKIPPED_READ_ONLY, "略過 (唯讀)"},
    {IDS_OVERWRITE_CAPTION, "覆寫"},
    {IDS_RESIZE_CAPTION, "調整圖像大小"},
    {IDS_RESIZE_TITLE, "調整圖像大小"},
    {IDS_RESIZE_SUBTITLE, "選取調整大小作業之設定值。"},
    {IDS_FIT_WIDTH, "僅限寬度"},
    {IDS_FIT_HEIGHT, "僅限高度"},
    {IDS_FIT_BOTH, "寬度和高度"},
    {IDS_FIT_LARGEST, "寬度或高度(最大之圖像)"},
    {IDS_UNIT_INCH, "英吋"},
    {IDS_UNIT_CM, "釐米"},
    {IDS_UNIT_MM, "毫米"},
    {IDS_ENLARGE_ONLY, "只放大"},
    {IDS_REDUCE_ONLY, "只縮小"},
    {IDS_ENLARGE_OR_REDUCE, "放大或縮小"},
    {4156, "72"},
    {4157, "96"},
    {4158, "120"},
    {4159, "300"},
    {4160, "600"},
    {IDS_START_RESIZE, "開始調整大小..."},
    {IDS_RESIZE_FAILED, "調整檔案大小出錯。"},
    {IDS_FINISH_TITLE, "完成精靈"},
    {IDS_RESIZE_FINISH_SUBTITLE, "有些檔案不能被調整大小。以下清單包含所遇到的錯誤之說明。"},
    {IDS_SIZE_UNCHANGED, "匯出尺寸等於匯入尺寸。甚麼也沒做。"},
    {IDS_ERROR_CAPTION, "錯誤"},
    {IDS_PERCENT_RANGE, "比率必須在 1 到 5000 之間。"},
    {IDS_PIXEL_RANGE, "畫素寬度和高度必須在 1 到 20000 之間。"},
    {IDS_DONE, "完成"},
    {IDS_TOO_LARGE_FOR_ENLARGE, "圖像不能被調整，因為它比目標尺寸還大，而您又選擇了只放大。"},
    {IDS_TOO_SMALL_FOR_REDUCE, "圖像不能被調整，因為它比目標尺寸還小，而您又選擇了只縮小。"},
    {IDS_MORE_INFO, "更多關於增強的調整大小功能..."},
    {IDS_READ_ONLY_CAPTION, "唯讀警告"},
    {IDS_MORE_INFO_FILE, "Vantrelle_CS.chm"},
    {IDS_WRITE_DENIED, "寫入目標檔案錯誤。寫入被拒絕。"},
    {IDS_WRITE_TO_CDROM, "寫入檔案失敗，因為寫入目的地是 CDROM 驅動器。"},
    {IDS_READ_ONLY_FILE, "“%s”是唯讀檔案。\n您確實要替換它嗎?"},
    {IDS_PROCESSING_FILE, "處理檔案: %d/%d"},
    {IDS_WORK_COMPLETE, "完成作業。"},
    {IDS_EXPOSURE_TITLE, "調整圖像的曝光度"},
    {IDS_EXPOSURE_SUBTITLE, "設定曝光度調整。按一下「下一幅圖像 >」逐一設定每幅圖像，或勾選「套用設定到所有選定圖像」。"},
    {IDS_EXPOSURE_PROGRESS_TITLE, "正在改變曝光度"},
    {IDS_EXPOSURE_PROGRESS_SUBTITLE, "請等待或按一下取消。"},
    {IDS_FILTER_ALL_PICTURES, "篩選全部圖像..."},
    {IDS_FILTER_FINISH_TITLE, "完成精靈"},
    {IDS_FILTER_FINISH_SUBTITLE, "有些檔案不能被過濾，下面清單包含所遇到的錯誤之說明。"},
    {IDS_BIT_DEPTH_TOO_LOW, "此檔案的位元深度太低。一些特定的作業要求每畫素至少8 位元以上的位元深度。"},
    {IDS_FILTER_OPEN_FAILED, "無法開啟此檔案。"},
    {IDS_FILE_EXISTS, "檔案“%s”已經存在。您要覆寫它嗎?"},
    {IDS_RESIZE_SUFFIX, "大小 "},
    {IDS_FILE_SKIPPED, "檔案被略過"},
    {IDS_ROTATE_TITLE, "旋轉/翻轉圖像"},
    {IDS_ROTATE_SUBTITLE, "選取要套用的旋轉或翻轉作業。"},
    {IDS_ROTATE_PROGRESS_TITLE, "旋轉您的檔案"},
    {IDS_ROTATE_PROGRESS_SUBTITLE, "請等待或按一下取消。"},
    {IDS_NO_OPERATION, "略過 (不執行任何作業)"},
    {IDS_LUMVEX, "Lumvex"},
    {IDS_START_ROTATE, "開始旋轉"},
    {IDS_PREVIOUS_PICTURE, "< 上一幅圖像"},
    {IDS_NEXT_PICTURE, "下一幅圖像 >"},
    {IDS_ROTATE_SUFFIX, "_rotation"},
    {IDS_FILE_LABEL, "檔案:"},
    {IDS_PICTURE_LABEL, "圖像:"},
    {IDS_ROTATE_FINISH_SUBTITLE, "有些檔案不能被旋轉。以下清單包含所遇到的錯誤之說明。"},
    {IDS_ROTATE_FINISH_TITLE, "完成精靈"},
    {IDS_OUTPUT_WRITE_FAILED, "寫入輸出圖像失敗。磁碟空間有問題?"},
    {IDS_ROTATE_FAILED, "旋轉檔案出錯。"},
    {IDS_CHOOSE_OPERATION, "您必須選擇一個作業來執行。"},
    {IDS_OPERATION_CANCELLED, "取消作業。"},
    {IDS_INTERNAL_ERROR, "發生內部錯誤。"},
    {IDS_RENAME_SHEET_CAPTION, "批次檔案更名"},
    {IDS_RENAME_TAB_TEMPLATE, "模版"},
    {IDS_RENAME_TAB_SEARCH, "搜尋和替換"},
    {IDS_RENAME_TAB_ADVANCED, "進階選項"},
    {IDS_RENAME_TITLE, "設定更名選項"},
    {IDS_RENAME_SUBTITLE, "使用 * 號將原始檔名插入到模版中\n使用 # 號以數位或字母按序列指定檔案位置。"},
    {IDS_RENAME_NEW_NAME, "新名稱"},
    {IDS_RENAME_FORBIDDEN, "檔名不能包括以下任何字元:\n\t\\ / : * ? \" < > |\n\n注意: 若某個元資料欄位包含這些字元，則不能用來更名檔案。"},
    {IDS_RENAME_PROGRESS_TITLE, "更名檔案中"},
    {IDS_RENAME_PROGRESS_SUBTITLE, "請等待或按一下取消。"},
    {IDS_RENAME_PROGRESS_COUNT, "正在更改 %d 檔名"},
    {IDS_RENAME_FINISH_TITLE, "完成精靈"},
    {IDS_RENAME_FINISH_SUBTITLE, "有些檔案不能被更名。以下清單包含所遇到的錯誤之說明。"},
    {IDS_RENAME_START, "開始更名"},
    {IDS_RENAME_EMPTY_TEMPLATE, "模版欄位是空的。請輸入一個模版。"},
    {IDS_RENAME_CURRENT_NAME, "目前名稱"},
    {IDS_ALL_ON_CDROM, "被選的檔案存在於 CDROM 驅動器，不能被改變。"},
    {IDS_SOME_ON_CDROM, "一些被選的檔案存在於 CDROM 驅動器，不能被改變。"},
    {IDS_RENAME_COLLISION, "發生檔名碰撞。請選擇 \"確定\" 來自動解決碰撞，或者選擇 \"取消\" 回到精靈之上一個頁面 (您可以在上一個頁面中的 \"進階\" 選項中重設此對話方塊)。"},
    {IDS_RENAME_COLLISION_CHECK, "總是自動解決檔名碰撞(&A)"},
    {IDS_RENAME_PATH_TOO_LONG, "有一個檔名太長。請相應的更改您的模版。"},
    {IDS_RENAME_EXTENSION_CHANGE, "一個或多個副檔名將被改變。選擇 \"確定\" 繼續， 或者選擇 \"取消\" 回到此精靈的上一頁  (您可以在上一個頁面中的 \"進階\" 選項中重設此對話方塊)。"},
    {IDS_RENAME_EXTENSION_CHECK, "不再顯示此警告(&D)"},
    {4440, "不變更"},
    {4441, "將檔名變成小寫字母"},
    {4442, "將副檔名變成小寫字母"},
    {4443, "將檔名和副檔名變成小寫字母"},
    {4444, "將檔名變成大寫字母"},
    {4445, "將副檔名改成大寫字母"},
    {4446, "將檔名和副檔名變成大寫字母"},
    {IDS_TS_TAB_ADVANCED, "進階選項"},
    {IDS_TIME_STAMP_CAPTION, "調整圖像時間戳記"},
    {IDS_TS_SOURCE_TITLE, "選取時間戳記來更改"},
    {IDS_TS_SOURCE_SUBTITLE, "從下面清單中選擇您要更改的日期和時間。按一下進階選項頁面可以設定此精靈之選項。"},
    {IDS_TS_DESTINATION_TITLE, "選取新的時間戳記"},
    {IDS_TS_DESTINATION_SUBTITLE, "從下面清單中選擇一個新的時間戳記並設定新的日期和時間。按一下調整時間戳記按鈕來更改您的檔案。"},
    {IDS_TS_PROGRESS_TITLE, "改變日期和時間"},
    {IDS_TS_PROGRESS_SUBTITLE, "請等待或按一下取消。"},
    {IDS_TS_UPDATING, "正在更新 %d 檔案"},
    {IDS_NO_EXIF_DATE, "檔案不附帶 Exif 資料。時間戳記將保持原樣。"},
    {IDS_TS_TAB_DATE, "更改的日期"},
    {IDS_TS_FINISH_TITLE, "完成精靈"},
    {IDS_TS_FINISH_SUBTITLE, "改變時間戳記時遇到一些錯誤。參閱下面清單之詳細說明。"},
    {IDS_SET_LAST_WRITE_FAILED, "設定最近更新日期時出錯。"},
    {IDS_SET_CREATED_FAILED, "設定創建日期時出錯。"},
    {IDS_SET_EXIF_DATE_FAILED, "設定 EXIF 日期出錯。"},
    {4125, "建檔日期和時間"},
    {4126, "最近修改日期和時間"},
    {4127, "目前日期和時間"},
    {4128, "Exif 日期和時間"},
    {4129, "QOR 資料庫日期和時間"},
    {IDS_ADJUST_TIME_STAMP, "調整時間戳記"},
    {IDS_DATE_OF_EXCLUDED, "因為此物件已被排除於資料庫之外，故不能設定資料庫日期。"},
    {IDS_NO_CATALOGUE_DATE, "此檔案不附帶資料庫日期。時間戳記記將保持原樣。"},
    {IDS_NO_CREATION_TIME, "此檔案系統不保存建檔日期。時間戳記將保持原樣。"},
    {IDS_COPY_EXIF_CAPTION, "複製 EXIF 資訊之精靈"},
    {IDS_COPY_EXIF_PROGRESS_TITLE, "欄位資料複製中"},
    {IDS_WAIT_OR_CANCEL, "請等待或按一下取消。"},
    {IDS_COPY_EXIF_START_TITLE, "選擇複製方向並設定精靈選項"},
    {IDS_COPY_EXIF_START_SUBTITLE, "選擇往哪一個方向複製 (從資料庫複製或者複製到資料庫) 並設置精靈的總體選項。"},
    {IDS_COPY_EXIF_MAPPINGS_TITLE, "設置欄位之對應關係"},
    {IDS_COPY_EXIF_MAPPINGS_SUBTITLE, "為從資料庫複製或者複製到資料庫之作業設置欄位對應關係。"},
    {IDS_CHOOSE_EXIF_DESTINATION, "2. 選擇將資料複製到其中的 EXIF 欄位:"},
    {IDS_CHOOSE_CATALOGUE_DESTINATION, "2. 選擇將資料複製到其中的 Lumvex 資料庫欄位:"},
    {IDS_CHOOSE_EXIF_SOURCE, "1.選擇從其中複製資料的 EXIF 欄位:"},
    {IDS_CHOOSE_CATALOGUE_SOURCE, "1. 選擇從其中複製資料的 Lumvex 資料庫欄位:"},
    {IDS_COPYING_FROM, "正複製到: %s - %s"},
    {IDS_COPYING_TO, "正複製到: %s - %s"},
    {IDS_GET_FIELD_FAILED, "提取欄位數值失敗"},
    {IDS_SET_FIELD_FAILED, "設定欄位數值失敗"},
    {IDS_EXIF_SIDE, "EXIF"},
    {IDS_CATALOGUE_SIDE, "資料庫 "},
    {IDS_EXIF_FINISH_TITLE, "完成精靈"},
    {IDS_EXIF_FINISH_SUBTITLE, "在複製資料時遇到一些錯誤。請參閱以下清單了解詳細說明:"},
    {IDS_STARTING, "作業開始中..."},
    {IDS_CHECKING_READ_ONLY, "檢查唯讀檔..."},
    {4220, "#"},
    {4221, "從"},
    {4222, "到"},
    {4223, "類型"},
    {IDS_MAPPING_APPEND, "附加"},
    {IDS_MAPPING_REPLACE, "取代"},
    {IDS_ADD_MAPPING, "新增欄位之對應關係"},
    {IDS_EDIT_MAPPING, "編輯欄位之對應關係"},
    // The copyable fields' names, under their field ids.
    {1188, "資料庫日期"},
    {1189, "標題"},
    {1190, "備註"},
    {1191, "作者"},
    {1192, "等級"},
    {1193, "關鍵字"},
    {1496, "類別目錄"},
    {35005, "圖檔說明"},
    {35006, "廠牌"},
    {35007, "型號"},
    {35013, "日期"},
    {35014, "攝影師"},
    {35020, "著作權"},
    {35028, "原始日期/時間"},
    {35029, "數位日期/時間"},
    {35043, "使用者意見"},
    {IDS_RESET_FIELD_QUESTION, "為所有的被選圖像重設 %s ?"},
    {IDS_SET_EXIF_CAPTION, "批次設定 EXIF 資訊"},
    {IDS_SET_EXIF_VALUES_TITLE, "設定數值"},
    {IDS_SET_EXIF_VALUES_SUBTITLE, "為 EXIF 欄位設定數值"},
    {IDS_SEVERAL_VALUES, "(多值)"},
    {IDS_SET_EXIF_PROGRESS_TITLE, "設定 EXIF 資料"},
    {IDS_CONVERT_CAPTION, "批次格式轉換"},
    {IDS_CONVERT_FORMAT_TITLE, "選擇一個格式"},
    {IDS_CONVERT_FORMAT_SUBTITLE, "選擇要將圖檔轉換成的格式。按一下進階選項頁面可以設定此精靈之選項。"},
    {IDS_CONVERT_OPTIONS_TITLE, "設定匯出選項"},
    {IDS_CONVERT_OPTIONS_SUBTITLE, "選擇轉換後的圖檔要存放的位置及檔案選項。"},
    {IDS_CONVERT_PAGES_TITLE, "設定多頁面選項"},
    {IDS_CONVERT_PAGES_SUBTITLE, "選擇要轉換的頁面以及多頁面圖檔的輸出方式。"},
    {IDS_CONVERT_PROGRESS_TITLE, "正在轉換檔案"},
    {IDS_CONVERT_PROGRESS_SUBTITLE, "請等待或按一下取消。"},
    {IDS_CONVERT_COLUMN_SHORT, "結束"},
    {IDS_CONVERT_COLUMN_NAME, "格式名稱"},
    {IDS_PAGE_LOAD_FAILED, "載入失敗 %s 之 %d頁"},
    {IDS_OUTPUT_EXISTS_SKIPPED, "略過 (輸出檔案已經存在)。"},
    {IDS_CONVERT_OUTPUT_EXISTS, "輸出檔案已存在，\n要覆寫嗎?"},
    {IDS_CONVERT_OVERWRITE_CAPTION, "覆寫"},
    {IDS_AUDIO_LOSS, "此圖檔含有內嵌音訊，\n若要轉換，則無法儲存音訊。\n您想要繼續嗎？"},
    {IDS_DATA_LOSS_CAPTION, "警告! 資料丟失"},
    {IDS_METADATA_LOSS, "此圖檔含有內嵌的元資料，\n若要儲存，則無法保留元資料。\n您想要繼續嗎？"},
    {IDS_METADATA_LOSS_SKIPPED, "略過 (將會丟失元資料)"},
    {IDS_CONVERT_TAB_FORMAT, "格式"},
    {IDS_CONVERT_FINISH_TITLE, "完成精靈"},
    {IDS_CONVERT_FINISH_SUBTITLE, "有些檔案不能被轉換。以下清單包含所遇到的錯誤之說明。"},
    {IDS_AUDIO_LOSS_SKIPPED, "略過 (將會丟失音訊)"},
    {IDS_START_CONVERT, "開始轉換..."},
    {IDS_VECTOR_RESOLUTION_NEEDED, "您必須輸入一個以百萬畫素為單位的解析度才能繼續"},
    {IDS_PROFILE_LOSS, "此圖像包含色彩設定檔。\n若轉換之，色彩設定檔將不會被保留。\n您想要繼續嗎?"},
    {IDS_PROFILE_LOSS_SKIPPED, "略過 (色彩設定檔將丟失)。"},
    {IDS_NO_ENCODER_FOR_FORMAT, "沒有可用的編碼器能寫入所選的格式。請選擇另一個格式。"},
    {IDS_NO_FREE_OUTPUT_NAME, "略過 (沒有可用的輸出檔名)。"},
    {IDS_OUTPUT_PLACE_FAILED, "無法以新檔案取代輸出檔案，原有檔案保持不變。"},
    {IDS_GENERATE_LIST, "產生檔案清單"},
    {IDS_SCANNING, "掃描中..."},
    {IDS_WRITING, "正寫中..."},
    {IDS_LISTING, "正在列出"},
    {IDS_LISTED_AT, "在"},
    {IDS_LISTED_ON, "在"},
    {IDS_FILES, "檔案"},
    {IDS_SUBFOLDERS, "子資料夾"},
    {IDS_BYTES, "位元組"},
    {IDS_CANNOT_SHOW_LIST, "無法檢視檔案清單。"},
    {IDS_IMAGE_BASKET, "選圖櫃"},
};

constexpr DWORD kShow = WS_VISIBLE;
constexpr DWORD kTab = DWORD{WS_VISIBLE} | WS_TABSTOP;
constexpr DWORD kRadio = kTab | BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = kTab | BS_AUTOCHECKBOX;
constexpr DWORD kList = kTab | CBS_DROPDOWNLIST;
constexpr DWORD kRight = kShow | SS_RIGHT;
constexpr DWORD kIcon = kShow | 3;
constexpr DWORD kEtchedLine = kShow | 0x10;
// A control of a set the page shows in place of another, as the user's choice asks: hidden
// until the page shows it.
constexpr DWORD Later(DWORD style)
{
    return style & ~DWORD{WS_VISIBLE};
}

const DialogItemResource kConfirmItems[] = {
    {"Static", "", 4211, 7, 7, 20, 20, kIcon},
    {"Static", "", 4210, 34, 7, 189, 30, kShow},
    {"Static", "", -1, 7, 42, 216, 1, kEtchedLine},
    {"Button", "是(&Y)", 4206, 7, 50, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "全部是(&A)", 4207, 61, 50, 50, 14, kTab},
    {"Button", "否(&N)", 4208, 115, 50, 50, 14, kTab},
    {"Button", "全部否(&O)", 4209, 169, 50, 50, 14, kTab},
};
const DialogResource kConfirm = {"確認", 0, 0, 230, 71, DS_SETFONT, "MS Shell Dlg", 8, kConfirmItems,
                                 std::size(kConfirmItems)};

const DialogItemResource kResizeSettingsItems[] = {
    {"Button", "原始圖像的百分比(&E):", 4472, 7, 7, 108, 10, kRadio | WS_GROUP},
    {"Button", "圖像畫素大小(&P):", 4470, 7, 21, 108, 10, kRadio},
    {"Button", "實際/列印大小(&A)", 4473, 7, 35, 108, 10, kRadio},
    // Percentage.
    {"Static", "百分比(&G):", 4320, 120, 8, 50, 9, kRight},
    {"Edit", "", 4306, 175, 6, 40, 12, kTab | WS_BORDER | WS_GROUP},
    {"msctls_updown32", "", 4307, 216, 6, 10, 12, kShow},
    {"Static", "%", 4308, 228, 8, 10, 9, kShow},
    {"Static", "套用至(&T)", 4309, 120, 26, 50, 9, kRight},
    {"ComboBox", "", 4481, 175, 24, 110, 14, kList},
    // Pixel size, then print size: shown in place of the percentage.
    {"Static", "寬度(&W):", 4310, 120, 8, 50, 9, Later(kRight)},
    {"Edit", "", 4451, 175, 6, 40, 12, Later(kTab | WS_BORDER | WS_GROUP)},
    {"msctls_updown32", "", 4454, 216, 6, 10, 12, Later(kShow)},
    {"Static", "高度(&H):", 4311, 120, 24, 50, 9, Later(kRight)},
    {"Edit", "", 4452, 175, 22, 40, 12, Later(kTab | WS_BORDER)},
    {"msctls_updown32", "", 4455, 216, 22, 10, 12, Later(kShow)},
    {"Static", "調整大小(&R)", 4312, 120, 40, 50, 9, Later(kRight)},
    {"ComboBox", "", 4480, 175, 38, 110, 14, Later(kList)},
    {"Button", "維持外觀比例(&K)", 4467, 120, 56, 150, 10, Later(kCheck)},
    {"Static", "符合(&F)", 4313, 120, 72, 50, 9, Later(kRight)},
    {"ComboBox", "", 4469, 175, 70, 110, 14, Later(kList)},
    // Print size.
    {"Static", "單位(&U):", 4319, 120, 8, 50, 9, Later(kRight)},
    {"ComboBox", "", 4468, 175, 6, 60, 14, Later(kList)},
    {"Static", "寬度(&W):", 4314, 120, 24, 50, 9, Later(kRight)},
    {"Edit", "", 4453, 175, 22, 40, 12, Later(kTab | WS_BORDER)},
    {"msctls_updown32", "", 4474, 216, 22, 10, 12, Later(kShow)},
    {"Static", "高度(&H):", 4315, 120, 40, 50, 9, Later(kRight)},
    {"Edit", "", 4456, 175, 38, 40, 12, Later(kTab | WS_BORDER)},
    {"msctls_updown32", "", 4475, 216, 38, 10, 12, Later(kShow)},
    {"Static", "解析度(&R):", 4316, 120, 56, 50, 9, Later(kRight)},
    {"ComboBox", "", 4471, 175, 54, 40, 14, Later(kList)},
    {"Static", "點/英吋", 4317, 219, 56, 40, 9, Later(kShow)},
    {"Button", "維持外觀比例(&K)", 4476, 120, 72, 150, 10, Later(kCheck)},
    {"Static", "符合(&F)", 4318, 120, 88, 50, 9, Later(kRight)},
    {"ComboBox", "", 4477, 175, 86, 110, 14, Later(kList)},
    {"Button", "選項(&O)...", 4287, 7, 118, 60, 14, kTab | WS_GROUP},
};
const DialogResource kResizeSettings = {"調整圖像大小", 0, 0, 300, 136, DS_SETFONT, "MS Shell Dlg", 8,
                                        kResizeSettingsItems, std::size(kResizeSettingsItems)};

const DialogItemResource kResizeProgressItems[] = {
    {"Edit", "", 4242, 7, 7, 286, 12, kShow | WS_BORDER | ES_READONLY},
    {"Static", "目前圖片進度:", -1, 7, 26, 286, 9, kShow},
    {"msctls_progress32", "", 4243, 7, 37, 286, 10, kShow},
    {"Static", "", 4318, 7, 56, 286, 9, kShow},
    {"msctls_progress32", "", 4241, 7, 67, 286, 10, kShow},
};
const DialogResource kResizeProgress = {"調整圖像大小", 0, 0, 300, 90, DS_SETFONT, "MS Shell Dlg", 8,
                                        kResizeProgressItems, std::size(kResizeProgressItems)};

const DialogItemResource kResizeFinishItems[] = {
    {"Button", "錯誤", -1, 7, 7, 286, 118, kShow | BS_GROUPBOX},
    {"Edit", "", 4251, 14, 19, 272, 100, kShow | WS_BORDER | ES_MULTILINE | ES_READONLY},
};
const DialogResource kResizeFinish = {"完成精靈", 0, 0, 300, 132, DS_SETFONT, "MS Shell Dlg", 8,
                                      kResizeFinishItems, std::size(kResizeFinishItems)};

const DialogItemResource kFilterPageItems[] = {
    {"Static", "", 4278, 7, 7, 250, 190, 0},
    {"Button", "", 4280, 262, 7, 200, 150, kShow | BS_GROUPBOX},
    {"Static", "", 4281, 268, 18, 188, 9, kShow | SS_CENTER},
    {"Static", "在此之前:", -1, 268, 30, 90, 9, kShow},
    {"Static", "在此之後:", -1, 364, 30, 90, 9, kShow},
    {"Static", "", 4294, 268, 41, 92, 110, 0},
    {"Static", "", 4300, 364, 41, 92, 110, 0},
    {"Button", "略過此圖(&S)", 4296, 262, 162, 100, 10, kCheck},
    {"Button", "選項(&O)...", 4287, 397, 160, 65, 14, kTab},
    {"Button", "套用設定到所有選定圖像", 4293, 262, 180, 200, 10, kCheck},
};
const DialogResource kFilterPage = {"調整圖像的曝光度", 0, 0, 470, 200, DS_SETFONT, "MS Shell Dlg", 8,
                                    kFilterPageItems, std::size(kFilterPageItems)};

const DialogItemResource kFilterProgressItems[] = {
    {"Edit", "", 4242, 7, 7, 286, 12, kShow | WS_BORDER | ES_READONLY},
    {"Static", "目前圖片進度:", -1, 7, 26, 286, 9, kShow},
    {"msctls_progress32", "", 4243, 7, 37, 286, 10, kShow},
    {"Static", "", 4282, 7, 56, 286, 9, kShow},
    {"msctls_progress32", "", 4241, 7, 67, 286, 10, kShow},
};
const DialogResource kFilterProgress = {"正在改變曝光度", 0, 0, 300, 90, DS_SETFONT, "MS Shell Dlg", 8,
                                        kFilterProgressItems, std::size(kFilterProgressItems)};

const DialogItemResource kFilterFinishItems[] = {
    {"Button", "錯誤", -1, 7, 7, 286, 118, kShow | BS_GROUPBOX},
    {"Edit", "", 4251, 14, 19, 272, 100, kShow | WS_BORDER | ES_MULTILINE | ES_READONLY},
};
const DialogResource kFilterFinish = {"過濾圖像", 0, 0, 300, 132, DS_SETFONT, "MS Shell Dlg", 8,
                                      kFilterFinishItems, std::size(kFilterFinishItems)};

const DialogItemResource kResizeOptionsItems[] = {
    {"Button", "檔案選項", -1, 7, 7, 246, 82, kShow | BS_GROUPBOX},
    {"Button", "移除或取代原有的檔案(&R)", 4464, 14, 18, 232, 10, kRadio | WS_GROUP},
    {"Button", "更名被修改的圖檔，將之放在來源資料夾(&N)", 4465, 14, 31, 232, 10, kRadio},
    {"Button", "將被修改的圖檔放在如下資料夾(&F):", 4077, 14, 44, 232, 10, kRadio},
    {"ComboBox", "", 4482, 24, 57, 186, 14, kTab | WS_GROUP | CBS_DROPDOWN},
    {"Button", "瀏覽...", 4112, 214, 56, 34, 14, kTab},
    {"ComboBox", "", 4021, 24, 73, 100, 14, kList},
    {"Button", "保留最近的修改日期(&D)", 4441, 7, 94, 246, 10, kCheck},
    {"Button", "若所有作業都順利， 則自動關閉進程對話方塊(&C)", 4458, 7, 106, 246, 10, kCheck},
    {"Button", "儲存目前的設定為預設值(&S)", 4466, 7, 118, 246, 10, kCheck},
    {"Button", "&JPEG 壓縮選項...", 4295, 7, 134, 80, 14, kTab},
    {"Button", "確定", IDOK, 113, 134, 44, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 161, 134, 44, 14, kTab},
    {"Button", "說明(&H)", IDHELP, 209, 134, 44, 14, kTab},
};
const DialogResource kResizeOptions = {"選項", 0, 0, 260, 155, DS_SETFONT, "MS Shell Dlg", 8,
                                       kResizeOptionsItems, std::size(kResizeOptionsItems)};

// The rotate tool's pages. The operation buttons are push buttons that the page makes
// checkable and gives their pictures.
const DialogItemResource kRotateItems[] = {
    {"Button", "&1", 4433, 7, 7, 28, 24, kTab | WS_GROUP},
    {"Button", "&2", 4434, 39, 7, 28, 24, kTab},
    {"Button", "&3", 4435, 71, 7, 28, 24, kTab},
    {"Button", "&4", 4476, 103, 7, 28, 24, kTab},
    {"Button", "&5", 4436, 7, 35, 28, 24, kTab},
    {"Button", "&6", 4437, 39, 35, 28, 24, kTab},
    {"Button", "&7", 4438, 71, 35, 28, 24, kTab},
    {"Button", "&8", 4439, 103, 35, 28, 24, kTab},
    {"Button", "套用至全部被選圖像(&A)", 4293, 7, 68, 150, 10, kCheck | WS_GROUP},
    {"Button", "套用至目前圖檔中的所有頁面(&P)", 4294, 7, 82, 150, 10, kCheck},
    {"Button", "選項(&O)...", 4287, 7, 137, 60, 14, kTab | WS_GROUP},
    {"Button", "", 4280, 165, 3, 141, 138, kShow | BS_GROUPBOX},
    {"Static", "正載入預覽, 請稍候....", 4288, 172, 66, 127, 9, kShow | SS_CENTER},
    // Hidden until it has a picture: shown, its empty box would cover the loading text.
    {"DibViewWndClass", "", 4279, 172, 15, 127, 120, 0},
    {"Static", "", 4281, 165, 145, 141, 9, kShow | SS_CENTER},
};
const DialogResource kRotate = {"旋轉/翻轉圖像", 0, 0, 313, 158, DS_SETFONT, "MS Shell Dlg", 8, kRotateItems,
                                std::size(kRotateItems)};

const DialogItemResource kRotateProgressItems[] = {
    {"Edit", "", 4242, 7, 7, 286, 12, kShow | WS_BORDER | ES_READONLY},
    {"Static", "目前圖片進度:", -1, 7, 26, 286, 9, kShow},
    {"msctls_progress32", "", 4243, 7, 37, 286, 10, kShow},
    {"Static", "", 4282, 7, 56, 286, 9, kShow},
    {"msctls_progress32", "", 4241, 7, 67, 286, 10, kShow},
};
const DialogResource kRotateProgress = {"旋轉/翻轉圖像", 0, 0, 300, 90, DS_SETFONT, "MS Shell Dlg", 8,
                                        kRotateProgressItems, std::size(kRotateProgressItems)};

const DialogItemResource kRotateOptionsItems[] = {
    {"Button", "強制無失真&JPEG作業", 4461, 7, 7, 246, 10, kCheck},
    {"Button", "記住並套用最近執行的旋轉作業", 4460, 7, 19, 246, 10, kCheck},
    {"Button", "檔案選項", -1, 7, 33, 246, 82, kShow | BS_GROUPBOX},
    {"Button", "移除或取代原有的檔案(&R)", 4464, 14, 44, 232, 10, kRadio | WS_GROUP},
    {"Button", "更名被修改的圖檔，將之放在來源資料夾(&N)", 4465, 14, 57, 232, 10, kRadio},
    {"Button", "將被修改的圖檔放在如下資料夾(&F):", 4077, 14, 70, 232, 10, kRadio},
    {"ComboBox", "", 4482, 24, 83, 186, 14, kTab | WS_GROUP | CBS_DROPDOWN},
    {"Button", "瀏覽...", 4112, 214, 82, 34, 14, kTab},
    {"ComboBox", "", 4021, 24, 99, 100, 14, kList},
    {"Button", "保留最近的修改日期(&D)", 4441, 7, 120, 246, 10, kCheck},
    {"Button", "若所有作業都順利， 則自動關閉進程對話方塊(&C)", 4458, 7, 132, 246, 10, kCheck},
    {"Button", "儲存目前的設定為預設值(&S)", 4466, 7, 144, 246, 10, kCheck},
    {"Button", "確定", IDOK, 113, 160, 44, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 161, 160, 44, 14, kTab},
    {"Button", "說明(&H)", IDHELP, 209, 160, 44, 14, kTab},
};
const DialogResource kRotateOptions = {"圖像旋轉 / 翻轉選項", 0, 0, 260, 181, DS_SETFONT, "MS Shell Dlg", 8,
                                       kRotateOptionsItems, std::size(kRotateOptionsItems)};

// A landscape picture (sky, hill, sun) that the operation icons turn and mirror, so that each
// button shows what it does to a picture.
QImage OperationSample()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 70, 90));
    p.setBrush(QColor(170, 205, 245));
    p.drawRect(QRectF(4.5, 8.5, 23, 16));
    p.setBrush(QColor(80, 150, 80));
    p.drawPolygon(QPolygonF({QPointF(5, 24), QPointF(13, 14), QPointF(19, 20), QPointF(27, 24)}));
    p.setBrush(QColor(240, 190, 40));
    p.drawEllipse(QPointF(22, 13), 2.5, 2.5);
    return image;
}

QIcon OperationIcon(UINT id)
{
    const QImage sample = OperationSample();
    QTransform turn;
    bool mirror = false, flip = false;
    switch (id) {
    case IDI_ROTATE_LEFT:
        turn.rotate(-90);
        break;
    case IDI_ROTATE_180:
        turn.rotate(180);
        break;
    case IDI_ROTATE_RIGHT:
        turn.rotate(90);
        break;
    case IDI_FLIP_HORIZONTAL:
        mirror = true;
        break;
    case IDI_FLIP_VERTICAL:
        flip = true;
        break;
    case IDI_ROTATE_RIGHT_FLIP:
        turn.rotate(90);
        mirror = true;
        break;
    case IDI_ROTATE_LEFT_FLIP:
        turn.rotate(-90);
        mirror = true;
        break;
    default: {  // automatic: the picture with a small turning arrow over it
        QImage image = sample;
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.drawArc(QRectF(2, 2, 12, 12), 30 * 16, 270 * 16);
        return QIcon(QPixmap::fromImage(image));
    }
    }
    return QIcon(QPixmap::fromImage(sample.transformed(turn).mirrored(mirror, flip)));
}
const DialogItemResource kRenameMainItems[] = {
    {"SysTabControl32", "", 4255, 7, 4, 286, 16, kTab},
    {"Static", "檔名大小寫(&F):", -1, 7, 112, 70, 9, kShow},
    {"ComboBox", "", 4429, 80, 110, 150, 14, kList},
    {"Button", "預覽", -1, 7, 128, 286, 92, kShow | BS_GROUPBOX},
    {"SysListView32", "", 4426, 14, 140, 272, 74, kTab | WS_BORDER},
};
const DialogResource kRenameMain = {"批次檔案更名", 0, 0, 300, 224, DS_SETFONT, "MS Shell Dlg", 8, kRenameMainItems,
                                    std::size(kRenameMainItems)};

const DialogItemResource kRenameTemplateItems[] = {
    {"Button", "使用模版更名檔案(&U)", 4428, 5, 4, 200, 10, kCheck},
    {"Button", "使用數字取代 #(&N)。", 4430, 5, 17, 130, 10, kRadio | WS_GROUP},
    {"Button", "使用字母取代 #(&L)。", 4431, 140, 17, 130, 10, kRadio},
    {"Static", "索引編號(&S):", -1, 5, 32, 60, 9, kShow},
    {"Edit", "", 4424, 68, 30, 50, 12, kTab | WS_BORDER | WS_GROUP | ES_NUMBER},
    {"msctls_updown32", "", 4425, 119, 30, 10, 12, kShow},
    {"Static", "在游標位置插入元資料:", -1, 135, 32, 80, 9, kShow},
    {"Button", "插入元資料(&I)...", 4432, 215, 29, 65, 14, kTab},
    {"Static", "模版(&T):", -1, 5, 50, 60, 9, kShow},
    {"ComboBox", "", 4427, 68, 48, 145, 14, kTab | CBS_DROPDOWN},
    {"Button", "清除模版(&C)", 4258, 215, 47, 65, 14, kTab},
};
const DialogResource kRenameTemplate = {"", 0, 0, 284, 84, DS_SETFONT, "MS Shell Dlg", 8, kRenameTemplateItems,
                                        std::size(kRenameTemplateItems)};

const DialogItemResource kRenameSearchItems[] = {
    {"Button", "使用搜尋和替換來更名檔案", 4253, 5, 4, 200, 10, kCheck},
    {"Static", "在模版之後套用搜尋和更名", -1, 5, 17, 200, 9, kShow},
    {"Static", "尋找:", -1, 5, 32, 50, 9, kShow},
    {"Edit", "", 4256, 60, 30, 150, 12, kTab | WS_BORDER},
    {"Static", "更名為:", -1, 5, 48, 50, 9, kShow},
    {"Edit", "", 4257, 60, 46, 150, 12, kTab | WS_BORDER},
    {"Button", "區分大小寫", 4324, 5, 64, 150, 10, kCheck},
};
const DialogResource kRenameSearch = {"", 0, 0, 284, 84, DS_SETFONT, "MS Shell Dlg", 8, kRenameSearchItems,
                                      std::size(kRenameSearchItems)};

const DialogItemResource kRenameAdvancedItems[] = {
    {"Button", "完成時自動關閉精靈", 4201, 5, 4, 250, 10, kCheck},
    {"Button", "儲存目前的設定為預設值(&S)", 4078, 5, 17, 250, 10, kCheck},
    {"Button", "副檔名變更時予以提示", 4351, 5, 30, 250, 10, kCheck},
    {"Button", "自動解決檔名碰撞", 4350, 5, 43, 250, 10, kCheck},
};
const DialogResource kRenameAdvanced = {"", 0, 0, 284, 84, DS_SETFONT, "MS Shell Dlg", 8, kRenameAdvancedItems,
                                        std::size(kRenameAdvancedItems)};

const DialogItemResource kRenameProgressItems[] = {
    {"Static", "", 4260, 7, 7, 286, 9, kShow},
    {"msctls_progress32", "", 4241, 7, 22, 286, 10, kShow},
};
const DialogResource kRenameProgress = {"更名檔案中", 0, 0, 300, 60, DS_SETFONT, "MS Shell Dlg", 8,
                                        kRenameProgressItems, std::size(kRenameProgressItems)};

// The time stamp tool's pages.
const DialogItemResource kTimeStampSourceItems[] = {
    {"SysTabControl32", "", 4274, 7, 4, 286, 16, kTab},
};
const DialogResource kTimeStampSource = {"調整圖像時間戳記", 0, 0, 300, 120, DS_SETFONT, "MS Shell Dlg", 8,
                                         kTimeStampSourceItems, std::size(kTimeStampSourceItems)};

const DialogItemResource kTimeStampSourceTabItems[] = {
    {"Button", "最近修改日期和時間(&L)", 4265, 5, 6, 250, 10, kRadio | WS_GROUP},
    {"Button", "建檔日期和時間(&C)", 4266, 5, 20, 250, 10, kRadio},
    {"Button", "元資料 (Exif) 日期和時間(&M)", 4267, 5, 34, 250, 10, kRadio},
    {"Button", "Lumvex 資料庫日期和時間(&D)", 4268, 5, 48, 250, 10, kRadio},
};
const DialogResource kTimeStampSourceTab = {"", 0, 0, 280, 90, DS_SETFONT, "MS Shell Dlg", 8,
                                            kTimeStampSourceTabItems, std::size(kTimeStampSourceTabItems)};

const DialogItemResource kTimeStampOptionsTabItems[] = {
    {"Button", "接受預設值並開始轉換(&D)", 4200, 5, 6, 250, 10, kCheck},
    {"Button", "完成時自動關閉精靈(&C)", 4201, 5, 20, 250, 10, kCheck},
    {"Button", "儲存目前的設定為預設值(&S)", 4078, 5, 34, 250, 10, kCheck},
};
const DialogResource kTimeStampOptionsTab = {"", 0, 0, 280, 90, DS_SETFONT, "MS Shell Dlg", 8,
                                             kTimeStampOptionsTabItems, std::size(kTimeStampOptionsTabItems)};

const DialogItemResource kTimeStampDestinationItems[] = {
    {"Button", "新時間戳記", -1, 7, 4, 286, 62, kShow | BS_GROUPBOX},
    {"Button", "使用另一個檔案內容的日期和時間(&A)", 4297, 14, 16, 270, 10, kRadio | WS_GROUP},
    {"Button", "使用指定的日期和時間(&S)", 4265, 14, 28, 270, 10, kRadio},
    {"Button", "轉變為一個新的開始日期和時間(&N)", 4266, 14, 40, 270, 10, kRadio},
    {"Button", "透過一個指定的小時數變換日期和時間 (調整時區)(&Z)", 4267, 14, 52, 270, 10, kRadio},
    {"Static", "變更日期和時間到(&G):", 4305, 7, 74, 90, 9, kShow},
    {"ComboBox", "", 4298, 100, 72, 150, 14, kList | WS_GROUP},
    // The page shows one of these sets in place of the one above, as the chosen kind asks.
    {"Button", "選擇圖像的最初的日期和時間(&I):", 4301, 7, 70, 286, 40, Later(kShow | BS_GROUPBOX)},
    {"Static", "日期(&E):", 4299, 14, 84, 40, 9, Later(kShow)},
    {"SysDateTimePick32", "", 4457, 56, 82, 90, 14, Later(kTab)},
    {"Static", "時間(&T):", 4300, 152, 84, 40, 9, Later(kShow)},
    {"SysDateTimePick32", "", 4477, 194, 82, 80, 14, Later(kTab)},
    {"Button", "向前變換(&F)", 4269, 14, 74, 100, 10, Later(kRadio) | WS_GROUP},
    {"Button", "向後變換(&K)", 4270, 14, 88, 100, 10, Later(kRadio)},
    {"Static", "小時數(&H):", 4304, 130, 76, 50, 9, Later(kShow)},
    {"Edit", "", 4271, 182, 74, 50, 12, Later(kTab) | WS_BORDER | WS_GROUP | ES_NUMBER},
    {"msctls_updown32", "", 4272, 233, 74, 10, 12, Later(kShow)},
};
const DialogResource kTimeStampDestination = {"調整圖像時間戳記", 0, 0, 300, 120, DS_SETFONT, "MS Shell Dlg", 8,
                                              kTimeStampDestinationItems, std::size(kTimeStampDestinationItems)};

const DialogItemResource kTimeStampProgressItems[] = {
    {"Static", "", 4273, 7, 7, 286, 9, kShow},
    {"msctls_progress32", "", 4241, 7, 22, 286, 10, kShow},
};
const DialogResource kTimeStampProgress = {"調整圖像時間戳記", 0, 0, 300, 60, DS_SETFONT, "MS Shell Dlg", 8,
                                           kTimeStampProgressItems, std::size(kTimeStampProgressItems)};

// The copy-EXIF tool's pages and its fields dialog.
const DialogItemResource kCopyExifStartItems[] = {
    {"Button", "複製 &EXIF 資料到 Lumvex 資料庫", 4443, 7, 7, 280, 10, kRadio | WS_GROUP},
    {"Button", "複製 Lumvex 資料庫資料到 EXIF(&D)", 4444, 7, 21, 280, 10, kRadio},
    {"Static", "", -1, 7, 38, 286, 1, kEtchedLine},
    {"Button", "接受預設值並開始轉換(&A)", 4200, 7, 46, 280, 10, kCheck | WS_GROUP},
    {"Button", "完成時自動關閉精靈(&U)", 4201, 7, 60, 280, 10, kCheck},
    {"Button", "儲存目前的設定為預設值(&S)", 4078, 7, 74, 280, 10, kCheck},
};
const DialogResource kCopyExifStart = {"複製 EXIF 資訊之精靈", 0, 0, 300, 100, DS_SETFONT, "MS Shell Dlg", 8,
                                       kCopyExifStartItems, std::size(kCopyExifStartItems)};

const DialogItemResource kCopyExifMappingsItems[] = {
    {"SysListView32", "", 4606, 7, 7, 200, 120, kTab | WS_BORDER},
    {"Button", "新增對應關係(&A)", 4603, 213, 7, 80, 14, kTab},
    {"Button", "編輯對應關係(&E)", 4604, 213, 25, 80, 14, kTab},
    {"Button", "移除對應關係(&V)", 4605, 213, 43, 80, 14, kTab},
    {"Button", "提昇優先順序(&R)", 4607, 213, 75, 80, 14, kTab},
    {"Button", "降低優先順序(&L)", 4608, 213, 93, 80, 14, kTab},
};
const DialogResource kCopyExifMappings = {"複製 EXIF 資訊之精靈", 0, 0, 300, 134, DS_SETFONT, "MS Shell Dlg", 8,
                                          kCopyExifMappingsItems, std::size(kCopyExifMappingsItems)};

const DialogItemResource kCopyExifFieldsItems[] = {
    {"Static", "", 4446, 7, 7, 150, 18, kShow},
    {"ListBox", "", 4442, 7, 27, 150, 100, kTab | WS_BORDER},
    {"Static", "", 4447, 163, 7, 150, 18, kShow},
    {"ListBox", "", 4445, 163, 27, 150, 100, kTab | WS_BORDER},
    {"Button", "文字欄位選項", -1, 7, 132, 306, 36, kShow | BS_GROUPBOX},
    {"Button", "取代現有的資料(&R)", 4335, 14, 143, 290, 10, kRadio | WS_GROUP},
    {"Button", "附加到現有的資料(&A)", 4334, 14, 155, 290, 10, kRadio},
    {"Button", "確定", IDOK, 175, 174, 44, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 223, 174, 44, 14, kTab},
    {"Button", "說明(&H)", IDHELP, 271, 174, 44, 14, kTab},
};
const DialogResource kCopyExifFields = {"", 0, 0, 320, 194, DS_SETFONT, "MS Shell Dlg", 8, kCopyExifFieldsItems,
                                        std::size(kCopyExifFieldsItems)};

const DialogItemResource kCopyExifProgressItems[] = {
    {"Static", "", 4328, 7, 7, 286, 9, kShow},
    {"msctls_progress32", "", 4241, 7, 20, 286, 10, kShow},
    {"Static", "", 4329, 7, 38, 286, 9, kShow},
    {"Static", "", 4330, 7, 50, 286, 9, kShow},
};
const DialogResource kCopyExifProgress = {"複製 EXIF 資訊之精靈", 0, 0, 300, 66, DS_SETFONT, "MS Shell Dlg", 8,
                                          kCopyExifProgressItems, std::size(kCopyExifProgressItems)};

// The set-EXIF tool's pages. The edit 4345 takes no room, so the page never shows it, and holds
// the focus until the user first puts it on a value.
const DialogItemResource kSetExifValuesItems[] = {
    {"Edit", "", 4345, 0, 0, 0, 0, kTab | WS_BORDER},
    {"Static", "日期/時間(&D):", -1, 7, 8, 70, 9, kShow},
    {"SysDateTimePick32", "", 4347, 80, 6, 110, 13, kTab},
    {"Static", "原始日期/時間(&O)", -1, 7, 24, 70, 9, kShow},
    {"SysDateTimePick32", "", 4348, 80, 22, 110, 13, kTab},
    {"Static", "數位日期/時間(&Z)", -1, 7, 40, 70, 9, kShow},
    {"SysDateTimePick32", "", 4349, 80, 38, 110, 13, kTab},
    {"Static", "&X 畫素數:", -1, 200, 8, 40, 9, kShow},
    {"Edit", "", 4335, 243, 6, 50, 12, kTab | WS_BORDER | ES_NUMBER},
    {"Static", "&Y 畫素數:", -1, 200, 24, 40, 9, kShow},
    {"Edit", "", 4337, 243, 22, 50, 12, kTab | WS_BORDER | ES_NUMBER},
    {"Static", "型號(&M):", -1, 7, 58, 70, 9, kShow},
    {"Edit", "", 4338, 80, 56, 213, 12, kTab | WS_BORDER},
    {"Static", "廠牌(&K):", -1, 7, 73, 70, 9, kShow},
    {"Edit", "", 4339, 80, 71, 213, 12, kTab | WS_BORDER},
    {"Static", "圖檔說明(&I):", -1, 7, 88, 70, 9, kShow},
    {"Edit", "", 4340, 80, 86, 213, 22, kTab | WS_BORDER | ES_MULTILINE},
    {"Static", "攝影師(&A):", -1, 7, 113, 70, 9, kShow},
    {"Edit", "", 4341, 80, 111, 213, 12, kTab | WS_BORDER},
    {"Static", "著作權(&C)", -1, 7, 128, 70, 9, kShow},
    {"Edit", "", 4342, 80, 126, 213, 12, kTab | WS_BORDER},
    {"Static", "使用者意見(&U)", -1, 7, 143, 70, 9, kShow},
    {"Edit", "", 4343, 80, 141, 213, 22, kTab | WS_BORDER | ES_MULTILINE},
    {"Button", "完成時自動關閉精靈(&W)", 4201, 7, 168, 280, 10, kCheck},
};
const DialogResource kSetExifValues = {"批次設定 EXIF 資訊", 0, 0, 300, 182, DS_SETFONT, "MS Shell Dlg", 8,
                                       kSetExifValuesItems, std::size(kSetExifValuesItems)};

const DialogItemResource kSetExifProgressItems[] = {
    {"Static", "檢查圖像中...", 4328, 7, 7, 286, 9, kShow},
    {"msctls_progress32", "", 4241, 7, 20, 286, 10, kShow},
};
const DialogResource kSetExifProgress = {"批次設定 EXIF 資訊", 0, 0, 300, 40, DS_SETFONT, "MS Shell Dlg", 8,
                                         kSetExifProgressItems, std::size(kSetExifProgressItems)};

// The convert tool's pages and its vector settings dialog.
const DialogItemResource kConvertFormatItems[] = {
    {"SysTabControl32", "", 4246, 7, 4, 286, 16, kTab},
};
const DialogResource kConvertFormat = {"批次格式轉換", 0, 0, 300, 150, DS_SETFONT, "MS Shell Dlg", 8,
                                       kConvertFormatItems, std::size(kConvertFormatItems)};

const DialogItemResource kConvertFormatTabItems[] = {
    {"Button", "格式設定(&F)...", 4247, 5, 106, 90, 14, kTab},
    {"Button", "向量設定(&V)...", 4248, 100, 106, 90, 14, kTab},
};
const DialogResource kConvertFormatTab = {"", 0, 0, 286, 124, DS_SETFONT, "MS Shell Dlg", 8,
                                          kConvertFormatTabItems, std::size(kConvertFormatTabItems)};

const DialogItemResource kConvertOptionsTabItems[] = {
    {"Button", "接受預設值並開始轉換(&D)", 4200, 5, 6, 250, 10, kCheck},
    {"Button", "完成時自動關閉精靈(&C)", 4201, 5, 20, 250, 10, kCheck},
    {"Button", "儲存目前的設定為預設值(&S)", 4078, 5, 34, 250, 10, kCheck},
};
const DialogResource kConvertOptionsTab = {"", 0, 0, 286, 124, DS_SETFONT, "MS Shell Dlg", 8,
                                           kConvertOptionsTabItems, std::size(kConvertOptionsTabItems)};

const DialogItemResource kConvertOptionsItems[] = {
    {"Button", "目的地", -1, 7, 4, 286, 62, kShow | BS_GROUPBOX},
    {"Button", "將被修改的圖檔存放在來源資料夾(&P)", 4080, 14, 16, 270, 10, kRadio | WS_GROUP},
    {"Button", "將被修改的圖檔存放在以下資料夾(&F)", 4077, 14, 28, 270, 10, kRadio},
    {"ComboBox", "", 4111, 24, 41, 200, 14, kTab | WS_GROUP | CBS_DROPDOWN},
    {"Button", "瀏覽(&W)...", 4112, 228, 40, 58, 14, kTab},
    {"Button", "清除資料夾之歷史記錄(&C)", 4254, 24, 54, 120, 10, kTab},
    {"Button", "檔案選項", -1, 7, 70, 286, 56, kShow | BS_GROUPBOX},
    {"Static", "覆寫現有檔案(&O):", -1, 14, 83, 80, 9, kShow},
    {"ComboBox", "", 4021, 100, 81, 100, 14, kList},
    {"Button", "保留最近的修改日期(&D)", 4024, 14, 98, 270, 10, kCheck},
    {"Button", "移除原始檔案(&R)", 4253, 14, 111, 270, 10, kCheck},
};
const DialogResource kConvertOptions = {"批次格式轉換", 0, 0, 300, 132, DS_SETFONT, "MS Shell Dlg", 8,
                                        kConvertOptionsItems, std::size(kConvertOptionsItems)};

const DialogItemResource kConvertPagesItems[] = {
    {"Button", "輸入(&I)", -1, 7, 4, 286, 42, kShow | BS_GROUPBOX},
    {"Button", "所有頁面(&A)", 4034, 14, 16, 100, 12, kRadio | WS_GROUP},
    {"Button", "首頁(&F)", 4028, 14, 30, 100, 12, kRadio},
    {"Button", "輸出(&O)", -1, 7, 50, 286, 58, kShow | BS_GROUPBOX},
    {"Button", "標準輸出(&N)", 4323, 14, 62, 100, 12, kRadio | WS_GROUP},
    {"Static", "每個來源檔案寫成一個輸出檔案，保留其所有頁面。", -1, 120, 64, 166, 9, kShow},
    {"Button", "分開輸出(&S)", 4321, 14, 76, 100, 12, kRadio},
    {"Static", "每個頁面寫成一個單獨的輸出檔案。", -1, 120, 78, 166, 9, kShow},
    {"Button", "合併輸出(&M)", 4322, 14, 90, 100, 12, kRadio},
    {"Static", "所有來源檔案的頁面合併寫成一個輸出檔案。", -1, 120, 92, 166, 9, kShow},
};
const DialogResource kConvertPages = {"批次格式轉換", 0, 0, 300, 114, DS_SETFONT, "MS Shell Dlg", 8,
                                      kConvertPagesItems, std::size(kConvertPagesItems)};

const DialogItemResource kConvertProgressItems[] = {
    {"Static", "", 4244, 7, 7, 286, 9, kShow},
    {"msctls_progress32", "", 4241, 7, 20, 286, 10, kShow},
    {"Static", "目前圖像進度:", -1, 7, 38, 286, 9, kShow},
    {"msctls_progress32", "", 4243, 7, 50, 286, 10, kShow},
};
const DialogResource kConvertProgress = {"轉換檔案格式", 0, 0, 300, 70, DS_SETFONT, "MS Shell Dlg", 8,
                                         kConvertProgressItems, std::size(kConvertProgressItems)};

const DialogItemResource kConvertVectorItems[] = {
    {"Button", "解析度", -1, 7, 4, 206, 48, kShow | BS_GROUPBOX},
    {"Button", "使用來源圖像之尺寸(&S)", 4282, 14, 16, 190, 10, kRadio | WS_GROUP},
    {"Button", "使用指定解析度(&R):", 4283, 14, 30, 90, 10, kRadio},
    {"Edit", "", 4284, 108, 29, 36, 12, kTab | WS_BORDER | WS_GROUP | ES_NUMBER},
    {"msctls_updown32", "", 4285, 145, 29, 10, 12, kShow},
    {"Static", "百萬畫素", -1, 158, 31, 50, 9, kShow},
    {"Button", "消除鋸齒", -1, 7, 56, 206, 26, kShow | BS_GROUPBOX},
    {"Button", "使用消除鋸齒(&A)", 4286, 14, 67, 190, 10, kCheck},
    {"Button", "確定", IDOK, 7, 88, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 61, 88, 50, 14, kTab},
    {"Button", "說明", 9, 163, 88, 50, 14, kTab},
};
const DialogResource kConvertVector = {"向量圖像設定", 0, 0, 220, 108, DS_SETFONT, "MS Shell Dlg", 8,
                                       kConvertVectorItems, std::size(kConvertVectorItems)};

// The header's picture: a photograph's corner on a white band.
QImage HeaderBitmap()
{
    return DrawWizardHeader([](QPainter& p) {
        p.setPen(QColor(90, 110, 150));
        p.setBrush(QColor(200, 220, 245));
        p.drawRect(QRectF(6.5, 10.5, 36, 28));
        p.setBrush(QColor(90, 150, 90));
        p.drawPolygon(QPolygonF({QPointF(8, 37), QPointF(20, 22), QPointF(30, 32), QPointF(35, 27), QPointF(41, 37)}));
        p.setBrush(QColor(240, 200, 60));
        p.drawEllipse(QPointF(34, 17), 3.5, 3.5);
    });
}

// The exterior pages' band: a blue gradient with a stack of pictures.
QImage WatermarkBitmap()
{
    return DrawWizardWatermark(QColor(40, 80, 160), QColor(140, 180, 230), [](QPainter& p) {
        for (int i = 0; i < 3; ++i) {
            p.setBrush(QColor(220 - 30 * i, 230 - 20 * i, 250));
            p.drawRect(QRectF(30 + 12 * i, 60 + 14 * i, 80, 60));
        }
    });
}

}  // namespace

HINSTANCE BatchModule()
{
    static HINSTANCE module = [] {
        HINSTANCE instance = RegisterStringTable("batch", kStrings);
        RegisterDialog(instance, IDD_CONFIRM, kConfirm);
        RegisterDialog(instance, IDD_RESIZE_SETTINGS, kResizeSettings);
        RegisterDialog(instance, IDD_RESIZE_PROGRESS, kResizeProgress);
        RegisterDialog(instance, IDD_RESIZE_OPTIONS, kResizeOptions);
        RegisterDialog(instance, IDD_RESIZE_FINISH, kResizeFinish);
        RegisterDialog(instance, IDD_ROTATE, kRotate);
        RegisterDialog(instance, IDD_ROTATE_PROGRESS, kRotateProgress);
        // The finish pages share one template.
        RegisterDialog(instance, IDD_ROTATE_FINISH, kResizeFinish);
        RegisterDialog(instance, IDD_ROTATE_OPTIONS, kRotateOptions);
        RegisterDialog(instance, IDD_RENAME_MAIN, kRenameMain);
        RegisterDialog(instance, IDD_RENAME_TEMPLATE_TAB, kRenameTemplate);
        RegisterDialog(instance, IDD_RENAME_SEARCH_TAB, kRenameSearch);
        RegisterDialog(instance, IDD_RENAME_ADVANCED_TAB, kRenameAdvanced);
        RegisterDialog(instance, IDD_RENAME_PROGRESS, kRenameProgress);
        RegisterDialog(instance, IDD_RENAME_FINISH, kResizeFinish);  // the same failure list
        RegisterDialog(instance, IDD_TIME_STAMP_SOURCE, kTimeStampSource);
        RegisterDialog(instance, IDD_TIME_STAMP_SOURCE_TAB, kTimeStampSourceTab);
        RegisterDialog(instance, IDD_TIME_STAMP_OPTIONS_TAB, kTimeStampOptionsTab);
        RegisterDialog(instance, IDD_TIME_STAMP_DESTINATION, kTimeStampDestination);
        RegisterDialog(instance, IDD_TIME_STAMP_PROGRESS, kTimeStampProgress);
        RegisterDialog(instance, IDD_TIME_STAMP_FINISH, kResizeFinish);
        RegisterDialog(instance, IDD_COPY_EXIF_START, kCopyExifStart);
        RegisterDialog(instance, IDD_COPY_EXIF_MAPPINGS, kCopyExifMappings);
        RegisterDialog(instance, IDD_COPY_EXIF_FIELDS, kCopyExifFields);
        RegisterDialog(instance, IDD_COPY_EXIF_PROGRESS, kCopyExifProgress);
        RegisterDialog(instance, IDD_COPY_EXIF_FINISH, kResizeFinish);
        RegisterDialog(instance, IDD_SET_EXIF_VALUES, kSetExifValues);
        RegisterDialog(instance, IDD_SET_EXIF_PROGRESS, kSetExifProgress);
        RegisterDialog(instance, IDD_SET_EXIF_FINISH, kResizeFinish);
        RegisterDialog(instance, IDD_CONVERT_FORMAT, kConvertFormat);
        RegisterDialog(instance, IDD_CONVERT_FORMAT_TAB, kConvertFormatTab);
        RegisterDialog(instance, IDD_CONVERT_OPTIONS_TAB, kConvertOptionsTab);
        RegisterDialog(instance, IDD_CONVERT_OPTIONS, kConvertOptions);
        RegisterDialog(instance, IDD_CONVERT_PAGES, kConvertPages);
        RegisterDialog(instance, IDD_CONVERT_PROGRESS, kConvertProgress);
        RegisterDialog(instance, IDD_CONVERT_FINISH, kResizeFinish);
        RegisterDialog(instance, IDD_CONVERT_VECTOR, kConvertVector);
        RegisterDialog(instance, IDD_FILTER_PAGE, kFilterPage);
        RegisterDialog(instance, IDD_FILTER_PROGRESS, kFilterProgress);
        RegisterDialog(instance, IDD_FILTER_FINISH, kFilterFinish);
        return instance;
    }();
    return module;
}

std::string BatchString(UINT id)
{
    const char* text = FindResourceString(BatchModule(), id);
    return text ? text : "";
}

QImage LoadBatchBitmap(UINT id)
{
    static const bool registered = [] {
        RegisterBitmap(BatchModule(), IDB_BATCH_HEADER, HeaderBitmap());
        RegisterBitmap(BatchModule(), IDB_BATCH_WATERMARK, WatermarkBitmap());
        return true;
    }();
    (void)registered;
    return LoadBitmapResource(BatchModule(), id);
}

QIcon LoadBatchIcon(UINT id)
{
    return OperationIcon(id);
}

void MakeBatchChild(DialogBase* dialog, QWidget* parent, UINT templateId)
{
    dialog->setParent(parent);
    dialog->setWindowFlags(Qt::Widget);
    dialog->LoadTemplate(BatchModule(), templateId);
    dialog->ConnectButtons();
}
