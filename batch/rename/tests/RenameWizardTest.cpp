// The rename wizard driven offscreen: the template derived from the first file, the preview of
// every new name as settings change, the start number in letters, the template history, the
// read-only question, the finish page after a cancel or a failure, and the wizard's first page
// grabbed on a private X server.

#include "batch/BatchResources.h"
#include "batch/rename/RenameJob.h"
#include "batch/rename/RenamePages.h"
#include "batch/tests/BatchTestSupport.h"

#include "core/RegKey.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using batchtest::MessageBoxes;
using batchtest::When;

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\RenameWizardTest";

class RenameWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        RegDeleteTree(HKEY_CURRENT_USER, kKeyPath);
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        items_ = CDirRefTable();
    }
    void Make(const std::string& name)
    {
        std::ofstream(dir_.file(name)) << "content of " << name;
        items_.Add(context_.GetEntry(dir_.file(name)));
    }
    template <class Job = RenameJob> std::unique_ptr<Job> MakeJob()
    {
        auto job = std::make_unique<Job>(nullptr, &modified_, &created_, &deleted_, "");
        job->Context = &context_;
        return job;
    }
    // The first page of a wizard built as the run builds it, over the items.
    void LoadInto(RenameJob& job)
    {
        job.LoadSettings(kKeyPath, &items_);
        job.StartIndex = static_cast<int>(
            RenameJob::TemplateFromName(std::string(files::FileName(items_[0]->GetPath())), &job.Template));
    }
    // Runs the wizard; start gets the sheet once it shows.
    int RunWizard(RenameJob& job, std::function<void(PropertySheet*)> start)
    {
        bool started = false;
        SetDialogShownHook([&started, start](HWND dialog) {
            auto* sheet = dynamic_cast<PropertySheet*>(WidgetFromHandle(dialog));
            if (sheet && !started) {
                started = true;
                start(sheet);
            }
        });
        return job.Run(kKeyPath, "", items_);
    }
    static CRenameMainDialog* MainPage(PropertySheet* sheet) { return static_cast<CRenameMainDialog*>(sheet->Page(0)); }
    std::vector<std::string> History()
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kKeyPath);
        DWORD size = 0;
        std::unique_ptr<BYTE[]> value(key.ReadValueAlloc("RenameHistTemplates", &size));
        std::vector<std::string> out;
        for (DWORD at = 0; value && at < size && value[at];) {
            out.emplace_back(reinterpret_cast<const char*>(value.get() + at));
            at += static_cast<DWORD>(out.back().size()) + 1;
        }
        history_bytes = size;
        return out;
    }

    modeltest::TestPlugIns plugIns_;
    modeltest::FolderModelScope scope_{&plugIns_};
    modeltest::TestDataManagerContext context_;
    testsupport::TempDir dir_{"rename-wizard"};
    CDirRefTable items_;
    std::list<std::string> modified_, created_, deleted_;
    DWORD history_bytes = 0;
};

