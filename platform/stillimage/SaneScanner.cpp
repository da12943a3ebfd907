#include "platform/stillimage/SaneScanner.h"

#include "platform/stillimage/ScanDialog.h"
#include "platform/stillimage/StillImageBackends.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <fcntl.h>
#include <unistd.h>

namespace stillimage {

namespace {

// A page larger than this is refused rather than held in memory.
constexpr std::uint64_t kMaxPageBytes = 1ull << 30;
constexpr int kMaxPageSide = 65535;
// A feeder is emptied up to this many pages per Scan.
constexpr int kMaxFeederPages = 500;
// A page's thumbnail fits a square of this side.
constexpr int kThumbnailSide = 160;

// 1 once SANE is started.
int g_saneUsers = 0;

std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

// The rows of a page as a picture: grey or RGB, 1, 8 or 16 bits a sample; 16-bit samples stay
// 16-bit. Null for any other layout.
QImage PageImage(const SaneFrame& p)
{
    const int width = p.width;
    const int channels = p.rgb ? 3 : 1;
    const QImage::Format format = p.depth == 16 ? (p.rgb ? QImage::Format_RGBX64 : QImage::Format_Grayscale16)
                                                : (p.rgb ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    QImage image(width, p.lines, format);
    for (int y = 0; y < p.lines; ++y) {
        const std::uint8_t* in = p.data.data() + static_cast<std::size_t>(p.bytesPerLine) * y;
        uchar* out = image.scanLine(y);
        if (p.depth == 16) {
            // SANE's 16-bit samples are in the machine's order, as QImage keeps them.
            auto* samples = reinterpret_cast<std::uint16_t*>(out);
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < channels; ++c)
                    std::memcpy(&samples[x * (p.rgb ? 4 : 1) + c], in + 2 * (x * channels + c), 2);
                if (p.rgb)
                    samples[x * 4 + 3] = 0xFFFF;
            }
            continue;
        }
        for (int x = 0; x < width * channels; ++x)
            out[x] = p.depth == 1 ? ((in[x / 8] & (0x80 >> (x % 8))) ? 0 : 255) // SANE's 1 is black
                                  : in[x];
    }
    return image;
}

// The frame's layout from the scanner's parameters and the bytes read, checked against each
// other; false for a layout the layer does not take.
bool FrameFrom(const SANE_Parameters& p, std::vector<std::uint8_t> data, SaneFrame* frame)
{
    const bool rgb = p.format == SANE_FRAME_RGB;
    if ((!rgb && p.format != SANE_FRAME_GRAY) || (p.depth != 1 && p.depth != 8 && p.depth != 16))
        return false;
    if (rgb && p.depth == 1)
        return false;
    const std::uint64_t stride = static_cast<std::uint64_t>(p.bytes_per_line > 0 ? p.bytes_per_line : 0);
    const int width = p.pixels_per_line;
    const std::uint64_t lines = p.lines > 0 ? static_cast<std::uint64_t>(p.lines) : (stride ? data.size() / stride : 0);
    const int channels = rgb ? 3 : 1;
    const std::uint64_t needed = (static_cast<std::uint64_t>(width > 0 ? width : 0) * channels * p.depth + 7) / 8;
    if (width <= 0 || width > kMaxPageSide || lines == 0 || lines > kMaxPageSide || stride < needed ||
        stride * lines > data.size())
        return false;
    frame->rgb = rgb;
    frame->depth = p.depth;
    frame->width = width;
    frame->lines = static_cast<int>(lines);
    frame->bytesPerLine = static_cast<int>(stride);
    data.resize(stride * lines);
    frame->data = std::move(data);
    return true;
}

// The red, green and blue frames of a three-pass scanner as one RGB frame; false unless all three
// came, each 8 or 16 bits a sample, with the same width, lines and row length.
bool JoinPasses(const SANE_Parameters (&p)[3], std::vector<std::uint8_t> (&planes)[3], SANE_Parameters* joined,
                std::vector<std::uint8_t>* data)
{
    for (int c = 0; c < 3; ++c)
        if (planes[c].empty() || (p[c].depth != 8 && p[c].depth != 16) || p[c].depth != p[0].depth ||
            p[c].pixels_per_line != p[0].pixels_per_line || p[c].bytes_per_line != p[0].bytes_per_line ||
            p[c].pixels_per_line <= 0 || p[c].pixels_per_line > kMaxPageSide || planes[c].size() != planes[0].size())
            return false;
    const std::uint64_t sample = std::uint64_t(p[0].depth / 8);
    const std::uint64_t width = std::uint64_t(p[0].pixels_per_line);
    const std::uint64_t inStride = std::uint64_t(p[0].bytes_per_line > 0 ? p[0].bytes_per_line : 0);
    if (inStride < width * sample)
        return false;
    const std::uint64_t lines = planes[0].size() / inStride;
    if (lines == 0 || lines > kMaxPageSide)
        return false;
    const std::uint64_t outStride = width * sample * 3;
    data->assign(outStride * lines, 0);
    for (std::uint64_t y = 0; y < lines; ++y)
        for (std::uint64_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                std::memcpy(data->data() + y * outStride + (x * 3 + c) * sample,
                            planes[c].data() + y * inStride + x * sample, sample);
    *joined = p[0];
    joined->format = SANE_FRAME_RGB;
    joined->bytes_per_line = static_cast<SANE_Int>(outStride);
    joined->lines = static_cast<SANE_Int>(lines);
    return true;
}

class SaneScanner : public Device {
public:
    SaneScanner(const std::string& id, std::unique_ptr<SaneSession> session)
        : Device(id), session_(std::move(session))
    {
    }

    std::uint32_t GetDeviceType() override { return kScannerDevice; }
    // A scanner lists nothing of its own: its items are the pages its dialog returns.
    bool EnumerateChildren(const ItemPtr&, std::vector<ItemPtr>* children) override
    {
        children->clear();
        return true;
    }

    bool ReadProperties(const ItemPtr& item, const std::vector<int>& ids, std::vector<PropertyValue>* values) override
    {
        values->assign(ids.size(), PropertyValue{});
        if (!item || item->data.empty())
            return false;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            switch (ids[i]) {
            case kItemName:
                (*values)[i] = item->name;
                break;
            case kItemSize:
                (*values)[i] = std::int32_t(item->data.size() > 0x7FFFFFFF ? 0x7FFFFFFF : item->data.size());
                break;
            case kPreferredFormat:
                (*values)[i] = std::string("image/png");
                break;
            case kExtension:
                (*values)[i] = std::string("png");
                break;
            case kAccessRights:
                (*values)[i] = std::uint32_t(kAccessRead);
                break;
            default:
                break;
            }
        }
        if (AsksThumbnail(ids)) {
            QImage page;
            if (page.loadFromData(item->data.data(), static_cast<int>(item->data.size()), "PNG"))
                FillThumbnail(page.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio), ids, *values);
        }
        return true;
    }

