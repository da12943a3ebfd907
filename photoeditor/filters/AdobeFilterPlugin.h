#pragma once
// One Photoshop-compatible filter module: its filters as read from the file or the cache, the
// loading that running them needs, and running one of them on a picture.
//
// Descriptions are read from the file without loading it (ModuleResources.h). Only an ELF
// module can run here; a Windows module is listed with its filters, none of them runnable.
// A module is loaded only around one run or one about box, and only when the file belongs to
// the user or root and no one else may write it.
//
// Threads: a module object is shared by every editor window. Load, Unload, the cache and the
// descriptions are used on the main thread; Run on one thread at a time (the busy mark refuses
// a second), which may be a window's worker; About on the main thread.

#include "photoeditor/filters/ModuleResources.h"
#include "plugins/interface/FilterModule.h"

#include "imaging/Dib.h"
#include "platform/base/Types.h"
#include "platform/modules/Module.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class QWidget;
namespace modules {
class CallJournal;
}

namespace filters {

// The editor frame's colours and its answer to a filter that reports bad parameters.
struct FilterColours {
    COLORREF foreground = 0;
    COLORREF background = 0x00FFFFFF;
    int continueAfterBadParameters = 1;
};

struct FilterRunRequest {
    int filterIndex = 0;
    QWidget* owner = nullptr;     // enabled again when a filter faults
    const Dib* picture = nullptr; // 24-bit
    const Dib* mask = nullptr;    // 8-bit, the picture's size, or null
    RECT selection{};             // right and bottom exclusive; used only with a mask
    Dib** result = nullptr;       // the filtered picture, the caller's
    const FilterColours* colours = nullptr;
    std::function<void(int done, int total)> progress;
    // The filter's question whether the user pressed Esc.
    std::function<bool()> aborted;
    // Each call into the module is journalled here when given.
    modules::CallJournal* journal = nullptr;
    // Runs the call on the thread that shows windows and answers once it has run, or false
    // when it could not be run (the window went away); the parameters selector, where a filter
    // shows its dialog, goes through it. Empty runs every selector on the calling thread.
    std::function<bool(const std::function<void()>& call)> onWindowThread;
};

// Run's results.
enum : int {
    kFilterDone = 0,
    kFilterCancelled = -5,
    kFilterNotApplicable = -6,
    kFilterFaulted = -7,
    kFilterBusy = -8,
    kFilterFailed = -999,
};

class AdobeFilterPlugin {
public:
    struct FilterInfo {
        std::string name;
        std::string category;
        std::string entryName;
        PsFilterEntry entry = nullptr; // while loaded
        bool hasCaseInfo = false;
        CaseInfo caseInfo{};
        std::vector<FilterProperty> properties;
    };

    explicit AdobeFilterPlugin(std::string path);
    virtual ~AdobeFilterPlugin();
    AdobeFilterPlugin(const AdobeFilterPlugin&) = delete;
    AdobeFilterPlugin& operator=(const AdobeFilterPlugin&) = delete;

    // Reads the filters from the file without loading it: 0, -1 when the path is empty or the
    // file is not a module, -3 without descriptions, -4 for a refused kind, -999 for unequal
    // PiMI and _8BFM counts (the filters read before a stop are kept, and the result is 0 then).
    int ReadDescriptions();
    // Reads the filters and loads the module, with the entry points: 0, -1 when it cannot be
    // loaded (not a module of this machine, or not the user's), -3 without descriptions.
    int Load();
    void Unload();
    bool IsLoaded() const { return module_ != nullptr; }
    // An ELF module, which this machine can load.
    bool IsRunnable() const { return format_ == ModuleFormat::Elf; }

    // 0 when the cache holds the module under its path with the file's current time (the
    // filters then come from it, without entry points or case information), -1 otherwise.
    int ReadCache(const std::string& keyPath);
    void WriteCache(const std::string& keyPath) const;

    const std::string& Path() const { return path_; }
    int GetFilterCount() const { return static_cast<int>(filters_.size()); }
    const FilterInfo* GetFilter(int index) const;
    // At most length - 1 bytes and a zero; 0.
    int GetFilterName(int index, char* buffer, int length) const;
    int GetFilterCategory(int index, char* buffer, int length) const;

    // Shows the filter's about box (the module must be loaded); 0.
    int About(int index, QWidget* owner);
    // Runs the filter on the picture: kFilterDone with *request.result set, or a code above.
    // The module must be loaded.
    int Run(const FilterRunRequest& request);
    bool IsBusy() const;

private:
    void AdoptDescriptions(std::vector<FilterDescription>&& descriptions);

    std::string path_;
    ModuleFormat format_ = ModuleFormat::Unknown;
    FILETIME cachedTime_{};
    modules::ModuleHandle module_ = nullptr;
    std::vector<FilterInfo> filters_;
    // Set by the run under way; a second run of the module, from any window, is refused.
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
};

} // namespace filters
