/* A host written from the plug-in interface alone, in C: it loads a picture plug-in, answers its
 * handshake, encodes pictures through every IEP_ export the module has, decodes them back through
 * every IDP_ export with a read callback that hands out no more than is asked for, and checks
 * what comes back. It includes no header of the project but the interface.
 *
 *   plugins_interface_tests [module]
 */
#define _POSIX_C_SOURCE 200809L

#include "plugins/interface/LumvexPlugIn.h"

#include <dirent.h>
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* ---- Checks ------------------------------------------------------------------------------ */

static int g_passed;
static int g_failed;

#define CHECK(condition) Check((condition) != 0, __LINE__, #condition)

static int Check(int ok, int line, const char* what)
{
    if (ok) {
        ++g_passed;
    } else {
        ++g_failed;
        fprintf(stderr, "InterfaceHost.c:%d: failed: %s\n", line, what);
    }
    return ok;
}

/* ---- The module's exports ---------------------------------------------------------------- */

enum {
    IDP_INIT, IDP_FREE, IDP_GET_PLUGIN_INFO, IDP_SHOW_PLUGIN_DIALOG, IDP_GET_ERROR, IDP_OPEN_IMAGE,
    IDP_CLOSE_IMAGE, IDP_GET_IMAGE_INFO, IDP_GET_PAGE_INFO, IDP_PAGE_DECODE, IDP_PAGE_DECODE_START,
    IDP_PAGE_DECODE_STEP, IDP_PAGE_DECODE_STOP, IDP_GET_METADATA, IDP_FREE_METADATA, IDP_GET_EMBEDDED,
    IDP_FREE_EMBEDDED, IDP_GET_AUDIO, IDP_GET_COLOR_PROFILE, IDP_HELP, IDP_CREATE_VIEW,
    IDP_PRE_TRANSLATE_MESSAGE, IDP_ERROR_HANDLER, IEP_INIT, IEP_FREE, IEP_GET_PLUGIN_INFO,
    IEP_SHOW_PLUGIN_DIALOG, IEP_GET_ERROR, IEP_GET_DEFAULT_PARAMS, IEP_SHOW_PARAMS_DIALOG,
    IEP_GET_VALID_PIXEL_FORMATS, IEP_IMAGE_ENCODE, IEP_IMAGE_ENCODE_START, IEP_IMAGE_ENCODE_PAGE,
    IEP_IMAGE_ENCODE_FINISH, IEP_SET_AUDIO, IEP_SET_METADATA, IEP_HELP, IEP_ERROR_HANDLER,
    IEP_SET_COLOR_PROFILE, JPEG_TRANS, RELOAD_OPTIONS, EXPORT_COUNT
};

static const char* const kExportNames[EXPORT_COUNT] = {
    "IDP_Init", "IDP_Free", "IDP_GetPlugInInfo", "IDP_ShowPlugInDialog", "IDP_GetError", "IDP_OpenImage",
    "IDP_CloseImage", "IDP_GetImageInfo", "IDP_GetPageInfo", "IDP_PageDecode", "IDP_PageDecodeStart",
    "IDP_PageDecodeStep", "IDP_PageDecodeStop", "IDP_GetMetadata", "IDP_FreeMetadata", "IDP_GetEmbeddeddata",
    "IDP_FreeEmbeddeddata", "IDP_GetAudio", "IDP_GetColorProfile", "IDP_Help", "IDP_CreateView",
    "IDP_PreTranslateMessage", "IDP_ErrorHandler", "IEP_Init", "IEP_Free", "IEP_GetPlugInInfo",
    "IEP_ShowPlugInDialog", "IEP_GetError", "IEP_GetDefaultEncodeParams", "IEP_ShowEncodeParamsDialog",
    "IEP_GetValidPixelFormats", "IEP_ImageEncode", "IEP_ImageEncodeStart", "IEP_ImageEncodePage",
    "IEP_ImageEncodeFinish", "IEP_SetAudio", "IEP_SetMetadata", "IEP_Help", "IEP_ErrorHandler",
    "IEP_SetColorProfile", "JPEGTrans", "ReloadOptions"};

/* Exports that only make sense with the user's windows, or that the host never calls: bound,
 * not called. */
