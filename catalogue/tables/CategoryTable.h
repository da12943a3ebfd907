#pragma once
// CDBCategoryTable: the table "Category", the user's categories as one tree per category root
// (CategoryRootTable.h). Each row names its root and its parent; a root's top category is the
// row without a parent, and it bears the root's name. A category's path text is the names from
// the top category down, separated by backslashes ("Family\Kids"); a category named "\" is left
// out of it.
//
// Sibling names compare without regard to case (UTF-8 letters folded, not only ASCII); root
// names, looked up in the CategoryRoot table, compare exactly. Trees stay acyclic: a move under
// the moved category itself or one of its descendants is refused.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/TableRecords.h"

#include <cstdint>
#include <string>
#include <vector>

// Change-notice bits of the category tables.
enum : std::uint32_t {
    DB_CHANGE_CATEGORIES = 16,
    DB_CHANGE_CATEGORY_ASSETS = 32,
};

class xmlCategory;
class xmlQORDB;

// Category attribute: the category stays out of exchange documents.
constexpr std::int32_t DB_CATEGORY_NOT_EXPORTED = 0x04;

class CDBCategoryTable : public CDBTableBase {
public:
    explicit CDBCategoryTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // Deletes the category with its descendants, their asset assignments and their share
    // definitions; rows deleted before a failing step stay deleted.
    int DeleteByID(std::int64_t id) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    // CR_ID_TAG, PRID_TAG, SHD_ND_TAG and CR_PR_TAG.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // ---- reading

    // The current row.
    int ReadRecord(CDBCategoryRec& record);
    // The live row with the record's id; DB_STATUS_NOT_FOUND when absent.
    int GetCategoryRecord(CDBCategoryRec& record);
    // The root's top category; DB_STATUS_NOT_FOUND when it has none.
    int GetRootCategory(std::int64_t rootId, CDBCategoryRec& record);
    // The first live child of that name (any case); found 0 and id 0 when none. Always success.
    int FindChildByName(std::int64_t parentId, const std::string& name, int& found, std::int64_t& categoryId);
    // The same search; id 0 when none, an engine failure of the seek answered.
    int FindChildIDByName(std::int64_t parentId, const std::string& name, std::int64_t& categoryId);
    int HasChildren(std::int64_t categoryId, int& has);

    // ---- adding and changing

    // Under parentId (not the record's parent); neither the parent nor the name is checked.
    // Fills the record's id and parent but not its TS. notify raises the categories' change.
    int AddCategoryRecord(std::int64_t parentId, CDBCategoryRec& record, bool notify);
    // Rewrites name, attributes and share definition; DB_STATUS_NOT_FOUND, or
    // DB_STATUS_ROW_CHANGED (no lock kept) when the row's TS is not the record's.
    int EditCategoryRecord(CDBCategoryRec& record);
    // Moves the category under newParentId, with its whole sub-tree when the root changes;
    // DB_STATUS_BAD_ARGUMENT, changing nothing, when the new parent lies in the moved tree.
    int MoveCategoryTree(std::int64_t categoryId, std::int64_t newRootId, std::int64_t newParentId);

    // ---- trees and paths

    // The category's id and those of its live descendants, parents first (depth first);
    // emptied on a failure.
    int CollectSubtreeIDs(std::int64_t categoryId, Int64IdList& ids);
    int GetCategoryTree(std::int64_t categoryId, CategoryRecCollection& categories);
    int GetChildList(std::int64_t parentId, CategoryRecCollection& categories);
    // Whether any category of the sub-tree has an assignment (removed ones count until packed).
    int IsTreeInUse(std::int64_t categoryId, int& used);
    // Appends "Top\...\Name"; a name holding a backslash (or starting with a quote) is written
    // quoted, its quotes doubled. On a failure the text is emptied.
    int GetCategoryPath(std::int64_t categoryId, std::string& path);
    // The category of a path text. The first level names a root exactly, the others children
    // in any case. With create missing levels are made (a missing root with its top category
    // and the icon given) and created is set; without, a missing root answers
    // DB_STATUS_NOT_FOUND and a missing lower level is passed over.
    int ResolveCategoryPath(const std::string& path, bool create, std::int32_t iconId, int& created,
                            std::int64_t& categoryId);

    // ---- moving categories between catalogues (CategoryExchange.cpp)

    // Merges the source's category trees root by root along the CategoryRoot table's remap (its
    // merge runs first): a source top category maps onto its mapped root's own top category, a
    // lower one onto the child of its name (any case) under its mapped parent; missing ones are
    // added. Without DB_MERGE_ALL_ROOTS only categories whose sub-tree holds an asset take part.
    // Matched categories are never changed. The remap gets old CAT_ID -> new id.
    int MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback) override;
    // A copy of the table in folder: the whole table when rootId is 0 or DB_COPY_WITHOUT_ROOT is
    // not set, else every category of the other roots, with their ids.
    int CopyTableWithoutRoot(const char* folder, int options, std::int64_t rootId, const char* name,
                             MaintenanceProgress* callback);
    // One element per top category (PRID_TAG order) unless its attributes hold
    // DB_CATEGORY_NOT_EXPORTED: its name, attributes and its root's icon, and below it the names
    // of its descendants.
    int ExportCategoriesToXml(xmlQORDB* document);
    int ExportChildrenToXml(xmlCategory* parent, std::int64_t parentId, int depth = 0);
    // Makes or updates the document's categories (roots with their top categories first). With
    // DB_MERGE_KEEP_EXISTING existing categories and roots stay as they are. progress is stepped
    // once per top element (DB_STATUS_CANCELLED when it refuses).
    int ImportCategoriesFromXml(MaintenanceProgress* progress, const xmlQORDB* document, int options);
    // The element's children under parentId; an element with DB_CATEGORY_NOT_EXPORTED is passed
    // over with its descendants. DB_STATUS_BAD_ARGUMENT below kCategoryDepthLimit levels.
    int ImportChildrenFromXml(const xmlCategory* element, int options, std::int64_t parentId, std::int64_t rootId,
                              int depth = 0);

private:
    int SeekLive(std::int64_t categoryId);
    int ChildIds(std::int64_t parentId, std::vector<std::int64_t>& ids);
    int WriteEditable(const CDBCategoryRec& record);
    void Notify(std::uint32_t bits);
};
