#pragma once
// The filter catalogue of the photo editor's process: the filter host's module list
// (photoeditor/filters) as the editor windows' Photoshop-compatible filter menus see it. The
// program makes one at start-up, which reads the plug-in folders, and ends it after the last
// window, which writes the folders and the cache back once a scan has run.
//
// Threads: the main thread.

#include "photoeditor/filters/AdobePlugInManager.h"
#include "photoeditor/frame/FilterMenu.h"

class PhotoshopFilterHost : public IPhotoshopFilterCatalogue {
public:
    explicit PhotoshopFilterHost(const char* profileKeyPath);

    bool HasScanned() const override { return manager_.HasScanned(); }
    void Rescan(const std::function<void(int done, int total)>& progress) override;
    std::vector<PhotoshopFilterModule> Modules() const override;
    filters::AdobeFilterPlugin* PlugIn(int module) override { return manager_.GetPlugIn(module); }
    void SetAutoScanOption(int value) override { autoScan_ = value; }

    filters::AdobePlugInManager* FolderList() override { return &manager_; }
    filters::AdobePlugInManager& Manager() { return manager_; }

private:
    int autoScan_ = 1;
    filters::AdobePlugInManager manager_;
};
