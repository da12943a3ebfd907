// Every road by which a user's picture is rewritten where it lies, over a picture shared the way
// users share them (mode 0644, a group other than the owner's own, a "user." attribute and an
// access list entry), reached by its own name and through a symbolic link: the picture is
// rewritten where it really is, keeps all of that, a link stays a link, a second name (a hard
// link) shows the new picture too, and nothing is left beside it. Then every road onto a small file system that is full or read-only: the picture
// stays byte for byte, the road says that it failed, and nothing is left beside it either.
// (The convert tool, above this library, has a case of its own in its tests.)

// The folder model's headers first: a catalogue record names a field "slots", which Qt's
// headers make a word of their own.
#include "model/testing/TestContext.h"

#include "WriterTestSupport.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/CopyMove.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/Paths.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "testsupport/FileAttributes.h"
#include "testsupport/SmallFileSystem.h"
#include "writing/BatchOutput.h"
#include "writing/ImageWriter.h"
#include "writing/PictureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace writertest;

constexpr FILETIME kStamp{0x2A3B4C00u, 0x01D5A3F1u}; // a day in 2019

Dib* NewPage(void*, int page)
{
    return MakePicture(40, 32, 11 + page).release();
}

bool TurnLosslessly(void* context, const std::string& temporary, std::string*)
{
    auto* job = static_cast<std::pair<PlugInManager*, std::string>*>(context);
    IE_PlugIn* transformer = FindJpegTransformer(*job->first);
    char text[128] = {};
    const LONG rc =
        transformer ? transformer->JpegTrans(job->second.c_str(), temporary.c_str(), 5, nullptr, nullptr, text) : 0;
    return rc != 0 && rc != IE_PlugIn::kDisabled && rc != IE_PlugIn::kMissing;
}

// One road; run rewrites the picture the path names and answers whether the road says it did.
struct Road {
    const char* name;
    bool (*run)(PlugInManager& manager, const std::string& path, const std::string& spare);
    bool needsSpace; // a full disc stops it
    bool replaces = false; // puts another file's bytes and attributes in the picture's place
};

const Road kRoads[] = {
    {"the atomic writer",
     [](PlugInManager&, const std::string& path, const std::string&) {
         return files::AtomicWriteFile(path, ReadBytes(path) + "more") == ERROR_SUCCESS;
     },
     true},
    {"a copy over it (copy, restore)",
     [](PlugInManager&, const std::string& path, const std::string& spare) {
         files::TransferOptions options;
         options.overwrite = true;
         return files::CopyPath(spare, path, options) == ERROR_SUCCESS;
     },
     true, true},
    {"the batch output, page by page (resize, exposure, turns)",
     [](PlugInManager& manager, const std::string& path, const std::string&) {
         Image image(manager, path.c_str());
         image.LoadAllPageInfo();
         BatchWriteRequest request;
         request.sourcePath = request.targetPath = path;
         request.sourceImage = &image;
         request.pageCount = 1;
         request.pageCallback = NewPage;
         return WriteBatchOutput(manager, request) == 1;
     },
     true},
    {"the batch output, the whole file (lossless turns)",
     [](PlugInManager& manager, const std::string& path, const std::string&) {
         Image image(manager, path.c_str());
         std::pair<PlugInManager*, std::string> job{&manager, path};
         BatchWriteRequest request;
         request.sourcePath = request.targetPath = path;
         request.sourceImage = &image;
         request.pageCount = 1;
         request.fileWriter = TurnLosslessly;
         request.fileContext = &job;
         request.temporarySuffix = ".jpg";
         return WriteBatchOutput(manager, request) == 1;
     },
     true},
    {"the writer's swap with a backup (the editor's save)",
     [](PlugInManager& manager, const std::string& path, const std::string&) {
         DibPtr picture(NewPage(nullptr, 3));
         EncodeImageRecord record{};
         record.header = picture->header;
         record.bits = picture->bits;
         record.pixelFormat = picture->GetPixelFormat();
         ImageWriter writer(manager);
         if (writer.Open(QORSTD_FORMAT_JPEG, path.c_str()) != 0)
             return false;
         const int written = writer.WritePage(0, 1, &record, nullptr, nullptr, nullptr);
         return writer.Close(nullptr, nullptr, written != 0) == 0 && written == 0;
     },
     true},
    {"the browser's lossless rotate",
     [](PlugInManager& manager, const std::string& path, const std::string&) {
         RotationRequest request;
         request.angle = 90;
         return RotatePictureFile(manager, path, request) == 1;
     },
     true},
    {"the browser's rotate, encoded again",
     [](PlugInManager& manager, const std::string& path, const std::string&) {
         RotationRequest request;
         request.angle = 180;
         request.tryLossless = 0;
         return RotatePictureFile(manager, path, request) == 1;
     },
     true},
    {"an encoder's own file over it (a picture saved under its name)",
     [](PlugInManager& manager, const std::string& path, const std::string&) {
         DibPtr picture(NewPage(nullptr, 5));
         return SaveDib(manager, picture.get(), QORSTD_FORMAT_JPEG, nullptr, path.c_str(), nullptr, nullptr) == 0;
     },
     true},
    {"the metadata writer",
     [](PlugInManager& manager, const std::string& path, const std::string&) {
         Metadata metadata;
         metadata.FindOrAdd(315)->SetAscii("Kept Attributes");
         MetadataWriteRequest request;
         request.path = path.c_str();
         request.metadata = &metadata;
         return WriteMetadataToFile(manager, request) == 0;
     },
     true},
    {"the time stamp",
     [](PlugInManager&, const std::string& path, const std::string&) {
         return files::SetLastWriteTime(path, kStamp) == ERROR_SUCCESS;
     },
     false},
};

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    files::ListFolder(folder, &names);
    std::sort(names.begin(), names.end());
    return names;
}

