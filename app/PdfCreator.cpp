// The browser's create-PDF command: the PDF wizard, run modally over the browser's frame.
#include "app/LumvexApp.h"

#include "browser/Browser.h"
#include "browser/BrowserTools.h"
#include "creators/pdf/wizard/PDFWizard.h"

int CLumvexApp::RunPdfWizard(QWidget* owner)
{
    auto* browser = dynamic_cast<CBrowser*>(owner);
    if (!browser)
        return kToolCancel;
    PDFWizard wizard(browser, browser);
    return wizard.DoModal() == IDOK ? kToolOk : kToolCancel;
}
