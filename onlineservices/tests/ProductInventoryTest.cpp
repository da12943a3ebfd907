// The product inventory: entries per product version and plug-in, the same-product rule, and
// the completion of an interrupted inventory update.

#include "onlineservices/ProductInventory.h"

#include "core/RegKey.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace product_inventory_test {

namespace {

using veltora::InventoryEntry;
using veltora::ProductInventory;

const std::string kInventory = "Software\\Qor Systems\\Inventory";
const std::string kTemp = "Software\\Qor Systems\\Inventory TEMP";

void Set(HKEY root, const std::string& path, const char* name, const char* value)
{
    RegKey key;
    ASSERT_EQ(key.CreateWriteKey(root, path.c_str()), ERROR_SUCCESS) << path;
    ASSERT_EQ(key.WriteString(name, value), ERROR_SUCCESS);
}

void AddVersion(HKEY root, const std::string& inventory, const std::string& product, const char* version,
                const char* type = "0", const char* regRoot = "HKEY_LOCAL_MACHINE\\Software\\Qor Systems\\X")
{
    const std::string path = inventory + "\\" + product + "\\" + std::string(version, 3);
    Set(root, path, "Version", version);
    Set(root, path, "Type", type);
    Set(root, path, "RegRoot", regRoot);
}

std::vector<InventoryEntry> Entries()
{
    ProductInventory inventory;
    EXPECT_FALSE(inventory.IsChanged());
    std::vector<InventoryEntry> entries;
    inventory.Entries(entries);
    return entries;
}

bool KeyExists(HKEY root, const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

TEST(ProductInventory, VersionsOfOneProductAreOneEntryPerMajorAndMinor)
{
    AddVersion(HKEY_LOCAL_MACHINE, kInventory, "Lumvex", "7.0.1", "3", "HKEY_LOCAL_MACHINE\\Software\\A");
    AddVersion(HKEY_LOCAL_MACHINE, kInventory, "Lumvex", "7.1.0");
    AddVersion(HKEY_LOCAL_MACHINE, kInventory, "Tessaline", "3.1.2");
    AddVersion(HKEY_LOCAL_MACHINE, kInventory, "Tessaline", "3.01.7"); // minor 1 as well
    std::vector<InventoryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    int lumvex = 0;
    for (const InventoryEntry& entry : entries) {
        if (entry.name == "Lumvex") {
            ++lumvex;
            if (entry.version == "7.0.1") {
                EXPECT_EQ(entry.type, 3);
                EXPECT_EQ(entry.regRoot, "HKEY_LOCAL_MACHINE\\Software\\A");
            }
        }
    }
    EXPECT_EQ(lumvex, 2);

    // Of the two Tessaline keys, the one enumerated later is the entry.
    RegKey product;
    product.OpenReadKey(HKEY_LOCAL_MACHINE, (kInventory + "\\Tessaline").c_str());
    StringTable versions;
    versions.SetOwnsItems(true);
    product.EnumSubKeyNames(versions);
    ASSERT_EQ(versions.GetCount(), 2);
    const std::string later = versions[1];
    for (const InventoryEntry& entry : entries) {
        if (entry.name == "Tessaline") {
            EXPECT_EQ(entry.version.substr(0, 3), later);
        }
    }
}

TEST(ProductInventory, APluginOfAProductsNameAndVersionTakesItsPlace)
{
    AddVersion(HKEY_LOCAL_MACHINE, kInventory, "Fenwork", "1.0.5");
    AddVersion(HKEY_LOCAL_MACHINE, kInventory, "Lumvex", "7.0.0");
    Set(HKEY_CURRENT_USER, "Software\\Qor Systems\\Plugins\\Fenwork", "Version", "1.0.9");
    Set(HKEY_CURRENT_USER, "Software\\Qor Systems\\Plugins\\Packer", "Version", "2.3");
    Set(HKEY_CURRENT_USER, "Software\\Qor Systems\\Plugins\\NoVersion", "Other", "x");
    Set(HKEY_LOCAL_MACHINE, "Software\\Qor Systems\\Plugins\\MachineOnly", "Version", "1.0");
    std::vector<InventoryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Fenwork");
    EXPECT_EQ(entries[0].type, 1);
    EXPECT_EQ(entries[0].version, "1.0.9");
    EXPECT_EQ(entries[0].regRoot, "");
    EXPECT_EQ(entries[1].name, "Lumvex");
    EXPECT_EQ(entries[2].name, "Packer");
}

TEST(ProductInventory, AFinishedUpdateReplacesTheInventoryAndAnUnfinishedOneIsDropped)
{
    struct Case {
        const char* done; // null: no "Done" value
        const char* expected;
    } const cases[] = {{nullptr, "Old"}, {"0", "Old"}, {"1", "New"}};
    for (const Case& c : cases) {
        DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, "Software\\Qor Systems");
        AddVersion(HKEY_LOCAL_MACHINE, kInventory, "Old", "1.0.0");
        AddVersion(HKEY_LOCAL_MACHINE, kTemp, "New", "2.0.0");
        if (c.done)
            Set(HKEY_LOCAL_MACHINE, kTemp, "Done", c.done);
        std::vector<InventoryEntry> entries = Entries();
        ASSERT_EQ(entries.size(), 1u) << (c.done ? c.done : "none");
        EXPECT_EQ(entries[0].name, c.expected);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kTemp));
    }
}

TEST(ProductInventory, UserHiveKeysAreReadWhenTheMachineHasNone)
{
    AddVersion(HKEY_CURRENT_USER, kInventory, "Lumvex", "7.0.0");
    std::vector<InventoryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Lumvex");
}

TEST(ProductInventory, AnUpdateGoesToTheUserHiveWhenTheMachineHiveIsReadOnly)
{
    Set(HKEY_LOCAL_MACHINE, "Software\\Other", "x", "y");
    AddVersion(HKEY_CURRENT_USER, kTemp, "New", "2.0.0");
    Set(HKEY_CURRENT_USER, kTemp, "Done", "1");
    RegCloseStores();
    const char* machine = std::getenv("LUMVEX_MACHINE_SETTINGS");
    ASSERT_NE(machine, nullptr);
    ASSERT_EQ(chmod(machine, 0444), 0);
    std::vector<InventoryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "New");
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kInventory + "\\New"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kTemp));
    RegCloseStores();
    chmod(machine, 0644);
}

TEST(ProductInventory, SameProductComparesMajorAndMinorNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } const cases[] = {
        {"7.1", "7.1.3", true}, {"7.01.2", "7.1", true}, {"7.1", "7.2", false},
        {"7", "7.0", true},     {"8.1", "7.1", false},   {"", "0.0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(veltora::SameMajorMinor(c.a, c.b), c.same) << c.a << " / " << c.b;
}

} // namespace

} // namespace product_inventory_test
