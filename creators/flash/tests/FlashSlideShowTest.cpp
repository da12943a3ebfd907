// The slide show: the timeline of one, two and three pictures, the orders, manual advance and
// repeat, the buttons, the picture sizes the build resizes to, and the movies it refuses.

#include "creators/flash/FlashSlideShow.h"
#include "creators/flash/FlashRandom.h"
#include "creators/flash/tests/FlashFixture.h"

#include <filesystem>

using namespace flashtest;
using testsupport::SwfFile;
using testsupport::SwfTag;

namespace {

class FlashShow : public ::testing::Test {
protected:
    void SetUp() override { ResetFlashCharacterIds(); }

    // n pictures, the small fixture file each time, with the cut unless a kind is given.
    void AddPictures(FlashSlideShow& show, int n, int kind = 1)
    {
        for (int i = 0; i < n; ++i) {
            transitions_.push_back(CreateFlashTransition(kind));
            transitions_.back()->SetTimes(1, 1);
            show.AddSlide(SmallPicture(), transitions_.back().get());
        }
    }

    // ffprobe takes half a second a movie: a case that writes several probes its first.
    SwfFile WriteAndRead(FlashSlideShow& show, bool probe = true)
    {
        path_ = folder_.file("show.swf");
        EXPECT_TRUE(show.Write(path_));
        if (probe)
            ProbeStreams(path_);
        return testsupport::ReadSwfFile(path_);
    }

    // The labels of the timeline, and for each the two variables set on its frame.
    struct Label {
        std::string name;
        std::string prev;
        std::string next;
    };
    static std::vector<Label> Labels(const SwfFile& swf)
    {
        std::vector<Label> labels;
        std::vector<std::string> pushed;
        for (const SwfTag& tag : swf.tags) {
            if (tag.code == kFlashTagDoAction) {
                pushed.clear();
                for (const testsupport::SwfAction& action : testsupport::ReadSwfDoAction(tag))
                    if (action.code == 0x96)
                        pushed.push_back(action.text);
            } else if (tag.code == kFlashTagFrameLabel) {
                testsupport::SwfBits in(tag.body);
                EXPECT_EQ(pushed.size(), 4u);
                labels.push_back(
                    {in.CString(), pushed.size() > 1 ? pushed[1] : "", pushed.size() > 3 ? pushed[3] : ""});
            }
        }
        return labels;
    }

    // The pictures placed at the first depth of each transition, in timeline order (the cut
    // places its outgoing picture at depth 8).
    static std::vector<int> OutgoingPictures(const SwfFile& swf)
    {
        std::vector<int> pictures;
        for (const SwfTag* tag : swf.Tags(kFlashTagPlaceObject2)) {
            testsupport::SwfPlace place = testsupport::ReadSwfPlace(*tag);
            if (place.depth == 8 && place.character)
                pictures.push_back(*place.character);
        }
        return pictures;
    }

    static std::vector<int> ButtonDepths(const SwfFile& swf)
    {
        std::vector<int> depths;
        for (const SwfTag* tag : swf.Tags(kFlashTagPlaceObject2)) {
            testsupport::SwfPlace place = testsupport::ReadSwfPlace(*tag);
            if (place.depth > 300 && place.character)
                depths.push_back(place.depth);
        }
        return depths;
    }

    testsupport::TempDir folder_;
    std::string path_;
    std::vector<std::unique_ptr<FlashImageTrans>> transitions_;
};

} // namespace

