#include "core/RegKey.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace reg_key_test {

namespace {

using Bytes = std::vector<BYTE>;

const char* const kPath = "Software\\Qor Systems\\Lumvex\\70";

// Points the machine hive at a file of its own for the life of the object; it can be made
// read-only, or be one that cannot be created at all.
class MachineHive {
public:
    enum State { Writable, ReadOnly, Absent };

    MachineHive()
    {
        const char* old = std::getenv("LUMVEX_MACHINE_SETTINGS");
        old_ = old ? old : "";
        std::ofstream(dir_.file("file")) << "not a folder";
        Use(dir_.file("machine.db"));
    }
    ~MachineHive()
    {
        setenv("LUMVEX_MACHINE_SETTINGS", old_.c_str(), 1);
        RegCloseStores();
    }

    // Call after the hive's values are in place.
    void Become(State state)
    {
        if (state == ReadOnly)
            chmod(dir_.file("machine.db").c_str(), 0444);
        if (state == Absent)
            Use(dir_.file("file/machine.db"));
        RegCloseStores();
    }

private:
    void Use(const std::string& path)
    {
        setenv("LUMVEX_MACHINE_SETTINGS", path.c_str(), 1);
        RegCloseStores();
    }

    testsupport::TempDir dir_;
    std::string old_;
};

// A value as stored: missing, a DWORD, or 8 bytes.
struct Stored {
    enum Kind { Missing, Dword, Qword } kind;
    DWORD value;
};
constexpr Stored kMissing{Stored::Missing, 0};
constexpr Stored D(DWORD v)
{
    return {Stored::Dword, v};
}
constexpr Stored Q(DWORD v)
{
    return {Stored::Qword, v};
}

// Makes the key, with the value unless it is to be missing.
void Put(HKEY root, const Stored& s)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, kPath, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    if (s.kind == Stored::Missing) {
        RegCloseKey(key);
        return;
    }
    ULONGLONG wide = s.value;
    DWORD size = s.kind == Stored::Dword ? 4 : 8;
    ASSERT_EQ(RegSetValueEx(key, "Value", REG_DWORD, reinterpret_cast<BYTE*>(&wide), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

Stored Fetch(HKEY root)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, kPath, KEY_READ, &key) != ERROR_SUCCESS)
        return kMissing;
    ULONGLONG wide = 0;
    DWORD size = sizeof wide;
    LONG rc = RegQueryValueEx(key, "Value", nullptr, reinterpret_cast<BYTE*>(&wide), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return kMissing;
    return {size == 4 ? Stored::Dword : Stored::Qword, static_cast<DWORD>(wide)};
}

bool operator==(const Stored& a, const Stored& b)
{
    return a.kind == b.kind && (a.kind == Stored::Missing || a.value == b.value);
}

std::ostream& operator<<(std::ostream& out, const Stored& s)
{
    const char* kinds[] = {"missing", "dword ", "qword "};
    out << kinds[s.kind];
    if (s.kind != Stored::Missing)
        out << s.value;
    return out;
}

class RegKeyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, nullptr), ERROR_SUCCESS); }
};

