/* Photoshop-compatible filter modules: the filter record, the callback suites and the codes that
 * pass between the photo editor and a filter module.
 *
 * A filter module here is an ELF shared object named "*.8bf". It exports, as plain C symbols:
 * - one entry point per filter, named by the filter's 'wx86' property, of type PsFilterEntry;
 * - its filter descriptions as data: "PiPL_1", "PiPL_2", ... (one PiPL block each, in the
 *   published PiPL layout; the symbol's size is the block's size), or for older modules the
 *   pairs "PiMI_1"/"_8BFM_1", "PiMI_2"/"_8BFM_2", ... (each starting with a 16-bit word, then a
 *   zero-terminated text: the category in PiMI, the name in _8BFM).
 * The host reads the descriptions from the file without loading it; a module is loaded only to
 * run a filter or show its about box.
 *
 * The records keep the published field order. Integers keep their published widths; pointers,
 * handles and procedures are pointer-sized, so the record grows on 64-bit systems. Rectangles are
 * {top, left, bottom, right} and points {v, h} of 16-bit values, as published.
 *
 * Who frees what: the filter record, the suites and the picture buffers are the host's and live
 * for one run. Buffers and handles a filter gets from the buffer and handle suites are the
 * host's too: the filter gives them back through the same suite, and whatever it leaves behind
 * is freed when the run ends. A suite that cannot allocate answers null or memFullErr; it never
 * ends the run.
 *
 * Threads: a filter is called on one thread for the whole of a run, and its callbacks must be
 * called on that thread.
 */
#ifndef LUMVEX_FILTER_MODULE_H
#define LUMVEX_FILTER_MODULE_H

#include <stdint.h>

#ifdef __cplusplus
#define PS_EXTERN_C extern "C"
#else
#define PS_EXTERN_C
#endif

/* Put before the definition of every entry point and description of a filter module. */
#define PS_FILTER_EXPORT PS_EXTERN_C __attribute__((visibility("default")))

typedef int16_t PsErr;
typedef int32_t PsFixed; /* 16.16 */
typedef uint8_t PsBoolean;
typedef uint32_t PsType; /* four characters, the first in the most significant byte */
typedef void** PsHandle;

#define PS_TYPE(a, b, c, d) \
    ((PsType)(((uint32_t)(a) << 24) | ((uint32_t)(b) << 16) | ((uint32_t)(c) << 8) | (uint32_t)(d)))

enum {
    noErr = 0,
    userCanceledErr = -128,
    memFullErr = -108,
    nilHandleErr = -109,
    filterBadParameters = -30900,
    errPlugInHostInsufficient = -30900 + 1 /* -30899 */
};

enum {
    filterSelectorAbout = 0,
    filterSelectorParameters = 1,
    filterSelectorPrepare = 2,
    filterSelectorStart = 3,
    filterSelectorContinue = 4,
    filterSelectorFinish = 5
};

enum { plugInModeRGBColor = 3 };

typedef struct PsRect {
    int16_t top, left, bottom, right;
} PsRect;

typedef struct PsPoint {
    int16_t v, h;
} PsPoint;

typedef struct PsRGBColor {
    uint16_t red, green, blue;
} PsRGBColor;

typedef struct PsPlaneMap {
    PsFixed gamma, redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY, ambient;
} PsPlaneMap;

/* A plane for the interpolation services. */
typedef struct PsPixelMemoryDesc {
    void* data;
    int32_t rowBits;
    int32_t colBits;
    int32_t bitOffset;
    int32_t depth;
} PsPixelMemoryDesc;

typedef struct PsImagePlane {
    void* data;
    PsRect bounds;
    int32_t rowBytes;
    int32_t colBytes;
} PsImagePlane;

typedef struct PsPixelMap {
    int32_t version;
    PsRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
} PsPixelMap;

typedef struct PsColorServicesInfo {
    int32_t infoSize;
    int16_t selector;
    int16_t sourceSpace;
    int16_t resultSpace;
    PsBoolean resultGamutInfoValid;
    PsBoolean resultInGamut;
    void* reservedSourceSpaceInfo;
    void* reservedResultSpaceInfo;
    int16_t colorComponents[4];
    void* reserved;
    union {
        uint8_t* pickerPrompt;
        PsPoint* globalSamplePoint;
        int32_t specialColorID;
    } selectorParameter;
} PsColorServicesInfo;

