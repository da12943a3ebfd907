#include "plugins/extensions/ExtensionServices.h"

#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsViewer.h"
#include "core/WindowUtils.h"
#include "imaging/Dib.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "writing/ImageWriter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>
#include <vector>

namespace extensions {

namespace {

std::atomic<PlugInManager*> g_manager{nullptr};

const char* const kPropertyNames[] = {"Description", "Date", "Author", "Notes", "Rating", "Keywords"};
enum Property { kDescription, kDate, kAuthor, kNotes, kRating, kKeywords };

// An opened picture, closed again when it goes.
struct OpenedImage {
    std::unique_ptr<Image> image;
    int result = -2;

    explicit OpenedImage(const char* path)
    {
        PlugInManager* manager = ServiceManager();
        if (!manager || !path)
            return;
        image = std::make_unique<Image>(*manager, path);
        result = image->Open();
    }
    ~OpenedImage()
    {
        if (image)
            image->Close();
    }
    bool IsOpen() const { return image && result == 0; }
};

std::mutex g_keywordLock;
KeywordStore g_keywords;

KeywordStore Keywords()
{
    std::lock_guard<std::mutex> hold(g_keywordLock);
    return g_keywords;
}

int32_t GetKeywordsOfPath(CDataManagerContext* context, const char* path, CxFieldRequest* request)
{
    constexpr int32_t kNone = -13;
    const KeywordStore store = Keywords();
    std::vector<std::string> keywords;
    if (!store.read || !store.read(context, path, &keywords) || keywords.empty())
        return kNone;
    std::size_t size = 1;
    for (const std::string& keyword : keywords)
        size += keyword.size() + 1;
    char* block = MakePathList(keywords);
    if (!block)
        return -1;
    request->data = block;
    request->size = size;
    request->kind = LVX_CX_FIELD_KEYWORDS;
    return 0;
}

void* CopyText(const std::string& text, size_t* size)
{
    char* block = static_cast<char*>(std::malloc(text.size() + 1));
    if (!block)
        return nullptr;
    std::memcpy(block, text.c_str(), text.size() + 1);
    *size = text.size() + 1;
    return block;
}

} // namespace

void SetServiceManager(PlugInManager* manager)
{
    g_manager.store(manager);
}

PlugInManager* ServiceManager()
{
    return g_manager.load();
}

namespace {
std::mutex g_holdLock;
std::vector<PlugInManager*> g_holders; // one per living table, oldest first
} // namespace

void HoldServiceManager(PlugInManager* manager)
{
    std::lock_guard<std::mutex> hold(g_holdLock);
    g_holders.push_back(manager);
    g_manager.store(manager);
}

void ReleaseServiceManager(PlugInManager* manager)
{
    std::lock_guard<std::mutex> hold(g_holdLock);
    const auto last = std::find(g_holders.rbegin(), g_holders.rend(), manager);
    if (last == g_holders.rend())
        return;
    g_holders.erase(std::next(last).base());
    if (g_manager.load() != manager || std::find(g_holders.begin(), g_holders.end(), manager) != g_holders.end())
        return;
    g_manager.store(g_holders.empty() ? nullptr : g_holders.back());
}

void SetKeywordStore(KeywordStore store)
{
    std::lock_guard<std::mutex> hold(g_keywordLock);
    g_keywords = std::move(store);
}

namespace {
std::mutex g_chooseLock;
ChooseItemsDialog g_choose;
} // namespace

void SetChooseItemsDialog(ChooseItemsDialog dialog)
{
    std::lock_guard<std::mutex> hold(g_chooseLock);
    g_choose = std::move(dialog);
}

int32_t ChooseItems(IBrowser* browser, CxChooseRequest* request)
{
    if (!request)
        return LVX_CXP_ERROR;
    request->result = nullptr;
    ChooseItemsDialog dialog;
    {
        std::lock_guard<std::mutex> hold(g_chooseLock);
        dialog = g_choose;
    }
    if (!dialog || !browser)
        return LVX_CXP_ERROR;
    return dialog(browser, request);
}

bool HasKeywordStore()
{
    std::lock_guard<std::mutex> hold(g_keywordLock);
    return g_keywords.read && g_keywords.write;
}

// ---- Pictures ------------------------------------------------------------------------------

int32_t ImageInfoOfPath(const char* path, CxImageInfo* info, const ServiceCodes& codes)
{
    if (!info)
        return LVX_CXP_BAD_PARAMETER;
    OpenedImage opened(path);
    if (!opened.IsOpen() || opened.image->ReadPageInfo(0) != 0)
        return codes.unreadable;
    Image& image = *opened.image;
    std::memset(info, 0, sizeof(*info));
    info->width = image.GetPageWidth(-1);
    info->height = image.GetPageHeight(-1);
    info->formatCode = image.GetFormatCode();
    info->bitsPerPixel = image.GetPageBitsPerPixel(-1);
    const ImagePage* first = image.GetPage(0);
    info->bitsPerChannel = first ? first->info.bitsPerChannel : 0;
    info->pageCount = image.GetPageCount();
    return 0;
}

int32_t PageInfoOfPath(const char* path, int32_t page, CxPageInfo* info, const ServiceCodes& codes)
{
    if (!info)
        return LVX_CXP_BAD_PARAMETER;
    OpenedImage opened(path);
    if (!opened.IsOpen())
        return codes.unreadable;
    Image& image = *opened.image;
    if (page < 0 || image.ReadPageInfo(page) != 0 || !image.GetPage(page))
        return codes.noPage;
    std::memset(info, 0, sizeof(*info));
    info->width = image.GetPageWidth(page);
    info->height = image.GetPageHeight(page);
    info->bitsPerPixel = image.GetPageBitsPerPixel(page);
    info->bitsPerChannel = image.GetPage(page)->info.bitsPerChannel;
    return 0;
}

int32_t DecodeImage(Image& image, CxDecodeRequest* request, const ServiceCodes& codes, const DecodeStyle& style)
{
    if (!request)
        return LVX_CXP_BAD_PARAMETER;
    request->dib = nullptr;
    if (request->page < 0 || image.SetCurrentPage(request->page) != 0)
        return codes.noPage;
    DecodeOptions options;
    if (style.alwaysFit || (request->flags & LVX_CX_DECODE_FIT)) {
        // A side of 0 or less would read as "the page's own": nothing is enlarged anyway.
        options.targetWidth = std::max(request->width, 1);
        options.targetHeight = std::max(request->height, 1);
    }
    options.targetDepth = 24;
    if (request->flags & LVX_CX_DECODE_SCREEN) {
        int depth = GetScreenColorDepth();
        if (depth > 0 && depth < 24)
            options.targetDepth = depth;
        options.gamma = style.screenGamma;
    }
    options.progress = request->progress;
    options.progressContext = request->progressContext;
    if (!image.Decode(options))
        return codes.decodeFailed;
    std::unique_ptr<Dib> dib;
    if (Dib* taken = image.TakePageDib(-1)) {
        dib.reset(taken);
    } else if (HBITMAP bitmap = image.TakePageBitmap(-1)) {
        dib = std::make_unique<Dib>();
        if (!dib->FromBitmapShared(bitmap, true)) {
            DeleteObject(bitmap);
            dib.reset();
        }
    }
    if (!dib)
        return codes.noPicture;
    request->dib = PackDib(*dib);
    dib->Free();
    return request->dib ? 0 : codes.noPicture;
}

int32_t DecodeOfPath(const char* path, CxDecodeRequest* request, const ServiceCodes& codes, const DecodeStyle& style)
{
    if (!request)
        return LVX_CXP_BAD_PARAMETER;
    PlugInManager* manager = ServiceManager();
    if (!manager || !path)
        return codes.decodeFailed;
    Image image(*manager, path);
    return DecodeImage(image, request, codes, style);
}

int32_t DecodeEntryOfPath(CDataManagerContext* context, const char* path, CxDecodeRequest* request,
                          const ServiceCodes& codes, const DecodeStyle& style)
{
    if (!request)
        return LVX_CXP_BAD_PARAMETER;
    if (context && path) {
        DirEntryRefCountPtr entry = context->GetEntry(path);
        if (CDirEntry* e = entry.GetOrNull()) {
            std::unique_ptr<Image> image(e->GetImage(true));
            if (image && DecodeImage(*image, request, codes, style) == 0)
                return 0;
        }
    }
    return DecodeOfPath(path, request, codes, style);
}

void* PackDib(const Dib& dib)
{
    if (!dib.header || !dib.bits)
        return nullptr;
    const std::size_t headerSize =
        dib.header->biSize + static_cast<std::size_t>(GetDibColorCount(dib.header)) * sizeof(RGBQUAD);
    const std::size_t imageSize = dib.GetImageSize();
    auto* block = static_cast<std::uint8_t*>(std::malloc(headerSize + imageSize));
    if (!block)
        return nullptr;
    std::memcpy(block, dib.header, headerSize);
    std::memcpy(block + headerSize, dib.bits, imageSize);
    return block;
}

// ---- Encoders ------------------------------------------------------------------------------

int32_t EncodeBitmap(const void* header, const void* bits, uint32_t formatCode, const void* params, const char* path,
                     IepProgressCallback progress, void* progressContext)
{
    PlugInManager* manager = ServiceManager();
    if (!header || !bits || !path)
        return LVX_CXP_BAD_PARAMETER;
    if (!manager)
        return -1;
    return EncodeDibToFile(*manager, static_cast<const BITMAPINFOHEADER*>(header), static_cast<const BYTE*>(bits),
                           formatCode, params, path, progress, progressContext);
}

int32_t GetDefaultEncodeParams(uint32_t formatCode, uint32_t* size, void* params)
{
    PlugInManager* manager = ServiceManager();
    IE_PlugIn* encoder = manager ? manager->FindEncoderByFormat(formatCode, nullptr) : nullptr;
    if (!encoder)
        return -10;
    return encoder->GetDefaultEncodeParams(formatCode, size, params);
}

int32_t ShowEncodeParamsDialog(LvxWindow parent, uint32_t formatCode, void* params)
{
    PlugInManager* manager = ServiceManager();
    IE_PlugIn* encoder = manager ? manager->FindEncoderByFormat(formatCode, nullptr) : nullptr;
    if (!encoder)
        return -10;
    return encoder->ShowEncodeParamsDialog(formatCode, parent, params);
}

int32_t ListEncoderFormats(int32_t* count, const IEP_FormatInfoS** formats)
{
    if (!count)
        return LVX_CXP_BAD_PARAMETER;
    *count = 0;
    PlugInManager* manager = ServiceManager();
    if (!manager)
        return 0;
    Table<IE_PlugIn> encoders;
    manager->GetEncoders(encoders);
    int32_t n = 0;
    for (std::int32_t i = 0; i < encoders.GetCount(); ++i) {
        IE_PlugIn* encoder = encoders[i];
        if (!encoder->IsEnabled() || !encoder->GetInfo() || !encoder->GetInfo()->description[0])
            continue;
        int formatCount = 0;
        const IEP_FormatInfoS* records = encoder->GetFormats(&formatCount);
        for (int f = 0; f < formatCount; ++f, ++n)
            if (formats)
                formats[n] = &records[f];
    }
    *count = n;
    return 0;
}

// ---- Properties ----------------------------------------------------------------------------

int PropertyIndex(const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < static_cast<int>(std::size(kPropertyNames)); ++i)
        if (strcasecmp(name, kPropertyNames[i]) == 0)
            return i;
    return -1;
}