// The settings object's arrangement: reads try the user's key, then the machine's; writes
// go to the machine's key (then drop the user's copy), or to the user's key when the
// machine's cannot be written.
TEST_F(RegKeyTest, ReadFallbackAndWriteMatrix)
{
    enum Op { ReadDword, ReadAlloc, QuerySize, WriteDword, DeleteValue };
    constexpr DWORD kDefault = 99;
    constexpr DWORD kNone = 0xFFFFFFFF;  // ReadAlloc answered null
    const struct {
        const char* what;
        Stored user, machine;
        MachineHive::State hive;
        Op op;
        DWORD expected;  // the value read, or the status
        Stored userAfter, machineAfter;
    } cases[] = {
        {"in the primary only", D(1), kMissing, MachineHive::Writable, ReadDword, 1, D(1), kMissing},
        {"primary wins over fallback", D(1), D(2), MachineHive::Writable, ReadDword, 1, D(1), D(2)},
        {"missing from the primary", kMissing, D(2), MachineHive::Writable, ReadDword, 2, kMissing, D(2)},
        {"missing from both", kMissing, kMissing, MachineHive::Writable, ReadDword, kDefault, kMissing, kMissing},
        {"8 bytes in the primary", Q(1), D(2), MachineHive::Writable, ReadDword, kDefault, Q(1), D(2)},
        {"fallback read-only", kMissing, D(2), MachineHive::ReadOnly, ReadDword, 2, kMissing, D(2)},
        {"no machine hive", D(1), kMissing, MachineHive::Absent, ReadDword, 1, D(1), kMissing},
        {"alloc from the fallback", kMissing, D(2), MachineHive::Writable, ReadAlloc, 2, kMissing, D(2)},
        {"alloc from the primary", Q(1), D(2), MachineHive::Writable, ReadAlloc, 1, Q(1), D(2)},
        {"alloc of nothing", kMissing, kMissing, MachineHive::Writable, ReadAlloc, kNone, kMissing, kMissing},
        {"size from the primary", Q(1), D(2), MachineHive::Writable, QuerySize, 8, Q(1), D(2)},
        {"size from the fallback", kMissing, D(2), MachineHive::Writable, QuerySize, 4, kMissing, D(2)},
        {"write drops the user copy", D(1), D(2), MachineHive::Writable, WriteDword, ERROR_SUCCESS, kMissing, D(5)},
        {"write to a read-only machine", D(1), D(2), MachineHive::ReadOnly, WriteDword, ERROR_SUCCESS, D(5), D(2)},
        {"write without a machine hive", kMissing, kMissing, MachineHive::Absent, WriteDword, ERROR_SUCCESS, D(5),
         kMissing},
        {"delete from both", D(1), D(2), MachineHive::Writable, DeleteValue, ERROR_SUCCESS, kMissing, kMissing},
        // The machine's own file keeps its values (its stand-in takes only what it lacks).
        {"delete on a read-only machine", D(1), D(2), MachineHive::ReadOnly, DeleteValue, ERROR_ACCESS_DENIED,
         kMissing, D(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, nullptr), ERROR_SUCCESS);
        MachineHive machine;
        Put(HKEY_CURRENT_USER, c.user);
        Put(HKEY_LOCAL_MACHINE, c.machine);
        machine.Become(c.hive);

        RegKey key;
        key.OpenFourRoots(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kPath);
        EXPECT_STREQ(key.GetKeyPath(), kPath);
        DWORD result = 0;
        switch (c.op) {
        case ReadDword:
            result = key.ReadDword("value", kDefault);
            break;
        case ReadAlloc: {
            DWORD size = 0;
            std::unique_ptr<BYTE[]> block(key.ReadValueAlloc("VALUE", &size));
            result = kNone;
            if (block)
                std::memcpy(&result, block.get(), 4);
            break;
        }
        case QuerySize:
            EXPECT_EQ(key.QueryValue("Value", nullptr, nullptr, &result), ERROR_SUCCESS);
            break;
        case WriteDword:
            result = static_cast<DWORD>(key.WriteDword("Value", 5));
            break;
        case DeleteValue:
            result = static_cast<DWORD>(key.DeleteValue("Value"));
            break;
        }
        EXPECT_EQ(result, c.expected);
        key.Close();
        EXPECT_EQ(Fetch(HKEY_CURRENT_USER), c.userAfter);
        EXPECT_EQ(Fetch(HKEY_LOCAL_MACHINE), c.machineAfter);
    }
}

