#include "photoeditor/PhotoEditorApp.h"
#include "photoeditor/frame/EditorFrame.h"

#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "photoeditor/Settings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OpenerStub.h"
#include "testsupport/Wait.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class PhotoEditorAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
        DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, kPhotoEditorSettingsPath);
    }

    std::vector<std::string> boxes;
};

TEST_F(PhotoEditorAppTest, MessageBoxesCarryTheProductName)
{
    PhotoEditorMessageBox("%APPTITLE% and %APPTITLE%", MB_OK);
    PhotoEditorMessageBox("plain", MB_OK);
    EXPECT_EQ(boxes, (std::vector<std::string>{"QOR Photo Editor and QOR Photo Editor", "plain"}));
}

TEST_F(PhotoEditorAppTest, AssociationSwitchAtStartEndsTheProgram)
{
    struct Case {
        const char* line;
        std::vector<int> modes;
    } cases[] = {
        {"/setassoc:auto:all", {4}},
        {"/SETASSOC", {}}, // not the switch: an ordinary word that names no file
    };
    for (const Case& c : cases) {
        CQORPhotoEditorApp app;
        std::vector<int> modes;
        app.SetAssociationRoutine([&](int mode) { modes.push_back(mode); });
        boxes.clear();
        EXPECT_FALSE(app.InitInstance(c.line, "/")) << c.line;
        EXPECT_EQ(modes, c.modes) << c.line;
        EXPECT_TRUE(app.Windows().Windows().empty());
        app.ExitInstance();
    }
    EXPECT_FALSE(boxes.empty()); // the capitals' line was warned about
}

TEST_F(PhotoEditorAppTest, MachineRequestRunsOncePerUser)
{
    {
        RegKey machine;
        machine.Open(HKEY_LOCAL_MACHINE, kPhotoEditorSettingsPath);
        machine.WriteString("SetAssoc", "/setassoc:unused");
    }
    CQORPhotoEditorApp app;
    std::vector<int> modes;
    app.SetAssociationRoutine([&](int mode) { modes.push_back(mode); });
    EXPECT_TRUE(app.ApplyMachineAssociationRequest());
    EXPECT_FALSE(app.ApplyMachineAssociationRequest());
    {
        RegKey machine;
        machine.Open(HKEY_LOCAL_MACHINE, kPhotoEditorSettingsPath);
        machine.WriteString("SetAssoc", "/setassoc:all");
    }
    EXPECT_TRUE(app.ApplyMachineAssociationRequest());
    EXPECT_EQ(modes, (std::vector<int>{3, 5}));
}

TEST_F(PhotoEditorAppTest, ExitCleansOnlyPlainFilesOfTheWorkFolder)
{
    const fs::path folder = CQORPhotoEditorApp::WorkFolder();
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    const fs::path outside = folder.parent_path() / "pe-outside.txt";
    std::ofstream(folder / "page.tmp") << "x";
    std::ofstream(folder / ".keep") << "x";
    std::ofstream(folder / "locked") << "x";
    fs::permissions(folder / "locked", fs::perms::owner_read, fs::perm_options::replace);
    std::ofstream(outside) << "x";
    fs::create_symlink(outside, folder / "link");
    fs::create_directory(folder / "sub");

    // A start that did not become the instance leaves the serving process's files alone.
    CQORPhotoEditorApp later;
    later.ExitInstance();
    EXPECT_TRUE(fs::exists(folder / "page.tmp"));

    CQORPhotoEditorApp app;
    app.CleanWorkFolder();
    EXPECT_FALSE(fs::exists(folder / "page.tmp"));
    for (const char* kept : {".keep", "locked", "link", "sub"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(folder / kept))) << kept;
    EXPECT_TRUE(fs::exists(outside));
    fs::permissions(folder / "locked", fs::perms::owner_all, fs::perm_options::replace);
    fs::remove_all(folder);
    fs::remove(outside);
}

TEST_F(PhotoEditorAppTest, EmptyLineOpensOneWindowWithTheTipWhenItIsOn)
{
    Application& framework = uitest::TestApplication();
    struct Case {
        int startUpOff;
        int tips;
    } cases[] = {{1, 0}, {0, 1}};
    for (const Case& c : cases) {
        {
            RegKey tip;
            tip.Open(HKEY_CURRENT_USER, (std::string(kPhotoEditorSettingsPath) + "\\Tip").c_str());
            tip.WriteDword("StartUp", static_cast<DWORD>(c.startUpOff));
        }
        int tips = 0;
        // The tip is modal: the test closes it from inside its loop.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++tips;
                modal->close();
            }
        });
        CQORPhotoEditorApp app;
        ASSERT_TRUE(app.InitInstance("", "/"));
        EXPECT_EQ(framework.ProfileSectionPath("Tip"), std::string(kPhotoEditorSettingsPath) + "\\Tip");
        uitest::RunPending();
        EXPECT_EQ(tips, c.tips) << c.startUpOff;
        EXPECT_EQ(app.Windows().Windows().size(), 1u);
        app.ExitInstance();
    }
}

// F1 in the window opens the contents of the photo editor's own help pages, not the main
// program's.
TEST_F(PhotoEditorAppTest, FOneOpensThePhotoEditorsOwnHelpContents)
{
    testsupport::OpenerStub opener;
    RegKey tip;
    tip.Open(HKEY_CURRENT_USER, (std::string(kPhotoEditorSettingsPath) + "\\Tip").c_str());
    tip.WriteDword("StartUp", 1);
    CQORPhotoEditorApp app;
    ASSERT_TRUE(app.InitInstance("", "/"));
    ASSERT_EQ(app.Windows().Windows().size(), 1u);
    QAction* help = nullptr;
    for (QAction* action : app.Windows().Windows().front()->actions())
        if (action->shortcut() == QKeySequence(Qt::Key_F1))
            help = action;
    ASSERT_NE(help, nullptr) << "F1 is the window's own key";
    help->trigger();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !opener.Opened().empty(); }));
    const std::string page = QUrl(QString::fromStdString(opener.Opened().front())).toLocalFile().toStdString();
    EXPECT_EQ(fs::path(page).lexically_normal(),
              fs::path(HelpFolderOf("QORPhotoEditor3.chm") + "/index.html").lexically_normal());
    EXPECT_TRUE(fs::is_regular_file(page)) << page;
    app.ExitInstance();
}

TEST_F(PhotoEditorAppTest, CommandLineArgumentsJoin)
{
    char program[] = "QORPhotoEditor3";
    char spaced[] = "/p/a b.jpg";
    char plain[] = "/p/c.jpg";
    char* argv[] = {program, spaced, plain, nullptr};
    EXPECT_EQ(JoinArguments(3, argv), "\"/p/a b.jpg\" /p/c.jpg");
}

} // namespace
