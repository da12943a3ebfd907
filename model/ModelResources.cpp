#include "model/ModelResources.h"

namespace {

const StringResource kStrings[] = {
    {IDS_DISC_FOLDER_PROGRESS, "資料夾：%s (%d/%d)"},
    {IDS_FAVORITES_NAME, "我的最愛"},
    {IDS_FAVORITES_MISSING, "在自訂位置找不到「%s」根資料夾：\n\n%s\n\n「%s」功能已關閉。"},
    {IDS_OFFLINE_MEDIA_NAME, "離線媒體"},
    {IDS_CATEGORY_ALBUMS, "相簿"},
    {IDS_CATEGORY_PEOPLE, "人物"},
    {IDS_CATEGORY_PLACES, "地點"},
    {IDS_CATEGORY_OTHER, "其他"},
    {IDS_CATEGORY_BURNED_DISCS, "燒錄的光碟"},
    {IDS_DELETE_DISC_QUESTION, "將刪除此光碟及其所有型錄資訊。\n\n是否要繼續？"},
    {IDS_DELETE_DISC_CAPTION, "警告"},
    {IDS_ORIENTATION_LANDSCAPE, "橫向"},
    {IDS_ORIENTATION_PORTRAIT, "直向"},
    {IDS_DISC_CATALOGUE_TYPE, ".kzr"},
};

} // namespace

HINSTANCE ModelInstance()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
    return instance;
}

const char* ModelString(UINT id)
{
    const char* text = FindResourceString(ModelInstance(), id);
    return text ? text : "";
}
