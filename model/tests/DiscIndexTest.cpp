// Disc-catalogue index files written by tests/data/disc_index.py, read back: headers, picture
// records, folder files and thumbnail stores, whole, cut short, lying about their lengths and
// damaged at random.

#include "DiscTestSupport.h"

#include "model/DiscIndex.h"
#include "platform/files/Paths.h"

#include <cstring>
#include <random>

namespace {

std::string Text(const std::unique_ptr<char[]>& text)
{
    return text ? std::string(text.get()) : std::string("(none)");
}

} // namespace

using DiscIndexTest = DiscTest;

TEST_F(DiscIndexTest, AHeaderWithoutRecordsIsACompleteIndex)
{
    Generate(R"({"index": {"path": ")" + Path("empty.ddf") + R"(", "kind": 1, "serial": 2882400018,
                 "label": "PHOTOS", "serialText": "ABCD-0012", "title": "Summer", "root": "D:\\", "flags": 1,
                 "date": 127000000000000000}})");
    ASSERT_EQ(testsupport::ReadFile(Path("empty.ddf")).size(), kDiscIndexHeaderBytes);
    DiscIndex index;
    index.SetPath(Path("empty.ddf").c_str());
    ASSERT_EQ(index.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures), 0);
    EXPECT_TRUE(index.headerValid);
    EXPECT_TRUE(index.picturesComplete);
    EXPECT_EQ(index.pictures.GetCount(), 0);
    EXPECT_EQ(index.header.kind, kDiscPhotoCD);
    EXPECT_EQ(index.header.serialNumber, 2882400018u);
    EXPECT_STREQ(index.header.label, "PHOTOS");
    EXPECT_STREQ(index.header.serialText, "ABCD-0012");
    EXPECT_STREQ(index.header.title, "Summer");
    EXPECT_STREQ(index.header.rootPath, "D:\\");
    EXPECT_EQ(index.header.flags, kDiscDateValid);
    EXPECT_EQ(FileTimeToU64(index.header.date), 127000000000000000u);

    // Short of a whole header, or another section's signature: no header.
    WriteBytes("short.ddf", testsupport::ReadFile(Path("empty.ddf")).substr(0, kDiscIndexHeaderBytes - 1));
    index.SetPath(Path("short.ddf").c_str());
    EXPECT_EQ(index.Read(DiscIndex::kReadHeader), -1);
    EXPECT_FALSE(index.headerValid);
    std::string other = testsupport::ReadFile(Path("empty.ddf"));
    other[7] = '\xD1';
    WriteBytes("other.ddf", other);
    index.SetPath(Path("other.ddf").c_str());
    EXPECT_EQ(index.Read(DiscIndex::kReadPictures), -1) << "pictures alone read the header first when it is not valid";
    index.SetPath(Path("none.ddf").c_str());
    EXPECT_EQ(index.Read(DiscIndex::kReadHeader), -1);
}

