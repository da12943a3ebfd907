#include "core/DBRecords.h"
#include "core/DBTypedValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// ---- DBFileTime ----

TEST(DBFileTimeTest, TextFormRoundTripsToTheMillisecond)
{
    DBFileTime t;
    SYSTEMTIME st{2004, 3, 0, 15, 13, 45, 7, 250};
    t.FileTimeFromSystemTime(st);
    ASSERT_FALSE(t.IsFileTimeZero());
    EXPECT_EQ("20040315 13:45:07.250", t.Format());

    DBFileTime back;
    back.FileTimeFromDigitString("20040315 13:45:07.250");
    EXPECT_EQ(t.value, back.value);
    EXPECT_EQ(std::size_t(DBFileTime::kTextLength), t.Format().size());
}

TEST(DBFileTimeTest, ZeroHasItsOwnTextAndSystemTime)
{
    DBFileTime zero;
    EXPECT_EQ("00000000 00:00:00.000", zero.Format());
    SYSTEMTIME st{1, 2, 3, 4, 5, 6, 7, 8};
    zero.FileTimeToSystemTimeOrZero(&st);
    EXPECT_EQ(0,
              st.wYear + st.wMonth + st.wDayOfWeek + st.wDay + st.wHour + st.wMinute + st.wSecond + st.wMilliseconds);

    DBFileTime parsed(12345678ULL);
    parsed.FileTimeFromDigitString("00000000 00:00:00.000");
    EXPECT_EQ(0u, parsed.value);
}

TEST(DBFileTimeTest, ShortOrBadTextNeverReadsPastItsEnd)
{
    struct Case {
        const char* text;
        const char* formatted;
    } cases[] = {
        {"2004", "00000000 00:00:00.000"}, // month 0: no date
        {"200403", "00000000 00:00:00.000"},
        {"20040315", "20040315 00:00:00.000"},
        {"20040315 13:4", "20040315 13:04:00.000"},
        {"20040315 xx:45:07.250", "20040315 00:45:07.250"},
        {"", "00000000 00:00:00.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<char[]> exact(new char[std::strlen(c.text) + 1]);
        std::strcpy(exact.get(), c.text);
        DBFileTime t;
        t.FileTimeFromDigitString(exact.get());
        EXPECT_EQ(c.formatted, t.Format());
    }
}

TEST(DBFileTimeTest, ComparesInWholeMilliseconds)
{
    EXPECT_TRUE(DBFileTime(9999).IsFileTimeZero());
    EXPECT_FALSE(DBFileTime(10000).IsFileTimeZero());
    DBFileTime a(50000), b(50100), c(60000);
    EXPECT_EQ(0, a.Compare(b));
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a <= b && a >= b && !(a < b) && !(a != b));
    EXPECT_EQ(-1, a.Compare(c));
    EXPECT_EQ(1, c.Compare(a));
    EXPECT_TRUE(a < c && c > a && a != c);
    // Unsigned division: the top bit does not make a value earlier.
    EXPECT_EQ(1, DBFileTime(0x8000000000000000ULL).Compare(a));
}

TEST(DBFileTimeTest, NowIsRecentAndCopiesOut)
{
    DBFileTime now;
    now.SetToNow();
    SYSTEMTIME st{};
    now.FileTimeToSystemTimeOrZero(&st);
    EXPECT_GE(st.wYear, 2020);
    FILETIME ft{};
    EXPECT_EQ(&ft, now.CopyTo(&ft));
    EXPECT_EQ(now.value, FileTimeToU64(ft));
}

// ---- Int64IdList ----

TEST(Int64IdListTest, CursorVisitsEveryIdOnceInOrder)
{
    Int64IdList list;
    std::int64_t out = 42;
    EXPECT_EQ(0, list.Count());
    EXPECT_FALSE(list.First(&out));
    EXPECT_FALSE(list.Next(&out));
    EXPECT_EQ(42, out);

    list.Add(5);
    EXPECT_TRUE(list.First(&out));
    EXPECT_EQ(5, out);
    EXPECT_FALSE(list.Next(&out));
    EXPECT_FALSE(list.Next(&out));

    const std::int64_t more[] = {7, 5, -1};
    list.AddRange(more, 3);
    std::vector<std::int64_t> seen;
    for (bool ok = list.First(&out); ok; ok = list.Next(&out))
        seen.push_back(out);
    EXPECT_EQ((std::vector<std::int64_t>{5, 7, 5, -1}), seen);
}

