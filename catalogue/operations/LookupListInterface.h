#pragma once
// CDBLookupListInterface: the business operations on lookup lists (the keyword list, ratings,
// image and media types and the value lists of camera fields) and their items. It holds only
// the connection core and works on the connection's LookupList and LookupListItem tables, the
// FieldSetField table (fields that use a list) and the LookupValueItem table (the assets' values
// that name an item).
//
// An item added to a list whose IS_KEY_AT is 1 gets its own id as its key; in any other list
// the caller's key (trimmed) must be new in the list (DB_STATUS_ALREADY_EXISTS).
//
// Writing operations answer DB_STATUS_READ_ONLY, changing nothing, on a read-only connection,
// except DeleteAllLookupListItemsItems, which only the conversion of older catalogues calls.
// Null records, collections and outputs answer DB_STATUS_BAD_ARGUMENT first.
//
// Threads: used by the thread that holds the connection; keeps nothing between calls.

#include "catalogue/tables/LookupListTables.h"

#include <cstdint>

class CDBCatalog;
class CDBConnectionCore;

class CDBLookupListInterface {
public:
    explicit CDBLookupListInterface(CDBConnectionCore* core) : core_(core) {}

    int GetLookupListList(LookupListRecCollection* lists);
    // The record gets its id and time stamp.
    int AddLookupList(CDBLookupListRec* list);
    int EditLookupList(CDBLookupListRec* list);
    // DB_STATUS_IN_USE, deleting nothing, while the list has an item or a field uses it.
    int DeleteLookupList(std::int64_t listId);
    int GetLookupListItemList(std::int64_t listId, LookupListItemRecCollection* items);
    // The item of exactly that key; DB_STATUS_BAD_ARGUMENT for list 0.
    int GetLookupListItemIDByKey(std::int64_t listId, const char* key, std::int64_t* itemId);
    int GetLookupListItemInfo(std::int64_t itemId, CDBLookupListItemRec* item);
    // Into the item's list (DB_STATUS_NOT_FOUND without it), keyed as the list says.
    int AddLookupListItem(CDBLookupListItemRec* item);
    int EditLookupListItem(CDBLookupListItemRec* item);
    // The assets' values that name the item, then the item.
    int DeleteLookupListItem(std::int64_t itemId);
    // With the caller's key, whatever the list.
    int AddLookupListItemRec(CDBLookupListItemRec* item);
    // Delete and pack every item.
    int DeleteAllLookupListItemsItems();
    // For the conversion of older catalogues: adds the asset's value row (its id and time stamp
    // filled in) unless the asset already has that item for that field.
    int AddLookupValueItemIfAbsent(CDBLookupValueItemRec* record);

private:
    CDBCatalog& Catalog() const;
    bool ReadOnly() const;

    CDBConnectionCore* core_;
};
