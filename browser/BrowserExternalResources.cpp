// The strings and keys of the browser frame's outside programs, audio annotations, ratings,
// batch tools and Tools menu commands, in the browser's module.

#include "browser/BrowserExternal.h"

#include "browser/BrowserResources.h"
#include "platform/ui/Commands.h"

namespace {

const StringResource kExternalStrings[] = {
    {597, "無法旋轉唯讀的圖像。請先將圖像設為可寫入。"},
    {598, "無法旋轉圖像 %s。請確認圖像所在的資料夾可以寫入，而且磁碟上有足夠的空間。"},
    {599, "https://www.lumvex.com/support"},
    {600, "刪除音訊"},
    {1299, "將要移除內嵌於或關聯於被選圖像的音訊。確實要刪除嗎?"},
    {IDS_DISC_WIZARD_RUNNING, "建立光碟精靈已被其他視窗開啟，請結束所有的建立光碟例項然後再啟動之。"},
    {IDS_SYNC_START_FAILED, "啟動同步化作業時發生錯誤。"},
    {IDS_NO_APPLICATION, "沒有與此檔案關聯的應用程式。"},
    {IDS_STOP_SHARING_SERVER, "停止共用伺服器(&S)"},
};

constexpr BYTE kExternalVirt = FVIRTKEY;
constexpr BYTE kExternalCtrl = FCONTROL;
constexpr BYTE kExternalAlt = FALT;
constexpr BYTE kExternalShift = FSHIFT;

const AcceleratorResource kExternalKeys[] = {
    {kExternalVirt | kExternalCtrl | kExternalShift, 'O', ID_OPEN_WITH_PROGRAM},
    {kExternalVirt | kExternalCtrl | kExternalShift, 'E', ID_EDIT_WITH_PROGRAM},
    {kExternalVirt, 0xC0, 2171}, // the grave accent: play or stop the audio annotation
    {kExternalVirt | kExternalCtrl, '0', 2114},
    {kExternalVirt | kExternalCtrl, '1', 2115},
    {kExternalVirt | kExternalCtrl, '2', 2116},
    {kExternalVirt | kExternalCtrl, '3', 2117},
    {kExternalVirt | kExternalCtrl, '4', 2118},
    {kExternalVirt | kExternalCtrl, '5', 2119},
    {kExternalVirt | kExternalCtrl, 0x60, 2114},
    {kExternalVirt | kExternalCtrl, 0x61, 2115},
    {kExternalVirt | kExternalCtrl, 0x62, 2116},
    {kExternalVirt | kExternalCtrl, 0x63, 2117},
    {kExternalVirt | kExternalCtrl, 0x64, 2118},
    {kExternalVirt | kExternalCtrl, 0x65, 2119},
    {kExternalVirt | kExternalCtrl, 'F', 2043},
    {kExternalVirt | kExternalCtrl, 'J', 2044},
    {kExternalVirt | kExternalCtrl, 'R', 2045},
    {kExternalVirt | kExternalCtrl, 'L', 2046},
    {kExternalVirt | kExternalCtrl, 'T', 2047},
    {kExternalVirt | kExternalAlt, 'P', 2434},
};

} // namespace

void RegisterExternalResources()
{
    static const bool registered = [] {
        const HINSTANCE module = BrowserResources();
        RegisterStringTable("Lumvex7", kExternalStrings);
        RegisterAccelerators(module, IDR_BROWSER_EXTERNAL_KEYS, kExternalKeys);
        return true;
    }();
    (void)registered;
}
