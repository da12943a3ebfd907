// The user's own templates beside an installation's that the user cannot write (root's, in
// every installation), on a real X server. The folder tree lists both. A new page saved with
// Ctrl+S opens the save dialog in the user's own folder and is saved there; File > Import puts a
// package's template there too, and an import that writes nothing (a folder stands where its
// template would go) says so. (Save and Import once aimed only at the installed folder and
// failed there.) Each case runs in a process of its own, so that the page libraries load afresh.

#include "ComposerFixture.h"

#include "printlayout/composer/ExportDialog.h"
#include "printlayout/composer/NewPageDialog.h"
#include "printlayout/composer/SavePageDialog.h"
#include "printlayout/composer/TemplateFolders.h"
#include "printlayout/engine/OwnFolders.h"
#include "printlayout/engine/Persist.h"
#include "printlayout/engine/TemplatePackage.h"
#include "printlayout/engine/controls/DirTreeCtrl.h"
#include "printlayout/papersheet/PaperTypes.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/OnScreenSteps.h"

#include <QFileDialog>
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

namespace own_templates_on_screen_test {

namespace {

namespace fs = std::filesystem;
using composertest::ComposerCase;

// The save dialog's name box.
constexpr int kNameEdit = 1095;

void RunCase(const char* name)
{
    testsupport::RunOnScreenCase({.filter = std::string("OwnTemplatesOnScreenRun.DISABLED_") + name,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None,
                                  .ignoreLeaks = true});
}

TEST(OwnTemplatesOnScreen, ANewTemplateIsSavedInTheUsersOwnFolder)
{
    RunCase("Save");
}

TEST(OwnTemplatesOnScreen, AnImportGoesToTheUsersOwnFolderAndOneThatWritesNothingSaysSo)
{
    RunCase("Import");
}

template <class Dialog> Dialog* Shown()
{
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    return dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed() ? dialog : nullptr;
}

// Run by the cases above on their X server.
class OwnTemplatesOnScreenRun : public ComposerCase {
protected:
    void SetUp() override
    {
        ComposerCase::SetUp();
        ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by OwnTemplatesOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        SetSaveDialogHook({});
        CPersist(papersheet::kTessalineKey, CPersist::MACHINE).SetString("PageDir", folder.path() + "/");
        CPaperSheetPage catalogue;
        catalogue.AddPaperType(2, 210.0, 297.0, "A4");
        ASSERT_EQ(SavePaperTypes(catalogue), 1);
        installed = UnwritableFolder();
        own = engine::OwnTemplateFolder();
    }
    void TearDown() override
    {
        chmod(folder.file("Templates").c_str(), 0755);
        ComposerCase::TearDown();
        CPersist(papersheet::kTessalineKey, CPersist::MACHINE).SetString("PageDir", "");
    }

    // A templates folder as an installation has it, with one template, which the user cannot
    // write: one of root's where the run is an ordinary user's, else a folder of the kernel's
    // that no one may create files in.
    std::string UnwritableFolder()
    {
        const std::string shipped = folder.file("Templates");
        fs::create_directories(shipped);
        WriteTemplate(shipped + "/card.xml");
        chmod(shipped.c_str(), 0555);
        for (const std::string& candidate : {shipped, std::string("/sys/power")})
            if (!CanAddFilesTo(candidate))
                return candidate;
        return {};
    }
    // The composer started over the installed folder, its tree listing both folders.
    void StartOverTheInstalledFolder()
    {
        ASSERT_TRUE(WriteRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "TemplateDir", installed));
        ASSERT_TRUE(Start(""));
        Frame()->showMaximized();
        CDirTreeCtrl* tree = Frame()->FolderTree();
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        EXPECT_EQ(tree->topLevelItem(0)->data(0, Qt::UserRole).toString().toStdString(), installed);
        EXPECT_EQ(tree->topLevelItem(1)->data(0, Qt::UserRole).toString().toStdString(), own);
        EXPECT_EQ(tree->topLevelItem(1)->text(0).toStdString(), ComposerString(IDS_TC_OWN_TEMPLATES));
    }
    bool FrameShown() const { return Frame() && Frame()->windowHandle() && Frame()->windowHandle()->isExposed(); }

