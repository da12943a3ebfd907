#include "acquire/wizard/TwainSession.h"

#include "acquire/wizard/AcquirePages.h"
#include "core/FileVersionInfo.h"
#include "datamanager/DataManagerContext.h"
#include "imaging/Convert.h"
#include "imaging/Dib.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"
#include "platform/sync/NamedSync.h"
#include "plugins/host/PlugInManager.h"
#include "writing/ImageWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace twain;

namespace {

constexpr int kMaxSide = 65535;

// Wanted values of each negotiated capability, the preferred one first in the record.
const std::vector<TW_UINT16> kMechanisms = {TWSX_NATIVE, TWSX_MEMORY};
const std::vector<TW_UINT16> kUnits = {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS};
const std::vector<TW_UINT16> kPixelTypes = {TWPT_BW, TWPT_GRAY, TWPT_RGB, TWPT_CMYK, TWPT_PALETTE};
const std::vector<TW_UINT16> kBitDepths = {1, 2, 4, 8, 16, 24, 48};
const std::vector<TW_UINT16> kPlanarChunky = {TWPC_CHUNKY, TWPC_PLANAR};

bool Wanted(const std::vector<TW_UINT16>& wanted, TW_UINT16 value)
{
    return std::find(wanted.begin(), wanted.end(), value) != wanted.end();
}

std::string VersionString(FileVersionInfo& info, const char* name)
{
    char buffer[256] = {};
    const int length = info.GetString(buffer, sizeof buffer - 1, name);
    return std::string(buffer, static_cast<std::size_t>(std::clamp(length, 0, 255)));
}

void FillAppIdentity(TW_IDENTITY* app)
{
    *app = TW_IDENTITY{};
    FileVersionInfo info(static_cast<modules::ModuleHandle>(nullptr));
    int major = 0, minor = 0, build = 0, revision = 0;
    if (info.GetProductVersion(&major, &minor, &build, &revision) != 0)
        major = minor = 0;
    app->Version.MajorNum = static_cast<TW_UINT16>(major);
    app->Version.MinorNum = static_cast<TW_UINT16>(minor);
    app->Version.Language = 13;
    app->Version.Country = 2;
    CopyIdentityText(app->Version.Info, VersionString(info, "ProductVersion"));
    app->ProtocolMajor = 1;
    app->ProtocolMinor = 8;
    app->SupportedGroups = DG_CONTROL | DG_IMAGE;
    const std::string product = VersionString(info, "ProductName");
    CopyIdentityText(app->Manufacturer, VersionString(info, "CompanyName"));
    CopyIdentityText(app->ProductFamily, product);
    CopyIdentityText(app->ProductName, product);
}

std::uint64_t PaddedRow(std::uint64_t bits, std::uint64_t width)
{
    return (bits * width + 31) / 32 * 4;
}

// The rows of a processed buffer as the picture keeps them: CMYK rows (32 bits a pixel) were
// converted to 24 bits at the start of each row and are packed again at the 24-bit stride.
void ProcessRows(const TW_IMAGEINFO& info, std::vector<std::uint8_t>* rows, std::uint64_t width, std::uint64_t height,
                 WORD* bits)
{
    if (info.PixelType != TWPT_CMYK || *bits != 32) {
        PostProcessBuffer(info, rows->data(), rows->size());
        return;
    }
    const std::uint64_t from = PaddedRow(32, width), to = PaddedRow(24, width);
    std::vector<std::uint8_t> out(to * height);
    for (std::uint64_t y = 0; y < height; ++y) {
        PostProcessBuffer(info, rows->data() + y * from, 4 * width);
        std::memcpy(out.data() + y * to, rows->data() + y * from, 3 * width);
    }
    rows->swap(out);
    *bits = 24;
}

} // namespace

// ---- Buffers

void FlipRows(std::uint8_t* buffer, std::size_t length, std::size_t rowLength)
{
    if (!buffer || rowLength == 0 || length % rowLength != 0)
        return;
    const std::size_t rows = length / rowLength;
    for (std::size_t k = 0; k < rows / 2; ++k)
        std::swap_ranges(buffer + k * rowLength, buffer + (k + 1) * rowLength, buffer + (rows - 1 - k) * rowLength);
}

