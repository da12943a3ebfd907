#pragma once
// SpiImage: a picture opened through a Susie plug-in, the handle of ID_SpiBridge's image
// exports. The plug-in is chosen by the file's extension and its IsSupported; its information
// and its picture are asked for from the data in memory, and when it cannot read memory from a
// temporary copy, made exclusively in a private folder of its own and removed with the handle.
// The picture it hands back becomes one packed DIB, after the bits block is checked to hold
// every row its header describes.
//
// Threads: the host serialises calls on one handle; calls into the plug-in hold its lock.

#include "plugins/decoders/SpiBridge/SpiPlugins.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace spi {

class SpiImage {
public:
    SpiImage(const IdpOpenRecord& source, std::shared_ptr<SpiPlugin> plugin);
    ~SpiImage();
    SpiImage(const SpiImage&) = delete;
    SpiImage& operator=(const SpiImage&) = delete;

    int32_t GetImageInfo(IdpImageInfo* info);
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info);
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output);

    const SpiPlugin& Plugin() const { return *plugin_; }
    // The temporary copy, "" when none was made.
    const std::string& TemporaryFile() const { return temporary_; }

private:
    // Asks the host for the first wanted bytes; how many are really there.
    std::size_t Available(std::size_t wanted);
    int32_t ReadInformation();
    bool MakeTemporaryFile();
    // GetPicture, or GetPreview when it gives at least the size asked for; false when none
    // gave both blocks, or (cancelled) when the host's progress callback stopped the plug-in.
    // The lock is held by the caller.
    bool TakePicture(const IdpDecodeParams* params, void** header, void** bits, bool* cancelled);

    IdpOpenRecord source_;
    std::string name_;
    bool named_ = false;
    std::shared_ptr<SpiPlugin> plugin_;
    IdpImageInfo info_{};
    bool infoRead_ = false;
    std::string temporary_;
    std::string temporaryFolder_;
};

// IDP_OpenImage over the plug-ins in table order: -3 without a record, -6 when none is loaded
// or none takes the data, -2 when a plug-in stays busy beyond the wait.
int32_t OpenSpiImage(const IdpOpenRecord* source, const PluginTable& plugins, SpiImage** image);

// A picture's BITMAPINFO and bits blocks (as a plug-in hands them back, sized by
// malloc_usable_size) as one packed DIB (malloc'd); null when the picture is compressed or a
// block is shorter than its header says.
void* PackDib(const void* header, const void* bits);

} // namespace spi
