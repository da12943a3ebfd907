#include "platform/settings/Registry.h"
#include "platform/ui/ValueStore.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const char kKey[] = "Software\\Qor Systems\\Lumvex\\70\\Settings2\\Browser";

TEST(ValueStore, TheSettingsStoreKeepsBinaryValuesUnderTheUsersKey)
{
    const BinaryValueStore& store = UserValueStore();  // the settings store unless replaced
    const std::vector<BYTE> layout = {0, 1, 2, 0xFF, 0, 7};
    ASSERT_TRUE(store.Save(kKey, "Layout", layout));

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, KEY_READ | KEY_SET_VALUE, &key), ERROR_SUCCESS);
    DWORD type = 0;
    BYTE data[16];
    DWORD size = sizeof data;
    ASSERT_EQ(RegQueryValueEx(key, "Layout", &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(std::vector<BYTE>(data, data + size), layout);
    const char text[] = "not binary";
    ASSERT_EQ(RegSetValueEx(key, "Text", REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    RegCloseKey(key);

    std::vector<BYTE> loaded;
    ASSERT_TRUE(store.Load("software\\QOR SYSTEMS\\lumvex\\70\\settings2\\browser", "LAYOUT", loaded));
    EXPECT_EQ(loaded, layout);
    EXPECT_FALSE(store.Load(kKey, "Text", loaded));  // another type is not a binary value
    EXPECT_FALSE(store.Load(kKey, "Missing", loaded));
    EXPECT_FALSE(store.Load("Software\\Nobody", "Layout", loaded));

    std::vector<BYTE> empty;
    ASSERT_TRUE(store.Save(kKey, "Empty", empty));
    loaded = {1};
    ASSERT_TRUE(store.Load(kKey, "Empty", loaded));
    EXPECT_TRUE(loaded.empty());
}

TEST(ValueStore, AnInstalledStoreReplacesItUntilRemoved)
{
    SetUserValueStore(MakeMemoryValueStore());
    ASSERT_TRUE(UserValueStore().Save(kKey, "Memory", {1, 2}));
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kKey, KEY_READ, &key) == ERROR_SUCCESS) {
        EXPECT_NE(RegQueryValueEx(key, "Memory", nullptr, nullptr, nullptr), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    std::vector<BYTE> loaded;
    EXPECT_TRUE(UserValueStore().Load(kKey, "memory", loaded));
    SetUserValueStore({});
    EXPECT_FALSE(UserValueStore().Load(kKey, "Memory", loaded));
    EXPECT_TRUE(UserValueStore().Save(kKey, "Back", {3}));
}

}  // namespace
