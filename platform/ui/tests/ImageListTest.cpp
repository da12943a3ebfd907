#include "platform/ui/ImageList.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QPainter>

namespace {

TEST(ImageLists, PicturesByIndex)
{
    uitest::TestApplication();
    ImageList list(16, 16);
    QImage blue(40, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    EXPECT_EQ(list.Add(blue), 0);
    EXPECT_EQ(list.Add(QImage()), -1);
    EXPECT_EQ(list.AddIcon(QIcon(QPixmap::fromImage(blue))), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Pixmap(0).size(), QSize(16, 16));
    EXPECT_TRUE(list.Pixmap(2).isNull());
    EXPECT_TRUE(list.Pixmap(-1).isNull());

    QImage canvas(32, 32, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    EXPECT_TRUE(list.Draw(0, painter, 8, 8));
    EXPECT_FALSE(list.Draw(5, painter, 0, 0));
    painter.end();
    EXPECT_EQ(QColor(canvas.pixel(10, 10)), QColor(Qt::blue));
    EXPECT_EQ(QColor(canvas.pixel(2, 2)), QColor(Qt::white));
}

TEST(ImageLists, SystemIconIndexesAreSharedByTypeAndAlikeInBothLists)
{
    uitest::TestApplication();
    const std::string folder = testsupport::RunFolder() + "/icons";
    QDir().mkpath(QString::fromStdString(folder + "/sub"));
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(folder + "/a.jpg"));
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(folder + "/b.jpg"));

    const int a = SystemIconIndex(folder + "/a.jpg", false);
    ASSERT_GE(a, 0);
    EXPECT_EQ(SystemIconIndex(folder + "/b.jpg", false), a);
    const int sub = SystemIconIndex(folder + "/sub", false);
    ASSERT_GE(sub, 0);
    EXPECT_NE(sub, a);
    const int open = SystemIconIndex(folder + "/sub", true);
    EXPECT_GE(open, 0);
    EXPECT_EQ(SystemImageList(true)->Count(), SystemImageList(false)->Count());
    EXPECT_EQ(SystemImageList(true)->Pixmap(a).size(), QSize(16, 16));
    EXPECT_EQ(SystemImageList(false)->Pixmap(a).size(), QSize(32, 32));
}

}  // namespace
