/* The plug-in interface: the records and exports shared by the host and every plug-in module.
 *
 * A plug-in is a shared object named "*.zpm" that exports, as plain C symbols, the functions of
 * one or more families: archive managers (AMP_), cameras (DCP_), image decoders (IDP_), image
 * encoders (IEP_), command extensions (CXP_) and pane extensions (PXP_). Everything else in a
 * module stays hidden, and no C++ exception may leave an export.
 *
 * Records keep the field order the host and plug-ins have always agreed on; integers are 32-bit,
 * while pointers, handles and sizes are pointer-sized, so records grow on 64-bit systems. The
 * static assertions below fix every offset for both widths.
 *
 * Ownership: records the host passes in (the init record, requests) stay the host's and are
 * valid during the call (the init record for the whole run). What a plug-in hands out through
 * an out pointer stays the plug-in's: a description until the module is unloaded, a handle
 * until its close call, a list until its matching free call. A decoded page (IdpDecodeOutput's
 * DIB) becomes the host's, which frees it with free(); the plug-in allocates it with malloc().
 * Encoders: the destination, image records, encode-parameters blocks and metadata lists stay
 * the host's during the call; an encoding handle is the plug-in's from IEP_ImageEncodeStart
 * until IEP_ImageEncodeFinish, which ends it whatever it answers.
 *
 * Threads: the host may call one plug-in on several threads at once, never two calls on the
 * same handle at once; Init, GetPlugInInfo and Free are never called concurrently with anything
 * else of the same family of that module.
 */
#ifndef LUMVEX_PLUGIN_INTERFACE_H
#define LUMVEX_PLUGIN_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define LVX_EXTERN_C extern "C"
#else
#define LVX_EXTERN_C
#endif

/* Put before the definition of every export of a plug-in. */
#define LVX_PLUGIN_EXPORT LVX_EXTERN_C __attribute__((visibility("default")))

/* The interface version a plug-in reports in its information record; the host uses no plug-in
 * that reports another. */
#define LVX_PLUGIN_INTERFACE_VERSION 100

/* Family flags: the bits of a kind mask. */
enum {
    LVX_FAMILY_ARCHIVE = 0x01, /* AMP_ */
    LVX_FAMILY_CAMERA = 0x02,  /* DCP_ */
    LVX_FAMILY_DECODER = 0x04, /* IDP_ */
    LVX_FAMILY_ENCODER = 0x08, /* IEP_ */
    LVX_FAMILY_COMMAND = 0x10, /* CXP_ */
    LVX_FAMILY_PANE = 0x20     /* PXP_ */
};

/* Fault flags that XXP_ErrorHandler answers. */
enum {
    LVX_FAULT_TELL_USER = 1,
    LVX_FAULT_DISABLE_FOR_EVER = 2,
    LVX_FAULT_DISABLE_FOR_RUN = 4
};

typedef void* LvxWindow;      /* a window of the host */
typedef void* LvxImageHandle; /* a decoder's image, from IDP_OpenImage to IDP_CloseImage */

/* ---- Records shared by every family --------------------------------------------------- */

/* The handshake's answer callback: the 32-bit answer to a NUL-terminated challenge. */
typedef uint32_t (*LvxHandshakeAnswer)(const char* challenge);

typedef struct PlugInInitRecord {
    uint32_t flags;          /* bit 0: the host's own flag; other bits 0 */
    char companyName[36];    /* NUL-terminated; the bytes after the NUL are random */
    uint32_t reserved;       /* always 0; a plug-in refuses to initialise otherwise */
    char productName[28];    /* NUL-terminated; the bytes after the NUL are random */
    uint8_t reserved2[8];    /* not read by plug-ins */
    LvxHandshakeAnswer answer;
} PlugInInitRecord;

/* Returned by XXP_GetPlugInInfo of the archive, camera, decoder and encoder families; the
 * command family's record begins the same way. */
typedef struct PlugInInfoRecord {
    uint32_t reserved;       /* 0 */
    uint32_t version;        /* LVX_PLUGIN_INTERFACE_VERSION */
    char description[40];    /* NUL-terminated, shown in the settings pages */
    uint32_t iconIndex;      /* the module's icon that stands for the plug-in */
    uint32_t formatCount;    /* number of records at formats */
    const void* formats;     /* IDP_FormatInfoS, IEP_FormatInfoS or device records, one after another */
} PlugInInfoRecord;

