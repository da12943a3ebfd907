// The disc kinds on folders that stand for disc roots, with the volume answers given by the
// test: recognising Photo CD, Picture CD and other discs, describing them, listing their
// pictures and decoding them from the disc object's own root.

#include "DiscTestSupport.h"

#include "model/DiscSources.h"
#include "platform/base/Time.h"
#include "platform/files/Paths.h"

#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr std::size_t kThumbnailBytes = 192 * 128 * 3 / 2;

class TestVolumes : public DiscVolumes {
public:
    bool GetVolume(const std::string& root, files::VolumeInfo* info) override
    {
        const auto found = volumes.find(root);
        if (found == volumes.end())
            return false;
        *info = found->second;
        return true;
    }
    bool GetTotalBytes(const std::string& root, std::uint64_t* total) override
    {
        const auto found = totals.find(root);
        if (found == totals.end())
            return false;
        *total = found->second;
        return true;
    }

    std::map<std::string, files::VolumeInfo> volumes;
    std::map<std::string, std::uint64_t> totals;
};

void PutBig(std::string& bytes, std::size_t at, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * (width - 1 - i)));
}

struct Progress {
    std::vector<std::pair<int, int>> calls;
    int stopAfter = -1;
    static int Callback(void* user, int current, int total)
    {
        auto* self = static_cast<Progress*>(user);
        self->calls.emplace_back(current, total);
        return self->stopAfter < 0 || static_cast<int>(self->calls.size()) < self->stopAfter;
    }
};

std::string RecordPath(const PictItem& record)
{
    return record.path ? record.path.get() : "";
}

} // namespace

class DiscSources : public DiscTest {
protected:
    void SetUp() override
    {
        DiscTest::SetUp();
        SetDiscVolumes(&volumes_);
    }
    void TearDown() override
    {
        SetDiscVolumes(nullptr);
        DiscTest::TearDown();
    }

