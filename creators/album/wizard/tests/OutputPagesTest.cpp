// The album wizard's last pages: the checks before Next on the settings, output and Flash pages,
// what they store, and the build page's outcome, its offers and the screen-saver installation.
// The build itself is a function object here; the album build has tests of its own.

#include "creators/album/wizard/tests/WizardTestSupport.h"

#include "creators/album/wizard/CorvantineOutputPages.h"
#include "creators/album/wizard/WizardResources.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Shell.h"

#include <QComboBox>
#include <QPushButton>

#include <cstdlib>

namespace wizardtest {
namespace {

class OutputPages : public WizardTest {
protected:
    // Answers Yes/No questions with answer, records every text; other boxes are answered OK.
    void AnswerQuestions(int answer)
    {
        SetMessageBoxHook([this, answer](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return box.standardButtons().testFlag(QMessageBox::Yes) ? answer : int(IDOK);
        });
    }
    static std::string Text(UINT id) { return CorvantineWizardString(id); }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The output page of a program or screen saver, made, with the path in its edit.
    static CCorvantineOutputPage& OutputWithPath(CCorvantineWizard& wizard, const std::string& path)
    {
        CCorvantineOutputPage& page = wizard.OutputPage();
        page.Create();
        SetDlgItemText(&page, IDC_CV_OUTPUT_PATH, path.c_str());
        return page;
    }
    static std::string SaverValue()
    {
        RegKey key;
        if (key.OpenReadKey(HKEY_CURRENT_USER, "Control Panel\\Desktop") != ERROR_SUCCESS)
            return {};
        std::unique_ptr<char[]> value(key.ReadString("SCRNSAVE.EXE"));
        return value ? value.get() : "";
    }
};

TEST_F(OutputPages, OutputPathGetsTheKindsExtensionAndRefusesBadCharactersAndMissingPlaces)
{
    struct Case {
        std::string typed; // below the test's folder unless absolute
        int kind;
        std::string message; // empty: Next goes on
        std::string taken;   // the path the wizard keeps
    };
    const std::string bad = Text(IDS_CV_BAD_CHARACTERS);
    const Case cases[] = {
        {"holiday.jpg", kCorvantineProgram, "", "holiday.exe"},
        {"holiday", kCorvantineProgram, "", "holiday.exe"},
        {"night.exe", kCorvantineScreenSaver, "", "night.scr"},
        {"ho*liday.exe", kCorvantineProgram, bad, ""},
        {"ho?liday.exe", kCorvantineProgram, bad, ""},
        {"a|b.exe", kCorvantineProgram, bad, ""},
        // The folder is offered; the user declines.
        {"/lumvex-no-such-mount/shows/holiday.exe", kCorvantineProgram, Text(IDS_CV_CREATE_FOLDER), ""},
        {"no-such-folder/holiday.exe", kCorvantineProgram, Text(IDS_CV_CREATE_FOLDER), ""},
    };
    AnswerQuestions(IDNO);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages_.clear();
        auto wizard = Open();
        wizard->IntroPage().SetOutputKind(c.kind);
        const std::string typed = c.typed.front() == '/' ? c.typed : dir_.file(c.typed);
        CCorvantineOutputPage& page = OutputWithPath(*wizard, typed);
        const LRESULT next = page.OnWizardNext();
        if (c.message.empty()) {
            EXPECT_EQ(next, 0);
            EXPECT_TRUE(messages_.empty());
            EXPECT_EQ(wizard->GetOutputPath(), dir_.file(c.taken));
            EXPECT_EQ(GetDlgItemText(&page, IDC_CV_OUTPUT_PATH), dir_.file(c.taken));
            // The probe leaves nothing behind.
            EXPECT_FALSE(std::filesystem::exists(dir_.file(c.taken)));
        } else {
            EXPECT_EQ(next, -1);
            EXPECT_EQ(messages_, std::vector<std::string>{c.message});
            EXPECT_TRUE(wizard->GetOutputPath().empty());
        }
    }
}

// A new home has no Documents folder, where the default output of a show and of a screen saver
// lies: the page offers to make it, as the PDF wizard does, and goes on once it is made.
TEST_F(OutputPages, TheDefaultOutputsMissingFolderIsOfferedAndMadeOnYes)
{
    for (int kind : {kCorvantineProgram, kCorvantineScreenSaver}) {
        SCOPED_TRACE(kind);
        const std::string documents = dir_.file(kind == kCorvantineProgram ? "Documents" : "Saver Documents");
        const std::string output = documents + (kind == kCorvantineProgram ? "/Slide Show.exe" : "/Slide Show.scr");
        messages_.clear();
        AnswerQuestions(IDYES);
        auto wizard = Open();
        wizard->IntroPage().SetOutputKind(kind);
        CCorvantineOutputPage& page = OutputWithPath(*wizard, output);
        CheckDlgButton(&page, IDC_CV_SAVE_PROJECT, BST_UNCHECKED);
        EXPECT_EQ(page.OnWizardNext(), 0);
        EXPECT_EQ(messages_, std::vector<std::string>{Text(IDS_CV_CREATE_FOLDER)});
        EXPECT_TRUE(std::filesystem::is_directory(documents));
        EXPECT_FALSE(std::filesystem::exists(output)) << "the probe leaves nothing behind";
        EXPECT_EQ(wizard->GetOutputPath(), output);
    }

    // A folder that cannot be made (a plain file stands in its way) leaves the page invalid.
    Write(dir_.file("plain"), "not a folder");
    messages_.clear();
    auto wizard = Open();
    CCorvantineOutputPage& page = OutputWithPath(*wizard, dir_.file("plain/Documents/Slide Show.exe"));
    CheckDlgButton(&page, IDC_CV_SAVE_PROJECT, BST_UNCHECKED);
    EXPECT_EQ(page.OnWizardNext(), -1);
    EXPECT_EQ(messages_, (std::vector<std::string>{Text(IDS_CV_CREATE_FOLDER), Text(IDS_CV_INVALID_PATH)}));
    EXPECT_TRUE(wizard->GetOutputPath().empty());
}

TEST(OutputPathText, AcceptsWholeCharactersOnly)
{
    const std::pair<std::string, bool> cases[] = {
        {"/home/me/相簿/Slide Show.exe", true},
        {"C:\\shows\\a.exe", true},
        {"", true},
        {"/a/b\xff.exe", false},
        {"/a/\xc0\xaf.exe", false},
        {"/a/\xe7\x9b.exe", false},
        {"/a/\xed\xa0\x80.exe", false},
        {"/a/tab\there.exe", false},
        {"/a/\"q\".exe", false},
        {"/a/<b>.exe", false},
    };
    for (const auto& [path, valid] : cases)
        EXPECT_EQ(IsValidOutputPathText(path), valid) << path;
}

TEST_F(OutputPages, AnExistingOutputIsReplacedOnlyWhenTheUserSaysYesAndIsNeverTouchedByTheProbe)
{
    const std::string existing = dir_.file("show.exe");
    Write(existing, "the user's program");
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        messages_.clear();
        AnswerQuestions(answer);
        auto wizard = Open();
        CCorvantineOutputPage& page = OutputWithPath(*wizard, existing);
        EXPECT_EQ(page.OnWizardNext(), answer == IDYES ? 0 : -1);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].find("show.exe"), std::string::npos);
        EXPECT_EQ(Read(existing), "the user's program");
    }
}

