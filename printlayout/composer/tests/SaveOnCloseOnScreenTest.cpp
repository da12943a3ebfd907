// A new template with a picture placed on it, closed as a user closes the program, on a real X
// server: Ctrl+N, Enter on the new-page dialog, the picture tool clicked in the palette and then
// on the page; then Esc or File > Exit. The program asks whether to save the template first
// (it once ended at once and the page was lost): Cancel keeps it open, No ends without a file,
// Yes saves it, and a save into a folder the user cannot write says so and keeps the page open.
// Each case runs in a process of its own, so that the page libraries load afresh.

#include "ComposerFixture.h"

#include "testsupport/OnScreenSteps.h"
#include "printlayout/composer/NewPageDialog.h"
#include "printlayout/composer/ToolPalette.h"
#include "printlayout/engine/Persist.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/papersheet/PaperTypes.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QWindow>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace save_on_close_on_screen_test {

namespace {

namespace fs = std::filesystem;
using onscreen::ClickOn;
using composertest::ComposerCase;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void RunCase(const char* name)
{
    testsupport::RunOnScreenCase({.filter = std::string("SaveOnCloseOnScreenRun.DISABLED_") + name,
                                  .width = kWidth,
                                  .height = kHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None,
                                  .ignoreLeaks = true});
}

TEST(SaveOnCloseOnScreen, CancelKeepsTheTemplateOpenAndNoEndsWithoutAFile)
{
    RunCase("CancelThenNo");
}

TEST(SaveOnCloseOnScreen, YesSavesTheTemplateBeforeTheProgramEnds)
{
    RunCase("Yes");
}

TEST(SaveOnCloseOnScreen, ASaveIntoAFolderTheUserCannotWriteSaysSoAndKeepsThePage)
{
    RunCase("YesIntoAReadOnlyFolder");
}

// Run by the cases above on their X server.
class SaveOnCloseOnScreenRun : public ComposerCase {
protected:
    void SetUp() override
    {
        ComposerCase::SetUp();
        ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by SaveOnCloseOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // The paper types an installation gives the page library.
        CPersist(papersheet::kTessalineKey, CPersist::MACHINE).SetString("PageDir", folder.path() + "/");
        CPaperSheetPage catalogue;
        catalogue.AddPaperType(1, 8.5, 11.0, "Letter");
        catalogue.AddPaperType(2, 210.0, 297.0, "A4");
        ASSERT_EQ(SavePaperTypes(catalogue), 1);
        ASSERT_TRUE(Start(""));
        Frame()->showMaximized();
    }

    // The palette's button of the picture tool.
    static int PictureButton()
    {
        CToolManager* tools = GetGlobalToolManager();
        for (int i = 0; i < tools->GetNumToolTypes(); ++i)
            if (std::string(tools->GetToolTypeName(i)) == "Image")
                return i + 1;
        return -1;
    }

    // The steps that open a new page and place a picture on it.
    void NewPageWithAPicture(onscreen::Steps& steps)
    {
        steps
            .Then(
                "the frame", [this] { return Frame()->windowHandle() && Frame()->windowHandle()->isExposed(); },
                [this] { return onscreen::PressKeys(Frame(), "ctrl+n"); })
            .Then(
                "the new-page dialog",
                [] {
                    auto* dialog = dynamic_cast<NewPageDialog*>(QApplication::activeModalWidget());
                    return dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed();
                },
                [] { return onscreen::Keys("Return"); })
            .Then(
                "the new page",
                [this] {
                    return !QApplication::activeModalWidget() && ActivePage() &&
                           !ActivePage()->GetPageDrawRect().isEmpty();
                },
                [this] { return PictureButton() > 0 && ClickOn(Frame()->Palette()->Button(PictureButton())); })
            .Then(
                "the picture tool chosen", [this] { return Frame()->Palette()->ChosenTool() == PictureButton(); },
                [this] { return ClickOn(ActivePage(), ActivePage()->GetPageDrawRect().topLeft() + QPoint(60, 60)); })
            .Then("the picture placed", [this] {
                return ActivePage()->GetNumTools() == 1 && Frame()->ActiveChild()->Document().IsModified();
            });
    }

    // Esc, the composer's key for Exit.
    void PressEsc(onscreen::Steps& steps)
    {
        steps.Then(
            "Esc", [] { return true; }, [this] { return onscreen::PressKeys(Frame(), "Escape"); });
    }

