// The movie writer: bit counts and the bit writer, byte-exact tags and records, the file
// header, the JPEG bytes copied in at writing time, and the movies it refuses to write.

#include "creators/flash/tests/FlashFixture.h"

#include <filesystem>
#include <fstream>

using namespace flashtest;
using testsupport::SwfBits;

namespace {

std::vector<std::uint8_t> Bytes(const FlashBuffer& buffer)
{
    return std::vector<std::uint8_t>(buffer.Bytes(), buffer.Bytes() + buffer.Length());
}

std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::string text = testsupport::ReadFile(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

} // namespace

TEST(FlashBits, CountsFollowTheBase2Lengths)
{
    struct Case {
        std::uint64_t m;
        int length;
    } lengths[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {255, 8}, {256, 9}, {65535, 16}};
    for (const Case& c : lengths) {
        EXPECT_EQ(FlashBitLength(c.m), c.length) << c.m;
        EXPECT_EQ(FlashUnsignedBitCount(c.m), c.length) << c.m;
    }
    EXPECT_EQ(FlashSignedBitCount({0, 0, 0}), 1);
    EXPECT_EQ(FlashSignedBitCount({-1}), 2);
    EXPECT_EQ(FlashSignedBitCount({255, 255, 255, 0}), 9);
    EXPECT_EQ(FlashSignedBitCount({3, -256}), 10) << "the largest magnitude counts, whatever its sign";
}

TEST(FlashBits, BitsFillBytesMostSignificantFirstAndFlushWithZeros)
{
    FlashBuffer out;
    out.WriteBits(1, 1);
    out.WriteBits(-1, 5); // two's complement: 11111
    EXPECT_EQ(out.Length(), 0u) << "a byte counts only once it is complete";
    out.FlushBits();
    out.FlushBits(); // nothing pending: no empty byte
    out.WriteUI16(0x1234);
    out.WriteUI32(0xA1B2C3D4);
    EXPECT_EQ(Bytes(out), (std::vector<std::uint8_t>{0xFC, 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_FALSE(out.Overflowed());
}

TEST(FlashBits, AValueOutsideItsFieldMarksTheBuffer)
{
    struct Case {
        std::int64_t value;
        int bits;
        bool overflows;
    } cases[] = {{15, 4, false}, {16, 4, true}, {-8, 4, false}, {-9, 4, true}, {65535, 16, false}, {65536, 16, true}};
    for (const Case& c : cases) {
        FlashBuffer out;
        out.WriteBits(c.value, c.bits);
        EXPECT_EQ(out.Overflowed(), c.overflows) << c.value << " in " << c.bits << " bits";
    }
    FlashBuffer ids;
    ids.WriteUI16(65536);
    EXPECT_TRUE(ids.Overflowed()) << "a 17th bit of an id or count is not dropped silently";
}

TEST(FlashBits, AppendMovesInsertsToWhereTheirBytesLand)
{
    FlashBuffer body;
    body.WriteUI8(0xAA);
    body.AddFileInsert(100, "a.jpg");
    body.WriteUI8(0xBB);
    body.AddFileInsert(7, "b.jpg");
    FlashBuffer out;
    out.WriteUI16(0);
    out.WriteTagHeader(21, body.TotalLength(), &body);
    EXPECT_TRUE(body.Inserts().empty()) << "the inserts move, they are not copied";
    ASSERT_EQ(out.Inserts().size(), 2u);
    // 2 bytes before, a 6-byte header (109 is past 62), then 0xAA.
    EXPECT_EQ(out.Inserts()[0].position, 9u);
    EXPECT_EQ(out.Inserts()[1].position, 10u);
    EXPECT_EQ(out.TotalLength(), 2u + 6u + 2u + 107u);
    EXPECT_EQ(out.Bytes()[4], 109) << "the tag length counts the inserted files";
}

TEST(FlashTagHeaders, ShortFormUpTo62BytesLongFormFrom63)
{
    struct Case {
        int length;
        std::vector<std::uint8_t> head;
    } cases[] = {
        {0, {0x00, 0x03}},
        {62, {0x3E, 0x03}},
        {63, {0x3F, 0x03, 63, 0, 0, 0}},
        {300, {0x3F, 0x03, 0x2C, 0x01, 0, 0}},
    };
    for (const Case& c : cases) {
        FlashBuffer body;
        for (int i = 0; i < c.length; ++i)
            body.WriteUI8(i & 0xFF);
        FlashBuffer out;
        out.WriteTagHeader(kFlashTagDoAction, body.TotalLength(), &body);
        std::vector<std::uint8_t> bytes = Bytes(out);
        ASSERT_EQ(bytes.size(), c.head.size() + static_cast<std::size_t>(c.length)) << c.length;
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.head.size())),
                  c.head)
            << c.length;
    }
}

TEST(FlashTagBytes, ExactBytesOfTheSmallTags)
{
    struct Case {
        const char* name;
        std::unique_ptr<FlashTag> tag;
        std::vector<std::uint8_t> bytes;
    };
    auto moveOnly = std::make_unique<FlashPlaceObject>(8);
    moveOnly->SetMove().SetMatrix(FlashMatrix(20, 40));
    auto doAction = std::make_unique<FlashDoAction>();
    doAction->AddAction(std::make_unique<FlashActionPush>("next"));
    doAction->AddAction(std::make_unique<FlashActionGetVariable>());
    doAction->AddAction(std::make_unique<FlashActionGotoFrame2>(false));
    doAction->AddAction(std::make_unique<FlashActionGotoFrame>(1));
    Case cases[3] = {
        {"ShowFrame", std::make_unique<FlashShowFrame>(), {0x40, 0x00}},
        // flags 0x05 (matrix, move), depth 8, MATRIX: no scale, no rotation, 7 translate bits 20, 40
        {"move-only PlaceObject2", std::move(moveOnly), {0x86, 0x06, 0x05, 0x08, 0x00, 0x0E, 0x51, 0x40}},
        {"DoAction", std::move(doAction), {0x14, 0x03, 0x96, 0x06, 0x00, 0x00, 'n',  'e',  'x',  't',  0x00,
                                           0x1C, 0x9F, 0x01, 0x00, 0x00, 0x81, 0x02, 0x00, 0x01, 0x00, 0x00}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TagBytes(*c.tag), c.bytes) << c.name;
}

TEST(FlashTagBytes, ColourTransforms)
{
    FlashBuffer none;
    FlashColorTransform().Write(none);
    EXPECT_EQ(Bytes(none), std::vector<std::uint8_t>{0x04}) << "both flags clear";

    FlashBuffer fade;
    FlashColorTransform::Multiply(255, 255, 255, 0).Write(fade);
    const std::vector<std::uint8_t> bytes = Bytes(fade);
    SwfBits in(bytes);
    testsupport::SwfCxform read = testsupport::ReadSwfCxform(in);
    EXPECT_TRUE(read.hasMultiply);
    EXPECT_FALSE(read.hasAdd);
    EXPECT_EQ(read.bits, 9);
    EXPECT_EQ(std::vector<int>(read.multiply, read.multiply + 4), (std::vector<int>{255, 255, 255, 0}));
    EXPECT_EQ(in.Left(), 0u);
}

TEST(FlashTagBytes, ButtonConditionsAndOffsets)
{
    struct Case {
        int number;
        int word;
    } cases[] = {{1, 0x100}, {2, 0x80}, {6, 0x08}, {9, 0x01}, {0, 0}, {10, 0}};
    for (const Case& c : cases) {
        FlashButtonCondAction action;
        action.SetCondition(c.number);
        EXPECT_EQ(action.Conditions(), c.word) << c.number;
    }

    FlashButton button;
    for (int state = 0; state < 2; ++state)
        button.AddRecord({state == 1, false, false, state == 0, 5, 1, FlashMatrix(),
                          FlashColorTransform::Multiply(255, 255, 255, 63)});
    for (int i = 0; i < 2; ++i) {
        auto condition = std::make_unique<FlashButtonCondAction>();
        condition->SetCondition(6);
        condition->AddAction(std::make_unique<FlashActionStop>());
        button.AddCondAction(std::move(condition));
    }
    testsupport::SwfTag tag;
    FlashBuffer out;
    button.Write(out);
    const std::vector<std::uint8_t> bytes = Bytes(out);
    SwfBits in(bytes);
    tag.code = static_cast<int>(in.UI16() >> 6);
    tag.body.assign(out.Bytes() + 2, out.Bytes() + out.Length());
    // The reader checks ActionOffset and every CondActionSize against where the records end.
    testsupport::SwfButton read = testsupport::ReadSwfButton(tag);
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0].states, 1);
    EXPECT_EQ(read.records[1].states, 8);
    ASSERT_EQ(read.conditions.size(), 2u);
    EXPECT_EQ(read.conditions[1].first, 0x08);
}

