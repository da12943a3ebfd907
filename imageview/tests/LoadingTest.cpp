// Progressive loading over a slow scripted decoder: bands appear while the page loads, every
// posted band is painted, a stop ends the load within one portion, and the owner hears how
// each load ended.

#include "imageview/tests/ViewFixture.h"
#include "platform/sync/SystemThread.h"
#include "plugins/host/testing/HeldScriptStep.h"
#include "testsupport/Wait.h"

#include <QObject>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

namespace {

using namespace viewtest;

// Pixel (x, y) of a 24-bit scripted page 0 (see the scripted decoder).
QRgb ScriptColour(int x, int y)
{
    return qRgb((x * y + 11) & 255, (23 * y) & 255, (37 * x) & 255);
}

// Rows of the page's bitmap that hold decoded pixels (the scripted rows are never black, since
// their red is at least 11); read only when no decode thread writes them (while one does, the
// view's LoadedRows is what may be read).
int DecodedRows(Image& image)
{
    DIBSECTION section{};
    if (!GetDibSection(image.GetPageBitmap(0), &section) || section.dsBmih.biBitCount != 24)
        return -1;
    const int height = std::abs(section.dsBmih.biHeight);
    const DWORD stride = DibRowBytes(section.dsBmih.biWidth, 24);
    int rows = 0;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = static_cast<const BYTE*>(section.dsBits) + static_cast<std::size_t>(stride) * y;
        rows += row[2] != 0;
    }
    return rows;
}

// The kernel's ids of this process's threads.
std::set<DWORD> ProcessThreads()
{
    std::set<DWORD> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(static_cast<DWORD>(std::stoul(entry.path().filename().string())));
    return ids;
}

// The scripted decoder's held step. A case that failed half way still lets its thread go, given
// up or not, and outlives it.
class HeldStep : public plugintest::HeldScriptStep {
public:
    using HeldScriptStep::HeldScriptStep;
    ~HeldStep()
    {
        release.Open();
        testsupport::WaitUntil([] { return ImageView::GivenUpLoads() == 0; });
    }
};

class LoadingTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        notify_ = std::make_unique<QObject>();
        SetMessageProc(WindowHandle(notify_.get()), [this](Message& message) {
            if (message.message == kNotify)
                ended_.push_back(static_cast<int>(message.wParam));
            return LRESULT{0};
        });
        view_->SetNotifyWindow(WindowHandle(notify_.get()), kNotify);
    }

    // Waits for the owner's notification of the end of a load.
    bool WaitForEnd()
    {
        return uitest::RunUntil([&] { return !ended_.empty(); }, 30000);
    }

    static constexpr UINT kNotify = WM_USER + 2;
    std::unique_ptr<QObject> notify_;
    std::vector<int> ended_;
};

TEST_F(LoadingTest, BandsAppearWhileThePageLoadsAndEveryPostedBandIsPainted)
{
    Image* image = Script("w=60 h=80 delay=15");
    view_->SetImage(image, kSetImageOwned, 0);
    view_->CenterImageWindow();
    view_->PrepareDecode(true);
    view_->CenterImageWindow();
    uitest::RunPending();
    view_->StartLoading(0, 2);
    // Part of the page is there while the rest still shows the background.
    ASSERT_TRUE(uitest::RunUntil([&] { return view_->posted.size() >= 10; }, 30000));
    ASSERT_TRUE(view_->IsLoading());
    uitest::RunPending();
    const QImage partial = GrabView();
    EXPECT_EQ(partial.pixel(5, 1) & 0xFFFFFF, ScriptColour(5, 1) & 0xFFFFFF);
    EXPECT_EQ(partial.pixel(5, 79) & 0xFFFFFF, qRgb(255, 0, 255) & 0xFFFFFF);

    ASSERT_TRUE(WaitForEnd());
    uitest::RunPending();
    EXPECT_EQ(ended_, std::vector<int>{1});
    ASSERT_GE(view_->portions, 20);
    // Every band reached the screen: it lies inside what the window painted.
    int unpainted = 0;
    for (const RECT& band : view_->posted) {
        const QRect area(QPoint(band.left, band.top), QPoint(band.right - 1, band.bottom - 1));
        unpainted += !QRegion(area).subtracted(view_->painted).isEmpty();
    }
    EXPECT_EQ(unpainted, 0);
    const QImage complete = GrabView();
    int wrong = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 60; ++x)
            wrong += (complete.pixel(x, y) & 0xFFFFFF) != (ScriptColour(x, y) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
}

