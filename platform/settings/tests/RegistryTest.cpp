#include "platform/settings/Registry.h"
#include "platform/settings/Store.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Points a hive at another file for the life of the object.
class MovedHive {
public:
    MovedHive(const char* variable, const std::string& path) : variable_(variable)
    {
        const char* old = std::getenv(variable);
        hadOld_ = old != nullptr;
        old_ = old ? old : "";
        if (path.empty())
            unsetenv(variable);
        else
            setenv(variable, path.c_str(), 1);
        RegCloseStores();
    }
    ~MovedHive()
    {
        if (hadOld_)
            setenv(variable_, old_.c_str(), 1);
        else
            unsetenv(variable_);
        RegCloseStores();
    }

private:
    const char* variable_;
    std::string old_;
    bool hadOld_;
};

// Runs body in a child process (which must open its own connections); true when it
// answered true.
bool InChild(const std::function<bool()>& body)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(body() ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, nullptr), ERROR_SUCCESS);
        ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, nullptr), ERROR_SUCCESS);
    }

    void TearDown() override
    {
        for (HKEY key : opened_)
            RegCloseKey(key);
    }

    HKEY Create(const char* path, HKEY root = HKEY_CURRENT_USER)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(root, path, KEY_ALL_ACCESS, &key), ERROR_SUCCESS) << path;
        opened_.push_back(key);
        return key;
    }

    HKEY Open(const char* path, REGSAM access = KEY_READ, HKEY root = HKEY_CURRENT_USER)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyEx(root, path, access, &key), ERROR_SUCCESS) << path;
        opened_.push_back(key);
        return key;
    }

    static LONG Set(HKEY key, const char* name, DWORD type, const Bytes& data)
    {
        return RegSetValueEx(key, name, type, data.data(), static_cast<DWORD>(data.size()));
    }

    static LONG SetDword(HKEY key, const char* name, DWORD value)
    {
        return RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }

    // The value's bytes, or nothing with the status in *rc.
    static Bytes Get(HKEY key, const char* name, DWORD* type = nullptr, LONG* rc = nullptr)
    {
        DWORD size = 0;
        LONG status = RegQueryValueEx(key, name, type, nullptr, &size);
        Bytes data(size);
        if (status == ERROR_SUCCESS)
            status = RegQueryValueEx(key, name, type, data.data(), &size);
        if (rc)
            *rc = status;
        if (status != ERROR_SUCCESS)
            return {};
        data.resize(size);
        return data;
    }

    static std::vector<std::string> SubKeys(HKEY key)
    {
        std::vector<std::string> names;
        char name[256];
        DWORD size = sizeof name;
        for (DWORD i = 0; RegEnumKeyEx(key, i, name, &size) == ERROR_SUCCESS; ++i, size = sizeof name)
            names.push_back(name);
        return names;
    }

    static std::vector<std::string> ValueNames(HKEY key)
    {
        std::vector<std::string> names;
        char name[256];
        DWORD size = sizeof name;
        for (DWORD i = 0; RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
             ++i, size = sizeof name)
            names.push_back(name);
        return names;
    }

    static ULONGLONG Stamp(HKEY key)
    {
        ULONGLONG stamp = 0;
        EXPECT_EQ(RegGetChangeStamp(key, &stamp), ERROR_SUCCESS);
        return stamp;
    }

    std::vector<HKEY> opened_;
};

Bytes Text(const char* text, std::size_t length)
{
    return Bytes(text, text + length);
}

Bytes DwordBytes(DWORD v)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&v);
    return Bytes(p, p + sizeof v);
}

