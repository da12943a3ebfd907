// The LookupList and LookupListItem tables: reading, finding, adding and editing lists and items,
// the default lists of a new catalogue, the keyword import and export, and the merge hooks.

#include "catalogue/tables/LookupListTables.h"

#include "catalogue/tables/ExifLists.h"
#include "catalogue/tables/RelationQuery.h"
#include "platform/base/Text.h"

#include <functional>

namespace {

constexpr const char* kListTable = "LookupList";
constexpr const char* kItemTable = "LookupListItem";
constexpr const char* kListId = "LUL_ID";
constexpr const char* kItemId = "LLITEM_ID";
constexpr const char* kLookupListLiveIdTag = "ID_ND_TAG";
constexpr const char* kListTag = "LL_ID_TAG";
constexpr std::size_t kTextWidth = 255;

// A stored text: cut to the column width on a character boundary.
std::string Stored(const std::string& text)
{
    return text.substr(0, Utf8CutLength(text.data(), text.size(), kTextWidth));
}

// "COLUMN = PADR(literal, 255)": the whole stored value, never one that merely begins with it.
std::string WholeValue(const char* column, const std::string& text, bool upper = false)
{
    std::string literal;
    CDBTableBase::QuoteForExpression(Stored(text), literal);
    if (upper)
        for (char& c : literal)
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return std::string(upper ? "UPPER(" : "") + column + (upper ? ")" : "") + " = PADR(" + literal + ", 255)";
}

std::string ListIs(std::int64_t listId)
{
    return std::string(kListId) + " = " + std::to_string(listId);
}

constexpr const char* kLookupListLive = ".NOT. DELETED()";

std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string Lowered(std::string text)
{
    for (char& c : text)
        c = AsciiToLower(c);
    return text;
}

// Runs the query on the table and reads its first composite record with read; the read's status,
// DB_STATUS_NOT_FOUND when the query finds nothing, or the query's failure.
int FirstMatch(CDBTableBase& table, const std::string& query, const std::function<int()>& read)
{
    RelationQuery relation(table);
    int status = relation.SetQuery(query.c_str());
    if (status != DB_STATUS_SUCCESS)
        return status;
    bool found = false;
    int readStatus = DB_STATUS_SUCCESS;
    status = relation.ForEach([&]() -> int {
        found = true;
        readStatus = read();
        return DB_STATUS_CANCELLED; // the first record is enough
    });
    if (found)
        return readStatus;
    return status == DB_STATUS_SUCCESS ? DB_STATUS_NOT_FOUND : status;
}


// The list of the source's current item as the LookupList merge renumbered it (0 when it did not).
std::int64_t MergedListId(CDBTableBase& items, CDBTableBase* source)
{
    CDBTableBase* lists = items.GetConnection()->GetTable(DBTableKind::LookupList);
    if (!lists)
        return 0;
    auto it = lists->GetIdRemap().find(source->GetFieldInt64(source->FindColumn(kListId)));
    return it == lists->GetIdRemap().end() ? 0 : it->second;
}

} // namespace

// ======== LookupList

int CDBLookupListTable::Create()
{
    return CreateTableAs(kListTable, 0);
}

int CDBLookupListTable::Open(int flag)
{
    return OpenTable(kListTable, flag);
}

int CDBLookupListTable::GetTagInfo(DBTagList&, std::string& idColumn, const char*)
{
    idColumn = kListId;
    return DB_STATUS_SUCCESS;
}

int CDBLookupListTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"NAME", r4str, 255, 0, 0},
                       {"KEY_NAME", r4str, 255, 0, 0},
                       {"VALUE_NAME", r4str, 255, 0, 0},
                       {"IS_KEY_HD", r4int, 4, 0, 0},
                       {"IS_KEY_AT", r4int, 4, 0, 0}};
    DBTagList tags;
    return CreateTable(kListId, &fields, &tags, name, flags);
}

