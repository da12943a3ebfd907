// The folder records of a disc and the dialog in which the user picks the folders.

#include "browser/trees/DiscFolders.h"

#include "model/DiscSources.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class DiscFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetPictureFileTest([](const std::string& path) { return path.ends_with(".jpg"); });
        for (const char* folder : {"disc/A/A1", "disc/A/A2", "disc/B/B1", "disc/C"})
            std::filesystem::create_directories(dir_.file(folder));
        for (const char* file : {"disc/A/a.jpg", "disc/A/A1/b.jpg", "disc/B/B1/c.jpg", "disc/C/notes.txt"})
            std::ofstream(dir_.file(file)) << "x";
        // A link back to the disc's top: a walk that followed it would never end.
        std::filesystem::create_directory_symlink(dir_.file("disc"), dir_.file("disc/A/loop"));
        records_.SetOwnsItems(true);
        records_.Add(new ImageFolder(dir_.file("disc").c_str(), "", 0, 0));
    }
    void TearDown() override { SetPictureFileTest(nullptr); }
    std::int32_t IndexOf(const std::string& name)
    {
        for (std::int32_t i = 0; i < records_.GetCount(); ++i)
            if (name == records_[i]->name)
                return i;
        return -1;
    }

    testsupport::TempDir dir_{"lumvex-disc-folders"};
    Table<ImageFolder> records_;
};

TEST_F(DiscFoldersTest, TheScanListsEveryFolderOnceAndEndsAtLinks)
{
    ASSERT_TRUE(ScanFolderRecords(dir_.file("disc"), &records_, 0));
    std::vector<std::string> names;
    for (std::int32_t i = 1; i < records_.GetCount(); ++i)
        names.push_back(records_[i]->name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "A1", "A2", "B", "B1", "C"}));
    const std::int32_t a1 = IndexOf("A1");
    EXPECT_EQ(records_[a1]->parentIndex, IndexOf("A"));
    EXPECT_EQ(records_[a1]->depth, 2);
    EXPECT_EQ(std::string(records_[a1]->parentPath), dir_.file("disc/A"));
    EXPECT_EQ(records_[IndexOf("A")]->hasPictures, 1);
    EXPECT_EQ(records_[IndexOf("B")]->hasPictures, 1) << "a picture below counts";
    EXPECT_EQ(records_[IndexOf("A2")]->hasPictures, 0);
    EXPECT_EQ(records_[IndexOf("C")]->hasPictures, 0);
    EXPECT_TRUE(FolderHasImages(dir_.file("disc/A")));
    EXPECT_FALSE(FolderHasImages(dir_.file("disc/B")));
    EXPECT_FALSE(FolderHasImages(dir_.file("missing")));
}

TEST_F(DiscFoldersTest, SelectedPathsHoldTheSelectedFoldersAndTheirAncestors)
{
    ScanFolderRecords(dir_.file("disc"), &records_, 0);
    records_[IndexOf("A1")]->selected = 1;
    records_[IndexOf("B1")]->selected = 1;
    records_[IndexOf("C")]->inCatalogue = 1;
    std::vector<std::int32_t> indices{99};
    EXPECT_EQ(MarkSelectedFolderPaths(&indices, records_), 2);
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<std::int32_t>{0, IndexOf("A"), IndexOf("A1"), IndexOf("B"), IndexOf("B1")}));
    EXPECT_EQ(records_[IndexOf("A")]->inCatalogue, 1);
    EXPECT_EQ(records_[IndexOf("C")]->inCatalogue, 0);
}

TEST_F(DiscFoldersTest, TheDialogsFourStatesFollowTheChecks)
{
    ScanFolderRecords(dir_.file("disc"), &records_, 0);
    records_[IndexOf("A1")]->selected = 1;
    CSpecifyFoldersDlg dialog;
    dialog.SetRecords(&records_);
    dialog.OnInitDialog();
    using D = CSpecifyFoldersDlg;
    auto state = [&](const char* name) { return D::StateOf(dialog.ItemOf(IndexOf(name))); };
    EXPECT_EQ(dialog.ItemOf(IndexOf("A2")), nullptr) << "no pictures below: not shown";
    EXPECT_EQ(dialog.ItemOf(IndexOf("C")), nullptr);
    EXPECT_EQ(state("A1"), D::kSelected);
    EXPECT_EQ(state("A"), D::kSelectedBelow);
    EXPECT_EQ(state("B"), D::kNoPictures);
    EXPECT_EQ(state("B1"), D::kPictures);

    dialog.SetFolderCheckState(dialog.ItemOf(IndexOf("B1")), D::Mode::kToggle);
    EXPECT_EQ(state("B1"), D::kSelected);
    EXPECT_EQ(state("B"), D::kSelectedBelow);
    dialog.SetFolderCheckState(dialog.ItemOf(IndexOf("B1")), D::Mode::kToggle);
    EXPECT_EQ(state("B"), D::kNoPictures) << "back to 4 without pictures of its own";
    dialog.SetFolderCheckState(dialog.ItemOf(IndexOf("A1")), D::Mode::kToggle);
    EXPECT_EQ(state("A"), D::kPictures) << "back to 1 with pictures of its own";
    dialog.SetFolderCheckState(dialog.ItemOf(IndexOf("B")), D::Mode::kToggle);
    EXPECT_EQ(state("B"), D::kNoPictures) << "a folder without pictures cannot be selected";

    dialog.SelectAll();
    EXPECT_EQ(state("A"), D::kSelected);
    EXPECT_EQ(state("A1"), D::kSelected);
    EXPECT_EQ(state("B1"), D::kSelected);
    EXPECT_EQ(state("B"), D::kSelectedBelow) << "select-all leaves folders without pictures out";
    dialog.ClearAll();
    EXPECT_EQ(state("A"), D::kPictures);
    EXPECT_EQ(state("A1"), D::kPictures);
    EXPECT_EQ(state("B1"), D::kPictures);
    EXPECT_EQ(state("B"), D::kNoPictures);

    dialog.SetFolderCheckState(dialog.ItemOf(IndexOf("B1")), D::Mode::kToggle);
    dialog.OnOK();
    EXPECT_EQ(records_[IndexOf("B1")]->selected, 1);
    EXPECT_EQ(records_[IndexOf("A1")]->selected, 0);
    EXPECT_EQ(records_[IndexOf("B")]->selected, 0);
}

// Two optical drives and a removable one, with the serials the test gives.
class ThreeDrives : public DiscVolumes {
public:
    bool GetVolume(const std::string& root, files::VolumeInfo* info) override
    {
        info->root = root;
        info->optical = root != "/media/stick";
        info->serial = root == "/media/cd1" ? 0xABCD1234 : 0x00000ABC;
        return true;
    }
    std::vector<std::string> ListDriveRoots() override { return {"/media/stick", "/media/cd1", "/media/cd2"}; }
};

TEST(FindCdromBySerial, MatchesTheOpticalDrivesSerialExactly)
{
    ThreeDrives drives;
    SetDiscVolumes(&drives);
    std::string root;
    EXPECT_TRUE(FindCdromBySerial("ABCD-1234", &root));
    EXPECT_EQ(root, "/media/cd1");
    EXPECT_TRUE(FindCdromBySerial("0000-0ABC", &root));
    EXPECT_EQ(root, "/media/cd2") << "the removable drive with the same serial is no CD-ROM";
    EXPECT_FALSE(FindCdromBySerial("abcd-1234", &root)) << "case counts";
    SetDiscVolumes(nullptr);
}

} // namespace
