#pragma once
// The records the browser frame's messages and notices carry.

#include "browser/BrowserFrameIds.h"
#include "core/ColourManagementBlock.h"
#include "model/EntryTree.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <string>

class COptions;
class IBrowser;

// What message 1425 answers the print dialog: the block it sent.
using ColourSettingsReply = ColourManagementBlock;

// The total size of the listed entries, as the total-size worker posts it: formatted, and the
// byte count the file list keeps as its total.
struct TotalSizeText {
    std::string text;
    std::int64_t bytes = 0;
};

// Acquisition from a drive or disc (kind 0) or a scanner or camera (kind 1).
struct DeviceRequest {
    int kind = 0;
    std::string text;
};

// A device or offline-disc request as a browser received it (message and record).
struct ReceivedDeviceRequest {
    UINT message = 0;
    int kind = 0;
    std::string text;
};

// Records of notifications that carry a word and a pointer, or the options.
struct FlagsNotification {
    std::int32_t code = 0;
    std::intptr_t value = 0;
};
// The options' record is also a BrowserNotification: the observers that read every notice as one
// find the flags in its value.
struct OptionsNotification : BrowserNotification {
    OptionsNotification() { code = kNotifyOptionsChanged; }
    std::int32_t flags = 0;
    COptions* options = nullptr;
    IBrowser* browser = nullptr;
};