TEST_F(FlashShow, OnePictureIsAOneFrameMovieWithClipAndStillPicture)
{
    FlashSlideShow show(300, 400);
    show.SetBackgroundColor(0x102030);
    show.showButtons = true;
    show.manualAdvance = true;
    show.repeat = false;
    AddPictures(show, 1, 2);
    SwfFile swf = WriteAndRead(show);
    std::vector<int> codes;
    for (const SwfTag& tag : swf.tags)
        codes.push_back(tag.code);
    EXPECT_EQ(codes, (std::vector<int>{kFlashTagSetBackgroundColor, kFlashTagDefineBitsJpeg2, kFlashTagDefineShape,
                                       kFlashTagDefineShape, kFlashTagPlaceObject2, kFlashTagPlaceObject2,
                                       kFlashTagPlaceObject2, kFlashTagShowFrame, kFlashTagEnd}))
        << "no button, label or Stop, whatever the flags say";
    EXPECT_EQ(swf.frameCount, 1);
    testsupport::SwfPlace clip = testsupport::ReadSwfPlace(*swf.Tags(kFlashTagPlaceObject2)[0]);
    EXPECT_EQ(clip.depth, 1);
    EXPECT_EQ(clip.clipDepth, 500);
    EXPECT_EQ(testsupport::ReadSwfPlace(*swf.Tags(kFlashTagPlaceObject2)[1]).depth, 10);
}

TEST_F(FlashShow, TwoPicturesPointAtEachOther)
{
    FlashSlideShow show(300, 400);
    show.SetFrameRate(24);
    AddPictures(show, 2);
    SwfFile swf = WriteAndRead(show, false);
    const std::string streams = ProbeStreams(path_);
    EXPECT_NE(streams.find("codec_name=mjpeg"), std::string::npos) << streams;
    EXPECT_NE(streams.find("r_frame_rate=24/1"), std::string::npos) << streams;
    EXPECT_EQ(swf.rate, 24);
    std::vector<Label> labels = Labels(swf);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].name, "SLIDE1");
    EXPECT_EQ(labels[0].prev, "SLIDE2");
    EXPECT_EQ(labels[0].next, "SLIDE2");
    EXPECT_EQ(labels[1].name, "SLIDE2");
    EXPECT_EQ(labels[1].prev, "SLIDE1");
    EXPECT_EQ(labels[1].next, "SLIDE1");
    // The second transition goes from picture 2 back to picture 1 (shapes 2 and 4).
    std::vector<int> incoming;
    for (const SwfTag* tag : swf.Tags(kFlashTagPlaceObject2)) {
        testsupport::SwfPlace place = testsupport::ReadSwfPlace(*tag);
        if (place.depth == 10 && place.character)
            incoming.push_back(*place.character);
    }
    EXPECT_EQ(OutgoingPictures(swf), (std::vector<int>{2, 4}));
    EXPECT_EQ(incoming, (std::vector<int>{4, 2}));
    EXPECT_EQ(swf.Tags(kFlashTagEnd).size(), 1u);
    EXPECT_EQ(swf.tags[swf.tags.size() - 2].code, kFlashTagRemoveObject2) << "repeat on: no Stop at the end";
}

TEST_F(FlashShow, OrdersChangeTheTimelineNotTheDefinitions)
{
    struct Case {
        int order;
        std::vector<int> timeline;
    } cases[] = {{FlashSlideShow::kAsAdded, {2, 4, 6}}, {FlashSlideShow::kReversed, {6, 4, 2}}, {7, {2, 4, 6}}};
    for (const Case& c : cases) {
        SetUp();
        FlashSlideShow show(300, 400);
        show.SetDirection(c.order);
        AddPictures(show, 3);
        SwfFile swf = WriteAndRead(show, c.order == FlashSlideShow::kAsAdded);
        EXPECT_EQ(OutgoingPictures(swf), c.timeline) << c.order;
        std::vector<int> bitmaps;
        for (const SwfTag* tag : swf.Tags(kFlashTagDefineBitsJpeg2))
            bitmaps.push_back(testsupport::ReadSwfJpeg(*tag).id);
        EXPECT_EQ(bitmaps, (std::vector<int>{1, 3, 5})) << "pictures stay defined in the order added";
    }
}

TEST_F(FlashShow, RandomOrderFollowsTheSeededSequenceAndKeepsEachTransition)
{
    std::vector<std::vector<int>> timelines;
    for (int run = 0; run < 2; ++run) {
        SetUp();
        FlashRandom().srand(11);
        FlashSlideShow show(300, 400);
        show.SetDirection(FlashSlideShow::kRandom);
        AddPictures(show, 5);
        timelines.push_back(OutgoingPictures(WriteAndRead(show, run == 0)));
    }
    EXPECT_EQ(timelines[0], timelines[1]);
    std::vector<int> sorted = timelines[0];
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{2, 4, 6, 8, 10})) << "every slide once";
}

