#include "editing/pages/FileSizeEstimate.h"

#include "core/Formatting.h"
#include "core/ThreadLib.h"
#include "imaging/Geometry.h"
#include "platform/files/Paths.h"
#include "platform/sync/NamedSync.h"
#include "platform/sync/Sync.h"
#include "writing/ImageWriter.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

namespace {

std::mutex seamLock;
PlugInManager* plugIns = nullptr;
EstimateEncoder encoder;

int WriteThroughPlugIns(const Dib& picture, DWORD format, const std::string& path, ProgressCallback progress,
                        void* context)
{
    PlugInManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> guard(seamLock);
        manager = plugIns;
    }
    if (!manager)
        return -1;
    ImageWriter writer(*manager);
    // The caller made the file for this output: it is written as a new one.
    if (writer.Open(format, path.c_str(), true) != 0)
        return -1;
    EncodeImageRecord record{};
    record.header = picture.header;
    record.bits = picture.bits;
    record.pixelFormat = picture.GetPixelFormat();
    if (writer.WritePage(0, 1, &record, nullptr, progress, context) != 0) {
        writer.Abort();
        return -1;
    }
    return writer.Close(nullptr, nullptr, false);
}

EstimateEncoder CurrentEncoder()
{
    std::lock_guard<std::mutex> guard(seamLock);
    return encoder ? encoder : EstimateEncoder(&WriteThroughPlugIns);
}

// One attempt in a file of its own, which is gone again whatever the encoder did.
LONGLONG WriteAndMeasure(const Dib& picture, DWORD format, ProgressCallback progress, void* context)
{
    const std::string folder = NamedObjectFolder();
    std::string path;
    if (folder.empty() || files::MakeTempFile(folder, "qor", &path) != ERROR_SUCCESS)
        return -1;
    LONGLONG size = -1;
    if (CurrentEncoder()(picture, format, path, progress, context) == 0) {
        files::FileFacts facts;
        if (files::GetFileFacts(path, &facts) == ERROR_SUCCESS)
            size = static_cast<LONGLONG>(facts.size);
    }
    files::DeleteFile(path);
    return size;
}

bool GoesOn(ProgressCallback progress, void* context)
{
    return !progress || progress(context, 0, 1) != 0;
}

} // namespace

void SetEstimatePlugInManager(PlugInManager* manager)
{
    std::lock_guard<std::mutex> guard(seamLock);
    plugIns = manager;
}

void SetEstimateEncoder(EstimateEncoder replacement)
{
    std::lock_guard<std::mutex> guard(seamLock);
    encoder = std::move(replacement);
}

DWORD JpegFormatCode()
{
    return DWORD{'J'} | DWORD{'P'} << 8 | DWORD{'G'} << 16;
}

LONGLONG EstimateFileSize(const Dib& picture, DWORD format, ProgressCallback progress, void* context)
{
    const LONGLONG size = WriteAndMeasure(picture, format, progress, context);
    if (size >= 0 || !GoesOn(progress, context))
        return size;
    return WriteAndMeasure(picture, JpegFormatCode(), progress, context);
}

// ---- The worker ---------------------------------------------------------------------------------

// What the page and its worker share. The worker owns its picture; the page only clears
// keepGoing and waits on done.
struct FileSizeEstimator::Job {
    Dib picture;
    DWORD format = 0;
    int width = 0;
    int height = 0;
    HWND page = nullptr;
    WPARAM serial = 0;
    std::atomic<bool> keepGoing{true};
    std::chrono::steady_clock::time_point lastSpin = std::chrono::steady_clock::now();
    Event done{true, false};
};

namespace {

using Job = FileSizeEstimator::Job;
using OwnedDib = std::unique_ptr<Dib, void (*)(Dib*)>;

// The resampler's and the writer's progress: the keep-going flag, and a spinner step at most
// every 100 ms.
int KeepGoing(void* context, int, int)
{
    auto* job = static_cast<Job*>(context);
    if (!job->keepGoing.load())
        return 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - job->lastSpin > std::chrono::milliseconds(100)) {
        job->lastSpin = now;
        PostMessage(job->page, WM_ESTIMATE_SPIN, job->serial, 0);
    }
    return 1;
}

unsigned RunEstimate(void* data)
{
    // The worker's own reference: the page may drop its one while this runs.
    std::shared_ptr<Job> job(*static_cast<std::shared_ptr<Job>*>(data));
    delete static_cast<std::shared_ptr<Job>*>(data);
    OwnedDib resized(
        ResampleDibOrNull(&job->picture, std::max(3, job->width), std::max(3, job->height), 0, &KeepGoing, job.get()),
        DeleteDib);
    job->picture.Free();
    if (resized) {
        const LONGLONG size = EstimateFileSize(*resized, job->format, &KeepGoing, job.get());
        if (size >= 0 && job->keepGoing.load()) {
            char text[kFileSizeTextSize] = {};
            FormatFileSize(size, text);
            PostMessage(job->page, WM_ESTIMATE_DONE, job->serial, std::make_unique<PayloadOf<std::string>>(text));
        }
    }
    job->done.Set();
    return 0;
}

} // namespace

bool FileSizeEstimator::Start(const Dib& picture, DWORD format, int width, int height, HWND page)
{
    Stop();
    auto job = std::make_shared<Job>();
    if (!job->picture.Assign(picture))
        return false;
    job->format = format;
    job->width = width;
    job->height = height;
    job->page = page;
    job->serial = ++serial_;
    auto* handOver = new std::shared_ptr<Job>(job);
    const DWORD thread = ThreadLib::CreateThread(&RunEstimate, handOver);
    if (!thread) {
        delete handOver;
        return false;
    }
    ThreadLib::SetThreadName(thread, "File size estimate");
    job_ = std::move(job);
    thread_ = thread;
    spinner_ = 0;
    ThreadLib::StartThread(thread);
    return true;
}

void FileSizeEstimator::Cancel()
{
    if (job_)
        job_->keepGoing = false;
}

void FileSizeEstimator::Stop()
{
    if (!job_)
        return;
    job_->keepGoing = false;
    job_->done.Wait(INFINITE);
    ThreadLib::WaitForThreadEnd(thread_, INFINITE);
    job_.reset();
    thread_ = 0;
}

bool FileSizeEstimator::IsRunning() const
{
    return job_ && !job_->done.IsSignalled();
}

std::string FileSizeEstimator::NextSpinnerText()
{
    static const char* const kSpinner[] = {"|", "/", "--", "\\"};
    if (!job_ || !job_->keepGoing.load())
        return "--";
    const char* text = kSpinner[spinner_];
    spinner_ = (spinner_ + 1) % 4;
    return text;
}
