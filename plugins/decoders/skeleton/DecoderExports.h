#pragma once
// The IDP_ exports that every decoder plug-in forwards to the skeleton in the same way. A
// plug-in's export file defines its records, its decoder makers and its help topics, then
// says LVX_DECODER_EXPORTS once; the exports stay in the module itself, as the host binds
// them there by name. No exception leaves an export (see ExportCall). A plug-in that needs an
// export of its own in place of one of the skeleton's (its own IDP_Init or IDP_Help) says the
// parts it keeps instead: LVX_DECODER_INIT_EXPORTS, LVX_DECODER_IMAGE_EXPORTS and
// LVX_DECODER_FORMAT_HELP_EXPORT.

#include "plugins/decoders/skeleton/DecoderModule.h"

#include <cstdint>
#include <new>

// A format's three-letter code as the format records keep it.
constexpr std::uint32_t DecoderFormatCode(char a, char b, char c)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16;
}

// The body of one export. An exception a decoder throws (an allocation that fails, a
// library's own error) must not cross the boundary, where the host would take it for a fault
// of the plug-in and ask to quarantine it: it ends the call with the family's code, -10 (no
// bitmap) when memory ran short, else -1 (internal error).
template <class Body> int32_t ExportCall(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return kIdpNoBitmap;
    } catch (...) {
        return kIdpInternal;
    }
}

// The page rule every decoder keeps, checked here before the decoder is called: a page outside
// 0 .. page count - 1 answers -9 (no such page), and a decode without its parameters -3.
template <class Call> int32_t CheckedPage(LvxImageHandle image, int32_t page, Call&& call)
{
    const int32_t checked = CheckDecoderPage(AsDecoder(image), page);
    return checked != kIdpOk ? checked : call();
}

template <class Call> int32_t CheckedDecode(LvxImageHandle image, const IdpDecodeParams* params, Call&& call)
{
    return params ? CheckedPage(image, params->page, call) : static_cast<int32_t>(kIdpBadParameter);
}

template <class Decoder> IdpDecoder* MakeDecoder(const IdpOpenRecord& source)
{
    return new (std::nothrow) Decoder(source);
}

// records: a DecoderModuleRecords; makers: an array of IdpDecoderMaker; help topics: the
// plug-in's topic and the topic of format 0 (format n has first + n).
#define LVX_DECODER_EXPORTS(records, makers, pluginTopic, firstFormatTopic)                                           \
    LVX_DECODER_INIT_EXPORTS(records)                                                                                \
    LVX_DECODER_IMAGE_EXPORTS(makers)                                                                                \
    LVX_DECODER_FORMAT_HELP_EXPORT(records, pluginTopic, firstFormatTopic)

// IDP_Init (the information record and the handshake) and IDP_GetPlugInInfo.
#define LVX_DECODER_INIT_EXPORTS(records)                                                                            \
    LVX_PLUGIN_EXPORT int32_t IDP_Init(const PlugInInitRecord* init)                                                 \
    {                                                                                                                \
        return ExportCall([&] { return InitDecoderModule(init, records); });                                         \
    }                                                                                                                \
    LVX_DECODER_INFO_EXPORT

// IDP_GetPlugInInfo alone, beside an IDP_Init of the plug-in's own.
#define LVX_DECODER_INFO_EXPORT                                                                                      \
    LVX_PLUGIN_EXPORT int32_t IDP_GetPlugInInfo(const PlugInInfoRecord** info)                                       \
    {                                                                                                                \
        if (!IsDecoderModuleInitialised())                                                                           \
            return kIdpInternal;                                                                                     \
        *info = GetDecoderModuleInfo();                                                                              \
        return kIdpOk;                                                                                               \
    }

