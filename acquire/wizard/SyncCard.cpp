#include "acquire/wizard/SyncCard.h"

#include "acquire/devices/AcquireFLController.h"
#include "core/ThreadLib.h"
#include "platform/files/Paths.h"

#include <unistd.h>

#include <memory>

std::vector<SyncCardFile> CardFilesOf(CAcquireFLController& controller)
{
    std::vector<SyncCardFile> files;
    const int count = controller.GetItemCount(true);
    for (int item = 0; item < count; ++item) {
        SyncCardFile file;
        file.path = controller.GetItemSourcePath(item);
        file.name = controller.GetItemFileName(item);
        files::FileFacts facts;
        if (!file.path.empty() && files::GetFileFacts(file.path, &facts) == ERROR_SUCCESS) {
            file.time = facts.lastWrite;
            file.size = facts.size;
        }
        files.push_back(std::move(file));
    }
    return files;
}

int MarkNewFiles(CAcquireFLController& controller, const std::vector<SyncJoin>& joins)
{
    const std::vector<SyncCardFile> files = CardFilesOf(controller);
    int fresh = 0;
    for (std::size_t item = 0; item < files.size(); ++item) {
        const bool old = IsOldCardFile(files[item], joins);
        controller.SetItemCheck(static_cast<int>(item), old ? 0 : 1);
        fresh += old ? 0 : 1;
    }
    return fresh;
}

void DeleteFiles(const SyncDeletion& deletion)
{
    const std::size_t count = deletion.paths.size();
    for (std::size_t k = 0; k < count; ++k) {
        if (deletion.cancel && deletion.cancel->load())
            break;
        if (deletion.progress)
            deletion.progress(k, count, deletion.paths[k]);
        ::unlink(deletion.paths[k].c_str());
    }
    if (deletion.done)
        deletion.done();
}

namespace {

unsigned DeletionThread(void* data)
{
    std::unique_ptr<SyncDeletion> deletion(static_cast<SyncDeletion*>(data));
    DeleteFiles(*deletion);
    return 0;
}

} // namespace

DWORD StartDeleteFilesThread(SyncDeletion deletion)
{
    auto* job = new SyncDeletion(std::move(deletion));
    const DWORD id = ThreadLib::CreateThread(DeletionThread, job);
    if (id == 0) {
        delete job;
        return 0;
    }
    ThreadLib::StartThread(id);
    return id;
}