enum { plugIncolorServicesChooseColor = 0, plugIncolorServicesConvertColor = 1 };
enum {
    plugIncolorServicesChosenSpace = -1,
    plugIncolorServicesRGBSpace = 0,
    plugIncolorServicesHSBSpace = 1,
    plugIncolorServicesCMYKSpace = 2,
    plugIncolorServicesLabSpace = 3,
    plugIncolorServicesGraySpace = 4,
    plugIncolorServicesHSLSpace = 5,
    plugIncolorServicesXYZSpace = 6
};

typedef PsBoolean (*PsTestAbortProc)(void);
typedef void (*PsProgressProc)(int32_t done, int32_t total);
typedef PsErr (*PsAdvanceStateProc)(void);
typedef PsErr (*PsDisplayPixelsProc)(const PsPixelMap* source, const PsRect* srcRect, int32_t dstRow,
                                     int32_t dstCol, void* platformContext);
typedef PsErr (*PsColorServicesProc)(PsColorServicesInfo* info);
typedef void (*PsProcessEventProc)(void* event);
typedef int16_t (*PsHostProc)(int16_t selector, intptr_t* data);

typedef struct PsBufferProcs {
    int16_t bufferProcsVersion;
    int16_t numBufferProcs;
    PsErr (*allocateProc)(int32_t size, void** bufferID);
    void* (*lockProc)(void* bufferID, PsBoolean moveHigh);
    void (*unlockProc)(void* bufferID);
    void (*freeProc)(void* bufferID);
    int32_t (*spaceProc)(void);
} PsBufferProcs;

typedef struct PsHandleProcs {
    int16_t handleProcsVersion;
    int16_t numHandleProcs;
    PsHandle (*newProc)(int32_t size);
    void (*disposeProc)(PsHandle handle);
    int32_t (*getSizeProc)(PsHandle handle);
    PsErr (*setSizeProc)(PsHandle handle, int32_t newSize);
    void* (*lockProc)(PsHandle handle, PsBoolean moveHigh);
    void (*unlockProc)(PsHandle handle);
    void (*recoverSpaceProc)(int32_t size);
} PsHandleProcs;

typedef struct PsResourceProcs {
    int16_t resourceProcsVersion;
    int16_t numResourceProcs;
    int16_t (*countProc)(PsType type);
    PsHandle (*getProc)(PsType type, int16_t index);
    void (*deleteProc)(PsType type, int16_t index);
    PsErr (*addProc)(PsType type, PsHandle data);
} PsResourceProcs;

typedef struct PsChannelPortProcs {
    int16_t channelPortProcsVersion;
    int16_t numChannelPortProcs;
    PsErr (*readPixelsProc)(void* port, void* scaling, void* writeRect, void* destination, void* wroteRect);
    PsErr (*writeBasePixelsProc)(void* port, void* writeRect, void* source);
    PsErr (*readPortForWritePortProc)(void** readPort, void* writePort);
} PsChannelPortProcs;

typedef struct PsPropertyProcs {
    int16_t propertyProcsVersion;
    int16_t numPropertyProcs;
    PsErr (*getPropertyProc)(PsType signature, PsType key, int32_t index, intptr_t* simpleProperty,
                             PsHandle* complexProperty);
    PsErr (*setPropertyProc)(PsType signature, PsType key, int32_t index, intptr_t simpleProperty,
                             PsHandle complexProperty);
} PsPropertyProcs;

typedef struct PsImageServicesProcs {
    int16_t imageServicesProcsVersion;
    int16_t numImageServicesProcs;
    PsErr (*interpolate1DProc)(PsImagePlane* source, PsImagePlane* destination, PsRect* area, PsFixed* coords,
                               int16_t method);
    PsErr (*interpolate2DProc)(PsImagePlane* source, PsImagePlane* destination, PsRect* area, PsFixed* coords,
                               int16_t method);
} PsImageServicesProcs;