    // A folder standing for the root of a mounted disc, with its volume answers.
    std::string Disc(const std::string& name, const char* label, DWORD serial, bool optical, std::uint64_t total)
    {
        const std::string root = Path(name);
        EXPECT_EQ(files::CreateFolders(root), ERROR_SUCCESS);
        files::VolumeInfo volume;
        volume.root = root;
        volume.label = label;
        volume.serial = serial;
        volume.optical = optical;
        volume.removable = true;
        volumes_.volumes[root] = volume;
        volumes_.totals[root] = total;
        return root;
    }
    void Put(const std::string& file, const std::string& bytes)
    {
        ASSERT_EQ(files::CreateFolders(files::ParentPath(file)), ERROR_SUCCESS);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    // An image pack of one colour, written by ImageMagick.
    std::string MakePack(const std::string& path, const char* size, const char* colour)
    {
        EXPECT_EQ(files::CreateFolders(files::ParentPath(path)), ERROR_SUCCESS);
        testsupport::ToolAnswer made =
            testsupport::RunToolAnswer({"convert", "-size", size, std::string("xc:") + colour, "PCD:" + path});
        EXPECT_EQ(made.status, 0) << made.output;
        return testsupport::ReadFile(path);
    }
    // A Photo CD of count images below root, its names in lower case as Linux shows plain ISO
    // 9660 names: INFO.PCD with the serial, the overview with every image's thumbnail taken
    // from one pack and the quarter turns given, and the image packs listed.
    void PhotoCD(const std::string& root, const char* serial, int count, const std::vector<unsigned char>& turns,
                 const std::vector<int>& packs)
    {
        std::string info(40, '\0');
        info.replace(0, 8, "PHOTO_CD");
        info.replace(12, 12, serial);
        PutBig(info, 24, 1083827289u, 4);
        PutBig(info, 32, static_cast<std::uint32_t>(count), 2);
        Put(root + "/photo_cd/info.pcd", info);
        const std::string pack = MakePack(Path("source.pcd"), "768x512", "rgb(200,40,40)");
        std::string overview(0x1000, '\0');
        overview.replace(0, 7, "PCD_OPA");
        PutBig(overview, 10, static_cast<std::uint32_t>(count), 2);
        for (std::size_t i = 0; i < turns.size(); ++i)
            overview[12 + i] = static_cast<char>(turns[i]);
        for (int i = 0; i < count; ++i)
            overview += pack.substr(0x2000, kThumbnailBytes);
        Put(root + "/photo_cd/overview.pcd", overview);
        ASSERT_EQ(files::CreateFolders(root + "/photo_cd/images"), ERROR_SUCCESS);
        for (int n : packs) {
            char name[32];
            std::snprintf(name, sizeof(name), "/photo_cd/images/img%04d.pcd", n);
            Put(root + name, pack);
        }
    }

    TestVolumes volumes_;
};

TEST_F(DiscSources, TextHelpersKeepTheirFormats)
{
    EXPECT_EQ(FormatVolumeSerial(0x1234ABCDu), "1234-ABCD");
    EXPECT_EQ(FormatVolumeSerial(0xABCu), "0000-0ABC");
    FILETIME epoch, later;
    ASSERT_TRUE(UnixSecondsToLocalFileTime(0, &epoch));
    ASSERT_TRUE(UnixSecondsToLocalFileTime(86400, &later));
    EXPECT_EQ(FileTimeToU64(later) - FileTimeToU64(epoch), 86400 * kFileTimeTicksPerSecond);
    FILETIME utcEpoch = FileTimeFromUnix(0), local;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utcEpoch, &local));
    EXPECT_EQ(FileTimeToU64(epoch), FileTimeToU64(local));

    const std::string info = Path("Info.cd");
    Put(info, "Disc=KODAK PICTURE CD\r\nDISC = kodak picture cd\r\nDate = 2004-05-06 07:08:09 extra\r\nx\n=y\n");
    std::string value = "unchanged";
    EXPECT_TRUE(ReadInfoCdValue("Missing", &value, 80, info));
    EXPECT_EQ(value, "unchanged") << "a missing key leaves the text";
    EXPECT_TRUE(ReadInfoCdValue("disc", &value, 80, info));
    EXPECT_EQ(value, "kodak picture cd") << "\"Disc=\" without spaces is not the key";
    EXPECT_TRUE(ReadInfoCdValue("Date", &value, 20, info));
    EXPECT_EQ(value, "2004-05-06 07:08:09") << "cut to the maximum less one";
    EXPECT_FALSE(ReadInfoCdValue("Date", &value, 20, Path("none.cd")));
}