void InterleavePlanes(std::uint8_t* buffer, std::size_t length)
{
    if (!buffer || length % 3 != 0)
        return;
    const std::size_t plane = length / 3;
    std::vector<std::uint8_t> copy(buffer, buffer + length);
    for (std::size_t i = 0; i < plane; ++i) {
        buffer[3 * i] = copy[i];
        buffer[3 * i + 1] = copy[plane + i];
        buffer[3 * i + 2] = copy[2 * plane + i];
    }
}

void PostProcessBuffer(const TW_IMAGEINFO& info, std::uint8_t* buffer, std::size_t length)
{
    if (info.PixelType == TWPT_CMYK) {
        // Four bytes a pixel in, three out (blue, green, red, as picture rows hold them), in
        // place: each output pixel lies behind its input.
        static const CmykConverter converter;
        const std::size_t pixels = length / 4;
        std::uint8_t bgr[3];
        for (std::size_t i = 0; i < pixels; ++i) {
            converter.ConvertRow(buffer + 4 * i, bgr, 1, false, false);
            std::memcpy(buffer + 3 * i, bgr, 3);
        }
    } else if (info.PixelType == TWPT_RGB && info.Planar) {
        InterleavePlanes(buffer, length);
    }
}

// ---- The session

struct CTwainSession::Picture {
    LONG width = 0, height = 0;
    WORD bits = 0;
    bool grey16 = false;
    std::vector<RGBQUAD> colours;
    std::vector<std::uint8_t> pixels; // bottom row first, padded rows
};

CTwainSession::CTwainSession(CDataManagerContext* context) : context_(context)
{
    FillAppIdentity(&app_);
}

CTwainSession::~CTwainSession()
{
    CloseAll();
    if (module_)
        FreeSourceManager(module_);
    state_ = 1;
    std::free(options_);
    if (!privateFolder_.empty())
        files::RemoveFolderTree(privateFolder_);
}

void CTwainSession::SetEncodeParams(void* options)
{
    if (options != options_)
        std::free(options_);
    options_ = options;
}

TW_UINT16 CTwainSession::Call(TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 argument, TW_UINT16 message,
                              void* data)
{
    return entry_ ? entry_(&app_, destination, group, argument, message, data) : TWRC_FAILURE;
}

TW_UINT16 CTwainSession::ToSource(TW_UINT32 group, TW_UINT16 argument, TW_UINT16 message, void* data)
{
    if (sourceIndex_ < 0 || static_cast<std::size_t>(sourceIndex_) >= sources_.size())
        return TWRC_FAILURE;
    return Call(&sources_[static_cast<std::size_t>(sourceIndex_)], group, argument, message, data);
}

bool CTwainSession::OpenSourceManager(HWND parent)
{
    if (state_ == 1) {
        module_ = LoadSourceManager("TWAIN_32.DLL");
        if (!module_)
            return false;
        entry_ = FindEntry(module_, "DSM_Entry");
        if (!entry_) {
            FreeSourceManager(module_);
            module_ = nullptr;
            return false;
        }
        state_ = 2;
    }
    if (state_ == 2) {
        if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS)
            return false;
        parent_ = parent;
        state_ = 3;
    }
    return true;
}

void CTwainSession::ListSources(std::vector<std::string>* names)
{
    if (state_ < 3)
        return;
    if (!listed_) {
        TW_IDENTITY identity{};
        for (TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity); rc == TWRC_SUCCESS;
             rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity)) {
            // The source manager's texts are terminated here whatever it wrote.
            identity.Version.Info[kStringBytes - 1] = identity.Manufacturer[kStringBytes - 1] =
                identity.ProductFamily[kStringBytes - 1] = identity.ProductName[kStringBytes - 1] = 0;
            sources_.push_back(identity);
            identity = TW_IDENTITY{};
        }
        listed_ = true;
    }
    for (const TW_IDENTITY& source : sources_)
        names->push_back(IdentityText(source.ProductName));
}

const TW_IDENTITY* CTwainSession::GetSourceIdentity(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < sources_.size() ? &sources_[static_cast<std::size_t>(index)]
                                                                           : nullptr;
}

