// Backup sets laid out and read back: where each source file goes in a folder or disc set, the
// index file written and parsed key by key, the set folder's "(n)" rule, labels and disc names,
// and the numbering of a set's units.

#include "maintenance/backup/BackupWizard.h"
#include "platform/locale/Locale.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

namespace {

using namespace backup;

CDBBackupItemRec Item(std::int64_t id, const std::string& source)
{
    CDBBackupItemRec item;
    item.id = id;
    item.source = source;
    return item;
}

const SpecialFolders kFolders{"/home/u/Documents/Pictures", "/home/u/Videos", "", "/home/u/Documents",
                              "/home/u/Desktop"};

// The destination of one file placed alone in a set.
std::string Placed(bool disc, const std::string& setFolder, const std::string& rootFolder,
                   const std::string& source, std::int64_t id = 42)
{
    std::vector<CDBBackupItemRec> items{Item(id, source)};
    const bool ok = disc ? MapDiscPaths(items, setFolder, rootFolder, kFolders)
                         : MapFolderPaths(items, setFolder, rootFolder, kFolders);
    return ok ? items[0].destination : "refused";
}

TEST(BackupPaths, FolderSetsKeepTheSourceFolderBelowTheSetFolder)
{
    const std::string set = "/backup/LumvexBK_2004-05-06";
    const std::string deep(220, 'd');
    const std::string longName(60, 'n');
    struct Case {
        const char* what;
        std::string root;
        std::string source;
        std::string expected;
    };
    const Case cases[] = {
        {"below the root folder, keeping its name", "/photos/2004", "/photos/2004/rome/a.jpg",
         set + "/2004/rome/a.jpg"},
        {"only the leading parent is cut", "/photos/2004", "/photos/2004/photos/x.jpg",
         set + "/2004/photos/x.jpg"},
        {"outside the root folder", "/photos/2004", "/other/b.jpg", set + "/other/b.jpg"},
        {"a root folder that is the file system's root counts as none", "/", "/photos/c.jpg",
         set + "/photos/c.jpg"},
        {"no root: leading slash dropped", "", "/a.jpg", set + "/a.jpg"},
        {"a network mount", "", "//server/share/x.jpg", set + "/server/share/x.jpg"},
        {"pictures before documents", "", "/home/u/Documents/Pictures/Trips/a.jpg", set + "/Pictures/Trips/a.jpg"},
        {"documents", "", "/home/u/Documents/letters/l.png", set + "/Documents/letters/l.png"},
        {"a folder beyond 234 - |D| goes to the set root as its id", "", "/" + deep + "/p.tiff",
         set + "/42.tiff"},
        {"an extension of six characters is dropped", "", "/" + deep + "/p.jpeg2", set + "/42"},
        {"a path over 259 keeps its folder and takes the id", "", "/" + std::string(200, 'f') + "/" + longName + ".jpg",
         set + "/" + std::string(200, 'f') + "/42.jpg"},
        {"a short name without a dot keeps it", "", "/" + deep + "/abcd", set + "/42abcd"},
        {"a longer one loses it", "", "/" + deep + "/abcde", set + "/42"},
        {"';' stays in a folder set", "", "/p/x;y.jpg", set + "/p/x;y.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string placed = Placed(false, set, c.root, c.source);
        EXPECT_EQ(placed, c.expected);
        EXPECT_EQ(JoinLocation(placed, set), c.expected.substr(set.size()));
    }
    EXPECT_EQ(JoinLocation(set + "/2004/a.jpg", set), "/2004/a.jpg") << "a catalogue place begins with '/'";
}

TEST(BackupPaths, DiscSetsKeepToTheDiscsLimits)
{
    const std::string set = "/LumvexBK_2004-05-06";
    const std::string component64(64, 'c');
    struct Case {
        const char* what;
        std::string source;
        std::string expected;
    };
    const Case cases[] = {
        {"a short folder", "/p/2004/a.jpg", set + "/p/2004/a.jpg"},
        {"a component of 64 characters", "/p/" + component64 + "/a.jpg", set + "/42.jpg"},
        {"a name of 64 characters", "/p/" + std::string(60, 'n') + ".jpg", set + "/p/42.jpg"},
        {"';' becomes '_'", "/p/x;y.jpg", set + "/p/x_y.jpg"},
        // (240 - 2) / 2 = 119; 119 - 21 - 26 = 72 characters of folder at most.
        {"a folder past (240 - n) / 2 - |F| - 26", "/" + std::string(36, 'a') + "/" + std::string(36, 'b') + "/z.jpg",
         set + "/42.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string placed = Placed(true, set, "", c.source);
        EXPECT_EQ(placed, c.expected);
        EXPECT_EQ(JoinLocation(placed, set), c.expected.substr(set.size()));
    }
}

TEST(BackupPaths, ASetFolderTooDeepRefusesTheRun)
{
    EXPECT_EQ(Placed(false, "/" + std::string(233, 's'), "", "/a.jpg"), "refused");
    EXPECT_NE(Placed(false, "/" + std::string(232, 's'), "", "/a.jpg"), "refused");
    EXPECT_EQ(Placed(true, "/" + std::string(93, 's'), "", "/a.jpg"), "refused");
}

TEST(BackupPaths, ItemsAreSortedFolderByFolderAndThoseWithoutFilesLast)
{
    std::vector<CDBBackupItemRec> items{Item(1, ""),           Item(2, "/b/z.jpg"), Item(3, "/A/b/c.jpg"),
                                        Item(4, "/a/y.jpg"), Item(5, "/a/X.jpg"), Item(6, "/root.jpg"),
                                        Item(7, "bare.jpg")};
    std::sort(items.begin(), items.end(), CompareItemsByPath);
    std::vector<std::int64_t> order;
    for (const auto& item : items)
        order.push_back(item.id);
    EXPECT_EQ(order, (std::vector<std::int64_t>{6, 5, 4, 3, 2, 7, 1}));
    std::sort(items.begin(), items.end(), CompareItemsById);
    EXPECT_EQ(items.front().id, 7);
}

CDBBackupUnitRec SampleUnit()
{
    CDBBackupUnitRec unit;
    unit.name = "Holiday 假期";
    unit.date = DBFileTime(127279458000000000ull);
    unit.rootId = 3;
    unit.unitId = 9;
    unit.spanId = 8;
    unit.typeFlags = kAllThumbnails | kRootFolderScope | kImageFiles;
    unit.folder = "/photos/2004";
    unit.location = "/backup/LumvexBK_2004-05-06(1)";
    unit.isDefault = 1;
    unit.serial = -5;
    unit.label = "Holiday(2)";
    unit.updateNo = 2;
    unit.master = 1;
    return unit;
}

TEST(BackupIndex, WrittenAndReadBackKeyByKey)
{
    const CDBBackupUnitRec unit = SampleUnit();
    const SpecialFolders folders{"/home/u/Pictures", "", "", "/home/u/Documents", "/home/u/Desktop"};
    const std::string text = FormatBackupIndex(unit, folders);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\0') << "one zero byte ends the file";
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.substr(0, text.find("RootFlags")),
              "Name::Holiday 假期\nDate::127279458000000000\nRootID::3\nUnitID::9\nSpanID::8\nRootFolderID::0\n");
    EXPECT_NE(text.find("\nDefault::TRUE\nSerialNumber::-5\nDesktop::/home/u/Desktop\nMy Documents::/home/u/Documents\n"
                        "My Pictures::/home/u/Pictures\nLabel::Holiday(2)\nUpdate No::2\nMaster::TRUE\n"),
              std::string::npos)
        << "the folders the machine lacks have no line";

    CDBBackupUnitRec back;
    ASSERT_TRUE(ParseBackupIndex(text, &back));
    EXPECT_EQ(back.name, unit.name);
    EXPECT_EQ(back.date.value, unit.date.value);
    EXPECT_EQ(back.rootId, 3);
    EXPECT_EQ(back.unitId, 9);
    EXPECT_EQ(back.spanId, 8);
    EXPECT_EQ(back.typeFlags, unit.typeFlags);
    EXPECT_EQ(back.folder, unit.folder);
    EXPECT_EQ(back.location, unit.location);
    EXPECT_EQ(back.isDefault, 1);
    EXPECT_EQ(back.serial, -5);
    EXPECT_EQ(back.label, unit.label);
    EXPECT_EQ(back.updateNo, 2);
    EXPECT_EQ(back.master, 1);
    EXPECT_EQ(back.myPictures, "/home/u/Pictures");
    EXPECT_EQ(back.myDocuments, "/home/u/Documents");
    EXPECT_EQ(back.desktop, "/home/u/Desktop");
    EXPECT_EQ(back.myVideo, "");
}

TEST(BackupIndex, ReadersRefuseWhatIsNotAnIndex)
{
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        int master;
    };
    const Case cases[] = {
        {"unknown keys ignored, UnitFlags is master", "Name::a\nUnitID::4\nColour::blue\nUnitFlags::1\n", true, 1},
        {"empty lines skipped, no final line feed", "\n\nName::a\n\nUnitID::4", true, 0},
        {"text after the zero byte ignored", std::string("Name::a\nUnitID::4\n\0garbage", 24), true, 0},
        {"a value may hold '::'", "Name::a::b\nUnitID::4\n", true, 0},
        {"a line without '::'", "Name::a\nUnitID::4\nbroken\n", false, 0},
        {"a number that does not parse", "Name::a\nUnitID::4x\n", false, 0},
        {"an empty number", "Name::a\nUnitID::\n", false, 0},
        {"no name", "UnitID::4\n", false, 0},
        {"no unit", "Name::a\n", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDBBackupUnitRec unit;
        EXPECT_EQ(ParseBackupIndex(c.text, &unit), c.ok);
        if (c.ok) {
            EXPECT_EQ(unit.master, c.master);
        }
    }
    CDBBackupUnitRec unit;
    ASSERT_TRUE(ParseBackupIndex("Name::a::b\nUnitID::4\n", &unit));
    EXPECT_EQ(unit.name, "a::b");
}

TEST(BackupIndex, TheWizardWritesTheFileWithItsZeroByte)
{
    testsupport::TempDir dir("lumvex-backup-index");
    CBackupWizard wizard;
    wizard.SetSpecialFolders(SpecialFolders{});
    wizard.Unit() = SampleUnit();
    ASSERT_TRUE(wizard.WriteIndexFile(dir.path()));
    const std::string path = dir.file("Lumvex.bkup");
    const std::string dump = testsupport::RunTool({"xxd", "-p", "-s", "-2", path}, "", dir.file("xxd"));
    EXPECT_EQ(dump, "0a00\n") << "the last line feed, then the zero byte";
    CDBBackupUnitRec back;
    ASSERT_TRUE(ReadBackupIndex(path, &back));
    EXPECT_EQ(back.location, wizard.Unit().location);
    EXPECT_FALSE(ReadBackupIndex(dir.file("absent.bkup"), &back));
    std::ofstream(dir.file("huge.bkup")) << "Name::a\nUnitID::1\n" << std::string(70000, 'x');
    EXPECT_FALSE(ReadBackupIndex(dir.file("huge.bkup"), &back)) << "larger than any index";
    EXPECT_FALSE(wizard.WriteIndexFile(dir.file("missing/folder")));
}

TEST(BackupSetFolder, TheFirstFreeNumberAndNoneWhenAllAreTaken)
{
    SYSTEMTIME day{};
    day.wYear = 2004;
    day.wMonth = 5;
    day.wDay = 6;
    EXPECT_EQ(SetFolderBaseName(day), "LumvexBK_2004-05-06");
    std::set<std::string> taken{"/d/LumvexBK_2004-05-06", "/d/LumvexBK_2004-05-06(1)"};
    const auto exists = [&taken](const std::string& path) { return taken.count(path) > 0; };
    EXPECT_EQ(FirstFreeSetFolder("/d", "LumvexBK_2004-05-06", exists), "/d/LumvexBK_2004-05-06(2)");
    EXPECT_EQ(FirstFreeSetFolder("/d/", "LumvexBK_2004-05-07", exists), "/d/LumvexBK_2004-05-07");

    CBackupWizard wizard;
    wizard.SetToday(day);
    std::string path = "/d";
    EXPECT_FALSE(wizard.MakeSetFolderName(path, [](const std::string&) { return true; }));
    EXPECT_EQ(path, "") << "no caller may take a name that exists";
    path = "/d";
    ASSERT_TRUE(wizard.MakeSetFolderName(path, exists));
    EXPECT_EQ(path, "/d/LumvexBK_2004-05-06(2)");
}

TEST(BackupSetFolder, TwoRunsOnOneDayNeverShareAFolder)
{
    testsupport::TempDir dir("lumvex-backup-sets");
    SYSTEMTIME day{};
    day.wYear = 2004;
    day.wMonth = 5;
    day.wDay = 6;
    const std::string first = CreateSetFolder(dir.path(), day);
    const std::string second = CreateSetFolder(dir.path(), day);
    EXPECT_EQ(first, dir.file("LumvexBK_2004-05-06"));
    EXPECT_EQ(second, dir.file("LumvexBK_2004-05-06(1)"));
    EXPECT_TRUE(std::filesystem::is_directory(second));
    // A file of the set folder's name is taken as well.
    std::ofstream(dir.file("LumvexBK_2004-05-07")) << "x";
    day.wDay = 7;
    EXPECT_EQ(CreateSetFolder(dir.path(), day), dir.file("LumvexBK_2004-05-07(1)"));
    EXPECT_EQ(CreateSetFolder(dir.file("no/such/place"), day), "");
}

TEST(BackupNames, LabelsStayWithinSixteenCharactersAndDiscNamesCarryTheNumber)
{
    CBackupWizard wizard;
    struct Case {
        std::string name;
        int updateNo;
        std::string label;
        std::string discName;
    };
    const Case cases[] = {
        {"Holiday", 1, "Holiday", "Holiday"},
        {"Holiday", 2, "Holiday(2)", "Holiday(2)"},
        {"TwentyCharactersLong", 1, "TwentyCharacters", "TwentyCharactersLong"},
        {"TwentyCharactersLong", 12, "TwentyCharac(12)", "TwentyCharactersLong(12)"},
        {"假期假期假期", 3, "假期假期(3)", "假期假期假期(3)"}, // never half a character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.updateNo));
        wizard.Unit().name = c.name;
        wizard.Unit().updateNo = c.updateNo;
        wizard.MakeDiscLabel();
        EXPECT_EQ(wizard.Unit().label, c.label);
        std::string discName;
        GetDiscName(wizard.Unit(), &discName);
        EXPECT_EQ(discName, c.discName);
    }
}

TEST(BackupNames, DatesInTheUsersLocale)
{
    SetUserLocaleForTesting("en_US");
    SYSTEMTIME noon{};
    noon.wYear = 2004;
    noon.wMonth = 5;
    noon.wDay = 15;
    noon.wHour = 12;
    FILETIME when{};
    ASSERT_TRUE(SystemTimeToFileTime(&noon, &when));
    std::string text;
    ASSERT_TRUE(FormatBackupDate(when, &text));
    EXPECT_TRUE(std::regex_match(text, std::regex("May 1[456] 2004 [0-2][0-9]:00:00"))) << text;
    SetUserLocaleForTesting(nullptr);
}

TEST(BackupUnits, NormalizingDerivesNumbersMastersAndChainStarts)
{
    const auto unit = [](std::int64_t root, std::int64_t id, std::int64_t span, ULONGLONG date) {
        CDBBackupUnitRec u;
        u.rootId = root;
        u.unitId = id;
        u.spanId = span;
        u.date = DBFileTime(date);
        return u;
    };
    std::vector<CDBBackupUnitRec> units{unit(2, 7, 0, 300), unit(1, 6, 5, 200), unit(1, 5, 0, 100)};
    NormalizeBackupList(units);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].unitId, 5);
    EXPECT_EQ(units[0].spanId, 5) << "the chain's first disc";
    EXPECT_EQ(units[0].updateNo, 1);
    EXPECT_EQ(units[1].updateNo, 2);
    EXPECT_EQ(units[1].master, 1) << "the chain's last disc";
    EXPECT_EQ(units[1].rootDate.value, 100u);
    EXPECT_EQ(units[2].updateNo, 1);
    EXPECT_EQ(units[2].master, 0);