// The owner may start slow work when it hears of the end (the viewer reads the next picture
// ahead): by then the last rows are already on the screen.
TEST_F(LoadingTest, TheLastBandsArePaintedBeforeTheOwnerHearsOfTheEnd)
{
    int unpaintedAtEnd = -1;
    SetMessageProc(WindowHandle(notify_.get()), [this, &unpaintedAtEnd](Message& message) {
        if (message.message != kNotify)
            return LRESULT{0};
        ended_.push_back(static_cast<int>(message.wParam));
        unpaintedAtEnd = 0;
        for (const RECT& band : view_->posted) {
            const QRect area(QPoint(band.left, band.top), QPoint(band.right - 1, band.bottom - 1));
            unpaintedAtEnd += !QRegion(area).subtracted(view_->painted).isEmpty();
        }
        return LRESULT{0};
    });
    Image* image = Script("w=60 h=80 delay=1");
    view_->SetImage(image, kSetImageOwned, 0);
    view_->CenterImageWindow();
    view_->PrepareDecode(true);
    view_->CenterImageWindow();
    uitest::RunPending();
    // One portion decodes the whole page while this thread is busy, so that the bands and the
    // end wait together in the queue, as they do behind a slow paint.
    view_->SetLoadTiming(20000, 20000, 10);
    view_->painted = QRegion();
    view_->StartLoading(0, kRowsTimeSliced);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (view_->IsLoading() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ended_, std::vector<int>{1});
    ASSERT_FALSE(view_->posted.empty());
    EXPECT_EQ(unpaintedAtEnd, 0);
}

// Fills the pixels of page 0's bitmap outside the part the loading reported with one value:
// the rows the decoder has not reached. Only while the decoder is held, so that nothing else
// writes the bitmap.
void FillUnreported(Image& image, const RECT& reported, BYTE value)
{
    DIBSECTION section{};
    ASSERT_TRUE(GetDibSection(image.GetPageBitmap(0), &section));
    ASSERT_EQ(section.dsBmih.biBitCount, 24);
    const int width = section.dsBmih.biWidth;
    const int height = std::abs(section.dsBmih.biHeight);
    const DWORD stride = DibRowBytes(width, 24);
    for (int y = 0; y < height; ++y) {
        const int stored = section.dsBmih.biHeight > 0 ? height - 1 - y : y;
        BYTE* row = static_cast<BYTE*>(section.dsBits) + static_cast<std::size_t>(stride) * stored;
        for (int x = 0; x < width; ++x)
            if (x < reported.left || x >= reported.right || y < reported.top || y >= reported.bottom)
                std::memset(row + 3 * x, value, 3);
    }
}

// While the decode thread fills the page, a paint reads only the part the loading reported:
// whatever the bitmap holds beyond it (here filled with two different values while the
// decoder stands still) never reaches the window, whatever the scale and resampling, even
// where the filters want the rows just past the reported ones.
TEST_F(LoadingTest, APaintDuringTheLoadReadsOnlyTheReportedPart)
{
    HeldStep held((std::filesystem::path(plugIns_.path()) / "IDP_Script.zpm").string());
    ASSERT_TRUE(held.IsSet());
    Image* image = Script("w=24 h=30 hold=7");
    view_->SetImage(image, kSetImageOwned, 0);
    view_->StartLoading(0, 1);
    ASSERT_TRUE(held.entered.WaitFor(1));
    uitest::RunPending();
    const RECT reported = view_->LoadedPart();
    ASSERT_GT(reported.bottom - reported.top, 0);
    ASSERT_LT(reported.bottom - reported.top, 30);

    struct Case {
        const char* name;
        double zoom;
        int layout;
        double gamma;
    };
    const Case cases[] = {{"cubic", 3.5, 0, 1.0},      {"linear", 3.5, 1, 1.0},
                          {"replicated", 3.5, 2, 1.0}, {"linear below 300 %", 2.0, 0, 1.0},
                          {"averaged", 0.6, 0, 1.0},   {"1:1 through the gamma", 1.0, 0, 1.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view_->SetLayoutOption(c.layout);
        view_->SetGamma(c.gamma);
        view_->SetZoom(c.zoom);
        view_->CenterImageWindow();
        uitest::RunPending();
        QImage grabs[2];
        for (const BYTE value : {BYTE{0}, BYTE{255}}) {
            FillUnreported(*image, reported, value);
            grabs[value ? 1 : 0] = GrabView();
        }
        ASSERT_FALSE(grabs[0].isNull());
        EXPECT_EQ(grabs[0], grabs[1]);
        int drawn = 0;
        for (int y = 0; y < grabs[0].height(); ++y)
            for (int x = 0; x < grabs[0].width(); ++x)
                drawn += (grabs[0].pixel(x, y) & 0xFFFFFF) != (qRgb(255, 0, 255) & 0xFFFFFF);
        EXPECT_GT(drawn, 0) << "the reported part is on the screen";
    }
    held.release.Open();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ended_, std::vector<int>{1});
}

