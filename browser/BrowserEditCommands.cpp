// The browser frame's commands of the File and Edit menus that act on the focused selection
// (new window, folder and disc, favourites, properties, search, copy picture, selecting,
// paste, the image basket, the file-list generator) and the update rules that decide, from the
// focused pane's selection summary, whether each command of those menus is available.

#include "browser/Browser.h"

#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserFileListHost.h"
#include "browser/BrowserResources.h"
#include "browser/BrowserTools.h"
#include "core/ProgressDialog.h"
#include "model/EntryClipboard.h"
#include "model/EntrySelection.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Dialogs.h"

#include <QGuiApplication>

namespace {

constexpr DWORD kCopyPictureProgressDelayMs = 500;

bool HasFileSystemFolder(const DirEntryRefCountPtr& folder)
{
    return folder && folder->IsFileSystemItem() && folder->IsFileSystemFolder();
}

} // namespace

void RemoveBasketSelection(CImageBasketBar& basket)
{
    basket.RemoveSelected();
}

IBrowserTools& CBrowser::Tools()
{
    if (!tools_)
        tools_ = MakeDesktopBrowserTools();
    return *tools_;
}

void CBrowser::RegisterEverydayCommands()
{
    RegisterEverydayResources();
    LoadAccelerators(IDR_BROWSER_EVERYDAY_KEYS);
    if (!entryOwner_)
        entryOwner_ = std::make_shared<BrowserEntryOwner>(*this);
    CommandMap& map = Commands();
    map.On(ID_EDIT_CUT, [this] { OnCut(); });
    map.On(ID_EDIT_COPY, [this] { OnCopy(); });
    RegisterEditCommands();
    RegisterEntryCommands();
    RegisterFileCommands();
    RegisterPaneCommands();
    RegisterNavigationCommands();
    RegisterPopupMenuCommands();
    RegisterExternalCommands();
    RegisterAudioRatingCommands();
    RegisterBatchCommands();
    RegisterToolsMenuCommands();
}

void CBrowser::RegisterEditCommands()
{
    CommandMap& map = Commands();
    map.On(ID_FILE_NEW_WINDOW, [this] { OnNewWindow(); });
    map.On(ID_FILE_NEW_FOLDER, [this] { OnNewFolder(); });
    map.On(ID_FILE_NEW_AMBRYX, [this] { OnNewAmbryxDisc(); });
    map.On(ID_FILE_ADD_TO_FAVOURITES, [this] { OnAddToFavourites(); });
    map.On(ID_FILE_PROPERTIES, [this] { OnProperties(); });
    map.On(ID_FILE_EXIT, [this] { PostMessage(frame_, WM_CLOSE, 0, 0); });
    map.On(ID_EDIT_SEARCH, [this] { OnSearch(); });
    map.On(ID_EDIT_COPY_PICTURE, [this] { OnCopyPicture(); });
    map.OnRange(ID_EDIT_SELECT_ALL, ID_EDIT_CLEAR_SELECTION, [this](UINT id) { OnSelectCommand(id); });
    map.OnRange(ID_EDIT_SELECT_RATING_1, ID_EDIT_SELECT_UNRATED, [this](UINT id) { OnSelectCommand(id); });
    map.On(ID_EDIT_INVERT_SELECTION, [this] { OnSelectCommand(ID_EDIT_INVERT_SELECTION); });
    map.On(ID_FILE_GENERATE_LIST, [this] { OnGenerateFileList(); });
    map.On(ID_EDIT_PASTE, [this] { OnPaste(); });
    map.On(ID_EDIT_PASTE_INTO, [this] { OnPasteIntoItem(); });
    map.On(ID_EDIT_CLEAR_BASKET, [this] { OnClearImageBasket(); });
    map.On(ID_EDIT_REMOVE_FROM_BASKET, [this] { OnRemoveFromImageBasket(); });
    for (UINT id : {ID_FILE_NEW_FOLDER, ID_FILE_NEW_SHORTCUT, ID_FILE_ADD_TO_FAVOURITES, ID_EDIT_DELETE, ID_EDIT_RENAME,
                    ID_EDIT_COPY_TO_FOLDER, ID_EDIT_MOVE_TO_FOLDER, ID_EDIT_COPY_PICTURE, ID_EDIT_GO_TO_FILE,
                    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_PASTE_INTO, ID_EDIT_SET_CAPTION,
                    ID_EDIT_ADD_TO_BASKET, ID_EDIT_CLEAR_BASKET, ID_EDIT_REMOVE_FROM_BASKET})
        map.OnUpdate(id, [this](CmdUI& ui) { OnUpdateEditCommand(ui); });
    map.OnUpdateRange(ID_EDIT_RATING_FIRST, ID_EDIT_RATING_LAST, [this](CmdUI& ui) { OnUpdateEditCommand(ui); });
}

