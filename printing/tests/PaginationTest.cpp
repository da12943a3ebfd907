// The layout passes over real pictures: TIFF pages read through the standard picture plug-in
// and pictures held in memory, run directly and on the layout thread.

#include "printing/PrintDlgState.h"

#include "core/ThreadLib.h"
#include "imaging/Dib.h"
#include "model/DirEntry.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/Window.h"
#include "plugins/host/Image.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QFontMetrics>
#include <QObject>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TiffPage {
    int width, height;
    float resolution;  // per resolution unit
    int unit;          // RESUNIT_INCH or RESUNIT_CENTIMETER
};

bool WriteTiff(const std::string& path, const std::vector<TiffPage>& pages)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const TiffPage& page = pages[p];
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.height);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<int>(p), static_cast<int>(pages.size()));
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, page.resolution);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, page.resolution);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, page.unit);
        std::vector<unsigned char> row(static_cast<std::size_t>(page.width) * 3, 0x80);
        for (int y = 0; y < page.height; ++y)
            if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) < 0) {
                TIFFClose(tiff);
                return false;
            }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return true;
}

// A caption per entry that says whose it is, and a way to step in at a given cell.
class CaptionContext : public modeltest::TestDataManagerContext {
public:
    std::string GetFieldText(const DirEntryRefCountPtr& entry, const std::string& text) override
    {
        ++calls;
        if (onCaption)
            onCaption(calls);
        return text + " " + entry->GetPath();
    }
    int calls = 0;
    std::function<void(int)> onCaption;
};

class Pagination : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        threadsOpened_ = ThreadLib::Initialize() != 0;
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        modelScope_ = std::make_unique<modeltest::FolderModelScope>(&modelPlugIns_);
        context_ = std::make_unique<CaptionContext>();
        state_ = std::make_unique<CPrintDlgState>();
        DeviceMetrics letter;
        letter.physicalWidth = 2550;
        letter.physicalHeight = 3300;
        letter.logPixelsX = letter.logPixelsY = 300;
        state_->SetPageMetrics(letter);
        state_->CreateTextFonts();
        state_->beep = [this] { ++beeps_; };
    }

    void TearDown() override
    {
        state_.reset();
        entries_.RemoveAll();
        pictures_.clear();
        context_.reset();
        modelScope_.reset();
        manager_.reset();
        if (threadsOpened_)
            ThreadLib::Shutdown();
    }

    Image* AddFile(const std::string& name, const std::vector<TiffPage>& pages)
    {
        const std::string path = files_.file(name);
        EXPECT_TRUE(WriteTiff(path, pages));
        pictures_.push_back(std::make_unique<Image>(*manager_, path.c_str()));
        state_->pictures.push_back(pictures_.back().get());
        entries_.Add(context_->GetEntry(path));
        return pictures_.back().get();
    }

    Image* AddFromMemory(int width, int height)
    {
        pictures_.push_back(std::make_unique<Image>(*manager_, nullptr, false));
        // The picture keeps a bitmap of its own; the Dib stays the caller's.
        Dib* dib = NewDib(width, height, 24);
        EXPECT_EQ(pictures_.back()->SetFromDib(dib), 1);
        DeleteDib(dib);
        state_->pictures.push_back(pictures_.back().get());
        return pictures_.back().get();
    }

    // Starts the layout thread with a window that records what it is posted, and runs the
    // event loop until the layout has ended.
    bool RunLayoutThread(std::vector<UINT>* posted, WPARAM* pageCount)
    {
        QObject window;
        const HWND handle = WindowHandle(&window);
        bool done = false;
        SetMessageProc(handle, [&](Message& message) {
            posted->push_back(message.message);
            if (message.message == WM_PRINT_LAYOUT_DONE) {
                *pageCount = message.wParam;
                done = true;
            }
            return LRESULT{0};
        });
        state_->window = handle;
        EXPECT_TRUE(state_->StartLayout());
        const bool ended = uitest::RunUntil([&] { return done; }, 20000);
        state_->window = nullptr;
        return ended && !state_->IsLayoutRunning();
    }

    std::vector<int> SubPages() const
    {
        std::vector<int> order;
        for (const PrintPage& page : state_->pages)
            for (const PrintCell& cell : page)
                order.push_back(cell.pictureSubPage);
        return order;
    }

    testsupport::TempDir plugIns_, journal_, files_;
    bool threadsOpened_ = false;
    std::unique_ptr<PlugInManager> manager_;
    modeltest::TestPlugIns modelPlugIns_;
    std::unique_ptr<modeltest::FolderModelScope> modelScope_;
    std::unique_ptr<CaptionContext> context_;
    std::vector<std::unique_ptr<Image>> pictures_;
    CDirRefTable entries_;
    std::unique_ptr<CPrintDlgState> state_;
    std::atomic<int> beeps_{0};
};

}  // namespace

