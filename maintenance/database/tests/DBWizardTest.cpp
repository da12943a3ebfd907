// The command object's settings, the backup reminder's calendar and the export and import
// pages' path checks.
#include "maintenance/database/DBWizard.h"
#include "maintenance/database/DBWizardResources.h"
#include "maintenance/database/DBWizardSteps.h"
#include "maintenance/database/ExchangePaths.h"

#include "platform/settings/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QMessageBox>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kRoot = "Software\\Qor Systems\\Lumvex\\70";

SYSTEMTIME Time(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

void Put(const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kRoot.c_str(), KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetValueEx(key, name, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

void Forget(const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kRoot.c_str(), KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValue(key, name);
        RegCloseKey(key);
    }
}

void Touch(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

} // namespace

TEST(BackupReminder, FallsDueAfterTheIntervalAndNotBefore)
{
    const std::time_t day = 86400;
    const std::time_t now = BackupReminderSeconds(Time(2026, 6, 15));
    const struct {
        DWORD interval;
        std::time_t elapsed;
        bool due;
    } cases[] = {
        {0, 7 * day, true},  {0, 7 * day - 1, false}, {1, 14 * day, true},    {1, 14 * day - 1, false},
        {2, 31 * day, true}, {2, 30 * day, false},    {3, 61 * day, true},    {3, 60 * day, false},
        {4, 92 * day, true}, {4, 91 * day, false},    {5, 182 * day, true},   {5, 181 * day, false},
        {6, 31536000, true}, {6, 31535999, false},    {7, 3650 * day, false}, {0, -day, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupReminderDueAt(now - c.elapsed, now, c.interval), c.due) << c.interval << " " << c.elapsed;
    // One month before 31 March of a year whose February has 28 days is 3 March.
    const std::time_t march31 = BackupReminderSeconds(Time(2027, 3, 31));
    EXPECT_TRUE(BackupReminderDueAt(BackupReminderSeconds(Time(2027, 3, 3)), march31, 2));
    EXPECT_FALSE(BackupReminderDueAt(BackupReminderSeconds(Time(2027, 3, 3, 12, 0, 1)), march31, 2));
    EXPECT_EQ(BackupReminderSeconds(Time(1899, 1, 1)), 0);
}

TEST(BackupReminder, AMissingStampIsWrittenAndIsNotDue)
{
    Forget("QorDBWizLastBackup");
    Forget("BackupTimeInterval");
    const SYSTEMTIME now = Time(2026, 12, 17);
    EXPECT_FALSE(CDBWizard::IsBackupReminderDueAt(kRoot, now));
    // The stamp now holds that time: a month later (the default interval) it is due.
    EXPECT_FALSE(CDBWizard::IsBackupReminderDueAt(kRoot, Time(2027, 1, 16)));
    EXPECT_TRUE(CDBWizard::IsBackupReminderDueAt(kRoot, Time(2027, 1, 17)));
    const DWORD never = 9;
    Put("BackupTimeInterval", REG_DWORD, &never, sizeof never);
    EXPECT_FALSE(CDBWizard::IsBackupReminderDueAt(kRoot, Time(2030, 1, 1)));
    const DWORD week = 0;
    Put("BackupTimeInterval", REG_DWORD, &week, sizeof week);
    EXPECT_TRUE(CDBWizard::IsBackupReminderDueAt(kRoot, Time(2026, 12, 24)));
    // A stamp in the future never reminds.
    const SYSTEMTIME future = Time(2031, 1, 1);
    Put("QorDBWizLastBackup", REG_BINARY, &future, sizeof future);
    EXPECT_FALSE(CDBWizard::IsBackupReminderDueAt(kRoot, Time(2030, 1, 1)));
    // Stamping takes the current time: nothing is due right after it.
    CDBWizard::StampBackupReminder(kRoot);
    EXPECT_FALSE(CDBWizard::IsBackupReminderDue(kRoot));
}

TEST(DBWizardObject, KeepsItsFolderAndKeyAndStartsThePagesBesideTheCatalogue)
{
    CDBWizard wizard("/data/Catalog", kRoot);
    EXPECT_EQ(wizard.State().catalogueFolder, "/data/Catalog/");
    EXPECT_EQ(wizard.State().registryKey, kRoot + "\\DBMaint");
    EXPECT_EQ(wizard.StartPath(), "/data/Export");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, (kRoot + "\\DBMaint").c_str(), KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const std::string last = "/home/u/Exports";
    RegSetValueEx(key, "ExportPath", REG_SZ, reinterpret_cast<const BYTE*>(last.c_str()),
                  static_cast<DWORD>(last.size() + 1));
    EXPECT_EQ(wizard.StartPath(), last);
    RegDeleteValue(key, "ExportPath");
    RegCloseKey(key);
    EXPECT_TRUE(wizard.Succeeded());
    EXPECT_FALSE(wizard.RestartNeeded());
}

TEST(ExchangePaths, NamesAndDestinations)
{
    const struct {
        const char* name;
        bool valid;
    } names[] = {{"CON", false},    {"LPT1", false}, {"COM9", false}, {"CLOCK$", false}, {"COM0", true},
                 {"CONSOLE", true}, {"A:B", false},  {"A|B", false},  {"A\"B", false},   {"\x7f\x80", true}};
    for (const auto& c : names)
        EXPECT_EQ(IsValidFileName(c.name), c.valid) << c.name;
    int code = -1;
    EXPECT_FALSE(ValidateExportPath("/tmp/con/", &code));
    EXPECT_EQ(code, kExportPathBadName);
    EXPECT_FALSE(ValidateExportPath("/tmp/Lpt1/", &code));
    EXPECT_TRUE(ValidateExportPath("/", &code));
    EXPECT_TRUE(ValidateExportPath("/tmp/Exports/", &code));
    EXPECT_EQ(ExportFileName("list.TXT"), "list.TXT.txt");
    EXPECT_EQ(ExportFileName("list.txt"), "list.txt");
}

TEST(ExchangePaths, AnExportNeverGoesIntoACatalogue)
{
    testsupport::TempDir dir("lumvex-dbwizard-paths");
    const std::string catalogue = dir.file("Main/");
    Touch(catalogue + "Config.dbf");
    Touch(catalogue + "Asset.dbf");
    const std::string other = dir.file("Other/");
    Touch(other + "Config.dbf");
    const std::string earlier = dir.file("Earlier/");
    Touch(earlier + "Config.dbf");
    Touch(earlier + "Asset.dbf");
    Touch(earlier + "ExportInfo.ini");
    std::filesystem::create_directories(dir.file("Fresh"));

    EXPECT_EQ(CheckExportFolder(catalogue, catalogue), kExportIntoCatalogue);
    EXPECT_EQ(CheckExportFolder(dir.file("MAIN"), catalogue), kExportIntoCatalogue) << "any letter case";
    EXPECT_EQ(CheckExportFolder(dir.file("Main/../Main"), catalogue), kExportIntoCatalogue) << "the same folder";
    EXPECT_EQ(CheckExportFolder(other, catalogue), kExportIntoCatalogue) << "somebody's catalogue";
    EXPECT_EQ(CheckExportFolder(earlier, catalogue), 0) << "an earlier export is asked about";
    EXPECT_TRUE(HoldsExport(earlier));
    EXPECT_EQ(CheckExportFolder(dir.file("Fresh"), catalogue), 0);
    EXPECT_FALSE(HoldsExport(dir.file("Fresh")));
    // 220 characters with the trailing separator pass; 221 do not.
    std::string folder = "/x";
    folder += std::string(220 - folder.size() - 1, 'a');
    EXPECT_EQ(CheckExportFolder(folder, catalogue), 0);
    EXPECT_EQ(CheckExportFolder(folder + "a", catalogue), kExportFolderTooLong);

    EXPECT_EQ(CheckImportFolder(catalogue, catalogue), kExportIntoCatalogue);
    EXPECT_EQ(CheckImportFolder(other, catalogue), kImportNoExport);
    EXPECT_EQ(CheckImportFolder(earlier, catalogue), 0);
}

TEST(OrphanRuleTest, OnlyRecordsOfPresentVolumesWhoseFilesAreGoneAreOrphans)
{
    testsupport::TempDir dir("lumvex-dbwizard-orphans");
    const std::string media = dir.file("media/");
    Touch(dir.file("home/Pics/kept.jpg"));
    std::filesystem::create_directories(dir.file("media/user"));
    Touch(dir.file("home/archive.zip"));
    OrphanRule rule;
    rule.mountBases = {media};
    rule.isArchiveMember = [&](const std::string& path) { return path.find("archive.zip/") != std::string::npos; };
    const struct {
        std::string path;
        bool orphan;
    } cases[] = {
        {dir.file("home/Pics/kept.jpg"), false},
        {dir.file("home/Pics/gone.jpg"), true},
        {dir.file("home/Trip/Day1/gone.jpg"), true}, // a deleted folder with its pictures
        {dir.file("home/Trip"), true},
        {dir.file("home/archive.zip/inner.jpg"), false},
        {dir.file("media/CARD/DCIM/a.jpg"), false},  // the card is not in
        {dir.file("media/user/STICK/a.jpg"), false}, // nor the stick
    };
    for (const auto& c : cases)
        EXPECT_EQ(rule.IsOrphan({1, c.path, false}), c.orphan) << c.path;
}

// The first run's offer: asked only when an earlier catalogue is there, and 1 only for Yes.
TEST(DBWizardOffer, AsksOnlyWhenAnEarlierCatalogueIsFound)
{
    uitest::TestApplication();
    const char* key = "Software\\Qor Systems\\Lumvex";
    testsupport::TempDir dir{"lumvex-offer"};
    std::vector<std::string> asked;
    int answer = IDYES;
    SetMessageBoxHook([&](QMessageBox& box) {
        asked.push_back(box.text().toStdString());
        return answer;
    });
    const auto setImageDB = [&](const std::string& value) {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS, &handle), ERROR_SUCCESS);
        if (value.empty())
            RegDeleteValue(handle, "ImageDB");
        else
            RegSetValueEx(handle, "ImageDB", REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD(value.size() + 1));
        RegCloseKey(handle);
    };

    CDBWizard nothing(dir.path(), kRoot);
    EXPECT_EQ(nothing.OfferEarlierCatalogue(nullptr), 0);
    EXPECT_TRUE(asked.empty());

    const std::string imageDB = dir.path() + "/ImageDB.ddf";
    std::ofstream(imageDB) << "x";
    setImageDB(imageDB);
    CDBWizard yes(dir.path(), kRoot);
    EXPECT_EQ(yes.OfferEarlierCatalogue(nullptr), IDOK);
    EXPECT_EQ(yes.State().foundPaths[1], imageDB);
    answer = IDNO;
    CDBWizard no(dir.path(), kRoot);
    EXPECT_EQ(no.OfferEarlierCatalogue(nullptr), 0);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], DBWizardText(IDS_EARLIER_FOUND_TEXT));
    setImageDB("");
    SetMessageBoxHook({});
}
