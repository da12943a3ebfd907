// The set-EXIF tool over real JPEG files: what the values page shows for one file and for
// several (texts compared without case), a field of several values reset on Yes and written
// into every file, untouched fields and a width of 0 never written, AutoClose, the read-only
// question; and the values page grabbed on a private X server.

#include "batch/BatchResources.h"
#include "batch/exif/SetExifJob.h"
#include "batch/exif/SetExifPages.h"
#include "batch/exif/tests/ExifTestSupport.h"

#include "platform/files/Paths.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"

#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace set_exif_test {

namespace {

using batchtest::MessageBoxes;
using batchtest::When;

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\SetExifTest";
constexpr int kArtist = 8, kMake = 6, kWidth = 3, kTaken = 1;

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SetExifTest : public exiftest::ExifRun {
protected:
    SetExifTest() : ExifRun(kKeyPath) {}
    std::unique_ptr<SetExifJob> Job()
    {
        auto job = std::make_unique<SetExifJob>(nullptr, &modified_, &created_, &deleted_, "");
        job->Context = &Context();
        return job;
    }
    int RunWizard(SetExifJob& job, std::function<void(PropertySheet*)> start)
    {
        OnWizard(std::move(start));
        return job.Run(kKeyPath, "", selection_);
    }
    static QWidget* Control(PropertySheet* sheet, int index)
    {
        return GetDlgItem(sheet->Page(0), SetExifJob::kFields[index].control);
    }
};

// One file: every field shows its value, none shows "(多值)". Two files whose artists differ
// only in case show the first one's; makes that differ show "(多值)".
TEST_F(SetExifTest, ValuesShownForOneFileAndForSeveral)
{
    const std::vector<std::string> paths = MakePictures(
        {{"-Artist=Ann Lee", "-Make=Acme", "-DateTimeOriginal=2012:01:02 03:04:05"},
         {"-Artist=ANN LEE", "-Make=Other", "-DateTimeOriginal=2012:01:02 03:04:05"}});
    SelectPicture(paths[0]);
    auto job = Job();
    job->SetSelection(&selection_);
    job->ResetValues();
    for (SetExifValue& record : job->Values)
        record.IsDate() ? job->ReadDateValue(record) : job->ReadTextValue(record);
    EXPECT_EQ(job->Values[kArtist].text, "Ann Lee");
    EXPECT_EQ(job->Values[kMake].text, "Acme");
    EXPECT_EQ(job->Values[kTaken].time.wYear, 2012);
    EXPECT_EQ(job->Values[kTaken].time.wSecond, 5);
    for (const SetExifValue& record : job->Values)
        EXPECT_EQ(record.MultiValue, 0) << record.property;

    SelectPicture(paths[1]);
    job->ResetValues();
    for (SetExifValue& record : job->Values)
        record.IsDate() ? job->ReadDateValue(record) : job->ReadTextValue(record);
    EXPECT_EQ(job->Values[kArtist].text, "Ann Lee");
    EXPECT_EQ(job->Values[kArtist].MultiValue, 0);
    EXPECT_EQ(job->Values[kMake].text, BatchString(IDS_SEVERAL_VALUES));
    EXPECT_EQ(job->Values[kMake].MultiValue, 1);
    EXPECT_EQ(job->Values[kTaken].MultiValue, 0);
}

// Next without a change writes nothing (the files stay byte for byte), though fields show
// values; a width of 0 is an empty box. AutoClose ends the wizard without failures.
TEST_F(SetExifTest, UntouchedFieldsAreNotWritten)
{
    const std::vector<std::string> paths = MakePictures({{"-Artist=Ann", "-Make=Acme"}});
    SelectPicture(paths[0]);
    const std::string before = Contents(paths[0]);
    Store("BatchSetExifAutoClose", 1);
    auto job = Job();
    std::string widthShown = "unread";
    const int result = RunWizard(*job, [&](PropertySheet* sheet) {
        When([sheet] { return sheet->isVisible(); },
             [&, sheet] {
                 widthShown = GetDlgItemText(sheet->Page(0), SetExifJob::kFields[kWidth].control);
                 sheet->PressNext();
             });
    });
    EXPECT_EQ(result, ID_WIZFINISH) << "AutoClose ends the wizard";
    EXPECT_EQ(widthShown, "");
    EXPECT_TRUE(job->Failures.empty());
    EXPECT_EQ(Contents(paths[0]), before);
    EXPECT_TRUE(modified_.empty());
    for (const SetExifValue& record : job->Values)
        EXPECT_EQ(record.Enabled, 0) << record.property;
}

// Focus on a field of several values asks; Yes empties it and the value typed goes into
// every file; No leaves it as it was and unwritten.
TEST_F(SetExifTest, ASeveralValuesFieldIsResetOnYes)
{
    const std::vector<std::string> paths =
        MakePictures({{"-Artist=Ann", "-Make=Acme"}, {"-Artist=Bob", "-Make=Other"}});
    for (const std::string& path : paths)
        SelectPicture(path);
    MessageBoxes boxes({IDYES, IDNO});
    auto job = Job();
    std::string emptied = "unread";
    const int result = RunWizard(*job, [&](PropertySheet* sheet) {
        When([sheet] { return sheet->isVisible(); },
             [&, sheet] {
                 auto* page = static_cast<CSetExifValuesDialog*>(sheet->Page(0));
                 page->OnValueFocus(kArtist);
                 emptied = GetDlgItemText(page, SetExifJob::kFields[kArtist].control);
                 SetDlgItemText(page, SetExifJob::kFields[kArtist].control, "Cy");
                 page->OnValueFocus(kMake);
                 sheet->PressNext();
                 When([sheet] { return sheet->Button(ID_WIZFINISH)->isEnabled(); },
                      [sheet] { sheet->PressButton(PSBTN_FINISH); });
             });
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_NE(boxes.texts[0].find(job->Context->GetMetadataField(8, 47)->name), std::string::npos) << boxes.texts[0];
    EXPECT_EQ(emptied, "");
    EXPECT_EQ(Tags(paths[0], {"Artist", "Make"}), (std::vector<std::string>{"Cy", "Acme"}));
    EXPECT_EQ(Tags(paths[1], {"Artist", "Make"}), (std::vector<std::string>{"Cy", "Other"}));
    EXPECT_EQ(modified_.size(), 2u);
}

// A read-only file asks once; No writes nothing and ends the wizard as finished.
TEST_F(SetExifTest, ReadOnlyDeclinedWritesNothing)
{
    const std::string path = MakePictures({{"-Artist=Ann"}})[0];
    SelectPicture(path);
    ASSERT_EQ(files::SetReadOnly(path, true), ERROR_SUCCESS);
    const std::string before = Contents(path);
    MessageBoxes boxes({IDNO});
    auto job = Job();
    const int result = RunWizard(*job, [&](PropertySheet* sheet) {
        When([sheet] { return sheet->isVisible(); },
             [&, sheet] {
                 SetDlgItemText(sheet->Page(0), SetExifJob::kFields[kArtist].control, "Bob");
                 sheet->PressNext();
             });
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(job->Aborted, 1);
    EXPECT_EQ(Contents(path), before);
}

void ExpectValuesPage(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(image.width(), 300);
    ASSERT_GT(image.height(), 250);
    EXPECT_EQ(image.pixel(image.width() / 2, 16), qRgb(255, 255, 255)) << "the header band";
}

TEST(SetExifOnScreen, TheValuesPage)
{
    testsupport::RunOnScreenCase({.filter = "SetExifOnScreenRun.DISABLED_ValuesPage",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = ExpectValuesPage});
}

TEST(SetExifOnScreenRun, DISABLED_ValuesPage)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by SetExifOnScreen";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope scope(&plugIns);
    modeltest::TestDataManagerContext context;
    testsupport::TempDir dir("setexif-onscreen");
    CDirRefTable items;
    std::ofstream(dir.file("a.jpg")) << "a";
    items.Add(context.GetEntry(dir.file("a.jpg")));
    SetExifJob job(nullptr, nullptr, nullptr, nullptr, "");
    job.Context = &context;
    job.SetSelection(&items);
    SetExifWizard wizard(job);
    wizard.sheet->OnInitDialog();
    wizard.sheet->show();
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard.values->isVisible(); }, 10000));
    SetDlgItemText(wizard.values, 4341, "Ann Lee");
    SetDlgItemText(wizard.values, 4338, BatchString(IDS_SEVERAL_VALUES).c_str());
    uitest::RunUntilDrawn();
    ASSERT_TRUE(wizard.sheet->grab().toImage().save(QString::fromUtf8(shot)));
    wizard.sheet->OnCancel();
    job.SetSelection(nullptr);
}

} // namespace

} // namespace set_exif_test
