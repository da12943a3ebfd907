// Whole catalogues in and out through the maintenance interface: the exchange document written
// and read into an empty catalogue, the catalogue folder export, merges of another catalogue,
// the conversions' refusals and their message lists, and the final message of every job.

#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/LegacyCatalogConverter.h"
#include "catalogue/operations/LookupListInterface.h"
#include "catalogue/operations/MaintenanceInterface.h"
#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/CategoryRootTable.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/TableDump.h"
#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/LookupListTables.h"
#include "catalogue/tables/LookupValueTables.h"
#include "catalogue/tables/ProgressQueue.h"
#include "testsupport/Tools.h"

#include <thread>

namespace cataloguetest {
namespace {

constexpr std::int64_t kKeywords = 3;

Int64IdList Ids(std::int64_t id)
{
    Int64IdList list;
    list.Add(id);
    return list;
}

struct Message {
    int status;
    int progress;
};

// Runs the job on a worker while this thread drains the queue; the messages in order.
std::vector<Message> Drain(const std::function<int(ProgressQueue*)>& job, int& result)
{
    ProgressQueue queue(3);
    std::thread worker([&] { result = job(&queue); });
    std::vector<Message> messages;
    void* payload = nullptr;
    Message m{};
    while (!(messages.size() && messages.back().status != 0) && queue.Receive(payload, m.status, m.progress)) {
        delete static_cast<std::string*>(payload);
        messages.push_back(m);
    }
    worker.join();
    return messages;
}

// A converter that records what it was given and answers as told.
struct ConverterLog {
    int runs = 0;
    int answer = DB_STATUS_SUCCESS;
    LegacyConverterArguments last;
    std::string disc;
};

class TestConverter : public LegacyCatalogConverter {
public:
    TestConverter(ConverterLog& log, const LegacyConverterArguments& arguments) : log_(log), arguments_(arguments) {}
    int Run() override
    {
        ++log_.runs;
        log_.last = arguments_;
        if (arguments_.messages)
            arguments_.messages->push_back("converted");
        return log_.answer;
    }
    int RunDisc(const char* discId, const char* discName, int) override
    {
        ++log_.runs;
        log_.disc = std::string(discId) + "|" + discName;
        return log_.answer;
    }

private:
    ConverterLog& log_;
    LegacyConverterArguments arguments_;
};

class MaintenanceExchangeTest : public InterfaceTest {
protected:
    void TearDown() override { SetLegacyConverterFactory(nullptr); }

    CDBMaintenanceInterface& Maintenance(CDBConnection& c) { return *c.GetMaintenanceInterface(); }
    std::int64_t Category(CDBCatalog& c, const std::string& path)
    {
        int created = 0;
        std::int64_t id = 0;
        EXPECT_EQ(c.Category().ResolveCategoryPath(path, true, 0, created, id), DB_STATUS_SUCCESS);
        return id;
    }
    void Keyword(CDBCatalog& c, const std::string& value)
    {
        CDBLookupListItemRec item;
        item.listId = kKeywords;
        item.value = value;
        ASSERT_EQ(c.LookupListItem().AddRecord(1, item), DB_STATUS_SUCCESS);
    }
    std::vector<std::string> Keywords(CDBCatalog& c)
    {
        LookupListItemRecCollection items;
        EXPECT_EQ(c.LookupListItem().GetRecordList(kKeywords, items), DB_STATUS_SUCCESS);
        std::vector<std::string> values;
        for (std::int32_t i = 0; i < items.GetCount(); ++i)
            values.push_back(items.GetAt(i)->value);
        std::sort(values.begin(), values.end());
        return values;
    }
    std::int64_t FindCategory(CDBCatalog& c, std::int64_t parent, const std::string& name)
    {
        std::int64_t id = 0;
        c.Category().FindChildIDByName(parent, name, id);
        return id;
    }
    void InstallConverter(ConverterLog& log)
    {
        SetLegacyConverterFactory([&log](const LegacyConverterArguments& a) {
            return std::make_unique<TestConverter>(log, a);
        });
    }
};

TEST_F(MaintenanceExchangeTest, AnExportedDocumentImportsIntoAnEmptyCatalogue)
{
    const std::int64_t root = AddRoot("/mnt/photos");
    const std::int64_t trip = Folder(root, "/Trip/Day1");
    const CDBAssetRec beach = Asset(trip, "beach.jpg");
    Asset(trip, "dunes.jpg");
    const std::int64_t kids = Category(catalog(), "Family\\Kids");
    Category(catalog(), "Trips\\2020");
    ASSERT_EQ(catalog().JoinCategoryAsset().AddAssets(kids, Ids(beach.assetId)), DB_STATUS_SUCCESS);
    Keyword(catalog(), "sea");
    Keyword(catalog(), "sand");
    connection.reset();

    auto exclusive = Connect(DB_MODE_EXCLUSIVE);
    const std::string document = dir.path() + "/out/catalogue.xml";
    int result = 0;
    std::vector<Message> messages = Drain(
        [&](ProgressQueue* q) {
            return Maintenance(*exclusive).ExportCatalog(0, 0, 7, document.c_str(), nullptr, 0, "/home/me/Documents",
                                                        "/home/me/Desktop", q);
        },
        result);
    ASSERT_EQ(result, DB_STATUS_SUCCESS);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().status, DB_SERVICE_SUCCESS);
    EXPECT_EQ(messages.back().progress, 100);
    EXPECT_EQ(testsupport::RunToolAnswer({"/usr/bin/xmllint", "--noout", document}).output, "");
    exclusive.reset();