TEST_F(MovieFixture, DefinedPictureIsABitmapAndAShapeFilledWithIt)
{
    const int id = movie_.DefinePicture(SmallPicture());
    EXPECT_EQ(id, 2) << "the bitmap takes 1";
    EXPECT_EQ(movie_.GetPicture(id).bitmapId, 1);
    ASSERT_TRUE(Write());
    testsupport::SwfFile swf = Read();
    testsupport::SwfShape shape = testsupport::ReadSwfShape(*swf.Tags(kFlashTagDefineShape).at(0));
    EXPECT_EQ(shape.id, 2);
    EXPECT_EQ(shape.bounds.xmax, 64 * 20);
    EXPECT_EQ(shape.bounds.ymax, 48 * 20);
    ASSERT_EQ(shape.fills.size(), 2u);
    EXPECT_EQ(shape.fills[0].type, 0x41);
    EXPECT_EQ(shape.fills[0].bitmapId, 4095);
    EXPECT_EQ(shape.fills[0].matrix.scaleX, 0x000A0000);
    EXPECT_EQ(shape.fills[1].bitmapId, 1);
    EXPECT_EQ(shape.fills[1].matrix.scaleY, 0x00140000);
    EXPECT_EQ(shape.fillBits, 2);
    EXPECT_EQ(shape.lineBits, 0);
    ASSERT_EQ(shape.records.size(), 6u);
    EXPECT_EQ(shape.records[0].fill1, 2);
    EXPECT_EQ(shape.records[0].moveX, 64 * 20);
    EXPECT_EQ(shape.records[1].dx, -64 * 20);
    EXPECT_EQ(shape.records[2].dy, -48 * 20);
    EXPECT_EQ(shape.records[5].kind, testsupport::SwfShapeRecord::kEnd);
}

