// The catalogue's error log, the engine's error hook and the settings it marks.

#include "catalogue/operations/DBErrorLog.h"

#include "core/DBStatus.h"
#include "core/RegKey.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether text holds "YYYY-MM-DD hh:mm:ss.mmm" at pos.
bool IsTimeAt(const std::string& text, std::size_t pos)
{
    static const std::string shape = "dddd-dd-dd dd:dd:dd.ddd";
    if (text.size() < pos + shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = text[pos + i];
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i])
            return false;
    }
    return true;
}

// The entries of a log: each ends with an empty line before the next entry's time.
std::vector<std::string> Entries(const std::string& log)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (std::size_t end = log.find("\n\n"); end != std::string::npos; end = log.find("\n\n", end + 1)) {
        const std::size_t next = end + 2;
        if (next != log.size() && !IsTimeAt(log, next))
            continue;
        entries.push_back(log.substr(start, next - start));
        start = next;
    }
    EXPECT_EQ(start, log.size()) << "text after the last entry";
    return entries;
}

struct Parsed {
    std::time_t when = 0;
    std::string type, severity, description;
};

// "<time>; Error Type: <type>; Error Severity: <severity>\n\tDescription: <description>\n\n"
Parsed Parse(const std::string& entry)
{
    Parsed p;
    const std::size_t typeAt = 23 + std::strlen("; Error Type: ");
    const std::size_t typeEnd = entry.find("; Error Severity: ", typeAt);
    const std::size_t severityEnd = entry.find("\n\tDescription: ");
    const bool shaped = IsTimeAt(entry, 0) && entry.compare(23, typeAt - 23, "; Error Type: ") == 0 &&
                        typeEnd != std::string::npos && severityEnd != std::string::npos && severityEnd > typeEnd &&
                        entry.size() >= 2 && entry.compare(entry.size() - 2, 2, "\n\n") == 0;
    EXPECT_TRUE(shaped) << entry;
    if (!shaped)
        return p;
    std::tm tm{};
    int ms = 0;
    std::sscanf(entry.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                &tm.tm_min, &tm.tm_sec, &ms);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    p.when = timegm(&tm);
    p.type = entry.substr(typeAt, typeEnd - typeAt);
    const std::size_t severityAt = typeEnd + std::strlen("; Error Severity: ");
    p.severity = entry.substr(severityAt, severityEnd - severityAt);
    const std::size_t descriptionAt = severityEnd + std::strlen("\n\tDescription: ");
    p.description = entry.substr(descriptionAt, entry.size() - 2 - descriptionAt);
    return p;
}

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove(LogPath());
        std::filesystem::remove(files::TempFolder() + "/" + kDBErrorLogName);
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kDBServerKey);
        key.DeleteValue(kRebuildIndexesValue);
    }

    static std::string LogPath() { return DBErrorLogFolder(false) + "/" + kDBErrorLogName; }
    static DWORD RebuildIndexes() { return ReadDBServerDword(kRebuildIndexesValue, 0); }
};

TEST_F(ErrorLogTest, EntriesHaveTheirTimeTypeAndSeverity)
{
    struct Case {
        int code, severity;
        const char* type;
        const char* severityText;
    } cases[] = {{DB_STATUS_ENGINE_ERROR, DB_SEVERITY_ERROR, "Codebase", "Error"},
                 {DB_STATUS_FILE_MISSING, DB_SEVERITY_WARNING, "1055", "Warning"},
                 {DB_STATUS_FILE_ERROR, DB_SEVERITY_INFORMATION, "1014", "Information"},
                 {DB_STATUS_FILE_ERROR, 7, "1014", "7"}};
    // The time is UTC whatever the local zone.
    setenv("TZ", "Asia/Taipei", 1);
    tzset();
    const std::time_t before = std::time(nullptr);
    for (const Case& c : cases)
        ASSERT_TRUE(LogDatabaseError(nullptr, c.code, c.severity, "Thumbnail Table Thumb1 is missing"));
    const std::time_t after = std::time(nullptr);
    unsetenv("TZ");
    tzset();
    std::vector<std::string> entries = Entries(ReadFile(LogPath()));
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Parsed p = Parse(entries[i]);
        EXPECT_EQ(p.type, cases[i].type);
        EXPECT_EQ(p.severity, cases[i].severityText);
        EXPECT_EQ(p.description, "Thumbnail Table Thumb1 is missing");
        EXPECT_GE(p.when, before - 1);
        EXPECT_LE(p.when, after);
    }
}

TEST_F(ErrorLogTest, ADescriptionIsWrittenAsItStands)
{
    const std::string description = "100% of %s and %d%n\nsecond line";
    ASSERT_TRUE(LogDatabaseError(nullptr, DB_STATUS_FILE_ERROR, DB_SEVERITY_ERROR, description.c_str()));
    ASSERT_TRUE(LogDatabaseError(nullptr, DB_STATUS_FILE_ERROR, DB_SEVERITY_ERROR, nullptr));
    std::vector<std::string> entries = Entries(ReadFile(LogPath()));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(Parse(entries[0]).description, description);
    EXPECT_EQ(Parse(entries[1]).description, "");
}

TEST_F(ErrorLogTest, AMissingFolderWritesNothingAndLaterEntriesStillGo)
{
    testsupport::TempDir dir("lumvex-errorlog");
    const std::string gone = dir.path() + "/gone";
    EXPECT_FALSE(AppendDatabaseError(gone, DB_STATUS_FILE_ERROR, DB_SEVERITY_ERROR, "lost"));
    EXPECT_FALSE(std::filesystem::exists(gone));
    // A log that cannot be opened writes nothing either.
    std::filesystem::create_directory(dir.path() + "/" + kDBErrorLogName);
    EXPECT_FALSE(AppendDatabaseError(dir.path(), DB_STATUS_FILE_ERROR, DB_SEVERITY_ERROR, "lost"));
    EXPECT_TRUE(LogDatabaseError(nullptr, DB_STATUS_FILE_ERROR, DB_SEVERITY_ERROR, "kept"));
    EXPECT_EQ(Entries(ReadFile(LogPath())).size(), 1u);
}

