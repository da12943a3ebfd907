// The browsers' set-screen-saver command opens the screen saver's picture dialog over the browser.

#include "AppTestSupport.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserTools.h"
#include "creators/album/QuivoDlg.h"

#include <QApplication>
#include <QTimer>

#include <functional>

using apptest::AppFixture;

TEST_F(AppFixture, TheScreenSaverCommandOpensThePictureDialogOverTheBrowser)
{
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    int opened = 0;
    std::function<void()> cancelDialog = [&] {
        auto* dialog = dynamic_cast<CQuivoDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(1, cancelDialog);
            return;
        }
        ++opened;
        EXPECT_EQ(dialog->parentWidget(), browser);
        EXPECT_NE(dialog->List(), nullptr);
        dialog->OnCancel();
    };
    const std::shared_ptr<IBrowserTools> tools = MakeDesktopBrowserTools();
    ExternalDialogRequest command;
    command.kind = ExternalDialog::ScreenSaverPictures;
    QTimer::singleShot(0, cancelDialog);
    EXPECT_EQ(tools->RunExternalDialog(browser, command), kToolCancel);
    EXPECT_EQ(opened, 1);
}