    int Transfer(const ItemPtr& item, const std::string& path, const TransferProgress& progress) override
    {
        if (!item || item->data.empty())
            return -1;
        if (progress && !progress(item->data.size(), item->data.size()))
            return kCancelled;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        bool ok = true;
        for (std::size_t done = 0; ok && done < item->data.size();) {
            const ssize_t n = write(fd, item->data.data() + done, item->data.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += static_cast<std::size_t>(n);
        }
        ok = close(fd) == 0 && ok;
        if (!ok)
            unlink(path.c_str());
        return ok ? 0 : -1;
    }

    bool DeleteItem(const ItemPtr&) override { return false; }

    bool ShowDeviceDialog(QWidget* owner, std::vector<ItemPtr>* items) override;

private:
    std::unique_ptr<SaneSession> session_;
};

std::function<void(ScanDialog&)>& DialogHook()
{
    static std::function<void(ScanDialog&)> hook;
    return hook;
}

bool SaneScanner::ShowDeviceDialog(QWidget* owner, std::vector<ItemPtr>* items)
{
    items->clear();
    ScanDialog dialog(*session_, owner);
    if (DialogHook())
        DialogHook()(dialog);
    else
        dialog.exec();
    if (dialog.result() != QDialog::Accepted || dialog.Pages().empty())
        return false;
    *items = dialog.Pages();
    return true;
}

} // namespace

void SetScanDialogHook(std::function<void(ScanDialog&)> hook)
{
    DialogHook() = std::move(hook);
}

std::recursive_mutex& SaneUse::Lock()
{
    static std::recursive_mutex lock;
    return lock;
}

