// The time stamp wizard driven offscreen: skipping the options straight to the run, Next's own
// text coming back, the controls each kind of new value shows, the pickers starting at the
// present and the picked time kept after Finish, nothing saved after Cancel, and the finish
// page listing the failures.

#include "batch/BatchResources.h"
#include "batch/tests/BatchTestSupport.h"
#include "batch/timestamp/TimeStampJob.h"
#include "batch/timestamp/TimeStampPages.h"

#include "platform/base/Time.h"
#include "platform/files/Paths.h"
#include "platform/ui/LayoutCheck.h"

#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace time_stamp_wizard_test {

namespace {

using batchtest::When;

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\TimeStampWizardTest";

class TimeStampWizardTest : public batchtest::PictureRun {
protected:
    TimeStampWizardTest() : PictureRun(kKeyPath) {}

    std::string MakeFile(const std::string& name)
    {
        const std::string path = dir_.file(name);
        std::ofstream(path) << "content of " << name;
        Select(path);
        return path;
    }
    int RunWizard(TimeStampJob& job, std::function<void(PropertySheet*)> start)
    {
        OnWizard(std::move(start));
        return job.Run(kKeyPath, "", selection_);
    }
    std::unique_ptr<TimeStampJob> Job()
    {
        auto job = std::make_unique<TimeStampJob>(nullptr, &modified_, &created_, &deleted_, "");
        job->Context = context_.get();
        return job;
    }
    static QString AdjustText() { return QString::fromStdString(BatchString(IDS_ADJUST_TIME_STAMP)); }
    static FILETIME LastWrite(const std::string& path)
    {
        files::FileFacts facts;
        EXPECT_EQ(files::GetFileFacts(path, &facts), ERROR_SUCCESS);
        return facts.lastWrite;
    }
};

// The options skipped: the first page's Next reads "adjust", Back is gone, and Next runs the
// saved new value at once.
TEST_F(TimeStampWizardTest, SkippedOptionsRunTheSavedSettingsFromTheFirstPage)
{
    const std::string path = MakeFile("a.txt");
    ASSERT_EQ(files::SetLastWriteTime(path, U64ToFileTime(130'000'000'000'000'000ULL)), ERROR_SUCCESS);
    Store("BatchTimeStampSkipOptions", 1);
    Store("BatchTimeStampAutoClose", 1);
    Store("BatchTimeStampDestination", TimeStampJob::kShiftByHours);
    Store("BatchTimeStampHours", 2);
    auto job = Job();
    bool destinationShown = false;
    const int result = RunWizard(*job, [&](PropertySheet* sheet) {
        When([sheet] { return sheet->isVisible(); },
             [&, sheet] {
                 EXPECT_EQ(sheet->Button(ID_WIZNEXT)->text(), AdjustText());
                 EXPECT_TRUE(sheet->Button(ID_WIZBACK)->isHidden());
                 sheet->PressNext();
                 destinationShown = sheet->ActiveIndex() == 1;
             });
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_FALSE(destinationShown);
    EXPECT_EQ(FileTimeToU64(LastWrite(path)), 130'000'000'000'000'000ULL + 2 * 36'000'000'000ULL);
}

// Page 2's Next reads "adjust"; Back gives Next its own text. Each kind of new value shows its
// own controls; the pickers start at the present whatever was saved.
TEST_F(TimeStampWizardTest, TheNewValuePageShowsWhatEachKindNeeds)
{
    MakeFile("a.txt");
    BYTE saved[8] = {};
    const FILETIME old = U64ToFileTime(126'227'808'000'000'000ULL);  // 2001
    std::memcpy(saved, &old.dwLowDateTime, 4);
    std::memcpy(saved + 4, &old.dwHighDateTime, 4);
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kKeyPath);
        key.WriteBinary("BatchTimeStampSavedFileTime", saved, sizeof saved);
    }
    auto job = Job();
    const int result = RunWizard(*job, [&](PropertySheet* sheet) {
        When([sheet] { return sheet->isVisible(); },
             [&, sheet] {
                 const QString own = sheet->Button(ID_WIZNEXT)->text();
                 sheet->PressNext();
                 ASSERT_EQ(sheet->ActiveIndex(), 1);
                 QWidget* page = sheet->Page(1);
                 EXPECT_EQ(sheet->Button(ID_WIZNEXT)->text(), AdjustText());
                 auto* date = qobject_cast<QDateTimeEdit*>(GetDlgItem(page, 4457));
                 EXPECT_EQ(date->date().year(), QDate::currentDate().year());
                 const struct {
                     int radio;
                     std::vector<int> shown, hidden;
                 } cases[] = {
                     {4297, {4298, 4305}, {4457, 4477, 4301, 4269, 4271}},
                     {4265, {4457, 4477, 4299}, {4298, 4301, 4269, 4271}},
                     {4266, {4457, 4477, 4301}, {4298, 4269, 4271}},
                     {4267, {4269, 4270, 4271, 4304}, {4298, 4457, 4301}},
                 };
                 for (const auto& c : cases) {
                     SCOPED_TRACE(c.radio);
                     qobject_cast<QAbstractButton*>(GetDlgItem(page, c.radio))->click();
                     for (int id : c.shown)
                         EXPECT_FALSE(GetDlgItem(page, id)->isHidden()) << id;
                     for (int id : c.hidden)
                         EXPECT_TRUE(GetDlgItem(page, id)->isHidden()) << id;
                 }
                 sheet->PressBack();
                 EXPECT_EQ(sheet->Button(ID_WIZNEXT)->text(), own);
                 sheet->Button(IDCANCEL)->click();
             });
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Stored("BatchTimeStampDestination", 99), 99u) << "Cancel saves nothing";
}

// Alt and a letter reach one control on each page, and with each kind of new value, with the
// sheet's own Back and Next: the shift-by-hours kind and the backward shift took the B of
// 上一步 (there Next reads 調整時間戳記, so it has no N to lose).
TEST_F(TimeStampWizardTest, EachPageAndTheSheetsButtonsGiveEachLetterToOneControl)
{
    MakeFile("a.txt");
    auto job = Job();
    const int result = RunWizard(*job, [&](PropertySheet* sheet) {
        When([sheet] { return sheet->isVisible(); },
             [&, sheet] {
                 // The letters of Back and Next only: the source page's own pair of L is a
                 // matter of its own.
                 const auto clashes = [sheet] {
                     std::string found;
                     for (const std::string& clash : AccessKeyClashes(sheet))
                         if (clash.rfind("&B:", 0) == 0 || clash.rfind("&N:", 0) == 0)
                             found += clash + "\n";
                     return found;
                 };
                 EXPECT_EQ(clashes(), "") << "source";
                 sheet->PressNext();
                 ASSERT_EQ(sheet->ActiveIndex(), 1);
                 for (const int kind : {4297, 4265, 4266, 4267}) {
                     qobject_cast<QAbstractButton*>(GetDlgItem(sheet->Page(1), kind))->click();
                     EXPECT_EQ(clashes(), "") << "new value, kind " << kind;
                 }
                 sheet->Button(IDCANCEL)->click();
             });
    });
    EXPECT_EQ(result, IDCANCEL);
}

// The picked date and time are taken as shown, without a zone, and kept after Finish; a file
// that cannot be changed puts its line on the finish page.
TEST_F(TimeStampWizardTest, PickedTimeIsSavedAndFailuresAreListed)
{
    const std::string path = MakeFile("a.txt");
    MakeFile("gone.txt");
    ASSERT_EQ(files::DeleteFile(dir_.file("gone.txt")), ERROR_SUCCESS);
    auto job = Job();
    std::string listed;
    const int result = RunWizard(*job, [&](PropertySheet* sheet) {
        When([sheet] { return sheet->isVisible(); },
             [&, sheet] {
                 sheet->PressNext();
                 QWidget* page = sheet->Page(1);
                 qobject_cast<QAbstractButton*>(GetDlgItem(page, 4265))->click();
                 qobject_cast<QDateTimeEdit*>(GetDlgItem(page, 4457))->setDate(QDate(2006, 7, 8));
                 qobject_cast<QDateTimeEdit*>(GetDlgItem(page, 4477))->setTime(QTime(9, 10, 11));
                 sheet->PressNext();
                 When([sheet] { return sheet->ActiveIndex() == 3; },
                      [&, sheet] {
                          listed = qobject_cast<QPlainTextEdit*>(GetDlgItem(sheet->Page(3), 4251))
                                       ->toPlainText()
                                       .toStdString();
                          sheet->PressButton(PSBTN_FINISH);
                      });
             });
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_EQ(listed, "gone.txt : " + BatchString(IDS_INTERNAL_ERROR) + "\n");
    SYSTEMTIME picked = {2006, 7, 0, 8, 9, 10, 11, 0};
    FILETIME local{}, utc{};
    SystemTimeToFileTime(&picked, &local);
    LocalFileTimeToFileTime(&local, &utc);
    EXPECT_EQ(FileTimeToU64(LastWrite(path)), FileTimeToU64(utc));
    DWORD size = 0;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKeyPath);
    std::unique_ptr<BYTE[]> stored(key.ReadValueAlloc("BatchTimeStampSavedFileTime", &size));
    ASSERT_TRUE(stored);
    ASSERT_EQ(size, 8u);
    FILETIME kept{};
    std::memcpy(&kept.dwLowDateTime, stored.get(), 4);
    std::memcpy(&kept.dwHighDateTime, stored.get() + 4, 4);
    EXPECT_EQ(FileTimeToU64(kept), FileTimeToU64(local));
    EXPECT_EQ(Stored("BatchTimeStampDestination", 99), DWORD(TimeStampJob::kPickedTime));
}

} // namespace

} // namespace time_stamp_wizard_test