TEST_F(DiscSources, APictureCdNeedsItsInfoLineAndItsPicturesFolder)
{
    const std::string root = Disc("picture", "PICTURECD", 0xABC, true, 650u << 20);
    Put(root + "/Info.cd", "Disc=KODAK PICTURE CD\r\nDate = 2004-05-06 07:08:09\r\n");
    ASSERT_EQ(files::CreateFolders(root + "/Pictures"), ERROR_SUCCESS);
    EXPECT_FALSE(CreatePictureCDDisc(root.c_str())) << "a \"Disc=\" line without spaces does not match";
    Put(root + "/Info.cd", "Disc = Kodak Picture CD\r\nDate = 2004-05-06 07:08:09\r\n");
    std::unique_ptr<Ambryx> disc = CreatePictureCDDisc(root.c_str());
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->GetKind(), kDiscPictureCD);
    EXPECT_TRUE(disc->Open());

    FILETIME date;
    ASSERT_TRUE(disc->GetDiscDate(&date));
    SYSTEMTIME time;
    ASSERT_TRUE(FileTimeToSystemTime(&date, &time));
    EXPECT_EQ(time.wYear, 2004);
    EXPECT_EQ(time.wMonth, 5);
    EXPECT_EQ(time.wDay, 6);
    EXPECT_EQ(time.wHour, 7);
    EXPECT_EQ(time.wMinute, 8);
    EXPECT_EQ(time.wSecond, 9);
    EXPECT_EQ(time.wMilliseconds, 0);

    DiscIndex index;
    std::string label;
    ASSERT_TRUE(disc->GetDiscInfo(&index.header, &label));
    EXPECT_EQ(index.header.kind, kDiscPictureCD);
    EXPECT_EQ(index.header.flags & kDiscDateValid, kDiscDateValid);
    EXPECT_EQ(FileTimeToU64(index.header.date), FileTimeToU64(date));
    EXPECT_STREQ(index.header.serialText, "0000-0ABC");
    EXPECT_EQ(index.header.serialNumber, 0xABCu);
    EXPECT_STREQ(index.header.label, "PICTURECD");
    EXPECT_EQ(index.header.rootPath, root);
    std::string serial;
    ASSERT_TRUE(disc->GetSerialText(&serial));
    EXPECT_EQ(serial, "0000-0ABC");
    DiscIndexHeader same = index.header;
    std::strcpy(same.serialText, "PICTURECD");
    EXPECT_TRUE(disc->IsSameDisc(same)) << "a Picture CD knows itself by its label or its date";

    // The date must be whole; a changed date is another disc.
    Put(root + "/Info.cd", "Disc = KODAK PICTURE CD\r\nDate = 2004-05-06 07:08:0\r\n");
    EXPECT_FALSE(disc->GetDiscDate(&date)) << "18 characters give no date";
    EXPECT_FALSE(disc->IsPresent());
    EXPECT_FALSE(disc->GetDiscInfo(&index.header, &label));

    // Without its Pictures folder it is no Picture CD; on an optical drive with media it is an
    // other disc, and a removable drive that is no optical drive gives none.
    ASSERT_EQ(files::RemoveFolderTree(root + "/Pictures"), ERROR_SUCCESS);
    EXPECT_FALSE(CreatePictureCDDisc(root.c_str()));
    std::unique_ptr<Ambryx> other = CreateGenericCDDisc(root.c_str());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->GetKind(), kDiscOther);
    ASSERT_TRUE(other->GetSerialText(&serial));
    EXPECT_EQ(serial, "0000-0ABC");
    volumes_.volumes[root].optical = false;
    EXPECT_FALSE(CreateGenericCDDisc(root.c_str()));
    volumes_.volumes[root].optical = true;
    volumes_.totals[root] = 0;
    EXPECT_FALSE(CreateGenericCDDisc(root.c_str())) << "an empty drive";
}

