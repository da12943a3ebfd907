// The browser frame's Cut (2103) and Copy (2104): the focused pane's own cut or copy, or the
// focused entries on the clipboard in the forms the desktop's file managers, text and web
// editors and the program's own category pane read; a cut is watched until it is pasted.

#include "browser/Browser.h"

#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserFileList.h"
#include "model/EntryClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// The wait cursor for the length of a command.
class WaitCursorScope {
public:
    WaitCursorScope() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursorScope() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

// Where the entry's file travels: a shortcut as its own file, anything else as a readable
// local file (a member of an archive is extracted first); "" when it has none.
std::string TransferPath(CDirEntry& entry)
{
    std::string path;
    if (!entry.GetDisplayName(path, entry.IsShortcut() ? 0 : 2))
        return {};
    return path;
}

} // namespace

// ---- The window's side of the entry operations ----

HWND BrowserEntryOwner::GetFrameWndFromIBrowser()
{
    return browser_.GetFrameWndFromIBrowser();
}

void BrowserEntryOwner::HandlePaste(int performed, int copied)
{
    browser_.HandlePaste(performed, copied);
}

void BrowserEntryOwner::BrowseEntryList(const std::vector<std::string>& paths)
{
    browser_.BrowseEntryList(paths);
}

void BrowserEntryOwner::CopySelectedFolders(CDirRefTable& out)
{
    if (CViewFilter* filter = browser_.GetViewFilter())
        filter->CopySelectedFolders(out, false);
}

void BrowserEntryOwner::ScanCurrentFolder()
{
    browser_.ScanCurrentFolder();
}

void BrowserEntryOwner::UpdateEntry(const DirEntryRefCountPtr& entry, const CDirRefTable& entries, int flag)
{
    browser_.UpdateEntry(entry, entries, flag);
}

void BrowserEntryOwner::NotifyEntries16(const CDirRefTable& entries)
{
    browser_.NotifyEntriesModified(entries);
}

// ---- Cut and copy ----

int CBrowser::OnCut()
{
    switch (GetFocusedPaneKind()) {
    case kFolderPane:
        FinishPendingPaste();
        folderPane_->RunTreeCommand(ID_EDIT_CUT, "Cut");
        return 1;
    case kCategoryPane:
        if (categoryPane_->GetSelectionProperties())
            categoryPane_->Record("Cut");
        return 1;
    case kFileListPane:
        FinishPendingPaste();
        return CopyToClipboard(1);
    default:
        return 0;
    }
}

void CBrowser::OnCopy()
{
    switch (GetFocusedPaneKind()) {
    case kFolderPane:
        folderPane_->RunTreeCommand(ID_EDIT_COPY, "Copy");
        break;
    case kCategoryPane:
        if (categoryPane_->GetSelectionProperties())
            categoryPane_->Record("Copy");
        break;
    case kImageBasketPane:
    case kFileListPane:
        CopyToClipboard(0);
        break;
    default:
        break;
    }
}

// Any entry that may not be copied or has no path to travel as leaves the clipboard as it
// was. Volume roots are passed over; a selection of nothing else leaves it as well.
int CBrowser::CopyToClipboard(int cut)
{
    WaitCursorScope wait;
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    if (entries.GetCount() == 0)
        return 0;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        if (!entries[i]->CanCopy())
            return 0;
    std::vector<std::string> transfer, full;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        CDirEntry& entry = *entries[i].Get();
        if (entry.IsVolumeRoot())
            continue;
        std::string path = TransferPath(entry);
        if (path.empty())
            return 0;
        transfer.push_back(std::move(path));
        full.push_back(entry.GetPath());
    }
    if (transfer.empty())
        return 0;
    if (!entryOwner_)
        entryOwner_ = std::make_shared<BrowserEntryOwner>(*this);
    auto* source = new CCutPasteDataSource(entryOwner_.get());
    source->SetPaths(transfer, full, cut != 0, true, "\r\n");
    if (cut)
        SetPendingPasteText(source->text().toStdString());
    QGuiApplication::clipboard()->setMimeData(source);
    return 1;
}