// ---- Update rules ----

void CBrowser::OnUpdateEditCommand(CmdUI& ui)
{
    const int kind = GetFocusedPaneKind();
    const CSelectionProperties* s = GetFocusedSelectionProperties();
    const int count = s ? s->itemCount : 0;
    const bool fileSystem = s && s->someIsFileSystemItem;
    DirEntryRefCountPtr single;
    const bool oneFolder = GetSingleFilterFolder(&single);
    const bool oneFileSystemFolder = oneFolder && HasFileSystemFolder(single);
    const bool oneSelectedFolder = count == 1 && fileSystem && s->someIsContainer;
    bool on = false;
    switch (ui.Id()) {
    case ID_FILE_NEW_FOLDER:
    case ID_FILE_NEW_SHORTCUT:
        on = kind == kFolderPane ? folderPane_->IsTreeCommandEnabled(ui.Id(), "CanNewFolder") : kind == kFileListPane && oneFileSystemFolder;
        break;
    case ID_FILE_ADD_TO_FAVOURITES:
        on = fileSystem;
        break;
    case ID_EDIT_DELETE:
        if (kind == kFolderPane)
            on = folderPane_->IsTreeCommandEnabled(ID_EDIT_DELETE, "CanDelete");
        else if (kind == kCategoryPane)
            on = categoryPane_->Answer("CanDelete");
        else
            on = count > 0 && s->everyCanDelete && fileSystem;
        break;
    case ID_EDIT_RENAME:
        on = kind == kFolderPane ? folderPane_->IsTreeCommandEnabled(ID_EDIT_RENAME, "CanRename") : count > 0 && s->everyCanRename;
        break;
    case ID_EDIT_COPY_TO_FOLDER:
        on = kind == kFileListPane && count > 0;
        break;
    case ID_EDIT_MOVE_TO_FOLDER:
        on = count > 0 && s->everyCanMove;
        break;
    case ID_EDIT_COPY_PICTURE:
        on = count == 1 && s->everyIsPlainPicture;
        break;
    case ID_EDIT_GO_TO_FILE: {
        CDirRefTable entries;
        GetEntries(kSourceFocused, entries, 1);
        if (entries.GetCount() != 1)
            break;
        if (!oneFolder) {
            on = true;
            break;
        }
        DirEntryRefCountPtr target = entries[0]->IsShortcut() ? entries[0]->GetShortcutTarget() : DirEntryRefCountPtr();
        on = (target && !target->IsContainer()) || kind == kImageBasketPane;
        break;
    }
    case ID_EDIT_CUT:
        if (kind == kCategoryPane)
            on = s && s->everyCanMove && categoryPane_->Answer("CanCut");
        else
            on = count > 0 && s->everyCanMove && fileSystem;
        break;
    case ID_EDIT_COPY:
        if (kind == kFolderPane || kind == kImageBasketPane || kind == kFileListPane)
            on = s && (fileSystem || s->someOnOfflineMedia || s->someInArchive);
        else if (kind == kCategoryPane)
            on = s && s->everyCanCopy;
        break;
    case ID_EDIT_PASTE:
        if (!CanPasteFromClipboard(false))
            break;
        if (kind == kFolderPane)
            on = folderPane_->IsTreeCommandEnabled(ID_EDIT_PASTE, "CanPaste");
        else if (kind == kCategoryPane)
            on = categoryPane_->Answer("CanPaste");
        else if (kind == kFileListPane)
            on = oneSelectedFolder || oneFileSystemFolder;
        else
            on = oneSelectedFolder;
        break;
    case ID_EDIT_PASTE_INTO:
        on = fileSystem && !(kind == kFileListPane && CanPasteFromClipboard(true) && !oneFolder);
        break;
    case ID_EDIT_ADD_TO_BASKET: {
        if (kind != kFileListPane && kind != kPropertiesPane)
            break;
        const CSelectionProperties* list = list_->GetSelectionProperties();
        if (list->itemCount <= 0 || !list->someIsPlainPicture)
            break;
        CDirRefTable selected;
        list_->GetEntries(selected, false);
        on = false;
        for (std::int32_t i = 0; i < selected.GetCount() && !on; ++i)
            on = !basketPane_->Holds(selected[i]);
        break;
    }
    case ID_EDIT_CLEAR_BASKET:
        on = basketPane_->GetItems().GetCount() > 0;
        break;
    case ID_EDIT_REMOVE_FROM_BASKET:
        on = kind == kImageBasketPane && basketPane_->GetSelected().GetCount() > 0;
        break;
    default: // set rating, clear rating, set caption
        if (count > 0) {
            CDirRefTable entries;
            GetEntries(kSourceFocused, entries, 1);
            on = !AnyEntryExcluded(entries);
        }
        break;
    }
    ui.Enable(on);
}

