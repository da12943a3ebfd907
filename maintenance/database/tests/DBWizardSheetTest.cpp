// The wizard's sheet driven page by page: the mode pages' choices and checks, the progress page
// whose worker runs on a catalogue that answers as told, the finish page's texts, a close that
// waits for the worker, and the mode pages shown on a private X server.
#include "maintenance/database/DBWizardSheet.h"
#include "maintenance/database/DBWizard.h"
#include "maintenance/database/DBWizardResources.h"
#include "maintenance/database/EarlierCatalogues.h"

#include "core/ThreadLib.h"
#include "model/testing/TestCategories.h"
#include "model/testing/TestContext.h"
#include "platform/settings/Registry.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestLayout.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Answers 513 to everything; an optimisation runs until the wizard asks it to stop when told so.
class QuietCatalogue : public DBWizardCatalogue {
public:
    QuietCatalogue(DBWizardState& state, bool holdOptimise) : state_(state), hold_(holdOptimise) {}
    int OpenExclusive() override { return 513; }
    int OpenOptimised() override { return 513; }
    void Close() override {}
    int Export(int, int, int, const std::string&, const std::int64_t*, int) override { return 513; }
    int Import(int, const std::string&, int) override { return 513; }
    int SetImageTypeMap(const ImageTypeMap*) override { return 513; }
    int Optimise(int) override
    {
        if (!hold_)
            return 513;
        running = true;
        while (!state_.StopRequested())
            std::this_thread::yield();
        return 1059;
    }
    int CheckOrphans(std::vector<OrphanCandidate>*) override { return 513; }
    int RemoveOrphans(const std::vector<std::int64_t>&, const std::vector<std::int64_t>&) override { return 513; }
    std::uint64_t FreeBytes(const std::string&) override { return 1 << 30; }
    std::uint64_t CatalogueBytes() override { return 1024; }
    int CreateTemporary(const std::string&) override { return 513; }
    int OpenTemporary() override { return 513; }
    int ConvertIntoTemporary(int kind, const std::string& source, const std::string&,
                             std::vector<std::string>*) override
    {
        converted = std::to_string(kind) + ":" + source;
        return 513;
    }
    int ImportTemporary(int) override { return 513; }
    int DeleteTemporary() override { return 513; }
    static inline std::string converted;
    static inline std::atomic<bool> running{false};

private:
    DBWizardState& state_;
    bool hold_;
};

class DBWizardSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        ASSERT_NE(ThreadLib::Initialize(), 0u);
        QuietCatalogue::running = false;
        QuietCatalogue::converted.clear();
        SetDBWizardCatalogueMakerForTesting(
            [this](DBWizardState& state, DBWizardPoster) { return std::make_unique<QuietCatalogue>(state, hold); });
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        SetDBWizardCatalogueMakerForTesting({});
        ThreadLib::Shutdown();
    }
    std::unique_ptr<PropertySheet> Open(DBWizardState& state, int mode)
    {
        state.mode = mode;
        state.catalogueFolder = folder.file("Main/");
        state.registryKey = "Software\\Qor Systems\\Lumvex\\70\\DBMaint";
        auto sheet = MakeDBWizardSheet(state, nullptr);
        sheet->OnInitDialog();
        sheet->show();
        return sheet;
    }
    static QWidget* Page(PropertySheet& sheet) { return sheet.Page(sheet.ActiveIndex()); }
    static void Click(PropertySheet& sheet, int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(Page(sheet), id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }

    testsupport::TempDir folder{"lumvex-dbwizard-sheet"};
    std::vector<std::string> boxes;
    bool hold = false;
};

} // namespace

