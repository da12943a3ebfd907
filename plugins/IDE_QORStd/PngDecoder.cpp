#include "plugins/IDE_QORStd/PngDecoder.h"

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <png.h>

struct PngDecoder::State {
    PngDecoder* owner = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool truncated = false; // the data ended before libpng had what it asked for
    bool decoding = false;
    std::size_t rawBytes = 0;            // one row as libpng gives it
    std::unique_ptr<std::uint8_t[]> raw; // one row, or every row of an interlaced picture
    std::unique_ptr<std::uint8_t[]> delivered;
    IdpProgressCallback progress = nullptr;
    void* progressUserData = nullptr;
    int pass = 0;      // interlaced: the pass being read
    int32_t nextY = 0; // interlaced: the row libpng is asked for next within the pass
    int32_t rowsDone = 0;
    int32_t rowsInAll = 0;

    ~State()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

namespace {

constexpr std::uint64_t kMaxDeflateRatio = 1032;
// Beyond the file's size and its rows, what libpng's own blocks may take: its structures,
// the inflate state and window, a palette.
constexpr std::uint64_t kLibraryBlockBytes = 256 * 1024;

// libpng's allocations: no block larger than the file (a chunk cannot be longer) or a few rows
// of the page at the widest pixels libpng makes (16-bit RGBA), so that a length read from a
// short file is refused (libpng then skips or fails the chunk) before its block exists.
png_voidp BoundedMalloc(png_structp png, png_alloc_size_t size)
{
    const auto* state = static_cast<const PngDecoder::State*>(png_get_mem_ptr(png));
    const std::uint64_t width = state->info ? png_get_image_width(png, state->info) : 0;
    const std::uint64_t limit = std::max<std::uint64_t>(state->owner->DataSize(), 4 * 8 * width) + kLibraryBlockBytes;
    return size <= limit ? std::malloc(size) : nullptr;
}

void BoundedFree(png_structp, png_voidp block)
{
    std::free(block);
}

// libpng reports a fatal error through this function, which must not return: it jumps back
// to the setjmp of the call that entered the library, whose frames hold nothing to destroy.
[[noreturn]] void ExitOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep data, std::size_t length)
{
    auto* state = static_cast<PngDecoder::State*>(png_get_io_ptr(png));
    if (!state->owner->Read(data, length)) {
        state->truncated = true;
        png_error(png, "data ends early");
    }
}

int32_t FailureCode(const PngDecoder::State& state)
{
    return state.truncated ? kIdpTruncated : kIdpCorrupt;
}

// Each libpng call runs inside one of these small frames, so that a long jump out of the
// library passes no object of ours and no local that it could have clobbered.
bool ReadInfo(PngDecoder::State* s)
{
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    png_read_info(s->png, s->info);
    return true;
}

bool SetUpTransforms(PngDecoder::State* s, bool interlaced, bool alpha)
{
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    if (interlaced)
        png_set_interlace_handling(s->png);
    if (alpha) {
        // Whatever the colour type, 8-bit blue, green, red and alpha: palettes and grey levels
        // expanded, a transparent colour made alpha, 16-bit samples rounded.
        png_set_expand(s->png);
        png_set_scale_16(s->png);
        png_set_gray_to_rgb(s->png);
        png_set_bgr(s->png);
    } else {
        // 16-bit samples arrive least significant byte first, as the deep DIBs keep them.
        png_set_swap(s->png);
    }
    png_read_update_info(s->png, s->info);
    s->rawBytes = png_get_rowbytes(s->png, s->info);
    return true;
}

bool ReadRow(PngDecoder::State* s, png_bytep row)
{
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    png_read_row(s->png, row, nullptr);
    return true;
}

// A 16-bit sample rounded to 8 bits.
inline std::uint8_t Round16(unsigned value)
{
    return static_cast<std::uint8_t>((value * 255 + 32895) >> 16);
}

inline unsigned Sample16(const std::uint8_t* row, std::size_t index)
{
    return row[2 * index] | static_cast<unsigned>(row[2 * index + 1]) << 8;
}

inline void Put16(std::uint8_t* to, unsigned value)
{
    to[0] = static_cast<std::uint8_t>(value);
    to[1] = static_cast<std::uint8_t>(value >> 8);
}

// The rows of an interlaced picture that pass p fills (0-based passes).
int32_t PassRows(int32_t width, int32_t height, int pass)
{
    if (PNG_PASS_COLS(static_cast<png_uint_32>(width), pass) == 0)
        return 0;
    return static_cast<int32_t>(PNG_PASS_ROWS(static_cast<png_uint_32>(height), pass));
}

bool RowInPass(int32_t y, int32_t width, int pass)
{
    return PNG_PASS_COLS(static_cast<png_uint_32>(width), pass) != 0 &&
           PNG_ROW_IN_INTERLACE_PASS(static_cast<png_uint_32>(y), pass);
}

} // namespace