static int IsWindowOnly(int export)
{
    return export == IDP_SHOW_PLUGIN_DIALOG || export == IDP_CREATE_VIEW || export == IDP_PRE_TRANSLATE_MESSAGE ||
           export == IEP_SHOW_PLUGIN_DIALOG || export == IEP_SET_COLOR_PROFILE;
}

static void* g_exports[EXPORT_COUNT];
static int g_called[EXPORT_COUNT];

/* The export as a function pointer of its type; the call is counted. */
#define EXPORT(type, index) ((g_called[index] = 1), (type)g_exports[index])

/* ---- Pictures ---------------------------------------------------------------------------- */

enum { kWidth = 37, kHeight = 23 };

/* A packed DIB: header, colour table, rows bottom-up padded to 4 bytes. */
typedef struct Picture {
    uint8_t* block;
    int32_t pixelFormat;
} Picture;

static uint32_t Stride(int32_t width, int bits)
{
    return (uint32_t)((width * bits + 31) / 32 * 4);
}

static void Put16(uint8_t* at, uint32_t value)
{
    at[0] = (uint8_t)value;
    at[1] = (uint8_t)(value >> 8);
}

static void Put32(uint8_t* at, uint32_t value)
{
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

static uint32_t Get32(const uint8_t* at)
{
    return at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

static uint8_t* NewDib(int bits, uint32_t compression, int colours)
{
    const size_t size = 40 + 4 * (size_t)colours + (size_t)Stride(kWidth, bits) * kHeight;
    uint8_t* block = calloc(1, size);
    Put32(block, 40);
    Put32(block + 4, kWidth);
    Put32(block + 8, kHeight);
    Put16(block + 12, 1);
    Put16(block + 14, (uint32_t)bits);
    Put32(block + 16, compression);
    Put32(block + 32, (uint32_t)colours);
    return block;
}

/* Row y from the top of a DIB of the given colour-table size. */
static uint8_t* Row(uint8_t* block, int colours, int y)
{
    const int bits = block[14] | block[15] << 8;
    const int32_t height = (int32_t)Get32(block + 8);
    return block + 40 + 4 * colours + (size_t)Stride((int32_t)Get32(block + 4), bits) * (size_t)(height - 1 - y);
}

/* The expected colour of pixel (x, y) of the pictures below, red, green, blue. */
static void SmoothColour(int x, int y, uint8_t rgb[3])
{
    rgb[0] = (uint8_t)(x * 6);
    rgb[1] = (uint8_t)(y * 10);
    rgb[2] = (uint8_t)((x + y) * 4);
}

static const uint8_t kIndexColours[4][3] = {{250, 20, 20}, {20, 200, 40}, {30, 30, 240}, {250, 250, 250}};

static int IndexAt(int x, int y)
{
    return (x / 5 + y / 4) % 4;
}

static uint16_t DeepSample(int x, int y, int c)
{
    return (uint16_t)(c == 0 ? x * 1700 + 7 : c == 1 ? y * 2800 + 3 : (x + y) * 1100 + 1);
}

static Picture SmoothPicture(void)
{
    Picture picture = {NewDib(24, 0, 0), LVX_PF_RGB24};
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = Row(picture.block, 0, y);
        for (int x = 0; x < kWidth; ++x) {
            uint8_t rgb[3];
            SmoothColour(x, y, rgb);
            row[3 * x] = rgb[2];
            row[3 * x + 1] = rgb[1];
            row[3 * x + 2] = rgb[0];
        }
    }
    return picture;
}

static Picture IndexedPicture(void)
{
    Picture picture = {NewDib(8, 0, 256), LVX_PF_PALETTE8};
    for (int i = 0; i < 4; ++i) {
        picture.block[40 + 4 * i] = kIndexColours[i][2];
        picture.block[41 + 4 * i] = kIndexColours[i][1];
        picture.block[42 + 4 * i] = kIndexColours[i][0];
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            Row(picture.block, 256, y)[x] = (uint8_t)IndexAt(x, y);
    return picture;
}

static Picture DeepPicture(void)
{
    Picture picture = {NewDib(64, LVX_DIB_DEEP_RGB, 0), LVX_PF_RGB48};
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = Row(picture.block, 0, y);
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < 3; ++c)
                Put16(row + 8 * x + 2 * c, DeepSample(x, y, c));
            Put16(row + 8 * x + 6, 65535);
        }
    }
    return picture;
}

