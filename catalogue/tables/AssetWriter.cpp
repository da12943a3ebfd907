// Writing asset rows: adding a new asset, editing a row read before (refused when it changed in
// between), updating a row found by id or by folder and name; and the Asset table's own index
// descriptions for an index rebuild.

#include "catalogue/tables/AssetTable.h"

#include <mutex>
#include <vector>

namespace {

constexpr const char* kWriterIdColumn = "ASSET_ID";

// Serialises the appends of new rows by every Asset table object of the process, from the
// duplicate-name check to the end of the add. Made once and never destroyed, so that no table
// object can outlive it. Lock order (AddRecord): the folder creation lock when the row is a new
// folder's entry (FolderTable.cpp), this lock, then the engine's: the Asset table's header lock
// with the new record's lock (the append), the index update lock, the memo file's lock; then the
// same for the side tables and the keyword rows.
std::mutex& AppendLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// The values that a write is about to store; a write that fails marks them modified again, so
// that the caller's retry stores them.
class PendingValues {
public:
    explicit PendingValues(DBTypedValueSet* values)
    {
        for (std::int32_t i = 0; values && i < values->GetCount(); ++i)
            if (values->GetAt(i)->IsModified())
                pending_.push_back(values->GetAt(i));
    }
    void Restore()
    {
        for (DBTypedValue* value : pending_)
            value->SetMarkModified();
    }

private:
    std::vector<DBTypedValue*> pending_;
};

// Writes the columns of a record's changed mask into the current record, in a fixed order, until
// one fails.
class ColumnWriter {
public:
    ColumnWriter(CDBTableBase& table, std::uint32_t mask) : table_(table), mask_(mask) {}

    int status() const { return status_; }
    std::uint32_t dateChanges() const { return dates_; }

    void Id(std::uint32_t bit, const char* name, std::int64_t value)
    {
        if (FIELD4* c = Column(bit, name))
            status_ = table_.SetFieldInt64(c, value);
    }
    void Long(std::uint32_t bit, const char* name, std::int32_t value)
    {
        if (FIELD4* c = Column(bit, name))
            status_ = table_.SetFieldLong(c, value);
    }
    void Flag(std::uint32_t bit, const char* name, BYTE value)
    {
        if (FIELD4* c = Column(bit, name))
            status_ = table_.SetFieldInt(c, static_cast<signed char>(value));
    }
    void Double(std::uint32_t bit, const char* name, double value)
    {
        if (FIELD4* c = Column(bit, name))
            status_ = table_.ToStatus(f4assignDouble(c, value));
    }
    void Text(std::uint32_t bit, const char* name, const std::string& value)
    {
        if (FIELD4* c = Column(bit, name))
            status_ = table_.SetFieldString(c, value.c_str());
    }
    void Memo(std::uint32_t bit, const char* name, const std::string& value)
    {
        if (!Wanted(bit))
            return;
        FIELD4* c = table_.FindMemoColumn(name);
        status_ = c ? table_.ToStatus(f4memoAssignN(c, value.data(), static_cast<unsigned>(value.size())))
                    : DB_STATUS_BAD_ARGUMENT;
    }
    // A time the column cannot hold leaves the column as it was, without an error.
    void Date(std::uint32_t bit, const char* name, const DBFileTime& value, std::uint32_t change)
    {
        FIELD4* c = Column(bit, name);
        if (!c)
            return;
        FILETIME time = value.ToFileTime();
        int written = table_.SetDateTime(c, time, false);
        if (written == DB_STATUS_DATE_OUT_OF_RANGE)
            return;
        status_ = written;
        if (written == DB_STATUS_SUCCESS)
            dates_ |= change;
    }

private:
    bool Wanted(std::uint32_t bit) const { return status_ == DB_STATUS_SUCCESS && (mask_ & bit); }
    FIELD4* Column(std::uint32_t bit, const char* name)
    {
        if (!Wanted(bit))
            return nullptr;
        FIELD4* c = table_.FindColumn(name);
        if (!c)
            status_ = DB_STATUS_BAD_ARGUMENT;
        return c;
    }

    CDBTableBase& table_;
    std::uint32_t mask_;
    int status_ = DB_STATUS_SUCCESS;
    std::uint32_t dates_ = 0;
};

} // namespace

