// New Ambryx and Update Ambryx: a disc in a drive becomes (or is brought up to date as) a
// catalogued disc.

#include "model/AmbryxCatalogue.h"

#include "core/DBNotificationHandlers.h"
#include "core/ProgressDialog.h"
#include "core/WindowUtils.h"
#include "model/AmbryxFolder.h"
#include "model/DataManagerContext.h"
#include "model/ModelResources.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/ui/DialogTemplates.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kNewAmbryxRootKind = "Ambryx";
// The Title field takes one character more than a name may have, so that a name too long
// is refused rather than cut while typing.
constexpr int kTitleFieldLimit = 79;
constexpr const char* kRequestProperty = "lumvexNewDiscRequest";

AmbryxServices gNoServices;
AmbryxServices* gServices = nullptr;

HWND FrameOfBrowser(IBrowser* browser)
{
    return browser ? browser->GetFrameWndFromIBrowser() : nullptr;
}

CDataManagerContext* ContextOf(IBrowser* browser)
{
    return browser ? browser->GetDataContext() : nullptr;
}

std::string HeaderText(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

void SetHeaderText(char* field, std::size_t size, const std::string& text)
{
    const std::string cut = CutOnCharacter(text, size - 1);
    std::memcpy(field, cut.data(), cut.size());
    std::memset(field + cut.size(), 0, size - cut.size());
}

std::string TitleOf(const DiscIndex& index)
{
    return HeaderText(index.header.title, sizeof(index.header.title));
}

std::string SerialOf(const DiscIndex& index)
{
    return HeaderText(index.header.serialText, sizeof(index.header.serialText));
}

// A warning of the operation, after hiding the progress dialog when asked to.
void Warn(ProgressDialog* progress, bool hide, HWND owner, UINT text, UINT caption)
{
    if (hide && progress)
        progress->Hide();
    MessageBox(owner, ModelString(text), ModelString(caption), MB_OK | MB_ICONWARNING);
}

void ShowAndPump(ProgressDialog* progress)
{
    if (!progress)
        return;
    progress->Show();
    progress->PumpMessages();
}

// The progress dialog of an operation, owned by the browser's frame window.
void BeginProgress(ProgressDialog* progress, IBrowser* browser, UINT title)
{
    progress->Create(ModelInstance(), FrameOfBrowser(browser), 0, 0, true);
    progress->SetTitle(ModelString(title));
    progress->SetMessage(ModelString(IDS_SEARCHING_AMBRYX));
}

// A disc object of the first kind that fits the root, opened; none when no kind opens.
std::unique_ptr<Ambryx> OpenAnyDisc(const std::string& root)
{
    std::unique_ptr<Ambryx> disc = CreatePhotoCDDisc(root.c_str());
    if (!disc)
        disc = CreatePictureCDDisc(root.c_str());
    if (!disc)
        disc = CreateGenericCDDisc(root.c_str());
    if (disc && !disc->Open())
        disc.reset();
    return disc;
}

// The drive roots that hold a disc which opens.
std::vector<std::string> ReadyDiscRoots()
{
    std::vector<std::string> roots;
    for (const std::string& root : GetDiscVolumes().ListDriveRoots()) {
        files::VolumeInfo volume;
        if (GetDiscVolumes().GetVolume(root, &volume) && (volume.removable || volume.optical) && OpenAnyDisc(root))
            roots.push_back(root);
    }
    return roots;
}

// The folder of the disc at the relative path ("Catalog\70"), found as the disc's own files
// are; "" when there is none.
std::string DiscFolder(const std::string& driveRoot, const char* relative)
{
    std::string folder;
    if (!ResolveDiscPath(driveRoot, relative, &folder) || !files::IsFolder(folder))
        return {};
    return folder;
}

// Folder 0 (the disc root) and the disc's folders; true when pictures were found.
bool AddDiscFolders(const std::string& driveRoot, DiscIndex* index)
{
    index->folders.SetOwnsItems(true);
    index->folders.Add(new ImageFolder(driveRoot.c_str(), "", 0, 0));
    return GetAmbryxServices().EnumerateImageFolders(driveRoot, &index->folders, 0);
}

// The folders of a disc of other kind; false, after telling the user, when it holds no
// picture.
bool AddOtherDiscFolders(const std::string& driveRoot, DiscIndex* index, ProgressDialog* progress, bool hide,
                         HWND frame, UINT caption)
{
    if (!AddDiscFolders(driveRoot, index)) {
        Warn(progress, hide, frame, IDS_NO_PICTURES_SELECTED, caption);
        return false;
    }
    index->folders[0]->hasPictures = 1;
    return true;
}

// The user chooses the folders to catalogue; false for Cancel, and, after telling the user,
// when none is chosen.
bool ChooseDiscFolders(HWND frame, ProgressDialog* progress, UINT caption, DiscIndex* index,
                       std::vector<std::int32_t>* selected)
{
    if (progress)
        progress->Hide();
    if (!GetAmbryxServices().SpecifyFolders(frame, index))
        return false;
    if (GetAmbryxServices().CountSelectedFolders(selected, index) == 0) {
        Warn(progress, false, frame, IDS_NO_PICTURES_SELECTED, caption);
        return false;
    }
    return true;
}

// A disc whose own catalogue counts: every folder with pictures is selected.
void SelectFoldersWithPictures(bool pictures, DiscIndex* index)
{
    if (pictures)
        index->folders[0]->hasPictures = 1;
    for (std::int32_t i = 0; i < index->folders.GetCount(); ++i)
        if (index->folders[i]->hasPictures)
            index->folders[i]->selected = 1;
}

// "\" for folder 0, else "\" and the folder's path below the disc root.
std::string FolderCataloguePath(const DiscIndex& index, std::int32_t i)
{
    std::string path = "\\";
    if (i != 0)
        GetImageFolderPath(&path, index.folders, i);
    return path;
}

bool IsValidFolder(const DiscIndex& index, std::int32_t i)
{
    return i >= 0 && i < index.folders.GetCount() && index.folders[i];
}

// A catalogue path ("\a\b") in the form of entry paths ("a/b").
std::string EntryPathBelow(const std::string& topPath, const std::string& cataloguePath)
{
    std::string path = topPath;
    for (std::size_t at = 0; at < cataloguePath.size();) {
        const std::size_t end = std::min(cataloguePath.find('\\', at), cataloguePath.size());
        if (end > at)
            path += "/" + cataloguePath.substr(at, end - at);
        at = end + 1;
    }
    return path;
}

// The pictures of a folder that stays in the catalogue leave it; the folder is no longer
// chosen.
void RemoveFolderPictures(std::int64_t folderId, const std::string& cataloguePath, CDataManagerContext* context,
                          RefCountPtr<CVirtualFolder> topFolder, std::vector<std::string>* removed)
{
    CDBFSAccess* catalogue = context->GetDBFSAccess();
    RefCountPtr<CVirtualFolder> folder = CreateFolderChain(topFolder, cataloguePath, context);
    Table<CDBAssetRec> records;
    records.SetOwnsItems(true);
    if (folder && catalogue->GetFolderAssets(folderId, &records))
        for (std::int32_t i = 0; i < records.GetCount(); ++i) {
            DirEntryRefCountPtr entry = context->GetEntry(folder->GetPath() + "/" + records[i]->name, nullptr, folder);
            if (!entry || entry->IsContainer())
                continue;
            removed->push_back(entry->GetPath());
            context->RemoveEntryFromCatalogue(entry, true, true);
        }
    catalogue->SetFolderSelected(folderId, false);
}

// A folder no longer in the catalogue leaves it whole.
void RemoveWholeFolder(const std::string& cataloguePath, CDataManagerContext* context,
                       RefCountPtr<CVirtualFolder> topFolder, std::vector<std::string>* removed)
{
    const std::size_t last = cataloguePath.find_last_of('\\');
    RefCountPtr<CVirtualFolder> parent =
        CreateFolderChain(topFolder, last == std::string::npos ? std::string() : cataloguePath.substr(0, last), context);
    DirEntryRefCountPtr entry = context->GetEntry(EntryPathBelow(topFolder->GetPath(), cataloguePath), nullptr, parent);
    if (!entry)
        return;
    removed->push_back(entry->GetPath());
    context->RemoveEntryFromCatalogue(entry, true, true);
}

// The folders that were catalogued before the chooser and that the user deselected.
void ListDeselectedFolders(const std::vector<std::int32_t>& before, const std::vector<std::int32_t>& after,
                           const DiscIndex& index, std::vector<std::int32_t>* removals)
{
    for (std::int32_t i : before)
        if (std::find(after.begin(), after.end(), i) == after.end())
            AddTopDeselectedFolder(i, index, removals);
}

// The catalogued disc's folders that the catalogue holds are in it, and those the user chose
// are selected again.
void MarkCataloguedFolders(std::int64_t rootId, CDBFSAccess* catalogue, DiscIndex* index)
{
    for (std::int32_t i = 0; i < index->folders.GetCount(); ++i) {
        std::int64_t folderId = 0;
        if (!catalogue->GetFolderID(rootId, FolderCataloguePath(*index, i), false, &folderId))
            continue;
        if (catalogue->IsFolderSelected(folderId))
            index->folders[i]->selected = 1;
        index->folders[i]->inCatalogue = 1;
    }
}

// The disc's top folder below "Offline Media", made with the folders above it.
RefCountPtr<CVirtualFolder> MakeTopFolder(const std::string& name, CDataManagerContext* context,
                                          RefCountPtr<CVirtualFolder>* offline)
{
    RefCountPtr<CVirtualFolder> topFolder;
    context->CreateFolder(*offline, kOfflineMediaPath);
    context->CreateFolder(topFolder, name, nullptr, *offline);
    return topFolder;
}

void ShowFieldRefusal(HWND dialog, UINT refusal)
{
    MessageBox(dialog, ModelString(refusal), ModelString(IDS_ERROR_CAPTION), MB_OK | MB_ICONERROR);
    if (auto* title = qobject_cast<QLineEdit*>(WidgetFromHandle(GetDlgItem(dialog, IDC_NEW_DISC_TITLE)))) {
        title->setFocus(Qt::OtherFocusReason);
        title->selectAll();
    }
}

void InitNewDiscDialog(HWND dialog, NewDiscRequest* request)
{
    QWidget* widget = WidgetFromHandle(dialog);
    widget->setProperty(kRequestProperty, QVariant::fromValue(static_cast<void*>(request)));
    CenterWindowOverParent(dialog, widget->parentWidget() ? WindowHandle(widget->parentWidget()) : nullptr);
    if (auto* title = qobject_cast<QLineEdit*>(WidgetFromHandle(GetDlgItem(dialog, IDC_NEW_DISC_TITLE))))
        title->setMaxLength(kTitleFieldLimit);
    const DiscIndexHeader& header = request->index->header;
    std::string text = HeaderText(header.title, sizeof(header.title));
    if (text.empty())
        text = request->label;
    if (text.empty())
        text = HeaderText(header.label, sizeof(header.label));
    if (text.empty())
        text = ModelString(IDS_NEW_AMBRYX);
    SetDlgItemText(dialog, IDC_NEW_DISC_TITLE, text.c_str());
    SetDlgItemText(dialog, IDC_NEW_DISC_SERIAL, HeaderText(header.serialText, sizeof(header.serialText)).c_str());
}

void AcceptNewDiscTitle(HWND dialog)
{
    auto* request = static_cast<NewDiscRequest*>(
        WidgetFromHandle(dialog)->property(kRequestProperty).value<void*>());
    const std::string text = GetDlgItemText(dialog, IDC_NEW_DISC_TITLE);
    if (const UINT refusal = CheckAmbryxName(text)) {
        ShowFieldRefusal(dialog, refusal);
        return;
    }
    SetHeaderText(request->index->header.title, kMaxAmbryxName + 1, text);
    EndDialog(dialog, IDOK);
}

} // namespace

