// The xBase engine's decoding of what a table or index file holds: the input's first byte picks
// a table header (the rest, in a file that holds as many records as the header says) or an index
// node (the key length, then a 512-byte page). A header that was read lays its columns out
// inside the record; a node that was read and fits its page is packed again and must decode into
// the same entries and links. Anything else is a finding.
#include "platform/xbase/Cdx.h"
#include "platform/xbase/Format.h"
#include "platform/xbase/XBase.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    __builtin_trap();
}

void CheckHeader(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> header(data, data + size);
    if (header.size() < xbase::kHeaderPrefix)
        return;
    const std::uint64_t records = xbase::GetLE32(header.data() + 4);
    const std::uint64_t fileSize = xbase::GetLE16(header.data() + 8) + records * xbase::GetLE16(header.data() + 10);
    unsigned headerLength = 0;
    if (xbase::CheckPrefix(header.data(), fileSize, headerLength) != r4success || headerLength > header.size())
        return;
    header.resize(headerLength);
    xbase::TableLayout layout;
    if (xbase::ParseHeader(header, fileSize, layout) != r4success)
        return;
    for (const xbase::ColumnLayout& column : layout.columns)
        if (column.offset < 1 || column.offset + column.width > layout.recordLength)
            Fail("a column lies outside the record");
}

void CheckNode(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return;
    char page[xbase::kPageSize] = {};
    std::memcpy(page, data + 1, std::min<std::size_t>(size - 1, sizeof page));
    constexpr std::uint32_t kOffset = 3 * xbase::kPageSize;
    constexpr std::uint64_t kFileSize = 64 * xbase::kPageSize;
    xbase::CdxNode node;
    node.keyLength = 1 + data[0] % xbase::kMaxKeyLength;
    if (xbase::DecodeNode(page, kOffset, kFileSize, node) != r4success)
        return;
    // A page packed more tightly than this engine packs may hold a node that no longer fits
    // its page when packed again: a change to such a node is spread over more pages.
    if (!node.fits())
        return;
    char packed[xbase::kPageSize] = {};
    if (!xbase::EncodeNode(node, packed))
        Fail("a node that fits its page cannot be packed");
    xbase::CdxNode again;
    again.keyLength = node.keyLength;
    if (xbase::DecodeNode(packed, kOffset, kFileSize, again) != r4success || again.attr != node.attr ||
        again.left != node.left || again.right != node.right || again.keys != node.keys || again.recs != node.recs ||
        again.children != node.children)
        Fail("a node packed again decodes differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1)
        CheckNode(data + 1, size - 1);
    else
        CheckHeader(data + 1, size - 1);
    return 0;
}
