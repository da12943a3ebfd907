// The transitions: frame counts per kind, the steps of the moving kinds, the fit rule's
// matrices, the covers each kind defines, and the factory of the album's kinds.

#include "creators/flash/FlashImageTrans.h"
#include "creators/flash/FlashRandom.h"
#include "creators/flash/tests/FlashFixture.h"

#include <cmath>
#include <set>
#include <typeinfo>

using namespace flashtest;

namespace {

class FlashTransitions : public MovieFixture {
protected:
    // Two pictures of the stage's own size, so that each is shown at scale 1 and centred.
    void DefineTwo(int width, int height)
    {
        movie_.SetSize(width, height);
        FlashPicture picture = SmallPicture();
        picture.width = static_cast<std::uint16_t>(width);
        picture.height = static_cast<std::uint16_t>(height);
        a_ = movie_.DefinePicture(picture);
        b_ = movie_.DefinePicture(picture);
    }

    // The moves of a depth in the written movie, in order.
    std::vector<testsupport::SwfMatrix> MovesOf(const testsupport::SwfFile& swf, int depth) const
    {
        std::vector<testsupport::SwfMatrix> moves;
        for (const testsupport::SwfTag* tag : swf.Tags(kFlashTagPlaceObject2)) {
            testsupport::SwfPlace place = testsupport::ReadSwfPlace(*tag);
            if (place.depth == depth && (place.flags & 0x01) && place.matrix)
                moves.push_back(*place.matrix);
        }
        return moves;
    }

    // Shapes filled with a solid colour: the covers (pictures and their parts take bitmaps).
    int CoverCount(const testsupport::SwfFile& swf) const
    {
        int covers = 0;
        for (const testsupport::SwfTag* tag : swf.Tags(kFlashTagDefineShape))
            covers += testsupport::ReadSwfShape(*tag).fills.at(0).type == 0x00;
        return covers;
    }

    int a_ = 0;
    int b_ = 0;
};

std::unique_ptr<FlashImageTrans> Make(int kind, int transitionSeconds, int displaySeconds)
{
    std::unique_ptr<FlashImageTrans> transition = CreateFlashTransition(kind);
    EXPECT_TRUE(transition->SetTimes(transitionSeconds, displaySeconds));
    return transition;
}

} // namespace

TEST_F(FlashTransitions, FrameCountsPerKind)
{
    struct Timing {
        double fps;
        int transition;
        int display;
    } timings[] = {{30, 2, 2}, {7, 3, 1}, {0.5, 1, 1}}; // the last: fps x T below 1
    for (const Timing& t : timings) {
        const int hold = static_cast<int>(std::ceil(t.fps * t.display));
        const int up = static_cast<int>(std::ceil(t.fps * t.transition));
        const int down = static_cast<int>(std::floor(t.fps * t.transition));
        const int half = static_cast<int>(std::ceil(t.fps * t.transition * 0.5));
        struct Kind {
            const char* name;
            int kind;
            int frames;
        } kinds[] = {
            {"cut", 1, 1 + hold},       {"fade", 2, 1 + down + hold},        {"slide", 7, up + hold},
            {"iris", 4, up + 1 + hold}, {"stretch", 9, 2 * half + 1 + hold}, {"doors", 0, up + hold},
        };
        for (const Kind& k : kinds) {
            FlashTagList tags;
            FlashMovie movie(&tags);
            movie.SetSize(40, 30);
            movie.SetFramesPerSecond(t.fps);
            const int id = movie.DefinePicture(SmallPicture());
            Make(k.kind, t.transition, t.display)->Render(id, id, movie);
            EXPECT_EQ(static_cast<int>(tags.FrameCount()), k.frames) << k.name << " at " << t.fps << " fps";
        }
    }
}

TEST_F(FlashTransitions, SlideStepsAWholeNumberOfPixels)
{
    struct Case {
        int width;
        int step;
        int lastOffset;
        int strip; // the right edge of the outgoing picture in the last frame
    } cases[] = {{400, 7, 413, -13}, {600, 10, 590, 10}};
    for (const Case& c : cases) {
        SetUp();
        FlashTagList tags;
        FlashMovie movie(&tags);
        movie.SetSize(c.width, 300);
        FlashPicture picture = SmallPicture();
        picture.width = static_cast<std::uint16_t>(c.width);
        picture.height = 300;
        const int a = movie.DefinePicture(picture);
        const int b = movie.DefinePicture(picture);
        FlashImageSlideTrans().Render(a, b, movie);
        const std::string path = folder_.file("slide" + std::to_string(c.width) + ".swf");
        ASSERT_TRUE(tags.WriteFile(path, c.width * 20, 6000, 30));
        ProbeStreams(path);
        testsupport::SwfFile swf = testsupport::ReadSwfFile(path);
        std::vector<testsupport::SwfMatrix> cover = MovesOf(swf, 10);
        std::vector<testsupport::SwfMatrix> outgoing = MovesOf(swf, 15);
        ASSERT_EQ(cover.size(), 60u);
        ASSERT_EQ(outgoing.size(), 60u);
        EXPECT_EQ(cover[1].translateX, -c.step * 20) << c.width;
        EXPECT_FALSE(cover[1].hasScale);
        EXPECT_EQ(cover.back().translateX, -c.lastOffset * 20) << c.width;
        // The outgoing picture moves with the cover; on 600 pixels 60 steps of 10 leave a strip
        // of it at the left edge.
        EXPECT_EQ(outgoing.back().translateX, -c.lastOffset * 20) << c.width;
        EXPECT_EQ(outgoing.back().translateX / 20 + c.width, c.strip) << c.width;
    }
}