TEST(Int64IdListTest, AppendCopyAndClear)
{
    Int64IdList a;
    a.Add(1);
    a.Add(2);
    a.Append(a);
    ASSERT_EQ(4, a.Count());
    EXPECT_EQ(2, a.Data()[3]);

    Int64IdList b = a;
    a.Clear();
    EXPECT_EQ(0, a.Count());
    EXPECT_EQ(0, a.Capacity());
    EXPECT_EQ(nullptr, a.Data());
    EXPECT_EQ(4, b.Count());
    a.AddRange(nullptr, 3);
    a.AddRange(b.Data(), -1);
    EXPECT_EQ(0, a.Count());
}

TEST(Int64IdListTest, GrowsByHalfWhenFull)
{
    Int64IdList list;
    std::vector<std::int32_t> capacities;
    for (int i = 0; i < 6; ++i) {
        list.Add(i);
        capacities.push_back(list.Capacity());
    }
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3, 4, 6, 6}), capacities);
    std::vector<std::int64_t> many(20, 1);
    list.AddRange(many.data(), 20);
    EXPECT_EQ(26, list.Capacity());
}

// ---- the record classes, driven by one table of traits ----

// Each record type gives its fields as a tuple, the tuple of a new record, and a way to
// fill every field (owned parts included) with values unlike the initial ones.
template <class R> struct Traits;

std::vector<BYTE> Blob(const BYTE* data, std::int32_t length)
{
    return data ? std::vector<BYTE>(data, data + length) : std::vector<BYTE>{0xEE}; // 0xEE: none
}

std::vector<BYTE> SetBytes(const CDBAssetRec& r)
{
    if (!r.fieldValues)
        return {0xEE};
    std::vector<BYTE> out(static_cast<std::size_t>(r.fieldValues->SerializedSize()));
    r.fieldValues->Serialize(out.data(), static_cast<std::int64_t>(out.size()));
    return out;
}

std::vector<std::int64_t> Ids(const Int64IdList& l)
{
    return l.Data() ? std::vector<std::int64_t>(l.Data(), l.Data() + l.Count()) : std::vector<std::int64_t>{};
}

template <> struct Traits<CDBAssetRec> {
    static auto Fields(const CDBAssetRec& r)
    {
        return std::make_tuple(
            std::make_tuple(r.assetId, r.fileTypeId, r.folderId, r.imageType, r.name, r.crc, r.sortOrder, r.isReadOnly,
                            r.isHidden, r.hasAudio, r.hasColourProfile, r.hasExifScan, r.attributes),
            std::make_tuple(r.modified.value, r.created.value, r.accessed.value, r.databaseDate.value, r.exifDate.value,
                            r.lastScanComplete.value, r.recordCreated.value),
            std::make_tuple(r.size, r.width, r.height, r.bitsPerPixel, r.pages, r.caption, r.author, r.notes, r.rating,
                            SetBytes(r), r.TS.value, Ids(r.categoryIds)),
            std::make_tuple(r.categorised, r.hasText, r.spareValue, r.removable, r.folderPath, r.path, r.loadedMask,
                            r.modifiedMask, r.lookupStatus));
    }
    static auto Initial()
    {
        using S = std::string;
        return std::make_tuple(
            std::make_tuple(0LL, 0LL, 0LL, 0LL, S(), 0, -1, BYTE(0), BYTE(0), BYTE(0), BYTE(0), BYTE(0), 0),
            std::make_tuple(0ULL, 0ULL, 0ULL, 0ULL, 0ULL, 0ULL, 0ULL),
            std::make_tuple(0.0, 0, 0, 0, 0, S(), S(), S(), 0, std::vector<BYTE>{0xEE}, 0ULL,
                            std::vector<std::int64_t>{}),
            std::make_tuple(0, 0, 0, BYTE(0), S(), S(), 0u, 0u, BYTE(0)));
    }
    static void Fill(CDBAssetRec& r)
    {
        r.assetId = 1, r.fileTypeId = 2, r.folderId = 3, r.imageType = 4, r.name = "a.jpg", r.crc = 5;
        r.sortOrder = 6, r.isReadOnly = 1, r.isHidden = 1, r.hasAudio = 1, r.hasColourProfile = 1;
        r.hasExifScan = 255, r.attributes = 7;
        r.modified.value = 10, r.created.value = 11, r.accessed.value = 12, r.databaseDate.value = 13;
        r.exifDate.value = 14, r.lastScanComplete.value = 15, r.recordCreated.value = 16;
        r.size = 17.5, r.width = 18, r.height = 19, r.bitsPerPixel = 24, r.pages = 2;
        r.caption = "caption", r.author = "author", r.notes = "notes", r.rating = 3;
        DBTypedValue* text = DBTypedValue::MakeOfType(6, 77);
        text->SetString("keywords");
        r.GetOrCreateFieldValues()->AddValue(text);
        DBTypedValue* blob = DBTypedValue::MakeOfType(7, 78);
        const BYTE b[] = {1, 2};
        blob->SetBuffer(b, 2);
        r.fieldValues->AddValue(blob);
        r.TS.value = 20, r.categoryIds.Add(30), r.categoryIds.Add(31);
        r.categorised = 1, r.hasText = 1, r.spareValue = 9, r.removable = 1;
        r.folderPath = "/pics", r.path = "/pics/a.jpg", r.loadedMask = 0xFF, r.modifiedMask = 0x0F;
        r.lookupStatus = ASSET_ADDED;
    }
};

