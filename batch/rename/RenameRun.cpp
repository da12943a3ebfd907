// The rename run: names for every item, suffixes for names that collide, then two passes over
// the disk - every item onto a placeholder made exclusively in its own folder, then every item
// to its new name, never replacing a file - so names may be exchanged within one run. Whatever
// ends the run early puts every item back under its old name, again through placeholders, so
// the way back cannot collide either.

#include "batch/rename/RenameJob.h"

#include "batch/BatchResources.h"
#include "controls/TipDialog.h"
#include "core/WindowUtils.h"
#include "model/DataManagerContext.h"
#include "model/FileOperation.h"
#include "model/VirtualFolder.h"
#include "platform/base/LastError.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

namespace {

bool SameNoCase(const std::string& a, const std::string& b)
{
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// The name with "_" and the counter (at least width digits) before its last '.'.
std::string Suffixed(const std::string& name, int counter, int width)
{
    std::string number = std::to_string(counter);
    if (static_cast<int>(number.size()) < width)
        number.insert(0, static_cast<std::size_t>(width) - number.size(), '0');
    const std::size_t dot = name.rfind('.');
    std::string out = name;
    out.insert(dot == std::string::npos ? out.size() : dot, "_" + number);
    return out;
}

int DecimalDigits(std::size_t value)
{
    return static_cast<int>(std::to_string(value).size());
}

// Too long for the file system: a name over NAME_MAX bytes or a path over PATH_MAX.
bool TooLong(const std::string& folder, const std::string& name)
{
    return name.size() > NAME_MAX || files::Join(folder, name).size() + 1 > PATH_MAX;
}

// The question of the run that may be waived for the rest of the run (answered) and for good
// (setting, when its box is ticked). True to go on.
bool AskOkCancelOnce(HWND owner, int& answered, int& setting, UINT textId, UINT checkId, UINT captionId)
{
    if (answered)
        return true;
    COkCancelNoShowMessageBox box(BatchModule(), textId, checkId, captionId, IDI_QUESTION, setting,
                                  WidgetFromHandle(owner));
    if (box.DoModal() != IDOK)
        return false;
    answered = 1;
    if (box.GetAnswer())
        setting = 1;
    return true;
}

struct NamedItem {
    std::string name;
    int position;
};

class RenameRun {
public:
    RenameRun(RenameJob& job, HWND owner, RenameJob::ProgressFunction progress, void* data)
        : job_(job), owner_(owner), progress_(progress), data_(data),
          extensionAnswered_(job.NoWarnAboutExtensionChange), collisionsAccepted_(job.AutoResolveConflicts)
    {
    }

    int Go();
    void RollBack();

private:
    int NameItems(std::vector<NamedItem>& items);
    int ResolveCollisions(std::vector<NamedItem>& items);
    int ParkAll();
    int MoveAllToNewNames();
    int MoveToNewName(int k);
    bool Park(int i);
    bool Step() { return !progress_ || progress_(data_); }
    std::string FolderOf(int i) const { return files::ParentPath(job_.GetItem(i)->GetPath()); }
    void Report(int i);

    RenameJob& job_;
    HWND owner_;
    RenameJob::ProgressFunction progress_;
    void* data_;
    int extensionAnswered_;
    int collisionsAccepted_;
    std::vector<std::string> old_;    // each item's name before the run
    std::vector<std::string> new_;    // the names the collision pass gave
    std::vector<std::string> onDisk_; // what each item is called now
    std::vector<bool> parked_;        // the item carries a placeholder's name
};

int RenameRun::Go()
{
    const int count = job_.GetItemCount();
    for (int i = 0; i < count; ++i)
        old_.emplace_back(files::FileName(job_.GetItem(i)->GetPath()));
    onDisk_ = old_;
    parked_.assign(static_cast<std::size_t>(count), false);
    new_.assign(static_cast<std::size_t>(count), std::string());
    std::vector<NamedItem> items;
    int code = NameItems(items);
    if (code == RenameJob::kRenamed)
        code = ResolveCollisions(items);
    if (code == RenameJob::kRenamed)
        code = ParkAll();
    if (code == RenameJob::kRenamed)
        code = MoveAllToNewNames();
    return code;
}

int RenameRun::NameItems(std::vector<NamedItem>& items)
{
    for (int i = 0; i < job_.GetItemCount(); ++i) {
        const std::string name =
            job_.MakeNewName(old_[static_cast<std::size_t>(i)], job_.Template, std::int64_t{job_.StartIndex} + i,
                             job_.FileNameCase, job_.UseNumbers == 0, job_.UseSearchAndReplace != 0, job_.GetItem(i));
        items.push_back({name, i});
        if (HasForbiddenCharacter(name)) {
            MessageBoxRes(BatchModule(), owner_, IDS_RENAME_FORBIDDEN, IDS_RENAME_CAPTION, MB_OK);
            return RenameJob::kForbiddenCharacter;
        }
        if (!extensionAnswered_ && RenameJob::ExtensionChanged(old_[static_cast<std::size_t>(i)], name) &&
            !AskOkCancelOnce(owner_, extensionAnswered_, job_.NoWarnAboutExtensionChange, IDS_RENAME_EXTENSION_CHANGE,
                             IDS_RENAME_EXTENSION_CHECK, IDS_RENAME_SHEET_CAPTION))
            return RenameJob::kExtensionDeclined;
    }
    return RenameJob::kRenamed;
}

int RenameRun::ResolveCollisions(std::vector<NamedItem>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const NamedItem& a, const NamedItem& b) {
        return QString::fromUtf8(a.name).compare(QString::fromUtf8(b.name), Qt::CaseInsensitive) < 0;
    });
    std::size_t k = 0;
    while (k < items.size()) {
        if (k == 0 || !SameNoCase(items[k].name, items[k - 1].name)) {
            new_[static_cast<std::size_t>(items[k].position)] = items[k].name;
            ++k;
            continue;
        }
        if (!AskOkCancelOnce(owner_, collisionsAccepted_, job_.AutoResolveConflicts, IDS_RENAME_COLLISION,
                             IDS_RENAME_COLLISION_CHECK, IDS_RENAME_SHEET_CAPTION))
            return RenameJob::kCollisionsDeclined;
        const std::size_t first = k - 1;
        std::size_t end = k;
        while (end < items.size() && SameNoCase(items[end].name, items[k].name))
            ++end;
        const int width = DecimalDigits(end - first);
        int counter = 1;
        for (std::size_t m = first; m < end; ++m) {
            std::string candidate;
            do
                candidate = Suffixed(items[m].name, counter++, width);
            while (IsNameTaken(candidate, new_));
            items[m].name = candidate;
            new_[static_cast<std::size_t>(items[m].position)] = candidate;
        }
        k = end;
    }
    return RenameJob::kRenamed;
}

