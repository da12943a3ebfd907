// The image writer over real encoders: one page of a multi-page TIFF rewritten in place, the
// backup names of the swap, what aborting and failing encoders leave behind, and the two
// halves of a two-stage progress.

#include "WriterTestSupport.h"
#include "platform/files/FileReplacement.h"

#include "platform/files/Paths.h"
#include "plugins/host/Image.h"
#include "testsupport/SmallFileSystem.h"
#include "writing/BatchOutput.h"
#include "writing/ImageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>

#include <unistd.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace writertest;

class ImageWriting : public WriterTest {
protected:
    void SetUp() override { ASSERT_TRUE(Start({kQorStd, kScriptEncoder, kScriptDecoder})); }

    // A TIFF of five 8-bit RGB pages made by ImageMagick, and a copy to compare with.
    std::string MakeFivePageTiff(const std::string& name)
    {
        const std::string path = dir_.file(name);
        std::vector<std::string> make = {"convert", "-size", "40x30"};
        for (int page = 0; page < 5; ++page)
            for (const std::string& part : {std::string("-seed"), std::to_string(page + 1), std::string("plasma:")})
                make.push_back(part);
        for (const char* part : {"-depth", "8", "-compress", "lzw"})
            make.push_back(part);
        make.push_back(path);
        MustRun(make);
        MustRun({"cp", path, path + ".orig"});
        return path;
    }

    static EncodeImageRecord RecordOf(const Dib& dib)
    {
        EncodeImageRecord record{};
        record.header = dib.header;
        record.bits = dib.bits;
        record.pixelFormat = dib.GetPixelFormat();
        return record;
    }
};

TEST_F(ImageWriting, RewritingOnePageKeepsTheOthersAndLeavesNoBackup)
{
    const std::string path = MakeFivePageTiff("five.tif");
    MustRun({"exiftool", "-q", "-overwrite_original", "-Artist=Qor Tester", path});
    MustRun({"cp", path, path + ".orig"});
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    DibPtr picture = MakePicture(40, 30, 9);
    WritePpm(*picture, dir_.file("new.ppm"));

    ImageWriter writer(*manager_);
    ASSERT_EQ(writer.Open(QORSTD_FORMAT_TIFF, path.c_str()), 0);
    const EncodeImageRecord record = RecordOf(*picture);
    ASSERT_EQ(writer.WritePage(2, 1, &record, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(writer.GetPagesEncoded(), 3) << "pages 0 and 1 were copied before it";
    EXPECT_EQ(DifferentPixels(path + "[2]", path + ".orig[2]"), 0) << "nothing changes before Close";
    ASSERT_EQ(writer.Close(nullptr, nullptr, false), 0);

    EXPECT_EQ(TiffPageCount(path), 5);
    for (int page = 0; page < 5; ++page) {
        const std::string written = path + "[" + std::to_string(page) + "]";
        if (page == 2)
            EXPECT_EQ(DifferentPixels(written, dir_.file("new.ppm")), 0);
        else
            EXPECT_EQ(DifferentPixels(written, path + ".orig[" + std::to_string(page) + "]"), 0) << page;
    }
    EXPECT_EQ(ExifValue(path, "Artist"), "Qor Tester") << "a copied page keeps its metadata";
    EXPECT_EQ(NamesStartingWith(dir_.path(), "five.tif.bak"), std::vector<std::string>{});
    EXPECT_EQ(TemporariesLeft(dir_.path()), std::vector<std::string>{});
    files::FileFacts facts;
    ASSERT_EQ(files::GetFileFacts(path, &facts), ERROR_SUCCESS);
    EXPECT_EQ(facts.mode, 0640u);
}

// A page copied from the existing file keeps its 16 bits per sample.
TEST_F(ImageWriting, CopiedPagesKeepTheirDepth)
{
    const std::string path = dir_.file("deep.tif");
    MustRun({"convert", "-size", "16x12", "-seed", "3", "plasma:", "-seed", "4", "plasma:", "-depth", "16",
             "-compress", "zip", path});
    MustRun({"cp", path, path + ".orig"});
    DibPtr picture = MakePicture(16, 12, 5);
    ImageWriter writer(*manager_);
    ASSERT_EQ(writer.Open(QORSTD_FORMAT_TIFF, path.c_str()), 0);
    const EncodeImageRecord record = RecordOf(*picture);
    ASSERT_EQ(writer.WritePage(1, 1, &record, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(writer.Close(nullptr, nullptr, false), 0);
    EXPECT_EQ(TiffPageCount(path), 2);
    EXPECT_EQ(MustRun({"identify", "-format", "%z ", path}), "16 8 ");
    EXPECT_EQ(DifferentPixels(path + "[0]", path + ".orig[0]"), 0);
}

// The old picture keeps a second name until the new one has its place: a hidden one of the
// writers' pattern, which goes again; the user's own ".bak" files are none of the writer's.
TEST_F(ImageWriting, TheBackupIsAHiddenSecondNameThatGoesAgainAndTheUsersBakFilesStay)
{
    const std::string path = dir_.file("swap.tif");
    std::ofstream(path) << "old";
    for (const char* taken : {".bak", ".bak1"})
        std::ofstream(path + taken) << taken;
    std::string temporary;
    ASSERT_EQ(files::MakeTempBeside(path, &temporary), ERROR_SUCCESS);
    std::ofstream(temporary) << "new";

    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir_.path().c_str(), IN_CREATE), 0);
    ASSERT_TRUE(ReplaceWithBackup(path, temporary));
    std::vector<std::string> created;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof(buffer))) > 0;)
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len)
                created.emplace_back(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_TRUE(files::IsTemporaryName(created[0])) << created[0];
    EXPECT_EQ(created[0].rfind(".swap.tif.", 0), 0u) << created[0];
    EXPECT_EQ(created[0].substr(created[0].size() - 4), ".bak") << created[0];
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(ReadBytes(path + ".bak"), ".bak") << "the user's files are left alone";
    EXPECT_EQ(ReadBytes(path + ".bak1"), ".bak1");
    EXPECT_EQ(TemporariesLeft(dir_.path()), std::vector<std::string>{});
}

