// The card kind over real folders: the camera file layout, listing below the mount point,
// copies with byte progress that never replace a file, and deletions that take each camera
// file's ".THM" companion along, once.

#include "acquire/devices/AcquireCard.h"
#include "acquire/devices/tests/DeviceTestSupport.h"

#include <algorithm>

namespace acquiretest {
namespace {

namespace fs = std::filesystem;

TEST(CardLayout, TellsCameraFilesFromOthers)
{
    // E:\ of a card is its mount point here.
    const std::string root = "/media/u/CARD";
    const struct {
        const char* path;
        bool dcf;
    } cases[] = {
        {"/media/u/CARD/DCIM/100ABCDE/IMG_0001.JPG", true},
        {"/media/u/CARD/dcim/999_____/abcd9999.jpg", true},
        {"/media/u/CARD/DCIM/099ABCDE/IMG_0001.JPG", false},
        {"/media/u/CARD/DCIM/100ABCDE/IMG_0000.JPG", false},
        {"/media/u/CARD/DCIM/100ABCDE/IMG_0001.JPEG", false},
        {"/media/u/CARD/DCIM/100ABCD/IMG_0001.JPG", false},
        {"/media/u/CARD/DCIM/100ABC-E/IMG_0001.JPG", false},
        {"/media/u/CARD/DCIM/100ABCDE/IMG_00A1.JPG", false},
        {"/media/u/CARD/DCIX/100ABCDE/IMG_0001.JPG", false},
        {"/media/u/CARDX/DCIM/100ABCDE/IMG_0001.JPG", false},
        {"/media/u/CARD/X/DCIM/100ABCDE/IMG_0001.JPG", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CAcquireFLControllerMSD::IsDcfFilePath(root, c.path), c.dcf) << c.path;
        EXPECT_EQ(CAcquireFLControllerMSD::IsDcfFilePath(root + "/", c.path), c.dcf) << c.path;
    }
    EXPECT_FALSE(CAcquireFLControllerMSD::IsDcfFilePath("", "DCIM/100ABCDE/IMG_0001.JPG"));
}

class CardTest : public DeviceTest {
protected:
    std::unique_ptr<CAcquireFLControllerMSD> Open()
    {
        auto card = std::make_unique<CAcquireFLControllerMSD>(browser_.get(), dir_.path());
        card->AttachList(&list_);
        return card;
    }
    int Find(CAcquireFLControllerMSD& card, const std::string& name)
    {
        for (int i = 0; i < card.GetItemCount(true); ++i)
            if (card.GetItemFileName(i) == name)
                return i;
        return -1;
    }

    FakeList list_;
};

TEST_F(CardTest, ListsTheFilesBelowTheRootAllChecked)
{
    Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
    Write("DCIM/100ABCDE/IMG_0002.JPG", "two two");
    Write("MISC/notes.txt", "x");
    fs::create_symlink(dir_.path() + "/DCIM", dir_.file("loop"));
    auto card = Open();
    ASSERT_EQ(card->GetItemCount(true), 3) << "the link is not followed";
    EXPECT_EQ(list_.reloads, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(card->IsItemChecked(i), 1);
    const int second = Find(*card, "IMG_0002.JPG");
    ASSERT_GE(second, 0);
    EXPECT_EQ(card->GetItemSize(second), 7);
    EXPECT_EQ(card->GetItemSourcePath(second), dir_.file("DCIM/100ABCDE/IMG_0002.JPG"));
    EXPECT_TRUE(card->CanDeleteItems());
}

TEST_F(CardTest, CopiesWithProgressAndNeverOverAFile)
{
    Write("DCIM/100ABCDE/IMG_0001.JPG", "picture bytes");
    testsupport::TempDir target{"lumvex-acquire-target"};
    auto card = Open();
    ASSERT_EQ(card->GetItemCount(true), 1);
    TestProgress progress;
    ASSERT_TRUE(card->DownloadItem(0, target.file("renamed.jpg"), &progress, 1000));
    EXPECT_EQ(ReadAll(target.file("renamed.jpg")), "picture bytes");
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.back(), 1000u + 13u);

    std::ofstream(target.file("taken.jpg")) << "mine";
    EXPECT_FALSE(card->DownloadItem(0, target.file("taken.jpg"), &progress, 0));
    EXPECT_EQ(ReadAll(target.file("taken.jpg")), "mine");

    progress.cancelled = true;
    EXPECT_FALSE(card->DownloadItem(0, target.file("cancelled.jpg"), &progress, 0));
    EXPECT_FALSE(fs::exists(target.file("cancelled.jpg")));
}

TEST_F(CardTest, DeletesACameraFileWithItsCompanionOnce)
{
    const std::string one = Write("DCIM/100ABCDE/IMG_0001.JPG", "1");
    const std::string oneThm = Write("DCIM/100ABCDE/IMG_0001.THM", "t1");
    const std::string two = Write("DCIM/100ABCDE/IMG_0002.JPG", "2");
    const std::string twoThm = Write("DCIM/100ABCDE/IMG_0002.THM", "t2");
    const std::string other = Write("MISC/IMG_0003.JPG", "3");
    const std::string otherThm = Write("MISC/IMG_0003.THM", "t3");
    auto card = Open();
    ASSERT_EQ(card->GetItemCount(true), 6);
    // IMG_0001 with its companion chosen too, IMG_0002 alone, and a file outside the layout.
    ASSERT_TRUE(card->DeleteItems({Find(*card, "IMG_0001.JPG"), Find(*card, "IMG_0001.THM"),
                                   Find(*card, "IMG_0002.JPG"), Find(*card, "IMG_0003.JPG")}));
    for (const std::string& gone : {one, oneThm, two, twoThm, other})
        EXPECT_FALSE(fs::exists(gone)) << gone;
    EXPECT_TRUE(fs::exists(otherThm)) << "only the camera layout has companions";
}

TEST_F(CardTest, MissingRootListsNothing)
{
    auto card = std::make_unique<CAcquireFLControllerMSD>(browser_.get(), dir_.file("absent"));
    EXPECT_EQ(card->GetItemCount(true), 0);
    EXPECT_FALSE(card->CanDeleteItems());
    EXPECT_FALSE(card->GetFirstEntry());
}

} // namespace
} // namespace acquiretest