TEST_F(DiscSources, APictureCdListsItsJpegFilesOnce)
{
    const std::string root = Disc("picture", "PICTURECD", 0x1234ABCD, true, 650u << 20);
    Put(root + "/INFO.CD", "Disc = KODAK PICTURE CD\r\nDate = 2004-05-06 07:08:09\r\n");
    ASSERT_EQ(files::CreateFolders(root + "/pictures"), ERROR_SUCCESS);
    const std::string jpeg = testsupport::ReadFile(MakeJpeg("source.jpg", 37, 23));
    Put(root + "/pictures/0002.JPG", jpeg);
    Put(root + "/pictures/0001.jpg", jpeg);
    Put(root + "/pictures/x7.jpg", jpeg);
    Put(root + "/pictures/readme.txt", "text");
    std::unique_ptr<Ambryx> disc = CreatePictureCDDisc(root.c_str());
    ASSERT_TRUE(disc) << "names found without regard to case";

    DiscIndex index;
    ASSERT_TRUE(disc->GetDiscInfo(&index.header, nullptr));
    index.pictures.Add(new PictItem("PICTURES\\0002.jpg"));
    Progress progress;
    EXPECT_EQ(disc->Enumerate(&index, &Progress::Callback, &progress), 2) << "the listed one only once";
    ASSERT_EQ(index.pictures.GetCount(), 3);
    EXPECT_TRUE(index.modified);
    EXPECT_EQ(index.header.pictureCount, 3u);
    EXPECT_EQ(RecordPath(*index.pictures[1]), "Pictures\\0001.jpg");
    EXPECT_EQ(RecordPath(*index.pictures[2]), "Pictures\\x7.jpg");
    EXPECT_EQ(progress.calls, (std::vector<std::pair<int, int>>{{0, 3}, {2, 3}})) << "position among the names";
    const PictItemBlock& block = index.pictures[1]->block;
    EXPECT_EQ(block.pictureIndex, 1u);
    EXPECT_EQ(index.pictures[2]->block.pictureIndex, 0u) << "a name that begins with no number";
    EXPECT_EQ(block.width, 37);
    EXPECT_EQ(block.height, 23);
    EXPECT_EQ(block.bitsPerPixel, 24);
    EXPECT_EQ(block.pageCount, 1);
    EXPECT_EQ(block.FileSize(), jpeg.size());
    EXPECT_EQ(block.flags, kPictImageInfoFilled);
    EXPECT_NE(block.formatCode, 0u);
    EXPECT_NE(FileTimeToU64(block.fileTime), 0u);

    // The pictures decode fitted to the box from the disc object's own root.
    std::unique_ptr<PhotoItem> item = CreateDiscItem(&index, index.pictures[1], disc.get());
    ASSERT_TRUE(item);
    EXPECT_FALSE(CreatePhotoCDItem(&index, index.pictures[1], disc.get())) << "the index is of another kind";
    EXPECT_EQ(std::string(item->GetFilePath()), root + "/pictures/0001.jpg");
    std::unique_ptr<Image> image;
    ASSERT_TRUE(disc->LoadImage(item.get(), 20, 20, &image));
    ASSERT_TRUE(image);
    auto picture = PageDib(*image);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 20);
    EXPECT_EQ(picture->GetHeight(), 12);
    ASSERT_TRUE(disc->LoadThumbnail(item.get(), 100, 100));
    EXPECT_EQ(item->thumbnail.GetWidth(), 37) << "never enlarged";

    // Stopped by the callback: -1, with the records made so far kept.
    DiscIndex again;
    progress.calls.clear();
    progress.stopAfter = 1;
    EXPECT_EQ(disc->Enumerate(&again, &Progress::Callback, &progress), -1);
    EXPECT_EQ(again.pictures.GetCount(), 1);
}

