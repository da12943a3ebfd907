// The disc catalogue: which files are registered, under which disc paths, and when the disc
// goes without a catalogue. The catalogue is a recording stand-in here; CatalogueRoundTripTest
// writes a real one.

#include "discs/content/DiscExtras.h"
#include "discs/wizard/tests/WizardFixture.h"

#include <filesystem>

namespace {

class RecordingCatalogue : public DiscCatalogueAccess {
public:
    struct Log {
        std::vector<std::pair<std::int64_t, std::string>> records;
        std::vector<std::string> calls;
        bool failBackup = false;
    };
    explicit RecordingCatalogue(Log& log) : log_(log) {}
    bool BeginBackup() override
    {
        log_.calls.push_back("begin");
        log_.records.clear();
        return true;
    }
    bool AddAssetBackupRecord(std::int64_t assetId, const std::string& discPath) override
    {
        log_.records.emplace_back(assetId, discPath);
        return true;
    }
    bool BackupCatalog(const std::string& folder, std::int64_t) override
    {
        log_.calls.push_back("backup");
        std::filesystem::create_directories(folder);
        return !log_.failBackup;
    }
    bool EndBackup() override
    {
        log_.calls.push_back("end");
        return true;
    }

private:
    Log& log_;
};

class DiscCatalogueTest : public wizardtest::WizardTest {
protected:
    void SetUp() override
    {
        choices_.standardDisc = 1;
        choices_.addCatalogue = 1;
        choices_.fromFileList = 1;
        choices_.tempFolder = Folder("work");
        context_.SetFileType("JPG", 7);
    }
    bool Build()
    {
        DiscBuild build(layout_, choices_, extras_, false);
        return build.Run();
    }
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (const auto& record : log_.records)
            paths.push_back(record.second);
        return paths;
    }

    RecordingCatalogue::Log log_;
    DiscExtras extras_{nullptr, std::make_unique<RecordingCatalogue>(log_)};
};

TEST_F(DiscCatalogueTest, FilesAreRegisteredUnderTheirResolvedDiscPaths)
{
    // A flat disc: the two x.jpg meet in "Data", and the second takes a new name first.
    Make("pics/A/x.jpg");
    Make("pics/B/x.jpg");
    Make("pics/B/y.jpg");
    sources_.selections[0] = {dir_.file("pics")};
    ASSERT_TRUE(Build()) << layout_.errorCode;
    ASSERT_FALSE(layout_.FlatRoot().children.empty());
    const DiscNode& data = *layout_.FlatRoot().children.front();
    ASSERT_EQ(data.discName, "Data");
    std::vector<std::string> expected;
    for (const auto& node : data.children)
        expected.push_back(std::string(kDiscCatalogueRoot) + "\\Data\\" + node->discName);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(Paths(), expected);
    EXPECT_NE(expected[0], expected[1]) << "the resolved name, not the source's";
    for (const auto& record : log_.records)
        EXPECT_NE(record.first, 0) << record.second;
    EXPECT_EQ(log_.calls, (std::vector<std::string>{"begin", "backup", "end"}));
    EXPECT_EQ(Names(layout_.ActiveRootList()).back(), "Catalog");

    // Kept structure: folders from the root down, the content under "Data".
    choices_.keepStructure = 1;
    ASSERT_TRUE(Build()) << layout_.errorCode;
    EXPECT_EQ(Paths(), (std::vector<std::string>{std::string(kDiscCatalogueRoot) + "\\Data\\pics\\A\\x.jpg",
                                                 std::string(kDiscCatalogueRoot) + "\\Data\\pics\\B\\x.jpg",
                                                 std::string(kDiscCatalogueRoot) + "\\Data\\pics\\B\\y.jpg"}));
}

TEST_F(DiscCatalogueTest, FilesOfTheOtherStepsAndShortcutsAreNeverRegistered)
{
    choices_.keepStructure = 1;
    Make("pics/a.jpg");
    sources_.selections[0] = {dir_.file("pics")};
    ASSERT_TRUE(Build());
    for (const int kind : {kDiscNodeSlideshow, kDiscNodeMpv, kDiscNodeHighMat})
        ASSERT_TRUE(layout_.AddPathToTree(Make("extra/made" + std::to_string(kind) + ".jpg"), kind));
    ASSERT_TRUE(layout_.AddPathToTree(Folder("extra"), kDiscNodeSlideshow));
    int files = 0;
    DiscBuild build(layout_, choices_, extras_, false);
    ASSERT_TRUE(extras_.ExportDiscCatalogue(build, &files));
    EXPECT_EQ(files, 1);
    EXPECT_EQ(Paths(), (std::vector<std::string>{std::string(kDiscCatalogueRoot) + "\\Data\\pics\\a.jpg"}));
}

TEST_F(DiscCatalogueTest, ADiscOfShortcutsGoesWithoutACatalogue)
{
    Make("pics/a.jpg");
    Folder("links");
    std::filesystem::create_symlink(dir_.file("pics/a.jpg"), dir_.file("links/a.jpg"));
    sources_.selections[0] = {dir_.file("links/a.jpg")};
    ASSERT_TRUE(Build()) << layout_.errorCode;
    EXPECT_TRUE(log_.records.empty());
    EXPECT_EQ(log_.calls, (std::vector<std::string>{"begin", "end"}));
    for (const std::string& name : Names(layout_.ActiveRootList()))
        EXPECT_NE(name, "Catalog");
    EXPECT_FALSE(std::filesystem::exists(dir_.file("work/Create Disc/Catalog")));

    // With a file registered, a failed export fails the build.
    sources_.selections[0] = {dir_.file("pics/a.jpg")};
    log_.failBackup = true;
    EXPECT_FALSE(Build());
}

} // namespace