/* The colour of a delivered pixel (rows of 8 bits with their palette, 24, 32 or 64 bits). */
static void DeliveredColour(const uint8_t* row, const uint8_t* palette, int bits, int x, uint8_t rgb[3])
{
    if (bits == 8) {
        const uint8_t* entry = palette + 4 * row[x];
        rgb[0] = entry[2];
        rgb[1] = entry[1];
        rgb[2] = entry[0];
    } else if (bits == 64) {
        for (int c = 0; c < 3; ++c)
            rgb[c] = row[8 * x + 2 * c + 1];
    } else {
        const uint8_t* pixel = row + x * (bits / 8);
        rgb[0] = pixel[2];
        rgb[1] = pixel[1];
        rgb[2] = pixel[0];
    }
}

/* The largest difference between a delivered page (rows top-down at their stride, its palette)
 * and the expected colours. */
typedef void (*ExpectedColour)(int x, int y, uint8_t rgb[3]);

static void IndexedColour(int x, int y, uint8_t rgb[3])
{
    memcpy(rgb, kIndexColours[IndexAt(x, y)], 3);
}

static void DeepColour(int x, int y, uint8_t rgb[3])
{
    for (int c = 0; c < 3; ++c)
        rgb[c] = (uint8_t)(DeepSample(x, y, c) >> 8);
}

static int LargestDifference(const uint8_t* const* rows, const uint8_t* palette, int bits, ExpectedColour expected)
{
    int largest = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t got[3];
            uint8_t want[3];
            DeliveredColour(rows[y], palette, bits, x, got);
            expected(x, y, want);
            for (int c = 0; c < 3; ++c) {
                const int d = abs(got[c] - want[c]);
                largest = d > largest ? d : largest;
            }
        }
    }
    return largest;
}

/* ---- The host's side of the calls -------------------------------------------------------- */

static const char kCompany[] = "Qor Systems";

static uint32_t Answer(const char* challenge)
{
    return LvxHandshakeExpected(kCompany, challenge);
}

/* A file's bytes and the open record that hands them to a decoder; the record is the host's
 * for as long as the image is open. */
typedef struct Source {
    uint8_t* bytes;
    size_t size;
    IdpOpenRecord record;
} Source;

/* Makes no more data available than is asked for. */
static int32_t StingyRead(void* user, size_t wantedEnd, size_t* available)
{
    const Source* source = user;
    *available = wantedEnd < source->size ? wantedEnd : source->size;
    return wantedEnd <= source->size;
}

static Source ReadFile(const char* path)
{
    Source source;
    memset(&source, 0, sizeof(source));
    FILE* file = fopen(path, "rb");
    if (!file)
        return source;
    fseek(file, 0, SEEK_END);
    source.size = (size_t)ftell(file);
    fseek(file, 0, SEEK_SET);
    source.bytes = malloc(source.size ? source.size : 1);
    if (fread(source.bytes, 1, source.size, file) != source.size)
        source.size = 0;
    fclose(file);
    return source;
}

static char g_folder[256];

static const char* PathOf(const char* name)
{
    static char paths[16][320];
    static int next;
    char* path = paths[next++ % 16];
    snprintf(path, sizeof(paths[0]), "%s/%s", g_folder, name);
    return path;
}

/* A metadata chain of one ASCII item. */
static IdpMetadataItem MakeItem(const char* text)
{
    IdpMetadataItem item;
    memset(&item, 0, sizeof(item));
    item.tag = 271; /* Make */
    item.type = 2;  /* ASCII */
    item.count = (uint32_t)strlen(text) + 1;
    item.size = item.count;
    item.value = text;
    return item;
}

static IepImageRecord ImageRecord(const Picture* picture, const IdpMetadataItem* metadata)
{
    IepImageRecord record;
    memset(&record, 0, sizeof(record));
    record.header = picture->block;
    record.bits = picture->block + 40 + 4 * Get32(picture->block + 32);
    record.pixelFormat = picture->pixelFormat;
    record.metadata = metadata;
    record.bareBitmap = -1;
    return record;
}

static int Listed(uint32_t format, const void* params, int32_t pixelFormat)
{
    int32_t formats[30];
    int32_t count = 30;
    if (EXPORT(IepGetValidPixelFormatsFn, IEP_GET_VALID_PIXEL_FORMATS)(format, params, &count, formats) != 0)
        return 0;
    for (int32_t i = 0; i < count; ++i)
        if (formats[i] == pixelFormat)
            return 1;
    return 0;
}

