// The batch tools' output: every page written with its own metadata and the colour profile,
// one rename over the target, the source's time and read-only mark carried over, and on every
// failure the old target byte-equal, no "qor..." file left and the text of what went wrong.

#include "WriterTestSupport.h"

#include "model/testing/TestContext.h"
#include "platform/files/Paths.h"
#include "plugins/host/Image.h"
#include "writing/BatchOutput.h"
#include "writing/ImageWriter.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace writertest;

struct RecordingCatalogue : IBatchOutputCatalogue {
    void CarryRecord(const DirEntryRefCountPtr&, const std::string& target, bool replaced) override
    {
        carried.push_back(target + (replaced ? " replaced" : " new"));
    }
    void RegisterWrittenFile(const std::string& path) override { registered.push_back(path); }
    std::vector<std::string> carried;
    std::vector<std::string> registered;
};

// Gives a new picture for each page, or none from the page named.
struct PageMaker {
    int width = 24;
    int height = 16;
    int noPageFrom = 1000;
    static Dib* Make(void* context, int page)
    {
        auto* maker = static_cast<PageMaker*>(context);
        return page >= maker->noPageFrom ? nullptr : MakePicture(maker->width, maker->height, page + 7).release();
    }
};

struct ProgressCount {
    int full = 0;
    static int Report(void* context, int done, int total)
    {
        if (done == 100 && total == 100)
            ++static_cast<ProgressCount*>(context)->full;
        return 1;
    }
};

int FailingRename(const char*, const char*)
{
    errno = EXDEV;
    return -1;
}

class BatchOutput : public WriterTest {
protected:
    void SetUp() override { ASSERT_TRUE(Start({kQorStd, kScriptEncoder, kScriptDecoder})); }
    void TearDown() override
    {
        SetBatchRenameForTesting(nullptr);
        context_.reset();
        scope_.reset();
    }

    // The file's entry in a context of the test's own.
    DirEntryRefCountPtr Entry(const std::string& path)
    {
        if (!context_) {
            scope_ = std::make_unique<modeltest::FolderModelScope>(&plugInsForModel_);
            context_ = std::make_unique<modeltest::TestDataManagerContext>();
        }
        return context_->GetEntry(path);
    }

    // A sRGB profile from lcms2.
    std::string MakeProfile()
    {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsUInt32Number size = 0;
        EXPECT_TRUE(cmsSaveProfileToMem(srgb, nullptr, &size));
        std::string bytes(size, '\0');
        EXPECT_TRUE(cmsSaveProfileToMem(srgb, bytes.data(), &size));
        cmsCloseProfile(srgb);
        const std::string path = dir_.file("srgb.icc");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Three pages, each with its own description, all with the profile.
    std::string MakeThreePageTiff(const std::string& name, const std::string& profile)
    {
        const std::string path = dir_.file(name);
        std::vector<std::string> make = {"convert"};
        for (int page = 0; page < 3; ++page)
            for (const std::string& part : {std::string("("), std::string("-size"), std::string("24x16"),
                                            std::string("xc:rgb(") + std::to_string(60 * page) + ",90,200)",
                                            std::string("-set"), std::string("comment"),
                                            "page " + std::to_string(page), std::string(")")})
                make.push_back(part);
        for (const std::string& part : {std::string("-profile"), profile, path})
            make.push_back(part);
        MustRun(make);
        return path;
    }

    BatchWriteRequest RequestFor(Image& image, const std::string& source, const std::string& target)
    {
        BatchWriteRequest request;
        request.sourcePath = source;
        request.targetPath = target;
        request.sourceImage = &image;
        request.pageCount = image.GetPageCount();
        request.replacedList = &replaced_;
        request.newList = &added_;
        request.catalogue = &catalogue_;
        request.pageCallback = PageMaker::Make;
        request.pageContext = &pages_;
        return request;
    }

    FolderModelPlugIns plugInsForModel_;
    std::unique_ptr<modeltest::FolderModelScope> scope_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::list<std::string> replaced_;
    std::list<std::string> added_;
    RecordingCatalogue catalogue_;
    PageMaker pages_;
};

std::vector<std::string> PageDescriptions(const std::string& path)
{
    std::vector<std::string> descriptions;
    const std::string info = MustRun({"tiffinfo", path});
    for (std::size_t at = 0; (at = info.find("ImageDescription: ", at)) != std::string::npos;) {
        at += 18;
        descriptions.push_back(info.substr(at, info.find('\n', at) - at));
    }
    return descriptions;
}

TEST_F(BatchOutput, AMultiPageTiffKeepsEveryPagesMetadataItsProfileAndTheSourceTime)
{
    const std::string profile = MakeProfile();
    const std::string source = MakeThreePageTiff("three.tif", profile);
    struct timespec old[2] = {{0, UTIME_OMIT}, {1500000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), old, 0), 0);
    ASSERT_EQ(files::CreateFolder(dir_.file("out")), ERROR_SUCCESS);
    const std::string target = dir_.file("out/three.tif");