/* The format record of the decoder and archive families. */
typedef struct IDP_FormatInfoS {
    uint32_t flags;          /* bit 1: shown in a view the plug-in creates (IDP_CreateView) */
    uint32_t formatCode;     /* four characters in memory order, e.g. 'P','I','C','T' */
    char longName[40];
    char shortName[8];
    const char* extensions;  /* "PICT\0PCT\0PIC\0\0": without dots, ended by an empty string */
    char defaultExtension[8];
    uint32_t colour;         /* a COLORREF, 0x00BBGGRR */
    uint32_t formatNumber;   /* 0, 1, 2 ... within the plug-in */
    const char* text;        /* optional NUL-terminated text, or null */
} IDP_FormatInfoS;

/* The format record of the encoder family; no pointers, copied whole. */
typedef struct IEP_FormatInfoS {
    uint32_t flags;
    uint32_t formatCode;
    char longName[40];
    char shortName[8];
    char extension[12];
} IEP_FormatInfoS;

/* ---- Image decoders --------------------------------------------------------------------- */

/* Makes the bytes up to wantedEnd available if it can and stores the new available count;
 * non-zero on success, 0 when it cannot. */
typedef int32_t (*IdpReadCallback)(void* userData, size_t wantedEnd, size_t* available);
/* Answering 0 asks the decoder to stop; it then answers -11. */
typedef int32_t (*IdpProgressCallback)(void* userData, int32_t rowsDone, int32_t rowsInAll);

typedef struct IdpOpenRecord {
    uint32_t flags;          /* bit 0: the name is only a label, the data is not that file's */
    const char* name;        /* the source's name (a file's path), or null */
    const uint8_t* data;     /* the picture's bytes; the first 'available' of them are there */
    size_t size;             /* size of the whole data */
    IdpReadCallback read;
    void* readUserData;
} IdpOpenRecord;

typedef struct IdpImageInfo {
    uint32_t flags;          /* bit 0 playable, bit 2 audio, bit 5 colour profile */
    uint32_t formatCode;
    int32_t width;
    int32_t height;
    int32_t bitsPerChannel;
    int32_t channels;
    int32_t pageCount;
} IdpImageInfo;

typedef struct IdpPageInfo {
    uint32_t flags;          /* 0x02, 0x10 decode at once, 0x20 metadata, 0x80 audio, 0x100 embedded data, 0x400 profile */
    int32_t width;
    int32_t height;
    int32_t bitsPerChannel;
    int32_t channels;
    int32_t frameDelay;      /* milliseconds, 0 when none */
    uint8_t reserved[40];
} IdpPageInfo;

/* One item of the chain IDP_GetMetadata answers; the value bytes stay the decoder's until
   IDP_FreeMetadata, so the host copies them. */
typedef struct IdpMetadataItem {
    uint32_t tag;
    uint32_t size;           /* bytes at value: count times the element size of the type */
    const void* value;       /* the elements, little-endian; ASCII text ends in its zero */
    struct IdpMetadataItem* next;
    uint16_t type;           /* TIFF type 1-12: BYTE, ASCII, SHORT, LONG, RATIONAL, SBYTE,
                                UNDEFINED, SSHORT, SLONG, SRATIONAL, FLOAT, DOUBLE; 0 unknown */
    uint16_t reserved;
    uint32_t count;          /* number of elements */
} IdpMetadataItem;

/* One item of the chain IDP_GetEmbeddeddata answers (same ownership as above). */
typedef struct IdpEmbeddedDataItem {
    uint32_t kind;
    uint32_t size;           /* bytes at data */
    const void* data;
    char name[16];           /* zero-terminated label */
    struct IdpEmbeddedDataItem* next;
    uint8_t key[16];         /* the block's GUID, in the byte order of its text form's fields
                                (Data1-Data3 little-endian); all zero when it has none */
} IdpEmbeddedDataItem;

typedef struct IdpDecodeParams {
    uint32_t flags;
    int32_t page;
    uint8_t reserved[16];
    int32_t showWidth;
    int32_t showHeight;
    uint32_t option;
    IdpProgressCallback progress; /* or null */
    void* progressUserData;
} IdpDecodeParams;

