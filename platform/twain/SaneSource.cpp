// Our source manager: the SANE scanners as TWAIN data sources. Capabilities are answered
// from the scanner's options (mode as the pixel type, depth as the bit depth per pixel), the
// scan dialog is the source's own dialog, and every page the dialog scans waits as a pending
// transfer until the application takes it, natively as a packed DIB or in blocks of rows.

#include "platform/twain/Twain.h"

#include "platform/stillimage/SaneScanner.h"
#include "platform/stillimage/ScanDialog.h"
#include "platform/stillimage/StillImageBackends.h"
#include "platform/base/DibLayout.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace twain {

namespace {

using stillimage::SaneFrame;
using stillimage::SaneSession;

constexpr TW_UINT32 kFirstSourceId = 1000;
constexpr TW_UINT32 kPreferredBlock = 64 * 1024;

struct OpenSource {
    TW_UINT32 id = 0;
    std::unique_ptr<SaneSession> session;
    QPointer<stillimage::ScanDialog> dialog;
    std::deque<SaneFrame> pending;
    int rowsSent = 0; // of the front frame, by memory transfer
    TW_UINT16 mechanism = TWSX_NATIVE;
    TW_UINT16 units = TWUN_INCHES;
};

struct Manager {
    bool open = false;
    HWND parent = nullptr;
    std::vector<TW_IDENTITY> sources;
    std::vector<std::string> devices; // SANE names, by source
    std::size_t next = 0;
    std::unique_ptr<OpenSource> source;
};

Manager& TheManager()
{
    static Manager manager;
    return manager;
}

std::function<void(stillimage::ScanDialog&)>& DialogHook()
{
    static std::function<void(stillimage::ScanDialog&)> hook;
    return hook;
}

// ---- Capabilities

TW_UINT16 PixelTypeOfMode(const std::string& mode)
{
    if (mode == "Lineart" || mode == "Binary" || mode == "Halftone")
        return TWPT_BW;
    if (mode == "Gray" || mode == "Grey")
        return TWPT_GRAY;
    if (mode == "Color" || mode == "Colour")
        return TWPT_RGB;
    return 0xFFFF;
}

const SaneSession::Option* FindOption(const std::vector<SaneSession::Option>& options, const std::string& name)
{
    for (const auto& option : options)
        if (option.name == name)
            return &option;
    return nullptr;
}

TW_HANDLE MakeEnumeration(const std::vector<TW_UINT16>& items, TW_UINT32 current)
{
    TW_HANDLE handle = AllocHandle(sizeof(TW_ENUMERATION) + 2 * items.size());
    auto* e = static_cast<TW_ENUMERATION*>(handle);
    e->ItemType = TWTY_UINT16;
    e->NumItems = static_cast<TW_UINT32>(items.size());
    e->CurrentIndex = current < items.size() ? current : 0;
    e->DefaultIndex = 0;
    std::memcpy(static_cast<char*>(handle) + sizeof(TW_ENUMERATION), items.data(), 2 * items.size());
    return handle;
}

TW_HANDLE MakeOneValue(TW_UINT16 type, TW_UINT32 value)
{
    TW_HANDLE handle = AllocHandle(sizeof(TW_ONEVALUE));
    auto* one = static_cast<TW_ONEVALUE*>(handle);
    one->ItemType = type;
    one->Item = value;
    return handle;
}

// The value a MSG_SET container asks for; false when the container does not check out.
bool RequestedValue(const TW_CAPABILITY& cap, TW_UINT16* value)
{
    const std::size_t size = HandleSize(cap.hContainer);
    if (cap.ConType == TWON_ONEVALUE && size >= sizeof(TW_ONEVALUE)) {
        *value = static_cast<TW_UINT16>(static_cast<const TW_ONEVALUE*>(cap.hContainer)->Item);
        return true;
    }
    if (cap.ConType == TWON_ENUMERATION && size >= sizeof(TW_ENUMERATION)) {
        const auto* e = static_cast<const TW_ENUMERATION*>(cap.hContainer);
        const std::uint64_t items = (size - sizeof(TW_ENUMERATION)) / 2;
        if (e->CurrentIndex >= e->NumItems || e->CurrentIndex >= items)
            return false;
        std::memcpy(value, static_cast<const char*>(cap.hContainer) + sizeof(TW_ENUMERATION) + 2 * e->CurrentIndex, 2);
        return true;
    }
    return false;
}

TW_UINT16 GetCapability(OpenSource& source, TW_CAPABILITY* cap)
{
    const auto options = source.session->Options();
    const SaneSession::Option* mode = FindOption(options, "mode");
    const bool rgb = mode && PixelTypeOfMode(mode->value) == TWPT_RGB;
    std::vector<TW_UINT16> items;
    TW_UINT32 current = 0;
    switch (cap->Cap) {
    case CAP_XFERCOUNT:
        cap->ConType = TWON_ONEVALUE;
        cap->hContainer = MakeOneValue(TWTY_INT16, 0xFFFF);
        return TWRC_SUCCESS;
    case ICAP_XFERMECH:
        items = {TWSX_NATIVE, TWSX_MEMORY};
        current = source.mechanism == TWSX_MEMORY ? 1 : 0;
        break;
    case ICAP_UNITS:
        items = {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS};
        current = source.units == TWUN_PIXELS ? 2 : source.units == TWUN_CENTIMETERS ? 1 : 0;
        break;
    case ICAP_PLANARCHUNKY:
        cap->ConType = TWON_ONEVALUE;
        cap->hContainer = MakeOneValue(TWTY_UINT16, TWPC_CHUNKY);
        return TWRC_SUCCESS;
    case ICAP_PIXELTYPE:
        if (!mode)
            return TWRC_FAILURE;
        for (const std::string& choice : mode->choices) {
            const TW_UINT16 type = PixelTypeOfMode(choice);
            if (type == 0xFFFF || std::find(items.begin(), items.end(), type) != items.end())
                continue;
            if (choice == mode->value)
                current = static_cast<TW_UINT32>(items.size());
            items.push_back(type);
        }
        break;
    case ICAP_BITDEPTH: {
        const SaneSession::Option* depth = FindOption(options, "depth");
        if (!depth)
            return TWRC_FAILURE;
        for (const std::string& choice : depth->choices) {
            const int bits = std::atoi(choice.c_str());
            if ((bits != 1 && bits != 8 && bits != 16) || (rgb && bits == 1))
                continue;
            if (choice == depth->value)
                current = static_cast<TW_UINT32>(items.size());
            items.push_back(static_cast<TW_UINT16>(rgb ? 3 * bits : bits));
        }
        break;
    }
    default:
        return TWRC_FAILURE;
    }
    if (items.empty())
        return TWRC_FAILURE;
    cap->ConType = TWON_ENUMERATION;
    cap->hContainer = MakeEnumeration(items, current);
    return TWRC_SUCCESS;
}

TW_UINT16 SetCapability(OpenSource& source, const TW_CAPABILITY& cap)
{
    if (cap.Cap == CAP_XFERCOUNT)
        return TWRC_SUCCESS;
    TW_UINT16 value = 0;
    if (!RequestedValue(cap, &value))
        return TWRC_FAILURE;
    switch (cap.Cap) {
    case ICAP_XFERMECH:
        if (value != TWSX_NATIVE && value != TWSX_MEMORY)
            return TWRC_FAILURE;
        source.mechanism = value;
        return TWRC_SUCCESS;
    case ICAP_UNITS:
        source.units = value;
        return TWRC_SUCCESS;
    case ICAP_PLANARCHUNKY:
        return value == TWPC_CHUNKY ? TWRC_SUCCESS : TWRC_FAILURE;
    case ICAP_PIXELTYPE: {
        const auto options = source.session->Options();
        if (const SaneSession::Option* mode = FindOption(options, "mode"))
            for (const std::string& choice : mode->choices)
                if (PixelTypeOfMode(choice) == value)
                    return source.session->SetOption("mode", choice) ? TWRC_SUCCESS : TWRC_FAILURE;
        return TWRC_FAILURE;
    }
    case ICAP_BITDEPTH: {
        const std::string mode = source.session->GetOption("mode");
        const int bits = PixelTypeOfMode(mode) == TWPT_RGB ? value / 3 : value;
        return source.session->SetOption("depth", std::to_string(bits)) ? TWRC_SUCCESS : TWRC_FAILURE;
    }
    default:
        return TWRC_FAILURE;
    }
}

// ---- Images

int BitsPerPixel(const SaneFrame& frame)
{
    return frame.rgb ? 3 * frame.depth : frame.depth;
}

std::uint64_t PaddedRow(const SaneFrame& frame)
{
    return (static_cast<std::uint64_t>(BitsPerPixel(frame)) * frame.width + 31) / 32 * 4;
}

std::uint64_t PlainRow(const SaneFrame& frame)
{
    return (static_cast<std::uint64_t>(BitsPerPixel(frame)) * frame.width + 7) / 8;
}

void FillImageInfo(const SaneFrame& frame, TW_IMAGEINFO* info)
{
    std::memset(info, 0, sizeof *info);
    info->XResolution.Whole = static_cast<TW_INT16>(frame.resolution);
    info->YResolution.Whole = static_cast<TW_INT16>(frame.resolution);
    info->ImageWidth = frame.width;
    info->ImageLength = frame.lines;
    info->SamplesPerPixel = frame.rgb ? 3 : 1;
    for (int i = 0; i < info->SamplesPerPixel; ++i)
        info->BitsPerSample[i] = static_cast<TW_INT16>(frame.depth);
    info->BitsPerPixel = static_cast<TW_INT16>(BitsPerPixel(frame));
    info->PixelType = frame.rgb ? TWPT_RGB : frame.depth == 1 ? TWPT_BW : TWPT_GRAY;
}

// A packed DIB of the frame: header, colour table, rows bottom-up, blue-green-red. 1, 8 and
// 24 bits a pixel; null for deeper frames (those go by memory transfer).
TW_HANDLE PackedDib(const SaneFrame& frame)
{
    const int bits = BitsPerPixel(frame);
    if (bits != 1 && bits != 8 && bits != 24)
        return nullptr;
    const std::uint32_t colours = bits == 1 ? 2 : bits == 8 ? 256 : 0;
    const std::uint64_t padded = PaddedRow(frame), plain = PlainRow(frame);
    const std::uint64_t image = padded * static_cast<std::uint64_t>(frame.lines);
    TW_HANDLE handle = AllocHandle(40 + 4 * colours + image);
    if (!handle)
        return nullptr;
    auto* bytes = static_cast<std::uint8_t*>(handle);
    const std::int32_t header[] = {40, frame.width, frame.lines};
    std::memcpy(bytes, header, sizeof header);
    const std::uint16_t planes[] = {1, static_cast<std::uint16_t>(bits)};
    std::memcpy(bytes + 12, planes, sizeof planes);
    const std::uint32_t rest[] = {0, static_cast<std::uint32_t>(image), 0, 0, colours, 0};
    std::memcpy(bytes + 16, rest, sizeof rest);
    std::uint8_t* table = bytes + 40;
    for (std::uint32_t i = 0; i < colours; ++i) {
        // SANE's lineart 1 is black: entry 0 white, entry 1 black.
        const std::uint8_t v = bits == 1 ? (i ? 0 : 255) : static_cast<std::uint8_t>(i);
        table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = v;
    }
    std::uint8_t* pixels = table + 4 * colours;
    for (int y = 0; y < frame.lines; ++y) {
        const std::uint8_t* in = frame.data.data() + static_cast<std::uint64_t>(frame.bytesPerLine) * y;
        std::uint8_t* out = pixels + padded * static_cast<std::uint64_t>(frame.lines - 1 - y);
        std::memcpy(out, in, plain);
        if (bits == 24)
            for (int x = 0; x < frame.width; ++x)
                std::swap(out[3 * x], out[3 * x + 2]);
    }
    return handle;
}

TW_UINT16 MemoryBlock(OpenSource& source, TW_IMAGEMEMXFER* block)
{
    if (source.pending.empty() || !block->Memory.TheMem)
        return TWRC_FAILURE;
    const SaneFrame& frame = source.pending.front();
    const std::uint64_t padded = PaddedRow(frame), plain = PlainRow(frame);
    const std::uint64_t rows =
        std::min<std::uint64_t>(block->Memory.Length / padded, static_cast<std::uint64_t>(frame.lines - source.rowsSent));
    if (rows == 0)
        return TWRC_FAILURE;
    auto* out = static_cast<std::uint8_t*>(block->Memory.TheMem);
    for (std::uint64_t r = 0; r < rows; ++r)
        std::memcpy(out + r * padded,
                    frame.data.data() + static_cast<std::uint64_t>(frame.bytesPerLine) * (source.rowsSent + r), plain);
    block->Compression = 0;
    block->BytesPerRow = static_cast<TW_UINT32>(padded);
    block->Columns = static_cast<TW_UINT32>(frame.width);
    block->Rows = static_cast<TW_UINT32>(rows);
    block->XOffset = 0;
    block->YOffset = static_cast<TW_UINT32>(source.rowsSent);
    block->BytesWritten = static_cast<TW_UINT32>(rows * padded);
    source.rowsSent += static_cast<int>(rows);
    return source.rowsSent >= frame.lines ? TWRC_XFERDONE : TWRC_SUCCESS;
}

// ---- The dialog

void PostEvent(TW_UINT16 event, TW_UINT32 id)
{
    PostMessage(TheManager().parent, kSourceEventMessage, event, static_cast<LPARAM>(id));
}

TW_UINT16 Enable(OpenSource& source)
{
    if (source.dialog)
        return TWRC_SUCCESS;
    const TW_UINT32 id = source.id;
    // A window of its own: the application disables its window while the source is enabled,
    // and a child dialog would be disabled with it. It is modal for the program and kept above
    // the window that asked, so that the application's own modal window (the import wizard)
    // neither hides it nor takes its input.
    auto* dialog = new stillimage::ScanDialog(*source.session, nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (QWidget* owner = WidgetFromHandle(TheManager().parent)) {
        dialog->winId();
        if (QWindow* ownerWindow = owner->window()->windowHandle())
            dialog->windowHandle()->setTransientParent(ownerWindow);
    }
    source.dialog = dialog;
    OpenSource* raw = &source;
    dialog->SetFrameReceiver([raw, id](std::vector<SaneFrame>&& frames) {
        for (auto& frame : frames)
            raw->pending.push_back(std::move(frame));
        PostEvent(MSG_XFERREADY, id);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [id] { PostEvent(MSG_CLOSEDSREQ, id); });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    if (DialogHook())
        DialogHook()(*dialog);
    return TWRC_SUCCESS;
}

void Disable(OpenSource& source)
{
    if (source.dialog) {
        QObject::disconnect(source.dialog, &QDialog::finished, nullptr, nullptr);
        delete source.dialog.data();
    }
}

TW_UINT16 ToSource(OpenSource& source, TW_UINT32 group, TW_UINT16 argument, TW_UINT16 message, TW_MEMREF data)
{
    if (!data && message != MSG_DISABLEDS)
        return TWRC_FAILURE;
    if (group == DG_CONTROL) {
        switch (argument) {
        case DAT_CAPABILITY: {
            auto* cap = static_cast<TW_CAPABILITY*>(data);
            if (message == MSG_GET)
                return GetCapability(source, cap);
            return message == MSG_SET ? SetCapability(source, *cap) : TWRC_FAILURE;
        }
        case DAT_USERINTERFACE:
            if (message == MSG_ENABLEDS)
                return Enable(source);
            if (message == MSG_DISABLEDS) {
                Disable(source);
                return TWRC_SUCCESS;
            }
            return TWRC_FAILURE;
        case DAT_EVENT: {
            auto* event = static_cast<TW_EVENT*>(data);
            const auto* posted = static_cast<const Message*>(event->pEvent);
            event->TWMessage = MSG_NULL;
            if (!posted || posted->message != kSourceEventMessage || posted->lParam != static_cast<LPARAM>(source.id))
                return TWRC_NOTDSEVENT;
            event->TWMessage = static_cast<TW_UINT16>(posted->wParam);
            return TWRC_DSEVENT;
        }
        case DAT_PENDINGXFERS: {
            auto* pending = static_cast<TW_PENDINGXFERS*>(data);
            if (message == MSG_ENDXFER && !source.pending.empty()) {
                source.pending.pop_front();
                source.rowsSent = 0;
            } else if (message != MSG_GET && message != MSG_ENDXFER) {
                return TWRC_FAILURE;
            }
            pending->Count = static_cast<TW_UINT16>(std::min<std::size_t>(source.pending.size(), 0xFFFE));
            pending->EOJ = 0;
            return TWRC_SUCCESS;
        }
        case DAT_SETUPMEMXFER: {
            if (source.pending.empty())
                return TWRC_FAILURE;
            auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
            const std::uint64_t row = PaddedRow(source.pending.front());
            setup->MinBufSize = static_cast<TW_UINT32>(row);
            setup->MaxBufSize = static_cast<TW_UINT32>(std::max<std::uint64_t>(row, kPreferredBlock) * 4);
            setup->Preferred = static_cast<TW_UINT32>(std::max<std::uint64_t>(row, kPreferredBlock));
            return TWRC_SUCCESS;
        }
        default:
            return TWRC_FAILURE;
        }
    }
    if (group != DG_IMAGE || message != MSG_GET || source.pending.empty())
        return TWRC_FAILURE;
    switch (argument) {
    case DAT_IMAGEINFO:
        FillImageInfo(source.pending.front(), static_cast<TW_IMAGEINFO*>(data));
        return TWRC_SUCCESS;
    case DAT_IMAGENATIVEXFER: {
        TW_HANDLE dib = PackedDib(source.pending.front());
        *static_cast<TW_HANDLE*>(data) = dib;
        return dib ? TWRC_XFERDONE : TWRC_FAILURE;
    }
    case DAT_IMAGEMEMXFER:
        return MemoryBlock(source, static_cast<TW_IMAGEMEMXFER*>(data));
    default:
        return TWRC_FAILURE;
    }
}

void ListSources(Manager& manager)
{
    manager.sources.clear();
    manager.devices.clear();
    std::vector<stillimage::DeviceInfo> devices;
    stillimage::ListSaneScanners(&devices);
    for (const auto& device : devices) {
        TW_IDENTITY identity{};
        identity.Id = kFirstSourceId + static_cast<TW_UINT32>(manager.sources.size());
        identity.Version.MajorNum = 1;
        identity.ProtocolMajor = 1;
        identity.ProtocolMinor = 8;
        identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
        CopyIdentityText(identity.Manufacturer, "SANE");
        CopyIdentityText(identity.ProductFamily, "SANE");
        CopyIdentityText(identity.ProductName, device.name);
        manager.sources.push_back(identity);
        manager.devices.push_back(device.id.substr(device.id.find(':') + 1));
    }
}

TW_UINT16 ToManager(Manager& manager, TW_IDENTITY* origin, TW_UINT16 argument, TW_UINT16 message, TW_MEMREF data)
{
    if (argument == DAT_PARENT) {
        if (message == MSG_OPENDSM) {
            manager.parent = data ? *static_cast<HWND*>(data) : nullptr;
            manager.open = true;
            if (origin)
                origin->Id = 1;
            return TWRC_SUCCESS;
        }
        if (message == MSG_CLOSEDSM && manager.open && !manager.source) {
            manager.open = false;
            return TWRC_SUCCESS;
        }
        return TWRC_FAILURE;
    }
    if (argument != DAT_IDENTITY || !manager.open || !data)
        return TWRC_FAILURE;
    auto* identity = static_cast<TW_IDENTITY*>(data);
    switch (message) {
    case MSG_GETFIRST:
        ListSources(manager);
        manager.next = 0;
        [[fallthrough]];
    case MSG_GETNEXT:
        if (manager.next >= manager.sources.size())
            return TWRC_ENDOFLIST;
        *identity = manager.sources[manager.next++];
        return TWRC_SUCCESS;
    case MSG_OPENDS: {
        if (manager.source)
            return TWRC_FAILURE;
        for (std::size_t i = 0; i < manager.sources.size(); ++i) {
            if (manager.sources[i].Id != identity->Id)
                continue;
            auto source = std::make_unique<OpenSource>();
            source->id = identity->Id;
            source->session = std::make_unique<SaneSession>(manager.devices[i]);
            if (!source->session->IsOpen())
                return TWRC_FAILURE;
            manager.source = std::move(source);
            return TWRC_SUCCESS;
        }
        return TWRC_FAILURE;
    }
    case MSG_CLOSEDS:
        if (!manager.source || manager.source->id != identity->Id)
            return TWRC_FAILURE;
        Disable(*manager.source);
        manager.source.reset();
        return TWRC_SUCCESS;
    default:
        return TWRC_FAILURE;
    }
}

} // namespace

TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 argument,
                    TW_UINT16 message, TW_MEMREF data)
{
    Manager& manager = TheManager();
    if (!destination)
        return group == DG_CONTROL ? ToManager(manager, origin, argument, message, data) : TWRC_FAILURE;
    if (!manager.source || manager.source->id != destination->Id)
        return TWRC_FAILURE;
    return ToSource(*manager.source, group, argument, message, data);
}

void SetSourceDialogHook(std::function<void(stillimage::ScanDialog&)> hook)
{
    DialogHook() = std::move(hook);
}

} // namespace twain