// ---- Commands ----

void CBrowser::OnNewWindow()
{
    DirEntryRefCountPtr folder;
    Tools().OpenBrowser(GetSingleFilterFolder(&folder) ? folder->GetPath() : std::string());
}

void CBrowser::OnNewFolder()
{
    StopFolderWatch();
    const int kind = GetFocusedPaneKind();
    if (kind == kFolderPane)
        folderPane_->RunTreeCommand(ID_FILE_NEW_FOLDER, "NewFolder", frame_);
    else if (kind == kFileListPane) {
        if (browseManager_)
            browseManager_->CancelAllJobs();
        DirEntryRefCountPtr folderEntry;
        RefCountPtr<CVirtualFolder> folder;
        if (GetSingleFilterFolder(&folderEntry))
            folderEntry->OpenAsFolder(folder);
        std::string created;
        if (folder && context_ && CreateNewFolder(folder, created)) {
            CDirRefTable added;
            if (DirEntryRefCountPtr entry = context_->GetEntry(created))
                added.Add(entry);
            UpdateEntry(folderEntry, added, 1);
            list_->BeginLabelEdit();
        }
    }
    ScanCurrentFolder();
    StartFolderWatch();
}

void CBrowser::OnNewAmbryxDisc()
{
    if (folderPane_->CreateAmbryxDisc({}, Tools()))
        Refresh();
    folderPane_->show();
}

void CBrowser::OnAddToFavourites()
{
    CDirRefTable entries;
    switch (GetFocusedPaneKind()) {
    case kFolderPane:
        if (DirEntryRefCountPtr folder = folderPane_->GetFocusedFolder())
            entries.Add(folder);
        break;
    case kImageBasketPane:
    case kFileListPane:
        GetEntries(kSourceFocused, entries, 1);
        break;
    default:
        break;
    }
    StopFolderWatch();
    if (entries.GetCount() > 0)
        folderPane_->AddToFavorites(entries);
    StartFolderWatch();
    Refresh();
}

// A pane docked among tabs is only brought forward: hiding it would hide a whole group.
void CBrowser::OnProperties()
{
    const bool tabbed = !tabifiedDockWidgets(propertiesPane_).isEmpty();
    if (!propertiesPane_->isHidden() && !tabbed) {
        propertiesPane_->hide();
        return;
    }
    propertiesPane_->show();
    propertiesPane_->raise();
    propertiesPane_->Content()->setFocus();
}

void CBrowser::OnSearch()
{
    auto show = [this](bool activate) {
        searchPane_->show();
        searchPane_->raise();
        if (activate)
            searchPane_->Content()->setFocus();
    };
    switch (GetFocusedPaneKind()) {
    case kFolderPane:
        show(true);
        searchPane_->Record("SearchInFolder");
        break;
    case kCategoryPane:
        show(false);
        searchPane_->Record("SearchForCategory");
        break;
    case kCalendarPane:
        show(false);
        searchPane_->Record("StartMode3");
        break;
    case kFileListPane:
        show(false);
        searchPane_->Record("StartMode4");
        break;
    default:
        break;
    }
}

void CBrowser::OnCopyPicture()
{
    DirEntryRefCountPtr entry;
    GetFocusedEntry(kSourceFocused, &entry);
    if (!entry)
        return;
    // A member of an archive or a disc is extracted first: the progress shows when that takes
    // longer than half a second.
    ProgressDialog progress;
    progress.Create(BrowserResources(), frame_, kCopyPictureProgressDelayMs, 0, false);
    progress.SetTitle(BrowserString(IDS_COPY_PICTURE_TITLE));
    progress.SetMessage(BrowserString(IDS_COPYING_PICTURE));
    std::string path;
    entry->GetDisplayName(path, 2);
    const bool copied = !path.empty() && Tools().CopyPicture(this, entry, path);
    // A cancelled extraction is not reported as a failure.
    if (!copied && (!path.empty() || !progress.IsCancelled()))
        MessageBox(frame_, BrowserString(IDS_PICTURE_NOT_COPIED), BrowserString(IDS_PICTURE_NOT_COPIED), MB_OK);
    progress.Close();
}