bool IsWritableFieldRequest(const CxFieldRequest* request)
{
    if (!request || !request->data)
        return false;
    const int property = PropertyIndex(request->name);
    const auto* bytes = static_cast<const char*>(request->data);
    switch (property) {
    case kDescription:
    case kAuthor:
    case kNotes:
    case kRating:
        return request->kind == LVX_CX_FIELD_TEXT && request->size > 0 && std::memchr(bytes, 0, request->size);
    case kDate:
        return request->kind == LVX_CX_FIELD_DATE && request->size == sizeof(FILETIME);
    case kKeywords: {
        if (request->kind != LVX_CX_FIELD_KEYWORDS)
            return false;
        // Every keyword ends within the block, and so does the empty one that ends the list.
        for (std::size_t at = 0; at < request->size;) {
            const void* end = std::memchr(bytes + at, 0, request->size - at);
            if (!end)
                return false;
            std::size_t length = static_cast<const char*>(end) - (bytes + at);
            if (length == 0)
                return true;
            at += length + 1;
        }
        return false;
    }
    default:
        return false;
    }
}

int32_t GetPropertyOfPath(CDataManagerContext* context, const char* path, CxFieldRequest* request)
{
    constexpr int32_t kNone = -13;
    if (!request)
        return LVX_CXP_BAD_PARAMETER;
    const int property = PropertyIndex(request->name);
    if (property < 0 || !path)
        return kNone;
    if (property == kKeywords)
        return GetKeywordsOfPath(context, path, request);
    if (!context || !context->GetDBFSAccess())
        return kNone;
    DirEntryRefCountPtr handle = context->GetEntry(path);
    CDirEntry* entry = handle.GetOrNull();
    if (!entry)
        return kNone;
    size_t size = 0;
    void* data = nullptr;
    uint32_t kind = LVX_CX_FIELD_TEXT;
    switch (property) {
    case kDescription:
        data = CopyText(entry->GetCaption(kLoadCatalogueOnly), &size);
        break;
    case kAuthor:
        data = CopyText(entry->GetAuthor(kLoadCatalogueOnly), &size);
        break;
    case kNotes:
        data = CopyText(entry->GetNotes(kLoadCatalogueOnly), &size);
        break;
    case kRating: {
        int rating = entry->GetRating(kLoadCatalogueOnly);
        if (rating == 0)
            return kNone;
        data = CopyText(std::to_string(rating), &size);
        break;
    }
    case kDate: {
        FILETIME date = entry->GetDatabaseDate(kLoadCatalogueOnly);
        if (date.dwLowDateTime == 0 && date.dwHighDateTime == 0)
            return kNone;
        data = std::malloc(sizeof(date));
        if (data)
            std::memcpy(data, &date, sizeof(date));
        size = sizeof(date);
        kind = LVX_CX_FIELD_DATE;
        break;
    }
    default:
        return kNone;
    }
    if (!data)
        return -1;
    request->data = data;
    request->size = size;
    request->kind = kind;
    return 0;
}

