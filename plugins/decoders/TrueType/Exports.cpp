// The exports of ID_TrueType, which shows TrueType fonts as pictures of a sample text.

#include "plugins/decoders/TrueType/FontDecoder.h"
#include "plugins/decoders/TrueType/FontSampleSettings.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

#include <dlfcn.h>

#include <mutex>

namespace {

const IDP_FormatInfoS kFormats[] = {
    {0, DecoderFormatCode('T', 'T', 'F'), "TrueType Font Decode Library", "TTF", "TTF\0TTC\0", "TTF", 0xD7AFD7, 0,
     nullptr},
};

const DecoderModuleRecords kRecords = {"TTF 圖檔匯入程式庫", kFormats, 1};

const IdpDecoderMaker kMakers[] = {&MakeDecoder<FontDecoder>};

// The dialog's module beside this one, loaded once and kept; null when it cannot be.
TrueTypeEditFontSampleFn DialogEntry()
{
    static std::once_flag once;
    static TrueTypeEditFontSampleFn entry = nullptr;
    std::call_once(once, [] {
        const std::string module = ThisModulePath();
        const std::size_t slash = module.rfind('/');
        const std::string path =
            (slash == std::string::npos ? std::string() : module.substr(0, slash + 1)) + kFontSampleDialogModule;
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
            entry = reinterpret_cast<TrueTypeEditFontSampleFn>(dlsym(handle, kEditFontSampleExport));
    });
    return entry;
}

} // namespace

// The settings are read before the handshake, from the key the host's names make.
LVX_PLUGIN_EXPORT int32_t IDP_Init(const PlugInInitRecord* init)
{
    return ExportCall([&] {
        if (init)
            LoadFontSampleSettings(*init);
        return InitDecoderModule(init, kRecords);
    });
}

LVX_DECODER_INFO_EXPORT
LVX_DECODER_IMAGE_EXPORTS(kMakers)

LVX_PLUGIN_EXPORT int32_t IDP_Help(LvxWindow parent, int32_t type, int32_t)
{
    return OpenSkeletonHelp(parent, type, 50, 51);
}

// The about and settings dialog, modal; 0 once it was shown.
LVX_PLUGIN_EXPORT int32_t IDP_ShowPlugInDialog(LvxWindow)
{
    return ExportCall([&] {
        const TrueTypeEditFontSampleFn edit = DialogEntry();
        if (!edit)
            return static_cast<int32_t>(kIdpNotNow);
        FontSampleSettings settings = CurrentFontSampleSettings();
        const std::string version = FormatModuleVersion(0, 0, 0, 0);
        const FontSampleDialogHooks hooks = {[](const FontSampleSettings* s) { SetFontSampleSettings(*s); },
                                             [](const FontSampleSettings* s) { return SaveFontSampleSettings(*s); },
                                             version.c_str()};
        const int32_t answer = edit(&settings, &hooks);
        return answer < 0 ? answer : static_cast<int32_t>(kIdpOk);
    });
}