TEST_F(OutputPages, TheLoadedProjectIsRewrittenWithoutAskingAnotherExistingOneOnlyAfterYes)
{
    Select({Picture("a.png"), Picture("b.png")});
    const std::string loaded = dir_.file("loaded.vrk");
    const std::string other = dir_.file("other.vrk");
    {
        auto wizard = Open();
        ASSERT_TRUE(wizard->SaveProject(loaded.c_str()));
    }
    Write(other, "someone else's project");

    AnswerQuestions(IDNO);
    auto wizard = Open();
    wizard->SetProjectPath(loaded);
    CCorvantineOutputPage& page = OutputWithPath(*wizard, dir_.file("show.exe"));
    CheckDlgButton(&page, IDC_CV_SAVE_PROJECT, BST_CHECKED);
    SetDlgItemText(&page, IDC_CV_PROJECT_PATH, loaded.c_str());
    EXPECT_EQ(page.OnWizardNext(), 0);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(wizard->GetOptions().GetRecentFiles()[0], loaded);

    // Another project that exists: No stays and leaves it; a bad name is refused before writing.
    SetDlgItemText(&page, IDC_CV_PROJECT_PATH, other.c_str());
    EXPECT_EQ(page.OnWizardNext(), -1);
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(Read(other), "someone else's project");
    EXPECT_EQ(wizard->GetProjectPath(), loaded);

    messages_.clear();
    const std::string starred = dir_.file("new*.vrk");
    SetDlgItemText(&page, IDC_CV_PROJECT_PATH, starred.c_str());
    EXPECT_EQ(page.OnWizardNext(), -1);
    EXPECT_EQ(messages_, std::vector<std::string>{Text(IDS_CV_BAD_CHARACTERS)});
    EXPECT_FALSE(std::filesystem::exists(starred));

    messages_.clear();
    AnswerQuestions(IDYES);
    SetDlgItemText(&page, IDC_CV_PROJECT_PATH, other.c_str());
    EXPECT_EQ(page.OnWizardNext(), 0);
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_NE(Read(other), "someone else's project");
    EXPECT_EQ(wizard->GetProjectPath(), other);
}