// A machine file this user cannot write (another user made it) keeps its values; what it lacks
// is written beside it, in the user's stand-in, and read back.
TEST_F(RegKeyTest, OpenOnAMachineKeyThatCannotBeWrittenKeepsItsValuesAndTakesNewOnes)
{
    MachineHive machine;
    Put(HKEY_LOCAL_MACHINE, D(7));
    machine.Become(MachineHive::ReadOnly);

    RegKey key;
    key.Open(HKEY_LOCAL_MACHINE, kPath);
    EXPECT_EQ(key.ReadDword("Value", 0), 7u);
    EXPECT_EQ(key.WriteDword("Value", 8), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key.DeleteValue("Value"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key.ReadDword("Value", 0), 7u);
    EXPECT_EQ(key.WriteString("Text", "x"), ERROR_SUCCESS);

    RegKey sub;
    sub.OpenSubKey(key, "Columns");
    EXPECT_EQ(sub.WriteDword("Width", 1), ERROR_SUCCESS);
    EXPECT_EQ(sub.ReadDword("Width", 3), 1u);
}

// A machine hive that cannot be had at all gives the key nothing to write through.
TEST_F(RegKeyTest, OpenOnAKeyThatCannotBeWrittenAnswersCantWrite)
{
    MachineHive machine;
    machine.Become(MachineHive::Absent);
    RegKey key;
    key.Open(HKEY_LOCAL_MACHINE, kPath);
    EXPECT_EQ(key.WriteDword("Value", 8), ERROR_CANTWRITE);
    EXPECT_EQ(key.ReadDword("Value", 3), 3u);
}

TEST_F(RegKeyTest, ObjectsWithoutKeysTakeEveryCall)
{
    RegKey unopened;
    EXPECT_EQ(unopened.Close(), ERROR_SUCCESS);
    EXPECT_EQ(unopened.GetKeyPath(), nullptr);

    MachineHive machine;
    machine.Become(MachineHive::Absent);
    RegKey key;
    key.Open(HKEY_LOCAL_MACHINE, kPath);
    DWORD size = 0;
    StringTable table;
    EXPECT_EQ(key.ReadDword("Value", 4), 4u);
    EXPECT_EQ(key.QueryValue("Value", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.ReadString("Value"), nullptr);
    EXPECT_EQ(key.ReadMultiString("Value", table), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.WriteBinary("Value", "x", 1), ERROR_CANTWRITE);
    EXPECT_EQ(key.ListValueNames(table), ERROR_SUCCESS);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(key.Close(), ERROR_SUCCESS);
    EXPECT_EQ(key.Close(), ERROR_SUCCESS);
}

TEST_F(RegKeyTest, ValuesRoundTripThroughOneKey)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kPath);
    const BYTE binary[] = {1, 0, 2, 0};
    ASSERT_EQ(key.WriteBinary("Binary", binary, sizeof binary), ERROR_SUCCESS);
    ASSERT_EQ(key.WriteString("Folder", "/home/\xE7\x85\xA7\xE7\x89\x87"), ERROR_SUCCESS);
    ASSERT_EQ(key.WriteDword("Count", 0xDEADBEEF), ERROR_SUCCESS);

    DWORD size = 0, type = 0;
    std::unique_ptr<BYTE[]> block(key.ReadValueAlloc("binary", &size));
    ASSERT_TRUE(block);
    EXPECT_EQ(Bytes(block.get(), block.get() + size), Bytes(binary, binary + sizeof binary));
    std::unique_ptr<char[]> text(key.ReadString("FOLDER", &size));
    ASSERT_TRUE(text);
    EXPECT_STREQ(text.get(), "/home/\xE7\x85\xA7\xE7\x89\x87");
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(key.ReadDword("count", 0), 0xDEADBEEFu);
    EXPECT_EQ(key.QueryValue("Count", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));

    BYTE small[2];
    size = sizeof small;
    EXPECT_EQ(key.ReadBinary("Binary", small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
}

TEST_F(RegKeyTest, StoredValuesWithoutTerminatorsOrOfOddSizesAreReadSafely)
{
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kPath, KEY_ALL_ACCESS, &raw), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(raw, "Text", REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(raw, "Multi", REG_MULTI_SZ, reinterpret_cast<const BYTE*>("ab\0cd"), 5), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(raw, "Short", REG_DWORD, reinterpret_cast<const BYTE*>("\x05\x00"), 2), ERROR_SUCCESS);
    RegCloseKey(raw);

    RegKey key;
    key.Open(HKEY_CURRENT_USER, kPath);
    DWORD size = 0;
    std::unique_ptr<char[]> text(key.ReadString("Text", &size));
    ASSERT_TRUE(text);
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(text.get(), "abc");

    StringTable table;
    ASSERT_EQ(key.ReadMultiString("Multi", table), ERROR_SUCCESS);
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_STREQ(table[0], "ab");
    EXPECT_STREQ(table[1], "cd");
    EXPECT_TRUE(table.OwnsItems());

    EXPECT_EQ(key.ReadDword("Short", 77), 77u) << "two bytes are not a DWORD";
}

TEST_F(RegKeyTest, MultiStringsAreWrittenAsBinaryAndReadBack)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kPath);
    StringTable empty, two, read;
    two.SetOwnsItems(true);
    two.Add(NewStringCopy("C:\\Photos"));
    two.Add(NewStringCopy("D:\\Scans"));
    ASSERT_EQ(key.WriteMultiString("Empty", empty), ERROR_SUCCESS);
    ASSERT_EQ(key.WriteMultiString("Two", two), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    BYTE bytes[32];
    size = sizeof bytes;
    ASSERT_EQ(key.QueryValue("Empty", &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(Bytes(bytes, bytes + size), Bytes({0}));
    size = sizeof bytes;
    ASSERT_EQ(key.QueryValue("Two", &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), std::string("C:\\Photos\0D:\\Scans\0\0", 20));

    read.Add(NewStringCopy("left over"));
    read.SetOwnsItems(true);
    ASSERT_EQ(key.ReadMultiString("Empty", read), ERROR_SUCCESS);
    EXPECT_EQ(read.GetCount(), 0);
    ASSERT_EQ(key.ReadMultiString("Two", read), ERROR_SUCCESS);
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_STREQ(read[1], "D:\\Scans");
    EXPECT_EQ(key.ReadMultiString("None", read), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(read.GetCount(), 0);
}

TEST_F(RegKeyTest, ReadMultiStringTellsTheDebuggerItsFirstString)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kPath);
    StringTable table;
    table.SetOwnsItems(true);
    table.Add(NewStringCopy("first"));
    table.Add(NewStringCopy("second"));
    ASSERT_EQ(key.WriteMultiString("Associations", table), ERROR_SUCCESS);

    setenv("LUMVEX_DEBUG_OUTPUT", "1", 1);
    ::testing::internal::CaptureStderr();
    key.ReadMultiString("Associations", table);
    std::string shown = ::testing::internal::GetCapturedStderr();
    unsetenv("LUMVEX_DEBUG_OUTPUT");
    EXPECT_EQ(shown, "Current FA String: first\n");

    ::testing::internal::CaptureStderr();
    key.ReadMultiString("Associations", table);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "silent unless asked for";
}

TEST_F(RegKeyTest, SubKeysFollowTheParentsKeys)
{
    MachineHive machine;
    RegKey settings;
    settings.OpenFourRoots(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kPath);
    RegKey columns;
    columns.OpenSubKey(settings, "Columns");
    EXPECT_STREQ(columns.GetKeyPath(), "Columns");
    ASSERT_EQ(columns.WriteDword("Width", 10), ERROR_SUCCESS);
    EXPECT_EQ(columns.ReadDword("Width", 0), 10u) << "read back through the fallback read key";

    RegKey plain, sub;
    plain.Open(HKEY_CURRENT_USER, kPath);
    sub.OpenSubKey(plain, "Columns");
    ASSERT_EQ(sub.WriteDword("Height", 4), ERROR_SUCCESS);
    EXPECT_EQ(sub.ReadDword("Height", 0), 4u);
    EXPECT_EQ(sub.ReadDword("Width", 0), 0u) << "the machine's copy is not a fallback here";

    // An object may open its own sub-key.
    sub.OpenSubKey(sub, "Deeper");
    ASSERT_EQ(sub.WriteDword("Depth", 3), ERROR_SUCCESS);
    HKEY raw = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex\\70\\Columns\\Deeper", KEY_READ, &raw),
              ERROR_SUCCESS);
    RegCloseKey(raw);
}

