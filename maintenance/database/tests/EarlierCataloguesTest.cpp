// The earlier catalogues the convert mode takes: what counts as a source of each kind, where
// they are looked for (settings values first, default folders then, stored paths checked), and
// the conversion's own temporary folder.
#include "maintenance/database/EarlierCatalogues.h"

#include "maintenance/database/DBWizard.h"
#include "platform/settings/Registry.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace earlier_catalogues_test {

namespace {

void Touch(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

void PutSetting(const char* keyPath, const char* name, const std::string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, keyPath, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    RegCloseKey(key);
}

void RemoveSettings()
{
    for (const char* key : {"Software\\Qor Systems\\Lumvex\\60", "Software\\Qor Systems\\Lumvex\\50",
                            "Software\\Qor Systems\\IDBSvr", "Software\\Qor Systems\\Lumvex"}) {
        HKEY handle = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS, &handle) == ERROR_SUCCESS) {
            RegDeleteValue(handle, "DBPath");
            RegDeleteValue(handle, "ImageDB");
            RegCloseKey(handle);
        }
    }
}

class EarlierCataloguesTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveSettings(); }
    void TearDown() override { RemoveSettings(); }

    std::string Path(const std::string& name) const { return dir.path() + "/" + name; }

    testsupport::TempDir dir{"lumvex-earlier"};
};

TEST_F(EarlierCataloguesTest, ASourceIsAFileOrFolderOfItsKind)
{
    Touch(Path("old/ImageDB.ddf"));
    Touch(Path("old/upper.DDF"));
    Touch(Path("old/notes.txt"));
    Touch(Path("six/Config.dbf"));
    std::filesystem::create_directories(Path("dir.ddf"));
    std::filesystem::create_directories(Path("empty"));
    std::filesystem::create_directories(Path("odd/Config.dbf"));
    const struct {
        std::string path;
        int kind;
        bool valid;
    } cases[] = {
        {"", kConvertImageDB, false},
        {Path("old/ImageDB.ddf"), kConvertImageDB, true},
        {Path("old/ImageDB.ddf"), kConvertExtendedDB, true},
        {Path("old/upper.DDF"), kConvertImageDB, true},
        {Path("old/notes.txt"), kConvertImageDB, false},
        {Path("old/missing.ddf"), kConvertImageDB, false},
        {Path("dir.ddf"), kConvertImageDB, false},
        {Path("old/ImageDB.ddf"), kConvertCatalog6, false},
        {Path("six"), kConvertCatalog6, true},
        {Path("empty"), kConvertCatalog6, false},
        {Path("odd"), kConvertCatalog6, false},
        {Path("six"), 4, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidConversionSource(c.path, c.kind), c.valid) << c.path << " kind " << c.kind;
}

TEST_F(EarlierCataloguesTest, StoredPathsComeFirstAndCountOnlyWhenTheyNameASource)
{
    const std::string appData = Path("appdata");
    EarlierCatalogues none;
    EXPECT_FALSE(FindEarlierCatalogues(none, appData));

    // The default places.
    Touch(appData + "/Qor Systems/Catalogs/Default/Config.dbf");
    Touch(appData + "/Qor Systems/ImageDB/ImageDB.ddf");
    Touch(appData + "/Qor Systems/Lumvex/ImageDB.ddf");
    EarlierCatalogues defaults;
    ASSERT_TRUE(FindEarlierCatalogues(defaults, appData));
    EXPECT_EQ(defaults.byKind[kConvertCatalog6], appData + "/Qor Systems/Catalogs/Default");
    EXPECT_EQ(defaults.byKind[kConvertExtendedDB], appData + "/Qor Systems/ImageDB/ImageDB.ddf");
    EXPECT_EQ(defaults.byKind[kConvertImageDB], appData + "/Qor Systems/Lumvex/ImageDB.ddf");

    // Stored paths that name sources win; one that names nothing of its kind is passed over.
    Touch(Path("stored6/Config.dbf"));
    Touch(Path("stored5/IMAGEDB.DDF"));
    Touch(Path("passwd"));
    PutSetting("Software\\Qor Systems\\Lumvex\\60", "DBPath", Path("stored6"));
    PutSetting("Software\\Qor Systems\\Lumvex\\50", "ImageDB", Path("missing/ImageDB.ddf"));
    PutSetting("Software\\Qor Systems\\IDBSvr", "ImageDB", Path("stored5/IMAGEDB.DDF"));
    PutSetting("Software\\Qor Systems\\Lumvex", "ImageDB", Path("passwd"));
    EarlierCatalogues stored;
    ASSERT_TRUE(FindEarlierCatalogues(stored, appData));
    EXPECT_EQ(stored.byKind[kConvertCatalog6], Path("stored6"));
    EXPECT_EQ(stored.byKind[kConvertExtendedDB], Path("stored5/IMAGEDB.DDF"));
    EXPECT_EQ(stored.byKind[kConvertImageDB], appData + "/Qor Systems/Lumvex/ImageDB.ddf");

    DBWizardState state;
    FindEarlierCatalogues(state);
    EXPECT_EQ(state.foundPaths[kConvertCatalog6], Path("stored6"));
}

TEST_F(EarlierCataloguesTest, EachConversionHasAPrivateFolderThatGoesWithIt)
{
    std::string first, second;
    {
        ConversionFolder a;
        ConversionFolder b;
        ASSERT_TRUE(a.Valid());
        ASSERT_TRUE(b.Valid());
        first = a.Path();
        second = b.Path();
        EXPECT_NE(first, second);
        EXPECT_EQ(first.back(), '/');
        struct stat info {};
        ASSERT_EQ(stat(first.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        Touch(first + "Asset.dbf");
        Touch(first + "sub/Thumb.dbf");
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
}

} // namespace

} // namespace earlier_catalogues_test