TEST_F(FlashShow, ManualAdvanceStopsOnTheFirstFrameWithPrevAndNextOnly)
{
    FlashSlideShow show(300, 400);
    show.manualAdvance = true;
    show.showButtons = true;
    AddPictures(show, 3);
    SwfFile swf = WriteAndRead(show);
    const SwfTag& first = *swf.Tags(kFlashTagDoAction).at(0);
    std::vector<testsupport::SwfAction> stop = testsupport::ReadSwfDoAction(first);
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(stop[0].code, 0x07);
    EXPECT_LT(first.offset, swf.Tags(kFlashTagDefineButton2).at(0)->offset);
    EXPECT_LT(first.offset, swf.Tags(kFlashTagShowFrame).at(0)->offset) << "the Stop stands in the first frame";
    EXPECT_EQ(ButtonDepths(swf), (std::vector<int>{301, 302, 305, 306}));
    EXPECT_EQ(swf.Count(kFlashTagDefineButton2), 2);
}

TEST_F(FlashShow, ButtonsSitInARowOnTheBottomEdge)
{
    FlashSlideShow show(300, 400);
    show.showButtons = true;
    AddPictures(show, 2);
    SwfFile swf = WriteAndRead(show);
    EXPECT_EQ(ButtonDepths(swf), (std::vector<int>{301, 302, 305, 306, 309, 310, 311, 312, 315, 316}));
    struct Place {
        int depth;
        int x;
        bool ratio;
    } buttons[] = {{302, 400 - 60, true},
                   {306, 400 - 30, false},
                   {310, 400 - 90, false},
                   {312, 400 - 150, false},
                   {316, 400 - 120, true}};
    for (const Place& b : buttons) {
        bool found = false;
        for (const SwfTag* tag : swf.Tags(kFlashTagPlaceObject2)) {
            testsupport::SwfPlace place = testsupport::ReadSwfPlace(*tag);
            if (place.depth != b.depth || !place.character)
                continue;
            found = true;
            EXPECT_EQ(place.matrix->translateX, b.x * 20) << b.depth;
            EXPECT_EQ(place.matrix->translateY, 5400) << b.depth;
            EXPECT_EQ(place.ratio.has_value(), b.ratio) << b.depth;
        }
        EXPECT_TRUE(found) << b.depth;
    }
    // Each circle is 30 pixels wide; its shift carries the 84 alpha.
    testsupport::SwfShape circle = testsupport::ReadSwfShape(*swf.Tags(kFlashTagDefineShape3)[0]);
    EXPECT_EQ(circle.bounds.xmax, 600);
    ASSERT_EQ(circle.records.size(), 10u);
    EXPECT_EQ(circle.records[0].moveX, 512);
    EXPECT_EQ(circle.records[1].kind, testsupport::SwfShapeRecord::kCurved);
    EXPECT_EQ(circle.records[1].dx, -87);
    EXPECT_EQ(circle.records[1].ax, -124);
    EXPECT_EQ(circle.lines.at(0).first, 20);
}

