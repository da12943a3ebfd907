#include "catalogue/tables/CategoryTable.h"

#include "catalogue/tables/CategoryRootTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/TreeWalk.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <locale.h>
#include <memory>
#include <vector>
#include <wctype.h>

namespace {

constexpr const char* kCategoryTableName = "Category";
constexpr const char* kCategoryIdColumn = "CAT_ID";
constexpr const char* kSeparator = "\\";
using catalogue_tree::kDepthLimit;

// A name as one level of a path text: as it is, unless it holds the separator or starts with a
// quote; then it is quoted, its own quotes doubled (AC\DC is written "AC\DC").
std::string CategoryPathLevel(const std::string& name)
{
    if (name.find('\\') == std::string::npos && (name.empty() || name.front() != '"'))
        return name;
    std::string level = "\"";
    for (char c : name) {
        level += c;
        if (c == '"')
            level += '"';
    }
    return level + '"';
}

// The quoted level starting at path[at], its end (the separator or the path's end) in *next;
// false when it does not close right before one (a text written before levels were quoted).
bool ReadQuotedCategoryLevel(const std::string& path, std::size_t at, std::string& name, std::size_t* next)
{
    name.clear();
    for (std::size_t i = at + 1; i < path.size(); ++i) {
        if (path[i] != '"') {
            name += path[i];
        } else if (i + 1 < path.size() && path[i + 1] == '"') {
            name += '"';
            ++i;
        } else {
            *next = i + 1;
            return *next == path.size() || path[*next] == '\\';
        }
    }
    return false;
}

// The names of a path text, split at the separators outside quoted levels.
std::vector<std::string> CategoryPathLevels(const std::string& path)
{
    std::vector<std::string> levels;
    std::size_t at = 0;
    for (;;) {
        std::string name;
        std::size_t next = 0;
        if (at >= path.size() || path[at] != '"' || !ReadQuotedCategoryLevel(path, at, name, &next)) {
            next = std::min(path.find('\\', at), path.size());
            name = path.substr(std::min(at, path.size()), next - std::min(at, path.size()));
        }
        levels.push_back(std::move(name));
        if (next >= path.size())
            return levels;
        at = next + 1;
    }
}

// Lower-case folding of UTF-8 text, letter by letter beyond ASCII; bytes that are not valid
// UTF-8 stand for themselves.
std::u32string Folded(const std::string& text)
{
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        if (lead >= 0xF8 || (lead >= 0x80 && lead < 0xC0) || i + static_cast<std::size_t>(extra) >= text.size())
            extra = 0;
        char32_t c = extra ? lead & (0x3F >> extra) : lead;
        bool valid = true;
        for (int k = 1; k <= extra && valid; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            extra = 0;
            c = lead;
        }
        if (c < 0x80)
            c = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        else if (extra && utf8)
            c = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8));
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace

int CDBCategoryTable::Create()
{
    return CreateTableAs(kCategoryTableName, 0);
}

int CDBCategoryTable::Open(int flag)
{
    return OpenTable(kCategoryTableName, flag);
}

int CDBCategoryTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({"CR_ID_TAG", "CAT_ROOTID", "", 0, 0});
    tags.push_back({"PRID_TAG", "PRNT_ID", ".NOT. DELETED()", 0, 0});
    tags.push_back({"SHD_ND_TAG", "SHDEFN_ID", ".NOT. DELETED()", 0, 0});
    tags.push_back({"CR_PR_TAG", "STRZERO(CAT_ROOTID, 10) + STRZERO(PRNT_ID, 10)", ".NOT. DELETED()", 0, 0});
    idColumn = kCategoryIdColumn;
    return DB_STATUS_SUCCESS;
}

int CDBCategoryTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"NAME", r4str, 255, 0, 0},     {"CAT_ROOTID", r4double, 8, 0, 0},
                       {"PRNT_ID", r4double, 8, 0, 0}, {"ATTRIBS", r4int, 10, 0, 0},
                       {"IS_EXCLUDE", r4int, 4, 0, 0}, {"SHDEFN_ID", r4double, 8, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, nullptr);
    return CreateTable(kCategoryIdColumn, &fields, &tags, name, flags);
}

int CDBCategoryTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kCategoryIdColumn, lastId);
}

void CDBCategoryTable::Notify(std::uint32_t bits)
{
    GetConnection()->MarkChanged(bits);
}

// ---- reading