TEST_F(DiscSources, APhotoCdAddsTheImagesThatTheIndexLacksRecordedByTheirOrientation)
{
    const std::string root = Disc("photo", "PHOTO_CD", 0xABC, true, 650u << 20);
    std::vector<unsigned char> turns(12, 0);
    turns[10] = 1; // image 11: a quarter turn, orientation code 4
    turns[11] = 2; // image 12: a half turn, orientation code 3
    PhotoCD(root, "SERIAL000001", 12, turns, {11});
    std::string pack = testsupport::ReadFile(root + "/photo_cd/images/img0011.pcd");
    PutBig(pack, 0x80D, 1083827289u, 4);
    Put(root + "/photo_cd/images/img0011.pcd", pack);

    std::unique_ptr<Ambryx> disc = CreatePhotoCDDisc(root.c_str());
    ASSERT_TRUE(disc);
    EXPECT_FALSE(CreatePictureCDDisc(root.c_str()));
    ASSERT_TRUE(disc->IsPresent());
    ASSERT_TRUE(disc->Open());
    DiscIndex index;
    ASSERT_TRUE(disc->GetDiscInfo(&index.header, nullptr));
    EXPECT_EQ(index.header.kind, kDiscPhotoCD);
    EXPECT_STREQ(index.header.serialText, "0000-0ABC");
    EXPECT_EQ(index.header.rootPath, root);
    FILETIME created;
    ASSERT_TRUE(UnixSecondsToLocalFileTime(1083827289u, &created));
    EXPECT_EQ(FileTimeToU64(index.header.date), FileTimeToU64(created));

    for (int n = 1; n <= 10; ++n) {
        char path[64];
        std::snprintf(path, sizeof(path), "PHOTO_CD\\IMAGES\\IMG%04d.PCD", n);
        index.pictures.Add(new PictItem(path));
    }
    Progress progress;
    EXPECT_EQ(disc->Enumerate(&index, &Progress::Callback, &progress), 2);
    EXPECT_EQ(progress.calls, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}})) << "total 2";
    ASSERT_EQ(index.pictures.GetCount(), 12);
    EXPECT_EQ(index.header.pictureCount, 12u);
    const PictItemBlock& eleventh = index.pictures[10]->block;
    EXPECT_EQ(RecordPath(*index.pictures[10]), "PHOTO_CD\\IMAGES\\IMG0011.PCD");
    EXPECT_EQ(eleventh.pictureIndex, 10u);
    EXPECT_EQ(eleventh.width, 2048) << "orientation 4 stands";
    EXPECT_EQ(eleventh.height, 3072);
    EXPECT_EQ(eleventh.flags, kPictFileTimeValid | kPictImageInfoFilled);
    EXPECT_EQ(FileTimeToU64(eleventh.fileTime), FileTimeToU64(created)) << "the pack's scan time";
    EXPECT_EQ(eleventh.FileSize(), pack.size());
    EXPECT_EQ(eleventh.bitsPerPixel, 24);
    EXPECT_EQ(eleventh.pageCount, 1);
    EXPECT_EQ(std::memcmp(&eleventh.formatCode, "PCD", 4), 0);
    const PictItemBlock& twelfth = index.pictures[11]->block;
    EXPECT_EQ(twelfth.width, 3072) << "orientation 3 lies";
    EXPECT_EQ(twelfth.height, 2048);
    EXPECT_EQ(twelfth.flags, kPictImageInfoFilled) << "no pack, no time";
    EXPECT_EQ(twelfth.FileSize(), 0u);

    // Pictures come from the overview, stood up; the 192 x 128 picture at either size.
    std::unique_ptr<PhotoItem> item = CreateDiscItem(&index, index.pictures[10], disc.get());
    ASSERT_TRUE(item);
    std::unique_ptr<Image> image;
    ASSERT_TRUE(disc->LoadImage(item.get(), 300, 300, &image));
    EXPECT_EQ(image->GetPageWidth(-1), 128);
    EXPECT_EQ(image->GetPageHeight(-1), 192);
    ASSERT_TRUE(disc->LoadThumbnail(item.get(), 80, 80));
    EXPECT_EQ(item->thumbnail.GetWidth(), 128);
    const DWORD middle = item->thumbnail.GetPixel(64, 96);
    EXPECT_GT(static_cast<int>(middle >> 16 & 0xFF), 2 * static_cast<int>(middle >> 8 & 0xFF)) << "red";
    item.reset();

    // Another disc in the drive, or the overview cut short, stops it.
    DiscIndex more;
    more.header.kind = kDiscPhotoCD;
    Put(root + "/photo_cd/overview.pcd", testsupport::ReadFile(root + "/photo_cd/overview.pcd").substr(0, 0x1000 + 3 * kThumbnailBytes));
    ASSERT_TRUE(disc->Open());
    EXPECT_EQ(disc->Enumerate(&more, nullptr, nullptr), -1);
    EXPECT_EQ(more.pictures.GetCount(), 3);
    std::string info = testsupport::ReadFile(root + "/photo_cd/info.pcd");
    info[12] = 'X';
    Put(root + "/photo_cd/info.pcd", info);
    EXPECT_FALSE(disc->IsPresent());
}

