#pragma once
// The "estimate new file size" of the crop and resize pages: the picture is written in the
// edited file's format (or as JPEG when that fails) into a temporary file "qor..." made
// exclusively in the per-user runtime folder, and the file's size is what the page shows. The
// temporary file is removed on every path, whether the writing worked or not.
//
// FileSizeEstimator runs one estimate at a time on a worker thread of the thread library
// (ThreadLib, which the program opens at start): the worker works on its own copy of the
// picture, asks for spinner steps and hands the result text to the page window only through
// posted messages, and never touches a window. A new estimate, Stop and the destructor stop
// the running one and wait for it.
//
// Threads: EstimateFileSize runs on any thread; FileSizeEstimator belongs to the page's
// (user-interface) thread.

#include "imaging/Dib.h"
#include "platform/ui/Window.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class PlugInManager;

// The messages the worker posts to the page window, each with the estimate's serial number in
// wParam: a spinner step, and the result, the file size as FormatFileSize writes it (a
// PayloadOf<std::string>). Private to the page and its estimator.
enum : UINT {
    WM_ESTIMATE_SPIN = WM_USER + 235,
    WM_ESTIMATE_DONE = WM_USER + 236,
};

// Writes the picture to the path in the format; 0 when the file is complete. The default
// writes through the image writer of the plug-in manager SetEstimatePlugInManager named.
using EstimateEncoder = std::function<int(const Dib& picture, DWORD format, const std::string& path,
                                          ProgressCallback progress, void* context)>;

// The program's plug-in manager, set once the plug-ins are loaded and cleared before they go;
// without one (and without an encoder of the tests) every estimate fails.
void SetEstimatePlugInManager(PlugInManager* manager);
// Replaces the way estimates write (tests); an empty function restores the default.
void SetEstimateEncoder(EstimateEncoder encoder);

// The 4-character code of JPEG, the estimate's fallback format.
DWORD JpegFormatCode();

// The byte count of the picture written in the format, else as JPEG when the progress still
// answers "go on"; -1 when both fail or the progress stopped the work.
LONGLONG EstimateFileSize(const Dib& picture, DWORD format, ProgressCallback progress, void* context);

class FileSizeEstimator {
public:
    FileSizeEstimator() = default;
    ~FileSizeEstimator() { Stop(); }
    FileSizeEstimator(const FileSizeEstimator&) = delete;
    FileSizeEstimator& operator=(const FileSizeEstimator&) = delete;

    // Stops a running estimate, then starts one for a copy of picture resampled (box filter)
    // to width x height, each at least 3, that reports to page. False when the copy or the
    // thread cannot be made.
    bool Start(const Dib& picture, DWORD format, int width, int height, HWND page);
    // Clears the keep-going flag without waiting (a render starts).
    void Cancel();
    // Clears the keep-going flag and waits until the worker has ended.
    void Stop();
    bool IsRunning() const;
    // Whether a message's wParam comes from the current estimate (not one stopped since).
    bool IsCurrent(WPARAM serial) const { return job_ && serial == serial_; }
    // While the estimate goes on, the next of "|", "/", "--", "\"; afterwards "--".
    std::string NextSpinnerText();

    struct Job;

private:
    std::shared_ptr<Job> job_;
    DWORD thread_ = 0;
    WPARAM serial_ = 0;
    int spinner_ = 0;
};
