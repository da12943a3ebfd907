#include "browser/trees/CategoryAssignment.h"

#include "browser/trees/CategoryDialogs.h"
#include "browser/trees/CategoryResources.h"
#include "core/DBNotificationHandlers.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "model/EntryClipboard.h"

#include <QApplication>
#include <QMimeData>

#include <algorithm>
#include <set>
#include <strings.h>

namespace {

constexpr std::int32_t kFolderCategoryIcon = 345;

bool SameName(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Folders outside the file system (Computer, the network) are not made into anything.
bool IsVirtualPlace(const DirEntryRefCountPtr& entry)
{
    return !entry->IsFileSystemItem();
}

// Lists the folder's entries one level deep.
void BrowseOneLevel(CategoryAssignmentJob& job, const DirEntryRefCountPtr& folder, CDirRefTable& out)
{
    BrowseSwitches switches;
    switches.quit = job.quitHandle;
    folder->Browse(out, switches);
}

// Every file below the folder, sub-folders included; false when the run was cancelled. Links to
// folders are passed over: one to a folder above would never end.
bool CollectFilesBelow(CategoryAssignmentJob& job, const DirEntryRefCountPtr& folder, CDirRefTable& files,
                       int depth = 0)
{
    CDirRefTable children;
    BrowseOneLevel(job, folder, children);
    for (std::int32_t i = 0; i < children.GetCount(); ++i) {
        if (job.QuitRequested())
            return false;
        DirEntryRefCountPtr child = children.GetAtOrNull(i);
        if (!child)
            continue;
        if (child->IsContainer()) {
            if (IsWalkedFolder(*child.Get()) && depth < kFolderWalkDepthLimit &&
                !CollectFilesBelow(job, child, files, depth + 1))
                return false;
        } else {
            files.Add(child);
        }
    }
    return true;
}

std::string UniqueName(CategoryAssignmentJob& job, CCategoryTree::Node* parent, const std::string& name)
{
    std::vector<std::string>& taken = job.takenNames[parent];
    auto free = [&](const std::string& candidate) {
        return std::none_of(taken.begin(), taken.end(), [&](const std::string& t) { return SameName(t, candidate); });
    };
    std::string candidate = name;
    for (int i = 2; !free(candidate); ++i)
        candidate = name + " (" + std::to_string(i) + ")";
    taken.push_back(candidate);
    return candidate;
}

// Makes a category from the folder below parent (the acted-on category's copy, a category
// this job made, or none for the top level) and fills it; the new node, or none.
CCategoryTree::Node* CategoryFromFolder(CategoryAssignmentJob& job, CCategoryTree::Node* parent,
                                        const DirEntryRefCountPtr& folder, bool withFiles, int depth = 0)
{
    if (job.QuitRequested())
        return nullptr;
    const std::string name = UniqueName(job, parent, folder->GetTitle());
    CCategoryTree::Node* node = nullptr;
    job.manager->CreateCategory(parent, name, &node, kFolderCategoryIcon);
    if (!node) {
        job.categoryRefused = true;
        return nullptr;
    }
    job.made.push_back({parent, std::unique_ptr<CCategoryTree::Node>(node)});
    CDirRefTable children;
    BrowseOneLevel(job, folder, children);
    CDirRefTable files;
    for (std::int32_t i = 0; i < children.GetCount(); ++i) {
        if (job.QuitRequested())
            break;
        DirEntryRefCountPtr child = children.GetAtOrNull(i);
        if (!child || child->IsExcluded())
            continue;
        if (child->IsContainer()) {
            if (!IsVirtualPlace(child) && IsWalkedFolder(*child.Get()) && depth < kFolderWalkDepthLimit)
                CategoryFromFolder(job, node, child, withFiles, depth + 1);
            continue;
        }
        if (!withFiles)
            continue;
        if (child->IsShortcut()) {
            if (DirEntryRefCountPtr target = child->GetShortcutTarget())
                child = target;
        }
        files.Add(child);
    }
    if (files.GetCount() > 0)
        job.manager->AssignEntries(CCategoryTree::GetNodeCategory(node)->GetID(), &files, {});
    return node;
}

void RunFolderJob(CategoryAssignmentJob& job, const DirEntryRefCountPtr& folder)
{
    switch (job.folderMode) {
    case 0: {
        CDirRefTable files;
        // A cancelled run leaves the folder's assignment out.
        if (CollectFilesBelow(job, folder, files) && files.GetCount() > 0)
            job.manager->AssignEntries(job.categoryId, &files, {});
        break;
    }
    case 1:
    case 2:
        CategoryFromFolder(job, job.parentCopy.get(), folder, job.folderMode == 2);
        break;
    default:
        break;
    }
}

void Partition(CategoryAssignmentJob& job)
{
    std::vector<std::int64_t> ids;
    job.manager->GetCategoryAssetIDs(job.categoryId, &ids);
    const std::set<std::int64_t> assigned(ids.begin(), ids.end());
    for (std::int32_t i = 0; i < job.entries.GetCount(); ++i) {
        DirEntryRefCountPtr entry = job.entries.GetAtOrNull(i);
        if (!entry || (entry->IsContainer() && IsVirtualPlace(entry)))
            continue;
        // Entries are the same picture when they have the same asset, whichever object holds it.
        const std::int64_t assetID = entry->GetAssetID(1);
        if (assetID > 0 && assigned.count(assetID))
            job.snapshot->assigned.Add(entry);
        else
            job.snapshot->unassigned.Add(entry);
    }
}

void RunCategoryKind(CategoryAssignmentJob& job)
{
    if (job.partition)
        Partition(job);
    switch (job.operation) {
    case 0: {
        CDirRefTable files;
        for (std::int32_t i = 0; i < job.entries.GetCount(); ++i) {
            if (job.QuitRequested())
                break;
            DirEntryRefCountPtr entry = job.entries.GetAtOrNull(i);
            if (entry->IsContainer())
                RunFolderJob(job, entry);
            else
                files.Add(entry);
        }
        if (files.GetCount() > 0)
            job.manager->AssignEntries(job.categoryId, &files, {});
        break;
    }
    case 1:
        job.manager->RemoveEntriesFromCategory(job.categoryId, &job.snapshot->assigned);
        break;
    case 2:
        if (job.snapshot->status == 1)
            job.manager->RemoveEntriesFromCategory(job.categoryId, &job.snapshot->unassigned);
        else
            job.manager->RemoveEntriesFromCategory(job.categoryId, &job.entries);
        break;
    default:
        break;
    }
}

void RateEntry(CategoryAssignmentJob& job, const DirEntryRefCountPtr& entry)
{
    if ((job.ratingFilter == -1 || entry->GetRating(kLoadCatalogueOnly) == job.ratingFilter) &&
        !entry->SetRating(job.rating, kSetCatalogue))
        job.ratingsNotStored = true;
}

void RunRatingKind(CategoryAssignmentJob& job)
{
    for (std::int32_t i = 0; i < job.entries.GetCount(); ++i) {
        if (job.QuitRequested())
            return;
        DirEntryRefCountPtr entry = job.entries.GetAtOrNull(i);
        if (!entry->IsContainer()) {
            RateEntry(job, entry);
            continue;
        }
        if (!job.recursive)
            continue;
        CDirRefTable files;
        CollectFilesBelow(job, entry, files);
        for (std::int32_t f = 0; f < files.GetCount() && !job.QuitRequested(); ++f)
            RateEntry(job, files.GetAtOrNull(f));
    }
}

} // namespace

bool CategoryAssignmentJob::QuitRequested()
{
    if (quit.load())
        quitHandle->SetQuit(1);
    return quitHandle->IsQuitRequested();
}

void RunCategoryJobBody(CategoryAssignmentJob& job)
{
    if (job.kind == CategoryAssignmentJob::kCategoryJob && job.manager)
        RunCategoryKind(job);
    else if (job.kind == CategoryAssignmentJob::kRatingJob)
        RunRatingKind(job);
}

unsigned RunCategoryJob(void* data)
{
    auto* job = static_cast<CategoryAssignmentJob*>(data);
    RunCategoryJobBody(*job);
    // The dialog may be gone already; a stale window drops the message.
    if (job->window)
        PostMessage(job->window, WM_GENERIC_PROGRESS_DONE, 0, 0);
    return 0;
}

// ---- The tree's side

void CCategoryTreeCtrl::FilterEntries(CDirRefTable& given, CDirRefTable& kept, bool* folders)
{
    *folders = false;
    for (std::int32_t i = 0; i < given.GetCount(); ++i) {
        DirEntryRefCountPtr entry = given.GetAtOrNull(i);
        if (!entry || entry->IsExcluded())
            continue;
        if (entry->IsShortcut()) {
            DirEntryRefCountPtr target = entry->GetShortcutTarget();
            if (!target || target->GetAssetID(1) <= 0)
                continue;
            entry = target;
        }
        if (entry->IsContainer())
            *folders = true;
        kept.Add(entry);
    }
}

std::shared_ptr<AssignmentSnapshot> CCategoryTreeCtrl::SnapshotOf(Node* node, int status, bool* made)
{
    *made = false;
    std::shared_ptr<AssignmentSnapshot>& slot = cycleCache_[node];
    if (!slot) {
        slot = std::make_shared<AssignmentSnapshot>();
        slot->status = status;
        *made = true;
    }
    return slot;
}

bool CCategoryTreeCtrl::AskRateFolders(int* recursive)
{
    const int answer = MessageBox(WindowHandle(this), CategoryString(IDS_RATE_FOLDERS),
                                  QApplication::applicationDisplayName().toUtf8().constData(),
                                  MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    *recursive = answer == IDYES ? 1 : 0;
    return true;
}

bool CCategoryTreeCtrl::AskFolderMode(int* mode)
{
    CCategoriesAddFolderDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return false;
    *mode = dialog.GetMode();
    return true;
}

bool CCategoryTreeCtrl::RunCreateDialog(Node* parent, UINT defaultNameId, Node** made, Node** chosenParent)
{
    CCategoryCreateDlg dialog(this, tree_, parent, defaultNameId);
    const bool ok = dialog.DoModal() == IDOK;
    *made = dialog.GetResultNode();
    *chosenParent = dialog.GetParentNode();
    return ok;
}

bool CCategoryTreeCtrl::RunEditDialog(Node* node)
{
    CCategoryEditDlg dialog(this, tree_, node);
    return dialog.DoModal() == IDOK;
}

void CCategoryTreeCtrl::RunWithProgress(CategoryAssignmentJob& job, UINT textId, UINT titleId)
{
    CGenericProgressDlg dialog(this, CategoryInstance(), textId, titleId, RunCategoryJob, &job);
    dialog.DoModal();
}

void CCategoryTreeCtrl::RunJob(CategoryAssignmentJob& job, bool useDialog, UINT textId, UINT titleId)
{
    job.quit = 0;
    job.quitHandle->SetQuit(0);
    job.categoryRefused = false;
    lastRunUsedDialog_ = useDialog;
    if (useDialog)
        RunWithProgress(job, textId, titleId);
    else
        RunCategoryJobBody(job);
    LinkNewCategories(job);
    if (job.categoryRefused)
        MessageBox(WindowHandle(this), CategoryString(IDS_CATEGORY_CREATE_FAILED),
                   QApplication::applicationDisplayName().toUtf8().constData(), MB_OK | MB_ICONEXCLAMATION);
}

// The categories the run made join the manager's tree below the category acted on, now
// that no worker runs.
void CCategoryTreeCtrl::LinkNewCategories(CategoryAssignmentJob& job)
{
    if (job.made.empty() || !job.manager)
        return;
    CCategoryTree* shared = job.manager->LoadCategoryTree(0);
    CCategoryTree::Node* target =
        job.parentCopy ? shared->FindNodeByID(shared->GetRoot(), job.categoryId, true) : shared->GetRoot();
    // A reload while the worker ran may have brought some of the new categories in already:
    // those keep their node, and the job's copy goes.
    std::map<CCategoryTree::Node*, CCategoryTree::Node*> placed{{job.parentCopy.get(), target}};
    for (CategoryAssignmentJob::NewCategory& made : job.made) {
        CCategoryTree::Node* parent = placed[made.parent];
        if (!parent)
            break;
        CCategoryTree::Node* node = made.node.get();
        const std::int64_t id = CCategoryTree::GetNodeCategory(node)->GetID();
        if (CCategoryTree::Node* existing = shared->FindNodeByID(shared->GetRoot(), id, true)) {
            placed[node] = existing;
            continue;
        }
        placed[node] = made.node.release();
        shared->AddChildNode(parent == shared->GetRoot() ? nullptr : parent, node);
    }
    job.made.clear();
}

namespace {

bool PrepareCommon(CCategoryTreeCtrl& tree, CBaseTreeCtrl::Item item, CDirRefTable* given, CDirRefTable& own)
{
    if (!item || !tree.CanSelectItem(item))
        return false;
    CCategoryTreeBaseItem* fixed = tree.GetFixedItem(item);
    if (fixed && (fixed->kind == CCategoryTreeBaseItem::kHead || fixed->kind == CCategoryTreeBaseItem::kImageWell))
        return false;
    if (!given && tree.GetBrowser())
        tree.GetBrowser()->GetEntries(5, own, 1);
    return true;
}

} // namespace

bool CCategoryTreeCtrl::BeginItemRun(Item item, CDirRefTable* entries, ItemAssignmentRun& run)
{
    if (!PrepareCommon(*this, item, entries, run.fetched))
        return false;
    run.given = entries ? entries : &run.fetched;
    if (run.given->GetCount() == 0)
        return false;
    CategoryAssignmentJob& job = run.job;
    FilterEntries(*run.given, job.entries, &run.folders);
    job.browser = browser_;
    job.manager = browser_ && browser_->GetDataContext() ? browser_->GetDataContext()->GetCategoryManager() : nullptr;
    run.useDialog = run.given->GetCount() > kDirectLimit || run.folders;
    run.titleId = IDS_ASSIGN_TITLE;
    run.textId = IDS_ASSIGN_TEXT;
    CCategoryTreeBaseItem* fixed = GetFixedItem(item);
    if (fixed && fixed->kind == CCategoryTreeBaseItem::kRating) {
        job.kind = CategoryAssignmentJob::kRatingJob;
        run.itemRating = static_cast<CCategoryTreeRatingItem*>(fixed)->rating;
        run.titleId = IDS_RATING_TITLE;
        run.textId = IDS_RATING_TEXT;
        return !run.folders || AskRateFolders(&job.recursive);
    }
    if (fixed) {
        job.kind = CategoryAssignmentJob::kUncategorizedJob;
        return true;
    }
    run.node = GetItemNode(item);
    job.kind = CategoryAssignmentJob::kCategoryJob;
    job.categoryId = CCategoryTree::GetNodeCategory(run.node)->GetID();
    return true;
}

void CCategoryTreeCtrl::AssignEntriesToItem(Item item, CDirRefTable* entries)
{
    ItemAssignmentRun run;
    if (!BeginItemRun(item, entries, run))
        return;
    CategoryAssignmentJob& job = run.job;
    if (job.kind == CategoryAssignmentJob::kRatingJob)
        job.rating = run.itemRating;
    if (Node* node = run.node) {
        job.operation = entries ? 0 : GetNodeStatus(node);
        if (job.operation == 0 && run.folders) {
            int mode = 0;
            if (!AskFolderMode(&mode))
                return;
            job.folderMode = mode;
        }
        bool made = false;
        job.snapshot = SnapshotOf(node, job.operation, &made);
        job.partition = made ? 1 : 0;
        // What the worker needs of the tree, copied now: the category below which folders
        // become categories, and the names already taken there.
        if (node != tree_->GetRoot())
            job.parentCopy = std::make_unique<CCategoryTree::CCategoryTreeNode>(
                new CCategory(*CCategoryTree::GetNodeCategory(node)));
        std::vector<std::string>& taken = job.takenNames[job.parentCopy.get()];
        for (Node* child = tree_->GetFirstChild(node); child; child = tree_->GetNextSibling(child))
            taken.push_back(tree_->GetNodeName(child));
    }
    if (browser_)
        browser_->SetAuxPointer(reinterpret_cast<void*>(1));
    RunJob(job, run.useDialog, run.textId, run.titleId);
    if (browser_)
        browser_->SetAuxPointer(nullptr);
    if (run.folders && (job.folderMode == 1 || job.folderMode == 2))
        NotifyCategoriesReload();
    if (browser_) {
        browser_->NotifyEntriesChanged(*run.given);
        browser_->RefreshCategoryCounts();
    }
}

void CCategoryTreeCtrl::RemoveEntriesFromItem(Item item, CDirRefTable* entries)
{
    ItemAssignmentRun run;
    if (!BeginItemRun(item, entries, run))
        return;
    CategoryAssignmentJob& job = run.job;
    if (job.kind == CategoryAssignmentJob::kRatingJob) {
        job.rating = 0;
        job.ratingFilter = run.itemRating;
    }
    if (run.node) {
        job.operation = 2;
        bool made = false;
        job.snapshot = SnapshotOf(run.node, 2, &made);
        job.partition = made ? 1 : 0;
        job.snapshot->status = 2;
    }
    RunJob(job, run.useDialog, run.textId, run.titleId);
    if (browser_) {
        browser_->NotifyEntriesChanged(*run.given);
        browser_->RefreshCategoryCounts();
    }
}

void CCategoryTreeCtrl::SetRating(CDirRefTable& entries, int rating)
{
    if (entries.GetCount() == 0)
        return;
    CategoryAssignmentJob job;
    bool folders = false;
    FilterEntries(entries, job.entries, &folders);
    job.kind = CategoryAssignmentJob::kRatingJob;
    job.rating = rating;
    job.browser = browser_;
    if (folders && !AskRateFolders(&job.recursive))
        return;
    if (browser_)
        browser_->SetAuxPointer(reinterpret_cast<void*>(1));
    RunJob(job, entries.GetCount() > kDirectLimit || folders, IDS_RATING_TEXT, IDS_RATING_TITLE);
    if (browser_) {
        browser_->SetAuxPointer(nullptr);
        browser_->NotifyEntriesChanged(entries);
    }
    if (job.ratingsNotStored)
        TellCatalogueChangeNotStored(Handle());
}

void CCategoryTreeCtrl::UncategorizeEntries(CDirRefTable& entries)
{
    if (browser_ && browser_->GetDataContext())
        browser_->GetDataContext()->GetCategoryManager()->UncategorizeEntries(&entries);
}

bool CCategoryTreeCtrl::CollectDroppedEntries(const QMimeData* data, CDirRefTable& entries)
{
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    DropDataReader reader;
    reader.ReadFormats(data);
    if (!context || !reader.CollectEntries(false, true))
        return false;
    for (const std::string& path : reader.GetFiles())
        if (DirEntryRefCountPtr entry = context->GetEntry(path))
            entries.Add(entry);
    return entries.GetCount() > 0;
}

DWORD CCategoryTreeCtrl::GetFileDragEffect(const QMimeData* data)
{
    CDirRefTable entries;
    if (!CollectDroppedEntries(data, entries))
        return DROPEFFECT_NONE;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        DirEntryRefCountPtr entry = entries.GetAtOrNull(i);
        if (entry->IsExcluded() || (entry->IsContainer() && IsVirtualPlace(entry)))
            return DROPEFFECT_NONE;
    }
    return DROPEFFECT_LINK;
}
