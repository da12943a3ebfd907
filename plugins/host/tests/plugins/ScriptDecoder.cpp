// A decoder plug-in for the loaded image's and the page renderer's tests, steered by its
// pictures: a file "LVXS key=value ..." (extension "lvs") describes the pages it decodes.
//   w, h        page size (4 x 4)           bpp    24 (default), 32 (with alpha), 8 or 1 bits per
//               pixel; whole-page decodes also 64 (16 bits per channel) and 16 (16-bit grey)
//   grey        grey pages, grey palette    pages  pages the decoder describes (1)
//   infopages   page count of the image information (pages)
//   anim        the pages are animation frames (image-information flag 0x2)
//   order       delivery order of IDP_PageDecodeStart: 1, 2, 4, 8, 16; 0 refuses band decoding
//   scalable    the pages are scalable (page-information flag 0x10)
//   infoerr, decodeerr   codes answered by IDP_GetImageInfo and IDP_PageDecode
//   badband     the band of that step reaches below the picture
//   meta, embed number of metadata / embedded-data items of every page (page flags 0x20, 0x100):
//               metadata item i of page p has tag 100 + i and the text "p<p>i<i>", embedded
//               item i kind i, name "part<i>" and the bytes of "data<p><i>"
//   metaerr     code answered by IDP_GetMetadata and IDP_GetEmbeddeddata
//   delay       milliseconds each band step takes (a slow decoder)
//   hold        that band step of the page (1 the first) first calls the hook a test set with
//               IDP_ScriptSetHoldHook, which may keep it there: a decoder that does not return
//   pagehold    1: a whole-page decode (IDP_PageDecode) first calls that hook
//   audio       the picture carries audio (image-information flag 0x4), which IDP_GetAudio
//               writes out as the bytes "LVXS audio"
// Pixel (x, y) of page p: blue 37x + 50p, green 23y, red xy + 11, and in 32-bit pictures alpha
// 255 - 85 ((x + 2y) mod 4) (bytes; 64-bit pictures have
// them times 257 in 16-bit channels red, green, blue, 65535, and 16-bit grey 1000x + 10y); 8-bit pictures use
// index 16x + y + p into the palette (i, 255 - i, i / 2), grey ones the level of that index.
// There is no colour-profile export.

#include "plugins/interface/LumvexPlugIn.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool g_initialised = false;

using HoldHook = void (*)(void* context);
std::atomic<HoldHook> g_holdHook{nullptr};
std::atomic<void*> g_holdContext{nullptr};

int32_t Handshake(const PlugInInitRecord* init)
{
    if (!init || init->reserved != 0 || !init->answer)
        return -1;
    std::minstd_rand random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    char challenge[LVX_HANDSHAKE_CHALLENGE_LENGTH + 1];
    for (int i = 0; i < LVX_HANDSHAKE_CHALLENGE_LENGTH; ++i)
        challenge[i] = static_cast<char>('A' + random() % 26);
    challenge[LVX_HANDSHAKE_CHALLENGE_LENGTH] = '\0';
    char company[sizeof(init->companyName) + 1] = {};
    std::memcpy(company, init->companyName, sizeof(init->companyName));
    return init->answer(challenge) == LvxHandshakeExpected(company, challenge) ? 0 : -1;
}

#ifdef TEST_VIEW_DECODER
// Built a second time as a decoder that shows "lvv" files in a view of its own (its
// IDP_CreateView is linked in beside this file).
const IDP_FormatInfoS kFormats[] = {
    {2, 'L' | 'V' << 8 | 'X' << 16 | 'V' << 24, "Viewed test picture", "LVV", "lvv\0", "lvv", 0, 0, nullptr},
};
#else
const IDP_FormatInfoS kFormats[] = {
    {0, 'L' | 'V' << 8 | 'X' << 16 | 'S' << 24, "Scripted test picture", "LVS", "lvs\0", "lvs", 0, 0, nullptr},
};
#endif
const PlugInInfoRecord kInfo = {0, LVX_PLUGIN_INTERFACE_VERSION, "Scripted test decoder", 0, 1, kFormats};

struct Picture {
    std::map<std::string, int> keys;
    int page = 0;
    int next = 0; // lines handed out by the band decode
    int steps = 0;
    std::vector<uint8_t> line;

