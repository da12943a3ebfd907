#pragma once
// A synchronised card's bookkeeping: its settings block as the catalogue keeps it, the name a
// new card gets, which of its files are new, and what the clean-up after a transfer deletes
// from the card and records as copied.
//
// The clean-up works on the transfer's facts alone: a file counts as copied when this run
// copied it or when a join record of the card has its name and time. A file that was skipped,
// failed or changed since it was recorded is neither deleted nor recorded, whatever its tick.
//
// Threads: any; nothing here keeps state.

#include "platform/base/Types.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// A card's synchronisation settings: 864 bytes, little-endian, texts zero-terminated.
struct SyncDeviceSettings {
    static constexpr std::size_t kSize = 864;
    static constexpr std::size_t kTemplateSize = 256;
    static constexpr std::size_t kDestinationSize = 256;
    static constexpr std::size_t kSubfolderSize = 300;

    std::int32_t rename = 0;
    std::int32_t autoRotate = 1;
    std::int32_t keywordPrompt = 0;
    std::int32_t fileChoice = 0;     // 0 copy new files automatically, 1 always ask
    std::int32_t namingChoice = 1;   // 0 ask, 1 keep names into My Pictures, 2 custom
    std::int32_t storageChoice = 1;  // 0 ask, 1 delete all after copying, 2 custom
    std::int32_t deleteOption = 2;   // 0 keep, 1 let me choose, 2 delete all, 3 automatically
    std::int32_t automaticRule = 0;  // 0 free percentage, 1 room for pictures, 2 age
    std::int32_t ageUnit = 1;        // 0 days, 1 weeks, 2 months, 3 years
    std::int32_t subfolderChoice = 0;
    std::int32_t percentage = 80;
    std::int32_t pictureCount = 100;
    std::int32_t age = 1;
    std::string nameTemplate;
    std::string destination;
    std::string subfolder;

    // Texts longer than their field are cut on a character boundary so that a zero fits.
    std::vector<BYTE> ToBlock() const;
    // False, leaving *settings alone, unless the block is exactly kSize bytes; each text
    // ends at its zero or at its field's end.
    static bool FromBlock(const BYTE* block, std::size_t length, SyncDeviceSettings* settings);
};

// "裝置<n>" for the first n from 1 whose name is not taken; 1 when the names could not be read.
std::string DefaultDeviceName(const std::vector<std::string>& taken, bool listRead);

// A join record as the clean-up compares it: a file's name on the card and its time.
struct SyncJoin {
    std::string name;
    FILETIME time{};
};

// One file of the card as the clean-up sees it.
struct SyncCardFile {
    std::string path;
    std::string name;
    FILETIME time{};  // last write, UTC
    std::uint64_t size = 0;
};

bool IsOldCardFile(const SyncCardFile& file, const std::vector<SyncJoin>& joins);

// What the clean-up does: the files to delete, and the files whose join records stand after
// the run (the card's earlier records are all replaced by these).
struct SyncCleanUpPlan {
    std::vector<int> toDelete;
    std::vector<int> toRecord;
    // For let-me-choose: the files the files-to-delete page opens ticked.
    std::vector<int> toOffer;
};

struct SyncVolumeSpace {
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
};

// now: the local calendar time of the run. settings.storageChoice must not be 0 (the
// ask-each-time answer is resolved before). A file time that cannot become local time
// counts as not older than any cut-off.
SyncCleanUpPlan PlanCleanUp(const std::vector<SyncCardFile>& files, const std::set<int>& copiedThisRun,
                            const std::vector<SyncJoin>& joins, const SyncDeviceSettings& settings,
                            const SyncVolumeSpace& space, const SYSTEMTIME& now);

// The age rule's cut-off in local calendar time: days and weeks as spans, months by the month
// number (once wrapped into the year before, then normalised), years by the year.
SYSTEMTIME AgeCutOff(const SYSTEMTIME& now, int unit, int age);
