#include "acquire/devices/AcquireCard.h"

#include "model/DataManagerContext.h"
#include "model/FileOperation.h"
#include "model/FileTransfer.h"
#include "model/VirtualFolder.h"
#include "platform/files/Volumes.h"

#include <filesystem>
#include <system_error>

namespace {

bool IsNameCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllNameCharacters(const std::string& text, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i)
        if (!IsNameCharacter(text[i]))
            return false;
    return true;
}

// The rest of a card path after its root: DCIM/100ABCDE/IMG_0001.JPG.
bool IsDcfTail(const std::string& tail)
{
    // "DCIM/" (5) + folder (8) + "/" + name (8) + "." + extension (3).
    if (tail.size() != 5 + 8 + 1 + 8 + 1 + 3)
        return false;
    static const char kDcim[] = "DCIM";
    for (std::size_t i = 0; i < 4; ++i)
        if ((tail[i] & ~0x20) != kDcim[i])
            return false;
    if (tail[4] != '/' || tail[5] < '1' || tail[5] > '9' || !IsDigit(tail[6]) || !IsDigit(tail[7]))
        return false;
    if (!AllNameCharacters(tail, 8, 5) || tail[13] != '/' || !AllNameCharacters(tail, 14, 4))
        return false;
    bool nonZero = false;
    for (std::size_t i = 18; i < 22; ++i) {
        if (!IsDigit(tail[i]))
            return false;
        nonZero |= tail[i] != '0';
    }
    return nonZero && tail[22] == '.' && AllNameCharacters(tail, 23, 3);
}

std::string LastComponent(const std::string& path)
{
    const auto cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

struct CopyContext {
    IAcquireProgress* progress;
    std::uint64_t base;
};

int CopyProgress(TransferProgress* record)
{
    auto* context = static_cast<CopyContext*>(record->context);
    switch (record->state) {
    case kTransferProgress:
        if (context->progress) {
            context->progress->SetBytePosition(context->base + record->bytesDone);
            if (context->progress->IsCancelled())
                return kAnswerCancel;
        }
        return kAnswerUseName;
    default:
        // A name taken at the destination is never replaced: the copy fails instead.
        return kAnswerCancel;
    }
}

} // namespace

CAcquireFLControllerMSD::CAcquireFLControllerMSD(IBrowser* browser, const std::string& root)
    : CAcquireFLController(browser), root_(root)
{
    CDirRefTable files;
    if (GetDataContext() && !root_.empty())
        BrowseCard(root_, 0, files);
    SetEntries(files);
    ResetChecks();
}

CAcquireFLControllerMSD::~CAcquireFLControllerMSD() = default;

void CAcquireFLControllerMSD::BrowseCard(const std::string& folder, int depth, CDirRefTable& files)
{
    CDirRefTable entries;
    if (GetDataContext()->BrowseFolder(folder, nullptr, entries, BrowseSwitches{}) != 0)
        return;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        DirEntryRefCountPtr entry = entries.GetAtOrNull(i);
        if (!entry || entry->IsShortcut())
            continue;
        if (!entry->IsContainer(false, true))
            files.Add(entry);
        else if (depth < kMaxDepth)
            BrowseCard(entry->GetPath(false), depth + 1, files);
    }
}

bool CAcquireFLControllerMSD::IsDcfFilePath(const std::string& root, const std::string& path)
{
    if (root.empty() || path.size() <= root.size() || path.compare(0, root.size(), root) != 0)
        return false;
    std::size_t start = root.size();
    if (root.back() != '/') {
        if (path[start] != '/')
            return false;
        ++start;
    }
    return IsDcfTail(path.substr(start));
}

std::string CAcquireFLControllerMSD::GetItemFileName(int item)
{
    return LastComponent(GetItemPath(item));
}

std::int64_t CAcquireFLControllerMSD::GetItemSize(int item)
{
    const std::string path = GetItemPath(item);
    std::error_code error;
    const auto size = path.empty() ? 0 : std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

bool CAcquireFLControllerMSD::DownloadItem(int item, const std::string& path, IAcquireProgress* progress,
                                           std::uint64_t base)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    CDataManagerContext* context = GetDataContext();
    const auto cut = path.find_last_of('/');
    if (!entry || !context || cut == std::string::npos || cut + 1 >= path.size())
        return false;
    RefCountPtr<CVirtualFolder> folder;
    context->CreateFolder(folder, cut == 0 ? "/" : path.substr(0, cut));
    if (!folder)
        return false;
    CopyContext copy{progress, base};
    FileOperationRequest request;
    request.operation = FILEOP_COPY;
    request.entries = std::make_unique<CDirRefTable>();
    request.entries->Add(entry);
    request.progressCallback = &CopyProgress;
    request.progressContext = &copy;
    request.text = path.substr(cut + 1);
    request.target = folder;
    const int result = folder->DoFileOperation(&request, context);
    return result == FILEOP_DONE && !(progress && progress->IsCancelled());
}

bool CAcquireFLControllerMSD::CanDeleteItems()
{
    return files::IsVolumeWritable(root_);
}

void CAcquireFLControllerMSD::AddCompanions(CDirRefTable& entries)
{
    CDataManagerContext* context = GetDataContext();
    CDirRefTable withCompanions;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        DirEntryRefCountPtr entry = entries.GetAtOrNull(i);
        withCompanions.Add(entry);
        const std::string path = entry->GetPath(false);
        if (!IsDcfFilePath(root_, path))
            continue;
        const std::string companion = path.substr(0, path.size() - 3) + "THM";
        std::error_code error;
        if (companion == path || !std::filesystem::is_regular_file(companion, error))
            continue;
        DirEntryRefCountPtr thm = context->GetEntry(companion);
        bool listed = !thm;
        for (std::int32_t j = 0; j < entries.GetCount() && !listed; ++j)
            listed = entries.GetAtOrNull(j).GetOrNull() == thm.GetOrNull();
        for (std::int32_t j = 0; j < withCompanions.GetCount() && !listed; ++j)
            listed = withCompanions.GetAtOrNull(j).GetOrNull() == thm.GetOrNull();
        if (!listed)
            withCompanions.Add(thm);
    }
    entries.RemoveAll();
    for (std::int32_t i = 0; i < withCompanions.GetCount(); ++i)
        entries.Add(withCompanions.GetAtOrNull(i));
}

bool CAcquireFLControllerMSD::DeleteItems(const std::vector<int>& items)
{
    CDataManagerContext* context = GetDataContext();
    if (!context)
        return false;
    FileOperationRequest request;
    request.owner = GetListWindow();
    request.operation = FILEOP_DELETE;
    request.flags = FILEOP_PERMANENT | FILEOP_NO_CONFIRM_FILES | FILEOP_NO_CONFIRM_READONLY | FILEOP_NO_NOTIFY;
    request.entries = std::make_unique<CDirRefTable>();
    for (int item : items)
        if (DirEntryRefCountPtr entry = GetEntryForFetch(item))
            request.entries->Add(entry);
    AddCompanions(*request.entries);
    StopFetchThread(8000);
    return ::DeleteEntries(&request, context) == FILEOP_DONE;
}
