#include "plugins/decoders/TileStore/DecodeFPX.h"

#include "platform/base/Debug.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using fpx::Get32;
using fpx::Guid;
using fpx::MakeGuid;

namespace {

constexpr std::uint32_t kFormatCode = LVX_FORMAT_CODE('F', 'P', 'X', '0');
const std::uint8_t kCompoundMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
const Guid kRootClass = MakeGuid(0x56616700, 0xC154, 0x11CE, 0x855300AA00A1F95BULL);
const Guid kGlobalInfo = MakeGuid(0x56616F00, 0xC154, 0x11CE, 0x855300AA00A1F95BULL);
const Guid kImageContents = MakeGuid(0x56616400, 0xC154, 0x11CE, 0x855300AA00A1F95BULL);
constexpr std::size_t kMaxResolutions = 10;

std::atomic<int> g_maxResolution{DecodeFPX::kDefaultMaxResolution};

// One line of the debugger output, as the decoders write their diagnostics.
void Diagnose(const char* label, int line, const char* format, ...)
{
    char message[4096];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    char text[4200];
    std::snprintf(text, sizeof(text), "[dbg_printf(%s:%d)]: %s\n", label, line,
                  written < 0 ? "*** vsprintf error ***" : message);
    OutputDebugString(text);
}

#define FPX_DIAGNOSE(...) Diagnose(__func__, __LINE__, __VA_ARGS__)

std::string Name(const char* format, std::uint32_t number)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, number);
    return name;
}

bool Near(float value, float target)
{
    return std::fabs(value - target) <= 0.01f;
}

// The limit of a MaxResolution index; 0 for the full size.
std::int64_t Limit(int index)
{
    return index >= 0 && index < DecodeFPX::kMaxResolutionIndex ? std::int64_t{256} << index : 0;
}

} // namespace

int DecodeFPX::ModuleMaxResolution()
{
    return g_maxResolution.load();
}

void DecodeFPX::SetModuleMaxResolution(int index)
{
    g_maxResolution.store(index);
}

DecodeFPX::DecodeFPX(const IdpOpenRecord& source, int maxResolution)
    : IdpDecoder(source),
      // A value from outside the list would choose no resolution: it takes the default.
      maxResolution_(maxResolution >= 0 && maxResolution <= kMaxResolutionIndex ? maxResolution
                                                                               : kDefaultMaxResolution)
{
}

DecodeFPX::DecodeFPX(const IdpOpenRecord& source) : DecodeFPX(source, ModuleMaxResolution()) {}

DecodeFPX::~DecodeFPX() = default;

// ---- Structure -------------------------------------------------------------------------

int32_t DecodeFPX::EnsureStructure()
{
    return structureRead_ ? kIdpOk : ReadStructure();
}

int32_t DecodeFPX::FindImageObject(std::uint32_t* number)
{
    const std::uint64_t limit = source_.size;
    fpx::PropertySet global;
    std::uint32_t count = 0, view = 0;
    if (!root_->OpenPropertySet(kGlobalInfo, limit, &global)) {
        FPX_DIAGNOSE("Global Info Property Set not opened.  Error num: %X", 0x80030002u);
        return kIdpInternal;
    }
    if (!global.Word(0x00010100, 0, &count) || count == 0 || !global.Word(0x00010100, 4, &view)) {
        FPX_DIAGNOSE("Property not returned.  Error num: %u", 0u);
        return kIdpInternal;
    }
    fpx::PropertySet object;
    std::uint32_t v1 = 0, v2 = 0;
    if (!root_->ReadPropertySet(Name("\x05" "Data Object %06u", view), limit, &object) ||
        !object.Word(0x00010100, 0, &v1) || !object.Word(0x00010101, 0, &v2)) {
        FPX_DIAGNOSE("Info not read.  Error num: %u  ReadIn: %u", 0u, 0u);
        return kIdpInternal;
    }
    if (v1 >= 0x10000) {
        *number = view;
        return kIdpOk;
    }
    fpx::PropertySet transform;
    const std::uint8_t* matrix = nullptr;
    if (v2 == 0 || !root_->ReadPropertySet(Name("\x05" "Transform %06u", v2), limit, &transform) ||
        !transform.Word(0x00010100, 4, number) || !transform.Bytes(0x10000003, 4, 64, &matrix)) {
        FPX_DIAGNOSE("Transform Info not read.  Error num: %u  ReadIn: %u", 0u, 0u);
        return kIdpInternal;
    }
    float m[16];
    std::memcpy(m, matrix, sizeof(m));
    if (Near(m[0], 0) && Near(m[1], -1) && Near(m[4], 1) && Near(m[5], 0))
        rotation_ = 90;
    else if (Near(m[0], -1) && Near(m[1], 0) && Near(m[4], 0) && Near(m[5], -1))
        rotation_ = 180;
    else if (Near(m[0], 0) && Near(m[1], 1) && Near(m[4], -1) && Near(m[5], 0))
        rotation_ = 270;
    return kIdpOk;
}

