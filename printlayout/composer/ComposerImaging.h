#pragma once
// The composer's image decoder and image factory: the decoder reads picture files through
// the plug-in manager; the factory tells the main frame (message 1224) when requests finish.
//
// Threads: Decode and RequestsDone run on the image-factory worker; they touch no window and
// only post to the main window.

#include "platform/ui/Window.h"
#include "printlayout/engine/ImageFactory.h"

#include <atomic>

class PlugInManager;

enum : UINT { WM_TC_IMAGES_ARRIVED = 1224 };

class ComposerImageDecoder : public CImageDecoder {
public:
    explicit ComposerImageDecoder(PlugInManager& plugIns) : plugIns_(plugIns) {}
    int Decode(const char* path, int width, int height, QImage* out, int page, int flags) override;

private:
    PlugInManager& plugIns_;
};

class ComposerImageFactory : public CImageFactory {
public:
    void SetMainWindow(HWND window) { mainWindow_.store(window); }
    // Drains the finished list: one 1224 per distinct requestor.
    void RequestsDone() override;

private:
    std::atomic<HWND> mainWindow_{nullptr};
};
