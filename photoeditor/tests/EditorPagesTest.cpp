// The page copies of edited pages, the unsaved-page test and the rules of the window's file and
// zoom commands, without a window.

#include "photoeditor/frame/EditorPages.h"
#include "photoeditor/frame/FrameText.h"

#include "imaging/Dib.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

Dib* Picture(LONG width, LONG height, WORD bits, int seed)
{
    Dib* dib = NewDib(width, height, bits, bits <= 8 ? (1u << bits) : 0);
    for (std::size_t i = 0; i < dib->GetImageSize(); ++i)
        dib->bits[i] = static_cast<BYTE>(i * 7 + seed);
    return dib;
}

bool SamePicture(const Dib& a, const Dib& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           a.header->biBitCount == b.header->biBitCount && a.GetImageSize() == b.GetImageSize() &&
           std::memcmp(a.bits, b.bits, a.GetImageSize()) == 0;
}

class PageCopyTest : public ::testing::Test {
protected:
    testsupport::TempDir work_{"page-copies"};
};

TEST_F(PageCopyTest, CopiesComeBackWholeForEveryDepth)
{
    for (WORD bits : {8, 24, 64}) {
        std::unique_ptr<Dib, void (*)(Dib*)> picture(Picture(31, 17, bits, bits), DeleteDib);
        CQORPhotoEditorPage page;
        ASSERT_TRUE(SavePageCopy(page, *picture, work_.path())) << bits;
        EXPECT_EQ(page.hasCopy, 1);
        // The copy is private to the user and lies in the work folder.
        struct stat info {};
        ASSERT_EQ(::stat(page.temporaryFileName.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(std::filesystem::path(page.temporaryFileName).parent_path(), std::filesystem::path(work_.path()));
        std::unique_ptr<Dib, void (*)(Dib*)> back(LoadPageCopy(page), DeleteDib);
        ASSERT_TRUE(back) << bits;
        EXPECT_TRUE(SamePicture(*picture, *back)) << bits;
        EXPECT_EQ(back->IsDeep(), picture->IsDeep());
    }
}

TEST_F(PageCopyTest, RewritingReusesTheFileAndDeletingRemovesIt)
{
    std::unique_ptr<Dib, void (*)(Dib*)> first(Picture(64, 48, 24, 1), DeleteDib);
    std::unique_ptr<Dib, void (*)(Dib*)> second(Picture(8, 8, 24, 2), DeleteDib);
    CQORPhotoEditorPage page;
    ASSERT_TRUE(SavePageCopy(page, *first, work_.path()));
    const std::string name = page.temporaryFileName;
    // A smaller second picture leaves nothing of the first behind it.
    ASSERT_TRUE(SavePageCopy(page, *second, work_.path()));
    EXPECT_EQ(page.temporaryFileName, name);
    std::unique_ptr<Dib, void (*)(Dib*)> back(LoadPageCopy(page), DeleteDib);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SamePicture(*second, *back));
    DeletePageCopy(page);
    EXPECT_EQ(page.hasCopy, 0);
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(PageCopyTest, DamagedCopiesGiveNoPicture)
{
    std::unique_ptr<Dib, void (*)(Dib*)> picture(Picture(40, 30, 24, 3), DeleteDib);
    struct Case {
        const char* name;
        void (*damage)(CQORPhotoEditorPage&);
    } cases[] = {
        {"truncated", [](CQORPhotoEditorPage& page) { ASSERT_EQ(::ftruncate(page.file, page.compressedSize / 2), 0); }},
        {"flipped byte",
         [](CQORPhotoEditorPage& page) {
             const BYTE junk[8] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
             ASSERT_EQ(::pwrite(page.file, junk, sizeof junk, page.compressedSize / 2), 8);
         }},
        // The copy unpacks, but to fewer bytes than were stored.
        {"packed size wrong", [](CQORPhotoEditorPage& page) { page.packedSize += 1; }},
        {"no copy", [](CQORPhotoEditorPage& page) { page.hasCopy = 0; }},
    };
    for (const Case& c : cases) {
        CQORPhotoEditorPage page;
        ASSERT_TRUE(SavePageCopy(page, *picture, work_.path()));
        c.damage(page);
        Dib* back = LoadPageCopy(page);
        EXPECT_EQ(back, nullptr) << c.name;
        DeleteDib(back);
    }
}

TEST_F(PageCopyTest, AFolderThatCannotTakeTheCopyLeavesNoCopy)
{
    std::unique_ptr<Dib, void (*)(Dib*)> picture(Picture(10, 10, 24, 4), DeleteDib);
    CQORPhotoEditorPage page;
    EXPECT_FALSE(SavePageCopy(page, *picture, work_.path() + "/missing"));
    EXPECT_EQ(page.hasCopy, 0);
    std::vector<std::unique_ptr<CQORPhotoEditorPage>> pages;
    pages.push_back(std::make_unique<CQORPhotoEditorPage>());
    EXPECT_FALSE(IsAnyPageChanged(true, pages));
}

TEST(EditorPagesTest, AnyPageChanged)
{
    std::vector<std::unique_ptr<CQORPhotoEditorPage>> pages;
    for (int i = 0; i < 3; ++i)
        pages.push_back(std::make_unique<CQORPhotoEditorPage>());
    EXPECT_FALSE(IsAnyPageChanged(true, pages));
    // A page left with its edits counts although the current page is clean.
    pages[2]->hasCopy = 1;
    EXPECT_TRUE(IsAnyPageChanged(true, pages));
    EXPECT_FALSE(IsAnyPageChanged(false, pages));
    pages[2]->hasCopy = 0;
    pages[0]->modified = 1;
    EXPECT_TRUE(IsAnyPageChanged(true, pages));
}

TEST(EditorPagesTest, ExportNames)
{
    struct Case {
        std::string path;
        int index, count;
        std::string expected;
    } cases[] = {
        {"/p/photo.tif", 0, 8, "/p/photo_p1.jpg"},
        {"/p/photo.tif", 7, 8, "/p/photo_p8.jpg"},
        // Nine pages: the width follows count + 1.
        {"/p/photo.tif", 0, 9, "/p/photo_p01.jpg"},
        {"/p/photo.tif", 8, 9, "/p/photo_p09.jpg"},
        {"/p/photo.tif", 0, 99, "/p/photo_p001.jpg"},
        {"/p/photo.tif", 98, 99, "/p/photo_p099.jpg"},
        {"/p/photo", 1, 3, "/p/photo_p2.jpg"},
        {"/p/my.pics/photo", 0, 3, "/p/my.pics/photo_p1.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageExportName(c.path, c.index, c.count, "jpg"), c.expected) << c.path << c.index << c.count;
}

TEST(EditorPagesTest, ZoomSteps)
{
    struct Case {
        int clientWidth, clientHeight, width, height;
        const char* expected;
    } cases[] = {
        {1000, 800, 100, 100, "1:1"},   // never enlarged
        {1000, 800, 4000, 3000, "1:4"}, // a ratio of exactly 0.25
        {1000, 800, 4001, 3000, "1:5"},   {1000, 800, 1500, 1200, "2:3"},
        {1000, 800, 100000, 100, "1:17"}, // too wide for any level: the smallest
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ZoomTableEntry(ZoomToFitIndex(c.clientWidth, c.clientHeight, c.width, c.height)).label, c.expected)
            << c.width << "x" << c.height;
    EXPECT_EQ(ZoomInIndex(kZoomLevels - 1), kZoomLevels - 1);
    EXPECT_EQ(ZoomOutIndex(0), 0);
    EXPECT_EQ(ZoomInIndex(kActualSizeZoom), kActualSizeZoom + 1);
    EXPECT_EQ(ZoomOutIndex(kActualSizeZoom), kActualSizeZoom - 1);
}

TEST(EditorPagesTest, SuggestedNames)
{
    struct Case {
        bool readOnly;
        std::string current, display;
        int counter;
        std::string expected;
        bool counted;
    } cases[] = {
        {false, "", "", 0, "Image1", true},
        {false, "", "", 1, "Image2", true},
        {false, "/p/a.jpg", "/p/a.jpg", 0, "a.jpg", false},
        // Only the doubled extension goes, once.
        {false, "", "/t/shot.bmp.bmp", 0, "shot.bmp", false},
        {true, "/ro/x.png", "/ro/x.png", 0, "x.png", false},
    };
    for (const Case& c : cases) {
        bool counted = !c.counted;
        EXPECT_EQ(SuggestedSaveName(c.readOnly, c.current, c.display, c.counter, &counted), c.expected);
        EXPECT_EQ(counted, c.counted) << c.expected;
    }
}

TEST(EditorPagesTest, PathLists)
{
    EXPECT_EQ(SplitPathList("a\r\nb\r\nc\r\nd\r\ne\r\n", 2), (std::vector<std::string>{"a", "b"}));
    // A last entry without its line end is not taken.
    EXPECT_EQ(SplitPathList("a\r\nb", -1), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(SplitPathList("", -1).empty());
}

TEST(EditorPagesTest, OnlyFilesInOwnFoldersAreTemporary)
{
    testsupport::TempDir root("own-temporary");
    const std::string work = root.path() + "/work";
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(root.path() + "/user/work");
    std::filesystem::create_symlink(work, root.path() + "/link");
    EXPECT_TRUE(IsOwnTemporaryFile(work + "/qor1.bmp", {work}));
    EXPECT_TRUE(IsOwnTemporaryFile(root.path() + "/link/qor1.bmp", {work}));
    // A user's file whose path merely contains the work folder's name is not ours.
    EXPECT_FALSE(IsOwnTemporaryFile(root.path() + "/user" + work + "/a.bmp", {work}));
    EXPECT_FALSE(IsOwnTemporaryFile(work + "/../a.bmp", {work}));
    EXPECT_FALSE(IsOwnTemporaryFile(work + "/sub/a.bmp", {work}));
    EXPECT_FALSE(IsOwnTemporaryFile("a.bmp", {work}));
}

} // namespace