TEST_F(MovieFixture, HeaderOfA400By300MovieAt30Fps)
{
    movie_.SetSize(400, 300);
    movie_.SetBackgroundColor(1, 2, 3);
    movie_.AddShowFrame();
    movie_.AddShowFrame();
    ASSERT_TRUE(Write());
    std::vector<std::uint8_t> bytes = FileBytes(path_);
    ASSERT_GE(bytes.size(), 29u + 5u + 2u + 2u + 2u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<std::uint8_t>{0x46, 0x57, 0x53, 0x04}));
    SwfBits rect(bytes.data() + 8, 17);
    testsupport::SwfRect frame = testsupport::ReadSwfRect(rect);
    EXPECT_EQ(rect.Position(), 17u) << "31 bits a value: 17 bytes";
    EXPECT_EQ(frame.bits, 31);
    EXPECT_EQ(std::vector<int>({frame.xmin, frame.xmax, frame.ymin, frame.ymax}), (std::vector<int>{0, 8000, 0, 6000}));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 25, bytes.begin() + 29),
              (std::vector<std::uint8_t>{0x00, 0x1E, 0x02, 0x00}));
    // The tags start at byte 29: the background colour, two frames, the End tag.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 29, bytes.end()),
              (std::vector<std::uint8_t>{0x43, 0x02, 1, 2, 3, 0x40, 0x00, 0x40, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Read().fileLength, bytes.size());
}

TEST_F(MovieFixture, JpegBytesAreCopiedInWhenWrittenAndTheLengthIsTheFileSize)
{
    movie_.SetSize(64, 48);
    const FlashPicture picture = SmallPicture();
    const int id = movie_.DefinePicture(picture);
    auto place = std::make_unique<FlashPlaceObject>(10);
    place->SetCharacter(id);
    movie_.AddTag(std::move(place));
    movie_.AddShowFrame();
    ASSERT_TRUE(Write());
    testsupport::SwfFile swf = Read();
    EXPECT_EQ(swf.fileLength, std::filesystem::file_size(path_));
    const testsupport::SwfTag& tag = *swf.Tags(kFlashTagDefineBitsJpeg2).at(0);
    EXPECT_TRUE(tag.longHeader);
    EXPECT_EQ(tag.length, 2 + 4 + picture.length + 2);
    std::vector<std::uint8_t> expected{0xFF, 0xD9, 0xFF, 0xD8};
    std::vector<std::uint8_t> jpeg = FileBytes(picture.path);
    expected.insert(expected.end(), jpeg.begin(), jpeg.end());
    expected.insert(expected.end(), {0xFF, 0xD9});
    EXPECT_EQ(testsupport::ReadSwfJpeg(tag).data, expected);
    std::string streams = ProbeStreams(path_);
    EXPECT_NE(streams.find("codec_name=mjpeg"), std::string::npos) << streams;
}

