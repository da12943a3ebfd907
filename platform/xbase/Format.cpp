#include "platform/xbase/Format.h"

#include "platform/xbase/XBase.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

namespace xbase {

namespace {

bool KnownVersion(std::uint8_t v)
{
    return v == 0x03 || v == 0xF5 || v == 0x30 || v == 0x31 || v == 0x32;
}

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool ValidName(const std::string& name)
{
    if (name.empty() || name.size() > 10)
        return false;
    for (unsigned char c : name)
        if (c <= ' ' || c >= 0x7F)
            return false;
    return true;
}

// The engine type and the width that a column of a known disk type must have (0: any from 1).
int CheckColumn(ColumnLayout& c, bool foxPro)
{
    switch (c.diskType) {
    case 'C':
        return c.width >= 1 ? r4success : e4data;
    case 'N':
    case 'F':
        return c.width >= 1 && c.width <= 32 && c.decimals < c.width ? r4success : e4data;
    case 'D':
        return c.width == 8 ? r4success : e4data;
    case 'L':
        return c.width == 1 ? r4success : e4data;
    case 'I':
        return c.width == 4 ? r4success : e4data;
    case 'B':
        // dBase keeps 10-digit memo numbers in 'B' columns; only FoxPro's double is read here.
        return c.width == 8 && foxPro ? r4success : e4data;
    case 'T':
        c.type = r4dateTime;
        return c.width == 8 ? r4success : e4data;
    case 'M':
        if (c.flags & kFieldBinary)
            c.type = r4memoBin;
        return c.width == 4 || c.width == 10 ? r4success : e4data;
    case 'Y':
        return c.width == 8 ? r4success : e4data;
    default:
        // Columns of other kinds (and FoxPro's null flags, type '0') are kept as raw bytes.
        return ((c.diskType >= 'A' && c.diskType <= 'Z') || c.diskType == '0') && c.width >= 1 ? r4success : e4data;
    }
}

} // namespace


bool TableLayout::describable() const
{
    for (const auto& c : columns)
        if ((c.flags & (kFieldSystem | kFieldNullable)) || c.familyNumbered || c.diskType == 'Y' || !c.writable())
            return false;
    return true;
}

bool TableLayout::isNull(const char* record, const ColumnLayout& c) const
{
    if (c.nullBit < 0 || nullFlags < 0)
        return false;
    const char* flags = record + columns[static_cast<std::size_t>(nullFlags)].offset;
    return (static_cast<unsigned char>(flags[c.nullBit / 8]) >> (c.nullBit % 8)) & 1;
}

void TableLayout::setNull(char* record, const ColumnLayout& c, bool on) const
{
    if (c.nullBit < 0 || nullFlags < 0)
        return;
    char& flags = record[columns[static_cast<std::size_t>(nullFlags)].offset + static_cast<unsigned>(c.nullBit / 8)];
    const auto bit = static_cast<unsigned char>(1u << (c.nullBit % 8));
    flags = static_cast<char>(on ? static_cast<unsigned char>(flags) | bit : static_cast<unsigned char>(flags) & ~bit);
}

// The null flags' column and each column's bit in it.
int AssignNullBits(TableLayout& t)
{
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].diskType == '0' && (t.columns[i].flags & kFieldSystem))
            t.nullFlags = static_cast<int>(i);
    int bit = 0;
    for (auto& c : t.columns) {
        if (c.flags & kFieldSystem)
            continue;
        if (c.diskType == 'V' || c.diskType == 'Q')
            ++bit; // whether the value fills the column
        if (c.flags & kFieldNullable)
            c.nullBit = bit++;
    }
    if (bit > 0 && (t.nullFlags < 0 || static_cast<unsigned>(bit) > t.columns[t.nullFlags].width * 8))
        return e4data;
    return r4success;
}

bool TableLayout::hasMemo() const
{
    for (const auto& c : columns)
        if (c.memo())
            return true;
    return false;
}

int CheckPrefix(const char* prefix, std::uint64_t fileSize, unsigned& headerLength)
{
    auto version = static_cast<std::uint8_t>(prefix[0]);
    headerLength = GetLE16(prefix + 8);
    unsigned recordLength = GetLE16(prefix + 10);
    if (!KnownVersion(version) || headerLength < kHeaderPrefix + 1 || recordLength < 1 || headerLength > fileSize)
        return e4data;
    return r4success;
}