template <> struct Traits<CDBFolderRec> {
    static auto Fields(const CDBFolderRec& r)
    {
        return std::make_tuple(r.folderId, r.folderRootId, r.parentId, r.name, r.folderType, r.isExclude, r.attributes,
                               r.lastScan.value, r.shareDefinitionId, r.TS.value);
    }
    static auto Initial() { return std::make_tuple(0LL, 0LL, 0LL, std::string(), 0, BYTE(0), 0, 0ULL, 0LL, 0ULL); }
    static void Fill(CDBFolderRec& r)
    {
        r.folderId = 1, r.folderRootId = 2, r.parentId = 3, r.name = "f", r.folderType = 1, r.isExclude = 255;
        r.attributes = 4, r.lastScan.value = 5, r.shareDefinitionId = 6, r.TS.value = 7;
    }
};

template <> struct Traits<CDBCategoryRec> {
    static auto Fields(const CDBCategoryRec& r)
    {
        return std::make_tuple(r.categoryId, r.categoryRootId, r.parentId, r.name, r.attributes, r.unstoredValue,
                               r.shareDefinitionId, r.TS.value);
    }
    static auto Initial() { return std::make_tuple(0LL, 0LL, 0LL, std::string(), 0, 0, 0LL, 0ULL); }
    static void Fill(CDBCategoryRec& r)
    {
        r.categoryId = 1, r.categoryRootId = 2, r.parentId = 3, r.name = "c", r.attributes = 4, r.unstoredValue = 5;
        r.shareDefinitionId = 6, r.TS.value = 7;
    }
};

template <> struct Traits<CDBCategoryRootRec> {
    static auto Fields(const CDBCategoryRootRec& r)
    {
        return std::make_tuple(r.categoryRootId, r.name, r.iconId, r.TS.value);
    }
    static auto Initial() { return std::make_tuple(0LL, std::string(), 0, 0ULL); }
    static void Fill(CDBCategoryRootRec& r) { r.categoryRootId = 1, r.name = "root", r.iconId = 2, r.TS.value = 3; }
};

template <> struct Traits<CDBThumbRec> {
    static auto Fields(const CDBThumbRec& r)
    {
        return std::make_tuple(r.thumbId, r.thumbDefinitionId, r.assetId, r.TS.value, r.width, r.height, r.quality,
                               r.crc, Blob(r.GetData(), r.GetLength()), r.GetLength());
    }
    static auto Initial() { return std::make_tuple(0LL, 0LL, 0LL, 0ULL, 0, 0, 0, 0, std::vector<BYTE>{0xEE}, 0); }
    static void Fill(CDBThumbRec& r)
    {
        r.thumbId = 1, r.thumbDefinitionId = 2, r.assetId = 3, r.TS.value = 4, r.width = 5, r.height = 6;
        r.quality = 7, r.crc = 8;
        const BYTE b[] = {0xFF, 0xD8, 0xFF};
        r.SetData(b, 3);
    }
};