typedef struct IdpDecodeStartInfo {
    uint32_t order;          /* exactly one of: 1 top-down, 2 bottom-up, 4 left-right, 8 right-left, 16 rows in any order */
    uint8_t reserved[16];
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    int32_t paletteCount;    /* 0 .. 256 */
    uint8_t palette[1024];   /* 256 entries of blue, green, red, 0 */
} IdpDecodeStartInfo;

typedef struct IdpRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} IdpRect;

typedef struct IdpDecodeStep {
    uint32_t reserved;
    IdpRect band;            /* empty when the step delivered nothing */
    const uint8_t* pixels;   /* the decoder's, valid until the next step */
    int32_t unitsDone;
    int32_t unitsInAll;
    int32_t rowsDone;
    int32_t rowsInAll;
} IdpDecodeStep;

typedef struct IdpDecodeOutput {
    uint32_t reserved;
    void* dib;               /* malloc'd packed DIB (header, palette, rows); becomes the host's */
    void* metafile;          /* a vector page, or null */
    uint32_t reserved2[3];
} IdpDecodeOutput;

typedef struct IdpCreateViewRecord {
    uint32_t kind;           /* 1 */
    uint32_t formatCode;
    LvxWindow parent;
    LvxWindow view;          /* out */
} IdpCreateViewRecord;

typedef struct IdpAudioRequest {
    uint32_t kind;           /* 1 */
    const char* path;        /* the file to write the audio to */
    int32_t page;
} IdpAudioRequest;

typedef struct IdpProfileRequest {
    uint32_t kind;           /* 0 */
    const char* path;        /* the file to write the colour profile to */
    int32_t reserved;
} IdpProfileRequest;

/* ---- Image encoders --------------------------------------------------------------------- */

/* Format flags of IEP_FormatInfoS as the host reads them. */
enum {
    LVX_IEP_HAS_PARAMS = 0x001,     /* an encode-parameters block and IEP_ShowEncodeParamsDialog */
    LVX_IEP_MULTI_PAGE = 0x002,     /* IEP_ImageEncodeStart/Page/Finish */
    LVX_IEP_KEEPS_AUDIO = 0x010,
    LVX_IEP_KEEPS_METADATA = 0x020,
    LVX_IEP_SETS_AUDIO = 0x040,     /* IEP_SetAudio on an existing file */
    LVX_IEP_SETS_METADATA = 0x080,  /* IEP_SetMetadata on an existing file */
    LVX_IEP_KEEPS_PROFILE = 0x100
};

/* Encoder result codes; the texts are the host's. Plug-ins may add their own from -1000 down. */
enum {
    LVX_IEP_OK = 0,
    LVX_IEP_INTERNAL = -1,
    LVX_IEP_NOT_NOW = -2,
    LVX_IEP_BAD_PARAMETER = -3,
    LVX_IEP_NOT_IMPLEMENTED = -4,
    LVX_IEP_WRITE_FAILED = -5,      /* the target cannot be written (no room, write protected) */
    LVX_IEP_TOO_LARGE = -6,         /* the bitmap has too many pixels */
    LVX_IEP_CANCELLED = -7,
    LVX_IEP_BAD_PIXEL_FORMAT = -8,
    LVX_IEP_NO_MULTI_PAGE = -9,
    LVX_IEP_UNKNOWN_FORMAT = -10,
    LVX_IEP_BAD_PARAMS_SIZE = -11,  /* the encode-parameters block's size is not the format's */
    LVX_IEP_DISABLED = -12,         /* answered by the host's wrapper only */
    LVX_IEP_BAD_AUDIO = -13
};

typedef void* LvxEncodeHandle; /* a multi-page file, from IEP_ImageEncodeStart to IEP_ImageEncodeFinish */

/* Answering 0 asks the encoder to stop; it then answers LVX_IEP_CANCELLED. */
typedef int32_t (*IepProgressCallback)(void* userData, int32_t done, int32_t total);

typedef struct IepProgress {
    IepProgressCallback callback; /* or null */
    void* userData;
} IepProgress;

typedef struct IepDestination {
    uint32_t kind;           /* 0: a file */
    uint32_t formatCode;     /* the format to write */
    const char* path;        /* the output file's full path */
} IepDestination;

/* Passed as {0, 1}; encoders do not depend on them. */
typedef struct IepEncodeOptions {
    int32_t first;
    int32_t second;
} IepEncodeOptions;