// The exports that open, describe and decode pictures through the decoder objects.
#define LVX_DECODER_IMAGE_EXPORTS(makers)                                                                            \
    LVX_PLUGIN_EXPORT int32_t IDP_OpenImage(const IdpOpenRecord* source, LvxImageHandle* image)                      \
    {                                                                                                                \
        return ExportCall([&] {                                                                                      \
            return OpenDecoder(source, image, makers, static_cast<int>(sizeof(makers) / sizeof(makers[0])));        \
        });                                                                                                          \
    }                                                                                                                \
    LVX_PLUGIN_EXPORT int32_t IDP_CloseImage(LvxImageHandle image)                                                   \
    {                                                                                                                \
        return ExportCall([&] { return CloseDecoder(image); });                                                      \
    }                                                                                                                \
    LVX_PLUGIN_EXPORT int32_t IDP_GetImageInfo(LvxImageHandle image, IdpImageInfo* info)                             \
    {                                                                                                                \
        return ExportCall([&] { return AsDecoder(image)->GetImageInfo(info); });                                     \
    }                                                                                                                \
    LVX_PLUGIN_EXPORT int32_t IDP_GetPageInfo(LvxImageHandle image, int32_t page, IdpPageInfo* info)                 \
    {                                                                                                                \
        return ExportCall([&] {                                                                                      \
            return CheckedPage(image, page, [&] { return AsDecoder(image)->GetPageInfo(page, info); });              \
        });                                                                                                          \
    }                                                                                                                \
    LVX_PLUGIN_EXPORT int32_t IDP_PageDecode(LvxImageHandle image, const IdpDecodeParams* params,                    \
                                             IdpDecodeOutput* output)                                                \
    {                                                                                                                \
        return ExportCall([&] {                                                                                      \
            return CheckedDecode(image, params, [&] { return AsDecoder(image)->PageDecode(params, output); });       \
        });                                                                                                          \
    }                                                                                                                \
    LVX_PLUGIN_EXPORT int32_t IDP_PageDecodeStart(LvxImageHandle image, const IdpDecodeParams* params,               \
                                                  IdpDecodeStartInfo* info)                                          \
    {                                                                                                                \
        return ExportCall([&] {                                                                                      \
            return CheckedDecode(image, params, [&] { return AsDecoder(image)->PageDecodeStart(params, info); });    \
        });                                                                                                          \
    }                                                                                                                \
    LVX_PLUGIN_EXPORT int32_t IDP_PageDecodeStep(LvxImageHandle image, IdpDecodeStep* step)                          \
    {                                                                                                                \
        return ExportCall([&] { return AsDecoder(image)->PageDecodeStep(step); });                                   \
    }                                                                                                                \
    LVX_PLUGIN_EXPORT int32_t IDP_PageDecodeStop(LvxImageHandle image)                                               \
    {                                                                                                                \
        return ExportCall([&] { return AsDecoder(image)->PageDecodeStop(); });                                       \
    }                                                                                                                \
    LVX_PLUGIN_EXPORT int32_t IDP_GetMetadata(LvxImageHandle image, int32_t page, void** list)                       \
    {                                                                                                                \
        return ExportCall(                                                                                           \
            [&] { return AsDecoder(image)->GetMetadata(page, reinterpret_cast<IdpMetadataItem**>(list)); });        \
    }                                                                                                                \
    LVX_PLUGIN_EXPORT int32_t IDP_FreeMetadata(void* list)                                                           \
    {                                                                                                                \
        FreeMetadataChain(list);                                                                                     \
        return kIdpOk;                                                                                               \
    }                                                                                                                \
    LVX_PLUGIN_EXPORT int32_t IDP_GetEmbeddeddata(LvxImageHandle image, int32_t page, int32_t, void** list)          \
    {                                                                                                                \
        return ExportCall(                                                                                           \
            [&] { return AsDecoder(image)->GetEmbeddedData(page, reinterpret_cast<IdpEmbeddedDataItem**>(list)); }); \
    }                                                                                                                \
    LVX_PLUGIN_EXPORT int32_t IDP_FreeEmbeddeddata(void* list)                                                       \
    {                                                                                                                \
        FreeEmbeddedDataChain(list);                                                                                 \
        return kIdpOk;                                                                                               \
    }                                                                                                                \
    LVX_PLUGIN_EXPORT int32_t IDP_GetColorProfile(LvxImageHandle image, const IdpProfileRequest* request)            \
    {                                                                                                                \
        return ExportCall([&] { return AsDecoder(image)->GetColorProfile(request); });                               \
    }

// IDP_Help of a plug-in with a topic per format. Type 1: the plug-in's topic; type 2: the topic
// of a format, by its index.
#define LVX_DECODER_FORMAT_HELP_EXPORT(records, pluginTopic, firstFormatTopic)                                      \
    LVX_PLUGIN_EXPORT int32_t IDP_Help(LvxWindow parent, int32_t type, int32_t format)                               \
    {                                                                                                                \
        if (type == 1) {                                                                                             \
            OpenHelpTopic(parent, pluginTopic);                                                                      \
            return kIdpOk;                                                                                           \
        }                                                                                                            \
        if (type != 2)                                                                                               \
            return -3;                                                                                               \
        if (format < 0 || format >= static_cast<int32_t>((records).formatCount))                                    \
            return kIdpNotSupported;                                                                                 \
        OpenHelpTopic(parent, (firstFormatTopic) + format);                                                          \
        return kIdpOk;                                                                                               \
    }
