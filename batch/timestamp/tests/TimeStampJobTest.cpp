// The time stamp run over real files: last-write times read back with stat, EXIF dates read
// back with exiftool, the catalogue's dates read back from its records; the zone rules under
// two time zones, the files that lack a stamp, the read-only question and shifts past the ends
// of a FILETIME; and the wizard moving a picture's EXIF dates together.

#include "batch/BatchResources.h"
#include "batch/tests/BatchTestSupport.h"
#include "batch/timestamp/TimeStampJob.h"

#include "datamanager/metadata/tests/MetadataTestSupport.h"
#include "model/FolderFactory.h"
#include "platform/base/Time.h"
#include "platform/files/Paths.h"
#include "plugins/host/Image.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

using batchtest::MessageBoxes;
using batchtest::When;

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\TimeStampJobTest";
constexpr int kExifDateTag = 61;
constexpr ULONGLONG kSecond = 10'000'000ULL;

// The process's zone for one case.
class Zone {
public:
    explicit Zone(const char* name)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old, had_ = true;
        setenv("TZ", name, 1);
        tzset();
    }
    ~Zone()
    {
        had_ ? setenv("TZ", old_.c_str(), 1) : unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    bool had_ = false;
};

FILETIME At(int year, int month, int day, int hour, int minute, int second = 0)
{
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    FILETIME out{};
    SystemTimeToFileTime(&time, &out);
    return out;
}

std::string Text(const FILETIME& time)
{
    SYSTEMTIME t{};
    FileTimeToSystemTime(&time, &t);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d:%02d:%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return buffer;
}

class TimeStampRun : public batchtest::PictureRun {
protected:
    TimeStampRun() : PictureRun(kKeyPath) {}
    void TearDown() override
    {
        metadata_.reset();
        PictureRun::TearDown();
    }

    std::string MakeFile(const std::string& name)
    {
        const std::string path = dir_.file(name);
        std::ofstream(path) << "content of " << name;
        return path;
    }
    std::string MakePicture(const std::string& name)
    {
        const std::string path = dir_.file(name);
        Must({"convert", "-size", "8x8", "xc:#336699", path});
        return path;
    }
    void SetLastWrite(const std::string& path, const FILETIME& utc)
    {
        ASSERT_EQ(files::SetLastWriteTime(path, utc), ERROR_SUCCESS);
    }
    static FILETIME LastWrite(const std::string& path)
    {
        files::FileFacts facts;
        EXPECT_EQ(files::GetFileFacts(path, &facts), ERROR_SUCCESS);
        return facts.lastWrite;
    }
    // The original dates of the files in one exiftool run ("-" for none), in order.
    static std::vector<std::string> ExifDates(const std::vector<std::string>& paths)
    {
        std::vector<std::string> arguments = {"exiftool", "-T", "-f", "-DateTimeOriginal"};
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        std::vector<std::string> dates;
        std::istringstream lines(Must(arguments));
        for (std::string line; std::getline(lines, line);)
            dates.push_back(line);
        return dates;
    }

    // The data manager over an in-memory catalogue, reading and writing EXIF through the
    // standard picture plug-in; the selection's entries come from it.
    void UseMetadata()
    {
        metadata_ = std::make_unique<dmtest::MetadataContext>();
        dmtest::AddGroups(metadata_->catalogue);
        metadata_->catalogue.SetField(28, 5028, 8, 900);
        metadata_->catalogue.SetField(kExifDateTag, 1000 + kExifDateTag, 4);
        metadata_->plugIns.decoders.push_back({"IDE_QORStd.zpm", true, {dmtest::Format("JPG", "JPEG Image", "JPG")}});
    }
    void SelectPicture(const std::string& path)
    {
        DirEntryRefCountPtr entry = metadata_->context.GetEntry(path);
        Image image(*manager_, path.c_str());
        entry->SetImageType(image.GetFormatCode(), kSetCacheOnly);
        selection_.Add(entry);
    }
    // exiftool's one run for several files.
    static void SetExifDates(const std::vector<std::pair<std::string, std::string>>& dates)
    {
        std::vector<std::string> arguments = {"exiftool"};
        for (std::size_t i = 0; i < dates.size(); ++i) {
            if (i > 0)
                arguments.push_back("-execute");
            arguments.insert(arguments.end(), {"-DateTimeOriginal=" + dates[i].second, dates[i].first});
        }
        arguments.insert(arguments.end(), {"-common_args", "-q", "-overwrite_original"});
        Must(arguments);
    }