int CDBLookupListTable::ReadRecord(CDBLookupListRec& record)
{
    record.listId = GetFieldInt64(FindColumn(kListId));
    GetFieldString(FindColumn("NAME"), record.name);
    GetFieldString(FindColumn("KEY_NAME"), record.keyName);
    GetFieldString(FindColumn("VALUE_NAME"), record.valueName);
    record.isKeyHd = static_cast<BYTE>(GetFieldInt(FindColumn("IS_KEY_HD")));
    record.isKeyAt = static_cast<BYTE>(GetFieldInt(FindColumn("IS_KEY_AT")));
    record.TS = GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

int CDBLookupListTable::GetRecordByID(std::int64_t listId, CDBLookupListRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(GetDataHandle(), FindTag(kLookupListLiveIdTag));
    int rc = SeekNumber(listId);
    if (rc < 0)
        return ToStatus(rc);
    return rc == 0 ? ReadRecord(record) : DB_STATUS_NOT_FOUND;
}

int CDBLookupListTable::FindByName(const char* name, CDBLookupListRec& record)
{
    if (!name)
        return DB_STATUS_BAD_ARGUMENT;
    return FirstMatch(*this, WholeValue("NAME", name) + " .AND. " + kLookupListLive,
                      [&] { return ReadRecord(record); });
}

int CDBLookupListTable::AssignColumns(const CDBLookupListRec& record)
{
    const struct {
        const char* column;
        const std::string& text;
    } texts[] = {{"NAME", record.name}, {"KEY_NAME", record.keyName}, {"VALUE_NAME", record.valueName}};
    int status = DB_STATUS_SUCCESS;
    for (const auto& t : texts)
        if (status == DB_STATUS_SUCCESS)
            status = SetFieldString(FindColumn(t.column), Stored(t.text).c_str());
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt(FindColumn("IS_KEY_HD"), static_cast<signed char>(record.isKeyHd));
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt(FindColumn("IS_KEY_AT"), static_cast<signed char>(record.isKeyAt));
    return status;
}

int CDBLookupListTable::AddRecord(CDBLookupListRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    if ((status = AssignColumns(record)) == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS) {
        record.listId = GetFieldInt64(FindColumn(kListId));
        record.TS = GetTimeStamp();
    }
    // The engine keeps a new record locked for its appender.
    return UnlockRecord(status);
}

int CDBLookupListTable::EditRecord(CDBLookupListRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = LockLiveRecord(record.listId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return WriteStampedRow(record.TS, [&] { return AssignColumns(record); });
}

int CDBLookupListTable::GetRecordList(LookupListRecCollection& lists)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag(kLookupListLiveIdTag));
    int rc = d4top(data);
    for (; rc == r4success; rc = d4skip(data, 1)) {
        auto* record = new CDBLookupListRec;
        ReadRecord(*record);
        if (!lists.Add(record->listId, record)) {
            delete record;
            return DB_STATUS_DUPLICATE_KEY;
        }
    }
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBLookupListTable::CreateList(const std::string& name, BYTE isKeyHd, BYTE isKeyAt, std::int64_t& listId)
{
    listId = 0;
    if (!IsOpen()) {
        int status = Open(0);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    CDBLookupListRec list;
    list.name = name;
    list.keyName = name + "Key";
    list.valueName = name + "Value";
    list.isKeyHd = isKeyHd;
    list.isKeyAt = isKeyAt;
    int status = AddRecord(list);
    if (status == DB_STATUS_SUCCESS)
        listId = list.listId;
    return status;
}

int CDBLookupListTable::CreateImageTypeList(std::int64_t& listId)
{
    return CreateList("ImageType", kDBByteNotSet, kDBByteNotSet, listId);
}

int CDBLookupListTable::CreateMediaTypeList(std::int64_t& listId)
{
    return CreateList("MediaType", kDBByteNotSet, kDBByteNotSet, listId);
}

int CDBLookupListTable::CreateKeywordList(std::int64_t& listId)
{
    return CreateList("Keyword", 1, 1, listId);
}

int CDBLookupListTable::CreateNamedList(const char* name, std::int64_t& listId)
{
    if (!name) {
        listId = 0;
        return DB_STATUS_BAD_ARGUMENT;
    }
    return CreateList(name, 1, kDBByteNotSet, listId);
}

int CDBLookupListTable::CreateRatingList(std::int64_t& listId)
{
    int status = CreateList("Rating", 1, kDBByteNotSet, listId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    auto* items = dynamic_cast<CDBLookupListItemTable*>(GetConnection()->GetTable(DBTableKind::LookupListItem));
    if (!items)
        return DB_STATUS_TABLE_MISSING;
    if (!items->IsOpen() && (status = items->Open(0)) != DB_STATUS_SUCCESS)
        return status;
    const char* const values[] = {"Unrated", "Rating 1", "Rating 2", "Rating 3", "Rating 4", "Rating 5"};
    for (int key = 0; key <= 5 && status == DB_STATUS_SUCCESS; ++key) {
        CDBLookupListItemRec item;
        item.listId = listId;
        item.key = std::to_string(key);
        item.value = values[key];
        status = items->AddRecord(0, item); // the list's keys are the caller's (IS_KEY_AT is not 1)
    }
    return status;
}

// ---- merge

int CDBLookupListTable::FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId)
{
    found = 0;
    oldId = source->GetFieldInt64(source->FindColumn(kListId));
    std::string name;
    source->GetFieldString(source->FindColumn("NAME"), name);
    int status = FirstMatch(*this, WholeValue("NAME", name) + " .AND. " + kLookupListLive, [&] {
        found = 1;
        newId = GetFieldInt64(FindColumn(kListId));
        return DB_STATUS_SUCCESS;
    });
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

int CDBLookupListTable::UpdateExisting(CDBTableBase* source, std::int64_t newId, int)
{
    int status = LockLiveRecord(newId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    status = ToStatus(f4assignField(FindColumn("KEY_NAME"), source->FindColumn("KEY_NAME")));
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(f4assignField(FindColumn("VALUE_NAME"), source->FindColumn("VALUE_NAME")));
    for (const char* flag : {"IS_KEY_HD", "IS_KEY_AT"})
        if (status == DB_STATUS_SUCCESS)
            status = ToStatus(f4assignField(FindColumn(flag), source->FindColumn(flag)));
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    return UnlockRecord(status);
}

int CDBLookupListTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int)
{
    return RestoreRecord(source, newId);
}

int CDBLookupListTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    int status = CopyCurrentRecordFrom(source);
    if (status == DB_STATUS_SUCCESS)
        lastId = GetFieldInt64(FindColumn(kListId));
    return status;
}

// ======== LookupListItem

int CDBLookupListItemTable::Create()
{
    return CreateTableAs(kItemTable, 0);
}

int CDBLookupListItemTable::Open(int flag)
{
    return OpenTable(kItemTable, flag);
}

int CDBLookupListItemTable::AddDefaultRecords()
{
    return FillExifLists();
}

int CDBLookupListItemTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({kListTag, kListId, "", 0, 0});
    idColumn = kItemId;
    return DB_STATUS_SUCCESS;
}

int CDBLookupListItemTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{kListId, r4double, 8, 0, 0}, {"KEY", r4str, 255, 0, 0}, {"VALUE", r4str, 255, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, name);
    return CreateTable(kItemId, &fields, &tags, name, flags);
}