AmbryxServices& GetAmbryxServices()
{
    return gServices ? *gServices : gNoServices;
}

void SetAmbryxServices(AmbryxServices* services)
{
    gServices = services;
}

// ---- The naming dialog and the chooser

std::intptr_t NewDiscDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        InitNewDiscDialog(dialog, reinterpret_cast<NewDiscRequest*>(lParam));
        return TRUE;
    }
    if (message != WM_COMMAND || static_cast<WORD>(wParam >> 16) != BN_CLICKED)
        return FALSE;
    const WORD id = static_cast<WORD>(wParam & 0xFFFF);
    if (id == IDOK)
        AcceptNewDiscTitle(dialog);
    else if (id == IDCANCEL)
        EndDialog(dialog, IDCANCEL);
    return id == IDOK || id == IDCANCEL;
}

CMultipleCDAmbryxChooserDialog::CMultipleCDAmbryxChooserDialog(const std::vector<std::string>& roots,
                                                               QWidget* parent)
    : DialogBase(parent), roots_(roots)
{
    LoadTemplate(ModelInstance(), IDD_AMBRYX_CHOOSER);
}

BOOL CMultipleCDAmbryxChooserDialog::OnInitDialog()
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_AMBRYX_DRIVES));
    listed_.clear();
    for (const std::string& root : roots_) {
        files::VolumeInfo volume;
        if (!GetDiscVolumes().GetVolume(root, &volume))
            continue;
        listed_.push_back(root);
        if (combo)
            combo->addItem(QString::fromStdString(volume.label + " (" + root + ")"));
    }
    if (combo && combo->count() > 0)
        combo->setCurrentIndex(0);
    return 1;
}

