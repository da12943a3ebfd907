// Picture files changed where they lie: JPEG files turned losslessly as jpegtran turns them,
// other pictures decoded, turned and re-encoded page by page, and metadata and audio written
// into existing files, each judged by the reference tools.

// The folder model's headers first: a catalogue record names a field "slots", which Qt's
// headers make a word of their own.
#include "model/testing/TestContext.h"

#include "WriterTestSupport.h"
#include "platform/files/Paths.h"
#include "plugins/host/Image.h"
#include "writing/PictureFiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether text has the shape of pattern, where '9' stands for any digit and every other
// character for itself.
bool HasShape(const std::string& text, const std::string& pattern)
{
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i])
            return false;
    }
    return true;
}

using namespace writertest;

class PictureFiles : public WriterTest {
protected:
    // A photograph-like JPEG whose sides fill whole blocks, so that jpegtran -perfect takes it.
    std::string MakeJpeg(const std::string& name, int width = 64, int height = 48)
    {
        const std::string path = dir_.file(name);
        MustRun({"convert", "-size", std::to_string(width) + "x" + std::to_string(height), "-seed", "7", "plasma:",
                 "-depth", "8", "-quality", "92", path});
        return path;
    }

    // Turns the file through its entry, as the browser's commands do.
    int Rotate(const std::string& path, std::uint32_t angle, bool lossless = true, COLORREF fill = 0)
    {
        FolderModelPlugIns plugIns(manager_.get());
        modeltest::FolderModelScope scope(&plugIns);
        int result = 0;
        {
            modeltest::TestDataManagerContext context;
            RotationRequest request;
            request.entry = context.GetEntry(path);
            request.angle = angle;
            request.fill = fill;
            request.tryLossless = lossless ? 1 : 0;
            result = RotateImageFile(*manager_, request);
        }
        return result;
    }

    std::string Sizes(const std::string& path) { return MustRun({"identify", "-format", "%wx%h ", path}); }

    // The colour of a pixel as "red,green,blue".
    std::string PixelAt(const std::string& path, int x, int y)
    {
        const std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
        return MustRun({"convert", path, "-format",
                        "%[fx:round(255*" + p + ".r)],%[fx:round(255*" + p + ".g)],%[fx:round(255*" + p + ".b)]",
                        "info:"});
    }

    void ExpectNothingLeftBeside(const std::string& path)
    {
        EXPECT_EQ(TemporariesLeft(dir_.path()), std::vector<std::string>{});
        EXPECT_EQ(NamesStartingWith(dir_.path(), std::string(files::FileName(path)) + ".bak"),
                  std::vector<std::string>{});
    }
};

TEST_F(PictureFiles, AQuarterTurnOfAJpegIsJpegtransAndItsTagsAreBroughtUpToDate)
{
    ASSERT_TRUE(Start({kQorStd}));
    const std::string path = MakeJpeg("photo.jpg");
    MustRun({"exiftool", "-q", "-overwrite_original", "-ExifImageWidth=64", "-ExifImageHeight=48", path});
    MustRun({"jpegtran", "-rotate", "90", "-perfect", "-copy", "all", "-outfile", dir_.file("expected.jpg"), path});
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);

    ASSERT_EQ(Rotate(path, 90), 1);
    EXPECT_EQ(Sizes(path), "48x64 ");
    EXPECT_EQ(DifferentPixels(path, dir_.file("expected.jpg")), 0) << "turned without decoding";
    EXPECT_EQ(ExifValue(path, "Orientation"), "1");
    EXPECT_EQ(ExifValue(path, "ExifImageWidth") + "x" + ExifValue(path, "ExifImageHeight"), "48x64");
    EXPECT_EQ(ExifValue(path, "Software"), "Qor Systems 數碼影像");
    EXPECT_TRUE(HasShape(ExifValue(path, "ModifyDate"), "9999:99:99 99:99:99"));
    const std::string subSeconds = ExifValue(path, "SubSecTime");
    EXPECT_TRUE(HasShape(subSeconds, "9") || HasShape(subSeconds, "99") || HasShape(subSeconds, "999")) << subSeconds;
    files::FileFacts facts;
    ASSERT_EQ(files::GetFileFacts(path, &facts), ERROR_SUCCESS);
    EXPECT_EQ(facts.mode, 0604u);
    ExpectNothingLeftBeside(path);
}

