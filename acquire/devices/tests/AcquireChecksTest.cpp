// The check boxes every acquire list draws on its thumbnails, and the inert TWAIN kind.

#include "acquire/devices/AcquireTwain.h"
#include "acquire/devices/tests/DeviceTestSupport.h"

#include <QImage>
#include <QPainter>

namespace acquiretest {
namespace {

class Sessions : public ITwainPendingTransfers {
public:
    int GetPendingTransfers() override { return pending; }
    int pending = 0;
};

class ChecksTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        session_.pending = 5;
        controller_ = std::make_unique<CAcquireFLControllerTwain>(browser_.get(), &session_);
        controller_->ResetChecks();
        controller_->AttachList(&list_);
        controller_->SetImagesPage(&page_);
        list_.count = 5;
    }
    void TearDown() override
    {
        controller_.reset();
        DeviceTest::TearDown();
    }
    std::vector<int> Checks()
    {
        std::vector<int> states;
        for (int i = 0; i < controller_->GetItemCount(true); ++i)
            states.push_back(controller_->IsItemChecked(i));
        return states;
    }
    // A click on the box of the item whose 100 x 100 cell lies at (0, 0).
    bool ClickBox(int item)
    {
        const RECT cell{0, 0, 100, 100};
        return controller_->OnItemClick(item, cell, POINT{95, 5});
    }

    Sessions session_;
    FakeList list_;
    TestPage page_;
    std::unique_ptr<CAcquireFLControllerTwain> controller_;
};

TEST_F(ChecksTest, AClickOnASelectedItemsBoxSetsTheWholeSelection)
{
    EXPECT_EQ(Checks(), (std::vector<int>{1, 1, 1, 1, 1}));
    controller_->SetItemCheck(3, 0);
    list_.selected = {1, 3, 4};
    EXPECT_TRUE(ClickBox(3)) << "taken: the selection stays";
    EXPECT_EQ(Checks(), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_TRUE(ClickBox(1));
    EXPECT_EQ(Checks(), (std::vector<int>{1, 0, 1, 0, 0}));
    EXPECT_GE(page_.updates, 2);
}

TEST_F(ChecksTest, AClickOnAnUnselectedItemFlipsItAlone)
{
    list_.selected = {0, 1};
    EXPECT_FALSE(ClickBox(4));
    EXPECT_EQ(Checks(), (std::vector<int>{1, 1, 1, 1, 0}));
    const int redraws = list_.windowRedraws;
    const RECT cell{0, 0, 100, 100};
    EXPECT_FALSE(controller_->OnItemClick(2, cell, POINT{10, 50})) << "outside the box";
    EXPECT_EQ(Checks(), (std::vector<int>{1, 1, 1, 1, 0}));
    EXPECT_GT(list_.windowRedraws, redraws) << "redrawn whether or not the box was hit";
}

TEST_F(ChecksTest, SpaceTogglesTheSelectionAndSetAllChecksEveryItem)
{
    list_.selected = {2, 3};
    list_.focused = 2;
    controller_->OnListKeyDown(Qt::Key_Space, 0);
    EXPECT_EQ(Checks(), (std::vector<int>{1, 1, 0, 0, 1}));
    controller_->OnListKeyDown(Qt::Key_A, 0);
    EXPECT_EQ(Checks(), (std::vector<int>{1, 1, 0, 0, 1}));
    controller_->SetAllChecks(0);
    EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(ChecksTest, DrawsTheBoxInTheCellsTopRightCorner)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DeviceContext dc(painter);
        controller_->DrawOverlayIcons(0, &dc, RECT{0, 0, 100, 20}, false);
    }
    bool marked = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 84; x < 100; ++x)
            marked |= image.pixel(x, y) != QColor(Qt::white).rgb();
    EXPECT_TRUE(marked);
    for (int y = 30; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(image.pixel(x, y), QColor(Qt::white).rgb());
    const RECT box = CAcquireFLController::GetCheckBoxRect(RECT{10, 20, 110, 120});
    EXPECT_EQ(box.left, 94);
    EXPECT_EQ(box.bottom, 36);
}

TEST_F(ChecksTest, TheTwainKindIsInert)
{
    EXPECT_TRUE(controller_->IsScanSession());
    EXPECT_FALSE(controller_->NeedsItemDialog());
    EXPECT_EQ(controller_->GetItemCount(true), 5);
    EXPECT_EQ(controller_->GetItemFileName(0), "");
    EXPECT_FALSE(controller_->DownloadItem(0, "/nonexistent/x", nullptr, 0));
    EXPECT_FALSE(controller_->CanDeleteItems());
    EXPECT_FALSE(controller_->DeleteItems({0}));
    EXPECT_FALSE(controller_->ItemExists(0));
    EXPECT_EQ(controller_->GetViewMode(), 0);
    EXPECT_FALSE(controller_->CanRenameItem(0));
}

} // namespace
} // namespace acquiretest
