// Running filters of the test modules: what is refused before the call, the sampling rate, the
// answers of the selectors, faults, the busy mark, and the colour and interpolation services.
#include "photoeditor/filters/AdobeFilterPlugin.h"
#include "photoeditor/filters/FilterSuites.h"

#include "imaging/Operations.h"
#include "platform/modules/CallJournal.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

using filters::AdobeFilterPlugin;
using filters::FilterRunRequest;

struct DibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using DibPtr = std::unique_ptr<Dib, DibDeleter>;

DibPtr Picture(LONG width, LONG height, WORD bits = 24)
{
    RGBQUAD grey[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    DibPtr dib(NewDib(width, height, bits, bits == 8 ? 256 : 0, bits == 8 ? grey : nullptr));
    std::mt19937 random(7);
    for (std::size_t i = 0; i < dib->GetImageSize(); ++i)
        dib->bits[i] = static_cast<BYTE>(random());
    return dib;
}

bool SamePixels(const Dib& a, const Dib& b, const RECT& area)
{
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

class FilterRun : public ::testing::Test {
protected:
    std::unique_ptr<AdobeFilterPlugin> Loaded(const char* name)
    {
        auto plugIn = std::make_unique<AdobeFilterPlugin>(std::string(LUMVEX_TEST_FILTER_DIR) + "/" + name);
        EXPECT_EQ(plugIn->Load(), 0);
        return plugIn;
    }

    FilterRunRequest Request(const Dib* picture)
    {
        FilterRunRequest request;
        request.picture = picture;
        request.result = &result_;
        request.colours = &colours_;
        return request;
    }

    Dib* result_ = nullptr;
    filters::FilterColours colours_;

    void TearDown() override { DeleteDib(result_); }
};

TEST_F(FilterRun, PicturesOtherThan24BitAreRefusedBeforeTheCall)
{
    // The faulting module would answer -7 if it were called.
    auto plugIn = Loaded("Fault.8bf");
    for (WORD bits : {8, 48}) {
        SCOPED_TRACE(bits);
        DibPtr picture = Picture(8, 6, bits);
        EXPECT_EQ(plugIn->Run(Request(picture.get())), filters::kFilterNotApplicable);
        EXPECT_EQ(result_, nullptr);
        EXPECT_FALSE(plugIn->IsBusy());
    }
    DibPtr picture = Picture(8, 6);
    DibPtr smallMask = Picture(4, 6, 8);
    FilterRunRequest request = Request(picture.get());
    request.mask = smallMask.get();
    EXPECT_EQ(plugIn->Run(request), filters::kFilterNotApplicable);
}

TEST_F(FilterRun, InvertChangesTheSelectionOnlyAndItsSuitesRefuseHugeBlocks)
{
    auto plugIn = Loaded("Invert.8bf");
    DibPtr picture = Picture(9, 7);
    DibPtr mask = Picture(9, 7, 8);
    FilterRunRequest request = Request(picture.get());
    request.mask = mask.get();
    request.selection = RECT{2, 1, 6, 5};
    std::vector<std::pair<int, int>> progress;
    request.progress = [&progress](int done, int total) { progress.emplace_back(done, total); };
    // The module fails its run when a refused allocation is not answered with memFullErr.
    ASSERT_EQ(plugIn->Run(request), filters::kFilterDone);
    ASSERT_NE(result_, nullptr);
    DibPtr inverted(InvertDib(picture.get(), nullptr, nullptr));
    EXPECT_TRUE(SamePixels(*result_, *inverted, request.selection));
    for (const RECT& outside : {RECT{0, 0, 9, 1}, RECT{0, 5, 9, 7}, RECT{0, 0, 2, 7}, RECT{6, 0, 9, 7}})
        EXPECT_TRUE(SamePixels(*result_, *picture, outside));
    EXPECT_EQ(progress.back(), (std::pair<int, int>{1, 1}));
    EXPECT_FALSE(plugIn->IsBusy());
}

TEST_F(FilterRun, HalfRateInputReachesTheFilterButItsWritesDoNotReachThePicture)
{
    auto plugIn = Loaded("HalfRate.8bf");
    DibPtr picture = Picture(10, 8);
    // The module answers filterBadParameters and carries on only when the frame says so; it
    // fails when its input is not half the picture's width.
    ASSERT_EQ(plugIn->Run(Request(picture.get())), filters::kFilterDone);
    EXPECT_TRUE(SamePixels(*result_, *picture, RECT{0, 0, 10, 8}));
    DeleteDib(result_);
    result_ = nullptr;

    colours_.continueAfterBadParameters = 0;
    EXPECT_EQ(plugIn->Run(Request(picture.get())), filters::kFilterFailed);
    EXPECT_EQ(result_, nullptr);
}

TEST_F(FilterRun, ACancelledDialogLeavesTheModuleReady)
{
    auto plugIn = Loaded("Cancel.8bf");
    DibPtr picture = Picture(4, 4);
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(plugIn->Run(Request(picture.get())), filters::kFilterCancelled);
        EXPECT_FALSE(plugIn->IsBusy());
    }
}

TEST_F(FilterRun, AFaultIsCaughtTheOwnerEnabledAndTheJournalCleared)
{
    testsupport::TempDir folder("journal");
    modules::CallJournal journal;
    ASSERT_TRUE(journal.Open(folder.path()));
    uitest::TestApplication();
    QWidget owner;
    owner.setEnabled(false);
    auto plugIn = Loaded("Fault.8bf");
    DibPtr picture = Picture(4, 4);
    FilterRunRequest request = Request(picture.get());
    request.owner = &owner;
    request.journal = &journal;
    EXPECT_EQ(plugIn->Run(request), filters::kFilterFaulted);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(plugIn->IsBusy());
    EXPECT_EQ(result_, nullptr);
    // A copy of the journal reads as one a dead process left: it holds no call.
    testsupport::TempDir copy("journal-copy");
    std::filesystem::copy_file(folder.file(std::to_string(getpid()) + ".calls"), copy.file("1.calls"));
    EXPECT_TRUE(modules::CallJournal::CollectAbandoned(copy.path()).empty());
    journal.Close();
}

TEST_F(FilterRun, ASecondRunOfTheSameModuleIsRefusedWhileTheFirstIsUnderWay)
{
    auto plugIn = Loaded("Invert.8bf");
    DibPtr picture = Picture(5, 5);
    Dib* inner = nullptr;
    int innerCode = 0;
    FilterRunRequest request = Request(picture.get());
    request.aborted = [&] {
        FilterRunRequest second = request;
        second.result = &inner;
        second.aborted = nullptr;
        innerCode = plugIn->Run(second);
        return false;
    };
    EXPECT_EQ(plugIn->Run(request), filters::kFilterDone);
    EXPECT_EQ(innerCode, filters::kFilterBusy);
    EXPECT_EQ(inner, nullptr);
}

TEST_F(FilterRun, TheParametersCallRunsOnTheWindowThreadWithTheRunsSuites)
{
    auto plugIn = Loaded("Invert.8bf");
    DibPtr picture = Picture(5, 5);
    FilterRunRequest request = Request(picture.get());
    int handedOver = 0;
    // The module's parameters call fails unless the suites serve it on the thread it runs on.
    request.onWindowThread = [&handedOver](const std::function<void()>& call) {
        ++handedOver;
        std::thread window(call);
        window.join();
        return true;
    };
    EXPECT_EQ(plugIn->Run(request), filters::kFilterDone);
    EXPECT_EQ(handedOver, 1);
    DeleteDib(result_);
    result_ = nullptr;

    // A window that went away before the call could run cancels the run.
    request.onWindowThread = [](const std::function<void()>&) { return false; };
    EXPECT_EQ(plugIn->Run(request), filters::kFilterCancelled);
    EXPECT_FALSE(plugIn->IsBusy());
}

TEST_F(FilterRun, EscapeCancelsTheRun)
{
    auto plugIn = Loaded("Invert.8bf");
    DibPtr picture = Picture(5, 5);
    FilterRunRequest request = Request(picture.get());
    request.aborted = [] { return true; };
    EXPECT_EQ(plugIn->Run(request), filters::kFilterCancelled);
    EXPECT_EQ(result_, nullptr);
}

PsColorServicesInfo Convert(int16_t from, int16_t to, std::array<int16_t, 4> components)
{
    PsColorServicesInfo info{};
    info.selector = plugIncolorServicesConvertColor;
    info.sourceSpace = from;
    info.resultSpace = to;
    std::copy(components.begin(), components.end(), info.colorComponents);
    EXPECT_EQ(filters::ColourServices(&info), noErr);
    return info;
}

TEST(FilterColourServices, GreyHasNoHueOrSaturationAndComesBackGrey)
{
    const PsColorServicesInfo hsl =
        Convert(plugIncolorServicesRGBSpace, plugIncolorServicesHSLSpace, {128, 128, 128, 0});
    EXPECT_EQ(hsl.colorComponents[0], -359);
    EXPECT_EQ(hsl.colorComponents[1], 0);
    const PsColorServicesInfo back = Convert(plugIncolorServicesHSLSpace, plugIncolorServicesRGBSpace, {200, 0, 64, 0});
    EXPECT_EQ(back.colorComponents[0], back.colorComponents[1]);
    EXPECT_EQ(back.colorComponents[1], back.colorComponents[2]);
    EXPECT_EQ(back.colorComponents[0], 64);

    const PsColorServicesInfo cmyk =
        Convert(plugIncolorServicesRGBSpace, plugIncolorServicesCMYKSpace, {255, 0, 55, 0});
    EXPECT_EQ(cmyk.colorComponents[3], 0);
    EXPECT_EQ(cmyk.colorComponents[0], 0);
    EXPECT_EQ(cmyk.colorComponents[1], 255);
    EXPECT_EQ(cmyk.colorComponents[2], 200);
    // A source space without red, green and blue leaves the colour as it was.
    const PsColorServicesInfo lab = Convert(plugIncolorServicesLabSpace, plugIncolorServicesRGBSpace, {1, 2, 3, 4});
    EXPECT_EQ(lab.colorComponents[0], 1);
}

TEST(FilterImageServices, InterpolationReadsOnlyInsideTheSourcePlane)
{
    uint8_t source[4] = {10, 20, 30, 40}; // 2 x 2
    uint8_t destination[4] = {};
    PsImagePlane from{source, PsRect{0, 0, 2, 2}, 2, 1};
    PsImagePlane to{destination, PsRect{0, 0, 2, 2}, 2, 1};
    PsRect area{0, 0, 2, 2};
    // Each point asks for (row, column): far below and right, above and left, itself, inside.
    PsFixed coords[8] = {100 << 16, 100 << 16, -(5 << 16), -(5 << 16), 1 << 16, 0, 0, 1 << 16};
    EXPECT_EQ(filters::Interpolate2D(&from, &to, &area, coords, 0), noErr);
    EXPECT_EQ(std::vector<uint8_t>(destination, destination + 4), (std::vector<uint8_t>{40, 10, 30, 20}));

    PsFixed columns[4] = {7 << 16, 0, 1 << 16, -(1 << 16)};
    EXPECT_EQ(filters::Interpolate1D(&from, &to, &area, columns, 0), noErr);
    EXPECT_EQ(std::vector<uint8_t>(destination, destination + 4), (std::vector<uint8_t>{20, 10, 40, 30}));
}

TEST(FilterHeap, HandsOutAndTakesBackOnlyItsOwnBlocks)
{
    filters::PrivateHeap heap;
    void* block = heap.Allocate(16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(heap.Allocate(filters::PrivateHeap::kLimit), nullptr);
    int foreign = 0;
    heap.Free(&foreign);
    EXPECT_EQ(heap.Reallocate(&foreign, 8), nullptr);
    void* grown = heap.Reallocate(block, 64);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(heap.SizeOf(grown), 64u);
    EXPECT_EQ(heap.Total(), 64u);
    // Left for the heap's end to free.
}

} // namespace