    std::unique_ptr<TimeStampJob> Job()
    {
        auto job = std::make_unique<TimeStampJob>(nullptr, &modified_, &created_, &deleted_, "");
        if (metadata_)
            job->Context = &metadata_->context;
        else
            job->Context = context_.get();
        job->LoadSettings(kKeyPath, &selection_);
        return job;
    }

    std::unique_ptr<dmtest::MetadataContext> metadata_;
};

// A picked local time becomes the last-write time in UTC, by the zone in force then.
TEST_F(TimeStampRun, LastWriteSetToAPickedTimeInTwoZones)
{
    const struct {
        const char* zone;
        FILETIME utc;
    } cases[] = {
        {"Europe/Berlin", At(2005, 6, 1, 6, 0)},  // summer time, two hours ahead
        {"Asia/Taipei", At(2005, 6, 1, 0, 0)},
    };
    const std::string path = MakeFile("a.txt");
    Select(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        Zone zone(c.zone);
        auto job = Job();
        job->Source = TimeStampJob::kLastWrite;
        job->Destination = TimeStampJob::kPickedTime;
        job->SavedFileTime = At(2005, 6, 1, 8, 0);
        job->Execute(nullptr, nullptr, nullptr);
        EXPECT_TRUE(job->Failures.empty()) << job->Failures.front();
        EXPECT_EQ(Text(LastWrite(path)), Text(c.utc));
        FILETIME held{};
        ASSERT_TRUE(selection_[0]->GetModifiedTime(&held, kLoadCacheOnly));
        EXPECT_EQ(Text(held), Text(c.utc)) << "the entry keeps UTC as the file does";
    }
    EXPECT_EQ(modified_.size(), 2u);
}

// Three files keep their distances from the earliest, which lands on the picked start; a
// read-only earliest file counts too (asked once, Yes) and is read-only again afterwards.
TEST_F(TimeStampRun, NewStartKeepsTheDistancesAndCountsReadOnlyFiles)
{
    Zone zone("Asia/Taipei");
    const std::string paths[] = {MakeFile("a.txt"), MakeFile("b.txt"), MakeFile("c.txt")};
    SetLastWrite(paths[0], At(2004, 1, 1, 10, 5));
    SetLastWrite(paths[1], At(2004, 1, 1, 11, 0));
    SetLastWrite(paths[2], At(2004, 1, 1, 10, 0));
    ASSERT_EQ(files::SetReadOnly(paths[2], true), ERROR_SUCCESS);
    for (const std::string& path : paths)
        Select(path);
    MessageBoxes boxes({IDYES});
    auto job = Job();
    job->Destination = TimeStampJob::kNewStart;
    job->SavedFileTime = At(2005, 6, 1, 8, 0); // local: 00:00 UTC
    job->Execute(nullptr, nullptr, nullptr);
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(job->Failures.empty());
    EXPECT_EQ(Text(LastWrite(paths[0])), "2005:06:01 00:05:00");
    EXPECT_EQ(Text(LastWrite(paths[1])), "2005:06:01 01:00:00");
    EXPECT_EQ(Text(LastWrite(paths[2])), "2005:06:01 00:00:00");
    files::FileFacts facts;
    ASSERT_EQ(files::GetFileFacts(paths[2], &facts), ERROR_SUCCESS);
    EXPECT_TRUE(facts.readOnly);
}