/* Encodes one picture with the format's default block. */
static void EncodeOne(uint32_t format, const Picture* picture, const IdpMetadataItem* metadata, const char* name)
{
    uint32_t size = 0;
    CHECK(EXPORT(IepGetDefaultEncodeParamsFn, IEP_GET_DEFAULT_PARAMS)(format, &size, NULL) == 0);
    uint8_t* params = size ? calloc(1, size) : NULL;
    if (params) {
        CHECK(EXPORT(IepGetDefaultEncodeParamsFn, IEP_GET_DEFAULT_PARAMS)(format, &size, params) == 0);
        CHECK(((IepParamsHead*)params)->size == size);
    }
    CHECK(Listed(format, params, picture->pixelFormat));
    IepDestination destination = {0, format, PathOf(name)};
    IepEncodeOptions options = {0, 1};
    IepImageRecord record = ImageRecord(picture, metadata);
    CHECK(EXPORT(IepImageEncodeFn, IEP_IMAGE_ENCODE)(&destination, params, &options, &record, NULL) == LVX_IEP_OK);
    free(params);
}

/* ---- Decoding ---------------------------------------------------------------------------- */

typedef struct Decoded {
    int32_t result;
    int bits;
    uint32_t compression;
    uint8_t palette[1024];
    uint8_t* pixels;     /* rows top-down at their DIB stride */
    const uint8_t* rows[kHeight];
} Decoded;

static LvxImageHandle Open(Source* source, const char* name)
{
    IdpOpenRecord* record = &source->record;
    record->name = name;
    record->data = source->bytes;
    record->size = source->size;
    record->read = StingyRead;
    record->readUserData = source;
    LvxImageHandle image = NULL;
    if (EXPORT(IdpOpenImageFn, IDP_OPEN_IMAGE)(record, &image) != LVX_IDP_OK)
        image = NULL;
    return image;
}

static void Close(LvxImageHandle image)
{
    CHECK(EXPORT(IdpCloseImageFn, IDP_CLOSE_IMAGE)(image) == LVX_IDP_OK);
}

static IdpDecodeParams Request(int32_t page, uint32_t flags)
{
    IdpDecodeParams params;
    memset(&params, 0, sizeof(params));
    params.page = page;
    params.flags = flags;
    return params;
}

static Decoded DecodeWhole(LvxImageHandle image, int32_t page, uint32_t flags)
{
    Decoded decoded;
    memset(&decoded, 0, sizeof(decoded));
    IdpDecodeParams params = Request(page, flags);
    IdpDecodeOutput output;
    memset(&output, 0, sizeof(output));
    decoded.result = EXPORT(IdpPageDecodeFn, IDP_PAGE_DECODE)(image, &params, &output);
    if (decoded.result != LVX_IDP_OK || !output.dib)
        return decoded;
    uint8_t* block = output.dib; /* the host's now: freed with free() */
    decoded.bits = block[14] | block[15] << 8;
    decoded.compression = Get32(block + 16);
    const int colours = decoded.bits <= 8 ? 1 << decoded.bits : 0;
    memcpy(decoded.palette, block + 40, 4 * (size_t)colours);
    decoded.pixels = block;
    for (int y = 0; y < kHeight; ++y)
        decoded.rows[y] = Row(block, colours, y);
    return decoded;
}

