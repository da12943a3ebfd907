#include "plugins/IDE_QORStd/TiffDecoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <tiffio.h>

namespace {

// The largest single block libtiff may allocate for one picture, and the largest band of rows
// this decoder keeps: a damaged header asking for more fails cleanly.
constexpr tmsize_t kMaxTiffAllocation = 512 * 1024 * 1024;
constexpr std::uint64_t kMaxBandBytes = 256u * 1024 * 1024;
// RGBA bands are cut to this many bytes when a strip is larger.
constexpr std::uint64_t kRgbaBandBytes = 64u * 1024 * 1024;

int Silence(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // handled: nothing reaches the process's error output
}

void SilenceGlobally()
{
    // Messages about no particular file go to libtiff's process-wide handlers, which print.
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

enum class Kind { Grey, Palette, Rgb, Rgba };

} // namespace

struct TiffDecoder::State {
    TiffDecoder* owner = nullptr;
    TIFF* tif = nullptr;
    std::uint64_t offset = 0;
    int32_t page = -1;

    // The selected directory.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bits = 0;
    std::uint16_t samples = 0;
    std::uint16_t photometric = 0;
    bool alpha = false;
    bool tiled = false;
    Kind kind = Kind::Rgba; // Rgba: libtiff's RGBA reader
    std::uint8_t palette[256][3] = {};

    // The rows of the decode in progress.
    bool reading = false;
    int32_t readingPage = -1; // the page the rows come from, while reading
    bool rgbaStarted = false;
    TIFFRGBAImage rgba{};
    std::vector<std::uint8_t> band; // raw rows, or RGBA pixels
    std::vector<std::uint8_t> tile;
    std::uint64_t rowBytes = 0; // bytes of one raw row of the band
    std::uint32_t bandFirst = 0;
    std::uint32_t bandRows = 0;     // rows the band holds now
    std::uint32_t bandCapacity = 0; // rows the band can hold
    std::uint32_t nextScanline = 0; // the row libtiff reads next from a stripped page

    ~State()
    {
        StopRgba();
        if (tif)
            TIFFClose(tif);
    }

    void StopRgba()
    {
        if (rgbaStarted)
            TIFFRGBAImageEnd(&rgba);
        rgbaStarted = false;
    }

    bool Direct() const { return kind != Kind::Rgba; }
    int ColourSamples() const { return kind == Kind::Rgb ? 3 : 1; }