    Image image(*manager_, source.c_str());
    BatchWriteRequest request = RequestFor(image, source, target);
    request.sourceEntry = Entry(source);
    request.keepTimes = 1;
    ProgressCount progress;
    request.progress = ProgressCount::Report;
    request.progressContext = &progress;
    ASSERT_EQ(request.pageCount, 3);
    ASSERT_EQ(WriteBatchOutput(*manager_, request), 1) << request.errorText;
    EXPECT_EQ(request.errorText, "");

    EXPECT_EQ(TiffPageCount(target), 3);
    // Each page keeps its own metadata, not the first page's.
    EXPECT_EQ(PageDescriptions(target), (std::vector<std::string>{"page 0", "page 1", "page 2"}));
    EXPECT_EQ(MustRun({"exiftool", "-a", "-G1", "-s", "-s", "-ImageDescription", target}),
              "[IFD0] ImageDescription: page 0\n[IFD1] ImageDescription: page 1\n[IFD2] ImageDescription: page 2\n");
    EXPECT_EQ(MustRun({"exiftool", "-b", "-ICC_Profile", target}), ReadBytes(profile));
    const std::string info = MustRun({"tiffinfo", target});
    int profiles = 0;
    for (std::size_t at = 0; (at = info.find("ICC Profile: <present>", at)) != std::string::npos; ++at)
        ++profiles;
    EXPECT_EQ(profiles, 3) << info;
    for (int page = 0; page < 3; ++page) {
        DibPtr expected = MakePicture(24, 16, page + 7);
        WritePpm(*expected, dir_.file("expected.ppm"));
        EXPECT_EQ(DifferentPixels(target + "[" + std::to_string(page) + "]", dir_.file("expected.ppm")), 0) << page;
    }
    EXPECT_EQ(progress.full, 3) << "once per page written";
    struct stat facts {};
    ASSERT_EQ(stat(target.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(facts.st_mtim.tv_nsec, 123456789);

    EXPECT_EQ(added_, std::list<std::string>{target});
    EXPECT_TRUE(replaced_.empty());
    EXPECT_EQ(catalogue_.carried, std::vector<std::string>{target + " new"});
    EXPECT_EQ(catalogue_.registered, std::vector<std::string>{target});
    EXPECT_EQ(TemporariesLeft(dir_.file("out")), std::vector<std::string>{});
}

// In place the catalogue record stays where it is; a path that differs in letter case only is
// another file on this system, which takes the source's record.
TEST_F(BatchOutput, OnlyTheExactSourcePathIsWrittenInPlace)
{
    const std::string source = MakeThreePageTiff("Pic.tif", MakeProfile());
    const std::string other = dir_.file("pic.tif");
    std::ofstream(other) << "another picture";
    for (const std::string& target : {source, other}) {
        Image image(*manager_, source.c_str());
        BatchWriteRequest request = RequestFor(image, source, target);
        request.sourceEntry = Entry(source);
        request.pageCount = 1;
        ASSERT_EQ(WriteBatchOutput(*manager_, request), 1) << request.errorText;
    }
    EXPECT_EQ(replaced_, (std::list<std::string>{other, source})) << "newest first";
    EXPECT_EQ(catalogue_.carried, std::vector<std::string>{other + " replaced"});
    EXPECT_EQ(catalogue_.registered, (std::vector<std::string>{source, other}));
    EXPECT_EQ(TiffPageCount(other), 1);
}

TEST_F(BatchOutput, AReadOnlySourceGivesAReadOnlyTargetAndANormalOneLeavesTheModeAlone)
{
    const std::string source = MakeThreePageTiff("ro.tif", MakeProfile());
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "normal");
        ASSERT_EQ(files::SetReadOnly(source, readOnly), ERROR_SUCCESS);
        const std::string target = dir_.file(readOnly ? "ro-out.tif" : "rw-out.tif");
        std::ofstream(target) << "old";
        ASSERT_EQ(chmod(target.c_str(), 0604), 0);
        Image image(*manager_, source.c_str());
        BatchWriteRequest request = RequestFor(image, source, target);
        request.sourceEntry = Entry(source);
        request.pageCount = 1;
        ASSERT_EQ(WriteBatchOutput(*manager_, request), 1) << request.errorText;
        files::FileFacts facts;
        ASSERT_EQ(files::GetFileFacts(target, &facts), ERROR_SUCCESS);
        EXPECT_EQ(facts.readOnly, readOnly);
        EXPECT_EQ(TiffPageCount(target), 1);
    }
}