template <> struct Traits<CDBFileTypeRec> {
    static auto Fields(const CDBFileTypeRec& r)
    {
        return std::make_tuple(r.fileTypeId, r.name, r.extensionList, r.TS.value);
    }
    static auto Initial() { return std::make_tuple(0LL, std::string(), std::string(), 0ULL); }
    static void Fill(CDBFileTypeRec& r)
    {
        r.fileTypeId = 1, r.name = "JPEG", r.extensionList = "jpg;jpeg", r.TS.value = 2;
    }
};

template <> struct Traits<CDBAssetTypeRec> {
    static auto Fields(const CDBAssetTypeRec& r)
    {
        return std::make_tuple(r.assetTypeId, r.name, r.description, r.TS.value);
    }
    static auto Initial() { return std::make_tuple(0LL, std::string(), std::string(), 0ULL); }
    static void Fill(CDBAssetTypeRec& r) { r.assetTypeId = 1, r.name = "n", r.description = "d", r.TS.value = 2; }
};

template <> struct Traits<CDBFolderRootRec> {
    static auto Fields(const CDBFolderRootRec& r)
    {
        return std::make_tuple(r.folderRootId, r.name, r.discId, r.rootType, r.systemPath, r.catalogueRootPath,
                               r.TS.value);
    }
    static auto Initial()
    {
        using S = std::string;
        return std::make_tuple(0LL, S(), S(), S(), S(), S(), 0ULL);
    }
    static void Fill(CDBFolderRootRec& r)
    {
        r.folderRootId = 1, r.name = "n", r.discId = "d", r.rootType = "Removable", r.systemPath = "/media/x";
        r.catalogueRootPath = "/", r.TS.value = 2;
    }
};

template <> struct Traits<CDBLookupListRec> {
    static auto Fields(const CDBLookupListRec& r)
    {
        return std::make_tuple(r.listId, r.TS.value, r.name, r.keyName, r.valueName, r.isKeyHd, r.isKeyAt);
    }
    static auto Initial()
    {
        using S = std::string;
        return std::make_tuple(0LL, 0ULL, S(), S(), S(), BYTE(255), BYTE(255));
    }
    static void Fill(CDBLookupListRec& r)
    {
        r.listId = 1, r.TS.value = 2, r.name = "Orientation", r.keyName = "k", r.valueName = "v", r.isKeyHd = 0;
        r.isKeyAt = 1;
    }
};

template <> struct Traits<CDBLookupListItemRec> {
    static auto Fields(const CDBLookupListItemRec& r)
    {
        return std::make_tuple(r.itemId, r.listId, r.TS.value, r.key, r.value);
    }
    static auto Initial() { return std::make_tuple(0LL, 0LL, 0ULL, std::string(), std::string()); }
    static void Fill(CDBLookupListItemRec& r)
    {
        r.itemId = 1, r.listId = 2, r.TS.value = 3, r.key = "1", r.value = "Top";
    }
};

template <> struct Traits<CDBFieldSetDefnRec> {
    static auto Fields(const CDBFieldSetDefnRec& r)
    {
        return std::make_tuple(r.definitionId, r.TS.value, r.name, r.clientId);
    }
    static auto Initial() { return std::make_tuple(0LL, 0ULL, std::string(), 0); }
    static void Fill(CDBFieldSetDefnRec& r) { r.definitionId = 1, r.TS.value = 2, r.name = "n", r.clientId = 19; }
};