TEST_F(DiscIndexTest, RecordsCarryThreeTextsOrFourAndACountBeyondThemLeavesTheListIncomplete)
{
    Generate(R"({"index": {"path": ")" + Path("disc.ddf") + R"(", "kind": 2, "count": 5, "headerLength": 100,
      "records": [
        {"flags": 3, "index": 7, "thumbnails": [4, -1], "time": 129000000000000000, "author": "Ann",
         "caption": "Beach", "width": 1536, "height": 1024, "bits": 24, "pages": 1, "size": 123456789012,
         "info": 32, "format": "JPEG", "texts": ["Pictures\\0007.jpg", "notes", "", "fourth"]},
        {"flags": 0, "texts": ["Pictures\\0008.jpg", "", "third"]}]}})");
    DiscIndex index;
    index.SetPath(Path("disc.ddf").c_str());
    ASSERT_EQ(index.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures), 0);
    EXPECT_FALSE(index.picturesComplete) << "five counted, two there";
    ASSERT_EQ(index.pictures.GetCount(), 2);
    const PictItem& first = *index.pictures[0];
    EXPECT_EQ(Text(first.path), "Pictures\\0007.jpg");
    EXPECT_EQ(Text(first.notes), "notes");
    EXPECT_EQ(Text(first.third), "(none)") << "length 0 is no text";
    EXPECT_EQ(Text(first.fourth), "fourth") << "flag bit 1 brings the fourth";
    EXPECT_EQ(first.block.pictureIndex, 7u);
    EXPECT_EQ(first.block.thumbnails[0], 4);
    EXPECT_EQ(first.block.thumbnails[1], -1);
    EXPECT_EQ(FileTimeToU64(first.block.fileTime), 129000000000000000u);
    EXPECT_STREQ(first.block.author, "Ann");
    EXPECT_STREQ(first.block.caption, "Beach");
    EXPECT_EQ(first.block.width, 1536);
    EXPECT_EQ(first.block.height, 1024);
    EXPECT_EQ(first.block.bitsPerPixel, 24);
    EXPECT_EQ(first.block.pageCount, 1);
    EXPECT_EQ(first.block.FileSize(), 123456789012u);
    EXPECT_EQ(first.block.infoFlags, 32u);
    EXPECT_EQ(std::memcmp(&first.block.formatCode, "JPEG", 4), 0);
    const PictItem& second = *index.pictures[1];
    EXPECT_EQ(Text(second.path), "Pictures\\0008.jpg");
    EXPECT_EQ(Text(second.notes), "(none)");
    EXPECT_EQ(Text(second.third), "third");
    EXPECT_EQ(Text(second.fourth), "(none)") << "three texts without flag bit 1";

    // A record whose text says it is longer than the file ends the list before it.
    Generate(R"({"index": {"path": ")" + Path("lying.ddf") + R"(", "kind": 2, "records": [
        {"texts": ["a.jpg", "", ""]},
        {"texts": ["b.jpg", "", ""], "lengths": [5, 0, 65535]}]}})");
    index.SetPath(Path("lying.ddf").c_str());
    ASSERT_EQ(index.Read(DiscIndex::kReadPictures), 0);
    EXPECT_FALSE(index.picturesComplete);
    ASSERT_EQ(index.pictures.GetCount(), 1);
    EXPECT_EQ(Text(index.pictures[0]->path), "a.jpg");
}

TEST_F(DiscIndexTest, OnlyOtherDiscsReadTheirFolderFile)
{
    const std::string folders = R"("folders": {"path": ")" + Path("disc.DFT") + R"(", "folders": [
        {"selected": 1, "hasPictures": 1, "depth": 0, "parent": 0, "name": "D:\\", "parentPath": ""},
        {"selected": 0, "hasPictures": 1, "depth": 1, "parent": 0, "name": "DCIM", "parentPath": "D:\\"},
        {"selected": 1, "hasPictures": 1, "depth": 2, "parent": 1, "name": "100CANON", "parentPath": "D:\\DCIM"}]})";
    Generate(R"({"index": {"path": ")" + Path("disc.ddf") + R"(", "kind": 3,
                 "records": [{"texts": ["D:\\DCIM\\100CANON\\IMG_0001.JPG", "", ""]}]}, )" + folders + "}");
    DiscIndex index;
    index.SetPath(Path("disc.ddf").c_str());
    ASSERT_EQ(index.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures), 0);
    ASSERT_EQ(index.folders.GetCount(), 3);
    EXPECT_STREQ(index.folders[0]->name, "D:\\");
    EXPECT_STREQ(index.folders[2]->name, "100CANON");
    EXPECT_STREQ(index.folders[2]->parentPath, "D:\\DCIM");
    EXPECT_EQ(index.folders[2]->parentIndex, 1);
    EXPECT_EQ(index.folders[2]->depth, 2);
    EXPECT_EQ(index.folders[1]->selected, 0);
    EXPECT_EQ(index.folders[1]->hasPictures, 1);
    EXPECT_EQ(index.folders[2]->inCatalogue, 0);

    // The folder file found without regard to case; a missing one fails kind 3 only.
    ASSERT_EQ(rename(Path("disc.DFT").c_str(), Path("disc.dft").c_str()), 0);
    EXPECT_EQ(index.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures), 0);
    ASSERT_EQ(remove(Path("disc.dft").c_str()), 0);
    EXPECT_EQ(index.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures), -1);
    EXPECT_EQ(index.pictures.GetCount(), 1) << "header and pictures were read all the same";

    // A Photo CD index opens no folder file, not even a damaged one.
    WriteBytes("photo.DFT", "not a folder file");
    Generate(R"({"index": {"path": ")" + Path("photo.ddf") + R"(", "kind": 1}})");
    index.SetPath(Path("photo.ddf").c_str());
    EXPECT_EQ(index.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures), 0);
    WriteBytes("other.DFT", "not a folder file");
    Generate(R"({"index": {"path": ")" + Path("other.ddf") + R"(", "kind": 3}})");
    index.SetPath(Path("other.ddf").c_str());
    EXPECT_EQ(index.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures), -1);
}