int CDBLookupListItemTable::ReadRecord(CDBLookupListItemRec& record)
{
    record.itemId = GetFieldInt64(FindColumn(kItemId));
    record.listId = GetFieldInt64(FindColumn(kListId));
    GetFieldString(FindColumn("KEY"), record.key);
    GetFieldString(FindColumn("VALUE"), record.value);
    record.TS = GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

int CDBLookupListItemTable::GetRecordByID(std::int64_t itemId, CDBLookupListItemRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = LockLiveRecord(itemId);
    if (status == DB_STATUS_SUCCESS)
        status = ReadRecord(record);
    // Nothing was locked when the row is missing.
    return status == DB_STATUS_NOT_FOUND ? status : UnlockRecord(status);
}

int CDBLookupListItemTable::GetRecordList(std::int64_t listId, LookupListItemRecCollection& items)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(GetDataHandle(), FindTag(kLookupListLiveIdTag));
    RelationQuery relation(*this);
    int status = relation.SetQuery((ListIs(listId) + " .AND. " + kLookupListLive).c_str());
    if (status == DB_STATUS_SUCCESS)
        status = relation.ForEach([&]() -> int {
            auto* record = new CDBLookupListItemRec;
            ReadRecord(*record);
            if (items.Add(record->itemId, record))
                return DB_STATUS_SUCCESS;
            delete record;
            return DB_STATUS_DUPLICATE_KEY;
        });
    return UnlockRecord(status);
}