bool CTwainSession::OpenSource(int index)
{
    if (state_ != 3 || !listed_ || index < 0 || static_cast<std::size_t>(index) >= sources_.size())
        return false;
    if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sources_[static_cast<std::size_t>(index)]) !=
        TWRC_SUCCESS)
        return false;
    sourceIndex_ = index;
    state_ = 4;
    NegotiateCapabilities();
    return true;
}

void CTwainSession::CloseSource()
{
    if (state_ == 4 && sourceIndex_ >= 0 &&
        Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &sources_[static_cast<std::size_t>(sourceIndex_)]) ==
            TWRC_SUCCESS)
        state_ = 3;
}

void CTwainSession::NegotiateCapabilities()
{
    TW_CAPABILITY count{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
    if (ToSource(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &count) == TWRC_SUCCESS && count.hContainer) {
        if (HandleSize(count.hContainer) >= sizeof(TW_ONEVALUE)) {
            static_cast<TW_ONEVALUE*>(count.hContainer)->Item = 0xFFFFFFFFu;
            ToSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &count);
        }
    }
    FreeHandle(count.hContainer);
    TW_UINT16 value = 0;
    negotiated_.mechanism =
        SetCapabilityChoice(ICAP_XFERMECH, kMechanisms, 0, &value) ? value : static_cast<TW_UINT16>(TWSX_NATIVE);
    SetCapabilityChoice(ICAP_UNITS, kUnits, 2, &negotiated_.units);
    SetCapabilityChoice(ICAP_PIXELTYPE, kPixelTypes, 2, &negotiated_.pixelType);
    SetCapabilityChoice(ICAP_BITDEPTH, kBitDepths, 3, &negotiated_.bitDepth);
    SetCapabilityChoice(ICAP_PLANARCHUNKY, kPlanarChunky, 0, &negotiated_.planar);
}

bool CTwainSession::SetCapabilityChoice(TW_UINT16 cap, const std::vector<TW_UINT16>& wanted, int preferred,
                                        TW_UINT16* value)
{
    const TW_UINT16 preferredValue = wanted[static_cast<std::size_t>(preferred)];
    TW_CAPABILITY query{cap, TWON_DONTCARE16, nullptr};
    const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &query);
    if (rc != TWRC_SUCCESS) {
        FreeHandle(query.hContainer);
        *value = preferredValue;
        return rc == TWRC_DATANOTAVAILABLE;
    }
    const std::size_t size = HandleSize(query.hContainer);
    bool result = false;
    if (query.ConType == TWON_ENUMERATION && size >= sizeof(TW_ENUMERATION)) {
        const auto* e = static_cast<const TW_ENUMERATION*>(query.hContainer);
        const std::uint64_t fits = (size - sizeof(TW_ENUMERATION)) / 2;
        std::vector<TW_UINT16> kept;
        for (std::uint64_t i = 0; i < std::min<std::uint64_t>(e->NumItems, fits); ++i) {
            TW_UINT16 item = 0;
            std::memcpy(&item, static_cast<const char*>(query.hContainer) + sizeof(TW_ENUMERATION) + 2 * i, 2);
            if (Wanted(wanted, item))
                kept.push_back(item);
        }
        if (kept.empty()) {
            *value = preferredValue;
        } else {
            const auto at = std::find(kept.begin(), kept.end(), preferredValue);
            const TW_UINT32 current = at == kept.end() ? 0 : static_cast<TW_UINT32>(at - kept.begin());
            TW_CAPABILITY set{cap, TWON_ENUMERATION, AllocHandle(sizeof(TW_ENUMERATION) + 2 * kept.size())};
            auto* out = static_cast<TW_ENUMERATION*>(set.hContainer);
            out->ItemType = e->ItemType;
            out->NumItems = static_cast<TW_UINT32>(kept.size());
            out->CurrentIndex = current;
            out->DefaultIndex = 0;
            std::memcpy(static_cast<char*>(set.hContainer) + sizeof(TW_ENUMERATION), kept.data(), 2 * kept.size());
            *value = kept[current];
            const TW_UINT16 answer = ToSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set);
            if (answer == TWRC_SUCCESS) {
                result = true;
            } else if (answer != TWRC_FAILURE && answer != TWRC_CHECKSTATUS) {
                *value = preferredValue;
                result = answer == TWRC_DATANOTAVAILABLE;
            }
            FreeHandle(set.hContainer);
        }
    } else if (query.ConType == TWON_ONEVALUE && size >= sizeof(TW_ONEVALUE)) {
        const TW_UINT16 item = static_cast<TW_UINT16>(static_cast<const TW_ONEVALUE*>(query.hContainer)->Item);
        result = Wanted(wanted, item);
        *value = result ? item : preferredValue;
    }
    FreeHandle(query.hContainer);
    return result;
}