TEST_F(PictureFiles, WithoutTheLosslessRoadTheJpegIsDecodedAndEncodedAgain)
{
    ASSERT_TRUE(Start({kQorStd}));
    const std::string path = MakeJpeg("again.jpg");
    MustRun({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=1", "-ExifImageWidth=64",
             "-ExifImageHeight=48", path});
    MustRun({"jpegtran", "-rotate", "270", "-perfect", "-outfile", dir_.file("expected.jpg"), path});
    ASSERT_EQ(Rotate(path, 270, false), 1);
    EXPECT_EQ(Sizes(path), "48x64 ");
    const long long different = DifferentPixels(path, dir_.file("expected.jpg"));
    EXPECT_GT(different, 0) << "encoded again, with the encoder's own quality";
    EXPECT_EQ(ExifValue(path, "ExifImageWidth") + "x" + ExifValue(path, "ExifImageHeight"), "48x64");
    EXPECT_EQ(ExifValue(path, "Orientation"), "1");
    MustRun({"identify", "-regard-warnings", path});
    ExpectNothingLeftBeside(path);
}

TEST_F(PictureFiles, AnAngleBetweenQuarterTurnsGrowsThePictureAndFillsTheCorners)
{
    ASSERT_TRUE(Start({kQorStd}));
    const std::string path = dir_.file("tilted.png");
    MustRun({"convert", "-size", "40x30", "xc:#2050a0", path});
    ASSERT_EQ(Rotate(path, 45, true, 0x0000FF), 1); // red, as a COLORREF
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(Sizes(path).c_str(), "%dx%d", &width, &height), 2);
    EXPECT_GT(width, 45);
    EXPECT_GT(height, 45);
    EXPECT_EQ(PixelAt(path, 0, 0), "255,0,0");
    EXPECT_EQ(PixelAt(path, width - 1, height - 1), "255,0,0");
    EXPECT_EQ(PixelAt(path, width / 2, height / 2), "32,80,160");
    MustRun({"pngcheck", path});
}

TEST_F(PictureFiles, EveryPageOfATiffIsTurned)
{
    ASSERT_TRUE(Start({kQorStd}));
    const std::string path = dir_.file("three.tif");
    MustRun({"convert", "-size", "40x30", "-seed", "1", "plasma:", "-seed", "2", "plasma:", "-seed", "3", "plasma:",
             "-depth", "8", "-compress", "lzw", path});
    MustRun({"convert", path, "-rotate", "90", dir_.file("expected.tif")});
    ASSERT_EQ(Rotate(path, 90), 1);
    EXPECT_EQ(TiffPageCount(path), 3);
    EXPECT_EQ(Sizes(path), "30x40 30x40 30x40 ");
    for (int page = 0; page < 3; ++page) {
        const std::string suffix = "[" + std::to_string(page) + "]";
        EXPECT_EQ(DifferentPixels(path + suffix, dir_.file("expected.tif") + suffix), 0) << page;
    }
    ExpectNothingLeftBeside(path);
}

TEST_F(PictureFiles, AReadOnlyPictureComesBackReadOnly)
{
    ASSERT_TRUE(Start({kQorStd}));
    for (bool lossless : {true, false}) {
        const std::string path = MakeJpeg(lossless ? "locked.jpg" : "locked2.jpg");
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        ASSERT_EQ(Rotate(path, 180, lossless), 1);
        files::FileFacts facts;
        ASSERT_EQ(files::GetFileFacts(path, &facts), ERROR_SUCCESS);
        EXPECT_EQ(facts.mode, 0444u);
        EXPECT_TRUE(facts.readOnly);
    }
    EXPECT_EQ(Rotate(dir_.file("missing.jpg"), 90), 0);
}

