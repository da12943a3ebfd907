// The tables' record classes and the FieldSetField index by name and id.

#include "catalogue/tables/TableRecords.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A field record that counts how often each id is deleted.
class CountedField : public CDBFieldSetFieldRec {
public:
    CountedField(std::int64_t id, std::map<std::int64_t, int>* deletions) : deletions_(deletions) { fieldId = id; }
    ~CountedField() override { ++(*deletions_)[fieldId]; }

private:
    std::map<std::int64_t, int>* deletions_;
};

TEST(TableRecords, NewRecordsHoldTheirDefaults)
{
    CDBFieldSetFieldRec field;
    EXPECT_EQ(field.isIndexed, 255);
    EXPECT_EQ(field.fieldId, 0);
    EXPECT_TRUE(field.TS.IsFileTimeZero());
    field.displayName = "Caption";
    field.dataType = 6;
    CDBFieldSetFieldRec copy(field);
    EXPECT_EQ(copy.displayName, "Caption");
    EXPECT_EQ(copy.dataType, 6);

    DBFileTime before;
    before.SetToNow();
    CDBConfigRec config;
    EXPECT_EQ(config.major + config.minor + config.patch + config.attributes, 0);
    EXPECT_EQ(config.backupDays, 120);
    EXPECT_EQ(config.backupCount, 0);
    EXPECT_GE(config.backupDate, before);

    CDBAssetBasicInfoRec info;
    EXPECT_EQ(info.assetId, 0);
    EXPECT_EQ(info.extraValues[6], 0);
    EXPECT_TRUE(info.extraTimes[1].IsFileTimeZero());
    EXPECT_TRUE(CDBJoinCategoryAssetRec().text.empty());
    EXPECT_EQ(CDBOrphanAssetCheckRec().folderFlag, 0);
}

TEST(FieldSetFieldCache, ADuplicateNameKeepsTheFirstRecord)
{
    std::map<std::int64_t, int> deletions;
    {
        FieldSetFieldCache cache;
        auto* first = new CountedField(1, &deletions);
        auto* second = new CountedField(2, &deletions);
        EXPECT_TRUE(cache.Add("Caption", first));
        EXPECT_FALSE(cache.Add("Caption", second));
        EXPECT_EQ(cache.Find("Caption"), first);
        EXPECT_EQ(cache.FindByID(2), nullptr);
        EXPECT_EQ(cache.InOrder(), (std::vector<CDBFieldSetFieldRec*>{first}));
        delete second; // refused: still the caller's
    }
    EXPECT_EQ(deletions, (std::map<std::int64_t, int>{{1, 1}, {2, 1}}));
}

TEST(FieldSetFieldCache, ADuplicateIdLeavesNoNameBehind)
{
    std::map<std::int64_t, int> deletions;
    FieldSetFieldCache cache;
    auto* first = new CountedField(7, &deletions);
    auto* other = new CountedField(7, &deletions);
    EXPECT_TRUE(cache.Add("Author", first));
    EXPECT_FALSE(cache.Add("Writer", other));
    // The refused record is the caller's to free: neither index may keep it.
    EXPECT_EQ(cache.Find("Writer"), nullptr);
    EXPECT_EQ(cache.FindByID(7), first);
    EXPECT_EQ(cache.InOrder(), (std::vector<CDBFieldSetFieldRec*>{first}));
    delete other;
    // The name is free again for a record of another id.
    auto* third = new CountedField(8, &deletions);
    EXPECT_TRUE(cache.Add("Writer", third));
    EXPECT_EQ(cache.Find("Writer"), third);
    EXPECT_FALSE(cache.Add("Null", nullptr));
}

TEST(FieldSetFieldCache, ClearDeletesEachRecordOnce)
{
    std::map<std::int64_t, int> deletions;
    FieldSetFieldCache cache;
    for (std::int64_t id = 1; id <= 5; ++id)
        ASSERT_TRUE(cache.Add("field " + std::to_string(id), new CountedField(id, &deletions)));
    EXPECT_EQ(cache.GetCollection().GetCount(), 5);
    cache.Clear();
    EXPECT_EQ(deletions.size(), 5u);
    for (const auto& [id, count] : deletions)
        EXPECT_EQ(count, 1) << id;
    EXPECT_EQ(cache.Find("field 1"), nullptr);
    EXPECT_EQ(cache.FindByID(1), nullptr);
    EXPECT_TRUE(cache.InOrder().empty());
    // Filled again, the cache deletes its records when it goes.
    deletions.clear();
    {
        FieldSetFieldCache again;
        ASSERT_TRUE(again.Add("a", new CountedField(1, &deletions)));
    }
    EXPECT_EQ(deletions, (std::map<std::int64_t, int>{{1, 1}}));
}

TEST(FieldRecNameIndex, AnOwningIndexDeletesAndANullEntryCanBeFilled)
{
    std::map<std::int64_t, int> deletions;
    {
        FieldRecNameIndex index(true);
        EXPECT_TRUE(index.Insert("x", nullptr));
        auto* record = new CountedField(3, &deletions);
        EXPECT_TRUE(index.Insert("x", record));
        CountedField refused(4, &deletions);
        EXPECT_FALSE(index.Insert("x", &refused));
        EXPECT_EQ(index.Find("x"), record);
        EXPECT_TRUE(index.Insert("y", record)); // one record under two names
    }
    EXPECT_EQ(deletions, (std::map<std::int64_t, int>{{3, 1}, {4, 1}}));
}

} // namespace