/* One picture or page to encode; zero except where said. */
typedef struct IepImageRecord {
    uint32_t flags;              /* 1 audioPath set, 2 embeddedData set, 4 profilePath set */
    const void* header;          /* BITMAPINFOHEADER and its colour table */
    const void* bits;            /* rows bottom-up, each padded to 4 bytes */
    int32_t pixelFormat;         /* one of the codes IEP_GetValidPixelFormats answered */
    const IdpMetadataItem* metadata; /* or null: the same items as decoders hand out; tags
                                        0xB000-0xB0FF are the GPS tags, tags below 254 and from
                                        0xF000 up the program's own fields, never stored as EXIF */
    uint8_t reserved[8];
    int32_t bareBitmap;          /* -1 for a single bare bitmap through IEP_ImageEncode, else 0 */
    int32_t reserved2;
    const char* audioPath;       /* a temporary file with the page's audio (flag 1) */
    const void* embeddedData;    /* head of the page's embedded-data list (flag 2) */
    const char* profilePath;     /* a temporary file with the colour profile (flag 4) */
} IepImageRecord;

/* The common head of every encode-parameters block; the rest belongs to the plug-in and the
 * format. */
typedef struct IepParamsHead {
    uint32_t size;           /* of the whole block in bytes */
    uint32_t flags;          /* bit 0: the user confirmed the dialog, the host stores the block */
} IepParamsHead;

/* ---- Export signatures ------------------------------------------------------------------ */

/* Shared by every family (XXP_ stands for the prefix). */
typedef int32_t (*LvxInitFn)(const PlugInInitRecord* init);
typedef int32_t (*LvxFreeFn)(void);
typedef int32_t (*LvxGetPlugInInfoFn)(const PlugInInfoRecord** info);
typedef int32_t (*LvxShowPlugInDialogFn)(LvxWindow parent);
typedef int32_t (*LvxHelpFn)(LvxWindow parent, int32_t type, int32_t reserved);
typedef int32_t (*LvxErrorHandlerFn)(const int32_t* quiet);
typedef int32_t (*LvxGetErrorFn)(int32_t code, char* text, int32_t size);

/* Image decoders. */
typedef int32_t (*IdpOpenImageFn)(const IdpOpenRecord* source, LvxImageHandle* image);
typedef int32_t (*IdpCloseImageFn)(LvxImageHandle image);
typedef int32_t (*IdpGetImageInfoFn)(LvxImageHandle image, IdpImageInfo* info);
typedef int32_t (*IdpGetPageInfoFn)(LvxImageHandle image, int32_t page, IdpPageInfo* info);
typedef int32_t (*IdpPageDecodeFn)(LvxImageHandle image, const IdpDecodeParams* params, IdpDecodeOutput* output);
typedef int32_t (*IdpPageDecodeStartFn)(LvxImageHandle image, const IdpDecodeParams* params, IdpDecodeStartInfo* info);
typedef int32_t (*IdpPageDecodeStepFn)(LvxImageHandle image, IdpDecodeStep* step);
typedef int32_t (*IdpPageDecodeStopFn)(LvxImageHandle image);
typedef int32_t (*IdpGetMetadataFn)(LvxImageHandle image, int32_t page, void** list);
typedef int32_t (*IdpFreeMetadataFn)(void* list);
typedef int32_t (*IdpGetEmbeddedDataFn)(LvxImageHandle image, int32_t page, int32_t reserved, void** list);
typedef int32_t (*IdpFreeEmbeddedDataFn)(void* list);
typedef int32_t (*IdpGetAudioFn)(LvxImageHandle image, const IdpAudioRequest* request);
typedef int32_t (*IdpGetColorProfileFn)(LvxImageHandle image, const IdpProfileRequest* request);
typedef int32_t (*IdpCreateViewFn)(IdpCreateViewRecord* request);
typedef int32_t (*IdpPreTranslateMessageFn)(LvxWindow view, const void* message);

/* Optional exports found by name. ReloadOptions (decoders): re-read the plug-in's settings.
 * JPEGTrans (the standard picture plug-in): the lossless JPEG transform of a file into another
 * by a code of the jpegtran table (0 none, 1 mirror left to right, 2 mirror top to bottom,
 * 3 transpose, 4 transverse, 5/6/7 turn 90/180/270 degrees clockwise); non-zero when the
 * target was written whole, 0 with a text of at most 128 bytes (zero included) in the error
 * buffer when it was not. */