// The owner may do anything with the picture once it hears that the load ended (the viewer
// decodes it again at its full size to edit it), however the load ended: by then the decode
// thread has let go of the picture, the view says so, and its progress is the picture's own.
TEST_F(LoadingTest, TheOwnerHearsOfTheEndOnlyOnceTheThreadHasLetGoOfThePicture)
{
    struct Seen {
        int end;
        bool loading;
        bool renderer;
        int progress;
        int decodedAgain;
    };
    std::vector<Seen> seen;
    Image* image = nullptr;
    SetMessageProc(WindowHandle(notify_.get()), [&](Message& message) {
        if (message.message != kNotify)
            return LRESULT{0};
        ended_.push_back(static_cast<int>(message.wParam));
        Seen now{static_cast<int>(message.wParam), view_->IsLoading(), image->HasRenderer(), view_->GetLoadProgress(),
                 0};
        DecodeOptions options;
        options.targetWidth = 20;
        options.targetHeight = 20;
        now.decodedAgain = image->Decode(options);
        seen.push_back(now);
        return LRESULT{0};
    });
    struct Case {
        const char* name;
        const char* script;
        bool stop;  // stopped after a few rows
        bool twice; // loaded a second time, complete when its thread starts
    };
    // The band decode fails on the bad band; a whole decode does not meet it.
    const Case cases[] = {{"completed", "w=40 h=30", false, false},
                          {"stopped", "w=16 h=400 delay=20", true, false},
                          {"complete when it started", "w=40 h=30", false, true},
                          {"failed", "w=16 h=40 badband=5", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        ended_.clear();
        image = Script(c.script);
        view_->SetImage(image, kSetImageOwned, 0);
        view_->StartLoading(0, kRowsTimeSliced);
        if (c.stop) {
            ASSERT_TRUE(uitest::RunUntil([&] { return view_->LoadedRows() >= 2; }, 30000));
            view_->StopLoading();
        }
        ASSERT_TRUE(WaitForEnd());
        if (c.twice) {
            seen.clear();
            ended_.clear();
            view_->StartLoading(0, kRowsTimeSliced);
            ASSERT_TRUE(WaitForEnd());
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_FALSE(seen[0].loading);
        EXPECT_FALSE(seen[0].renderer);
        EXPECT_EQ(seen[0].progress, 10000);
        EXPECT_EQ(seen[0].decodedAgain, 1);
    }
}

// While the decode thread holds the picture, its progress is what the last portion reported.
TEST_F(LoadingTest, TheProgressOfALoadIsWhatItsLastPortionReported)
{
    HeldStep held((std::filesystem::path(plugIns_.path()) / "IDP_Script.zpm").string());
    ASSERT_TRUE(held.IsSet());
    Image* image = Script("w=16 h=40 hold=11");
    view_->SetImage(image, kSetImageOwned, 0);
    EXPECT_EQ(view_->GetLoadProgress(), 0);
    view_->StartLoading(0, 1);
    ASSERT_TRUE(held.entered.WaitFor(1));
    ASSERT_EQ(view_->LoadedRows(), 10);
    EXPECT_EQ(view_->GetLoadProgress(), 2500);
    held.release.Open();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(view_->GetLoadProgress(), 10000);
}

TEST_F(LoadingTest, StoppingEndsTheLoadWithinOnePortion)
{
    for (const int rowsPerStep : {1, int{kRowsTimeSliced}}) {
        SCOPED_TRACE(rowsPerStep);
        ended_.clear();
        Image* image = Script("w=16 h=400 delay=40");
        view_->SetImage(image, kSetImageOwned, 0);
        view_->StartLoading(0, rowsPerStep);
        ASSERT_TRUE(uitest::RunUntil([&] { return view_->LoadedRows() >= 3; }, 30000));
        // While the thread decodes, the image is not stepped from here.
        EXPECT_EQ(view_->DecodeRows(5, true), 0);
        EXPECT_EQ(view_->DecodeForTime(50, true), 0);
        const int before = view_->LoadedRows();
        view_->StopLoading();
        EXPECT_FALSE(view_->IsLoading());
        const int after = DecodedRows(*image);
        // The step under way when the stop came, at most one begun just before it, and one the
        // view had not yet heard of.
        EXPECT_LE(after - before, 3);
        EXPECT_LT(after, 400);
        // The page keeps what was decoded and is not decoded again.
        EXPECT_TRUE(image->IsPageReady(0));
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(ended_.front(), 0);
    }
}

TEST_F(LoadingTest, TheDecodeThreadRunsAtTheGivenPriority)
{
    const int base = GetThreadNiceValue(GetCurrentThreadId());
    struct Case {
        int priority;
        int nice;
    };
    // Lowering needs no privileges; an unknown value leaves the thread at normal priority.
    const Case cases[] = {{0, base}, {-1, std::min(base + 5, 19)}, {-2, std::min(base + 10, 19)}, {-15, 19}, {7, base}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priority);
        Image* image = Script("w=16 h=400 delay=20");
        view_->SetImage(image, kSetImageOwned, 0);
        const std::set<DWORD> before = ProcessThreads();
        view_->StartLoading(c.priority, 1);
        ASSERT_TRUE(uitest::RunUntil([&] { return view_->LoadedRows() >= 2; }, 30000));
        std::vector<int> nices;
        for (const DWORD id : ProcessThreads())
            if (!before.count(id))
                nices.push_back(GetThreadNiceValue(id));
        view_->StopLoading();
        // The decode thread is among the new ones; any other new thread keeps the caller's value.
        EXPECT_NE(std::find(nices.begin(), nices.end(), c.nice), nices.end());
        for (const int nice : nices)
            EXPECT_TRUE(nice == c.nice || nice == base) << nice;
        // The caller's own priority is left as it was.
        EXPECT_EQ(GetThreadNiceValue(GetCurrentThreadId()), base);
    }
}

TEST_F(LoadingTest, AWholePageStepAndACompletePageEachEndTheLoad)
{
    Image* image = Script("w=30 h=20");
    view_->SetImage(image, kSetImageOwned, 0);
    view_->StartLoading(0, kRowsWholePage);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ended_, std::vector<int>{1});
    // Every row came in one portion.
    uitest::RunPending();
    EXPECT_EQ(view_->portions, 1);
    QRegion bands;
    for (const RECT& band : view_->posted)
        bands += QRect(QPoint(band.left, band.top), QPoint(band.right - 1, band.bottom - 1));
    EXPECT_EQ(bands, QRegion(0, 0, 30, 20));

    // Loading a page that is complete decodes nothing and tells the owner so.
    ended_.clear();
    view_->StartLoading(0, kRowsTimeSliced);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ended_, std::vector<int>{0});
    EXPECT_EQ(view_->portions, 1);
}