int CDBAssetTable::WriteColumns(const CDBAssetRec& r, bool withFolder, std::uint32_t& dateChanges)
{
    ColumnWriter w(*this, r.modifiedMask);
    w.Id(ASSET_FIELD_FILE_TYPE_ID, "FILE_TP_ID", r.fileTypeId);
    if (withFolder)
        w.Id(ASSET_FIELD_FOLDER_ID, "FOLDER_ID", r.folderId);
    w.Text(ASSET_FIELD_NAME, "NAME", r.name);
    w.Long(ASSET_FIELD_CRC, "CRC", r.crc);
    w.Long(ASSET_FIELD_SORT_ORDER, "SORT_ORDER", r.sortOrder);
    w.Flag(ASSET_FIELD_READ_ONLY, "ISREADONLY", r.isReadOnly);
    w.Flag(ASSET_FIELD_HIDDEN, "ISHIDDEN", r.isHidden);
    w.Flag(ASSET_FIELD_HAS_AUDIO, "HASASAUDIO", r.hasAudio);
    w.Flag(ASSET_FIELD_HAS_COLOUR_PROFILE, "HASEMCPROF", r.hasColourProfile);
    w.Flag(ASSET_FIELD_HAS_EXIF_SCAN, "HASEXIFSCN", r.hasExifScan);
    w.Long(ASSET_FIELD_ATTRIBUTES, "ATTRS", r.attributes);
    w.Date(ASSET_FIELD_MODIFIED, "FTMODIFIED", r.modified, DB_CHANGED_MODIFIED);
    w.Date(ASSET_FIELD_CREATED, "FTCREATED", r.created, DB_CHANGED_CREATED);
    w.Date(ASSET_FIELD_ACCESSED, "FTACCESSED", r.accessed, 0);
    w.Date(ASSET_FIELD_DATABASE_DATE, "QORDATE", r.databaseDate, DB_CHANGED_DATABASE_DATE);
    w.Date(ASSET_FIELD_EXIF_DATE, "EXIFDATE", r.exifDate, DB_CHANGED_EXIF_DATE);
    w.Date(ASSET_FIELD_LAST_SCAN_COMPLETE, "LMTSCNCMPL", r.lastScanComplete, 0);
    w.Double(ASSET_FIELD_SIZE, "SIZE", r.size);
    w.Long(ASSET_FIELD_WIDTH, "WIDTH", r.width);
    w.Long(ASSET_FIELD_HEIGHT, "HEIGHT", r.height);
    w.Long(ASSET_FIELD_BITS_PER_PIXEL, "BPP", r.bitsPerPixel);
    w.Long(ASSET_FIELD_PAGES, "NUM_PAGES", r.pages);
    w.Id(ASSET_FIELD_IMAGE_TYPE, "IMAGE_TYPE", r.imageType);
    w.Memo(ASSET_FIELD_CAPTION, "CAPTION", r.caption);
    w.Memo(ASSET_FIELD_AUTHOR, "AUTHOR", r.author);
    w.Memo(ASSET_FIELD_NOTES, "NOTES", r.notes);
    w.Long(ASSET_FIELD_RATING, "RATING", r.rating);
    dateChanges = w.dateChanges();
    return w.status();
}

// Steps 4 to 8 of an add: the new row with its creation date and the changed columns, appended;
// the engine keeps it locked for this table until the row is unlocked.
int CDBAssetTable::AppendNewRow(CDBAssetRec& record, std::uint32_t& dateChanges)
{
    DATA4* data = GetDataHandle();
    FIELD4* id = FindColumn(kWriterIdColumn);
    FIELD4* created = FindColumn("RECCREDATE");
    if (!id || !created)
        return DB_STATUS_TABLE_MISSING;
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    // With automatic numbering off the row keeps the record's id; with it on the engine numbers it.
    status = SetFieldInt64(id, record.assetId);
    FILETIME now{};
    if (status == DB_STATUS_SUCCESS)
        status = SetDateTime(created, now, true);
    if (status == DB_STATUS_SUCCESS) {
        record.recordCreated = DBFileTime(now);
        status = WriteColumns(record, true, dateChanges);
    }
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS)
        record.assetId = GetFieldInt64(id);
    return status;
}

