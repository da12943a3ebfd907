#include "platform/shell/ItemIdList.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace shell {

namespace {

WORD ReadWord(const std::uint8_t* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

void WriteWord(std::uint8_t* p, WORD v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

bool IsPlainItemName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool IsKnownRoot(BYTE root)
{
    return root >= static_cast<BYTE>(ShellRoot::Computer) && root <= static_cast<BYTE>(ShellRoot::FileSystem);
}

// Walks outside bytes item by item; calls visit(kind, data, length) for each item.
// False at the first size or item that does not fit the rules.
template <class Visit>
bool WalkChecked(const std::uint8_t* bytes, std::size_t size, Visit visit)
{
    std::size_t offset = 0;
    int index = 0;
    for (;;) {
        if (size - offset < 2)
            return false;
        WORD cb = ReadWord(bytes + offset);
        if (cb == 0)
            return offset + 2 == size;  // nothing may follow the terminator
        if (cb < 3 || cb > size - offset - 2)
            return false;  // too small for a kind, or no room left for the terminator
        BYTE kind = bytes[offset + 2];
        const std::uint8_t* data = bytes + offset + 3;
        std::size_t length = cb - 3u;
        if (kind == kRootItemKind) {
            if (index != 0 || length != 1 || !IsKnownRoot(data[0]))
                return false;
        } else if (kind == kNameItemKind) {
            if (index == 0 || !IsPlainItemName(std::string_view(reinterpret_cast<const char*>(data), length)))
                return false;
        } else {
            return false;
        }
        if (!visit(kind, data, length))
            return false;
        offset += cb;
        ++index;
    }
}

void AppendItem(std::vector<std::uint8_t>* out, BYTE kind, const void* data, std::size_t length)
{
    std::size_t at = out->size();
    out->resize(at + 3 + length);
    WriteWord(out->data() + at, static_cast<WORD>(3 + length));
    (*out)[at + 2] = kind;
    if (length)
        std::memcpy(out->data() + at + 3, data, length);
}

LPITEMIDLIST ListFromVector(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return nullptr;
    LPITEMIDLIST list = AllocItemIdList(bytes.size());
    if (list)
        std::memcpy(list, bytes.data(), bytes.size());
    return list;
}

}  // namespace

LPITEMIDLIST AllocItemIdList(std::size_t bytes)
{
    return static_cast<LPITEMIDLIST>(std::calloc(bytes < 2 ? 2 : bytes, 1));
}

void FreeItemIdList(LPITEMIDLIST list)
{
    std::free(list);
}

std::size_t ItemIdListBytes(LPCITEMIDLIST list)
{
    if (!list)
        return 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(list);
    std::size_t offset = 0;
    while (WORD cb = ReadWord(p + offset))
        offset += cb;
    return offset + 2;
}

int ItemIdListCount(LPCITEMIDLIST list)
{
    int count = 0;
    for (; list && ReadWord(reinterpret_cast<const std::uint8_t*>(list)) != 0; list = NextItemId(list))
        ++count;
    return count;
}

LPCITEMIDLIST NextItemId(LPCITEMIDLIST item)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(item);
    return reinterpret_cast<LPCITEMIDLIST>(p + ReadWord(p));
}

LPITEMIDLIST CopyItemIdList(LPCITEMIDLIST list)
{
    if (!list)
        return nullptr;
    std::size_t size = ItemIdListBytes(list);
    LPITEMIDLIST copy = AllocItemIdList(size);
    if (copy)
        std::memcpy(copy, list, size);
    return copy;
}

LPITEMIDLIST ConcatItemIdLists(LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    if (!a && !b)
        return nullptr;
    std::size_t sizeA = a ? ItemIdListBytes(a) - 2 : 0;
    std::size_t sizeB = b ? ItemIdListBytes(b) : 2;
    LPITEMIDLIST list = AllocItemIdList(sizeA + sizeB);
    if (!list)
        return nullptr;
    auto* p = reinterpret_cast<std::uint8_t*>(list);
    if (sizeA)
        std::memcpy(p, a, sizeA);
    if (b)
        std::memcpy(p + sizeA, b, sizeB);
    return list;  // without b the block's zero bytes are the terminator
}

LPITEMIDLIST ItemIdListTail(LPCITEMIDLIST list, int skip)
{
    if (!list)
        return nullptr;
    for (; skip > 0 && ReadWord(reinterpret_cast<const std::uint8_t*>(list)) != 0; --skip)
        list = NextItemId(list);
    return CopyItemIdList(list);
}

LPITEMIDLIST ItemIdListHead(LPCITEMIDLIST list, int count)
{
    if (!list)
        return nullptr;
    const auto* start = reinterpret_cast<const std::uint8_t*>(list);
    LPCITEMIDLIST end = list;
    for (; count > 0 && ReadWord(reinterpret_cast<const std::uint8_t*>(end)) != 0; --count)
        end = NextItemId(end);
    std::size_t size = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(end) - start);
    LPITEMIDLIST head = AllocItemIdList(size + 2);  // zeroed: the terminator is there
    if (head && size)
        std::memcpy(head, start, size);
    return head;
}

