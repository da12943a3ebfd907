/* The plug-in interface: the records, codes and exports shared by the host and every plug-in
 * module. A host can be written from this header alone.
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
 * Who frees what:
 * - Records the host passes in (the init record, open and decode requests, start and step
 *   records, destinations, image records, encode-parameters blocks, metadata lists handed to
 *   encoders, text buffers) stay the host's; a plug-in reads or fills them during the call only,
 *   except the init record (valid for the whole run) and the open record with its data (valid
 *   until IDP_CloseImage).
 * - The information record and its format records stay the plug-in's until the module is
 *   unloaded; the host copies what it keeps.
 * - An image handle is the plug-in's from IDP_OpenImage until IDP_CloseImage; an encoding
 *   handle from IEP_ImageEncodeStart until IEP_ImageEncodeFinish, which ends it whatever it
 *   answers.
 * - A metadata chain from IDP_GetMetadata and an embedded-data chain from IDP_GetEmbeddeddata
 *   stay the plug-in's: the host copies them and hands them back at once through
 *   IDP_FreeMetadata and IDP_FreeEmbeddeddata.
 * - The packed DIB of IDP_PageDecode (IdpDecodeOutput.dib) becomes the host's, which frees it
 *   with free(); the plug-in allocates it with malloc() or calloc().
 * - The pixels of a decode step stay the decoder's, valid until the next step or the stop.
 * - Files a plug-in is asked to write (audio, colour profiles, encoded pictures) are the host's.
 *
 * Pixels: a packed DIB is a 40-byte BITMAPINFOHEADER (little-endian: size 40, width, height,
 * planes 1, bits per pixel, compression, then five fields the decoders leave 0), the colour table
 * (2^bits entries of blue, green, red, 0 for 1, 4 and 8 bits per pixel), and the rows bottom-up
 * (the first row in memory is the picture's bottom row), each padded to 4 bytes. 24-bit pixels
 * are blue, green, red; 32-bit pixels are blue, green, red and straight (unassociated) alpha,
 * 255 opaque: colours are never multiplied by their alpha, and a page whose picture keeps no
 * alpha is delivered in 24 bits. Two compression codes mark the deep layouts (below): 16-bit
 * grey, one little-endian word per pixel; and 64 bits per pixel, four little-endian words red,
 * green, blue, straight alpha (65535 opaque).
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

/* A format code: four characters in memory order, e.g. LVX_FORMAT_CODE('P','I','C','T'); shorter
 * names end in zero bytes. */
#define LVX_FORMAT_CODE(a, b, c, d)                                                                 \
    ((uint32_t)(uint8_t)(a) | (uint32_t)(uint8_t)(b) << 8 | (uint32_t)(uint8_t)(c) << 16 |          \
     (uint32_t)(uint8_t)(d) << 24)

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

/* Decoder result codes; the texts are the host's. Plug-ins may add their own from -1000 down. */
enum {
    LVX_IDP_OK = 0,
    LVX_IDP_INTERNAL = -1,
    LVX_IDP_NOT_NOW = -2,
    LVX_IDP_BAD_PARAMETER = -3,
    LVX_IDP_NOT_IMPLEMENTED = -4,   /* also the host's answer for a missing export */
    LVX_IDP_TRUNCATED = -5,         /* the data ends early */
    LVX_IDP_UNKNOWN_FORMAT = -6,    /* IDP_OpenImage: not this decoder's data; the host tries the next */
    LVX_IDP_CORRUPT = -7,           /* also the host's answer for a quarantined file */
    LVX_IDP_TOO_LARGE = -8,         /* the bitmap has too many pixels */
    LVX_IDP_NO_SUCH_PAGE = -9,
    LVX_IDP_NO_BITMAP = -10,        /* the bitmap cannot be made (no memory for it) */
    LVX_IDP_CANCELLED = -11,        /* the progress callback answered 0 */
    LVX_IDP_DISABLED = -14          /* answered by the host's wrapper only */
};

/* IdpImageInfo flags. */
enum {
    LVX_IDP_IMAGE_PLAYABLE = 0x01,  /* a movie */
    LVX_IDP_IMAGE_ANIMATION = 0x02, /* the pages are frames of an animation */
    LVX_IDP_IMAGE_AUDIO = 0x04,
    LVX_IDP_IMAGE_PROFILE = 0x20
};

/* IdpPageInfo flags. */
enum {
    LVX_IDP_PAGE_GREY = 0x002,
    LVX_IDP_PAGE_AT_ONCE = 0x010,   /* decoded with IDP_PageDecode only; may give a metafile */
    LVX_IDP_PAGE_METADATA = 0x020,
    LVX_IDP_PAGE_AUDIO = 0x080,
    LVX_IDP_PAGE_EMBEDDED = 0x100,
    LVX_IDP_PAGE_PROFILE = 0x400
};

/* IdpDecodeParams flags. Full depth: the page comes at the decoder's own depth, 16-bit samples
 * whole in a deep layout (the DIB's or the start record's compression says which); without it,
 * and for pages of 8 bits per sample or fewer, the usual 1 to 32 bits per pixel. */
enum {
    LVX_IDP_FULL_DEPTH = 0x2,
    LVX_IDP_HOST_ROWS = 0x4
};

/* IdpDecodeStartInfo.order: exactly one of these. */
enum {
    LVX_IDP_ORDER_TOP_DOWN = 0x01,
    LVX_IDP_ORDER_BOTTOM_UP = 0x02,
    LVX_IDP_ORDER_LEFT_RIGHT = 0x04,   /* columns */
    LVX_IDP_ORDER_RIGHT_LEFT = 0x08,   /* columns */
    LVX_IDP_ORDER_ANY_ROW = 0x10       /* single rows in any order; each step's band says which */
};

/* The compression field of a DIB header (and of the start record) for the deep layouts. */
#define LVX_DIB_GREY16 1000u   /* 16 bits per pixel: one little-endian grey word */
#define LVX_DIB_DEEP_RGB 1001u /* 64 bits per pixel: red, green, blue, alpha little-endian words */

/* The progress of a decode step counts to this many units. */
#define LVX_IDP_UNITS_IN_ALL 10000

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
    uint32_t flags;          /* LVX_IDP_IMAGE_ */
    uint32_t formatCode;
    int32_t width;
    int32_t height;
    int32_t bitsPerChannel;
    int32_t channels;
    int32_t pageCount;
} IdpImageInfo;

typedef struct IdpPageInfo {
    uint32_t flags;          /* LVX_IDP_PAGE_ */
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
    const void* value;       /* the elements, little-endian; ASCII text ends in its zero; the
                                UTF-16 of a "UNICODE" user comment (37510) is little-endian too,
                                whatever the file's byte order */
    struct IdpMetadataItem* next;
    uint16_t type;           /* TIFF type 1-12: BYTE, ASCII, SHORT, LONG, RATIONAL, SBYTE,
                                UNDEFINED, SSHORT, SLONG, SRATIONAL, FLOAT, DOUBLE; 0 unknown */
    uint16_t reserved;
    uint32_t count;          /* number of elements */
} IdpMetadataItem;

