#include "model/ModelResources.h"

#include "model/AmbryxCatalogue.h"
#include "model/AmbryxFolder.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <iterator>

namespace {

const StringResource kStrings[] = {
    {IDS_FOLDER_INTO_ITSELF, "無法將資料夾複製或移動到它本身的位置。"},
    {IDS_EXTENSION_CHANGE, "如果變更副檔名，檔案可能會無法使用。\n\n確定要變更嗎？"},
    {IDS_DISC_FOLDER_PROGRESS, "資料夾：%s (%d/%d)"},
    {IDS_FAVORITES_NAME, "我的最愛"},
    {IDS_FAVORITES_MISSING, "在自訂位置找不到「%s」根資料夾：\n\n%s\n\n「%s」功能已關閉。"},
    {IDS_OFFLINE_MEDIA_NAME, "離線媒體"},
    {IDS_NEW_FOLDER, "新增資料夾"},
    {IDS_COPY_OF, "複製 - "},
    {IDS_COPY_NUMBERED, "複製 (%d) - %s"},
    {IDS_ARCHIVE_PASSWORD_RETRY, "密碼有誤，需要重試嗎?"},
    {IDS_CANNOT_BROWSE_TO_FOLDER, "不能瀏覽至資料夾:\n%s"},
    {IDS_SHORTCUT_EXISTS, "這個捷徑已經存在。\n\n要覆寫它嗎？"},
    {IDS_RENAME_CAPTION, "重新命名"},
    {IDS_CANNOT_RENAME, "無法重新命名這個物件。"},
    {IDS_SHORTCUT_ERROR, "建立捷徑時發生錯誤"},
    {IDS_NEW_SHORTCUT, "新捷徑"},
    {IDS_CATEGORY_ALBUMS, "相簿"},
    {IDS_CATEGORY_PEOPLE, "人物"},
    {IDS_CATEGORY_PLACES, "地點"},
    {IDS_CATEGORY_OTHER, "其他"},
    {IDS_CATEGORY_BURNED_DISCS, "燒錄的光碟"},
    {IDS_DELETE_DISC_QUESTION, "將刪除此光碟及其所有型錄資訊。\n\n是否要繼續？"},
    {IDS_DELETE_DISC_CAPTION, "警告"},
    {IDS_ORIENTATION_LANDSCAPE, "橫向"},
    {IDS_ORIENTATION_PORTRAIT, "直向"},
    {IDS_PATH_OUT_OF_REACH, "檔名長度超出所能允許的字元數，或者系統無法存取指定的檔案。"},
    {IDS_DISC_CATALOGUE_TYPE, ".kzr"},
    {IDS_ORPHAN_RECORD, "無法重新命名為「%s」，因為型錄中仍有這個名稱的參照，指向一個已不存在的檔案。\n\n"
                        "必須先以資料庫最佳化精靈移除這個孤立的參照。要立即執行精靈嗎？"},
    {IDS_AMBRYX_NAME_CHARACTERS, "Ambryx 名稱不能包含下列任何字元：\n\\ / : * ? \" < > |"},
    {IDS_AMBRYX_ALREADY_CATALOGUED, "無法將「%s」加入型錄，因為它已經加入型錄了。"},
    {IDS_IMPORT_AMBRYX_CAPTION, "匯入 Ambryx"},
    {IDS_UPDATE_AMBRYX, "更新 Ambryx"},
    {IDS_FILE_DETAIL, "檔案：%s"},
    {IDS_ERROR_CAPTION, "錯誤"},
    {IDS_DDF_READ_ERROR, "讀取 DDF 檔案時發生錯誤。檔案可能已損毀或正在使用中。"},
    {IDS_AMBRYX_NAME_LENGTH, "Ambryx 名稱的長度必須介於 1 到 78 個字元之間。"},
    {IDS_NEW_AMBRYX, "新增 Ambryx"},
    {IDS_AMBRYX_NAME_NOT_UNIQUE, "您必須為 Ambryx 選擇唯一的名稱。"},
    {IDS_AMBRYX_RENAME_FAILED, "重新命名 Ambryx 失敗"},
    {IDS_AMBRYX_FILE_TYPE, ".kzt"},
    {IDS_SEARCHING_AMBRYX, "正在搜尋 Ambryx..."},
    {IDS_ADDING_AMBRYX, "正在新增 Ambryx..."},
    {IDS_READING_FILE_INFO, "正在讀取檔案資訊..."},
    {IDS_ADDING_FILE_INFO, "正在新增檔案資訊..."},
    {IDS_UPDATING_FILE_INFO, "正在新增及更新檔案資訊..."},
    {IDS_AMBRYX_NOT_ADDED, "這張光碟尚未新增為 Ambryx。請使用「新增 Ambryx」命令。"},
    {IDS_DISC_READ_ERROR, "讀取光碟時發生錯誤。"},
    {IDS_NO_PICTURES_SELECTED, "沒有選取任何圖片。光碟必須含有圖片才能加入型錄。"},
    {IDS_DISC_NOT_READY, "圖片光碟尚未就緒。"},
    {IDS_DISC_ALREADY_CATALOGUED, "這張光碟已經加入型錄，無法再新增。請使用更新命令更新它的型錄。"},
    {IDS_TRASH_ONE, "確定要將「%s」移到垃圾桶嗎？"},
    {IDS_TRASH_MANY, "確定要將這 %d 個項目移到垃圾桶嗎？"},
    {IDS_DELETE_ONE, "確定要永久刪除「%s」嗎？"},
    {IDS_DELETE_MANY, "確定要永久刪除這 %d 個項目嗎？"},
    {IDS_DELETE_READ_ONLY, "\n\n其中包含唯讀的項目。"},
    {IDS_DELETE_CAPTION, "確認刪除"},
    {IDS_DELETE_PROGRESS, "正在刪除..."},
    {IDS_NEW_SHORTCUT_TITLE, "建立捷徑"},
    {IDS_NEW_SHORTCUT_TARGET, "項目的位置："},
    {IDS_NEW_SHORTCUT_NAME, "捷徑的名稱："},
    {IDS_ARCHIVE_PASSWORD_TITLE, "輸入密碼"},
    {IDS_REPLACE_FILE, "「%s」已經存在於「%s」。\n\n要取代它嗎？"},
    {IDS_REPLACE_FILE_CAPTION, "確認取代檔案"},
    {IDS_CATALOGUE_CHANGE_NOT_STORED,
     "無法將變更存入資料庫 (沒有開啟資料庫、資料庫無法寫入，或正由其他程式使用中)，變更沒有儲存。"},
};

// The pictures of the default category roots, drawn on a 16 x 16 grid at any size.
void DrawAlbums(QPainter& p)
{
    p.setBrush(QColor(150, 75, 30));
    p.drawRoundedRect(QRectF(2, 1, 12, 14), 1.5, 1.5);
    p.setBrush(QColor(245, 240, 225));
    p.drawRect(QRectF(5, 4, 7, 6));
    p.setBrush(QColor(70, 150, 70));
    p.drawPolygon(QPolygonF({QPointF(5, 10), QPointF(8, 6.5), QPointF(12, 10)}));
}

void DrawPeople(QPainter& p)
{
    p.setBrush(QColor(60, 110, 190));
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    QPainterPath shoulders;
    shoulders.moveTo(2, 15);
    shoulders.cubicTo(2, 8, 14, 8, 14, 15);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
}

void DrawPlaces(QPainter& p)
{
    p.setBrush(QColor(205, 45, 40));
    QPainterPath pin;
    pin.moveTo(8, 15.5);
    pin.lineTo(3.5, 7.5);
    pin.arcTo(QRectF(3, 1, 10, 10), 210, -240);
    pin.closeSubpath();
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 4, 4, 4));
}