int32_t DecodeFPX::ReadResolutions()
{
    std::uint32_t count = 0, width = 0, height = 0;
    if (!contents_.Word(0x01000000, 0, &count) || !contents_.Word(0x01000002, 0, &width) ||
        !contents_.Word(0x01000003, 0, &height)) {
        FPX_DIAGNOSE("Properties not returned.  Error num: %u", 0u);
        return kIdpInternal;
    }
    if (count == 0 || count > kMaxResolutions || width == 0 || height == 0 || width > INT32_MAX ||
        height > INT32_MAX)
        return kIdpInternal;
    // The highest resolution number: how many halvings bring the tiles across the larger side
    // down to one.
    std::uint64_t tiles = (std::max(width, height) + std::uint64_t{63}) / 64;
    std::uint32_t highest = 0;
    for (; tiles > 1; tiles = (tiles + 1) / 2)
        ++highest;
    if (count > highest + 1)
        return kIdpInternal;
    for (std::uint32_t r = highest + 1 - count; r <= highest; ++r) {
        Resolution entry;
        entry.number = r;
        std::uint32_t w = 0, h = 0;
        const std::uint8_t* colour = nullptr;
        const std::uint32_t base = 0x02000000 + r * 0x10000;
        if (!contents_.Word(base, 0, &w) || !contents_.Word(base + 1, 0, &h) || !contents_.Bytes(base + 2, 0, 11, &colour))
            return kIdpInternal;
        entry.width = static_cast<std::int32_t>(w);
        entry.height = static_cast<std::int32_t>(h);
        entry.format.channels = colour[4];
        entry.format.colourSpace = colour[10];
        if (w == 0 || h == 0 || w > width || h > height || entry.format.channels < 1 || entry.format.channels > 4 ||
            DibStride(w, 8 * entry.format.BytesPerPixel()) * h > kMaxPageBytes - 1064)
            return kIdpInternal;
        resolutions_.push_back(entry);
    }
    return kIdpOk;
}

int32_t DecodeFPX::ReadStructure()
{
    root_.reset();
    image_.reset();
    resolutions_.clear();
    rotation_ = 0;
    position_ = source_.data;
    if (!RequestMoreData(8))
        return kIdpInternal;
    if (std::memcmp(source_.data, kCompoundMagic, 8) != 0)
        return kIdpUnknownFormat;
    // The storage is read from the bytes in memory, whatever the source is.
    if (!MakeAvailable(source_.size))
        return kIdpInternal;
    root_ = fpx::Storage::OpenRoot(source_.data, source_.size);
    if (!root_) {
        FPX_DIAGNOSE("Could not open stat.  Error num: %u", 0u);
        return kIdpInternal;
    }
    if (root_->ClassId() != kRootClass)
        return kIdpUnknownFormat;
    std::uint32_t number = 0;
    if (int32_t result = FindImageObject(&number); result != kIdpOk)
        return result;
    image_ = root_->OpenStorage(Name("Data Object Store %06u", number));
    if (!image_) {
        FPX_DIAGNOSE("Image Object not opened.  Error num: %u", 0u);
        return kIdpInternal;
    }
    if (!image_->OpenPropertySet(kImageContents, source_.size, &contents_)) {
        FPX_DIAGNOSE("Image Contents Property Set not opened.  Error num: %u", 0u);
        return kIdpInternal;
    }
    if (int32_t result = ReadResolutions(); result != kIdpOk)
        return result;
    infoIndex_ = ChooseForInformation();
    structureRead_ = true;
    return kIdpOk;
}