template <> struct Traits<CDBSyncDeviceRec> {
    static auto Fields(const CDBSyncDeviceRec& r)
    {
        return std::make_tuple(r.deviceId, r.name, r.deviceIdentity, r.isPush, r.isPull, r.lastSyncInfo, r.TS.value,
                               Blob(r.GetData(), r.GetLength()), r.GetLength());
    }
    static auto Initial()
    {
        using S = std::string;
        return std::make_tuple(0LL, S(), S(), BYTE(255), BYTE(255), S(), 0ULL, std::vector<BYTE>{0xEE}, 0);
    }
    static void Fill(CDBSyncDeviceRec& r)
    {
        r.deviceId = 1, r.name = "n", r.deviceIdentity = "id", r.isPush = 1, r.isPull = 0, r.lastSyncInfo = "l";
        r.TS.value = 2;
        const BYTE b[] = {4, 5};
        r.SetData(b, 2);
    }
};

template <> struct Traits<CDBJoinSyncDeviceAssetRec> {
    static auto Fields(const CDBJoinSyncDeviceAssetRec& r)
    {
        return std::make_tuple(r.id, r.deviceId, r.assetId, r.isDeleted, r.deviceFilePath, r.deviceFileDate.value,
                               r.TS.value);
    }
    static auto Initial() { return std::make_tuple(0LL, 0LL, 0LL, BYTE(255), std::string(), 0ULL, 0ULL); }
    static void Fill(CDBJoinSyncDeviceAssetRec& r)
    {
        r.id = 1, r.deviceId = 2, r.assetId = 3, r.isDeleted = 0, r.deviceFilePath = "p", r.deviceFileDate.value = 4;
        r.TS.value = 5;
    }
};

template <> struct Traits<CDBQueryPhraseRec> {
    static auto Fields(const CDBQueryPhraseRec& r)
    {
        return std::make_tuple(r.fieldName, r.operatorCode, r.valueText, r.firstDate.value, r.secondDate.value);
    }
    static auto Initial() { return std::make_tuple(std::string(), 0, std::string(), 0ULL, 0ULL); }
    static void Fill(CDBQueryPhraseRec& r)
    {
        DBFileTime a(10000), b(20000);
        r.Set("  NAME\t", 3, "x", &a, &b);
    }
};

template <> struct Traits<CDBDateCountRec> {
    static auto Fields(const CDBDateCountRec& r) { return std::make_tuple(r.periodStart.value, r.count); }
    static auto Initial() { return std::make_tuple(0ULL, 0); }
    static void Fill(CDBDateCountRec& r) { r.periodStart.value = 1, r.count = 2; }
};

template <> struct Traits<CDBDateRangeRec> {
    static auto Fields(const CDBDateRangeRec& r) { return std::make_tuple(r.start.value, r.end.value); }
    static auto Initial() { return std::make_tuple(0ULL, 0ULL); }
    static void Fill(CDBDateRangeRec& r) { r.start.value = 1, r.end.value = 2; }
};

template <> struct Traits<CDBIdPairRec> {
    static auto Fields(const CDBIdPairRec& r) { return std::make_tuple(r.first, r.second); }
    static auto Initial() { return std::make_tuple(0LL, 0LL); }
    static void Fill(CDBIdPairRec& r) { r.first = 1, r.second = 2; }
};

template <> struct Traits<CDBBackupAssetRec> {
    static auto Fields(const CDBBackupAssetRec& r)
    {
        return std::make_tuple(r.assetId, r.sourcePath, r.targetPath, r.flags);
    }
    static auto Initial() { return std::make_tuple(0LL, std::string(), std::string(), 0); }
    static void Fill(CDBBackupAssetRec& r) { r.assetId = 1, r.sourcePath = "s", r.targetPath = "t", r.flags = 2; }
};

template <> struct Traits<CDBCatalogInfoRec> {
    static auto Fields(const CDBCatalogInfoRec& r)
    {
        return std::vector<std::int64_t>(r.slots, r.slots + CDBCatalogInfoRec::kSlotCount);
    }
    static auto Initial() { return std::vector<std::int64_t>(20, 0); }
    static void Fill(CDBCatalogInfoRec& r)
    {
        for (int n = 1; n <= 20; ++n)
            r.Put(n, 100 + n);
    }
};

template <> struct Traits<CDBUpdateFileAndImageTypeRec> {
    static auto Fields(const CDBUpdateFileAndImageTypeRec& r)
    {
        return std::make_tuple(r.oldFileTypeId, r.newFileTypeId, r.imageType);
    }
    static auto Initial() { return std::make_tuple(0LL, 0LL, 0LL); }
    static void Fill(CDBUpdateFileAndImageTypeRec& r) { r.oldFileTypeId = 1, r.newFileTypeId = 2, r.imageType = 3; }
};