void CMultipleCDAmbryxChooserDialog::DoDataExchange(bool save)
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_AMBRYX_DRIVES));
    if (!combo)
        return;
    if (save)
        chosen_ = combo->currentIndex();
    else
        combo->setCurrentIndex(chosen_);
}

void CMultipleCDAmbryxChooserDialog::OnOK()
{
    DoDataExchange(true);
    EndDialog(IDOK);
}

std::string CMultipleCDAmbryxChooserDialog::GetChosenRoot() const
{
    return chosen_ >= 0 && chosen_ < static_cast<int>(listed_.size()) ? listed_[chosen_] : std::string();
}

// ---- Locating the disc

bool LocateDisc(std::unique_ptr<Ambryx>* disc, std::string* driveRoot, ProgressDialog* progress, HWND owner,
                UINT caption)
{
    for (;;) {
        if (*disc)
            return true;
        if (!driveRoot->empty()) {
            if (OpenDiscAtRoot(*driveRoot, disc))
                continue;
            // A disc object that did not open is no located disc.
            disc->reset();
        } else {
            const std::vector<std::string> roots = ReadyDiscRoots();
            if (roots.size() > 1) {
                QWidget* parent = WidgetFromHandle(owner);
                CMultipleCDAmbryxChooserDialog chooser(roots, parent);
                if (chooser.DoModal() != IDOK || chooser.GetChosenRoot().empty())
                    return false;
                *driveRoot = chooser.GetChosenRoot();
                return OpenDiscAtRoot(*driveRoot, disc);
            }
            if (roots.size() == 1) {
                *driveRoot = roots.front();
                continue;
            }
        }
        if (progress)
            progress->Hide();
        if (MessageBox(owner, ModelString(IDS_DISC_NOT_READY), ModelString(caption), MB_RETRYCANCEL | MB_ICONWARNING) !=
            IDRETRY)
            return false;
        ShowAndPump(progress);
    }
}