void DrawOther(QPainter& p)
{
    p.setBrush(QColor(235, 175, 40));
    p.drawPolygon(QPolygonF({QPointF(1, 8), QPointF(6, 2), QPointF(15, 2), QPointF(15, 14), QPointF(6, 14)}));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QRectF(4.5, 6.5, 3, 3));
}

void DrawBurnedDiscs(QPainter& p)
{
    p.setBrush(QColor(190, 195, 205));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setBrush(QColor(120, 170, 230));
    p.drawEllipse(QRectF(4, 4, 8, 8));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
}

QImage RootIcon(const std::function<void(QPainter&)>& draw, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(QPen(QColor(40, 40, 40, 200), 0.6));
    draw(painter);
    return image;
}

struct RootIconDrawing {
    UINT id;
    void (*draw)(QPainter&);
};
constexpr RootIconDrawing kRootIcons[] = {
    {IDI_CATEGORY_ALBUMS, DrawAlbums}, {IDI_CATEGORY_PEOPLE, DrawPeople}, {IDI_CATEGORY_PLACES, DrawPlaces},
    {IDI_CATEGORY_OTHER, DrawOther},   {IDI_CATEGORY_BURNED_DISCS, DrawBurnedDiscs},
};

// A disc with a picture on its label.
void DrawAmbryxDisc(QPainter& p)
{
    p.setBrush(QColor(200, 205, 215));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setBrush(QColor(235, 175, 40));
    p.drawPie(QRectF(2.5, 2.5, 11, 11), 30 * 16, 120 * 16);
    p.setBrush(QColor(70, 150, 70));
    p.drawPie(QRectF(2.5, 2.5, 11, 11), 200 * 16, 100 * 16);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
}