TEST_F(MovieFixture, FirstCharacterOfASecondMovieIsOneAgain)
{
    movie_.DefinePicture(SmallPicture());
    ASSERT_TRUE(Write("first.swf"));
    FlashTagList second;
    FlashMovie movie(&second);
    const int id = movie.DefinePicture(WidePicture());
    ASSERT_TRUE(second.WriteFile(folder_.file("second.swf"), 8000, 8000, 30));
    EXPECT_EQ(id, 2);
    ProbeStreams(folder_.file("second.swf"));
    testsupport::SwfFile swf = testsupport::ReadSwfFile(folder_.file("second.swf"));
    EXPECT_EQ(testsupport::ReadSwfJpeg(*swf.Tags(kFlashTagDefineBitsJpeg2).at(0)).id, 1);
}

// Every refused movie leaves no file under its name and nothing else in its folder.
class FlashRefusedMovie : public MovieFixture {
protected:
    void ExpectRefused(const char* why)
    {
        EXPECT_FALSE(Write()) << why;
        EXPECT_FALSE(std::filesystem::exists(path_)) << why;
        EXPECT_TRUE(std::filesystem::is_empty(folder_.path())) << why << ": a temporary file was left";
    }
    // A copy of a fixture picture that the case may spoil.
    FlashPicture CopiedPicture()
    {
        const std::string copy = folder_.file("picture.jpg");
        std::filesystem::copy_file(DataFile("small-64x48.jpg"), copy);
        return Picture(copy, 64, 48);
    }
};

TEST_F(FlashRefusedMovie, JpegDeletedBeforeWriting)
{
    const FlashPicture picture = CopiedPicture();
    movie_.DefinePicture(picture);
    movie_.AddShowFrame();
    std::filesystem::remove(picture.path);
    ExpectRefused("a missing JPEG");
}

TEST_F(FlashRefusedMovie, JpegShorterThanItsRecordedLength)
{
    const FlashPicture picture = CopiedPicture();
    movie_.DefinePicture(picture);
    std::filesystem::resize_file(picture.path, picture.length / 2);
    EXPECT_FALSE(Write());
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(FlashRefusedMovie, UnwritablePath)
{
    movie_.AddShowFrame();
    EXPECT_FALSE(tags_.WriteFile(folder_.file("no-such-folder/movie.swf"), 8000, 8000, 30));
    std::filesystem::create_directory(folder_.file("movie.swf"));
    EXPECT_FALSE(tags_.WriteFile(folder_.file("movie.swf"), 8000, 8000, 30)) << "a folder of that name";
    EXPECT_TRUE(std::filesystem::is_directory(folder_.file("movie.swf")));
}

TEST_F(FlashRefusedMovie, ShapeSideTooLargeForItsEdges)
{
    // 3,276 pixels are 65,520 twips, the most an edge of 17 bits holds.
    auto fits = std::make_unique<FlashShape>(FlashRect::Sized(3276 * 20, 20));
    AddRectangleRecords(*fits, 1, 0, 0, 3276, 1);
    movie_.AddTag(std::move(fits));
    ASSERT_TRUE(Write());
    std::filesystem::remove(path_);
    auto tooWide = std::make_unique<FlashShape>(FlashRect::Sized(4000 * 20, 20));
    AddRectangleRecords(*tooWide, 1, 0, 0, 4000, 1);
    movie_.AddTag(std::move(tooWide));
    ExpectRefused("a 4,000-pixel side");
}

TEST_F(FlashRefusedMovie, MoreFramesThanTheHeaderCounts)
{
    for (int i = 0; i < 65535; ++i)
        movie_.AddShowFrame();
    ASSERT_TRUE(Write());
    EXPECT_EQ(Read().frameCount, 65535);
    std::filesystem::remove(path_);
    movie_.AddShowFrame();
    ExpectRefused("65,536 frames");
}

TEST_F(FlashRefusedMovie, FrameRateAbove255)
{
    movie_.AddShowFrame();
    movie_.SetFramesPerSecond(256);
    ExpectRefused("256 frames per second");
}