int CDBLookupListItemTable::FindOne(const std::string& query, std::int64_t& itemId)
{
    itemId = 0;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    return FirstMatch(*this, query, [&] {
        itemId = GetFieldInt64(FindColumn(kItemId));
        return DB_STATUS_SUCCESS;
    });
}

int CDBLookupListItemTable::GetItemIDByKey(std::int64_t listId, const char* key, std::int64_t& itemId)
{
    if (!key)
        return DB_STATUS_BAD_ARGUMENT;
    return FindOne(WholeValue("KEY", key) + " .AND. " + ListIs(listId) + " .AND. " + kLookupListLive, itemId);
}

int CDBLookupListItemTable::FindByKey(std::int64_t listId, const char* key, int& found)
{
    found = 0;
    std::int64_t itemId = 0;
    int status = GetItemIDByKey(listId, key, itemId);
    if (status == DB_STATUS_SUCCESS)
        found = 1;
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

int CDBLookupListItemTable::FindByValueNoCase(std::int64_t listId, const char* value, std::int64_t& itemId)
{
    if (!value)
        return DB_STATUS_BAD_ARGUMENT;
    return FindOne(WholeValue("VALUE", value, true) + " .AND. " + ListIs(listId) + " .AND. " + kLookupListLive, itemId);
}

int CDBLookupListItemTable::FindByValueWalk(std::int64_t listId, const char* value, int& found, std::int64_t& itemId)
{
    found = 0;
    itemId = 0;
    if (!IsOpen() || !value)
        return DB_STATUS_SUCCESS;
    const std::string wanted = Lowered(value);
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag(kListTag));
    for (int rc = SeekNumber(listId); rc == 0; rc = SeekNextNumber(listId)) {
        std::string stored;
        GetFieldString(FindColumn("VALUE"), stored);
        if (!d4deleted(data) && Lowered(stored) == wanted) {
            found = 1;
            itemId = GetFieldInt64(FindColumn(kItemId));
            break; // the table stays on the match
        }
    }
    return DB_STATUS_SUCCESS;
}

