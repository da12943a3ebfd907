// The asset interface over a real catalogue: records read by id, by folder and name and as
// browse rows with their user fields; batch updates, edits, copies and deletions with
// everything that refers to an asset.

#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/CategoryRootTable.h"
#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/FieldSetJoinTables.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/LookupValueTables.h"
#include "catalogue/tables/SyncDeviceTables.h"

namespace cataloguetest {
namespace {

class AssetInterfaceTest : public InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        root = AddRoot("/media/photos");
        folder = Folder(root, "/A");
    }

    // The first field of the catalogue that the predicate takes.
    CDBFieldSetFieldRec FindField(const std::function<bool(const CDBFieldSetFieldRec&)>& wanted)
    {
        FieldSetFieldRecCollection fields(true);
        EXPECT_EQ(catalog().FieldSetField().GetFieldSetFieldList(fields), DB_STATUS_SUCCESS);
        for (std::int32_t i = 0; i < fields.GetCount(); ++i)
            if (wanted(*fields.GetAt(i)))
                return *fields.GetAt(i);
        ADD_FAILURE() << "no such field";
        return {};
    }

    // A whole-number field kept in a side table.
    CDBFieldSetFieldRec SideField()
    {
        return FindField([](const CDBFieldSetFieldRec& f) { return f.fieldTableId != 0 && f.dataType == DBTV_INT32; });
    }

    // An asset with a value in a side-table field.
    CDBAssetRec AssetWithSideValue(std::int64_t folderId, const std::string& name, std::int32_t value)
    {
        const CDBFieldSetFieldRec field = SideField();
        CDBAssetRec record;
        record.folderId = folderId;
        record.name = name;
        record.fileTypeId = kUnknownType;
        DBTypedValue* held = DBTypedValue::MakeOfType(field.dataType, field.fieldId);
        held->SetInt32(value);
        held->SetMarkModified();
        record.GetOrCreateFieldValues()->AddValue(held);
        EXPECT_EQ(assets().AddAsset(&record), DB_STATUS_SUCCESS);
        return record;
    }

    std::int64_t AddCategory()
    {
        CDBCategoryRootRec categoryRoot;
        categoryRoot.name = "People";
        EXPECT_EQ(catalog().CategoryRoot().AddRootRecord(categoryRoot), DB_STATUS_SUCCESS);
        CDBCategoryRec category;
        category.categoryRootId = categoryRoot.categoryRootId;
        category.name = "Family";
        EXPECT_EQ(catalog().Category().AddCategoryRecord(0, category, false), DB_STATUS_SUCCESS);
        return category.categoryId;
    }

    void Link(std::int64_t categoryId, std::int64_t assetId)
    {
        CDBJoinCategoryAssetRec link;
        link.categoryId = categoryId;
        link.assetId = assetId;
        link.sortOrder = 7;
        EXPECT_EQ(catalog().JoinCategoryAsset().AddRecord(link, false), DB_STATUS_SUCCESS);
    }

    bool Linked(std::int64_t categoryId, std::int64_t assetId)
    {
        int found = 0;
        EXPECT_EQ(catalog().JoinCategoryAsset().FindRecord(categoryId, assetId, found), DB_STATUS_SUCCESS);
        return found != 0;
    }

    bool HasThumb(std::int64_t definitionId, std::int64_t assetId)
    {
        int exists = 0;
        EXPECT_EQ(thumbs().DoesThumbnailExist(definitionId, assetId, &exists), DB_STATUS_SUCCESS);
        return exists != 0;
    }

    std::int64_t root = 0;
    std::int64_t folder = 0;
};

// ---- reading