std::size_t DecodeFPX::ChooseForInformation() const
{
    const std::int64_t limit = Limit(maxResolution_);
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < resolutions_.size(); ++i)
        if (limit == 0 || (resolutions_[i].width <= limit && resolutions_[i].height <= limit))
            chosen = i;
    return chosen;
}

std::size_t DecodeFPX::ChooseForDecoding(const IdpDecodeParams* params) const
{
    std::int32_t wantWidth = params ? params->showWidth : 0;
    std::int32_t wantHeight = params ? params->showHeight : 0;
    // A host that names no size shows the picture at the size the information reported.
    if (wantWidth <= 0 || wantHeight <= 0)
        return infoIndex_;
    if (Sideways())
        std::swap(wantWidth, wantHeight);
    for (std::size_t i = 0; i < resolutions_.size(); ++i)
        if (resolutions_[i].width >= wantWidth || resolutions_[i].height >= wantHeight)
            return i;
    return resolutions_.size() - 1;
}

int32_t DecodeFPX::GetImageInfo(IdpImageInfo* info)
{
    if (int32_t result = EnsureStructure(); result != kIdpOk)
        return result;
    const Resolution& entry = resolutions_[infoIndex_];
    info->flags = 0;
    info->formatCode = kFormatCode;
    info->width = Sideways() ? entry.height : entry.width;
    info->height = Sideways() ? entry.width : entry.height;
    info->bitsPerChannel = 8;
    info->channels = entry.format.channels <= 2 ? 1 : 3;
    info->pageCount = 1;
    return kIdpOk;
}

int32_t DecodeFPX::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    if (page != 0)
        return kIdpNoSuchPage;
    IdpImageInfo image{};
    if (int32_t result = GetImageInfo(&image); result != kIdpOk)
        return result;
    std::memset(info, 0, sizeof(*info));
    info->flags = image.channels == 1 ? 2 : 1;
    info->width = image.width;
    info->height = image.height;
    info->bitsPerChannel = 8;
    info->channels = image.channels;
    return kIdpOk;
}

// ---- A resolution's tiles ----------------------------------------------------------------