    // The raw row y of a directory read sample by sample; rows are asked for in order.
    const std::uint8_t* RawRow(std::uint32_t y);
    // Row y of libtiff's RGBA reader as packed A-B-G-R words.
    const std::uint32_t* RgbaRow(std::uint32_t y);
};

namespace {

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* s = static_cast<TiffDecoder::State*>(handle);
    if (size <= 0)
        return 0;
    const std::size_t got =
        s->owner->ReadAt(static_cast<std::size_t>(s->offset), buffer, static_cast<std::size_t>(size));
    s->offset += got;
    return static_cast<tmsize_t>(got);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* s = static_cast<TiffDecoder::State*>(handle);
    std::uint64_t base = whence == SEEK_CUR ? s->offset : whence == SEEK_END ? s->owner->DataSize() : 0;
    // Offsets come from the file: one that wraps around is refused.
    if (offset > UINT64_MAX - base)
        return static_cast<toff_t>(-1);
    s->offset = base + offset;
    return s->offset;
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return static_cast<TiffDecoder::State*>(handle)->owner->DataSize();
}

int MapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// Sample i of a raw row of the given depth (1, 2, 4, 8 or 16 bits, the first sample in the
// high bits of a byte).
unsigned SampleAt(const std::uint8_t* row, std::size_t i, int bits)
{
    if (bits == 8)
        return row[i];
    if (bits == 16) {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * i, 2);
        return v;
    }
    const std::size_t bit = i * static_cast<std::size_t>(bits);
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// A sample as 8 bits: 16-bit samples rounded to the nearest level, smaller ones stretched.
unsigned To8(unsigned value, int bits)
{
    if (bits == 16)
        return (value * 255 + 32767) / 65535;
    if (bits == 8)
        return value;
    return value * 255 / ((1u << bits) - 1);
}

void Put32(std::uint8_t* to, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        to[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Put16(std::uint8_t* to, unsigned value)
{
    to[0] = static_cast<std::uint8_t>(value);
    to[1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

const std::uint8_t* TiffDecoder::State::RawRow(std::uint32_t y)
{
    if (y >= bandFirst && y < bandFirst + bandRows)
        return band.data() + (y - bandFirst) * rowBytes;
    if (!tiled) {
        // One scanline at a time. libtiff goes back to a strip's start itself, but most codecs
        // cannot skip forward: a row out of sequence is reached from its strip's first row.
        bandFirst = y;
        bandRows = 0;
        if (y != nextScanline) {
            std::uint32_t rowsPerStrip = 0;
            TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
            const std::uint32_t first = rowsPerStrip ? y / rowsPerStrip * rowsPerStrip : 0;
            for (std::uint32_t r = first; r < y; ++r) {
                if (TIFFReadScanline(tif, band.data(), r, 0) < 0)
                    return nullptr;
            }
        }
        if (TIFFReadScanline(tif, band.data(), y, 0) < 0)
            return nullptr;
        nextScanline = y + 1;
        bandRows = 1;
        return band.data();
    }
    std::uint32_t tileWidth = 0;
    std::uint32_t tileLength = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    const std::uint32_t top = y / tileLength * tileLength;
    const std::uint64_t tileRowBytes = static_cast<std::uint64_t>(TIFFTileRowSize64(tif));
    bandFirst = top;
    bandRows = 0;
    for (std::uint32_t x = 0; x < width; x += tileWidth) {
        if (TIFFReadTile(tif, tile.data(), x, top, 0, 0) < 0)
            return nullptr;
        const std::uint64_t at = static_cast<std::uint64_t>(x) * samples * bits / 8;
        const std::uint64_t n = std::min<std::uint64_t>(tileRowBytes, rowBytes - at);
        for (std::uint32_t r = 0; r < tileLength && top + r < height; ++r)
            std::memcpy(band.data() + r * rowBytes + at, tile.data() + r * tileRowBytes, n);
    }
    bandRows = std::min(tileLength, height - top);
    return band.data() + (y - top) * rowBytes;
}

const std::uint32_t* TiffDecoder::State::RgbaRow(std::uint32_t y)
{
    auto* pixels = reinterpret_cast<std::uint32_t*>(band.data());
    if (y < bandFirst || y >= bandFirst + bandRows) {
        bandFirst = y;
        bandRows = 0;
        const std::uint32_t rows = std::min(bandCapacity, height - y);
        rgba.row_offset = static_cast<int>(y);
        rgba.col_offset = 0;
        if (!TIFFRGBAImageGet(&rgba, pixels, width, rows))
            return nullptr;
        bandRows = rows;
    }
    return pixels + static_cast<std::size_t>(y - bandFirst) * width;
}

TiffDecoder::TiffDecoder(const IdpOpenRecord& source) : RowDecoder(source) {}

TiffDecoder::~TiffDecoder() = default;

int32_t TiffDecoder::Open()
{
    if (state_)
        return kIdpOk;
    unsigned char magic[4];
    if (ReadAt(0, magic, 4) != 4 ||
        !((magic[0] == 'I' && magic[1] == 'I' && (magic[2] == 42 || magic[2] == 43) && magic[3] == 0) ||
          (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && (magic[3] == 42 || magic[3] == 43))))
        return kIdpUnknownFormat;
    SilenceGlobally();
    std::unique_ptr<State> state(new (std::nothrow) State);
    if (!state)
        return kIdpInternal;
    state->owner = this;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return kIdpInternal;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silence, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silence, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
    state->tif = TIFFClientOpenExt("picture", "rm", state.get(), ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                   MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!state->tif)
        return kIdpCorrupt;
    state->page = static_cast<int32_t>(TIFFCurrentDirectory(state->tif));
    const tdir_t directories = TIFFNumberOfDirectories(state->tif);
    pageCount_ = static_cast<int32_t>(std::min<tdir_t>(directories, kMaxPages));
    state_ = std::move(state);
    state_->page = -1;
    if (pageCount_ <= 0)
        return kIdpCorrupt;
    return SelectPage(0);
}

int32_t TiffDecoder::SelectPage(int32_t page)
{
    State& s = *state_;
    if (page < 0 || page >= pageCount_)
        return kIdpNoSuchPage;
    if (s.page == page)
        return kIdpOk;
    s.StopRgba();
    s.page = -1;
    if (!TIFFSetDirectory(s.tif, static_cast<tdir_t>(page)))
        return kIdpCorrupt;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    std::uint16_t compression = COMPRESSION_NONE;
    if (!TIFFGetField(s.tif, TIFFTAG_IMAGEWIDTH, &s.width) || !TIFFGetField(s.tif, TIFFTAG_IMAGELENGTH, &s.height) ||
        s.width == 0 || s.height == 0 || s.width > INT32_MAX || s.height > INT32_MAX)
        return kIdpCorrupt;
    TIFFGetFieldDefaulted(s.tif, TIFFTAG_BITSPERSAMPLE, &s.bits);
    TIFFGetFieldDefaulted(s.tif, TIFFTAG_SAMPLESPERPIXEL, &s.samples);
    TIFFGetFieldDefaulted(s.tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(s.tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    TIFFGetFieldDefaulted(s.tif, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFGetField(s.tif, TIFFTAG_PHOTOMETRIC, &s.photometric))
        s.photometric = s.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    s.tiled = TIFFIsTiled(s.tif) != 0;
    s.alpha = extraCount > 0 && extra && (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    const bool simple = (planar == PLANARCONFIG_CONTIG || s.samples == 1) && compression != COMPRESSION_OJPEG &&
                        (s.bits == 1 || s.bits == 2 || s.bits == 4 || s.bits == 8 || s.bits == 16);
    s.kind = Kind::Rgba;
    if (simple && (s.photometric == PHOTOMETRIC_MINISBLACK || s.photometric == PHOTOMETRIC_MINISWHITE) &&
        s.samples >= 1)
        s.kind = Kind::Grey;
    else if (simple && s.photometric == PHOTOMETRIC_RGB && s.samples >= 3)
        s.kind = Kind::Rgb;
    else if (simple && s.photometric == PHOTOMETRIC_PALETTE && s.samples == 1 && s.bits <= 8)
        s.kind = Kind::Palette;
    s.alpha = s.alpha && s.samples > (s.kind == Kind::Rgb ? 3 : 1);
    if (s.kind == Kind::Palette) {
        std::uint16_t* red = nullptr;
        std::uint16_t* green = nullptr;
        std::uint16_t* blue = nullptr;
        if (!TIFFGetField(s.tif, TIFFTAG_COLORMAP, &red, &green, &blue))
            return kIdpCorrupt;
        // Old writers put 8-bit values in the 16-bit map; a map with nothing above 255 is one.
        const int entries = 1 << s.bits;
        bool eightBit = true;
        for (int i = 0; i < entries; ++i)
            eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
        std::memset(s.palette, 0, sizeof(s.palette));
        for (int i = 0; i < entries; ++i) {
            const int shift = eightBit ? 0 : 8;
            s.palette[i][0] = static_cast<std::uint8_t>(red[i] >> shift);
            s.palette[i][1] = static_cast<std::uint8_t>(green[i] >> shift);
            s.palette[i][2] = static_cast<std::uint8_t>(blue[i] >> shift);
        }
    } else if (s.kind == Kind::Rgba) {
        char message[1024];
        if (!TIFFRGBAImageOK(s.tif, message))
            return kIdpCorrupt;
        s.alpha = extraCount > 0;
    }
    s.page = page;
    return kIdpOk;
}

int32_t TiffDecoder::GetImageInfo(IdpImageInfo* info)
{
    int32_t result = Open();
    if (result == kIdpOk)
        result = SelectPage(0);
    if (result != kIdpOk)
        return result;
    IdpPageInfo page;
    GetPageInfo(0, &page);
    std::memset(info, 0, sizeof(*info));
    std::memcpy(&info->formatCode, "TIFF", 4);
    info->width = page.width;
    info->height = page.height;
    info->bitsPerChannel = page.bitsPerChannel;
    info->channels = page.channels;
    info->pageCount = pageCount_;
    return kIdpOk;
}

int32_t TiffDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    int32_t result = Open();
    if (result == kIdpOk)
        result = SelectPage(page);
    if (result != kIdpOk)
        return result;
    const State& s = *state_;
    std::memset(info, 0, sizeof(*info));
    info->width = static_cast<int32_t>(s.width);
    info->height = static_cast<int32_t>(s.height);
    if (s.kind == Kind::Rgba) {
        info->bitsPerChannel = 8;
        info->channels = s.alpha ? 4 : 3;
    } else {
        info->bitsPerChannel = s.bits;
        info->channels = s.ColourSamples() + (s.alpha ? 1 : 0);
        if (s.kind == Kind::Grey && !s.alpha)
            info->flags = 0x2;
    }
    return kIdpOk;
}

int32_t TiffDecoder::StartReading()
{
    State& s = *state_;
    s.StopRgba();
    s.bandFirst = 0;
    s.bandRows = 0;
    s.nextScanline = 0;
    if (s.Direct()) {
        s.rowBytes = static_cast<std::uint64_t>(TIFFScanlineSize64(s.tif));
        const std::uint64_t least = (static_cast<std::uint64_t>(s.width) * s.samples * s.bits + 7) / 8;
        if (s.rowBytes < least)
            return kIdpCorrupt;
        std::uint64_t rows = 1;
        std::uint64_t tileBytes = 0;
        if (s.tiled) {
            std::uint32_t tileWidth = 0;
            std::uint32_t tileLength = 0;
            TIFFGetField(s.tif, TIFFTAG_TILEWIDTH, &tileWidth);
            TIFFGetField(s.tif, TIFFTAG_TILELENGTH, &tileLength);
            tileBytes = static_cast<std::uint64_t>(TIFFTileSize64(s.tif));
            rows = tileLength;
            if (tileWidth == 0 || tileLength == 0 || tileBytes == 0 ||
                static_cast<std::uint64_t>(TIFFTileRowSize64(s.tif)) * tileLength > tileBytes)
                return kIdpCorrupt;
        }
        if (s.rowBytes * rows > kMaxBandBytes || tileBytes > kMaxBandBytes)
            return kIdpNoBitmap;
        s.band.assign(static_cast<std::size_t>(s.rowBytes * rows), 0);
        s.tile.assign(static_cast<std::size_t>(tileBytes), 0);
    } else {
        char message[1024];
        if (!TIFFRGBAImageBegin(&s.rgba, s.tif, 0, message))
            return kIdpCorrupt;
        s.rgbaStarted = true;
        s.rgba.req_orientation = s.rgba.orientation; // rows in the file's order
        std::uint32_t rows = 1;
        if (s.tiled)
            TIFFGetField(s.tif, TIFFTAG_TILELENGTH, &rows);
        else
            TIFFGetFieldDefaulted(s.tif, TIFFTAG_ROWSPERSTRIP, &rows);
        const std::uint64_t rowPixels = static_cast<std::uint64_t>(s.width) * 4;
        rows = static_cast<std::uint32_t>(
            std::clamp<std::uint64_t>(rows, 1, std::max<std::uint64_t>(1, kRgbaBandBytes / rowPixels)));
        rows = std::min(rows, s.height);
        if (rowPixels * rows > kMaxBandBytes)
            return kIdpNoBitmap;
        s.bandCapacity = rows;
        s.band.assign(static_cast<std::size_t>(rowPixels * rows), 0);
    }
    s.reading = true;
    s.readingPage = s.page;
    return kIdpOk;
}

int32_t TiffDecoder::BeginRows(const IdpDecodeParams& params, IdpDecodeStartInfo* start)
{
    int32_t result = Open();
    if (result == kIdpOk)
        result = SelectPage(params.page);
    if (result != kIdpOk)
        return result;
    const State& s = *state_;
    const int bits = s.kind == Kind::Grey && !s.alpha ? 8 : s.kind == Kind::Palette ? 8 : s.alpha ? 32 : 24;
    if (DibStride(s.width, bits) * s.height > kMaxPageBytes)
        return kIdpNoBitmap;
    result = StartReading();
    if (result != kIdpOk)
        return result;
    start->width = static_cast<int32_t>(s.width);
    start->height = static_cast<int32_t>(s.height);
    start->bitsPerPixel = bits;
    if (bits == 8) {
        start->paletteCount = 256;
        for (int i = 0; i < 256; ++i) {
            std::uint8_t* entry = start->palette + 4 * i;
            if (s.kind == Kind::Palette) {
                entry[0] = s.palette[i][2];
                entry[1] = s.palette[i][1];
                entry[2] = s.palette[i][0];
            } else {
                std::memset(entry, i, 3);
            }
        }
    }
    return kIdpOk;
}

int32_t TiffDecoder::ProduceRow(int32_t y, std::uint8_t* out)
{
    State& s = *state_;
    const auto row = static_cast<std::uint32_t>(y);
    // A page's information asked for between two rows moves libtiff to that directory.
    if (s.page != s.readingPage) {
        const int32_t page = s.readingPage;
        int32_t result = SelectPage(page);
        if (result == kIdpOk)
            result = StartReading();
        s.readingPage = page;
        if (result != kIdpOk)
            return result;
    }
    if (!s.Direct()) {
        const std::uint32_t* pixels = s.RgbaRow(row);
        if (!pixels)
            return kIdpCorrupt;
        for (std::uint32_t x = 0; x < s.width; ++x) {
            const std::uint32_t p = pixels[x];
            *out++ = static_cast<std::uint8_t>(TIFFGetB(p));
            *out++ = static_cast<std::uint8_t>(TIFFGetG(p));
            *out++ = static_cast<std::uint8_t>(TIFFGetR(p));
            if (s.alpha)
                *out++ = static_cast<std::uint8_t>(TIFFGetA(p));
        }
        return kIdpOk;
    }
    const std::uint8_t* raw = s.RawRow(row);
    if (!raw)
        return kIdpCorrupt;
    const bool invert = s.photometric == PHOTOMETRIC_MINISWHITE;
    const std::size_t step = s.samples;
    for (std::size_t x = 0; x < s.width; ++x) {
        const std::size_t i = x * step;
        if (s.kind == Kind::Palette) {
            *out++ = static_cast<std::uint8_t>(SampleAt(raw, i, s.bits));
        } else if (s.kind == Kind::Grey) {
            unsigned grey = To8(SampleAt(raw, i, s.bits), s.bits);
            if (invert)
                grey = 255 - grey;
            *out++ = static_cast<std::uint8_t>(grey);
            if (s.alpha) {
                out[0] = out[-1];
                out[1] = out[-1];
                out[2] = static_cast<std::uint8_t>(To8(SampleAt(raw, i + 1, s.bits), s.bits));
                out += 3;
            }
        } else {
            *out++ = static_cast<std::uint8_t>(To8(SampleAt(raw, i + 2, s.bits), s.bits));
            *out++ = static_cast<std::uint8_t>(To8(SampleAt(raw, i + 1, s.bits), s.bits));
            *out++ = static_cast<std::uint8_t>(To8(SampleAt(raw, i, s.bits), s.bits));
            if (s.alpha)
                *out++ = static_cast<std::uint8_t>(To8(SampleAt(raw, i + 3, s.bits), s.bits));
        }
    }
    return kIdpOk;
}

void TiffDecoder::EndRows(bool)
{
    if (!state_)
        return;
    state_->StopRgba();
    state_->reading = false;
    state_->readingPage = -1;
    state_->band = std::vector<std::uint8_t>();
    state_->tile = std::vector<std::uint8_t>();
}

int32_t TiffDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    // The decoder's own depth is asked for with request flag 2; only 16-bit samples have more
    // than the rows can carry.
    if ((params->flags & 2) && Open() == kIdpOk && SelectPage(params->page) == kIdpOk && state_->bits == 16 &&
        (state_->kind == Kind::Grey || state_->kind == Kind::Rgb))
        return DecodeDeep(*params, output);
    return RowDecoder::PageDecode(params, output);
}

int32_t TiffDecoder::DecodeDeep(const IdpDecodeParams& params, IdpDecodeOutput* output)
{
    State& s = *state_;
    const bool grey = s.kind == Kind::Grey;
    const int bits = grey ? 16 : 64;
    const std::uint64_t stride = DibStride(s.width, bits);
    const std::uint64_t size = 40 + stride * s.height;
    if (size - 40 > kMaxPageBytes)
        return kIdpNoBitmap;
    int32_t result = StartReading();
    if (result != kIdpOk)
        return result;
    auto* block = static_cast<std::uint8_t*>(std::calloc(1, static_cast<std::size_t>(size)));
    if (!block) {
        EndRows(false);
        return kIdpNoBitmap;
    }
    WriteDibHeader(block, static_cast<int32_t>(s.width), static_cast<int32_t>(s.height), bits);
    Put32(block + 16, grey ? kDibGrey16 : kDibDeepRgb);
    const bool invert = s.photometric == PHOTOMETRIC_MINISWHITE;
    const auto height = static_cast<int32_t>(s.height);
    for (int32_t y = 0; y < height && result == kIdpOk; ++y) {
        const std::uint8_t* raw = s.RawRow(static_cast<std::uint32_t>(y));
        if (!raw) {
            result = kIdpCorrupt;
            break;
        }
        std::uint8_t* out = block + 40 + static_cast<std::uint64_t>(height - 1 - y) * stride;
        for (std::size_t x = 0; x < s.width; ++x) {
            const std::size_t i = x * s.samples;
            if (grey) {
                const unsigned v = SampleAt(raw, i, 16);
                Put16(out + 2 * x, invert ? 65535 - v : v);
            } else {
                for (std::size_t c = 0; c < 3; ++c)
                    Put16(out + 8 * x + 2 * c, SampleAt(raw, i + c, 16));
                Put16(out + 8 * x + 6, s.alpha ? SampleAt(raw, i + 3, 16) : 65535);
            }
        }
        if (params.progress && !params.progress(params.progressUserData, y + 1, height))
            result = kIdpCancelled;
    }
    EndRows(result == kIdpOk);
    if (result != kIdpOk) {
        std::free(block);
        return result;
    }
    output->dib = block;
    output->metafile = nullptr;
    return kIdpOk;
}
