#pragma once
// The wrappers of the image-decoder family (ID_PlugIn) and of the image-encoder family
// (IE_PlugIn). Both follow the common call rule of PlugIn: decoders answer -14 when disabled,
// unloadable or faulting, -4 for a missing export and -7 for a quarantined file; encoders
// -12 and -4. Every other answer is the plug-in's own, passed through unchanged.
//
// Threads: as PlugIn. Calls on one image handle come from one thread at a time.

#include "plugins/host/PlugIn.h"

#include <string>
#include <vector>

extern const PlugInFamily kDecoderFamily;
extern const PlugInFamily kEncoderFamily;

// The wrappers of the families whose formats are IDP_FormatInfoS records (decoders and archive
// managers): their own copies of the formats with the extension lists and texts, the info
// cache body, and list column 3 (the formats' short names).
class IDP_FormatPlugIn : public PlugIn {
public:
    // The formats of the description (empty without one), for the lookups.
    const IDP_FormatInfoS* GetFormats(int* count) const;
    void GetListText(PlugInListText& request) override;

protected:
    using PlugIn::PlugIn;
    std::unique_ptr<Description> CopyInfo(const PlugInInfoRecord& info) override;
    void WriteCacheBody(CacheWriter& writer) const override;
    std::unique_ptr<Description> ReadCacheBody(CacheReader& reader) const override;
};

class ID_PlugIn : public IDP_FormatPlugIn {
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
    static constexpr LONG kDisabled = LVX_IDP_DISABLED;
    static constexpr LONG kMissing = LVX_IDP_NOT_IMPLEMENTED;
    static constexpr LONG kQuarantined = LVX_IDP_CORRUPT;

    explicit ID_PlugIn(PlugInManager& manager) : IDP_FormatPlugIn(manager, kDecoderFamily) {}

    // A file in the quarantine answers -7 without any call; a new handle is mapped to the
    // source's file, so that a fault on the handle later blames that file.
    LONG OpenImage(const IdpOpenRecord* source, LvxImageHandle* image);
    // Forgets the handle's file in every case, after a fault too.
    LONG CloseImage(LvxImageHandle image);
    LONG GetImageInfo(LvxImageHandle image, IdpImageInfo* info);
    // These three answer -9 (no such page) for a page below 0 without calling the decoder. Pages
    // past the image information's count are the decoder's to refuse: an animation read as it
    // arrives may describe more frames than its information counted, and the loaded image
    // reads pages until the decoder answers -9.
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
        kJpegTrans,
        kExportCount
    };
    static constexpr LONG kDisabled = LVX_IEP_DISABLED;
    static constexpr LONG kMissing = LVX_IEP_NOT_IMPLEMENTED;

    explicit IE_PlugIn(PlugInManager& manager) : PlugIn(manager, kEncoderFamily) {}

    // A null block asks for the size of the format's block (0: the format has none); a block
    // of that size is filled.
    LONG GetDefaultEncodeParams(DWORD formatCode, uint32_t* size, void* params);
    LONG ShowEncodeParamsDialog(DWORD formatCode, LvxWindow parent, void* params);
    // count: in, the room in formats; out, the pixel-format codes the encoder accepts.
    LONG GetValidPixelFormats(DWORD formatCode, const void* params, int32_t* count, int32_t* formats);
    LONG ImageEncode(const IepDestination* destination, const void* params, const IepEncodeOptions* options,
                     const IepImageRecord* image, const IepProgress* progress);
    // -4 (no multi-page encoding) asks the caller to write the pages one at a time.
    LONG ImageEncodeStart(int32_t kind, const IepDestination* destination, const IepEncodeOptions* options,
                          LvxEncodeHandle* handle);
    LONG ImageEncodePage(LvxEncodeHandle handle, int32_t page, const void* params, const IepImageRecord* image,
                         const IepProgress* progress);
    LONG ImageEncodeFinish(LvxEncodeHandle handle, const IepProgress* progress);
    LONG SetAudio(const char* path, int32_t reserved, const char* audioPath, const IepProgress* progress);
    LONG SetMetadata(const char* path, int32_t reserved, const IdpMetadataItem* metadata, const IepProgress* progress);

    // The optional "JPEGTrans" export (a lossless JPEG transform of one file into another):
    // non-zero when the target was written, 0 with a text in errorText (128 bytes) when not;
    // -12 and -4 as every call.
    LONG JpegTrans(const char* source, const char* target, int32_t code, IdpProgressCallback progress, void* context,
                   char* errorText);
    // Whether an enabled module exports it (the module is loaded to find out).
    bool HasJpegTrans();

    // Whether the format at the index writes several pages into one file: its flag 0x002 and
    // all three multi-page exports (the module is loaded to find out). False for a bad index.
    bool IsMultiPageFormat(int formatIndex);

    const IEP_FormatInfoS* GetFormats(int* count) const;
    void GetListText(PlugInListText& request) override;

protected:
    std::unique_ptr<Description> CopyInfo(const PlugInInfoRecord& info) override;
    void WriteCacheBody(CacheWriter& writer) const override;
    std::unique_ptr<Description> ReadCacheBody(CacheReader& reader) const override;
};