int CDBCategoryTable::SeekLive(std::int64_t categoryId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int found = 0;
    int status = FindByID(categoryId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return found ? DB_STATUS_SUCCESS : DB_STATUS_NOT_FOUND;
}

int CDBCategoryTable::ReadRecord(CDBCategoryRec& record)
{
    record.categoryId = GetFieldInt64(FindColumn(kCategoryIdColumn));
    record.categoryRootId = GetFieldInt64(FindColumn("CAT_ROOTID"));
    record.parentId = GetFieldInt64(FindColumn("PRNT_ID"));
    record.shareDefinitionId = GetFieldInt64(FindColumn("SHDEFN_ID"));
    GetFieldString(FindColumn("NAME"), record.name);
    record.attributes = GetFieldInt(FindColumn("ATTRIBS"));
    record.TS = GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

int CDBCategoryTable::GetCategoryRecord(CDBCategoryRec& record)
{
    int status = SeekLive(record.categoryId);
    return status == DB_STATUS_SUCCESS ? ReadRecord(record) : status;
}

int CDBCategoryTable::GetRootCategory(std::int64_t rootId, CDBCategoryRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag("CR_PR_TAG"));
    char key[48];
    std::snprintf(key, sizeof key, "%010lld%010d", static_cast<long long>(rootId), 0);
    const int rc = d4seek(data, key);
    if (rc < 0)
        return ToStatus(rc);
    if (rc != r4success)
        return DB_STATUS_NOT_FOUND;
    ReadRecord(record);
    record.parentId = 0;
    return DB_STATUS_SUCCESS;
}

int CDBCategoryTable::FindChildIDByName(std::int64_t parentId, const std::string& name, std::int64_t& categoryId)
{
    categoryId = 0;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(GetDataHandle(), FindTag("PRID_TAG"));
    const std::u32string wanted = Folded(name);
    FIELD4* nameColumn = FindColumn("NAME");
    int rc = SeekNumber(parentId);
    if (rc < 0)
        return ToStatus(rc);
    for (; rc == r4success; rc = SeekNextNumber(parentId)) {
        std::string childName;
        GetFieldString(nameColumn, childName);
        if (Folded(childName) == wanted) {
            categoryId = GetFieldInt64(FindColumn(kCategoryIdColumn));
            break;
        }
    }
    return DB_STATUS_SUCCESS;
}

int CDBCategoryTable::FindChildByName(std::int64_t parentId, const std::string& name, int& found,
                                      std::int64_t& categoryId)
{
    FindChildIDByName(parentId, name, categoryId);
    found = categoryId != 0 ? 1 : 0;
    return DB_STATUS_SUCCESS;
}

int CDBCategoryTable::HasChildren(std::int64_t categoryId, int& has)
{
    has = 0;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(GetDataHandle(), FindTag("PRID_TAG"));
    const int rc = SeekNumber(categoryId);
    if (rc < 0)
        return ToStatus(rc);
    has = rc == r4success ? 1 : 0;
    return DB_STATUS_SUCCESS;
}

// ---- adding and changing

int CDBCategoryTable::WriteEditable(const CDBCategoryRec& record)
{
    int status = SetFieldText(FindColumn("NAME"), record.name);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldLong(FindColumn("ATTRIBS"), record.attributes);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn("SHDEFN_ID"), record.shareDefinitionId);
    return status;
}

int CDBCategoryTable::AddCategoryRecord(std::int64_t parentId, CDBCategoryRec& record, bool notify)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = WriteEditable(record);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn("CAT_ROOTID"), record.categoryRootId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn("PRNT_ID"), parentId);
    FIELD4* id = FindColumn(kCategoryIdColumn);
    // The record's id, which the engine numbers over unless the table is a copy without
    // numbering or its numbering is off (KeepGivenRecordIds).
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(id, record.categoryId);
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    status = UnlockRecord(status);
    if (status != DB_STATUS_SUCCESS)
        return status;
    record.categoryId = GetFieldInt64(id);
    record.parentId = parentId;
    if (notify)
        Notify(DB_CHANGE_CATEGORIES);
    return DB_STATUS_SUCCESS;
}

