#include "imaging/SharedDib.h"

#include <new>

namespace {

template <class Fill> SharedDib* MakeHolder(SharedDib* holder, Fill fill)
{
    if (holder && !fill(holder->GetDib())) {
        holder->Release();
        return nullptr;
    }
    return holder;
}

} // namespace

SharedDib* SharedDib::SharedDibFromBitmap(HBITMAP bitmap)
{
    return MakeHolder(new (std::nothrow) SharedDib, [&](Dib& dib) { return bitmap && dib.FromBitmap(bitmap); });
}

SharedDib* SharedDib::SharedDibFromGlobal(HGLOBAL block)
{
    return MakeHolder(new (std::nothrow) SharedDib, [&](Dib& dib) { return block && dib.FromGlobal(block); });
}

SharedDib* SharedDib::SharedDibFromDib(const Dib& source)
{
    return MakeHolder(new (std::nothrow) SharedDib, [&](Dib& dib) { return dib.Assign(source); });
}

SharedDib* SharedDib::SharedDibFromDib(Dib* dib)
{
    if (!dib || !dib->header) {
        DeleteDib(dib);
        return nullptr;
    }
    SharedDib* holder = new (std::nothrow) SharedDib;
    if (holder) {
        // The record's owner flags travel with it, so the holder frees what the record owned.
        holder->dib_ = *dib;
        dib->Clear();
    }
    DeleteDib(dib);
    return holder;
}

int SharedDib::Release()
{
    const int left = --count_;
    if (left == 0)
        delete this;
    return left;
}

void SharedDib::ApplyMappingOnce(const GammaTable& mapping)
{
    if (applied_)
        return;
    dib_.ApplyGammaTable(mapping);
    applied_ = 1;
}
