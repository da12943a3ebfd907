// The joins of fields to sets and of sets to file types: pairs added once, missing ends refused,
// deletes seen by the kept joins, the fields of a set whose last field is gone, the live joins of
// a file type, merges that map both ends (and leave out joins without them), and every id query
// answered from a tag.

#include "catalogue/tables/FieldSetJoinTables.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/testing/TestConnection.h"

#include <gtest/gtest.h>

#include <vector>

namespace tabletest {
namespace {

std::vector<std::int64_t> Listed(const CDBIDVector& ids)
{
    return std::vector<std::int64_t>(ids.Data(), ids.Data() + ids.Count());
}

// One catalogue's field-set tables, created, open and given to its connection.
struct FieldSetCatalogue {
    FieldSetCatalogue()
    {
        for (CDBTableBase* table : std::vector<CDBTableBase*>{&sets, &fields, &fileTypes, &fieldJoins, &typeJoins}) {
            EXPECT_EQ(table->Create(), DB_STATUS_SUCCESS);
            EXPECT_EQ(table->Open(0), DB_STATUS_SUCCESS);
        }
        connection.SetTable(DBTableKind::FieldSetDefn, &sets);
        connection.SetTable(DBTableKind::FieldSetField, &fields);
        connection.SetTable(DBTableKind::FileType, &fileTypes);
    }
    std::int64_t Set(const std::string& name)
    {
        CDBFieldSetDefnRec set;
        set.name = name;
        EXPECT_EQ(sets.AddRecord(set), DB_STATUS_SUCCESS);
        return set.definitionId;
    }
    std::int64_t Field(const std::string& name)
    {
        CDBFieldSetFieldRec field;
        field.displayName = name;
        EXPECT_EQ(fields.AddRecord(field, 1), DB_STATUS_SUCCESS);
        return field.fieldId;
    }
    std::int64_t FileType(const std::string& name)
    {
        CDBFileTypeRec type;
        type.name = name;
        EXPECT_EQ(fileTypes.AddRecord(type), DB_STATUS_SUCCESS);
        return type.fileTypeId;
    }
    std::int64_t Join(std::int64_t field, std::int64_t set)
    {
        std::int64_t id = 0;
        EXPECT_EQ(fieldJoins.AddRecord(field, set, id), DB_STATUS_SUCCESS);
        return id;
    }
    std::vector<std::int64_t> FieldsOf(std::int64_t set, int expected)
    {
        FieldSetFieldRecCollection list(true);
        EXPECT_EQ(fieldJoins.GetFieldSetFieldList(set, list), expected);
        std::vector<std::int64_t> ids;
        for (std::int32_t i = 0; i < list.GetCount(); ++i)
            ids.push_back(list.GetAt(i)->fieldId);
        return ids;
    }