TEST_F(FlashShow, ButtonActionsAndStates)
{
    FlashSlideShow show(300, 400);
    show.showButtons = true;
    AddPictures(show, 2);
    SwfFile swf = WriteAndRead(show);
    std::vector<const SwfTag*> buttons = swf.Tags(kFlashTagDefineButton2);
    ASSERT_EQ(buttons.size(), 5u);
    const std::vector<std::vector<int>> actions = {
        {0x96, 0x1C, 0x9F}, {0x96, 0x1C, 0x9F}, {0x07, 0x81}, {0x06}, {0x07}};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        testsupport::SwfButton button = testsupport::ReadSwfButton(*buttons[i]);
        ASSERT_EQ(button.records.size(), 4u);
        EXPECT_EQ(button.records[0].states, 1) << "up";
        EXPECT_EQ(button.records[0].cxform.multiply[3], 63);
        EXPECT_EQ(button.records[3].states, 8) << "hit test";
        EXPECT_FALSE(button.records[3].cxform.hasMultiply);
        EXPECT_EQ(button.records[0].character + 3, button.records[3].character);
        EXPECT_EQ(button.id, button.records[3].character + 1) << "the button follows its four glyphs";
        ASSERT_EQ(button.conditions.size(), 1u);
        EXPECT_EQ(button.conditions[0].first, 0x08) << "released over the button";
        std::vector<int> codes;
        for (const testsupport::SwfAction& action : button.conditions[0].second)
            codes.push_back(action.code);
        EXPECT_EQ(codes, actions[i]) << i;
    }
    testsupport::SwfButton stop = testsupport::ReadSwfButton(*buttons[2]);
    EXPECT_EQ(stop.conditions[0].second[1].data, (std::vector<std::uint8_t>{1, 0})) << "GotoFrame 1, the second frame";
}

TEST_F(FlashShow, RepeatOffEndsWithRemovalsStopAndEnd)
{
    FlashSlideShow show(300, 400);
    show.repeat = false;
    AddPictures(show, 2, 2);
    SwfFile swf = WriteAndRead(show);
    const std::size_t n = swf.tags.size();
    ASSERT_GE(n, 5u);
    EXPECT_EQ(swf.tags[n - 1].code, kFlashTagEnd);
    ASSERT_EQ(swf.tags[n - 2].code, kFlashTagDoAction);
    std::vector<testsupport::SwfAction> stop = testsupport::ReadSwfDoAction(swf.tags[n - 2]);
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(stop[0].code, 0x07);
    EXPECT_EQ(swf.tags[n - 3].code, kFlashTagRemoveObject2);
    EXPECT_EQ(swf.tags[n - 4].code, kFlashTagRemoveObject2) << "the fade removes depths 2 and 10";
    EXPECT_EQ(swf.tags[n - 5].code, kFlashTagShowFrame);
}

TEST_F(FlashShow, FitPictureSize)
{
    struct Case {
        bool stretch;
        int stageW, stageH, w, h, outW, outH;
    } cases[] = {
        {false, 400, 300, 800, 600, 400, 300},  {false, 400, 300, 300, 200, 300, 200},
        {false, 400, 100, 1000, 500, 400, 200}, // fits the larger overflow only
        {false, 400, 300, 800, 700, 343, 300},  {true, 400, 300, 800, 600, 800, 600},
        {true, 400, 300, 30, 20, 30, 20},
    };
    for (const Case& c : cases) {
        FlashSlideShow show(c.stageH, c.stageW);
        show.SetStretch(c.stretch);
        int w = 0;
        int h = 0;
        ASSERT_TRUE(show.FitPictureSize(c.w, c.h, &w, &h));
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
    }
    FlashSlideShow show(300, 400);
    int w = 0;
    EXPECT_FALSE(show.FitPictureSize(0, 10, &w, &w));
    EXPECT_FALSE(show.FitPictureSize(10, 10, &w, nullptr));
}

