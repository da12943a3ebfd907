#include "plugins/IDE_QORStd/TiffDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <tiffio.h>

namespace {

// The largest single block libtiff may allocate for one picture: a damaged header asking for
// more fails cleanly.
constexpr tmsize_t kMaxTiffAllocation = 512 * 1024 * 1024;
// The largest band of rows (a strip, a row of tiles) this decoder keeps.
constexpr std::uint64_t kMaxBandBytes = 256u * 1024 * 1024;
// Contiguous strips larger than this are decoded a row at a time instead of whole.
constexpr std::uint64_t kMaxStripBytes = 16u * 1024 * 1024;
// A tile may reach past a small page, but not by more than this.
constexpr std::uint64_t kLeastTileRoom = 4u * 1024 * 1024;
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
enum class Alpha { None, Straight, Associated };
// Where the raw rows of a page read sample by sample come from: the host's data itself
// (uncompressed strips), whole strips, single rows of large strips, or rows of tiles.
enum class Layout { Data, Strips, Scanlines, Tiles };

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
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    bool separate = false; // samples in planes of their own
    Alpha alpha = Alpha::None;
    bool tiled = false;
    Kind kind = Kind::Rgba; // Rgba: libtiff's RGBA reader
    std::uint8_t palette[256][3] = {};

    // The rows of the decode in progress.
    bool reading = false;
    int32_t readingPage = -1; // the page the rows come from, while reading
    bool deep = false;        // 16-bit samples go out whole
    bool rgbaStarted = false;
    TIFFRGBAImage rgba{};
    Layout layout = Layout::Strips;
    std::vector<std::uint8_t> band; // raw rows with their samples side by side, or RGBA pixels
    std::vector<std::uint8_t> part; // one tile, or one plane of a strip
    std::uint64_t rowBytes = 0;     // bytes of one raw row of the band
    std::uint32_t bandFirst = 0;
    std::uint32_t bandRows = 0;     // rows the band holds now
    std::uint32_t bandCapacity = 0; // rows the band can hold
    std::uint32_t rowsPerStrip = 0;
    std::uint32_t tileWidth = 0;
    std::uint32_t tileLength = 0;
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
    bool Float() const { return sampleFormat == SAMPLEFORMAT_IEEEFP; }
    // Whether the page has more than 8 bits per sample to give.
    bool Wide() const { return bits == 16 || Float(); }
    std::uint64_t SampleBytes() const { return bits / 8; }
    std::uint64_t PageRawBytes() const { return rowBytes * height; }

    // The host's whole data for libtiff to read in place, or null while not all of it is there.
    const std::uint8_t* WholeData() const
    {
        return owner->MakeAvailable(owner->DataSize()) ? owner->source_.data : nullptr;
    }