template <> struct Traits<CDBShareDefinitionRec> {
    static auto Fields(const CDBShareDefinitionRec& r)
    {
        return std::make_tuple(r.shareDefinitionId, r.name, r.password, r.shareType, r.enableFreshDownload,
                               r.isRecursive, r.pageTitle, r.TS.value);
    }
    static auto Initial()
    {
        using S = std::string;
        return std::make_tuple(0LL, S(), S(), 0, BYTE(0), BYTE(0), S(), 0ULL);
    }
    static void Fill(CDBShareDefinitionRec& r)
    {
        r.shareDefinitionId = 1, r.name = "n", r.password = "p", r.shareType = 2, r.enableFreshDownload = 1;
        r.isRecursive = 1, r.pageTitle = "t", r.TS.value = 3;
    }
};

template <class R> class RecordTest : public ::testing::Test {
};

using RecordTypes =
    ::testing::Types<CDBAssetRec, CDBFolderRec, CDBCategoryRec, CDBCategoryRootRec, CDBThumbRec, CDBFileTypeRec,
                     CDBAssetTypeRec, CDBFolderRootRec, CDBLookupListRec, CDBLookupListItemRec, CDBFieldSetDefnRec,
                     CDBSyncDeviceRec, CDBJoinSyncDeviceAssetRec, CDBQueryPhraseRec, CDBDateCountRec, CDBDateRangeRec,
                     CDBIdPairRec, CDBBackupAssetRec, CDBCatalogInfoRec, CDBUpdateFileAndImageTypeRec,
                     CDBShareDefinitionRec>;
TYPED_TEST_SUITE(RecordTest, RecordTypes);

TYPED_TEST(RecordTest, NewRecordHasItsInitialValues)
{
    TypeParam r;
    EXPECT_EQ(Traits<TypeParam>::Initial(), Traits<TypeParam>::Fields(r));
    static_assert(std::has_virtual_destructor_v<TypeParam>);
}

TYPED_TEST(RecordTest, CopiesOwnTheirParts)
{
    auto source = std::make_unique<TypeParam>();
    Traits<TypeParam>::Fill(*source);
    auto filled = Traits<TypeParam>::Fields(*source);
    ASSERT_NE(Traits<TypeParam>::Initial(), filled);

    TypeParam copy(*source);
    TypeParam assigned;
    Traits<TypeParam>::Fill(assigned); // assignment replaces owned parts, no leak
    assigned = *source;
    source.reset(); // the copies must not share anything with the source
    EXPECT_EQ(filled, Traits<TypeParam>::Fields(copy));
    EXPECT_EQ(filled, Traits<TypeParam>::Fields(assigned));

    auto& same = assigned;
    assigned = same; // self-assignment keeps the values
    EXPECT_EQ(filled, Traits<TypeParam>::Fields(assigned));
}

TYPED_TEST(RecordTest, ClearingGivesTheInitialValuesBack)
{
    TypeParam r;
    Traits<TypeParam>::Fill(r);
    r = TypeParam();
    EXPECT_EQ(Traits<TypeParam>::Initial(), Traits<TypeParam>::Fields(r));
}

TYPED_TEST(RecordTest, AnOwningCollectionDeletesFilledRecords)
{
    CollectionClass<TypeParam> owning(true);
    CollectionClass<TypeParam> borrowing(false);
    for (std::int64_t id = 1; id <= 3; ++id) {
        auto* r = new TypeParam;
        Traits<TypeParam>::Fill(*r);
        EXPECT_TRUE(owning.Add(id, r));
        EXPECT_TRUE(borrowing.Add(id, r));
    }
    EXPECT_EQ(3, owning.GetCount());
    borrowing.RemoveAll(); // leaves them to the owner
    owning.RemoveAll();    // deletes them (LeakSanitizer checks)
    EXPECT_EQ(0, owning.GetCount());
}

// ---- behaviour of single record classes ----

