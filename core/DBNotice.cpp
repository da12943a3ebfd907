#include "core/DBNotice.h"

#include <cstring>

int CDBChangeNotice::Serialize()
{
    std::vector<BYTE> bytes(sizeof mask_);
    std::memcpy(bytes.data(), &mask_, sizeof mask_);
    SetBuffer(std::move(bytes));
    return 1;
}

int CDBChangeNotice::Deserialize()
{
    if (GetBuffer().size() != sizeof mask_)
        return 0;
    std::memcpy(&mask_, GetBuffer().data(), sizeof mask_);
    return 1;
}

bool CDBChangeNotice::Merge(const CDBNoticeBase& other)
{
    const auto* change = dynamic_cast<const CDBChangeNotice*>(&other);
    if (!change || other.GetKind() != GetKind())
        return false;
    mask_ |= change->mask_;
    return true;
}
