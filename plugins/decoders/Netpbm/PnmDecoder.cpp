#include "plugins/decoders/Netpbm/PnmDecoder.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t Code(char a, char b, char c)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16;
}

constexpr std::uint32_t kFormatCodes[] = {Code('P', 'B', 'M'), Code('P', 'G', 'M'), Code('P', 'P', 'M')};
constexpr int kBitsPerChannel[] = {1, 8, 8};
constexpr std::size_t kMaxHeaderToken = 256;
constexpr std::size_t kMaxSampleToken = 5;
// A page's pixels, its header and its largest palette must fit a DIB's 32-bit size.
constexpr std::uint64_t kMaxPixelBytes = 0x7FFFFFFFu - 40 - 1024;

// White space as the C library classifies it in the "C" locale, whatever the locale is.
bool IsSpace(std::uint8_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A number as "%u" reads it: an optional sign, then digits; anything after them is ignored.
// Values beyond 32 bits read as the largest one; a minus sign negates modulo 2^32.
bool ParseUnsigned(const char* text, std::uint32_t* value)
{
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    if (*text < '0' || *text > '9')
        return false;
    std::uint64_t number = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        number = number > 0xFFFFFFFFu ? number : number * 10 + static_cast<std::uint64_t>(*text - '0');
    if (number > 0xFFFFFFFFu)
        *value = 0xFFFFFFFFu;
    else
        *value = negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(number))
                          : static_cast<std::uint32_t>(number);
    return true;
}

} // namespace

PnmDecoder::PnmDecoder(const IdpOpenRecord& source, Kind kind) : IdpDecoder(source), kind_(kind) {}

int PnmDecoder::BitsPerPixel() const
{
    return kind_ == kBitmap ? 1 : kind_ == kGraymap ? 8 : 24;
}

int PnmDecoder::PaletteEntries() const
{
    return kind_ == kBitmap ? 2 : kind_ == kGraymap ? 256 : 0;
}

void PnmDecoder::FillPalette(std::uint8_t* palette) const
{
    if (kind_ == kBitmap) {
        // Entry 0 white, entry 1 black: a set bit is a black pixel.
        const std::uint8_t entries[8] = {255, 255, 255, 0, 0, 0, 0, 0};
        std::memcpy(palette, entries, sizeof(entries));
    } else if (kind_ == kGraymap) {
        for (int i = 0; i < 256; ++i) {
            std::uint8_t* entry = palette + 4 * i;
            entry[0] = entry[1] = entry[2] = static_cast<std::uint8_t>(i);
            entry[3] = 0;
        }
    }
}

// ---- Header ------------------------------------------------------------------------------

int32_t PnmDecoder::SkipHeaderSpace()
{
    for (;;) {
        if (!RequestMoreData(1) || *position_ == 0)
            return kIdpInternal;
        if (IsSpace(*position_)) {
            ++position_;
            continue;
        }
        if (*position_ != '#')
            return kIdpOk;
        do {
            ++position_;
            if (!RequestMoreData(1) || *position_ == 0)
                return kIdpInternal;
        } while (*position_ != '\n');
    }
}

int32_t PnmDecoder::ReadHeaderNumber(std::uint32_t* value)
{
    char token[kMaxHeaderToken + 1];
    std::size_t length = 0;
    for (;;) {
        if (!RequestMoreData(1))
            return kIdpCorrupt;
        std::uint8_t c = *position_;
        if (c == 0)
            return kIdpTruncated;
        if (IsSpace(c))
            break;
        if (length == kMaxHeaderToken)
            return kIdpInternal;
        token[length++] = static_cast<char>(c);
        ++position_;
    }
    token[length] = '\0';
    return ParseUnsigned(token, value) ? kIdpOk : kIdpInternal;
}

// Sizes the rows could not be made for, and samples that could not be scaled, mark a bad file.
int32_t PnmDecoder::CheckHeader() const
{
    if (static_cast<int32_t>(width_) <= 0 || static_cast<int32_t>(height_) <= 0)
        return kIdpCorrupt;
    if (kind_ != kBitmap && (maxValue_ == 0 || (encoding_ == 1 && maxValue_ > kMaxRawValue)))
        return kIdpCorrupt;
    if (DibStride(width_, BitsPerPixel()) * height_ > kMaxPixelBytes)
        return kIdpCorrupt;
    return kIdpOk;
}

