// The catalogue exchange document between two catalogues whose users keep their documents in
// different folders: folder paths, removable roots, file and image types, annotations, keywords
// and categories written by one and read by the other.

#include "catalogue/tables/CategoryRootTable.h"
#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/ExchangeDocument.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/LookupListTables.h"
#include "catalogue/tables/tests/AssetFixture.h"
#include "catalogue/tables/tests/FolderFixture.h"
#include "platform/files/Volumes.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace tabletest {
namespace {

constexpr std::int64_t kJpegType = 3;

// One catalogue with every table the exchange uses: a local root (the user's home) and the
// removable root HOLIDAY, the file types Folder, Unknown and "JPEG Image", the image type JPEG
// (key "3") and the lists ImageType, Rating and Keyword.
struct ExchangeCatalogue {
    explicit ExchangeCatalogue(const std::string& home)
    {
        connection.SetTable(DBTableKind::LookupListItem, &items);
        EXPECT_EQ(MakeNeighbours(connection, neighbours), DB_STATUS_SUCCESS);
        neighbours.lookupListItem = &items;
        neighbours.joinCategoryAsset = &joins;
        connection.SetTable(DBTableKind::Asset, &asset);
        connection.SetTable(DBTableKind::FileType, &fileTypes);
        connection.SetTable(DBTableKind::LookupList, &lists);
        connection.SetTable(DBTableKind::CategoryRoot, &categoryRoots);
        connection.SetTable(DBTableKind::Category, &categories);
        connection.SetTable(DBTableKind::JoinCategoryAsset, &joins);
        folderTables.CreateNew();
        for (CDBTableBase* t : std::initializer_list<CDBTableBase*>{&fileTypes, &lists, &items, &categoryRoots,
                                                                    &categories, &joins, &asset}) {
            EXPECT_EQ(t->Create(), DB_STATUS_SUCCESS);
            EXPECT_EQ(t->Open(0), DB_STATUS_SUCCESS);
        }
        for (const char* type : {"Folder", "Unknown", "JPEG Image"}) {
            CDBFileTypeRec r;
            r.name = type;
            r.extensionList = std::string(type) == "JPEG Image" ? "JPG,JPEG" : "";
            EXPECT_EQ(fileTypes.AddRecord(r), DB_STATUS_SUCCESS);
        }
        std::int64_t list = 0;
        EXPECT_EQ(lists.CreateImageTypeList(list), DB_STATUS_SUCCESS);
        EXPECT_EQ(lists.CreateRatingList(list), DB_STATUS_SUCCESS);
        EXPECT_EQ(lists.CreateKeywordList(list), DB_STATUS_SUCCESS);
        jpeg = Item(1, "3", "JPEG");
        EXPECT_EQ(asset.SetImageTypeMap(&imageTypes), DB_STATUS_SUCCESS);
        homeRoot = folderTables.AddRoot(home);
        holiday = folderTables.AddRoot("HOLIDAY", "Removable", "1234-ABCD");
    }