int32_t DecodeFPX::PrepareResolution(std::size_t index)
{
    started_ = false;
    data_.reset();
    resolutionStorage_.reset();
    tiles_.clear();
    current_ = resolutions_[index];
    resolutionStorage_ = image_->OpenStorage(Name("Resolution %04u", current_.number));
    if (!resolutionStorage_) {
        FPX_DIAGNOSE("Resolution storage not opened.  Error num: %u", 0u);
        return kIdpInternal;
    }
    std::unique_ptr<fpx::Stream> headerStream = resolutionStorage_->OpenStream("Subimage 0000 Header");
    std::vector<std::uint8_t> header;
    if (!headerStream || !headerStream->ReadAll(source_.size, &header)) {
        FPX_DIAGNOSE("Image Header Stream not read.  Error num: %u", 0u);
        return kIdpInternal;
    }
    const std::uint64_t base = header.size() >= 2 && header[0] == 0xFE && header[1] == 0xFF ? 28 : 0;
    if (header.size() < base + 36) {
        FPX_DIAGNOSE("Image Header Stream not read.  Error num: %u", 0u);
        return kIdpInternal;
    }
    std::uint32_t field[9];
    for (int i = 0; i < 9; ++i)
        field[i] = Get32(header.data() + base + 4 * i);
    // Width, height, tiles, tile width and height, channels, the table's offset, entry length.
    tilesAcross_ = (static_cast<std::int64_t>(current_.width) + 63) / 64;
    tilesDown_ = (static_cast<std::int64_t>(current_.height) + 63) / 64;
    const std::uint64_t needed = static_cast<std::uint64_t>(tilesAcross_ * tilesDown_);
    const std::uint64_t table = base + field[7];
    const std::uint64_t entry = field[8];
    if (field[4] != 64 || field[5] != 64 || field[1] != static_cast<std::uint32_t>(current_.width) ||
        field[2] != static_cast<std::uint32_t>(current_.height) ||
        field[6] != static_cast<std::uint32_t>(current_.format.channels) || field[3] < needed || entry < 16 ||
        table > header.size() || header.size() - table < 16 || (header.size() - table - 16) / entry < needed - 1)
        return kIdpInternal;
    tiles_.resize(static_cast<std::size_t>(needed));
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const std::uint8_t* at = header.data() + table + i * entry;
        tiles_[i] = Tile{Get32(at), Get32(at + 4), Get32(at + 8), Get32(at + 12)};
    }
    data_ = resolutionStorage_->OpenStream("Subimage 0000 Data");
    std::uint8_t mark[2] = {0, 0};
    if (!data_) {
        FPX_DIAGNOSE("Image Header Stream not opened.  Error num: %u", 0u);
        return kIdpInternal;
    }
    dataBase_ = data_->ReadAt(0, 2, mark) && mark[0] == 0xFE && mark[1] == 0xFF ? 28 : 0;
    stride_ = DibStride(current_.width, 8 * current_.format.BytesPerPixel());
    stored_.resize(fpx::kMaxTileBytes);
    return kIdpOk;
}

bool DecodeFPX::JpegTables(std::uint32_t selector, const std::uint8_t** tables, std::size_t* size) const
{
    std::uint32_t length = 0;
    const std::uint32_t id = 0x03000001 + selector * 0x10000;
    if (!contents_.Word(id, 0, &length) || !contents_.Bytes(id, 4, length, tables)) {
        FPX_DIAGNOSE("Properties not returned.  Error num: %u", 0u);
        return false;
    }
    *size = length;
    return true;
}

int32_t DecodeFPX::DecodeTile(std::size_t index, std::uint8_t* pixels)
{
    const Tile& tile = tiles_[index];
    if (tile.size > fpx::kMaxTileBytes ||
        !data_->ReadAt(dataBase_ + static_cast<std::uint64_t>(tile.offset), tile.size, stored_.data())) {
        FPX_DIAGNOSE("Seek Failed.  Error num: %u", 0u);
        return kIdpInternal;
    }
    const fpx::TileFormat& format = current_.format;
    bool decoded = false;
    switch (tile.compression) {
    case fpx::kUncompressed:
        decoded = tile.size >= static_cast<std::uint32_t>(fpx::kTileSide * fpx::kTileSide * format.channels) &&
                  fpx::ConvertSamples(format, stored_.data(), pixels);
        if (!decoded)
            FPX_DIAGNOSE("no compression - color space unsupported");
        break;
    case fpx::kOneColour:
        decoded = fpx::FillOneColour(format, tile.subtype, pixels);
        if (!decoded)
            FPX_DIAGNOSE("no compression - color space unsupported");
        break;
    case fpx::kJpeg: {
        const std::uint32_t selector = tile.subtype >> 24;
        const std::uint8_t* tables = nullptr;
        std::size_t tablesSize = 0;
        if (selector != 0 && !JpegTables(selector, &tables, &tablesSize))
            return kIdpInternal;
        decoded = fpx::DecodeJpegTile(format, tile.subtype, tables, tablesSize, stored_.data(), tile.size, pixels);
        if (!decoded)
            FPX_DIAGNOSE("ijl READWHOLEIMAGE Failed:  %d", -1);
        break;
    }
    default:
        break;
    }
    return decoded ? kIdpOk : kIdpInternal;
}

