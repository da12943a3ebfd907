#pragma once
// The process's list of Photoshop-compatible filter modules: the plug-in folders the user
// chose (profile section "PluginFolders"), the scan of those folders, and the cache of each
// module's filters (key "PhotoshopPlugins", one binary value per module path) that spares
// reading every module at every scan.
//
// A scan reads descriptions from the files and never loads a module.
//
// Threads: the main thread (every editor window lives there); the tables are not locked.

#include "photoeditor/filters/AdobeFilterPlugin.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace filters {

class AdobePlugInManager {
public:
    // profileKeyPath is the program's key below the user hive ("Software\Qor Systems\...").
    explicit AdobePlugInManager(std::string profileKeyPath);
    // After a scan, writes the folder list and the cache back.
    ~AdobePlugInManager();
    AdobePlugInManager(const AdobePlugInManager&) = delete;
    AdobePlugInManager& operator=(const AdobePlugInManager&) = delete;

    // The program option "AutoScanPSFolder" (1 when never set); read at each scan.
    void SetAutoScanOption(const int* autoScanPSFolder) { autoScan_ = autoScanPSFolder; }

    // Reads the folder list; called once at start-up.
    void LoadFolderList();
    // Empties the list and scans the folders; progress (index, count) may be null. 0.
    int Rescan(const std::function<void(int index, int count)>& progress);
    bool HasScanned() const { return scanned_ == 1; }

    int GetPlugInCount() const { return static_cast<int>(plugIns_.size()); }
    AdobeFilterPlugin* GetPlugIn(int index) const;

    int GetFolderCount() const { return static_cast<int>(folders_.size()); }
    // At most length - 1 bytes and a zero; nothing past the end of the list.
    void GetFolder(int index, char* buffer, int length) const;
    // Listed once by its exact text.
    void AddFolder(const std::string& path);
    void RemoveAllFolders() { folders_.clear(); }

    // Replaces the cache key with the listed modules' values.
    void SaveCache();
    const std::string& CacheKeyPath() const { return cacheKey_; }

private:
    bool FindPhotoshopFolder(std::string* folder) const;
    void SaveFolderList() const;

    std::string profileKey_;
    std::string foldersKey_;
    std::string cacheKey_;
    const int* autoScan_ = nullptr;
    int scanned_ = 0;
    std::vector<std::unique_ptr<AdobeFilterPlugin>> plugIns_;
    std::vector<std::string> folders_;
};

} // namespace filters
