#pragma once
// What the decoder benchmarks share: the standard picture plug-in loaded by the plug-in manager
// from a private plug-in folder with private settings stores, and the ways of decoding a file
// through it - the module's own exports, and the host's loaded image.

#include "BenchTools.h"
#include "core/RegKey.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace benchtools {

// The run's own settings stores, and a plug-in folder holding the module, so that the bench
// never touches the user's.
struct PrivatePlugInFolder {
    std::filesystem::path root;

    bool Make(const std::string& module)
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/lumvex_bench.XXXXXX";
        if (!mkdtemp(pattern))
            return false;
        root = pattern;
        fs::create_directories(root / "plugins");
        fs::create_directories(root / "journal");
        fs::create_directories(root / "out");
        setenv("LUMVEX_USER_SETTINGS", (root / "user-settings.db").c_str(), 1);
        setenv("LUMVEX_MACHINE_SETTINGS", (root / "machine-settings.db").c_str(), 1);
        std::error_code error;
        fs::copy_file(module, root / "plugins" / fs::path(module).filename(), error);
        return !error;
    }

    ~PrivatePlugInFolder()
    {
        if (!root.empty())
            std::filesystem::remove_all(root);
    }

    // Starts the manager over the plug-in folder and scans the families of the mask; the
    // number of plug-ins found, or -1 when the manager did not start.
    int StartManager(PlugInManager& manager, int mask) const
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
        key.WriteString("PIFolderV2", (root / "plugins").c_str());
        manager.SetJournalFolder((root / "journal").string());
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Lumvex";
        if (!manager.Init(host))
            return -1;
        manager.BeginUnattended();
        return manager.ScanFolders(mask);
    }
};

// The standard plug-in's decoder, scanned by the manager from the private folder; null when
// it did not load.
inline ID_PlugIn* LoadDecoder(PlugInManager& manager, const PrivatePlugInFolder& folder)
{
    if (folder.StartManager(manager, LVX_FAMILY_DECODER) != 1)
        return nullptr;
    Table<ID_PlugIn> decoders;
    manager.GetDecoders(decoders);
    return decoders.GetCount() == 1 ? decoders[0] : nullptr;
}

// The whole file, read into a buffer that this thread keeps from file to file, so that the
// module's side measures decoding, not the bench's allocations.
inline const std::vector<char>* ReadIntoBuffer(const std::string& path)
{
    static thread_local std::vector<char> bytes;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return nullptr;
    bytes.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    return in.read(bytes.data(), static_cast<long>(bytes.size())) ? &bytes : nullptr;
}

// The module's own exports through the host's wrapper: a whole page (the packed DIB the host
// takes) or every step of the band-by-band decode, shown at (showWidth, showHeight) (0: full
// size). The decoded width is put in *width.
inline bool PlugInDecode(ID_PlugIn& decoder, const std::string& path, bool steps, int32_t showWidth,
                         int32_t showHeight, int32_t* width)
{
    const std::vector<char>* bytes = ReadIntoBuffer(path);
    if (!bytes)
        return false;
    IdpOpenRecord record{};
    record.name = path.c_str();
    record.data = reinterpret_cast<const uint8_t*>(bytes->data());
    record.size = bytes->size();
    record.readUserData = &record;
    record.read = [](void* user, std::size_t wanted, std::size_t* available) -> int32_t {
        if (wanted > static_cast<IdpOpenRecord*>(user)->size)
            return 0;
        *available = wanted;
        return 1;
    };
    LvxImageHandle image = nullptr;
    if (decoder.OpenImage(&record, &image) != 0)
        return false;
    IdpDecodeParams params{};
    params.showWidth = showWidth;
    params.showHeight = showHeight;
    bool ok = false;
    if (!steps) {
        IdpDecodeOutput output{};
        ok = decoder.PageDecode(image, &params, &output) == 0 && output.dib;
        if (ok)
            std::memcpy(width, static_cast<const char*>(output.dib) + 4, 4);
        std::free(output.dib);
    } else {
        IdpDecodeStartInfo start{};
        ok = decoder.PageDecodeStart(image, &params, &start) == 0;
        for (int32_t done = 0; ok && done < start.height;) {
            IdpDecodeStep step{};
            ok = decoder.PageDecodeStep(image, &step) == 0 && step.pixels;
            done = step.rowsDone;
        }
        decoder.PageDecodeStop(image);
        *width = start.width;
    }
    decoder.CloseImage(image);
    return ok;
}

// The host's loaded image reading the file: a whole-page decode into the page's bitmap, or the
// viewer's band-by-band decode; box 0 for full size. The decoded width is put in *width.
inline bool HostDecode(PlugInManager& manager, const std::string& path, bool steps, int box, int32_t* width)
{
    Image image(manager, path.c_str());
    DecodeOptions options;
    options.targetWidth = box;
    options.targetHeight = box;
    if (!steps) {
        if (!image.Decode(options))
            return false;
    } else {
        if (!image.StartDecode(options))
            return false;
        std::vector<RECT> rects;
        while (!image.IsComplete()) {
            rects.clear();
            if (!image.DecodeStep(1000, &rects))
                return false;
        }
    }
    const ImagePage* page = image.GetPage(0);
    *width = page ? page->decodedWidth : 0;
    return page && page->bitmap;
}

} // namespace benchtools