/* The basic suite: only AcquireSuite is offered, and it answers '!IMP'. */
typedef struct PsSPBasicSuite {
    int32_t (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    void* ReleaseSuite;
    void* IsEqual;
    void* AllocateBlock;
    void* FreeBlock;
    void* ReallocateBlock;
    void* Undefined;
} PsSPBasicSuite;

#define kSPUnimplementedError PS_TYPE('!', 'I', 'M', 'P')

typedef struct PsFilterRecord {
    int32_t serialNumber;
    PsTestAbortProc abortProc;
    PsProgressProc progressProc;
    PsHandle parameters;
    PsPoint imageSize;
    int16_t planes;
    PsRect filterRect;
    PsRGBColor background;
    PsRGBColor foreground;
    int32_t maxSpace;
    int32_t bufferSpace;
    PsRect inRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    PsRect outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    PsBoolean isFloating;
    PsBoolean haveMask;
    PsBoolean autoMask;
    PsRect maskRect;
    void* maskData;
    int32_t maskRowBytes;
    uint8_t backColor[4];
    uint8_t foreColor[4];
    PsType hostSig;
    PsHostProc hostProc;
    int16_t imageMode;
    PsFixed imageHRes;
    PsFixed imageVRes;
    PsPoint floatCoord;
    PsPoint wholeSize;
    PsPlaneMap monitor;
    void* platformData;
    PsBufferProcs* bufferProcs;
    PsResourceProcs* resourceProcs;
    PsProcessEventProc processEvent;
    PsDisplayPixelsProc displayPixels;
    PsHandleProcs* handleProcs;
    PsBoolean supportsDummyChannels;
    PsBoolean supportsAlternateLayouts;
    int16_t wantLayout;
    int16_t filterCase;
    int16_t dummyPlaneValue;
    void* premiereHook;
    PsAdvanceStateProc advanceState;
    PsBoolean supportsAbsolute;
    PsBoolean wantsAbsolute;
    void* getPropertyObsolete;
    PsBoolean cannotUndo;
    PsBoolean supportsPadding;
    int16_t inputPadding;
    int16_t outputPadding;
    int16_t maskPadding;
    char samplingSupport;
    char reservedByte;
    PsFixed inputRate;
    PsFixed maskRate;
    PsColorServicesProc colorServices;
    int16_t inLayerPlanes, inTransparencyMask, inLayerMasks, inInvertedLayerMasks, inNonLayerPlanes;
    int16_t outLayerPlanes, outTransparencyMask, outLayerMasks, outInvertedLayerMasks, outNonLayerPlanes;
    int16_t absLayerPlanes, absTransparencyMask, absLayerMasks, absInvertedLayerMasks, absNonLayerPlanes;
    int16_t inPreDummyPlanes, inPostDummyPlanes, outPreDummyPlanes, outPostDummyPlanes;
    int32_t inColumnBytes;
    int32_t inPlaneBytes;
    int32_t outColumnBytes;
    int32_t outPlaneBytes;
    PsImageServicesProcs* imageServicesProcs;
    PsPropertyProcs* propertyProcs;
    int16_t inTileHeight, inTileWidth;
    PsPoint inTileOrigin;
    int16_t absTileHeight, absTileWidth;
    PsPoint absTileOrigin;
    int16_t outTileHeight, outTileWidth;
    PsPoint outTileOrigin;
    int16_t maskTileHeight, maskTileWidth;
    PsPoint maskTileOrigin;
    void* descriptorParameters;
    void* errorString;
    PsChannelPortProcs* channelPortProcs;
    void* documentInfo;
    PsSPBasicSuite* sSPBasic;
    void* plugInRef;
    int32_t depth;
    char reserved[66];
} PsFilterRecord;

/* One entry point per filter: selector, the record, the filter's data word (kept by the host for
 * the whole run, 0 at its start) and the result the filter sets. */
typedef void (*PsFilterEntry)(int16_t selector, PsFilterRecord* record, intptr_t* data, int16_t* result);

/* The about record of selector 0: only platformData is set. */
typedef struct PsAboutRecord {
    void* platformData;
    void* sSPBasic;
    void* plugInRef;
    char reserved[244];
} PsAboutRecord;

#ifdef __cplusplus
#define PS_STATIC_ASSERT static_assert
#else
#define PS_STATIC_ASSERT _Static_assert
#endif
#include <stddef.h>
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
PS_STATIC_ASSERT(offsetof(PsFilterRecord, abortProc) == 8, "filter record layout");
PS_STATIC_ASSERT(offsetof(PsFilterRecord, imageSize) == 32, "filter record layout");
PS_STATIC_ASSERT(offsetof(PsFilterRecord, inRect) == 68, "filter record layout");
PS_STATIC_ASSERT(offsetof(PsFilterRecord, inData) == 96, "filter record layout");
PS_STATIC_ASSERT(offsetof(PsFilterRecord, outData) == 112, "filter record layout");
PS_STATIC_ASSERT(offsetof(PsFilterRecord, platformData) == 232, "filter record layout");
PS_STATIC_ASSERT(offsetof(PsFilterRecord, inputRate) == 332, "filter record layout");
PS_STATIC_ASSERT(sizeof(PsFilterRecord) == 576, "filter record size");
#endif
PS_STATIC_ASSERT(sizeof(PsRect) == 8 && sizeof(PsPoint) == 4 && sizeof(PsRGBColor) == 6, "published small records");

#endif