TEST_F(ErrorLogTest, EngineErrorsAreLoggedAndMarkTheIndexesButNotANonDataFile)
{
    CodeBaseErrorHook(nullptr, e4data, 0, "/cat/Asset.dbf", nullptr, nullptr);
    EXPECT_EQ(RebuildIndexes(), 0u);
    CodeBaseErrorHook(nullptr, e4index, 3, "/cat/Asset.cdx", "second", "third");
    EXPECT_EQ(RebuildIndexes(), 1u);
    std::vector<std::string> entries = Entries(ReadFile(LogPath()));
    ASSERT_EQ(entries.size(), 2u);
    Parsed first = Parse(entries[0]);
    EXPECT_EQ(first.type, "Codebase");
    EXPECT_EQ(first.severity, "Error");
    EXPECT_EQ(first.description, "Codebase Error=-200 (0), file=/cat/Asset.dbf, desc=\n");
    EXPECT_EQ(Parse(entries[1]).description,
              "Codebase Error=-310 (3), file=/cat/Asset.cdx, desc=\n\t\tdesc2 = second\n\t\tdesc3 = third");
}

TEST_F(ErrorLogTest, TheEngineReportsThroughTheHook)
{
    testsupport::TempDir dir("lumvex-errorlog");
    const std::string path = dir.path() + "/NotATable.dbf";
    std::ofstream(path) << "not a table at all, just some text that is long enough to be read as a header";
    CODE4 engine;
    code4init(&engine);
    engine.errorHook = CodeBaseErrorHook;
    DATA4* data = d4open(&engine, path.c_str());
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(error4code(&engine), e4data);
    EXPECT_EQ(RebuildIndexes(), 0u);
    error4set(&engine, 0);
    EXPECT_EQ(d4open(&engine, (dir.path() + "/Missing.dbf").c_str()), nullptr);
    EXPECT_EQ(RebuildIndexes(), 1u);
    code4initUndo(&engine);
    std::vector<std::string> entries = Entries(ReadFile(LogPath()));
    ASSERT_EQ(entries.size(), 2u);
    Parsed first = Parse(entries[0]);
    EXPECT_NE(first.description.find("Codebase Error=-200 (0), file=" + path + ", desc="), std::string::npos)
        << first.description;
    EXPECT_GT(first.description.size(), ("Codebase Error=-200 (0), file=" + path + ", desc=\n").size())
        << "the engine's text for the error";
}

// The temporary folder is shared by every user: a log under a fixed name there could be made
// first, or pointed elsewhere, by anyone. Entries go to the user's own data folder, made when
// it is missing.
TEST_F(ErrorLogTest, TheLogIsKeptInTheUsersDataFolderAndNeverInTheTemporaryFolder)
{
    const std::string appData = shell::GetSpecialFolder(shell::SpecialFolder::AppData);
    ASSERT_FALSE(appData.empty());
    EXPECT_EQ(DBErrorLogFolder(false), appData + "/Qor Systems");
    std::filesystem::remove_all(DBErrorLogFolder(false));

    testsupport::TempDir dir("lumvex-errorlog");
    CODE4 engine;
    code4init(&engine);
    engine.errorHook = CodeBaseErrorHook;
    EXPECT_EQ(d4open(&engine, (dir.path() + "/Missing.dbf").c_str()), nullptr);
    code4initUndo(&engine);
    EXPECT_TRUE(LogDatabaseError(nullptr, DB_STATUS_FILE_MISSING, DB_SEVERITY_WARNING, "Thumbnail Table Thumb1"));

    EXPECT_FALSE(std::filesystem::exists(files::TempFolder() + "/" + kDBErrorLogName));
    ASSERT_EQ(LogPath(), appData + "/Qor Systems/" + kDBErrorLogName);
    std::vector<std::string> entries = Entries(ReadFile(LogPath()));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(Parse(entries[0]).type, "Codebase");
    EXPECT_EQ(Parse(entries[1]).type, "1055");
}

TEST_F(ErrorLogTest, EntriesOfManyThreadsNeverInterleave)
{
    constexpr int kThreads = 8, kEach = 40;
    // Longer than a stream buffer, so that an entry cut into several writes would show.
    const std::string padding(6000, '.');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &padding] {
            for (int i = 0; i < kEach; ++i) {
                const std::string text = "thread " + std::to_string(t) + " entry " + std::to_string(i) + padding;
                LogDatabaseError(nullptr, DB_STATUS_FILE_ERROR, DB_SEVERITY_ERROR, text.c_str());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<std::string> entries = Entries(ReadFile(LogPath()));
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (const std::string& entry : entries) {
        const std::string description = Parse(entry).description;
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(description.c_str(), "thread %d entry %d", &t, &i), 2) << description.substr(0, 40);
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(i, next[t]++);
        EXPECT_EQ(description.size(), description.find('.') + padding.size());
    }
}

TEST(DBServerSettings, ReadTheDefaultUntilWritten)
{
    EXPECT_EQ(ReadDBServerDword(kCacheSizeValue, 77), 77u);
    EXPECT_EQ(WriteDBServerDword(kCacheSizeValue, 4096), 0);
    EXPECT_EQ(ReadDBServerDword(kCacheSizeValue, 77), 4096u);
}

} // namespace