TEST_F(Registry, TwoProcessesWritingUnderOneKeyLoseNothing)
{
    constexpr int kWrites = 1000;
    HKEY key = Create("Software\\Qor Systems\\Lumvex\\70");
    auto writeAll = [key](const char* prefix) {
        bool ok = true;
        for (int i = 0; i < kWrites; ++i) {
            std::string name = prefix + std::to_string(i);
            ok = SetDword(key, name.c_str(), static_cast<DWORD>(i)) == ERROR_SUCCESS && ok;
        }
        return ok;
    };
    const ULONGLONG before = Stamp(key);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        _exit(writeAll("child") ? 0 : 1);
    bool parentOk = writeAll("parent");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(parentOk);
    // Every change of either process had a stamp of its own.
    EXPECT_GE(Stamp(key) - before, 2u * kWrites);

    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, &values, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(values, 2u * kWrites);
    for (const char* prefix : {"child", "parent"}) {
        for (int i = 0; i < kWrites; i += 97) {
            std::string name = prefix + std::to_string(i);
            EXPECT_EQ(Get(key, name.c_str()), DwordBytes(static_cast<DWORD>(i))) << name;
        }
    }
}

TEST_F(Registry, NamesMatchWithoutCaseAndKeepTheFirstSpelling)
{
    HKEY first = Create("Software\\Qor Systems\\Lumvex\\70");
    DWORD disposition = 0;
    HKEY again = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\qor systems\\LUMVEX\\70", KEY_ALL_ACCESS, &again,
                             &disposition),
              ERROR_SUCCESS);
    opened_.push_back(again);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

    ASSERT_EQ(SetDword(first, "ShowGrid", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(again, "SHOWGRID", 2), ERROR_SUCCESS);
    EXPECT_EQ(Get(first, "showgrid"), Bytes({2, 0, 0, 0}));
    EXPECT_EQ(ValueNames(first), std::vector<std::string>({"ShowGrid"}));
    EXPECT_EQ(SubKeys(Open("software")), std::vector<std::string>({"Qor Systems"}));

    // Only ASCII letters fold.
    ASSERT_EQ(SetDword(first, "\xC3\x84", 1), ERROR_SUCCESS);  // A with diaeresis
    LONG rc = 0;
    Get(first, "\xC3\xA4", nullptr, &rc);                        // a with diaeresis
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, EveryValueTypeRoundTripsByteExact)
{
    Bytes large(3 * 1024 * 1024 + 7);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<BYTE>(i * 131 + (i >> 9));
    const struct {
        const char* name;
        DWORD type;
        Bytes data;
    } cases[] = {
        {"none", REG_NONE, {}},
        {"empty binary", REG_BINARY, {}},
        {"empty string", REG_SZ, {}},
        {"string", REG_SZ, Text("C:\\Pictures\0", 12)},
        {"unterminated", REG_SZ, Text("abc", 3)},
        {"expand", REG_EXPAND_SZ, Text("%HOME%\\x\0", 10)},
        {"zeros inside", REG_BINARY, {0, 1, 0, 0, 2, 0}},
        {"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"multi", REG_MULTI_SZ, Text("one\0two\0\0", 9)},
        {"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"large", REG_BINARY, large},
        {"", REG_SZ, Text("default\0", 8)},
        {"odd type", 0x12345678, {9}},
    };
    HKEY key = Create("Types");
    for (const auto& c : cases)
        ASSERT_EQ(Set(key, c.name, c.type, c.data), ERROR_SUCCESS) << c.name;
    // From a fresh connection, so that the bytes come from the file.
    RegCloseStores();
    for (const auto& c : cases) {
        DWORD type = 0xFFFF;
        LONG rc = 0;
        Bytes data = Get(key, c.name, &type, &rc);
        EXPECT_EQ(rc, ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_TRUE(data == c.data) << c.name;
    }
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u) << "a null name is the default value";
}

TEST_F(Registry, QueryFollowsTheSizeRules)
{
    HKEY key = Create("Sizes");
    ASSERT_EQ(Set(key, "v", REG_BINARY, {1, 2, 3, 4, 5}), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "v", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));

    BYTE buffer[8] = {};
    size = 4;
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    size = 5;
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(buffer[4], 5);
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);

    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(key, "missing", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, nullptr), ERROR_SUCCESS) << "a plain existence test";
    EXPECT_EQ(RegQueryValueEx(nullptr, "v", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, SubKeyPathsAcceptWindowsForms)
{
    HKEY key = Create("A\\B");
    ASSERT_EQ(SetDword(key, "x", 7), ERROR_SUCCESS);
    const std::string tooLong(256, 'n');
    const struct {
        const char* path;
        LONG expected;
    } cases[] = {
        {"A\\B", ERROR_SUCCESS},
        {"A\\B\\", ERROR_SUCCESS},
        {"A\\\\B", ERROR_SUCCESS},
        {"a\\b", ERROR_SUCCESS},
        {"\\A\\B", ERROR_BAD_PATHNAME},
        {"A\\C", ERROR_FILE_NOT_FOUND},
        {tooLong.c_str(), ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        HKEY opened = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, c.path, KEY_READ, &opened), c.expected) << c.path;
        if (opened) {
            EXPECT_EQ(Get(opened, "x"), Bytes({7, 0, 0, 0})) << c.path;
            RegCloseKey(opened);
        }
    }
    HKEY same = Open("", KEY_READ, key);
    EXPECT_EQ(Get(same, "x"), Bytes({7, 0, 0, 0})) << "an empty sub-key is the parent itself";
    EXPECT_EQ(SubKeys(Open("A")), std::vector<std::string>({"B"})) << "no empty key was made";
}

