// The browser's create-slide-show and create-screen-saver commands: the album creator, run
// modally over the browser; the screen saver's starts with that output chosen.
#include "app/LumvexApp.h"

#include "browser/Browser.h"
#include "creators/album/AlbumProject.h"
#include "creators/album/wizard/CorvantinePages.h"
#include "creators/album/wizard/CorvantineWizard.h"

void CLumvexApp::RunSlideShowCreator(CBrowser* browser, bool fromBasket, bool screenSaver)
{
    if (!browser)
        return;
    CCorvantineWizard wizard(browser, browser);
    if (fromBasket)
        wizard.UseImageBasket();
    if (screenSaver)
        wizard.IntroPage().SetOutputKind(kCorvantineScreenSaver);
    wizard.DoModal();
}
