// The browsers' phone import command opens the phone wizard over the browser.

#include "AppTestSupport.h"
#include "acquire/wizard/MobilePhoneWizard.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserTools.h"

#include <QApplication>
#include <QTimer>

#include <functional>

using apptest::AppFixture;

TEST_F(AppFixture, ThePhoneImportCommandOpensTheWizardOverTheBrowser)
{
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    int opened = 0;
    std::function<void()> cancelWizard = [&] {
        auto* sheet = dynamic_cast<CMobilePhoneWizardSheet*>(QApplication::activeModalWidget());
        if (!sheet) {
            QTimer::singleShot(1, cancelWizard);
            return;
        }
        ++opened;
        EXPECT_EQ(sheet->windowTitle().toStdString(), "行動電話匯入精靈");
        sheet->PressButton(PSBTN_CANCEL);
    };
    const std::shared_ptr<IBrowserTools> tools = MakeDesktopBrowserTools();
    ExternalDialogRequest command;
    command.kind = ExternalDialog::PhoneImport;
    QTimer::singleShot(0, cancelWizard);
    EXPECT_EQ(tools->RunExternalDialog(browser, command), kToolCancel);
    EXPECT_EQ(opened, 1);
}