// Whatever template was used last, the wizard opens on the first file's; the history is in
// the box's list; the preview shows the names the run would give.
TEST_F(RenameWizardTest, OpensOnTheFirstFilesTemplateWithThePreview)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKeyPath);
    key.WriteString("BatchRenameTemplate", "old_##");
    const char history[] = "old_##\0x_*\0";
    key.WriteBinary("RenameHistTemplates", history, sizeof(history));
    for (const char* name : {"IMG_0012.JPG", "IMG_0013.JPG", "b.JPG"})
        Make(name);
    auto job = MakeJob();
    std::string shownTemplate, shownStart;
    std::vector<std::string> preview, listed;
    const int result = RunWizard(*job, [&](PropertySheet* sheet) {
        When([sheet] { return sheet->isVisible(); },
             [&, sheet] {
                 CRenameMainDialog* main = MainPage(sheet);
                 QComboBox* box = main->TemplateTab()->TemplateBox();
                 shownTemplate = box->currentText().toStdString();
                 shownStart = GetDlgItemText(main->TemplateTab(), 4424);
                 for (int i = 0; i < box->count(); ++i)
                     listed.push_back(box->itemText(i).toStdString());
                 QAbstractItemModel* model = main->Preview()->model();
                 for (int row = 0; row < model->rowCount(); ++row)
                     preview.push_back(model->index(row, 1).data().toString().toStdString());
                 EXPECT_FALSE(sheet->Button(ID_WIZBACK)->isVisible());
                 EXPECT_EQ(sheet->Button(ID_WIZNEXT)->text().toStdString(), BatchString(IDS_RENAME_START));
                 sheet->Button(IDCANCEL)->click();
             });
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(shownTemplate, "IMG_####");
    EXPECT_EQ(shownStart, "12");
    EXPECT_EQ(listed, (std::vector<std::string>{"old_##", "x_*"}));
    EXPECT_EQ(preview, (std::vector<std::string>{"IMG_0012.JPG", "IMG_0013.JPG", "IMG_0014.JPG"}));
}

// Settings change the preview at once; a double-click makes a row's name the template source.
TEST_F(RenameWizardTest, ThePreviewFollowsTheSettings)
{
    for (const char* name : {"a.jpg", "DSC_0100.jpg"})
        Make(name);
    auto job = MakeJob();
    LoadInto(*job);
    RenameWizard wizard(*job);
    CRenameMainDialog* main = wizard.main;
    auto shown = [main] { return std::vector<std::string>{main->PreviewName(0), main->PreviewName(1)}; };
    EXPECT_EQ(shown(), (std::vector<std::string>{"a000.jpg", "a001.jpg"})) << "'a' gives 'a###' and 0";

    QComboBox* cases = qobject_cast<QComboBox*>(GetDlgItem(main, 4429));
    cases->setCurrentIndex(RenameJob::kAllUpper);
    main->OnControlNotify(4429, CBN_SELCHANGE);
    EXPECT_EQ(shown(), (std::vector<std::string>{"A000.JPG", "A001.JPG"}));

    qobject_cast<QAbstractButton*>(GetDlgItem(main->TemplateTab(), 4428))->click(); // no template
    EXPECT_EQ(shown(), (std::vector<std::string>{"A.JPG", "DSC_0100.JPG"}));
    qobject_cast<QAbstractButton*>(GetDlgItem(main->TemplateTab(), 4428))->click();

    qobject_cast<QAbstractButton*>(GetDlgItem(main->SearchTab(), 4253))->click();
    qobject_cast<QLineEdit*>(GetDlgItem(main->SearchTab(), 4256))->setText("00");
    qobject_cast<QLineEdit*>(GetDlgItem(main->SearchTab(), 4257))->setText("x");
    EXPECT_EQ(shown(), (std::vector<std::string>{"AX0.JPG", "AX1.JPG"}));

    Q_EMIT main->Preview()->doubleClicked(main->Preview()->model()->index(1, 0));
    EXPECT_EQ(main->TemplateTab()->TemplateBox()->currentText().toStdString(), "DSC_####");
    EXPECT_EQ(GetDlgItemText(main->TemplateTab(), 4424), "100");
    EXPECT_EQ(job->StartIndex, 100);
}

// In letter mode the start number takes capitals only; each mode keeps its own number; the spin
// never goes below 0.
TEST_F(RenameWizardTest, TheStartNumberInLetters)
{
    Make("a.jpg");
    auto job = MakeJob();
    LoadInto(*job);
    RenameWizard wizard(*job);
    CRenameTemplateTabDialog* tab = wizard.main->TemplateTab();
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(tab, 4424));
    edit->setText("7");
    qobject_cast<QAbstractButton*>(GetDlgItem(tab, 4431))->click();
    edit->setText("ab1");
    EXPECT_EQ(edit->text().toStdString(), "AB");
    EXPECT_EQ(job->StartIndex, 1);
    edit->setText("BB");
    EXPECT_EQ(job->StartIndex, 27);
    EXPECT_EQ(wizard.main->PreviewName(0), "aABB.jpg") << "the template's '###' is letters now";
    qobject_cast<QAbstractButton*>(GetDlgItem(tab, 4430))->click();
    EXPECT_EQ(edit->text().toStdString(), "7");
    qobject_cast<QAbstractButton*>(GetDlgItem(tab, 4431))->click();
    EXPECT_EQ(edit->text().toStdString(), "BB");
    edit->setText("A");
    tab->OnStartIndexSpin(-1);
    EXPECT_EQ(edit->text().toStdString(), "A");
    tab->OnStartIndexSpin(1);
    EXPECT_EQ(edit->text().toStdString(), "B");
}