struct Reached {
    const Road* road;
    bool throughLink;
};

std::string CaseName(const ::testing::TestParamInfo<Reached>& info)
{
    std::string name;
    for (const char* c = info.param.road->name; *c; ++c)
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z'))
            name += *c;
    return name + (info.param.throughLink ? "ThroughALink" : "");
}

std::vector<Reached> EveryRoadBothWays()
{
    std::vector<Reached> cases;
    for (const Road& road : kRoads)
        for (bool link : {false, true})
            cases.push_back({&road, link});
    return cases;
}

class RewriteKeeps : public WriterTest, public ::testing::WithParamInterface<Reached> {
protected:
    void SetUp() override { ASSERT_TRUE(Start({kQorStd})); }

    // A photograph-like JPEG whose sides fill whole blocks, so that a lossless turn takes it.
    std::string MakeJpeg(const std::string& path, int seed = 3)
    {
        MustRun({"convert", "-size", "64x48", "-seed", std::to_string(seed), "plasma:", "-quality", "90", path});
        return path;
    }
};

TEST_P(RewriteKeeps, ThePictureIsRewrittenWhereItIsAndKeepsWhatItHad)
{
    const Reached& c = GetParam();
    // The link leads into a folder below its own: a copy, which never follows a link out of the
    // folder it writes into, writes through it too.
    const std::string album = dir_.file("album");
    const std::string shelf = album + "/shelf";
    ASSERT_EQ(files::CreateFolder(album), ERROR_SUCCESS);
    ASSERT_EQ(files::CreateFolder(shelf), ERROR_SUCCESS);
    const std::string picture = MakeJpeg(shelf + "/photo.jpg");
    const std::string spare = MakeJpeg(dir_.file("spare.jpg"), 4); // other bytes, for a copy over it
    for (const std::string& file : {picture, spare})
        if (const std::string why = testsupport::DressAsSharedPicture(file); !why.empty())
            GTEST_SKIP() << why;
    const std::string link = album + "/photo.jpg";
    ASSERT_EQ(symlink("shelf/photo.jpg", link.c_str()), 0);
    const std::string kept = testsupport::DescribeAttributes(picture);
    const std::string before = ReadBytes(picture);
    struct stat old;
    ASSERT_EQ(stat(picture.c_str(), &old), 0);

    ASSERT_TRUE(c.road->run(*manager_, c.throughLink ? link : picture, spare));

    EXPECT_TRUE(files::IsSymlink(link)) << "the link stays a link";
    struct stat now;
    ASSERT_EQ(stat(picture.c_str(), &now), 0);
    if (c.road->needsSpace)
        EXPECT_NE(ReadBytes(picture), before) << "the picture where it really is was rewritten";
    else
        EXPECT_NE(now.st_mtime, old.st_mtime);
    EXPECT_EQ(testsupport::DescribeAttributes(picture), kept);
    EXPECT_EQ(Names(album), (std::vector<std::string>{"photo.jpg", "shelf"}));
    EXPECT_EQ(Names(shelf), std::vector<std::string>{"photo.jpg"});
}

