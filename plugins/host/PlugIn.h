#pragma once
// PlugIn: the host's wrapper of one family of one plug-in module, the base of the family
// wrappers (ID_PlugIn for decoders, IE_PlugIn for encoders, ...). It knows the module's path,
// size and time, keeps its own copy of the plug-in's description, loads and unloads the module
// on demand, binds the family's exports by name, describes itself from the info cache in the
// settings when it can, and runs every call into the plug-in under one rule:
//
//   disabled -> the family's disabled code; not loaded and Load fails -> the disabled code;
//   export missing -> the family's not-implemented code; otherwise the export's answer. With
//   fault catching on, a fault (or a C++ exception) inside the call runs the fault reaction and
//   answers the disabled code. Each call is journalled (module, file) while it runs, so that a
//   fault that ends the process is blamed at the next start.
//
// Threads: calls through one wrapper may come from several threads at once; Load, Unload and
// the description hold the wrapper's lock (re-entrant), and so does the fault reaction except
// while it asks or tells the user, which happens on the user-interface thread (a fault on a
// worker hands the question over and waits without the lock). The lock is never taken after
// the quarantine's.

#include "core/RegKey.h"
#include "platform/base/Types.h"
#include "platform/modules/CallJournal.h"
#include "platform/modules/FaultGuard.h"
#include "platform/sync/Sync.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class PlugInManager;

// What tells the families apart.
struct PlugInFamily {
    DWORD flag;                 // LVX_FAMILY_...
    const char* tag;            // "IDP": the prefix without '_', and the info cache's sub-key
    LONG disabledCode;          // disabled, cannot be loaded, or faulted
    LONG missingCode;           // the export is missing
    const char* const* exports; // names in binding order
    int exportCount;
    std::uint64_t requiredMask; // bit i: exports[i] is required
    // Indices into exports of the shared exports; -1 when the family has none.
    int init, free, getPlugInInfo, showPlugInDialog, getError, help, errorHandler;
};

// The request of the settings list for one cell of a plug-in's row.
struct PlugInListText {
    int column;
    char* text;
    int size;
};

class PlugIn {
public:
    enum Flags : WORD {
        kDescribed = 1, // the module is a plug-in of this family
        kEnabled = 2,
        kHasDialog = 4,
        kHasHelp = 8,
    };
    // Load's answers.
    enum LoadResult { kLoaded = 0, kCannotLoad = 1, kNotOfFamily = 2, kInitRefused = 3, kNoDescription = 4 };

    static constexpr WORD kNewOrder = 0x8000;
    static constexpr WORD kCacheVersion = 100;

    PlugIn(PlugInManager& manager, const PlugInFamily& family);
    virtual ~PlugIn();
    PlugIn(const PlugIn&) = delete;
    PlugIn& operator=(const PlugIn&) = delete;

    void SetModule(const std::string& path, DWORD size, FILETIME lastWrite);

    int Load();
    // Calls the family's Free first while an enabled plug-in is loaded.
    void Unload();
    bool HasRequiredExports() const;
    void ClearEntryPoints();
    virtual LONG ShowPlugInDialog(LvxWindow parent);
    LONG Help(LvxWindow parent, int32_t type, int32_t reserved);
    LONG GetError(LONG code, char* text, int32_t size);

    bool WriteInfoCache(RegKey& cache);
    bool ReadInfoCache(RegKey& cache);
    void FreeInfo();
    // Column 0 the module's file name, 2 the description, 4 the module's folder; the families
    // with formats add column 3. Other columns leave the text unchanged.
    virtual void GetListText(PlugInListText& request);

    // The fault reaction: asks the plug-in what to do, blames the file (quarantine) when one
    // is known, tells the user, disables the plug-in. On any thread; windows are shown on the
    // user-interface thread only.
    void OnFaultWithFile(const char* file);
    void OnFaultWithHandle(LvxImageHandle image);