TEST_F(DBWizardSheetTest, AnOptimisationRunsToTheFinishPage)
{
    DBWizardState state;
    auto sheet = Open(state, kDBWizardOptimise);
    EXPECT_EQ(sheet->Button(ID_WIZNEXT)->isEnabled(), true);
    sheet->PressNext();
    // With neither box ticked only Back is offered.
    EXPECT_FALSE(sheet->Button(ID_WIZNEXT)->isEnabled());
    Click(*sheet, 6234);
    EXPECT_TRUE(sheet->Button(ID_WIZNEXT)->isEnabled());
    EXPECT_TRUE(state.optimise);
    sheet->PressNext();
    EXPECT_EQ(GetDlgItemText(Page(*sheet), 6081), DBWizardText(IDS_OPTIMISE_SUMMARY) + DBWizardText(IDS_YES));
    EXPECT_EQ(GetDlgItemText(Page(*sheet), 6083), DBWizardText(IDS_ORPHANS_SUMMARY) + DBWizardText(IDS_NO));
    sheet->PressNext();
    ASSERT_TRUE(uitest::RunUntil([&] { return sheet->ActiveIndex() == sheet->PageCount() - 1; }, 10000));
    EXPECT_EQ(GetDlgItemText(Page(*sheet), 6266),
              DBWizardText(IDS_COMPLETED_TITLE + static_cast<UINT>(kDBWizardOptimise)));
    EXPECT_EQ(GetDlgItemText(Page(*sheet), 6059), DBWizardText(IDS_SUCCESS));
    EXPECT_EQ(state.result, 0);
    sheet->close();
}

TEST_F(DBWizardSheetTest, TheExportLocationRefusesTheCatalogueItself)
{
    std::filesystem::create_directories(folder.file("Main"));
    std::ofstream(folder.file("Main/Config.dbf")) << "x";
    DBWizardState state;
    state.path = folder.file("Main");
    auto sheet = Open(state, kDBWizardExport);
    sheet->PressNext();
    sheet->PressNext();
    ASSERT_NE(GetDlgItem(Page(*sheet), 6219), nullptr);
    sheet->PressNext();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], DBWizardText(IDS_SAME_CATALOGUE));
    EXPECT_NE(GetDlgItem(Page(*sheet), 6219), nullptr) << "the page stays";
    qobject_cast<QLineEdit*>(GetDlgItem(Page(*sheet), 6219))->setText(QString::fromStdString(folder.file("Out")));
    sheet->PressNext();
    EXPECT_NE(GetDlgItem(Page(*sheet), 6081), nullptr) << "on to the summary";
    sheet->close();
}

TEST_F(DBWizardSheetTest, ClosingTheWizardStopsTheWorkerAndWaitsForIt)
{
    hold = true;
    auto state = std::make_unique<DBWizardState>();
    {
        auto sheet = Open(*state, kDBWizardOptimise);
        sheet->PressNext();
        Click(*sheet, 6234);
        sheet->PressNext();
        sheet->PressNext();
        ASSERT_TRUE(uitest::RunUntil([] { return QuietCatalogue::running.load(); }, 10000));
        sheet->OnCancel();
    }
    // The worker saw the stop and ended before the pages went.
    EXPECT_TRUE(state->StopRequested());
    state.reset();
    uitest::RunPending();
}

// The Import command's wizard reads the category tree afresh before its first page: a catalogue
// without categories has its standard ones by then, however the wizard ends.
TEST_F(DBWizardSheetTest, TheImportWizardReadsTheCategoryTreeAfreshFirst)
{
    modeltest::TestDataManagerContext context;
    ASSERT_TRUE(context.Categories().Roots().empty());
    std::size_t rootsShown = 0;
    bool shown = false;
    SetDialogShownHook([&](HWND handle) {
        auto* sheet = dynamic_cast<PropertySheet*>(WidgetFromHandle(handle));
        if (!sheet)
            return;
        shown = true;
        rootsShown = context.Categories().Roots().size();
        sheet->PressButton(PSBTN_CANCEL);
    });
    CDBWizard wizard(folder.file("Main/"), "Software\\Qor Systems\\Lumvex\\70");
    EXPECT_EQ(wizard.RunImportWizard(nullptr, &context, 0), 0);
    SetDialogShownHook({});
    ASSERT_TRUE(shown);
    EXPECT_GT(rootsShown, 0u);
}

