// The copy over real JPEG files: the steps of the bar, append and replace, dates that are never
// appended to, notes flattened, keywords split and made in the keyword list, EXIF written and
// read back with exiftool, read-only files keeping their mode, and the mappings' registry form.

#include "batch/BatchResources.h"
#include "batch/exif/CopyExifJob.h"
#include "batch/exif/tests/ExifTestSupport.h"

#include "platform/base/Time.h"
#include "platform/files/Paths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\CopyExifJobTest";

// The steps the copy takes, and the mode each came in.
class RecordedProgress : public CopyExifProgress {
public:
    void SwitchMode(bool copy) override { modes.push_back(copy); }
    bool Step() override
    {
        ++steps;
        return stopAfter < 0 || steps <= stopAfter;
    }
    std::vector<bool> modes;
    int steps = 0;
    int stopAfter = -1;
};

class CopyExifJobTest : public exiftest::ExifRun {
protected:
    CopyExifJobTest() : ExifRun(kKeyPath) {}

    std::unique_ptr<CopyExifJob> Job(bool fromExif, std::vector<CFieldMapping> mappings)
    {
        auto job = std::make_unique<CopyExifJob>(nullptr, &modified_, &created_, &deleted_, "");
        job->Context = &Context();
        job->SetSelection(&selection_);
        job->CopyFromExif = fromExif ? 1 : 0;
        job->ActiveMappings = std::move(mappings);
        return job;
    }
    std::string Caption(const DirEntryRefCountPtr& entry) { return entry->GetCaption(kLoadCacheOnly); }
};

TEST_F(CopyExifJobTest, ThreeFilesTwoMappingsTakeSixSteps)
{
    for (const std::string& path : MakePictures({{"-Artist=ann"}, {"-Artist=bob"}, {"-Artist=cy"}}))
        SelectPicture(path);
    auto job = Job(true, {{35014, 1189, 0}, {35014, 1191, 0}});
    RecordedProgress progress;
    job->Execute(nullptr, progress);
    EXPECT_EQ(progress.steps, 6);
    EXPECT_EQ(progress.modes, (std::vector<bool>{false, true})) << "copying from EXIF checks nothing";
    EXPECT_EQ(Caption(selection_[1]), "bob");
    EXPECT_EQ(selection_[2]->GetAuthor(kLoadCacheOnly), "cy");
    EXPECT_EQ(modified_.size(), 3u);
    EXPECT_TRUE(job->Failures.empty()) << job->Failures.front();
}

// Append adds a blank and the text to what the destination holds; an empty destination takes
// the text alone; with two mappings to one destination the later one replaces or appends.
TEST_F(CopyExifJobTest, AppendAndReplaceInListOrder)
{
    const std::vector<std::string> paths =
        MakePictures({{"-Artist=b", "-Copyright=c"}, {"-Artist=b", "-Copyright=c"}, {"-Artist=b", "-Copyright=c"}});
    const struct {
        const char* caption;
        std::vector<CFieldMapping> mappings;
        const char* expected;
    } cases[] = {
        {"a", {{35014, 1189, 1}}, "a b"},
        {"", {{35014, 1189, 1}}, "b"},
        {"a", {{35014, 1189, 0}, {35020, 1189, 0}}, "c"},
        {"a", {{35014, 1189, 0}, {35020, 1189, 1}}, "b c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        selection_ = CDirRefTable();
        DirEntryRefCountPtr entry = SelectPicture(paths[0]);
        entry->SetCaption(c.caption, kSetCacheOnly);
        auto job = Job(true, c.mappings);
        RecordedProgress progress;
        job->Execute(nullptr, progress);
        EXPECT_EQ(Caption(entry), c.expected);
    }
}

// A date destination is replaced even by a mapping that says append.
TEST_F(CopyExifJobTest, DateDestinationNeverAppends)
{
    DirEntryRefCountPtr entry = SelectPicture(MakePictures({{"-DateTimeOriginal=2011:02:03 04:05:06"}})[0]);
    entry->SetDatabaseDate(U64ToFileTime(126'227'808'000'000'000ULL), kSetCacheOnly);
    auto job = Job(true, {{35028, 1188, 1}});
    RecordedProgress progress;
    job->Execute(nullptr, progress);
    SYSTEMTIME date{};
    const FILETIME held = entry->GetDatabaseDate(kLoadCacheOnly);
    FileTimeToSystemTime(&held, &date);
    EXPECT_EQ(std::vector<int>({date.wYear, date.wMonth, date.wDay, date.wHour, date.wMinute, date.wSecond}),
              std::vector<int>({2011, 2, 3, 4, 5, 6}));
    EXPECT_EQ(job->Failures, std::vector<std::string>());
}

// Into EXIF: the catalogue's caption becomes the artist and its notes, on one line, the image
// description; exiftool reads them back. Notes with either line ending flatten alike.
TEST_F(CopyExifJobTest, CatalogueFieldsIntoExifWithNotesOnOneLine)
{
    const std::vector<std::string> paths = MakePictures({{}, {}});
    const char* notes[] = {"x\r\ny", "x\ny\n"};
    for (int i = 0; i < 2; ++i) {
        DirEntryRefCountPtr entry = SelectPicture(paths[static_cast<std::size_t>(i)]);
        entry->SetCaption("Ann Lee", kSetCacheOnly);
        entry->SetNotes(notes[i], kSetCacheOnly);
    }
    auto job = Job(false, {{1189, 35014, 0}, {1190, 35005, 0}});
    RecordedProgress progress;
    job->Execute(nullptr, progress);
    EXPECT_TRUE(job->Failures.empty()) << job->Failures.front();
    for (const std::string& path : paths)
        EXPECT_EQ(Tags(path, {"Artist", "ImageDescription"}), (std::vector<std::string>{"Ann Lee", "x y"})) << path;
    EXPECT_EQ(progress.steps, 2 + 4) << "copying into EXIF checks each file first";
}

// "sun; sea,sun" gives two keywords, each made in the keyword list once.
TEST_F(CopyExifJobTest, KeywordTextSplitAndMadeInTheList)
{
    metadata_->catalogue.AddLookupItem(exiftest::kKeywordList, "sea", "sea");
    DirEntryRefCountPtr entry = SelectPicture(MakePictures({{"-ImageDescription=sun; sea,sun"}})[0]);
    auto job = Job(true, {{35005, 1193, 0}});
    RecordedProgress progress;
    job->Execute(nullptr, progress);
    EXPECT_TRUE(job->Failures.empty()) << job->Failures.front();
    std::vector<std::string> listed;
    for (const CDBLookupListItemRec& item : metadata_->catalogue.LookupItems(exiftest::kKeywordList))
        listed.push_back(item.value);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"sea", "sun"}));
    MetadataValue value;
    ASSERT_TRUE(entry->GetPropertyValue(2, 22, &value, kLoadCacheOnly));
    LookupItemList items;
    ASSERT_TRUE(value.GetBuffer(&items));
    std::vector<std::string> keywords;
    for (const CDBLookupListItemRec& item : items)
        keywords.push_back(item.value);
    EXPECT_EQ(keywords, (std::vector<std::string>{"sun", "sea"}));
}

