// The texts of the plug-in host: the result codes of every family and the fault line.

#include "platform/resources/Resources.h"

namespace {

const StringResource kStrings[] = {
    {6742, "作業順利完成。"},
    {6743, "發生一個內部錯誤。"},
    {6744, "這次無法執行此作業。"},
    {6745, "參數無效。"},
    {6746, "此功能未被執行。"},
    {6747, "來源資料串被截斷。"},
    {6748, "無法辨識來源資料格式。"},
    {6749, "來源資料串損毀。"},
    {6750, "點陣圖畫素數過大。"},
    {6751, "指定頁面不存在。 "},
    {6752, "無法產生點陣圖。"},
    {6753, "%s:  %s 外掛程式引起一個無法處理的意外。\n"},
    {6754, "指定的檔案不在此壓縮檔中。"},
    {6755, "由於密碼無效或未輸入，故無法抽取資料。"},
    {6756, "指定的壓縮檔不存在或無法存取。"},
    {6757, "取消作業。"},
    {6758, "無法寫入輸出檔。"},
    {6759, "外掛程式不支援所要求的指令。"},
    {6761, "在試圖寫到目的地時發生一個錯誤。目的地可能已沒有多餘空間或帶有寫保護屬性。"},
    {6762, "源點陣圖資料的畫素格式無效。"},
    {6763, "此編碼器不支援多頁面編碼。"},
    {6764, "參數結構大小不正確。"},
    {6765, "指定的音訊檔案不存在或無效。"},
    {6766, "所有圖檔"},
    {6771, "此檔案導致一個外掛程式產生錯誤，已被隔離於 QOR 資料庫。若要再次開啟它，請在「工具」>「資料庫」>「隔離的檔案」中將它移除。"},
};

} // namespace

// The module of these texts, registered on first use (from any thread).
HINSTANCE PlugInStringModule()
{
    static HINSTANCE module = RegisterStringTable("plugins_host", kStrings);
    return module;
}