// A placeholder of the item's kind, made exclusively in its folder, and the item renamed onto
// it; a placeholder the rename did not take is removed again.
bool RenameRun::Park(int i)
{
    const std::string folder = FolderOf(i);
    const bool isFolder = files::IsFolder(job_.GetItem(i)->GetPath());
    std::string placeholder;
    const LONG made = isFolder ? files::MakeTempFolder(folder, "qor", &placeholder)
                               : files::MakeTempFile(folder, "qor", &placeholder, ".tmp");
    if (made != ERROR_SUCCESS)
        return false;
    const std::string name(files::FileName(placeholder));
    if (!job_.RenameItem(owner_, i, name, true)) {
        std::error_code ignored;
        std::filesystem::remove(placeholder, ignored); // an empty placeholder only
        return false;
    }
    onDisk_[static_cast<std::size_t>(i)] = name;
    parked_[static_cast<std::size_t>(i)] = true;
    return true;
}

int RenameRun::ParkAll()
{
    for (int i = 0; i < job_.GetItemCount(); ++i) {
        if (!Step())
            return RenameJob::kCancelled;
        if (!Park(i))
            return RenameJob::kRenameFailed;
    }
    return RenameJob::kRenamed;
}

int RenameRun::MoveAllToNewNames()
{
    for (int k = 0; k < job_.GetItemCount(); ++k) {
        if (!Step())
            return RenameJob::kCancelled;
        const int code = MoveToNewName(k);
        if (code != RenameJob::kRenamed)
            return code;
        Report(k);
    }
    return RenameJob::kRenamed;
}