static Decoded DecodeBands(LvxImageHandle image, int32_t page, uint32_t flags)
{
    Decoded decoded;
    memset(&decoded, 0, sizeof(decoded));
    IdpDecodeParams params = Request(page, flags);
    IdpDecodeStartInfo start;
    memset(&start, 0, sizeof(start));
    decoded.result = EXPORT(IdpPageDecodeStartFn, IDP_PAGE_DECODE_START)(image, &params, &start);
    if (decoded.result != LVX_IDP_OK)
        return decoded;
    decoded.bits = start.bitsPerPixel;
    decoded.compression = start.compression;
    memcpy(decoded.palette, start.palette, sizeof(decoded.palette));
    const uint32_t stride = Stride(start.width, start.bitsPerPixel);
    decoded.pixels = calloc((size_t)stride, kHeight);
    for (int guard = 0; guard < 4 * kHeight; ++guard) {
        IdpDecodeStep step;
        memset(&step, 0, sizeof(step));
        decoded.result = EXPORT(IdpPageDecodeStepFn, IDP_PAGE_DECODE_STEP)(image, &step);
        if (decoded.result != LVX_IDP_OK)
            break;
        /* A band's lines lie one after another in delivery order, each at a DIB row's stride. */
        const int lines = step.band.bottom - step.band.top;
        for (int i = 0; i < lines && step.band.right > step.band.left; ++i) {
            const int y = start.order == LVX_IDP_ORDER_BOTTOM_UP ? step.band.bottom - 1 - i : step.band.top + i;
            memcpy(decoded.pixels + (size_t)stride * (size_t)y, step.pixels + (size_t)stride * (size_t)i, stride);
        }
        if (step.rowsDone >= step.rowsInAll || step.unitsDone >= step.unitsInAll)
            break;
    }
    CHECK(EXPORT(IdpPageDecodeStopFn, IDP_PAGE_DECODE_STOP)(image) == LVX_IDP_OK);
    for (int y = 0; y < kHeight; ++y)
        decoded.rows[y] = decoded.pixels + (size_t)stride * (size_t)y;
    return decoded;
}

/* Both ways, both as expected within the tolerance. */
static void DecodeBothWays(LvxImageHandle image, int32_t page, uint32_t flags, ExpectedColour expected, int tolerance)
{
    Decoded whole = DecodeWhole(image, page, flags);
    Decoded bands = DecodeBands(image, page, flags);
    if (CHECK(whole.result == LVX_IDP_OK) && CHECK(bands.result == LVX_IDP_OK)) {
        CHECK(whole.bits == bands.bits && whole.compression == bands.compression);
        CHECK(LargestDifference(whole.rows, whole.palette, whole.bits, expected) <= tolerance);
        CHECK(LargestDifference(bands.rows, bands.palette, bands.bits, expected) <= tolerance);
    }
    free(whole.pixels);
    free(bands.pixels);
}

/* The deep page at full depth: 16-bit words as written, whole and band by band alike. */
static void DecodeDeep(LvxImageHandle image)
{
    Decoded ways[2] = {DecodeWhole(image, 0, LVX_IDP_FULL_DEPTH), DecodeBands(image, 0, LVX_IDP_FULL_DEPTH)};
    for (int w = 0; w < 2; ++w) {
        if (!CHECK(ways[w].result == LVX_IDP_OK) || !CHECK(ways[w].bits == 64) ||
            !CHECK(ways[w].compression == LVX_DIB_DEEP_RGB))
            continue;
        int same = 1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    const uint8_t* word = ways[w].rows[y] + 8 * x + 2 * c;
                    same = same && (word[0] | word[1] << 8) == DeepSample(x, y, c);
                }
        CHECK(same);
    }
    free(ways[0].pixels);
    free(ways[1].pixels);
}

/* The page's Make item, freed through the module. */
static int HasMake(LvxImageHandle image, const char* make)
{
    void* list = NULL;
    if (EXPORT(IdpGetMetadataFn, IDP_GET_METADATA)(image, 0, &list) != LVX_IDP_OK)
        return 0;
    int found = 0;
    for (const IdpMetadataItem* item = list; item; item = item->next)
        found = found || (item->tag == 271 && item->value && strcmp(item->value, make) == 0);
    CHECK(EXPORT(IdpFreeMetadataFn, IDP_FREE_METADATA)(list) == LVX_IDP_OK);
    return found;
}

