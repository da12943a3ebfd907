// The browser's "compare images": a new compare-images window over the browser's entries. The
// window owns its own life; the browser hides itself while it is open and is shown again when
// it closes.
#include "app/LumvexApp.h"

#include "browser/Browser.h"
#include "comparator/ImageComparator.h"
#include "plugins/host/PlugInManager.h"

QWidget* CLumvexApp::OpenImageComparator(CBrowser* browser, const CDirRefTable& entries)
{
    if (!browser || !plugIns_)
        return nullptr;
    auto* comparator = new CImageComparator(&entries, browser->GetDataContext(), browser, browser->GetOptions());
    comparator->Create(*plugIns_);
    // The window may outlive the browser (the program closing): it then forgets it.
    QObject::connect(browser, &QObject::destroyed, comparator, [comparator] { comparator->ForgetBrowser(); });
    // An entry whose path could not be read closes the window at once; the browser then stays.
    const bool failed = comparator->HasEntryFailure();
    if (entries.GetCount() > 0)
        comparator->LoadEntries();
    return failed ? nullptr : comparator;
}