TEST_F(FlashTransitions, DoorsLeaveTheStageFromTheSixteenthFrame)
{
    DefineTwo(400, 300);
    FlashImageTransDoors().Render(a_, b_, movie_);
    ASSERT_TRUE(Write());
    testsupport::SwfFile swf = Read();
    std::vector<testsupport::SwfMatrix> leftCover = MovesOf(swf, 5);
    std::vector<testsupport::SwfMatrix> rightCover = MovesOf(swf, 10);
    std::vector<testsupport::SwfMatrix> leftHalf = MovesOf(swf, 15);
    std::vector<testsupport::SwfMatrix> rightHalf = MovesOf(swf, 20);
    ASSERT_EQ(leftCover.size(), 60u);
    EXPECT_EQ(leftCover[1].translateX, -14 * 20);
    int firstGone = -1;
    for (int k = 0; k < 60; ++k) {
        // Each cover and half is 200 pixels wide.
        const bool gone = leftCover[k].translateX / 20 + 200 <= 0 && rightCover[k].translateX / 20 >= 400 &&
                          leftHalf[k].translateX / 20 + 200 <= 0 && rightHalf[k].translateX / 20 + 200 >= 400;
        if (gone && firstGone < 0)
            firstGone = k;
    }
    EXPECT_EQ(firstGone, 15);
    EXPECT_EQ(leftCover[15].translateX, -210 * 20);
}

TEST_F(FlashTransitions, FitRuleMatrices)
{
    struct Case {
        const char* name;
        int width;
        int height;
        bool stretch;
        int scaleX;
        int scaleY;
    } cases[] = {
        {"fits", 64, 48, false, 65536, 65536},
        {"taller overflow scales the height alone", 800, 700, false, 65536, 28086},
        {"wider overflow scales both", 800, 350, false, 32768, 32768},
        {"stretch fills the stage", 100, 50, true, 262144, 393216},
    };
    movie_.SetSize(400, 300);
    for (const Case& c : cases) {
        movie_.SetStretch(c.stretch);
        FlashPicture picture = SmallPicture();
        picture.width = static_cast<std::uint16_t>(c.width);
        picture.height = static_cast<std::uint16_t>(c.height);
        FlashMatrix matrix = FlashImageTrans::PictureMatrix(movie_.DefinePicture(picture), movie_);
        EXPECT_EQ(matrix.ScaleX(), c.scaleX) << c.name;
        EXPECT_EQ(matrix.ScaleY(), c.scaleY) << c.name;
    }
    // Centred: half the stage less half the shown size, and moved by whole pixels.
    movie_.SetStretch(false);
    FlashMatrix at = FlashImageTrans::PictureMatrixAt(SmallPicture(), movie_, -5, 3);
    EXPECT_EQ(at.TranslateX(), (200 - 32 - 5) * 20);
    EXPECT_EQ(at.TranslateY(), (150 - 24 + 3) * 20);
    FlashMatrix squeezed = FlashImageStretchTrans::SqueezedMatrix(SmallPicture(), movie_, 0);
    EXPECT_EQ(squeezed.ScaleX(), 0);
    EXPECT_EQ(squeezed.TranslateX(), 200 * 20) << "no width, at the centre";
    EXPECT_EQ(FlashImageStretchTrans::SqueezedMatrix(SmallPicture(), movie_, 0.5).ScaleX(), 32768);
}

