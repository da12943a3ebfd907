#pragma once
// A synchronised card's records in the catalogue: its sync-device record (found by the card's
// volume serial number, written "%d", with both marker bytes 255) holding its settings, and
// one join record per copied file still on the card.
//
// Threads: user-interface thread (the catalogue calls of the wizard run there).

#include "acquire/wizard/SyncDevice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DataManager {
class CDBFSAccess;
}

namespace syncbook {

using Access = DataManager::CDBFSAccess;

constexpr BYTE kCardMarker = 255;

// The serial as the record keeps it: signed decimal of the 32-bit number.
std::string SerialText(DWORD serial);
// The names of every sync-device record; *read false when the list could not be read.
std::vector<std::string> DeviceNames(Access* access, bool* read);
// True when the card is known: its settings (a block of the right size only) and its id.
bool LoadSyncDevice(Access* access, DWORD serial, SyncDeviceSettings* settings, std::int64_t* deviceId);
// Adds the card's record; its new id, 0 on failure.
std::int64_t RegisterSyncDevice(Access* access, const std::string& name, DWORD serial,
                                const SyncDeviceSettings& settings);
// The card's join records (an unreadable list reads as none: every file is new).
std::vector<SyncJoin> ReadJoins(Access* access, std::int64_t deviceId, std::vector<std::int64_t>* ids = nullptr);
// Replaces the card's join records by one for each file given; false when a call failed.
bool ReplaceJoins(Access* access, std::int64_t deviceId, const std::vector<SyncCardFile>& files,
                  const std::vector<int>& indexes);

} // namespace syncbook