TEST_F(DiscIndexTest, FolderLengthsAndCountsBeyondTheirFieldsOrTheFileRefuseIt)
{
    struct Case {
        const char* what;
        const char* folders;
        int result;
    };
    const Case cases[] = {
        {"a name of 259 bytes fits", R"("folders": [{"name": "D:\\"}, {"name": "@259"}])", 0},
        {"a name of 260 bytes does not", R"("folders": [{"name": "D:\\"}, {"name": "@260"}])", -1},
        {"nor a parent path of 260", R"("folders": [{"name": "D:\\"}, {"name": "A", "parentPath": "@260"}])", -1},
        {"a name length beyond the file", R"("folders": [{"name": "D:\\", "nameLength": 200}])", -1},
        {"a huge parent length", R"("folders": [{"name": "D:\\", "parentLength": 4294967295}])", -1},
        {"a count beyond the file", R"("count": 1000000, "folders": [{"name": "D:\\"}])", -1},
        {"a count of 2^32 - 1", R"("count": 4294967295, "folders": [])", -1},
        {"another section", R"("signature": 209, "folders": [{"name": "D:\\"}])", -1},
        {"no folders", R"("folders": [])", 0},
    };
    for (const Case& c : cases) {
        std::string folders = c.folders;
        for (const char* marker : {"@259", "@260"}) {
            const std::size_t at = folders.find(marker);
            if (at != std::string::npos)
                folders.replace(at, 4, std::string(std::stoul(std::string(marker + 1)), 'n'));
        }
        Generate(R"({"index": {"path": ")" + Path("disc.ddf") + R"(", "kind": 3},
                     "folders": {"path": ")" + Path("disc.DFT") + R"(", )" + folders + "}}");
        DiscIndex index;
        index.SetPath(Path("disc.ddf").c_str());
        EXPECT_EQ(index.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures), c.result) << c.what;
        if (c.result != 0) {
            EXPECT_EQ(index.folders.GetCount(), 0) << c.what;
        }
    }
}

TEST_F(DiscIndexTest, ThumbnailsAreFittedIntoTheBoxAndNeverEnlarged)
{
    const std::string jpeg = MakeJpeg("thumb.jpg", 37, 23);
    Generate(R"({"index": {"path": ")" + Path("disc.ddf") + R"(", "kind": 2, "records": [
        {"thumbnails": [0, 1]}, {"thumbnails": [2, 3]}, {"thumbnails": [5, -1]}, {"thumbnails": [-1, 4]}]},
      "store": {"path": ")" + Path("disc.DTF") + R"(", "capacity": 2, "items": [
        {"kind": 1, "dib": {"width": 200, "height": 150, "colour": [250, 20, 10], "colorsUsed": 77}},
        {"kind": 1, "dib": {"width": 50, "height": 40, "colour": [10, 20, 250]}},
        {"kind": 2, "file": ")" + jpeg + R"("},
        {"kind": 1, "dib": {"width": 50, "height": 40, "cut": 1}},
        {"kind": 9, "dib": {"width": 4, "height": 4}}]}})");
    const std::string storeBytes = testsupport::ReadFile(Path("disc.DTF"));
    DiscIndex index;
    index.SetPath(Path("disc.ddf").c_str());
    ASSERT_EQ(index.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures), 0);
    ASSERT_EQ(index.pictures.GetCount(), 4);
    ASSERT_EQ(index.OpenThumbnailStore(), 0);
    ASSERT_TRUE(index.store);

    std::unique_ptr<Image> wide = index.LoadThumbnail(index.pictures[0], false, 1.0, 100, 100);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->GetPageWidth(-1), 100);
    EXPECT_EQ(wide->GetPageHeight(-1), 75);
    auto widePicture = PageDib(*wide);
    ASSERT_TRUE(widePicture);
    EXPECT_EQ(widePicture->GetWidth(), 100);
    EXPECT_EQ(widePicture->GetPixel(50, 37), 0xFA140Au) << "a 24-bit DIB's colour count is not read";

    std::unique_ptr<Image> small = index.LoadThumbnail(index.pictures[0], true, 1.0, 100, 100);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->GetPageWidth(-1), 50);
    EXPECT_EQ(small->GetPageHeight(-1), 40);

    // A JPEG item is decoded as djpeg decodes it, into a box that holds it.
    std::unique_ptr<Image> decoded = index.LoadThumbnail(index.pictures[1], false, 1.0, 100, 100);
    ASSERT_TRUE(decoded);
    auto jpegPicture = PageDib(*decoded);
    ASSERT_TRUE(jpegPicture);
    EXPECT_EQ(AsPpm(*jpegPicture), Djpeg(jpeg));
    index.store.reset();
    EXPECT_TRUE(decoded->Decode(DecodeOptions())) << "the picture keeps its own bytes beyond the store";
    EXPECT_EQ(PageDib(*decoded)->GetWidth(), 37);
    ASSERT_EQ(index.OpenThumbnailStore(), 0);

    // A DIB one byte short of its rows gives nothing and keeps its entry.
    EXPECT_FALSE(index.LoadThumbnail(index.pictures[1], true, 1.0, 100, 100));
    EXPECT_EQ(index.pictures[1]->block.thumbnails[1], 3);
    EXPECT_FALSE(index.modified);

    // Entry -1 asks nothing; an entry the store does not hold and an item of unknown kind drop
    // their entries.
    EXPECT_FALSE(index.LoadThumbnail(index.pictures[3], false, 1.0, 100, 100));
    EXPECT_FALSE(index.modified);
    EXPECT_FALSE(index.LoadThumbnail(index.pictures[2], false, 1.0, 100, 100));
    EXPECT_EQ(index.pictures[2]->block.thumbnails[0], -1);
    EXPECT_TRUE(index.modified);
    EXPECT_FALSE(index.LoadThumbnail(index.pictures[2], false, 1.0, 100, 100)) << "no image at once";
    index.modified = false;
    EXPECT_FALSE(index.LoadThumbnail(index.pictures[3], true, 1.0, 100, 100));
    EXPECT_EQ(index.pictures[3]->block.thumbnails[1], -1);
    EXPECT_TRUE(index.modified);

    index.store.reset();
    EXPECT_EQ(testsupport::ReadFile(Path("disc.DTF")), storeBytes) << "nothing stamped, nothing changed";
}

