#pragma once
// The journal of calls in progress: before a risky call the caller writes what it calls and
// on what (two texts, for example a plug-in module and a picture file) and clears the entry
// after the call. A process that dies inside the call leaves its entry behind, and the next
// process to start collects it and can blame the module and the file.
//
// Each process writes its own file "<pid>.calls" in the journal folder and holds a lock on
// it while it lives; a file whose lock can be taken belongs to a process that is gone. The
// file holds a fixed number of slots, one per call in progress, so calls on several threads
// never wait for each other; a call that finds every slot taken is simply not journalled.
// The slots are mapped into memory (the file's blocks reserved at the open), so an entry costs
// no system call; entries are not synchronised to disc: they survive the death of the process,
// not of the machine.
//
// Threads: Enter and Leave may be called from any thread; Open and Close from one thread. A
// call still in progress at a Close writes nowhere that matters.

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace modules {

class CallJournal {
public:
    static constexpr int kSlotCount = 64;
    static constexpr std::size_t kMaxText = 4096;

    struct Entry {
        std::string subject;
        std::string object;
    };

    CallJournal() = default;
    ~CallJournal();
    CallJournal(const CallJournal&) = delete;
    CallJournal& operator=(const CallJournal&) = delete;

    // Creates the folder when needed and this process's journal file in it. False when the
    // file cannot be made; the journal then records nothing.
    bool Open(const std::string& folder);
    // Removes this process's file.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // The slot that holds the entry, -1 when nothing was written (not open, every slot
    // taken, or a text longer than kMaxText, which is never cut since a cut path names
    // another file).
    int Enter(std::string_view subject, std::string_view object);
    // Clears the slot; -1 does nothing.
    void Leave(int slot);

    // The entries left in the journals of processes that are gone; their files are removed.
    static std::vector<Entry> CollectAbandoned(const std::string& folder);

    // The user's journal folder: $XDG_STATE_HOME/lumvex/<name> ($HOME/.local/state when
    // XDG_STATE_HOME is not set).
    static std::string DefaultFolder(const char* name);

private:
    bool MapSlots();

    int fd_ = -1;
    std::string path_;
    // The mapped slots while the journal is open. A call that began before a Close may still
    // write its entry or clear it afterwards: the range then holds plain memory in place of the
    // file (spare_), which the next Open maps the file over again.
    std::atomic<unsigned char*> slots_{nullptr};
    unsigned char* spare_ = nullptr;
    std::atomic<bool> taken_[kSlotCount] = {};
};

} // namespace modules