/* Opens a file written before and checks its information, pages and the page-level calls. */
static void DecodeFile(const char* name, const char* formatCode, int pages, ExpectedColour expected, int tolerance,
                       const char* make)
{
    Source source = ReadFile(PathOf(name));
    if (!CHECK(source.size > 0)) {
        free(source.bytes);
        return;
    }
    LvxImageHandle image = Open(&source, name);
    if (!CHECK(image != NULL)) {
        free(source.bytes);
        return;
    }
    IdpImageInfo info;
    memset(&info, 0, sizeof(info));
    CHECK(EXPORT(IdpGetImageInfoFn, IDP_GET_IMAGE_INFO)(image, &info) == LVX_IDP_OK);
    CHECK(memcmp(&info.formatCode, formatCode, strlen(formatCode)) == 0);
    CHECK(info.width == kWidth && info.height == kHeight && info.pageCount == pages);
    IdpPageInfo page;
    memset(&page, 0, sizeof(page));
    CHECK(EXPORT(IdpGetPageInfoFn, IDP_GET_PAGE_INFO)(image, 0, &page) == LVX_IDP_OK);
    CHECK(EXPORT(IdpGetPageInfoFn, IDP_GET_PAGE_INFO)(image, pages, &page) == LVX_IDP_NO_SUCH_PAGE);
    DecodeBothWays(image, 0, 0, expected, tolerance);
    if (pages > 1)
        DecodeBothWays(image, 1, 0, IndexedColour, 0);
    if (make)
        CHECK(HasMake(image, make));
    void* embedded = NULL;
    const int32_t blocks = EXPORT(IdpGetEmbeddedDataFn, IDP_GET_EMBEDDED)(image, 0, 0, &embedded);
    CHECK(blocks == LVX_IDP_OK || blocks == LVX_IDP_NOT_IMPLEMENTED);
    CHECK(EXPORT(IdpFreeEmbeddedDataFn, IDP_FREE_EMBEDDED)(embedded) == LVX_IDP_OK);
    IdpProfileRequest profile = {0, PathOf("profile.icc"), 0};
    const int32_t profiled = EXPORT(IdpGetColorProfileFn, IDP_GET_COLOR_PROFILE)(image, &profile);
    CHECK(profiled == LVX_IDP_OK || profiled == LVX_IDP_NOT_IMPLEMENTED);
    if (g_exports[IDP_GET_AUDIO]) {
        IdpAudioRequest audio = {1, PathOf("audio.wav"), 0};
        CHECK(EXPORT(IdpGetAudioFn, IDP_GET_AUDIO)(image, &audio) != LVX_IDP_OK);
    }
    Close(image);
    free(source.bytes);
}

static void DecodeDeepFile(const char* name)
{
    Source source = ReadFile(PathOf(name));
    LvxImageHandle image = Open(&source, name);
    if (CHECK(image != NULL)) {
        IdpPageInfo page;
        memset(&page, 0, sizeof(page));
        CHECK(EXPORT(IdpGetPageInfoFn, IDP_GET_PAGE_INFO)(image, 0, &page) == LVX_IDP_OK && page.bitsPerChannel == 16);
        DecodeDeep(image);
        DecodeBothWays(image, 0, 0, DeepColour, 1);
        Close(image);
    }
    free(source.bytes);
}

/* ---- The run ----------------------------------------------------------------------------- */

static void RemoveFolder(const char* folder)
{
    DIR* listing = opendir(folder);
    if (!listing)
        return;
    for (struct dirent* entry; (entry = readdir(listing)) != NULL;)
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            unlink(PathOf(entry->d_name));
    closedir(listing);
    rmdir(folder);
}

static int LoadModule(const char* path)
{
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!CHECK(module != NULL)) {
        fprintf(stderr, "%s\n", dlerror());
        return 0;
    }
    for (int i = 0; i < EXPORT_COUNT; ++i)
        g_exports[i] = dlsym(module, kExportNames[i]);
    static const int required[] = {IDP_INIT, IDP_GET_PLUGIN_INFO, IDP_OPEN_IMAGE, IDP_CLOSE_IMAGE,
                                   IDP_GET_IMAGE_INFO, IDP_GET_PAGE_INFO, IDP_PAGE_DECODE, IEP_INIT,
                                   IEP_GET_PLUGIN_INFO, IEP_GET_VALID_PIXEL_FORMATS, IEP_IMAGE_ENCODE};
    int all = 1;
    for (size_t i = 0; i < sizeof(required) / sizeof(required[0]); ++i)
        all = all && g_exports[required[i]] != NULL;
    return CHECK(all) && CHECK(g_exports[IDP_PAGE_DECODE_START] && g_exports[IEP_IMAGE_ENCODE_START]);
}