    // A chain of three discs, then an update: only the third disc is the master.
    std::vector<CDBBackupUnitRec> chain{unit(1, 10, 10, 1), unit(1, 11, 10, 1), unit(1, 12, 10, 1),
                                        unit(1, 13, 0, 2)};
    NormalizeBackupList(chain);
    EXPECT_EQ(chain[0].master + chain[1].master, 0);
    EXPECT_EQ(chain[2].master, 1);
    EXPECT_EQ(chain[3].updateNo, 4);
    std::sort(chain.begin(), chain.end(), CompareUnitsByDate);
    EXPECT_EQ(chain.front().unitId, 13) << "newest first";
}

// The machine's special folders come from the user's folders; one that is switched off or
// missing leaves its index line out.
TEST(BackupSpecialFolders, FromTheUsersFolders)
{
    testsupport::TempDir home("lumvex-backup-home");
    std::filesystem::create_directories(home.file("Bilder"));
    std::filesystem::create_directories(home.file("Dokumente"));
    std::filesystem::create_directories(home.file(".config"));
    std::ofstream(home.file(".config/user-dirs.dirs"))
        << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    const SpecialFolders folders = CurrentSpecialFolders();
    setenv("HOME", oldHome.c_str(), 1);
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    EXPECT_EQ(folders.myPictures, home.file("Bilder"));
    EXPECT_EQ(folders.myDocuments, home.file("Dokumente"));
    EXPECT_EQ(folders.myVideo, "") << "pointed at the home folder: switched off";
    EXPECT_EQ(folders.myMusic, "") << "missing";
    EXPECT_EQ(folders.desktop, "") << "not made";
    const std::string text = FormatBackupIndex(CDBBackupUnitRec{}, folders);
    EXPECT_NE(text.find("\nDesktop::\nMy Documents::" + home.file("Dokumente") + "\nMy Pictures::"), std::string::npos);
    EXPECT_EQ(text.find("My Video"), std::string::npos);
    EXPECT_EQ(text.find("My Music"), std::string::npos);
}

} // namespace