    int Get(const char* key, int fallback) const
    {
        auto found = keys.find(key);
        return found == keys.end() ? fallback : found->second;
    }
    int Width() const { return Get("w", 4); }
    int Height() const { return Get("h", 4); }
    int Bits() const { return Get("bpp", 24); }
    int Pages() const { return Get("pages", 1); }
    int BitsPerChannel() const { return Bits() == 24 || Bits() == 32 ? 8 : Bits() == 64 ? 16 : Bits(); }
    int Channels() const { return Bits() == 24 ? 3 : Bits() == 32 || Bits() == 64 ? 4 : 1; }
};

uint8_t Index(int x, int y, int page)
{
    return static_cast<uint8_t>(16 * x + y + page);
}

void Palette(const Picture& picture, uint8_t* table)
{
    const bool grey = picture.Get("grey", 0) != 0;
    const int count = picture.Bits() == 1 ? 2 : 256;
    for (int i = 0; i < count; ++i) {
        const int level = picture.Bits() == 1 ? i * 255 : i;
        table[4 * i] = static_cast<uint8_t>(level);
        table[4 * i + 1] = static_cast<uint8_t>(grey ? level : 255 - level);
        table[4 * i + 2] = static_cast<uint8_t>(grey ? level : level / 2);
        table[4 * i + 3] = 0;
    }
}

// Row y (from the top) of the page, packed as a DIB row.
void Row(const Picture& picture, int y, uint8_t* out)
{
    const int w = picture.Width();
    for (int x = 0; x < w; ++x) {
        const int p = picture.page;
        switch (picture.Bits()) {
        case 24:
        case 32: {
            const int bytes = picture.Bits() / 8;
            out[bytes * x] = static_cast<uint8_t>(37 * x + 50 * p);
            out[bytes * x + 1] = static_cast<uint8_t>(23 * y);
            out[bytes * x + 2] = static_cast<uint8_t>(x * y + 11);
            if (bytes == 4)
                out[4 * x + 3] = static_cast<uint8_t>(255 - 85 * ((x + 2 * y) % 4));
            break;
        }
        case 8:
            out[x] = Index(x, y, p);
            break;
        case 64: {
            const uint16_t channels[] = {static_cast<uint16_t>(257 * static_cast<uint8_t>(x * y + 11)),
                                         static_cast<uint16_t>(257 * static_cast<uint8_t>(23 * y)),
                                         static_cast<uint16_t>(257 * static_cast<uint8_t>(37 * x + 50 * p)), 65535};
            std::memcpy(out + 8 * x, channels, sizeof(channels));
            break;
        }
        case 16: {
            const uint16_t level = static_cast<uint16_t>(1000 * x + 10 * y);
            std::memcpy(out + 2 * x, &level, sizeof(level));
            break;
        }
        default:
            if ((x + y + p) % 2)
                out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            else
                out[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
            break;
        }
    }
}

// Column x (from the top down) of a 24- or 32-bit page.
void Column(const Picture& picture, int x, uint8_t* out)
{
    const size_t bytes = static_cast<size_t>(picture.Bits() / 8);
    std::vector<uint8_t> row(bytes * static_cast<size_t>(picture.Width()) + 4);
    for (int y = 0; y < picture.Height(); ++y) {
        Row(picture, y, row.data());
        std::memcpy(out + bytes * static_cast<size_t>(y), row.data() + bytes * static_cast<size_t>(x), bytes);
    }
}

size_t Stride(int width, int bits)
{
    return (static_cast<size_t>(width) * bits + 31) / 32 * 4;
}

} // namespace

LVX_PLUGIN_EXPORT int32_t IDP_Init(const PlugInInitRecord* init)
{
    g_initialised = Handshake(init) == 0;
    return g_initialised ? 0 : -1;
}

