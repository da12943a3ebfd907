#pragma once
// Writes legacy image database files for the tests: a header with a 256-byte user area naming the
// node table's block, chained index pages of 200 entries, and the blocks. Tests change the public
// parts to make damaged files.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace testimagedb {

struct Node {
    std::uint32_t flags = 1;
    std::int32_t block = -1, child = -1, sibling = -1, parent = -1;
    std::string name, systemPath, discKey;
    std::int32_t kind = 0;
    std::uint32_t serial = 0;
};

struct Entry {
    std::string name, caption, notes, author, keywords;
    std::uint64_t size = 0;
    std::int32_t imageType = 0;
    std::uint16_t width = 0, height = 0, pages = 0;
    std::uint8_t bpp = 0;
    std::uint64_t date = 0;
    std::optional<std::uint32_t> attributes;
    std::optional<std::uint16_t> sortOrder;
    std::uint32_t flags = 0;          // added to the bits of the optional values given
    std::int64_t lengthChange = 0;    // added to the stored entry length
};

inline Entry Named(const std::string& name)
{
    Entry entry;
    entry.name = name;
    return entry;
}

struct BlockEntry {
    std::int32_t offset = 0, allocated = 0, length = 0, nextFree = -1, previousFree = -1;
};

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}
inline void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v)), out.push_back(std::uint8_t(v >> 8));
}
inline void Put64(std::vector<std::uint8_t>& out, std::uint64_t v) { Put32(out, std::uint32_t(v)), Put32(out, std::uint32_t(v >> 32)); }
inline void PutText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? std::uint8_t(text[i]) : 0);
}
inline void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

inline std::vector<std::uint8_t> NodeTable(const std::vector<Node>& nodes, std::int32_t root, std::int32_t capacity = -1)
{
    if (capacity < 0)
        capacity = std::int32_t(nodes.size());
    std::vector<std::uint8_t> out;
    Put32(out, std::uint32_t(nodes.size())), Put32(out, std::uint32_t(capacity)), Put32(out, std::uint32_t(root));
    for (std::int32_t i = 0; i < capacity; ++i) {
        Node node;
        if (std::size_t(i) < nodes.size())
            node = nodes[std::size_t(i)];
        else
            node.flags = 0;
        Put32(out, node.flags), Put32(out, std::uint32_t(node.block)), Put32(out, std::uint32_t(node.child));
        Put32(out, std::uint32_t(node.sibling)), Put32(out, std::uint32_t(node.parent));
        PutText(out, node.name, 40), PutText(out, node.systemPath, 32), PutText(out, node.discKey, 20);
        Put32(out, std::uint32_t(node.kind)), Put32(out, node.serial);
    }
    return out;
}

inline std::vector<std::uint8_t> FolderBlock(std::int32_t value, const std::vector<Entry>& entries)
{
    std::vector<std::uint8_t> out;
    Put32(out, std::uint32_t(value)), Put32(out, std::uint32_t(entries.size()));
    for (const Entry& e : entries) {
        std::vector<std::uint8_t> body;
        std::uint32_t flags = e.flags | (e.attributes ? 2u : 0u) | (e.sortOrder ? 4u : 0u);
        Put32(body, 0), Put32(body, flags), Put64(body, e.size), Put64(body, 0);
        Put32(body, std::uint32_t(e.imageType)), Put16(body, e.width), Put16(body, e.height);
        body.push_back(e.bpp), body.push_back(0), Put16(body, e.pages), Put64(body, 0), Put64(body, e.date);
        Put32(body, 0);
        for (const std::string* s : {&e.name, &e.caption, &e.notes, &e.author, &e.keywords}) {
            Put32(body, std::uint32_t(s->size()));
            body.insert(body.end(), s->begin(), s->end());
        }
        if (e.attributes)
            Put32(body, *e.attributes);
        if (e.sortOrder)
            Put16(body, *e.sortOrder);
        while (body.size() < 72)
            body.push_back(0);
        Set32(body, 0, std::uint32_t(std::int64_t(body.size()) + e.lengthChange));
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

class Writer {
public:
    static constexpr std::uint32_t kPerPage = 200;
    std::vector<std::pair<std::int32_t, std::vector<std::uint8_t>>> blocks; // tag, data
    std::vector<BlockEntry> table; // filled by Bytes(); change it and call Bytes(false)
    std::int32_t nodeTableBlock = 0, firstFree = -1, lastFree = -1;
    std::int32_t userLength = 256;

    std::int32_t Add(std::int32_t tag, std::vector<std::uint8_t> data)
    {
        blocks.emplace_back(tag, std::move(data));
        return std::int32_t(blocks.size() - 1);
    }

    std::vector<std::uint8_t> Bytes(bool layout = true)
    {
        const std::uint32_t pages = std::max<std::uint32_t>(1, (std::uint32_t(blocks.size()) + kPerPage - 1) / kPerPage);
        const std::uint32_t firstPage = 260 + std::uint32_t(userLength);
        const std::uint32_t pageSize = 16 + kPerPage * 20;
        std::uint32_t at = firstPage + pages * pageSize;
        if (layout) {
            table.clear();
            for (const auto& block : blocks) {
                const auto length = std::int32_t(block.second.size());
                table.push_back({std::int32_t(at), length + 32, length, -1, -1});
                at += std::uint32_t(length) + 32;
            }
        }
        std::vector<std::uint8_t> out = {0xB9, 0xE7, 0x00, 0x00, 0x00, 0x01, 0xDF, 0x06};
        Put32(out, std::uint32_t(blocks.size())), Put32(out, 0), Put32(out, std::uint32_t(firstFree));
        Put32(out, std::uint32_t(lastFree)), Put32(out, at), Put32(out, std::uint32_t(userLength)), Put32(out, 260);
        out.resize(260, 0);
        Put32(out, std::uint32_t(nodeTableBlock));
        out.resize(firstPage, 0);
        for (std::uint32_t p = 0; p < pages; ++p) {
            const std::uint32_t first = p * kPerPage;
            const std::uint32_t used = std::min<std::uint32_t>(kPerPage, std::uint32_t(blocks.size()) - std::min<std::uint32_t>(first, std::uint32_t(blocks.size())));
            Put32(out, kPerPage), Put32(out, first), Put32(out, first + used - 1);
            Put32(out, p + 1 < pages ? firstPage + (p + 1) * pageSize : 0);
            for (std::uint32_t i = 0; i < kPerPage; ++i) {
                const BlockEntry e = first + i < table.size() ? table[first + i] : BlockEntry{0, 0, 0, 0, 0};
                Put32(out, std::uint32_t(e.offset)), Put32(out, std::uint32_t(e.allocated)), Put32(out, std::uint32_t(e.length));
                Put32(out, std::uint32_t(e.nextFree)), Put32(out, std::uint32_t(e.previousFree));
            }
        }
        for (const auto& block : blocks) {
            Put32(out, std::uint32_t(block.first));
            out.resize(out.size() + 28, 0);
            out.insert(out.end(), block.second.begin(), block.second.end());
        }
        return out;
    }

    static void Save(const std::string& path, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

}  // namespace testimagedb
