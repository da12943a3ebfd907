// The catalogue's file types kept in step with the installed plug-ins, against an in-memory
// catalogue: registered formats left alone, provisional types taken over and folded in,
// disabled plug-ins ignored, the media decoder last, archives without image types.

#include "datamanager/metadata/tests/MetadataTestSupport.h"

#include <gtest/gtest.h>

namespace {

using dmtest::Code;
using dmtest::Format;
using Ids = std::vector<std::int64_t>;

class FileTypeRegistration : public ::testing::Test {
protected:
    FileTypeRegistration()
    {
        dmtest::AddGroups(catalogue());
        catalogue().SetField(28, 5028, 8, 900);
        catalogue().AddAssetTypeRecord("Folder", 7);
        catalogue().AddAssetTypeRecord("image", 8);
        catalogue().AddFileTypeRecord("Folder", "", {101}, 1);
        catalogue().AddFileTypeRecord("No Extension", "", {101, 102}, 2);
        pngId_ = catalogue().AddFileTypeRecord("PNG Image", "PNG", {101, 102, 103});
        jpgId_ = catalogue().AddFileTypeRecord("JPG Files", "JPG", {101, 102});
        jpegId_ = catalogue().AddFileTypeRecord("JPEG Files", "JPEG", {101, 102});
        peId_ = catalogue().AddFileTypeRecord("PE Files", "PE", {101, 102});
        auto& plugIns = bound_.plugIns;
        plugIns.decoders.push_back({"IDP_Std.zpm", true,
                                    {Format("JPG", "JPEG Image", "JPG,JPEG,JPE"), Format("PNG", "PNG Image", "PNG")}});
        plugIns.decoders.push_back({"id_motion.ZPM", true, {Format("AVI", "AVI Video", "AVI")}});
        plugIns.decoders.push_back({"IDP_Off.zpm", false, {Format("XYZ", "XYZ Image", "XYZ")}});
        plugIns.decoders.push_back({"IDP_Bmp.zpm", true, {Format("BMP", "Bitmap", "BMP,DIB")}});
        plugIns.archives.push_back({"AM_Zip.zpm", true, {Format("ZIP", "ZIP Archive", "ZIP")}});
        plugIns.archives.push_back({"AM_Off.zpm", false, {Format("RAR", "RAR Archive", "RAR")}});
    }

    dmtest::InMemoryCatalogue& catalogue() { return bound_.catalogue; }
    DataManager::CDBFSAccess& Access() { return *bound_.context.GetDBFSAccess(); }
    const dmtest::InMemoryCatalogue::FileType& Type(const std::string& name)
    {
        types_ = catalogue().FileTypes();
        for (const auto& type : types_)
            if (type.name == name)
                return type;
        static const dmtest::InMemoryCatalogue::FileType none{};
        ADD_FAILURE() << "no file type " << name;
        return none;
    }
    std::vector<std::string> ImageTypeNames()
    {
        std::vector<std::string> names;
        for (const CDBLookupListItemRec& item : catalogue().LookupItems(900))
            names.push_back(item.value);
        return names;
    }

