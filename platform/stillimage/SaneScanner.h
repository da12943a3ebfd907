#pragma once
// One open SANE scanner. SANE backends are not safe to call from two threads at once: every
// call goes through one process-wide lock. SANE is started on first use and stays started (so
// SANE_CONFIG_DIR is read once). Internal to the layer and to platform/twain, whose data
// sources are these scanners.

#include "platform/stillimage/StillImage.h"

#include <sane/sane.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace stillimage {

// One page as the scanner sends it: grey or RGB rows of 1, 8 or 16 bits a sample (16-bit
// samples in the machine's order), top row first, bytesPerLine apart. lines is checked against
// the bytes.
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

    // Scans pages as PNG bytes: one, or while a feeder holds pages (at most maxPages). False
    // when no page could be scanned.
    bool ScanPages(int maxPages, std::vector<std::vector<std::uint8_t>>* pages);
    // The same, pages as the scanner sent them.
    bool ScanFrames(int maxPages, std::vector<SaneFrame>* frames);

private:
    int FindOption(const std::string& name);
    std::string ValueText(int index, const SANE_Option_Descriptor& option);
    // One page; SANE_STATUS_GOOD with its bytes.
    SANE_Status ScanPage(std::vector<std::uint8_t>* png);
    SANE_Status ScanFrame(SaneFrame* frame);
    // The pages the scanner holds, each handed to take; false when none was.
    bool ScanEach(int maxPages, const std::function<SANE_Status()>& take);

    SANE_Handle handle_ = nullptr;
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