    std::string installed;
    std::string own;
};

TEST_F(OwnTemplatesOnScreenRun, DISABLED_Save)
{
    if (installed.empty())
        GTEST_SKIP() << "no folder this user cannot write";
    StartOverTheInstalledFolder();
    ASSERT_FALSE(HasFatalFailure());
    onscreen::Steps steps(20000);
    steps
        .Then(
            "the frame", [this] { return FrameShown(); },
            [this] { return onscreen::PressKeys(Frame(), "ctrl+n"); })
        .Then(
            "the new-page dialog", [] { return Shown<NewPageDialog>() != nullptr; },
            [] { return onscreen::Keys("Return"); })
        .Then(
            "the new page", [this] { return !QApplication::activeModalWidget() && ActivePage(); },
            [this] { return onscreen::PressKeys(Frame(), "ctrl+s"); })
        .Then(
            "the save dialog in the user's own folder",
            [this] { return Shown<CSavePageDlg>() && Shown<CSavePageDlg>()->Tree()->GetCurrentPath() == own; },
            [] { return onscreen::ClickOn(GetDlgItem(Shown<CSavePageDlg>(), kNameEdit)) && onscreen::Type("birthday"); })
        .Then(
            "the name typed", [] { return GetDlgItemText(Shown<CSavePageDlg>(), kNameEdit) == "birthday"; },
            [] { return onscreen::ClickOn(GetDlgItem(Shown<CSavePageDlg>(), IDOK)); })
        .Then("the dialog closed", [] { return !QApplication::activeModalWidget(); });
    ASSERT_TRUE(steps.Run()) << ::testing::PrintToString(messages);
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    EXPECT_TRUE(fs::is_regular_file(own + "/birthday.xml"));
    EXPECT_FALSE(Frame()->ActiveChild()->Document().IsModified());
}

TEST_F(OwnTemplatesOnScreenRun, DISABLED_Import)
{
    if (installed.empty())
        GTEST_SKIP() << "no folder this user cannot write";
    // Two packages of one template each; a folder stands where the second one's would go.
    struct Package {
        std::string name;
        std::string path;
    };
    std::vector<Package> packages{{"beach.xml", folder.file("beach.tpf")}, {"snow.xml", folder.file("snow.tpf")}};
    for (const Package& package : packages) {
        const std::string source = folder.file("from-" + package.name);
        fs::create_directories(source);
        ASSERT_TRUE(WriteTemplate(source + "/" + package.name));
        bool nothing = false;
        ASSERT_EQ(CTemplateImportExport::Export(source, package.path, false, &nothing), 1);
    }
    ASSERT_TRUE(engine::MakeOwnFolder(own + "/snow.xml"));
    StartOverTheInstalledFolder();
    ASSERT_FALSE(HasFatalFailure());

    onscreen::Steps steps(30000);
    steps.Then("the frame", [this] { return FrameShown(); });
    for (const Package& package : packages) {
        steps.PickMenu(Frame()->menuBar(), {QStringLiteral("檔案"), QStringLiteral("匯入")})
            .Then(
                "the package chooser for " + package.name, [] { return Shown<QFileDialog>() != nullptr; },
                [package] {
                    return onscreen::FocusWindow(Shown<QFileDialog>()) && onscreen::Type(package.path) &&
                           onscreen::Keys("Return");
                })
            .Then("the chooser closed for " + package.name, [] { return !QApplication::activeModalWidget(); });
    }
    ASSERT_TRUE(steps.Run()) << ::testing::PrintToString(messages);
    EXPECT_TRUE(fs::is_regular_file(own + "/beach.xml"));
    EXPECT_FALSE(fs::exists(installed + "/beach.xml"));
    std::string nothing = ComposerString(IDS_TC_IMPORT_NOTHING);
    nothing.replace(nothing.find("%s"), 2, own);
    EXPECT_EQ(messages, std::vector<std::string>{nothing}) << "only the import that wrote nothing says so";
}

} // namespace

} // namespace own_templates_on_screen_test