// The insert-disc dialog.
const DialogItemResource kInsertDiscItems[] = {
    {"Static", "", -1, 7, 7, 21, 20, WS_VISIBLE},
    {"Static", "請將下列光碟放入光碟機：", -1, 34, 7, 170, 10, WS_VISIBLE},
    {"Static", "標題：", -1, 34, 24, 40, 8, WS_VISIBLE},
    {"Edit", "", IDC_DISC_TITLE, 78, 22, 126, 12, DWORD{WS_VISIBLE} | WS_BORDER | ES_READONLY},
    {"Static", "序號：", -1, 34, 40, 40, 8, WS_VISIBLE},
    {"Edit", "", IDC_DISC_SERIAL, 78, 38, 126, 12, DWORD{WS_VISIBLE} | WS_BORDER | ES_READONLY},
    {"Button", "確定", IDOK, 98, 58, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 154, 58, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_PUSHBUTTON},
};
const DialogResource kInsertDisc = {"插入光碟", 0, 0, 211, 79, DS_SETFONT, "MS Shell Dlg", 8, kInsertDiscItems,
                                    std::size(kInsertDiscItems)};

// The naming dialog of a new disc.
const DialogItemResource kNewDiscItems[] = {
    {"Static", "請輸入新光碟的標題。", -1, 7, 7, 200, 10, WS_VISIBLE},
    {"Static", "標題：", -1, 7, 24, 50, 8, WS_VISIBLE},
    {"Edit", "", IDC_NEW_DISC_TITLE, 60, 22, 147, 12, DWORD{WS_VISIBLE} | WS_BORDER | WS_TABSTOP},
    {"Static", "序號：", -1, 7, 40, 50, 8, WS_VISIBLE},
    {"Edit", "", IDC_NEW_DISC_SERIAL, 60, 38, 147, 12, DWORD{WS_VISIBLE} | WS_BORDER | ES_READONLY},
    {"Button", "確定", IDOK, 101, 58, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 157, 58, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_PUSHBUTTON},
};
const DialogResource kNewDisc = {"新增 Ambryx", 0, 0, 214, 79, DS_SETFONT, "MS Shell Dlg", 8, kNewDiscItems,
                                 std::size(kNewDiscItems)};

// The chooser among several discs.
const DialogItemResource kAmbryxChooserItems[] = {
    {"Static", "找到多張光碟。請選擇要使用的光碟：", -1, 7, 7, 200, 10, WS_VISIBLE},
    {"ComboBox", "", IDC_AMBRYX_DRIVES, 7, 22, 200, 60, DWORD{WS_VISIBLE} | WS_TABSTOP | CBS_DROPDOWNLIST},
    {"Button", "確定", IDOK, 101, 42, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 157, 42, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_PUSHBUTTON},
};
const DialogResource kAmbryxChooser = {"Ambryx", 0, 0, 214, 63, DS_SETFONT, "MS Shell Dlg", 8, kAmbryxChooserItems,
                                       std::size(kAmbryxChooserItems)};

HINSTANCE Register()
{
    HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
    for (const RootIconDrawing& icon : kRootIcons)
        RegisterIconGroup(instance, icon.id, {RootIcon(icon.draw, 16), RootIcon(icon.draw, 32)});
    RegisterIconGroup(instance, IDI_AMBRYX_DISC, {RootIcon(DrawAmbryxDisc, 16), RootIcon(DrawAmbryxDisc, 32)});
    RegisterDialog(instance, IDD_INSERT_DISC, kInsertDisc);
    RegisterDialog(instance, IDD_NEW_DISC, kNewDisc);
    RegisterDialog(instance, IDD_AMBRYX_CHOOSER, kAmbryxChooser);
    return instance;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { Register(); });

} // namespace

HINSTANCE ModelInstance()
{
    static HINSTANCE instance = Register();
    return instance;
}

const char* ModelString(UINT id)
{
    const char* text = FindResourceString(ModelInstance(), id);
    return text ? text : "";
}
