#pragma once
// The quarantine of picture files that made decoders fault, and the map from open image
// handles to the files they were opened from (so that a fault in a later call on the handle
// can blame the file).
//
// Quarantined files are full paths, compared with exact case as every path here. The list is
// kept in the current user's settings under "Software\Qor Systems\PlugIns\V2\Quarantine":
// "enable" (DWORD, 1 when absent) and "quarantinedfiles" (REG_MULTI_SZ).

#include "platform/base/Types.h"
#include "platform/sync/Sync.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A hash map from pointer-sized keys to pointers, with separate chaining and bucket counts
// from a fixed ladder of primes. It holds the values, never owns them, and has no lock of its
// own. Before a new key is added the map grows to the next prime when it holds more entries
// than nine tenths of its buckets.
class HandleMap {
public:
    static constexpr std::size_t kLadder[] = {3,      7,      17,      37,      79,      163,      331,     673,
                                              1361,   2729,   5471,    10949,   21911,   43853,    87719,   175447,
                                              350899, 701819, 1403641, 2807303, 5614657, 11229331, 22458671};

    // Takes the first prime of the ladder not below the wanted size (the last one above it).
    explicit HandleMap(std::size_t wantedSize);
    ~HandleMap();
    HandleMap(const HandleMap&) = delete;
    HandleMap& operator=(const HandleMap&) = delete;

    // False, changing nothing, when the key is present already.
    bool Insert(std::uintptr_t key, void* value);
    // The value, null when the key is absent.
    void* Find(std::uintptr_t key) const;
    // Removes the key and answers its value (null when absent).
    void* Remove(std::uintptr_t key);
    // Walks the buckets in index order, each chain from its head.
    void ForEach(const std::function<void(std::uintptr_t key, void* value)>& visit) const;

    std::size_t GetCount() const { return count_; }
    std::size_t GetBucketCount() const { return bucketCount_; }

private:
    struct Node {
        std::uintptr_t key;
        void* value;
        Node* next;
    };

    std::size_t BucketOf(std::uintptr_t key) const { return key % bucketCount_; }
    void Grow();

    Node** buckets_ = nullptr;
    std::size_t bucketCount_ = 0;
    std::size_t ladderIndex_ = 0;
    std::size_t count_ = 0;
};

class PlugIn;
class RegKey;

// Why a decoder refuses a file on the list, and how the user takes it back.
std::string PutAsideText();

// The process's quarantine. Every operation runs under the quarantine's own lock, which is
// never taken before a wrapper's lock; the question to the user is asked without it. Usable
// from any thread.
class PlugInQuarantine {
public:
    // Asks whether a file may be added; true for yes. Called without owner and without a lock
    // of the host, on the thread that calls AskAndAdd (the plug-in manager calls it on the
    // user-interface thread). The default message box answers no on any other thread.
    using AskHook = std::function<bool(const char* fileName)>;

    static constexpr const char* kKey = "Software\\Qor Systems\\PlugIns\\V2\\Quarantine";

    PlugInQuarantine();
    ~PlugInQuarantine();
    PlugInQuarantine(const PlugInQuarantine&) = delete;
    PlugInQuarantine& operator=(const PlugInQuarantine&) = delete;

    // Reads the switch and the list from the settings.
    void Load();

    bool IsQuarantined(const IdpOpenRecord* source);
    // Whether the decoders refuse the file (a full path) because it is on the list.
    bool IsPutAside(const std::string& path);
    // A file that decoded after all (opened elsewhere, or with the switch off) is taken off the
    // list, in the settings too: it was blamed wrongly, for example for a run that was killed
    // while it decoded.
    void ForgetDecodedFile(LvxImageHandle handle);
    void RememberHandle(LvxImageHandle handle, const IdpOpenRecord* source);
    void ForgetHandle(LvxImageHandle handle);
    // The path the handle was opened from; "" when none is mapped.
    std::string PathOfHandle(LvxImageHandle handle);

    // Adds the file (after asking, unless addWithoutAsking) to the list in the settings, read
    // afresh so that what other processes added stays. True when it was added.
    bool AskAndAdd(PlugIn* plugIn, const std::string& path, bool addWithoutAsking);
    bool AskAndAddForHandle(PlugIn* plugIn, LvxImageHandle handle, bool addWithoutAsking);

    // Once only: frees every mapped path; later calls do nothing and answer false.
    void Close();

    bool IsEnabled();
    std::vector<std::string> GetFiles();
    // The quarantine dialog's edits: reads the list afresh; removes one file from the list in
    // memory; writes the list and the switch.
    void Reload();
    void RemoveFile(const std::string& path);
    void Store(bool enabled);
    // Replaces the question (a message box by default).
    void SetAskHook(AskHook hook);

private:
    static bool IsFilePath(const IdpOpenRecord* source);
    void ReadList();
    void WriteList(RegKey& key);

    CriticalSection lock_;
    DWORD enabled_ = 1;
    std::vector<std::string> files_;
    HandleMap handles_{2729};
    bool closed_ = false;
    AskHook ask_;
};