// SANE is started once and stays for the process: its backends keep state for as long as
// they are loaded, and starting it again would reload them all.
SaneUse::SaneUse()
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (g_saneUsers == 0) {
        SANE_Int version = 0;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
            return;
        g_saneUsers = 1;
    }
    started_ = true;
}

SaneUse::~SaneUse() = default;

SaneSession::SaneSession(const std::string& name)
{
    SaneUse use;
    std::lock_guard<std::recursive_mutex> guard(SaneUse::Lock());
    if (!use.Started() || sane_open(name.c_str(), &handle_) != SANE_STATUS_GOOD)
        handle_ = nullptr;
}

SaneSession::~SaneSession()
{
    std::lock_guard<std::recursive_mutex> guard(SaneUse::Lock());
    if (handle_)
        sane_close(handle_);
}

int SaneSession::FindOption(const std::string& name)
{
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle_, i);
        if (!option)
            return -1;
        if (option->name && name == option->name)
            return i;
    }
}

std::string SaneSession::ValueText(int index, const SANE_Option_Descriptor& option)
{
    if (option.size <= 0 || option.size > 4096)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(option.size) + 1, 0);
    if (sane_control_option(handle_, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    SANE_Word word = 0;
    std::memcpy(&word, buffer.data(), sizeof word < buffer.size() ? sizeof word : buffer.size());
    switch (option.type) {
    case SANE_TYPE_STRING:
        return std::string(buffer.data(), strnlen(buffer.data(), static_cast<std::size_t>(option.size)));
    case SANE_TYPE_FIXED:
        return std::to_string(SANE_UNFIX(word));
    case SANE_TYPE_INT:
    case SANE_TYPE_BOOL:
        return std::to_string(word);
    default:
        return {};
    }
}

std::vector<SaneSession::Option> SaneSession::Options()
{
    std::lock_guard<std::recursive_mutex> guard(SaneUse::Lock());
    std::vector<Option> options;
    for (SANE_Int i = 1; handle_; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
        if (!d)
            break;
        const bool kind = d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED || d->type == SANE_TYPE_STRING ||
                          d->type == SANE_TYPE_BOOL;
        // Only single values: arrays of numbers (gamma tables) are left at the scanner's own.
        if (!kind || !d->name || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap) ||
            (d->type != SANE_TYPE_STRING && d->size != static_cast<SANE_Int>(sizeof(SANE_Word))))
            continue;
        Option option{i, d->name, Text(d->title), d->type, d->size, {}, 0, 0, false, ValueText(i, *d)};
        if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
            for (int k = 0; d->constraint.string_list[k] && k < 256; ++k)
                option.choices.push_back(d->constraint.string_list[k]);
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
            const SANE_Int count = d->constraint.word_list[0];
            for (SANE_Int k = 1; k <= count && k <= 256; ++k) {
                const SANE_Word w = d->constraint.word_list[k];
                option.choices.push_back(d->type == SANE_TYPE_FIXED ? std::to_string(SANE_UNFIX(w)) : std::to_string(w));
            }
        } else if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
            const bool fixed = d->type == SANE_TYPE_FIXED;
            option.range = true;
            option.minimum = fixed ? SANE_UNFIX(d->constraint.range->min) : d->constraint.range->min;
            option.maximum = fixed ? SANE_UNFIX(d->constraint.range->max) : d->constraint.range->max;
        }
        options.push_back(std::move(option));
    }
    return options;
}

std::string SaneSession::GetOption(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> guard(SaneUse::Lock());
    const int index = handle_ ? FindOption(name) : -1;
    const SANE_Option_Descriptor* d = index > 0 ? sane_get_option_descriptor(handle_, index) : nullptr;
    return d ? ValueText(index, *d) : std::string();
}

