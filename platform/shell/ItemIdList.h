#pragma once
// Item id lists: the shell's names for places, stored by the options as binary values.
//
// A list is a run of items, each starting with its 16-bit little-endian byte size
// (the size field included), ended by a 16-bit zero. An item here is the size, a kind
// byte and the kind's data:
//   kind 0x1F, one byte: a root (Computer, Network, Offline Media, or the file-system
//                        root "/"), only as the first item;
//   kind 0x31, the name: one component of a path below the root, in UTF-8, never empty,
//                        ".", ".." or holding '/' or a zero byte.
// The empty list (the terminator alone) is the Desktop, the top of every list. A path
// is the file-system root followed by one item per component.
//
// Lists are plain blocks from AllocItemIdList and are freed with FreeItemIdList; they
// are values that any thread may read. Lists that come from outside (a settings value,
// a file) are checked with ItemIdListFromBytes before use: every size is checked
// against the bytes that are really there.

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)
struct SHITEMID {
    WORD cb;
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
#pragma pack(pop)
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

namespace shell {

enum class ShellRoot : BYTE {
    Desktop = 0,  // the empty list; never stored as an item
    Computer = 1,
    Network = 2,
    OfflineMedia = 3,
    FileSystem = 4,  // "/"
};

constexpr BYTE kRootItemKind = 0x1F;
constexpr BYTE kNameItemKind = 0x31;

// What a list names: a root and, below it, a path. For the file-system root the path
// is absolute ("/" for the root itself); below a virtual root it is the names joined
// with '/' ("" for the root itself).
struct ItemIdRecord {
    ShellRoot root = ShellRoot::Desktop;
    std::string path;

    bool operator==(const ItemIdRecord&) const = default;
};

// The shell's allocator: every list made here comes from it and goes back to it.
LPITEMIDLIST AllocItemIdList(std::size_t bytes);
void FreeItemIdList(LPITEMIDLIST list);

// Bytes of a list that was made or checked here, terminator included; 0 for null.
std::size_t ItemIdListBytes(LPCITEMIDLIST list);
// The number of items, without the terminator.
int ItemIdListCount(LPCITEMIDLIST list);
// The item after this one; the terminator when this is the last.
LPCITEMIDLIST NextItemId(LPCITEMIDLIST item);

// A copy; null for null.
LPITEMIDLIST CopyItemIdList(LPCITEMIDLIST list);
// a without its terminator followed by b; a null list counts as empty; null when both
// are null.
LPITEMIDLIST ConcatItemIdLists(LPCITEMIDLIST a, LPCITEMIDLIST b);
// A copy of the list without its first skip items (empty when it has no more).
LPITEMIDLIST ItemIdListTail(LPCITEMIDLIST list, int skip);
// A copy of the first count items of the list.
LPITEMIDLIST ItemIdListHead(LPCITEMIDLIST list, int count);

// True when the bytes hold exactly one well-formed list, terminator last.
bool IsValidItemIdList(const void* bytes, std::size_t size);
// A checked copy of outside bytes; null when they are not a well-formed list.
LPITEMIDLIST ItemIdListFromBytes(const void* bytes, std::size_t size);
// The list's bytes, terminator included.
std::vector<std::uint8_t> ItemIdListToBytes(LPCITEMIDLIST list);

// Lists for records; null when the record cannot be expressed (a relative path, a
// component that is not a plain name, the Desktop with a path).
LPITEMIDLIST ItemIdListFromRecord(const ItemIdRecord& record);
LPITEMIDLIST ItemIdListFromPath(const std::string& absolutePath);
// The list of the named item in a file-system folder: the folder's list with one name item
// appended; null when the folder's list is no file-system list or the name no plain name.
LPITEMIDLIST AppendItemIdName(LPCITEMIDLIST folder, std::string_view name);
// False for a list that is not well-formed (checked walk) or not rooted as above.
bool ItemIdListToRecord(LPCITEMIDLIST list, ItemIdRecord* record);

// The record's serialised form, which is its list's bytes (empty when the record cannot
// be expressed), and back.
std::vector<std::uint8_t> SerializeItemIdRecord(const ItemIdRecord& record);
bool DeserializeItemIdRecord(const void* bytes, std::size_t size, ItemIdRecord* record);

}  // namespace shell
