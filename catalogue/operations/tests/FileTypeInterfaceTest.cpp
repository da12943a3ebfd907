#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/FileTypeInterface.h"
#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/FileTypeTables.h"

#include <functional>
#include <string>
#include <vector>

namespace cataloguetest {
namespace {

class FileTypeInterfaceTest : public InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        ASSERT_NE(connection->GetFileTypeInterface(), nullptr);
        pictures = Folder(AddRoot("/media/pictures"), "/A");
        jpeg = AddFileType("JPEG", "jpg,jpeg");
        png = AddFileType("PNG", "png");
        image = AddAssetType("Image");
    }

    CDBFileTypeInterface& types() { return *connection->GetFileTypeInterface(); }

    std::int64_t AddFileType(const std::string& name, const std::string& extensions)
    {
        CDBFileTypeRec type;
        type.name = name;
        type.extensionList = extensions;
        EXPECT_EQ(types().AddFileType(&type), DB_STATUS_SUCCESS) << name;
        return type.fileTypeId;
    }

    std::int64_t AddAssetType(const std::string& name)
    {
        CDBAssetTypeRec type;
        type.name = name;
        EXPECT_EQ(types().AddAssetType(&type), DB_STATUS_SUCCESS) << name;
        return type.assetTypeId;
    }

    std::vector<std::string> FileTypeNames(const char* filter)
    {
        FileTypeRecCollection list;
        EXPECT_EQ(types().GetFileTypeList(&list, filter), DB_STATUS_SUCCESS);
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < list.GetCount(); ++i)
            names.push_back(list.GetAt(i)->name);
        return names;
    }

    bool FileTypeExists(std::int64_t id)
    {
        int found = 0;
        EXPECT_EQ(catalog().FileType().FindByID(id, found, 0), DB_STATUS_SUCCESS);
        return found != 0;
    }

    std::int32_t JoinsOfAssetType(std::int64_t assetTypeId)
    {
        Int64IdList ids;
        EXPECT_EQ(catalog().JoinAssetTypeFileType().GetJoinIDsForAssetType(assetTypeId, ids), DB_STATUS_SUCCESS);
        return ids.Count();
    }

    std::int64_t pictures = 0;
    std::int64_t jpeg = 0;
    std::int64_t png = 0;
    std::int64_t image = 0;
};

TEST_F(FileTypeInterfaceTest, FileTypeInUseIsRefusedAndKept)
{
    ASSERT_EQ(types().AddFileTypeToAssetType(jpeg, image), DB_STATUS_SUCCESS);
    Asset(pictures, "a.jpg", jpeg);
    EXPECT_EQ(types().DeleteFileType(jpeg), DB_STATUS_IN_USE);
    EXPECT_TRUE(FileTypeExists(jpeg));
    EXPECT_EQ(JoinsOfAssetType(image), 1);

    CDBFieldSetDefnRec set;
    set.name = "Camera";
    CDBFieldSetInterface& fieldSets = *connection->GetFieldSetInterface();
    ASSERT_EQ(fieldSets.AddFieldSetDefn(&set), DB_STATUS_SUCCESS);
    std::int64_t joinId = 0;
    ASSERT_EQ(fieldSets.AddFieldSetDefnToFileType(set.definitionId, png, &joinId), DB_STATUS_SUCCESS);
    EXPECT_EQ(types().DeleteFileType(png), DB_STATUS_IN_USE);
    EXPECT_TRUE(FileTypeExists(png));
}

TEST_F(FileTypeInterfaceTest, UnusedFileTypeGoesWithItsJoins)
{
    ASSERT_EQ(types().AddFileTypeToAssetType(png, image), DB_STATUS_SUCCESS);
    ASSERT_EQ(types().AddFileTypeToAssetType(jpeg, image), DB_STATUS_SUCCESS);
    TakeRecordedQueries();
    ASSERT_EQ(types().DeleteFileType(png), DB_STATUS_SUCCESS);
    EXPECT_GT(ExpectQueriesFromTags(), 0);
    EXPECT_FALSE(FileTypeExists(png));
    EXPECT_EQ(JoinsOfAssetType(image), 1);
    EXPECT_EQ(types().DeleteFileType(png), DB_STATUS_NOT_FOUND);
}