// Every way a write can fail leaves the old target as it was and nothing of the write behind.
TEST_F(BatchOutput, AFailedWriteLeavesTheOldTargetAndNoTemporaryFile)
{
    const std::string source = MakeThreePageTiff("src.tif", MakeProfile());
    const DirEntryRefCountPtr sourceEntry = Entry(source);
    const std::string scripted = dir_.file("scripted.lvs");
    std::ofstream(scripted) << "LVXS w=4 h=4";
    const std::string missingFolder = dir_.file("gone/target.tif");

    ImageWriter probe(*manager_);
    std::string noEncoder;
    GetWriteErrorText(-1, probe, &noEncoder);
    char badBlock[500] = {};
    ASSERT_EQ(PlugInManager::GetEncoderErrorText(nullptr, nullptr, LVX_IEP_BAD_PARAMS_SIZE, badBlock, 500), 0);
    const IepParamsHead tooShort{2, 0};

    struct Case {
        const char* name;
        std::function<void(BatchWriteRequest&)> arrange;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"the rename fails", [](BatchWriteRequest&) { SetBatchRenameForTesting(FailingRename); },
         "寫入目標檔案時發生錯誤：拒絕寫入。"},
        {"the tool gives no second page", [this](BatchWriteRequest&) { pages_.noPageFrom = 1; }, ""},
        {"the encoder refuses every page", [&](BatchWriteRequest& r) { r.encoderOptions = &tooShort; }, badBlock},
        {"no encoder writes the format", [&](BatchWriteRequest& r) { r.sourcePath = scripted; }, noEncoder},
        {"no temporary file in a folder that is gone", [&](BatchWriteRequest& r) { r.targetPath = missingFolder; },
         "無法建立暫存檔案。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = dir_.file("target.tif");
        std::ofstream(target, std::ios::trunc) << "the old target";
        pages_ = PageMaker{};
        BatchWriteRequest request;
        {
            Image probeImage(*manager_, source.c_str());
            request = RequestFor(probeImage, source, target);
        }
        request.sourceEntry = sourceEntry;
        c.arrange(request);
        Image image(*manager_, request.sourcePath.c_str());
        request.sourceImage = &image;
        request.pageCount = 3;
        EXPECT_EQ(WriteBatchOutput(*manager_, request), 0);
        EXPECT_EQ(request.errorText, c.text);
        EXPECT_EQ(ReadBytes(target), "the old target");
        EXPECT_EQ(TemporariesLeft(dir_.path()), std::vector<std::string>{});
        EXPECT_TRUE(added_.empty() && replaced_.empty());
        EXPECT_TRUE(catalogue_.carried.empty() && catalogue_.registered.empty());
        SetBatchRenameForTesting(nullptr);
    }
    EXPECT_FALSE(files::Exists(dir_.file("gone")));
}

// The encoder's own text for its refusal; each result of the writer its own text.
TEST_F(BatchOutput, EveryWriterResultHasItsOwnText)
{
    DibPtr picture = MakePicture(4, 4, 1);
    EncodeImageRecord record{};
    record.header = picture->header;
    record.bits = picture->bits;
    record.pixelFormat = picture->GetPixelFormat();
    ScriptParams refusing;
    refusing.answer = -1000;
    ImageWriter writer(*manager_);
    ASSERT_EQ(writer.Open(kScriptMulti, dir_.file("refused.lve").c_str()), 0);
    ASSERT_EQ(writer.WritePage(0, 1, &record, &refusing, nullptr, nullptr), -5);
    char own[500] = {};
    ASSERT_EQ(PlugInManager::GetEncoderErrorText(nullptr, writer.GetEncoder(), -1000, own, 500), 0);
    std::string text;
    GetWriteErrorText(-5, writer, &text);
    EXPECT_EQ(text, own);
    writer.Abort();

    std::vector<std::string> texts;
    for (const int result : {-1, -2, -4, -6, -7, -8, -31}) {
        GetWriteErrorText(result, writer, &text);
        EXPECT_FALSE(text.empty()) << result;
        for (const std::string& earlier : texts)
            EXPECT_NE(text, earlier) << result;
        texts.push_back(text);
    }
    EXPECT_NE(texts.back().find("-31"), std::string::npos);
}

} // namespace