// The chosen references replace the selection the template box had when the user left it.
TEST_F(RenameWizardTest, MetadataReferencesReplaceTheRememberedSelection)
{
    Make("a.jpg");
    auto job = MakeJob();
    LoadInto(*job);
    RenameWizard wizard(*job);
    CRenameTemplateTabDialog* tab = wizard.main->TemplateTab();
    QLineEdit* edit = tab->TemplateBox()->lineEdit();
    edit->setText("Trip_#");
    edit->setSelection(0, 4); // "Trip"
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &release);
    edit->setSelection(6, 0); // a later move without a key is not the user's selection
    tab->InsertReferences("<EXIF:Date>");
    EXPECT_EQ(edit->text().toStdString(), "<EXIF:Date>_#");
    EXPECT_EQ(job->Template, "<EXIF:Date>_#");
}

// Next keeps at most 20 templates within 1024 bytes, newest first, without the one it repeats
// in another case; an empty template is refused.
TEST_F(RenameWizardTest, TheHistoryKeepsTwentyTemplatesWithin1024Bytes)
{
    Make("a.jpg");
    std::string stored;
    for (int i = 0; i < 25; ++i)
        stored += "template_" + std::string(30, char('a' + i)) + '\0';
    stored += "NEW_##" + std::string(1, '\0') + '\0';
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKeyPath);
    key.WriteBinary("RenameHistTemplates", stored.data(), static_cast<DWORD>(stored.size()));
    auto job = MakeJob();
    LoadInto(*job);
    RenameWizard wizard(*job);
    wizard.main->TemplateTab()->TemplateBox()->setEditText("new_##");
    EXPECT_EQ(wizard.main->OnWizardNext(), 0);
    const std::vector<std::string> history = History();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.front(), "new_##");
    EXPECT_LE(history.size(), 20u);
    EXPECT_LE(history_bytes, 1024u);
    EXPECT_EQ(std::count(history.begin(), history.end(), "NEW_##"), 0);

    MessageBoxes boxes;
    wizard.main->TemplateTab()->OnClearTemplates();
    EXPECT_EQ(wizard.main->OnWizardNext(), -1);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{BatchString(IDS_RENAME_EMPTY_TEMPLATE)}));
}

// A read-only file asks once; No ends the wizard and renames nothing.
TEST_F(RenameWizardTest, AReadOnlyFileAsksOnceAndNoRenamesNothing)
{
    Make("a.jpg");
    Make("b.jpg");
    files::SetReadOnly(dir_.file("a.jpg"), true);
    files::SetReadOnly(dir_.file("b.jpg"), true);
    MessageBoxes boxes({IDNO});
    auto job = MakeJob();
    EXPECT_EQ(RunWizard(*job, [](PropertySheet* sheet) { sheet->PressNext(); }), ID_WIZFINISH);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{BatchString(IDS_READ_ONLY_SELECTION)}));
    EXPECT_TRUE(files::Exists(dir_.file("a.jpg")));
    EXPECT_TRUE(files::Exists(dir_.file("b.jpg")));
    EXPECT_TRUE(created_.empty() && deleted_.empty());
}

// The wizard's Cancel while the second pass runs, or a rename that fails there: every file keeps
// its name and the finish page says why.
class StoppingJob : public RenameJob {
public:
    using RenameJob::RenameJob;
    bool RenameItem(HWND owner, int position, const std::string& name, bool ontoPlaceholder) override
    {
        if (!ontoPlaceholder && position == 1 && !stopped) {
            stopped = true;
            if (sheet)
                sheet->Button(IDCANCEL)->click();
            else
                return false;
        }
        return RenameJob::RenameItem(owner, position, name, ontoPlaceholder);
    }
    PropertySheet* sheet = nullptr;
    bool stopped = false;
};