TEST_F(DiscIndexTest, AMissingOrForeignStoreIsNeitherCreatedNorTouched)
{
    Generate(R"({"index": {"path": ")" + Path("disc.ddf") + R"(", "kind": 2, "records": [{"thumbnails": [0, -1]}]}})");
    DiscIndex index;
    index.SetPath(Path("disc.ddf").c_str());
    ASSERT_EQ(index.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures), 0);
    EXPECT_EQ(index.OpenThumbnailStore(), 0);
    EXPECT_FALSE(index.store);
    EXPECT_FALSE(files::Exists(Path("disc.DTF")));
    EXPECT_FALSE(index.LoadThumbnail(index.pictures[0], false, 1.0, 100, 100));
    EXPECT_EQ(index.pictures[0]->block.thumbnails[0], 0) << "without a store the entry stays";

    WriteBytes("disc.DTF", std::string(5000, 'x'));
    EXPECT_EQ(index.OpenThumbnailStore(), 0);
    EXPECT_FALSE(index.store);
    EXPECT_EQ(testsupport::ReadFile(Path("disc.DTF")), std::string(5000, 'x'));
}

TEST_F(DiscIndexTest, DamagedFilesNeverCrashTheReaderAndAreNeverWritten)
{
    const std::string jpeg = MakeJpeg("thumb.jpg", 16, 12);
    Generate(R"({"index": {"path": ")" + Path("good.ddf") + R"(", "kind": 3, "records": [
        {"flags": 3, "thumbnails": [0, 1], "texts": ["D:\\A\\1.jpg", "n", "t", "f"]},
        {"flags": 1, "thumbnails": [2, 3], "texts": ["D:\\A\\2.jpg", "", "t"]},
        {"flags": 2, "thumbnails": [1, 0], "texts": ["D:\\3.jpg", "notes", "", ""]}]},
      "folders": {"path": ")" + Path("good.DFT") + R"(", "folders": [
        {"selected": 1, "name": "D:\\"}, {"selected": 1, "depth": 1, "name": "A", "parentPath": "D:\\"}]},
      "store": {"path": ")" + Path("good.DTF") + R"(", "capacity": 2, "items": [
        {"kind": 1, "dib": {"width": 8, "height": 6, "colour": [1, 2, 3]}},
        {"kind": 1, "dib": {"width": 5, "height": 3, "bits": 8, "colorsUsed": 3}},
        {"kind": 2, "file": ")" + jpeg + R"("},
        {"kind": 1, "dib": {"width": 7, "height": 2, "bits": 4}}]}})");
    const char* extensions[3] = {"ddf", "DFT", "DTF"};
    std::string good[3];
    for (int f = 0; f < 3; ++f)
        good[f] = testsupport::ReadFile(Path(std::string("good.") + extensions[f]));

    std::mt19937 random(20040506);
    for (int round = 0; round < 3000; ++round) {
        std::string files[3] = {good[0], good[1], good[2]};
        std::string& damaged = files[random() % 3];
        for (int n = 1 + random() % 4; n > 0; --n) {
            // Mostly the heads, where the counts, lengths and offsets are.
            const std::size_t span = random() % 2 ? std::min<std::size_t>(damaged.size(), 600) : damaged.size();
            damaged[random() % span] = static_cast<char>(random() % 3 ? random() : (random() % 2 ? 0xFF : 0x7F));
        }
        if (random() % 8 == 0)
            damaged.resize(random() % damaged.size());
        for (int f = 0; f < 3; ++f)
            WriteBytes(std::string("fuzz.") + extensions[f], files[f]);

        DiscIndex index;
        index.SetPath(Path("fuzz.ddf").c_str());
        if (index.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures) == 0 || index.headerValid) {
            index.OpenThumbnailStore();
            for (std::int32_t i = 0; i < index.pictures.GetCount(); ++i)
                for (bool second : {false, true})
                    index.LoadThumbnail(index.pictures[i], second, 1.0, 4, 4);
        }
        for (int f = 0; f < 3; ++f)
            ASSERT_EQ(testsupport::ReadFile(Path(std::string("fuzz.") + extensions[f])), files[f])
                << "round " << round << ": the ." << extensions[f] << " file was changed";
    }
    // And cmp agrees that reading the good set leaves it as it was.
    for (int f = 0; f < 3; ++f)
        WriteBytes(std::string("copy.") + extensions[f], good[f]);
    DiscIndex index;
    index.SetPath(Path("good.ddf").c_str());
    ASSERT_EQ(index.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures), 0);
    ASSERT_EQ(index.OpenThumbnailStore(), 0);
    for (std::int32_t i = 0; i < index.pictures.GetCount(); ++i)
        EXPECT_TRUE(index.LoadThumbnail(index.pictures[i], false, 1.0, 100, 100)) << i;
    for (int f = 0; f < 3; ++f) {
        testsupport::ToolAnswer same = testsupport::RunToolAnswer(
            {"cmp", Path(std::string("good.") + extensions[f]), Path(std::string("copy.") + extensions[f])});
        EXPECT_EQ(same.status, 0) << same.output;
    }
}