int CDBCategoryTable::EditCategoryRecord(CDBCategoryRec& record)
{
    int status = SeekLive(record.categoryId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if ((status = LockRecord(d4recNo(GetDataHandle()))) != DB_STATUS_SUCCESS)
        return status;
    if ((status = WriteStampedRow(record.TS, [&] { return WriteEditable(record); })) == DB_STATUS_SUCCESS)
        Notify(DB_CHANGE_CATEGORIES);
    return status;
}

int CDBCategoryTable::MoveCategoryTree(std::int64_t categoryId, std::int64_t newRootId, std::int64_t newParentId)
{
    CDBCategoryRec category;
    category.categoryId = categoryId;
    int status = GetCategoryRecord(category);
    if (status != DB_STATUS_SUCCESS)
        return status;
    // Under itself or a descendant the tree would become a loop that every walk follows.
    Int64IdList subtree;
    if ((status = CollectSubtreeIDs(categoryId, subtree)) != DB_STATUS_SUCCESS)
        return status;
    for (std::int32_t i = 0; i < subtree.Count(); ++i)
        if (subtree.Data()[i] == newParentId)
            return DB_STATUS_BAD_ARGUMENT;
    const std::int32_t count = newRootId == category.categoryRootId ? 1 : subtree.Count();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t id = subtree.Data()[i];
        if ((status = SeekLive(id)) != DB_STATUS_SUCCESS)
            return status;
        if ((status = LockRecord(d4recNo(GetDataHandle()))) != DB_STATUS_SUCCESS)
            return status;
        status = SetFieldInt64(FindColumn("CAT_ROOTID"), newRootId);
        if (status == DB_STATUS_SUCCESS && id == categoryId)
            status = SetFieldInt64(FindColumn("PRNT_ID"), newParentId);
        if (status == DB_STATUS_SUCCESS)
            status = WriteRecord();
        if ((status = UnlockRecord(status)) != DB_STATUS_SUCCESS)
            return status;
    }
    Notify(DB_CHANGE_CATEGORIES);
    return DB_STATUS_SUCCESS;
}

int CDBCategoryTable::DeleteByID(std::int64_t id)
{
    Int64IdList ids;
    int status = CollectSubtreeIDs(id, ids);
    if (status != DB_STATUS_SUCCESS)
        return status;
    auto* joins = dynamic_cast<CDBJoinCategoryAssetTable*>(GetConnection()->GetTable(DBTableKind::JoinCategoryAsset));
    CDBTableBase* shares = GetConnection()->GetTable(DBTableKind::ShareDefinition);
    DATA4* data = GetDataHandle();
    for (std::int32_t i = 0; i < ids.Count(); ++i) {
        if ((status = SeekLive(ids.Data()[i])) != DB_STATUS_SUCCESS)
            return status;
        const std::int64_t shareId = GetFieldInt64(FindColumn("SHDEFN_ID"));
        if ((status = LockRecord(d4recNo(data))) != DB_STATUS_SUCCESS)
            return status;
        d4delete(data);
        if ((status = UnlockRecord(DB_STATUS_SUCCESS)) != DB_STATUS_SUCCESS)
            return status;
        // A category without assets answers not found; either way it is gone.
        if (joins)
            joins->RemoveCategory(ids.Data()[i]);
        if (shareId != 0 && shares)
            shares->DeleteByID(shareId);
    }
    Notify(DB_CHANGE_CATEGORIES);
    return DB_STATUS_SUCCESS;
}

// ---- trees and paths

int CDBCategoryTable::ChildIds(std::int64_t parentId, std::vector<std::int64_t>& ids)
{
    d4tagSelect(GetDataHandle(), FindTag("PRID_TAG"));
    FIELD4* id = FindColumn(kCategoryIdColumn);
    int rc = SeekNumber(parentId);
    for (; rc == r4success; rc = SeekNextNumber(parentId))
        ids.push_back(GetFieldInt64(id));
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBCategoryTable::CollectSubtreeIDs(std::int64_t categoryId, Int64IdList& ids)
{
    auto visit = [&](std::int64_t id) {
        int status = SeekLive(id);
        if (status == DB_STATUS_SUCCESS)
            ids.Add(id);
        return status;
    };
    auto childIds = [&](std::int64_t id, std::vector<std::int64_t>& children) { return ChildIds(id, children); };
    int status = catalogue_tree::WalkSubtree(categoryId, visit, childIds);
    if (status != DB_STATUS_SUCCESS)
        ids.Clear();
    return status;
}

int CDBCategoryTable::GetCategoryTree(std::int64_t categoryId, CategoryRecCollection& categories)
{
    auto visit = [&](std::int64_t id) {
        auto record = std::make_unique<CDBCategoryRec>();
        record->categoryId = id;
        int status = GetCategoryRecord(*record);
        if (status == DB_STATUS_SUCCESS && categories.Add(id, record.get()) && categories.IsOwning())
            record.release();
        return status;
    };
    auto childIds = [&](std::int64_t id, std::vector<std::int64_t>& children) { return ChildIds(id, children); };
    int status = catalogue_tree::WalkSubtree(categoryId, visit, childIds);
    if (status != DB_STATUS_SUCCESS)
        categories.RemoveAll();
    return status;
}

int CDBCategoryTable::GetChildList(std::int64_t parentId, CategoryRecCollection& categories)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    std::vector<std::int64_t> children;
    int status = ChildIds(parentId, children);
    for (std::int64_t child : children) {
        auto record = std::make_unique<CDBCategoryRec>();
        record->categoryId = child;
        if (status == DB_STATUS_SUCCESS && (status = GetCategoryRecord(*record)) == DB_STATUS_SUCCESS &&
            categories.Add(child, record.get()) && categories.IsOwning())
            record.release();
    }
    return status;
}

