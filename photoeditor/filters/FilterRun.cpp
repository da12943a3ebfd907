// Running one filter of a module: the filter record, the selector sequence and the rectangles
// moved between the picture copies and the filter's buffers.
#include "photoeditor/filters/AdobeFilterPlugin.h"
#include "photoeditor/filters/FilterSuites.h"

#include "imaging/Geometry.h"
#include "imaging/Scaler.h"
#include "platform/modules/CallJournal.h"
#include "platform/modules/FaultGuard.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>

namespace filters {

namespace {

class FilterRun;
thread_local FilterRun* t_running = nullptr;

struct DibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using DibPtr = std::unique_ptr<Dib, DibDeleter>;

bool HasArea(const PsRect& rect)
{
    return rect.right > rect.left && rect.bottom > rect.top;
}

bool IsEmptyRequest(const PsRect& rect)
{
    return rect.top == 0 && rect.left == 0 && rect.bottom == 0 && rect.right == 0;
}

// Whether the rectangle lies inside a picture of that size.
bool Within(const PsRect& rect, LONG width, LONG height)
{
    return rect.left >= 0 && rect.top >= 0 && rect.right <= width && rect.bottom <= height && rect.left <= rect.right &&
           rect.top <= rect.bottom;
}

void SwapRedBlue(Dib& dib)
{
    for (LONG y = 0; y < dib.GetHeight(); ++y) {
        BYTE* row = dib.Row(y);
        for (LONG x = 0; x < dib.GetWidth(); ++x)
            std::swap(row[3 * x], row[3 * x + 2]);
    }
}

// The picture flipped so that memory row 0 is its top row.
DibPtr TopRowFirst(const Dib* dib)
{
    return DibPtr(FlipDib(dib, false, true, nullptr, nullptr));
}

DibPtr CopyOf(const Dib* dib)
{
    DibPtr copy(new Dib);
    if (!copy->Assign(*dib))
        return nullptr;
    return copy;
}

int BytesPerPixel(const Dib& dib)
{
    return dib.header->biBitCount == 8 ? 1 : 3;
}

void EnableOwner(QWidget* owner)
{
    if (!owner)
        return;
    QPointer<QWidget> kept(owner);
    QMetaObject::invokeMethod(
        owner,
        [kept] {
            if (kept)
                kept->setEnabled(true);
        },
        Qt::AutoConnection);
}

class FilterRun {
public:
    FilterRun(AdobeFilterPlugin& plugin, const AdobeFilterPlugin::FilterInfo& filter, const FilterRunRequest& request)
        : plugin_(plugin), filter_(filter), request_(request)
    {
    }

    ~FilterRun()
    {
        SetThreadHeap(nullptr);
        t_running = nullptr;
    }

    bool Prepare();
    int Execute();
    PsErr Advance();

    static PsBoolean AbortProc() { return t_running && t_running->request_.aborted && t_running->request_.aborted(); }
    static void ProgressProc(int32_t done, int32_t total)
    {
        if (t_running && t_running->request_.progress)
            t_running->request_.progress(done, total);
    }
    static PsErr AdvanceProc() { return t_running ? t_running->Advance() : PsErr{noErr}; }

private:
    // Calls the filter: false when it faulted.
    bool Call(int16_t selector, int16_t* result);
    // 0 to carry on, else the run's code.
    int Check(int16_t result) const;
    void FillRecord();
    void RebuildInput(int rate);
    void OnePlaneInput();
    void Harvest();
    void Prefill();

    AdobeFilterPlugin& plugin_;
    const AdobeFilterPlugin::FilterInfo& filter_;
    const FilterRunRequest& request_;