TEST_F(AssetInterfaceTest, RecordListMarksAnUncataloguedRecordAndReadsOn)
{
    const CDBAssetRec first = Asset(folder, "first.jpg");
    const CDBAssetRec third = Asset(folder, "third.jpg");
    CDBAssetRec byId, missing, byName;
    byId.assetId = first.assetId;
    missing.folderId = folder;
    missing.name = "missing.jpg";
    byName.folderId = folder;
    byName.name = "third.jpg";
    AssetRecPointerList list{&byId, &missing, &byName};
    std::int32_t stoppedAt = -1;
    ASSERT_EQ(assets().GetAssetInfo(&list, kAllAssetColumns, nullptr, &stoppedAt), DB_STATUS_SUCCESS);
    EXPECT_EQ(stoppedAt, 3);
    EXPECT_EQ(byId.lookupStatus, ASSET_FOUND);
    EXPECT_EQ(byId.name, "first.jpg");
    EXPECT_EQ(missing.lookupStatus, ASSET_NOT_IN_CATALOGUE);
    EXPECT_EQ(byName.lookupStatus, ASSET_FOUND);
    EXPECT_EQ(byName.assetId, third.assetId);
    EXPECT_EQ(byName.width, 640);
    EXPECT_TRUE(assets().IsAssetCatalogued(folder, "third.jpg"));
    EXPECT_FALSE(assets().IsAssetCatalogued(folder, "missing.jpg"));
}

TEST_F(AssetInterfaceTest, FolderPathIsFilledOnlyWhenTheMaskAsksForIt)
{
    const CDBAssetRec asset = Asset(folder, "a.jpg");
    struct Case {
        std::uint32_t mask;
        bool filled;
    };
    for (const Case& c : {Case{ASSET_FIELD_FROM_PATH | ASSET_FIELD_NAME, true}, Case{kAllAssetColumns, false}}) {
        CollectionClass<CDBAssetRec> records(true);
        CDBIDVector none;
        ASSERT_EQ(assets().GetAssetInfo(&asset.assetId, 1, c.mask, &none, &records), DB_STATUS_SUCCESS);
        ASSERT_EQ(records.GetCount(), 1);
        const CDBAssetRec& read = *records.GetAt(0);
        EXPECT_EQ((read.loadedMask & ASSET_FIELD_FROM_PATH) != 0, c.filled) << std::hex << c.mask;
        EXPECT_EQ(read.folderPath, c.filled ? "/media/photos/A/" : "");
    }
}