    // Into an empty catalogue.
    testsupport::TempDir emptyDir("lumvex-import-target");
    CDBConnection target;
    ASSERT_EQ(target.CreateCatalog(emptyDir.path().c_str(), 1, 0), DB_STATUS_SUCCESS);
    target.GetCore().GetCatalog()->SetNoticeQueue(&notices);
    ASSERT_EQ(Maintenance(target).ImportCatalog(0, document.c_str(), 0, 0, 0, nullptr), DB_STATUS_SUCCESS);
    CDBCatalog& imported = *target.GetCore().GetCatalog();
    EXPECT_EQ(Keywords(imported), (std::vector<std::string>{"sand", "sea"}));
    const std::int64_t familyTop = FindCategory(imported, 0, "Family");
    ASSERT_NE(familyTop, 0);
    EXPECT_NE(FindCategory(imported, familyTop, "Kids"), 0);
    EXPECT_NE(FindCategory(imported, FindCategory(imported, 0, "Trips"), "2020"), 0);
    std::int64_t newRoot = 0, folder = 0;
    std::string below;
    ASSERT_EQ(imported.Folder().FindRootAbove("/mnt/photos/Trip/Day1", newRoot, below), DB_STATUS_SUCCESS);
    int created = 0;
    ASSERT_EQ(imported.Folder().ResolvePath(newRoot, below, false, false, created, folder, nullptr), DB_STATUS_SUCCESS);
    std::int64_t found = 0;
    EXPECT_EQ(imported.Asset().FindAssetByName(folder, "beach.jpg", found), DB_STATUS_SUCCESS);
    EXPECT_EQ(imported.Asset().FindAssetByName(folder, "dunes.jpg", found), DB_STATUS_SUCCESS);

    // A document of another version is refused.
    std::string text = ReadFile(document);
    const std::size_t at = text.find("<QORDB Version=\"1.0.0\">");
    ASSERT_EQ(at, 0u);
    text.replace(at, std::string("<QORDB Version=\"1.0.0\"").size(), "<QORDB Version=\"0.9.9\"");
    const std::string other = dir.path() + "/other.xml";
    std::ofstream(other) << text;
    EXPECT_EQ(Maintenance(target).ImportCatalog(0, other.c_str(), 0, 0, 0, nullptr), DB_STATUS_BAD_IMPORT_FILE);
}

TEST_F(MaintenanceExchangeTest, AFolderExportKeepsTheUsersFoldersInExportInfo)
{
    Asset(Folder(AddRoot("/mnt/photos"), "/A"), "a.jpg");
    connection.reset();
    auto exclusive = Connect(DB_MODE_EXCLUSIVE);
    const std::string out = dir.path() + "/exported/";
    ASSERT_EQ(Maintenance(*exclusive).ExportCatalog(1, 0, 0, out.c_str(), nullptr, 0, "/home/ann/Documents",
                                                   "/home/ann/Desktop", nullptr),
              DB_STATUS_SUCCESS);
    const char* read = R"(
import configparser, sys
c = configparser.ConfigParser()
c.optionxform = str
c.read(sys.argv[1])
print(c['ExportInfo']['MyDocuments'] + '|' + c['ExportInfo']['Desktop'])
)";
    EXPECT_EQ(testsupport::RunToolAnswer({"/usr/bin/python3", "-c", read, out + "ExportInfo.ini"}).output,
              "/home/ann/Documents|/home/ann/Desktop\n");
    // Table dumps of the folders read as well-formed XML.
    xmlCatalog dump;
    Int64IdList ids;
    ids.Add(1);
    ASSERT_EQ(exclusive->GetCore().GetCatalog()->Folder().ExportFoldersToXml(&dump, ids, 0, nullptr),
              DB_STATUS_SUCCESS);
    const std::string dumpFile = dir.path() + "/dump.xml";
    std::ofstream(dumpFile) << dump.Write();
    EXPECT_EQ(testsupport::RunToolAnswer({"/usr/bin/xmllint", "--noout", dumpFile}).output, "");
}

