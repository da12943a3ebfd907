// The browser's create-PDF command opens the PDF wizard over the browser's frame.

#include "AppTestSupport.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserTools.h"
#include "creators/pdf/wizard/PDFWizard.h"

#include <QApplication>
#include <QTimer>

#include <functional>

using apptest::AppFixture;

TEST_F(AppFixture, TheCreatePdfCommandOpensThePdfWizardOverTheBrowser)
{
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    int opened = 0;
    std::function<void()> cancelWizard = [&] {
        auto* wizard = dynamic_cast<PDFWizard*>(QApplication::activeModalWidget());
        if (!wizard) {
            QTimer::singleShot(1, cancelWizard);
            return;
        }
        ++opened;
        EXPECT_EQ(wizard->parentWidget(), browser);
        EXPECT_EQ(wizard->Browser(), browser);
        wizard->OnCancel();
    };
    const std::shared_ptr<IBrowserTools> tools = MakeDesktopBrowserTools();
    ExternalDialogRequest command;
    command.kind = ExternalDialog::PdfWizard;
    QTimer::singleShot(0, cancelWizard);
    EXPECT_EQ(tools->RunExternalDialog(browser, command), kToolCancel);
    EXPECT_EQ(opened, 1);
}