    // The question, once it has been answered.
    void Asked(onscreen::Steps& steps, std::size_t count)
    {
        steps.Then("the question " + std::to_string(count), [this, count] { return messages.size() >= count; });
    }

    // A templates folder as an installation has it, which the user cannot write: one of root's
    // where the run is an ordinary user's, else a folder no one may create files in.
    std::string UnwritableFolder()
    {
        const std::string shipped = folder.file("賀卡");
        fs::create_directories(shipped);
        chmod(shipped.c_str(), 0555);
        for (const std::string& candidate : {shipped, std::string("/sys")}) {
            const std::string probe = candidate + "/probe.xml";
            const int made = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (made < 0)
                return candidate;
            close(made);
            unlink(probe.c_str());
        }
        return {};
    }
    void TearDown() override
    {
        chmod(folder.file("賀卡").c_str(), 0755);
        ComposerCase::TearDown();
        CPersist(papersheet::kTessalineKey, CPersist::MACHINE).SetString("PageDir", "");
    }

    bool FrameGone() const { return Frame() == nullptr; }
    std::string Question() const
    {
        std::string text = ComposerString(IDS_TC_ASK_TO_SAVE);
        return text.replace(text.find("%s"), 2, Frame() ? Frame()->ActiveChild()->Document().GetTitle() : "");
    }
};

TEST_F(SaveOnCloseOnScreenRun, DISABLED_CancelThenNo)
{
    onscreen::Steps steps(20000);
    NewPageWithAPicture(steps);
    answer = IDCANCEL;
    PressEsc(steps);
    Asked(steps, 1);
    ASSERT_TRUE(steps.Run());
    uitest::RunPending();
    ASSERT_NE(Frame(), nullptr) << "Cancel keeps the program";
    EXPECT_EQ(messages, std::vector<std::string>{Question()});
    ASSERT_NE(ActivePage(), nullptr);
    EXPECT_EQ(ActivePage()->GetNumTools(), 1) << "and the page as it was";

    answer = IDNO;
    onscreen::Steps exit(20000);
    exit.PickMenu(Frame()->menuBar(), {QStringLiteral("檔案"), QStringLiteral("結束")});
    exit.Then("the program ended", [this] { return FrameGone(); });
    ASSERT_TRUE(exit.Run()) << ::testing::PrintToString(messages);
    EXPECT_EQ(messages.size(), 2u) << "asked once more, and only once";
    EXPECT_TRUE(dialogs.empty()) << "No saves nothing";
}

TEST_F(SaveOnCloseOnScreenRun, DISABLED_Yes)
{
    answer = IDYES;
    dialogAnswer = {true, folder.path(), "holiday card"};
    onscreen::Steps steps(20000);
    NewPageWithAPicture(steps);
    PressEsc(steps);
    steps.Then("the program ended", [this] { return FrameGone(); });
    ASSERT_TRUE(steps.Run()) << ::testing::PrintToString(messages);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(dialogs.size(), 1u) << "the page had no name: the save dialog names it";
    const std::string saved = folder.file("holiday card.xml");
    ASSERT_TRUE(fs::exists(saved));
    std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNode(saved.c_str()));
    EXPECT_NE(root, nullptr) << "a template the composer reads back";
}

TEST_F(SaveOnCloseOnScreenRun, DISABLED_YesIntoAReadOnlyFolder)
{
    const std::string shipped = UnwritableFolder();
    if (shipped.empty())
        GTEST_SKIP() << "no folder this user cannot write";
    answer = IDYES;
    dialogAnswer = {true, shipped, "birthday"};
    onscreen::Steps steps(20000);
    NewPageWithAPicture(steps);
    PressEsc(steps);
    Asked(steps, 2);
    ASSERT_TRUE(steps.Run()) << ::testing::PrintToString(messages);
    uitest::RunPending();
    ASSERT_NE(Frame(), nullptr) << "a failed save keeps the program";
    ASSERT_EQ(messages.size(), 2u);
    std::string failed = ComposerString(IDS_TC_SAVE_FAILED);
    failed.replace(failed.find("%s"), 2, "birthday.xml");
    EXPECT_EQ(messages[1], failed);
    ASSERT_NE(ActivePage(), nullptr);
    EXPECT_EQ(ActivePage()->GetNumTools(), 1) << "and the page";
    EXPECT_TRUE(Frame()->ActiveChild()->Document().IsModified());
    EXPECT_FALSE(fs::exists(shipped + "/birthday.xml"));
}

} // namespace

} // namespace save_on_close_on_screen_test
