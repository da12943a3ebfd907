#include "discs/wizard/BurnWizardResources.h"

namespace {

const StringResource kStrings[] = {
    {IDS_BURN_SLIDESHOW_SUBTITLE, "由 Lumvex 建立的投影片"},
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
