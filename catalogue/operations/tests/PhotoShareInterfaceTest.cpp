#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/PhotoShareInterface.h"
#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/FolderTable.h"

#include <string>

namespace cataloguetest {
namespace {

class PhotoShareInterfaceTest : public InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        ASSERT_NE(connection->GetPhotoShareInterface(), nullptr);
        pictures = Folder(AddRoot("/media/pictures"), "/A");
        CDBCategoryRootRec root;
        root.name = "Family";
        ASSERT_EQ(connection->GetCategoryInterface()->AddCategoryRoot(&root, &topCategory, 1), DB_STATUS_SUCCESS);
    }

    CDBPhotoShareInterface& shares() { return *connection->GetPhotoShareInterface(); }

    std::int64_t AddShare(const std::string& name, std::int32_t type)
    {
        CDBShareDefinitionRec share;
        share.name = name;
        share.shareType = type;
        share.password = "secret";
        EXPECT_EQ(shares().AddShareDefinition(&share), DB_STATUS_SUCCESS) << name;
        return share.shareDefinitionId;
    }

    void ShareFolder(std::int64_t folderId, std::int64_t shareId)
    {
        CDBFolderRec folder;
        ASSERT_EQ(folders().GetFolderInfo(folderId, &folder), DB_STATUS_SUCCESS);
        folder.shareDefinitionId = shareId;
        ASSERT_EQ(folders().EditFolder(&folder), DB_STATUS_SUCCESS);
    }

    void ShareCategory(std::int64_t categoryId, std::int64_t shareId)
    {
        CDBCategoryInterface& categories = *connection->GetCategoryInterface();
        CDBCategoryRec category;
        ASSERT_EQ(categories.GetCategoryInfo(categoryId, &category), DB_STATUS_SUCCESS);
        category.shareDefinitionId = shareId;
        ASSERT_EQ(categories.EditCategory(&category), DB_STATUS_SUCCESS);
    }

    std::int64_t pictures = 0;
    std::int64_t topCategory = 0;
};

TEST_F(PhotoShareInterfaceTest, SharesFindTheirFolderOrCategory)
{
    const std::int64_t folderShare = AddShare("Holiday", DB_SHARE_FOLDER);
    const std::int64_t categoryShare = AddShare("Family", DB_SHARE_CATEGORY);
    ShareFolder(pictures, folderShare);
    ShareCategory(topCategory, categoryShare);

    std::int64_t id = 0;
    ASSERT_EQ(shares().GetShareDefinitionFolderID(folderShare, &id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, pictures);
    ASSERT_EQ(shares().GetShareDefinitionCategoryID(categoryShare, &id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, topCategory);

    // Asked for the other kind.
    id = 99;
    EXPECT_EQ(shares().GetShareDefinitionFolderID(categoryShare, &id), DB_STATUS_PARENT_MISSING);
    EXPECT_EQ(id, 0);
    id = 99;
    EXPECT_EQ(shares().GetShareDefinitionCategoryID(folderShare, &id), DB_STATUS_PARENT_MISSING);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(shares().GetShareDefinitionFolderID(4242, &id), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(shares().GetShareDefinitionFolderID(folderShare, nullptr), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(PhotoShareInterfaceTest, ShareWhoseFolderIsGoneHasNoFolder)
{
    const std::int64_t share = AddShare("Holiday", DB_SHARE_FOLDER);
    const std::int64_t unshared = AddShare("Nothing yet", DB_SHARE_FOLDER);
    ShareFolder(pictures, share);
    ASSERT_EQ(catalog().Folder().CDBTableBase::DeleteByID(pictures), DB_STATUS_SUCCESS);
    std::int64_t id = 99;
    EXPECT_EQ(shares().GetShareDefinitionFolderID(share, &id), DB_STATUS_PARENT_MISSING);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(shares().GetShareDefinitionFolderID(unshared, &id), DB_STATUS_PARENT_MISSING);
}

TEST_F(PhotoShareInterfaceTest, ListEditAndDelete)
{
    const std::int64_t share = AddShare("Holiday", DB_SHARE_FOLDER);
    ShareDefinitionRecCollection list;
    ASSERT_EQ(shares().GetShareDefinitionList(&list), DB_STATUS_SUCCESS);
    ASSERT_EQ(list.GetCount(), 1);
    CDBShareDefinitionRec edited = *list.GetAt(0);
    edited.pageTitle = "Summer";
    ASSERT_EQ(shares().EditShareDefinition(&edited), DB_STATUS_SUCCESS);
    ShareDefinitionRecCollection again;
    ASSERT_EQ(shares().GetShareDefinitionList(&again), DB_STATUS_SUCCESS);
    EXPECT_EQ(again.Find(share)->pageTitle, "Summer");

    ASSERT_EQ(shares().DeleteShareDefinition(share), DB_STATUS_SUCCESS);
    EXPECT_EQ(shares().DeleteShareDefinition(share), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(shares().GetShareDefinitionList(nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(shares().AddShareDefinition(nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(shares().EditShareDefinition(nullptr), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(PhotoShareInterfaceTest, ReadOnlyConnectionFindsButChangesNothing)
{
    const std::int64_t share = AddShare("Holiday", DB_SHARE_FOLDER);
    ShareFolder(pictures, share);
    auto reader = Connect(DB_MODE_READ_ONLY);
    CDBPhotoShareInterface& readOnly = *reader->GetPhotoShareInterface();
    std::int64_t id = 0;
    EXPECT_EQ(readOnly.GetShareDefinitionFolderID(share, &id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, pictures);

    CDBShareDefinitionRec record;
    record.shareDefinitionId = share;
    EXPECT_EQ(readOnly.DeleteShareDefinition(share), DB_STATUS_READ_ONLY);
    EXPECT_EQ(readOnly.AddShareDefinition(&record), DB_STATUS_READ_ONLY);
    EXPECT_EQ(readOnly.EditShareDefinition(&record), DB_STATUS_READ_ONLY);
    ShareDefinitionRecCollection list;
    ASSERT_EQ(shares().GetShareDefinitionList(&list), DB_STATUS_SUCCESS);
    EXPECT_EQ(list.GetCount(), 1);
}

} // namespace
} // namespace cataloguetest