// ---- Building the index

bool BuildNewDiscIndex(Ambryx* disc, DiscProgressCallback callback, ProgressDialog* progress, int* catalogueImported,
                       std::int64_t* rootId, const std::string& driveRoot, IBrowser* browser, DiscIndex* index)
{
    const HWND frame = FrameOfBrowser(browser);
    CDataManagerContext* context = ContextOf(browser);
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    NewDiscRequest request{index, {}};
    if (!disc->GetDiscInfo(&index->header, &request.label)) {
        Warn(progress, true, frame, IDS_DISC_READ_ERROR, IDS_NEW_AMBRYX);
        return false;
    }
    std::vector<std::string> names, serials;
    if (!catalogue || !catalogue->GetFolderRootsOfKind(kNewAmbryxRootKind, &names, &serials, nullptr))
        return false;
    if (std::find(serials.begin(), serials.end(), SerialOf(*index)) != serials.end()) {
        Warn(progress, true, frame, IDS_DISC_ALREADY_CATALOGUED, IDS_NEW_AMBRYX);
        return false;
    }
    if (progress)
        progress->Hide();
    if (DialogBoxWithGuiFont(ModelInstance(), IDD_NEW_DISC, frame, &NewDiscDlgProc,
                             reinterpret_cast<LPARAM>(&request)) != IDOK)
        return false;
    ShowAndPump(progress);
    std::string name = TitleOf(*index);
    MakeUniqueAmbryxName(&name, names);
    SetHeaderText(index->header.title, sizeof(index->header.title), name);
    name = TitleOf(*index);

    std::string catalogueFolder = DiscFolder(driveRoot, "Catalog\\70");
    if (catalogueFolder.empty())
        catalogueFolder = DiscFolder(driveRoot, "Catalog");
    if (!catalogueFolder.empty() && catalogue->ImportDiscCatalogue(catalogueFolder, name, SerialOf(*index), rootId)) {
        SelectFoldersWithPictures(AddDiscFolders(driveRoot, index), index);
        *catalogueImported = 1;
    } else if (index->header.kind == kDiscOther) {
        std::vector<std::int32_t> selected;
        if (!AddOtherDiscFolders(driveRoot, index, progress, false, frame, IDS_NEW_AMBRYX) ||
            !ChooseDiscFolders(frame, progress, IDS_NEW_AMBRYX, index, &selected))
            return false;
        ShowAndPump(progress);
    }
    if (disc->Enumerate(index, callback, progress) < 0)
        return false;
    // The root comes last, so that a disc whose listing stopped leaves nothing behind.
    return *catalogueImported || AddAmbryxRoot(SerialOf(*index), name, rootId, context);
}

