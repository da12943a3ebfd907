// The automatic exposure command over a real multi-page picture, judged by the reference tools.
// The folder model's headers first: a catalogue record names a field "slots", which Qt's
// headers make a word of their own.
#include "model/testing/TestContext.h"
#include "WriterTestSupport.h"
#include "imaging/Operations.h"
#include "platform/files/Paths.h"
#include "platform/files/CopyMove.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"
#include "testsupport/SmallFileSystem.h"
#include "writing/AutoExposure.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

using namespace writertest;

class AutoExposure : public WriterTest {
protected:
    void TearDown() override { SetMessageBoxHook({}); }

    int Run(const std::string& path, int answer)
    {
        uitest::TestApplication();
        std::string asked;
        SetMessageBoxHook([&](QMessageBox& box) {
            if (asked.empty())
                asked = box.text().toStdString();
            return answer;
        });
        FolderModelPlugIns plugIns(manager_.get());
        modeltest::FolderModelScope scope(&plugIns);
        int result = 0;
        {
            modeltest::TestDataManagerContext context;
            result = ReplaceOriginalWithConfirmation(*manager_, nullptr, context.GetEntry(path), nullptr, nullptr);
        }
        EXPECT_EQ(asked, "This is going to replace your original.  Are you sure?");
        return result;
    }
};

}  // namespace

TEST_F(AutoExposure, EveryPageOfATiffGetsTheAutomaticLevels)
{
    ASSERT_TRUE(Start({kQorStd}));
    const std::string path = dir_.file("three.tif");
    // Dull pages, so that the levels change every one of them.
    MustRun({"convert", "-size", "40x30", "-seed", "1", "plasma:", "-seed", "2", "plasma:", "-seed", "3", "plasma:",
             "+level", "20%,70%", "-depth", "8", "-compress", "lzw", path});
    {
        Image image(*manager_, path.c_str());
        ASSERT_EQ(image.LoadAllPageInfo(), 0);
        ASSERT_EQ(image.GetPageCount(), 3);
        for (int page = 0; page < 3; ++page) {
            ASSERT_EQ(image.SetCurrentPage(page), 0);
            DecodedPage decoded;
            ASSERT_TRUE(decoded.Decode(image, false, nullptr, nullptr));
            DibPtr levelled(AutoLevelsDib(decoded.Get(), 0.0, 0.5, nullptr, nullptr));
            ASSERT_TRUE(levelled);
            WritePpm(*levelled, dir_.file("expected" + std::to_string(page) + ".ppm"));
        }
    }
    const std::string original = ReadBytes(path);
    EXPECT_GT(DifferentPixels(path + "[1]", dir_.file("expected1.ppm")), 0) << "the levels change the page";
    EXPECT_EQ(Run(path, IDNO), 0);
    EXPECT_EQ(ReadBytes(path), original) << "no: nothing changes";

    ASSERT_EQ(Run(path, IDYES), 1);
    EXPECT_EQ(TiffPageCount(path), 3);
    for (int page = 0; page < 3; ++page) {
        const std::string n = std::to_string(page);
        EXPECT_EQ(DifferentPixels(path + "[" + n + "]", dir_.file("expected" + n + ".ppm")), 0) << page;
    }
    EXPECT_EQ(TemporariesLeft(dir_.path()), std::vector<std::string>{});
    EXPECT_EQ(Run(dir_.file("missing.tif"), IDYES), 0);
}

namespace auto_exposure_test {

using namespace writertest;

// A picture on a read-only or full disc cannot be replaced: after the user's yes, the command
// says why instead of ending as if nothing had been asked.
TEST_F(AutoExposure, APictureThatCannotBeReplacedSaysWhy)
{
    ASSERT_TRUE(Start({kQorStd}));
    const std::string source = dir_.file("dull.jpg");
    MustRun({"convert", "-size", "40x30", "-seed", "1", "plasma:", "+level", "20%,70%", source});
    char expected[512] = {};
    ASSERT_EQ(PlugInManager::GetEncoderErrorText(nullptr, nullptr, LVX_IEP_WRITE_FAILED, expected, sizeof(expected)),
              0);
    uitest::TestApplication();
    testsupport::TempDir small("exposure-small");
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        const testsupport::SmallFileSystemRun run = testsupport::RunOnSmallFileSystem(
            small.path(), 1 << 20, [&](testsupport::SmallFileSystem& disc) -> std::string {
                const std::string picture = disc.Path() + "/dull.jpg";
                files::TransferOptions options;
                if (files::CopyPath(source, picture, options) != ERROR_SUCCESS)
                    return "the picture could not be put on the small disc";
                if (!(full ? disc.Fill() : disc.MakeReadOnly()))
                    return "the small disc could not be made full or read-only";
                std::vector<std::string> boxes;
                SetMessageBoxHook([&](QMessageBox& box) {
                    boxes.push_back(box.text().toStdString());
                    return IDYES;
                });
                FolderModelPlugIns plugIns(manager_.get());
                modeltest::FolderModelScope scope(&plugIns);
                int result = 0;
                {
                    modeltest::TestDataManagerContext context;
                    result = ReplaceOriginalWithConfirmation(*manager_, nullptr, context.GetEntry(picture), nullptr,
                                                             nullptr);
                }
                SetMessageBoxHook({});
                if (result != 0)
                    return "the picture was said to be replaced";
                if (boxes.size() != 2 || boxes[1] != expected)
                    return "the boxes were " + std::to_string(boxes.size()) + (boxes.size() > 1 ? ": " + boxes[1] : "");
                return {};
            });
        if (!run.skipped.empty())
            GTEST_SKIP() << run.skipped;
        EXPECT_EQ(run.failure, "");
    }
}

} // namespace auto_exposure_test
