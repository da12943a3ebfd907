#include "datamanager/metadata/EntrySort.h"

#include "core/MetadataValue.h"
#include "model/DirEntry.h"

#include <cctype>

namespace DataManager {

namespace {

constexpr int kNameField = 4;

template <class T> int Order(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// Presence first: an entry with the key goes before one without, whatever the direction; 2
// when both have it.
int PresenceOrder(bool a, bool b)
{
    return a == b ? (a ? 2 : 0) : a ? -1 : 1;
}

int CompareNoCase(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return Order(a.size(), b.size());
}

struct ImageFacts {
    bool hasType = false;
    bool hasWidth = false;
    int width = 0, height = 0, bits = 0, pages = 0;
};

ImageFacts FactsOf(CDirEntry& entry)
{
    ImageFacts facts;
    DWORD code = 0;
    facts.hasType = entry.GetImageType(&code, kLoadCacheOnly) && code != 0;
    facts.hasWidth = entry.GetWidth(&facts.width, kLoadCacheOnly);
    entry.GetHeight(&facts.height, kLoadCacheOnly);
    entry.GetBitsPerPixel(&facts.bits, kLoadCacheOnly);
    entry.GetPageCount(&facts.pages, kLoadCacheOnly);
    return facts;
}

std::int64_t Area(const ImageFacts& facts)
{
    return static_cast<std::int64_t>(facts.width) * facts.height;
}

double RealOf(const MetadataValue& value)
{
    double real = 0;
    if (value.GetDouble(&real))
        return real;
    std::int32_t number = 0;
    return value.GetInteger(&number) ? number : 0.0;
}

// A zero date is the latest of all.
ULONGLONG DateKey(const MetadataValue& value)
{
    FILETIME date{};
    value.GetDateTime(&date);
    const ULONGLONG key = FileTimeToU64(date);
    return key == 0 ? ~ULONGLONG{0} : key;
}

std::string TextOf(const MetadataValue& value)
{
    std::string text;
    value.Format(&text);
    return text;
}

} // namespace

CEntryComparator::CEntryComparator(const EntrySortParameters& parameters) : parameters_(parameters)
{
    if (parameters_.group == 1 && parameters_.field == 9) {
        parameters_.field = 8;
        parameters_.valueType = 2;
    }
}

int CEntryComparator::Compare(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) const
{
    if (parameters_.customOrderFirst) {
        const int x = a->GetSortOrder(kLoadCatalogueOnly);
        const int y = b->GetSortOrder(kLoadCatalogueOnly);
        const int presence = PresenceOrder(x != -1, y != -1);
        if (presence != 2 && presence != 0)
            return presence;
        if (presence == 2 && x != y)
            return Order(x, y);
    }
    if (parameters_.foldersFirst) {
        const bool x = a->IsContainer(parameters_.containerArgument != 0);
        const bool y = b->IsContainer(parameters_.containerArgument != 0);
        if (x != y)
            return x ? -1 : 1;
    }
    if (parameters_.field != kNameField) {
        if (const int order = CompareField(*a.Get(), *b.Get()))
            return order;
    }
    return Directed(CompareNoCase(a->GetName(), b->GetName()));
}

int CEntryComparator::CompareField(CDirEntry& a, CDirEntry& b) const
{
    const int field = parameters_.field;
    if (field != 30 && field != 31 && field != 33)
        return CompareValues(a, b);
    const ImageFacts x = FactsOf(a);
    const ImageFacts y = FactsOf(b);
    if (field == 33) {
        const int presence = PresenceOrder(x.hasWidth, y.hasWidth);
        return presence != 2 ? presence : Directed(Order(Area(x), Area(y)));
    }
    const int presence = PresenceOrder(x.hasType, y.hasType);
    if (presence != 2)
        return presence;
    if (field == 30)
        return Directed(Order(Area(x) * x.bits * x.pages, Area(y) * y.bits * y.pages));
    if (const int order = Order(x.bits, y.bits))
        return Directed(order);
    if (const int order = Order(Area(x), Area(y)))
        return Directed(order);
    return Directed(Order(x.width, y.width));
}

int CEntryComparator::CompareValues(CDirEntry& a, CDirEntry& b) const
{
    MetadataValue x, y;
    const bool hasX = a.GetPropertyValue(parameters_.group, parameters_.field, &x, kLoadCacheOnly) && x.IsValid();
    const bool hasY = b.GetPropertyValue(parameters_.group, parameters_.field, &y, kLoadCacheOnly) && y.IsValid();
    const int presence = PresenceOrder(hasX, hasY);
    if (presence != 2)
        return presence;
    switch (parameters_.valueType) {
    case 0: {
        std::int32_t p = 0, q = 0;
        x.GetInteger(&p);
        y.GetInteger(&q);
        return Directed(Order(p, q));
    }
    case 2:
    case 10:
        return Directed(Order(RealOf(x), RealOf(y)));
    case 3: {
        std::int32_t p = 0, q = 0;
        x.GetInteger(&p);
        y.GetInteger(&q);
        return Directed(Order(p != 0, q != 0));
    }
    case 4:
        return Directed(Order(DateKey(x), DateKey(y)));
    case 1:
        return 0;
    default:
        return Directed(CompareNoCase(TextOf(x), TextOf(y)));
    }
}

} // namespace DataManager