int CDBLookupListItemTable::CheckListHasNoItems(std::int64_t listId)
{
    std::int64_t itemId = 0;
    int status = FindOne(ListIs(listId) + " .AND. " + kLookupListLive, itemId);
    if (status == DB_STATUS_SUCCESS)
        return DB_STATUS_IN_USE;
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

int CDBLookupListItemTable::AddRecord(int generateKey, CDBLookupListItemRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = DB_STATUS_SUCCESS;
    if (!generateKey) {
        record.key = Trimmed(record.key);
        int found = 0;
        if ((status = FindByKey(record.listId, record.key.c_str(), found)) != DB_STATUS_SUCCESS)
            return status;
        if (found)
            return DB_STATUS_ALREADY_EXISTS;
    }
    CDBTableBase* lists = GetConnection()->GetTable(DBTableKind::LookupList);
    if (!lists || !lists->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    if ((status = lists->RequireID(record.listId)) != DB_STATUS_SUCCESS)
        return status;

    DATA4* data = GetDataHandle();
    if ((status = ToStatus(d4appendStart(data, 0))) != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = SetFieldInt64(FindColumn(kListId), record.listId);
    // Numbered over by the engine unless the ids are kept (KeepGivenRecordIds).
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn(kItemId), record.itemId);
    if (status == DB_STATUS_SUCCESS && !generateKey)
        status = SetFieldString(FindColumn("KEY"), Stored(record.key).c_str());
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldString(FindColumn("VALUE"), Stored(record.value).c_str());
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS) {
        record.itemId = GetFieldInt64(FindColumn(kItemId));
        record.TS = GetTimeStamp();
        if (generateKey) {
            // The item's key is its own id; the caller's record keeps the key it gave.
            status = SetFieldString(FindColumn("KEY"), std::to_string(record.itemId).c_str());
            if (status == DB_STATUS_SUCCESS)
                status = WriteRecord();
        }
    }
    return UnlockRecord(status);
}

int CDBLookupListItemTable::EditRecord(CDBLookupListItemRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = LockLiveRecord(record.itemId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return WriteStampedRow(record.TS, [&] {
        int written = SetFieldString(FindColumn("KEY"), Stored(record.key).c_str());
        return written == DB_STATUS_SUCCESS ? SetFieldString(FindColumn("VALUE"), Stored(record.value).c_str())
                                            : written;
    });
}

int CDBLookupListItemTable::AddItemFromString(std::int64_t listId, const char* key, int generateKey, UINT stringId)
{
    CDBLookupListItemRec item;
    item.listId = listId;
    item.key = key ? key : "";
    item.value = ExifListText(stringId);
    return AddRecord(generateKey, item);
}

int CDBLookupListItemTable::ImportItems(MaintenanceProgress* receiver, const std::vector<LookupImportEntry>& entries,
                                        int options, std::int64_t listId)
{
    int status = DB_STATUS_SUCCESS;
    for (const LookupImportEntry& entry : entries) {
        if (receiver && !receiver->Step(1))
            return DB_STATUS_CANCELLED;
        std::optional<std::string> newText = entry.newText;
        int found = 0;
        std::int64_t itemId = 0;
        if (newText) {
            // A new text that another item holds already would make two items of one value.
            FindByValueWalk(listId, newText->c_str(), found, itemId);
            if (found)
                newText.reset();
        }
        FindByValueWalk(listId, entry.text.c_str(), found, itemId);
        if (!found) {
            CDBLookupListItemRec item;
            item.listId = listId;
            item.value = entry.text;
            status = AddRecord(1, item);
        } else if (!(options & DB_IMPORT_KEEP_VALUES) && newText) {
            CDBLookupListItemRec item;
            ReadRecord(item); // the row the walk stopped on
            item.value = *newText;
            status = EditRecord(item);
        }
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return status;
}

int CDBLookupListItemTable::ExportValuesToXml(ILookupValueElement* element, std::int64_t listId)
{
    if (!element)
        return DB_STATUS_BAD_ARGUMENT;
    LookupListItemRecCollection items(true);
    int status = GetRecordList(listId, items);
    if (status != DB_STATUS_SUCCESS)
        return status;
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        element->AppendValueChild(items.GetAt(i)->value);
    return status;
}

int CDBLookupListItemTable::FillExifLists()
{
    auto* lists = dynamic_cast<CDBLookupListTable*>(GetConnection()->GetTable(DBTableKind::LookupList));
    if (!lists)
        return DB_STATUS_TABLE_MISSING;
    std::size_t count = 0;
    const ExifList* exif = ExifLists(count);
    for (std::size_t i = 0; i < count; ++i) {
        CDBLookupListRec list;
        int status = lists->FindByName(ExifListText(exif[i].nameId).c_str(), list);
        if (status != DB_STATUS_SUCCESS)
            return status;
        for (std::size_t j = 0; j < exif[i].itemCount; ++j) {
            // An item that cannot be added leaves the others to be added.
            AddItemFromString(list.listId, exif[i].items[j].key, list.isKeyAt == 1 ? 1 : 0, exif[i].items[j].valueId);
        }
    }
    return DB_STATUS_SUCCESS;
}

// ---- merge

int CDBLookupListItemTable::FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId)
{
    found = 0;
    oldId = source->GetFieldInt64(source->FindColumn(kItemId));
    const std::int64_t listId = MergedListId(*this, source);
    std::string value;
    source->GetFieldString(source->FindColumn("VALUE"), value);
    int status =
        FindOne("(" + WholeValue("VALUE", value) + ") .AND. (" + ListIs(listId) + ") .AND. " + kLookupListLive, newId);
    if (status == DB_STATUS_SUCCESS)
        found = 1;
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

int CDBLookupListItemTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int)
{
    int status = RestoreRecord(source, newId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    const std::int64_t listId = MergedListId(*this, source);
    if ((status = LockRecord(d4recNo(GetDataHandle()))) != DB_STATUS_SUCCESS)
        return status;
    status = SetFieldInt64(FindColumn(kListId), listId);
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    return UnlockRecord(status);
}

int CDBLookupListItemTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    int status = CopyCurrentRecordFrom(source);
    if (status == DB_STATUS_SUCCESS)
        lastId = GetFieldInt64(FindColumn(kItemId));
    return status;
}