typedef void (*LvxReloadOptionsFn)(void);
typedef int32_t (*LvxJpegTransFn)(const char* source, const char* target, int32_t code, IdpProgressCallback progress,
                                  void* context, char* errorText);

/* Image encoders. */
typedef int32_t (*IepGetDefaultEncodeParamsFn)(uint32_t formatCode, uint32_t* size, void* params);
typedef int32_t (*IepShowEncodeParamsDialogFn)(uint32_t formatCode, LvxWindow parent, void* params);
/* count: in, the room in formats (30); out, the codes stored. */
typedef int32_t (*IepGetValidPixelFormatsFn)(uint32_t formatCode, const void* params, int32_t* count, int32_t* formats);
typedef int32_t (*IepImageEncodeFn)(const IepDestination* destination, const void* params,
                                    const IepEncodeOptions* options, const IepImageRecord* image,
                                    const IepProgress* progress);
/* kind is 1. */
typedef int32_t (*IepImageEncodeStartFn)(int32_t kind, const IepDestination* destination,
                                         const IepEncodeOptions* options, LvxEncodeHandle* handle);
typedef int32_t (*IepImageEncodePageFn)(LvxEncodeHandle handle, int32_t page, const void* params,
                                        const IepImageRecord* image, const IepProgress* progress);
/* The handle is gone afterwards, whatever the answer. */
typedef int32_t (*IepImageEncodeFinishFn)(LvxEncodeHandle handle, const IepProgress* progress);
/* audioPath null removes the audio. */
typedef int32_t (*IepSetAudioFn)(const char* path, int32_t reserved, const char* audioPath, const IepProgress* progress);
/* metadata null removes the metadata. */
typedef int32_t (*IepSetMetadataFn)(const char* path, int32_t reserved, const IdpMetadataItem* metadata,
                                    const IepProgress* progress);

/* ---- The handshake ---------------------------------------------------------------------- */

/* The keyed string hash both sides compute: 0 for an empty text or one longer than 80
 * characters. */
#define LVX_HANDSHAKE_SEED 0x5A504D31u
#define LVX_HANDSHAKE_CHALLENGE_LENGTH 19

static inline uint32_t LvxHandshakeHash(const char* text, uint32_t key)
{
    uint32_t hash = key ^ 0x811C9DC5u;
    size_t length = 0;
    if (!text)
        return 0;
    for (; text[length]; ++length) {
        if (length == 80)
            return 0;
        hash ^= (uint8_t)text[length];
        hash *= 0x01000193u;
        hash ^= hash >> 15;
    }
    if (length == 0)
        return 0;
    hash ^= (uint32_t)length * 0x9E3779B9u;
    hash ^= hash >> 16;
    hash *= 0x85EBCA6Bu;
    hash ^= hash >> 13;
    return hash;
}

/* What the answer to a challenge must be for the company named in an init record. */
static inline uint32_t LvxHandshakeExpected(const char* companyName, const char* challenge)
{
    return LvxHandshakeHash(challenge, LvxHandshakeHash(companyName, LVX_HANDSHAKE_SEED));
}

/* ---- Layout ----------------------------------------------------------------------------- */

#ifdef __cplusplus
#define LVX_STATIC_ASSERT static_assert
#else
#define LVX_STATIC_ASSERT _Static_assert
#endif

#define LVX_P ((size_t)sizeof(void*))
#define LVX_ALIGN(n) (((n) + LVX_P - 1) / LVX_P * LVX_P)

LVX_STATIC_ASSERT(sizeof(void*) == 4 || sizeof(void*) == 8, "32- or 64-bit pointers");
LVX_STATIC_ASSERT(sizeof(size_t) == sizeof(void*), "pointer-sized sizes");

LVX_STATIC_ASSERT(offsetof(PlugInInitRecord, companyName) == 4, "init record");
LVX_STATIC_ASSERT(offsetof(PlugInInitRecord, reserved) == 40, "init record");
LVX_STATIC_ASSERT(offsetof(PlugInInitRecord, productName) == 44, "init record");
LVX_STATIC_ASSERT(offsetof(PlugInInitRecord, reserved2) == 72, "init record");
LVX_STATIC_ASSERT(offsetof(PlugInInitRecord, answer) == 80, "init record");
LVX_STATIC_ASSERT(sizeof(PlugInInitRecord) == 80 + LVX_P, "init record");