TEST_F(DiscSources, AnOtherDiscListsOnlyThePicturesOfItsSelectedFolders)
{
    const std::string root = Disc("other", "HOLIDAY_2004_LONG", 0xABC, true, 650u << 20);
    const std::string jpeg = testsupport::ReadFile(MakeJpeg("source.jpg", 37, 23));
    Put(root + "/top.jpg", jpeg);
    Put(root + "/DCIM/100/b.jpg", jpeg);
    Put(root + "/DCIM/100/a.jpg", jpeg);
    Put(root + "/DCIM/100/notes.txt", "text");
    Put(root + "/DCIM/100/fake.jpg", "not a picture");
    Put(root + "/DCIM/101/c.jpg", jpeg);
    testsupport::RunTool({"convert", "-size", "40x250", "gradient:red-blue", "TIFF:" + root + "/DCIM/100/tall.tif"}, "",
                         Path("convert.out"));

    std::unique_ptr<Ambryx> disc = CreateGenericCDDisc(root.c_str());
    ASSERT_TRUE(disc);
    DiscIndex index;
    std::string label;
    ASSERT_TRUE(disc->GetDiscInfo(&index.header, &label));
    EXPECT_EQ(index.header.kind, kDiscOther);
    EXPECT_STREQ(index.header.serialText, "0000-0ABC");
    EXPECT_STREQ(index.header.label, "HOLIDAY_200") << "11 bytes of the label";
    EXPECT_EQ(label, "HOLIDAY_2004_LONG");
    EXPECT_STREQ(index.header.rootPath, "");
    EXPECT_EQ(index.header.flags & kDiscDateValid, kDiscDateValid) << "from top.jpg";

    auto folder = [&](const char* name, const std::string& parent, int parentIndex, int depth, int selected) {
        auto* made = new ImageFolder(name, parent.c_str(), parentIndex, depth);
        made->selected = selected;
        index.folders.Add(made);
    };
    index.header.kind = kDiscOther;
    folder(root.c_str(), "", 0, 0, 0);
    folder("DCIM", root, 0, 1, 0);
    folder("100", root + "\\DCIM", 1, 2, 1);
    folder("101", root + "\\DCIM", 1, 2, 0);
    Progress progress;
    EXPECT_EQ(disc->Enumerate(&index, &Progress::Callback, &progress), 3);
    ASSERT_EQ(index.pictures.GetCount(), 3);
    EXPECT_EQ(RecordPath(*index.pictures[0]), root + "\\DCIM\\100\\a.jpg");
    EXPECT_EQ(RecordPath(*index.pictures[1]), root + "\\DCIM\\100\\b.jpg");
    EXPECT_EQ(RecordPath(*index.pictures[2]), root + "\\DCIM\\100\\tall.tif");
    EXPECT_EQ(index.header.pictureCount, 3u);
    EXPECT_EQ(index.pictures[0]->block.pictureIndex, 0u);
    EXPECT_EQ(progress.calls, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(disc->Enumerate(&index, nullptr, nullptr), 0) << "nothing new the second time";

    // A TIFF picture is decoded in steps of 100 rows.
    std::unique_ptr<PhotoItem> item = CreateDiscItem(&index, index.pictures[2], disc.get());
    std::unique_ptr<Image> image;
    ASSERT_TRUE(disc->LoadImage(item.get(), 100, 100, &image));
    auto picture = PageDib(*image);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 16);
    EXPECT_EQ(picture->GetHeight(), 100);
    ASSERT_TRUE(disc->LoadThumbnail(item.get(), 100, 100));
    EXPECT_EQ(item->thumbnail.GetHeight(), 100);
}

