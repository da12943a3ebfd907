#include "photoeditor/filters/FilterSuites.h"

#include "imaging/Color.h"
#include "imaging/Convert.h"
#include "imaging/Dib.h"
#include "platform/ui/DeviceContext.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

namespace filters {

namespace {

thread_local PrivateHeap* t_heap = nullptr;

// Buffers: the block's address is its id.

PsErr AllocateBuffer(int32_t size, void** bufferId)
{
    if (!bufferId)
        return memFullErr;
    *bufferId = t_heap && size >= 0 ? t_heap->Allocate(static_cast<std::size_t>(size)) : nullptr;
    return *bufferId ? noErr : memFullErr;
}

void* LockBuffer(void* bufferId, PsBoolean)
{
    return bufferId;
}

void UnlockBuffer(void*) {}

void FreeBuffer(void* bufferId)
{
    if (t_heap)
        t_heap->Free(bufferId);
}

int32_t BufferSpace()
{
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<int32_t>(std::min<long long>(static_cast<long long>(pages) * pageSize, 0x7FFFFFFF));
}

// Handles: a master block holding the address of the data block.

PsHandle NewHandle(int32_t size)
{
    if (!t_heap || size < 0)
        return nullptr;
    auto** master = static_cast<void**>(t_heap->Allocate(sizeof(void*)));
    if (!master)
        return nullptr;
    *master = t_heap->Allocate(static_cast<std::size_t>(size));
    if (!*master) {
        t_heap->Free(master);
        return nullptr;
    }
    return master;
}

bool IsHandle(PsHandle handle)
{
    return handle && t_heap && t_heap->Owns(handle) && t_heap->Owns(*handle);
}

void DisposeHandle(PsHandle handle)
{
    if (!IsHandle(handle))
        return;
    t_heap->Free(*handle);
    t_heap->Free(handle);
}

int32_t GetHandleSize(PsHandle handle)
{
    return IsHandle(handle) ? static_cast<int32_t>(t_heap->SizeOf(*handle)) : 0;
}

PsErr SetHandleSize(PsHandle handle, int32_t size)
{
    if (!IsHandle(handle))
        return nilHandleErr;
    if (size < 0)
        return memFullErr;
    void* grown = t_heap->Reallocate(*handle, static_cast<std::size_t>(size));
    if (!grown)
        return memFullErr;
    *handle = grown;
    return noErr;
}

void* LockHandle(PsHandle handle, PsBoolean)
{
    return IsHandle(handle) ? *handle : nullptr;
}

void UnlockHandle(PsHandle) {}
void RecoverSpace(int32_t) {}

// Resources and channel ports: nothing kept, nothing offered.

int16_t CountResources(PsType)
{
    return 0;
}
PsHandle GetResource(PsType, int16_t)
{
    return nullptr;
}
void DeleteResource(PsType, int16_t) {}
PsErr AddResource(PsType, PsHandle)
{
    return noErr;
}
PsErr ReadPixels(void*, void*, void*, void*, void*)
{
    return noErr;
}
PsErr WriteBasePixels(void*, void*, void*)
{
    return noErr;
}
PsErr ReadPortForWritePort(void**, void*)
{
    return noErr;
}

// Properties.

PsHandle TextHandle(const char* text)
{
    PsHandle handle = NewHandle(10);
    if (handle)
        std::memcpy(*handle, text, std::strlen(text) + 1);
    return handle;
}

PsErr GetProperty(PsType, PsType key, int32_t, intptr_t* simple, PsHandle* complex)
{
    auto answer = [simple](intptr_t value) {
        if (simple)
            *simple = value;
    };
    switch (key) {
    case PS_TYPE('b', 'n', 'd', 'H'):
    case PS_TYPE('b', 'n', 'd', 'V'):
        answer(10);
        break;
    case PS_TYPE('c', 'l', 'p', 'a'):
    case PS_TYPE('t', 'g', 'p', 'a'):
    case PS_TYPE('w', 'k', 'p', 'a'):
        answer(-1);
        break;
    case PS_TYPE('c', 'p', 'y', 'r'):
    case PS_TYPE('r', 'o', 'r', 'H'):
    case PS_TYPE('r', 'o', 'r', 'V'):
    case PS_TYPE('r', 'u', 'l', 'r'):
    case PS_TYPE('w', 't', 'c', 'h'):
        answer(0);
        break;
    case PS_TYPE('g', 'r', 'm', 'j'):
    case PS_TYPE('g', 'r', 'm', 'n'):
    case PS_TYPE('i', 'n', 't', 'p'):
    case PS_TYPE('n', 'u', 'c', 'h'):
    case PS_TYPE('n', 'u', 'p', 'a'):
        answer(1);
        break;
    case PS_TYPE('m', 'o', 'd', 'e'):
        answer(3);
        break;
    case PS_TYPE(' ', 'U', 'R', 'L'):
    case PS_TYPE('s', 's', 't', 'r'):
    case PS_TYPE('t', 'i', 't', 'l'):
    case PS_TYPE('n', 'm', 'c', 'h'):
    case PS_TYPE('n', 'm', 'p', 'a'):
        if (complex) {
            *complex = TextHandle("NoName");
            if (!*complex)
                return memFullErr;
        }
        break;
    default:
        break;
    }
    return noErr;
}

PsErr SetProperty(PsType, PsType, int32_t, intptr_t, PsHandle)
{
    return noErr;
}

int32_t AcquireSuite(const char*, int32_t, const void**)
{
    return static_cast<int32_t>(kSPUnimplementedError);
}

// Colour services.

BYTE Component(int16_t value)
{
    return static_cast<BYTE>(std::clamp<int>(value, 0, 255));
}

// Red, green and blue of the source space; false for spaces that have none defined here.
bool SourceRgb(const PsColorServicesInfo& info, BYTE rgb[3])
{
    const int16_t* c = info.colorComponents;
    switch (info.sourceSpace) {
    case plugIncolorServicesRGBSpace:
        for (int i = 0; i < 3; ++i)
            rgb[i] = Component(c[i]);
        return true;
    case plugIncolorServicesHSBSpace:
    case plugIncolorServicesHSLSpace:
        HslToRgb8(static_cast<float>(c[0]) / 359.0f, static_cast<float>(c[1]) / 255.0f,
                  static_cast<float>(c[2]) / 255.0f, &rgb[0], &rgb[1], &rgb[2]);
        return true;
    case plugIncolorServicesCMYKSpace: {
        static const CmykConverter converter;
        const BYTE cmyk[4] = {Component(c[0]), Component(c[1]), Component(c[2]), Component(c[3])};
        BYTE bgr[3] = {};
        converter.ConvertRow(cmyk, bgr, 1, false, false);
        rgb[0] = bgr[2];
        rgb[1] = bgr[1];
        rgb[2] = bgr[0];
        return true;
    }
    default:
        return false;
    }
}

void StoreResult(PsColorServicesInfo* info, const BYTE rgb[3])
{
    int16_t* c = info->colorComponents;
    switch (info->resultSpace) {
    case plugIncolorServicesRGBSpace:
        for (int i = 0; i < 3; ++i)
            c[i] = rgb[i];
        break;
    case plugIncolorServicesHSBSpace:
    case plugIncolorServicesHSLSpace: {
        float hue = 0, saturation = 0, lightness = 0;
        RgbToHsl8(rgb[0], rgb[1], rgb[2], &hue, &saturation, &lightness);
        c[0] = static_cast<int16_t>(hue * 359.0f);
        c[1] = static_cast<int16_t>(saturation * 255.0f);
        c[2] = static_cast<int16_t>(lightness * 255.0f);
        break;
    }
    case plugIncolorServicesCMYKSpace: {
        const int k = std::min({255 - rgb[0], 255 - rgb[1], 255 - rgb[2]});
        c[3] = static_cast<int16_t>(k);
        c[0] = static_cast<int16_t>(255 - rgb[0] - k);
        c[1] = static_cast<int16_t>(255 - rgb[1] - k);
        c[2] = static_cast<int16_t>(255 - rgb[2] - k);
        break;
    }
    default:
        break;
    }
}

void ChooseColour(PsColorServicesInfo* info)
{
    // Only the main thread may show a window; elsewhere the colour stays as it is.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    int16_t* c = info->colorComponents;
    const QColor initial(Component(c[0]), Component(c[1]), Component(c[2]));
    const QColor chosen = QColorDialog::getColor(initial);
    const QColor colour = chosen.isValid() ? chosen : initial;
    c[0] = static_cast<int16_t>(colour.red());
    c[1] = static_cast<int16_t>(colour.green());
    c[2] = static_cast<int16_t>(colour.blue());
}

// Interpolation: the nearest pixel, every read kept inside the source plane.

bool Inside(const PsRect& bounds, int row, int column)
{
    return row >= bounds.top && row < bounds.bottom && column >= bounds.left && column < bounds.right;
}

uint8_t* PlaneByte(const PsImagePlane& plane, int row, int column)
{
    const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(column - plane.bounds.left) * plane.colBytes +
                                  static_cast<std::ptrdiff_t>(row - plane.bounds.top) * plane.rowBytes;
    return static_cast<uint8_t*>(plane.data) + offset;
}

int ClampTo(int value, int low, int highExclusive)
{
    return std::clamp(value, low, highExclusive - 1);
}

PsErr Interpolate(PsImagePlane* source, PsImagePlane* destination, PsRect* area, PsFixed* coords, bool twoD)
{
    if (!source || !destination || !area || !coords || !source->data || !destination->data)
        return noErr;
    const PsRect& bounds = source->bounds;
    if (bounds.bottom <= bounds.top || bounds.right <= bounds.left)
        return noErr;
    const int width = area->right - area->left;
    for (int row = area->top; row < area->bottom; ++row) {
        for (int column = area->left; column < area->right; ++column) {
            if (!Inside(bounds, row, column) || !Inside(destination->bounds, row, column))
                continue;
            const std::size_t index = static_cast<std::size_t>(width) * (row - area->top) + (column - area->left);
            int sourceRow = row;
            int sourceColumn = 0;
            if (twoD) {
                sourceRow = coords[2 * index] >> 16;
                sourceColumn = coords[2 * index + 1] >> 16;
            } else {
                sourceColumn = coords[index] >> 16;
            }
            sourceRow = ClampTo(sourceRow, bounds.top, bounds.bottom);
            sourceColumn = ClampTo(sourceColumn, bounds.left, bounds.right);
            *PlaneByte(*destination, row, column) = *PlaneByte(*source, sourceRow, sourceColumn);
        }
    }
    return noErr;
}

} // namespace

PrivateHeap::~PrivateHeap()
{
    for (auto& [block, size] : blocks_)
        std::free(block);
}

void* PrivateHeap::Allocate(std::size_t size)
{
    if (size > kLimit - total_)
        return nullptr;
    void* block = std::malloc(size ? size : 1);
    if (!block)
        return nullptr;
    try {
        blocks_.emplace(block, size);
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
    total_ += size;
    return block;
}

void* PrivateHeap::Reallocate(void* block, std::size_t size)
{
    auto found = blocks_.find(block);
    if (found == blocks_.end() || (size > found->second && size - found->second > kLimit - total_))
        return nullptr;
    void* grown = std::realloc(block, size ? size : 1);
    if (!grown)
        return nullptr;
    total_ = total_ - found->second + size;
    blocks_.erase(found);
    blocks_.emplace(grown, size);
    return grown;
}

void PrivateHeap::Free(void* block)
{
    auto found = blocks_.find(block);
    if (found == blocks_.end())
        return;
    total_ -= found->second;
    std::free(block);
    blocks_.erase(found);
}

std::size_t PrivateHeap::SizeOf(void* block) const
{
    auto found = blocks_.find(block);
    return found == blocks_.end() ? 0 : found->second;
}

void SetThreadHeap(PrivateHeap* heap)
{
    t_heap = heap;
}

PrivateHeap* ThreadHeap()
{
    return t_heap;
}

FilterSuites::FilterSuites()
{
    buffer = {2, 5, AllocateBuffer, LockBuffer, UnlockBuffer, FreeBuffer, BufferSpace};
    handle = {1, 7, NewHandle, DisposeHandle, GetHandleSize, SetHandleSize, LockHandle, UnlockHandle, RecoverSpace};
    resource = {3, 4, CountResources, GetResource, DeleteResource, AddResource};
    channelPort = {1, 3, ReadPixels, WriteBasePixels, ReadPortForWritePort};
    property = {1, 2, GetProperty, SetProperty};
    imageServices = {1, 2, Interpolate1D, Interpolate2D};
    basic.AcquireSuite = AcquireSuite;
}

PsErr ColourServices(PsColorServicesInfo* info)
{
    if (!info)
        return noErr;
    if (info->selector == plugIncolorServicesChooseColor) {
        ChooseColour(info);
    } else if (info->selector == plugIncolorServicesConvertColor) {
        BYTE rgb[3] = {};
        if (SourceRgb(*info, rgb))
            StoreResult(info, rgb);
    }
    return noErr;
}

PsErr Interpolate1D(PsImagePlane* source, PsImagePlane* destination, PsRect* area, PsFixed* coords, int16_t)
{
    return Interpolate(source, destination, area, coords, false);
}

PsErr Interpolate2D(PsImagePlane* source, PsImagePlane* destination, PsRect* area, PsFixed* coords, int16_t)
{
    return Interpolate(source, destination, area, coords, true);
}

PsErr DisplayPixels(const PsPixelMap* source, const PsRect* sourceRect, int32_t destinationRow,
                    int32_t destinationColumn, void* deviceContext)
{
    if (!source || !sourceRect || !deviceContext || source->imageMode != plugInModeRGBColor || !source->baseAddr)
        return noErr;
    const int width = source->bounds.right - source->bounds.left;
    const int height = source->bounds.bottom - source->bounds.top;
    if (width <= 0 || height <= 0)
        return noErr;
    Dib* bitmap = NewDib(width, height, 24);
    if (!bitmap)
        return noErr;
    const auto* base = static_cast<const uint8_t*>(source->baseAddr);
    const int columnBytes = source->colBytes ? source->colBytes : 3;
    const int rowBytes = source->rowBytes ? source->rowBytes : (width * 3 + 3) & ~3;
    const int planeBytes = source->planeBytes ? source->planeBytes : 1;
    for (int y = 0; y < height; ++y) {
        BYTE* row = bitmap->Row(y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* pixel =
                base + static_cast<std::ptrdiff_t>(y) * rowBytes + static_cast<std::ptrdiff_t>(x) * columnBytes;
            row[3 * x] = pixel[2 * planeBytes];
            row[3 * x + 1] = pixel[planeBytes];
            row[3 * x + 2] = pixel[0];
        }
    }
    const int left = sourceRect->left - source->bounds.left;
    const int top = sourceRect->top - source->bounds.top;
    const int drawWidth = sourceRect->right - sourceRect->left;
    const int drawHeight = sourceRect->bottom - sourceRect->top;
    if (drawWidth > 0 && drawHeight > 0)
        SetDIBitsToDevice(static_cast<HDC>(deviceContext), destinationColumn, destinationRow,
                          static_cast<DWORD>(drawWidth), static_cast<DWORD>(drawHeight), left,
                          height - top - drawHeight, 0, static_cast<UINT>(height), bitmap->bits, bitmap->header,
                          nullptr);
    DeleteDib(bitmap);
    return noErr;
}

} // namespace filters
