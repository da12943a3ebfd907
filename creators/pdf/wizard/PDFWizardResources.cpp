#include "creators/pdf/wizard/PDFWizardResources.h"

#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"

#include <QImage>
#include <QPainter>

namespace {

using namespace dialogstyles;

const StringResource kStrings[] = {
    {IDS_PDF_TIME_AT_LEAST_ONE, "時間至少必須為 1。"},
    {IDS_PDF_BAD_NAME_CHARACTERS, "名稱不能包含下列字元: \\ / : * ? \" < > |"},
    {IDS_PDF_INVALID_PATH, "路徑無效。"},
    {IDS_PDF_ADDING, "正在加入 %s..."},
    {IDS_PDF_OVERWRITE_FILE, "檔案已經存在，是否要覆寫?"},
    {IDS_PDF_UNSUPPORTED_FILES, "部分選取的項目不受支援，將不會加入。"},
    {IDS_PDF_SAVE_FILTER, "PDF 檔案 (*.pdf)|*.pdf||"},
    {IDS_PDF_FILES_SUBTITLE, "加入或移除圖像，並排列它們的順序。"},
    {IDS_PDF_FILE_SETTINGS_TITLE, "圖像設定"},
    {IDS_PDF_INTRO_TITLE, "建立 PDF"},
    {IDS_PDF_CREATE_FOLDER, "資料夾不存在，是否要建立?"},
    {IDS_PDF_FILES_TITLE, "選取圖像"},
    {IDS_PDF_FILE_SETTINGS_SUBTITLE, "設定每張圖像的轉場效果。"},
    {IDS_PDF_TRANSITION_TITLE, "投影片選項"},
    {IDS_PDF_TRANSITION_SUBTITLE, "設定投影片的播放方式和輸出檔案。"},
    {IDS_PDF_CONVERT_TITLE, "檔案選項"},
    {IDS_PDF_CONVERT_SUBTITLE, "選擇輸出檔案或資料夾。"},
    {IDS_PDF_BUILD_TITLE, "建立 PDF"},
    {IDS_PDF_BUILD_SUBTITLE, "正在建立 PDF 檔案。"},
    {IDS_PDF_BUILD_DONE, "PDF 檔案已建立並儲存。"},
    {IDS_PDF_BUILD_FAILED, "建立 PDF 檔案時發生錯誤。"},
    {IDS_PDF_BUILD_WAIT, "這可能需要幾分鐘的時間。"},
    {IDS_PDF_STATUS_WORKING, "處理中..."},
    {IDS_PDF_STATUS_DONE, "完成"},
    {IDS_PDF_STATUS_ERROR, "錯誤"},
    {IDS_PDF_WIZARD_TITLE, "建立 PDF 精靈"},
    {IDS_PDF_WELCOME, "歡迎使用建立 PDF 精靈"},
    {IDS_PDF_ORDER_REVERSE, "反向"},
    {IDS_PDF_ORDER_RANDOM, "隨機"},
    {IDS_PDF_ORDER_FORWARD, "正向"},
    {IDS_PDF_DELAY_AT_LEAST_ONE, "延遲時間至少必須為 1 秒。"},
    {IDS_PDF_FILES_OVERWRITTEN, "這個路徑中的檔案將被覆寫，是否繼續?"},
};

const DialogItemResource kIntroItems[] = {
    {"Static", "歡迎使用建立 PDF 精靈", IDC_PDF_WELCOME, 115, 8, 195, 24, kVisible},
    {"Static", "這個精靈會將您選取的圖像製作成 PDF 檔案。請選擇要建立的項目:", -1, 115, 36, 195, 18, kVisible},
    {"Button", "建立投影片(&S)", IDC_PDF_SLIDE_SHOW, 125, 60, 180, 10, kRadio | WS_GROUP},
    {"Button", "將所有圖像放在一個檔案(&A)", IDC_PDF_ALL_IN_ONE, 125, 76, 180, 10, kRadio},
    {"Button", "每張圖像一個檔案(&E)", IDC_PDF_ONE_EACH, 125, 92, 180, 10, kRadio},
    {"Static", "投影片會以全螢幕播放，並可設定每張圖像的轉場效果。", -1, 115, 112, 195, 18, kVisible},
};
const DialogResource kIntro = ShellFontDialog("PDF", 317, 193, kIntroItems);

const DialogItemResource kFilesItems[] = {
    {"Static", "", IDC_PDF_LIST_PLACE, 7, 7, 250, 120, kVisible | WS_BORDER},
    {"Button", "加入(&A)...", IDC_PDF_ADD, 262, 7, 50, 14, kTab},
    {"Button", "移除(&R)", IDC_PDF_REMOVE, 262, 25, 50, 14, kTab | WS_DISABLED},
    {"Button", "<<", IDC_PDF_UP, 262, 50, 24, 14, kTab | WS_DISABLED},
    {"Button", ">>", IDC_PDF_DOWN, 288, 50, 24, 14, kTab | WS_DISABLED},
    {"Static", "拖曳圖像可以改變它們的順序。", -1, 7, 130, 250, 9, kVisible},
};
const DialogResource kFiles = ShellFontDialog("PDF", 317, 143, kFilesItems);

const DialogItemResource kFileSettingsItems[] = {
    {"Button", "圖像", -1, 4, 2, 309, 138, kVisible | BS_GROUPBOX},
    {"Static", "", IDC_PDF_LIST_PLACE, 10, 12, 297, 124, kVisible | WS_BORDER},
};
const DialogResource kFileSettings = ShellFontDialog("PDF", 317, 143, kFileSettingsItems);

const DialogItemResource kTransitionItems[] = {
    {"Button", "播放", -1, 5, 3, 150, 60, kVisible | BS_GROUPBOX},
    {"Button", "自動(&U)", IDC_PDF_AUTOMATIC, 12, 15, 60, 10, kRadio | WS_GROUP},
    {"Button", "手動(&M)", IDC_PDF_MANUAL, 12, 29, 60, 10, kRadio},
    {"Static", "每張秒數:", -1, 76, 15, 50, 9, kVisible},
    {"Edit", "", IDC_PDF_DELAY, 76, 26, 30, 12, kEdit | ES_NUMBER},
    {"msctls_updown32", "", IDC_PDF_DELAY_SPIN, 106, 26, 10, 12, kVisible},
    {"Button", "重複播放(&R)", IDC_PDF_REPEAT, 12, 45, 100, 10, kCheck},
    {"Static", "順序:", -1, 162, 8, 40, 9, kVisible},
    {"ComboBox", "", IDC_PDF_ORDER, 162, 19, 80, 14, kList},
    {"Static", "背景顏色:", -1, 162, 40, 50, 9, kVisible},
    {"Button", "", IDC_PDF_BACKGROUND, 214, 38, 40, 14, kTab},
    {"Static", "輸出檔案:", -1, 5, 72, 100, 9, kVisible},
    {"Edit", "", IDC_PDF_OUTPUT, 5, 84, 250, 12, kEdit},
    {"Button", "瀏覽(&W)...", IDC_PDF_BROWSE, 260, 83, 50, 14, kTab},
};
const DialogResource kTransition = ShellFontDialog("PDF", 317, 143, kTransitionItems);

const DialogItemResource kConvertItems[] = {
    {"Static", "輸出檔案或資料夾:", -1, 5, 10, 200, 9, kVisible},
    {"Edit", "", IDC_PDF_OUTPUT, 5, 22, 250, 12, kEdit},
    {"Button", "瀏覽(&W)...", IDC_PDF_BROWSE, 260, 21, 50, 14, kTab},
    {"Button", "以全螢幕模式開啟圖像(&F)", IDC_PDF_FULL_SCREEN, 5, 44, 200, 10, kCheck},
};
const DialogResource kConvert = ShellFontDialog("PDF", 317, 143, kConvertItems);

const DialogItemResource kBuildItems[] = {
    {"Static", "", IDC_PDF_DESCRIPTION, 5, 10, 305, 18, kVisible},
    {"msctls_progress32", "", IDC_PDF_PROGRESS, 5, 34, 305, 12, kVisible},
    {"Static", "", IDC_PDF_STATUS, 5, 52, 305, 18, kVisible},
    {"Button", "開啟 PDF(&O)", IDC_PDF_LAUNCH, 5, 80, 80, 14, kTab},
};
const DialogResource kBuild = ShellFontDialog("PDF", 317, 143, kBuildItems);

const DialogRegistration kDialogs[] = {
    {IDD_PDF_INTRO, &kIntro},           {IDD_PDF_FILES, &kFiles},     {IDD_PDF_FILE_SETTINGS, &kFileSettings},
    {IDD_PDF_TRANSITION, &kTransition}, {IDD_PDF_CONVERT, &kConvert}, {IDD_PDF_BUILD, &kBuild},
};

QImage HeaderBitmap()
{
    return DrawWizardHeader([](QPainter& p) {
        p.setPen(QColor(90, 40, 40));
        p.setBrush(QColor(250, 250, 245));
        p.drawRect(QRectF(12.5, 6.5, 26, 34));
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(QRectF(8.5, 26.5, 22, 12));
    });
}

QImage WatermarkBitmap()
{
    return DrawWizardWatermark(QColor(150, 30, 30), QColor(240, 190, 150), [](QPainter& p) {
        for (int i = 0; i < 3; ++i) {
            p.setBrush(QColor(250, 245 - 15 * i, 235 - 30 * i));
            p.drawRect(QRectF(30 + 16 * i, 70 + 20 * i, 70, 92));
        }
    });
}

} // namespace

HINSTANCE PDFWizardModule()
{
    // A module of its own: the album wizard's dialogs share some of these numbers.
    static HINSTANCE instance = [] {
        HINSTANCE module = RegisterStringTable("LumvexPdf", kStrings);
        RegisterDialogTable(module, kDialogs);
        return module;
    }();
    return instance;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { PDFWizardModule(); });

std::string PDFWizardString(UINT id)
{
    const char* text = FindResourceString(PDFWizardModule(), id);
    return text ? std::string(text) : std::string();
}

QImage PDFWizardBitmap(UINT id)
{
    static const bool registered = [] {
        RegisterBitmap(PDFWizardModule(), IDB_PDF_HEADER, HeaderBitmap());
        RegisterBitmap(PDFWizardModule(), IDB_PDF_WATERMARK, WatermarkBitmap());
        return true;
    }();
    (void)registered;
    return LoadBitmapResource(PDFWizardModule(), id);
}
