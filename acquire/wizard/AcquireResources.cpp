#include "acquire/wizard/AcquireResources.h"

#include "platform/ui/ImageResources.h"

#include <QPainter>

namespace {

const StringResource kStrings[] = {
    {IDS_SYNC_WIZARD_TITLE, "裝置之同步化精靈"},
    {IDS_DELETE_STOP, "若要停止刪除作業， 按一下取消。"},
    {IDS_DELETING_FILES, "刪除已被轉移的檔案。"},
    {IDS_ACQUIRE_SOURCE_TITLE, "來源裝置"},
    {IDS_ACQUIRE_WIZARD_TITLE, "匯入精靈"},
    {IDS_ACQUIRE_SOURCE_SUBTITLE, "選擇裝置的類型，然後選擇您要從中匯入圖像的裝置。"},
    {IDS_ACQUIRE_IMAGES_TITLE, "要複製的檔案"},
    {IDS_ACQUIRE_IMAGES_SUBTITLE, "選擇您想要將之複製到硬碟中的檔案旁邊的核取方塊。"},
    {IDS_ACQUIRE_NAME_TITLE, "輸出選項"},
    {IDS_ACQUIRE_NAME_SUBTITLE, "選擇圖像的名稱和目的地資料夾。"},
    {IDS_ACQUIRE_PROGRESS_TITLE, "複製檔案"},
    {IDS_ACQUIRE_PROGRESS_SUBTITLE, "正在將檔案複製到硬碟。"},
    {IDS_CHOOSE_DESTINATION, "選擇一個目的地資料夾"},
    {IDS_BAD_FOLDER_CHARACTERS, "檔名不能包含下列任何字元:\n\\ / : * ? \" < > |"},
    {IDS_DRIVE_NOT_WRITABLE, "包含有被選資料夾的驅動器不能被寫入\n\n請選擇一個不同的驅動器。"},
    {IDS_NOT_ENOUGH_SPACE,
     "包含有被選資料夾的驅動器沒有足夠的自由空間儲存全部圖像\n\n請釋出一些自由空間， 或者選擇一個不同的驅動器。"},
    {IDS_FILES_NOT_DELETED, "不能刪除檔案。"},
    {IDS_KIND_MASS_STORAGE, "大容量儲存裝置"},
    {IDS_KIND_CAMERA_PLUGIN, "數位相機外掛程式"},
    {IDS_KIND_TWAIN, "TWAIN"},
    {IDS_KIND_COLUMN, "類型"},
    {IDS_DEVICE_COLUMN, "裝置"},
    {IDS_DOWNLOAD_MORE, "下載更多..."},
    {IDS_CANNOT_CONNECT, "無法連線到裝置。"},
    {IDS_NO_PICTURES, "此裝置上沒有圖像可匯入。"},
    {IDS_KIND_STILL_IMAGE, "Windows 圖像匯入"},
    {IDS_NOT_AVAILABLE, "不可用"},
    {IDS_UNIQUE_NAME_FORMAT, "%1 (%2!d!)%3"},
    {IDS_NO_DEVICES, "沒有此類型的裝置。"},
    {IDS_DOWNLOAD_ADDRESS, "https://www.qorsystems.com/english/go-dcplugins?mode=full&version=7.0&product=lumvex"},
    {IDS_DEVICE_NAME_BASE, "裝置"},
    {IDS_SYNC_SETTINGS_TITLE, "同步化設定值"},
    {IDS_SYNC_SETTINGS_SUBTITLE, "選擇要複製的檔案、圖像的名稱和目的地，以及複製之後如何處理裝置上的檔案。"},
    {IDS_SUBFOLDER_TODAY, "使用今天的日期"},
    {IDS_SUBFOLDER_ROOT, "永遠使用根目錄"},
    {IDS_DELETE_TITLE, "刪除檔案"},
    {IDS_TWAIN_MODE_TITLE, "檔案格式選項"},
    {IDS_TWAIN_MODE_SUBTITLE, "指定您是否要掃描多個文件，然後選擇一個檔案格式來儲存新的圖像。"},
    {IDS_TWAIN_FILENAME_TITLE, "輸出選項"},
    {IDS_TWAIN_FILENAME_SUBTITLE, "指定用來命名被匯入的圖像使用的檔名模版，以及儲存位置。"},
    {IDS_TWAIN_ORGANIZE_TITLE, "已掃描文件"},
    {IDS_TWAIN_ORGANIZE_SUBTITLE,
     "預覽已掃描的文件，或者選擇一個文件後按一下刪除。若要在文件清單中添加更多文件，可按一下掃描。"},
    {IDS_TWAIN_CANNOT_CREATE, "不能在 %s 資料夾中建立檔案。"},
    {IDS_TWAIN_PAGE_TITLE, "頁面 %d"},
    {IDS_DELETE_SUBTITLE, "將檔案複製到硬碟之後，選擇您想要將之從裝置中移除的檔案旁邊的核取方塊。"},
    {IDS_DEVICE_NAME_TAKEN, "此裝置的名稱已在使用中。"},
    {IDS_NOTHING_NEW, "沒有偵測到更新的檔案，所有物件都是最新的。"},
    {IDS_CANCEL, "取消"},
    {IDS_PHONE_WIZARD_TITLE, "行動電話匯入精靈"},
    {IDS_PHONE_NOTHING_NEW, "未在行動電話資料夾中發現新的圖像。"},
    {IDS_PHONE_COPIED_COUNT, "已複製相片: %d"},
    {IDS_PHONE_STOP, "停止"},
    {IDS_PHONE_RESUME, "還原"},
    {IDS_PHONE_FOLDERS_SAME, "行動電話資料夾和目的地資料夾必須不同"},
    {IDS_PHONE_DEST_INSIDE, "目的地資料夾必須處於行動電話資料夾之外。"},
    {IDS_PHONE_FOLDER_MISSING, "行動電話資料夾不能被開啟。請檢查該資料夾位置。"},
    {IDS_PHONE_MAKE_FOLDER_FAILED, "新建資料夾失敗"},
    {IDS_PHONE_CHOOSE_PHONE, "選擇一個行動電話資料夾"},
    {IDS_PHONE_CHOOSE_DEST, "選擇一個目的地資料夾"},
    {IDS_PHONE_CANCEL_QUESTION, "行動電話精靈正在複製您的相片到目的地資料夾。您確實想要終止此精靈嗎？"},
    {IDS_PHONE_COPY_FAILED, "下列檔案無法複製，仍留在行動電話資料夾中:"},
    {IDS_PHONE_COPY_TITLE, "已下載的圖像"},
    {IDS_PHONE_COPY_SUBTITLE, "預覽已下載的圖像。"},
};

// The header's picture: a camera on a white band.
QImage HeaderBitmap()
{
    return DrawWizardHeader([](QPainter& p) {
        p.setPen(QColor(60, 70, 90));
        p.setBrush(QColor(90, 100, 120));
        p.drawRoundedRect(QRectF(6.5, 16.5, 36, 24), 3, 3);
        p.drawRect(QRectF(17.5, 11.5, 14, 6));
        p.setBrush(QColor(190, 215, 245));
        p.drawEllipse(QPointF(24.5, 28.5), 8, 8);
    });
}

// The exterior pages' band: a green gradient with a card handing pictures over.
QImage WatermarkBitmap()
{
    return DrawWizardWatermark(QColor(30, 100, 90), QColor(150, 210, 190), [](QPainter& p) {
        p.setBrush(QColor(60, 60, 70));
        p.drawRect(QRectF(30, 50, 50, 64));
        for (int i = 0; i < 3; ++i) {
            p.setBrush(QColor(230 - 30 * i, 240 - 20 * i, 250));
            p.drawRect(QRectF(70 + 12 * i, 120 + 16 * i, 60, 44));
        }
    });
}

} // namespace

HINSTANCE AcquireModule()
{
    static HINSTANCE module = RegisterStringTable("acquire", kStrings);
    return module;
}

std::string AcquireString(UINT id)
{
    const char* text = FindResourceString(AcquireModule(), id);
    return text ? text : "";
}

QImage LoadAcquireBitmap(UINT id)
{
    static const bool registered = [] {
        RegisterBitmap(AcquireModule(), IDB_ACQUIRE_HEADER, HeaderBitmap());
        RegisterBitmap(AcquireModule(), IDB_ACQUIRE_WATERMARK, WatermarkBitmap());
        return true;
    }();
    (void)registered;
    return LoadBitmapResource(AcquireModule(), id);
}
