// Categories leaving and entering the catalogue: the merge of another catalogue's trees, the copy
// without one root, and the category trees of the exchange document.

#include "catalogue/tables/CategoryTable.h"

#include "catalogue/tables/CategoryRootTable.h"
#include "catalogue/tables/ExchangeDocument.h"
#include "catalogue/tables/TableResources.h"

#include <memory>

namespace {

void MapOnce(CDBTableBase::IdRemap& remap, std::int64_t oldId, std::int64_t newId)
{
    auto it = remap.find(oldId);
    if (it == remap.end() || it->second <= 0)
        remap[oldId] = newId;
}

} // namespace

// ---- merge

int CDBCategoryTable::MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback)
{
    auto* from = dynamic_cast<CDBCategoryTable*>(source);
    if (!from)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen() || !from->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    idRemap_.clear();
    if (callback)
        callback->AddMessage(TableString(IDS_IMPORTING_TABLE_DATABASE, GetAlias()).c_str(), 1);
    CDBTableBase* roots = GetConnection()->GetTable(DBTableKind::CategoryRoot);
    const IdRemap rootMap = roots ? roots->GetIdRemap() : IdRemap();
    for (const auto& [sourceRoot, targetRoot] : rootMap) {
        if (targetRoot <= 0)
            continue;
        CDBCategoryRec top;
        int status = from->GetRootCategory(sourceRoot, top);
        CategoryRecCollection tree(true);
        if (status == DB_STATUS_SUCCESS)
            status = from->GetCategoryTree(top.categoryId, tree);
        if (status != DB_STATUS_SUCCESS)
            return status;
        for (std::int32_t i = 0; i < tree.GetCount(); ++i) {
            CDBCategoryRec record = *tree.GetAt(i);
            int used = 1;
            if (!(flags & DB_MERGE_ALL_ROOTS) && (status = from->IsTreeInUse(record.categoryId, used)) != DB_STATUS_SUCCESS)
                return status;
            if (!used)
                continue;
            const std::int64_t oldId = record.categoryId;
            const bool isTop = oldId == top.categoryId;
            const std::int64_t parent = isTop ? 0 : MergedId(this, record.parentId);
            std::int64_t target = 0;
            if (isTop) {
                // The mapped root's own top category: another root's top of the same name is not it.
                CDBCategoryRec existing;
                status = GetRootCategory(targetRoot, existing);
                if (status == DB_STATUS_SUCCESS)
                    target = existing.categoryId;
                else if (status == DB_STATUS_NOT_FOUND)
                    status = DB_STATUS_SUCCESS;
            } else if (parent > 0) {
                status = FindChildIDByName(parent, record.name, target);
            } else {
                continue; // its parent took no part
            }
            if (status != DB_STATUS_SUCCESS)
                return status;
            if (target == 0) {
                CDBCategoryRec added;
                added.name = record.name;
                added.attributes = record.attributes;
                added.categoryRootId = targetRoot;
                if ((status = AddCategoryRecord(parent, added, false)) != DB_STATUS_SUCCESS)
                    return status;
                target = added.categoryId;
            }
            MapOnce(idRemap_, oldId, target);
        }
    }
    return DB_STATUS_SUCCESS;
}

// ---- copy

int CDBCategoryTable::CopyTableWithoutRoot(const char* folder, int options, std::int64_t rootId, const char* name,
                                           MaintenanceProgress* callback)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    const std::string alias = GetAlias();
    const char* target = name ? name : alias.c_str();
    if (rootId == 0 || !(options & DB_COPY_WITHOUT_ROOT))
        return CopyTable(folder, target, callback, 0);
    CDBCategoryTable copy(GetConnection());
    int status = copy.CreateTableAs(nullptr, DB_CREATE_ID_NOT_NUMBERED | DB_CREATE_TS_NOT_STAMPED);
    FIELD4* root = FindColumn("CAT_ROOTID");
    if (status == DB_STATUS_SUCCESS)
        status = ForEachLiveRecord([&]() -> int {
            return GetFieldInt64(root) == rootId ? DB_STATUS_SUCCESS : copy.CopyCurrentRecordFrom(this);
        });
    if (status == DB_STATUS_SUCCESS)
        status = copy.CopyTable(folder, target, callback, 0);
    const int closed = copy.IsOpen() ? copy.CloseTable() : DB_STATUS_SUCCESS;
    return status != DB_STATUS_SUCCESS ? status : closed;
}

// ---- the exchange document

int CDBCategoryTable::ExportCategoriesToXml(xmlQORDB* document)
{
    if (!document)
        return DB_STATUS_BAD_ARGUMENT;
    auto* roots = dynamic_cast<CDBCategoryRootTable*>(GetConnection()->GetTable(DBTableKind::CategoryRoot));
    if (!roots)
        return DB_STATUS_TABLE_MISSING;
    CategoryRecCollection tops(true);
    CategoryRootRecCollection rootList(true);
    int status = GetChildList(0, tops);
    if (status == DB_STATUS_SUCCESS)
        status = roots->GetRootList(&rootList);
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < tops.GetCount(); ++i) {
        const CDBCategoryRec* top = tops.GetAt(i);
        if (top->attributes & DB_CATEGORY_NOT_EXPORTED)
            continue;
        auto element = std::make_unique<xmlCategory>();
        element->SetText(top->name.c_str());
        element->attributes = top->attributes;
        // A top category whose root row is gone has no icon to carry.
        if (const CDBCategoryRootRec* root = rootList.Find(top->categoryRootId))
            element->iconId = root->iconId;
        status = ExportChildrenToXml(element.get(), top->categoryId);
        document->AddCategory(element.release());
    }
    return status;
}