TEST_F(TimeStampRun, ReadOnlyQuestionAnsweredNoChangesNothing)
{
    const std::string a = MakeFile("a.txt"), b = MakeFile("b.txt");
    SetLastWrite(a, At(2004, 1, 1, 10, 0));
    SetLastWrite(b, At(2004, 1, 1, 10, 0));
    ASSERT_EQ(files::SetReadOnly(a, true), ERROR_SUCCESS);
    ASSERT_EQ(files::SetReadOnly(b, true), ERROR_SUCCESS);
    Select(a);
    Select(b);
    MessageBoxes boxes({IDNO});
    auto job = Job();
    job->Destination = TimeStampJob::kShiftByHours;
    job->Hours = 3;
    job->Execute(nullptr, nullptr, nullptr);
    EXPECT_EQ(boxes.texts.size(), 1u) << "one question for both";
    EXPECT_EQ(job->ReadOnlyDeclined, 1);
    EXPECT_EQ(Text(LastWrite(a)), "2004:01:01 10:00:00");
    EXPECT_EQ(Text(LastWrite(b)), "2004:01:01 10:00:00");
    EXPECT_TRUE(modified_.empty());
}

// A shift whose result has no place in a FILETIME is a failure line, never a wrapped time.
TEST_F(TimeStampRun, ShiftsPastTheEndsOfTimeFail)
{
    const std::string path = MakeFile("a.txt");
    SetLastWrite(path, At(2004, 1, 1, 10, 0));
    Select(path);
    for (int direction : {0, 1}) {
        auto job = Job();
        job->Destination = TimeStampJob::kShiftByHours;
        job->Hours = 2147483647;
        job->Direction = direction;
        job->Execute(nullptr, nullptr, nullptr);
        ASSERT_EQ(job->Failures.size(), 1u);
        EXPECT_EQ(job->Failures[0], "a.txt : " + BatchString(IDS_SET_LAST_WRITE_FAILED));
    }
    EXPECT_EQ(Text(LastWrite(path)), "2004:01:01 10:00:00");
}

// The catalogue date: set and read back from the catalogue's record; a file without one
// cannot be shifted.
TEST_F(TimeStampRun, CatalogueDateSetAndMissing)
{
    Zone zone("Europe/Berlin");
    const std::string dated = MakeFile("dated.txt"), plain = MakeFile("plain.txt");
    DirEntryRefCountPtr entry = context_->GetEntry(dated);
    CDBAssetRec record;
    record.folderId = context_->BrowsedFolderID(entry);
    record.name = "dated.txt";
    record.databaseDate = DBFileTime(At(2003, 3, 3, 3, 3));
    const std::int64_t asset = context_->Catalogue().AddAssetRecord(record);
    ASSERT_EQ(entry->GetAssetID(kLoadCatalogueOnly), asset);
    Select(dated);
    Select(plain);
    auto job = Job();
    job->Source = TimeStampJob::kCatalogueDate;
    job->Destination = TimeStampJob::kShiftByHours;
    job->Direction = 1;
    job->Hours = 5;
    job->Execute(nullptr, nullptr, nullptr);
    EXPECT_EQ(Text(context_->Catalogue().Asset(asset).databaseDate.ToFileTime()), "2003:03:02 22:03:00");
    ASSERT_EQ(job->Failures.size(), 1u);
    EXPECT_EQ(job->Failures[0], "plain.txt : " + BatchString(IDS_NO_CATALOGUE_DATE));
    EXPECT_EQ(std::vector<std::string>(modified_.begin(), modified_.end()), std::vector<std::string>{dated});
}

// The creation time cannot be set here: the new value goes to the entry and the catalogue.
TEST_F(TimeStampRun, CreationTimeGoesToTheCatalogueOnly)
{
    const std::string path = MakeFile("a.txt");
    files::FileFacts before;
    ASSERT_EQ(files::GetFileFacts(path, &before), ERROR_SUCCESS);
    Select(path);
    auto job = Job();
    job->Source = TimeStampJob::kCreated;
    job->Destination = TimeStampJob::kFromOtherStamp;
    job->SyncTo = TimeStampJob::kSyncLastWrite;
    SetLastWrite(path, At(2001, 2, 3, 4, 5));
    job->Execute(nullptr, nullptr, nullptr);
    EXPECT_TRUE(job->Failures.empty());
    FILETIME held{};
    ASSERT_TRUE(selection_[0]->GetCreatedTime(&held, kLoadCacheOnly));
    EXPECT_EQ(Text(held), "2001:02:03 04:05:00");
    files::FileFacts after;
    ASSERT_EQ(files::GetFileFacts(path, &after), ERROR_SUCCESS);
    EXPECT_EQ(FileTimeToU64(after.created), FileTimeToU64(before.created));
}