bool CTwainSession::EnableSource()
{
    if (state_ == 4) {
        TW_USERINTERFACE ui{1, 0, parent_};
        if (ToSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS) {
            state_ = 5;
            if (QWidget* parent = WidgetFromHandle(parent_))
                parent->setEnabled(false);
        }
    }
    return state_ >= 5;
}

void CTwainSession::DisableSource()
{
    if (state_ < 5)
        return;
    if (QWidget* parent = WidgetFromHandle(parent_))
        parent->setEnabled(true);
    TW_USERINTERFACE ui{1, 0, parent_};
    if (ToSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) == TWRC_SUCCESS)
        state_ = 4;
}

bool CTwainSession::ProcessEvent(Message& message, CTwainCallback* callback)
{
    if (state_ < 4)
        return false;
    TW_EVENT event{&message, MSG_NULL};
    const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    if (event.TWMessage == MSG_XFERREADY) {
        state_ = 6;
        TransferImages();
    } else if (event.TWMessage == MSG_CLOSEDSREQ) {
        DisableSource();
        if (callback)
            callback->OnSourceClosed(transferred_);
    }
    return rc == TWRC_DSEVENT;
}

int CTwainSession::GetPendingCount()
{
    if (state_ <= 5)
        return 0;
    TW_PENDINGXFERS pending{};
    return ToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending) == TWRC_SUCCESS ? pending.Count : 0;
}

void CTwainSession::CloseAll()
{
    DisableSource();
    // A run leaves the session at 7 with the source disabled again.
    if (state_ > 4)
        state_ = 4;
    if (state_ == 4) {
        CloseSource();
        if (state_ == 4)
            return;
    }
    if (state_ == 3 && Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent_) == TWRC_SUCCESS)
        state_ = 2;
}

void CTwainSession::TakeSavedFiles(std::vector<std::string>* files)
{
    files->insert(files->end(), saved_.begin(), saved_.end());
    saved_.clear();
}

// ---- Transfers

void CTwainSession::TransferImages()
{
    if (state_ != 6)
        return;
    state_ = 7;
    int remembered = -1;
    while (TransferOne(&remembered)) {
    }
}

bool CTwainSession::TransferOne(int* remembered)
{
    TW_IMAGEINFO info{};
    TW_PENDINGXFERS pending{};
    if (ToSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
        ToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        return false;
    }
    const bool grey16 = info.SamplesPerPixel == 1 && info.BitsPerPixel == 16;
    const bool memory = grey16 || info.BitsPerPixel == 48;
    Picture picture;
    const bool got = memory ? MemoryTransfer(info, grey16, &picture) : NativeTransfer(info, &picture);
    const bool filed = got && SaveAndFile(picture, remembered);
    if (ToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS)
        return false;
    transferred_ = true;
    return filed && pending.Count != 0;
}