TEST_F(OutputPages, SizeEntriesGiveTheirBoxes)
{
    auto wizard = Open();
    CCorvantineOutputPage& page = wizard->OutputPage();
    page.Create();
    auto* combo = qobject_cast<QComboBox*>(page.Item(IDC_CV_OUTPUT_SIZE));
    ASSERT_TRUE(combo);
    const int boxes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}, {0, 0}};
    for (int entry = 0; entry < 6; ++entry) {
        combo->setCurrentIndex(entry);
        int width = -1, height = -1;
        page.GetMaxImageSize(&width, &height);
        EXPECT_EQ(width, boxes[entry][0]) << entry;
        EXPECT_EQ(height, boxes[entry][1]) << entry;
    }
    // The entry and the boxes travel through the album settings.
    CheckDlgButton(&page, IDC_CV_STRETCH_SMALL, BST_CHECKED);
    combo->setCurrentIndex(2);
    page.StoreToOptions(wizard->GetOptions());
    EXPECT_EQ(wizard->GetOptions().GetShowSettings().outputSize, 2);
    EXPECT_EQ(wizard->GetOptions().GetShowSettings().stretchImages, 1);
}

TEST_F(OutputPages, FlashSizeBelowTenResetsBothAndAMissingFolderIsMadeOnlyAfterYes)
{
    auto wizard = Open();
    CCorvantineFlashOutputPage& page = wizard->FlashOutputPage();
    page.Create();
    const std::string movie = dir_.file("x/y/z/show");
    CheckDlgButton(&page, IDC_CV_SAVE_PROJECT, BST_UNCHECKED);
    SetDlgItemText(&page, IDC_CV_FLASH_PATH, movie.c_str());
    SetDlgItemText(&page, IDC_CV_FLASH_WIDTH, "5");
    SetDlgItemText(&page, IDC_CV_FLASH_HEIGHT, "300");
    EXPECT_EQ(page.OnWizardNext(), -1);
    EXPECT_EQ(messages_, std::vector<std::string>{Text(IDS_CV_FLASH_SIZE_MIN)});
    EXPECT_EQ(GetDlgItemText(&page, IDC_CV_FLASH_WIDTH), "10");
    EXPECT_EQ(GetDlgItemText(&page, IDC_CV_FLASH_HEIGHT), "10");
    EXPECT_EQ(GetDlgItemText(&page, IDC_CV_FLASH_PATH), movie + ".swf");

    messages_.clear();
    AnswerQuestions(IDNO);
    EXPECT_EQ(page.OnWizardNext(), -1);
    EXPECT_EQ(messages_, std::vector<std::string>{Text(IDS_CV_CREATE_FOLDER)});
    EXPECT_FALSE(std::filesystem::exists(dir_.file("x")));

    messages_.clear();
    AnswerQuestions(IDYES);
    EXPECT_EQ(page.OnWizardNext(), 0);
    EXPECT_EQ(messages_, std::vector<std::string>{Text(IDS_CV_CREATE_FOLDER)});
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("x/y/z")));
    EXPECT_FALSE(std::filesystem::exists(movie + ".swf"));
    EXPECT_EQ(wizard->GetOutputPath(), movie + ".swf");

    page.StoreToOptions(wizard->GetOptions());
    EXPECT_EQ(wizard->GetOptions().GetFlashSettings().width, 10);
    EXPECT_EQ(wizard->GetOptions().GetFlashSettings().height, 10);
}

