#pragma once
// One open SANE scanner. SANE backends are not safe to call from two threads at once: every
// call goes through one process-wide lock. SANE is started on first use and stays started (so
// SANE_CONFIG_DIR is read once). Internal to the layer and to platform/twain, whose data
// sources are these scanners.

#include "platform/stillimage/StillImage.h"

#include <sane/sane.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace stillimage {

// One page as the scanner sends it: grey or RGB rows of 1, 8 or 16 bits a sample (16-bit
// samples in the machine's order), top row first, bytesPerLine apart. lines is checked against
// the bytes. A three-pass scanner's red, green and blue frames come joined as one RGB page.
struct SaneFrame {
    bool rgb = false;
    int depth = 8;
    int width = 0;
    int lines = 0;
    int bytesPerLine = 0;
    int resolution = 0; // dots per inch, 0 when the scanner does not say
    std::vector<std::uint8_t> data;
};

class SaneSession {
public:
    // Opens the named device; IsOpen tells whether it answered.
    explicit SaneSession(const std::string& name);
    ~SaneSession();
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }

    struct Option {
        int index;
        std::string name, title;
        SANE_Value_Type type;
        SANE_Int size;
        std::vector<std::string> choices; // a string list, or the numbers of a word list
        double minimum = 0, maximum = 0;  // a range
        bool range = false;
        std::string value;                // as text
    };
    // The options that are active and can be set, of the kinds the dialog shows.
    std::vector<Option> Options();
    // Sets an option from text; false when the scanner refuses.
    bool SetOption(const std::string& name, const std::string& value);
    // The option's value as text; "" when there is no such option.
    std::string GetOption(const std::string& name);

    // Scans pages as PNG bytes (16-bit samples kept): one, or while a feeder holds pages (at
    // most maxPages). False when no page could be scanned; LastStatus says why the scan ended.
    // May run on a worker while another thread calls Cancel and ScanProgress.
    bool ScanPages(int maxPages, std::vector<std::vector<std::uint8_t>>* pages);
    // The same, pages as the scanner sent them.
    bool ScanFrames(int maxPages, std::vector<SaneFrame>* frames);
    // Stops a scan running on another thread, or about to start there: the scanner is told at
    // once (sane_cancel, which SANE lets any thread call at any time) and no further page is
    // started.
    void Cancel();
    // How the last scan ended: SANE_STATUS_GOOD, or the status that stopped it (a jam, an
    // empty feeder, the cover open, a cancel, an error). A feeder that empties after a page
    // ends the scan well.
    SANE_Status LastStatus() const { return lastStatus_.load(); }
    // Per cent of the page being scanned (0 while the scanner does not say how long it is).
    int ScanProgress() const { return progress_.load(); }
    // A SANE status in words.
    static std::string StatusText(SANE_Status status);

private:
    int FindOption(const std::string& name);
    std::string ValueText(int index, const SANE_Option_Descriptor& option);
    // One page; SANE_STATUS_GOOD with its bytes.
    SANE_Status ScanPage(std::vector<std::uint8_t>* png);
    SANE_Status ScanFrame(SaneFrame* frame);
    // One frame's bytes after sane_start, with its parameters.
    SANE_Status ReadFrame(SANE_Parameters* parameters, std::vector<std::uint8_t>* data);
    // The pages the scanner holds, each handed to take; false when none was.
    bool ScanEach(int maxPages, const std::function<SANE_Status()>& take);

    SANE_Handle handle_ = nullptr;
    std::atomic<bool> cancelled_{false};
    std::atomic<SANE_Status> lastStatus_{SANE_STATUS_GOOD};
    std::atomic<int> progress_{0};
};

// The process-wide lock of every SANE call, and SANE started.
class SaneUse {
public:
    SaneUse();
    ~SaneUse();
    SaneUse(const SaneUse&) = delete;
    SaneUse& operator=(const SaneUse&) = delete;
    bool Started() const { return started_; }
    static std::recursive_mutex& Lock();

private:
    bool started_ = false;
};

} // namespace stillimage
