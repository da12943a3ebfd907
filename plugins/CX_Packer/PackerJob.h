#pragma once
// One run of the create-archive command: gathers the selected files, creates or opens the
// archive through the chosen archive manager, adds the files under their names relative to
// the common folder, completes the archive and only then, when asked, deletes the sources.
// A run that fails leaves no newly created archive behind.
//
// Threads: Run is the worker thread's; it talks to the user only through PackerUi, whose
// implementation hands the questions to the user-interface thread. Cancel may be called from
// any thread.

#include "plugins/CX_Packer/PackerNames.h"
#include "plugins/host/ArchivePlugIn.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace packer {

// The command's texts (its string table).
const char* Text(int id);

class PackerUi {
public:
    virtual ~PackerUi() = default;
    virtual void Log(const std::string& text) = 0;
    virtual void Progress(int position, int range) = 0;
    // Text 24 with the path: true to go on.
    virtual bool AskContinue(const std::string& path) = 0;
    // Dialog 111: the archive's password was wrong; false when cancelled.
    virtual bool RetypePassword(std::string* password) = 0;
    // Dialogs 112 and 109: the password of the archive, entered and confirmed; false when
    // cancelled.
    virtual bool AskArchivePassword(std::string* password) = 0;
    // Text 19: nothing to add.
    virtual void NoFiles() = 0;
};

struct PackerRequest {
    std::vector<Selected> selection;
    std::string archivePath;
    AM_PlugIn* plugIn = nullptr;
    DWORD formatCode = 0;
    std::vector<char> params; // the add-parameters block
    bool overwrite = false;
    bool includeHidden = true;
    bool includeSubfolders = false;
    bool deleteSources = false;
    bool usePassword = false;
    std::string password;
    int32_t* result = nullptr; // bit 0 set while the archive holds the new files
};

class PackerJob {
public:
    PackerJob(PackerRequest request, PackerUi& ui) : request_(std::move(request)), ui_(ui) {}
    ~PackerJob();

    // True when the archive was completed.
    bool Run();
    void Cancel() { cancelled_ = true; }
    bool IsCancelled() const { return cancelled_.load(); }

    struct Entry {
        std::string path;
        std::string name; // relative to the common folder
        bool folder = false;
    };
    const std::vector<Entry>& Entries() const { return entries_; }
    std::uint64_t Total() const { return total_; }
    std::uint64_t Packed() const { return packed_; }

private:
    bool Gather();
    void GatherPath(std::string path, bool top);
    bool Fail(LONG code, const char* text);
    void DeleteSources();
    void RemoveArchiveIfCreated();

    static int32_t PasswordCallback(void* data, uint32_t flags, const char* name, int32_t size, char* buffer);
    static int32_t AddProgress(void* data, int32_t done, int32_t total, int32_t reserved, const char* text);
    static int32_t CloseProgress(void* data, int32_t done, int32_t total);

    PackerRequest request_;
    PackerUi& ui_;
    std::atomic<bool> cancelled_{false};
    bool userCancelled_ = false;
    std::vector<Entry> entries_;
    LvxArchiveHandle handle_ = nullptr;
    bool created_ = false;
    std::uint64_t total_ = 0;
    std::uint64_t packed_ = 0;
};

} // namespace packer