    dmtest::MetadataContext bound_;
    std::vector<dmtest::InMemoryCatalogue::FileType> types_;
    std::int64_t pngId_ = 0, jpgId_ = 0, jpegId_ = 0, peId_ = 0;
};

TEST_F(FileTypeRegistration, KeepsTheCatalogueInStepWithTheInstalledPlugIns)
{
    bound_.Manager();
    DataManager::CDBFSAccess& access = Access();
    const std::int64_t image = access.GetAssetTypeID(DataManager::CDBFSAccess::AssetKind::Image);
    const std::int64_t media = access.GetAssetTypeID(DataManager::CDBFSAccess::AssetKind::Media);
    const std::int64_t archive = access.GetAssetTypeID(DataManager::CDBFSAccess::AssetKind::Archive);
    EXPECT_EQ(image, 8) << "an asset type is found without regard to case";
    EXPECT_GT(media, 0);
    EXPECT_GT(archive, 0);
    EXPECT_EQ(access.GetFolderAssetTypeID(), 7);
    EXPECT_EQ(catalogue().Calls("AddAssetType"), 2);

    // A format registered already gets nothing.
    EXPECT_TRUE(Type("PNG Image").assetTypes.empty());
    EXPECT_EQ(Type("PNG Image").fieldSets, (Ids{101, 102, 103}));

    // The provisional JPG type is taken over, keeping its id, and gains the EXIF groups.
    const auto& jpeg = Type("JPEG Image");
    EXPECT_EQ(jpeg.id, jpgId_);
    EXPECT_EQ(jpeg.extensions, "JPG,JPEG,JPE");
    EXPECT_EQ(jpeg.fieldSets, (Ids{101, 102, 103, 104, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117}));
    EXPECT_EQ(jpeg.assetTypes, (std::set<std::int64_t>{image}));
    // The second provisional type is folded into it and deleted with its field sets.
    for (const auto& type : catalogue().FileTypes())
        EXPECT_NE(type.id, jpegId_);
    EXPECT_EQ(catalogue().Calls("RemoveAllFieldSetDefnForFileType"), 1);
    const auto updates = catalogue().Updates();
    ASSERT_EQ(updates.size(), 2u);
    const auto items = catalogue().LookupItems(900);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].key, std::to_string(static_cast<int>(Code("JPG"))));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(updates[i].oldFileTypeId, i == 0 ? jpgId_ : jpegId_);
        EXPECT_EQ(updates[i].newFileTypeId, jpgId_);
        EXPECT_EQ(updates[i].imageType, items[0].itemId);
    }

    // "PE" is not one of the extensions "JPG,JPEG,JPE".
    EXPECT_EQ(Type("PE Files").id, peId_);
    EXPECT_EQ(Type("PE Files").extensions, "PE");

    // Disabled plug-ins add nothing; the media decoder's formats come after all others.
    EXPECT_EQ(ImageTypeNames(), (std::vector<std::string>{"JPEG Image", "Bitmap", "AVI Video"}));
    EXPECT_EQ(Type("Bitmap").fieldSets, (Ids{101, 102, 103}));
    EXPECT_EQ(Type("Bitmap").extensions, "BMP,DIB");
    EXPECT_EQ(Type("AVI Video").fieldSets, (Ids{101, 102, 105, 103}));
    EXPECT_EQ(Type("AVI Video").assetTypes, (std::set<std::int64_t>{media}));
    EXPECT_EQ(Type("ZIP Archive").fieldSets, (Ids{101, 102}));
    EXPECT_EQ(Type("ZIP Archive").assetTypes, (std::set<std::int64_t>{archive}));
    for (const auto& type : catalogue().FileTypes()) {
        EXPECT_NE(type.name, "XYZ Image");
        EXPECT_NE(type.name, "RAR Archive");
    }

    // The first two file types carry the field sets of groups 1 and 2.
    EXPECT_EQ(catalogue().FileTypes()[0].fieldSets, (Ids{101, 102}));
    EXPECT_EQ(catalogue().FileTypes()[1].fieldSets, (Ids{101, 102}));

    // The manager knows the image types the registration added, and the media format.
    CDBLookupListItemRec item;
    EXPECT_TRUE(bound_.Manager().GetImageTypeItemByCode(static_cast<int>(Code("BMP")), &item));
    EXPECT_TRUE(bound_.Manager().IsMotionFormat(Code("AVI")));
    EXPECT_FALSE(bound_.Manager().IsMotionFormat(Code("BMP")));
}

TEST_F(FileTypeRegistration, ASecondRegistrationChangesNothing)
{
    bound_.Manager();
    const auto before = catalogue().FileTypes();
    const auto items = catalogue().LookupItems(900).size();
    DataManager::CMetadataManager again(&bound_.context, &Access(), &bound_.plugIns);
    again.Build();
    const auto after = catalogue().FileTypes();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].fieldSets, before[i].fieldSets);
    }
    EXPECT_EQ(catalogue().LookupItems(900).size(), items);
}

TEST_F(FileTypeRegistration, MissingGroupsAreLeftOutOfNewDecoderTypes)
{
    dmtest::MetadataContext sparse;
    sparse.catalogue.SetGroup(1, 101);
    sparse.catalogue.SetGroup(3, 103);
    sparse.plugIns.decoders.push_back({"IDP_Bmp.zpm", true, {Format("BMP", "Bitmap", "BMP")}});
    sparse.plugIns.archives.push_back({"AM_Zip.zpm", true, {Format("ZIP", "ZIP Archive", "ZIP")}});
    sparse.Manager();
    for (const auto& type : sparse.catalogue.FileTypes()) {
        if (type.name == "Bitmap") {
            EXPECT_EQ(type.fieldSets, (Ids{101, 103}));
        } else if (type.name == "ZIP Archive") {
            EXPECT_EQ(type.fieldSets, (Ids{101, 0})) << "archive sets are passed whole";
        }
    }
}

TEST_F(FileTypeRegistration, JoinsExtensionListsAndFillsAnotherCataloguesImageTypes)
{
    std::string text = "kept";
    DataManager::JoinExtensionList(std::string("\0", 1), &text);
    EXPECT_EQ(text, "kept");
    DataManager::JoinExtensionList(std::string("TIF\0TIFF\0\0", 10), &text);
    EXPECT_EQ(text, "TIF,TIFF");

    Access().FillImageTypeLookupList(950, "/catalogues/Other", &bound_.plugIns);
    std::vector<std::string> names;
    for (const CDBLookupListItemRec& item : catalogue().LookupItems(950))
        names.push_back(item.value);
    EXPECT_EQ(names, (std::vector<std::string>{"JPEG Image", "PNG Image", "Bitmap", "AVI Video"}));
}

} // namespace
