// The browsers' photo-sharing requests reach the sharing commands and the server control of the
// started program.

#include "AppTestSupport.h"

#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserTools.h"
#include "browser/trees/CategoryDialogs.h"
#include "browser/trees/FolderTreeChooserDlg.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "platform/service/testing/FakeServices.h"
#include "sharing/ServerCommands.h"
#include "sharing/ShareCommands.h"
#include "sharing/ShareNames.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QTimer>

using apptest::AppFixture;

namespace {

using AppSharing = AppFixture;

TEST_F(AppSharing, TheServerItemAsksTheRunState)
{
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    service::FakeServices services;
    service::FakeServices::Service& server = services.Add(kShareServiceName);
    const std::shared_ptr<IBrowserTools> tools = MakeDesktopBrowserTools();
    ExternalDialogRequest state;
    state.kind = ExternalDialog::SharingServer;
    state.values = {-1};
    server.state = service::SERVICE_RUNNING;
    EXPECT_EQ(tools->RunExternalDialog(browser, state), 1);
    server.state = service::SERVICE_STOPPED;
    EXPECT_EQ(tools->RunExternalDialog(browser, state), 2);
}

TEST_F(AppSharing, TheShareCommandOnAFolderRunsTheShareWizard)
{
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    service::FakeServices services;
    services.Add(kShareServiceName);
    testsupport::TempDir folder{"lumvex-share-folder"};
    std::vector<std::string> locations;
    SetShareWizardRunner([&](ShareWizardRequest& request) {
        locations.push_back(request.location);
        EXPECT_EQ(request.kind, kShareFolderKind);
        return IDCANCEL;
    });
    ExternalDialogRequest share;
    share.kind = ExternalDialog::ShareFolder;
    share.values = {ID_SHARE, 0};
    share.entries.Add(browser->GetDataContext()->GetEntry(folder.path()));
    EXPECT_EQ(MakeDesktopBrowserTools()->RunExternalDialog(browser, share), kToolOk);
    SetShareWizardRunner(nullptr);
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_EQ(locations[0].rfind(folder.path(), 0), 0u) << locations[0];
}

TEST_F(AppSharing, TheShareListPicksFromTheBrowsersFolderAndCategoryTrees)
{
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    const ShareItemChoosers& choosers = ShareListChoosers();
    ASSERT_TRUE(choosers.chooseFolder);
    ASSERT_TRUE(choosers.chooseCategory);
    int folderChoosers = 0, categoryChoosers = 0;
    // Each chooser is cancelled as soon as it is up.
    const auto cancelWhenShown = [&] {
        QTimer::singleShot(0, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            folderChoosers += dynamic_cast<CFolderTreeChooserDlg*>(shown) != nullptr;
            categoryChoosers += dynamic_cast<CCategoryTreeChooserDlg*>(shown) != nullptr;
            if (auto* dialog = qobject_cast<QDialog*>(shown))
                dialog->reject();
        });
    };
    cancelWhenShown();
    EXPECT_FALSE(choosers.chooseFolder(browser));
    cancelWhenShown();
    EXPECT_EQ(choosers.chooseCategory(browser), nullptr);
    EXPECT_EQ(folderChoosers, 1);
    EXPECT_EQ(categoryChoosers, 1);
}

} // namespace
