// The tests' filter module, in four forms chosen by TEST_FILTER_FORM:
//   1 Invert   - inverts the filter rectangle in one pass; checks on the way that the suites
//                answer a refused allocation with memFullErr or a null handle, and asks the
//                host whether to stop once (the tests run a second filter from there);
//   2 HalfRate - answers filterBadParameters to the parameters call, samples at half size,
//                checks that the input it is handed has half the picture's width, and writes
//                black, which must not reach the picture;
//   3 Fault    - faults in start;
//   4 Cancel   - its dialog is cancelled in the parameters call.
#include "plugins/interface/FilterModule.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kPiPLSize = 256;
using PiPLBytes = std::array<std::uint8_t, kPiPLSize>;

struct Writer {
    PiPLBytes bytes{};
    std::size_t at = 0;
    constexpr void Int(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at++] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    constexpr void Property(std::uint32_t key, const std::uint8_t* data, std::size_t length)
    {
        Int(PS_TYPE('8', 'B', 'I', 'M'));
        Int(key);
        Int(0);
        Int(static_cast<std::uint32_t>(length));
        for (std::size_t i = 0; i < length; ++i)
            bytes[at++] = data[i];
        at += (4 - length % 4) % 4; // the data is padded to a multiple of four bytes
    }
};

constexpr std::size_t Length(const char* text)
{
    std::size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

constexpr PiPLBytes MakePiPL(const char* name, const char* category, const char* entry)
{
    Writer w;
    w.at = 2;
    w.Int(0);
    w.Int(5);
    const std::uint8_t kind[4] = {'8', 'B', 'F', 'F'};
    w.Property(PS_TYPE('k', 'i', 'n', 'd'), kind, 4);
    std::uint8_t text[64] = {};
    text[0] = static_cast<std::uint8_t>(Length(name));
    for (std::size_t i = 0; i < Length(name); ++i)
        text[i + 1] = static_cast<std::uint8_t>(name[i]);
    w.Property(PS_TYPE('n', 'a', 'm', 'e'), text, Length(name) + 1);
    text[0] = static_cast<std::uint8_t>(Length(category));
    for (std::size_t i = 0; i < Length(category); ++i)
        text[i + 1] = static_cast<std::uint8_t>(category[i]);
    w.Property(PS_TYPE('c', 'a', 't', 'g'), text, Length(category) + 1);
    std::uint8_t entryText[64] = {};
    for (std::size_t i = 0; i < Length(entry); ++i)
        entryText[i] = static_cast<std::uint8_t>(entry[i]);
    w.Property(PS_TYPE('w', 'x', '8', '6'), entryText, Length(entry) + 1);
    std::uint8_t cases[28] = {};
    for (std::uint8_t& c : cases)
        c = 1;
    w.Property(PS_TYPE('f', 'i', 'c', 'i'), cases, sizeof cases);
    return w.bytes;
}

[[maybe_unused]] void EmptyRects(PsFilterRecord* r)
{
    r->inRect = PsRect{0, 0, 0, 0};
    r->outRect = PsRect{0, 0, 0, 0};
    r->maskRect = PsRect{0, 0, 0, 0};
}

[[maybe_unused]] void AskWhole(PsFilterRecord* r, const PsRect& rect)
{
    r->inRect = rect;
    r->outRect = rect;
    r->inLoPlane = r->outLoPlane = 0;
    r->inHiPlane = r->outHiPlane = 2;
}

} // namespace

#if TEST_FILTER_FORM == 1

PS_FILTER_EXPORT const PiPLBytes PiPL_1 = MakePiPL("Invert", "Test", "InvertEntry");

PS_FILTER_EXPORT void InvertEntry(int16_t selector, PsFilterRecord* r, intptr_t*, int16_t* result)
{
    *result = noErr;
    if (selector == filterSelectorParameters) {
        void* buffer = nullptr;
        if (r->bufferProcs->allocateProc(0x7FFFFFFF, &buffer) != memFullErr || buffer)
            *result = -1;
        if (r->handleProcs->newProc(0x7FFFFFFF) != nullptr)
            *result = -1;
        // Left for the host to free.
        if (r->bufferProcs->allocateProc(64, &buffer) != noErr || !r->handleProcs->newProc(32))
            *result = -1;
    } else if (selector == filterSelectorStart) {
        AskWhole(r, r->filterRect);
    } else if (selector == filterSelectorContinue) {
        if (r->abortProc()) {
            *result = userCanceledErr;
            return;
        }
        const int rows = r->outRect.bottom - r->outRect.top;
        const int bytes = 3 * (r->outRect.right - r->outRect.left);
        const auto* in = static_cast<const std::uint8_t*>(r->inData);
        auto* out = static_cast<std::uint8_t*>(r->outData);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < bytes; ++x)
                out[y * r->outRowBytes + x] = static_cast<std::uint8_t>(255 - in[y * r->inRowBytes + x]);
        EmptyRects(r);
    }
}

#elif TEST_FILTER_FORM == 2

PS_FILTER_EXPORT const PiPLBytes PiPL_1 = MakePiPL("Half rate", "Test", "HalfEntry");

PS_FILTER_EXPORT void HalfEntry(int16_t selector, PsFilterRecord* r, intptr_t*, int16_t* result)
{
    *result = noErr;
    if (selector == filterSelectorParameters) {
        *result = filterBadParameters;
    } else if (selector == filterSelectorPrepare) {
        r->inputRate = 2 << 16;
    } else if (selector == filterSelectorStart) {
        AskWhole(r, PsRect{0, 0, static_cast<int16_t>(r->imageSize.v / 2), static_cast<int16_t>(r->imageSize.h / 2)});
    } else if (selector == filterSelectorContinue) {
        const int half = r->imageSize.h / 2;
        if (!r->inData || r->inRowBytes != ((half * 3 + 3) & ~3)) {
            *result = -1;
            return;
        }
        const int rows = r->outRect.bottom - r->outRect.top;
        for (int y = 0; y < rows; ++y)
            std::memset(static_cast<std::uint8_t*>(r->outData) + y * r->outRowBytes, 0, 3 * half);
        EmptyRects(r);
    }
}

#elif TEST_FILTER_FORM == 3

PS_FILTER_EXPORT const PiPLBytes PiPL_1 = MakePiPL("Fault", "Test", "FaultEntry");

PS_FILTER_EXPORT void FaultEntry(int16_t selector, PsFilterRecord*, intptr_t*, int16_t* result)
{
    *result = noErr;
    if (selector == filterSelectorStart) {
        // An address that is never mapped.
        int* volatile target = reinterpret_cast<int*>(std::uintptr_t{16});
        *target = 1;
    }
}

#elif TEST_FILTER_FORM == 4

PS_FILTER_EXPORT const PiPLBytes PiPL_1 = MakePiPL("Cancel", "Another", "CancelEntry");

PS_FILTER_EXPORT void CancelEntry(int16_t selector, PsFilterRecord*, intptr_t*, int16_t* result)
{
    *result = selector == filterSelectorParameters ? userCanceledErr : noErr;
}

#endif