int CDBAssetTable::AddRecord(CDBAssetRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = RequireIn(DBTableKind::Folder, record.folderId);
    if (status == DB_STATUS_SUCCESS)
        status = RequireIn(DBTableKind::FileType, record.fileTypeId);
    if (status != DB_STATUS_SUCCESS)
        return status;

    // The name is looked for under the lock, so that no other connection of the process can add it
    // between the look and the append. Under it the engine's header and record locks are only
    // tried, a finite number of times: a connection holding one of them may be waiting for this
    // lock. The index update lock and the memo file's lock are waited for: their holders are within
    // one record's write, or within a seek or a walk's stretch, and none of them waits for this
    // lock (a walk changes none of the tables it holds).
    std::lock_guard<std::mutex> hold(AppendLock());
    FiniteLockAttempts finite(GetEngine());
    std::int64_t existing = 0;
    status = FindAssetByName(record.folderId, record.name.c_str(), existing);
    if (status == DB_STATUS_SUCCESS)
        return DB_STATUS_ALREADY_EXISTS;
    if (status != DB_STATUS_NOT_FOUND)
        return status;

    const std::int64_t givenId = record.assetId;
    DBTypedValueSet* values = record.fieldValues.get();
    PendingValues pending(values);
    std::uint32_t dateChanges = 0;
    status = AppendNewRow(record, dateChanges);
    if (status != DB_STATUS_SUCCESS) {
        record.assetId = givenId;
        return status;
    }
    Int64IdList listFields;
    status = WriteTypedValues(values, listFields, record.assetId);
    status = UnlockRecord(status);
    // Read after the unlock: values stored in Asset columns are written, and stamped, by it.
    FILETIME stamp{};
    GetDateTime(nullptr, stamp);
    if (status == DB_STATUS_SUCCESS && listFields.Count() > 0)
        status = AddKeywordValues(record.assetId, listFields, values);
    if (status != DB_STATUS_SUCCESS) {
        // A half-written asset would keep its name from being added again: it goes whole.
        DeleteByID(record.assetId);
        pending.Restore();
        record.assetId = givenId;
        return status;
    }
    record.TS = DBFileTime(stamp);
    record.modifiedMask = 0;
    if (dateChanges != 0)
        GetConnection()->MarkChanged(dateChanges);
    return DB_STATUS_SUCCESS;
}

// The rest of an edit (readBack) or an update, on the row locked by the caller: the columns, the
// typed values, the unlock, then the keyword rows.
int CDBAssetTable::ChangeLockedRow(CDBAssetRec& record, std::int64_t assetId, bool readBack)
{
    DBTypedValueSet* values = record.fieldValues.get();
    PendingValues pending(values);
    std::uint32_t dateChanges = 0;
    Int64IdList listFields;
    int status = WriteColumns(record, readBack, dateChanges);
    if (status == DB_STATUS_SUCCESS)
        status = WriteTypedValues(values, listFields, assetId);
    if (status == DB_STATUS_SUCCESS && !readBack)
        status = WriteRecord();
    status = UnlockRecord(status);
    if (status == DB_STATUS_SUCCESS && readBack) {
        record.folderId = GetFieldInt64(FindColumn("FOLDER_ID"));
        FILETIME stamp{};
        GetDateTime(nullptr, stamp);
        record.TS = DBFileTime(stamp);
    }
    if (status == DB_STATUS_SUCCESS)
        status = UpdateKeywordValues(assetId, listFields, values);
    if (status != DB_STATUS_SUCCESS) {
        pending.Restore();
        return status;
    }
    record.modifiedMask = 0;
    if (dateChanges != 0)
        GetConnection()->MarkChanged(dateChanges);
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::EditRecord(CDBAssetRec& record)
{
    int status = SeekLiveId(record.assetId);
    if (status == DB_STATUS_SUCCESS && (record.modifiedMask & ASSET_FIELD_FOLDER_ID))
        status = RequireIn(DBTableKind::Folder, record.folderId);
    if (status == DB_STATUS_SUCCESS && (record.modifiedMask & ASSET_FIELD_FILE_TYPE_ID))
        status = RequireIn(DBTableKind::FileType, record.fileTypeId);
    if (status == DB_STATUS_SUCCESS)
        status = LockRecord(d4recNo(GetDataHandle()));
    if (status != DB_STATUS_SUCCESS)
        return status;
    // The lock read the row again: its TS is the one to compare.
    if (CompareDateTime(record.TS.ToFileTime()) != 0)
        return UnlockRecord(DB_STATUS_ROW_CHANGED);
    return ChangeLockedRow(record, record.assetId, true);
}

int CDBAssetTable::UpdateRecord(CDBAssetRec& record)
{
    // Found by name, the row's own id is the one its values and keywords are written under.
    std::int64_t assetId = record.assetId;
    int status = assetId != 0 ? SeekLiveId(assetId) : FindAssetByName(record.folderId, record.name.c_str(), assetId);
    if (status == DB_STATUS_SUCCESS && (record.modifiedMask & ASSET_FIELD_FILE_TYPE_ID))
        status = RequireIn(DBTableKind::FileType, record.fileTypeId);
    if (status == DB_STATUS_SUCCESS)
        status = LockRecord(d4recNo(GetDataHandle()));
    if (status != DB_STATUS_SUCCESS)
        return status;
    return ChangeLockedRow(record, assetId, false);
}

DBTagList CDBAssetTable::OwnTags()
{
    return {{"NAME_TAG", "UPPER(LEFT(NAME, 240))", "", 0, 0},
            {"F_ID_TAG", "FOLDER_ID", "", 0, 0},
            {"FTYPID_TAG", "FILE_TP_ID", "", 0, 0}};
}

int CDBAssetTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    DBTagList own = OwnTags();
    tags.insert(tags.end(), own.begin(), own.end());
    idColumn = kWriterIdColumn;
    return AppendIndexedFieldTags(catalogue_, 0, tags);
}