int ParseHeader(const std::vector<char>& header, std::uint64_t fileSize, TableLayout& out)
{
    if (header.size() < kHeaderPrefix + 1)
        return e4data;
    TableLayout t;
    t.version = static_cast<std::uint8_t>(header[0]);
    t.recordCount = GetLE32(&header[4]);
    t.headerLength = GetLE16(&header[8]);
    t.recordLength = GetLE16(&header[10]);
    t.tableFlags = static_cast<std::uint8_t>(header[28]);
    t.codePage = static_cast<std::uint8_t>(header[29]);
    if (!KnownVersion(t.version) || t.headerLength != header.size() || t.recordLength < 1)
        return e4data;

    std::set<std::string> names;
    unsigned pos = kHeaderPrefix;
    unsigned offset = 1;
    while (true) {
        if (pos >= t.headerLength)
            return e4data; // no terminator inside the header
        if (header[pos] == 0x0D)
            break;
        if (std::uint64_t{pos} + kDescriptorSize > t.headerLength)
            return e4data;
        const char* d = &header[pos];
        ColumnLayout c;
        c.name.assign(d, strnlen(d, 11));
        while (!c.name.empty() && c.name.back() == ' ')
            c.name.pop_back();
        c.diskType = d[11];
        c.type = static_cast<unsigned char>(d[11]);
        c.width = static_cast<unsigned char>(d[16]);
        c.decimals = static_cast<unsigned char>(d[17]);
        c.flags = static_cast<std::uint8_t>(d[18]);
        if (c.diskType == 'C') {
            c.width += c.decimals * 256;
            c.decimals = 0;
        }
        c.attribute = static_cast<unsigned char>(d[23]);
        if (c.attribute != r4autoIncrement && c.attribute != r4autoTimestamp)
            c.attribute = 0;
        std::uint64_t next = 0;
        for (int i = 7; i >= 0; --i)
            next = (next << 8) | static_cast<unsigned char>(d[24 + i]);
        c.autoNext = static_cast<std::int64_t>(next);
        c.familyNumbered = c.diskType == 'I' && (c.flags & kFieldAutoIncrement) == kFieldAutoIncrement;
        if (c.familyNumbered) {
            c.familyNext = static_cast<std::int32_t>(GetLE32(d + 19));
            c.familyStep = static_cast<std::uint8_t>(d[23]);
        }
        if (!ValidName(c.name) || !names.insert(UpperAscii(c.name)).second)
            return e4data;
        if (CheckColumn(c, t.foxPro()) != r4success)
            return e4data;
        if ((c.attribute == r4autoIncrement && c.diskType != 'B') ||
            (c.attribute == r4autoTimestamp && c.diskType != 'T'))
            c.attribute = 0;
        std::uint32_t stored = GetLE32(d + 12);
        if (t.foxPro() && stored != 0 && stored != offset)
            return e4data;
        c.offset = offset;
        offset += c.width;
        if (offset > t.recordLength)
            return e4data;
        c.kept = (c.flags & kFieldSystem) || std::strchr("CNFDLIBTMY", c.diskType) != nullptr;
        t.allKept = t.allKept && c.kept;
        t.columns.push_back(std::move(c));
        pos += kDescriptorSize;
    }
    if (offset != t.recordLength || t.columns.empty() || AssignNullBits(t) != r4success)
        return e4data;
    std::uint64_t expected = std::uint64_t{t.headerLength} + std::uint64_t{t.recordCount} * t.recordLength;
    if (fileSize != expected && fileSize != expected + 1)
        return e4data;
    t.header = header;
    out = std::move(t);
    return r4success;
}

