#include "comparator/addfile/ThumbListView.h"

#include "imaging/Dib.h"
#include "platform/ui/TestHarness.h"

#include <QApplication>
#include <QListView>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr QRgb kPictureColour = qRgb(200, 20, 20);

// Answers one solid picture of a chosen size for every item, and a tag state.
class PictureList : public CThumbListView {
public:
    int GetItemInfo(ThumbItemInfo& info) override
    {
        const int asked = info.flags;
        info.flags = asked & (kThumbInfoPicture | kThumbInfoTagState);
        info.picture = picture.header ? &picture : nullptr;
        info.tagState = 1;
        return 1;
    }

    void SetPicture(int width, int height)
    {
        picture.Free();
        picture.Create(width, height, 24);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.SetPixel24(x, y, 0xC81414); // red 200, green and blue 20
    }
    ~PictureList() override { picture.Free(); }

    Dib picture;
};

// The bounding box of the picture's colour in a grab of the viewport.
QRect PictureColourBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == kPictureColour)
                box |= QRect(x, y, 1, 1);
    return box;
}

class ThumbListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        view_ = std::make_unique<PictureList>();
        view_->SetViewMode(kViewThumbnails);
        view_->SetThumbSize(100, 80, 8, false);
        view_->resize(400, 300);
        view_->show();
    }

    QImage Grab()
    {
        QApplication::processEvents();
        return view_->Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<PictureList> view_;
};

TEST_F(ThumbListViewTest, PicturesAreFittedIntoTheCellButNeverEnlarged)
{
    struct Case {
        int width, height;
        QSize drawn;
    } const cases[] = {{50, 40, {50, 40}}, {400, 100, {100, 25}}, {100, 300, {27, 80}}, {100, 80, {100, 80}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        view_->DeleteAllItemsOfView();
        view_->SetPicture(c.width, c.height);
        view_->InsertItem(0, "a", nullptr);
        const QRect box = PictureColourBox(Grab());
        EXPECT_EQ(box.size(), c.drawn);
        const QRect picture = ThumbPictureRect(view_->GetItemIconRect(0), 100, 8);
        // Centred: the margins on either side differ by at most one pixel.
        EXPECT_LE(std::abs((box.left() - picture.left()) - (picture.right() - box.right())), 1);
        EXPECT_LE(std::abs((box.top() - picture.top()) - (picture.bottom() - box.bottom())), 1);
    }
}

TEST_F(ThumbListViewTest, FitKeepsThePictureInsideItsBox)
{
    const QRect box(10, 20, 116, 93);
    EXPECT_EQ(FitThumbPicture(box, 100, 80, 50, 40), QRect(43, 46, 50, 40));
    EXPECT_EQ(FitThumbPicture(box, 100, 80, 400, 100).size(), QSize(100, 25));
    EXPECT_TRUE(FitThumbPicture(box, 100, 80, 0, 10).isNull());
}

TEST_F(ThumbListViewTest, TagIconIsDrawnAtTheCellCornerUnlessTagBoxesAreHidden)
{
    view_->SetPicture(10, 10);
    view_->InsertItem(0, "a", nullptr);
    const QPoint corner = view_->GetItemIconRect(0).topLeft() + QPoint(5, 5);
    const QImage shown = Grab().copy(QRect(corner, QSize(16, 16)));
    view_->SetTagBoxesHidden(true);
    view_->InvalidateAll();
    const QImage hidden = Grab().copy(QRect(corner, QSize(16, 16)));
    EXPECT_NE(shown, hidden);
    // Hidden: the corner shows only the cell's fill.
    const QRgb fill = hidden.pixel(8, 8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(hidden.pixel(x, y), fill) << x << "," << y;
}

TEST_F(ThumbListViewTest, SetThumbSizeRebuildsOnlyOnAChangeOrWhenForced)
{
    const QSize before = view_->GetCellImageSize();
    EXPECT_EQ(before, QSize(116, 96));
    ThumbDisplayOptions options;
    options.showFileSize = 1;
    view_->SetDisplayOptions(options);

    EXPECT_FALSE(view_->SetThumbSize(100, 80, 8, false));
    EXPECT_EQ(view_->GetCellImageSize(), before);

    EXPECT_FALSE(view_->SetThumbSize(100, 80, 8, true));
    EXPECT_EQ(view_->GetCellImageSize(), QSize(116, 96 + view_->GetLineHeight()));

    EXPECT_TRUE(view_->SetThumbSize(75, 75, 5, false));
    EXPECT_EQ(view_->GetCellImageSize(), QSize(85, 85 + view_->GetLineHeight()));
}

TEST_F(ThumbListViewTest, ALowPaneLaysTheThumbnailsOutInARow)
{
    view_->SetThumbSize(100, 100, 10, false); // cells of 120 by 120 pictures
    ThumbDisplayOptions options;
    options.showFileName = 0;
    view_->SetDisplayOptions(options);
    view_->SetThumbSize(100, 100, 10, true);
    ASSERT_EQ(view_->GetCellSize().height(), 128);
    for (int i = 0; i < 6; ++i)
        view_->InsertItem(i, QString::number(i), nullptr);

    view_->resize(300, 150);
    QApplication::processEvents();
    EXPECT_TRUE(view_->IsAlignedLeft());
    EXPECT_EQ(view_->GetItemBounds(1).top(), view_->GetItemBounds(0).top());
    EXPECT_EQ(view_->GetItemBounds(2).top(), view_->GetItemBounds(0).top());

    view_->resize(300, 200);
    QApplication::processEvents();
    EXPECT_FALSE(view_->IsAlignedLeft());
    EXPECT_EQ(view_->GetItemBounds(1).top(), view_->GetItemBounds(0).top());
    EXPECT_GT(view_->GetItemBounds(2).top(), view_->GetItemBounds(0).top());
}

TEST_F(ThumbListViewTest, ReportModeShowsTheSameRowsInAHeaderedView)
{
    view_->SetColumns({{"name", Qt::AlignLeft, 180}, {"size", Qt::AlignRight, 80}});
    view_->InsertItem(0, "b", nullptr);
    view_->InsertItem(0, "a", nullptr);
    view_->SetViewMode(kViewReport);
    QApplication::processEvents();
    EXPECT_TRUE(view_->ReportView()->isVisible());
    EXPECT_EQ(view_->ReportView()->model()->rowCount(), 2);
    view_->SetItemSelected(1, true);
    view_->SetViewMode(kViewThumbnails);
    EXPECT_EQ(view_->GetSelectedItems(), std::vector<int>{1});
}

TEST_F(ThumbListViewTest, DragImageKeepsOnlyTheSelectedCellsOnWhite)
{
    view_->SetPicture(40, 40);
    for (int i = 0; i < 3; ++i)
        view_->InsertItem(i, QString::number(i), nullptr);
    view_->SetItemSelected(1, true);
    QApplication::processEvents();
    const QPoint cursor = view_->GetItemBounds(1).center();
    QPoint hotSpot;
    const QImage image = view_->CreateDragImage(cursor, &hotSpot).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(300, 300));
    const QPoint origin = cursor - hotSpot;
    const QRect pictures = PictureColourBox(image).translated(origin);
    EXPECT_TRUE(view_->GetItemBounds(1).contains(pictures)) << "only the selected cell keeps its picture";
    EXPECT_FALSE(pictures.isEmpty());
}

} // namespace