    // The raw row y of a directory read sample by sample; rows are asked for in order.
    const std::uint8_t* RawRow(std::uint32_t y);
    const std::uint8_t* DataRow(std::uint32_t y);
    bool LoadScanline(std::uint32_t y);
    bool LoadStrip(std::uint32_t y);
    bool LoadTiles(std::uint32_t y);
    // Samples of one plane (rows of width samples) put into their place in the band's rows.
    void Scatter(const std::uint8_t* plane, std::uint64_t planeRowBytes, std::uint32_t rows, std::uint64_t firstPixel,
                 std::uint32_t pixels, std::uint16_t sample);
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

// libtiff reads tags and compressed strips in place from the host's data, which also bounds
// every length it reads by the data's size.
int MapProc(thandle_t handle, void** base, toff_t* size)
{
    auto* s = static_cast<TiffDecoder::State*>(handle);
    const std::uint8_t* data = s->WholeData();
    if (!data)
        return 0;
    *base = const_cast<std::uint8_t*>(data); // read only: the file is opened for reading
    *size = s->owner->DataSize();
    return 1;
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

// A floating-point sample as 16 bits: 0.0 to 1.0 span the levels; beyond them (and NaN) it is
// clamped.
unsigned FloatTo16(double value)
{
    if (!(value > 0.0))
        return 0;
    return value >= 1.0 ? 65535u : static_cast<unsigned>(value * 65535.0 + 0.5);
}

double HalfToDouble(std::uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const int fraction = half & 0x3FF;
    const double sign = (half & 0x8000) ? -1.0 : 1.0;
    if (exponent == 0)
        return sign * std::ldexp(fraction, -24);
    if (exponent == 31)
        return fraction ? std::nan("") : sign * HUGE_VAL;
    return sign * std::ldexp(fraction + 1024, exponent - 25);
}

// Sample i of a raw row as 16 bits: integer samples stretched to 0 .. 65535, floating-point
// ones mapped from 0.0 .. 1.0.
unsigned Sample16(const std::uint8_t* row, std::size_t i, int bits, bool floating)
{
    if (floating) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, row + 4 * i, 4);
            return FloatTo16(f);
        }
        if (bits == 64) {
            double d;
            std::memcpy(&d, row + 8 * i, 8);
            return FloatTo16(d);
        }
        std::uint16_t h;
        std::memcpy(&h, row + 2 * i, 2);
        return FloatTo16(HalfToDouble(h));
    }
    const unsigned v = SampleAt(row, i, bits);
    return bits == 16 ? v : v * (65535u / ((1u << bits) - 1));
}

// A 16-bit level rounded to 8 bits.
std::uint8_t To8(unsigned value)
{
    return static_cast<std::uint8_t>((value * 255 + 32767) / 65535);
}

// A colour multiplied by its alpha brought back to the colour itself.
unsigned Unassociate(unsigned colour, unsigned alpha)
{
    if (alpha == 0)
        return 0;
    return static_cast<unsigned>(std::min<std::uint64_t>(65535, (std::uint64_t{colour} * 65535 + alpha / 2) / alpha));
}

std::uint8_t Unassociate8(unsigned colour, unsigned alpha)
{
    return alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (colour * 255 + alpha / 2) / alpha));
}

void Put16(std::uint8_t* to, unsigned value)
{
    to[0] = static_cast<std::uint8_t>(value);
    to[1] = static_cast<std::uint8_t>(value >> 8);
}

// One pixel's colour and alpha as 16-bit levels.
struct Pixel16 {
    unsigned red, green, blue, alpha;
};

} // namespace

const std::uint8_t* TiffDecoder::State::RawRow(std::uint32_t y)
{
    if (layout == Layout::Data)
        return DataRow(y);
    if (y < bandFirst || y >= bandFirst + bandRows) {
        bandFirst = y;
        bandRows = 0;
        const bool loaded = layout == Layout::Scanlines ? LoadScanline(y)
                            : layout == Layout::Strips  ? LoadStrip(y)
                                                        : LoadTiles(y);
        if (!loaded)
            return nullptr;
    }
    return band.data() + (y - bandFirst) * rowBytes;
}

const std::uint8_t* TiffDecoder::State::DataRow(std::uint32_t y)
{
    const std::uint32_t strip = y / rowsPerStrip;
    const std::uint64_t within = static_cast<std::uint64_t>(y % rowsPerStrip) * rowBytes;
    const std::uint64_t start = TIFFGetStrileOffset(tif, strip);
    const std::uint64_t stored = TIFFGetStrileByteCount(tif, strip);
    if (within + rowBytes > stored || start > owner->DataSize() || within + rowBytes > owner->DataSize() - start)
        return nullptr;
    if (!owner->MakeAvailable(start + within + rowBytes))
        return nullptr;
    return owner->source_.data + start + within;
}