TEST_F(LoadingTest, ChangingTheImageWhileLoadingStopsTheThreadFirst)
{
    Image* slow = Script("w=16 h=400 delay=20");
    view_->SetImage(slow, kSetImageOwned, 0);
    view_->StartLoading(0, kRowsTimeSliced);
    ASSERT_TRUE(uitest::RunUntil([&] { return view_->LoadedRows() >= 2; }, 30000));
    // The old image is deleted by the view as soon as the thread has ended.
    ASSERT_TRUE(ShowAndLoad(Pnm(20, 10)));
    EXPECT_EQ(GrabView().pixel(3, 4) & 0xFFFFFF, FixtureColour(3, 4) & 0xFFFFFF);
}

TEST_F(LoadingTest, ADecodeErrorEndsTheLoadKeepingWhatWasDecoded)
{
    for (const int rowsPerStep : {1, int{kRowsTimeSliced}}) {
        SCOPED_TRACE(rowsPerStep);
        ended_.clear();
        Image* image = Script("w=16 h=40 badband=5");
        view_->SetImage(image, kSetImageOwned, 0);
        view_->StartLoading(0, rowsPerStep);
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(ended_, std::vector<int>{0});
        EXPECT_TRUE(uitest::RunUntil([&] { return !view_->IsLoading(); }));
        EXPECT_TRUE(image->IsPageReady(0));
        EXPECT_EQ(DecodedRows(*image), 4);
    }
}

