#pragma once
// The wrappers of the image-decoder family (ID_PlugIn) and of the image-encoder family
// (IE_PlugIn, its binding and description only; the encoding calls come with the encoder
// host). Both follow the common call rule of PlugIn: decoders answer -14 when disabled,
// unloadable or faulting, -4 for a missing export and -7 for a quarantined file; encoders
// -12 and -4.
//
// Threads: as PlugIn. Calls on one image handle come from one thread at a time.

#include "plugins/host/PlugIn.h"

#include <string>
#include <vector>

extern const PlugInFamily kDecoderFamily;
extern const PlugInFamily kEncoderFamily;

class ID_PlugIn : public PlugIn {
public:
    // Export indices in binding order.
    enum Export {
        kInit,
        kFree,
        kGetPlugInInfo,
        kShowPlugInDialog,
        kGetError,
        kOpenImage,
        kCloseImage,
        kGetImageInfo,
        kGetPageInfo,
        kPageDecode,
        kPageDecodeStart,
        kPageDecodeStep,
        kPageDecodeStop,
        kGetMetadata,
        kFreeMetadata,
        kGetEmbeddedData,
        kFreeEmbeddedData,
        kGetAudio,
        kGetColorProfile,
        kHelp,
        kCreateView,
        kPreTranslateMessage,
        kErrorHandler,
        kExportCount
    };
    static constexpr LONG kDisabled = -14;
    static constexpr LONG kMissing = -4;
    static constexpr LONG kQuarantined = -7;

    explicit ID_PlugIn(PlugInManager& manager) : PlugIn(manager, kDecoderFamily) {}

    // A file in the quarantine answers -7 without any call; a new handle is mapped to the
    // source's file, so that a fault on the handle later blames that file.
    LONG OpenImage(const IdpOpenRecord* source, LvxImageHandle* image);
    // Forgets the handle's file in every case, after a fault too.
    LONG CloseImage(LvxImageHandle image);
    LONG GetImageInfo(LvxImageHandle image, IdpImageInfo* info);
    LONG GetPageInfo(LvxImageHandle image, int32_t page, IdpPageInfo* info);
    LONG PageDecode(LvxImageHandle image, const IdpDecodeParams* params, IdpDecodeOutput* output);
    LONG PageDecodeStart(LvxImageHandle image, const IdpDecodeParams* params, IdpDecodeStartInfo* info);
    LONG PageDecodeStep(LvxImageHandle image, IdpDecodeStep* step);
    LONG PageDecodeStop(LvxImageHandle image);
    LONG GetMetadata(LvxImageHandle image, int32_t page, void** list);
    LONG FreeMetadata(void* list);
    LONG GetEmbeddedData(LvxImageHandle image, int32_t page, void** list);
    LONG FreeEmbeddedData(void* list);
    LONG GetAudio(LvxImageHandle image, const IdpAudioRequest* request);
    LONG GetColorProfile(LvxImageHandle image, const IdpProfileRequest* request);
    LONG CreateView(IdpCreateViewRecord* request);
    LONG PreTranslateMessage(LvxWindow view, const void* message);

    // The formats of the description (empty without one), for the lookups.
    const IDP_FormatInfoS* GetFormats(int* count) const;

    void GetListText(PlugInListText& request) override;

protected:
    std::unique_ptr<Description> CopyInfo(const PlugInInfoRecord& info) override;
    void WriteCacheBody(CacheWriter& writer) const override;
    std::unique_ptr<Description> ReadCacheBody(CacheReader& reader) const override;
};

class IE_PlugIn : public PlugIn {
public:
    enum Export {
        kInit,
        kFree,
        kGetPlugInInfo,
        kShowPlugInDialog,
        kGetError,
        kGetDefaultEncodeParams,
        kShowEncodeParamsDialog,
        kGetValidPixelFormats,
        kImageEncode,
        kImageEncodeStart,
        kImageEncodePage,
        kImageEncodeFinish,
        kSetAudio,
        kSetMetadata,
        kHelp,
        kErrorHandler,
        kSetColorProfile,
        kExportCount
    };
    static constexpr LONG kDisabled = -12;
    static constexpr LONG kMissing = -4;

    explicit IE_PlugIn(PlugInManager& manager) : PlugIn(manager, kEncoderFamily) {}

    const IEP_FormatInfoS* GetFormats(int* count) const;
    void GetListText(PlugInListText& request) override;

protected:
    std::unique_ptr<Description> CopyInfo(const PlugInInfoRecord& info) override;
    void WriteCacheBody(CacheWriter& writer) const override;
    std::unique_ptr<Description> ReadCacheBody(CacheReader& reader) const override;
};
