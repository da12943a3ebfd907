#pragma once
// The Susie plug-ins of ID_SpiBridge: every ".spi" module of one folder that exports the Susie
// functions and says it is an import plug-in ("00IN"), kept in the user's order with an enabled
// flag each, and the format records published for the enabled ones, one per file filter.
//
// Settings live under "Software\Qor Systems\PlugIns\ID_SpiBridge": "Folder" (REG_SZ; the
// bridge's own folder when missing) and one REG_DWORD per plug-in, named by its full path: the
// position in the low 16 bits, enabled (1) or not (0) in the high 16 bits. They are written
// under the user's key, which any user can write, and read from it, a value it lacks from the
// machine's key.
//
// Threads: the table and the records change only at initialisation and in the dialog (the
// user-interface thread); the image calls take a snapshot of the table. Each plug-in's calls
// from the image exports go through its own lock (see SpiCall).

#include "plugins/decoders/SpiBridge/SusiePlugin.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace spi {

// One accepted Susie plug-in; unloaded when the last holder lets go (an open image keeps its
// plug-in loaded through a folder change).
struct SpiPlugin {
    SpiPlugin() = default;
    SpiPlugin(const SpiPlugin&) = delete;
    SpiPlugin& operator=(const SpiPlugin&) = delete;
    ~SpiPlugin();

    void* module = nullptr;
    std::string path;
    // The extensions (without "*." or ".") of every filter, for choosing the plug-in.
    std::vector<std::string> extensions;
    std::timed_mutex lock;
    std::uint16_t position = 0x8000; // a plug-in the settings do not know comes last
    std::uint16_t enabled = 1;
    SusieGetPluginInfo getPluginInfo = nullptr;
    SusieIsSupported isSupported = nullptr;
    SusieGetPictureInfo getPictureInfo = nullptr;
    SusieGetPicture getPicture = nullptr;
    SusieGetPicture getPreview = nullptr; // may be missing

    // An entry of GetPluginInfo; "" when the plug-in has none.
    std::string Info(int index) const;
    // The file filters (indices 2, 4, ...) up to the first that fails or is at most 2 characters.
    std::vector<std::string> Filters() const;
    // The file name of the path.
    std::string Title() const;
};

using PluginTable = std::vector<std::shared_ptr<SpiPlugin>>;

extern const char* const kSettingsKey;

// A filter's extensions: "*.jpg;*.jpeg" gives jpg and jpeg.
std::vector<std::string> FilterExtensions(const std::string& filter);

// The folder named by the settings, else the bridge's own; it ends with '/'.
std::string PluginFolder();
// Writes "Folder"; false when the key cannot be written.
bool WritePluginFolder(const std::string& folder);
// Loads every acceptable plug-in of the folder, in the order its settings give (new ones after
// the known ones, by file name), positions renumbered from 0.
PluginTable LoadPlugins(const std::string& folder);
// Writes each plug-in's position and flag; false when they cannot all be kept.
bool WritePluginSettings(const PluginTable& plugins);
// Sorts by position and renumbers from 0.
void SortByPosition(PluginTable& plugins);

// The format records of the enabled plug-ins, owning their texts.
class FormatRecords {
public:
    void Build(const PluginTable& plugins);
    const IDP_FormatInfoS* Data() const { return records_.empty() ? nullptr : records_.data(); }
    std::uint32_t Count() const { return static_cast<std::uint32_t>(records_.size()); }

private:
    std::vector<IDP_FormatInfoS> records_;
    std::vector<std::string> lists_;
};

// The module's state: the plug-ins and their records.
struct Bridge {
    std::mutex lock; // guards the table's pointer, not the plug-ins
    PluginTable plugins;
    FormatRecords formats;
    bool initialised = false;
};
Bridge& TheBridge();
PluginTable PluginSnapshot();
// Loads the plug-ins of the folder the settings name and rebuilds the records; the module's
// information record then describes them.
void ReloadPlugins();
// Rebuilds the records from the table as it stands (after the dialog changed it).
void RebuildFormats();

// How long an image call waits for a plug-in that another thread is calling (10 s); tests
// shorten it.
std::chrono::milliseconds CallWait();
void SetCallWait(std::chrono::milliseconds wait);

} // namespace spi