bool IsValidItemIdList(const void* bytes, std::size_t size)
{
    if (!bytes)
        return false;
    return WalkChecked(static_cast<const std::uint8_t*>(bytes), size,
                       [](BYTE, const std::uint8_t*, std::size_t) { return true; });
}

LPITEMIDLIST ItemIdListFromBytes(const void* bytes, std::size_t size)
{
    if (!IsValidItemIdList(bytes, size))
        return nullptr;
    LPITEMIDLIST list = AllocItemIdList(size);
    if (list)
        std::memcpy(list, bytes, size);
    return list;
}

std::vector<std::uint8_t> ItemIdListToBytes(LPCITEMIDLIST list)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(list);
    return std::vector<std::uint8_t>(p, p + ItemIdListBytes(list));
}

std::vector<std::uint8_t> SerializeItemIdRecord(const ItemIdRecord& record)
{
    std::vector<std::uint8_t> out;
    if (record.root == ShellRoot::Desktop) {
        if (!record.path.empty())
            return {};
    } else {
        if (!IsKnownRoot(static_cast<BYTE>(record.root)))
            return {};
        BYTE root = static_cast<BYTE>(record.root);
        AppendItem(&out, kRootItemKind, &root, 1);
        std::string_view rest(record.path);
        if (record.root == ShellRoot::FileSystem) {
            if (rest.empty() || rest.front() != '/')
                return {};
            rest.remove_prefix(1);
        }
        while (!rest.empty()) {
            std::size_t slash = rest.find('/');
            std::string_view name = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            if (name.empty() && rest.empty() && slash != std::string_view::npos)
                break;  // one final '/' of a folder path
            if (!IsPlainItemName(name) || name.size() > 0xFFFF - 3)
                return {};
            AppendItem(&out, kNameItemKind, name.data(), name.size());
        }
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

bool DeserializeItemIdRecord(const void* bytes, std::size_t size, ItemIdRecord* record)
{
    if (!bytes)
        return false;
    ItemIdRecord result;
    bool ok = WalkChecked(static_cast<const std::uint8_t*>(bytes), size,
                          [&](BYTE kind, const std::uint8_t* data, std::size_t length) {
                              if (kind == kRootItemKind) {
                                  result.root = static_cast<ShellRoot>(data[0]);
                                  if (result.root == ShellRoot::FileSystem)
                                      result.path = "/";
                                  return true;
                              }
                              if (!result.path.empty() && result.path.back() != '/')
                                  result.path += '/';
                              result.path.append(reinterpret_cast<const char*>(data), length);
                              return true;
                          });
    if (!ok)
        return false;
    *record = std::move(result);
    return true;
}

LPITEMIDLIST AppendItemIdName(LPCITEMIDLIST folder, std::string_view name)
{
    // An item holds its size in 16 bits.
    if (!folder || !IsPlainItemName(name) || name.size() > 0xFFFF - 3)
        return nullptr;
    const std::size_t head = ItemIdListBytes(folder) - 2;
    const auto* first = reinterpret_cast<const std::uint8_t*>(folder);
    if (head < 4 || first[2] != kRootItemKind || first[3] != static_cast<BYTE>(ShellRoot::FileSystem))
        return nullptr;
    const std::size_t bytes = head + 3 + name.size() + 2;
    auto* list = reinterpret_cast<std::uint8_t*>(AllocItemIdList(bytes));
    if (!list)
        return nullptr;
    std::memcpy(list, folder, head);
    WriteWord(list + head, static_cast<WORD>(3 + name.size()));
    list[head + 2] = kNameItemKind;
    std::memcpy(list + head + 3, name.data(), name.size());
    return reinterpret_cast<LPITEMIDLIST>(list);
}

LPITEMIDLIST ItemIdListFromRecord(const ItemIdRecord& record)
{
    return ListFromVector(SerializeItemIdRecord(record));
}

LPITEMIDLIST ItemIdListFromPath(const std::string& absolutePath)
{
    return ItemIdListFromRecord(ItemIdRecord{ShellRoot::FileSystem, absolutePath});
}

bool ItemIdListToRecord(LPCITEMIDLIST list, ItemIdRecord* record)
{
    if (!list)
        return false;
    return DeserializeItemIdRecord(list, ItemIdListBytes(list), record);
}

}  // namespace shell