// The packed DIB of a native transfer: header, colours and rows are each checked to lie
// inside the block before they are read.
bool CTwainSession::NativeTransfer(const TW_IMAGEINFO& info, Picture* picture)
{
    TW_HANDLE handle = nullptr;
    if (ToSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle) != TWRC_XFERDONE || !handle) {
        FreeHandle(handle);
        return false;
    }
    const std::uint64_t size = HandleSize(handle);
    bool ok = size >= sizeof(BITMAPINFOHEADER);
    BITMAPINFOHEADER header{};
    if (ok)
        std::memcpy(&header, handle, sizeof header);
    ok = ok && header.biSize >= sizeof(BITMAPINFOHEADER) && header.biSize <= size && DibHeaderFits(header) &&
         header.biCompression == 0 && header.biWidth > 0 && header.biWidth <= kMaxSide && header.biHeight != 0 &&
         std::abs(static_cast<long long>(header.biHeight)) <= kMaxSide;
    const std::uint64_t colours = ok ? GetDibColorCount(&header) : 0;
    const std::uint64_t stride = ok ? PaddedRow(header.biBitCount, static_cast<std::uint64_t>(header.biWidth)) : 0;
    const std::uint64_t rows = ok ? static_cast<std::uint64_t>(std::abs(static_cast<long long>(header.biHeight))) : 0;
    const std::uint64_t bitsAt = header.biSize + 4 * colours;
    ok = ok && bitsAt + stride * rows <= size;
    if (ok) {
        picture->width = header.biWidth;
        picture->height = static_cast<LONG>(rows);
        picture->bits = header.biBitCount;
        picture->colours.resize(colours);
        if (colours)
            std::memcpy(picture->colours.data(), static_cast<const char*>(handle) + header.biSize, 4 * colours);
        const auto* bits = static_cast<const std::uint8_t*>(handle) + bitsAt;
        picture->pixels.assign(bits, bits + stride * rows);
        if (header.biHeight < 0)
            FlipRows(picture->pixels.data(), picture->pixels.size(), stride);
        ProcessRows(info, &picture->pixels, static_cast<std::uint64_t>(header.biWidth), rows, &picture->bits);
    }
    FreeHandle(handle);
    return ok;
}