TEST_F(Registry, EnumerationIsOrderedAndEndsWithNoMoreItems)
{
    HKEY key = Create("Enum");
    for (const char* sub : {"beta", "Alpha", "gamma"})
        Create(sub, key);
    for (const char* name : {"zeta", "Eta", "theta"})
        ASSERT_EQ(SetDword(key, name, 1), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "Eta", REG_BINARY, Bytes(300, 1)), ERROR_SUCCESS);

    EXPECT_EQ(SubKeys(key), std::vector<std::string>({"Alpha", "beta", "gamma"}));
    EXPECT_EQ(ValueNames(key), std::vector<std::string>({"Eta", "theta", "zeta"}));

    char name[16];
    DWORD size = 5;
    EXPECT_EQ(RegEnumKeyEx(key, 0, name, &size), ERROR_MORE_DATA) << "'Alpha' needs 6 bytes";
    size = 6;
    EXPECT_EQ(RegEnumKeyEx(key, 0, name, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    size = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(key, 3, name, &size), ERROR_NO_MORE_ITEMS);

    BYTE data[4];
    DWORD type = 0, dataSize = sizeof data;
    size = sizeof name;
    EXPECT_EQ(RegEnumValue(key, 0, name, &size, &type, data, &dataSize), ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 300u);
    EXPECT_STREQ(name, "Eta");
    size = sizeof name;
    EXPECT_EQ(RegEnumValue(key, 3, name, &size, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxValue = 0;
    ASSERT_EQ(RegQueryInfoKey(key, &subKeys, &maxSubKey, &values, &maxName, &maxValue), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxSubKey, 5u);
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxName, 5u);
    EXPECT_EQ(maxValue, 300u);
}

TEST_F(Registry, DeleteKeyRefusesSubKeysAndDeleteTreeTakesAll)
{
    HKEY top = Create("Top");
    ASSERT_EQ(SetDword(Create("Top\\Mid\\Low"), "v", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(top, "keep", 1), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Top\\Mid"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Top\\Mid\\Low"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Top\\Mid\\Low"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_INVALID_PARAMETER);

    Create("Top\\Mid\\Low\\Deeper");
    EXPECT_EQ(RegDeleteTree(top, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(SubKeys(top).empty());
    EXPECT_TRUE(ValueNames(top).empty()) << "a null sub-key empties the key";

    Create("Top\\Mid\\Low");
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "top"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Top", KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Top"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ReplacingAKeysValuesIsOneChange)
{
    HKEY top = Create("Top");
    ASSERT_EQ(SetDword(top, "old", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(Create("Top\\Below"), "deep", 2), ERROR_SUCCESS);
    const ULONGLONG before = Stamp(top);
    const BYTE soft[] = {'s', 0};
    const BYTE hard[] = {'h', 'h', 0};
    const RegValueEntry entries[] = {{"Soft", REG_BINARY, soft, sizeof soft}, {"Hard", REG_BINARY, hard, sizeof hard}};
    ASSERT_EQ(RegReplaceKeyValues(HKEY_CURRENT_USER, "Top", entries, 2), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(top), (std::vector<std::string>{"Hard", "Soft"}));
    EXPECT_TRUE(SubKeys(top).empty());
    EXPECT_EQ(Get(top, "soft"), Bytes(soft, soft + sizeof soft));
    EXPECT_GT(Stamp(top), before);

    // A missing key is made; an empty set leaves it existing and empty.
    ASSERT_EQ(RegReplaceKeyValues(HKEY_CURRENT_USER, "New\\Key", nullptr, 0), ERROR_SUCCESS);
    EXPECT_TRUE(ValueNames(Open("New\\Key")).empty());

    // A store that refuses one insert (a trigger put in beside the program) keeps the old set
    // whole and makes no key.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(std::getenv("LUMVEX_USER_SETTINGS"), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse BEFORE INSERT ON vals WHEN NEW.name = 'Hard' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const BYTE other[] = {'o', 0};
    const RegValueEntry refused[] = {{"Other", REG_BINARY, other, sizeof other}, {"Hard", REG_BINARY, hard, 3}};
    EXPECT_NE(RegReplaceKeyValues(HKEY_CURRENT_USER, "Top", refused, 2), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(top), (std::vector<std::string>{"Hard", "Soft"}));
    EXPECT_NE(RegReplaceKeyValues(HKEY_CURRENT_USER, "Fresh", refused, 2), ERROR_SUCCESS);
    HKEY fresh = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Fresh", KEY_READ, &fresh), ERROR_FILE_NOT_FOUND);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(std::getenv("LUMVEX_USER_SETTINGS"), &db), SQLITE_OK);
        sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

TEST_F(Registry, HandleOfADeletedKeyAnswersKeyDeleted)
{
    HKEY key = Create("Doomed\\Child");
    ASSERT_EQ(SetDword(key, "v", 1), ERROR_SUCCESS);
    // Deleted by another process.
    ASSERT_TRUE(InChild([] { return RegDeleteTree(HKEY_CURRENT_USER, "Doomed") == ERROR_SUCCESS; }));
    // A new key of the same path is another key.
    Create("Doomed\\Child");

    DWORD size = 0;
    char name[16];
    DWORD nameSize = sizeof name;
    HKEY sub = nullptr;
    ULONGLONG stamp = 0;
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(SetDword(key, "v", 2), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteValue(key, "v"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyEx(key, 0, name, &nameSize), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumValue(key, 0, name, &nameSize, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyEx(key, "Sub", KEY_ALL_ACCESS, &sub), ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyEx(key, nullptr, KEY_READ, &sub), ERROR_KEY_DELETED);
    EXPECT_EQ(RegGetChangeStamp(key, &stamp), ERROR_KEY_DELETED);
}

TEST_F(Registry, HandlesRefuseWhatTheirAccessDoesNotAllow)
{
    HKEY writable = Create("Access");
    ASSERT_EQ(SetDword(writable, "v", 1), ERROR_SUCCESS);
    Create("Access\\Existing");
    HKEY readOnly = Open("Access", KEY_READ);
    EXPECT_EQ(SetDword(readOnly, "v", 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(readOnly, "v"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Get(readOnly, "v"), Bytes({1, 0, 0, 0}));

    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyEx(readOnly, "New", KEY_ALL_ACCESS, &sub), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyEx(readOnly, "Existing", KEY_ALL_ACCESS, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);

    HKEY setOnly = Open("Access", KEY_SET_VALUE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(setOnly, "v", nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(setOnly, "v", 3), ERROR_SUCCESS);
}

TEST_F(Registry, HiveThatCannotBeCreatedRefusesWritesAndFindsNothing)
{
    testsupport::TempDir dir;
    std::ofstream(dir.file("file")) << "not a folder";
    MovedHive moved("LUMVEX_MACHINE_SETTINGS", dir.file("file/lumvex/settings.db"));

    HKEY key = nullptr;
    DWORD size = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software", KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software", KEY_READ, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, "v", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "Software"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegQueryValueEx(HKEY_LOCAL_MACHINE, "v", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    // The user hive is untouched.
    EXPECT_EQ(SetDword(Create("Still"), "v", 1), ERROR_SUCCESS);
}

// A machine the suite was never installed on by its administrator keeps the machine's values
// in the user's stand-in, as privately as the user's own settings. Only the install step makes
// the system's file: one made by a program run as root held that program's values alone and
// kept every user's from the stand-in.
TEST_F(Registry, WithoutTheSystemsMachineHiveTheUsersStandInServes)
{
    testsupport::TempDir dir;
    std::ofstream(dir.file("existing.db")) << "";
    std::ofstream(dir.file("file")) << "not a folder";
    const std::string standIn = dir.file("stand-in.db");
    const std::string makeable = dir.file("var/lib/lumvex/settings.db");
    const struct {
        const char* label;
        std::string system;
        bool installStep;
        std::string expected;
    } cases[] = {
        {"the system's file exists", dir.file("existing.db"), false, dir.file("existing.db")},
        {"a program may not make it", makeable, false, standIn},
        {"the install step makes it", makeable, true, makeable},
        {"it cannot be made", dir.file("file/lumvex/settings.db"), true, standIn},
    };
    for (const auto& c : cases) {
        RegAllowMachineHiveCreation(c.installStep);
        EXPECT_EQ(settings::ChooseMachineHive(c.system, standIn), c.expected) << c.label;
    }
    RegAllowMachineHiveCreation(false);
    EXPECT_FALSE(std::filesystem::exists(makeable)) << "choosing makes nothing";

    const std::string path = settings::MachineHiveStandIn();
    ASSERT_EQ(path.rfind(std::getenv("XDG_CONFIG_HOME"), 0), 0u) << path;
    MovedHive moved("LUMVEX_MACHINE_SETTINGS", path);
    ASSERT_EQ(SetDword(Create("Software\\Qor Systems", HKEY_LOCAL_MACHINE), "Installed", 1), ERROR_SUCCESS);
    struct stat file = {};
    struct stat folder = {};
    ASSERT_EQ(stat(path.c_str(), &file), 0);
    ASSERT_EQ(stat(path.substr(0, path.rfind('/')).c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

// A machine hive another user made (root's run left it holding a plug-in cache) and that this
// user cannot write: its values are read as it has them and stay so; the keys and values it
// lacks are the user's stand-in's, which takes them as they are written.
TEST_F(Registry, AMachineHiveThisUserCannotWriteHasTheStandInBehindIt)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("machine.db");
    {
        MovedHive moved("LUMVEX_MACHINE_SETTINGS", path);
        ASSERT_EQ(SetDword(Create("Software\\Qor Systems", HKEY_LOCAL_MACHINE), "CompanyID", 42), ERROR_SUCCESS);
        Create("Software\\Qor Systems\\PlugIns\\InfoCache", HKEY_LOCAL_MACHINE);
    }
    // The file's mode says no one writes it; that holds for root too.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    MovedHive moved("LUMVEX_MACHINE_SETTINGS", path);

    HKEY company = Create("SOFTWARE\\Qor Systems", HKEY_LOCAL_MACHINE);
    EXPECT_EQ(Get(company, "companyid"), DwordBytes(42));
    EXPECT_EQ(SetDword(company, "CompanyID", 7), ERROR_ACCESS_DENIED) << "the file's value stays";
    EXPECT_EQ(RegDeleteValue(company, "CompanyID"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(company, "Installed", 1), ERROR_SUCCESS);
    HKEY tessaline = Create("Software\\Qor Systems\\Tessaline\\31", HKEY_LOCAL_MACHINE);
    ASSERT_EQ(Set(tessaline, "PageDir", REG_SZ, Text("/pages/", 8)), ERROR_SUCCESS);

    // Read again from handles opened afresh, by a process that opens the files anew.
    RegCloseStores();
    HKEY read = Open("Software\\Qor Systems", KEY_READ, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(Get(read, "CompanyID"), DwordBytes(42));
    EXPECT_EQ(Get(read, "Installed"), DwordBytes(1));
    EXPECT_EQ(Get(Open("Software\\Qor Systems\\Tessaline\\31", KEY_READ, HKEY_LOCAL_MACHINE), "PageDir"),
              Text("/pages/", 8));
    EXPECT_EQ(SubKeys(read), (std::vector<std::string>{"PlugIns", "Tessaline"}));
    EXPECT_EQ(ValueNames(read), (std::vector<std::string>{"CompanyID", "Installed"}));
    DWORD subKeys = 0, values = 0, longest = 0;
    EXPECT_EQ(RegQueryInfoKey(read, &subKeys, nullptr, &values, nullptr, &longest), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 2u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(longest, 4u);

    const ULONGLONG before = Stamp(read);
    EXPECT_EQ(SetDword(company, "Installed", 2), ERROR_SUCCESS);
    EXPECT_GT(Stamp(read), before) << "a watcher sees the stand-in's changes";
    EXPECT_EQ(RegDeleteValue(company, "Installed"), ERROR_SUCCESS);
    EXPECT_EQ(Get(read, "Installed"), Bytes{});
    EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "Software"), ERROR_ACCESS_DENIED) << "the file's keys stay";
    EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "Software\\Qor Systems\\Tessaline"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Qor Systems\\Tessaline", KEY_READ, &gone),
              ERROR_FILE_NOT_FOUND);

    struct stat file = {};
    ASSERT_EQ(stat(path.c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0444u);
    ASSERT_EQ(stat(settings::MachineHiveStandIn().c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
}

TEST_F(Registry, ChangeStampsMoveForChangesBelowAKeyOnly)
{
    HKEY top = Create("Stamps");
    HKEY left = Create("Stamps\\Left");
    HKEY right = Create("Stamps\\Right");
    HKEY watcher = Open("Stamps\\Left", KEY_NOTIFY);
    const std::function<LONG()> changes[] = {
        [&] { return SetDword(left, "v", 1); },
        [&] { return SetDword(left, "v", 1); },  // the same bytes again still count
        [&] { return RegDeleteValue(left, "v"); },
        [&] { return RegCreateKeyEx(left, "Deep\\Deeper", KEY_READ, &opened_.emplace_back()); },
        [&] { return RegDeleteKey(left, "Deep\\Deeper"); },
        [&] { return RegDeleteTree(left, nullptr); },
        [&] { return InChild([&] { return SetDword(left, "child", 1) == ERROR_SUCCESS; }) ? 0 : 1; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        ULONGLONG t = Stamp(top), l = Stamp(watcher), r = Stamp(right);
        ASSERT_EQ(changes[i](), ERROR_SUCCESS) << "change " << i;
        EXPECT_GT(Stamp(top), t) << "change " << i;
        EXPECT_GT(Stamp(left), l) << "change " << i;
        EXPECT_EQ(Stamp(right), r) << "change " << i;
    }
    ULONGLONG l = Stamp(left);
    ASSERT_EQ(SetDword(right, "v", 1), ERROR_SUCCESS);
    EXPECT_EQ(Stamp(left), l) << "a sibling's change";
    HKEY readOnly = Open("Stamps", KEY_QUERY_VALUE);
    ULONGLONG stamp;
    EXPECT_EQ(RegGetChangeStamp(readOnly, &stamp), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, ChangeStampsContinueFromAnOlderStoresCount)
{
    HKEY key = Create("Software\\Older");
    ASSERT_EQ(SetDword(key, "v", 1), ERROR_SUCCESS);
    // A store written before the root's stamp was the newest one counted its changes apart.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(std::getenv("LUMVEX_USER_SETTINGS"), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE counter SET value = 5000 WHERE id = 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(SetDword(key, "v", 2), ERROR_SUCCESS);
    EXPECT_GT(Stamp(key), 5000u);
    const ULONGLONG stamp = Stamp(key);
    ASSERT_EQ(SetDword(key, "v", 3), ERROR_SUCCESS);
    EXPECT_GT(Stamp(key), stamp);
}

TEST_F(Registry, OneHandleServesSeveralThreads)
{
    HKEY key = Create("Threads");
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::string name = "t" + std::to_string(t);
            for (DWORD i = 0; i < 200; ++i) {
                DWORD back = 0, size = sizeof back;
                if (SetDword(key, name.c_str(), i) != ERROR_SUCCESS ||
                    RegQueryValueEx(key, name.c_str(), nullptr, reinterpret_cast<BYTE*>(&back), &size) != 0 ||
                    back != i)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

TEST_F(Registry, UserHiveFilesArePrivate)
{
    testsupport::TempDir dir;
    const std::string config = dir.file("config");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string oldConfig = old ? old : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    {
        MovedHive moved("LUMVEX_USER_SETTINGS", "");
        ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "v", 1), ERROR_SUCCESS);
        struct stat folder, file;
        ASSERT_EQ(stat((config + "/lumvex").c_str(), &folder), 0);
        ASSERT_EQ(stat((config + "/lumvex/settings.db").c_str(), &file), 0);
        EXPECT_EQ(folder.st_mode & 07777, 0700u);
        EXPECT_EQ(file.st_mode & 07777, 0600u);
        // The journal that the open connection keeps beside it too.
        ASSERT_EQ(stat((config + "/lumvex/settings.db-wal").c_str(), &file), 0);
        EXPECT_EQ(file.st_mode & 07777, 0600u);
        EXPECT_EQ(stat(config.c_str(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 07777, 0700u) << "a missing configuration folder is made private too";
    }
    setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
}

// A user hive made before its files were private is tightened when it is opened; one that no
// one may write stays read-only.
TEST_F(Registry, AnExistingUserHiveIsMadePrivateOnOpen)
{
    const struct {
        mode_t before;
        mode_t after;
        bool writable;
    } cases[] = {{0644, 0600, true}, {0666, 0600, true}, {0444, 0400, false}, {0600, 0600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        testsupport::TempDir dir;
        const std::string path = dir.file("user.db");
        {
            MovedHive moved("LUMVEX_USER_SETTINGS", path);
            ASSERT_EQ(SetDword(Create("Software\\Qor Systems"), "v", 1), ERROR_SUCCESS);
        }
        ASSERT_EQ(chmod(path.c_str(), c.before), 0);
        MovedHive moved("LUMVEX_USER_SETTINGS", path);
        HKEY read = Open("Software\\Qor Systems", KEY_READ);
        EXPECT_EQ(Get(read, "v"), Bytes({1, 0, 0, 0}));
        struct stat file;
        ASSERT_EQ(stat(path.c_str(), &file), 0);
        EXPECT_EQ(file.st_mode & 07777, c.after);
        EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "w", 2) == ERROR_SUCCESS, c.writable);
    }
}

}  // namespace