int BuildLayout(const std::vector<ColumnSpec>& specs, std::uint8_t codePage, TableLayout& out)
{
    if (specs.empty() || specs.size() > 255)
        return e4parm;
    TableLayout t;
    t.version = kVersionFoxPro;
    t.codePage = codePage;
    std::set<std::string> names;
    unsigned offset = 1;
    for (const auto& s : specs) {
        ColumnLayout c;
        c.name = UpperAscii(s.name);
        if (!ValidName(c.name) || !names.insert(c.name).second)
            return e4fieldName;
        c.type = s.type;
        c.attribute = s.attribute;
        switch (s.type) {
        case 'C':
            c.diskType = 'C';
            c.width = s.len;
            if (c.width < 1 || c.width > 0xFFFF)
                return e4fieldType;
            break;
        case 'N':
        case 'F':
            c.diskType = static_cast<char>(s.type);
            c.width = s.len;
            c.decimals = s.dec;
            if (c.width < 1 || c.width > 32 || c.decimals >= c.width)
                return e4fieldType;
            break;
        case 'D':
            c.diskType = 'D';
            c.width = 8;
            break;
        case 'L':
            c.diskType = 'L';
            c.width = 1;
            break;
        case 'I':
            c.diskType = 'I';
            c.width = 4;
            break;
        case 'B':
            c.diskType = 'B';
            c.width = 8;
            c.decimals = s.dec;
            if (c.decimals > 18)
                return e4fieldType;
            break;
        case '7':
        case 'T':
            c.diskType = 'T';
            c.type = r4dateTime;
            c.width = 8;
            break;
        case 'M':
        case 'X':
            c.diskType = 'M';
            c.width = 4;
            c.flags = s.type == 'X' ? kFieldBinary : 0;
            break;
        default:
            return e4fieldType;
        }
        if (c.attribute != 0 && !(c.attribute == r4autoIncrement && c.diskType == 'B') &&
            !(c.attribute == r4autoTimestamp && c.diskType == 'T'))
            return e4fieldType;
        if (c.attribute == r4autoIncrement)
            c.autoNext = 1;
        c.offset = offset;
        offset += c.width;
        if (offset > kMaxRecordLength)
            return e4recordLen;
        t.columns.push_back(std::move(c));
    }
    t.recordLength = offset;
    t.headerLength = kHeaderPrefix + kDescriptorSize * static_cast<unsigned>(t.columns.size()) + 1 + kBacklinkSize;
    t.tableFlags = t.hasMemo() ? kTableHasMemo : 0;
    t.header.assign(t.headerLength, 0);
    char* h = t.header.data();
    h[0] = static_cast<char>(t.version);
    PutLE16(h + 8, static_cast<std::uint16_t>(t.headerLength));
    PutLE16(h + 10, static_cast<std::uint16_t>(t.recordLength));
    h[28] = static_cast<char>(t.tableFlags);
    h[29] = static_cast<char>(t.codePage);
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const auto& c = t.columns[i];
        char* d = h + kHeaderPrefix + kDescriptorSize * i;
        std::memcpy(d, c.name.data(), c.name.size());
        d[11] = c.diskType;
        PutLE32(d + 12, c.offset);
        d[16] = static_cast<char>(c.width & 0xFF);
        d[17] = static_cast<char>(c.diskType == 'C' ? (c.width >> 8) : c.decimals);
        d[18] = static_cast<char>(c.flags);
        d[23] = static_cast<char>(c.attribute);
    }
    h[kHeaderPrefix + kDescriptorSize * t.columns.size()] = 0x0D;
    StoreHeaderValues(t);
    out = std::move(t);
    return r4success;
}

void StoreHeaderValues(TableLayout& t)
{
    char* h = t.header.data();
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    h[1] = static_cast<char>(tm.tm_year % 256);
    h[2] = static_cast<char>(tm.tm_mon + 1);
    h[3] = static_cast<char>(tm.tm_mday);
    PutLE32(h + 4, t.recordCount);
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const auto& c = t.columns[i];
        char* d = h + kHeaderPrefix + kDescriptorSize * i;
        if (c.familyNumbered)
            PutLE32(d + 19, static_cast<std::uint32_t>(c.familyNext));
        if (c.attribute != r4autoIncrement)
            continue;
        auto v = static_cast<std::uint64_t>(c.autoNext);
        for (int b = 0; b < 8; ++b)
            d[24 + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
    }
}

std::int64_t JulianDay(int year, int month, int day)
{
    // Days from 1970-01-01 by the proleptic Gregorian rule, shifted to the Julian day number.
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t mp = (month + 9) % 12;
    std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 2440588;
}

void FromJulianDay(std::int64_t jd, int& year, int& month, int& day)
{
    std::int64_t z = jd - 2440588 + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Memo pointers are 4-byte binary numbers in FoxPro files and 10 ASCII digits in older ones.
std::uint32_t GetMemoPointer(const char* p, unsigned width)
{
    if (width == 4) {
        std::uint32_t v = GetLE32(p);
        return v == 0x20202020u ? 0 : v;
    }
    std::uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i) {
        if (p[i] >= '0' && p[i] <= '9')
            v = v * 10 + static_cast<unsigned>(p[i] - '0');
    }
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}

void PutMemoPointer(char* p, unsigned width, std::uint32_t block)
{
    if (width == 4) {
        PutLE32(p, block);
        return;
    }
    std::memset(p, ' ', width);
    if (block == 0)
        return;
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%u", block);
    std::memcpy(p + width - n, digits, static_cast<std::size_t>(n));
}

void BlankColumn(char* p, const ColumnLayout& c)
{
    switch (c.diskType) {
    case 'I':
    case 'B':
    case 'T':
    case 'Y':
    case '0':
        std::memset(p, 0, c.width);
        break;
    case 'M':
        PutMemoPointer(p, c.width, 0);
        break;
    default:
        std::memset(p, ' ', c.width);
    }
}

} // namespace xbase
