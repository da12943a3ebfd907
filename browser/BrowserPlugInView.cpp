// The browser's own plug-in view: a file that is no picture goes to the viewer only when a
// decoder shows it in a view of its own, and the browser learns that by showing the file in a
// hidden view of its own.

#include "browser/Browser.h"

#include "browser/BrowserList.h"
#include "imageview/PlugInView.h"
#include "model/FolderFactory.h"

namespace {

// The view lives as a child of the list window, so it goes with that window; a list window
// made anew gets a view of its own on first use.
CPlugInView* FindPlugInView(QWidget& list)
{
    for (QObject* child : list.children())
        if (auto* view = dynamic_cast<CPlugInView*>(child))
            return view;
    return nullptr;
}

} // namespace

int CBrowser::CreatePlugInView(const DirEntryRefCountPtr& entry)
{
    QWidget* list = list_ ? list_->ListWindow() : nullptr;
    if (!list)
        return 0;
    CPlugInView* view = FindPlugInView(*list);
    if (!view) {
        view = new CPlugInView(GetFolderModelPlugIns().GetManager(), options_, 0, list);
        view->setGeometry(QRect());
        view->hide();
    }
    return view->CanShow(entry) && view->Show(entry) == 0 ? 1 : 0;
}
