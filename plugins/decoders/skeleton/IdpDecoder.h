#pragma once
// IdpDecoder: the decoder object inside every image-decoder plug-in, one per opened image,
// made by IDP_OpenImage and destroyed by IDP_CloseImage. It keeps the host's open record and
// reads the picture's bytes through it: the host fills the data block in order, and a decoder
// touches only bytes below the available count or asks the host for more through the read
// callback. A concrete decoder derives from it and answers the decoding operations.
//
// Threads: the host serialises calls on one handle, so an object is used by one thread at a
// time; objects are independent of each other.

#include "platform/base/DibLayout.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <cstddef>
#include <cstdint>

// The decoder family's result codes that the decoders produce.
enum IdpResult : int32_t {
    kIdpOk = LVX_IDP_OK,
    kIdpInternal = LVX_IDP_INTERNAL,
    kIdpNotNow = LVX_IDP_NOT_NOW,
    kIdpBadParameter = LVX_IDP_BAD_PARAMETER,
    kIdpNotSupported = LVX_IDP_NOT_IMPLEMENTED,
    kIdpTruncated = LVX_IDP_TRUNCATED,
    kIdpUnknownFormat = LVX_IDP_UNKNOWN_FORMAT,
    kIdpCorrupt = LVX_IDP_CORRUPT,
    kIdpNoSuchPage = LVX_IDP_NO_SUCH_PAGE,
    kIdpNoBitmap = LVX_IDP_NO_BITMAP,
    kIdpCancelled = LVX_IDP_CANCELLED,
};

// The host's progress callback of one decode, kept from its parameters: a decoder tells it of
// every row decoded, whole page or band by band, and stops with kIdpCancelled (leaving no page
// behind) when Continue answers false.
struct RowProgress {
    IdpProgressCallback callback = nullptr;
    void* userData = nullptr;

    void Keep(const IdpDecodeParams* params)
    {
        callback = params ? params->progress : nullptr;
        userData = params ? params->progressUserData : nullptr;
    }
    // done of inAll rows are decoded; false when the callback asked the decode to stop.
    bool Continue(int32_t done, int32_t inAll) const { return !callback || callback(userData, done, inAll) != 0; }
};

class IdpDecoder {
public:
    explicit IdpDecoder(const IdpOpenRecord& source);
    virtual ~IdpDecoder() = default;
    IdpDecoder(const IdpDecoder&) = delete;
    IdpDecoder& operator=(const IdpDecoder&) = delete;

    virtual int32_t GetImageInfo(IdpImageInfo* info) = 0;
    virtual int32_t GetPageInfo(int32_t page, IdpPageInfo* info) = 0;
    virtual int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) = 0;
    // Reserved operations: nothing in the system calls them.
    virtual int32_t Reserved4(void*, void*) { return kIdpNotSupported; }
    virtual int32_t Reserved5(void*, void*, void*) { return kIdpNotSupported; }
    virtual int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info);
    virtual int32_t PageDecodeStep(IdpDecodeStep* step);
    virtual int32_t PageDecodeStop();
    virtual int32_t Reserved9(void*) { return kIdpNotSupported; }
    // The page's metadata and embedded blocks as chains made with NewMetadataItem and
    // NewEmbeddedDataItem (freed by the module's free calls), and its colour profile written to
    // the requested file; a decoder without them answers -4.
    virtual int32_t GetMetadata(int32_t, IdpMetadataItem** list)
    {
        *list = nullptr;
        return kIdpNotSupported;
    }
    virtual int32_t GetEmbeddedData(int32_t, IdpEmbeddedDataItem** list)
    {
        *list = nullptr;
        return kIdpNotSupported;
    }
    virtual int32_t GetColorProfile(const IdpProfileRequest*) { return kIdpNotSupported; }

    // The whole-page routine of a decoder that decodes row by row: runs Start, every Step and
    // Stop and gathers the rows into one packed bottom-up DIB (malloc'd, the host's once stored
    // in the output), placing each row where its band says, so that rows delivered bottom-up
    // or in any order (interlaced pictures) land in their place. A step whose band is not one
    // whole row of the page is the decoder's fault (kIdpInternal). Pages of 8 bits or fewer
    // carry the colour table their depth implies (2, 16 or 256 entries), as DIB readers expect
    // of a header whose biClrUsed is 0. The start record's compression goes into the header:
    // 0, or a deep value below, which needs 16 or 64 bits per pixel. On failure nothing is left
    // in the output.
    int32_t DecodeWholePage(const IdpDecodeParams* params, IdpDecodeOutput* output);

    // The input stream, public for the decoders' helpers and the tests.
    // 1 when count more bytes from the position are (or could be made) available, else 0.
    int RequestMoreData(std::size_t count);
    // Copies count bytes and advances; 0 (position unchanged) when they cannot be had.
    int Read(void* destination, std::size_t count);
    std::size_t GetOffset() const { return static_cast<std::size_t>(position_ - source_.data); }
    std::size_t GetAvailable() const { return available_; }