static void Initialise(void)
{
    static PlugInInitRecord init;
    memset(&init, 0, sizeof(init));
    strcpy(init.companyName, kCompany);
    strcpy(init.productName, "Interface Host");
    init.answer = Answer;
    CHECK(EXPORT(LvxInitFn, IDP_INIT)(&init) == 0);
    CHECK(EXPORT(LvxInitFn, IEP_INIT)(&init) == 0);
    const PlugInInfoRecord* info = NULL;
    CHECK(EXPORT(LvxGetPlugInInfoFn, IDP_GET_PLUGIN_INFO)(&info) == 0 && info &&
          info->version == LVX_PLUGIN_INTERFACE_VERSION);
    if (info) {
        const IDP_FormatInfoS* formats = info->formats;
        int tiff = 0;
        for (uint32_t i = 0; i < info->formatCount; ++i)
            tiff = tiff || formats[i].formatCode == QORSTD_FORMAT_TIFF;
        CHECK(info->formatCount == 6 && tiff);
    }
    info = NULL;
    CHECK(EXPORT(LvxGetPlugInInfoFn, IEP_GET_PLUGIN_INFO)(&info) == 0 && info && info->formatCount == 5);
    if (info) {
        const IEP_FormatInfoS* formats = info->formats;
        CHECK(formats[0].formatCode == QORSTD_FORMAT_JPEG && (formats[0].flags & LVX_IEP_HAS_PARAMS));
    }
}

static void Encode(void)
{
    Picture smooth = SmoothPicture();
    Picture indexed = IndexedPicture();
    Picture deep = DeepPicture();
    IdpMetadataItem make = MakeItem("Interface Host");
    EncodeOne(QORSTD_FORMAT_JPEG, &smooth, &make, "smooth.jpg");
    EncodeOne(QORSTD_FORMAT_PNG, &smooth, &make, "smooth.png");
    EncodeOne(QORSTD_FORMAT_TIFF, &smooth, &make, "smooth.tif");
    EncodeOne(QORSTD_FORMAT_BMP, &smooth, NULL, "smooth.bmp");
    EncodeOne(QORSTD_FORMAT_GIF, &indexed, NULL, "indexed.gif");
    EncodeOne(QORSTD_FORMAT_PNG, &deep, NULL, "deep.png");
    EncodeOne(QORSTD_FORMAT_TIFF, &deep, NULL, "deep.tif");

    /* Two pages in one TIFF file. */
    IepDestination destination = {0, QORSTD_FORMAT_TIFF, PathOf("pages.tif")};
    IepEncodeOptions options = {0, 1};
    LvxEncodeHandle handle = NULL;
    CHECK(EXPORT(IepImageEncodeStartFn, IEP_IMAGE_ENCODE_START)(1, &destination, &options, &handle) == 0);
    IepImageRecord first = ImageRecord(&smooth, NULL);
    IepImageRecord second = ImageRecord(&indexed, NULL);
    CHECK(EXPORT(IepImageEncodePageFn, IEP_IMAGE_ENCODE_PAGE)(handle, 0, NULL, &first, NULL) == 0);
    CHECK(EXPORT(IepImageEncodePageFn, IEP_IMAGE_ENCODE_PAGE)(handle, 1, NULL, &second, NULL) == 0);
    CHECK(EXPORT(IepImageEncodeFinishFn, IEP_IMAGE_ENCODE_FINISH)(handle, NULL) == 0);

    /* Metadata set afterwards replaces the file's. */
    IdpMetadataItem later = MakeItem("Set Later");
    CHECK(EXPORT(IepSetMetadataFn, IEP_SET_METADATA)(PathOf("smooth.png"), 0, &later, NULL) == 0);
    if (g_exports[IEP_SET_AUDIO])
        CHECK(EXPORT(IepSetAudioFn, IEP_SET_AUDIO)(PathOf("smooth.jpg"), 0, NULL, NULL) != LVX_IEP_OK);

    /* Without a widget application the options dialog cannot be shown now. */
    QorStdJpegParams jpeg;
    uint32_t size = sizeof(jpeg);
    CHECK(EXPORT(IepGetDefaultEncodeParamsFn, IEP_GET_DEFAULT_PARAMS)(QORSTD_FORMAT_JPEG, &size, &jpeg) == 0);
    CHECK(jpeg.quality == 85 && jpeg.subsampling == QORSTD_JPEG_SUBSAMPLE_420);
    CHECK(EXPORT(IepShowEncodeParamsDialogFn, IEP_SHOW_PARAMS_DIALOG)(QORSTD_FORMAT_JPEG, NULL, &jpeg) ==
          LVX_IEP_NOT_NOW);
    free(smooth.block);
    free(indexed.block);
    free(deep.block);
}

