#include "discs/burner/BurnerRecord.h"

#include "core/ThreadLib.h"
#include "platform/sync/Sync.h"

#include <new>

using namespace disc;

namespace {

constexpr DWORD kOneTrackDisc = 0x4000;

// One write: the sessions of the job's table of contents that are to be written, in order.
class RecordRun {
public:
    explicit RecordRun(const CBurnerRecord::Job& job) : job_(job) {}

    // Writes and answers the final result; the final report is the caller's to post.
    bool Run();

private:
    bool Cancelled() const { return job_.cancel && job_.cancel->IsSignalled(); }
    void Post(UINT message, WPARAM w, LPARAM l) const { PostMessage(job_.window, message, w, l); }
    void Fail()
    {
        Post(job_.completionMessage, 0, 0);
        success_ = false;
    }
    void WriteSession(std::size_t index, bool discBegun);
    void WriteTrack(const Session& session, std::size_t trackIndex, bool sessionBegun);
    void CopyTrack(const Track& track, bool final);
    bool CopyStep(DWORD blocks);

    const CBurnerRecord::Job& job_;
    std::unique_ptr<unsigned char[]> buffer_;
    bool success_ = true;
    DWORD total_ = 0;
    DWORD position_ = 0;
    DWORD lastTrack_ = 0;
    DWORD running_ = 0;
};

bool RecordRun::Run()
{
    // A transfer of no blocks would never move the copy on: it has no buffer.
    const std::size_t bytes = std::size_t(job_.transferBlocks) * kBlockBytes;
    if (bytes)
        buffer_.reset(new (std::nothrow) unsigned char[bytes]);
    if (!buffer_)
        return false;
    const std::vector<Session>& sessions = job_.toc.sessions;
    std::size_t first = sessions.size();
    for (std::size_t i = 0; i < sessions.size() && first == sessions.size(); ++i)
        if (sessions[i].NeedProcessing())
            first = i;
    if (first < sessions.size())
        lastTrack_ = static_cast<DWORD>(sessions[first].tracks.size());
    DWORD mode = DWORD(job_.speed) & 0xFF;
    if (sessions.size() == 1 && sessions.front().tracks.size() == 1)
        mode |= kOneTrackDisc;
    const bool discBegun = !Cancelled() && job_.writer->BeginDisc(job_.toc, mode);
    total_ = job_.toc.TOCSize(nullptr);
    for (std::size_t i = 0; i < sessions.size(); ++i)
        if (sessions[i].NeedProcessing())
            WriteSession(i, discBegun);
    if (!discBegun || !job_.writer->EndDisc())
        Fail();
    return success_ && !Cancelled();
}

void RecordRun::WriteSession(std::size_t index, bool discBegun)
{
    const Session& session = job_.toc.sessions[index];
    position_ = session.address;
    const bool begun = !Cancelled() && discBegun && job_.writer->BeginSession(index);
    for (std::size_t t = 0; t < session.tracks.size(); ++t) {
        WriteTrack(session, t, begun);
        ++running_;
    }
    if (!begun || !job_.writer->EndSession(index))
        Fail();
}

void RecordRun::WriteTrack(const Session& session, std::size_t trackIndex, bool sessionBegun)
{
    const Track& track = session.tracks[trackIndex];
    if (!track.toWrite) {
        position_ += track.length;
        return;
    }
    const bool final = running_ + 1 == lastTrack_;
    const bool begun = !Cancelled() && sessionBegun && job_.writer->BeginTrack(track);
    // A track whose source cannot be read was not written, whatever the ends answer.
    const bool loaded = job_.reader->LoadMedium(track.source);
    if (!loaded || (begun && !Cancelled() && !job_.reader->BeginRead(track))) {
        if (begun)
            Fail();
    } else if (begun && !Cancelled()) {
        CopyTrack(track, final);
    }
    job_.reader->Unload(true);
    if (!begun || !job_.writer->EndTrack())
        Fail();
}

void RecordRun::CopyTrack(const Track& track, bool final)
{
    DWORD remaining = track.length;
    while (remaining) {
        const DWORD n = std::min(job_.transferBlocks, remaining);
        if (Cancelled() || !CopyStep(n)) {
            if (job_.cancel)
                job_.cancel->Set();
            Fail();
            return;
        }
        remaining -= n;
        position_ += n;
        if (final && remaining == 0)
            Post(job_.completionMessage, success_ ? 1 : 0, 0);
        else
            Post(job_.progressMessage, total_ ? WPARAM(std::uint64_t(position_) * 100 / total_) : 0,
                 CBurnerRecord::RemainingMs(total_ > position_ ? total_ - position_ : 0, job_.speed));
    }
    job_.reader->EndRead();
}

// A transfer shorter than asked is a failure: the blocks left out would be missing on the disc.
bool RecordRun::CopyStep(DWORD blocks)
{
    return job_.reader->Read(buffer_.get(), blocks) == blocks &&
           job_.writer->WriteBlocks(buffer_.get(), blocks) == blocks;
}

} // namespace

struct CBurnerRecord::BurnThreadParam {
    Job job;
    std::shared_ptr<CWhenZero<unsigned char>> busy;
    RefCountPtr<CThreadStore::CQuitThread> quit;
};

CBurnerRecord::CBurnerRecord() : busy_(std::make_shared<CWhenZero<unsigned char>>())
{
    busy_->Set(0);
}

CBurnerRecord::~CBurnerRecord()
{
    threads_.QuitAll(false);
    WaitIdle();
}

void CBurnerRecord::WaitIdle()
{
    busy_->ZeroEvent().Wait(INFINITE);
}

DWORD CBurnerRecord::RemainingMs(DWORD blocksLeft, int speed)
{
    if (speed <= 0)
        return 0;
    const std::uint64_t kib = std::uint64_t(blocksLeft) * 2;
    return static_cast<DWORD>(kib / (std::uint64_t(speed) * 150) * 1000);
}

bool CBurnerRecord::Start(Job job)
{
    job_ = std::move(job);
    threads_.QuitAll(false);
    RefCountPtr<CThreadStore::CQuitThread> quit(new CThreadStore::CQuitThread);
    busy_->Increment();
    auto* param = new BurnThreadParam{job_, busy_, quit};
    const DWORD id = ThreadLib::CreateThread(&CBurnerRecord::ThreadMain, param);
    if (!id) {
        delete param;
        busy_->Decrement();
        return false;
    }
    threads_.Add(quit, id);
    if (ThreadLib::StartThread(id))
        return true;
    // A thread made but never started ends without running: what it was given is ours again,
    // and the busy count it would have lowered is lowered here, or the destructor would wait
    // for ever.
    ThreadLib::TerminateThread(id);
    quit->Unregister();
    delete param;
    busy_->Decrement();
    return false;
}

unsigned CBurnerRecord::ThreadMain(void* argument)
{
    if (!argument)
        return 1;
    std::unique_ptr<BurnThreadParam> param(static_cast<BurnThreadParam*>(argument));
    const bool written = RecordRun(param->job).Run();
    param->busy->Decrement();
    PostMessage(param->job.window, param->job.completionMessage, written ? 1 : 0, 1);
    param->quit->Unregister();
    return 0;
}