TEST_F(AssetInterfaceTest, RepeatedIdsGiveOneRecordAndAMissingIdEndsTheWalk)
{
    const CDBAssetRec a = Asset(folder, "a.jpg");
    const CDBAssetRec b = Asset(folder, "b.jpg");
    const std::int64_t ids[] = {a.assetId, b.assetId, a.assetId, 999, b.assetId};
    CollectionClass<CDBAssetRec> records(true);
    EXPECT_EQ(assets().GetAssetInfo(ids, 5, nullptr, 0, &records), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(records.GetCount(), 2);
    CollectionClass<CDBAssetRec> again(true);
    ASSERT_EQ(assets().GetAssetInfo(ids, 3, nullptr, 0, &again), DB_STATUS_SUCCESS);
    EXPECT_EQ(again.GetCount(), 2);
}

TEST_F(AssetInterfaceTest, FieldSetFormReadsEachRecordsSideValues)
{
    const CDBAssetRec a = AssetWithSideValue(folder, "a.jpg", 11);
    const CDBAssetRec b = AssetWithSideValue(folder, "b.jpg", 22);
    const CDBFieldSetFieldRec field = SideField();
    FieldSetDefnRecCollection all(true);
    ASSERT_EQ(catalog().FieldSetDefn().GetFieldSetDefnList(all), DB_STATUS_SUCCESS);
    std::int64_t setId = 0;
    for (std::int32_t i = 0; i < all.GetCount() && setId == 0; ++i) {
        FieldSetFieldRecCollection members(true);
        ASSERT_EQ(catalog().JoinFieldDefn().GetFieldSetFieldList(all.GetAt(i)->definitionId, members), DB_STATUS_SUCCESS);
        if (members.Find(field.fieldId))
            setId = all.GetAt(i)->definitionId;
    }
    ASSERT_NE(setId, 0);
    const std::int64_t ids[] = {a.assetId, b.assetId};
    CollectionClass<CDBAssetRec> records(true);
    EXPECT_EQ(assets().GetAssetInfo(ids, 2, std::int64_t{0}, 0, &records), DB_STATUS_BAD_ARGUMENT);
    ASSERT_EQ(assets().GetAssetInfo(ids, 2, setId, 1, &records), DB_STATUS_SUCCESS);
    ASSERT_EQ(records.GetCount(), 2);
    EXPECT_EQ(records.Find(a.assetId)->fieldValues->Find(field.fieldId)->GetInt32(), 11);
    EXPECT_EQ(records.Find(b.assetId)->fieldValues->Find(field.fieldId)->GetInt32(), 22);
    EXPECT_EQ(records.Find(a.assetId)->fieldValues->GetCount(), records.Find(b.assetId)->fieldValues->GetCount());
}

TEST_F(AssetInterfaceTest, InitFieldsByFieldSetSkipsAssetColumnsAndByIdsDoesNot)
{
    const CDBFieldSetFieldRec column =
        FindField([](const CDBFieldSetFieldRec& f) { return f.fieldTableId == 0 && f.dataType == DBTV_INT32; });
    DBTypedValueSet bySet;
    CDBIDVector listed;
    ASSERT_EQ(assets().InitFields(&bySet, &listed, 0, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(bySet.Find(column.fieldId), nullptr);
    EXPECT_NE(bySet.Find(SideField().fieldId), nullptr);
    EXPECT_EQ(listed.Count(), bySet.GetCount());

    DBTypedValueSet byIds;
    EXPECT_EQ(assets().InitFields(&byIds, &column.fieldId, 0), DB_STATUS_BAD_ARGUMENT);
    ASSERT_EQ(assets().InitFields(&byIds, &column.fieldId, 1), DB_STATUS_SUCCESS);
    EXPECT_NE(byIds.Find(column.fieldId), nullptr);
}

TEST_F(AssetInterfaceTest, BasicInfoKeepsTheSlotOfAZeroFieldAndRefusesListFields)
{
    const CDBAssetRec a = Asset(folder, "a.jpg");
    const CDBFieldSetFieldRec list = FindField([](const CDBFieldSetFieldRec& f) { return f.dataType == DBTV_ID_LIST; });
    AssetBasicInfoList rows;
    EXPECT_EQ(assets().GetAssetBasicInfo(&a.assetId, 1, &list.fieldId, 1, &rows), DB_STATUS_BAD_ARGUMENT);
    const std::int64_t none = 0;
    ASSERT_EQ(assets().GetAssetBasicInfo(&a.assetId, 1, &none, 1, &rows), DB_STATUS_SUCCESS);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->assetId, a.assetId);
    EXPECT_EQ(rows[0]->extraNumber, 0);
    const std::int64_t ids[] = {a.assetId, 999};
    EXPECT_EQ(assets().GetAssetBasicInfo(ids, 2, nullptr, 0, &rows), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(rows.size(), 2u) << "rows read before the failure stay";
}

// ---- writing

TEST_F(AssetInterfaceTest, UpdateAssetsMarksCountsAndAddsMissingRecords)
{
    const CDBAssetRec known = Asset(folder, "known.jpg");
    struct Case {
        int addMissing;
        const char* missingName;
        BYTE missingState;
        int status;
        BYTE lastState;
    };
    const Case cases[] = {
        {0, "new.jpg", ASSET_NOT_IN_CATALOGUE, DB_STATUS_SUCCESS, ASSET_FOUND},
        {1, "new.jpg", ASSET_ADDED, DB_STATUS_SUCCESS, ASSET_FOUND},
        {1, "", ASSET_NOT_ADDED, DB_STATUS_NOT_FOUND, ASSET_NOT_LOOKED_UP},
    };
    for (const Case& c : cases) {
        CDBAssetRec batch[3];
        batch[0].assetId = known.assetId;
        batch[0].rating = 3;
        batch[0].modifiedMask = ASSET_FIELD_RATING;
        batch[1].folderId = folder;
        batch[1].fileTypeId = kUnknownType;
        batch[1].name = c.missingName;
        batch[1].assetId = 0;
        batch[2] = batch[0];
        std::int32_t notFound = -1;
        EXPECT_EQ(assets().UpdateAssets(batch, 3, &notFound, c.addMissing), c.status) << c.addMissing;
        EXPECT_EQ(notFound, 1);
        EXPECT_EQ(batch[0].lookupStatus, ASSET_FOUND);
        EXPECT_EQ(batch[1].lookupStatus, c.missingState);
        EXPECT_EQ(batch[2].lookupStatus, c.lastState);
        if (c.missingState == ASSET_ADDED) {
            EXPECT_TRUE(assets().IsAssetCatalogued(folder, "new.jpg"));
            ASSERT_EQ(assets().DeleteAsset(batch[1].assetId), DB_STATUS_SUCCESS);
        }
    }
    CDBAssetRec read;
    ASSERT_EQ(assets().GetAssetInfo(known.assetId, kAllAssetColumns, nullptr, &read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.rating, 3);
}

TEST_F(AssetInterfaceTest, EditWithAnUnknownFileTypeWritesNothing)
{
    const CDBAssetRec asset = Asset(folder, "a.jpg");
    CDBAssetRec edit;
    ASSERT_EQ(assets().GetAssetInfo(asset.assetId, kAllAssetColumns, nullptr, &edit), DB_STATUS_SUCCESS);
    edit.fileTypeId = 4242;
    edit.rating = 5;
    edit.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_RATING;
    EXPECT_EQ(assets().EditAsset(&edit), DB_STATUS_TARGET_MISSING);
    CDBAssetRec read;
    ASSERT_EQ(assets().GetAssetInfo(asset.assetId, kAllAssetColumns, nullptr, &read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.rating, 0);
    EXPECT_EQ(read.fileTypeId, kUnknownType);
    edit.fileTypeId = kUnknownType;
    EXPECT_EQ(assets().EditAsset(&edit), DB_STATUS_SUCCESS);
}

TEST_F(AssetInterfaceTest, ReadOnlyConnectionRefusesWritesAndStaysConnected)
{
    const CDBAssetRec asset = Asset(folder, "a.jpg");
    auto reader = Connect(DB_MODE_READ_ONLY);
    CDBAssetInterface& readOnly = *reader->GetAssetInterface();
    CDBAssetRec record;
    record.folderId = folder;
    record.fileTypeId = kUnknownType;
    record.name = "new.jpg";
    EXPECT_EQ(readOnly.AddAsset(&record), DB_STATUS_READ_ONLY);
    EXPECT_EQ(readOnly.DeleteAsset(asset.assetId), DB_STATUS_READ_ONLY);
    std::int32_t notFound = -1;
    EXPECT_EQ(readOnly.UpdateAssets(&record, 1, &notFound, 1), DB_STATUS_READ_ONLY);
    EXPECT_EQ(notFound, 0);
    EXPECT_EQ(reader->IsConnected(), 1);
    EXPECT_EQ(reader->GetCore().GetLastEngineError(), 0);
    EXPECT_TRUE(readOnly.IsAssetCatalogued(folder, "a.jpg"));
    EXPECT_FALSE(readOnly.IsAssetCatalogued(folder, "new.jpg"));
}

TEST_F(AssetInterfaceTest, CopyTakesValuesLinksAndThumbnailsAndPostsNoNotice)
{
    const std::int64_t target = Folder(root, "/B");
    const CDBAssetRec source = AssetWithSideValue(folder, "a.jpg", 77);
    const std::int64_t category = AddCategory();
    Link(category, source.assetId);
    AddThumb(kLargeThumbs, source.assetId, "large");
    AddThumb(kSmallThumbs, source.assetId, "small");

    CDBAssetRec copy;
    EXPECT_FALSE(PostsNotice([&] { ASSERT_EQ(assets().CopyAsset(source.assetId, target, "copy.jpg", &copy), DB_STATUS_SUCCESS); }));
    EXPECT_EQ(connection->GetCore().GetNoticeSuppression(), 0);
    ASSERT_NE(copy.assetId, 0);
    ASSERT_NE(copy.assetId, source.assetId);
    EXPECT_TRUE(assets().IsAssetCatalogued(target, "copy.jpg"));
    EXPECT_TRUE(Linked(category, copy.assetId));
    CDBThumbRec thumb;
    ASSERT_EQ(thumbs().GetThumbnailInfo(kSmallThumbs, copy.assetId, &thumb), DB_STATUS_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(thumb.GetData()), thumb.GetLength()), "small");
    EXPECT_TRUE(HasThumb(kLargeThumbs, copy.assetId));

    const CDBFieldSetFieldRec field = SideField();
    CDBIDVector fieldIds;
    fieldIds.Add(field.fieldId);
    CDBAssetRec read;
    ASSERT_EQ(assets().GetAssetInfo(copy.assetId, kAllAssetColumns, &fieldIds, &read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.fieldValues->Find(field.fieldId)->GetInt32(), 77);

    connection->GetCore().SetNoticeSuppression(1);
    CDBAssetRec second;
    EXPECT_EQ(assets().CopyAsset(source.assetId, target, "second.jpg", &second), DB_STATUS_SUCCESS);
    EXPECT_EQ(connection->GetCore().GetNoticeSuppression(), 1);
    connection->GetCore().SetNoticeSuppression(0);
    EXPECT_EQ(assets().CopyAsset(source.assetId, target, "copy.jpg", &second), DB_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(connection->GetCore().GetNoticeSuppression(), 0);
}

TEST_F(AssetInterfaceTest, DeletedAssetLeavesNothingThatRefersToIt)
{
    const CDBAssetRec asset = AssetWithSideValue(folder, "a.jpg", 5);
    const CDBAssetRec other = Asset(folder, "b.jpg");
    const CDBFieldSetFieldRec side = SideField();
    ASSERT_TRUE(catalog().Asset().HasSideRow(asset.assetId, side.fieldTableId));
    AddThumb(kLargeThumbs, asset.assetId, "large");
    AddThumb(kSmallThumbs, asset.assetId, "small");
    AddThumb(kSmallThumbs, other.assetId, "other");
    const std::int64_t category = AddCategory();
    Link(category, asset.assetId);
    const CDBFieldSetFieldRec list = FindField([](const CDBFieldSetFieldRec& f) { return f.dataType == DBTV_ID_LIST; });
    ASSERT_EQ(catalog().LookupValueItem().AddRecord(asset.assetId, list.fieldId, 1), DB_STATUS_SUCCESS);
    CDBSyncDeviceRec device;
    device.name = "Phone";
    auto* devices = dynamic_cast<CDBSyncDeviceTable*>(catalog().GetTable(DBTableKind::SyncDevice));
    ASSERT_NE(devices, nullptr);
    ASSERT_EQ(devices->AddRecord(device), DB_STATUS_SUCCESS);
    CDBJoinSyncDeviceAssetRec sync;
    sync.deviceId = device.deviceId;
    sync.assetId = asset.assetId;
    sync.isDeleted = 0;
    ASSERT_EQ(catalog().JoinSyncDeviceAsset().AddRecord(sync), DB_STATUS_SUCCESS);

    EXPECT_TRUE(PostsNotice([&] { ASSERT_EQ(assets().DeleteAsset(asset.assetId), DB_STATUS_SUCCESS); }));
    EXPECT_FALSE(AssetExists(asset.assetId));
    EXPECT_FALSE(HasThumb(kLargeThumbs, asset.assetId));
    EXPECT_FALSE(HasThumb(kSmallThumbs, asset.assetId));
    EXPECT_TRUE(HasThumb(kSmallThumbs, other.assetId));
    EXPECT_FALSE(Linked(category, asset.assetId));
    int has = 1;
    ASSERT_EQ(catalog().LookupValueItem().HasValue(asset.assetId, list.fieldId, has), DB_STATUS_SUCCESS);
    EXPECT_EQ(has, 0);
    EXPECT_FALSE(catalog().Asset().HasSideRow(asset.assetId, side.fieldTableId));
    CDBJoinSyncDeviceAssetRec marked;
    ASSERT_EQ(catalog().JoinSyncDeviceAsset().GetRecordByID(sync.id, marked), DB_STATUS_SUCCESS);
    EXPECT_EQ(marked.isDeleted, 1);

    EXPECT_EQ(assets().DeleteAsset(asset.assetId), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(assets().DeleteAsset(0), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(AssetInterfaceTest, SetAssetFolderNeedsAnExistingFolder)
{
    const CDBAssetRec asset = Asset(folder, "a.jpg");
    const std::int64_t b = Folder(root, "/B");
    EXPECT_EQ(assets().SetAssetFolder(asset.assetId, 4242), DB_STATUS_TARGET_MISSING);
    ASSERT_EQ(assets().SetAssetFolder(asset.assetId, b), DB_STATUS_SUCCESS);
    EXPECT_TRUE(assets().IsAssetCatalogued(b, "a.jpg"));
    EXPECT_FALSE(assets().IsAssetCatalogued(folder, "a.jpg"));
}

} // namespace
} // namespace cataloguetest
