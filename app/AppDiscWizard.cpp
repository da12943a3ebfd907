// The Create Disc wizard the browsers open: for the Create Disc command (the values tell which
// pane had the focus) or for a finished album (the request's one entry).

#include "app/LumvexApp.h"

#include "browser/Browser.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserTools.h"
#include "datamanager/DBFSAccess.h"
#include "discs/content/DiscExtras.h"
#include "discs/wizard/BurnWizardSheet.h"

namespace {

constexpr char kWizardCaption[] = "Create Disc Wizard";

BurnWizardLinks LinksOf(CBrowser* browser, PlugInManager* plugIns, const DirEntryRefCountPtr& album = {})
{
    BurnWizardLinks links;
    links.browser = browser;
    links.context = browser->GetDataContext();
    links.options = browser->GetOptions();
    const HWND frame = browser->GetFrameWndFromIBrowser();
    links.runCommand = [frame](UINT command) { PostMessage(frame, WM_COMMAND, command, 0); };
    auto* catalogue = links.context ? dynamic_cast<DataManager::CDBFSAccess*>(links.context->GetDBFSAccess()) : nullptr;
    links.steps = std::make_unique<DiscExtras>(plugIns, MakeDiscCatalogueAccess(catalogue), album);
    links.addAmbryxDisc = [browser](const std::string& mountPoint) { return browser->AddAmbryxDisc(mountPoint); };
    return links;
}

} // namespace

int CLumvexApp::RunDiscWizard(QWidget* owner, const ExternalDialogRequest& request)
{
    auto* browser = dynamic_cast<CBrowser*>(owner);
    if (!browser)
        return kToolCancel;
    std::unique_ptr<CBurnWizardSheet> sheet;
    if (request.entries.GetCount() > 0) {
        sheet = std::make_unique<CBurnWizardSheet>(kWizardCaption, owner, LinksOf(browser, GetPlugInManager(), request.entries[0]),
                                                   request.entries[0], 0);
    } else {
        const bool fileList = !request.values.empty() && request.values[0] != 0;
        const bool basket = request.values.size() > 1 && request.values[1] != 0;
        sheet = std::make_unique<CBurnWizardSheet>(kWizardCaption, owner, LinksOf(browser, GetPlugInManager()), fileList,
                                                   basket, 0);
    }
    return sheet->DoModal() == IDOK ? kToolOk : kToolCancel;
}