    TestConnection connection;
    CDBFieldSetDefnTable sets{&connection};
    CDBFieldSetFieldTable fields{&connection};
    CDBFileTypeTable fileTypes{&connection};
    CDBJoinFieldDefnTable fieldJoins{&connection};
    CDBJoinFieldSetFileTypeTable typeJoins{&connection};
};

TEST(FieldSetJoin, FieldsJoinASetOnceAndOnlyWhenBothExist)
{
    FieldSetCatalogue c;
    const std::int64_t exif = c.Set("Exif"), iptc = c.Set("IPTC");
    const std::int64_t lens = c.Field("Lens"), caption = c.Field("Caption"), gone = c.Field("Gone");
    const std::int64_t lensJoin = c.Join(lens, exif);
    const std::int64_t captionJoin = c.Join(caption, exif);
    const std::int64_t goneJoin = c.Join(gone, exif);
    c.Join(caption, iptc);

    std::int64_t id = 0;
    EXPECT_EQ(c.fieldJoins.AddRecord(lens, exif, id), DB_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(c.fieldJoins.AddRecord(lens, 99, id), DB_STATUS_REFERENCE_MISSING);
    EXPECT_EQ(c.fieldJoins.AddRecord(99, exif, id), DB_STATUS_REFERENCE_MISSING);
    EXPECT_EQ(d4recCount(c.fieldJoins.GetDataHandle()), 4);
    int found = 0;
    ASSERT_EQ(c.fieldJoins.FindRecord(caption, exif, found, id), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(id, captionJoin);

    CDBIDVector ids;
    ASSERT_EQ(c.fieldJoins.GetJoinIDsForFieldSet(exif, ids), DB_STATUS_SUCCESS);
    EXPECT_EQ(Listed(ids), (std::vector<std::int64_t>{lensJoin, captionJoin, goneJoin}));
    CDBIDVector ofCaption;
    ASSERT_EQ(c.fieldJoins.GetJoinIDsForField(caption, ofCaption), DB_STATUS_SUCCESS);
    EXPECT_EQ(ofCaption.Count(), 2);

    // The delete is seen by the next read of the kept joins.
    ASSERT_EQ(c.fieldJoins.DeleteByID(lensJoin), DB_STATUS_SUCCESS);
    EXPECT_EQ(c.fieldJoins.DeleteByID(lensJoin), DB_STATUS_NOT_FOUND);
    CDBIDVector after;
    ASSERT_EQ(c.fieldJoins.GetJoinIDsForFieldSet(exif, after), DB_STATUS_SUCCESS);
    EXPECT_EQ(Listed(after), (std::vector<std::int64_t>{captionJoin, goneJoin}));
    EXPECT_EQ(c.fieldJoins.AddRecord(lens, iptc, id), DB_STATUS_SUCCESS);

    // A set whose last join's field was deleted lists the others and says so.
    ASSERT_EQ(c.fields.DeleteByID(gone), DB_STATUS_SUCCESS);
    EXPECT_EQ(c.FieldsOf(exif, DB_STATUS_NOT_FOUND), (std::vector<std::int64_t>{caption}));
    EXPECT_EQ(c.FieldsOf(iptc, DB_STATUS_SUCCESS), (std::vector<std::int64_t>{caption, lens}));
    EXPECT_TRUE(c.FieldsOf(c.Set("Empty"), DB_STATUS_SUCCESS).empty());
}

TEST(FieldSetJoin, SetsJoinFileTypesOnceAndAFileTypeListsItsLiveJoins)
{
    FieldSetCatalogue c;
    const std::int64_t exif = c.Set("Exif"), iptc = c.Set("IPTC");
    const std::int64_t jpeg = c.FileType("JPEG"), tiff = c.FileType("TIFF");
    std::int64_t exifJpeg = 0, iptcJpeg = 0, exifTiff = 0, id = 0;
    ASSERT_EQ(c.typeJoins.AddRecord(exif, jpeg, exifJpeg), DB_STATUS_SUCCESS);
    ASSERT_EQ(c.typeJoins.AddRecord(iptc, jpeg, iptcJpeg), DB_STATUS_SUCCESS);
    ASSERT_EQ(c.typeJoins.AddRecord(exif, tiff, exifTiff), DB_STATUS_SUCCESS);
    EXPECT_EQ(c.typeJoins.AddRecord(exif, jpeg, id), DB_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(c.typeJoins.AddRecord(99, jpeg, id), DB_STATUS_PARENT_MISSING);
    EXPECT_EQ(c.typeJoins.AddRecord(exif, 99, id), DB_STATUS_PARENT_MISSING);
    EXPECT_EQ(d4recCount(c.typeJoins.GetDataHandle()), 3);

    ASSERT_EQ(c.typeJoins.DeleteByID(exifJpeg), DB_STATUS_SUCCESS);
    CDBIDVector joins, sets, ofExif;
    ASSERT_EQ(c.typeJoins.GetJoinIDsForFileType(jpeg, joins), DB_STATUS_SUCCESS);
    EXPECT_EQ(Listed(joins), (std::vector<std::int64_t>{iptcJpeg}));
    ASSERT_EQ(c.typeJoins.GetFieldSetIDsForFileType(jpeg, sets), DB_STATUS_SUCCESS);
    EXPECT_EQ(Listed(sets), (std::vector<std::int64_t>{iptc}));
    ASSERT_EQ(c.typeJoins.GetJoinIDsForFieldSet(exif, ofExif), DB_STATUS_SUCCESS);
    EXPECT_EQ(Listed(ofExif), (std::vector<std::int64_t>{exifTiff}));

    // The direct add checks nothing.
    EXPECT_EQ(c.typeJoins.AddRecordDirect(iptc, jpeg), DB_STATUS_SUCCESS);
    EXPECT_EQ(c.typeJoins.AddRecordDirect(99, 98), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(c.typeJoins.GetDataHandle()), 5);
}

TEST(FieldSetJoin, IdQueriesAreAnsweredFromTags)
{
    FieldSetCatalogue c;
    const std::int64_t exif = c.Set("Exif");
    const std::int64_t lens = c.Field("Lens");
    const std::int64_t jpeg = c.FileType("JPEG");
    c.Join(lens, exif);
    std::int64_t id = 0;
    ASSERT_EQ(c.typeJoins.AddRecord(exif, jpeg, id), DB_STATUS_SUCCESS);
    TakeRecordedQueries();
    int found = 0;
    ASSERT_EQ(c.fieldJoins.FindRecord(lens, exif, found, id), DB_STATUS_SUCCESS);
    ASSERT_EQ(c.typeJoins.FindRecord(exif, jpeg, found, id), DB_STATUS_SUCCESS);
    CDBIDVector ids;
    ASSERT_EQ(c.typeJoins.GetJoinIDsForFieldSet(exif, ids), DB_STATUS_SUCCESS);
    ASSERT_EQ(c.typeJoins.GetFieldSetIDsForFileType(jpeg, ids), DB_STATUS_SUCCESS);
    EXPECT_EQ(c.fields.CheckLookupListUnused(5), DB_STATUS_SUCCESS);
    const auto queries = TakeRecordedQueries();
    ASSERT_EQ(queries.size(), 5u);
    for (const RecordedQuery& q : queries)
        EXPECT_NE(q.optimizeable, 0) << q.table << ": " << q.query;
}

TEST(FieldSetJoin, AMergeKeepsTheJoinsWhoseEndsAreHere)
{
    FieldSetCatalogue ours, theirs;
    const std::int64_t exif = ours.Set("Exif");
    const std::int64_t lens = ours.Field("Lens");
    const std::int64_t jpeg = ours.FileType("JPEG");
    ours.Field("Caption");

    theirs.Set("Padding"); // their ids differ from ours
    const std::int64_t theirExif = theirs.Set("Exif"), theirGps = theirs.Set("GPS");
    const std::int64_t theirCaption = theirs.Field("Caption"), theirLens = theirs.Field("Lens");
    const std::int64_t onlyThere = theirs.Field("Only there");
    const std::int64_t theirJpeg = theirs.FileType("JPEG");
    theirs.Join(theirLens, theirExif);
    theirs.Join(onlyThere, theirExif);
    theirs.Join(theirLens, theirGps);
    std::int64_t id = 0;
    ASSERT_EQ(theirs.typeJoins.AddRecord(theirGps, theirJpeg, id), DB_STATUS_SUCCESS);

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(ours.fileTypes.MergeFromTable(&theirs.fileTypes, 0, nullptr), DB_STATUS_SUCCESS);
        ASSERT_EQ(ours.sets.MergeFromTable(&theirs.sets, 0, nullptr), DB_STATUS_SUCCESS);
        ASSERT_EQ(ours.fields.MergeFromTable(&theirs.fields, 0, nullptr), DB_STATUS_SUCCESS);
        ASSERT_EQ(ours.fieldJoins.MergeFromTable(&theirs.fieldJoins, 0, nullptr), DB_STATUS_SUCCESS);
        ASSERT_EQ(ours.typeJoins.MergeFromTable(&theirs.typeJoins, 0, nullptr), DB_STATUS_SUCCESS);
    }
    EXPECT_EQ(ours.fields.GetIdRemap().count(theirCaption), 1u);
    const std::int64_t gps = CDBTableBase::MergedId(&ours.sets, theirGps);
    ASSERT_NE(gps, 0);
    // Merged twice, each join is here once; the join of the field that is not here is left out.
    EXPECT_EQ(ours.FieldsOf(exif, DB_STATUS_SUCCESS), (std::vector<std::int64_t>{lens}));
    EXPECT_EQ(ours.FieldsOf(gps, DB_STATUS_SUCCESS), (std::vector<std::int64_t>{lens}));
    EXPECT_EQ(d4recCount(ours.fieldJoins.GetDataHandle()), 2);
    CDBIDVector sets;
    ASSERT_EQ(ours.typeJoins.GetFieldSetIDsForFileType(jpeg, sets), DB_STATUS_SUCCESS);
    EXPECT_EQ(Listed(sets), (std::vector<std::int64_t>{gps}));
}

} // namespace
} // namespace tabletest