TEST_F(Pagination, EachCopyOfAPictureTakesItsPagesInOrder)
{
    AddFile("three.tif", {{60, 40, 72, RESUNIT_INCH}, {60, 40, 72, RESUNIT_INCH}, {60, 40, 72, RESUNIT_INCH}});
    state_->copiesPerPicture = 2;
    state_->RunFullPagePass();
    EXPECT_FALSE(state_->layoutFailed);
    EXPECT_EQ(state_->pageCount, 6);
    EXPECT_EQ(SubPages(), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    for (const PrintPage& page : state_->pages)
        EXPECT_EQ(page.size(), 1u);
}

TEST_F(Pagination, ActualSizeFollowsThePicturesResolution)
{
    AddFile("ten-cm.tif", {{1181, 1181, 118.1f, RESUNIT_CENTIMETER}});
    AddFile("inch.tif", {{150, 300, 150, RESUNIT_INCH}});
    state_->fullPage.nSize = kSizeActual;
    state_->RunFullPagePass();
    ASSERT_EQ(state_->pageCount, 2);
    // 10 cm at 300 pixels per inch.
    EXPECT_EQ(state_->pages[0][0].width, 1181);
    EXPECT_EQ(state_->pages[0][0].height, 1181);
    EXPECT_EQ(state_->pages[1][0].width, 300);
    EXPECT_EQ(state_->pages[1][0].height, 600);

    // A zoomed view prints at the screen's density times the zoom.
    state_->scale = 2.0;
    state_->screenPixelsPerInchX = state_->screenPixelsPerInchY = 100;
    state_->RunFullPagePass();
    EXPECT_EQ(state_->pages[1][0].width, 150 * 3 * 2);
}

TEST_F(Pagination, AutoRotationTurnsOnlyPicturesOfTheOtherOrientation)
{
    AddFromMemory(400, 400);  // square counts as landscape
    AddFromMemory(300, 400);  // portrait
    AddFromMemory(400, 300);  // landscape
    state_->fullPage.nSize = kSize6x4;
    state_->fullPage.fIsAutoRotate = 1;
    state_->RunFullPagePass();
    ASSERT_EQ(state_->pageCount, 3);
    EXPECT_EQ(state_->pages[0][0].rotated, 0);
    EXPECT_EQ(state_->pages[1][0].rotated, 1);
    EXPECT_EQ(state_->pages[2][0].rotated, 0);
    // 6 x 4 inches, each picture fitted inside.
    EXPECT_EQ(state_->pages[0][0].width, 1200);
    EXPECT_EQ(state_->pages[0][0].height, 1200);
    EXPECT_EQ(state_->pages[2][0].width, 1600);
    EXPECT_EQ(state_->pages[2][0].height, 1200);
}

TEST_F(Pagination, ACropToFitCoversTheBoxAndCutsTheOverflowEvenly)
{
    AddFromMemory(800, 400);
    state_->fullPage.nSize = kSize6x4;
    state_->fullPage.fIsCropToFit = 1;
    state_->RunFullPagePass();
    ASSERT_EQ(state_->pageCount, 1);
    const PrintCell& cell = state_->pages[0][0];
    EXPECT_EQ(cell.width, 1800);
    EXPECT_EQ(cell.height, 1200);
    EXPECT_DOUBLE_EQ(cell.cropX, (2400.0 - 1800.0) / 2400.0 / 2);
    EXPECT_DOUBLE_EQ(cell.cropY, 0.0);
}

TEST_F(Pagination, ThePositionPlacesThePictureInTheNineSpotsOfTheArea)
{
    AddFromMemory(600, 400);
    state_->fullPage.nSize = kSize6x4;  // 1800 x 1200 in the area (300, 300, 2250, 3000)
    const struct {
        int position;
        int left, top;
    } cases[] = {{0, 300, 300}, {1, 375, 300}, {2, 450, 300}, {4, 375, 1050}, {8, 450, 1800}, {12, 450, 1800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        state_->fullPage.nPosition = static_cast<std::int8_t>(c.position);
        state_->RunFullPagePass();
        ASSERT_EQ(state_->pageCount, 1);
        const PrintCell& cell = state_->pages[0][0];
        EXPECT_EQ(cell.left, c.left);
        EXPECT_EQ(cell.top, c.top);
        EXPECT_EQ(cell.caption.left, 300);
        EXPECT_EQ(cell.caption.top, c.top + 1200);
    }
}

TEST_F(Pagination, AHugeStoredLineCountFailsTheLayoutInsteadOfWrapping)
{
    AddFromMemory(100, 100);
    state_->fullPage.fUseHeader = 1;
    state_->fullPage.strHdrText = "Header";
    state_->fullPage.bHeaderNumLines = 1;
    state_->fullPage.HeaderNumLines = 0x7FFFFFFF;
    state_->RunFullPagePass();
    EXPECT_TRUE(state_->layoutFailed);
    EXPECT_EQ(state_->pageCount, 0);
    EXPECT_TRUE(state_->pages.empty());
}

TEST_F(Pagination, PicturesFromMemoryGetNoCaptionAndNothingIsReadPastTheEntries)
{
    AddFile("one.tif", {{40, 30, 72, RESUNIT_INCH}});
    AddFromMemory(40, 30);
    AddFromMemory(40, 30);
    state_->context = context_.get();
    state_->entries = &entries_;
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        state_->mode = mode;
        state_->fullPage.fUseCaption = state_->contactSheet.fUseCaption = 1;
        state_->fullPage.strCaptionText = state_->contactSheet.strCaptionText = "Caption";
        context_->calls = 0;
        mode == 1 ? state_->RunFullPagePass() : state_->RunContactSheetPass();
        ASSERT_FALSE(state_->layoutFailed);
        std::vector<std::string> captions;
        for (const PrintPage& page : state_->pages)
            for (const PrintCell& cell : page)
                captions.push_back(cell.captionText);
        EXPECT_EQ(captions, (std::vector<std::string>{"Caption " + files_.file("one.tif"), "", ""}));
        EXPECT_EQ(context_->calls, 1);
    }
}

TEST_F(Pagination, AStopRequestKeepsThePagesMadeSoFar)
{
    for (int i = 0; i < 5; ++i)
        AddFile("p" + std::to_string(i) + ".tif", {{40, 30, 72, RESUNIT_INCH}});
    state_->context = context_.get();
    state_->entries = &entries_;
    state_->fullPage.fUseCaption = 1;
    state_->fullPage.strCaptionText = "Caption";
    // The caption of the second cell is looked up while it is laid out: stop there.
    context_->onCaption = [this](int call) {
        if (call == 2)
            state_->RequestLayoutStop();
    };
    state_->RunFullPagePass();
    EXPECT_EQ(state_->pages.size(), 2u);
    EXPECT_EQ(state_->pageCount, 2);
}

TEST_F(Pagination, TheGridIsCutToWhatFitsAndCellsFillRowsFirst)
{
    for (int i = 0; i < 7; ++i)
        AddFromMemory(300, 200);
    state_->mode = 2;
    ContactSheetFormat& sheet = state_->contactSheet;
    sheet.iThumbColumns = 50;  // more than fit
    sheet.iThumbRows = 2;
    state_->RunContactSheetPass();
    ASSERT_FALSE(state_->layoutFailed);
    // 6.5 inches at 300 with 0.5-inch spacing and 32-pixel cells: 1950 / 182, plus the last.
    EXPECT_EQ(sheet.iMaxColumns, 11);
    EXPECT_EQ(sheet.iThumbColumns, 11);
    EXPECT_TRUE(state_->columnsChanged);
    ASSERT_EQ(state_->pageCount, 1);
    ASSERT_EQ(state_->pages[0].size(), 7u);

    sheet.iThumbColumns = 3;
    state_->RunContactSheetPass();
    ASSERT_EQ(state_->pageCount, 2);  // 3 x 2 cells a page
    EXPECT_EQ(state_->pages[0].size(), 6u);
    const PrintCell& second = state_->pages[0][1];
    const PrintCell& fourth = state_->pages[0][3];
    EXPECT_EQ(second.cellLeft - state_->pages[0][0].cellLeft, sheet.siThumbFrame.cx + 150);
    EXPECT_EQ(fourth.cellLeft, state_->pages[0][0].cellLeft);
    EXPECT_GT(fourth.cellTop, second.cellTop);
    // Each picture fitted in its box at its aspect, centred.
    EXPECT_NEAR(second.width * 2, second.height * 3, 3);
    EXPECT_LE(second.width, sheet.siThumbnail.cx);
    EXPECT_GE(second.left, second.pictureBox.left);

    // A stored count below one is one column, not a division by zero.
    sheet.iThumbColumns = 0;
    state_->RunContactSheetPass();
    EXPECT_FALSE(state_->layoutFailed);
    EXPECT_EQ(state_->pageCount, 4);
}

TEST_F(Pagination, CaptionsTakeABandAboveOrBelowEveryCell)
{
    AddFile("one.tif", {{300, 200, 72, RESUNIT_INCH}});
    state_->context = context_.get();
    state_->entries = &entries_;
    state_->mode = 2;
    ContactSheetFormat& sheet = state_->contactSheet;
    sheet.fUseCaption = 1;
    sheet.strCaptionText = "Caption";
    sheet.bCaptionNumLines = 1;
    sheet.CaptionNumLines = 2;
    const int line = QFontMetrics(state_->captionFont).height();

    const struct {
        std::int8_t capAlign;
        bool below;
    } cases[] = {{1, false}, {7, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capAlign);
        sheet.capAlign = c.capAlign;
        state_->RunContactSheetPass();
        ASSERT_EQ(state_->pageCount, 1);
        EXPECT_EQ(sheet.nCaptionHeight, 2 * line);
        EXPECT_EQ(sheet.fCaptionBelow, c.below ? 1 : 0);
        const PrintCell& cell = state_->pages[0][0];
        EXPECT_EQ(cell.caption.bottom - cell.caption.top, 2 * line);
        EXPECT_EQ(cell.caption.right - cell.caption.left, sheet.siThumbFrame.cx);
        if (c.below) {
            EXPECT_EQ(cell.caption.top, cell.cellTop + sheet.siThumbFrame.cy + 1);
        } else {
            EXPECT_EQ(cell.cellTop, cell.caption.top + 2 * line + 1);
        }
        EXPECT_EQ(cell.captionText, "Caption " + files_.file("one.tif"));
        EXPECT_EQ(cell.captionFlags & (DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL),
                  UINT{DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL});
    }
}

TEST_F(Pagination, AnAreaNarrowerThanOneCellFailsWithOneBeep)
{
    AddFromMemory(100, 100);
    state_->mode = 2;
    state_->contactSheet.MarginLeft = state_->contactSheet.MarginRight = 4.2f;  // 30 pixels left
    std::vector<UINT> posted;
    WPARAM pages = 99;
    ASSERT_TRUE(RunLayoutThread(&posted, &pages));
    EXPECT_TRUE(state_->layoutFailed);
    EXPECT_EQ(pages, 0u);
    EXPECT_TRUE(state_->pages.empty());
    EXPECT_EQ(posted, std::vector<UINT>{WM_PRINT_LAYOUT_DONE});
    EXPECT_TRUE(uitest::RunUntil([&] { return beeps_.load() >= 1; }));
    EXPECT_EQ(beeps_.load(), 1);
}

TEST_F(Pagination, TheLayoutThreadTellsWhenThePreviewPageIsCompleteAndWhenItEnds)
{
    for (int i = 0; i < 3; ++i)
        AddFromMemory(200, 100);
    state_->currentPage = 1;
    std::vector<UINT> posted;
    WPARAM pages = 0;
    ASSERT_TRUE(RunLayoutThread(&posted, &pages));
    EXPECT_EQ(pages, 3u);
    EXPECT_EQ(posted, (std::vector<UINT>{WM_PRINT_PREVIEW_PAGE_READY, WM_PRINT_LAYOUT_DONE}));
    EXPECT_EQ(beeps_.load(), 0);
}
