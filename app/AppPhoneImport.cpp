// The browsers' command to import from a phone's folder: one wizard run over a state whose
// settings and store live below the program's key.

#include "app/LumvexApp.h"

#include "acquire/wizard/MobilePhoneState.h"
#include "browser/Browser.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserTools.h"

int CLumvexApp::RunPhoneImport(QWidget* owner)
{
    auto* browser = dynamic_cast<CBrowser*>(owner);
    if (!browser)
        return kToolCancel;
    MobilePhoneWizardState state(browser, GetRootKey() + "\\MobilePhoneSync");
    return state.Run(owner) == ID_WIZFINISH ? kToolOk : kToolCancel;
}
