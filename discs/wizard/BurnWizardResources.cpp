#include "discs/wizard/BurnWizardResources.h"

namespace {

const StringResource kStrings[] = {
    {IDS_SLIDESHOW_DISC_SUBTITLE, "由 Lumvex 建立的投影片"},
    {IDS_BURN_WIZARD_TITLE, "建立光碟精靈"},
    {IDS_BURN_PREPARE_FLAT, "準備檔案和目錄中。這可能要花幾分鐘時間。"},
    {IDS_BURN_PREPARE_STRUCTURE, "準備檔案和目錄架構中。這可能要花幾分鐘時間。"},
    {IDS_BURN_RESOLVE_NAMES, "正在檢查檔案以便自動解決。這可能要花幾分鐘時間。"},
    {IDS_BURN_REMOVE_SOURCES, "刪除來源檔案"},
    {IDS_BURN_SOURCE_CATEGORY, "存在於燒錄光碟之類別目錄中的物件"},
    {IDS_BURN_SOURCE_FILE_LIST, "檔案清單窗格中被選中的物件"},
    {IDS_BURN_SOURCE_BASKET, "在選圖櫃中的物件"},
    {IDS_BURN_LAYOUT_STRUCTURE, "基於現有的資料夾或類別目錄結構的目錄樹"},
    {IDS_BURN_PREPARE_CATALOGUE, "正在準備資料庫資訊和類別目錄。這可能要花幾分鐘時間。"},
    {IDS_BURN_PREPARE_SLIDESHOW, "正在準備 HTML 投影片。這可能花幾分鐘時間。"},
    {IDS_BURN_LAYOUT_FLAT, "全部檔案放進光碟的根目錄中"},
    {IDS_BURN_WITH_SLIDESHOW, "包括 HTML 投影片"},
    {IDS_BURN_WITH_CATALOGUE, "包括資料庫的編目"},
    {IDS_BURN_WRITE_SPEED, "寫入速度"},
    {IDS_BURN_PREPARE_FAILED, "在準備文件傳送時，建立光碟精靈遇到一個錯誤\n\n若要關閉此精靈，請按一下完成。"},
    {IDS_BURN_DISC_LABEL, "光碟標簽"},
    {IDS_BURN_WRITER, "光碟燒錄機"},
    {IDS_BURN_AS_AMBRYX, "自動建立相片光碟"},
    {IDS_BURN_NAMES_CUT, "下列名稱超過光碟可保存的長度 (103 個字元)，將以縮短的名稱寫入："},
    {IDS_BURN_REDUCE_SIZE, "縮小到指定的上限大小。"},
    {IDS_BURN_MAKING_IMAGE, "建立圖像中..."},
    {IDS_BURN_MAKING_MPV, "建立 MPV 檔中。這可能需要花幾分鐘時間。"},
    {IDS_BURN_MAKING_HIGHMAT, "建立 HighMAT 檔案中。這可能需要花幾分鐘時間。"},
    {IDS_BURN_TRANSCODING, "媒體編碼中。這可能需要花幾分鐘時間。"},
    {IDS_BURN_MPV_DISC, "相容於 MPV "},
    {IDS_BURN_HIGHMAT_DISC, "相容於 HighMAT "},
    {IDS_BURN_TOTAL_SIZE, "計算來源檔案的總體大小中。這可能需要花幾分鐘時間。"},
    {IDS_BURN_PICTURES_DONE, "正在處理 %d 之 %d 圖像..."},
    {IDS_BURN_THUMBNAILS_DONE, "正在處理 %d 之 %d 縮圖..."},
    {IDS_BURN_SOURCES_ONLY, "僅來源檔"},
    {IDS_BURN_ALBUM_SOURCE, "由建立投影片精靈創建的投影片"},
    {IDS_BURN_ALBUM_TOO_LARGE, "在被選的驅動器中的碟片沒有足夠的空間可用來建立投影片。請插入一個容量更大的碟片。"
                               "要不然就建立一個較小的投影片，然後重新啟動建立投影片精靈。"},
    {IDS_BURN_CONTENT_TOO_LARGE, "在所選的驅動器中的光碟沒有足夠的空間可用來儲存來源檔案和被選的功能。"
                                 "請插入一片擁有更大容量的光碟或選擇其他功能，或者縮小來源檔案的總體大小。"
                                 "然後重新啟動建立光碟精靈。"},
    {IDS_BURN_CLOSE_TRAY, "若要將此光盤新增成為一個 Lumvex 的相片光盤，請重新關上光盤驅動器。\n\n然後按一下確定。"},
    {IDS_BURN_AMBRYX_FAILED, "由於內部錯誤，Lumvex 的建立光碟精靈無法將新的光碟添加到在資料庫中的相片光碟區段。\n\n若要將新的光碟作為一個相片光碟新增至資料庫中，請合上 CD 或 DVD 驅動器。在 Lumvex 中， 按一下檔案 | 新增，然後按一下相片光碟。"},
    {IDS_BURN_CHOOSE_WORK_FOLDER, "請選擇建立光碟精靈的暫存資料夾"},
    {IDS_BURN_DEFAULT_LABEL, "我的媒體光碟"},
    {IDS_BURN_PREPARING_TRANSFER, "正在準備檔案以便傳送。這可能要花幾分鐘時間。"},
    {IDS_BURN_FINALISING, "結束光碟目錄中。這可能要花幾分鐘時間。"},
    {IDS_BURN_NO_WRITER_AVAILABLE, "沒有可用的光碟燒錄機。"},
    {IDS_BURN_ERASING, "正在清除光碟。這可能要花幾分鐘時間。"},
    {IDS_BURN_WAIT_TO_STOP, "正在等待工作完成後停止..."},
    {IDS_BURN_STOPPED, "建立光碟精靈在光碟完成之前已被停止。\n\n若要關閉此精靈，請按一下完成。"},
    {IDS_BURN_DISC_MADE, "光碟已成功建立。\n\n若要關閉此精靈，請按一下完成。"},
    {IDS_BURN_CLICK_NEXT, "若要繼續，請按一下下一步。"},
    {IDS_BURN_NOTHING_TO_BURN, "沒有任何物件被指定到燒錄光碟類別目錄，檔案清單窗格和選圖櫃中也沒有選取任何物件。請指定或選取物件，然後重新啟動此精靈。\n\n若要關閉此精靈，請按一下完成。"},
    {IDS_BURN_SUMMARY_TITLE, "摘要"},
    {IDS_BURN_SUMMARY_SUBTITLE, "請檢查您的選擇，然後按一下下一步開始建立光碟。"},
    {IDS_BURN_NAME_COLLISIONS, "名稱相同的檔案會在副檔名之前加上底線和從 1 開始遞增的數字。"},
    {IDS_BURN_INVALID_NAME, "無效的檔案名稱。"},
    {IDS_BURN_NO_WRITER, "沒有安裝或偵測到光碟燒錄機。\n\n若要關閉此精靈，請按一下完成。"},
    {IDS_BURN_ESTIMATED_TIME, "估計剩餘時間"},
    {IDS_BURN_FILE_NOT_FOUND, "找不到您要寫入的檔案。"},
    {IDS_BURN_FILE_ON_DISC, "無法將此檔案寫入光碟。請不要選擇已經在光碟上的檔案。"},
    {IDS_BURN_INSERT_BLANK, "請在所選的燒錄機中插入一片空白光碟。如果燒錄機已關閉或停用，請啟用它，然後重新啟動此精靈。"},
    {IDS_BURN_ERROR_BEFORE_DISC, "在建立光碟之前發生錯誤。"},
    {IDS_BURN_BAD_LABEL, "光碟標簽不可包含下列任何字元：\n\\ / : * ? \" < > |"},
    {IDS_BURN_SLIDESHOW_TITLE, "設定投影片選項"},
    {IDS_BURN_SLIDESHOW_SUBTITLE, "圖像會被轉換為 JPEG 格式，並縮小到所選的最大尺寸。請按一下下一步。"},
    {IDS_BURN_SIZE_CUSTOM, "自訂..."},
    {IDS_BURN_SIZE_640, "640x480"},
    {IDS_BURN_SIZE_800, "800x600"},
    {IDS_BURN_SIZE_1024, "1024x768"},
    {IDS_BURN_SIZE_1280, "1280x960"},
    {IDS_BURN_SIZE_1600, "1600x1200"},
    {IDS_BURN_BURNING, "燒錄光碟中..."},
    {IDS_BURN_NO_SPEED, "此燒錄機偵測不到任何寫入速度。"},
    {IDS_BURN_DRIVE_SPEED, "燒錄機的預設速度"},
    {IDS_BURN_DELETING_SOURCES, "刪除來源檔案中。這可能需要花幾分鐘時間。"},
    {IDS_BURN_ADDING_AMBRYX, "新增一個相片光碟中。這可能需要花幾分鐘時間。"},
    {IDS_BURN_SOURCE_SIZE, "來源大小：%d MB"},
    {IDS_BURN_FREE_SPACE, "可用空間：%d MB"},
    {IDS_BURN_ALBUM_SET_SPEED, "請設定光碟機的寫入速度。"},
    {IDS_BURN_PROGRAM_NAME, "Lumvex 7.0"},
    {IDS_BURN_LOAD_FAILED, "載入光碟失敗。"},
    {IDS_BURN_KIND_UNKNOWN, "無法判斷光碟是 CD 還是 DVD。"},
    {IDS_BURN_ERASE_LOAD_FAILED, "無法載入要清除的光碟。"},
    {IDS_BURN_OPTIONS_TITLE, "設定光碟選項"},
    {IDS_BURN_OPTIONS_SUBTITLE, "請選擇要放到光碟上的功能，然後選擇進階選項。請按一下下一步。"},
    {IDS_BURN_PROGRESS_TITLE, "光碟進度"},
    {IDS_BURN_PROGRESS_SUBTITLE, "精靈正在建立資料夾結構並將物件複製到光碟。"},
    {IDS_BURN_WRITER_TITLE, "選擇光碟燒錄機"},
    {IDS_BURN_WRITER_SUBTITLE, "請輸入光碟標簽，然後依照光碟機狀態區域中的指示操作。請按一下下一步。"},
    {IDS_BURN_NOT_BLANK, "光碟不是空白的或無法寫入。請插入一片空白光碟。"},
    {IDS_BURN_HOLDS_DATA, "光碟上有資料。按一下清除可永久移除光碟上的所有資料。"},
    {IDS_BURN_SET_SPEED, "請設定燒錄機的寫入速度。您選擇的功能會增加檔案的總體大小。"},
    {IDS_BURN_ERASE_FAILED, "無法清除光碟。請插入一片新的光碟。"},
    {IDS_BURN_BURN_ERROR, "燒錄時發生錯誤。請確定所有被選的物件都存在，然後重新啟動此精靈。\n\n若要關閉此精靈，請按一下完成。"},
    {IDS_BURN_WELCOME_TEXT, "此精靈會引導您將圖像和媒體檔案燒錄到光碟。"},
    {IDS_BURN_WELCOME_ALBUM, "此精靈會將完成的投影片燒錄到光碟。"},
};

} // namespace

HINSTANCE BurnWizardResources()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
    return instance;
}

const char* BurnWizardString(UINT id)
{
    const char* text = FindResourceString(BurnWizardResources(), id);
    return text ? text : "";
}