TEST_F(DiscSources, PicturesAreReadBelowTheDiscObjectsOwnRoot)
{
    // Two drives hold Picture CDs with the same names; a record is read from the drive of the
    // disc object that reads it, never from the first optical drive.
    const std::string first = Disc("first", "ONE", 1, true, 1u << 20);
    const std::string second = Disc("second", "TWO", 2, true, 1u << 20);
    Put(first + "/Pictures/0001.jpg", testsupport::ReadFile(MakeJpeg("wide.jpg", 40, 10)));
    Put(second + "/Pictures/0001.jpg", testsupport::ReadFile(MakeJpeg("tall.jpg", 10, 40)));
    for (const std::string& root : {first, second})
        Put(root + "/Info.cd", "Disc = KODAK PICTURE CD\r\nDate = 2004-05-06 07:08:09\r\n");
    std::unique_ptr<Ambryx> disc = CreatePictureCDDisc(second.c_str());
    ASSERT_TRUE(disc);
    DiscIndex index;
    index.header.kind = kDiscPictureCD;
    for (const char* path : {"Pictures\\0001.jpg", "D:\\Pictures\\0001.jpg", "Pictures\\..\\..\\first\\Pictures\\0001.jpg"})
        index.pictures.Add(new PictItem(path));
    index.pictures.Add(new PictItem((first + "\\Pictures\\0001.jpg").c_str()));
    for (std::int32_t i = 0; i < 2; ++i) {
        std::unique_ptr<PhotoItem> item = CreateDiscItem(&index, index.pictures[i], disc.get());
        std::unique_ptr<Image> image;
        ASSERT_TRUE(disc->LoadImage(item.get(), 100, 100, &image)) << i;
        EXPECT_EQ(image->GetPageWidth(-1), 10) << i;
        EXPECT_EQ(std::string(item->GetFilePath()), second + "/Pictures/0001.jpg");
    }
    std::unique_ptr<PhotoItem> escaping = CreateDiscItem(&index, index.pictures[2], disc.get());
    EXPECT_EQ(std::string(escaping->GetFilePath()), "") << "no path leaves the disc";
    std::unique_ptr<Image> none;
    EXPECT_TRUE(disc->LoadImage(escaping.get(), 100, 100, &none)) << "a Picture CD hands the image out";
    EXPECT_EQ(none->GetPageWidth(-1), 0);
    std::unique_ptr<PhotoItem> indexedElsewhere = CreateDiscItem(&index, index.pictures[3], disc.get());
    EXPECT_EQ(std::string(indexedElsewhere->GetFilePath()), second + "/Pictures/0001.jpg")
        << "a disc indexed at another mount point is read where it is now";
}

TEST_F(DiscSources, AnOtherDiscsDateIsItsLatestRootFileAndNoneWithoutOne)
{
    const std::string root = Disc("dated", "DATED", 7, true, 1u << 20);
    ASSERT_EQ(files::CreateFolders(root + "/folder"), ERROR_SUCCESS);
    std::unique_ptr<Ambryx> disc = CreateGenericCDDisc(root.c_str());
    ASSERT_TRUE(disc);
    FILETIME date;
    EXPECT_FALSE(disc->GetDiscDate(&date)) << "only a folder";
    Put(root + "/a.txt", "a");
    Put(root + "/b.txt", "b");
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root + "/a.txt").c_str(), times, 0), 0);
    const struct timespec older[2] = {{0, UTIME_OMIT}, {900000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root + "/b.txt").c_str(), older, 0), 0);
    ASSERT_TRUE(disc->GetDiscDate(&date));
    EXPECT_EQ(UnixFromFileTime(date), 1000000000);

    // A root that cannot be listed has no date, and says so.
    ASSERT_EQ(files::RemoveFolderTree(root), ERROR_SUCCESS);
    EXPECT_FALSE(disc->GetDiscDate(&date));
    DiscIndex index;
    EXPECT_TRUE(disc->GetDiscInfo(&index.header, nullptr)) << "the volume answers stand for the drive";
    EXPECT_EQ(index.header.flags & kDiscDateValid, 0u);
}