// Select all reaches the file list unless the basket has the focus, and then gives the list the
// focus; the other selections reach whichever of the two has it.
void CBrowser::OnSelectCommand(UINT id)
{
    const int kind = GetFocusedPaneKind();
    const bool basket = kind == kImageBasketPane;
    const bool byRating = id >= ID_EDIT_SELECT_RATING_1 && id <= ID_EDIT_SELECT_UNRATED;
    if (!basket && kind != kFileListPane && id != ID_EDIT_SELECT_ALL && !byRating)
        return;
    if (basket) {
        if (id == ID_EDIT_SELECT_ALL)
            basketPane_->SelectAll();
        else if (id == ID_EDIT_CLEAR_SELECTION)
            basketPane_->ClearSelection();
        else
            basketPane_->Record("Select" + std::to_string(id));
        return;
    }
    switch (id) {
    case ID_EDIT_SELECT_ALL:
        list_->SelectAll();
        list_->FocusList();
        break;
    case ID_EDIT_SELECT_FILES:
        list_->SelectAllFiles();
        break;
    case ID_EDIT_SELECT_PICTURES:
        list_->SelectAllPictures();
        break;
    case ID_EDIT_CLEAR_SELECTION:
        list_->DeselectAll();
        break;
    case ID_EDIT_INVERT_SELECTION:
        list_->InvertSelection();
        break;
    case ID_EDIT_SELECT_UNRATED:
        list_->SelectByRating(-1);
        break;
    default:
        list_->SelectByRating(static_cast<int>(id - ID_EDIT_SELECT_RATING_1) + 1);
        break;
    }
}

void CBrowser::OnGenerateFileList()
{
    const bool basket = GetFocusedPaneKind() == kImageBasketPane;
    CDirRefTable entries;
    GetEntries(basket ? kSourceImageBasket : kSourceFileList, entries, 0);
    // The basket names itself; the list is named by the folders it shows.
    std::string description;
    if (!basket)
        viewFilter_->DescribeFolders(description);
    Tools().GenerateFileList(this, basket, entries, description);
}

// The folder a paste in the file list goes to: the one folder the view filter's folder
// selection holds.
bool CBrowser::SelectionFolderTarget(DirEntryRefCountPtr* folder)
{
    if (!(viewFilter_->GetMode() & (kFilterFolders | kFilterSelective)) || viewFilter_->GetFolderCount() != 1)
        return false;
    *folder = viewFilter_->GetFolders()[0];
    return true;
}

namespace {

// True when the clipboard's files were pasted.
bool PasteInto(CDataManagerContext* context, IEntryBrowser* owner, HWND window, IBrowserList& list,
               const DirEntryRefCountPtr& target)
{
    list.ClearCutMarks();
    RefCountPtr<CVirtualFolder> folder;
    target->OpenAsFolder(folder, true);
    int kinds = 0;
    return folder && context && PasteEntriesFromClipboard(context, owner, window, folder, &kinds, false);
}

} // namespace

void CBrowser::OnPaste()
{
    StopFolderWatch();
    DirEntryRefCountPtr target;
    switch (GetFocusedPaneKind()) {
    case kFolderPane:
        folderPane_->RunTreeCommand(ID_EDIT_PASTE, "Paste", frame_);
        break;
    case kCategoryPane:
        categoryPane_->Record("Paste");
        break;
    case kFileListPane:
        if (SelectionFolderTarget(&target)) {
            // Without files on the clipboard its picture becomes a new file of the folder.
            if (!PasteInto(context_, entryOwner_.get(), frame_, *list_, target) && listController_)
                listController_->PastePicture(target);
            ScanCurrentFolder();
        }
        break;
    default:
        break;
    }
    StartFolderWatch();
}

void CBrowser::OnPasteIntoItem()
{
    StopFolderWatch();
    if (GetFocusedPaneKind() == kFileListPane) {
        DirEntryRefCountPtr target;
        GetFocusedEntry(kSourceFocused, &target);
        if (target && target->IsContainer() && list_->GetSelectedCount() > 0) {
            PasteInto(context_, entryOwner_.get(), frame_, *list_, target);
            ScanCurrentFolder();
        } else if (SelectionFolderTarget(&target)) {
            PasteInto(context_, entryOwner_.get(), frame_, *list_, target);
            ScanCurrentFolder();
        }
    }
    StartFolderWatch();
}

void CBrowser::OnClearImageBasket()
{
    if (basketPane_->GetSelected().GetCount() > 0) {
        RemoveBasketSelection(*basketPane_);
        return;
    }
    if (MessageBox(frame_, BrowserString(IDS_CLEAR_IMAGE_BASKET), BrowserString(IDS_BROWSER_IMAGE_BASKET_PANE),
                   MB_YESNO) == IDYES) {
        basketPane_->RemoveAll();
    }
}

void CBrowser::OnRemoveFromImageBasket()
{
    RemoveBasketSelection(*basketPane_);
}
