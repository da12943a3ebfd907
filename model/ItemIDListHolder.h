#pragma once
// ItemIDListHolder, the owner of one shell item id list that folders, trees, file
// operations and the clipboard code pass around; and EnsureFavoritesFolder, the program's
// own Favorites folder that the root folder lists.
//
// A holder is a value used by one thread at a time; its owner guards it.

#include "platform/base/Types.h"
#include "platform/shell/ItemIdList.h"

#include <string>

// A list with the size that records carry along with it.
struct ItemIDListRecord {
    LPCITEMIDLIST list = nullptr;
    DWORD size = 0;
};

class ItemIDListHolder {
public:
    ItemIDListHolder() = default;
    // Holds a private copy of the list when one is given.
    explicit ItemIDListHolder(LPCITEMIDLIST list);
    ~ItemIDListHolder();
    ItemIDListHolder(const ItemIDListHolder&) = delete;
    ItemIDListHolder& operator=(const ItemIDListHolder&) = delete;

    // Holds a copy of the list with copy set, else takes the list itself (and frees it later).
    void Attach(LPITEMIDLIST list, bool copy);
    // Holds a copy of the record's list and its size.
    void CopyFrom(const ItemIDListRecord& record);
    // Frees the held list; takes the other's size; with copy holds a copy of the other's
    // list, else takes it over and leaves the other empty.
    void Assign(ItemIDListHolder& other, bool copy);
    // Frees the held list and its size, then as Attach.
    void Set(LPITEMIDLIST list, bool copy);
    // The out holder frees what it held and then holds this list without its last item
    // (the empty list, the Desktop, for a list of one item), with size 0.
    void GetParent(ItemIDListHolder& out) const;
    // Both hold lists and the lists are the same.
    bool IsSame(const ItemIDListHolder& other) const;
    // Frees the held list.
    void Clear();

    LPCITEMIDLIST Get() const { return list_; }
    DWORD GetSize() const { return size_; }
    bool IsValid() const { return valid_ != 0; }

private:
    void Hold(LPITEMIDLIST list);

    LPITEMIDLIST list_ = nullptr;
    DWORD size_ = 0;
    DWORD valid_ = 0;
};

// What a list names as a path: its file-system path (the Desktop's is the user's desktop
// folder), else its parsing name ("Computer", "Network"); "" for a list that is not
// well-formed. Folders are cached under it and looked up by it alike.
std::string ItemIDListPathOrName(LPCITEMIDLIST list);

// The path of the program's Favorites folder below the user's settings folder
// ("Qor Systems/Lumvex/" and the folder's name from the string table), made with any
// missing parents when it is not there. False, after a warning, when it cannot be made.
// The warning is a message box on the user-interface thread and a debugger line on others.
bool EnsureFavoritesFolder(std::string* path);