protected:
    // Makes the data up to wantedEnd (an offset from the start) available; never past the
    // data's size, and never trusting an available count the host did not really reach.
    bool MakeAvailable(std::size_t wantedEnd);

    IdpOpenRecord source_;
    const std::uint8_t* position_;
    std::size_t available_ = 0;
};

// Writes a 40-byte bottom-up BITMAPINFOHEADER (size 40, planes 1, no compression, every
// other field 0) at the start of a DIB block.
void WriteDibHeader(std::uint8_t* block, int32_t width, int32_t height, int32_t bitsPerPixel);

// The biCompression values of the deep pages: one 16-bit grey sample per pixel, and four
// 16-bit words per pixel (red, green, blue, alpha).
constexpr std::uint32_t kDibGrey16 = LVX_DIB_GREY16;
constexpr std::uint32_t kDibDeepRgb = LVX_DIB_DEEP_RGB;

// Whether a DIB of these bits per pixel and compression is one the decoders may hand out.
bool IsDeliveredLayout(int32_t bitsPerPixel, std::uint32_t compression);

// Asks for huge pages for a large block about to be written once: where the system gives them
// only to memory that asks, the first touch of a 12-megapixel page then costs a few dozen page
// faults instead of one per 4 KB, which on some virtual machines costs more than the decoding.
void PreferHugePages(void* block, std::size_t size);

// A packed bottom-up DIB of the page's size, its header written (with the compression) and its
// colour table copied from the start record for 8 bits or fewer; the rows are zeroed, and large
// blocks prefer huge pages. Null when the page is larger than kMaxPageBytes or memory is short.
// The caller frees it with free(), or hands it to the host.
std::uint8_t* NewPageDib(const IdpDecodeStartInfo& start);
// The first (bottom) row of a block made by NewPageDib.
std::uint8_t* PageDibRows(std::uint8_t* block, const IdpDecodeStartInfo& start);

// The largest block of pixel rows a page may take: a DIB's size fields are 32-bit.
constexpr std::uint64_t kMaxPageBytes = 0x7FFFFFFFu;

// The step fields of one delivered row y (from the top) of a page of the given width, after
// done rows of inAll; the units run to 10000.
void FillRowStep(IdpDecodeStep* step, const std::uint8_t* pixels, int32_t y, int32_t width, int32_t done,
                 int32_t inAll);

// Chain items for GetMetadata and GetEmbeddedData: one malloc'd block each, holding a copy of
// the bytes; null when out of memory. FreeMetadataChain and FreeEmbeddedDataChain free a whole
// chain (null is ignored).
IdpMetadataItem* NewMetadataItem(uint32_t tag, uint16_t type, uint32_t count, const void* bytes, std::size_t size);
IdpEmbeddedDataItem* NewEmbeddedDataItem(const std::uint8_t (&key)[16], uint32_t kind, const char* name,
                                         const void* bytes, std::size_t size);
void FreeMetadataChain(void* list);
void FreeEmbeddedDataChain(void* list);