    std::int64_t Item(std::int64_t list, const std::string& key, const std::string& value)
    {
        CDBLookupListItemRec r;
        r.listId = list;
        r.key = key;
        r.value = value;
        EXPECT_EQ(items.AddRecord(0, r), DB_STATUS_SUCCESS) << value;
        return r.itemId;
    }
    std::int64_t Folder(std::int64_t root, const std::string& path)
    {
        int created = 0;
        std::int64_t id = 0;
        EXPECT_EQ(folderTables.folders.ResolvePath(root, path, true, false, created, id, &asset), DB_STATUS_SUCCESS);
        return id;
    }
    std::int64_t Add(CDBAssetRec r)
    {
        r.fileTypeId = kJpegType;
        r.modifiedMask |= ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME;
        EXPECT_EQ(asset.AddRecord(r), DB_STATUS_SUCCESS) << r.name;
        return r.assetId;
    }
    std::int64_t Add(const std::string& name, std::int64_t folder)
    {
        CDBAssetRec r;
        r.name = name;
        r.folderId = folder;
        return Add(r);
    }
    std::int64_t KeywordField() { return neighbours.fields.FindByClient(kClientKeywords, 0)->fieldId; }
    void File(std::int64_t assetId, const std::string& categoryPath)
    {
        int created = 0;
        std::int64_t category = 0;
        ASSERT_EQ(categories.ResolveCategoryPath(categoryPath, true, 0, created, category), DB_STATUS_SUCCESS);
        Int64IdList ids;
        ids.Add(assetId);
        ASSERT_EQ(joins.AddAssets(category, ids), DB_STATUS_SUCCESS);
    }
    std::vector<std::string> CategoryPaths(std::int64_t assetId)
    {
        Int64IdList ids;
        EXPECT_EQ(joins.GetCategoriesOfAsset(assetId, ids, 0), DB_STATUS_SUCCESS);
        std::vector<std::string> paths;
        for (std::int32_t i = 0; i < ids.Count(); ++i) {
            std::string path;
            categories.GetCategoryPath(ids.Data()[i], path);
            paths.push_back(path);
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    std::vector<std::string> Keywords(std::int64_t assetId)
    {
        std::vector<std::string> values;
        for (std::int64_t id : neighbours.values.Items(assetId, KeywordField())) {
            CDBLookupListItemRec item;
            EXPECT_EQ(items.GetRecordByID(id, item), DB_STATUS_SUCCESS);
            values.push_back(item.value);
        }
        std::sort(values.begin(), values.end());
        return values;
    }
    // The asset of the name in the folder, read whole; id 0 when there is none.
    CDBAssetRec Read(std::int64_t folder, const std::string& name)
    {
        CDBAssetRec r;
        if (asset.FindAssetByName(folder, name.c_str(), r.assetId) != DB_STATUS_SUCCESS)
            return r;
        EXPECT_EQ(asset.ReadAssetRecord(r, 0x87FFFFFF & ~std::uint32_t(ASSET_FIELD_CATEGORISED), 0), DB_STATUS_SUCCESS);
        return r;
    }
    // The document's removable roots mapped to roots of this catalogue, as the business layer
    // does before it imports the assets.
    std::map<std::string, std::int64_t> MapRoots(const xmlQORDB& document)
    {
        std::vector<RemovableRootEntry> entries;
        for (std::int32_t i = 0; i < document.GetRemovableRootCount(); ++i) {
            const xmlRemovableRoot* r = document.GetRemovableRoot(i);
            entries.push_back({r->name, r->discId, r->rootType, r->systemPath, r->catalogueRootPath});
        }
        std::map<std::string, std::int64_t> map;
        EXPECT_EQ(folderTables.roots.ImportRemovableRoots(nullptr, entries, map), DB_STATUS_SUCCESS);
        return map;
    }

    TestConnection connection;
    AssetCatalogueDouble neighbours{&connection};
    FolderTables folderTables{connection};
    CDBFileTypeTable fileTypes{&connection};
    CDBLookupListTable lists{&connection};
    CDBLookupListItemTable items{&connection};
    CDBCategoryRootTable categoryRoots{&connection};
    CDBCategoryTable categories{&connection};
    CDBJoinCategoryAssetTable joins{&connection};
    CDBAssetTable asset{&connection, &neighbours};
    const ImageTypeMap imageTypes{{"jpg", 3}};
    std::int64_t jpeg = 0;
    std::int64_t homeRoot = 0;
    std::int64_t holiday = 0;
};

// Refuses the step after the allowed number of them.
struct CountedProgress : MaintenanceProgress {
    int AddMessage(const char*, int) override { return 1; }
    int Step(int) override { return ++steps <= allowed; }
    int steps = 0;
    int allowed = 1000;
};

class AssetExchangeListTest : public ::testing::Test {
protected:
    // Imports the elements into the target with its documents folder.
    int Import(const xmlQORDB& document, MaintenanceProgress* progress = nullptr)
    {
        return target.asset.ImportAssetList(progress, &document, 7, "/home/u2/Dokumente", "/home/u2/Schreibtisch",
                                            target.MapRoots(document));
    }
    static xmlAsset* Element(const std::string& name, const std::string& folder, const std::string& fileType = "")
    {
        auto* element = new xmlAsset;
        element->name = name;
        element->folder = folder;
        element->fileType = fileType;
        return element;
    }

    ExchangeCatalogue source{"/home/u1"};
    ExchangeCatalogue target{"/home/u2"};
};

TEST_F(AssetExchangeListTest, AnnotationsTravelToTheOtherUsersFoldersAndDiscs)
{
    // The source: two pictures in the documents folder, two on the disc HOLIDAY.
    const std::int64_t trip = source.Folder(source.homeRoot, "/Documents/Trip");
    const std::int64_t discTrip = source.Folder(source.holiday, "/Trip");
    CDBAssetRec a;
    a.name = "a.jpg";
    a.folderId = trip;
    a.caption = "At sea";
    a.rating = 4;
    a.sortOrder = 2;
    a.crc = 77;
    a.imageType = source.jpeg;
    a.databaseDate.FileTimeFromDigitString("20240501 10:20:30.456");
    a.modifiedMask = ASSET_FIELD_CAPTION | ASSET_FIELD_RATING | ASSET_FIELD_SORT_ORDER | ASSET_FIELD_CRC |
                     ASSET_FIELD_IMAGE_TYPE | ASSET_FIELD_DATABASE_DATE;
    const std::int64_t aId = source.Add(a);
    CDBAssetRec b;
    b.name = "b.jpg";
    b.folderId = trip;
    b.author = "me";
    b.modifiedMask = ASSET_FIELD_AUTHOR;
    const std::int64_t bId = source.Add(b);
    const std::int64_t cId = source.Add("c.jpg", discTrip);
    const std::int64_t dId = source.Add("d.jpg", discTrip);
    for (const char* keyword : {"sea", "Sun"})
        ASSERT_EQ(source.neighbours.values.AddRecord(aId, source.KeywordField(), source.Item(3, keyword, keyword)),
                  DB_STATUS_SUCCESS);
    source.File(aId, "Places\\Coast");
    source.File(aId, "People");

    xmlQORDB document;
    const std::int64_t ids[] = {aId, bId, cId, dId};
    ASSERT_EQ(source.asset.ExportAssetList(1, ids, 4, &document, "/home/u1/Documents", "/home/u1/Desktop"),
              DB_STATUS_SUCCESS);

    // The document as text, checked by the reference parser and read back.
    testsupport::TempDir dir{"lumvex-exchange"};
    const std::string file = dir.path() + "/exchange.xml";
    std::ofstream(file) << document.Write();
    EXPECT_EQ(testsupport::RunToolAnswer({"xmllint", "--noout", file}).status, 0);
    std::unique_ptr<xmlQORDB> read = xmlQORDB::Read(testsupport::ReadFile(file).c_str());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetAssetCount(), 4);
    const xmlAsset& first = *read->GetAsset(0);
    EXPECT_EQ(first.name, "a.jpg");
    EXPECT_EQ(first.folder, "%MyDocuments%/Trip/");
    EXPECT_EQ(first.fileType, "JPEG Image");
    EXPECT_EQ(first.imageType, "3");
    EXPECT_EQ(first.dbDate, "20240501 10:20:30.456");
    EXPECT_EQ(first.caption, "At sea");
    EXPECT_FALSE(first.author);
    EXPECT_EQ(first.rating, 4);
    EXPECT_EQ(first.sortOrder, 2);
    EXPECT_EQ(first.crc, 77u);
    EXPECT_EQ(first.keywords, (std::vector<std::string>{"sea", "Sun"}));
    EXPECT_EQ(first.categories.size(), 2u);
    EXPECT_FALSE(read->GetAsset(1)->caption);
    EXPECT_FALSE(read->GetAsset(1)->dbDate);
    EXPECT_EQ(read->GetAsset(1)->author, "me");
    EXPECT_EQ(read->GetAsset(2)->folder, "HOLIDAY/Trip/");
    // One root for the disc, however many of its assets travel.
    ASSERT_EQ(read->GetRemovableRootCount(), 1);
    EXPECT_EQ(read->GetRemovableRoot(0)->name, "HOLIDAY");
    EXPECT_EQ(read->GetRemovableRoot(0)->discId, "1234-ABCD");
    EXPECT_EQ(read->GetRemovableRoot(0)->rootType, "Removable");

    // The target holds a.jpg already, annotated and filed otherwise, and knows the keyword "SEA".
    const std::int64_t targetTrip = target.Folder(target.homeRoot, "/Dokumente/Trip");
    CDBAssetRec old;
    old.name = "a.jpg";
    old.folderId = targetTrip;
    old.caption = "old";
    old.modifiedMask = ASSET_FIELD_CAPTION;
    const std::int64_t existing = target.Add(old);
    target.File(existing, "Old");
    const std::int64_t sea = target.Item(3, "sea-key", "SEA");

    ASSERT_EQ(Import(*read), DB_STATUS_SUCCESS);
    const CDBAssetRec updated = target.Read(targetTrip, "a.jpg");
    EXPECT_EQ(updated.assetId, existing);
    EXPECT_EQ(updated.caption, "At sea");
    EXPECT_EQ(updated.rating, 4);
    EXPECT_EQ(updated.crc, 77);
    EXPECT_EQ(updated.databaseDate.Format(), "20240501 10:20:30.456");
    EXPECT_EQ(target.CategoryPaths(existing), (std::vector<std::string>{"People", "Places\\Coast"}));
    EXPECT_EQ(target.Keywords(existing), (std::vector<std::string>{"SEA", "Sun"}));
    EXPECT_EQ(target.neighbours.values.Items(existing, target.KeywordField()).front(), sea);
    const CDBAssetRec added = target.Read(targetTrip, "b.jpg");
    EXPECT_EQ(added.fileTypeId, kJpegType);
    EXPECT_EQ(added.imageType, target.jpeg); // no key: the extension's
    EXPECT_EQ(added.author, "me");
    EXPECT_EQ(added.isReadOnly, 0);
    // The disc's assets under the target's root of that disc, read-only and scanned.
    const std::int64_t targetDiscTrip = target.Folder(target.holiday, "/Trip");
    const CDBAssetRec onDisc = target.Read(targetDiscTrip, "c.jpg");
    ASSERT_NE(onDisc.assetId, 0);
    EXPECT_EQ(onDisc.isReadOnly, 1);
    EXPECT_EQ(onDisc.hasExifScan, 1);
    EXPECT_NE(target.Read(targetDiscTrip, "d.jpg").assetId, 0);

    // A second import of an element without categories or keywords keeps the asset's.
    xmlQORDB again;
    again.AddAsset(Element("a.jpg", "%MyDocuments%/Trip/", "JPEG Image"));
    ASSERT_EQ(Import(again), DB_STATUS_SUCCESS);
    EXPECT_EQ(target.CategoryPaths(existing), (std::vector<std::string>{"People", "Places\\Coast"}));
    EXPECT_EQ(target.Keywords(existing), (std::vector<std::string>{"SEA", "Sun"}));
    EXPECT_FALSE(target.Read(targetTrip, "a.jpg").caption.empty()); // no Caption element: kept
}

TEST_F(AssetExchangeListTest, SelectionsByFolderAndRootAndMissingTables)
{
    const std::int64_t trip = source.Folder(source.homeRoot, "/Trip");
    const std::int64_t other = source.Folder(source.homeRoot, "/Other");
    source.Add("a.jpg", trip);
    source.Add("b.jpg", other);
    auto names = [&](int kind, std::int64_t id) {
        xmlQORDB document;
        EXPECT_EQ(source.asset.ExportAssetList(kind, &id, 1, &document, "", ""), DB_STATUS_SUCCESS);
        std::vector<std::string> result;
        for (std::int32_t i = 0; i < document.GetAssetCount(); ++i)
            result.push_back(document.GetAsset(i)->name);
        EXPECT_EQ(document.GetRemovableRootCount(), 0);
        return result;
    };
    EXPECT_EQ(names(2, trip), (std::vector<std::string>{"a.jpg"}));
    // The root's folder entries travel too.
    EXPECT_EQ(names(3, source.homeRoot), (std::vector<std::string>{"Trip", "Other", "a.jpg", "b.jpg"}));

    xmlQORDB document;
    source.connection.SetTable(DBTableKind::Category, nullptr);
    EXPECT_EQ(source.asset.ExportAssetList(2, &trip, 1, &document, "", ""), DB_STATUS_TABLE_MISSING);
    EXPECT_EQ(document.GetAssetCount(), 0);
    document.AddAsset(Element("a.jpg", "/home/u1/Trip/"));
    EXPECT_EQ(source.asset.ImportAssetList(nullptr, &document, 0, "", "", {}), DB_STATUS_TABLE_MISSING);
}

TEST_F(AssetExchangeListTest, ImportedPlacesTypesAndRatings)
{
    const std::string elsewhere = "/srv/lumvex-exchange-test/pics/";
    struct Case {
        const char* name;
        const char* folder;
        const char* fileType;
        long rating;
        std::int64_t fileTypeId; // of the asset added
    } const cases[] = {
        {"x.jpg", "%MyDocuments%/New/", "", 2, kJpegType},         // no such type: the extension's
        {"Trip2", "%Desktop%/", "Some Type", 3, 2},                // no extension: the unknown type
        {"y.jpg", "/home/u2/Bilder/", "jpeg image", 9, kJpegType}, // the name in any case; rating kept in 0-5
        {"z.jpg", "//nas/photos/2024/", "", -1, kJpegType},
        {"w.jpg", elsewhere.c_str(), "", 0, kJpegType},
    };
    xmlQORDB document;
    for (const Case& c : cases) {
        xmlAsset* element = Element(c.name, c.folder, c.fileType);
        element->rating = static_cast<std::int32_t>(c.rating);
        document.AddAsset(element);
    }
    ASSERT_EQ(Import(document), DB_STATUS_SUCCESS);

    auto folderOf = [&](const std::string& path, std::int64_t& folderId) {
        int created = 0;
        return target.folderTables.folders.ResolveFullPath(path, false, false, created, folderId, nullptr);
    };
    const char* full[] = {"/home/u2/Dokumente/New/", "/home/u2/Schreibtisch/", "/home/u2/Bilder/", "//nas/photos/2024/",
                          elsewhere.c_str()};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::int64_t folderId = 0;
        ASSERT_EQ(folderOf(full[i], folderId), DB_STATUS_SUCCESS) << full[i];
        const CDBAssetRec r = target.Read(folderId, cases[i].name);
        EXPECT_EQ(r.fileTypeId, cases[i].fileTypeId) << cases[i].name;
        EXPECT_EQ(r.rating, std::clamp<long>(cases[i].rating, 0, 5)) << cases[i].name;
    }
    // New roots: the network server, and the mount point of a path no root holds.
    std::int64_t nas = 0, mount = 0;
    ASSERT_EQ(target.folderTables.roots.FindRootByName("//nas", nas), DB_STATUS_SUCCESS);
    CDBFolderRootRec root;
    root.folderRootId = nas;
    ASSERT_EQ(target.folderTables.roots.GetRootRecord(root), DB_STATUS_SUCCESS);
    EXPECT_EQ(root.rootType, "Remote");
    EXPECT_EQ(root.catalogueRootPath, "Remote\\nas");
    EXPECT_EQ(target.folderTables.roots.FindRootByName(files::GetVolumeRoot(elsewhere), mount), DB_STATUS_SUCCESS);
}

TEST_F(AssetExchangeListTest, BadElementsEndTheImportAndExcludedFoldersAreSkipped)
{
    struct Case {
        const char* name;
        const char* folder;
        int status;
    } const cases[] = {
        {"a.jpg", "/home/u2/../etc/", DB_STATUS_BAD_ARGUMENT},
        {"a.jpg", "HOLIDAY/Trip/../../x/", DB_STATUS_REFERENCE_MISSING}, // no such disc in this document
        {"../a.jpg", "/home/u2/", DB_STATUS_BAD_ARGUMENT},
        {"", "/home/u2/", DB_STATUS_BAD_ARGUMENT},
        {"a.jpg", "/home/u2//x/", DB_STATUS_BAD_ARGUMENT},
        {"a.jpg", "%MyDocuments%2/", DB_STATUS_REFERENCE_MISSING}, // not a token: a root's name
    };
    for (const Case& c : cases) {
        xmlQORDB document;
        document.AddAsset(Element(c.name, c.folder));
        EXPECT_EQ(Import(document), c.status) << c.name << " in " << c.folder;
    }
    EXPECT_EQ(target.folderTables.LiveFolders(), 2); // the two top folders

    // A folder excluded from the catalogue keeps its assets out; the next element still comes in.
    int created = 0;
    std::int64_t excluded = 0;
    ASSERT_EQ(
        target.folderTables.folders.ResolvePath(target.homeRoot, "/private", true, true, created, excluded, nullptr),
        DB_STATUS_SUCCESS);
    xmlQORDB document;
    document.AddAsset(Element("secret.jpg", "/home/u2/private/"));
    document.AddAsset(Element("open.jpg", "/home/u2/"));
    ASSERT_EQ(Import(document), DB_STATUS_SUCCESS);
    EXPECT_EQ(target.Read(excluded, "secret.jpg").assetId, 0);
    std::int64_t top = 0;
    ASSERT_EQ(target.folderTables.folders.FindRootFolder(target.homeRoot, top), DB_STATUS_SUCCESS);
    EXPECT_NE(target.Read(top, "open.jpg").assetId, 0);
}

TEST_F(AssetExchangeListTest, AFolderEntryBeforeOrAfterItsFilesGivesOneFolderWithItsAsset)
{
    for (const bool folderFirst : {true, false}) {
        const std::string name = folderFirst ? "Trip" : "Later";
        xmlQORDB document;
        xmlAsset* folder = Element(name, "/home/u2/", "Folder");
        folder->caption = "the " + name;
        xmlAsset* file = Element("a.jpg", "/home/u2/" + name + "/");
        if (folderFirst) {
            document.AddAsset(folder);
            document.AddAsset(file);
        } else {
            document.AddAsset(file);
            document.AddAsset(folder);
        }
        ASSERT_EQ(Import(document), DB_STATUS_SUCCESS) << name;
        std::int64_t top = 0, made = 0;
        ASSERT_EQ(target.folderTables.folders.FindRootFolder(target.homeRoot, top), DB_STATUS_SUCCESS);
        int created = 0;
        ASSERT_EQ(target.folderTables.folders.ResolvePath(target.homeRoot, "/" + name, false, false, created, made,
                                                          nullptr),
                  DB_STATUS_SUCCESS)
            << name;
        const CDBAssetRec entry = target.Read(top, name);
        ASSERT_NE(entry.assetId, 0) << name;
        EXPECT_EQ(entry.fileTypeId, 1) << name;
        EXPECT_EQ(entry.caption, "the " + name) << "the entry's texts reach the folder's asset";
        EXPECT_NE(target.Read(made, "a.jpg").assetId, 0) << name;
    }
}

TEST_F(AssetExchangeListTest, ACancelledImportKeepsTheAssetsBeforeIt)
{
    xmlQORDB document;
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
        document.AddAsset(Element(name, "/home/u2/"));
    CountedProgress progress;
    progress.allowed = 1;
    EXPECT_EQ(Import(document, &progress), DB_STATUS_CANCELLED);
    std::int64_t top = 0;
    ASSERT_EQ(target.folderTables.folders.FindRootFolder(target.homeRoot, top), DB_STATUS_SUCCESS);
    EXPECT_NE(target.Read(top, "1.jpg").assetId, 0);
    EXPECT_EQ(target.Read(top, "2.jpg").assetId, 0);
}

} // namespace
} // namespace tabletest