int CDBCategoryTable::ExportChildrenToXml(xmlCategory* parent, std::int64_t parentId, int depth)
{
    if (!parent)
        return DB_STATUS_BAD_ARGUMENT;
    if (depth >= kCategoryDepthLimit)
        return DB_STATUS_BAD_ARGUMENT;
    CategoryRecCollection children(true);
    int status = GetChildList(parentId, children);
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < children.GetCount(); ++i) {
        const CDBCategoryRec* child = children.GetAt(i);
        auto element = std::make_unique<xmlCategory>();
        element->SetText(child->name.c_str());
        status = ExportChildrenToXml(element.get(), child->categoryId, depth + 1);
        parent->AppendChild(element.release());
    }
    return status;
}

int CDBCategoryTable::ImportCategoriesFromXml(MaintenanceProgress* progress, const xmlQORDB* document,
                                              int options)
{
    if (!document)
        return DB_STATUS_BAD_ARGUMENT;
    auto* roots = dynamic_cast<CDBCategoryRootTable*>(GetConnection()->GetTable(DBTableKind::CategoryRoot));
    if (!roots)
        return DB_STATUS_TABLE_MISSING;
    CategoryRootRecCollection rootList(true);
    int status = roots->GetRootList(&rootList);
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < document->GetCategoryCount(); ++i) {
        const xmlCategory* element = document->GetCategory(i);
        if (progress && !progress->Step(1))
            return DB_STATUS_CANCELLED;
        std::optional<std::string> newName = element->newName;
        int found = 0;
        std::int64_t existingId = 0;
        if (newName && (FindChildByName(0, *newName, found, existingId), found))
            newName.reset();
        FindChildByName(0, element->name, found, existingId);
        CDBCategoryRec top;
        if (found) {
            top.categoryId = existingId;
            if ((status = GetCategoryRecord(top)) != DB_STATUS_SUCCESS)
                break;
            if (!(options & DB_MERGE_KEEP_EXISTING)) {
                top.attributes = element->attributes;
                if (newName)
                    top.name = *newName;
                if ((status = EditCategoryRecord(top)) != DB_STATUS_SUCCESS)
                    break;
                CDBCategoryRootRec named;
                if ((status = roots->FindRootByName(element->name, named)) != DB_STATUS_SUCCESS)
                    break;
                if (newName) {
                    named.name = *newName;
                    if ((status = roots->EditRootRecord(named)) != DB_STATUS_SUCCESS)
                        break;
                }
                CDBCategoryRootRec* own = rootList.Find(top.categoryRootId);
                // The rename just rewrote that root: the icon goes onto the row as it now is.
                if (own && own->categoryRootId == named.categoryRootId)
                    *own = named;
                if (element->iconId > 0 && own) {
                    own->iconId = element->iconId;
                    if ((status = roots->EditRootRecord(*own)) != DB_STATUS_SUCCESS)
                        break;
                }
            }
        } else {
            CDBCategoryRootRec root;
            root.name = newName ? *newName : element->name;
            root.iconId = element->iconId;
            if ((status = roots->AddRootRecord(root)) != DB_STATUS_SUCCESS)
                break;
            top.name = element->name;
            top.attributes = element->attributes;
            top.categoryRootId = root.categoryRootId;
            if ((status = AddCategoryRecord(0, top, false)) != DB_STATUS_SUCCESS)
                break;
        }
        status = ImportChildrenFromXml(element, options, top.categoryId, top.categoryRootId);
    }
    return status;
}

int CDBCategoryTable::ImportChildrenFromXml(const xmlCategory* element, int options, std::int64_t parentId,
                                            std::int64_t rootId, int depth)
{
    if (!element)
        return DB_STATUS_BAD_ARGUMENT;
    // Each level is one call: a document nested deeper than any catalogue keeps is refused.
    if (depth >= kCategoryDepthLimit)
        return DB_STATUS_BAD_ARGUMENT;
    int status = DB_STATUS_SUCCESS;
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < element->GetChildCount(); ++i) {
        const xmlCategory* child = element->GetChild(i);
        std::optional<std::string> newName = child->newName;
        int found = 0;
        std::int64_t childId = 0;
        if (newName && (FindChildByName(parentId, *newName, found, childId), found))
            newName.reset();
        if (child->attributes & DB_CATEGORY_NOT_EXPORTED)
            continue;
        FindChildByName(parentId, child->name, found, childId);
        CDBCategoryRec record;
        if (found) {
            record.categoryId = childId;
            status = GetCategoryRecord(record);
            if (status == DB_STATUS_SUCCESS && !(options & DB_MERGE_KEEP_EXISTING)) {
                if (newName)
                    record.name = *newName;
                record.attributes = child->attributes;
                status = EditCategoryRecord(record);
            }
        } else {
            record.name = child->name;
            record.attributes = child->attributes;
            record.categoryRootId = rootId;
            status = AddCategoryRecord(parentId, record, false);
        }
        if (status == DB_STATUS_SUCCESS)
            status = ImportChildrenFromXml(child, options, record.categoryId, rootId, depth + 1);
    }
    return status;
}