// A picture with a second name (a hard link) beside it: every road that rewrites the picture
// with what it has shows the new picture under both names, one file still; a copy over it puts
// another file's bytes and attributes in its place, which the second name does not follow.
TEST_P(RewriteKeeps, APictureWithASecondNameShowsTheNewPictureUnderBoth)
{
    const Reached& c = GetParam();
    const std::string album = dir_.file("album");
    const std::string shelf = album + "/shelf";
    ASSERT_EQ(files::CreateFolder(album), ERROR_SUCCESS);
    ASSERT_EQ(files::CreateFolder(shelf), ERROR_SUCCESS);
    const std::string picture = MakeJpeg(shelf + "/photo.jpg");
    const std::string spare = MakeJpeg(dir_.file("spare.jpg"), 4);
    for (const std::string& file : {picture, spare})
        if (const std::string why = testsupport::DressAsSharedPicture(file); !why.empty())
            GTEST_SKIP() << why;
    const std::string second = album + "/also.jpg";
    ASSERT_EQ(link(picture.c_str(), second.c_str()), 0);
    const std::string link = album + "/photo.jpg";
    ASSERT_EQ(symlink("shelf/photo.jpg", link.c_str()), 0);
    const std::string kept = testsupport::DescribeAttributes(picture);
    const std::string before = ReadBytes(picture);
    struct stat old;
    ASSERT_EQ(stat(picture.c_str(), &old), 0);

    ASSERT_TRUE(c.road->run(*manager_, c.throughLink ? link : picture, spare));

    const std::string now = ReadBytes(picture);
    if (c.road->needsSpace)
        EXPECT_NE(now, before) << "the picture was rewritten";
    struct stat st;
    ASSERT_EQ(stat(picture.c_str(), &st), 0);
    if (c.road->replaces) {
        EXPECT_EQ(ReadBytes(second), before) << "the second name keeps the picture it had";
        EXPECT_EQ(now, ReadBytes(spare));
    } else {
        EXPECT_EQ(ReadBytes(second), now) << "the second name shows the new picture";
        EXPECT_EQ(st.st_ino, old.st_ino);
        EXPECT_EQ(st.st_nlink, 2u);
    }
    EXPECT_EQ(testsupport::DescribeAttributes(picture), kept);
    EXPECT_TRUE(files::IsSymlink(link));
    EXPECT_EQ(Names(album), (std::vector<std::string>{"also.jpg", "photo.jpg", "shelf"}));
    EXPECT_EQ(Names(shelf), std::vector<std::string>{"photo.jpg"});
}

// Each road onto a file system that cannot take the new picture.
TEST_P(RewriteKeeps, OnAFullOrReadOnlyDiscThePictureStaysWholeAndTheRoadSaysItFailed)
{
    const Reached& c = GetParam();
    const std::string spare = MakeJpeg(dir_.file("spare.jpg"));
    const std::string source = MakeJpeg(dir_.file("source.jpg"));
    const std::string small = dir_.file("small");
    ASSERT_EQ(files::CreateFolder(small), ERROR_SUCCESS);
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        if (full && !c.road->needsSpace)
            continue;
        const testsupport::SmallFileSystemRun run =
            testsupport::RunOnSmallFileSystem(small, 1 << 20, [&](testsupport::SmallFileSystem& disc) -> std::string {
                const std::string picture = disc.Path() + "/photo.jpg";
                const std::string link = disc.Path() + "/link.jpg";
                files::TransferOptions options;
                if (files::CopyPath(source, picture, options) != ERROR_SUCCESS ||
                    symlink("photo.jpg", link.c_str()) != 0)
                    return "the picture could not be put on the small disc";
                const std::string before = ReadBytes(picture);
                if (!(full ? disc.Fill() : disc.MakeReadOnly()))
                    return "the small disc could not be made full or read-only";
                const std::vector<std::string> names = Names(disc.Path());
                if (c.road->run(*manager_, c.throughLink ? link : picture, spare))
                    return "the road said it wrote the picture";
                if (ReadBytes(picture) != before)
                    return "the picture changed";
                if (Names(disc.Path()) != names)
                    return "something was left beside the picture";
                return {};
            });
        if (!run.skipped.empty())
            GTEST_SKIP() << run.skipped;
        EXPECT_EQ(run.failure, "");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, RewriteKeeps, ::testing::ValuesIn(EveryRoadBothWays()), CaseName);

} // namespace