void DecodeFPX::PlaceTile(std::size_t index, const std::uint8_t* pixels, std::uint8_t* top, std::int64_t step,
                          std::int64_t first) const
{
    const std::int64_t row = static_cast<std::int64_t>(index) / tilesAcross_;
    const std::int64_t column = static_cast<std::int64_t>(index) % tilesAcross_;
    const std::size_t bpp = static_cast<std::size_t>(current_.format.BytesPerPixel());
    // The last column and row of tiles keep only what lies inside the picture.
    const std::int64_t columns = std::min<std::int64_t>(fpx::kTileSide, current_.width - column * fpx::kTileSide);
    const std::int64_t lines = std::min<std::int64_t>(fpx::kTileSide, current_.height - row * fpx::kTileSide);
    for (std::int64_t y = 0; y < lines; ++y) {
        const std::int64_t pictureRow = row * fpx::kTileSide + y - first;
        std::uint8_t* to = top + pictureRow * step + column * fpx::kTileSide * static_cast<std::int64_t>(bpp);
        std::memcpy(to, pixels + static_cast<std::size_t>(y) * fpx::kTileSide * bpp,
                    static_cast<std::size_t>(columns) * bpp);
    }
}

// ---- Band by band ----------------------------------------------------------------------

void DecodeFPX::FillStart(IdpDecodeStartInfo* start) const
{
    static const std::uint32_t kOrders[4] = {LVX_IDP_ORDER_TOP_DOWN, LVX_IDP_ORDER_RIGHT_LEFT, LVX_IDP_ORDER_BOTTOM_UP,
                                             LVX_IDP_ORDER_LEFT_RIGHT};
    start->order = kOrders[rotation_ / 90];
    start->width = Sideways() ? current_.height : current_.width;
    start->height = Sideways() ? current_.width : current_.height;
    const bool grey = current_.format.BytesPerPixel() == 1;
    start->bitsPerPixel = grey ? 8 : 24;
    start->paletteCount = grey ? 256 : 0;
    for (int i = 0; grey && i < 256; ++i) {
        std::uint8_t* entry = start->palette + 4 * i;
        entry[0] = entry[1] = entry[2] = static_cast<std::uint8_t>(i);
    }
}

int32_t DecodeFPX::PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info)
{
    if (int32_t result = EnsureStructure(); result != kIdpOk)
        return result;
    if (int32_t result = PrepareResolution(ChooseForDecoding(params)); result != kIdpOk)
        return result;
    FillStart(info);
    progress_.Keep(params);
    strip_.assign(stride_ * fpx::kTileSide, 0);
    line_.assign(stride_, 0);
    rows_ = 0;
    started_ = true;
    return kIdpOk;
}

int32_t DecodeFPX::DecodeTileRow(std::int64_t tileRow)
{
    std::uint8_t pixels[fpx::kTileSide * fpx::kTileSide * 3];
    for (std::int64_t column = 0; column < tilesAcross_; ++column) {
        const std::size_t index = static_cast<std::size_t>(tileRow * tilesAcross_ + column);
        if (int32_t result = DecodeTile(index, pixels); result != kIdpOk)
            return result;
        PlaceTile(index, pixels, strip_.data(), static_cast<std::int64_t>(stride_), tileRow * fpx::kTileSide);
    }
    return kIdpOk;
}