int32_t PnmDecoder::ReadHeader()
{
    position_ = source_.data;
    if (!RequestMoreData(3))
        return kIdpInternal;
    const char textMagic = static_cast<char>('1' + kind_);
    const char rawMagic = static_cast<char>('4' + kind_);
    if (position_[0] != 'P' || (position_[1] != textMagic && position_[1] != rawMagic))
        return kIdpUnknownFormat;
    encoding_ = position_[1] == rawMagic ? 1 : 0;
    position_ += 2;
    std::uint32_t numbers[3] = {0, 0, 1};
    const int count = kind_ == kBitmap ? 2 : 3;
    for (int i = 0; i < count; ++i) {
        int32_t result = SkipHeaderSpace();
        if (result == kIdpOk)
            result = ReadHeaderNumber(&numbers[i]);
        if (result != kIdpOk)
            return result;
    }
    width_ = numbers[0];
    height_ = numbers[1];
    maxValue_ = numbers[2];
    if (int32_t result = CheckHeader(); result != kIdpOk)
        return result;
    stride_ = static_cast<std::size_t>(DibStride(width_, BitsPerPixel()));
    pad_ = stride_ - (static_cast<std::size_t>(BitsPerPixel()) * width_ + 7) / 8;
    headerEnd_ = GetOffset();
    headerRead_ = true;
    return kIdpOk;
}

int32_t PnmDecoder::GetImageInfo(IdpImageInfo* info)
{
    if (!headerRead_) {
        if (int32_t result = ReadHeader(); result != kIdpOk)
            return result;
    }
    info->flags = 0;
    info->formatCode = kFormatCodes[kind_];
    info->width = static_cast<int32_t>(width_);
    info->height = static_cast<int32_t>(height_);
    info->bitsPerChannel = kBitsPerChannel[kind_];
    info->channels = Channels();
    info->pageCount = 1;
    return kIdpOk;
}

int32_t PnmDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    if (page != 0)
        return kIdpNoSuchPage;
    if (!headerRead_) {
        IdpImageInfo image;
        std::memset(&image, 0, sizeof(image));
        if (int32_t result = GetImageInfo(&image); result != kIdpOk)
            return result;
    }
    std::memset(info, 0, sizeof(*info));
    info->flags = 4;
    info->width = static_cast<int32_t>(width_);
    info->height = static_cast<int32_t>(height_);
    info->bitsPerChannel = kBitsPerChannel[kind_];
    info->channels = Channels();
    return kIdpOk;
}

// ---- Rows --------------------------------------------------------------------------------

int32_t PnmDecoder::PrepareRows()
{
    if (!headerRead_) {
        IdpImageInfo image;
        std::memset(&image, 0, sizeof(image));
        if (int32_t result = GetImageInfo(&image); result != kIdpOk)
            return result;
    }
    position_ = source_.data;
    if (!RequestMoreData(source_.size))
        return kIdpInternal;
    end_ = source_.data + source_.size;
    // Every decode starts from the end of the header, however far an earlier one got.
    position_ = source_.data + headerEnd_;
    if (position_ < end_ && IsSpace(*position_))
        ++position_;
    rowsDone_ = 0;
    return CheckRowData();
}

int32_t PnmDecoder::CheckRowData() const
{
    const std::uint64_t left = static_cast<std::uint64_t>(end_ - position_);
    const std::uint64_t pixels = static_cast<std::uint64_t>(width_) * height_;
    if (encoding_ == 1) {
        std::uint64_t sampleBytes = maxValue_ > 255 ? 2 : 1;
        std::uint64_t needed = kind_ == kBitmap ? (static_cast<std::uint64_t>(width_) + 7) / 8 * height_
                                                : pixels * static_cast<std::uint64_t>(Channels()) * sampleBytes;
        return left < needed ? kIdpTruncated : kIdpOk;
    }
    // A text pixel takes one character at least, a text sample one and a separator.
    std::uint64_t needed = kind_ == kBitmap ? pixels : pixels * static_cast<std::uint64_t>(Channels()) * 2 - 1;
    return left < needed ? kIdpInternal : kIdpOk;
}

bool PnmDecoder::SkipRowSpace()
{
    for (;;) {
        if (position_ >= end_ || *position_ == 0)
            return false;
        if (IsSpace(*position_)) {
            ++position_;
            continue;
        }
        if (*position_ != '#')
            return true;
        while (*position_ != '\n') {
            if (++position_ >= end_ || *position_ == 0)
                return false;
        }
    }
}

int32_t PnmDecoder::DecodeBitmapRow(std::uint8_t* row)
{
    const std::size_t bytes = (static_cast<std::size_t>(width_) + 7) / 8;
    if (encoding_ == 1) {
        for (std::size_t i = 0; i < bytes; ++i) {
            if (position_ >= end_)
                return kIdpTruncated;
            row[i] = *position_++;
        }
        return kIdpOk;
    }
    std::memset(row, 0, bytes);
    for (std::uint32_t x = 0; x < width_; ++x) {
        if (!SkipRowSpace() || (*position_ != '0' && *position_ != '1'))
            return kIdpInternal;
        if (*position_ == '1')
            row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        ++position_;
    }
    return kIdpOk;
}

