#include "onlineservices/VeltoraStrings.h"

namespace {

const StringResource kStrings[] = {
    {101, "對不起，現在不能連線至QOR線上服務。\n\n請確認網路是否正常連線。若您的瀏覽器可以瀏覽其他網站，則可能 "
          "QORVeltora 線上服務暫時中斷。\n\n請以後再試。"},
    {102, "QORVeltora 連線錯誤"},
    {103, "QORVeltora 普通錯誤: 例項: %s\n錯誤碼: %d\n說明: %s\n"},
    {104, "QORVeltora 伺服器錯誤: 例項: %s, 錯誤碼:%d\n"},
    {105, "QORVeltora 連線錯誤: 例項: %s, 錯誤碼:%d\n"},
    {106, "https://veltora.qorsystems.invalid/privacy.htm"},
    {107, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Lumvex.exe"},
    {108, "Software\\Qor Systems\\Lumvex"},
    {109, "正在和 QORVeltora 伺服器通訊中..."},
    {110, "QORVeltora 伺服器"},
    {111, "QORVeltora 執行錯誤: 功能未被執行\n例項: %s, 錯誤碼:%d\n"},
    {112, "QORVeltora 執行錯誤: 無效的參數.\n例項: %s, 錯誤碼:%d\n"},
    {113, "https://veltora.qorsystems.invalid/veltoraserver.wsdl"},
    {114, "AppInfo 調用錯誤\n例項: %s\n錯誤碼:%d\n錯誤說明:%s\n"},
    {115, "已下載 %s 之 %s"},
    {116, "已下載 %s (總量未知)"},
    {117, "QORVeltora 執行錯誤: 功能未被執行。\n例項: %s, 說明:%s\n"},
    {118, "QORVeltora 執行錯誤: 無效的參數.\n例項: %s, 說明:%s\n"},
    {119, "QORVeltora 連線錯誤: 例項: %s, 說明:%s\n"},
    {120, "QORVeltora 伺服器錯誤: 例項: %s, 說明%s\n"},
    {121, "成功連線至 QORVeltora，不過， 由於QORVeltora 伺服器的原因，未能完成QORVeltora 請求。請稍後再試。\n\n"
          "QORVeltora 錯誤 = %s\n"},
    {124, "http://veltora.qorsystems.invalid/VeltoraServer80.wsdl"},
    {705, "EN"},
    {2001, "QORVeltora Update EXE failed to execute; Error Code = %d"},
    {2002, "Failed download of URL %s\nFile = %s\nError = 0x%X\n"},
    {2003, "Problem creating StaticPage XML Class"},
    {2004, "Problem deleting StaticPage folder"},
    {2005, "Problem reading Static Page contents from XML"},
    {2006, "Problem decoding Base64 stream"},
    {2007, "Problem writing Static Page file"},
    {2008, "Problem finding Static Page for status=0"},
};

} // namespace

HINSTANCE VeltoraInstance()
{
    static HINSTANCE instance = RegisterStringTable("QORVeltora50", kStrings);
    return instance;
}

std::string VeltoraString(UINT id)
{
    const char* text = FindResourceString(VeltoraInstance(), id);
    return text ? text : "";
}
