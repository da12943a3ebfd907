// The naming rules: the template's counter runs and metadata values made file-name safe and cut
// to one file name, unique names beside taken ones, the answer to a taken name, and the short
// histories of sub-folder names and destination folders.

#include "acquire/wizard/AcquireNaming.h"
#include "acquire/wizard/AcquireResources.h"
#include "acquire/wizard/tests/WizardTestSupport.h"

#include <sys/stat.h>

namespace acquirewizardtest {
namespace {

namespace fs = std::filesystem;
using namespace acquire;

// Placeholders come back as the value the test gives, the way the metadata model fills them.
class FieldContext : public modeltest::TestDataManagerContext {
public:
    std::string GetFieldText(const DirEntryRefCountPtr&, const std::string& text) override
    {
        std::string out = text;
        const std::string placeholder = "<taken>";
        for (auto at = out.find(placeholder); at != std::string::npos; at = out.find(placeholder))
            out.replace(at, placeholder.size(), value);
        return out;
    }
    std::string value;
};

class NamingTest : public WizardTest {
protected:
    DirEntryRefCountPtr Entry()
    {
        const std::string path = Write("IMG_0001.JPG", "x");
        return fields_.GetEntry(path);
    }
    std::string Expand(const std::string& nameTemplate, long long counter)
    {
        std::string out;
        EXPECT_TRUE(ExpandNameTemplate(&fields_, nameTemplate, &out, Entry(), counter));
        return out;
    }
    FieldContext fields_;
};

TEST_F(NamingTest, TemplatesExpandIntoOneSafeFileName)
{
    struct Case {
        const char* nameTemplate;
        const char* value;
        long long counter;
        std::string expected;
    } const cases[] = {
        {"IMG_###", "", 7, "IMG_007"},
        {"IMG_###", "", 1234, "IMG_1234"},
        {"#", "", 0, "0"},
        {"#_a_##", "", 5, "5_a_05"},
        {"<taken>_##", "2026:12:12 10/30", 3, "2026-12-12 10-30_03"},
        {"<taken>", "../../etc/passwd", 1, "..-..-etc-passwd"},
        {"plain", "", 9, "plain"},
    };
    for (const Case& c : cases) {
        fields_.value = c.value;
        EXPECT_EQ(Expand(c.nameTemplate, c.counter), c.expected) << c.nameTemplate;
    }
    std::string out;
    EXPECT_FALSE(ExpandNameTemplate(&fields_, "IMG_###", &out, {}, 1));
    EXPECT_EQ(out, AcquireString(IDS_NOT_AVAILABLE));
}

TEST_F(NamingTest, ALongNameIsCutOnACharacterBoundary)
{
    std::string longTemplate = "a";
    for (int i = 0; i < 120; ++i)
        longTemplate += "圖";
    const std::string name = Expand(longTemplate, 1);
    EXPECT_EQ(name.size(), 1u + 3 * 84) << "the last whole character within 255 bytes";
    EXPECT_EQ(name, CutToBytes(longTemplate, kMaxNameBytes));
    // With the extension the name leaves room for it.
    EXPECT_EQ(FitName(name, ".jpg").size(), 1u + 3 * 83);
    EXPECT_EQ(FitName("x", std::string(300, 'e')), "");
}

TEST_F(NamingTest, UniqueNamesCountFromTwoInsideTheirFolder)
{
    const std::string taken = Write("pic.jpg", "1");
    Write("pic (2).jpg", "2");
    std::string path = taken;
    ASSERT_TRUE(MakeUniquePath(&path));
    EXPECT_EQ(path, card_.file("pic (3).jpg"));

    std::string free = card_.file("free.jpg");
    ASSERT_TRUE(MakeUniquePath(&free));
    EXPECT_EQ(free, card_.file("free.jpg"));

    // A point in a folder's name is no extension; a long name is cut, never its folder.
    const std::string folderWithDot = card_.file("v1.2/name");
    Write("v1.2/name", "x");
    std::string dotted = folderWithDot;
    ASSERT_TRUE(MakeUniquePath(&dotted));
    EXPECT_EQ(dotted, card_.file("v1.2/name (2)"));
    const std::string longName = std::string(251, 'n') + ".jpg";
    Write(longName, "x");
    std::string cut = card_.file(longName);
    ASSERT_TRUE(MakeUniquePath(&cut));
    EXPECT_EQ(fs::path(cut).parent_path().string(), card_.path());
    EXPECT_EQ(fs::path(cut).filename().string(), std::string(255 - 8, 'n') + " (2).jpg");
}

TEST_F(NamingTest, ATakenNameIsResolvedByTheChoiceRememberedForTheTransfer)
{
    struct Case {
        const char* name;
        int answer;
        int result, cancel, skip;
        bool stillThere;
        const char* path;
    } const cases[] = {
        {"unique name", kConflictUnique, 1, 0, 0, true, "taken (2).jpg"},
        {"skip", kConflictSkip, 1, 0, 1, true, "taken.jpg"},
        {"replace a read-only file", kConflictReplace, 1, 0, 0, false, "taken.jpg"},
        {"dialog cancelled", -1, 0, 1, 0, true, "taken.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(card_.file("taken (2).jpg"));
        const std::string taken = Write("taken.jpg", "old");
        ::chmod(taken.c_str(), 0444);
        int remembered = -1, cancel = 0, skip = 0, asked = 0;
        std::string path = taken;
        const auto ask = [&] {
            ++asked;
            return c.answer;
        };
        EXPECT_EQ(ResolveNameConflict(&remembered, &path, ask, &cancel, &skip), c.result);
        EXPECT_EQ(cancel, c.cancel);
        EXPECT_EQ(skip, c.skip);
        EXPECT_EQ(fs::exists(taken), c.stillThere);
        EXPECT_EQ(path, card_.file(c.path));
        if (c.answer >= 0) {
            // The next taken name meets the same choice without asking.
            Write("taken.jpg", "old");
            path = taken;
            skip = 0;
            ResolveNameConflict(&remembered, &path, ask, &cancel, &skip);
            EXPECT_EQ(asked, 1);
        }
        std::error_code ignored;
        fs::permissions(taken, fs::perms::owner_all, ignored);
    }
    int remembered = -1, cancel = 0, skip = 0;
    std::string free = card_.file("free.jpg");
    EXPECT_EQ(ResolveNameConflict(&remembered, &free, nullptr, &cancel, &skip), 1) << "nothing to ask";
    EXPECT_EQ(remembered, -1);
}

TEST(NamingHistories, SubFolderNamesKeepTheLatestFifteenWithoutDates)
{
    EXPECT_TRUE(IsDateName("2026-12-12"));
    for (const char* text : {"2026-12-1", "2026/12/12", "20261-2-12", "abcd-ef-gh", ""})
        EXPECT_FALSE(IsDateName(text)) << text;

    std::vector<std::string> older;
    for (int i = 15; i >= 1; --i)
        older.push_back("trip" + std::to_string(i));
    older.insert(older.begin() + 3, "2025-01-01");
    const std::vector<std::string> kept = SubFolderNamesToStore("trip16", older);
    ASSERT_EQ(kept.size(), kMaxSubFolderNames);
    EXPECT_EQ(kept.front(), "trip16");
    EXPECT_EQ(kept.back(), "trip2") << "the oldest goes";
    EXPECT_EQ(SubFolderNamesToStore("2026-12-12", {"a", "a", "b"}), (std::vector<std::string>{"a", "b"}));

    const std::vector<std::uint8_t> packed = PackNames({"a", "bc"});
    EXPECT_EQ(packed, (std::vector<std::uint8_t>{'a', 0, 'b', 'c', 0, 0}));
    EXPECT_EQ(UnpackNames(packed.data(), packed.size()), (std::vector<std::string>{"a", "bc"}));
    const std::uint8_t unterminated[] = {'x', 'y'};
    EXPECT_EQ(UnpackNames(unterminated, 2), std::vector<std::string>{"xy"});
}

TEST(NamingHistories, ANinthFolderPushesOutTheOldest)
{
    std::vector<std::string> folders;
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(AddRecentFolder(folders, "/f" + std::to_string(i), false), i - 1);
    EXPECT_EQ(AddRecentFolder(folders, "/f3", true), 2) << "a listed folder is only selected";
    EXPECT_EQ(folders.size(), 8u);
    EXPECT_EQ(AddRecentFolder(folders, "/f9", true), 0);
    ASSERT_EQ(folders.size(), 8u);
    EXPECT_EQ(folders.front(), "/f9");
    EXPECT_EQ(folders.back(), "/f7");

    const std::vector<std::uint8_t> packed = PackFolders({"/home/u/Pictures", "/media/u/x y"});
    EXPECT_EQ(packed[packed.size() - 1], 0);
    EXPECT_EQ(packed[packed.size() - 2], 0);
    EXPECT_EQ(UnpackFolders(packed.data(), packed.size()),
              (std::vector<std::string>{"/home/u/Pictures", "/media/u/x y"}));
    // Damaged bytes end the list where they start.
    std::vector<std::uint8_t> damaged = packed;
    damaged[0] = 0xFF;
    EXPECT_TRUE(UnpackFolders(damaged.data(), damaged.size()).empty());
    EXPECT_TRUE(UnpackFolders(packed.data(), 3).empty());
}

} // namespace
} // namespace acquirewizardtest