/* The keys of the standard picture plug-in's embedded blocks, as initialisers of uint8_t[16]
   (the same byte order as IdpEmbeddedDataItem.key): the raw EXIF block (TIFF header first),
   the EXIF thumbnail, and the maker note's offset within the EXIF block. */
#define LVX_EXIF_BLOCK_KEY                                                                              \
    { 0x52, 0x0F, 0x3C, 0x6B, 0x1E, 0x9D, 0x55, 0x4C, 0xA9, 0xB4, 0x1E, 0x2F, 0x7A, 0x6D, 0x3C, 0x81 }
#define LVX_EXIF_THUMBNAIL_KEY                                                                          \
    { 0xA7, 0xD2, 0xE4, 0xB1, 0xC8, 0x35, 0x19, 0x4F, 0x8E, 0x6A, 0x0C, 0x9D, 0x5F, 0x3B, 0x7A, 0x24 }
#define LVX_MAKER_NOTE_OFFSET_KEY                                                                       \
    { 0xEB, 0xA9, 0x86, 0x2C, 0x6E, 0xF9, 0x2C, 0x46, 0xB2, 0x07, 0x64, 0xC2, 0xB5, 0x77, 0x15, 0x8B }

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

/* With LVX_IDP_HOST_ROWS, the host offers the rows of its own bitmap to a band-by-band decode:
 * picture row y (from the top) of a 24-bit page of exactly showWidth x showHeight pixels starts at
 * hostRows + y x hostStride (negative for a bottom-up bitmap). A decoder whose rows are just those
 * (24 bits, top-down, that size) may write them there, rows ahead of the last step included, and
 * deliver pointers into them, which the host then leaves where they are instead of copying; a
 * decoder whose rows differ writes nothing there. Decoders that do not know the flag ignore it. */
typedef struct IdpDecodeParams {
    uint32_t flags;          /* LVX_IDP_FULL_DEPTH, LVX_IDP_HOST_ROWS, or 0 */
    int32_t page;
    uint8_t* hostRows;       /* with LVX_IDP_HOST_ROWS, else null */
    int32_t hostStride;
    uint8_t reserved[12 - sizeof(void*)];
    int32_t showWidth;
    int32_t showHeight;
    uint32_t option;
    IdpProgressCallback progress; /* or null */
    void* progressUserData;
} IdpDecodeParams;

/* The host passes it zeroed. */
typedef struct IdpDecodeStartInfo {
    uint32_t order;          /* one LVX_IDP_ORDER_ value */
    uint32_t compression;    /* 0, or with LVX_IDP_FULL_DEPTH asked for, LVX_DIB_GREY16 (16 bits per
                                pixel) or LVX_DIB_DEEP_RGB (64) when the rows come in a deep layout */
    uint8_t reserved[12];
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;    /* 1, 4, 8, 16 (5-5-5, or deep grey), 24, 32 (with alpha) or 64 */
    int32_t paletteCount;    /* 0 .. 256 */
    uint8_t palette[1024];   /* 256 entries of blue, green, red, 0 */
} IdpDecodeStartInfo;

typedef struct IdpRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} IdpRect;

/* One step of a band-by-band decode; the host passes it zeroed. A band is one or more whole
 * lines (rows, or columns for the column orders): its lines lie one after another in delivery
 * order (a bottom-up band starts with its bottom row), each in the start record's pixel format
 * and padded to 4 bytes as a DIB row is. The host stops stepping when unitsDone reaches
 * unitsInAll (LVX_IDP_UNITS_IN_ALL), or rowsDone reaches rowsInAll. */
typedef struct IdpDecodeStep {
    uint32_t reserved;
    IdpRect band;            /* empty when the step delivered nothing */
    const uint8_t* pixels;   /* the decoder's, valid until the next step or the stop */
    int32_t unitsDone;
    int32_t unitsInAll;
    int32_t rowsDone;
    int32_t rowsInAll;
} IdpDecodeStep;

typedef struct IdpDecodeOutput {
    uint32_t reserved;
    void* dib;               /* malloc'd packed DIB (header, palette, rows); becomes the host's,
                                which frees it with free() */
    void* metafile;          /* a vector page, or null */
    uint32_t reserved2[3];
} IdpDecodeOutput;

/* The plug-in view protocol. Windows are Qt widgets (QWidget*): the host gives its window as
 * the parent, and the plug-in makes its view window a child of it. Window messages travel as
 * calls of the two procedures of the record: the host calls the view's procedure with the view
 * window and LVX_VIEW_SHOW_FILE (lParam: the full path, UTF-8), LVX_VIEW_SIZE (wParam: the
 * host's int32_t {width, height}, lParam: an 8-byte answer record the plug-in fills),
 * LVX_VIEW_SIZED (lParam: that answer record) and, for the media decoder, LVX_VIEW_MODE (lParam
 * 1 outside a preview) and LVX_VIEW_UPDATE; the view calls the host's procedure with the parent
 * window and LVX_VIEW_DOUBLE_CLICK for the host's double-click action. */