int32_t DecodeFPX::PageDecodeStep(IdpDecodeStep* step)
{
    if (!started_ || rows_ >= current_.height)
        return kIdpInternal;
    const std::int64_t y = rows_++;
    const auto height = static_cast<std::int32_t>(current_.height);
    step->rowsDone = step->unitsDone = static_cast<std::int32_t>(rows_);
    step->rowsInAll = step->unitsInAll = height;
    if (y % fpx::kTileSide == 0) {
        if (int32_t result = DecodeTileRow(y / fpx::kTileSide); result != kIdpOk) {
            started_ = false;
            return result;
        }
    }
    const std::uint8_t* row = strip_.data() + static_cast<std::size_t>(y % fpx::kTileSide) * stride_;
    // A half turn and a quarter turn counter-clockwise show each row from its end: the
    // delivered line runs from the top or the left of the turned picture.
    if (rotation_ == 180 || rotation_ == 270) {
        const std::size_t bpp = static_cast<std::size_t>(current_.format.BytesPerPixel());
        const std::size_t width = static_cast<std::size_t>(current_.width);
        for (std::size_t x = 0; x < width; ++x)
            std::memcpy(line_.data() + x * bpp, row + (width - 1 - x) * bpp, bpp);
        row = line_.data();
    }
    const auto line = static_cast<std::int32_t>(y);
    const std::int32_t across = Sideways() ? current_.height : current_.width;
    const std::int32_t along = Sideways() ? current_.width : current_.height;
    switch (rotation_) {
    case 90: step->band = IdpRect{across - 1 - line, 0, across - line, along}; break;
    case 180: step->band = IdpRect{0, along - 1 - line, across, along - line}; break;
    case 270: step->band = IdpRect{line, 0, line + 1, along}; break;
    default: step->band = IdpRect{0, line, across, line + 1}; break;
    }
    step->pixels = row;
    if (!progress_.Continue(step->rowsDone, step->rowsInAll)) {
        PageDecodeStop();
        return kIdpCancelled;
    }
    return kIdpOk;
}

int32_t DecodeFPX::PageDecodeStop()
{
    started_ = false;
    strip_.clear();
    line_.clear();
    return kIdpOk;
}

// ---- Whole page ------------------------------------------------------------------------

int32_t DecodeFPX::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    output->dib = nullptr;
    output->metafile = nullptr;
    if (int32_t result = EnsureStructure(); result != kIdpOk)
        return result;
    if (int32_t result = PrepareResolution(ChooseForDecoding(params)); result != kIdpOk)
        return result;
    IdpDecodeStartInfo start{};
    FillStart(&start);
    std::uint8_t* block = NewPageDib(start);
    if (!block)
        return kIdpNoBitmap;
    std::uint8_t* rows = PageDibRows(block, start);
    // Without a turn the tiles go straight into the page's bottom-up rows.
    std::vector<std::uint8_t> turned;
    std::uint8_t* top = rows + static_cast<std::uint64_t>(current_.height - 1) * stride_;
    std::int64_t step = -static_cast<std::int64_t>(stride_);
    if (rotation_ != 0) {
        turned.assign(stride_ * static_cast<std::size_t>(current_.height), 0);
        top = turned.data();
        step = static_cast<std::int64_t>(stride_);
    }
    progress_.Keep(params);
    std::uint8_t pixels[fpx::kTileSide * fpx::kTileSide * 3];
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (DecodeTile(i, pixels) != kIdpOk) {
            FPX_DIAGNOSE("SOMETHING FAILED.  About to return");
            std::free(block);
            return kIdpInternal;
        }
        PlaceTile(i, pixels, top, step, 0);
        // The callback hears of each row of tiles once it is whole.
        if ((i + 1) % static_cast<std::size_t>(tilesAcross_) == 0) {
            const std::int64_t done = std::min<std::int64_t>(
                static_cast<std::int64_t>((i + 1) / static_cast<std::size_t>(tilesAcross_)) * fpx::kTileSide,
                current_.height);
            if (!progress_.Continue(static_cast<std::int32_t>(done), static_cast<std::int32_t>(current_.height))) {
                std::free(block);
                return kIdpCancelled;
            }
        }
    }
    if (rotation_ != 0) {
        // TurnPixels takes packed rows: the stride's padding is dropped first.
        const std::size_t bpp = static_cast<std::size_t>(current_.format.BytesPerPixel());
        const std::size_t packed = static_cast<std::size_t>(current_.width) * bpp;
        for (std::int64_t y = 1; y < current_.height; ++y)
            std::memmove(turned.data() + static_cast<std::size_t>(y) * packed,
                         turned.data() + static_cast<std::size_t>(y) * stride_, packed);
        fpx::TurnPixels(turned.data(), current_.width, current_.height, static_cast<int>(bpp), rotation_, rows,
                        DibStride(start.width, start.bitsPerPixel));
    }
    output->dib = block;
    return kIdpOk;
}