// Blocks of rows, top first, each checked against the image buffer sized from the image
// information: a block with more rows, wider rows or rows past the bottom fails the image.
bool CTwainSession::MemoryTransfer(const TW_IMAGEINFO& info, bool grey16, Picture* picture)
{
    if (info.ImageWidth <= 0 || info.ImageWidth > kMaxSide || info.ImageLength <= 0 || info.ImageLength > kMaxSide ||
        info.BitsPerPixel <= 0)
        return false;
    TW_SETUPMEMXFER setup{};
    if (ToSource(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS)
        return false;
    const std::uint64_t bufferSize = setup.Preferred ? setup.Preferred : setup.MinBufSize;
    const auto width = static_cast<std::uint64_t>(info.ImageWidth);
    const auto height = static_cast<std::uint64_t>(info.ImageLength);
    const std::uint64_t bits = static_cast<std::uint64_t>(info.BitsPerPixel);
    const std::uint64_t padded = PaddedRow(bits, width);
    const std::uint64_t plain = (bits * width + 7) / 8;
    if (bufferSize < padded || bufferSize > (1u << 30))
        return false;
    // Rows are kept at the padded length that the picture's rows have.
    std::vector<std::uint8_t> image(padded * height);
    std::uint64_t rowsSoFar = 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    while (rc == TWRC_SUCCESS) {
        TW_HANDLE block = AllocHandle(bufferSize);
        if (!block)
            return false;
        TW_IMAGEMEMXFER xfer{};
        xfer.Compression = 0;
        xfer.BytesPerRow = static_cast<TW_UINT32>(padded);
        xfer.Columns = static_cast<TW_UINT32>(width);
        xfer.Rows = static_cast<TW_UINT32>(bufferSize / padded);
        xfer.YOffset = static_cast<TW_UINT32>(rowsSoFar);
        xfer.Memory = {TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(bufferSize), block};
        rc = ToSource(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        const std::uint64_t stride = xfer.BytesPerRow;
        const std::uint64_t rows = stride ? xfer.BytesWritten / stride : 0;
        const bool fits = (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) && stride >= plain &&
                          xfer.BytesWritten <= bufferSize && xfer.Columns <= width && rowsSoFar + rows <= height &&
                          (rows == 0 || (rows - 1) * stride + plain <= bufferSize) &&
                          // A block that brings nothing while more is promised would never end.
                          (rows > 0 || rc == TWRC_XFERDONE);
        if (fits) {
            const auto* in = static_cast<const std::uint8_t*>(block);
            for (std::uint64_t r = 0; r < rows; ++r)
                std::memcpy(image.data() + (rowsSoFar + r) * padded, in + r * stride, plain);
            rowsSoFar += rows;
        }
        FreeHandle(block);
        if (!fits)
            return false;
    }
    picture->width = info.ImageWidth;
    picture->height = info.ImageLength;
    picture->bits = static_cast<WORD>(bits);
    picture->grey16 = grey16;
    if (negotiated_.pixelType == TWPT_BW)
        picture->colours = {RGBQUAD{255, 255, 255, 0}, RGBQUAD{0, 0, 0, 0}};
    else if (negotiated_.pixelType == TWPT_GRAY || negotiated_.pixelType == TWPT_PALETTE)
        for (int i = 0; i < 256 && bits <= 8; ++i)
            picture->colours.push_back(RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0});
    WORD processedBits = picture->bits;
    ProcessRows(info, &image, width, height, &processedBits);
    FlipRows(image.data(), image.size(), PaddedRow(processedBits, width));
    picture->bits = processedBits;
    if (bits == 48) {
        // Three 16-bit samples widened into the first three of four.
        const std::uint64_t wide = PaddedRow(64, width);
        std::vector<std::uint8_t> widened(wide * height);
        for (std::uint64_t y = 0; y < height; ++y)
            for (std::uint64_t x = 0; x < width; ++x)
                std::memcpy(widened.data() + y * wide + 8 * x, image.data() + y * padded + 6 * x, 6);
        image.swap(widened);
        picture->bits = 64;
    }
    picture->pixels = std::move(image);
    return true;
}

std::string CTwainSession::PrivateFolder()
{
    if (privateFolder_.empty()) {
        const std::string runtime = NamedObjectFolder();
        std::string made;
        if (!runtime.empty() && files::MakeTempFolder(runtime, "twain", &made) == ERROR_SUCCESS)
            privateFolder_ = made;
    }
    return privateFolder_;
}

bool CTwainSession::SaveAndFile(Picture& picture, int* remembered)
{
    PlugInManager* manager = manager_ ? manager_ : GetFolderModelPlugIns().GetManager();
    std::string extension;
    const std::string folder = PrivateFolder();
    if (!manager || folder.empty() || !manager->GetEncoderExtension(format_, &extension))
        return false;
    Dib dib;
    if (!dib.Create(picture.width, picture.height, picture.bits, static_cast<DWORD>(picture.colours.size()),
                    picture.colours.empty() ? nullptr : picture.colours.data(), picture.pixels.data(), picture.grey16))
        return false;
    picture.pixels = {};
    std::string temporary;
    bool ok = files::MakeTempFile(folder, "qor", &temporary, "." + extension) == ERROR_SUCCESS;
    ok = ok && SaveDib(*manager, &dib, format_, options_, temporary.c_str(), nullptr, nullptr) == 0;
    dib.Free();
    if (!ok) {
        if (!temporary.empty())
            files::DeleteFile(temporary);
        return false;
    }
    return FilePicture(temporary, extension, remembered);
}

bool CTwainSession::FilePicture(const std::string& temporary, const std::string& extension, int* remembered)
{
    DirEntryRefCountPtr entry =
        context_ ? context_->GetEntry(temporary) : DirEntryRefCountPtr();
    std::string name;
    acquire::ExpandNameTemplate(context_, template_, &name, entry, sequence_);
    ++sequence_;
    if (name.empty() || name == " ")
        name = acquire::NowFileName();
    name = acquire::FitName(name, "." + extension);
    std::string target = destination_ + "/" + name + "." + extension;
    int cancel = 0, skip = 0;
    acquire::ConflictAsker ask = asker_ ? asker_ : [this] {
        CAcquireDuplicateNameDlg dialog(WidgetFromHandle(parent_));
        return dialog.DoModal() == IDOK ? dialog.Choice() : -1;
    };
    if (name.empty() || !acquire::ResolveNameConflict(remembered, &target, ask, &cancel, &skip)) {
        files::DeleteFile(temporary);
        return false;
    }
    if (skip)
        return files::DeleteFile(temporary) == ERROR_SUCCESS;
    // The target is still there only when the user chose to replace it.
    files::TransferOptions move;
    move.overwrite = access(target.c_str(), F_OK) == 0;
    if (files::MovePath(temporary, target, move) != ERROR_SUCCESS) {
        files::DeleteFile(temporary);
        return false;
    }
    saved_.push_back(target);
    return true;
}