    const PlugInFamily& GetFamily() const { return family_; }
    const std::string& GetPath() const { return path_; }
    std::string GetFileName() const;
    std::string GetFolder() const;
    DWORD GetFileSize() const { return size_; }
    FILETIME GetFileTime() const { return time_; }
    WORD GetOrder() const { return order_.load(); }
    void SetOrder(WORD order) { order_.store(order); }
    WORD GetFlags() const { return flags_.load(); }
    bool IsDescribed() const { return (GetFlags() & kDescribed) != 0; }
    bool IsEnabled() const { return (GetFlags() & kEnabled) != 0; }
    void SetEnabled(bool enabled);
    bool IsLoaded() const { return loaded_.load() != 0; }
    // The wrapper's copy of the description, null when none; valid until FreeInfo or the next
    // description (take the wrapper's lock around longer uses).
    const PlugInInfoRecord* GetInfo() const { return description_ ? &description_->info : nullptr; }
    LONG AddUse() { return InterlockedIncrement(&useCount_); }
    LONG ReleaseUse() { return InterlockedDecrement(&useCount_); }
    CriticalSection& GetLock() { return lock_; }

    // The wrapper's own copy of a description; the families derive their format storage.
    struct Description {
        virtual ~Description() = default;
        PlugInInfoRecord info{};
    };

protected:
    class CacheWriter;
    class CacheReader;

    const Description* GetDescription() const { return description_.get(); }

    // A copy of the plug-in's record and its formats; null when they cannot be copied.
    virtual std::unique_ptr<Description> CopyInfo(const PlugInInfoRecord& info) = 0;
    // The family's info cache body after the header.
    virtual void WriteCacheBody(CacheWriter& writer) const = 0;
    virtual std::unique_ptr<Description> ReadCacheBody(CacheReader& reader) const = 0;

    // The shared first 56 bytes of the information record, as the cache holds them.
    static void WriteInfoHead(CacheWriter& writer, const PlugInInfoRecord& info);
    static bool ReadInfoHead(CacheReader& reader, PlugInInfoRecord* info);
    // Copies a fixed text field, always ending it with a NUL.
    static void CopyText(char* to, const char* from, std::size_t size);
    // Appends texts while they fit the request's buffer (column 3).
    static void AppendListNames(PlugInListText& request, const std::vector<std::string>& names);
    // List column 3 of a decoder or encoder: the short names of its formats, read under the
    // plug-in's lock because the description may be replaced while the list asks.
    template <class Family> static void AppendFormatNames(Family& plugIn, PlugInListText& request)
    {
        CriticalSection& lock = plugIn.GetLock();
        lock.Enter();
        std::vector<std::string> names;
        int count = 0;
        const auto* formats = plugIn.GetFormats(&count);
        for (int i = 0; i < count; ++i)
            names.emplace_back(formats[i].shortName);
        AppendListNames(request, names);
        lock.Leave();
    }

    // Whether the export at the index is bound (false while the module is not loaded).
    bool IsBound(int index) const { return index >= 0 && index < family_.exportCount && entries_[index].load(); }

    // Which file a fault inside a call blames.
    enum class Blame { None, File, Handle };

    // The common rule, for export index `index` of type Fn.
    template <class Fn, class... Args> LONG Call(int index, Blame blame, const void* subject, Args... args)
    {
        if (!IsEnabled())
            return family_.disabledCode;
        if (!IsLoaded() && Load() != kLoaded)
            return family_.disabledCode;
        return CallBound<Fn>(index, blame, subject, args...);
    }