TEST(DBWizardOnScreen, TheModePagesShow)
{
    for (const char* mode : {"Export", "Import", "Optimise"}) {
        SCOPED_TRACE(mode);
        testsupport::RunOnScreenCase({.filter = std::string("DBWizardOnScreenRun.DISABLED_") + mode,
                                      .screenshot = testsupport::Screenshot::OfWindow,
                                      .inspect = [](const QImage& shot) {
                                          EXPECT_GT(shot.width(), 200);
                                          EXPECT_GT(shot.height(), 150);
                                      }});
    }
}

namespace {

void ShowModePage(int mode)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by DBWizardOnScreen";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir folder("lumvex-dbwizard-onscreen");
    DBWizardState state;
    state.mode = mode;
    state.catalogueFolder = folder.file("Main/");
    state.path = folder.path();
    auto sheet = MakeDBWizardSheet(state, nullptr);
    sheet->OnInitDialog();
    sheet->show();
    sheet->PressNext();
    ASSERT_TRUE(uitest::RunUntil([&] { return sheet->isVisible() && sheet->Page(1)->isVisible(); }, 10000));
    uitest::RunUntilDrawn();
    ASSERT_TRUE(sheet->grab().toImage().save(QString::fromUtf8(shot)));
    sheet->close();
}

} // namespace

TEST(DBWizardOnScreenRun, DISABLED_Export)
{
    ShowModePage(kDBWizardExport);
}

TEST(DBWizardOnScreenRun, DISABLED_Import)
{
    ShowModePage(kDBWizardImport);
}

TEST(DBWizardOnScreenRun, DISABLED_Optimise)
{
    ShowModePage(kDBWizardOptimise);
}

namespace {

// Answers the reminder's dialog as soon as it shows: ticks what is given, then presses the
// button.
void AnswerReminder(std::vector<int> tick, int button, std::string* text)
{
    QTimer::singleShot(0, [tick, button, text] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        *text = GetDlgItemText(dialog, 6301);
        for (int id : tick)
            qobject_cast<QAbstractButton*>(GetDlgItem(dialog, id))->click();
        qobject_cast<QAbstractButton*>(GetDlgItem(dialog, button))->click();
    });
}

} // namespace

TEST_F(DBWizardSheetTest, TheReminderAsksWithItsIntervalAndStampsHoweverItEnds)
{
    const std::string root = "Software\\Qor Systems\\Lumvex\\70";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, root.c_str(), KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const DWORD week = 0;
    RegSetValueEx(key, "BackupTimeInterval", REG_DWORD, reinterpret_cast<const BYTE*>(&week), sizeof week);
    RegDeleteValue(key, "QorDBWizLastBackup");

    std::string text;
    bool keep = false;
    AnswerReminder({}, IDOK, &text);
    EXPECT_TRUE(CDBWizard::ShowBackupReminder(nullptr, root, &keep));
    EXPECT_TRUE(keep);
    EXPECT_NE(text.find(DBWizardText(6245)), std::string::npos) << text;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "QorDBWizLastBackup", nullptr, nullptr, &size), ERROR_SUCCESS);

    // "Do not remind me again" with OK: the caller stops reminding.
    AnswerReminder({6299, 6300}, IDOK, &text);
    EXPECT_FALSE(CDBWizard::ShowBackupReminder(nullptr, root, &keep));
    EXPECT_FALSE(keep);
    // Cancel keeps reminding and backs up nothing.
    AnswerReminder({6300}, IDCANCEL, &text);
    EXPECT_FALSE(CDBWizard::ShowBackupReminder(nullptr, root, &keep));
    EXPECT_TRUE(keep);
    RegDeleteValue(key, "BackupTimeInterval");
    RegCloseKey(key);
}

