// Typed metadata values routed to side tables, Asset columns and keyword rows, and user fields
// added as Asset columns.

#include "catalogue/tables/tests/AssetFixture.h"
#include "platform/xbase/Data.h"

#include <memory>

namespace tabletest {
namespace {

class AssetValuesTest : public AssetTest {
private:
    int userFields_ = 0;

protected:
    // A user field of the Asset table, its row made as the field-set interface makes it.
    CDBFieldSetFieldRec UserField(std::int32_t type, std::int32_t size = 0, const std::string& name = "",
                                  bool indexed = false)
    {
        CDBFieldSetFieldRec field;
        field.dataType = type;
        field.size = size;
        field.columnName = name;
        field.isIndexed = indexed ? 1 : kDBByteNotSet;
        // A display name is given to one live field only.
        field.displayName = "user field " + std::to_string(++userFields_);
        EXPECT_EQ(neighbours.fields.AddRecord(field, name.empty() ? 1 : 0), DB_STATUS_SUCCESS);
        return field;
    }

    int AddColumns(const std::vector<CDBFieldSetFieldRec>& fields)
    {
        FieldSetFieldRecCollection collection;
        for (const CDBFieldSetFieldRec& f : fields)
            collection.Add(f.fieldId, new CDBFieldSetFieldRec(f));
        return asset().AddFieldSetFields(&collection);
    }

    // Updates the asset with the record's values alone.
    void Store(CDBAssetRec& r)
    {
        r.modifiedMask = 0;
        ASSERT_EQ(asset().UpdateRecord(r), DB_STATUS_SUCCESS);
    }

    // Reads the field's value of the asset into a new value (the Asset row positioned first).
    std::unique_ptr<DBTypedValue> Load(std::int64_t assetId, const CDBFieldSetFieldRec& field)
    {
        int found = 0;
        EXPECT_EQ(asset().FindByID(assetId, found, 1), DB_STATUS_SUCCESS);
        DBTypedValueSet values;
        values.AddValue(DBTypedValue::MakeOfType(field.dataType, field.fieldId));
        Int64IdList ids;
        ids.Add(field.fieldId);
        EXPECT_EQ(asset().ReadTypedValues(&values, ids, assetId), DB_STATUS_SUCCESS);
        std::unique_ptr<DBTypedValue> value(values.Find(field.fieldId)->Clone());
        return value;
    }