bool SaneSession::SetOption(const std::string& name, const std::string& value)
{
    std::lock_guard<std::recursive_mutex> guard(SaneUse::Lock());
    const int index = handle_ ? FindOption(name) : -1;
    const SANE_Option_Descriptor* d = index > 0 ? sane_get_option_descriptor(handle_, index) : nullptr;
    if (!d || !SANE_OPTION_IS_SETTABLE(d->cap) || d->size <= 0 || d->size > 4096)
        return false;
    std::vector<char> buffer(static_cast<std::size_t>(d->size) + 1, 0);
    char* end = nullptr;
    if (d->type == SANE_TYPE_STRING) {
        if (value.size() >= static_cast<std::size_t>(d->size))
            return false;
        std::memcpy(buffer.data(), value.data(), value.size());
    } else {
        const double number = std::strtod(value.c_str(), &end);
        if (end == value.c_str())
            return false;
        const SANE_Word word = d->type == SANE_TYPE_FIXED ? SANE_FIX(number) : static_cast<SANE_Word>(number);
        std::memcpy(buffer.data(), &word, sizeof word);
    }
    SANE_Int info = 0;
    return sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, buffer.data(), &info) == SANE_STATUS_GOOD;
}

SANE_Status SaneSession::ReadFrame(SANE_Parameters* parameters, std::vector<std::uint8_t>* data)
{
    SANE_Status status = cancelled_ ? SANE_STATUS_CANCELLED : sane_start(handle_);
    if (status != SANE_STATUS_GOOD)
        return status;
    if ((status = sane_get_parameters(handle_, parameters)) != SANE_STATUS_GOOD)
        return status;
    const std::uint64_t expected = parameters->lines > 0 && parameters->bytes_per_line > 0
                                       ? std::uint64_t(parameters->lines) * std::uint64_t(parameters->bytes_per_line)
                                       : 0;
    progress_ = 0;
    std::vector<SANE_Byte> buffer(64 * 1024);
    SANE_Int length = 0;
    while ((status = sane_read(handle_, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length)) ==
           SANE_STATUS_GOOD) {
        if (length < 0 || static_cast<std::size_t>(length) > buffer.size() ||
            data->size() + static_cast<std::size_t>(length) > kMaxPageBytes)
            return SANE_STATUS_NO_MEM;
        data->insert(data->end(), buffer.begin(), buffer.begin() + length);
        if (expected)
            progress_ = static_cast<int>(std::min<std::uint64_t>(100, data->size() * 100 / expected));
    }
    return status == SANE_STATUS_EOF ? SANE_STATUS_GOOD : status;
}

// A page: one frame, or a three-pass scanner's red, green and blue frames, joined.
SANE_Status SaneSession::ScanFrame(SaneFrame* frame)
{
    SANE_Parameters parameters{};
    std::vector<std::uint8_t> data;
    SANE_Status status = ReadFrame(&parameters, &data);
    if (status != SANE_STATUS_GOOD)
        return status;
    if (parameters.format == SANE_FRAME_RED || parameters.format == SANE_FRAME_GREEN ||
        parameters.format == SANE_FRAME_BLUE) {
        SANE_Parameters passes[3]{};
        std::vector<std::uint8_t> planes[3];
        for (int pass = 0;; ++pass) {
            const int colour = parameters.format - SANE_FRAME_RED;
            if (colour < 0 || colour > 2 || !planes[colour].empty())
                return SANE_STATUS_INVAL;
            passes[colour] = parameters;
            planes[colour] = std::move(data);
            if (parameters.last_frame || pass == 2)
                break;
            data.clear();
            if ((status = ReadFrame(&parameters, &data)) != SANE_STATUS_GOOD)
                return status;
        }
        if (!JoinPasses(passes, planes, &parameters, &data))
            return SANE_STATUS_INVAL;
    }
    if (!FrameFrom(parameters, std::move(data), frame))
        return SANE_STATUS_INVAL;
    frame->resolution = std::atoi(GetOption("resolution").c_str());
    return SANE_STATUS_GOOD;
}

SANE_Status SaneSession::ScanPage(std::vector<std::uint8_t>* png)
{
    SaneFrame frame;
    const SANE_Status status = ScanFrame(&frame);
    if (status != SANE_STATUS_GOOD)
        return status;
    const QImage image = PageImage(frame);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        return SANE_STATUS_IO_ERROR;
    png->assign(bytes.begin(), bytes.end());
    return SANE_STATUS_GOOD;
}

