// The copy-EXIF wizard driven offscreen: skipping the options only when mappings are saved,
// the mappings page with Back alone while it is empty, a mapping added through the fields
// dialog (a date destination always replaces), the bar's range over files and mappings, the
// mappings saved after Finish for the chosen direction only; and the mappings page grabbed on a
// private X server.

#include "batch/BatchResources.h"
#include "batch/exif/CopyExifJob.h"
#include "batch/exif/CopyExifPages.h"
#include "batch/exif/tests/ExifTestSupport.h"
#include "core/ProgramHelp.h"
#include "platform/files/Paths.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace copy_exif_wizard_test {

namespace {

using batchtest::When;

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\CopyExifWizardTest";

void StoreMappings(const char* name, const std::vector<CFieldMapping>& mappings)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKeyPath);
    const std::vector<BYTE> bytes = MappingsToBytes(mappings);
    key.WriteBinary(name, bytes.data(), static_cast<DWORD>(bytes.size()));
}

std::vector<CFieldMapping> StoredMappings(const char* name)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKeyPath);
    DWORD size = 0;
    std::unique_ptr<BYTE[]> data(key.ReadValueAlloc(name, &size));
    return data ? MappingsFromBytes(data.get(), size) : std::vector<CFieldMapping>();
}

class CopyExifWizardTest : public exiftest::ExifRun {
protected:
    CopyExifWizardTest() : ExifRun(kKeyPath) {}
    int RunWizard(CopyExifJob& job, std::function<void(PropertySheet*)> start, std::function<void(HWND)> later = {})
    {
        OnWizard(std::move(start), std::move(later));
        return job.Run(kKeyPath, "", selection_);
    }
    std::unique_ptr<CopyExifJob> Job()
    {
        auto job = std::make_unique<CopyExifJob>(nullptr, &modified_, &created_, &deleted_, "");
        job->Context = &Context();
        return job;
    }
};