enum {
    LVX_VIEW_SHOW_FILE = 1025,
    LVX_VIEW_SIZE = 1026,
    LVX_VIEW_SIZED = 1027,
    LVX_VIEW_MODE = 1229,
    LVX_VIEW_DOUBLE_CLICK = 1230,
    LVX_VIEW_UPDATE = 1231
};
typedef intptr_t (*LvxViewProc)(LvxWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

typedef struct IdpCreateViewRecord {
    uint32_t kind;           /* 1 */
    uint32_t formatCode;
    LvxWindow parent;
    LvxWindow view;          /* out */
    LvxViewProc hostProc;    /* the host's procedure for the view's requests */
    LvxViewProc viewProc;    /* out: the view's procedure for the host's messages, or null */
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

/* Pixel-format codes of the pages handed to encoders (IepImageRecord.pixelFormat and
 * IEP_GetValidPixelFormats): bit 128 indexed colour, 64 grey, 32 RGB; the low five bits the bits
 * per index, grey sample or colour channel. A 48-bit page is held in 64 bits per pixel
 * (LVX_DIB_DEEP_RGB), a 16-bit grey page in LVX_DIB_GREY16 rows. */
enum {
    LVX_PF_RGB555 = 37,
    LVX_PF_RGB24 = 40,
    LVX_PF_RGB48 = 48,
    LVX_PF_GREY1 = 65,
    LVX_PF_GREY4 = 68,
    LVX_PF_GREY8 = 72,
    LVX_PF_GREY16 = 80,
    LVX_PF_PALETTE1 = 129,
    LVX_PF_PALETTE4 = 132,
    LVX_PF_PALETTE8 = 136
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

/* ---- The standard picture plug-in (IDE_QORStd.zpm) ---------------------------------------- */

/* Its format codes. It decodes all six and encodes all but WebP. */
#define QORSTD_FORMAT_JPEG LVX_FORMAT_CODE('J', 'P', 'G', 0)
#define QORSTD_FORMAT_PNG LVX_FORMAT_CODE('P', 'N', 'G', 0)
#define QORSTD_FORMAT_BMP LVX_FORMAT_CODE('B', 'M', 'P', 0)
#define QORSTD_FORMAT_GIF LVX_FORMAT_CODE('G', 'I', 'F', 0)
#define QORSTD_FORMAT_TIFF LVX_FORMAT_CODE('T', 'I', 'F', 'F')
#define QORSTD_FORMAT_WEBP LVX_FORMAT_CODE('W', 'E', 'B', 'P')

/* Its encode-parameters blocks (the defaults in brackets). A stored block is handed back only
 * while its size equals the default's, so fields are only ever appended. BMP and GIF have none. */
enum {
    QORSTD_JPEG_SUBSAMPLE_420 = 0, /* chroma halved both ways */
    QORSTD_JPEG_SUBSAMPLE_422 = 1, /* chroma halved across */
    QORSTD_JPEG_SUBSAMPLE_444 = 2  /* full chroma */
};

typedef struct QorStdJpegParams {
    IepParamsHead head;
    int32_t quality;         /* 1 .. 100 (85) */
    int32_t progressive;     /* 0 baseline, 1 progressive (0) */
    int32_t subsampling;     /* QORSTD_JPEG_SUBSAMPLE_ (420) */
} QorStdJpegParams;

typedef struct QorStdPngParams {
    IepParamsHead head;
    int32_t interlace;       /* 0 none, 1 Adam7 (0) */
    int32_t compression;     /* zlib level 0 .. 9 (6) */
} QorStdPngParams;

enum {
    QORSTD_TIFF_NONE = 0,
    QORSTD_TIFF_LZW = 1,
    QORSTD_TIFF_DEFLATE = 2,
    QORSTD_TIFF_PACKBITS = 3,
    QORSTD_TIFF_JPEG = 4,    /* 8-bit grey and 24-bit colour pages only */
    QORSTD_TIFF_CCITT_G4 = 5 /* 1-bit pages only */
};

typedef struct QorStdTiffParams {
    IepParamsHead head;
    int32_t compression;     /* QORSTD_TIFF_ (LZW) */
    int32_t jpegQuality;     /* 1 .. 100 for QORSTD_TIFF_JPEG (85) */
} QorStdTiffParams;

/* ---- Export signatures ------------------------------------------------------------------ */

/* Shared by every family (XXP_ stands for the prefix). */
typedef int32_t (*LvxInitFn)(const PlugInInitRecord* init);
typedef int32_t (*LvxFreeFn)(void);
typedef int32_t (*LvxGetPlugInInfoFn)(const PlugInInfoRecord** info);
typedef int32_t (*LvxShowPlugInDialogFn)(LvxWindow parent);
typedef int32_t (*LvxHelpFn)(LvxWindow parent, int32_t type, int32_t reserved);
/* The program's message box (an OK button) in which the help of the plug-ins built on the
 * decoder skeleton tells why a help file cannot be shown, the file's path as caption. Plug-ins
 * link no user-interface library: they find it by this name in the program (dlsym), and a
 * program without it leaves the failure untold. */
#define LVX_HELP_FAILURE_BOX "LvxShowHelpFailure"
typedef void (*LvxHelpFailureBoxFn)(LvxWindow parent, const char* caption, const char* text);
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

/* ---- Archive managers (AMP_) ------------------------------------------------------------
 * An archive manager lists the members of archive files and extracts them. Its formats are
 * IDP_FormatInfoS records (the extension lists decide which files are archives). Member paths
 * inside an archive are '/'-separated, relative, and end with '/' for a folder member; the host
 * confines every member it writes to a folder of its own, whatever the path says.
 *
 * Who frees what: the open, close and decode records stay the host's. An archive handle is the
 * plug-in's from AMP_OpenArchive until AMP_CloseArchive; the member records that
 * AMP_GetArchiveInfo points at stay the plug-in's until then (the host copies them at once); an
 * extraction state is the plug-in's from AMP_FileDecodeStart until AMP_FileDecodeStop. */

typedef void* LvxArchiveHandle; /* from AMP_OpenArchive to AMP_CloseArchive */
typedef void* LvxExtractState;  /* from AMP_FileDecodeStart to AMP_FileDecodeStop */

/* Results of the archive family. */
enum {
    LVX_AMP_OK = 0,
    LVX_AMP_ERROR = -1,
    LVX_AMP_CANNOT_OPEN = -3,
    LVX_AMP_WRONG_PASSWORD = -6,   /* wrong or missing password */
    LVX_AMP_NOT_IMPLEMENTED = -7,  /* answered by the host's wrapper for a missing export */
    LVX_AMP_CANCELLED = -9,        /* no password given, or the user cancelled */
    LVX_AMP_DISABLED = -12,        /* answered by the host's wrapper only */
    LVX_AMP_NOT_UNDERSTOOD = -13   /* a password request the host cannot serve */
};

/* Password request flags. */
enum {
    LVX_AMP_PASSWORD_ARCHIVE = 0x01, /* the archive's own password */
    LVX_AMP_PASSWORD_MEMBER = 0x04,  /* a member's password; the member's path is given */
    LVX_AMP_PASSWORD_WRONG = 0x10    /* the previous answer was wrong: forget it first */
};

/* Member flags. */
enum {
    LVX_AMP_MEMBER_FOLDER = 0x001,
    LVX_AMP_MEMBER_ENCRYPTED = 0x100
};

/* The host answers 0 with a NUL-terminated password in the buffer (which it clears first), -9
 * when it has none, -13 for a request it does not understand. */
typedef int32_t (*AmpPasswordCallback)(void* userData, uint32_t flags, const char* name, int32_t size, char* buffer);
/* Answers non-zero to go on. */
typedef int32_t (*AmpProgressCallback)(void* userData, int32_t done, int32_t total);

typedef struct AmpOpenRecord {
    uint32_t flags;               /* bit 0: the archive is a named file (always set) */
    const char* path;             /* the archive's full path */
    AmpPasswordCallback password; /* or null */
    void* userData;
} AmpOpenRecord;

/* One member of an archive (368 bytes). */
typedef struct AMP_FileInfoS {
    uint32_t flags;          /* LVX_AMP_MEMBER_... */
    uint8_t reserved[44];    /* the plug-in's own; kept as given */
    uint32_t storedSize;     /* compressed size in bytes */
    uint32_t size;           /* size in bytes once extracted */
    uint32_t timeLow;        /* last-write time, FILETIME in UTC; both 0 when unknown */
    uint32_t timeHigh;
    char path[304];          /* NUL-terminated */
} AMP_FileInfoS;

typedef struct AmpArchiveInfo {
    uint32_t reserved;
    uint32_t count;
    const AMP_FileInfoS* files; /* count records one after another */
} AmpArchiveInfo;

/* Exactly one of path and buffer is set. The plug-in never writes past bufferSize bytes, and
 * a member that does not fit fails the call. */
typedef struct AmpDecodeTarget {
    uint32_t reserved;
    const char* path;
    void* buffer;
    AmpProgressCallback progress; /* or null */
    void* userData;
    size_t bufferSize;            /* bytes at buffer (0 with a path) */
} AmpDecodeTarget;

typedef struct AmpDecodeProgress {
    uint32_t reserved;
    uint32_t available; /* bytes of the member now in the buffer */
} AmpDecodeProgress;

typedef struct AmpCloseRecord {
    uint32_t reserved;
    AmpProgressCallback progress; /* or null */
    void* userData;
} AmpCloseRecord;

typedef int32_t (*AmpOpenArchiveFn)(const AmpOpenRecord* record, LvxArchiveHandle* archive);
typedef int32_t (*AmpCloseArchiveFn)(LvxArchiveHandle archive, const AmpCloseRecord* record);
typedef int32_t (*AmpGetArchiveInfoFn)(LvxArchiveHandle archive, AmpArchiveInfo* info);
typedef int32_t (*AmpFileDecodeFn)(LvxArchiveHandle archive, const AMP_FileInfoS* member, const AmpDecodeTarget* target);
typedef int32_t (*AmpFileDecodeStartFn)(LvxArchiveHandle archive, LvxExtractState* state, const AMP_FileInfoS* member,
                                        const AmpDecodeTarget* target);
typedef int32_t (*AmpFileDecodeStepFn)(LvxExtractState state, AmpDecodeProgress* progress);
typedef int32_t (*AmpFileDecodeStopFn)(LvxExtractState state);

/* IDP_FormatInfoS.flags of an archive format. */
enum {
    LVX_AMP_FORMAT_CREATE = 0x01,            /* archives of the format can be written */
    LVX_AMP_FORMAT_CREATE_ALT = 0x04,        /* the same, kept for older plug-ins */
    LVX_AMP_FORMAT_PASSWORD_OPTIONAL = 0x10, /* (or 0x20) a password may protect the members */
    LVX_AMP_FORMAT_PASSWORD_OPTIONAL2 = 0x20,
    LVX_AMP_FORMAT_PASSWORD_REQUIRED = 0x40  /* every archive of the format has a password */
};

/* Writing: AMP_CreateArchive makes an empty archive (or AMP_OpenArchive opens an existing one),
 * AMP_AddFiles adds files to it, AMP_CloseArchive completes the file. A plug-in writes the
 * archive under another name in the same folder and puts it in place only when it is complete:
 * an archive that cannot be completed leaves the old file (or none) as it was. The password
 * callback of the create record is asked with LVX_AMP_PASSWORD_ARCHIVE for the password that
 * protects the new members; -13 from the host means no password. */
typedef struct AmpCreateRecord {
    uint32_t flags;               /* 0 or 1: kept as given */
    const char* path;             /* the archive to create */
    uint32_t formatCode;          /* of one of the plug-in's formats that can be written */
    AmpPasswordCallback password; /* or null */
    void* userData;
} AmpCreateRecord;

/* Answers non-zero to go on; done and total are -1 when unknown, name (or null) a line for the
 * user's log. */
typedef int32_t (*AmpAddProgressCallback)(void* userData, int32_t done, int32_t total, int32_t reserved,
                                          const char* name);

/* The files to add: paths[i] is stored as names[i] ('/'-separated, relative); a folder is
 * stored as a folder member. Both arrays end with a null pointer. */
typedef struct AmpAddRequest {
    uint32_t reserved;
    const char* const* paths;
    const char* const* names;
    AmpAddProgressCallback progress; /* or null */
    void* userData;
} AmpAddRequest;

/* The head of every add-parameters block; the rest belongs to the plug-in and the format. */
typedef struct AmpAddParamsHead {
    uint32_t size;           /* of the whole block in bytes */
    uint32_t flags;          /* bit 0: the user confirmed the dialog, the host stores the block */
} AmpAddParamsHead;

/* The records AMP_AddFiles answers (one per added file, in the request's order) stay the
 * plug-in's until AMP_CloseArchive. */
typedef int32_t (*AmpCreateArchiveFn)(const AmpCreateRecord* record, LvxArchiveHandle* archive);
typedef int32_t (*AmpAddFilesFn)(LvxArchiveHandle archive, const void* params, const AmpAddRequest* request,
                                 const AMP_FileInfoS** added);
/* params null: stores the block's size in *size and answers -5. */
typedef int32_t (*AmpGetDefaultAddParamsFn)(uint32_t formatCode, uint32_t* size, void* params);
typedef int32_t (*AmpShowAddParamsDialogFn)(uint32_t formatCode, LvxWindow parent, void* params);

/* ---- Cameras (DCP_) ----------------------------------------------------------------------
 * A camera plug-in lists the devices it supports in its information record (formats points at
 * formatCount DcpDeviceRecord records), connects to one, lists its files, gives each file's
 * details with a thumbnail and copies a file into the host's buffer.
 *
 * Who frees what: the device records stay the plug-in's until the module is unloaded (the host
 * copies them). The connect, directory and file requests are the host's, valid during the
 * call. A DcpDirInfo is the plug-in's from DCP_GetDirInfo until DCP_FreeDirInfo, a DcpFileInfo
 * from DCP_GetFileInfo until DCP_FreeFileInfo. File names on the device are outside input: the
 * host reduces them to plain names inside the folder it copies to. */

typedef void* LvxCameraHandle; /* from DCP_Connect to DCP_Disconnect */

enum {
    LVX_DCP_OK = 0,
    LVX_DCP_ERROR = -1,
    LVX_DCP_NOT_IMPLEMENTED = -2, /* answered by the host's wrapper for a missing export */
    LVX_DCP_DISABLED = -7         /* answered by the host's wrapper only */
};

/* One device model (52 bytes, no pointers). */
typedef struct DcpDeviceRecord {
    uint32_t reserved;
    char modelName[44];      /* NUL-terminated */
    uint32_t iconIndex;
} DcpDeviceRecord;

typedef struct DcpConnectRequest {
    uint32_t reserved;
    LvxWindow parent;                /* or null */
    const DcpDeviceRecord* device;   /* in the host's copy of the description */
} DcpConnectRequest;

typedef struct DcpDirRequest {
    uint32_t first;          /* the host passes 1 */
    uint32_t second;         /* the host passes 0 */
} DcpDirRequest;

typedef struct DcpFileEntry {
    uint32_t reserved;
    const char* name;        /* NUL-terminated name on the device */
    uint32_t size;           /* bytes */
    uint8_t reserved2[36];
} DcpFileEntry;

typedef struct DcpDirInfo {
    uint32_t reserved;
    int32_t count;           /* a negative count counts as 0 */
    const uint32_t* ids;     /* count file identifiers */
    const DcpFileEntry* files; /* count entries */
} DcpDirInfo;

typedef struct DcpFileInfo {
    uint8_t reserved[44];
    const void* thumbnail;   /* a packed DIB, or null */
    size_t thumbnailSize;    /* bytes at thumbnail */
} DcpFileInfo;

/* Answers non-zero to go on, 0 when the user cancelled. */
typedef int32_t (*DcpProgressCallback)(void* userData, int32_t done, int32_t total);

/* The plug-in never writes past bufferSize bytes. */
typedef struct DcpGetFileRequest {
    uint32_t reserved;
    void* buffer;
    DcpProgressCallback progress; /* or null */
    void* userData;
    size_t bufferSize;
} DcpGetFileRequest;

/* DCP_ShowPlugInDialog takes a second argument, always -1. */
typedef int32_t (*DcpShowPlugInDialogFn)(LvxWindow parent, int32_t reserved);
typedef int32_t (*DcpConnectFn)(const DcpConnectRequest* request, LvxCameraHandle* connection);
typedef int32_t (*DcpDisconnectFn)(LvxCameraHandle connection);
typedef int32_t (*DcpGetDirInfoFn)(LvxCameraHandle connection, const DcpDirRequest* request, const DcpDirInfo** info);
typedef int32_t (*DcpFreeDirInfoFn)(const DcpDirInfo* info);
typedef int32_t (*DcpGetFileInfoFn)(LvxCameraHandle connection, uint32_t id, int32_t kind, const DcpFileInfo** info);
typedef int32_t (*DcpFreeFileInfoFn)(const DcpFileInfo* info);
typedef int32_t (*DcpGetFileFn)(LvxCameraHandle connection, uint32_t id, const DcpGetFileRequest* request);
typedef int32_t (*DcpDeleteFileFn)(LvxCameraHandle connection, uint32_t id);

/* ---- Command extensions (CXP_) ----------------------------------------------------------
 * A command extension adds commands to the browser's and the viewer's menus and tool bars.
 * Its information record is a PlugInInfoRecord whose formatCount is the number of commands
 * and whose formats point at that many CxpCommandRecord records, one after another. When the
 * user runs a command the host calls CXP_InvokeCommand with the selected files and a table of
 * host services.
 *
 * Who frees what: the command records stay the plug-in's (the host copies them). The invoke
 * context, its file records and their paths are the host's, valid during the call only. Every
 * block a service hands out (a decoded picture, a property's value, a list of paths) comes
 * from malloc() and becomes the plug-in's, which frees it with free(). Services are called on
 * the thread that runs CXP_InvokeCommand, during that call only. */

/* Results of the command family. */
enum {
    LVX_CXP_OK = 0,
    LVX_CXP_ERROR = -1,
    LVX_CXP_BAD_PARAMETER = -3,
    LVX_CXP_NOT_IMPLEMENTED = -4,  /* answered by the host's wrapper for a missing export */
    LVX_CXP_CANCELLED = -6,
    LVX_CXP_DISABLED = -11         /* also a plug-in's silent end of a command */
};

/* CxpCommandRecord.flags */
enum {
    LVX_CXP_LONG_FORM = 0x1,        /* all 276 bytes are there; otherwise only the first 236 */
    LVX_CXP_SHORTCUTS_AS_THEY_ARE = 0x2 /* read from the first command only */
};

/* CxpCommandRecord.enable: the command is enabled with a selection (or with bit 0x400 without
 * one), then each set bit below disables it when its condition holds. */
enum {
    LVX_CXP_NOT_ONE = 0x001,            /* exactly one item selected */
    LVX_CXP_NOT_MANY = 0x002,           /* more than one item selected */
    LVX_CXP_NO_FILES = 0x004,           /* a file among them */
    LVX_CXP_PLAIN_PICTURES_ONLY = 0x008, /* an item that is not a picture of a plain format */
    LVX_CXP_NO_FOLDERS = 0x010,
    LVX_CXP_NO_ROOTS = 0x020,           /* a mount point or network share */
    LVX_CXP_NO_READ_ONLY = 0x040,
    LVX_CXP_REAL_ITEMS = 0x080,         /* every item lies in an archive or a virtual folder */
    LVX_CXP_LISTED_TYPES_ONLY = 0x100,  /* an image type not among imageTypes */
    LVX_CXP_ENCODABLE_ONLY = 0x200,     /* a picture no enabled encoder writes */
    LVX_CXP_WITHOUT_SELECTION = 0x400   /* enabled with nothing selected */
};

/* CxpCommandRecord.placement: which menu shows the command (the host decides, 0x30 and 0x08
 * winning over 0x04, 0x04 over 0x03; 0 the first command menu, other bits no menu). */
enum {
    LVX_CXP_PLACE_FIRST = 0x03,
    LVX_CXP_PLACE_SECOND = 0x04,
    LVX_CXP_PLACE_FIRST_STRONG = 0x08,
    LVX_CXP_PLACE_FIRST_ANY = 0x30
};

#define LVX_CXP_SHORT_RECORD_SIZE 236

/* One command (276 bytes, no pointers). */
typedef struct CxpCommandRecord {
    uint32_t flags;           /* LVX_CXP_LONG_FORM ... */
    uint32_t enable;          /* LVX_CXP_NOT_ONE ... */
    uint32_t imageTypes[16];  /* for LVX_CXP_LISTED_TYPES_ONLY; 0 ends the list */
    char name[40];            /* NUL-terminated */
    char menuText[40];        /* the menu item's and tool button's text */
    char description[80];
    uint32_t iconIndex;       /* the command's image (the host takes a theme icon) */
    char category[36];        /* not read by the host */
    uint32_t placement;       /* long form only */
} CxpCommandRecord;

/* CxFileRecord.flags */
enum {
    LVX_CX_ENTRY_FILE = 0x04,
    LVX_CX_ENTRY_PICTURE = 0x08,
    LVX_CX_ENTRY_FOLDER = 0x10,
    LVX_CX_ENTRY_ROOT = 0x20,
    LVX_CX_ENTRY_READ_ONLY = 0x40
};

/* One selected entry, in selection order. */
typedef struct CxFileRecord {
    uint32_t flags;           /* LVX_CX_ENTRY_ */
    const char* path;         /* UTF-8; an archive member comes as a temporary file */
    uint32_t imageType;       /* the format code the enable conditions compare */
    uint8_t reserved[8];
} CxFileRecord;

typedef struct CxImageInfo {
    uint32_t reserved;
    int32_t width;            /* of the current page */
    int32_t height;
    uint32_t formatCode;
    int32_t bitsPerPixel;
    int32_t bitsPerChannel;   /* of the first page */
    int32_t pageCount;
} CxImageInfo;

typedef struct CxPageInfo {
    uint32_t reserved;
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    int32_t bitsPerChannel;
} CxPageInfo;

/* CxDecodeRequest.flags */
enum {
    LVX_CX_DECODE_FIT = 0x1,        /* fit the picture into width x height */
    LVX_CX_DECODE_SCREEN = 0x2,     /* the screen's colour depth (and display gamma) */
    LVX_CX_DECODE_GREY = 0x4        /* with an 8-bit screen: grey instead of a palette */
};

typedef struct CxDecodeRequest {
    uint32_t flags;           /* LVX_CX_DECODE_ */
    int32_t page;
    int32_t width;
    int32_t height;
    void* dib;                /* out: a packed DIB from malloc(); the plug-in frees it with free() */
    IdpProgressCallback progress; /* or null; answering 0 stops the decode */
    void* progressContext;
} CxDecodeRequest;

/* CxFieldRequest.kind */
enum {
    LVX_CX_FIELD_TEXT = 1,          /* NUL-terminated */
    LVX_CX_FIELD_KEYWORDS = 2,      /* each NUL-terminated, then an empty string */
    LVX_CX_FIELD_DATE = 3           /* 8 bytes: a FILETIME (100 ns since 1601, UTC) */
};

/* A catalogue property of a path: "Description", "Date", "Author", "Notes", "Rating" (decimal
 * text) or "Keywords", in any case. Reading stores a malloc() block the plug-in frees with
 * free(); writing takes the plug-in's block, which must hold what its kind says. */
typedef struct CxFieldRequest {
    uint32_t reserved;
    const char* name;
    void* data;
    size_t size;              /* bytes at data */
    uint32_t kind;            /* LVX_CX_FIELD_ */
} CxFieldRequest;

/* CxChooseFilter.flags: items left out of the chooser's list. */
enum {
    LVX_CX_CHOOSE_NO_ROOTS = 0x002,
    LVX_CX_CHOOSE_NO_FOLDERS = 0x004,
    LVX_CX_CHOOSE_NO_FILES = 0x008,
    LVX_CX_CHOOSE_PICTURES_ONLY = 0x010,
    LVX_CX_CHOOSE_ENCODABLE_ONLY = 0x020,
    LVX_CX_CHOOSE_NO_READ_ONLY = 0x040,
    LVX_CX_CHOOSE_BMP_JPG_ONLY = 0x100  /* only with a non-zero value */
};

typedef struct CxChooseFilter {
    uint32_t reserved;
    uint32_t flags;
    uint32_t value;
} CxChooseFilter;

typedef struct CxChooseRequest {
    uint32_t applyFilter;     /* non-zero: use filter */
    uint32_t reserved;
    LvxWindow parent;
    const CxChooseFilter* filter; /* or null */
    const char* chosen;       /* paths shown as chosen (each NUL-terminated, then ""), or null */
    const char* title;        /* or null */
    uint8_t reserved2[268];
    char* result;             /* out: the chosen paths in the same form, from malloc(); the
                                 plug-in frees it with free() */
} CxChooseRequest;

/* The host's services, in their fixed order. Paths are UTF-8. */
typedef struct CxServices {
    /* -7 when the picture cannot be read */
    int32_t (*imageInfoOfRecord)(const CxFileRecord* file, CxImageInfo* info);
    /* -8 when the page does not exist */
    int32_t (*pageInfoOfRecord)(const CxFileRecord* file, int32_t page, CxPageInfo* info);
    int32_t (*decodeEntryOfRecord)(const CxFileRecord* file, CxDecodeRequest* request);
    int32_t (*decodeOfRecord)(const CxFileRecord* file, CxDecodeRequest* request);
    int32_t (*getPropertyOfRecord)(const CxFileRecord* file, int32_t reserved, CxFieldRequest* request);
    int32_t (*imageInfoOfPath)(const char* path, CxImageInfo* info);
    int32_t (*pageInfoOfPath)(const char* path, int32_t page, CxPageInfo* info);
    /* through the path's directory entry (archive members too), else as decodeOfPath */
    int32_t (*decodeEntryOfPath)(const char* path, CxDecodeRequest* request);
    /* -8 no such page, -10 the decode failed, -9 no picture came out */
    int32_t (*decodeOfPath)(const char* path, CxDecodeRequest* request);
    /* header: a BITMAPINFOHEADER and its colour table; bits: its rows bottom-up */
    int32_t (*encodeBitmap)(const void* header, const void* bits, uint32_t formatCode, const void* params,
                            const char* path, IepProgressCallback progress, void* progressContext);
    /* -10 when no enabled encoder has the format */
    int32_t (*getDefaultEncodeParams)(uint32_t formatCode, uint32_t* size, void* params);
    int32_t (*showEncodeParamsDialog)(LvxWindow parent, uint32_t formatCode, void* params);
    /* formats: null, or room for *count pointers to the host's records (valid during the call) */
    int32_t (*listEncoderFormats)(int32_t* count, const IEP_FormatInfoS** formats);
    /* -13 no entry or no value */
    int32_t (*getPropertyOfPath)(const char* path, int32_t reserved, CxFieldRequest* request);
    /* 0 OK, -6 cancelled, -1 otherwise */
    int32_t (*chooseItems)(CxChooseRequest* request);
    /* -3 a wrong kind, size or name; -14 no entry or no catalogue */
    int32_t (*setPropertyOfPath)(const char* path, int32_t reserved, const CxFieldRequest* request);
} CxServices;

#define LVX_CX_INVOKE_MAGIC 2047

typedef struct CxInvokeContext {
    uint32_t magic;           /* LVX_CX_INVOKE_MAGIC */
    int32_t commandIndex;     /* within the plug-in's description */
    int32_t fileCount;
    const CxFileRecord* files;
    LvxWindow owner;          /* the parent of the plug-in's dialogs */
    CxServices services;
    uint8_t reserved[36];
} CxInvokeContext;

/* ---- Pane extensions (PXP_) -------------------------------------------------------------
 * A pane extension adds docking panes to the browser. PXP_StartPane makes the pane's window a
 * child of the host's window and gives the host a small table of calls through which it asks
 * the pane before closing (codes 1 and 2), tells it that the window's content changed (code 3)
 * and offers it keyboard messages.
 *
 * Who frees what: the information record and pane records stay the plug-in's (the host copies
 * them); the start record is the host's, valid during the call; the call table stays the
 * plug-in's while its module is loaded. Service blocks are as for command extensions. */

enum {
    LVX_PXP_OK = 0,
    LVX_PXP_BAD_PARAMETER = -3,
    LVX_PXP_NOT_IMPLEMENTED = -4,
    LVX_PXP_DISABLED = -6
};

/* The notification codes. */
enum {
    LVX_PXP_QUERY_CLOSE = 1,        /* 0: close now; otherwise code 2 follows */
    LVX_PXP_CONFIRM_CLOSE = 2,      /* non-zero: close; 0: stay open */
    LVX_PXP_CONTENT_CHANGED = 3
};

#define LVX_PXP_MIN_PANE_RECORD 136
#define LVX_PXP_START_MAGIC 8191

typedef struct PxpPaneRecord {
    uint32_t length;          /* of the whole record, at least 136; the host copies that much */
    uint32_t reserved;
    char menuText[120];       /* menu item, tool button and pane title */
    uint32_t iconIndex;
    uint32_t placement;       /* as CxpCommandRecord.placement */
    /* the plug-in's own bytes may follow */
} PxpPaneRecord;

typedef struct PxpInfoRecord {
    uint32_t size;            /* sizeof(PxpInfoRecord) */
    uint32_t version;         /* LVX_PLUGIN_INTERFACE_VERSION */
    uint32_t reserved;
    char description[40];
    uint32_t iconIndex;
    uint32_t paneCount;
    const PxpPaneRecord* const* panes; /* paneCount pointers */
} PxpInfoRecord;

typedef struct PxpNotification {
    uint32_t size;            /* 8 */
    int32_t code;             /* LVX_PXP_ */
} PxpNotification;

/* A keyboard message offered to a pane: 0x100 key down, 0x101 key up, 0x102 character,
 * 0x104 and 0x105 system key down and up; wParam the key code (or the character), lParam the
 * repeat count. */
typedef struct LvxMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
} LvxMessage;

/* Filled by the plug-in in PXP_StartPane; either call may be null. */
typedef struct PxpPaneCalls {
    uint32_t size;            /* sizeof(PxpPaneCalls) */
    intptr_t (*notify)(LvxWindow pane, const PxpNotification* notification);
    /* 1 when the pane consumed the message */
    int32_t (*preTranslateMessage)(LvxWindow pane, const LvxMessage* message);
} PxpPaneCalls;

/* The host's services, in their fixed order; context is the start record's hostContext.
 * Services that take a context answer -3 for a null one. */
typedef struct PxpServices {
    int32_t (*imageInfoOfPath)(const char* path, CxImageInfo* info);        /* -10 unreadable */
    int32_t (*pageInfoOfPath)(const char* path, int32_t page, CxPageInfo* info); /* -11 no page */
    int32_t (*reserved3)(intptr_t a, intptr_t b, intptr_t c);              /* always -4 */
    /* always to width x height; -11 no page, -13 decode failed, -12 no picture */
    int32_t (*decodeFitOfPath)(const char* path, CxDecodeRequest* request);
    int32_t (*decodeOfPath)(const char* path, CxDecodeRequest* request);
    int32_t (*encodeBitmap)(const void* header, const void* bits, uint32_t formatCode, const void* params,
                            const char* path, IepProgressCallback progress, void* progressContext);
    int32_t (*getDefaultEncodeParams)(uint32_t formatCode, uint32_t* size, void* params);
    int32_t (*showEncodeParamsDialog)(LvxWindow parent, uint32_t formatCode, void* params);
    int32_t (*listEncoderFormats)(int32_t* count, const IEP_FormatInfoS** formats);
    /* a malloc() block of the selected paths, each NUL-terminated, then an empty string */
    int32_t (*getSelectedPaths)(void* context, char** paths);
    /* a malloc() copy of the focused entry's path; *path null when there is none */
    int32_t (*getFocusedPath)(void* context, char** path);
    int32_t (*getProperty)(void* context, const char* path, int32_t reserved, CxFieldRequest* request);
    int32_t (*decodeThumbnail)(void* context, const char* path, CxDecodeRequest* request);
    /* paths: each NUL-terminated, then an empty string; -1 for null */
    int32_t (*openPaths)(void* context, const char* paths);
} PxpServices;

typedef struct PxpStartRecord {
    uint32_t reserved;
    uint32_t magic;           /* LVX_PXP_START_MAGIC */
    int32_t paneIndex;
    LvxWindow parent;         /* the pane window's parent */
    uint32_t notifyMessage;   /* the notification's number, kept for plug-ins that log it */
    LvxWindow pane;           /* out: the pane window */
    PxpServices services;
    const PxpPaneCalls* calls; /* out: the pane's calls, or null */
    uint8_t reserved2[20];
    void* hostContext;
} PxpStartRecord;

/* Command and pane exports beside the shared ones; PXP_GetPlugInInfo stores a PxpInfoRecord. */
typedef int32_t (*CxpInvokeCommandFn)(const CxInvokeContext* context, int32_t* result);
typedef int32_t (*PxpGetPlugInInfoFn)(const PxpInfoRecord** info);
typedef int32_t (*PxpStartPaneFn)(PxpStartRecord* record);
typedef int32_t (*PxpPreTranslateMessageFn)(LvxWindow pane, const LvxMessage* message);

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

LVX_STATIC_ASSERT(offsetof(IdpDecodeParams, hostRows) == 8, "decode parameters");
LVX_STATIC_ASSERT(offsetof(IdpDecodeParams, hostStride) == 8 + LVX_P, "decode parameters");
LVX_STATIC_ASSERT(offsetof(IdpDecodeParams, showWidth) == 24, "decode parameters");
LVX_STATIC_ASSERT(offsetof(IdpDecodeParams, option) == 32, "decode parameters");
LVX_STATIC_ASSERT(offsetof(IdpDecodeParams, progress) == LVX_ALIGN(36), "decode parameters");
LVX_STATIC_ASSERT(offsetof(IdpDecodeParams, progressUserData) == LVX_ALIGN(36) + LVX_P, "decode parameters");
LVX_STATIC_ASSERT(sizeof(IdpDecodeParams) == LVX_ALIGN(36) + 2 * LVX_P, "decode parameters");

LVX_STATIC_ASSERT(offsetof(IdpDecodeStartInfo, compression) == 4, "decode start information");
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
LVX_STATIC_ASSERT(offsetof(IdpCreateViewRecord, viewProc) == LVX_ALIGN(8) + 3 * LVX_P, "view request");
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
LVX_STATIC_ASSERT(sizeof(QorStdJpegParams) == 20, "JPEG parameters");
LVX_STATIC_ASSERT(sizeof(QorStdPngParams) == 16, "PNG parameters");
LVX_STATIC_ASSERT(sizeof(QorStdTiffParams) == 16, "TIFF parameters");

LVX_STATIC_ASSERT(offsetof(AMP_FileInfoS, storedSize) == 48, "archive member");
LVX_STATIC_ASSERT(offsetof(AMP_FileInfoS, size) == 52, "archive member");
LVX_STATIC_ASSERT(offsetof(AMP_FileInfoS, timeLow) == 56, "archive member");
LVX_STATIC_ASSERT(offsetof(AMP_FileInfoS, path) == 64, "archive member");
LVX_STATIC_ASSERT(sizeof(AMP_FileInfoS) == 368, "archive member");
LVX_STATIC_ASSERT(offsetof(AmpOpenRecord, path) == LVX_P, "archive open record");
LVX_STATIC_ASSERT(sizeof(AmpOpenRecord) == 4 * LVX_P, "archive open record");
LVX_STATIC_ASSERT(offsetof(AmpArchiveInfo, files) == 8, "archive information");
LVX_STATIC_ASSERT(offsetof(AmpDecodeTarget, path) == LVX_P, "archive decode target");
LVX_STATIC_ASSERT(offsetof(AmpDecodeTarget, bufferSize) == 5 * LVX_P, "archive decode target");
LVX_STATIC_ASSERT(sizeof(AmpDecodeTarget) == 6 * LVX_P, "archive decode target");
LVX_STATIC_ASSERT(offsetof(AmpCreateRecord, path) == LVX_P, "archive create record");
LVX_STATIC_ASSERT(offsetof(AmpCreateRecord, formatCode) == 2 * LVX_P, "archive create record");
LVX_STATIC_ASSERT(sizeof(AmpCreateRecord) == 5 * LVX_P, "archive create record");
LVX_STATIC_ASSERT(offsetof(AmpAddRequest, paths) == LVX_P, "archive add request");
LVX_STATIC_ASSERT(sizeof(AmpAddRequest) == 5 * LVX_P, "archive add request");
LVX_STATIC_ASSERT(sizeof(AmpAddParamsHead) == 8, "add-parameters head");
LVX_STATIC_ASSERT(sizeof(DcpDeviceRecord) == 52, "camera device record");
LVX_STATIC_ASSERT(offsetof(DcpDeviceRecord, iconIndex) == 48, "camera device record");
LVX_STATIC_ASSERT(offsetof(DcpConnectRequest, device) == 2 * LVX_P, "camera connect request");
LVX_STATIC_ASSERT(sizeof(DcpDirRequest) == 8, "camera directory request");
LVX_STATIC_ASSERT(offsetof(DcpFileEntry, name) == LVX_P, "camera file entry");
LVX_STATIC_ASSERT(offsetof(DcpFileEntry, size) == 2 * LVX_P, "camera file entry");
LVX_STATIC_ASSERT(offsetof(DcpDirInfo, ids) == 8, "camera directory");
LVX_STATIC_ASSERT(offsetof(DcpDirInfo, files) == 8 + LVX_P, "camera directory");
LVX_STATIC_ASSERT(offsetof(DcpFileInfo, thumbnail) == LVX_ALIGN(44), "camera file information");
LVX_STATIC_ASSERT(offsetof(DcpGetFileRequest, buffer) == LVX_P, "camera file request");
LVX_STATIC_ASSERT(offsetof(DcpGetFileRequest, bufferSize) == 4 * LVX_P, "camera file request");
LVX_STATIC_ASSERT(sizeof(AmpDecodeProgress) == 8, "archive decode progress");
LVX_STATIC_ASSERT(sizeof(AmpCloseRecord) == 3 * LVX_P, "archive close record");

LVX_STATIC_ASSERT(sizeof(CxpCommandRecord) == 276, "command record");
LVX_STATIC_ASSERT(offsetof(CxpCommandRecord, name) == 72, "command record");
LVX_STATIC_ASSERT(offsetof(CxpCommandRecord, menuText) == 112, "command record");
LVX_STATIC_ASSERT(offsetof(CxpCommandRecord, description) == 152, "command record");
LVX_STATIC_ASSERT(offsetof(CxpCommandRecord, iconIndex) == 232, "command record");
LVX_STATIC_ASSERT(offsetof(CxpCommandRecord, category) == LVX_CXP_SHORT_RECORD_SIZE, "command record");
LVX_STATIC_ASSERT(offsetof(CxpCommandRecord, placement) == 272, "command record");
LVX_STATIC_ASSERT(offsetof(CxFileRecord, path) == LVX_P, "file record");
LVX_STATIC_ASSERT(offsetof(CxFileRecord, imageType) == 2 * LVX_P, "file record");
LVX_STATIC_ASSERT(sizeof(CxFileRecord) == LVX_ALIGN(2 * LVX_P + 12), "file record");
LVX_STATIC_ASSERT(sizeof(CxImageInfo) == 28, "command image information");
LVX_STATIC_ASSERT(sizeof(CxPageInfo) == 20, "command page information");
LVX_STATIC_ASSERT(offsetof(CxDecodeRequest, dib) == 16, "decode request");
LVX_STATIC_ASSERT(offsetof(CxDecodeRequest, progress) == 16 + LVX_P, "decode request");
LVX_STATIC_ASSERT(sizeof(CxDecodeRequest) == 16 + 3 * LVX_P, "decode request");
LVX_STATIC_ASSERT(offsetof(CxFieldRequest, name) == LVX_P, "field request");
LVX_STATIC_ASSERT(offsetof(CxFieldRequest, size) == 3 * LVX_P, "field request");
LVX_STATIC_ASSERT(offsetof(CxFieldRequest, kind) == 4 * LVX_P, "field request");
LVX_STATIC_ASSERT(sizeof(CxChooseFilter) == 12, "choose filter");
LVX_STATIC_ASSERT(offsetof(CxChooseRequest, parent) == 8, "choose request");
LVX_STATIC_ASSERT(offsetof(CxChooseRequest, title) == 8 + 3 * LVX_P, "choose request");
LVX_STATIC_ASSERT(offsetof(CxChooseRequest, result) == LVX_ALIGN(8 + 4 * LVX_P + 268), "choose request");
LVX_STATIC_ASSERT(sizeof(void*) == 8 || offsetof(CxChooseRequest, result) == 292, "choose request");
LVX_STATIC_ASSERT(sizeof(CxServices) == 16 * LVX_P, "command services");
LVX_STATIC_ASSERT(offsetof(CxInvokeContext, files) == LVX_ALIGN(12), "invoke context");
LVX_STATIC_ASSERT(offsetof(CxInvokeContext, owner) == LVX_ALIGN(12) + LVX_P, "invoke context");
LVX_STATIC_ASSERT(offsetof(CxInvokeContext, services) == LVX_ALIGN(12) + 2 * LVX_P, "invoke context");
LVX_STATIC_ASSERT(offsetof(CxInvokeContext, reserved) == LVX_ALIGN(12) + 18 * LVX_P, "invoke context");
LVX_STATIC_ASSERT(sizeof(void*) == 8 || sizeof(CxInvokeContext) == 120, "invoke context");
LVX_STATIC_ASSERT(sizeof(PxpPaneRecord) == LVX_PXP_MIN_PANE_RECORD, "pane record");
LVX_STATIC_ASSERT(offsetof(PxpPaneRecord, menuText) == 8, "pane record");
LVX_STATIC_ASSERT(offsetof(PxpPaneRecord, iconIndex) == 128, "pane record");
LVX_STATIC_ASSERT(offsetof(PxpPaneRecord, placement) == 132, "pane record");
LVX_STATIC_ASSERT(offsetof(PxpInfoRecord, description) == 12, "pane information record");
LVX_STATIC_ASSERT(offsetof(PxpInfoRecord, iconIndex) == 52, "pane information record");
LVX_STATIC_ASSERT(offsetof(PxpInfoRecord, paneCount) == 56, "pane information record");
LVX_STATIC_ASSERT(offsetof(PxpInfoRecord, panes) == LVX_ALIGN(60), "pane information record");
LVX_STATIC_ASSERT(sizeof(void*) == 8 || sizeof(PxpInfoRecord) == 64, "pane information record");
LVX_STATIC_ASSERT(sizeof(PxpNotification) == 8, "pane notification");
LVX_STATIC_ASSERT(sizeof(PxpServices) == 14 * LVX_P, "pane services");
LVX_STATIC_ASSERT(offsetof(PxpStartRecord, parent) == LVX_ALIGN(12), "start record");
LVX_STATIC_ASSERT(offsetof(PxpStartRecord, notifyMessage) == LVX_ALIGN(12) + LVX_P, "start record");
LVX_STATIC_ASSERT(offsetof(PxpStartRecord, pane) == LVX_ALIGN(12) + 2 * LVX_P, "start record");
LVX_STATIC_ASSERT(offsetof(PxpStartRecord, services) == LVX_ALIGN(12) + 3 * LVX_P, "start record");
LVX_STATIC_ASSERT(offsetof(PxpStartRecord, calls) == LVX_ALIGN(12) + 17 * LVX_P, "start record");
LVX_STATIC_ASSERT(offsetof(PxpStartRecord, hostContext) == LVX_ALIGN(LVX_ALIGN(12) + 18 * LVX_P + 20), "start record");
LVX_STATIC_ASSERT(sizeof(void*) == 8 || sizeof(PxpStartRecord) == 108, "start record");

#undef LVX_ALIGN
#undef LVX_P
#undef LVX_STATIC_ASSERT

#endif /* LUMVEX_PLUGIN_INTERFACE_H */
