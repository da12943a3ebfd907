// The browsers' set-screen-saver command: the own screen saver's picture dialog over the
// browser, adding pictures through the program's select-items dialog.

#include "app/LumvexApp.h"

#include "browser/Browser.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserTools.h"
#include "browser/SelectItemsDialog.h"
#include "creators/album/QuivoDlg.h"

#include <cstdlib>

namespace {

// Only pictures are offered.
const CxChooseFilter kPictureFilter = {12, LVX_CX_CHOOSE_PICTURES_ONLY, 0};

bool ChooseScreenSaverPictures(IBrowser* browser, QWidget* owner, std::vector<std::string>* paths)
{
    // The request only filters what the dialog offers.
    CxChooseRequest request{};
    request.applyFilter = 1;
    request.filter = &kPictureFilter;
    CSelectItemsDialog dialog(&request, browser, owner);
    if (dialog.DoModal() != IDOK)
        return false;
    dialog.GetChosenPaths(*paths);
    return true;
}

} // namespace

int CLumvexApp::RunScreenSaverPictures(QWidget* owner)
{
    auto* browser = dynamic_cast<CBrowser*>(owner);
    if (!browser)
        return kToolCancel;
    CQuivoDlg dialog(owner, browser, plugIns_.get());
    dialog.choosePictures = [browser](QWidget* parent, std::vector<std::string>* paths) {
        return ChooseScreenSaverPictures(browser, parent, paths);
    };
    return dialog.DoModal() == IDOK ? kToolOk : kToolCancel;
}