TEST_F(RenameWizardTest, TheFinishPageTellsOfACancelOrAFailure)
{
    for (const char* name : {"b.jpg", "a.jpg", "c.jpg"})
        Make(name);
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "failure");
        auto job = MakeJob<StoppingJob>();
        StoppingJob* raw = job.get();
        std::string listed;
        const int result = RunWizard(*job, [&, raw, cancel](PropertySheet* sheet) {
            if (cancel)
                raw->sheet = sheet;
            When([sheet] { return sheet->ActiveIndex() == 2; },
                 [sheet, &listed] {
                     listed = GetDlgItemText(sheet->Page(2), 4251);
                     sheet->Button(ID_WIZFINISH)->click();
                 });
            MainPage(sheet)->TemplateTab()->TemplateBox()->setEditText("x#");
            sheet->PressNext();
        });
        EXPECT_EQ(result, ID_WIZFINISH);
        EXPECT_EQ(listed, BatchString(cancel ? IDS_OPERATION_CANCELLED : IDS_INTERNAL_ERROR) + "\n");
        std::vector<std::string> names;
        files::ListFolder(dir_.path(), &names);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
        EXPECT_TRUE(modified_.empty() && created_.empty() && deleted_.empty());
    }
}

// Next runs the rename; Finish then saves the settings.
TEST_F(RenameWizardTest, ARunRenamesAndFinishSavesTheSettings)
{
    for (const char* name : {"b.jpg", "a.jpg"})
        Make(name);
    auto job = MakeJob();
    EXPECT_EQ(RunWizard(*job,
                        [](PropertySheet* sheet) {
                            MainPage(sheet)->TemplateTab()->TemplateBox()->setEditText("Trip_###");
                            When([sheet] { return sheet->Button(ID_WIZFINISH)->isEnabled(); },
                                 [sheet] { sheet->Button(ID_WIZFINISH)->click(); });
                            sheet->PressNext();
                        }),
              ID_WIZFINISH);
    EXPECT_TRUE(files::Exists(dir_.file("Trip_000.jpg")));
    EXPECT_TRUE(files::Exists(dir_.file("Trip_001.jpg")));
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKeyPath);
    std::unique_ptr<char[]> saved(key.ReadString("BatchRenameTemplate"));
    ASSERT_TRUE(saved);
    EXPECT_STREQ(saved.get(), "Trip_###");
}

// ---- On a private X server ----

void ExpectPageAndPreview(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(image.width(), 300);
    ASSERT_GT(image.height(), 250);
    EXPECT_EQ(image.pixel(image.width() / 2, 16), qRgb(255, 255, 255)) << "the header band";
}

TEST(RenameOnScreen, TheFirstPageShowsThePreview)
{
    testsupport::RunOnScreenCase({.filter = "RenameOnScreenRun.DISABLED_FirstPage",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = ExpectPageAndPreview});
}

TEST(RenameOnScreenRun, DISABLED_FirstPage)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by RenameOnScreen";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope scope(&plugIns);
    modeltest::TestDataManagerContext context;
    testsupport::TempDir dir("rename-onscreen");
    CDirRefTable items;
    for (const char* name : {"IMG_0012.JPG", "IMG_0013.JPG", "IMG_0020.JPG", "holiday.jpg"}) {
        std::ofstream(dir.file(name)) << name;
        items.Add(context.GetEntry(dir.file(name)));
    }
    RenameJob job(nullptr, nullptr, nullptr, nullptr, "");
    job.Context = &context;
    job.LoadSettings(kKeyPath, &items);
    job.StartIndex = static_cast<int>(RenameJob::TemplateFromName("IMG_0012.JPG", &job.Template));
    RenameWizard wizard(job);
    wizard.sheet->OnInitDialog();
    wizard.sheet->show();
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard.sheet->isVisible() && wizard.main->isVisible(); }, 10000));
    uitest::RunUntilDrawn();
    ASSERT_TRUE(wizard.sheet->grab().toImage().save(QString::fromUtf8(shot)));
    wizard.sheet->OnCancel();
    job.SetSelection(nullptr);
}

} // namespace
