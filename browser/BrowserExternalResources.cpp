// The strings and keys of the browser frame's outside programs, audio annotations, ratings,
// batch tools and Tools menu commands, in the browser's module.

#include "browser/BrowserExternal.h"

#include "browser/BrowserResources.h"
#include "platform/ui/Commands.h"

namespace {

const StringResource kStrings[] = {
    {597, "無法旋轉唯讀的圖像。請先將圖像設為可寫入。"},
    {599, "https://www.lumvex.com/support"},
    {600, "刪除音訊"},
    {1299, "將要移除內嵌於或關聯於被選圖像的音訊。確實要刪除嗎?"},
    {IDS_DISC_WIZARD_RUNNING, "建立光碟精靈已被其他視窗開啟，請結束所有的建立光碟例項然後再啟動之。"},
    {IDS_SYNC_START_FAILED, "啟動同步化作業時發生錯誤。"},
    {IDS_NO_APPLICATION, "沒有與此檔案關聯的應用程式。"},
    {IDS_STOP_SHARING_SERVER, "停止共用伺服器(&S)"},
};

constexpr BYTE V = FVIRTKEY;
constexpr BYTE C = FCONTROL;
constexpr BYTE A = FALT;
constexpr BYTE S = FSHIFT;

const AcceleratorResource kKeys[] = {
    {V | C | S, 'O', ID_OPEN_WITH_PROGRAM},
    {V | C | S, 'E', ID_EDIT_WITH_PROGRAM},
    {V, 0xC0, 2171}, // the grave accent: play or stop the audio annotation
    {V | C, '0', 2114},
    {V | C, '1', 2115},
    {V | C, '2', 2116},
    {V | C, '3', 2117},
    {V | C, '4', 2118},
    {V | C, '5', 2119},
    {V | C, 0x60, 2114},
    {V | C, 0x61, 2115},
    {V | C, 0x62, 2116},
    {V | C, 0x63, 2117},
    {V | C, 0x64, 2118},
    {V | C, 0x65, 2119},
    {V | C, 'F', 2043},
    {V | C, 'J', 2044},
    {V | C, 'R', 2045},
    {V | C, 'L', 2046},
    {V | C, 'T', 2047},
    {V | A, 'P', 2434},
};

} // namespace

void RegisterExternalResources()
{
    static const bool registered = [] {
        const HINSTANCE module = BrowserResources();
        RegisterStringTable("Lumvex7", kStrings);
        RegisterAccelerators(module, IDR_BROWSER_EXTERNAL_KEYS, kKeys);
        return true;
    }();
    (void)registered;
}
