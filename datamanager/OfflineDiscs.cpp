// Offline discs: the catalogue a disc carries joins the main catalogue under the disc's folder
// root, older catalogues converted first; the roots of discs found and renamed.

#include "datamanager/DBFSAccess.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBRecords.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "model/Category.h"
#include "model/DataManagerContext.h"
#include "platform/files/Paths.h"

#include <QTemporaryDir>

#include <strings.h>

#include <array>
#include <cstdio>

namespace DataManager {

namespace {

constexpr char kDiscRootType[] = "Ambryx";
constexpr char kVersionFile[] = "ver.bin";

CDBCommunicationLayer& OfflineCatalogueLayer()
{
    return CDBCommunicationLayer::Instance();
}

bool OfflineCallSucceeded(int status)
{
    return status == kCatalogueCallSuccess;
}

bool IsDiscRootNamed(const CDBFolderRootRec& root, const std::string& name)
{
    return root.rootType == kDiscRootType && strcasecmp(root.name.c_str(), name.c_str()) == 0;
}

// The version that "ver.bin" in the folder gives: 1 when it names one (*version set), 0 when
// the file holds something else, -1 when there is no readable file.
int ReadVersionFile(const std::string& folder, int* version)
{
    std::FILE* file = std::fopen((folder + "/" + kVersionFile).c_str(), "rb");
    if (!file)
        return -1;
    std::array<unsigned char, 4> bytes{};
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (got != bytes.size())
        return 0;
    const std::uint32_t value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
    if (value > 1)
        return 0;
    *version = value == 0 ? 3 : 4;
    return 1;
}

} // namespace

void CDBFSAccess::FillConversionRecord(CDBCatalogInfoRec* record)
{
    auto* context = dynamic_cast<CDataManagerContext*>(context_);
    CMetadataManager* manager = context ? context->GetMetadataManager() : nullptr;
    if (!manager)
        return;
    // The older catalogue's columns, in the record's order from slot 2.
    static constexpr int kFieldTags[] = {8, 10, 29, 26, 24, 27, 25, 18, 19, 20, 17, 22, 28, 61};
    int slot = CDBCatalogInfoRec::kSizeSlot;
    for (int tag : kFieldTags) {
        std::int64_t id = 0;
        manager->GetDatabaseFieldID(tag, &id);
        record->Put(slot++, id);
    }
    std::int64_t id = 0;
    manager->GetLookupListID(22, &id);
    record->Put(CDBCatalogInfoRec::kKeywordsSecondSlot, id);
    id = 0;
    manager->GetLookupListID(28, &id);
    record->Put(CDBCatalogInfoRec::kImageTypeSecondSlot, id);
    id = 0;
    manager->GetFieldSetID(1, &id);
    record->Put(CDBCatalogInfoRec::kManagerFirstSlot, id);
    id = 0;
    manager->GetFieldSetID(2, &id);
    record->Put(CDBCatalogInfoRec::kManagerSecondSlot, id);
}

bool CDBFSAccess::ConvertCatalog(const std::string& source, int version, CDBCatalogInfoRec* record,
                                 std::unique_ptr<QTemporaryDir>* folder)
{
    folder->reset();
    // A folder of this run alone: imports and conversions of several windows may run at once.
    auto made = std::make_unique<QTemporaryDir>(QString::fromStdString(files::TempFolder() + "/ConvDB-XXXXXX"));
    if (!made->isValid())
        return false;
    const std::string path = made->path().toStdString();
    CDBProtocolInterface* protocols = db_->GetProtocols();
    CLocalDatabase creator(path, protocols);
    if (!OfflineCallSucceeded(OfflineCatalogueLayer().CreateCatalog(&creator)))
        return false;
    CLocalDatabase opener(path, protocols);
    int ticket = 0;
    if (!OfflineCallSucceeded(OfflineCatalogueLayer().OpenExclusiveConnection(&opener, &ticket)))
        return false;
    CLocalDatabase converter(path, protocols);
    converter.SetConnectionMode(ticket);
    const int status = OfflineCatalogueLayer().ConvertDatabase(&converter, version, record, source.c_str());
    opener.SetConnectionMode(ticket);
    OfflineCatalogueLayer().CloseExclusiveConnection(&opener);
    // A half-converted catalogue is never imported.
    if (!OfflineCallSucceeded(status))
        return false;
    *folder = std::move(made);
    return true;
}

bool CDBFSAccess::ImportDiscCatalogue(const std::string& folder, const std::string& name,
                                      const std::string& serialText, std::int64_t* rootId)
{
    int version = 0;
    const int fromFile = ReadVersionFile(folder, &version);
    if (fromFile == 0)
        return false;
    if (fromFile < 0 &&
        !OfflineCallSucceeded(OfflineCatalogueLayer().GetAmbryxVersion(db_.get(), &version, folder.c_str())))
        return false;
    if (version <= 0)
        return false;
    std::unique_ptr<QTemporaryDir> converted;
    if (version < 4) {
        CDBCatalogInfoRec record;
        FillConversionRecord(&record);
        if (!ConvertCatalog(folder, version, &record, &converted))
            return false;
    }
    CDBFolderRootRec root;
    root.catalogueRootPath = std::string(kDiscRootType) + "\\" + name;
    root.discId = serialText;
    root.systemPath = name;
    root.name = name;
    root.rootType = kDiscRootType;
    if (CCategoryManager* categories = context_ ? context_->GetCategoryManager() : nullptr)
        categories->LoadCategoryTree(0);
    const std::string source = converted ? converted->path().toStdString() : folder;
    const bool imported =
        OfflineCallSucceeded(OfflineCatalogueLayer().ImportCatalogFromCD(db_.get(), source.c_str(), &root, 0));
    converted.reset(); // the converted copy goes whatever the import did
    if (!imported)
        return false;
    if (rootId && !FindAmbryxRoot(name, rootId))
        *rootId = root.folderRootId;
    return true;
}

bool CDBFSAccess::RenameAmbryxRoot(const std::string& oldName, const std::string& newName)
{
    std::vector<CDBFolderRootRec> roots;
    if (!GetFolderRootList(&roots))
        return false;
    for (CDBFolderRootRec& root : roots) {
        if (!IsDiscRootNamed(root, oldName))
            continue;
        root.catalogueRootPath = std::string(kDiscRootType) + "\\" + newName;
        root.systemPath = newName;
        root.name = newName;
        return OfflineCallSucceeded(OfflineCatalogueLayer().EditFolderRoot(db_.get(), &root));
    }
    return false;
}

} // namespace DataManager
