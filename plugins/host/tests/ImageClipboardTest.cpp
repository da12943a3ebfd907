// The picture copied to the clipboard (pages, rectangles, turns, the file beside it) and the
// short description of a picture, over the scripted test decoder.

#include "plugins/host/ImageClipboard.h"

#include "core/RegKey.h"
#include "platform/ui/ClipboardFiles.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "testsupport/TempDir.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr DWORD kScriptCode = 'L' | 'V' << 8 | 'X' << 16 | 'S' << 24;

class ImageClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, "Software\\Qor Systems");
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
        key.WriteString("PIFolderV2", folder_.path().c_str());
        fs::copy_file(std::string(LUMVEX_TEST_PLUGIN_DIR) + "/IDP_Script.zpm", folder_.file("IDP_Script.zpm"));
        manager_ = std::make_unique<PlugInManager>();
        manager_->SetJournalFolder(journal_.path());
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Lumvex";
        ASSERT_TRUE(manager_->Init(host));
        manager_->BeginUnattended();
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        QGuiApplication::clipboard()->clear();
        window_ = std::make_unique<QWidget>();
    }

    std::unique_ptr<Image> Picture(const std::string& script)
    {
        path_ = files_.file("picture.lvs");
        std::ofstream(path_, std::ios::binary) << "LVXS " << script;
        return std::make_unique<Image>(*manager_, path_.c_str());
    }

    static QImage ClipboardPicture()
    {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QImage png;
        if (mime)
            png.loadFromData(mime->data(kPngMimeType), "PNG");
        return png;
    }

    HWND Window() { return WindowHandle(window_.get()); }

    testsupport::TempDir folder_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
    std::string path_;
    std::unique_ptr<QWidget> window_;
};

// Page p's pixel (0, 0) has blue 50p (see the scripted decoder).
TEST_F(ImageClipboard, ThePageAskedForIsCopiedWithItsFileAsACopy)
{
    auto image = Picture("w=6 h=4 pages=3");
    ASSERT_EQ(CopyImageToClipboard(image.get(), 1, nullptr, nullptr, nullptr, Window(), 0), 1);
    const QImage copied = ClipboardPicture();
    ASSERT_EQ(copied.size(), QSize(6, 4));
    EXPECT_EQ(qBlue(copied.pixel(0, 0)), 50);
    EXPECT_EQ(ClipboardFiles(), std::vector<std::string>{path_});
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->data(kGnomeCopiedFilesMimeType).startsWith("copy\n"));
    EXPECT_EQ(image->GetCurrentPage(), 0) << "the caller's picture is left as it was";
}

TEST_F(ImageClipboard, TurnsAndRectanglesAreCheckedAndApplied)
{
    auto image = Picture("w=300 h=200");
    ASSERT_EQ(CopyImageToClipboard(image.get(), 0, nullptr, nullptr, nullptr, Window(), kCopyRotateRight), 1);
    EXPECT_EQ(ClipboardPicture().size(), QSize(200, 300));

    struct Case {
        RECT rect;
        DWORD flags;
        int result;
        QSize size;
    } cases[] = {
        {{10, 20, 19, 24}, 0, 1, QSize(10, 5)},
        {{0, 0, 299, 199}, 0, 1, QSize(300, 200)},
        {{0, 0, 300, 100}, 0, 0, QSize(0, 0)},                   // the right edge equals the width
        {{0, 0, 100, 200}, 0, 0, QSize(0, 0)},                   // the bottom edge equals the height
        {{0, 0, 199, 250}, kCopyRotateLeft, 1, QSize(200, 251)}, // turned, the sides swap roles
        {{5, 5, 5, 9}, 0, 0, QSize(0, 0)},                       // empty
    };
    for (const Case& c : cases) {
        QGuiApplication::clipboard()->clear();
        EXPECT_EQ(CopyImageToClipboard(image.get(), 0, &c.rect, nullptr, nullptr, Window(), c.flags), c.result)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
        EXPECT_EQ(ClipboardPicture().size(), c.size);
    }
    EXPECT_EQ(CopyImageToClipboard(image.get(), 0, nullptr, nullptr, nullptr, nullptr, 0), 0) << "no window";
}

TEST_F(ImageClipboard, InformationTexts)
{
    struct Case {
        const char* path;
        int width, height, colorType, pages;
        bool brackets, folder, format;
        std::string text;
    } cases[] = {
        {"/pictures/Tree", 640, 480, 24, 1, true, false, true, "tree (640x480x24b scripted test picture)"},
        {"/pictures/Tree", 640, 480, 24, 3, true, false, true, "tree (3@640x480x24b scripted test picture)"},
        {"/pictures/Tree", 0, 480, 24, 1, true, false, true, "Tree "},
        {"/pictures/Tree", 640, 0, 24, 1, true, false, true, "Tree "},
        {"/pictures/Tree.JPG", 16, 16, 8, 1, false, false, false, "tree.jpg 16x16x256 "},
        {"/pictures/Tree.JPG", 16, 16, 99, 1, false, true, false, "/pictures/tree.jpg 16x16 "},
        {nullptr, 2, 3, 1, 1, true, false, false, "(2x3x2 )"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildImageInfoText(*manager_, c.path, kScriptCode, c.width, c.height, c.colorType, c.pages,
                                     c.brackets, c.folder, c.format),
                  c.text);
}

} // namespace
