#include "creators/album/wizard/WizardResources.h"

#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"

#include <QImage>
#include <QPainter>
#include <QString>

namespace {

using namespace dialogstyles;

const StringResource kStrings[] = {
    {IDS_CV_TIME_AT_LEAST_ONE, "時間至少必須是 1 秒。"},
    {IDS_CV_DELAY_RANGE, "請輸入 0 到 60 秒之間的顯示時間。"},
    {IDS_CV_PROJECT_SAVE_FAILED, "儲存專案檔 %s 時發生錯誤。"},
    {IDS_CV_FILE_EXISTS, "檔案 %s 已經存在，是否要覆寫?"},
    {IDS_CV_BAD_CHARACTERS, "檔案名稱不可包含下列任何字元:\n\\ / : * ? \" < > |"},
    {IDS_CV_PROGRAM_FILTER, "程式 (*.exe)|*.exe||"},
    {IDS_CV_INVALID_PATH, "路徑無效。"},
    {IDS_CV_BUILD_FAILED, "建立投影片時發生錯誤，請再試一次。"},
    {IDS_CV_BUILD_SUCCEEDED, "投影片已成功建立。"},
    {IDS_CV_BUILDING, "正在建立投影片，這可能需要幾分鐘的時間..."},
    {IDS_CV_BUILD_DONE, "完成"},
    {IDS_CV_SAVER_EXISTS, "這個螢幕保護程式已經安裝，是否要覆寫?"},
    {IDS_CV_BUILD_TITLE, "建立投影片"},
    {IDS_CV_BUILD_SUBTITLE, "精靈正在建立您的投影片。"},
    {IDS_CV_OUTPUT_TITLE, "輸出"},
    {IDS_CV_OUTPUT_SUBTITLE, "選擇輸出檔案的位置和圖像的大小。"},
    {IDS_CV_INVALID_AUDIO, "%s 不是有效的音效檔案。"},
    {IDS_CV_SAVER_INSTALLED, "螢幕保護程式已經安裝。"},
    {IDS_CV_SAVER_NOT_INSTALLED, "無法安裝螢幕保護程式。"},
    {IDS_CV_SAVER_FILTER, "螢幕保護程式 (*.scr)|*.scr||"},
    {IDS_CV_FLASH_FILTER, "Flash 動畫 (*.swf)|*.swf||"},
    {IDS_CV_CREATE_FOLDER, "資料夾不存在，是否要建立?"},
    {IDS_CV_FLASH_SIZE_MIN, "寬度和高度至少必須是 10 像素。"},
    {IDS_CV_FLASH_TRANSITION_MIN, "轉場時間至少必須是 1 秒。"},
    {IDS_CV_FLASH_DELAY_MIN, "顯示時間至少必須是 1 秒。"},
    {IDS_CV_PROJECT_CANNOT_OPEN, "無法開啟專案檔 %s。"},
    {IDS_CV_PROJECT_NOT_FOUND, "找不到專案檔 %s。"},
    {IDS_CV_PICTURES_MISSING, "專案中有 %d 個檔案已不存在，已從相簿中移除。"},
    {IDS_CV_PROJECT_FILTER, "Corvantine 專案檔 (*.vrk)|*.vrk||"},
    {IDS_CV_AUDIO_FILES, "音效檔案"},
    {IDS_CV_FILE_SETTINGS_TITLE, "圖像設定"},
    {IDS_CV_FILE_SETTINGS_SUBTITLE, "設定每張圖像的轉場效果、標題和音效。"},
    {IDS_CV_WIZARD_TITLE, "Corvantine 投影片精靈"},
    {IDS_CV_UNSUPPORTED_FILES, "部分選取的檔案不是支援的圖像格式，這些檔案沒有加入。"},
    {IDS_CV_FILES_TITLE, "選取圖像"},
    {IDS_CV_SETTINGS_TITLE, "投影片設定"},
    {IDS_CV_FILES_SUBTITLE, "加入或移除圖像，並排列它們在投影片中的順序。"},
    {IDS_CV_SETTINGS_SUBTITLE, "選擇投影片的播放方式和顯示的文字。"},
};

const DialogItemResource kIntroItems[] = {
    {"Static", "歡迎使用 Corvantine 投影片精靈", IDC_CV_TITLE, 115, 8, 195, 24, kVisible},
    {"Static", "這個精靈會將您選取的圖像製作成投影片。請選擇要建立的項目:", -1, 115, 36, 195, 18, kVisible},
    {"Button", "獨立執行的投影片程式(&P)", IDC_CV_KIND_PROGRAM, 125, 58, 180, 10, kRadio | WS_GROUP},
    {"Button", "螢幕保護程式(&S)", IDC_CV_KIND_SAVER, 125, 72, 180, 10, kRadio},
    {"Button", "Flash 動畫(&F)", IDC_CV_KIND_FLASH, 125, 86, 180, 10, kRadio},
    {"Button", "建立新的投影片(&W)", IDC_CV_NEW_SHOW, 115, 108, 190, 10, kRadio | WS_GROUP},
    {"Button", "開啟現有的專案(&O):", IDC_CV_LOAD_SHOW, 115, 122, 190, 10, kRadio},
    {"ComboBox", "", IDC_CV_RECENT, 125, 136, 130, 14, kTab | CBS_DROPDOWN | WS_DISABLED},
    {"Button", "瀏覽(&R)...", IDC_CV_BROWSE_PROJECT, 259, 135, 50, 14, kTab | WS_DISABLED},
};
const DialogResource kIntro = ShellFontDialog("Corvantine", 317, 193, kIntroItems);

const DialogItemResource kFilesItems[] = {
    {"Static", "", IDC_CV_LIST_PLACE, 7, 7, 250, 130, kVisible | WS_BORDER},
    {"Button", "加入(&A)...", IDC_CV_ADD, 262, 7, 50, 14, kTab},
    {"Button", "移除(&R)", IDC_CV_REMOVE, 262, 25, 50, 14, kTab | WS_DISABLED},
    {"Button", "<<", IDC_CV_UP, 262, 50, 24, 14, kTab | WS_DISABLED},
    {"Button", ">>", IDC_CV_DOWN, 288, 50, 24, 14, kTab | WS_DISABLED},
};
const DialogResource kFiles = ShellFontDialog("Corvantine", 317, 143, kFilesItems);

const DialogItemResource kFileSettingsItems[] = {
    {"Static", "", IDC_CV_LIST_PLACE, 7, 7, 303, 130, kVisible | WS_BORDER},
};
const DialogResource kFileSettings = ShellFontDialog("Corvantine", 317, 143, kFileSettingsItems);

// The inner sheet of the general and text tabs fills the page.
const DialogResource kSettings = ShellFontDialog("Corvantine", 317, 180);

const DialogItemResource kGeneralItems[] = {
    {"Button", "播放", -1, 5, 3, 145, 66, kGroupBox},
    {"Button", "自動(&U)", IDC_CV_AUTOMATIC, 12, 15, 60, 10, kRadio | WS_GROUP},
    {"Button", "手動(&M)", IDC_CV_MANUAL, 12, 29, 60, 10, kRadio},
    {"Static", "顯示時間(秒):", -1, 76, 15, 50, 9, kVisible},
    {"Edit", "", IDC_CV_DELAY, 76, 26, 30, 12, kEdit | ES_NUMBER},
    {"msctls_updown32", "", IDC_CV_DELAY_SPIN, 106, 26, 10, 12, kVisible},
    {"Static", "順序:", -1, 12, 45, 30, 9, kVisible},
    {"ComboBox", "", IDC_CV_ORDER, 44, 43, 72, 14, kList},
    {"Button", "選項", -1, 155, 3, 150, 66, kGroupBox},
    {"Button", "重複播放(&R)", IDC_CV_REPEAT, 162, 15, 135, 10, kCheck},
    {"Button", "自動隱藏播放控制項(&H)", IDC_CV_AUTO_HIDE, 162, 29, 135, 10, kCheck},
    {"Static", "背景顏色:", -1, 162, 45, 50, 9, kVisible},
    {"Button", "", IDC_CV_BACKGROUND, 214, 43, 40, 14, kTab},
    {"Static", "轉場效果品質: 最快", -1, 5, 76, 80, 9, kVisible},
    {"msctls_trackbar32", "", IDC_CV_QUALITY, 85, 74, 180, 14, kTab},
    {"Static", "最佳", -1, 268, 76, 30, 9, kVisible},
    {"Button", "背景音效", -1, 5, 92, 300, 62, kGroupBox},
    {"Edit", "", IDC_CV_AUDIO_FILE, 12, 104, 230, 12, kEdit},
    {"Button", "瀏覽(&W)...", IDC_CV_BROWSE_AUDIO, 248, 103, 50, 14, kTab},
    {"Button", "重複播放音效", IDC_CV_AUDIO_LOOP, 12, 122, 140, 10, kRadio | WS_GROUP},
    {"Button", "音效只播放一次", IDC_CV_AUDIO_ONCE, 12, 136, 140, 10, kRadio},
    {"Button", "投影片配合音效長度", IDC_CV_AUDIO_FIT, 156, 122, 140, 10, kRadio},
    {"Button", "重複播放投影片", IDC_CV_AUDIO_LOOP_SLIDES, 156, 136, 140, 10, kRadio},
};
const DialogResource kGeneral = ShellFontDialog("一般", 310, 158, kGeneralItems);

const DialogItemResource kTextItems[] = {
    {"Button", "顯示頁首文字(&H)", 3102, 5, 3, 100, 10, kCheck},
    {"Button", "", -1, 5, 14, 300, 54, kGroupBox},
    {"ComboBox", "", 3090, 12, 22, 60, 14, kList},
    {"Button", "背景", 3457, 78, 23, 40, 10, kCheck},
    {"Button", "", 3104, 120, 21, 30, 14, kTab},
    {"Button", "字型(&F)...", 3106, 180, 21, 55, 14, kTab},
    {"Button", "插入標籤(&T)...", 3108, 240, 21, 60, 14, kTab},
    {"Edit", "", 3110, 12, 38, 288, 26, kMultiLine},
    {"Button", "顯示頁尾文字(&O)", 3297, 5, 71, 100, 10, kCheck},
    {"Button", "", -1, 5, 82, 300, 54, kGroupBox},
    {"ComboBox", "", 3089, 12, 90, 60, 14, kList},
    {"Button", "背景", 3481, 78, 91, 40, 10, kCheck},
    {"Button", "", 3296, 120, 89, 30, 14, kTab},
    {"Button", "字型(&E)...", 3295, 180, 89, 55, 14, kTab},
    {"Button", "插入標籤(&A)...", 3293, 240, 89, 60, 14, kTab},
    {"Edit", "", 3294, 12, 106, 288, 26, kMultiLine},
    {"Button", "標題", -1, 5, 139, 300, 26, kGroupBox},
    {"ComboBox", "", IDC_CV_CAPTION_ALIGN, 12, 149, 60, 14, kList},
    {"Button", "背景", IDC_CV_CAPTION_USE_BG, 78, 150, 40, 10, kCheck},
    {"Button", "", IDC_CV_CAPTION_BG, 120, 148, 30, 14, kTab},
    {"Button", "字型(&I)...", IDC_CV_CAPTION_FONT, 180, 148, 55, 14, kTab},
};
const DialogResource kText = ShellFontDialog("文字", 310, 168, kTextItems);

const DialogItemResource kOutputItems[] = {
    {"Button", "圖像", -1, 7, 3, 303, 44, kGroupBox},
    {"Static", "圖像大小上限:", -1, 14, 15, 60, 9, kVisible},
    {"ComboBox", "", IDC_CV_OUTPUT_SIZE, 78, 13, 110, 60, kList},
    {"Button", "將小圖像放大至螢幕大小(&S)", IDC_CV_STRETCH_SMALL, 14, 31, 200, 10, kCheck},
    {"Button", "輸出檔案", -1, 7, 50, 303, 44, kGroupBox},
    {"Edit", "", IDC_CV_OUTPUT_PATH, 14, 62, 230, 12, kEdit},
    {"Button", "瀏覽(&W)...", IDC_CV_BROWSE_OUTPUT, 252, 61, 50, 14, kTab},
    {"Static", "預估檔案大小:", -1, 14, 79, 60, 9, kVisible},
    {"Static", "", IDC_CV_ESTIMATE, 78, 79, 120, 9, kVisible},
    {"Button", "儲存專案檔(&P)", IDC_CV_SAVE_PROJECT, 7, 100, 200, 10, kCheck},
    {"Edit", "", IDC_CV_PROJECT_PATH, 14, 113, 230, 12, kEdit},
    {"Button", "瀏覽(&R)...", IDC_CV_BROWSE_PROJECT_FILE, 252, 112, 50, 14, kTab},
};
const DialogResource kOutput = ShellFontDialog("Corvantine", 317, 143, kOutputItems);

const DialogItemResource kBuildItems[] = {
    {"Static", "", IDC_CV_BUILD_STATUS, 7, 7, 303, 18, kVisible},
    {"msctls_progress32", "", IDC_CV_BUILD_PROGRESS, 7, 30, 250, 12, kVisible | WS_BORDER},
    {"Button", "取消(&C)", IDC_CV_CANCEL_BUILD, 262, 29, 48, 14, kTab},
    {"Static", "", IDC_CV_BUILD_PROGRESS_TEXT, 7, 47, 303, 9, kVisible},
    {"Button", "開始投影片(&S)", IDC_CV_START_SHOW, 7, 70, 110, 14, kTab},
    {"Button", "燒錄到光碟(&D)...", IDC_CV_BURN_DISC, 7, 88, 110, 14, kTab},
    {"Button", "測試螢幕保護程式(&T)", IDC_CV_TEST_SAVER, 7, 70, 110, 14, kTab},
    {"Button", "安裝螢幕保護程式(&I)", IDC_CV_INSTALL_SAVER, 7, 88, 110, 14, kTab},
    {"Button", "設定為預設的螢幕保護程式(&E)", IDC_CV_DEFAULT_SAVER, 122, 90, 180, 10, kCheck},
};
const DialogResource kBuild = ShellFontDialog("Corvantine", 317, 143, kBuildItems);

const DialogItemResource kFlashSettingsItems[] = {
    {"Button", "播放", -1, 7, 3, 145, 90, kGroupBox},
    {"Button", "自動(&U)", IDC_CV_FLASH_AUTOMATIC, 14, 15, 60, 10, kRadio | WS_GROUP},
    {"Button", "手動(&M)", IDC_CV_FLASH_MANUAL, 14, 29, 60, 10, kRadio},
    {"Static", "轉場時間(秒):", -1, 14, 45, 60, 9, kVisible},
    {"Edit", "", IDC_CV_FLASH_TRANSITION, 78, 43, 30, 12, kEdit | ES_NUMBER},
    {"msctls_updown32", "", IDC_CV_FLASH_TRANSITION_SPIN, 108, 43, 10, 12, kVisible},
    {"Static", "顯示時間(秒):", -1, 14, 61, 60, 9, kVisible},
    {"Edit", "", IDC_CV_FLASH_DELAY, 78, 59, 30, 12, kEdit | ES_NUMBER},
    {"msctls_updown32", "", IDC_CV_FLASH_DELAY_SPIN, 108, 59, 10, 12, kVisible},
    {"Static", "順序:", -1, 14, 77, 30, 9, kVisible},
    {"ComboBox", "", IDC_CV_FLASH_ORDER, 48, 75, 72, 60, kList},
    {"Button", "選項", -1, 158, 3, 152, 90, kGroupBox},
    {"Button", "重複播放(&R)", IDC_CV_FLASH_LOOP, 165, 15, 135, 10, kCheck},
    {"Button", "隱藏播放控制按鈕(&H)", IDC_CV_FLASH_HIDE_BUTTONS, 165, 29, 135, 10, kCheck},
    {"Static", "背景顏色:", -1, 165, 45, 50, 9, kVisible},
    {"Button", "", IDC_CV_FLASH_BACKGROUND, 217, 43, 40, 14, kTab},
    {"Static", "轉場效果品質: 最快", -1, 7, 102, 80, 9, kVisible},
    {"msctls_trackbar32", "", IDC_CV_FLASH_QUALITY, 87, 100, 180, 14, kTab},
    {"Static", "最佳", -1, 270, 102, 30, 9, kVisible},
};
const DialogResource kFlashSettings = ShellFontDialog("Corvantine", 317, 143, kFlashSettingsItems);

const DialogItemResource kFlashOutputItems[] = {
    {"Button", "動畫大小", -1, 7, 3, 303, 44, kGroupBox},
    {"Static", "寬度:", -1, 14, 16, 30, 9, kVisible},
    {"Edit", "", IDC_CV_FLASH_WIDTH, 46, 14, 36, 12, kEdit | ES_NUMBER},
    {"msctls_updown32", "", IDC_CV_FLASH_WIDTH_SPIN, 82, 14, 10, 12, kVisible},
    {"Static", "高度:", -1, 104, 16, 30, 9, kVisible},
    {"Edit", "", IDC_CV_FLASH_HEIGHT, 136, 14, 36, 12, kEdit | ES_NUMBER},
    {"msctls_updown32", "", IDC_CV_FLASH_HEIGHT_SPIN, 172, 14, 10, 12, kVisible},
    {"Button", "將圖像延展至動畫區域(&S)", IDC_CV_FLASH_STRETCH, 14, 32, 200, 10, kCheck},
    {"Button", "產生 HTML 網頁(&H)", IDC_CV_FLASH_HTML, 214, 32, 90, 10, kCheck | WS_DISABLED},
    {"Button", "動畫檔案", -1, 7, 50, 303, 30, kGroupBox},
    {"Edit", "", IDC_CV_FLASH_PATH, 14, 62, 230, 12, kEdit},
    {"Button", "瀏覽(&W)...", IDC_CV_FLASH_BROWSE, 252, 61, 50, 14, kTab},
    {"Button", "儲存專案檔(&P)", IDC_CV_SAVE_PROJECT, 7, 90, 200, 10, kCheck},
    {"Edit", "", IDC_CV_PROJECT_PATH, 14, 103, 230, 12, kEdit},
    {"Button", "瀏覽(&R)...", IDC_CV_BROWSE_PROJECT_FILE, 252, 102, 50, 14, kTab},
};
const DialogResource kFlashOutput = ShellFontDialog("Corvantine", 317, 143, kFlashOutputItems);

const DialogRegistration kDialogs[] = {
    {IDD_CORVANTINE_INTRO, &kIntro},
    {IDD_CORVANTINE_FILES, &kFiles},
    {IDD_CORVANTINE_FILE_SETTINGS, &kFileSettings},
    {IDD_CORVANTINE_SETTINGS, &kSettings},
    {IDD_CORVANTINE_GENERAL, &kGeneral},
    {IDD_CORVANTINE_TEXT, &kText},
    {IDD_CORVANTINE_OUTPUT, &kOutput},
    {IDD_CORVANTINE_BUILD, &kBuild},
    {IDD_CORVANTINE_FLASH_SETTINGS, &kFlashSettings},
    {IDD_CORVANTINE_FLASH_OUTPUT, &kFlashOutput},
};

QImage HeaderBitmap()
{
    return DrawWizardHeader([](QPainter& p) {
        for (int i = 0; i < 3; ++i) {
            p.setPen(QColor(80, 90, 130));
            p.setBrush(QColor(250 - 25 * i, 220 - 10 * i, 160 + 30 * i));
            p.drawRect(QRectF(6.5 + 7 * i, 8.5 + 7 * i, 26, 20));
        }
    });
}

QImage WatermarkBitmap()
{
    return DrawWizardWatermark(QColor(120, 40, 90), QColor(240, 170, 120), [](QPainter& p) {
        for (int i = 0; i < 4; ++i) {
            p.setBrush(QColor(250, 235 - 20 * i, 200 - 25 * i));
            p.drawRect(QRectF(24 + 14 * i, 70 + 18 * i, 76, 56));
        }
    });
}

} // namespace