// A read-only file is asked about once and keeps its exact mode after a write that worked and
// after one that failed (a file that is no picture); the failure has its line.
TEST_F(CopyExifJobTest, ReadOnlyFilesKeepTheirMode)
{
    const std::string good = MakePictures({{}})[0];
    const std::string bad = dir_.file("bad.jpg");
    std::ofstream(bad) << "no picture";
    for (const std::string& path : {good, bad}) {
        ASSERT_EQ(files::SetFileMode(path, 0440), ERROR_SUCCESS);
        SelectPicture(path)->SetCaption("Ann", kSetCacheOnly);
    }
    batchtest::MessageBoxes boxes({IDYES});
    auto job = Job(false, {{1189, 35014, 0}});
    RecordedProgress progress;
    job->Execute(nullptr, progress);
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(Tags(good, {"Artist"}), std::vector<std::string>{"Ann"});
    ASSERT_EQ(job->Failures.size(), 1u);
    EXPECT_EQ(job->Failures[0], "bad.jpg : " + BatchString(IDS_SET_FIELD_FAILED));
    for (const std::string& path : {good, bad}) {
        files::FileFacts facts;
        ASSERT_EQ(files::GetFileFacts(path, &facts), ERROR_SUCCESS);
        EXPECT_EQ(facts.mode, 0440u) << path;
    }
}

// No to the read-only question copies nothing; an EXIF field the file lacks is a read failure.
TEST_F(CopyExifJobTest, DeclinedOrMissingSourcesCopyNothing)
{
    const std::string path = MakePictures({{}})[0];
    DirEntryRefCountPtr entry = SelectPicture(path);
    ASSERT_EQ(files::SetReadOnly(path, true), ERROR_SUCCESS);
    entry->SetCaption("Ann", kSetCacheOnly);
    {
        batchtest::MessageBoxes boxes({IDNO});
        auto job = Job(false, {{1189, 35014, 0}});
        RecordedProgress progress;
        job->Execute(nullptr, progress);
        EXPECT_EQ(progress.modes, std::vector<bool>{false});
    }
    EXPECT_EQ(Tags(path, {"Artist"}), std::vector<std::string>{"-"});
    auto job = Job(true, {{35014, 1191, 0}, {0, 1189, 0}});
    RecordedProgress progress;
    job->Execute(nullptr, progress);
    ASSERT_EQ(job->Failures.size(), 1u) << "the mapping without a source is skipped";
    EXPECT_EQ(job->Failures[0], "p0.jpg : " + BatchString(IDS_GET_FIELD_FAILED));
    EXPECT_TRUE(modified_.empty());
}

TEST(CopyExifMappings, RegistryFormKeepsWholeRecords)
{
    const std::vector<CFieldMapping> mappings = {{35014, 1189, 1}, {1190, 35005, 0}};
    std::vector<BYTE> bytes = MappingsToBytes(mappings);
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(bytes[0], 0xC6); // 35014 little-endian
    EXPECT_EQ(bytes[1], 0x88);
    bytes.push_back(7); // a torn record is left out
    const std::vector<CFieldMapping> read = MappingsFromBytes(bytes.data(), static_cast<DWORD>(bytes.size()));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].source, 1190);
    EXPECT_EQ(read[1].destination, 35005);
    EXPECT_EQ(read[0].append, 1);
}

} // namespace
