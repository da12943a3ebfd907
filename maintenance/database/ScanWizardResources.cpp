#include "maintenance/database/ScanWizard.h"

#include "platform/resources/Resources.h"

namespace {

const StringResource kStrings[] = {
    {980, "資料夾"},
    {981, "位置"},
    {982, "子資料夾"},
    {1311, "要編目的資料夾"},
    {1312, "請選擇要編目的資料夾和掃描選項。"},
    {1313, "進階選項"},
    {1314, "請選擇要設定在每個已編目檔案上的資訊。"},
    {1315, "正在編目"},
    {1316, "正在將檔案加入資料庫，請稍候..."},
    {1346, "是"},
    {1347, "否"},
    {1348, "掃描影像"},
    {1349, "進階選項"},
    {1350, "要編目的資料夾"},
    {1351, "您必須選擇至少一個資料夾來掃描"},
    {1356, "編目完成"},
    {3608, "歡迎使用編目精靈"},
};

} // namespace

HINSTANCE ScanWizardModule()
{
    static HINSTANCE module = RegisterStringTable("LumvexScanWizard", kStrings);
    return module;
}

std::string ScanWizardText(UINT id)
{
    const char* text = FindResourceString(ScanWizardModule(), id);
    return text ? text : "";
}