TEST_F(MaintenanceExchangeTest, MergingAnotherCatalogueRenumbersThroughEachTablesMap)
{
    const std::int64_t ourRoot = AddRoot("/mnt/photos");
    const std::int64_t ourKids = Category(catalog(), "Family\\kids");
    const std::int64_t ourPrivate = Folder(ourRoot, "/Private");
    ASSERT_EQ(folders().SetFolderExclusionState(ourPrivate, 1), DB_STATUS_SUCCESS);

    testsupport::TempDir sourceDir("lumvex-merge-source");
    CDBConnection source;
    ASSERT_EQ(source.CreateCatalog(sourceDir.path().c_str(), 1, 0), DB_STATUS_SUCCESS);
    CDBCatalog& theirs = *source.GetCore().GetCatalog();
    CDBFolderRootRec root;
    root.name = root.systemPath = "/mnt/photos";
    root.rootType = "Local";
    std::int64_t top = 0;
    ASSERT_EQ(theirs.FolderRoot().AddFolderRoot(&theirs.Folder(), &root, top), DB_STATUS_SUCCESS);
    auto folder = [&](const char* path) {
        int created = 0;
        std::int64_t id = 0;
        EXPECT_EQ(theirs.Folder().ResolvePath(root.folderRootId, path, true, false, created, id, nullptr),
                  DB_STATUS_SUCCESS);
        return id;
    };
    auto asset = [&](std::int64_t folderId, const char* name) {
        CDBAssetRec r;
        r.folderId = folderId;
        r.name = name;
        r.fileTypeId = kUnknownType;
        r.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME;
        EXPECT_EQ(theirs.Asset().AddRecord(r), DB_STATUS_SUCCESS);
        return r.assetId;
    };
    const std::int64_t day = folder("/Trip/Day1");
    {
        // Shared there: the share definition belongs to the other catalogue.
        CDBFolderRec shared;
        shared.folderId = day;
        ASSERT_EQ(theirs.Folder().GetFolderRecord(shared), DB_STATUS_SUCCESS);
        shared.shareDefinitionId = 42;
        ASSERT_EQ(theirs.Folder().EditFolderRecord(shared), DB_STATUS_SUCCESS);
    }
    const std::int64_t shell = asset(day, "shell.jpg");
    const std::int64_t secret = asset(folder("/Private"), "secret.jpg");
    const std::int64_t theirKids = Category(theirs, "Family\\Kids");
    Category(theirs, "Unused\\Nothing");
    ASSERT_EQ(theirs.JoinCategoryAsset().AddAssets(theirKids, Ids(shell)), DB_STATUS_SUCCESS);
    ASSERT_EQ(theirs.JoinCategoryAsset().AddAssets(theirKids, Ids(secret)), DB_STATUS_SUCCESS);

    // Without option 2 trees holding no asset stay out; folders and assets come in under the
    // same root; an asset of a folder excluded here is left out, and so are its links.
    ASSERT_EQ(Maintenance(*connection).ImportCatalogFromConnection(&source, 0, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(catalog().FolderRoot().GetIdRemap().at(root.folderRootId), ourRoot);
    const std::int64_t newDay = catalog().Folder().GetIdRemap().at(day);
    std::string path;
    catalog().Folder().GetRelativePath(newDay, path);
    EXPECT_EQ(path, "\\Trip\\Day1\\");
    CDBFolderRec merged;
    merged.folderId = newDay;
    ASSERT_EQ(catalog().Folder().GetFolderRecord(merged), DB_STATUS_SUCCESS);
    EXPECT_EQ(merged.shareDefinitionId, 0) << "the other catalogue's share definition is not kept";
    const std::int64_t newShell = catalog().Asset().GetIdRemap().at(shell);
    EXPECT_GT(newShell, 0);
    EXPECT_EQ(catalog().Asset().GetIdRemap().at(secret), -1);
    EXPECT_EQ(catalog().Category().GetIdRemap().at(theirKids), ourKids); // "Kids" onto "kids"
    int found = 0;
    ASSERT_EQ(catalog().JoinCategoryAsset().FindRecord(ourKids, newShell, found), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 1);
    int dropped = 0;
    for (const auto& [oldId, newId] : catalog().JoinCategoryAsset().GetIdRemap())
        dropped += newId == -1 ? 1 : 0;
    EXPECT_EQ(dropped, 1);
    CDBCategoryRootRec unused;
    EXPECT_EQ(catalog().CategoryRoot().FindRootByName("Unused", unused), DB_STATUS_NOT_FOUND);

    // With option 2 every root and category comes in; nothing is made twice.
    ASSERT_EQ(Maintenance(*connection).ImportCatalogFromConnection(&source, DB_MERGE_ALL_ROOTS, nullptr),
              DB_STATUS_SUCCESS);
    EXPECT_EQ(catalog().CategoryRoot().FindRootByName("Unused", unused), DB_STATUS_SUCCESS);
    EXPECT_EQ(catalog().Folder().GetIdRemap().at(day), newDay);
    EXPECT_EQ(catalog().Asset().GetIdRemap().at(shell), newShell);
}

// The other catalogue's own fields come over by name and type: one only it has ("Country") is
// added here; one both have ("Photographer", with other ids there) is the field here; each
// keeps its place in the merged set and its values on the merged pictures, one added and one
// that is here already. A field of a name that is here with another type ("Altitude") is left
// as it is here, with its values, and the log says that its values were not merged.
TEST_F(MaintenanceExchangeTest, TheOtherCataloguesOwnFieldsAreMergedByNameAndType)
{
    constexpr int kText = 5, kInteger = 0;
    auto userField = [](const char* name, int type) {
        CDBFieldSetFieldRec field;
        field.displayName = name;
        field.dataType = type;
        field.size = type == kText ? 40 : 10;
        return field;
    };
    // Ours, made on an exclusive connection as user fields are.
    connection.reset();
    {
        auto exclusive = Connect(DB_MODE_EXCLUSIVE);
        CDBFieldSetFieldRec fields[] = {userField("Altitude", kText), userField("Photographer", kText)};
        ASSERT_EQ(exclusive->GetFieldSetInterface()->AddFieldSetFields(fields, 2, nullptr, 0), DB_STATUS_SUCCESS);
    }
    connection = Connect(DB_MODE_SHARED);
    CDBFieldSetInterface& ours = *connection->GetFieldSetInterface();
    auto fieldHere = [&](const char* name) {
        CDBFieldSetFieldRec field;
        EXPECT_EQ(ours.GetFieldSetFieldInfo(name, &field), DB_STATUS_SUCCESS) << name;
        return field;
    };
    const std::int64_t ourRoot = AddRoot("/mnt/photos");
    const std::int64_t ourTrip = Folder(ourRoot, "/Trip");
    CDBAssetRec shellHere;
    shellHere.folderId = ourTrip;
    shellHere.name = "shell.jpg";
    shellHere.fileTypeId = kUnknownType;
    DBTypedValue* altitudeHere = DBTypedValue::MakeOfType(kText, fieldHere("Altitude").fieldId);
    altitudeHere->SetString("high");
    altitudeHere->SetMarkModified();
    shellHere.GetOrCreateFieldValues()->AddValue(altitudeHere);
    ASSERT_EQ(assets().AddAsset(&shellHere), DB_STATUS_SUCCESS);

    testsupport::TempDir sourceDir("lumvex-merge-fields");
    CDBConnection source;
    ASSERT_EQ(source.CreateCatalog(sourceDir.path().c_str(), 1, 0), DB_STATUS_SUCCESS);
    CDBFieldSetInterface& theirSets = *source.GetFieldSetInterface();
    FieldSetFieldRecCollection builtIn;
    ASSERT_EQ(theirSets.GetFieldSetFieldList(0, &builtIn), DB_STATUS_SUCCESS);
    ASSERT_GT(builtIn.GetCount(), 0);
    const CDBFieldSetFieldRec common = *builtIn.GetAt(builtIn.GetCount() - 1);
    CDBFieldSetFieldRec theirFields[] = {userField("Country", kText), userField("Altitude", kInteger),
                                         userField("Photographer", kText)};
    ASSERT_EQ(theirSets.AddFieldSetFields(theirFields, 3, nullptr, 0), DB_STATUS_SUCCESS);
    const CDBFieldSetFieldRec &country = theirFields[0], &altitude = theirFields[1], &photographer = theirFields[2];
    ASSERT_NE(photographer.fieldId, fieldHere("Photographer").fieldId) << "the ids differ between the two";
    CDBFieldSetDefnRec travel;
    travel.name = "Travel";
    ASSERT_EQ(theirSets.AddFieldSetDefn(&travel), DB_STATUS_SUCCESS);
    for (std::int64_t field : {common.fieldId, country.fieldId, altitude.fieldId, photographer.fieldId})
        ASSERT_EQ(theirSets.AddFieldToFieldDefn(field, travel.definitionId, nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(theirSets.AddFieldSetDefnToFileType(travel.definitionId, kUnknownType, nullptr), DB_STATUS_SUCCESS);

    CDBCatalog& theirs = *source.GetCore().GetCatalog();
    CDBFolderRootRec root;
    root.name = root.systemPath = "/mnt/photos";
    root.rootType = "Local";
    std::int64_t top = 0, trip = 0;
    int created = 0;
    ASSERT_EQ(theirs.FolderRoot().AddFolderRoot(&theirs.Folder(), &root, top), DB_STATUS_SUCCESS);
    ASSERT_EQ(theirs.Folder().ResolvePath(root.folderRootId, "/Trip", true, false, created, trip, nullptr),
              DB_STATUS_SUCCESS);
    auto theirAsset = [&](const char* name) {
        CDBAssetRec record;
        record.folderId = trip;
        record.name = name;
        record.fileTypeId = kUnknownType;
        record.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME;
        auto value = [&](const CDBFieldSetFieldRec& field, const char* text, int number) {
            DBTypedValue* v = DBTypedValue::MakeOfType(field.dataType, field.fieldId);
            field.dataType == kText ? v->SetString(text) : v->SetInt32(number);
            v->SetMarkModified();
            record.GetOrCreateFieldValues()->AddValue(v);
        };
        value(country, "Iceland", 0);
        value(altitude, nullptr, 1200);
        value(photographer, "Ann", 0);
        EXPECT_EQ(theirs.Asset().AddRecord(record), DB_STATUS_SUCCESS) << name;
        return record.assetId;
    };
    const std::int64_t theirShell = theirAsset("shell.jpg");
    const std::int64_t theirLagoon = theirAsset("lagoon.jpg");

    ASSERT_EQ(Maintenance(*connection).ImportCatalogFromConnection(&source, DB_MERGE_ALL_ROOTS, nullptr),
              DB_STATUS_SUCCESS);

    // The set with its fields: Country added, Photographer and the common field those here;
    // Altitude, another type here, is no member.
    const CDBFieldSetFieldRec countryHere = fieldHere("Country");
    EXPECT_EQ(countryHere.dataType, kText);
    EXPECT_EQ(fieldHere("Altitude").dataType, kText) << "the field here keeps its type";
    const std::int64_t set = catalog().FieldSetDefn().GetIdRemap().at(travel.definitionId);
    ASSERT_GT(set, 0);
    FieldSetFieldRecCollection members;
    ASSERT_EQ(ours.GetFieldSetFieldList(set, &members), DB_STATUS_SUCCESS);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < members.GetCount(); ++i)
        names.push_back(members.GetAt(i)->displayName);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {common.displayName, "Country", "Photographer"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    CDBIDVector sets;
    ASSERT_EQ(ours.GetFieldSetDefnListForFileType(catalog().FileType().GetIdRemap().at(kUnknownType), &sets),
              DB_STATUS_SUCCESS);
    std::int64_t id = 0;
    std::vector<std::int64_t> setIds;
    for (bool more = sets.First(&id); more; more = sets.Next(&id))
        setIds.push_back(id);
    EXPECT_EQ(setIds, std::vector<std::int64_t>{set});

    // The values, on the picture that was here and on the one that came over.
    const std::int64_t fieldIds[] = {countryHere.fieldId, fieldHere("Altitude").fieldId,
                                     fieldHere("Photographer").fieldId};
    for (auto [theirId, what] :
         {std::pair{theirShell, "the picture that was here"}, std::pair{theirLagoon, "the picture that came over"}}) {
        SCOPED_TRACE(what);
        const std::int64_t here = catalog().Asset().GetIdRemap().at(theirId);
        ASSERT_GT(here, 0);
        CollectionClass<CDBAssetRec> read;
        ASSERT_EQ(assets().GetAssetInfo(&here, 1, fieldIds, 3, &read), DB_STATUS_SUCCESS);
        ASSERT_EQ(read.GetCount(), 1);
        DBTypedValueSet* values = read.GetAt(0)->fieldValues.get();
        ASSERT_NE(values, nullptr);
        auto text = [&](std::int64_t field) {
            const DBTypedValue* value = values->Find(field);
            return value ? std::string(value->GetStringPtr()) : std::string("(none)");
        };
        EXPECT_EQ(text(fieldIds[0]), "Iceland");
        EXPECT_EQ(text(fieldIds[2]), "Ann");
        EXPECT_EQ(text(fieldIds[1]), here == shellHere.assetId ? "high" : "") << "Altitude is not theirs to write";
    }
    EXPECT_EQ(catalog().Asset().GetIdRemap().at(theirShell), shellHere.assetId);

    const std::string log = NewLogText();
    EXPECT_NE(log.find("Error Severity: Warning"), std::string::npos) << log;
    EXPECT_NE(log.find("Field \"Altitude\" of the merged catalogue is of type 0, the field of that name here of "
                       "type 5; its values have not been merged."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Country"), std::string::npos) << log;
}

TEST_F(MaintenanceExchangeTest, ADiscCatalogueIsMergedOnlyWhenAllowed)
{
    testsupport::TempDir discDir("lumvex-disc");
    {
        CDBConnection disc;
        ASSERT_EQ(disc.CreateCatalog(discDir.path().c_str(), 1, 0), DB_STATUS_SUCCESS);
        CDBCatalog& c = *disc.GetCore().GetCatalog();
        CDBFolderRootRec root;
        root.name = root.systemPath = "CD-HOLIDAY";
        root.rootType = "Removable";
        std::int64_t top = 0;
        ASSERT_EQ(c.FolderRoot().AddFolderRoot(&c.Folder(), &root, top), DB_STATUS_SUCCESS);
    }
    int result = 0;
    std::vector<Message> messages =
        Drain([&](ProgressQueue* q) { return Maintenance(*connection).ImportCatalog(1, discDir.path().c_str(), 0, 0, 0, q); },
              result);
    EXPECT_EQ(result, DB_STATUS_DISC_CATALOGUE);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().status, DB_STATUS_DISC_CATALOGUE); // the failure, not 513
    EXPECT_EQ(Maintenance(*connection).ImportCatalogFromCD(discDir.path().c_str(), DB_MERGE_ALL_ROOTS, 0, nullptr),
              DB_STATUS_SUCCESS);
    std::int64_t rootId = 0;
    EXPECT_EQ(catalog().FolderRoot().FindRootByName("CD-HOLIDAY", rootId), DB_STATUS_SUCCESS);
    EXPECT_EQ(Maintenance(*connection).ImportCatalogFromCD(discDir.path().c_str(), 0, 0, nullptr),
              DB_STATUS_BAD_ARGUMENT);
}

TEST_F(MaintenanceExchangeTest, RefusalsPostTheirStatusAsTheFinalMessage)
{
    auto exclusive = [&] {
        connection.reset();
        return Connect(DB_MODE_EXCLUSIVE);
    };
    struct Case {
        const char* name;
        std::function<int(CDBMaintenanceInterface&, ProgressQueue*)> call;
        bool exclusive;
        int status;
    } cases[] = {
        {"format 2", [](CDBMaintenanceInterface& m, ProgressQueue* q) { return m.ExportCatalog(2, 0, 7, "/tmp/x", nullptr, 0, nullptr, nullptr, q); }, true, DB_STATUS_BAD_ARGUMENT},
        {"no path", [](CDBMaintenanceInterface& m, ProgressQueue* q) { return m.ExportCatalog(0, 0, 7, nullptr, nullptr, 0, nullptr, nullptr, q); }, true, DB_STATUS_BAD_ARGUMENT},
        {"shared export", [](CDBMaintenanceInterface& m, ProgressQueue* q) { return m.ExportCatalog(0, 0, 7, "/tmp/x", nullptr, 0, nullptr, nullptr, q); }, false, DB_STATUS_NEEDS_EXCLUSIVE},
        {"missing document", [](CDBMaintenanceInterface& m, ProgressQueue* q) { return m.ImportCatalog(0, "/nonexistent/doc.xml", 0, 0, 0, q); }, false, DB_STATUS_BAD_IMPORT_FILE},
        {"import format 3", [](CDBMaintenanceInterface& m, ProgressQueue* q) { return m.ImportCatalog(3, "/tmp", 0, 0, 0, q); }, false, DB_STATUS_BAD_ARGUMENT},
        {"no connection", [](CDBMaintenanceInterface& m, ProgressQueue* q) { return m.ImportCatalogFromConnection(nullptr, 0, q); }, false, DB_STATUS_BAD_ARGUMENT},
        {"kind 1 without source", [](CDBMaintenanceInterface& m, ProgressQueue* q) { return m.ConvertDatabase(1, nullptr, nullptr, nullptr, nullptr, q, 0); }, true, DB_STATUS_BAD_ARGUMENT},
        {"kind 2 without second", [](CDBMaintenanceInterface& m, ProgressQueue* q) { return m.ConvertDatabase(2, "/a", nullptr, nullptr, nullptr, q, 0); }, true, DB_STATUS_BAD_ARGUMENT},
        {"kind 3 without third", [](CDBMaintenanceInterface& m, ProgressQueue* q) { return m.ConvertDatabase(3, "/a", nullptr, nullptr, nullptr, q, 0); }, true, DB_STATUS_BAD_ARGUMENT},
        {"kind 4", [](CDBMaintenanceInterface& m, ProgressQueue* q) { return m.ConvertDatabase(4, "/a", nullptr, nullptr, nullptr, q, 0); }, true, DB_STATUS_NO_CATALOGUE},
        {"shared conversion", [](CDBMaintenanceInterface& m, ProgressQueue* q) { return m.ConvertDatabase(1, "/a", nullptr, nullptr, nullptr, q, 0); }, false, DB_STATUS_NEEDS_EXCLUSIVE},
        {"disc without name", [](CDBMaintenanceInterface& m, ProgressQueue* q) { return m.ConvertAmbryx("0042", nullptr, 0, "/a", "/b", q); }, true, DB_STATUS_BAD_ARGUMENT},
        {"shared disc", [](CDBMaintenanceInterface& m, ProgressQueue* q) { return m.ConvertAmbryx("0042", "Disc", 0, "/a", "/b", q); }, false, DB_STATUS_NEEDS_EXCLUSIVE},
    };
    ConverterLog log;
    InstallConverter(log);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDBConnection> used = c.exclusive ? exclusive() : nullptr;
        CDBConnection& on = used ? *used : *connection;
        int result = 0;
        std::vector<Message> messages = Drain([&](ProgressQueue* q) { return c.call(Maintenance(on), q); }, result);
        EXPECT_EQ(result, c.status);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].status, c.status);
        EXPECT_EQ(messages[0].progress, 100);
        if (used) {
            used.reset();
            connection = Connect(DB_MODE_SHARED);
        }
    }
    EXPECT_EQ(log.runs, 0);
}

TEST_F(MaintenanceExchangeTest, ConversionsAndTheCallersMessageList)
{
    testsupport::TempDir discDir("lumvex-old-disc");
    {
        CDBConnection disc;
        ASSERT_EQ(disc.CreateCatalog(discDir.path().c_str(), 1, 0), DB_STATUS_SUCCESS);
        CDBCatalog& c = *disc.GetCore().GetCatalog();
        CDBFolderRootRec root;
        root.name = root.systemPath = "CD-OLD";
        root.rootType = "Removable";
        std::int64_t top = 0;
        ASSERT_EQ(c.FolderRoot().AddFolderRoot(&c.Folder(), &root, top), DB_STATUS_SUCCESS);
    }
    connection.reset();
    auto exclusive = Connect(DB_MODE_EXCLUSIVE);
    CDBMaintenanceInterface& m = Maintenance(*exclusive);
    ConverterLog log;
    EXPECT_EQ(m.ConvertDatabase(1, "/old", nullptr, nullptr, nullptr, nullptr, 0), DB_STATUS_NOT_SUPPORTED);
    InstallConverter(log);

    // Kind 3 of a disc catalogue only when forced; kinds 1 and 2 never ask.
    const char* disc = discDir.path().c_str();
    EXPECT_EQ(m.ConvertDatabase(3, disc, nullptr, "x", nullptr, nullptr, 0), DB_STATUS_DISC_CATALOGUE);
    EXPECT_EQ(log.runs, 0);
    EXPECT_EQ(m.ConvertDatabase(3, disc, nullptr, "x", nullptr, nullptr, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(m.ConvertDatabase(1, disc, nullptr, nullptr, nullptr, nullptr, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(m.ConvertDatabase(2, disc, "/second", nullptr, nullptr, nullptr, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(log.runs, 3);
    EXPECT_EQ(log.last.kind, 2);
    EXPECT_STREQ(log.last.secondPath, "/second");

    // A failing conversion leaves the caller's list, with what the converter wrote, to the caller.
    auto messages = std::make_unique<std::vector<std::string>>(1, "before");
    log.answer = DB_STATUS_ENGINE_ERROR;
    EXPECT_EQ(m.ConvertDatabase(1, "/old", nullptr, nullptr, messages.get(), nullptr, 0), DB_STATUS_ENGINE_ERROR);
    EXPECT_EQ(*messages, (std::vector<std::string>{"before", "converted"}));
    // With a queue the converter gets a list of the interface's own.
    int result = 0;
    Drain([&](ProgressQueue* q) {
        const int status = m.ConvertDatabase(1, "/old", nullptr, nullptr, messages.get(), q, 0);
        q->Post(nullptr, status, 100); // the converter's own final message
        return status;
    }, result);
    EXPECT_EQ(result, DB_STATUS_ENGINE_ERROR);
    EXPECT_EQ(messages->size(), 2u);

    log.answer = DB_STATUS_SUCCESS;
    EXPECT_EQ(m.ConvertAmbryx("0042", "Holiday", 0, "/a", "/b", nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(log.disc, "0042|Holiday");
}

TEST_F(MaintenanceExchangeTest, AValueItemIsAddedOnce)
{
    const CDBAssetRec a = Asset(Folder(AddRoot("/mnt/photos"), "/A"), "a.jpg");
    CDBLookupListItemRec item;
    item.listId = kKeywords;
    item.value = "sea";
    ASSERT_EQ(catalog().LookupListItem().AddRecord(1, item), DB_STATUS_SUCCESS);
    FieldSetFieldRecCollection fields;
    ASSERT_EQ(catalog().FieldSetField().ListAllFields(fields), DB_STATUS_SUCCESS);
    std::int64_t keywordField = 0;
    for (std::int32_t i = 0; i < fields.GetCount(); ++i)
        if (fields.GetAt(i)->lookupListId == kKeywords)
            keywordField = fields.GetAt(i)->fieldId;
    ASSERT_NE(keywordField, 0);
    CDBLookupListInterface& lists = *connection->GetLookupListInterface();
    for (int i = 0; i < 2; ++i) {
        CDBLookupValueItemRec value;
        value.assetId = a.assetId;
        value.fieldId = keywordField;
        value.itemId = item.itemId;
        ASSERT_EQ(lists.AddLookupValueItemIfAbsent(&value), DB_STATUS_SUCCESS);
    }
    CDBIDVector items;
    ASSERT_EQ(catalog().LookupValueItem().GetItemIDs(a.assetId, keywordField, items), DB_STATUS_SUCCESS);
    EXPECT_EQ(items.Count(), 1);
    connection.reset();
    auto readOnly = Connect(DB_MODE_READ_ONLY);
    CDBLookupValueItemRec value;
    EXPECT_EQ(readOnly->GetLookupListInterface()->AddLookupValueItemIfAbsent(&value), DB_STATUS_READ_ONLY);
}

} // namespace
} // namespace cataloguetest