PngDecoder::PngDecoder(const IdpOpenRecord& source) : IdpDecoder(source) {}

PngDecoder::~PngDecoder() = default;

int32_t PngDecoder::BeginReading()
{
    state_.reset();
    position_ = source_.data;
    if (!MakeAvailable(8) || png_sig_cmp(source_.data, 0, 8) != 0)
        return kIdpUnknownFormat;
    state_.reset(new (std::nothrow) State);
    if (!state_)
        return kIdpInternal;
    State* s = state_.get();
    s->owner = this;
    s->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, ExitOnError, IgnoreWarning, s, BoundedMalloc,
                                      BoundedFree);
    if (!s->png)
        return kIdpInternal;
    s->info = png_create_info_struct(s->png);
    if (!s->info)
        return kIdpInternal;
    png_set_read_fn(s->png, s, ReadData);
    // Nor does a compressed chunk inflate to more than the file (libpng's own limit).
    png_set_chunk_malloc_max(s->png, source_.size + kLibraryBlockBytes);
    if (!ReadInfo(s))
        return FailureCode(*s);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(s->png, s->info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    // libpng has checked the header: sizes within its limits, depths valid for their type.
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(height);
    depth_ = depth;
    colourType_ = colourType;
    interlaced_ = interlace != PNG_INTERLACE_NONE;
    alpha_ = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0;
    if (width_ <= 0 || height_ <= 0)
        return kIdpCorrupt;
    return kIdpOk;
}

int32_t PngDecoder::ReadHeader()
{
    if (headerRead_)
        return kIdpOk;
    const int32_t result = BeginReading();
    state_.reset();
    headerRead_ = result == kIdpOk;
    return result;
}

int PngDecoder::DeliveredBits() const
{
    const bool grey = colourType_ == PNG_COLOR_TYPE_GRAY || colourType_ == PNG_COLOR_TYPE_GRAY_ALPHA;
    if (IsDeep())
        return grey ? 16 : 64;
    if (alpha_)
        return 32;
    if (!grey && colourType_ != PNG_COLOR_TYPE_PALETTE)
        return 24;
    if (colourType_ == PNG_COLOR_TYPE_GRAY_ALPHA || depth_ == 2 || depth_ == 16)
        return 8;
    return depth_;
}

int32_t PngDecoder::GetImageInfo(IdpImageInfo* info)
{
    const int32_t result = ReadHeader();
    if (result != kIdpOk)
        return result;
    std::memset(info, 0, sizeof(*info));
    std::memcpy(&info->formatCode, "PNG", 4);
    info->width = width_;
    info->height = height_;
    const int bits = DeliveredBits();
    info->channels = alpha_ ? 4 : bits == 24 ? 3 : 1;
    // 16-bit samples are what a full-depth decode delivers, so they are what the page has.
    info->bitsPerChannel = depth_ == 16 ? 16 : bits / info->channels;
    info->pageCount = 1;
    return kIdpOk;
}