int CDBCategoryTable::IsTreeInUse(std::int64_t categoryId, int& used)
{
    used = 0;
    Int64IdList ids;
    int status = CollectSubtreeIDs(categoryId, ids);
    if (status != DB_STATUS_SUCCESS)
        return status;
    auto* joins = dynamic_cast<CDBJoinCategoryAssetTable*>(GetConnection()->GetTable(DBTableKind::JoinCategoryAsset));
    if (!joins)
        return DB_STATUS_TABLE_MISSING;
    for (std::int32_t i = 0; i < ids.Count() && !used; ++i)
        if ((status = joins->IsCategoryUsed(ids.Data()[i], used)) != DB_STATUS_SUCCESS)
            return status;
    return DB_STATUS_SUCCESS;
}

int CDBCategoryTable::GetCategoryPath(std::int64_t categoryId, std::string& path)
{
    CDBCategoryRec record;
    record.categoryId = categoryId;
    int status = GetCategoryRecord(record);
    std::string text = CategoryPathLevel(record.name);
    for (int depth = 0; status == DB_STATUS_SUCCESS && record.parentId != 0; ++depth) {
        // A loop in a damaged file would never reach the top.
        if (depth > kDepthLimit) {
            status = DB_STATUS_BAD_ARGUMENT;
            break;
        }
        record.categoryId = record.parentId;
        if ((status = GetCategoryRecord(record)) == DB_STATUS_SUCCESS && record.name != kSeparator)
            text = CategoryPathLevel(record.name) + kSeparator + text;
    }
    if (status != DB_STATUS_SUCCESS) {
        path.clear();
        return status;
    }
    path += text;
    return DB_STATUS_SUCCESS;
}

int CDBCategoryTable::ResolveCategoryPath(const std::string& path, bool create, std::int32_t iconId, int& created,
                                          std::int64_t& categoryId)
{
    auto* roots = dynamic_cast<CDBCategoryRootTable*>(GetConnection()->GetTable(DBTableKind::CategoryRoot));
    if (!roots)
        return DB_STATUS_TABLE_MISSING;
    const std::vector<std::string> levels = CategoryPathLevels(path);
    const std::string& first = levels.front();
    CDBCategoryRootRec root;
    CDBCategoryRec current;
    int status = roots->FindRootByName(first, root);
    if (status == DB_STATUS_SUCCESS) {
        if ((status = GetRootCategory(root.categoryRootId, current)) != DB_STATUS_SUCCESS)
            return status;
    } else if (status == DB_STATUS_NOT_FOUND && create) {
        root.name = first;
        root.iconId = iconId;
        if ((status = roots->AddRootRecord(root)) != DB_STATUS_SUCCESS)
            return status;
        current.categoryRootId = root.categoryRootId;
        current.name = first;
        if ((status = AddCategoryRecord(0, current, false)) != DB_STATUS_SUCCESS)
            return status;
        created = 1;
    } else {
        return status;
    }
    categoryId = current.categoryId;
    for (std::size_t i = 1; i < levels.size(); ++i) {
        const std::string& level = levels[i];
        std::int64_t child = 0;
        if ((status = FindChildIDByName(current.categoryId, level, child)) != DB_STATUS_SUCCESS)
            return status;
        if (child != 0) {
            current.categoryId = child;
            if ((status = GetCategoryRecord(current)) != DB_STATUS_SUCCESS)
                return status;
        } else if (create) {
            CDBCategoryRec added;
            added.categoryRootId = current.categoryRootId;
            added.name = level;
            if ((status = AddCategoryRecord(current.categoryId, added, false)) != DB_STATUS_SUCCESS)
                return status;
            current = added;
            created = 1;
        } else {
            continue;
        }
        categoryId = current.categoryId;
    }
    return DB_STATUS_SUCCESS;
}
