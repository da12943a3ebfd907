#include "discs/burner/BurnerResources.h"

namespace {

const StringResource kStrings[] = {
    {IDS_BURN_IMPORT_DEVICE, "錯誤：無法開啟匯入裝置。"},
    {IDS_BURN_IMPORT_FAILED, "錯誤：無法匯入前一個工作階段。"},
    {IDS_BURN_DEST_DEVICE, "錯誤：無法開啟目的地裝置。"},
    {IDS_BURN_MEDIUM_LOAD, "錯誤：載入媒體失敗。"},
    {IDS_BURN_DISC_NOT_OPEN, "光碟未開放，無法載入光碟的資訊。"},
    {IDS_BURN_WRITE_ERROR, "燒錄光碟時發生錯誤。"},
    {IDS_BURN_SESSION_NOT_ERASED, "錯誤：工作階段未完全清除。快速清除多工作階段光碟可能會讓前一個工作階段重新出現。"
                                  "必須先完整清除光碟，才能寫入這份備份。"},
    {IDS_BURN_DISC_CLOSED, "光碟已關閉，無法再寫入其他工作階段。"},
};

} // namespace

HINSTANCE BurnerResources()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
    return instance;
}