LVX_STATIC_ASSERT(offsetof(PlugInInfoRecord, version) == 4, "information record");
LVX_STATIC_ASSERT(offsetof(PlugInInfoRecord, description) == 8, "information record");
LVX_STATIC_ASSERT(offsetof(PlugInInfoRecord, iconIndex) == 48, "information record");
LVX_STATIC_ASSERT(offsetof(PlugInInfoRecord, formatCount) == 52, "information record");
LVX_STATIC_ASSERT(offsetof(PlugInInfoRecord, formats) == 56, "information record");
LVX_STATIC_ASSERT(sizeof(PlugInInfoRecord) == 56 + LVX_P, "information record");

LVX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, longName) == 8, "decoder format record");
LVX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, shortName) == 48, "decoder format record");
LVX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, extensions) == 56, "decoder format record");
LVX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, defaultExtension) == 56 + LVX_P, "decoder format record");
LVX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, colour) == 64 + LVX_P, "decoder format record");
LVX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, formatNumber) == 68 + LVX_P, "decoder format record");
LVX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, text) == 72 + LVX_P, "decoder format record");
LVX_STATIC_ASSERT(sizeof(IDP_FormatInfoS) == 72 + 2 * LVX_P, "decoder format record");

LVX_STATIC_ASSERT(offsetof(IEP_FormatInfoS, extension) == 56, "encoder format record");
LVX_STATIC_ASSERT(sizeof(IEP_FormatInfoS) == 68, "encoder format record");

LVX_STATIC_ASSERT(offsetof(IdpOpenRecord, name) == LVX_P, "open record");
LVX_STATIC_ASSERT(offsetof(IdpOpenRecord, data) == 2 * LVX_P, "open record");
LVX_STATIC_ASSERT(offsetof(IdpOpenRecord, size) == 3 * LVX_P, "open record");
LVX_STATIC_ASSERT(offsetof(IdpOpenRecord, read) == 4 * LVX_P, "open record");
LVX_STATIC_ASSERT(offsetof(IdpOpenRecord, readUserData) == 5 * LVX_P, "open record");
LVX_STATIC_ASSERT(sizeof(IdpOpenRecord) == 6 * LVX_P, "open record");

LVX_STATIC_ASSERT(sizeof(IdpImageInfo) == 28, "image information");
LVX_STATIC_ASSERT(offsetof(IdpImageInfo, pageCount) == 24, "image information");
LVX_STATIC_ASSERT(sizeof(IdpPageInfo) == 64, "page information");
LVX_STATIC_ASSERT(offsetof(IdpPageInfo, frameDelay) == 20, "page information");

LVX_STATIC_ASSERT(offsetof(IdpMetadataItem, value) == 8, "metadata item");
LVX_STATIC_ASSERT(offsetof(IdpMetadataItem, type) == 8 + 2 * LVX_P, "metadata item");
LVX_STATIC_ASSERT(offsetof(IdpMetadataItem, count) == 12 + 2 * LVX_P, "metadata item");
LVX_STATIC_ASSERT(offsetof(IdpEmbeddedDataItem, key) == 24 + 2 * LVX_P, "embedded-data item");

LVX_STATIC_ASSERT(offsetof(IdpDecodeParams, showWidth) == 24, "decode parameters");
LVX_STATIC_ASSERT(offsetof(IdpDecodeParams, option) == 32, "decode parameters");
LVX_STATIC_ASSERT(offsetof(IdpDecodeParams, progress) == LVX_ALIGN(36), "decode parameters");
LVX_STATIC_ASSERT(offsetof(IdpDecodeParams, progressUserData) == LVX_ALIGN(36) + LVX_P, "decode parameters");
LVX_STATIC_ASSERT(sizeof(IdpDecodeParams) == LVX_ALIGN(36) + 2 * LVX_P, "decode parameters");

LVX_STATIC_ASSERT(offsetof(IdpDecodeStartInfo, width) == 20, "decode start information");
LVX_STATIC_ASSERT(offsetof(IdpDecodeStartInfo, palette) == 36, "decode start information");
LVX_STATIC_ASSERT(sizeof(IdpDecodeStartInfo) == 1060, "decode start information");