bool TiffDecoder::State::LoadScanline(std::uint32_t y)
{
    // libtiff goes back to a strip's start itself, but most codecs cannot skip forward: a row
    // out of sequence is reached from its strip's first row.
    if (y != nextScanline) {
        for (std::uint32_t r = y / rowsPerStrip * rowsPerStrip; r < y; ++r)
            if (TIFFReadScanline(tif, band.data(), r, 0) < 0)
                return false;
    }
    if (TIFFReadScanline(tif, band.data(), y, 0) < 0)
        return false;
    nextScanline = y + 1;
    bandRows = 1;
    return true;
}

bool TiffDecoder::State::LoadStrip(std::uint32_t y)
{
    const std::uint32_t first = y / rowsPerStrip * rowsPerStrip;
    const std::uint32_t rows = std::min(rowsPerStrip, height - first);
    const std::uint32_t strip = TIFFComputeStrip(tif, first, 0);
    bandFirst = first;
    if (!separate) {
        const tmsize_t wanted = static_cast<tmsize_t>(rows * rowBytes);
        if (TIFFReadEncodedStrip(tif, strip, band.data(), wanted) != wanted)
            return false;
    } else {
        const std::uint64_t planeRowBytes = width * SampleBytes();
        const tmsize_t wanted = static_cast<tmsize_t>(rows * planeRowBytes);
        const std::uint32_t stripsPerPlane = TIFFNumberOfStrips(tif) / samples;
        for (std::uint16_t sample = 0; sample < samples; ++sample) {
            if (TIFFReadEncodedStrip(tif, strip + sample * stripsPerPlane, part.data(), wanted) != wanted)
                return false;
            Scatter(part.data(), planeRowBytes, rows, 0, width, sample);
        }
    }
    bandRows = rows;
    return true;
}

bool TiffDecoder::State::LoadTiles(std::uint32_t y)
{
    const std::uint32_t top = y / tileLength * tileLength;
    const std::uint32_t rows = std::min(tileLength, height - top);
    const std::uint64_t tileRowBytes = static_cast<std::uint64_t>(TIFFTileRowSize64(tif));
    bandFirst = top;
    for (std::uint32_t x = 0; x < width; x += tileWidth) {
        const std::uint32_t pixels = std::min(tileWidth, width - x);
        for (std::uint16_t sample = 0; sample < (separate ? samples : 1); ++sample) {
            if (TIFFReadTile(tif, part.data(), x, top, 0, sample) < 0)
                return false;
            if (separate) {
                Scatter(part.data(), tileRowBytes, rows, x, pixels, sample);
                continue;
            }
            const std::uint64_t at = static_cast<std::uint64_t>(x) * samples * bits / 8;
            const std::uint64_t n = std::min<std::uint64_t>(tileRowBytes, rowBytes - at);
            for (std::uint32_t r = 0; r < rows; ++r)
                std::memcpy(band.data() + r * rowBytes + at, part.data() + r * tileRowBytes, n);
        }
    }
    bandRows = rows;
    return true;
}

void TiffDecoder::State::Scatter(const std::uint8_t* plane, std::uint64_t planeRowBytes, std::uint32_t rows,
                                 std::uint64_t firstPixel, std::uint32_t pixels, std::uint16_t sample)
{
    const std::uint64_t size = SampleBytes();
    for (std::uint32_t r = 0; r < rows; ++r) {
        const std::uint8_t* from = plane + r * planeRowBytes;
        std::uint8_t* to = band.data() + r * rowBytes + (firstPixel * samples + sample) * size;
        for (std::uint32_t x = 0; x < pixels; ++x, from += size, to += samples * size)
            std::memcpy(to, from, size);
    }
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
    // "O": the tables of strip and tile offsets are read entry by entry as they are used, so
    // a table that claims millions of entries costs nothing until they are read.
    state->tif = TIFFClientOpenExt("picture", "rO", state.get(), ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                   MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!state->tif)
        return kIdpCorrupt;
    const tdir_t directories = TIFFNumberOfDirectories(state->tif);
    pageCount_ = static_cast<int32_t>(std::min<tdir_t>(directories, kMaxPages));
    state_ = std::move(state);
    state_->page = -1;
    if (pageCount_ <= 0)
        return kIdpCorrupt;
    return SelectPage(0);
}