bool SaneSession::ScanEach(int maxPages, const std::function<SANE_Status()>& take)
{
    std::lock_guard<std::recursive_mutex> guard(SaneUse::Lock());
    progress_ = 0;
    if (!handle_) {
        lastStatus_ = SANE_STATUS_INVAL;
        return false;
    }
    const std::string source = GetOption("source");
    const bool feeder = source.find("Feeder") != std::string::npos || source.find("ADF") != std::string::npos;
    const int limit = feeder ? std::min(maxPages, kMaxFeederPages) : 1;
    int taken = 0;
    SANE_Status status = SANE_STATUS_GOOD;
    for (; taken < limit; ++taken)
        if ((status = take()) != SANE_STATUS_GOOD)
            break;
    // A feeder that runs out after its pages has done its work.
    if (feeder && taken > 0 && status == SANE_STATUS_NO_DOCS)
        status = SANE_STATUS_GOOD;
    // A cancel that came before the worker got here counts too; it is spent with this scan.
    if (cancelled_.exchange(false))
        status = SANE_STATUS_CANCELLED;
    lastStatus_ = status;
    sane_cancel(handle_);
    return taken > 0;
}

void SaneSession::Cancel()
{
    cancelled_ = true;
    if (handle_)
        sane_cancel(handle_);
}

std::string SaneSession::StatusText(SANE_Status status)
{
    // SANE's own texts are English: the answers a user meets are said in the user's words.
    static const std::map<SANE_Status, const char*> kSaneStatusTexts = {
        {SANE_STATUS_UNSUPPORTED, "掃描器不支援此作業"},
        {SANE_STATUS_CANCELLED, "作業已取消"},
        {SANE_STATUS_DEVICE_BUSY, "掃描器忙碌中"},
        {SANE_STATUS_INVAL, "參數無效"},
        {SANE_STATUS_EOF, "沒有更多資料"},
        {SANE_STATUS_JAMMED, "送紙器卡紙"},
        {SANE_STATUS_NO_DOCS, "送紙器中沒有文件"},
        {SANE_STATUS_COVER_OPEN, "掃描器的蓋子是開著的"},
        {SANE_STATUS_IO_ERROR, "與掃描器通訊時發生錯誤"},
        {SANE_STATUS_NO_MEM, "記憶體不足"},
        {SANE_STATUS_ACCESS_DENIED, "存取被拒絕"},
    };
    const auto found = kSaneStatusTexts.find(status);
    return found != kSaneStatusTexts.end() ? found->second : Text(sane_strstatus(status));
}

bool SaneSession::ScanPages(int maxPages, std::vector<std::vector<std::uint8_t>>* pages)
{
    return ScanEach(maxPages, [&] {
        std::vector<std::uint8_t> png;
        const SANE_Status status = ScanPage(&png);
        if (status == SANE_STATUS_GOOD)
            pages->push_back(std::move(png));
        return status;
    });
}

bool SaneSession::ScanFrames(int maxPages, std::vector<SaneFrame>* frames)
{
    return ScanEach(maxPages, [&] {
        SaneFrame frame;
        const SANE_Status status = ScanFrame(&frame);
        if (status == SANE_STATUS_GOOD)
            frames->push_back(std::move(frame));
        return status;
    });
}

void ListSaneScanners(std::vector<DeviceInfo>* devices)
{
    SaneUse use;
    std::lock_guard<std::recursive_mutex> guard(SaneUse::Lock());
    const SANE_Device** list = nullptr;
    // Scanners on the network (saned through the net backend, eSCL and the like) are listed too.
    if (!use.Started() || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return;
    const std::size_t first = devices->size();
    std::map<std::string, int> models;
    for (int i = 0; list[i]; ++i) {
        const SANE_Device* device = list[i];
        if (!device->name)
            continue;
        std::string shown = Text(device->vendor) + " " + Text(device->model);
        ++models[shown];
        devices->push_back(DeviceInfo{std::string("sane:") + device->name, shown, kScannerDevice});
    }
    // Scanners of one make and model are told apart by their device, which names the host of a
    // network scanner.
    for (std::size_t i = first; i < devices->size(); ++i) {
        DeviceInfo& info = (*devices)[i];
        if (models[info.name] > 1)
            info.name += " (" + info.id.substr(std::strlen("sane:")) + ")";
    }
}

std::unique_ptr<Device> OpenSaneScanner(const std::string& id, const std::string& name)
{
    auto session = std::make_unique<SaneSession>(name);
    if (!session->IsOpen())
        return nullptr;
    return std::make_unique<SaneScanner>(id, std::move(session));
}

} // namespace stillimage