TEST_F(OutputPages, FlashSettingsRefuseTimesBelowOneAndManualDropsLoopAndHide)
{
    auto wizard = Open();
    CCorvantineOptions& options = wizard->GetOptions();
    CorvantineFlashSettings& flash = options.GetFlashSettings();
    flash.displayTime = 7;
    flash.transitionTime = 3;
    flash.SetColor(0x102030);
    flash.showButtons = 0;
    flash.loop = 1;
    CCorvantineFlashSettingsPage& page = wizard->FlashSettingsPage();
    page.LoadFromOptions(options);
    page.Create();
    EXPECT_EQ(GetDlgItemText(&page, IDC_CV_FLASH_DELAY), "7");
    EXPECT_EQ(page.backgroundColor, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(IsDlgButtonChecked(&page, IDC_CV_FLASH_HIDE_BUTTONS), BST_CHECKED);

    // A typed 0 becomes 1 with a message; Next works on what was read.
    SetDlgItemText(&page, IDC_CV_FLASH_TRANSITION, "0");
    EXPECT_EQ(messages_, std::vector<std::string>{Text(IDS_CV_TIME_AT_LEAST_ONE)});
    EXPECT_EQ(GetDlgItemText(&page, IDC_CV_FLASH_TRANSITION), "1");
    page.delayTime = 0;
    messages_.clear();
    EXPECT_EQ(page.OnWizardNext(), -1);
    EXPECT_EQ(messages_, std::vector<std::string>{Text(IDS_CV_FLASH_DELAY_MIN)});

    SetDlgItemText(&page, IDC_CV_FLASH_DELAY, "4");
    CheckDlgButton(&page, IDC_CV_FLASH_AUTOMATIC, BST_UNCHECKED);
    CheckDlgButton(&page, IDC_CV_FLASH_MANUAL, BST_CHECKED);
    page.OnManual();
    EXPECT_FALSE(page.Item(IDC_CV_FLASH_DELAY)->isEnabled());
    EXPECT_EQ(page.OnWizardNext(), 0);
    page.StoreToOptions(options);
    EXPECT_EQ(flash.displayTime, 4);
    EXPECT_EQ(flash.transitionTime, 1);
    EXPECT_EQ(flash.manualAdvance, 1);
    EXPECT_EQ(flash.loop, 0);
    EXPECT_EQ(flash.showButtons, 1);
    EXPECT_EQ(flash.GetColor(), 0x102030u);
    EXPECT_EQ(flash.reserved, 0);
}

TEST_F(OutputPages, SettingsPageRefusesDelaysOutsideTheRangeAndFilesThatAreNoSound)
{
    plugIns_->AddDecoderFormat("wav", 8);
    const std::string sound = dir_.file("tune.wav");
    Write(sound, "RIFF");
    struct Case {
        std::string delay;
        std::string audio;
        std::string message;
    };
    const Case cases[] = {
        {"61", "", Text(IDS_CV_DELAY_RANGE)},
        {"", "", Text(IDS_CV_DELAY_RANGE)},
        {"60", "", ""},
        {"0", sound, ""},
        {"5", TextFile("notes.txt"),
         FormatToString(Text(IDS_CV_INVALID_AUDIO).c_str(), dir_.file("notes.txt").c_str())},
        {"5", dir_.file("gone.wav"), FormatToString(Text(IDS_CV_INVALID_AUDIO).c_str(), dir_.file("gone.wav").c_str())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay + " " + c.audio);
        messages_.clear();
        auto wizard = Open();
        CCorvantineSettingsPage& page = wizard->SettingsPage();
        page.Create();
        CCorvantineGeneralTab& general = page.GeneralTab();
        general.Create();
        SetDlgItemText(&general, IDC_CV_DELAY, c.delay.c_str());
        SetDlgItemText(&general, IDC_CV_AUDIO_FILE, c.audio.c_str());
        EXPECT_EQ(page.OnWizardNext(), c.message.empty() ? 0 : -1);
        EXPECT_EQ(messages_, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

class BuildPage : public OutputPages {
protected:
    // A wizard whose build page is active with a build that answers result.
    std::unique_ptr<CCorvantineWizard> Built(int kind, int result, bool discWriting = true)
    {
        auto wizard = Open();
        wizard->IntroPage().SetOutputKind(kind);
        wizard->SetOutputPath(output_);
        CCorvantineBuildPage& page = wizard->BuildPage();
        page.discWritingAvailable = [discWriting] { return discWriting; };
        page.starter = [this](const std::vector<std::string>& argv) {
            started_.push_back(argv);
            return LONG(ERROR_SUCCESS);
        };
        page.build = [this, result, &wizard = *wizard](ICorvantineBuildHost& host) {
            // While it runs the wizard stays, whoever asks it to close.
            wizard.PressButton(PSBTN_CANCEL);
            closedDuringBuild_ = wizard.result() == IDCANCEL;
            cancelHidden_ = wizard.Button(IDCANCEL)->isHidden();
            SendDlgCommand(wizard.BuildPage(), IDC_CV_CANCEL_BUILD);
            cancelledSeen_ = host.IsCancelled();
            return result;
        };
        wizard->QueueProgramPages();
        wizard->SetActivePage(wizard->PageIndex(&page));
        page.OnTimer(CCorvantineBuildPage::kBuildTimer);
        page.OnTimer(result ? CCorvantineBuildPage::kSucceededTimer : CCorvantineBuildPage::kFailedTimer);
        return wizard;
    }
    static void SendDlgCommand(CCorvantineBuildPage& page, int id) { page.OnCommand(static_cast<UINT>(id)); }
    static bool Shown(CCorvantineWizard& wizard, int id) { return !wizard.BuildPage().Item(id)->isHidden(); }

    std::string output_ = dir_.file("out/Night Sky.scr");
    std::vector<std::vector<std::string>> started_;
    bool closedDuringBuild_ = true;
    bool cancelHidden_ = false;
    bool cancelledSeen_ = false;
};

TEST_F(BuildPage, WhileTheBuildRunsTheWizardStaysAndCancelReachesTheBuild)
{
    auto wizard = Built(kCorvantineProgram, 0);
    EXPECT_FALSE(closedDuringBuild_);
    EXPECT_TRUE(cancelHidden_);
    EXPECT_TRUE(cancelledSeen_);
    EXPECT_FALSE(wizard->BuildPage().IsBuilding());
    EXPECT_EQ(GetDlgItemText(&wizard->BuildPage(), IDC_CV_BUILD_STATUS), Text(IDS_CV_BUILD_FAILED));
    for (int id : {IDC_CV_START_SHOW, IDC_CV_BURN_DISC, IDC_CV_TEST_SAVER, IDC_CV_INSTALL_SAVER, IDC_CV_DEFAULT_SAVER})
        EXPECT_FALSE(Shown(*wizard, id)) << id;
    // Leaving the page brings Cancel back, and then it closes the wizard.
    wizard->BuildPage().OnKillActive();
    EXPECT_FALSE(wizard->Button(IDCANCEL)->isHidden());
}

TEST_F(BuildPage, ASuccessOffersWhatSuitsTheKindAndStartsTheOutputWithAnArgumentVector)
{
    struct Case {
        int kind;
        bool discWriting;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {kCorvantineProgram, true, {IDC_CV_START_SHOW, IDC_CV_BURN_DISC}},
        {kCorvantineProgram, false, {IDC_CV_START_SHOW}},
        {kCorvantineFlash, true, {IDC_CV_START_SHOW, IDC_CV_BURN_DISC}},
        {kCorvantineScreenSaver, true, {IDC_CV_TEST_SAVER, IDC_CV_INSTALL_SAVER, IDC_CV_DEFAULT_SAVER}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.discWriting);
        auto wizard = Built(c.kind, 1, c.discWriting);
        EXPECT_EQ(GetDlgItemText(&wizard->BuildPage(), IDC_CV_BUILD_STATUS), Text(IDS_CV_BUILD_SUCCEEDED));
        std::vector<int> shown;
        for (int id :
             {IDC_CV_START_SHOW, IDC_CV_BURN_DISC, IDC_CV_TEST_SAVER, IDC_CV_INSTALL_SAVER, IDC_CV_DEFAULT_SAVER})
            if (Shown(*wizard, id))
                shown.push_back(id);
        EXPECT_EQ(shown, c.shown);
    }
    auto wizard = Built(kCorvantineScreenSaver, 1);
    started_.clear();
    SendDlgCommand(wizard->BuildPage(), IDC_CV_START_SHOW);
    SendDlgCommand(wizard->BuildPage(), IDC_CV_TEST_SAVER);
    const std::vector<std::vector<std::string>> expected{{output_}, {output_, "-s"}};
    EXPECT_EQ(started_, expected);

    // A movie is opened, never run.
    wizard = Built(kCorvantineFlash, 1);
    started_.clear();
    std::vector<std::string> opened;
    wizard->BuildPage().opener = [&](const std::string& path) {
        opened.push_back(path);
        return LONG(ERROR_SUCCESS);
    };
    SendDlgCommand(wizard->BuildPage(), IDC_CV_START_SHOW);
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(opened, std::vector<std::string>{output_});
}

TEST_F(BuildPage, InstallingCopiesIntoTheUsersSaverFolderAndAsksBeforeReplacing)
{
    Write(output_, "new saver");
    const std::string folder = CCorvantineBuildPage::SaverFolder();
    ASSERT_EQ(folder, shell::GetSpecialFolder(shell::SpecialFolder::LocalAppData) + "/lumvex/savers");
    const std::string target = folder + "/Night Sky.scr";
    auto wizard = Built(kCorvantineScreenSaver, 1);
    CCorvantineBuildPage& page = wizard->BuildPage();

    messages_.clear();
    SendDlgCommand(page, IDC_CV_INSTALL_SAVER);
    EXPECT_EQ(messages_, std::vector<std::string>{Text(IDS_CV_SAVER_INSTALLED)});
    EXPECT_EQ(Read(target), "new saver");
    EXPECT_TRUE(SaverValue().empty());

    // No keeps the installed file, and the default box still makes it the saver.
    Write(target, "older saver");
    messages_.clear();
    AnswerQuestions(IDNO);
    CheckDlgButton(&page, IDC_CV_DEFAULT_SAVER, BST_CHECKED);
    SendDlgCommand(page, IDC_CV_INSTALL_SAVER);
    EXPECT_EQ(messages_, std::vector<std::string>{Text(IDS_CV_SAVER_EXISTS)});
    EXPECT_EQ(Read(target), "older saver");
    EXPECT_EQ(SaverValue(), target);

    messages_.clear();
    AnswerQuestions(IDYES);
    SendDlgCommand(page, IDC_CV_INSTALL_SAVER);
    EXPECT_EQ(messages_, (std::vector<std::string>{Text(IDS_CV_SAVER_EXISTS), Text(IDS_CV_SAVER_INSTALLED)}));
    EXPECT_EQ(Read(target), "new saver");

    // A copy that fails is reported and leaves the installed file whole.
    std::filesystem::remove(output_);
    messages_.clear();
    SendDlgCommand(page, IDC_CV_INSTALL_SAVER);
    EXPECT_EQ(messages_, (std::vector<std::string>{Text(IDS_CV_SAVER_EXISTS), Text(IDS_CV_SAVER_NOT_INSTALLED)}));
    EXPECT_EQ(Read(target), "new saver");
}

TEST_F(BuildPage, NextFromTheOutputPageBuildsWithThePagesStoredAndEndsWithFinish)
{
    Select({Picture("a.png"), Picture("b.png")});
    auto wizard = Open();
    std::vector<std::string> builtTo;
    int sizeSeen = -1;
    wizard->BuildPage().build = [&](ICorvantineBuildHost& host) {
        host.StorePages(kCorvantineProgram);
        sizeSeen = wizard->GetOptions().GetShowSettings().outputSize;
        builtTo.push_back(wizard->GetOutputPath());
        host.SetProgressRange(0, 2);
        host.SetProgressPos(1);
        host.Pump();
        return 1;
    };
    wizard->BuildPage().discWritingAvailable = [] { return false; };
    for (int step = 0; step < 4; ++step)
        Next(*wizard);
    CCorvantineOutputPage& output = wizard->OutputPage();
    ASSERT_EQ(wizard->ActiveIndex(), wizard->PageIndex(&output));
    EXPECT_TRUE(wizard->Button(ID_WIZNEXT)->isEnabled());
    CheckDlgButton(&output, IDC_CV_SAVE_PROJECT, BST_UNCHECKED);
    qobject_cast<QComboBox*>(output.Item(IDC_CV_OUTPUT_SIZE))->setCurrentIndex(2);
    SetDlgItemText(&output, IDC_CV_OUTPUT_PATH, dir_.file("road").c_str());
    Next(*wizard);

    CCorvantineBuildPage& page = wizard->BuildPage();
    ASSERT_EQ(wizard->ActiveIndex(), wizard->PageIndex(&page));
    ASSERT_TRUE(
        uitest::RunUntil([&] { return GetDlgItemText(&page, IDC_CV_BUILD_STATUS) == Text(IDS_CV_BUILD_SUCCEEDED); }));
    uitest::RunPending();
    EXPECT_EQ(builtTo, std::vector<std::string>{dir_.file("road.exe")});
    EXPECT_EQ(sizeSeen, 2);
    EXPECT_TRUE(wizard->Button(ID_WIZFINISH)->isEnabled());
    EXPECT_TRUE(wizard->Button(ID_WIZBACK)->isEnabled());
    EXPECT_FALSE(page.Item(IDC_CV_START_SHOW)->isHidden());
    EXPECT_TRUE(page.Item(IDC_CV_BURN_DISC)->isHidden());
}

} // namespace
} // namespace wizardtest