    CDBAssetSideTable& SideOf(const CDBFieldSetFieldRec& field) { return *asset().GetSideTable(field.fieldTableId); }
};

TEST_F(AssetValuesTest, ARationalStoresItsRatioAndItsParts)
{
    const CDBFieldSetFieldRec& x = Field(kClientXResolution, "AssetExif");
    const CDBFieldSetFieldRec& y = Field(43, "AssetExif");
    CDBAssetRec r = Picture("r.jpg");
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
    ValueOf(r, x).SetQwordParts(1, 3);
    ValueOf(r, y).SetQwordParts(72, 0);
    Store(r);

    CDBAssetSideTable& side = SideOf(x);
    int found = 0;
    ASSERT_EQ(side.FindByID(r.assetId, found, 1), DB_STATUS_SUCCESS);
    ASSERT_TRUE(found);
    EXPECT_DOUBLE_EQ(f4double(side.FindColumn(x.columnName.c_str())), 1.0 / 3.0);
    EXPECT_EQ(f4long(side.FindColumn((x.columnName + "-N").c_str())), 1);
    EXPECT_EQ(f4long(side.FindColumn((x.columnName + "-D").c_str())), 3);
    EXPECT_EQ(f4double(side.FindColumn(y.columnName.c_str())), 0.0);
    EXPECT_EQ(f4long(side.FindColumn((y.columnName + "-N").c_str())), 72);

    std::unique_ptr<DBTypedValue> back = Load(r.assetId, x);
    EXPECT_EQ(back->GetNumerator(), 1);
    EXPECT_EQ(back->GetDenominator(), 3);
    EXPECT_EQ(back->GetStoredState(), 1);
    EXPECT_FALSE(back->IsModified());
}

TEST_F(AssetValuesTest, TheFirstSideValueMakesTheRowAndNoRowReadsState2)
{
    const CDBFieldSetFieldRec& iso = Field(kClientIsoSpeed, "ExifImage");
    const CDBFieldSetFieldRec& latitude = Field(113, "ExifGPS");
    CDBAssetRec r = Picture("s.jpg");
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
    EXPECT_FALSE(asset().HasSideRow(r.assetId, iso.fieldTableId));
    DBTypedValue& value = ValueOf(r, iso);
    value.SetInt32(800);
    Store(r);
    EXPECT_TRUE(asset().HasSideRow(r.assetId, iso.fieldTableId));
    EXPECT_EQ(value.GetStoredState(), 1);
    EXPECT_FALSE(value.IsModified());
    EXPECT_EQ(d4recCount(SideOf(iso).GetDataHandle()), 1);
    EXPECT_EQ(Load(r.assetId, iso)->GetInt32(), 800);

    // A second value goes into the same row.
    ValueOf(r, Field(57, "ExifImage")).SetString("sensitive");
    Store(r);
    EXPECT_EQ(d4recCount(SideOf(iso).GetDataHandle()), 1);
    EXPECT_EQ(Load(r.assetId, iso)->GetInt32(), 800);

    std::unique_ptr<DBTypedValue> none = Load(r.assetId, latitude);
    EXPECT_EQ(none->GetStoredState(), 2);
    EXPECT_FALSE(asset().HasSideRow(r.assetId, latitude.fieldTableId));
}

TEST_F(AssetValuesTest, ARunOfValuesOfOneAssetFindsItsRowOnce)
{
    const CDBFieldSetFieldRec& iso = Field(kClientIsoSpeed, "ExifImage");
    const CDBFieldSetFieldRec& text = Field(57, "ExifImage");
    const std::int64_t other = Add("other.jpg"), id = Add("run.jpg");
    for (std::int64_t asset : {id, other}) {
        CDBAssetRec r = Picture("x.jpg");
        r.assetId = asset;
        ValueOf(r, iso).SetInt32(100);
        Store(r);
    }
    CDBAssetSideTable& side = SideOf(iso);
    std::unique_ptr<DBTypedValue> speed(DBTypedValue::MakeOfType(iso.dataType, iso.fieldId));
    std::unique_ptr<DBTypedValue> words(DBTypedValue::MakeOfType(text.dataType, text.fieldId));
    speed->SetInt32(400);
    words->SetString("run");
    Int64IdList lists;
    ASSERT_EQ(side.WriteValue(id, *speed, lists, iso), DB_STATUS_SUCCESS);
    const std::uint64_t reads = side.GetDataHandle()->recordReads();
    ASSERT_EQ(side.WriteValue(id, *words, lists, text), DB_STATUS_SUCCESS);
    EXPECT_EQ(side.GetDataHandle()->recordReads(), reads) << "the row of the asset is the current one";
    ASSERT_EQ(side.EndWrite(), DB_STATUS_SUCCESS);
    EXPECT_EQ(Load(id, iso)->GetInt32(), 400);
    EXPECT_EQ(Load(other, iso)->GetInt32(), 100);
    EXPECT_EQ(d4recCount(side.GetDataHandle()), 2);
}

TEST_F(AssetValuesTest, ADateOutOfRangeIsStoredAsZero)
{
    const CDBFieldSetFieldRec& creation = Field(kClientCreationDate, "ExifImage");
    CDBAssetRec r = Picture("d.jpg");
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
    DBTypedValue& value = ValueOf(r, creation);
    value.SetQword(FileTimeToU64(TimeOf(2019, 7, 4, 10)));
    Store(r);
    EXPECT_EQ(Load(r.assetId, creation)->GetFileTime(), DBFileTime(TimeOf(2019, 7, 4, 10)));
    value.SetQword(FileTimeToU64(TimeOf(3001, 1, 1)));
    Store(r);
    EXPECT_TRUE(value.GetFileTime().IsFileTimeZero());
    EXPECT_TRUE(Load(r.assetId, creation)->GetFileTime().IsFileTimeZero());
}

TEST_F(AssetValuesTest, UserFieldsBecomeAssetColumnsOfTheirSize)
{
    const CDBFieldSetFieldRec count = UserField(DBTV_INT32, 6);
    const CDBFieldSetFieldRec label = UserField(DBTV_CHAR_TEXT, 20, "", true);
    DBFieldList declared;
    DeclareFieldColumns(count, DBFieldOrigin::User, declared);
    DeclareFieldColumns(label, DBFieldOrigin::User, declared);
    ASSERT_EQ(declared.size(), 2u);
    EXPECT_EQ(declared[0].type, r4int);
    EXPECT_EQ(declared[0].width, 6u);
    EXPECT_EQ(declared[1].type, r4str);
    EXPECT_EQ(declared[1].width, 40u);

    const std::int64_t id = Add("u.jpg");
    ASSERT_EQ(AddColumns({count, label}), DB_STATUS_SUCCESS);
    EXPECT_EQ(f4len(asset().FindColumn(count.columnName.c_str())), 4u); // the engine keeps 'I' in 4 bytes
    EXPECT_EQ(f4len(asset().FindColumn(label.columnName.c_str())), 40u);
    EXPECT_NE(asset().FindTag(label.columnName.c_str()), nullptr);
    // The index rebuild knows the new tag, last.
    DBTagList tags;
    std::string idColumn;
    ASSERT_EQ(asset().GetTagInfo(tags, idColumn, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(tags.back().name, label.columnName);
    EXPECT_EQ(idColumn, "ASSET_ID");

    // Rows written before keep their values, and the new columns take values.
    EXPECT_EQ(Read(id).name, "u.jpg");
    CDBAssetRec r = Read(id);
    ValueOf(r, count).SetInt32(-12345);
    ValueOf(r, label).SetString("forty bytes at most: 大家好");
    Store(r);
    EXPECT_EQ(Load(id, count)->GetInt32(), -12345);
    EXPECT_STREQ(Load(id, label)->GetStringPtr(), "forty bytes at most: 大家好");

    FieldSetFieldRecCollection gone;
    gone.Add(count.fieldId, new CDBFieldSetFieldRec(count));
    ASSERT_EQ(asset().DeleteFieldSetFields(&gone), DB_STATUS_SUCCESS);
    EXPECT_EQ(asset().FindColumn(count.columnName.c_str()), nullptr);
    EXPECT_NE(asset().FindColumn(label.columnName.c_str()), nullptr);
    EXPECT_EQ(Read(id).name, "u.jpg");
    // An indexed column goes with its tag.
    gone.RemoveAll();
    gone.Add(label.fieldId, new CDBFieldSetFieldRec(label));
    ASSERT_EQ(asset().DeleteFieldSetFields(&gone), DB_STATUS_SUCCESS);
    EXPECT_EQ(asset().FindColumn(label.columnName.c_str()), nullptr);
    EXPECT_EQ(asset().FindTag(label.columnName.c_str()), nullptr);
    std::int64_t found = 0;
    EXPECT_EQ(asset().FindAssetByName(1, "u.jpg", found), DB_STATUS_SUCCESS);
    EXPECT_EQ(asset().AddFieldSetFields(nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(asset().DeleteFieldSetFields(nullptr), DB_STATUS_BAD_ARGUMENT);
}

// Every data type of a user field goes into its Asset column and comes back.
TEST_F(AssetValuesTest, EveryTypeOfUserFieldRoundTrips)
{
    struct Kind {
        std::int32_t type;
        std::int32_t size;
        void (*set)(DBTypedValue&);
        void (*check)(const DBTypedValue&);
    };
    const Kind kinds[] = {
        {DBTV_INT32, 10, [](DBTypedValue& v) { v.SetInt32(-7); },
         [](const DBTypedValue& v) { EXPECT_EQ(v.GetInt32(), -7); }},
        {DBTV_INT64_1, 0, [](DBTypedValue& v) { v.SetQword((1ULL << 53) - 1); },
         [](const DBTypedValue& v) { EXPECT_EQ(v.GetInt64(), (1LL << 53) - 1); }},
        {DBTV_DOUBLE, 8, [](DBTypedValue& v) { v.SetDouble(2.75); },
         [](const DBTypedValue& v) { EXPECT_EQ(v.GetDouble(), 2.75); }},
        {DBTV_BOOL, 0, [](DBTypedValue& v) { v.SetBool(1); }, [](const DBTypedValue& v) { EXPECT_EQ(v.GetBool(), 1); }},
        {DBTV_DATE, 0, [](DBTypedValue& v) { v.SetQword(FileTimeToU64(TimeOf(2001, 2, 3, 4, 5, 6))); },
         [](const DBTypedValue& v) { EXPECT_EQ(v.GetFileTime(), DBFileTime(TimeOf(2001, 2, 3, 4, 5, 6))); }},
        {DBTV_CHAR_TEXT, 4, [](DBTypedValue& v) { v.SetString("eight b!"); },
         [](const DBTypedValue& v) { EXPECT_STREQ(v.GetStringPtr(), "eight b!"); }},
        {DBTV_MEMO_TEXT, 0, [](DBTypedValue& v) { v.SetString(std::string(5000, 'm').c_str()); },
         [](const DBTypedValue& v) { EXPECT_EQ(v.GetStringLength(), 5000); }},
        {DBTV_BINARY, 0, [](DBTypedValue& v) { v.SetBuffer(reinterpret_cast<const BYTE*>("\0\1\2\3"), 4); },
         [](const DBTypedValue& v) {
             std::int32_t n = 0;
             const BYTE* p = v.GetBuffer(&n);
             ASSERT_EQ(n, 4);
             EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 4), std::string("\0\1\2\3", 4));
         }},
        {DBTV_INT64, 0, [](DBTypedValue& v) { v.SetQword(77); },
         [](const DBTypedValue& v) { EXPECT_EQ(v.GetInt64(), 77); }},
        {DBTV_RATIONAL, 0, [](DBTypedValue& v) { v.SetQwordParts(static_cast<DWORD>(-5), 4); },
         [](const DBTypedValue& v) {
             EXPECT_EQ(v.GetNumerator(), -5);
             EXPECT_EQ(v.GetDenominator(), 4);
         }},
    };
    std::vector<CDBFieldSetFieldRec> fields;
    for (const Kind& k : kinds)
        fields.push_back(UserField(k.type, k.size));
    ASSERT_EQ(AddColumns(fields), DB_STATUS_SUCCESS);
    const std::int64_t id = Add("every.jpg");
    CDBAssetRec r = Read(id);
    for (std::size_t i = 0; i < fields.size(); ++i)
        kinds[i].set(ValueOf(r, fields[i]));
    Store(r);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(fields[i].dataType);
        std::unique_ptr<DBTypedValue> back = Load(id, fields[i]);
        kinds[i].check(*back);
        EXPECT_EQ(back->GetStoredState(), 1);
    }
    // The rational's column holds its ratio.
    EXPECT_EQ(f4double(asset().FindColumn(fields.back().columnName.c_str())), -1.25);
}

TEST_F(AssetValuesTest, EveryUserColumnNameIsUnique)
{
    // Long names are cut to the engine's ten characters; two that share those are refused whole.
    const CDBFieldSetFieldRec first = UserField(DBTV_INT32, 10, "LongFieldName1");
    const CDBFieldSetFieldRec second = UserField(DBTV_INT32, 10, "LongFieldName2");
    const std::vector<std::string> before = ColumnNames(asset());
    EXPECT_EQ(AddColumns({first, second}), DB_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(ColumnNames(asset()), before);
    EXPECT_EQ(AddColumns({UserField(DBTV_INT32, 10, "rating")}), DB_STATUS_ALREADY_EXISTS);

    // A rational of ten characters keeps its part columns, cut before the suffix.
    const CDBFieldSetFieldRec exposure = UserField(DBTV_RATIONAL, 0, "Exposure99");
    ASSERT_EQ(AddColumns({first, exposure}), DB_STATUS_SUCCESS);
    for (const char* name : {"LONGFIELDN", "EXPOSURE99", "EXPOSURE-N", "EXPOSURE-D"})
        EXPECT_NE(asset().FindColumn(name), nullptr) << name;
    EXPECT_EQ(AddColumns({UserField(DBTV_RATIONAL, 0, "Exposure77")}), DB_STATUS_ALREADY_EXISTS);

    const std::int64_t id = Add("x.jpg");
    CDBAssetRec r = Read(id);
    ValueOf(r, exposure).SetQwordParts(1, 250);
    ValueOf(r, first).SetInt32(5);
    Store(r);
    std::unique_ptr<DBTypedValue> back = Load(id, exposure);
    EXPECT_EQ(back->GetDenominator(), 250);
    EXPECT_EQ(Load(id, first)->GetInt32(), 5);

    FieldSetFieldRecCollection gone;
    gone.Add(exposure.fieldId, new CDBFieldSetFieldRec(exposure));
    ASSERT_EQ(asset().DeleteFieldSetFields(&gone), DB_STATUS_SUCCESS);
    for (const char* name : {"EXPOSURE99", "EXPOSURE-N", "EXPOSURE-D"})
        EXPECT_EQ(asset().FindColumn(name), nullptr) << name;
}

TEST_F(AssetValuesTest, KeywordRowsFollowTheListValue)
{
    const CDBFieldSetFieldRec& keywords = Field(kClientKeywords);
    CDBAssetRec r = Picture("k.jpg");
    DBTypedValue& value = ValueOf(r, keywords);
    Int64IdList items;
    for (std::int64_t item : {3, 0, 5})
        items.Add(item);
    value.CopyIdListFrom(items);
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
    EXPECT_EQ(neighbours.values.Items(r.assetId, keywords.fieldId), (std::vector<std::int64_t>{3, 5}));
    EXPECT_FALSE(value.IsModified());
    EXPECT_EQ(Load(r.assetId, keywords)->GetIdList().Count(), 2);

    // An edit rewrites the rows of a changed list, and an empty list removes them.
    items.Clear();
    items.Add(7);
    value.CopyIdListFrom(items);
    r.modifiedMask = 0;
    ASSERT_EQ(asset().EditRecord(r), DB_STATUS_SUCCESS);
    EXPECT_EQ(neighbours.values.Items(r.assetId, keywords.fieldId), (std::vector<std::int64_t>{7}));
    ASSERT_EQ(asset().EditRecord(r), DB_STATUS_SUCCESS); // unchanged: left alone
    EXPECT_EQ(neighbours.values.Items(r.assetId, keywords.fieldId), (std::vector<std::int64_t>{7}));
    value.CopyIdListFrom(Int64IdList());
    ASSERT_EQ(asset().EditRecord(r), DB_STATUS_SUCCESS);
    EXPECT_TRUE(neighbours.values.Items(r.assetId, keywords.fieldId).empty());
}

TEST_F(AssetValuesTest, AFieldWithoutARowOrTableStopsTheWrite)
{
    CDBAssetRec r = Picture("f.jpg");
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
    r.GetOrCreateFieldValues()->AddValue(DBTypedValue::MakeOfType(DBTV_INT32, 9999));
    r.fieldValues->Find(9999)->SetInt32(1);
    r.modifiedMask = 0;
    EXPECT_EQ(asset().UpdateRecord(r), DB_STATUS_NOT_FOUND);
    EXPECT_TRUE(r.fieldValues->Find(9999)->IsModified());

    CDBFieldSetFieldRec stray;
    stray.dataType = DBTV_INT32;
    stray.fieldTableId = 42;
    ASSERT_EQ(neighbours.fields.AddRecord(stray, 1), DB_STATUS_SUCCESS);
    CDBAssetRec s = Picture("f.jpg");
    s.assetId = r.assetId;
    s.modifiedMask = 0;
    ValueOf(s, stray).SetInt32(1);
    EXPECT_EQ(asset().UpdateRecord(s), DB_STATUS_TABLE_MISSING);
}

} // namespace
} // namespace tabletest