TEST_F(FlashTransitions, FadeRisesToTheLastStepAndHoldsTheMix)
{
    DefineTwo(64, 48);
    movie_.SetFramesPerSecond(4);
    Make(2, 1, 1)->Render(a_, b_, movie_);
    ASSERT_TRUE(Write());
    std::vector<int> incoming;
    std::vector<int> outgoing;
    const testsupport::SwfFile swf = Read();
    for (const testsupport::SwfTag* tag : swf.Tags(kFlashTagPlaceObject2)) {
        testsupport::SwfPlace place = testsupport::ReadSwfPlace(*tag);
        if (place.cxform)
            (place.depth == 2 ? incoming : outgoing).push_back(place.cxform->multiply[3]);
    }
    EXPECT_EQ(incoming, (std::vector<int>{0, 0, 63, 127, 191}));
    EXPECT_EQ(outgoing, (std::vector<int>{255, 192, 128, 64}));
}

TEST_F(FlashTransitions, IrisDefinesOneCoverPerObjectAndDoorsOnePerCall)
{
    DefineTwo(64, 48);
    FlashImageIrisTrans iris;
    iris.Render(a_, b_, movie_);
    iris.Render(b_, a_, movie_);
    std::unique_ptr<FlashImageTrans> clone = iris.Clone();
    clone->Render(a_, b_, movie_);
    FlashImageIrisTrans other;
    other.Render(a_, b_, movie_);
    FlashImageTransDoors doors;
    doors.Render(a_, b_, movie_);
    doors.Render(b_, a_, movie_);
    ASSERT_TRUE(Write());
    testsupport::SwfFile swf = Read();
    EXPECT_EQ(CoverCount(swf), 2 + 2) << "two iris objects (the clone shares its cover), then doors twice";
    // Each iris call defines four quarters, each doors call two halves, besides the pictures.
    EXPECT_EQ(swf.Count(kFlashTagDefineShape), 2 + 2 + 4 * 4 + 2 * 3);
}

TEST_F(FlashTransitions, StillAndClipAddNoFrameButTheirOwn)
{
    DefineTwo(64, 48);
    FlashImageClipTrans().Render(0, 0, movie_);
    FlashImageStillTrans().Render(a_, b_, movie_);
    EXPECT_EQ(tags_.FrameCount(), 0u) << "two different pictures: no still";
    FlashImageStillTrans().Render(a_, a_, movie_);
    ASSERT_TRUE(Write());
    testsupport::SwfFile swf = Read();
    EXPECT_EQ(swf.frameCount, 1);
    testsupport::SwfPlace clip = testsupport::ReadSwfPlace(*swf.Tags(kFlashTagPlaceObject2).at(0));
    EXPECT_EQ(clip.depth, 1);
    EXPECT_EQ(clip.clipDepth, 500);
    EXPECT_EQ(swf.Count(kFlashTagRemoveObject2), 0);
}

TEST(FlashTransitionKinds, FactoryMakesTheAlbumKinds)
{
    struct Case {
        int kind;
        const std::type_info& type;
    } cases[] = {
        {0, typeid(FlashImageTransDoors)}, {2, typeid(FlashImageAlphaTrans)},   {4, typeid(FlashImageIrisTrans)},
        {7, typeid(FlashImageSlideTrans)}, {9, typeid(FlashImageStretchTrans)}, {1, typeid(FlashImageTrans)},
        {-1, typeid(FlashImageTrans)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<FlashImageTrans> transition = CreateFlashTransition(c.kind);
        const FlashImageTrans& made = *transition;
        EXPECT_EQ(typeid(made), c.type) << c.kind;
        EXPECT_EQ(transition->TransitionSeconds(), 2);
        EXPECT_EQ(transition->DisplaySeconds(), 2);
        const std::unique_ptr<FlashImageTrans> clone = transition->Clone();
        const FlashImageTrans& cloned = *clone;
        EXPECT_EQ(typeid(cloned), c.type) << c.kind;
    }
    FlashRandom().srand(7);
    std::set<std::string> drawn;
    for (int i = 0; i < 100; ++i) {
        std::unique_ptr<FlashImageTrans> transition = CreateFlashTransition(-2);
        const FlashImageTrans& made = *transition;
        drawn.insert(typeid(made).name());
    }
    EXPECT_EQ(drawn.size(), 5u) << "each of the five kinds can be drawn, never the cut";
    EXPECT_EQ(drawn.count(typeid(FlashImageTrans).name()), 0u);
}

TEST(FlashTransitionKinds, TimesBelowOneSecondAreRefused)
{
    FlashImageAlphaTrans fade;
    EXPECT_FALSE(fade.SetTimes(0, 3));
    EXPECT_FALSE(fade.SetTimes(3, 0));
    EXPECT_EQ(fade.TransitionSeconds(), 2);
    EXPECT_TRUE(fade.SetTimes(3, 4));
    std::unique_ptr<FlashImageTrans> clone = fade.Clone();
    EXPECT_EQ(clone->TransitionSeconds(), 3);
    EXPECT_EQ(clone->DisplaySeconds(), 4);
}