// A picture that cannot be decoded shows the background, whether its decode fails at the start
// or at its first row, and the owner hears that the load ended; never a blank bitmap, nor the
// placeholder of a picture shown before it.
TEST_F(LoadingTest, APictureThatCannotBeDecodedShowsTheBackgroundAndEndsTheLoad)
{
    // A placeholder set for the picture shown before.
    ASSERT_TRUE(ShowAndLoad(Pnm(20, 10)));
    Dib placeholder;
    ASSERT_TRUE(placeholder.Create(20, 10, 24));
    std::memset(placeholder.bits, 0x40, placeholder.GetImageSize());
    view_->SetOverlayDib(&placeholder, kOverlayLinear);
    placeholder.Free();
    for (const char* script : {"w=20 h=10 order=0 decodeerr=-7", "w=20 h=10 badband=1"}) {
        SCOPED_TRACE(script);
        ended_.clear();
        view_->SetImage(Script(script), kSetImageOwned, 0);
        view_->StartLoading(0, kRowsTimeSliced);
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(ended_, std::vector<int>{0});
        ASSERT_TRUE(uitest::RunUntil([&] { return !view_->IsLoading(); }));
        EXPECT_EQ(view_->GetImage()->GetPageBitmap(0), nullptr);
        view_->CenterImageWindow();
        uitest::RunPending();
        const QImage shown = GrabView();
        ASSERT_EQ(shown.size(), QSize(20, 10));
        int other = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                other += (shown.pixel(x, y) & 0xFFFFFF) != (qRgb(255, 0, 255) & 0xFFFFFF);
        EXPECT_EQ(other, 0);
    }

    // A placeholder set while nothing is shown waits for the next picture.
    view_->SetImage(nullptr, 0, 0);
    ASSERT_TRUE(placeholder.Create(20, 10, 24));
    std::memset(placeholder.bits, 0x40, placeholder.GetImageSize());
    view_->SetOverlayDib(&placeholder, kOverlayLinear);
    placeholder.Free();
    Image* slow = Script("w=20 h=10 delay=200");
    view_->SetImage(slow, kSetImageOwned, 0);
    view_->StartLoading(0, 1);
    view_->CenterImageWindow();
    uitest::RunPending();
    EXPECT_EQ(GrabView().pixel(10, 9) & 0xFFFFFF, qRgb(0x40, 0x40, 0x40) & 0xFFFFFF);
    view_->StopLoading();
}

TEST_F(LoadingTest, ZoomingPastTheDecodedSizeDecodesAgainOverTheLowerResolution)
{
    Image* image = Script("w=400 h=300 delay=5");
    view_->SetImage(image, kSetImageOwned, 0);
    view_->SetDisplaySize(100, 75);
    view_->StartLoading(0, kRowsWholePage);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(image->GetDisplayWidth(0), 100);
    EXPECT_DOUBLE_EQ(view_->GetZoom(), 0.25);

    ended_.clear();
    view_->SetZoom(1.0);
    ASSERT_TRUE(view_->IsLoading());
    view_->CenterImageWindow();
    ASSERT_TRUE(uitest::RunUntil([&] { return view_->LoadedRows() >= 20; }, 30000));
    uitest::RunPending();
    // Below the rows decoded so far the lower resolution shows, not the background.
    const QImage partial = GrabView();
    if (view_->LoadedRows() < 140) {
        EXPECT_NE(partial.pixel(50, 140) & 0xFFFFFF, qRgb(255, 0, 255) & 0xFFFFFF);
    }
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ended_, std::vector<int>{1});
    EXPECT_EQ(image->GetDisplayWidth(0), 400);
    EXPECT_EQ(view_->GetZoomPercent(), 100);
}