int32_t PngDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    IdpImageInfo image;
    const int32_t result = GetImageInfo(&image);
    if (result != kIdpOk)
        return result;
    if (page != 0)
        return kIdpNoSuchPage;
    std::memset(info, 0, sizeof(*info));
    if (colourType_ == PNG_COLOR_TYPE_GRAY || colourType_ == PNG_COLOR_TYPE_GRAY_ALPHA)
        info->flags = 0x2;
    info->width = width_;
    info->height = height_;
    info->bitsPerChannel = image.bitsPerChannel;
    info->channels = image.channels;
    return kIdpOk;
}

int32_t PngDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    const int32_t result = ReadHeader();
    if (result != kIdpOk)
        return result;
    return DecodeWholePage(params, output);
}

void PngDecoder::EndDecode()
{
    state_.reset();
    deep_ = false;
}

int32_t PngDecoder::PrepareRows(const IdpDecodeParams* params, IdpDecodeStartInfo* start)
{
    int32_t result = BeginReading();
    if (result != kIdpOk)
        return result;
    deep_ = (params->flags & LVX_IDP_FULL_DEPTH) != 0;
    State* s = state_.get();
    if (!SetUpTransforms(s, interlaced_, alpha_ && !IsDeep()))
        return FailureCode(*s);
    // Deflate packs at most 1032 bytes into one: data too short to hold the rows it declares
    // is refused before anything of that size is allocated.
    const std::uint64_t declared = s->rawBytes * static_cast<std::uint64_t>(height_);
    if (declared / kMaxDeflateRatio > source_.size)
        return kIdpCorrupt;
    const int bits = DeliveredBits();
    const std::uint64_t stride = DibStride(width_, bits);
    const std::uint64_t rawRows = interlaced_ ? static_cast<std::uint64_t>(height_) : 1;
    if (stride * static_cast<std::uint64_t>(height_) > kMaxPageBytes || s->rawBytes * rawRows > kMaxPageBytes)
        return kIdpNoBitmap;
    s->raw.reset(new (std::nothrow) std::uint8_t[s->rawBytes * rawRows]());
    s->delivered.reset(new (std::nothrow) std::uint8_t[stride]());
    if (!s->raw || !s->delivered)
        return kIdpNoBitmap;
    s->rowsInAll = height_;
    if (interlaced_) {
        s->rowsInAll = 0;
        for (int pass = 0; pass < 7; ++pass)
            s->rowsInAll += PassRows(width_, height_, pass);
    }
    s->progress = params->progress;
    s->progressUserData = params->progressUserData;
    s->decoding = true;

    start->order = interlaced_ ? 0x10 : 1;
    start->width = width_;
    start->height = height_;
    start->bitsPerPixel = bits;
    const bool grey = colourType_ == PNG_COLOR_TYPE_GRAY || colourType_ == PNG_COLOR_TYPE_GRAY_ALPHA;
    start->compression = IsDeep() ? (grey ? kDibGrey16 : kDibDeepRgb) : 0;
    start->paletteCount = bits <= 8 ? 1 << bits : 0;
    std::uint8_t* palette = start->palette;
    if (bits <= 8 && colourType_ == PNG_COLOR_TYPE_PALETTE) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(s->png, s->info, &colours, &count);
        for (int i = 0; i < count && i < 256 && colours; ++i) {
            palette[4 * i] = colours[i].blue;
            palette[4 * i + 1] = colours[i].green;
            palette[4 * i + 2] = colours[i].red;
        }
    } else if (bits <= 8) {
        const int levels = 1 << (depth_ < 8 ? depth_ : 8);
        for (int i = 0; i < levels; ++i)
            std::memset(palette + 4 * i, i * 255 / (levels - 1), 3);
    }
    return kIdpOk;
}

int32_t PngDecoder::PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* start)
{
    if (params->page != 0)
        return kIdpNoSuchPage;
    const int32_t result = PrepareRows(params, start);
    if (result != kIdpOk)
        EndDecode();
    return result;
}