TEST_F(ImageWriting, AbortRemovesOnlyWhatTheWriterMade)
{
    const std::string existing = MakeFivePageTiff("keep.tif");
    std::ofstream(dir_.file("neighbour.txt")) << "stays";
    DibPtr picture = MakePicture(40, 30, 2);
    const EncodeImageRecord record = RecordOf(*picture);
    {
        ImageWriter writer(*manager_);
        ASSERT_EQ(writer.Open(QORSTD_FORMAT_TIFF, existing.c_str()), 0);
        ASSERT_EQ(writer.WritePage(0, 1, &record, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(writer.Abort(), -8);
        EXPECT_EQ(writer.Abort(), -6) << "once closed nothing more happens";
    }
    EXPECT_EQ(ReadBytes(existing), ReadBytes(existing + ".orig"));
    const std::string fresh = dir_.file("fresh.tif");
    {
        ImageWriter writer(*manager_);
        ASSERT_EQ(writer.Open(QORSTD_FORMAT_TIFF, fresh.c_str()), 0);
        ASSERT_EQ(writer.WritePage(0, 1, &record, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(writer.Abort(), -8);
    }
    EXPECT_FALSE(files::Exists(fresh));
    std::vector<std::string> left;
    files::ListFolder(dir_.path(), &left);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"keep.tif", "keep.tif.orig", "neighbour.txt"}));
}

TEST_F(ImageWriting, OpeningAndPageOrderAnswers)
{
    DibPtr picture = MakePicture(8, 6, 1);
    const EncodeImageRecord record = RecordOf(*picture);
    ImageWriter writer(*manager_);
    EXPECT_EQ(writer.Open(QORSTD_FORMAT_TIFF, nullptr), -7);
    EXPECT_EQ(writer.Open(LVX_FORMAT_CODE('N', 'O', 'N', 'E'), dir_.file("x.none").c_str()), -1);
    EXPECT_EQ(writer.WritePage(0, 1, &record, nullptr, nullptr, nullptr), -6) << "not open";
    std::ofstream(dir_.file("broken.tif")) << "no picture";
    EXPECT_EQ(writer.Open(QORSTD_FORMAT_TIFF, dir_.file("broken.tif").c_str()), -4);
    EXPECT_EQ(TemporariesLeft(dir_.path()), std::vector<std::string>{});

    ASSERT_EQ(writer.Open(QORSTD_FORMAT_TIFF, dir_.file("order.tif").c_str()), 0);
    EXPECT_EQ(writer.Open(QORSTD_FORMAT_TIFF, dir_.file("other.tif").c_str()), -6);
    EXPECT_EQ(writer.WritePage(0, 1, nullptr, nullptr, nullptr, nullptr), -7);
    EXPECT_EQ(writer.WritePage(1, 1, &record, nullptr, nullptr, nullptr), -6) << "page 0 comes first";
    EXPECT_EQ(writer.WritePage(0, 2, &record, nullptr, nullptr, nullptr), -6) << "mode 1 only";
    ASSERT_EQ(writer.WritePage(0, 1, &record, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(writer.WritePage(0, 1, &record, nullptr, nullptr, nullptr), -6) << "no page twice";
    ASSERT_EQ(writer.WritePage(1, 1, &record, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(writer.Close(nullptr, nullptr, false), 0);
    EXPECT_EQ(TiffPageCount(dir_.file("order.tif")), 2);
}

TEST_F(ImageWriting, ASinglePageEncoderTakesOnePage)
{
    DibPtr picture = MakePicture(8, 6, 1);
    const EncodeImageRecord record = RecordOf(*picture);
    const std::string path = dir_.file("single.lvf");
    ImageWriter writer(*manager_);
    ASSERT_EQ(writer.Open(kScriptSingle, path.c_str()), 0);
    ASSERT_EQ(writer.WritePage(0, 1, &record, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(writer.WritePage(1, 1, &record, nullptr, nullptr, nullptr), -2);
    ASSERT_EQ(writer.Close(nullptr, nullptr, false), 0);
    EXPECT_EQ(ReadBytes(path), "page 0 8x6 pf=40 bare=0 meta=\n");
}

// An encoder that fails after it wrote part of a new file leaves no file that looks like a
// picture; an existing file the one-shot road could not replace stays.
TEST_F(ImageWriting, AFailingEncoderLeavesNoNewFile)
{
    DibPtr picture = MakePicture(8, 6, 1);
    const EncodeImageRecord record = RecordOf(*picture);
    ScriptParams failing;
    failing.answer = -998;
    const std::string path = dir_.file("partial.lve");
    ImageWriter writer(*manager_);
    ASSERT_EQ(writer.Open(kScriptMulti, path.c_str()), 0);
    ASSERT_EQ(writer.WritePage(0, 1, &record, &failing, nullptr, nullptr), 0);
    EXPECT_EQ(writer.Close(nullptr, nullptr, false), -5);
    EXPECT_EQ(writer.GetLastError(), LVX_IEP_WRITE_FAILED);
    EXPECT_FALSE(files::Exists(path));

    EXPECT_EQ(SaveDib(*manager_, picture.get(), kScriptMulti, &failing, path.c_str(), nullptr, nullptr),
              LVX_IEP_WRITE_FAILED);
    EXPECT_FALSE(files::Exists(path));
    std::ofstream(path) << "an older picture";
    EXPECT_EQ(SaveDib(*manager_, picture.get(), kScriptMulti, &failing, path.c_str(), nullptr, nullptr),
              LVX_IEP_WRITE_FAILED);
    EXPECT_EQ(ReadBytes(path), "an older picture") << "what was there before stays whole";
    EXPECT_EQ(TemporariesLeft(dir_.path()), std::vector<std::string>{});
    // A rewrite that succeeds gives the file its new bytes: a second name of it shows them too.
    const std::string other = dir_.file("other name.lve");
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    EXPECT_EQ(SaveDib(*manager_, picture.get(), kScriptMulti, nullptr, path.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(ReadBytes(path).rfind("page 0 8x6", 0), 0u) << ReadBytes(path);
    EXPECT_EQ(ReadBytes(other), ReadBytes(path));
    EXPECT_EQ(TemporariesLeft(dir_.path()), std::vector<std::string>{});
    EXPECT_EQ(SaveDib(*manager_, picture.get(), LVX_FORMAT_CODE('N', 'O', 'N', 'E'), nullptr, path.c_str(), nullptr,
                      nullptr),
              -1);
}

// A picture that cannot be rewritten where it lies (a read-only disc) keeps the reason the
// user is shown: a write failure, never the text of success.
TEST_F(ImageWriting, ARewriteThatCannotStartReportsWhy)
{
    testsupport::TempDir small("writer-small");
    const testsupport::SmallFileSystemRun run =
        testsupport::RunOnSmallFileSystem(small.path(), 1 << 20, [&](testsupport::SmallFileSystem& disc) -> std::string {
            const std::string path = disc.Path() + "/old.lve";
            std::ofstream(path) << "an older picture";
            if (!disc.MakeReadOnly())
                return "the small disc could not be made read-only";
            ImageWriter writer(*manager_);
            if (writer.Open(kScriptMulti, path.c_str()) != -5)
                return "the writer opened over a read-only disc";
            if (writer.GetLastError() != LVX_IEP_WRITE_FAILED)
                return "the error is " + std::to_string(writer.GetLastError());
            std::string text;
            GetWriteErrorText(-5, writer, &text);
            char success[200] = {};
            PlugInManager::GetEncoderErrorText(nullptr, nullptr, 0, success, sizeof(success));
            return text.empty() || text == success ? "the text is \"" + text + "\"" : std::string();
        });
    if (!run.skipped.empty())
        GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.failure, "");
}

// A 16-bit-per-channel picture for an encoder of 8-bit pictures: the conversion reports the
// first half of the bar, the encoding the second.
TEST_F(ImageWriting, ATwoStageRequestFillsEachHalfOfTheBar)
{
    DibPtr picture = MakePicture(20, 50, 3);
    DibPtr deep(picture->Convert24To64());
    ASSERT_TRUE(deep);
    ASSERT_EQ(deep->GetPixelFormat(), PF_RGB48);
    std::vector<std::pair<int, int>> reports;
    auto record = [](void* context, int done, int total) {
        static_cast<std::vector<std::pair<int, int>>*>(context)->emplace_back(done, total);
        return 1;
    };
    const std::string path = dir_.file("deep.lvf");
    ASSERT_EQ(SaveDib(*manager_, deep.get(), kScriptSingle, nullptr, path.c_str(), record, &reports), 0);
    EXPECT_EQ(ReadBytes(path), "page 0 20x50 pf=40 bare=-1 meta=\n");
    ASSERT_FALSE(reports.empty());
    std::size_t firstOfSecondHalf = reports.size();
    double last = 0;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const double fraction = static_cast<double>(reports[i].first) / reports[i].second;
        EXPECT_GE(fraction, last) << "never backwards";
        last = fraction;
        if (fraction > 0.5 && firstOfSecondHalf == reports.size())
            firstOfSecondHalf = i;
    }
    EXPECT_GT(firstOfSecondHalf, 5u) << "the conversion reported in the first half";
    EXPECT_EQ(last, 1.0);

    reports.clear();
    auto stop = [](void*, int done, int total) { return done * 4 < total ? 1 : 0; };
    EXPECT_NE(SaveDib(*manager_, deep.get(), kScriptSingle, nullptr, dir_.file("stopped.lvf").c_str(), stop, nullptr),
              0);
    EXPECT_FALSE(files::Exists(dir_.file("stopped.lvf")));
}

// The image's page goes to the encoder with its metadata.
TEST_F(ImageWriting, AnImagePageCarriesItsMetadata)
{
    const std::string source = dir_.file("source.lvs");
    std::ofstream(source) << "LVXS w=6 h=5 meta=2\n";
    Image image(*manager_, source.c_str());
    ASSERT_EQ(image.LoadAllPageInfo(), 0);
    const std::string path = dir_.file("copy.lve");
    ImageWriter writer(*manager_);
    ASSERT_EQ(writer.Open(kScriptMulti, path.c_str()), 0);
    ASSERT_EQ(writer.WriteImage(0, 1, &image, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(writer.Close(nullptr, nullptr, false), 0);
    EXPECT_EQ(ReadBytes(path), "page 0 6x5 pf=40 bare=0 meta=100:3:2,101:3:2\n");
}

} // namespace
