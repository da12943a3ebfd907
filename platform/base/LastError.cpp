#include "platform/base/LastError.h"

#include "platform/base/Errors.h"

namespace {

thread_local DWORD t_lastError = 0;

struct ErrorText {
    DWORD code;
    const char* text;
};

// The texts a Chinese desktop gives for these codes: the program's own texts are Traditional
// Chinese, and a box that joins the two must not mix languages.
const ErrorText kTexts[] = {
    {ERROR_SUCCESS, "作業順利完成。"},
    {ERROR_FILE_NOT_FOUND, "系統找不到指定的檔案。"},
    {ERROR_PATH_NOT_FOUND, "系統找不到指定的路徑。"},
    {ERROR_ACCESS_DENIED, "存取被拒。"},
    {ERROR_INVALID_HANDLE, "控制代碼無效。"},
    {ERROR_NOT_ENOUGH_MEMORY, "沒有足夠的儲存空間可以處理這個命令。"},
    {ERROR_OUTOFMEMORY, "沒有足夠的儲存空間可以完成這項操作。"},
    {ERROR_WRITE_FAULT, "系統無法寫入指定的裝置。"},
    {ERROR_READ_FAULT, "系統無法從指定的裝置上讀取。"},
    {ERROR_SHARING_VIOLATION, "程序無法存取檔案，因為檔案正由另一個程序使用。"},
    {ERROR_FILE_EXISTS, "檔案已存在。"},
    {ERROR_INVALID_PARAMETER, "參數錯誤。"},
    {ERROR_DISK_FULL, "磁碟空間不足。"},
    {ERROR_INSUFFICIENT_BUFFER, "傳遞到系統呼叫的資料區域太小。"},
    {ERROR_INVALID_NAME, "檔案名稱、目錄名稱或磁碟區標籤語法錯誤。"},
    {ERROR_ALREADY_EXISTS, "當檔案已存在時，無法建立該檔案。"},
    {ERROR_MORE_DATA, "還有更多可用的資料。"},
    {ERROR_NO_MORE_ITEMS, "沒有可用的資料了。"},
    {ERROR_BADDB, "設定登錄資料庫已損毀。"},
    {ERROR_BADKEY, "設定登錄機碼無效。"},
    {ERROR_CANTOPEN, "無法開啟設定登錄機碼。"},
    {ERROR_CANTREAD, "無法讀取設定登錄機碼。"},
    {ERROR_CANTWRITE, "無法寫入設定登錄機碼。"},
    {ERROR_KEY_DELETED, "嘗試在已標記為刪除的登錄機碼上執行不合法的操作。"},
    {ERROR_TOO_MANY_OPEN_FILES, "系統無法開啟檔案。"},
    {ERROR_NOT_SAME_DEVICE, "系統無法將檔案移到不同的磁碟機。"},
    {ERROR_NO_MORE_FILES, "沒有其他檔案了。"},
    {ERROR_GEN_FAILURE, "連接到系統的某個裝置沒有作用。"},
    {ERROR_NOT_SUPPORTED, "不支援這個要求。"},
    {ERROR_DIR_NOT_EMPTY, "目錄不是空的。"},
    {ERROR_BAD_PATHNAME, "指定的路徑無效。"},
    {ERROR_FILE_TOO_LARGE, "檔案大小超過限制，因此無法儲存。"},
    {ERROR_FILENAME_EXCED_RANGE, "檔案名稱或副檔名太長。"},
    {ERROR_DIRECTORY, "目錄名稱無效。"},
    {ERROR_CANCELLED, "使用者已取消作業。"},
    {1400, "無效的視窗控制代碼。"},
    {ERROR_TIMEOUT, "此作業已傳回，因為逾時期限已過。"},
};

}  // namespace

void SetLastError(DWORD error)
{
    t_lastError = error;
}

DWORD GetLastError()
{
    return t_lastError;
}

bool SystemErrorText(DWORD error, std::string& text)
{
    for (const ErrorText& e : kTexts) {
        if (e.code == error) {
            text = e.text;
            return true;
        }
    }
    return false;
}
