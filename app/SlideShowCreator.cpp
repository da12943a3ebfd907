// The browser's create-slide-show command: the album creator, run modally over the browser.
#include "app/LumvexApp.h"

#include "browser/Browser.h"
#include "creators/album/wizard/CorvantineWizard.h"

void CLumvexApp::RunSlideShowCreator(CBrowser* browser, bool fromBasket)
{
    if (!browser)
        return;
    CCorvantineWizard wizard(browser, browser);
    if (fromBasket)
        wizard.UseImageBasket();
    wizard.DoModal();
}