bool BuildUpdateDiscIndex(Ambryx* disc, DiscProgressCallback callback, ProgressDialog* progress, std::int64_t* rootId,
                          const std::string& driveRoot, IBrowser* browser, std::vector<std::int32_t>* removals,
                          DiscIndex* index)
{
    const HWND frame = FrameOfBrowser(browser);
    CDataManagerContext* context = ContextOf(browser);
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    if (!disc->GetDiscInfo(&index->header, nullptr)) {
        Warn(progress, true, frame, IDS_DISC_READ_ERROR, IDS_UPDATE_AMBRYX);
        return false;
    }
    std::vector<std::string> names, serials;
    std::vector<std::int64_t> ids;
    if (!catalogue || !catalogue->GetFolderRootsOfKind(kNewAmbryxRootKind, &names, &serials, &ids))
        return false;
    bool found = false;
    for (std::size_t i = 0; i < serials.size() && i < names.size() && i < ids.size(); ++i)
        if (serials[i] == SerialOf(*index)) {
            SetHeaderText(index->header.title, kMaxAmbryxName + 1, names[i]);
            *rootId = ids[i];
            found = true;
        }
    if (!found) {
        Warn(progress, true, frame, IDS_AMBRYX_NOT_ADDED, IDS_UPDATE_AMBRYX);
        return false;
    }
    if (!DiscFolder(driveRoot, "Catalog").empty()) {
        SelectFoldersWithPictures(AddDiscFolders(driveRoot, index), index);
    } else if (index->header.kind == kDiscOther) {
        if (!AddOtherDiscFolders(driveRoot, index, progress, true, frame, IDS_UPDATE_AMBRYX))
            return false;
        MarkCataloguedFolders(*rootId, catalogue, index);
        removals->clear();
        std::vector<std::int32_t> before, after;
        GetAmbryxServices().CountSelectedFolders(&before, index);
        if (!ChooseDiscFolders(frame, progress, IDS_UPDATE_AMBRYX, index, &after))
            return false;
        ListDeselectedFolders(before, after, *index, removals);
        ShowAndPump(progress);
    }
    return disc->Enumerate(index, callback, progress) >= 0;
}

// ---- Deselected folders and descriptions

void AddTopDeselectedFolder(std::int32_t i, const DiscIndex& index, std::vector<std::int32_t>* removals)
{
    if (!IsValidFolder(index, i))
        return;
    // Parent indexes form a tree below folder 0; a damaged one could loop, so the climb is
    // bounded by the number of folders.
    for (std::int32_t steps = 0; steps < index.folders.GetCount(); ++steps) {
        const std::int32_t parent = index.folders[i]->parentIndex;
        if (parent == i || !IsValidFolder(index, parent) || index.folders[parent]->inCatalogue != 0)
            break;
        i = parent;
    }
    if (std::find(removals->begin(), removals->end(), i) == removals->end())
        removals->push_back(i);
}

void RemoveDeselectedFolders(const std::vector<std::int32_t>& removals, std::int64_t rootId, DiscIndex* index,
                             CDataManagerContext* context, RefCountPtr<CVirtualFolder> topFolder, IBrowser* browser)
{
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    if (!catalogue || !topFolder)
        return;
    std::vector<std::string> removed;
    for (std::int32_t i : removals) {
        if (!IsValidFolder(*index, i))
            continue;
        const std::string path = FolderCataloguePath(*index, i);
        std::int64_t folderId = 0;
        if (!catalogue->GetFolderID(rootId, path, false, &folderId))
            continue;
        if (index->folders[i]->inCatalogue)
            RemoveFolderPictures(folderId, path, context, topFolder, &removed);
        else
            RemoveWholeFolder(path, context, topFolder, &removed);
    }
    if (browser)
        browser->BrowseEntryList(removed);
}

