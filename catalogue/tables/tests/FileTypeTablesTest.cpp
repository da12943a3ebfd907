// File types with their extension lists, asset types and the joins between them: filters,
// names found whole whatever they hold, texts cut on character boundaries, the extension map
// and the merges.

#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/testing/TestConnection.h"

#include <gtest/gtest.h>

namespace tabletest {
namespace {

struct TypeTables {
    explicit TypeTables(TestConnection& c) : fileTypes(&c), assetTypes(&c), joins(&c)
    {
        c.SetTable(DBTableKind::FileType, &fileTypes);
        c.SetTable(DBTableKind::AssetType, &assetTypes);
        for (CDBTableBase* t : std::initializer_list<CDBTableBase*>{&fileTypes, &assetTypes, &joins}) {
            EXPECT_EQ(t->Create(), DB_STATUS_SUCCESS);
            EXPECT_EQ(t->Open(0), DB_STATUS_SUCCESS);
        }
    }
    std::int64_t AddFileType(const std::string& name, const std::string& extensions)
    {
        CDBFileTypeRec r;
        r.name = name;
        r.extensionList = extensions;
        EXPECT_EQ(fileTypes.AddRecord(r), DB_STATUS_SUCCESS);
        return r.fileTypeId;
    }
    std::int64_t AddAssetType(const std::string& name)
    {
        CDBAssetTypeRec r;
        r.name = name;
        r.description = name + " files";
        EXPECT_EQ(assetTypes.AddRecord(r), DB_STATUS_SUCCESS);
        return r.assetTypeId;
    }
    std::vector<std::string> Names(const char* filter)
    {
        FileTypeRecCollection list;
        EXPECT_EQ(fileTypes.GetRecordList(filter, list), DB_STATUS_SUCCESS);
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < list.GetCount(); ++i)
            names.push_back(list.GetAt(i)->name);
        return names;
    }

