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

int SharedDib::Release()
{
    if (--count_ > 0)
        return count_;
    delete this;
    return 0;
}

void SharedDib::ApplyMappingOnce(const GammaTable& mapping)
{
    if (applied_)
        return;
    dib_.ApplyGammaTable(mapping);
    applied_ = 1;
}
