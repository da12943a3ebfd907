// The desktop's Database menu job is the database wizard's command object: the reminder reads
// and stamps the program's settings, and a wizard that did not run asks for no restart.
#include "browser/BrowserDatabaseTools.h"

#include "platform/settings/Registry.h"

#include <gtest/gtest.h>

namespace {

const char* const kRoot = "Software\\Qor Systems\\Lumvex\\70";

} // namespace

TEST(DesktopDatabaseJob, TheReminderStampsAFirstStartAndIsNotDueRightAfter)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kRoot, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegDeleteValue(key, "QorDBWizLastBackup");
    std::unique_ptr<IMaintenanceJob> job =
        MakeDesktopDatabaseTools()->MakeMaintenanceJob("/data/Catalog", "/data/DBMaint");
    ASSERT_NE(job, nullptr);
    EXPECT_FALSE(job->BackupReminderDue());
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "QorDBWizLastBackup", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 16u);
    job->StampBackupReminder();
    EXPECT_FALSE(job->BackupReminderDue());
    EXPECT_FALSE(job->RestartNeeded());
    EXPECT_FALSE(job->RestartAfterOptimise());
    EXPECT_FALSE(job->OfferConversion(nullptr));
    RegCloseKey(key);
}