// The first enabled transformer is called once; a result whose orientation tag could not be set
// to 1 would be turned again when shown, so the picture is kept as it was.
TEST_F(PictureFiles, OneTransformerIsCalledAndATurnThatWouldTurnTwiceIsRefused)
{
    ASSERT_TRUE(Start({kQorStd, kTransEncoder}));
    const std::string path = MakeJpeg("sideways.jpg");
    MustRun({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", path});
    const std::string log = path + ".trans";
    const std::string before = ReadBytes(path);
    ASSERT_EQ(Rotate(path, 90), 1);
    EXPECT_FALSE(files::Exists(log)) << "the standard plug-in comes first";
    EXPECT_EQ(ExifValue(path, "Orientation"), "1");

    const std::string second = MakeJpeg("sideways2.jpg");
    MustRun({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", second});
    const std::string original = ReadBytes(second);
    EncoderModule("IDE_QORStd.zpm")->SetEnabled(false);
    EXPECT_EQ(Rotate(second, 90), 0);
    EXPECT_EQ(ReadBytes(second + ".trans"), "trans 5\n") << "called once, with the code of a quarter turn";
    EXPECT_EQ(ReadBytes(second), original);
    ExpectNothingLeftBeside(second);
}

TEST_F(PictureFiles, MetadataIsWrittenIntoAJpegWithoutTouchingItsPixels)
{
    ASSERT_TRUE(Start({kQorStd}));
    const std::string path = MakeJpeg("tagged.jpg");
    MustRun({"cp", path, dir_.file("untouched.jpg")});
    std::unique_ptr<Metadata> metadata;
    {
        Image image(*manager_, path.c_str());
        metadata.reset(image.TakePageMetadata(0));
    }
    if (!metadata)
        metadata = std::make_unique<Metadata>();
    metadata->FindOrAdd(315)->SetAscii("Qor Tester");
    metadata->FindOrAdd(270)->SetAscii("A plasma");
    MetadataWriteRequest request;
    request.path = path.c_str();
    request.metadata = metadata.get();
    ASSERT_EQ(WriteMetadataToFile(*manager_, request), 0);
    EXPECT_EQ(ExifValue(path, "Artist"), "Qor Tester");
    EXPECT_EQ(ExifValue(path, "ImageDescription"), "A plasma");
    EXPECT_EQ(DifferentPixels(path, dir_.file("untouched.jpg")), 0);

    const std::string before = ReadBytes(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(WriteMetadataToFile(*manager_, request), -2);
    EXPECT_EQ(ReadBytes(path), before);

    const std::string bmp = dir_.file("plain.bmp");
    MustRun({"convert", "-size", "4x4", "xc:white", bmp});
    std::ofstream(dir_.file("noextension")) << "x";
    const struct {
        const char* path;
        int expected;
    } cases[] = {
        {nullptr, -7}, {"", -7}, {"noextension", -3}, {"plain.bmp", -5}, {"missing.jpg", -1}, {"file.xyz", -3},
    };
    for (const auto& c : cases) {
        const std::string full = c.path && *c.path ? dir_.file(c.path) : std::string();
        request.path = c.path ? (*c.path ? full.c_str() : "") : nullptr;
        EXPECT_EQ(WriteMetadataToFile(*manager_, request), c.expected) << (c.path ? c.path : "null");
    }
}

// exiftool writes big-endian EXIF data and keeps a non-ASCII user comment as "UNICODE"
// UTF-16 in that order; the decoder hands it little-endian. Every rewrite keeps the text,
// whichever byte order the rewritten EXIF data takes.
TEST_F(PictureFiles, AUnicodeCommentSurvivesARewriteInEitherByteOrder)
{
    ASSERT_TRUE(Start({kQorStd}));
    const std::string comment = "Grüße aus 台北";
    const struct {
        const char* name;
        const char* how;
    } cases[] = {
        {"turned.jpg", "turned losslessly, its EXIF data kept big-endian"},
        {"encoded.jpg", "turned and encoded again, its EXIF data new and little-endian"},
        {"motorola.tif", "metadata written into the big-endian TIFF file"},
        {"tagged.jpg", "metadata written into the JPEG file, its EXIF data kept big-endian"},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        const std::string path = name.ends_with(".tif") ? dir_.file(name) : MakeJpeg(name);
        if (name.ends_with(".tif"))
            MustRun({"convert", "-size", "16x8", "xc:teal", "-define", "tiff:endian=msb", path});
        MustRun({"exiftool", "-q", "-overwrite_original", "-UserComment=" + comment, "-Artist=Old", path});
        ASSERT_EQ(ExifValue(path, "ExifByteOrder"), "MM") << c.how;
        if (name == "turned.jpg" || name == "encoded.jpg") {
            ASSERT_EQ(Rotate(path, 90, name == "turned.jpg"), 1) << c.how;
        } else {
            std::unique_ptr<Metadata> metadata;
            {
                Image image(*manager_, path.c_str());
                metadata.reset(image.TakePageMetadata(0));
            }
            ASSERT_TRUE(metadata) << c.how;
            metadata->FindOrAdd(315)->SetAscii("New");
            MetadataWriteRequest request;
            request.path = path.c_str();
            request.metadata = metadata.get();
            ASSERT_EQ(WriteMetadataToFile(*manager_, request), 0) << c.how;
            EXPECT_EQ(ExifValue(path, "Artist"), "New") << c.how;
        }
        EXPECT_EQ(ExifValue(path, "UserComment"), comment) << c.how;
    }
}

TEST_F(PictureFiles, WhetherMetadataCanBeWritten)
{
    ASSERT_TRUE(Start({kQorStd}));
    const std::string path = MakeJpeg("open.jpg");
    EXPECT_EQ(CanWriteMetadata(*manager_, path.c_str()), 1);
    EXPECT_EQ(CanWriteMetadata(*manager_, dir_.file("noextension").c_str()), -3);
    EXPECT_EQ(CanWriteMetadata(*manager_, dir_.file("plain.bmp").c_str()), 0);
    EXPECT_EQ(CanWriteMetadata(*manager_, nullptr), 0);
    const int writer = open(path.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(CanWriteMetadata(*manager_, path.c_str()), 0) << "another writer holds it";
    close(writer);
    EXPECT_EQ(CanWriteMetadata(*manager_, path.c_str()), 1);
}

// The scripted encoder's audio road: its answers map to the writer's codes.
TEST_F(PictureFiles, AudioIsWrittenByTheEncoderOfTheDecodersFormat)
{
    ASSERT_TRUE(Start({kAudioEncoder, kScriptDecoder}));
    const std::string path = dir_.file("clip.lvs");
    std::ofstream(path) << "LVXS w=4 h=4\n";
    EXPECT_EQ(CanWriteAudio(*manager_, path.c_str()), 1);
    EXPECT_EQ(CanWriteAudio(*manager_, dir_.file("clip").c_str()), 0) << "no extension, no format";
    EXPECT_EQ(CanWriteAudio(*manager_, dir_.file("clip.lve").c_str()), 0) << "no decoder lists it";

    const struct {
        const char* audio; // the audio file's text; null: no file named
        int expected;
    } cases[] = {
        {"hello", 0}, {"answer=-13", -9}, {"answer=-5", -2}, {"answer=-3", 1}, {nullptr, 0},
    };
    int file = 0;
    for (const auto& c : cases) {
        std::string audio;
        if (c.audio) {
            audio = dir_.file("voice" + std::to_string(++file) + ".wav");
            std::ofstream(audio) << c.audio;
        }
        AudioWriteRequest request;
        request.path = path.c_str();
        request.audioPath = c.audio ? audio.c_str() : nullptr;
        EXPECT_EQ(WriteAudioToFile(*manager_, request), c.expected) << (c.audio ? c.audio : "null");
    }
    EXPECT_EQ(ReadBytes(path), "LVXS w=4 h=4\naudio hello\naudio removed\n");

    AudioWriteRequest request;
    request.path = path.c_str();
    const std::string absent = dir_.file("absent.wav");
    request.audioPath = absent.c_str();
    EXPECT_EQ(WriteAudioToFile(*manager_, request), -1);
    request.audioPath = nullptr;
    const std::string none = dir_.file("none.lvs");
    request.path = none.c_str();
    EXPECT_EQ(WriteAudioToFile(*manager_, request), -1);
    const std::string other = dir_.file("x.lve");
    std::ofstream(other) << "x";
    request.path = other.c_str();
    EXPECT_EQ(WriteAudioToFile(*manager_, request), -3);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    request.path = path.c_str();
    EXPECT_EQ(WriteAudioToFile(*manager_, request), -2);
    EXPECT_EQ(CanWriteAudio(*manager_, path.c_str()), 0);
}

// A voice note deleted through the picture's entry, as the viewer and the browser delete it,
// and a new one put in its place: both reach the encoder of the picture's format, which
// changes the audio in place; the pixels stay as they were.
TEST_F(PictureFiles, AVoiceNoteIsRemovedAndReplacedInPlaceThroughTheEntry)
{
    ASSERT_TRUE(Start({kAudioEncoder, kScriptDecoder}));
    const std::string path = dir_.file("noted.lvs");
    std::ofstream(path) << "LVXS w=6 h=5 audio\n";
    const auto pixels = [&] {
        Image image(*manager_, path.c_str());
        DecodedPage page;
        EXPECT_TRUE(page.Decode(image, false, nullptr, nullptr));
        const Dib* dib = page.Get();
        return dib ? std::string(static_cast<const char*>(static_cast<const void*>(dib->bits)), dib->GetImageSize())
                   : std::string();
    };
    const std::string before = pixels();
    ASSERT_FALSE(before.empty());

    PictureFilePlugIns plugIns(manager_.get());
    modeltest::FolderModelScope scope(&plugIns);
    {
        modeltest::TestDataManagerContext context;
        DirEntryRefCountPtr entry = context.GetEntry(path);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->DeleteAudio(nullptr));
    }
    EXPECT_EQ(ReadBytes(path), "LVXS w=6 h=5 audio\naudio removed\n");

    const std::string voice = dir_.file("voice.wav");
    std::ofstream(voice) << "hello";
    EXPECT_EQ(GetFolderModelPlugIns().ReplaceImageAudio(path, voice.c_str()), 0);
    EXPECT_EQ(ReadBytes(path), "LVXS w=6 h=5 audio\naudio removed\naudio hello\n");
    EXPECT_EQ(GetFolderModelPlugIns().ReplaceImageAudio(dir_.file("absent.lvs"), nullptr), -1);
    EXPECT_EQ(pixels(), before);
}

} // namespace
