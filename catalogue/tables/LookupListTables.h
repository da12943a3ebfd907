#pragma once
// The lookup lists: named lists of key/value items that give the allowed values of a field
// (image types, media types, keywords, ratings and the enumerated camera fields).
// CDBLookupListTable holds one row per list ("LookupList"), CDBLookupListItemTable one row per
// item ("LookupListItem", LUL_ID naming its list). A new catalogue's Asset table makes its lists
// through the creators (ImageType, Rating with its six items and Keyword first, so they get ids
// 1, 2 and 3), and the catalogue then fills the camera-field lists (FillExifLists, the item
// table's default-record operation).
//
// Names, keys and values that go into a query are quoted (QuoteForExpression) and padded to the
// column width (PADR), so that a quote cannot change the query and a key or name is compared
// whole, never by its beginning.
//
// The item table reaches the list table through the connection (DBTableKind::LookupList).
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/AssetCatalogue.h"
#include "catalogue/tables/DBTableBase.h"
#include "core/Collection.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using LookupListRecCollection = CollectionClass<CDBLookupListRec>;
using LookupListItemRecCollection = CollectionClass<CDBLookupListItemRec>;

class CDBLookupListTable : public CDBTableBase, public ILookupListTable {
public:
    explicit CDBLookupListTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // No index of its own; the id column is LUL_ID.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // Merge: a list of the same name (exact, whole) takes the other list's captions and flags;
    // any other list is appended.
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override;
    int UpdateExisting(CDBTableBase* source, std::int64_t newId, int flags) override;
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;

    // The current row.
    int ReadRecord(CDBLookupListRec& record);
    // DB_STATUS_NOT_FOUND when no live list has the id.
    int GetRecordByID(std::int64_t listId, CDBLookupListRec& record);
    // The first live list of exactly that name (with case); DB_STATUS_NOT_FOUND when none.
    int FindByName(const char* name, CDBLookupListRec& record);
    // Appends the list (names cut to 255 bytes); its id and time stamp come back in the record.
    // Two lists may share a name.
    int AddRecord(CDBLookupListRec& record);
    // Rewrites the list's names and flags; DB_STATUS_ROW_CHANGED when the row changed since the
    // record was read.
    int EditRecord(CDBLookupListRec& record);
    // Every live list in id order; DB_STATUS_DUPLICATE_KEY for an id the collection holds already.
    int GetRecordList(LookupListRecCollection& lists);

    // The default lists; each adds its list (opening the table when needed) and answers its id.
    int CreateImageTypeList(std::int64_t& listId);
    int CreateMediaTypeList(std::int64_t& listId);
    int CreateKeywordList(std::int64_t& listId);
    // With the items 0 "Unrated" and 1 to 5 "Rating 1" to "Rating 5".
    int CreateRatingList(std::int64_t& listId);
    int CreateNamedList(const char* name, std::int64_t& listId);

    // The creators as the Asset table calls them.
    int MakeImageTypeList(std::int64_t& listId) override { return CreateImageTypeList(listId); }
    int MakeMediaTypeList(std::int64_t& listId) override { return CreateMediaTypeList(listId); }
    int MakeKeywordList(std::int64_t& listId) override { return CreateKeywordList(listId); }
    int MakeRatingList(std::int64_t& listId) override { return CreateRatingList(listId); }
    int MakeNamedList(const char* name, std::int64_t& listId) override { return CreateNamedList(name, listId); }

private:
    int CreateList(const std::string& name, BYTE isKeyHd, BYTE isKeyAt, std::int64_t& listId);
    int AssignColumns(const CDBLookupListRec& record);
};

// One entry of a keyword import: a value, and the value it is to become.
struct LookupImportEntry {
    std::string text;
    std::optional<std::string> newText;
};

// Import option: existing items keep their values.
constexpr int DB_IMPORT_KEEP_VALUES = 0x01;

// Where ExportValuesToXml puts the values: the element of the exchange document that gets one
// child element per value, in order.
class ILookupValueElement {
public:
    virtual ~ILookupValueElement() = default;
    virtual void AppendValueChild(const std::string& text) = 0;
};

class CDBLookupListItemTable : public CDBTableBase, public ILookupListItemTable {
public:
    explicit CDBLookupListItemTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // FillExifLists: a new catalogue's camera-field lists get their items.
    int AddDefaultRecords() override;
    // LL_ID_TAG on LUL_ID; the id column is LLITEM_ID.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // Merge (after the LookupList merge, whose id remap it reads): an item of the same value in
    // the same (renumbered) list is kept as it is; any other item is appended to its renumbered
    // list with its key as it was.
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override;
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;

    int ReadRecord(CDBLookupListItemRec& record);
    // DB_STATUS_NOT_FOUND when no live item has the id.
    int GetRecordByID(std::int64_t itemId, CDBLookupListItemRec& record);
    // The live items of the list; DB_STATUS_DUPLICATE_KEY for an id the collection holds already.
    int GetRecordList(std::int64_t listId, LookupListItemRecCollection& items);
    // The live item of the list with exactly that key (with case); DB_STATUS_NOT_FOUND when none.
    int GetItemIDByKey(std::int64_t listId, const char* key, std::int64_t& itemId);
    // Whether a live item of the list has exactly that key.
    int FindByKey(std::int64_t listId, const char* key, int& found);
    // The live item of the list whose value equals the value without regard to ASCII case;
    // DB_STATUS_NOT_FOUND when none.
    int FindByValueNoCase(std::int64_t listId, const char* value, std::int64_t& itemId);
    // The same by walking the list's items; always success, and the table stays on the match.
    int FindByValueWalk(std::int64_t listId, const char* value, int& found, std::int64_t& itemId);
    // DB_STATUS_IN_USE while the list has a live item.
    int CheckListHasNoItems(std::int64_t listId);
    // Appends the item to its list (DB_STATUS_REFERENCE_MISSING without the list). With
    // generateKey the item's key is its own id (the record keeps its key); otherwise the key is
    // trimmed in the record first and DB_STATUS_ALREADY_EXISTS when the list has it already.
    int AddRecord(int generateKey, CDBLookupListItemRec& record);
    // Rewrites the item's key and value; DB_STATUS_ROW_CHANGED when the row changed since the
    // record was read.
    int EditRecord(CDBLookupListItemRec& record);
    // Adds an item whose value is the text of the string.
    int AddItemFromString(std::int64_t listId, const char* key, int generateKey, UINT stringId);
    // Adds each entry's text that the list lacks as an item keyed by its id, and gives an existing
    // item its entry's new text unless that is another item's value already or options hold
    // DB_IMPORT_KEEP_VALUES. The receiver is asked once per entry; DB_STATUS_CANCELLED when it
    // refuses.
    int ImportItems(MaintenanceProgress* receiver, const std::vector<LookupImportEntry>& entries, int options,
                    std::int64_t listId);
    // One child of the element per item of the list, its text the item's value.
    int ExportValuesToXml(ILookupValueElement* element, std::int64_t listId);
    // Finds each camera-field list by name and adds its items; a failing item does not stop the
    // others. DB_STATUS_NOT_FOUND (and no further list filled) for a list that is missing.
    int FillExifLists();

    // As the Asset table looks items up: GetItemIDByKey.
    int FindItemByKey(std::int64_t listId, const char* key, std::int64_t& itemId) override
    {
        return GetItemIDByKey(listId, key, itemId);
    }

private:
    // The first live item that the query finds; DB_STATUS_NOT_FOUND when none.
    int FindOne(const std::string& query, std::int64_t& itemId);
};
