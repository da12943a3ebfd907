#pragma once
// The data-file layout of the FoxPro family: the 32-byte header (version, last update, record
// count at 4, header length at 8, record length at 10, table flags at 28, code page at 29), one
// 32-byte descriptor per column (name, type, offset in the record, width, decimals, flags), the
// 0x0D terminator and, in Visual FoxPro files, the 263-byte backlink area; then the records, each
// led by its deleted flag (' ' or '*'), and a closing 0x1A.
//
// Descriptor bytes this engine uses beyond FoxPro's: byte 23 holds the column attribute
// (r4autoIncrement or r4autoTimestamp) and bytes 24-31 the next automatic number (signed 64-bit,
// little-endian). Tables that other programs of the family made may carry the family's own: an
// integer column with flags 0x0C is numbered from its next value (bytes 19-22) by its step (byte
// 23); a column with flag 0x02 may be null, its null bit kept in the hidden system column
// "_NullFlags" (bits taken in column order: one by each variable-length column, then one by each
// column that may be null); currency 'Y' is a signed 64-bit count of ten-thousandths.
// Character columns wider than 255 keep the high byte of the width in the decimals byte.
// Plain functions and values: usable from any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace xbase {

constexpr std::uint8_t kVersionFoxPro = 0x30;
constexpr unsigned kHeaderPrefix = 32;
constexpr unsigned kDescriptorSize = 32;
constexpr unsigned kBacklinkSize = 263;
constexpr std::uint8_t kTableHasIndex = 0x01; // a production compound index beside the table
// The header byte (reserved in the family's tables; dBase's "incomplete transaction") that this
// engine sets while the count lags a batch of buffered appends.
constexpr unsigned kBatchMark = 14;
constexpr std::uint8_t kTableHasMemo = 0x02;
constexpr std::uint8_t kFieldSystem = 0x01;
constexpr std::uint8_t kFieldNullable = 0x02;
constexpr std::uint8_t kFieldBinary = 0x04;
constexpr std::uint8_t kFieldAutoIncrement = 0x0C; // with an integer column
constexpr unsigned kMaxRecordLength = 65500;

struct ColumnLayout {
    std::string name;    // as stored (upper case for the columns this engine makes)
    char diskType = 'C'; // the type letter in the file
    int type = 'C';      // the engine type: '7' for 'T', 'X' for a binary memo
    unsigned offset = 0; // in the record, the deleted flag being byte 0
    unsigned width = 0;
    unsigned decimals = 0;
    std::uint8_t flags = 0;
    unsigned attribute = 0;
    std::int64_t autoNext = 0;
    int nullBit = -1;            // the column's bit in the null flags (-1: never null)
    bool familyNumbered = false; // numbered by the family's counter
    std::int32_t familyNext = 0;
    std::uint8_t familyStep = 0;
    bool memo() const { return diskType == 'M'; }
    // Whether the engine writes the column's values as other readers decode them.
    bool writable() const { return kept; }
    bool kept = true; // set when the layout is read
};

struct TableLayout {
    std::uint8_t version = kVersionFoxPro;
    std::uint32_t recordCount = 0;
    unsigned headerLength = 0;
    unsigned recordLength = 0;
    std::uint8_t tableFlags = 0;
    std::uint8_t codePage = 0;
    std::vector<ColumnLayout> columns; // in record order, system columns included
    std::vector<char> header;          // the whole header as read or built
    int nullFlags = -1;                // the column of the null flags, if any

    bool foxPro() const { return version == 0x30 || version == 0x31 || version == 0x32; }
    bool hasMemo() const;
    // Whether every column can be written (e4fieldType otherwise), and whether the columns can be
    // described again as d4create takes them (a change of columns needs that).
    bool writable() const { return allKept; }
    bool describable() const;
    bool allKept = true;
    // Null flags of the record's bytes.
    bool isNull(const char* record, const ColumnLayout& c) const;
    void setNull(char* record, const ColumnLayout& c, bool on) const;
};

// dBase III and IV tables with memos (version bytes 0x83 and 0x8B), whose ".dbt" memo files the
// engine does not keep.
inline bool IsDbaseMemoTable(std::uint8_t version)
{
    return version == 0x83 || version == 0x8B;
}
// Checks the first 32 bytes: a known version byte and plausible lengths. r4success or e4data.
int CheckPrefix(const char* prefix, std::uint64_t fileSize, unsigned& headerLength);
// Parses a whole header (headerLength bytes) of a file of fileSize bytes; every length and offset
// is checked, and the record count must agree with the file's length (e4data otherwise).
int ParseHeader(const std::vector<char>& header, std::uint64_t fileSize, TableLayout& out);
// Builds the layout of a new file from column descriptions; e4fieldType, e4fieldName,
// e4recordLen on bad input.
struct ColumnSpec {
    std::string name;
    int type;
    unsigned len;
    unsigned dec;
    unsigned attribute;
};
int BuildLayout(const std::vector<ColumnSpec>& specs, std::uint8_t codePage, TableLayout& out);
// Writes the record count, the update date and every column's automatic number into out.header.
void StoreHeaderValues(TableLayout& layout);

// Memo pointers: 4-byte binary numbers in FoxPro files, 10 ASCII digits in older ones; blanks
// and 0 mean no memo.
std::uint32_t GetMemoPointer(const char* p, unsigned width);
void PutMemoPointer(char* p, unsigned width, std::uint32_t block);
// The empty value of a column: blanks for text columns, zeros for binary ones.
void BlankColumn(char* p, const ColumnLayout& c);

// Julian day numbers of the proleptic Gregorian calendar (1 January of year 1 is 1721426).
std::int64_t JulianDay(int year, int month, int day);
void FromJulianDay(std::int64_t jd, int& year, int& month, int& day);

inline std::uint32_t GetLE32(const char* p)
{
    auto u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
inline std::uint16_t GetLE16(const char* p)
{
    auto u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}
inline void PutLE32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutLE16(char* p, std::uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}
inline std::uint32_t GetBE32(const char* p)
{
    auto u = reinterpret_cast<const unsigned char*>(p);
    return (static_cast<std::uint32_t>(u[0]) << 24) | (u[1] << 16) | (u[2] << 8) | u[3];
}
inline void PutBE32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * (3 - i))) & 0xFF);
}

} // namespace xbase