int32_t PngDecoder::ReadNextRow(int32_t* y)
{
    State* s = state_.get();
    if (!interlaced_) {
        *y = s->rowsDone;
        return ReadRow(s, s->raw.get()) ? kIdpOk : FailureCode(*s);
    }
    // libpng wants every row of every pass asked for; it fills only those of the pass.
    while (s->pass < 7) {
        const int32_t row = s->nextY;
        const int pass = s->pass;
        if (!ReadRow(s, s->raw.get() + s->rawBytes * static_cast<std::size_t>(row)))
            return FailureCode(*s);
        if (++s->nextY == height_) {
            s->nextY = 0;
            ++s->pass;
        }
        if (RowInPass(row, width_, pass)) {
            *y = row;
            return kIdpOk;
        }
    }
    return kIdpInternal;
}

namespace {

// One row as libpng gives it (16-bit samples least significant byte first) in the delivered
// format.
void ConvertRow(const std::uint8_t* raw, std::uint8_t* out, int32_t width, int colourType, int depth, bool deep)
{
    const auto w = static_cast<std::size_t>(width);
    if (colourType == PNG_COLOR_TYPE_PALETTE || colourType == PNG_COLOR_TYPE_GRAY) {
        if (depth == 2) {
            for (std::size_t x = 0; x < w; ++x)
                out[x] = static_cast<std::uint8_t>((raw[x / 4] >> (6 - 2 * (x % 4))) & 3);
        } else if (depth == 16 && deep) {
            std::memcpy(out, raw, 2 * w);
        } else if (depth == 16) {
            for (std::size_t x = 0; x < w; ++x)
                out[x] = Round16(Sample16(raw, x));
        } else {
            std::memcpy(out, raw, (w * static_cast<std::size_t>(depth) + 7) / 8);
        }
        return;
    }
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        for (std::size_t x = 0; x < w; ++x) {
            if (depth == 8)
                out[x] = raw[2 * x];
            else if (deep)
                Put16(out + 2 * x, Sample16(raw, 2 * x));
            else
                out[x] = Round16(Sample16(raw, 2 * x));
        }
        return;
    }
    const std::size_t channels = colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    for (std::size_t x = 0; x < w; ++x) {
        const std::size_t in = channels * x;
        if (depth == 8) {
            out[3 * x] = raw[in + 2];
            out[3 * x + 1] = raw[in + 1];
            out[3 * x + 2] = raw[in];
        } else if (deep) {
            for (std::size_t c = 0; c < 3; ++c)
                Put16(out + 8 * x + 2 * c, Sample16(raw, in + c));
            Put16(out + 8 * x + 6, 0xFFFF);
        } else {
            for (std::size_t c = 0; c < 3; ++c)
                out[3 * x + 2 - c] = Round16(Sample16(raw, in + c));
        }
    }
}

} // namespace

int32_t PngDecoder::PageDecodeStep(IdpDecodeStep* step)
{
    if (!state_ || !state_->decoding || state_->rowsDone >= state_->rowsInAll)
        return kIdpInternal;
    State* s = state_.get();
    int32_t y = 0;
    const int32_t result = ReadNextRow(&y);
    if (result != kIdpOk) {
        EndDecode();
        return result;
    }
    const std::uint8_t* raw = interlaced_ ? s->raw.get() + s->rawBytes * static_cast<std::size_t>(y) : s->raw.get();
    if (alpha_ && !IsDeep())
        std::memcpy(s->delivered.get(), raw, 4 * static_cast<std::size_t>(width_));
    else
        ConvertRow(raw, s->delivered.get(), width_, colourType_, depth_, IsDeep());
    ++s->rowsDone;
    FillRowStep(step, s->delivered.get(), y, width_, s->rowsDone, s->rowsInAll);
    if (s->progress && !s->progress(s->progressUserData, s->rowsDone, s->rowsInAll)) {
        EndDecode();
        return kIdpCancelled;
    }
    return kIdpOk;
}

int32_t PngDecoder::PageDecodeStop()
{
    EndDecode();
    return kIdpOk;
}