TEST_F(FlashShow, WritesNothingWithoutSlidesOrPath)
{
    FlashSlideShow empty(300, 400);
    EXPECT_FALSE(empty.Write(folder_.file("empty.swf")));
    FlashSlideShow show(300, 400);
    AddPictures(show, 2);
    EXPECT_FALSE(show.Write("x")) << "a path of one character";
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_F(FlashShow, FailedWriteIsReportedAndLeavesNoFile)
{
    struct Case {
        const char* why;
        int stage;
        bool deleteJpeg;
        std::string folder;
    } cases[] = {
        {"a JPEG deleted before writing", 300, true, ""},
        {"an unwritable path", 300, false, "/missing"},
        {"a 4,000-pixel stage", 4000, false, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::string jpeg = folder_.file("picture.jpg");
        std::filesystem::copy_file(DataFile("small-64x48.jpg"), jpeg,
                                   std::filesystem::copy_options::overwrite_existing);
        FlashSlideShow show(c.stage, c.stage);
        show.AddSlide(Picture(jpeg, 64, 48), nullptr);
        show.AddSlide(Picture(jpeg, 64, 48), nullptr);
        if (c.deleteJpeg)
            std::filesystem::remove(jpeg);
        const std::string path = folder_.path() + c.folder + "/show.swf";
        EXPECT_FALSE(show.Write(path)) << c.why;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.why;
        std::filesystem::remove(jpeg);
        EXPECT_TRUE(std::filesystem::is_empty(folder_.path())) << c.why << ": a temporary file was left";
    }
}

TEST_F(FlashShow, GlyphOutlinesOnA400By300Stage)
{
    FlashSlideShow show(300, 400);
    show.showButtons = true;
    AddPictures(show, 2);
    SwfFile swf = WriteAndRead(show, false);
    std::vector<const SwfTag*> shapes = swf.Tags(kFlashTagDefineShape3);
    ASSERT_EQ(shapes.size(), 25u) << "a circle and four glyphs for each of five buttons";
    // x = 15 pixels: the prev glyph (after the first circle) and the play glyph (after the fourth).
    struct Case {
        std::size_t shape;
        int moveX, moveY;
        std::vector<std::pair<int, int>> edges;
        std::uint32_t color[3];
    } cases[] = {
        {1,
         200,
         300,
         {{0, -212}, {-51, 0}, {0, 424}, {51, 0}, {0, -212}, {212, -212}, {0, 424}, {-212, -212}},
         {0, 0, 255}},
        {16, 450, 300, {{-259, 150}, {0, -300}, {259, 150}}, {0, 255, 0}},
    };
    for (const Case& c : cases) {
        testsupport::SwfShape glyph = testsupport::ReadSwfShape(*shapes[c.shape]);
        EXPECT_EQ(glyph.bounds.xmax, 600);
        ASSERT_EQ(glyph.fills.size(), 1u);
        EXPECT_EQ(std::vector<std::uint32_t>(glyph.fills[0].color, glyph.fills[0].color + 4),
                  (std::vector<std::uint32_t>{c.color[0], c.color[1], c.color[2], 255}));
        ASSERT_EQ(glyph.records.size(), c.edges.size() + 2);
        EXPECT_EQ(glyph.records[0].moveX, c.moveX);
        EXPECT_EQ(glyph.records[0].moveY, c.moveY);
        for (std::size_t i = 0; i < c.edges.size(); ++i) {
            EXPECT_EQ(glyph.records[i + 1].dx, c.edges[i].first) << c.shape << " edge " << i;
            EXPECT_EQ(glyph.records[i + 1].dy, c.edges[i].second) << c.shape << " edge " << i;
        }
    }
}

// On a stage of a few pixels the button circles are 0 pixels wide, their edges of no length;
// their bit count must still read back as the two bits the format allows at least.
TEST_F(FlashShow, ButtonsOfATinyStageReadBack)
{
    FlashSlideShow show(6, 6);
    show.showButtons = true;
    AddPictures(show, 2);
    SwfFile swf = WriteAndRead(show, false);
    std::vector<const SwfTag*> shapes = swf.Tags(kFlashTagDefineShape3);
    ASSERT_EQ(shapes.size(), 25u);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        testsupport::SwfShape shape = testsupport::ReadSwfShape(*shapes[i]);
        if (i % 5 != 0)
            continue; // a glyph
        ASSERT_EQ(shape.records.size(), 10u);
        for (std::size_t r = 1; r < 9; ++r) {
            EXPECT_EQ(shape.records[r].kind, testsupport::SwfShapeRecord::kCurved);
            EXPECT_EQ(shape.records[r].bits, 2) << "circle " << shape.id;
            EXPECT_EQ(shape.records[r].dx | shape.records[r].dy | shape.records[r].ax | shape.records[r].ay, 0);
        }
    }
}