TEST_F(FileTypeInterfaceTest, MissingAssetTypeKeepsItsJoins)
{
    const std::int64_t missing = 4242;
    ASSERT_EQ(types().AddFileTypeToAssetTypeDirect(jpeg, missing), DB_STATUS_SUCCESS);
    ASSERT_EQ(types().AddFileTypeToAssetTypeDirect(png, missing), DB_STATUS_SUCCESS);
    EXPECT_EQ(types().DeleteAssetType(missing), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(JoinsOfAssetType(missing), 2);

    ASSERT_EQ(types().AddFileTypeToAssetType(jpeg, image), DB_STATUS_SUCCESS);
    ASSERT_EQ(types().DeleteAssetType(image), DB_STATUS_SUCCESS);
    EXPECT_EQ(JoinsOfAssetType(image), 0);
    EXPECT_TRUE(FileTypeExists(jpeg));
}

TEST_F(FileTypeInterfaceTest, PairsNeedBothTypesAndAreJoinedOnce)
{
    EXPECT_EQ(types().AddFileTypeToAssetType(4242, image), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(types().AddFileTypeToAssetType(jpeg, 4242), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(types().AddFileTypeToAssetType(4242, 4343), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(JoinsOfAssetType(image), 0);

    EXPECT_EQ(types().AddFileTypeToAssetType(jpeg, image), DB_STATUS_SUCCESS);
    EXPECT_EQ(types().AddFileTypeToAssetType(jpeg, image), DB_STATUS_SUCCESS);
    EXPECT_EQ(JoinsOfAssetType(image), 1);
    FileTypeRecCollection joined;
    ASSERT_EQ(types().GetFileTypeListForAssetType(image, &joined), DB_STATUS_SUCCESS);
    ASSERT_EQ(joined.GetCount(), 1);
    EXPECT_EQ(joined.GetAt(0)->name, "JPEG");

    // A single join cannot be removed, and the caller is told so.
    EXPECT_EQ(types().RemoveFileTypeFromAssetType(jpeg, image), DB_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(JoinsOfAssetType(image), 1);
}

TEST_F(FileTypeInterfaceTest, ListsAndEdits)
{
    AddFileType("Raw", "");
    std::vector<std::string> all = FileTypeNames("");
    EXPECT_EQ(std::vector<std::string>(all.end() - 3, all.end()), (std::vector<std::string>{"JPEG", "PNG", "Raw"}));
    EXPECT_EQ(FileTypeNames("jp"), std::vector<std::string>{"JPEG"});

    CDBFileTypeRec type;
    FileTypeRecCollection list;
    ASSERT_EQ(types().GetFileTypeList(&list, "png"), DB_STATUS_SUCCESS);
    ASSERT_EQ(list.GetCount(), 1);
    type = *list.GetAt(0);
    type.extensionList = "png,apng";
    ASSERT_EQ(types().EditFileType(&type), DB_STATUS_SUCCESS);
    EXPECT_EQ(FileTypeNames("apng"), std::vector<std::string>{"PNG"});

    AssetTypeRecCollection assetTypes;
    ASSERT_EQ(types().GetAssetTypeList(&assetTypes), DB_STATUS_SUCCESS);
    CDBAssetTypeRec* imageType = assetTypes.Find(image);
    ASSERT_NE(imageType, nullptr);
    imageType->description = "Still pictures";
    EXPECT_EQ(types().EditAssetType(imageType), DB_STATUS_SUCCESS);

    EXPECT_EQ(types().GetFileTypeList(nullptr, ""), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(types().GetAssetTypeList(nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(types().GetFileTypeListForAssetType(image, nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(types().AddFileType(nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(types().EditAssetType(nullptr), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(FileTypeInterfaceTest, ReadOnlyConnectionReadsButWritesNothing)
{
    ASSERT_EQ(types().AddFileTypeToAssetType(jpeg, image), DB_STATUS_SUCCESS);
    auto reader = Connect(DB_MODE_READ_ONLY);
    CDBFileTypeInterface& readOnly = *reader->GetFileTypeInterface();
    FileTypeRecCollection list;
    EXPECT_EQ(readOnly.GetFileTypeList(&list, ""), DB_STATUS_SUCCESS);
    FileTypeRecCollection joined;
    EXPECT_EQ(readOnly.GetFileTypeListForAssetType(image, &joined), DB_STATUS_SUCCESS);
    EXPECT_EQ(joined.GetCount(), 1);

    CDBFileTypeRec fileType;
    fileType.fileTypeId = png;
    fileType.name = "X";
    CDBAssetTypeRec assetType;
    assetType.assetTypeId = image;
    const std::vector<std::function<int()>> writes = {
        [&] { return readOnly.AddFileType(&fileType); },
        [&] { return readOnly.EditFileType(&fileType); },
        [&] { return readOnly.DeleteFileType(png); },
        [&] { return readOnly.AddAssetType(&assetType); },
        [&] { return readOnly.EditAssetType(&assetType); },
        [&] { return readOnly.DeleteAssetType(image); },
        [&] { return readOnly.AddFileTypeToAssetType(png, image); },
        [&] { return readOnly.RemoveFileTypeFromAssetType(jpeg, image); },
        [&] { return readOnly.AddFileTypeToAssetTypeDirect(png, image); },
    };
    for (std::size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i](), DB_STATUS_READ_ONLY) << "write " << i;
    EXPECT_TRUE(FileTypeExists(png));
    EXPECT_EQ(JoinsOfAssetType(image), 1);
}

} // namespace
} // namespace cataloguetest