TEST(ResolveDiscPath, RecordPathsBecomeFilesBelowTheDiscRootOnly)
{
    testsupport::TempDir disc("lumvex-disc-root");
    ASSERT_EQ(files::CreateFolders(disc.file("PHOTO_CD/IMAGES")), ERROR_SUCCESS);
    ASSERT_EQ(files::CreateFolders(disc.file("pictures")), ERROR_SUCCESS);
    std::ofstream(disc.file("pictures/0001.jpg")) << "x";
    struct Case {
        const char* recordPath;
        const char* below; // null when refused
    };
    const Case cases[] = {
        {"PHOTO_CD\\IMAGES\\IMG0001.PCD", "PHOTO_CD/IMAGES/IMG0001.PCD"},
        {"Pictures\\0001.JPG", "pictures/0001.jpg"},
        {"photo_cd\\images", "PHOTO_CD/IMAGES"},
        {"D:\\DCIM\\100\\a.jpg", "DCIM/100/a.jpg"},
        {"e:/x/./y//z", "x/y/z"},
        {"/media/other/DISC\\DCIM\\a.jpg", "DCIM/a.jpg"},
        {"/media/other/DISC", ""},
        {"Pictures\\..\\..\\etc\\passwd", nullptr},
        {"..", nullptr},
        {"D:\\..\\x", nullptr},
    };
    for (const Case& c : cases) {
        std::string file;
        const bool resolved = ResolveDiscPath(disc.path(), c.recordPath, &file);
        EXPECT_EQ(resolved, c.below != nullptr) << c.recordPath;
        if (resolved && c.below) {
            EXPECT_EQ(file, *c.below ? files::Join(disc.path(), c.below) : disc.path()) << c.recordPath;
        }
    }
    // The disc's own root at the front of a record path is the disc root.
    std::string file;
    ASSERT_TRUE(ResolveDiscPath(disc.path() + "/", (disc.path() + "\\PICTURES\\0001.JPG").c_str(), &file));
    EXPECT_EQ(file, disc.file("pictures/0001.jpg"));
}