    // The rule without the enabled and loaded steps (Init and GetPlugInInfo inside Load).
    template <class Fn, class... Args> LONG CallBound(int index, Blame blame, const void* subject, Args... args)
    {
        // Counted before the entry is read: an Unload that sees no call in flight has cleared
        // the entries already, so no call can start in a module being freed.
        CallScope scope(*this);
        Fn fn = index >= 0 ? reinterpret_cast<Fn>(entries_[index].load()) : nullptr;
        if (!fn)
            return family_.missingCode;
        struct Frame {
            Fn fn;
            std::tuple<Args...> args;
            LONG result;
            bool threw;
        } frame{fn, std::tuple<Args...>(args...), 0, false};
        auto thunk = [](void* context) {
            auto* f = static_cast<Frame*>(context);
            try {
                f->result = std::apply(f->fn, f->args);
            } catch (...) {
                f->threw = true;
            }
        };
        int slot = Journal(blame, subject);
        bool returned = true;
        if (CatchesFaults())
            returned = modules::RunGuarded(thunk, &frame);
        else
            thunk(&frame);
        LeaveJournal(slot);
        if (returned && !frame.threw)
            return frame.result;
        if (blame == Blame::File)
            OnFaultWithFile(static_cast<const char*>(subject));
        else if (blame == Blame::Handle)
            OnFaultWithHandle(const_cast<void*>(subject));
        else
            OnFaultWithFile(nullptr);
        return family_.disabledCode;
    }

    PlugInManager& manager_;

private:
    // Counts a call in flight; the last call to leave frees modules that were unloaded while
    // it ran.
    class CallScope {
    public:
        explicit CallScope(PlugIn& owner) : owner_(owner) { owner_.callsInFlight_.fetch_add(1); }
        ~CallScope()
        {
            if (owner_.callsInFlight_.fetch_sub(1) == 1 && owner_.retiredModules_.load() > 0)
                owner_.FreeRetiredModules();
        }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        PlugIn& owner_;
    };

    void FreeRetiredModules();
    bool CatchesFaults() const;
    int Journal(Blame blame, const void* subject);
    void LeaveJournal(int slot);
    bool BindEntryPoints();
    void DropModule();
    void OnFault(const std::string& file);
    void TellUserOfFault();
    int AskErrorHandler();

    const PlugInFamily& family_;
    std::string path_;
    void* module_ = nullptr;
    std::atomic<WORD> order_{kNewOrder};
    std::atomic<WORD> flags_{kEnabled};
    DWORD size_ = 0;
    FILETIME time_{};
    LONG useCount_ = 0;
    CriticalSection lock_;
    std::atomic<LONG> loaded_{0};
    std::unique_ptr<Description> description_;
    std::unique_ptr<std::atomic<void*>[]> entries_;
    // Calls running inside the module on any thread, and modules unloaded while calls ran
    // (freed by the last call to leave, or at destruction).
    std::atomic<int> callsInFlight_{0};
    std::atomic<int> retiredModules_{0};
    std::vector<void*> retired_;
};

// The info cache value: chunks of a 16-bit little-endian length and that many bytes.
class PlugIn::CacheWriter {
public:
    CacheWriter() { bytes_.reserve(1024); }
    // Begins a chunk; every Put until the next Begin goes into it.
    void Begin();
    void PutU16(WORD value);
    void PutU32(DWORD value);
    void PutBytes(const void* data, std::size_t size);
    // A text and its NUL.
    void PutText(const char* text);
    // False when a chunk grew past what its 16-bit length can say.
    bool IsValid() const { return valid_; }
    const std::vector<BYTE>& GetBytes();

private:
    void Close();
    std::vector<BYTE> bytes_;
    std::size_t chunkStart_ = SIZE_MAX;
    bool valid_ = true;
};

// Reads one chunk at a time; reads past a chunk's end give zeros, so a shorter chunk from an
// older writer leaves the rest zero and a longer one from a newer writer is skipped whole.
class PlugIn::CacheReader {
public:
    CacheReader(const BYTE* data, std::size_t size) : data_(data), size_(size) {}
    // False when no chunk is left or the chunk runs past the value's end.
    bool NextChunk();
    WORD GetU16();
    DWORD GetU32();
    void GetBytes(void* out, std::size_t size);
    // Up to and without the NUL (or the chunk's end).
    std::string GetText();
    bool AtChunkEnd() const { return cursor_ >= chunkEnd_; }

private:
    const BYTE* data_;
    std::size_t size_;
    std::size_t next_ = 0;
    std::size_t cursor_ = 0;
    std::size_t chunkEnd_ = 0;
};
