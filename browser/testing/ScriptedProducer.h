#pragma once
// A thumbnail producer for the fetch thread's tests: it answers each entry as scripted (0, 1
// or 2; 1 when nothing is said), logs every call in order, and may hold a call until the test
// lets it go. The context it comes with answers it as its item-state map.

#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/testing/TestContext.h"
#include "platform/base/Types.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

class SharedDib;
#include <vector>

namespace browsertest {

class ScriptedProducer : public ItemStateMap {
public:
    struct Call {
        std::string path;
        int width;
        int height;
        int fixedSize;
    };

    int FetchThumbnail(const DirEntryRefCountPtr& entry, int width, int height, int fixedSize) override;

    // The answer for the entry of the path.
    void SetAnswer(const std::string& path, int answer);
    // Calls for the path wait inside the producer until Release (or the producer's end).
    void Block(const std::string& path);
    void Release();
    // Waits until a call for the path is held; false after the time.
    bool WaitUntilBlocked(const std::string& path, std::chrono::milliseconds timeout);
    // While on, every call waits inside the producer until ReleaseHeld lets the calls held
    // then go (later calls are held again); turning it off lets every call go.
    void HoldAll(bool on);
    void ReleaseHeld();
    // Waits until count calls are held; the paths held, sorted (empty after the time).
    std::vector<std::string> WaitForHeld(std::size_t count, std::chrono::milliseconds timeout);
    // Waits until count calls were made; false after the time.
    bool WaitForCalls(std::size_t count, std::chrono::milliseconds timeout);
    // Waits until no call has come for the quiet time (the walk is over); the calls so far.
    std::vector<Call> CallsWhenQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(200));
    std::vector<Call> Calls();
    // Whether a call is inside the producer now.
    bool InCall();
    // From now on each call makes a thumbnail of the asked size in a colour of the path's own,
    // keeps it and answers 2 (made now), or 1 when it already holds one.
    void MakeThumbnails(bool on);
    static COLORREF ColourOf(const std::string& path);
    // A reference to the thumbnail held for the path, or null.
    SharedDib* Thumbnail(const std::string& path);
    std::size_t ThumbnailCount();
    ~ScriptedProducer() override;

private:
    void ReleaseHeldLocked();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, int> answers_;
    std::string blocked_;
    bool holding_ = false;
    bool holdAll_ = false;
    unsigned gate_ = 0;
    std::vector<std::string> held_;
    int inCall_ = 0;
    std::vector<Call> calls_;
    bool makeThumbnails_ = false;
    std::map<std::string, SharedDib*> thumbnails_;
};

// A test context whose item-state map is the producer.
class ProducerContext : public modeltest::TestDataManagerContext {
public:
    ItemStateMap* GetStateStorageMap() override { return &producer_; }
    bool LookupThumbnail(const DirEntryRefCountPtr& entry, SharedDib** out, int value, int mode) override;
    ScriptedProducer& Producer() { return producer_; }

private:
    ScriptedProducer producer_;
};

} // namespace browsertest