TEST_F(RegKeyTest, ListValueNamesTakesTheFallbackOnlyWhenThePrimaryHasNone)
{
    MachineHive machine;
    Put(HKEY_LOCAL_MACHINE, D(1));
    Put(HKEY_CURRENT_USER, kMissing);
    RegKey key;
    key.OpenFourRoots(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kPath);
    StringTable names;
    names.SetOwnsItems(true);
    ASSERT_EQ(key.ListValueNames(names), ERROR_SUCCESS);
    ASSERT_EQ(names.GetCount(), 1);
    EXPECT_STREQ(names[0], "Value");

    RegKey user;
    user.Open(HKEY_CURRENT_USER, kPath);
    const std::string longName(300, 'L');
    user.WriteDword(longName.c_str(), 1);
    user.WriteDword("Other", 2);
    names.RemoveAll();
    names.SetOwnsItems(true);
    ASSERT_EQ(key.ListValueNames(names), ERROR_SUCCESS);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_EQ(names[0], longName);
    EXPECT_STREQ(names[1], "Other");
}

TEST_F(RegKeyTest, DeleteRegistryKeyTreeTakesEveryLevel)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, "Tree\\A\\B\\C");
    key.WriteDword("v", 1);
    key.Open(HKEY_CURRENT_USER, "Tree\\D");
    key.Close();
    EXPECT_EQ(DeleteRegistryKeyTree(HKEY_CURRENT_USER, "Tree"), ERROR_SUCCESS);
    HKEY raw = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Tree", KEY_READ, &raw), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DeleteRegistryKeyTree(HKEY_CURRENT_USER, "Tree"), ERROR_FILE_NOT_FOUND);
}

}  // namespace

} // namespace reg_key_test
