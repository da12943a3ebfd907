#include "model/SharedDib.h"

#include "platform/sync/Sync.h"

#include <new>

SharedDib* SharedDib::SharedDibFromDib(Dib* dib)
{
    if (!dib || !dib->header)
        return nullptr;
    SharedDib* shared = new (std::nothrow) SharedDib(dib);
    if (!shared)
        DeleteDib(dib);
    return shared;
}

SharedDib* SharedDib::SharedDibFromBitmap(HBITMAP bitmap)
{
    Dib* dib = new (std::nothrow) Dib;
    if (!dib)
        return nullptr;
    if (!bitmap || !dib->FromBitmap(bitmap)) {
        delete dib;
        return nullptr;
    }
    return SharedDibFromDib(dib);
}

SharedDib::~SharedDib()
{
    DeleteDib(dib_);
}

void SharedDib::AddRef()
{
    InterlockedIncrement(&count_);
}

void SharedDib::Release()
{
    if (InterlockedDecrement(&count_) == 0)
        delete this;
}