// Skip-options with no saved mappings still shows the mappings page, which offers Back alone.
TEST_F(CopyExifWizardTest, SkippedOptionsWithoutMappingsShowTheMappingsPage)
{
    SelectPicture(MakePictures({{}})[0]);
    Store("BatchCopyExifSkipOptions", 1);
    auto job = Job();
    int page = -1;
    bool nextEnabled = true, editEnabled = true;
    const int result = RunWizard(*job, [&](PropertySheet* sheet) {
        When([sheet] { return sheet->isVisible(); },
             [&, sheet] {
                 sheet->PressNext();
                 page = sheet->ActiveIndex();
                 nextEnabled = sheet->Button(ID_WIZNEXT)->isEnabled();
                 editEnabled = GetDlgItem(sheet->Page(1), 4604)->isEnabled();
                 sheet->Button(IDCANCEL)->click();
             });
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(page, 1);
    EXPECT_FALSE(nextEnabled);
    EXPECT_FALSE(editEnabled);
}

// With saved mappings skip-options starts the copy from the start page; three files and two
// mappings give a bar of six; Finish keeps the direction's mappings.
TEST_F(CopyExifWizardTest, SkippedOptionsWithMappingsGoStraightToTheCopy)
{
    for (const std::string& path : MakePictures({{"-Artist=a"}, {"-Artist=b"}, {"-Artist=c"}}))
        SelectPicture(path);
    const std::vector<CFieldMapping> saved = {{35014, 1189, 0}, {35014, 1191, 1}};
    StoreMappings("BatchCopyExifFromExifFieldMappings", saved);
    StoreMappings("BatchCopyExifToExifFieldMappings", {{1189, 35014, 0}});
    Store("BatchCopyExifSkipOptions", 1);
    auto job = Job();
    int range = 0;
    const int result = RunWizard(*job, [&](PropertySheet* sheet) {
        When([sheet] { return sheet->isVisible(); },
             [&, sheet] {
                 sheet->PressNext();
                 EXPECT_EQ(sheet->ActiveIndex(), 2);
                 When([sheet] { return sheet->Button(ID_WIZFINISH)->isEnabled(); },
                      [&, sheet] {
                          range = static_cast<QProgressBar*>(GetDlgItem(sheet->Page(2), 4241))->maximum();
                          EXPECT_EQ(GetDlgItemText(sheet->Page(2), 4328), BatchString(IDS_WORK_COMPLETE));
                          sheet->PressButton(PSBTN_FINISH);
                      });
             });
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_EQ(range, 6);
    EXPECT_EQ(selection_[2]->GetCaption(kLoadCacheOnly), "c");
    EXPECT_EQ(StoredMappings("BatchCopyExifFromExifFieldMappings"), saved);
    EXPECT_EQ(StoredMappings("BatchCopyExifToExifFieldMappings"), (std::vector<CFieldMapping>{{1189, 35014, 0}}));
}

// A mapping added through the fields dialog: its destinations follow the source, and a date
// destination cannot append.
TEST_F(CopyExifWizardTest, FieldsDialogAddsAMapping)
{
    SelectPicture(MakePictures({{}})[0]);
    auto job = Job();
    std::vector<std::string> destinations;
    bool appendEnabled = true;
    const int result = RunWizard(
        *job,
        [&](PropertySheet* sheet) {
            When([sheet] { return sheet->isVisible(); },
                 [&, sheet] {
                     qobject_cast<QAbstractButton*>(GetDlgItem(sheet->Page(0), 4444))->click();
                     sheet->PressNext();
                     qobject_cast<QAbstractButton*>(GetDlgItem(sheet->Page(1), 4603))->click();
                     EXPECT_EQ(qobject_cast<QTreeWidget*>(GetDlgItem(sheet->Page(1), 4606))->topLevelItemCount(), 1);
                     EXPECT_TRUE(sheet->Button(ID_WIZNEXT)->isEnabled());
                     sheet->Button(IDCANCEL)->click();
                 });
        },
        [&](HWND dialog) {
            auto* fields = dynamic_cast<CCopyExifFieldsDialog*>(WidgetFromHandle(dialog));
            ASSERT_TRUE(fields);
            auto* sources = qobject_cast<QListWidget*>(GetDlgItem(fields, 4442));
            auto* targets = qobject_cast<QListWidget*>(GetDlgItem(fields, 4445));
            sources->setCurrentRow(3); // the catalogue date
            for (int i = 0; i < targets->count(); ++i)
                destinations.push_back(targets->item(i)->text().toStdString());
            targets->setCurrentRow(1); // the original date
            appendEnabled = GetDlgItem(fields, 4334)->isEnabled();
            fields->OnOK();
        });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(destinations.size(), 9u);
    EXPECT_EQ(destinations[1], CopyExifJob::FieldName(35028));
    EXPECT_FALSE(appendEnabled);
    ASSERT_EQ(job->ActiveMappings.size(), 1u);
    EXPECT_EQ(job->ActiveMappings[0], (CFieldMapping{1188, 35028, 0}));
}

// The fields dialog's Help button opens the tool's topic in the help file the job was given.
TEST_F(CopyExifWizardTest, FieldsDialogHelpOpensTheToolsTopic)
{
    const std::string helpName = "CopyExifHelpTest" + std::to_string(getpid());
    const std::string helpFolder = HelpFolderOf(helpName + ".chm");
    // The programs' folder is left as the test found it: the help folder too when it made it.
    const std::string helpRoot = files::ParentPath(helpFolder);
    const bool hadHelpRoot = files::Exists(helpRoot);
    ASSERT_EQ(files::CreateFolders(helpFolder), ERROR_SUCCESS);
    std::ofstream(files::Join(helpFolder, "4700.html")) << "<p>4700</p>";
    testsupport::TempDir bin("copyexif-help");
    const std::string opened = bin.file("opened"), stub = bin.file("open");
    std::ofstream(stub) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened << ".part' && mv '" << opened << ".part' '"
                        << opened << "'\n";
    ASSERT_EQ(chmod(stub.c_str(), 0755), 0);
    const char* old = std::getenv("LUMVEX_OPEN_PROGRAM");
    const std::string kept = old ? old : "";
    setenv("LUMVEX_OPEN_PROGRAM", stub.c_str(), 1);

    CopyExifJob job(nullptr, &modified_, &created_, &deleted_, helpName + ".chm");
    CFieldMapping mapping{};
    CCopyExifFieldsDialog fields(job, mapping, CCopyExifFieldsDialog::kAdd, nullptr);
    fields.OnInitDialog();
    qobject_cast<QAbstractButton*>(GetDlgItem(&fields, IDHELP))->click();
    EXPECT_TRUE(uitest::RunUntil([&] { return files::Exists(opened); }, 10000)) << "the opener ran";
    std::ifstream in(opened);
    const std::string url(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(url.find(helpName + "/4700.html"), std::string::npos) << url;

    old ? setenv("LUMVEX_OPEN_PROGRAM", kept.c_str(), 1) : unsetenv("LUMVEX_OPEN_PROGRAM");
    files::RemoveFolderTree(hadHelpRoot ? helpFolder : helpRoot);
}

void ExpectMappingsPage(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(image.width(), 300);
    ASSERT_GT(image.height(), 250);
    EXPECT_EQ(image.pixel(image.width() / 2, 16), qRgb(255, 255, 255)) << "the header band";
}

TEST(CopyExifOnScreen, TheMappingsPage)
{
    testsupport::RunOnScreenCase({.filter = "CopyExifOnScreenRun.DISABLED_MappingsPage",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = ExpectMappingsPage});
}

TEST(CopyExifOnScreenRun, DISABLED_MappingsPage)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by CopyExifOnScreen";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    CDirRefTable none;
    CopyExifJob job(nullptr, nullptr, nullptr, nullptr, "");
    job.SetSelection(&none);
    job.ActiveMappings = {{35014, 1191, 0}, {35005, 1189, 1}, {35028, 1188, 0}};
    CopyExifWizard wizard(job);
    wizard.sheet->OnInitDialog();
    wizard.sheet->show();
    wizard.sheet->SetActivePage(1);
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard.mappings->isVisible(); }, 10000));
    uitest::RunUntilDrawn();
    ASSERT_TRUE(wizard.sheet->grab().toImage().save(QString::fromUtf8(shot)));
    wizard.sheet->OnCancel();
    job.SetSelection(nullptr);
}

} // namespace

} // namespace copy_exif_wizard_test