int32_t PnmDecoder::ReadTextSample(std::uint32_t* value)
{
    if (!SkipRowSpace())
        return kIdpInternal;
    const std::uint8_t* start = position_;
    while (position_ < end_ && *position_ != 0 && !IsSpace(*position_))
        ++position_;
    const std::size_t length = static_cast<std::size_t>(position_ - start);
    if (length < 1 || length > kMaxSampleToken)
        return kIdpInternal;
    char token[kMaxSampleToken + 1];
    std::memcpy(token, start, length);
    token[length] = '\0';
    if (!ParseUnsigned(token, value))
        return kIdpInternal;
    return static_cast<int32_t>(*value) < 0 || *value > maxValue_ ? kIdpCorrupt : kIdpOk;
}

int32_t PnmDecoder::ReadRawSample(std::uint32_t* value)
{
    const int bytes = maxValue_ > 255 ? 2 : 1;
    *value = 0;
    for (int i = 0; i < bytes; ++i) {
        if (position_ >= end_)
            return kIdpTruncated;
        *value = *value << 8 | *position_++;
    }
    return *value > maxValue_ ? kIdpCorrupt : kIdpOk;
}

int32_t PnmDecoder::DecodeSampleRow(std::uint8_t* row)
{
    const int channels = Channels();
    for (std::uint32_t x = 0; x < width_; ++x) {
        for (int channel = 0; channel < channels; ++channel) {
            std::uint32_t sample = 0;
            int32_t result = encoding_ == 1 ? ReadRawSample(&sample) : ReadTextSample(&sample);
            if (result != kIdpOk)
                return result;
            auto scaled = static_cast<std::uint8_t>(static_cast<std::uint64_t>(sample) * 255 / maxValue_);
            // Pixmap samples come red, green, blue; a DIB keeps blue, green, red.
            row[static_cast<std::size_t>(x) * channels + (channels - 1 - channel)] = scaled;
        }
    }
    return kIdpOk;
}

int32_t PnmDecoder::DecodeRow(std::uint8_t* rows)
{
    std::uint8_t* row = rows + static_cast<std::size_t>(height_ - rowsDone_ - 1) * stride_;
    int32_t result = kind_ == kBitmap ? DecodeBitmapRow(row) : DecodeSampleRow(row);
    if (result != kIdpOk)
        return result;
    std::memset(row + stride_ - pad_, 255, pad_);
    ++rowsDone_;
    return kIdpOk;
}

// ---- Decoding ----------------------------------------------------------------------------

int32_t PnmDecoder::PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info)
{
    // A start that fails leaves nothing for a later step to continue.
    rowBuffer_.reset();
    if (int32_t result = PrepareRows(); result != kIdpOk)
        return result;
    progress_.Keep(params);
    info->order = 1;
    info->width = static_cast<int32_t>(width_);
    info->height = static_cast<int32_t>(height_);
    info->bitsPerPixel = BitsPerPixel();
    info->paletteCount = PaletteEntries();
    FillPalette(info->palette);
    rowBuffer_.reset(new (std::nothrow) std::uint8_t[stride_ * height_]);
    return rowBuffer_ ? kIdpOk : kIdpNoBitmap;
}

int32_t PnmDecoder::PageDecodeStep(IdpDecodeStep* step)
{
    if (!rowBuffer_ || rowsDone_ >= height_)
        return kIdpInternal;
    const std::uint32_t row = rowsDone_;
    if (int32_t result = DecodeRow(rowBuffer_.get()); result != kIdpOk)
        return result;
    step->pixels = rowBuffer_.get() + static_cast<std::size_t>(height_ - row - 1) * stride_;
    step->band = IdpRect{0, static_cast<int32_t>(row), static_cast<int32_t>(width_), static_cast<int32_t>(row + 1)};
    step->unitsDone = step->rowsDone = static_cast<int32_t>(rowsDone_);
    step->unitsInAll = step->rowsInAll = static_cast<int32_t>(height_);
    if (!progress_.Continue(step->rowsDone, step->rowsInAll)) {
        rowBuffer_.reset();
        return kIdpCancelled;
    }
    return kIdpOk;
}

int32_t PnmDecoder::PageDecodeStop()
{
    return kIdpOk;
}

int32_t PnmDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    output->dib = nullptr;
    output->metafile = nullptr;
    if (int32_t result = PrepareRows(); result != kIdpOk)
        return result;
    progress_.Keep(params);
    const std::size_t paletteBytes = 4 * static_cast<std::size_t>(PaletteEntries());
    auto* block = static_cast<std::uint8_t*>(std::malloc(stride_ * height_ + 40 + paletteBytes));
    if (!block)
        return kIdpNoBitmap;
    WriteDibHeader(block, static_cast<int32_t>(width_), static_cast<int32_t>(height_), BitsPerPixel());
    FillPalette(block + 40);
    std::uint8_t* rows = block + 40 + paletteBytes;
    while (rowsDone_ < height_) {
        int32_t result = DecodeRow(rows);
        if (result == kIdpOk && !progress_.Continue(static_cast<int32_t>(rowsDone_), static_cast<int32_t>(height_)))
            result = kIdpCancelled;
        if (result != kIdpOk) {
            std::free(block);
            return result;
        }
    }
    output->dib = block;
    return kIdpOk;
}