TEST_F(LoadingTest, AnAnimationWaitsForFramesNotYetDecodedAndGoesOnWhenTheyArrive)
{
    Image* image = Script("w=8 h=6 pages=5 anim delay=40");
    view_->SetImage(image, kSetImageOwned, 0);
    view_->StartLoading(0, 1);
    int shownBeforeDecoded = 0;
    std::vector<int> shown;
    ASSERT_TRUE(uitest::RunUntil(
        [&] {
            const int page = view_->GetShownPage();
            if (shown.empty() || shown.back() != page)
                shown.push_back(page);
            shownBeforeDecoded += page > 0 && !image->GetPageBitmap(page);
            return page == 4;
        },
        30000));
    EXPECT_EQ(shownBeforeDecoded, 0);
    // Every frame came in its turn.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4}));
    view_->StopLoading();
}

TEST_F(LoadingTest, ChangingThePageWhileLoadingLeavesThePartlyDecodedPageComplete)
{
    Image* image = Script("w=16 h=300 pages=2 delay=10");
    view_->SetImage(image, kSetImageOwned, 0);
    view_->StartLoading(0, 1);
    ASSERT_TRUE(uitest::RunUntil([&] { return view_->LoadedRows() >= 3; }, 30000));
    view_->GoToPage(1);
    EXPECT_FALSE(view_->IsLoading());
    EXPECT_EQ(view_->GetShownPage(), 1);
    const ImagePage* first = image->GetPage(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->flags & kPageComplete);
    const int kept = DecodedRows(*image);
    EXPECT_LT(kept, 300);
    // Going back shows what was kept, without decoding it again.
    ended_.clear();
    view_->GoToPage(0);
    EXPECT_TRUE(image->IsPageReady(0));
    EXPECT_EQ(DecodedRows(*image), kept);
}

// A decoder step that never returns does not hold the window: the view waits for its thread
// up to the stop limit, then goes on without it, and the file is recorded as one its decoder
// failed on. The thread keeps what it uses - the picture's state, its decoder handle, the
// loading state - until it ends on its own, after the picture and even the view are gone.
TEST_F(LoadingTest, AStuckDecoderIsGivenUpAtTheStopLimitAndEndsOnItsOwn)
{
    // The view lets go by showing another picture (its own held one goes with it), or it goes
    // itself while the picture is the caller's, who deletes it after.
    struct Case {
        const char* name;
        bool viewOwnsPicture;
    };
    const Case cases[] = {{"another picture is shown", true}, {"the view goes, then the caller's picture", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldStep held((std::filesystem::path(plugIns_.path()) / "IDP_Script.zpm").string());
        ASSERT_TRUE(held.IsSet());
        Image* picture = Script("w=16 h=40 hold=3");
        const std::string file = picture->GetSourceName();
        view_->SetStopLimit(50);
        view_->SetImage(picture, c.viewOwnsPicture ? DWORD{kSetImageOwned} : 0, 0);
        view_->StartLoading(0, 1);
        ASSERT_TRUE(held.entered.WaitFor(1));

        if (c.viewOwnsPicture) {
            ASSERT_TRUE(ShowAndLoad(Pnm(20, 10)));
        } else {
            view_.reset();
            // The picture went on empty: its state stayed with the thread.
            EXPECT_EQ(picture->GetPageTableCount(), 0);
            EXPECT_EQ(picture->GetPageBitmap(0), nullptr);
            delete picture;
        }
        EXPECT_EQ(held.left.Count(), 0) << "the view went on while the step was still held";
        EXPECT_EQ(ImageView::GivenUpLoads(), 1);
        const std::vector<std::string> blamed = manager_->GetQuarantine().GetFiles();
        EXPECT_NE(std::find(blamed.begin(), blamed.end(), file), blamed.end());
        if (view_) {
            EXPECT_FALSE(view_->IsLoading());
            EXPECT_EQ(GrabView().pixel(3, 4) & 0xFFFFFF, FixtureColour(3, 4) & 0xFFFFFF);
        }

        // Let go, the step returns into what the thread kept, and the thread ends.
        held.release.Open();
        ASSERT_TRUE(testsupport::WaitUntil([] { return ImageView::GivenUpLoads() == 0; }));
        EXPECT_EQ(held.left.Count(), 1);
        uitest::RunPending();
    }
}

} // namespace