// A name that is taken - found before the rename, or taken by another file just before it
// (the rename never replaces) - gets the next suffix.
int RenameRun::MoveToNewName(int k)
{
    const std::string& wanted = new_[static_cast<std::size_t>(k)];
    const std::string folder = FolderOf(k);
    std::string name = wanted;
    for (int counter = 1;;) {
        while (files::Exists(files::Join(folder, name))) {
            if (!AskOkCancelOnce(owner_, collisionsAccepted_, job_.AutoResolveConflicts, IDS_RENAME_COLLISION,
                                 IDS_RENAME_COLLISION_CHECK, IDS_RENAME_SHEET_CAPTION))
                return RenameJob::kCollisionsDeclined;
            name = Suffixed(wanted, counter++, 0);
        }
        if (TooLong(folder, name)) {
            MessageBoxRes(BatchModule(), owner_, IDS_RENAME_PATH_TOO_LONG, IDS_RENAME_CAPTION, MB_OK);
            return RenameJob::kPathTooLong;
        }
        SetLastError(ERROR_SUCCESS);
        if (job_.RenameItem(owner_, k, name))
            break;
        if (GetLastError() != ERROR_FILE_EXISTS)
            return RenameJob::kRenameFailed;
    }
    onDisk_[static_cast<std::size_t>(k)] = name;
    parked_[static_cast<std::size_t>(k)] = false;
    return RenameJob::kRenamed;
}

// The old path leaves the list and the new one joins it; an item that kept its name changed
// nothing.
void RenameRun::Report(int i)
{
    const std::string& before = old_[static_cast<std::size_t>(i)];
    const std::string& now = onDisk_[static_cast<std::size_t>(i)];
    if (before == now)
        return;
    const std::string folder = FolderOf(i);
    if (job_.DeletedFiles)
        job_.DeletedFiles->push_front(files::Join(folder, before));
    if (job_.CreatedFiles)
        job_.CreatedFiles->push_front(files::Join(folder, now));
}

// Items that already carry a new name are parked first, so that no old name is still held by
// another item when its owner comes back for it. Failures are passed over; an item that could
// not get its old name back is reported under the name it has.
void RenameRun::RollBack()
{
    const int count = job_.GetItemCount();
    for (int i = 0; i < count; ++i)
        if (!parked_[static_cast<std::size_t>(i)] &&
            onDisk_[static_cast<std::size_t>(i)] != old_[static_cast<std::size_t>(i)])
            Park(i);
    for (int i = 0; i < count; ++i)
        if (onDisk_[static_cast<std::size_t>(i)] != old_[static_cast<std::size_t>(i)] &&
            job_.RenameItem(owner_, i, old_[static_cast<std::size_t>(i)])) {
            onDisk_[static_cast<std::size_t>(i)] = old_[static_cast<std::size_t>(i)];
            parked_[static_cast<std::size_t>(i)] = false;
        }
    for (std::list<std::string>* list : {job_.ModifiedFiles, job_.CreatedFiles, job_.DeletedFiles})
        if (list)
            list->clear();
    for (int i = 0; i < count; ++i)
        Report(i);
}

} // namespace

bool RenameJob::RenameItem(HWND, int position, const std::string& newName, bool ontoPlaceholder)
{
    DirEntryRefCountPtr entry = GetItem(position);
    if (!entry || !Context)
        return false;
    FileOperationRequest request;
    // The run tells the user what went wrong itself; the folder renames silently.
    request.owner = nullptr;
    request.flags = FILEOP_NO_CONFIRM_READONLY | FILEOP_NO_NOTIFY;
    if (ontoPlaceholder)
        request.flags |= FILEOP_ONTO_PLACEHOLDER;
    request.operation = FILEOP_RENAME;
    request.entries->Add(entry);
    request.target = entry->GetFolder();
    request.text = newName;
    return Context->RunFileOperation(&request, false, nullptr);
}

// A path that another item took over is not gone: reporting it deleted would take the
// newcomer's catalogue record with it.
static void KeepTakenOverPaths(std::list<std::string>* deleted, const std::list<std::string>* created)
{
    if (!deleted || !created)
        return;
    deleted->remove_if([created](const std::string& path) {
        return std::find(created->begin(), created->end(), path) != created->end();
    });
}

int RenameJob::Execute(HWND owner, ProgressFunction progress, void* data)
{
    RenameRun run(*this, owner, progress, data);
    const int code = run.Go();
    if (code != kRenamed)
        run.RollBack();
    KeepTakenOverPaths(DeletedFiles, CreatedFiles);
    return code;
}
