// The browsers' set-screen-saver command opens the screen saver's picture dialog over the browser;
// its Add button opens the select-items dialog.

#include "AppTestSupport.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserTools.h"
#include "browser/SelectItemsDialog.h"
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
    int chooserOpened = 0;
    std::function<void()> cancelChooser = [&] {
        auto* chooser = dynamic_cast<CSelectItemsDialog*>(QApplication::activeModalWidget());
        if (!chooser) {
            QTimer::singleShot(1, cancelChooser);
            return;
        }
        ++chooserOpened;
        EXPECT_EQ(dynamic_cast<CCXSelectItemsDialog*>(chooser), nullptr) << "the plain dialog";
        chooser->OnCancel();
    };
    std::function<void()> cancelDialog = [&] {
        auto* dialog = dynamic_cast<CQuivoDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(1, cancelDialog);
            return;
        }
        ++opened;
        EXPECT_EQ(dialog->parentWidget(), browser);
        EXPECT_NE(dialog->List(), nullptr);
        QTimer::singleShot(0, cancelChooser);
        dialog->OnCommand(CQuivoDlg::kAdd);
        EXPECT_EQ(chooserOpened, 1);
        dialog->OnCancel();
    };
    const std::shared_ptr<IBrowserTools> tools = MakeDesktopBrowserTools();
    ExternalDialogRequest command;
    command.kind = ExternalDialog::ScreenSaverPictures;
    QTimer::singleShot(0, cancelDialog);
    EXPECT_EQ(tools->RunExternalDialog(browser, command), kToolCancel);
    EXPECT_EQ(opened, 1);
}