LVX_STATIC_ASSERT(offsetof(IdpDecodeStep, band) == 4, "decode step");
LVX_STATIC_ASSERT(offsetof(IdpDecodeStep, pixels) == LVX_ALIGN(20), "decode step");
LVX_STATIC_ASSERT(offsetof(IdpDecodeStep, unitsDone) == LVX_ALIGN(20) + LVX_P, "decode step");
LVX_STATIC_ASSERT(offsetof(IdpDecodeStep, rowsInAll) == LVX_ALIGN(20) + LVX_P + 12, "decode step");
LVX_STATIC_ASSERT(sizeof(IdpDecodeStep) == LVX_ALIGN(LVX_ALIGN(20) + LVX_P + 16), "decode step");

LVX_STATIC_ASSERT(offsetof(IdpDecodeOutput, dib) == LVX_P, "decode output");
LVX_STATIC_ASSERT(offsetof(IdpDecodeOutput, metafile) == 2 * LVX_P, "decode output");
LVX_STATIC_ASSERT(offsetof(IdpDecodeOutput, reserved2) == 3 * LVX_P, "decode output");
LVX_STATIC_ASSERT(sizeof(IdpDecodeOutput) == LVX_ALIGN(3 * LVX_P + 12), "decode output");

LVX_STATIC_ASSERT(offsetof(IdpCreateViewRecord, parent) == LVX_ALIGN(8), "view request");
LVX_STATIC_ASSERT(offsetof(IdpCreateViewRecord, view) == LVX_ALIGN(8) + LVX_P, "view request");
LVX_STATIC_ASSERT(sizeof(IdpAudioRequest) == LVX_ALIGN(2 * LVX_P + 4), "audio request");
LVX_STATIC_ASSERT(sizeof(IdpProfileRequest) == LVX_ALIGN(2 * LVX_P + 4), "profile request");

LVX_STATIC_ASSERT(sizeof(IepProgress) == 2 * LVX_P, "encoder progress");
LVX_STATIC_ASSERT(offsetof(IepDestination, formatCode) == 4, "encoder destination");
LVX_STATIC_ASSERT(offsetof(IepDestination, path) == 8, "encoder destination");
LVX_STATIC_ASSERT(sizeof(IepDestination) == 8 + LVX_P, "encoder destination");
LVX_STATIC_ASSERT(sizeof(IepEncodeOptions) == 8, "encoder options");
LVX_STATIC_ASSERT(offsetof(IepImageRecord, header) == LVX_P, "encoder image record");
LVX_STATIC_ASSERT(offsetof(IepImageRecord, bits) == 2 * LVX_P, "encoder image record");
LVX_STATIC_ASSERT(offsetof(IepImageRecord, pixelFormat) == 3 * LVX_P, "encoder image record");
LVX_STATIC_ASSERT(offsetof(IepImageRecord, metadata) == 4 * LVX_P, "encoder image record");
LVX_STATIC_ASSERT(offsetof(IepImageRecord, reserved) == 5 * LVX_P, "encoder image record");
LVX_STATIC_ASSERT(offsetof(IepImageRecord, bareBitmap) == 5 * LVX_P + 8, "encoder image record");
LVX_STATIC_ASSERT(offsetof(IepImageRecord, audioPath) == LVX_ALIGN(5 * LVX_P + 16), "encoder image record");
LVX_STATIC_ASSERT(offsetof(IepImageRecord, embeddedData) == LVX_ALIGN(5 * LVX_P + 16) + LVX_P, "encoder image record");
LVX_STATIC_ASSERT(offsetof(IepImageRecord, profilePath) == LVX_ALIGN(5 * LVX_P + 16) + 2 * LVX_P, "encoder image record");
LVX_STATIC_ASSERT(sizeof(IepImageRecord) == LVX_ALIGN(5 * LVX_P + 16) + 3 * LVX_P, "encoder image record");
LVX_STATIC_ASSERT(sizeof(IepParamsHead) == 8, "encode-parameters head");

#undef LVX_ALIGN
#undef LVX_P
#undef LVX_STATIC_ASSERT

#endif /* LUMVEX_PLUGIN_INTERFACE_H */