namespace {

Kind KindOf(std::uint16_t photometric, std::uint16_t samples, std::uint16_t bits, bool floating, bool simple)
{
    const bool integer = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
    const bool real = floating && (bits == 16 || bits == 32 || bits == 64);
    if (!simple || !(integer || real))
        return Kind::Rgba;
    if ((photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && samples >= 1)
        return Kind::Grey;
    if (photometric == PHOTOMETRIC_RGB && samples >= 3)
        return Kind::Rgb;
    if (photometric == PHOTOMETRIC_PALETTE && samples == 1 && bits <= 8 && !floating)
        return Kind::Palette;
    return Kind::Rgba;
}

} // namespace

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
    TIFFGetFieldDefaulted(s.tif, TIFFTAG_SAMPLEFORMAT, &s.sampleFormat);
    TIFFGetFieldDefaulted(s.tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(s.tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    TIFFGetFieldDefaulted(s.tif, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFGetField(s.tif, TIFFTAG_PHOTOMETRIC, &s.photometric))
        s.photometric = s.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    s.tiled = TIFFIsTiled(s.tif) != 0;
    s.separate = planar == PLANARCONFIG_SEPARATE && s.samples > 1;
    // Planes are read sample by sample only when their samples are whole bytes.
    const bool simple = (!s.separate || s.bits % 8 == 0) && compression != COMPRESSION_OJPEG &&
                        (s.sampleFormat == SAMPLEFORMAT_UINT || s.Float());
    s.kind = KindOf(s.photometric, s.samples, s.bits, s.Float(), simple);
    s.alpha = Alpha::None;
    if (extraCount > 0 && extra && s.samples > s.ColourSamples()) {
        if (extra[0] == EXTRASAMPLE_UNASSALPHA)
            s.alpha = Alpha::Straight;
        else if (extra[0] == EXTRASAMPLE_ASSOCALPHA)
            s.alpha = Alpha::Associated;
    }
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
        // The reader multiplies the colours by any extra sample it takes for alpha.
        s.alpha = extraCount > 0 ? Alpha::Associated : Alpha::None;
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
        info->channels = s.alpha != Alpha::None ? 4 : 3;
    } else {
        info->bitsPerChannel = s.Wide() ? 16 : s.bits;
        info->channels = s.ColourSamples() + (s.alpha != Alpha::None ? 1 : 0);
        if (s.kind == Kind::Grey && s.alpha == Alpha::None)
            info->flags = LVX_IDP_PAGE_GREY;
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
    const int32_t result = s.Direct() ? StartDirect() : StartRgba();
    if (result != kIdpOk)
        return result;
    s.reading = true;
    s.readingPage = s.page;
    return kIdpOk;
}

int32_t TiffDecoder::StartDirect()
{
    State& s = *state_;
    const std::uint64_t pixelBits = static_cast<std::uint64_t>(s.samples) * s.bits;
    s.rowBytes = s.separate ? s.width * pixelBits / 8 : static_cast<std::uint64_t>(TIFFScanlineSize64(s.tif));
    if (s.rowBytes < (s.width * pixelBits + 7) / 8)
        return kIdpCorrupt;
    std::uint64_t rows = 1;
    std::uint64_t partBytes = 0;
    if (s.tiled) {
        TIFFGetField(s.tif, TIFFTAG_TILEWIDTH, &s.tileWidth);
        TIFFGetField(s.tif, TIFFTAG_TILELENGTH, &s.tileLength);
        partBytes = static_cast<std::uint64_t>(TIFFTileSize64(s.tif));
        if (s.tileWidth == 0 || s.tileLength == 0 || partBytes == 0 ||
            static_cast<std::uint64_t>(TIFFTileRowSize64(s.tif)) * s.tileLength > partBytes)
            return kIdpCorrupt;
        if (partBytes > std::max(kLeastTileRoom, s.PageRawBytes()))
            return kIdpCorrupt;
        s.layout = Layout::Tiles;
        rows = s.tileLength;
    } else {
        s.rowsPerStrip = s.height;
        TIFFGetFieldDefaulted(s.tif, TIFFTAG_ROWSPERSTRIP, &s.rowsPerStrip);
        s.rowsPerStrip = std::clamp<std::uint32_t>(s.rowsPerStrip, 1, s.height);
        std::uint16_t compression = COMPRESSION_NONE;
        std::uint16_t fillOrder = FILLORDER_MSB2LSB;
        TIFFGetFieldDefaulted(s.tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetFieldDefaulted(s.tif, TIFFTAG_FILLORDER, &fillOrder);
        // Rows of an uncompressed strip are read where they lie, when libtiff would not have
        // to turn their bits or bytes around.
        const bool asStored = compression == COMPRESSION_NONE && !s.separate &&
                              (s.bits < 8 ? fillOrder == FILLORDER_MSB2LSB : s.bits == 8 || !TIFFIsByteSwapped(s.tif));
        rows = s.rowsPerStrip;
        if (asStored) {
            s.layout = Layout::Data;
            rows = 0;
        } else if (!s.separate && rows * s.rowBytes > kMaxStripBytes) {
            s.layout = Layout::Scanlines;
            rows = 1;
        } else {
            s.layout = Layout::Strips;
            partBytes = s.separate ? rows * s.width * s.SampleBytes() : 0;
        }
    }
    if (s.rowBytes * rows > kMaxBandBytes || partBytes > kMaxBandBytes)
        return kIdpNoBitmap;
    s.band.assign(static_cast<std::size_t>(s.rowBytes * rows), 0);
    s.part.assign(static_cast<std::size_t>(partBytes), 0);
    return kIdpOk;
}

int32_t TiffDecoder::StartRgba()
{
    State& s = *state_;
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
    return kIdpOk;
}

int32_t TiffDecoder::BeginRows(const IdpDecodeParams& params, IdpDecodeStartInfo* start)
{
    int32_t result = Open();
    if (result == kIdpOk)
        result = SelectPage(params.page);
    if (result != kIdpOk)
        return result;
    State& s = *state_;
    const bool grey = s.kind == Kind::Grey && s.alpha == Alpha::None;
    s.deep = (params.flags & LVX_IDP_FULL_DEPTH) && s.Wide() && s.kind != Kind::Rgba;
    int bits = grey || s.kind == Kind::Palette ? 8 : s.alpha != Alpha::None ? 32 : 24;
    if (s.deep) {
        bits = grey ? 16 : 64;
        start->compression = grey ? kDibGrey16 : kDibDeepRgb;
    }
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

namespace {

// The rows of the most common pages, converted without the general path's per-sample work.
bool ConvertPlainRow(const TiffDecoder::State& s, const std::uint8_t* raw, std::uint8_t* out)
{
    if (s.bits != 8 || s.Float() || s.alpha == Alpha::Associated)
        return false;
    const std::size_t step = s.samples;
    if (s.kind == Kind::Palette || (s.kind == Kind::Grey && s.alpha == Alpha::None && step == 1)) {
        if (s.photometric != PHOTOMETRIC_MINISWHITE) {
            std::memcpy(out, raw, s.width);
        } else {
            for (std::uint32_t x = 0; x < s.width; ++x)
                out[x] = static_cast<std::uint8_t>(255 - raw[x]);
        }
        return true;
    }
    if (s.kind != Kind::Rgb)
        return false;
    if (s.alpha == Alpha::Straight) {
        for (std::uint32_t x = 0; x < s.width; ++x, raw += step, out += 4) {
            out[0] = raw[2];
            out[1] = raw[1];
            out[2] = raw[0];
            out[3] = raw[3];
        }
    } else {
        for (std::uint32_t x = 0; x < s.width; ++x, raw += step, out += 3) {
            out[0] = raw[2];
            out[1] = raw[1];
            out[2] = raw[0];
        }
    }
    return true;
}

Pixel16 PixelAt(const TiffDecoder::State& s, const std::uint8_t* raw, std::size_t x)
{
    const std::size_t i = x * s.samples;
    const bool floating = s.Float();
    const bool withAlpha = s.alpha != Alpha::None;
    Pixel16 p{};
    if (s.kind == Kind::Grey) {
        p.red = Sample16(raw, i, s.bits, floating);
        if (s.photometric == PHOTOMETRIC_MINISWHITE)
            p.red = 65535 - p.red;
        p.green = p.blue = p.red;
        p.alpha = withAlpha ? Sample16(raw, i + 1, s.bits, floating) : 65535;
    } else {
        p.red = Sample16(raw, i, s.bits, floating);
        p.green = Sample16(raw, i + 1, s.bits, floating);
        p.blue = Sample16(raw, i + 2, s.bits, floating);
        p.alpha = withAlpha ? Sample16(raw, i + 3, s.bits, floating) : 65535;
    }
    if (s.alpha == Alpha::Associated) {
        p.red = Unassociate(p.red, p.alpha);
        p.green = Unassociate(p.green, p.alpha);
        p.blue = Unassociate(p.blue, p.alpha);
    }
    return p;
}

// Any page read sample by sample: the samples as 16 bits, then as the delivered pixels.
void ConvertRow(const TiffDecoder::State& s, const std::uint8_t* raw, std::uint8_t* out)
{
    if (s.kind == Kind::Palette) {
        for (std::uint32_t x = 0; x < s.width; ++x)
            out[x] = static_cast<std::uint8_t>(SampleAt(raw, x, s.bits));
        return;
    }
    const bool grey = s.kind == Kind::Grey && s.alpha == Alpha::None;
    for (std::uint32_t x = 0; x < s.width; ++x) {
        const Pixel16 p = PixelAt(s, raw, x);
        if (s.deep && grey) {
            Put16(out + 2 * x, p.red);
        } else if (s.deep) {
            std::uint8_t* at = out + 8 * static_cast<std::size_t>(x);
            Put16(at, p.red);
            Put16(at + 2, p.green);
            Put16(at + 4, p.blue);
            Put16(at + 6, p.alpha);
        } else if (grey) {
            out[x] = To8(p.red);
        } else {
            *out++ = To8(p.blue);
            *out++ = To8(p.green);
            *out++ = To8(p.red);
            if (s.alpha != Alpha::None)
                *out++ = To8(p.alpha);
        }
    }
}

} // namespace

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
            const unsigned alpha = TIFFGetA(p);
            const bool withAlpha = s.alpha != Alpha::None;
            *out++ = withAlpha ? Unassociate8(TIFFGetB(p), alpha) : static_cast<std::uint8_t>(TIFFGetB(p));
            *out++ = withAlpha ? Unassociate8(TIFFGetG(p), alpha) : static_cast<std::uint8_t>(TIFFGetG(p));
            *out++ = withAlpha ? Unassociate8(TIFFGetR(p), alpha) : static_cast<std::uint8_t>(TIFFGetR(p));
            if (withAlpha)
                *out++ = static_cast<std::uint8_t>(alpha);
        }
        return kIdpOk;
    }
    const std::uint8_t* raw = s.RawRow(row);
    if (!raw)
        return kIdpCorrupt;
    if (s.deep || !ConvertPlainRow(s, raw, out))
        ConvertRow(s, raw, out);
    return kIdpOk;
}

void TiffDecoder::EndRows(bool)
{
    if (!state_)
        return;
    state_->StopRgba();
    state_->reading = false;
    state_->readingPage = -1;
    state_->deep = false;
    state_->band = std::vector<std::uint8_t>();
    state_->part = std::vector<std::uint8_t>();
}
