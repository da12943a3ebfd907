#include "platform/ui/ClipboardFiles.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/TestHarness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

TEST(ClipboardFiles, CopyAndCutAreMarkedAsTheDesktopsReadThem)
{
    uitest::TestApplication();
    const std::vector<std::string> paths{"/tmp/相片 #1.jpg", "/tmp/b%c.png"};
    ASSERT_TRUE(PutFilesOnClipboard(paths, kFilesEffectCopy));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->data(kFileUriListMime).toStdString(),
              "file:///tmp/%E7%9B%B8%E7%89%87%20%231.jpg\r\nfile:///tmp/b%25c.png\r\n");
    EXPECT_TRUE(mime->data(kGnomeCopiedFilesMimeType).startsWith("copy\nfile:///tmp/"));
    EXPECT_FALSE(mime->hasFormat(kKdeCutSelectionMimeType));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
    DWORD effect = 0;
    EXPECT_EQ(ClipboardFiles(&effect), paths);
    EXPECT_EQ(effect, kFilesEffectCopy);

    ASSERT_TRUE(PutFilesOnClipboard({paths[0]}, kFilesEffectMove));
    mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->data(kGnomeCopiedFilesMimeType).toStdString(), "cut\nfile:///tmp/%E7%9B%B8%E7%89%87%20%231.jpg");
    EXPECT_EQ(mime->data(kKdeCutSelectionMimeType), "1");
    EXPECT_EQ(ClipboardFiles(&effect), std::vector<std::string>{paths[0]});
    EXPECT_EQ(effect, kFilesEffectMove);
}

TEST(ClipboardFiles, APictureTravelsAsPngBesideItsFile)
{
    uitest::TestApplication();
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(PutFilesOnClipboard({"/tmp/a.jpg"}, kFilesEffectCopy, &picture));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QImage png;
    ASSERT_TRUE(png.loadFromData(mime->data(kPngMimeType), "PNG"));
    EXPECT_EQ(png.size(), QSize(3, 2));
    EXPECT_TRUE(ClipboardHasFiles());
    EXPECT_FALSE(PutFilesOnClipboard({}, kFilesEffectCopy));
}

// Another program's list is read with care: only absolute local paths of sane length.
TEST(ClipboardFiles, ForeignListsGiveOnlyUsableLocalPaths)
{
    uitest::TestApplication();
    const std::string tooLong = "file:///" + std::string(kMaxForeignPathLength + 1, 'a');
    struct Case {
        const char* what;
        QByteArray list;
        std::vector<std::string> files;
    } cases[] = {
        {"comments and blanks", "# comment\r\n\r\nfile:///tmp/a.jpg\r\n", {"/tmp/a.jpg"}},
        {"other schemes", "http://example.com/a.jpg\nsmb://host/a.jpg\nfile:///tmp/b.jpg", {"/tmp/b.jpg"}},
        {"a zero byte", "file:///tmp/a%00b.jpg\nfile:///tmp/c.jpg", {"/tmp/c.jpg"}},
        {"too long", QByteArray::fromStdString(tooLong) + "\nfile:///tmp/d.jpg", {"/tmp/d.jpg"}},
        {"a relative name", "a.jpg\nfile:///tmp/e.jpg", {"/tmp/e.jpg"}},
        {"a remote host", "file://otherhost/tmp/f.jpg", {}},
    };
    for (const Case& c : cases) {
        QMimeData mime;
        mime.setData(kFileUriListMime, c.list);
        EXPECT_EQ(LocalFilesOfMimeData(&mime), c.files) << c.what;
    }
}