TEST_F(DBWizardSheetTest, TheConversionPagesTakeOnlyAValidSourceAndConvertIt)
{
    std::filesystem::create_directories(folder.file("old"));
    const std::string imageDB = folder.file("old/ImageDB.ddf");
    std::ofstream(imageDB) << "x";
    DBWizardState state;
    state.foundPaths[kConvertExtendedDB] = imageDB;
    auto sheet = Open(state, kDBWizardConvert);
    sheet->PressNext();
    // The kind that was found is offered with its path.
    auto* found = qobject_cast<QAbstractButton*>(GetDlgItem(Page(*sheet), 6272));
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->isChecked());
    EXPECT_EQ(GetDlgItemText(Page(*sheet), 6223), imageDB);

    // A 6.x catalogue was not found: its empty path is refused and the page stays.
    Click(*sheet, 6283);
    EXPECT_EQ(GetDlgItemText(Page(*sheet), 6223), "");
    const int sourcePage = sheet->ActiveIndex();
    sheet->PressNext();
    EXPECT_EQ(sheet->ActiveIndex(), sourcePage);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], DBWizardText(IDS_INVALID_SOURCE));

    Click(*sheet, 6272);
    sheet->PressNext();
    auto* optimise = qobject_cast<QCheckBox*>(GetDlgItem(Page(*sheet), 6249));
    ASSERT_NE(optimise, nullptr);
    EXPECT_TRUE(optimise->isChecked());
    sheet->PressNext();
    EXPECT_NE(GetDlgItemText(Page(*sheet), 6081).find(imageDB), std::string::npos);
    EXPECT_NE(GetDlgItemText(Page(*sheet), 6082).find(DBWizardText(IDS_KIND_EXTENDED_DB)), std::string::npos);
    sheet->PressNext();
    ASSERT_TRUE(uitest::RunUntil([&] { return sheet->ActiveIndex() == sheet->PageCount() - 1; }, 10000));
    EXPECT_EQ(state.result, 0) << state.errorText;
    // Without an "ExtendedDB" folder beside it a 5.x image database converts as an earlier one.
    EXPECT_EQ(QuietCatalogue::converted, "1:" + imageDB);
    EXPECT_TRUE(state.restartNeeded);
    sheet->close();
}

// Every page of the catalogue wizard in each of its modes, and the backup reminder, at the
// default text size and at 125 and 150 %; the progress page as it stands (showing it starts
// the work).
TEST_F(DBWizardSheetTest, EveryPageKeepsItsControlsWholeAtEveryTextSize)
{
    uitest::CodeBuiltLayoutCheck check("maintenance_database, catalogue wizard");
    check.AlsoAccessKeys();
    const struct {
        const char* name;
        int mode;
        int pages;
    } modes[] = {{"export", kDBWizardExport, 6},
                 {"import", kDBWizardImport, 5},
                 {"optimise", kDBWizardOptimise, 5},
                 {"convert", kDBWizardConvert, 6}};
    std::vector<std::unique_ptr<DBWizardState>> states;
    for (const auto& m : modes)
        for (int index = 0; index < m.pages; ++index) {
            const bool progress = index == m.pages - 2;
            check.Expect(std::string(m.name) + " wizard, page " + std::to_string(index + 1), [&, index, progress] {
                states.push_back(std::make_unique<DBWizardState>());
                DBWizardState& state = *states.back();
                state.path = folder.path();
                std::unique_ptr<PropertySheet> sheet = Open(state, m.mode);
                sheet->SetActivePage(progress ? index - 1 : index);
                if (progress)
                    sheet->findChild<QStackedWidget*>()->setCurrentIndex(index);
                return std::unique_ptr<QWidget>(std::move(sheet));
            });
        }
    for (DWORD interval : {0u, 6u})
        check.ExpectShown("backup reminder " + std::to_string(interval),
                          [interval] { RunBackupReminderDialog(nullptr, interval); });
}

// Every page under the header band names its step there, in every mode: a band left blank
// tells the user nothing of where the wizard is.
TEST_F(DBWizardSheetTest, EveryInteriorPageNamesItsStepInTheHeader)
{
    for (int mode : {kDBWizardExport, kDBWizardImport, kDBWizardOptimise, kDBWizardConvert}) {
        DBWizardState state;
        state.mode = mode;
        std::unique_ptr<PropertySheet> sheet = MakeDBWizardSheet(state, nullptr);
        for (int index = 0; index < sheet->PageCount(); ++index) {
            const PropertyPage* page = sheet->Page(index);
            if (page->IsExterior())
                continue;
            EXPECT_FALSE(page->HeaderTitle().empty()) << "mode " << mode << ", page " << index + 1;
            EXPECT_FALSE(page->HeaderSubtitle().empty()) << "mode " << mode << ", page " << index + 1;
        }
    }
}