TEST(CDBAssetRecTest, NewRecordHasNoFieldValuesAndMakesThemOnce)
{
    CDBAssetRec r;
    EXPECT_EQ(nullptr, r.fieldValues);
    DBTypedValueSet* set = r.GetOrCreateFieldValues();
    EXPECT_EQ(set, r.GetOrCreateFieldValues());
}

TEST(CDBAssetRecTest, ALoadNeverMarksFromPath)
{
    CDBAssetRec r;
    r.AddLoadedFields(ASSET_FIELD_FROM_PATH | ASSET_FIELD_NAME | ASSET_FIELD_RECORD_CREATED);
    EXPECT_EQ(std::uint32_t(ASSET_FIELD_NAME | ASSET_FIELD_RECORD_CREATED), r.loadedMask);
}

TEST(CDBThumbRecTest, EmptyDataIsAllocatedAndFreeingLeavesNone)
{
    CDBThumbRec t;
    const BYTE b[] = {1};
    EXPECT_TRUE(t.SetData(b, 0));
    EXPECT_NE(nullptr, t.GetData());
    EXPECT_EQ(0, t.GetLength());
    EXPECT_FALSE(t.SetData(b, -1));
    EXPECT_FALSE(t.SetData(nullptr, 4));
    EXPECT_NE(nullptr, t.GetData());
    t.FreeData();
    EXPECT_EQ(nullptr, t.GetData());
    EXPECT_EQ(0, t.GetLength());
}

TEST(CDBQueryPhraseRecTest, ValuesJoinAndSplitAtTheSeparator)
{
    CDBQueryPhraseRec p;
    EXPECT_EQ(1, p.GetValueCount());
    p.Set(" CAPTION ", 2, "a");
    EXPECT_EQ("CAPTION", p.fieldName);
    EXPECT_EQ(0u, p.firstDate.value);
    EXPECT_EQ(1, p.GetValueCount());
    p.AppendValue("b");
    EXPECT_EQ(std::string("a\x04"
                          "b"),
              p.valueText);
    EXPECT_EQ(2, p.GetValueCount());
    EXPECT_EQ("a", p.GetValue(1));
    EXPECT_EQ("b", p.GetValue(2));
    EXPECT_EQ("", p.GetValue(3));
    EXPECT_EQ("", p.GetValue(0));

    p.valueText = std::string("\x04x\x04\x04y"); // empty pieces are skipped
    EXPECT_EQ(4, p.GetValueCount());
    EXPECT_EQ("x", p.GetValue(1));
    EXPECT_EQ("y", p.GetValue(2));
    p.UpperCaseValue();
    EXPECT_EQ("Y", p.GetValue(2));
}

TEST(CDBCatalogInfoRecTest, SlotsAreNumberedFromOne)
{
    CDBCatalogInfoRec r;
    r.Put(CDBCatalogInfoRec::kSizeSlot, 8);
    r.Put(0, 9);
    r.Put(21, 9);
    EXPECT_EQ(8, r.slots[1]);
    EXPECT_EQ(8, r.Get(2));
    EXPECT_EQ(0, r.Get(21));
}

TEST(CollectionClassTest, WalksInInsertionOrderAndRefusesAPresentId)
{
    CollectionClass<CDBIdPairRec> c(true);
    EXPECT_EQ(nullptr, c.GetFirst());
    EXPECT_EQ(nullptr, c.GetNext());
    for (std::int64_t id : {30, 10, 20}) {
        auto* r = new CDBIdPairRec;
        r->first = id;
        ASSERT_TRUE(c.Add(id, r));
    }
    CDBIdPairRec other;
    EXPECT_FALSE(c.Add(10, &other));
    EXPECT_FALSE(c.Add(30, &other)); // the greatest id so far
    EXPECT_FALSE(c.Add(11, nullptr));
    std::vector<std::int64_t> order;
    for (CDBIdPairRec* r = c.GetFirst(); r; r = c.GetNext())
        order.push_back(r->first);
    EXPECT_EQ((std::vector<std::int64_t>{30, 10, 20}), order);
    EXPECT_EQ(nullptr, c.GetNext());
    EXPECT_EQ(20, c.Find(20)->first);
    EXPECT_EQ(30, c.Find(30)->first);
    EXPECT_EQ(nullptr, c.Find(99));
}

} // namespace
