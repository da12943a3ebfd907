#include "model/EntrySelection.h"

#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "plugins/host/PlugInManager.h"

#include <memory>
#include <vector>

namespace {

class FolderAnswers : public SelectionFolder {
public:
    explicit FolderAnswers(RefCountPtr<CVirtualFolder> folder) : folder_(std::move(folder)) {}
    // The desktop's places (the Desktop, Computer, Network) hold no catalogue folder.
    bool CanCatalogue() override
    {
        return folder_->IsFileSystemFolder() && !folder_->IsDesktop() && !folder_->IsMyComputer() &&
               !folder_->IsNetwork();
    }
    int GetDriveType() override { return static_cast<int>(folder_->GetDriveType()); }
    bool IsArchiveFolder() override { return folder_->IsArchiveFolder() != 0; }
    bool IsOfflineMedia() override { return folder_->IsOfflineMedia() != 0; }

private:
    RefCountPtr<CVirtualFolder> folder_;
};

class EntryAnswers : public SelectionEntry {
public:
    explicit EntryAnswers(DirEntryRefCountPtr entry) : entry_(std::move(entry)) {}

    bool GetCapabilities(Capabilities* can) override
    {
        if (!entry_->GetFolder())
            return false;
        int del = 0, rename = 0, move = 0, copy = 0, fileSystem = 0;
        entry_->GetCapabilities(&del, &rename, &move, &copy, &fileSystem);
        can->canDelete = del != 0;
        can->canRename = rename != 0;
        can->canMove = move != 0;
        can->canCopy = copy != 0;
        can->isFileSystemItem = fileSystem != 0;
        return true;
    }
    bool IsFile() override { return entry_->IsFile(); }
    bool IsContainer() override { return entry_->IsContainer(); }
    bool IsImage() override { return entry_->IsImage(); }
    bool HasDecoderFlag8() override { return entry_->HasDecoderFlag8(); }
    int IsDecoderFormat() override { return entry_->HasDecoderFlag4() || entry_->HasDecoderFlag8() ? 1 : 0; }
    bool IsVolumeRoot() override { return entry_->IsVolumeRoot(); }
    bool IsReadOnly() override { return entry_->IsReadOnly(); }
    bool IsFileSystemItem() override { return entry_->IsFileSystemItem(); }
    bool CanRename() override { return entry_->CanRename(); }
    bool Exists() override { return entry_->Exists(true, true); }
    CDataManagerContext* GetDataManager() override { return entry_->GetContext(); }
    SelectionFolder* OpenAsFolder() override
    {
        if (!ownFolder_) {
            RefCountPtr<CVirtualFolder> folder;
            entry_->OpenAsFolder(folder);
            if (!folder)
                return nullptr;
            ownFolder_ = std::make_unique<FolderAnswers>(folder);
        }
        return ownFolder_.get();
    }
    SelectionFolder* GetFolder() override
    {
        if (!folder_) {
            RefCountPtr<CVirtualFolder> folder = entry_->GetFolder();
            if (!folder)
                return nullptr;
            folder_ = std::make_unique<FolderAnswers>(folder);
        }
        return folder_.get();
    }
    bool GetImageType(DWORD* code) override { return entry_->GetImageType(code, 0); }
    bool GetPath(std::string* path) override
    {
        *path = entry_->GetPath(true);
        return !path->empty();
    }
    bool GetExtendedInfoFlag(int* value) override
    {
        bool flag = false;
        if (!entry_->GetExtendedInfoFlag(&flag, 0))
            return false;
        *value = flag ? 1 : 0;
        return true;
    }

private:
    DirEntryRefCountPtr entry_;
    std::unique_ptr<FolderAnswers> ownFolder_;
    std::unique_ptr<FolderAnswers> folder_;
};

} // namespace

int ComputeEntrySelection(CSelectionProperties& summary, const CDirRefTable& entries, int callerValue)
{
    std::vector<std::unique_ptr<EntryAnswers>> answers;
    std::vector<SelectionEntry*> pointers;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        answers.push_back(std::make_unique<EntryAnswers>(entries[i]));
        pointers.push_back(answers.back().get());
    }
    // Whether a picture can be written is the installed encoders' answer; without a plug-in
    // manager no picture can be.
    PlugInManager* plugIns = GetFolderModelPlugIns().GetManager();
    std::unique_ptr<PlugInEncoderQuery> encoders = plugIns ? std::make_unique<PlugInEncoderQuery>(*plugIns) : nullptr;
    return summary.Compute(pointers, callerValue, encoders.get());
}

bool AnyEntryExcluded(const CDirRefTable& entries)
{
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        if (entries[i]->IsExcluded())
            return true;
    return false;
}