    CDBFileTypeTable fileTypes;
    CDBAssetTypeTable assetTypes;
    CDBJoinAssetTypeFileTypeTable joins;
};

using Names = std::vector<std::string>;

TEST(FileTypeTables, ExtensionFiltersMatchTheWholeListInAnyCase)
{
    TestConnection connection;
    TypeTables t(connection);
    t.AddFileType("Folder", "");
    t.AddFileType("JPEG", "JPG,JPEG");
    t.AddFileType("Motion JPEG", "MJPG");
    t.AddFileType("PNG", "PNG");
    struct Case {
        const char* filter;
        Names names;
    } cases[] = {
        {nullptr, {"Folder", "JPEG", "Motion JPEG", "PNG"}},
        {"", {"Folder", "JPEG", "Motion JPEG", "PNG"}},
        {"jp", {"JPEG", "Motion JPEG"}},
        {"*jp*", {"JPEG", "Motion JPEG"}},
        {"jp*", {"JPEG", "Motion JPEG"}},
        {"p?g", {"JPEG", "PNG"}},
        {"*", {"JPEG", "Motion JPEG", "PNG"}}, // a blank list never matches a filter
        {"GIF", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter ? c.filter : "(null)");
        EXPECT_EQ(t.Names(c.filter), c.names);
    }
    FileTypeRecCollection list;
    ASSERT_EQ(t.fileTypes.GetRecordList("png", list), DB_STATUS_SUCCESS);
    EXPECT_EQ(t.fileTypes.GetRecordList("png", list), DB_STATUS_DUPLICATE_KEY);
}

TEST(FileTypeTables, NamesAreFoundWholeAndQuoted)
{
    TestConnection connection;
    TypeTables t(connection);
    const std::int64_t photoshop = t.AddFileType("Photoshop", "PSD");
    const std::int64_t quoted = t.AddFileType("Say \"cheese\"", "SAY");
    const std::int64_t apostrophe = t.AddFileType("It's", "ITS");
    struct Case {
        const char* name;
        std::int64_t id; // 0: not found
    } cases[] = {
        {"Photoshop", photoshop},   {"PHOTOSHOP", photoshop}, {"Photo", 0},
        {"Say \"cheese\"", quoted}, {"it's", apostrophe},     {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDBFileTypeRec r;
        EXPECT_EQ(t.fileTypes.FindByName(c.name, r), c.id ? DB_STATUS_SUCCESS : DB_STATUS_NOT_FOUND);
        EXPECT_EQ(r.fileTypeId, c.id);
    }
    // Edits check the time stamp.
    CDBFileTypeRec r;
    ASSERT_EQ(t.fileTypes.FindByName("Photoshop", r), DB_STATUS_SUCCESS);
    CDBFileTypeRec stale = r;
    r.extensionList = "PSD,PSB";
    ASSERT_EQ(t.fileTypes.EditRecord(r), DB_STATUS_SUCCESS);
    stale.TS = DBFileTime{};
    EXPECT_EQ(t.fileTypes.EditRecord(stale), DB_STATUS_ROW_CHANGED);
    stale.fileTypeId = 99;
    EXPECT_EQ(t.fileTypes.EditRecord(stale), DB_STATUS_NOT_FOUND);
}

TEST(FileTypeTables, LongTextsAreCutOnCharacterBoundaries)
{
    TestConnection connection;
    TypeTables t(connection);
    // Three-byte characters, so that every width falls inside one.
    const std::string han = "相";
    auto repeat = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += han;
        return s;
    };
    CDBFileTypeRec file;
    file.name = repeat(30);
    file.extensionList = repeat(100);
    ASSERT_EQ(t.fileTypes.AddRecord(file), DB_STATUS_SUCCESS);
    CDBAssetTypeRec asset;
    asset.name = repeat(10);
    asset.description = repeat(40);
    ASSERT_EQ(t.assetTypes.AddRecord(asset), DB_STATUS_SUCCESS);
    FileTypeRecCollection files;
    ASSERT_EQ(t.fileTypes.GetRecordList(nullptr, files), DB_STATUS_SUCCESS);
    EXPECT_EQ(files.GetAt(0)->name, repeat(13));          // 39 of 40 bytes
    EXPECT_EQ(files.GetAt(0)->extensionList, repeat(66)); // 198 of 200
    AssetTypeRecCollection assets;
    ASSERT_EQ(t.assetTypes.GetRecordList(assets), DB_STATUS_SUCCESS);
    EXPECT_EQ(assets.GetAt(0)->name, repeat(6));         // 18 of 20
    EXPECT_EQ(assets.GetAt(0)->description, repeat(26)); // 78 of 80
}

TEST(FileTypeTables, JoinsAddEachPairOnceUnlessDirect)
{
    TestConnection connection;
    TypeTables t(connection);
    const std::int64_t jpeg = t.AddFileType("JPEG", "JPG");
    const std::int64_t png = t.AddFileType("PNG", "PNG");
    const std::int64_t image = t.AddAssetType("Image");
    const std::int64_t media = t.AddAssetType("Media");
    std::int64_t joinId = 0;
    ASSERT_EQ(t.joins.AddRecord(jpeg, image, joinId), DB_STATUS_SUCCESS);
    EXPECT_NE(joinId, 0);
    EXPECT_EQ(t.joins.AddRecord(jpeg, image, joinId), DB_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(t.joins.AddRecord(jpeg, 99, joinId), DB_STATUS_REFERENCE_MISSING);
    EXPECT_EQ(t.joins.AddRecord(99, image, joinId), DB_STATUS_REFERENCE_MISSING);
    ASSERT_EQ(t.joins.AddRecordDirect(jpeg, image), DB_STATUS_SUCCESS);
    ASSERT_EQ(t.joins.AddRecord(png, image, joinId), DB_STATUS_SUCCESS);

    TakeRecordedQueries();
    Int64IdList ids;
    ASSERT_EQ(t.joins.GetJoinIDsForFileType(jpeg, ids), DB_STATUS_SUCCESS);
    EXPECT_EQ(ids.Count(), 2);
    ids.Clear();
    ASSERT_EQ(t.joins.GetJoinIDsForAssetType(image, ids), DB_STATUS_SUCCESS);
    EXPECT_EQ(ids.Count(), 3);
    FileTypeRecCollection list;
    ASSERT_EQ(t.joins.GetFileTypeListForAssetType(image, list), DB_STATUS_SUCCESS);
    EXPECT_EQ(list.GetCount(), 2); // the doubled pair lists JPEG once
    for (const RecordedQuery& q : TakeRecordedQueries())
        EXPECT_NE(q.optimizeable, 0) << q.query;

    int found = 0;
    const std::int64_t wanted[] = {media, image};
    ASSERT_EQ(t.joins.IsFileTypeInAssetTypes(png, wanted, 1, found), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 0);
    ASSERT_EQ(t.joins.IsFileTypeInAssetTypes(png, wanted, 2, found), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 1);
}

TEST(FileTypeTables, MergesMatchByExtensionOrWholeName)
{
    TestConnection connection;
    TypeTables mine(connection);
    const std::int64_t jpeg = mine.AddFileType("JPEG", "JPG,JPEG");
    mine.AddFileType("Also JPEG", "JPG");
    const std::int64_t folder = mine.AddFileType("Folder", "");
    const std::int64_t image = mine.AddAssetType("Image");

    TestConnection other;
    TypeTables theirs(other);
    const std::int64_t theirJpeg = theirs.AddFileType("Joint Photo", "JFIF,JPG");
    const std::int64_t theirFold = theirs.AddFileType("Fold", "");
    const std::int64_t theirFolder = theirs.AddFileType("Folder", "");
    const std::int64_t theirQuote = theirs.AddFileType("A \"B\"", "");
    const std::int64_t theirImage = theirs.AddAssetType("Image");
    const std::int64_t theirImages = theirs.AddAssetType("Images");
    std::int64_t joinId = 0;
    ASSERT_EQ(theirs.joins.AddRecord(theirJpeg, theirImage, joinId), DB_STATUS_SUCCESS);
    ASSERT_EQ(theirs.joins.AddRecord(theirFold, theirImages, joinId), DB_STATUS_SUCCESS);

    ASSERT_EQ(mine.fileTypes.MergeFromTable(&theirs.fileTypes, 0, nullptr), DB_STATUS_SUCCESS);
    const auto& files = mine.fileTypes.GetIdRemap();
    EXPECT_EQ(files.at(theirJpeg), jpeg); // JPG: the first type listing it
    EXPECT_EQ(files.at(theirFolder), folder);
    EXPECT_GT(files.at(theirFold), folder); // "Fold" is not merged into "Folder"
    EXPECT_GT(files.at(theirQuote), folder);
    ASSERT_EQ(mine.assetTypes.MergeFromTable(&theirs.assetTypes, 0, nullptr), DB_STATUS_SUCCESS);
    const auto& assets = mine.assetTypes.GetIdRemap();
    EXPECT_EQ(assets.at(theirImage), image);
    EXPECT_NE(assets.at(theirImages), image);
    AssetTypeRecCollection types;
    ASSERT_EQ(mine.assetTypes.GetRecordList(types), DB_STATUS_SUCCESS);
    EXPECT_EQ(types.GetCount(), 2);
    ASSERT_EQ(mine.joins.MergeFromTable(&theirs.joins, 0, nullptr), DB_STATUS_SUCCESS);
    int found = 0;
    mine.joins.FindRecord(jpeg, image, found);
    EXPECT_EQ(found, 1);
    mine.joins.FindRecord(files.at(theirFold), assets.at(theirImages), found);
    EXPECT_EQ(found, 1);
    // Merged again, every row finds its match.
    ASSERT_EQ(mine.joins.MergeFromTable(&theirs.joins, 0, nullptr), DB_STATUS_SUCCESS);
    Int64IdList ids;
    ASSERT_EQ(mine.joins.GetJoinIDsForAssetType(image, ids), DB_STATUS_SUCCESS);
    EXPECT_EQ(ids.Count(), 1);
}

TEST(FileTypeTables, TheFirstTypeListingAnExtensionKeepsIt)
{
    TestConnection connection;
    TypeTables t(connection);
    const std::int64_t first = t.AddFileType("First", "JPG,,TIF");
    t.AddFileType("Second", "jpg,PNG");
    t.fileTypes.BuildExtensionMap();
    EXPECT_EQ(t.fileTypes.FileTypeOfExtension("jpg"), first);
    EXPECT_EQ(t.fileTypes.FileTypeOfExtension("TIF"), first);
    EXPECT_NE(t.fileTypes.FileTypeOfExtension("PNG"), 0);
    EXPECT_EQ(t.fileTypes.FileTypeOfExtension(""), 0);
    EXPECT_EQ(t.fileTypes.FileTypeOfExtension("GIF"), 0);
}

} // namespace
} // namespace tabletest