    LONG width_ = 0, height_ = 0, scaledWidth_ = 0, scaledHeight_ = 0;
    DibPtr source_, maskCopy_, output_, currentInput_, currentMask_;
    std::vector<BYTE> inputBuffer_, maskBuffer_, outData_;
    std::unique_ptr<PsFilterRecord> record_;
    FilterSuites suites_;
    PrivateHeap heap_;
    intptr_t ownerWord_ = 0;
    intptr_t data_ = 0;
    int lastRate_ = 0;
    PsRect previousOut_{};
};

bool FilterRun::Prepare()
{
    width_ = request_.picture->GetWidth();
    height_ = request_.picture->GetHeight();
    source_ = TopRowFirst(request_.picture);
    if (!source_)
        return false;
    SwapRedBlue(*source_);
    if (request_.mask) {
        maskCopy_ = TopRowFirst(request_.mask);
        if (!maskCopy_)
            return false;
    }
    const std::size_t bufferSize =
        static_cast<std::size_t>(height_) * ((static_cast<std::size_t>(width_) * 3 + 3) & ~std::size_t{3});
    try {
        inputBuffer_.assign(bufferSize, 0);
        if (request_.mask)
            maskBuffer_.assign(bufferSize, 0);
        outData_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Pixels the filter never writes keep the picture's.
    output_ = CopyOf(source_.get());
    record_ = std::make_unique<PsFilterRecord>();
    if (!output_)
        return false;
    FillRecord();
    SetThreadHeap(&heap_);
    t_running = this;
    return true;
}

void FilterRun::FillRecord()
{
    PsFilterRecord& r = *record_;
    const FilterColours colours = request_.colours ? *request_.colours : FilterColours{};
    r.abortProc = AbortProc;
    r.progressProc = ProgressProc;
    r.imageSize = {static_cast<int16_t>(height_), static_cast<int16_t>(width_)};
    r.planes = 3;
    if (request_.mask) {
        const RECT& s = request_.selection;
        r.filterRect = {static_cast<int16_t>(std::clamp<LONG>(s.top, 0, height_)),
                        static_cast<int16_t>(std::clamp<LONG>(s.left, 0, width_)),
                        static_cast<int16_t>(std::clamp<LONG>(s.bottom, 0, height_)),
                        static_cast<int16_t>(std::clamp<LONG>(s.right, 0, width_))};
    } else {
        r.filterRect = {0, 0, static_cast<int16_t>(height_), static_cast<int16_t>(width_)};
    }
    auto rgb = [](COLORREF c) {
        return PsRGBColor{static_cast<uint16_t>(c & 0xFF), static_cast<uint16_t>((c >> 8) & 0xFF),
                          static_cast<uint16_t>((c >> 16) & 0xFF)};
    };
    r.background = rgb(colours.background);
    r.foreground = rgb(colours.foreground);
    r.maxSpace = 0xFFFFFF;
    r.outData = outData_.data();
    r.haveMask = request_.mask ? 1 : 0;
    r.autoMask = 1;
    for (int i = 0; i < 3; ++i) {
        r.backColor[i] = static_cast<uint8_t>(colours.background >> (8 * i));
        r.foreColor[i] = static_cast<uint8_t>(colours.foreground >> (8 * i));
    }
    r.hostSig = PS_TYPE('q', 'o', 'r', '3');
    r.imageMode = plugInModeRGBColor;
    ownerWord_ = reinterpret_cast<intptr_t>(request_.owner);
    r.platformData = &ownerWord_;
    r.bufferProcs = &suites_.buffer;
    r.handleProcs = &suites_.handle;
    r.resourceProcs = &suites_.resource;
    r.channelPortProcs = &suites_.channelPort;
    r.propertyProcs = &suites_.property;
    r.imageServicesProcs = &suites_.imageServices;
    r.displayPixels = DisplayPixels;
    r.advanceState = AdvanceProc;
    r.colorServices = ColourServices;
    r.inLayerPlanes = r.outLayerPlanes = 3;
    r.inColumnBytes = r.outColumnBytes = 3;
    r.inPlaneBytes = r.outPlaneBytes = 1;
    r.sSPBasic = &suites_.basic;
}

bool FilterRun::Call(int16_t selector, int16_t* result)
{
    struct Frame {
        PsFilterEntry entry;
        int16_t selector;
        PsFilterRecord* record;
        intptr_t* data;
        int16_t* result;
    } frame{filter_.entry, selector, record_.get(), &data_, result};
    auto thunk = [](void* context) {
        auto* f = static_cast<Frame*>(context);
        f->entry(f->selector, f->record, f->data, f->result);
    };
    auto guarded = [&] {
        const int slot = request_.journal ? request_.journal->Enter(plugin_.Path(), filter_.name) : -1;
        const bool returned = modules::RunGuarded(thunk, &frame);
        if (request_.journal)
            request_.journal->Leave(slot);
        return returned;
    };
    if (selector != filterSelectorParameters || !request_.onWindowThread)
        return guarded();
    // The filter's dialog belongs on the window thread; the callbacks find this run there too
    // while the call lasts.
    bool returned = true;
    const bool ran = request_.onWindowThread([&] {
        FilterRun* const running = t_running;
        PrivateHeap* const heap = ThreadHeap();
        t_running = this;
        SetThreadHeap(&heap_);
        returned = guarded();
        t_running = running;
        SetThreadHeap(heap);
    });
    if (!ran)
        *result = userCanceledErr;
    return returned;
}

int FilterRun::Check(int16_t result) const
{
    if (result == noErr)
        return 0;
    if (result == filterBadParameters && request_.colours && request_.colours->continueAfterBadParameters)
        return 0;
    return result == 1 || result == userCanceledErr ? kFilterCancelled : kFilterFailed;
}

int FilterRun::Execute()
{
    int16_t result = 0;
    const int16_t steps[] = {filterSelectorParameters, filterSelectorPrepare, filterSelectorStart};
    for (int16_t selector : steps) {
        result = 0;
        if (!Call(selector, &result))
            return kFilterFaulted;
        if (int code = Check(result)) {
            int16_t ignored = 0;
            return Call(filterSelectorFinish, &ignored) ? code : kFilterFaulted;
        }
    }
    Advance();
    // A filter that never clears its rectangles would run for ever; a bound of one call per
    // row of the picture and then some is more than any tiling needs.
    const long long limit = 16LL * (height_ + 1) * (width_ + 1);
    for (long long round = 0; round < limit; ++round) {
        result = 0;
        if (!Call(filterSelectorContinue, &result))
            return kFilterFaulted;
        if (int code = Check(result)) {
            int16_t ignored = 0;
            return Call(filterSelectorFinish, &ignored) ? code : kFilterFaulted;
        }
        Advance();
        if (IsEmptyRequest(record_->outRect) && IsEmptyRequest(record_->inRect))
            break;
    }
    int16_t ignored = 0;
    if (!Call(filterSelectorFinish, &ignored))
        return kFilterFaulted;
    Advance();
    if (request_.progress)
        request_.progress(1, 1);
    SwapRedBlue(*output_);
    *request_.result = FlipDib(output_.get(), false, true, nullptr, nullptr);
    return *request_.result ? kFilterDone : kFilterFailed;
}

void FilterRun::RebuildInput(int rate)
{
    currentInput_.reset();
    currentMask_.reset();
    if (rate == 1) {
        currentInput_ = CopyOf(source_.get());
        if (maskCopy_)
            currentMask_ = CopyOf(maskCopy_.get());
    } else {
        currentInput_.reset(ScaleDib(source_.get(), scaledWidth_, scaledHeight_, kScaleHighQuality, nullptr, nullptr));
        if (maskCopy_)
            currentMask_.reset(
                ScaleDib(maskCopy_.get(), scaledWidth_, scaledHeight_, kScaleAverageSharpened, nullptr, nullptr));
    }
    if (currentInput_) {
        std::memcpy(inputBuffer_.data(), currentInput_->bits,
                    std::min(inputBuffer_.size(), currentInput_->GetImageSize()));
        record_->inRowBytes = static_cast<int32_t>(currentInput_->GetStride());
    }
    if (currentMask_) {
        std::memcpy(maskBuffer_.data(), currentMask_->bits, std::min(maskBuffer_.size(), currentMask_->GetImageSize()));
        record_->maskRowBytes = static_cast<int32_t>(currentMask_->GetStride());
    }
    lastRate_ = rate;
}

void FilterRun::OnePlaneInput()
{
    const int plane = record_->inLoPlane;
    if (plane < 0 || plane > 2 || scaledWidth_ <= 0 || scaledHeight_ <= 0)
        return;
    DibPtr one(NewDib(scaledWidth_, scaledHeight_, 8));
    if (!one)
        return;
    // Memory row y of both is picture row y from the top.
    for (LONG y = 0; y < scaledHeight_; ++y) {
        const BYTE* from = source_->bits + static_cast<std::size_t>(source_->GetStride()) * y;
        BYTE* to = one->bits + static_cast<std::size_t>(one->GetStride()) * y;
        for (LONG x = 0; x < scaledWidth_; ++x)
            to[x] = from[3 * x + plane];
    }
    currentInput_ = std::move(one);
    std::memcpy(inputBuffer_.data(), currentInput_->bits, std::min(inputBuffer_.size(), currentInput_->GetImageSize()));
}

void FilterRun::Harvest()
{
    const PsRect& out = previousOut_;
    const LONG left = std::max<LONG>(out.left, 0), top = std::max<LONG>(out.top, 0);
    const LONG right = std::min<LONG>(out.right, width_), bottom = std::min<LONG>(out.bottom, height_);
    const long long rowBytes = record_->outRowBytes;
    if (right <= left || bottom <= top || rowBytes <= 0)
        return;
    const bool onePlane = record_->outLoPlane == record_->outHiPlane;
    const int plane = record_->outLoPlane;
    if (onePlane && (plane < 0 || plane > 2))
        return;
    const long long columns = right - left;
    const long long used = onePlane ? columns : 3 * columns;
    // The filter's rows start at the rectangle it asked for; rows cut off above the picture
    // are skipped in its buffer.
    const long long skipRows = top - out.top, skipColumns = (left - out.left) * (onePlane ? 1 : 3);
    for (LONG y = top; y < bottom; ++y) {
        const long long from = (skipRows + (y - top)) * rowBytes + skipColumns;
        if (from < 0 || from + used > static_cast<long long>(outData_.size()))
            break;
        BYTE* to = output_->bits + static_cast<std::size_t>(output_->GetStride()) * y + 3 * left;
        const BYTE* bytes = outData_.data() + from;
        if (onePlane) {
            for (long long x = 0; x < columns; ++x)
                to[3 * x + plane] = bytes[x];
        } else {
            std::memcpy(to, bytes, static_cast<std::size_t>(used));
        }
    }
}

void FilterRun::Prefill()
{
    const PsRect& out = record_->outRect;
    if (!currentInput_ || !HasArea(out) || !Within(out, currentInput_->GetWidth(), currentInput_->GetHeight()))
        return;
    const int bytes = BytesPerPixel(*currentInput_);
    const std::size_t length = static_cast<std::size_t>(out.right - out.left) * bytes;
    const std::size_t rowBytes = (length + 3) & ~std::size_t{3};
    if (rowBytes * static_cast<std::size_t>(out.bottom - out.top) > outData_.size())
        return;
    for (int y = out.top; y < out.bottom; ++y)
        std::memcpy(outData_.data() + rowBytes * (y - out.top),
                    currentInput_->bits + static_cast<std::size_t>(currentInput_->GetStride()) * y + out.left * bytes,
                    length);
    record_->outRowBytes = static_cast<int32_t>(rowBytes);
}

PsErr FilterRun::Advance()
{
    PsFilterRecord& r = *record_;
    const int rate = std::max(r.inputRate >> 16, 1);
    scaledWidth_ = std::max<LONG>(width_ / rate, 1);
    scaledHeight_ = std::max<LONG>(height_ / rate, 1);
    if (currentInput_ && currentInput_->header->biBitCount == 8 && r.inLoPlane != r.inHiPlane)
        lastRate_ = 65535;
    if (rate != lastRate_)
        RebuildInput(rate);
    if ((r.inLoPlane == r.inHiPlane && HasArea(r.inRect)) || (r.outLoPlane == r.outHiPlane && HasArea(previousOut_)))
        OnePlaneInput();
    if (!currentInput_)
        return memFullErr;

    // The filter is handed only addresses inside the buffers.
    const std::size_t stride = currentInput_->GetStride();
    r.inRowBytes = static_cast<int32_t>(stride);
    r.inData = Within(r.inRect, currentInput_->GetWidth(), currentInput_->GetHeight())
                   ? inputBuffer_.data() + r.inRect.top * stride + r.inRect.left * BytesPerPixel(*currentInput_)
                   : nullptr;
    if (currentMask_ && HasArea(r.maskRect)) {
        const std::size_t maskStride = currentMask_->GetStride();
        r.maskRowBytes = static_cast<int32_t>(maskStride);
        r.maskData = Within(r.maskRect, currentMask_->GetWidth(), currentMask_->GetHeight())
                         ? maskBuffer_.data() + r.maskRect.top * maskStride + r.maskRect.left
                         : nullptr;
    }
    if (rate == 1 && HasArea(previousOut_))
        Harvest();
    previousOut_ = r.outRect;
    Prefill();
    return noErr;
}

// Whether the filter's case information lets it work on this request.
bool Applicable(const AdobeFilterPlugin::FilterInfo& filter, bool withMask)
{
    if (!filter.hasCaseInfo)
        return true;
    auto input = [&filter](int which) { return filter.caseInfo[static_cast<std::size_t>(which) * 4]; };
    return withMask ? input(kCaseFlatSelection) != 0 && input(kCaseFloatingSelection) != 0 : input(kCaseFlatImage) != 0;
}

} // namespace

int AdobeFilterPlugin::Run(const FilterRunRequest& request)
{
    const FilterInfo* filter = GetFilter(request.filterIndex);
    if (!filter || !filter->entry || !request.picture || !request.result)
        return kFilterFailed;
    if (!Applicable(*filter, request.mask != nullptr) || request.picture->GetPixelFormat() != PF_RGB24)
        return kFilterNotApplicable;
    const LONG width = request.picture->GetWidth(), height = request.picture->GetHeight();
    // The record holds the picture's size in 16 bits; a mask must match the picture.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
        (request.mask && (request.mask->GetWidth() != width || request.mask->GetHeight() != height ||
                          request.mask->header->biBitCount != 8)))
        return kFilterNotApplicable;
    if (busy_.test_and_set())
        return kFilterBusy;
    *request.result = nullptr;
    int code = kFilterFailed;
    {
        FilterRun run(*this, *filter, request);
        if (run.Prepare())
            code = run.Execute();
    }
    if (code == kFilterFaulted) {
        // From a worker the owner is enabled on its own thread, through the hand-over the
        // request gives, while the worker waits.
        if (request.onWindowThread && request.owner)
            request.onWindowThread([owner = request.owner] { owner->setEnabled(true); });
        else
            EnableOwner(request.owner);
    }
    if (code != kFilterDone && *request.result) {
        DeleteDib(*request.result);
        *request.result = nullptr;
    }
    busy_.clear();
    return code;
}

int AdobeFilterPlugin::About(int index, QWidget* owner)
{
    const FilterInfo* filter = GetFilter(index);
    if (!filter || !filter->entry)
        return 0;
    intptr_t ownerWord = reinterpret_cast<intptr_t>(owner);
    PsAboutRecord about{};
    about.platformData = &ownerWord;
    struct Frame {
        PsFilterEntry entry;
        PsAboutRecord* about;
    } frame{filter->entry, &about};
    auto thunk = [](void* context) {
        auto* f = static_cast<Frame*>(context);
        intptr_t data = 0;
        int16_t result = 0;
        f->entry(filterSelectorAbout, reinterpret_cast<PsFilterRecord*>(f->about), &data, &result);
    };
    if (!modules::RunGuarded(thunk, &frame))
        EnableOwner(owner);
    return 0;
}

} // namespace filters