LVX_PLUGIN_EXPORT int32_t IDP_Free(void)
{
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_GetPlugInInfo(const PlugInInfoRecord** info)
{
    *info = &kInfo;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_OpenImage(const IdpOpenRecord* source, LvxImageHandle* image)
{
    size_t available = 0;
    if (!g_initialised || source->size < 4 || !source->read(source->readUserData, source->size, &available) ||
        std::memcmp(source->data, "LVXS", 4) != 0)
        return -6;
    auto* picture = new Picture;
    std::istringstream words(std::string(reinterpret_cast<const char*>(source->data) + 4, source->size - 4));
    std::string word;
    while (words >> word) {
        const size_t equals = word.find('=');
        picture->keys[word.substr(0, equals)] = equals == std::string::npos ? 1 : std::atoi(word.c_str() + equals + 1);
    }
    *image = picture;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_CloseImage(LvxImageHandle image)
{
    delete static_cast<Picture*>(image);
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_GetImageInfo(LvxImageHandle image, IdpImageInfo* info)
{
    const Picture& picture = *static_cast<Picture*>(image);
    if (int error = picture.Get("infoerr", 0))
        return error;
    std::memset(info, 0, sizeof(*info));
    info->flags = (picture.Get("anim", 0) ? 0x2 : 0) | (picture.Get("audio", 0) ? 0x4 : 0);
    info->formatCode = kFormats[0].formatCode;
    info->width = picture.Width();
    info->height = picture.Height();
    info->bitsPerChannel = picture.BitsPerChannel();
    info->channels = picture.Channels();
    info->pageCount = picture.Get("infopages", picture.Pages());
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_GetPageInfo(LvxImageHandle image, int32_t page, IdpPageInfo* info)
{
    const Picture& picture = *static_cast<Picture*>(image);
    if (page < 0 || page >= picture.Pages())
        return -9;
    info->flags = (picture.Get("grey", 0) ? 0x2 : 0) | (picture.Get("scalable", 0) ? 0x10 : 0) |
                  (picture.Get("meta", 0) ? 0x20 : 0) | (picture.Get("embed", 0) ? 0x100 : 0);
    info->width = picture.Width();
    info->height = picture.Height();
    info->bitsPerChannel = picture.BitsPerChannel();
    info->channels = picture.Channels();
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_PageDecode(LvxImageHandle image, const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    Picture& picture = *static_cast<Picture*>(image);
    if (params->page < 0 || params->page >= picture.Pages())
        return -9;
    if (int error = picture.Get("decodeerr", 0))
        return error;
    if (picture.Get("pagehold", 0) == 1)
        if (const HoldHook hook = g_holdHook.load())
            hook(g_holdContext.load());
    picture.page = params->page;
    const int w = picture.Width();
    const int h = picture.Height();
    const int bits = picture.Bits();
    const size_t colors = bits <= 8 ? (size_t{1} << bits) : 0;
    const size_t stride = Stride(w, bits);
    auto* dib = static_cast<uint8_t*>(std::calloc(1, 40 + 4 * colors + stride * h));
    if (!dib)
        return -10;
    const int32_t header[] = {40, w, h};
    std::memcpy(dib, header, sizeof(header));
    dib[12] = 1;
    dib[14] = static_cast<uint8_t>(bits);
    if (bits == 16 || bits == 64) { // the library's grey16 and deep-colour compression codes
        const uint32_t compression = bits == 16 ? 1000 : 1001;
        std::memcpy(dib + 16, &compression, sizeof(compression));
    }
    if (colors)
        Palette(picture, dib + 40);
    uint8_t* rows = dib + 40 + 4 * colors;
    for (int y = 0; y < h; ++y) {
        if (params->progress && !params->progress(params->progressUserData, y, h)) {
            std::free(dib);
            return -11;
        }
        Row(picture, y, rows + stride * static_cast<size_t>(h - 1 - y));
    }
    output->dib = dib;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_PageDecodeStart(LvxImageHandle image, const IdpDecodeParams* params,
                                              IdpDecodeStartInfo* info)
{
    Picture& picture = *static_cast<Picture*>(image);
    const int order = picture.Get("order", 1);
    if (order == 0)
        return -4;
    if (params->page < 0 || params->page >= picture.Pages())
        return -9;
    picture.page = params->page;
    picture.next = 0;
    picture.steps = 0;
    info->order = static_cast<uint32_t>(order);
    info->width = picture.Width();
    info->height = picture.Height();
    info->bitsPerPixel = picture.Bits();
    info->paletteCount = picture.Bits() <= 8 ? 1 << picture.Bits() : 0;
    Palette(picture, info->palette);
    picture.line.assign(4 * static_cast<size_t>(picture.Width() + picture.Height()) + 8, 0);
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_PageDecodeStep(LvxImageHandle image, IdpDecodeStep* step)
{
    Picture& picture = *static_cast<Picture*>(image);
    const int order = picture.Get("order", 1);
    const int w = picture.Width();
    const int h = picture.Height();
    const bool columns = order == 4 || order == 8;
    const int total = columns ? w : h;
    if (picture.next >= total)
        return -2;
    // "delay" stands for a decode step's own work, so that a stop, a page change or a zoom finds
    // the decode running.
    if (const int delay = picture.Get("delay", 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (picture.Get("hold", 0) == picture.steps + 1)
        if (const HoldHook hook = g_holdHook.load())
            hook(g_holdContext.load());
    const int k = picture.next++;
    ++picture.steps;
    int index = k;
    if (order == 2 || order == 8)
        index = total - 1 - k;
    if (order == 16) // every second row first, then the others
        index = k < (h + 1) / 2 ? 2 * k : 2 * (k - (h + 1) / 2) + 1;
    if (columns) {
        Column(picture, index, picture.line.data());
        step->band = IdpRect{index, 0, index + 1, h};
    } else {
        Row(picture, index, picture.line.data());
        step->band = IdpRect{0, index, w, index + 1};
    }
    if (picture.Get("badband", 0) == picture.steps)
        step->band.bottom = h + 1;
    step->pixels = picture.line.data();
    step->rowsDone = k + 1;
    step->rowsInAll = total;
    step->unitsDone = picture.page * total + k + 1;
    step->unitsInAll = picture.Pages() * total;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_PageDecodeStop(LvxImageHandle)
{
    return 0;
}

// Not an export of the family: the tests' way to hold a band step ("hold"); null lets it go on.
LVX_PLUGIN_EXPORT void IDP_ScriptSetHoldHook(HoldHook hook, void* context)
{
    g_holdContext.store(context);
    g_holdHook.store(hook);
}

namespace {

// The chains own their texts: each item is followed in its allocation by its bytes.
template <typename Item> Item* NewItem(const std::string& bytes)
{
    auto* block = static_cast<uint8_t*>(std::calloc(1, sizeof(Item) + bytes.size()));
    auto* item = reinterpret_cast<Item*>(block);
    std::memcpy(block + sizeof(Item), bytes.data(), bytes.size());
    return item;
}

template <typename Item> void FreeChain(void* list)
{
    for (auto* item = static_cast<Item*>(list); item;) {
        Item* next = item->next;
        std::free(item);
        item = next;
    }
}

} // namespace

LVX_PLUGIN_EXPORT int32_t IDP_GetMetadata(LvxImageHandle image, int32_t page, void** list)
{
    const Picture& picture = *static_cast<Picture*>(image);
    *list = nullptr;
    if (int error = picture.Get("metaerr", 0))
        return error;
    IdpMetadataItem** tail = reinterpret_cast<IdpMetadataItem**>(list);
    for (int i = 0; i < picture.Get("meta", 0); ++i) {
        std::string text = "p" + std::to_string(page) + "i" + std::to_string(i);
        if (text.size() % 2)
            text += '\0';
        IdpMetadataItem* item = NewItem<IdpMetadataItem>(text);
        item->tag = static_cast<uint32_t>(100 + i);
        item->size = static_cast<uint32_t>(text.size());
        item->value = item + 1;
        // SHORT elements: the count differs from the size, so a copy that mixes them up shows.
        item->type = 3;
        item->count = item->size / 2;
        *tail = item;
        tail = &item->next;
    }
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_FreeMetadata(void* list)
{
    FreeChain<IdpMetadataItem>(list);
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_GetEmbeddeddata(LvxImageHandle image, int32_t page, int32_t, void** list)
{
    const Picture& picture = *static_cast<Picture*>(image);
    *list = nullptr;
    if (int error = picture.Get("metaerr", 0))
        return error;
    IdpEmbeddedDataItem** tail = reinterpret_cast<IdpEmbeddedDataItem**>(list);
    for (int i = 0; i < picture.Get("embed", 0); ++i) {
        const std::string bytes = "data" + std::to_string(page) + std::to_string(i);
        IdpEmbeddedDataItem* item = NewItem<IdpEmbeddedDataItem>(bytes);
        item->kind = static_cast<uint32_t>(i);
        item->size = static_cast<uint32_t>(bytes.size());
        item->data = item + 1;
        std::snprintf(item->name, sizeof(item->name), "part%d", i);
        *tail = item;
        tail = &item->next;
    }
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_FreeEmbeddeddata(void* list)
{
    FreeChain<IdpEmbeddedDataItem>(list);
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_GetAudio(LvxImageHandle image, const IdpAudioRequest* request)
{
    const Picture& picture = *static_cast<Picture*>(image);
    if (!picture.Get("audio", 0))
        return -4;
    FILE* file = std::fopen(request->path, "wb");
    if (!file)
        return -2;
    std::fputs("LVXS audio", file);
    return std::fclose(file) == 0 ? 0 : -2;
}
