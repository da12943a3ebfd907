// The viewer's plug-in commands: the e-mail command runs the mail command plug-in on the
// current picture, and the plug-in help menu lists the plug-ins of each family.

#include "AppTestSupport.h"
#include "app/CommandLine.h"
#include "app/Frames.h"
#include "browser/BrowserMenuBar.h"
#include "core/RegKey.h"
#include "plugins/extensions/ExtensionServices.h"
#include "plugins/host/PlugIn.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/PlugInSettings.h"
#include "testsupport/TempDir.h"
#include "viewer/VImageView.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace viewer_plug_in_commands_test {

using apptest::AppFixture;
using apptest::WriteBmp;

namespace {

constexpr char kPlugInsKey[] = "Software\\Qor Systems\\PlugIns";

class ViewerPlugInCommands : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The mail command plug-in joins the program's plug-ins from the shared folder.
        std::filesystem::copy_file(LUMVEX_POSTBOX_MODULE, shared_.file("CX_Postbox.zpm"));
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kPlugInsKey);
        key.WriteString("PIFolder", shared_.path().c_str());
        report_ = files_.file("report.txt");
        setenv("LUMVEX_TEST_REPORT", report_.c_str(), 1);
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        unsetenv("LUMVEX_TEST_REPORT");
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kPlugInsKey);
        key.DeleteValue("PIFolder");
    }

    std::vector<std::string> Report()
    {
        std::vector<std::string> lines;
        std::ifstream in(report_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    testsupport::TempDir shared_;
    testsupport::TempDir files_;
    std::string report_;
};

TEST_F(ViewerPlugInCommands, EmailSendsTheCurrentPictureToTheMailPlugIn)
{
    const std::string picture = files_.file("mail.bmp");
    WriteBmp(picture, 20, 10);
    Viewer* viewer = OpenViewerOn({picture}, true);
    ASSERT_TRUE(viewer->OnCommand(2071));
    std::vector<std::string> report = Report();
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], "invoke 2047 command 0 files 1 owner set");
    EXPECT_EQ(report[1].substr(report[1].size() - picture.size()), picture);
    ASSERT_NE(viewer->GetCommandExtensions(), nullptr);
    EXPECT_NE(viewer->GetCommandExtensions()->FindById(2071), nullptr);
    EXPECT_TRUE(messageBoxes.empty());
}

TEST_F(ViewerPlugInCommands, TheMenuBarIsTheProgramsInTheViewersModeAndKeepsThePresentMailItem)
{
    const std::string picture = files_.file("bar.bmp");
    WriteBmp(picture, 20, 10);
    Viewer* viewer = OpenViewerOn({picture}, true);
    auto* bar = dynamic_cast<CLumvexMenuBar*>(viewer->menuBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMode(), CLumvexMenuBar::kViewerMode);
    EXPECT_EQ(bar->GetPositions(), (std::array<int, 4>{5, 3, 0, 4}));
    ASSERT_FALSE(bar->actions().isEmpty()) << "the viewer's menu loaded into the bar";
    QMenu* file = bar->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    const auto holds = [](QMenu* menu, UINT id) {
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && !action->menu() && action->data().toUInt() == id)
                return true;
        return false;
    };
    ASSERT_TRUE(holds(file, 2071));
    Q_EMIT file->aboutToShow();
    EXPECT_TRUE(holds(file, 2071)) << "the mail plug-in has the command";
    EXPECT_TRUE(messageBoxes.empty());
}

TEST_F(ViewerPlugInCommands, TheHelpMenuListsEachFamilyWithPlugIns)
{
    const std::string picture = files_.file("help.bmp");
    WriteBmp(picture, 20, 10);
    Viewer* viewer = OpenViewerOn({picture}, true);
    app->LoadPlugIns(CLumvexApp::kAllButDecoders);
    QMenu menu;
    EXPECT_EQ(viewer->AddPlugInHelpMenus(&menu), 1);
    std::vector<std::string> titles;
    QAction* commandHelp = nullptr;
    for (QAction* action : menu.actions()) {
        titles.push_back(action->text().toStdString());
        // The shipped command plug-ins are listed too: the test's own is found by its name.
        if (action->menu() && action->text() == QString::fromUtf8("新增指令"))
            for (QAction* item : action->menu()->actions())
                if (item->text() == "Test commands CX_Postbox")
                    commandHelp = item;
    }
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.front(), "圖像解碼器");
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "新增窗格"), 0) << "no pane plug-ins, no sub-menu";
    ASSERT_NE(commandHelp, nullptr);
    const UINT helpId = commandHelp->data().toUInt();
    EXPECT_GE(helpId, 2761u);
    ASSERT_TRUE(viewer->OnCommand(helpId));
    EXPECT_EQ(Report(), (std::vector<std::string>{"help"}));
    EXPECT_TRUE(messageBoxes.empty());
    // A second opening builds the menu afresh.
    viewer->AddPlugInHelpMenus(&menu);
    EXPECT_EQ(static_cast<std::size_t>(menu.actions().size()), titles.size());
}

// Loading stays unattended, but a plug-in's fault met outside unattended work asks the
// program's fault dialog (No leaves the plug-in enabled); the plug-in services' keywords
// reach the catalogue.
TEST_F(ViewerPlugInCommands, LoadingWiresTheFaultDialogAndTheKeywordKeeper)
{
    Start();
    app->LoadPlugIns(CLumvexApp::kAllButDecoders);
    PlugInManager* manager = app->GetPlugInManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsUnattended());
    EXPECT_TRUE(extensions::HasKeywordStore()) << "the keyword services reach the catalogue";
    Table<PlugIn> commands;
    manager->GetFamilySnapshot(PlugInManager::kCommand, commands);
    PlugIn* postbox = nullptr;
    for (std::int32_t i = 0; i < commands.GetCount(); ++i)
        if (commands[i]->GetFileName() == "CX_Postbox.zpm")
            postbox = commands[i];
    ASSERT_NE(postbox, nullptr);
    bool asked = false;
    QTimer::singleShot(0, [&] {
        uitest::RunUntil([] { return QApplication::activeModalWidget() != nullptr; });
        if (auto* dialog = dynamic_cast<PlugInFaultDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            dialog->reject();
        }
    });
    EXPECT_TRUE(manager->ShowFaultDialog(*postbox));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(postbox->IsEnabled());
}

} // namespace

} // namespace viewer_plug_in_commands_test