// ---- EXIF dates of real pictures

// The EXIF date is local: copied to the last-write time it is converted by the zone.
TEST_F(TimeStampRun, LastWriteSyncedToTheExifDateInTwoZones)
{
    UseMetadata();
    const std::string path = MakePicture("a.jpg");
    SetExifDates({{path, "2021:03:04 05:06:07"}});
    SelectPicture(path);
    const struct {
        const char* zone;
        const char* utc;
    } cases[] = {{"Europe/Berlin", "2021:03:04 04:06:07"}, {"Asia/Taipei", "2021:03:03 21:06:07"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        Zone zone(c.zone);
        auto job = Job();
        job->Source = TimeStampJob::kLastWrite;
        job->Destination = TimeStampJob::kFromOtherStamp;
        job->SyncTo = TimeStampJob::kSyncExif;
        job->Execute(nullptr, nullptr, nullptr);
        EXPECT_TRUE(job->Failures.empty()) << job->Failures.front();
        EXPECT_EQ(Text(LastWrite(path)), c.utc);
    }
}

// Three pictures' EXIF dates move to a new start keeping their distances; a file without an
// EXIF date neither moves the start nor changes.
TEST_F(TimeStampRun, ExifDatesMovedToANewStart)
{
    UseMetadata();
    const std::string a = MakePicture("a.jpg");
    const std::string b = dir_.file("b.jpg"), c = dir_.file("c.jpg"), none = dir_.file("none.jpg");
    for (const std::string& copy : {b, c, none})
        Must({"cp", a, copy});
    SetExifDates({{a, "2010:01:01 12:00:00"}, {b, "2010:01:01 12:30:00"}, {c, "2010:01:02 12:00:00"}});
    for (const std::string& path : {none, a, b, c})
        SelectPicture(path);
    auto job = Job();
    job->Source = TimeStampJob::kExifDate;
    job->Destination = TimeStampJob::kNewStart;
    job->SavedFileTime = At(2020, 5, 5, 8, 0);
    job->Execute(nullptr, nullptr, nullptr);
    EXPECT_EQ(ExifDates({a, b, c, none}), (std::vector<std::string>{"2020:05:05 08:00:00", "2020:05:05 08:30:00",
                                                                    "2020:05:06 08:00:00", "-"}));
    ASSERT_EQ(job->Failures.size(), 1u);
    EXPECT_EQ(job->Failures[0], "none.jpg : " + BatchString(IDS_NO_EXIF_DATE));
    EXPECT_EQ(modified_.size(), 3u);
}

// A shift by hours takes the stamp's own value, with no zone in between.
TEST_F(TimeStampRun, ExifDateShiftedBackFiveHours)
{
    UseMetadata();
    Zone zone("Europe/Berlin");
    const std::string path = MakePicture("a.jpg");
    SetExifDates({{path, "2010:01:01 03:00:00"}});
    SelectPicture(path);
    auto job = Job();
    job->Source = TimeStampJob::kExifDate;
    job->Destination = TimeStampJob::kShiftByHours;
    job->Direction = 1;
    job->Hours = 5;
    job->Execute(nullptr, nullptr, nullptr);
    EXPECT_TRUE(job->Failures.empty()) << job->Failures.front();
    EXPECT_EQ(ExifDates({path}), std::vector<std::string>{"2009:12:31 22:00:00"});
}

// The user's way through the wizard, on a picture whose camera wrote both dates with their
// fractions of a second and zone offsets: the digitised date (exiftool's CreateDate) moves by
// as much as the date taken, each keeps its own fraction unless the new value brings one, and
// the offsets stay. (The digitised date once stayed where it was.)
TEST_F(TimeStampRun, TheWizardMovesTheDigitisedDateWithTheDateTaken)
{
    UseMetadata();
    Zone zone("Asia/Taipei");
    const struct {
        const char* what;
        std::function<void(QWidget* page)> choose; // on the new-value page
        FILETIME lastWrite;                        // UTC, when the case sets it
        const char* read;                          // the two dates with their fractions, the offsets
    } cases[] = {
        {"five hours back",
         [](QWidget* page) {
             qobject_cast<QAbstractButton*>(GetDlgItem(page, 4267))->click();
             qobject_cast<QAbstractButton*>(GetDlgItem(page, 4270))->click();
             qobject_cast<QLineEdit*>(GetDlgItem(page, 4271))->setText(QStringLiteral("5"));
         },
         {},
         "2009:12:31 22:00:00\t25\t2009:12:31 21:59:58\t5\t+08:00\t+08:00\n"},
        {"a picked date and time",
         [](QWidget* page) {
             qobject_cast<QAbstractButton*>(GetDlgItem(page, 4265))->click();
             qobject_cast<QDateTimeEdit*>(GetDlgItem(page, 4457))->setDate(QDate(2021, 6, 1));
             qobject_cast<QDateTimeEdit*>(GetDlgItem(page, 4477))->setTime(QTime(9, 30, 0));
         },
         {},
         "2021:06:01 09:30:00\t25\t2021:06:01 09:29:58\t5\t+08:00\t+08:00\n"},
        // 01:02:03.75 UTC is 09:02:03.75 in Taipei; the digitised date stays 1.75 s before.
        {"the last-write time",
         [](QWidget* page) {
             qobject_cast<QAbstractButton*>(GetDlgItem(page, 4297))->click();
             qobject_cast<QComboBox*>(GetDlgItem(page, 4298))->setCurrentIndex(TimeStampJob::kSyncLastWrite);
         },
         U64ToFileTime(FileTimeToU64(At(2015, 3, 4, 1, 2, 3)) + 3 * kSecond / 4),
         "2015:03:04 09:02:03\t75\t2015:03:04 09:02:02\t0\t+08:00\t+08:00\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = MakePicture(std::string(c.what) + ".jpg");
        Must({"exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2010:01:01 03:00:00",
              "-SubSecTimeOriginal=25", "-CreateDate=2010:01:01 02:59:58", "-SubSecTimeDigitized=5",
              "-OffsetTimeOriginal=+08:00", "-OffsetTimeDigitized=+08:00", path});
        if (FileTimeToU64(c.lastWrite) != 0)
            SetLastWrite(path, c.lastWrite);
        selection_ = CDirRefTable();
        SelectPicture(path);
        auto job = std::make_unique<TimeStampJob>(nullptr, &modified_, &created_, &deleted_, "");
        job->Context = &metadata_->context;
        OnWizard([&](PropertySheet* sheet) {
            When([sheet] { return sheet->isVisible(); },
                 [&, sheet] {
                     // The picture's EXIF date is the stamp to change.
                     qobject_cast<QAbstractButton*>(GetDlgItem(sheet->Page(0), 4267))->click();
                     sheet->PressNext();
                     c.choose(sheet->Page(1));
                     sheet->PressNext();
                     When([sheet] { return sheet->Button(ID_WIZFINISH) && sheet->Button(ID_WIZFINISH)->isEnabled(); },
                          [sheet] { sheet->PressButton(PSBTN_FINISH); });
                 });
        });
        EXPECT_EQ(job->Run(kKeyPath, "", selection_), ID_WIZFINISH);
        EXPECT_TRUE(job->Failures.empty()) << job->Failures.front();
        EXPECT_EQ(Must({"exiftool", "-T", "-f", "-DateTimeOriginal", "-SubSecTimeOriginal", "-CreateDate",
                        "-SubSecTimeDigitized", "-OffsetTimeOriginal", "-OffsetTimeDigitized", path}),
                  c.read);
    }
}

} // namespace