static void Decode(void)
{
    DecodeFile("smooth.jpg", "JPG", 1, SmoothColour, 12, "Interface Host");
    DecodeFile("smooth.png", "PNG", 1, SmoothColour, 0, "Set Later");
    DecodeFile("smooth.tif", "TIFF", 1, SmoothColour, 0, "Interface Host");
    DecodeFile("smooth.bmp", "BMP", 1, SmoothColour, 0, NULL);
    DecodeFile("indexed.gif", "GIF", 1, IndexedColour, 0, NULL);
    DecodeFile("pages.tif", "TIFF", 2, SmoothColour, 0, NULL);
    DecodeDeepFile("deep.png");
    DecodeDeepFile("deep.tif");
}

/* The optional exports found by name, and the family-wide ones. */
static void CallTheRest(void)
{
    if (g_exports[JPEG_TRANS]) {
        char error[128] = "";
        CHECK(EXPORT(LvxJpegTransFn, JPEG_TRANS)(PathOf("smooth.jpg"), PathOf("turned.jpg"), 5, NULL, NULL, error) != 0);
        Source turned = ReadFile(PathOf("turned.jpg"));
        LvxImageHandle image = Open(&turned, "turned.jpg");
        IdpImageInfo info;
        memset(&info, 0, sizeof(info));
        /* Turned a quarter clockwise; the partial blocks that cannot be turned are trimmed. */
        CHECK(image && EXPORT(IdpGetImageInfoFn, IDP_GET_IMAGE_INFO)(image, &info) == 0 && info.width > 0 &&
              info.width <= kHeight && info.height == kWidth);
        if (image)
            Close(image);
        free(turned.bytes);
    }
    if (g_exports[RELOAD_OPTIONS])
        EXPORT(LvxReloadOptionsFn, RELOAD_OPTIONS)();
    char text[256];
    if (g_exports[IDP_GET_ERROR])
        EXPORT(LvxGetErrorFn, IDP_GET_ERROR)(-1000, text, (int32_t)sizeof(text));
    if (g_exports[IEP_GET_ERROR])
        EXPORT(LvxGetErrorFn, IEP_GET_ERROR)(-1000, text, (int32_t)sizeof(text));
    const int32_t quiet = 1;
    if (g_exports[IDP_ERROR_HANDLER])
        EXPORT(LvxErrorHandlerFn, IDP_ERROR_HANDLER)(&quiet);
    if (g_exports[IEP_ERROR_HANDLER])
        EXPORT(LvxErrorHandlerFn, IEP_ERROR_HANDLER)(&quiet);
    /* The module has no help file beside it: asking for help shows nothing and is no failure. */
    if (g_exports[IDP_HELP])
        CHECK(EXPORT(LvxHelpFn, IDP_HELP)(NULL, 1, 0) == 0);
    if (g_exports[IEP_HELP])
        CHECK(EXPORT(LvxHelpFn, IEP_HELP)(NULL, 1, 0) == 0);
    if (g_exports[IDP_FREE])
        CHECK(EXPORT(LvxFreeFn, IDP_FREE)() == 0);
    if (g_exports[IEP_FREE])
        CHECK(EXPORT(LvxFreeFn, IEP_FREE)() == 0);
}

int main(int argc, char** argv)
{
    const char* module = argc > 1 ? argv[1] : LUMVEX_QORSTD_MODULE;
    const char* temporary = getenv("TMPDIR");
    snprintf(g_folder, sizeof(g_folder), "%s/lumvex-interface-XXXXXX", temporary && *temporary ? temporary : "/tmp");
    if (!mkdtemp(g_folder))
        return 2;
    /* The plug-in's settings go to stores of this run, not the user's. */
    setenv("LUMVEX_USER_SETTINGS", PathOf("user-settings.db"), 1);
    setenv("LUMVEX_MACHINE_SETTINGS", PathOf("machine-settings.db"), 1);
    setenv("XDG_CONFIG_HOME", g_folder, 1);
    if (LoadModule(module)) {
        Initialise();
        Encode();
        Decode();
        CallTheRest();
        for (int i = 0; i < EXPORT_COUNT; ++i)
            if (g_exports[i] && !IsWindowOnly(i) && !Check(g_called[i], __LINE__, "every export is called"))
                fprintf(stderr, "  %s was never called\n", kExportNames[i]);
    }
    /* The files stay for a look when something failed. */
    if (g_failed == 0)
        RemoveFolder(g_folder);
    else
        fprintf(stderr, "the files are in %s\n", g_folder);
    printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed != 0;
}
