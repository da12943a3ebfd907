// The exports of ID_LayoutDoc, print-layout projects as multi-page pictures.

#include "plugins/decoders/LayoutDoc/LayoutDocDecoder.h"
#include "plugins/decoders/LayoutDoc/LayoutDocModule.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

LVX_PLUGIN_EXPORT int32_t IDP_Init(const PlugInInitRecord* init)
{
    return ExportCall([&] { return OnWidgetThread([&] { return InitLayoutDocModule(init); }); });
}

LVX_DECODER_INFO_EXPORT

LVX_PLUGIN_EXPORT int32_t IDP_OpenImage(const IdpOpenRecord* source, LvxImageHandle* image)
{
    return ExportCall([&] { return OnWidgetThread([&] { return OpenLayoutDoc(source, image); }); });
}

LVX_PLUGIN_EXPORT int32_t IDP_CloseImage(LvxImageHandle image)
{
    return ExportCall([&] { return OnWidgetThread([&] { return CloseDecoder(image); }); });
}

LVX_PLUGIN_EXPORT int32_t IDP_GetImageInfo(LvxImageHandle image, IdpImageInfo* info)
{
    return ExportCall([&] { return image && info ? OnWidgetThread([&] { return AsDecoder(image)->GetImageInfo(info); })
                             : static_cast<int32_t>(kIdpBadParameter); });
}

LVX_PLUGIN_EXPORT int32_t IDP_GetPageInfo(LvxImageHandle image, int32_t page, IdpPageInfo* info)
{
    return ExportCall([&] { return image && info ? AsDecoder(image)->GetPageInfo(page, info) : kIdpBadParameter; });
}

LVX_PLUGIN_EXPORT int32_t IDP_PageDecode(LvxImageHandle image, const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    return ExportCall([&] { return image ? OnWidgetThread([&] { return AsDecoder(image)->PageDecode(params, output); })
                     : static_cast<int32_t>(kIdpBadParameter); });
}
