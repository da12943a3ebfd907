// The browsers' Create Disc command and the album creator's request reach the application's
// Create Disc wizard over the browser.

#include "AppTestSupport.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserTools.h"
#include "discs/wizard/BurnWizardSheet.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

using apptest::AppFixture;

TEST_F(AppFixture, TheCreateDiscRequestsOpenTheWizardOverTheBrowser)
{
    testsupport::TempDir folder{"lumvex-app-disc"};
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    std::vector<std::pair<int, int>> opened; // album disc, file list focused
    // The wizard is modal: it is answered from its own loop as soon as it shows.
    std::function<void()> cancelWizard = [&] {
        auto* sheet = dynamic_cast<CBurnWizardSheet*>(QApplication::activeModalWidget());
        if (!sheet) {
            QTimer::singleShot(1, cancelWizard);
            return;
        }
        opened.emplace_back(sheet->IsAlbumDisc(), sheet->WasFileListFocused());
        sheet->PressButton(PSBTN_CANCEL);
    };
    const std::shared_ptr<IBrowserTools> tools = MakeDesktopBrowserTools();
    ExternalDialogRequest command;
    command.kind = ExternalDialog::DiscWizard;
    command.values = {1, 0};
    QTimer::singleShot(0, cancelWizard);
    EXPECT_EQ(tools->RunExternalDialog(browser, command), kToolCancel);

    ExternalDialogRequest album;
    album.kind = ExternalDialog::DiscWizard;
    album.entries.Add(browser->GetDataContext()->GetEntry(folder.file("album.pvm")));
    QTimer::singleShot(0, cancelWizard);
    EXPECT_EQ(tools->RunExternalDialog(browser, album), kToolCancel);
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
}