void ImportDiscDescriptions(IBrowser* browser, DiscIndex* index, const std::string& discName,
                            ProgressDialog* progress)
{
    std::vector<std::string> folders;
    for (std::int32_t i = 0; i < index->folders.GetCount(); ++i) {
        const ImageFolder& folder = *index->folders[i];
        if (!folder.hasPictures || !folder.selected)
            continue;
        std::string path;
        if (i == 0)
            path = folder.name;
        else
            GetImageFolderPath(&path, index->folders, i);
        folders.push_back(path);
    }
    if (!folders.empty())
        GetAmbryxServices().ImportDescriptions(ContextOf(browser), FrameOfBrowser(browser), folders, discName,
                                               index->folders[0]->name, progress);
}

// ---- The operations

DirEntryRefCountPtr NewAmbryx(IBrowser* browser, const std::string& driveRoot, int* catalogueImported)
{
    CDataManagerContext* context = ContextOf(browser);
    if (catalogueImported)
        *catalogueImported = 0;
    if (!context)
        return {};
    ProgressDialog progress;
    BeginProgress(&progress, browser, IDS_NEW_AMBRYX);
    WaitCursor cursor;
    std::unique_ptr<Ambryx> disc;
    std::string root = driveRoot;
    if (!LocateDisc(&disc, &root, &progress, FrameOfBrowser(browser), IDS_NEW_AMBRYX))
        return {};
    progress.SetMessage(ModelString(IDS_ADDING_AMBRYX));
    progress.SetMessage(ModelString(IDS_READING_FILE_INFO));
    int imported = 0;
    std::int64_t rootId = 0;
    DiscIndex index;
    if (!BuildNewDiscIndex(disc.get(), &ProgressDialog::ProgressCallback, &progress, &imported, &rootId, root, browser,
                           &index)) {
        if (imported)
            DeleteAmbryx(TitleOf(index), context);
        return {};
    }
    if (catalogueImported)
        *catalogueImported = imported;
    progress.SetMessage(ModelString(IDS_ADDING_FILE_INFO));
    const std::string name = TitleOf(index);
    RefCountPtr<CVirtualFolder> offline;
    RefCountPtr<CVirtualFolder> topFolder = MakeTopFolder(name, context, &offline);
    CatalogueDiscPictures(name, rootId, &index, disc.get(), context, topFolder, &progress);
    disc.reset();
    if (!progress.IsCancelled())
        ImportDiscDescriptions(browser, &index, name, &progress);
    if (progress.IsCancelled()) {
        DeleteAmbryx(name, context);
        return {};
    }
    return context->GetEntry(name, nullptr, offline);
}

DirEntryRefCountPtr UpdateAmbryx(IBrowser* browser)
{
    CDataManagerContext* context = ContextOf(browser);
    if (!context)
        return {};
    ProgressDialog progress;
    BeginProgress(&progress, browser, IDS_UPDATE_AMBRYX);
    WaitCursor cursor;
    std::unique_ptr<Ambryx> disc;
    std::string root;
    if (!LocateDisc(&disc, &root, &progress, FrameOfBrowser(browser), IDS_UPDATE_AMBRYX))
        return {};
    progress.SetMessage(ModelString(IDS_READING_FILE_INFO));
    std::vector<std::int32_t> removals;
    std::int64_t rootId = 0;
    DiscIndex index;
    if (!BuildUpdateDiscIndex(disc.get(), &ProgressDialog::ProgressCallback, &progress, &rootId, root, browser,
                              &removals, &index))
        return {};
    progress.SetMessage(ModelString(IDS_UPDATING_FILE_INFO));
    const std::string name = TitleOf(index);
    RefCountPtr<CVirtualFolder> offline;
    RefCountPtr<CVirtualFolder> topFolder = MakeTopFolder(name, context, &offline);
    CatalogueDiscPictures(name, rootId, &index, disc.get(), context, topFolder, &progress);
    ImportDiscDescriptions(browser, &index, name, &progress);
    RemoveDeselectedFolders(removals, rootId, &index, context, topFolder, browser);
    return context->GetEntry(name, nullptr, offline);
}