int32_t SetPropertyOfPath(CDataManagerContext* context, const char* path, const CxFieldRequest* request)
{
    constexpr int32_t kNoEntry = -14;
    if (!IsWritableFieldRequest(request))
        return LVX_CXP_BAD_PARAMETER;
    if (!path)
        return kNoEntry;
    if (PropertyIndex(request->name) == kKeywords) {
        const KeywordStore store = Keywords();
        const std::vector<std::string> keywords = ReadPathList(static_cast<const char*>(request->data));
        return store.write && store.write(context, path, keywords) ? 0 : kNoEntry;
    }
    if (!context || !context->GetDBFSAccess())
        return kNoEntry;
    DirEntryRefCountPtr handle = context->GetEntry(path);
    CDirEntry* entry = handle.GetOrNull();
    if (!entry)
        return kNoEntry;
    const char* text = static_cast<const char*>(request->data);
    switch (PropertyIndex(request->name)) {
    case kDescription:
        entry->SetCaption(text, kSetCatalogue);
        break;
    case kAuthor:
        entry->SetAuthor(text, kSetCatalogue);
        break;
    case kNotes:
        entry->SetNotes(text, kSetCatalogue);
        break;
    case kRating:
        entry->SetRating(std::atoi(text), kSetCatalogue);
        break;
    case kDate: {
        FILETIME date{};
        std::memcpy(&date, request->data, sizeof(date));
        entry->SetDatabaseDate(date, kSetCatalogue);
        break;
    }
    default:
        return kNoEntry;
    }
    return 0;
}

double DisplayGamma(IBrowser* browser)
{
    COptions* options = browser ? browser->GetOptions() : nullptr;
    if (!options)
        return 1.0;
    LockedSharedPtr<CDisplayOptions> area = options->GetDisplayOptions();
    LockHolder<CDisplayOptions> display(area);
    return display->useGamma && display->gammaVal > 0 ? display->gammaVal : 1.0;
}

// ---- Path lists ----------------------------------------------------------------------------

char* MakePathList(const std::vector<std::string>& paths)
{
    std::size_t size = 1;
    for (const std::string& path : paths)
        size += path.size() + 1;
    char* block = static_cast<char*>(std::malloc(size));
    if (!block)
        return nullptr;
    char* at = block;
    for (const std::string& path : paths) {
        std::memcpy(at, path.c_str(), path.size() + 1);
        at += path.size() + 1;
    }
    *at = '\0';
    return block;
}

std::vector<std::string> ReadPathList(const char* list)
{
    std::vector<std::string> paths;
    for (const char* p = list; p && *p; p += std::strlen(p) + 1)
        paths.emplace_back(p);
    return paths;
}

} // namespace extensions