HINSTANCE CorvantineWizardModule()
{
    static HINSTANCE instance = [] {
        HINSTANCE module = RegisterStringTable("Lumvex7", kStrings);
        RegisterDialogTable(module, kDialogs);
        return module;
    }();
    return instance;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { CorvantineWizardModule(); });

std::string CorvantineWizardString(UINT id)
{
    const char* text = FindResourceString(CorvantineWizardModule(), id);
    return text ? std::string(text) : std::string();
}

QImage CorvantineWizardBitmap(UINT id)
{
    static const bool registered = [] {
        RegisterBitmap(CorvantineWizardModule(), IDB_CORVANTINE_HEADER, HeaderBitmap());
        RegisterBitmap(CorvantineWizardModule(), IDB_CORVANTINE_WATERMARK, WatermarkBitmap());
        return true;
    }();
    (void)registered;
    return LoadBitmapResource(CorvantineWizardModule(), id);
}

// "Text|*.ext||" as a file dialog's filter.
QString CorvantineDialogFilter(const std::string& filter)
{
    const std::size_t bar = filter.find('|');
    if (bar == std::string::npos)
        return QString::fromUtf8(filter.c_str());
    const std::size_t end = filter.find('|', bar + 1);
    const std::string patterns = filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
    QString text = QString::fromUtf8(filter.substr(0, bar).c_str());
    QString list = QString::fromUtf8(patterns.c_str()).replace(QLatin1Char(';'), QLatin1Char(' '));
    return text.contains(QLatin1Char('(')) ? text.left(text.indexOf(QLatin1Char('('))).trimmed() + " (" + list + ")"
                                          : text + " (" + list + ")";
}
