// The catalogue's exchange document (written and read whole) and the merge of another catalogue
// table by table.

#include "catalogue/operations/DBCatalog.h"

#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/DBErrorLog.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/BackupTables.h"
#include "catalogue/tables/CategoryRootTable.h"
#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/ConfigTable.h"
#include "catalogue/tables/ExchangeDocument.h"
#include "catalogue/tables/FieldSetJoinTables.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/LookupListTables.h"
#include "catalogue/tables/LookupValueTables.h"
#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/ShareDefinitionTable.h"
#include "catalogue/tables/SyncDeviceTables.h"
#include "catalogue/tables/ThumbDefnTable.h"
#include "catalogue/tables/ThumbTable.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// The list whose items are the keywords.
constexpr std::int64_t kKeywordList = 3;
// The tables of a merge besides the thumbnail tables.
constexpr int kMergeSteps = 26;

enum : int {
    DB_ITEMS_CATEGORIES = 0x1,
    DB_ITEMS_KEYWORDS = 0x2,
    DB_ITEMS_IMAGE_INFO = 0x4,
};

constexpr const char* kExportingKeywords = "匯出關鍵字成為文字檔";
constexpr const char* kExportingCategories = "匯出類別目錄成為文字檔";
constexpr const char* kExportingImageInfo = "匯出圖像資訊到文字檔";
constexpr const char* kImportingKeywords = "從文字檔中匯入關鍵字";
constexpr const char* kImportingCategories = "從文字檔中匯入類別目錄";
constexpr const char* kImportingRemovable = "從文字檔中匯入可卸除式媒體的定義。";
constexpr const char* kImportingImageInfo = "從文字檔匯入圖像資訊";

// The keyword values of the list as the document's keyword entries.
class KeywordElement : public ILookupValueElement {
public:
    explicit KeywordElement(xmlQORDB& document) : document_(document) {}
    void AppendValueChild(const std::string& text) override
    {
        xmlKeyword keyword;
        keyword.name = text;
        document_.AddKeyword(keyword);
    }

private:
    xmlQORDB& document_;
};

// Shows the step's text; false when the user cancelled.
bool ShowStep(CDBProgressStepper* display, const char* text)
{
    return !display || display->AddMessage(text, 1) != 0;
}

int Bits(int items)
{
    return ((items & DB_ITEMS_CATEGORIES) ? 1 : 0) + ((items & DB_ITEMS_KEYWORDS) ? 1 : 0) +
           ((items & DB_ITEMS_IMAGE_INFO) ? 1 : 0);
}

} // namespace

// ---- the exchange document

int CDBCatalog::ExportCatalogToXml(int, int items, const char* path, const Int64IdList* ids, const char* myDocuments,
                                   const char* desktop, CDBProgressStepper* display)
{
    if (!path || Bits(items) == 0)
        return DB_STATUS_BAD_ARGUMENT;
    if (display)
        display->Begin(0, Bits(items), 1, nullptr);
    const std::string target = files::AbsolutePath(path);
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(target).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    if (ec)
        return core_->RecordWindowsError(ec.value());
    files::AtomicFileWriter file(target);
    if (file.Open() != ERROR_SUCCESS)
        return DB_STATUS_BAD_ARGUMENT;

    xmlQORDB document;
    int status = config_->GetVersionString(document.version);
    if (status == DB_STATUS_SUCCESS && (items & DB_ITEMS_KEYWORDS)) {
        KeywordElement keywords(document);
        status = ShowStep(display, kExportingKeywords) ? lookupListItem_->ExportValuesToXml(&keywords, kKeywordList)
                                                       : DB_STATUS_CANCELLED;
    }
    if (status == DB_STATUS_SUCCESS && (items & DB_ITEMS_CATEGORIES))
        status = ShowStep(display, kExportingCategories) ? category_->ExportCategoriesToXml(&document)
                                                         : DB_STATUS_CANCELLED;
    if (status == DB_STATUS_SUCCESS && (items & DB_ITEMS_IMAGE_INFO)) {
        if (!ShowStep(display, kExportingImageInfo)) {
            status = DB_STATUS_CANCELLED;
        } else if (ids && ids->Count() > 0) {
            status = asset_->ExportAssetList(1, ids->Data(), ids->Count(), &document, myDocuments ? myDocuments : "",
                                             desktop ? desktop : "");
        } else {
            // Every asset: those of every root.
            FolderRootRecCollection roots;
            status = folderRoot_->GetRootList(&roots, false);
            std::vector<std::int64_t> rootIds;
            for (std::int32_t i = 0; i < roots.GetCount(); ++i)
                rootIds.push_back(roots.GetAt(i)->folderRootId);
            if (status == DB_STATUS_SUCCESS && !rootIds.empty())
                status = asset_->ExportAssetList(3, rootIds.data(), static_cast<int>(rootIds.size()), &document,
                                                 myDocuments ? myDocuments : "", desktop ? desktop : "");
        }
    }
    if (status != DB_STATUS_SUCCESS) {
        file.Abort();
        return status;
    }
    const std::string text = document.Write();
    if (file.Write(text.data(), text.size()) != ERROR_SUCCESS || file.Commit() != ERROR_SUCCESS)
        return DB_STATUS_BAD_ARGUMENT;
    return DB_STATUS_SUCCESS;
}

int CDBCatalog::ImportCatalogFromXml(const char* path, int options, std::int32_t rootValue, const char* myDocuments,
                                     const char* desktop, CDBProgressStepper* display)
{
    if (!path)
        return DB_STATUS_BAD_ARGUMENT;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return DB_STATUS_BAD_IMPORT_FILE;
    std::stringstream text;
    text << in.rdbuf();
    std::unique_ptr<xmlQORDB> document = xmlQORDB::Read(text.str());
    std::string version;
    int status = config_->GetVersionString(version);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!document || document->version != version)
        return DB_STATUS_BAD_IMPORT_FILE;
    if (display)
        display->Begin(0,
                          document->GetKeywordCount() + document->GetCategoryCount() + document->GetAssetCount() +
                              document->GetRemovableRootCount(),
                          1, nullptr);

    if (!ShowStep(display, kImportingKeywords))
        return DB_STATUS_CANCELLED;
    std::vector<LookupImportEntry> keywords;
    for (std::int32_t i = 0; i < document->GetKeywordCount(); ++i)
        keywords.push_back({document->GetKeyword(i)->name, document->GetKeyword(i)->newName});
    status = lookupListItem_->ImportItems(display, keywords, options, kKeywordList);
    if (status == DB_STATUS_SUCCESS)
        status = ShowStep(display, kImportingCategories) ? category_->ImportCategoriesFromXml(display, document.get(),
                                                                                             options)
                                                         : DB_STATUS_CANCELLED;
    std::map<std::string, std::int64_t> rootMap;
    if (status == DB_STATUS_SUCCESS) {
        std::vector<RemovableRootEntry> entries;
        for (std::int32_t i = 0; i < document->GetRemovableRootCount(); ++i) {
            const xmlRemovableRoot* root = document->GetRemovableRoot(i);
            entries.push_back({root->name, root->discId, root->rootType, root->systemPath, root->catalogueRootPath});
        }
        status = ShowStep(display, kImportingRemovable) ? folderRoot_->ImportRemovableRoots(display, entries, rootMap)
                                                        : DB_STATUS_CANCELLED;
    }
    if (status == DB_STATUS_SUCCESS)
        status = ShowStep(display, kImportingImageInfo)
                     ? asset_->ImportAssetList(display, document.get(), rootValue, myDocuments ? myDocuments : "",
                                               desktop ? desktop : "", rootMap)
                     : DB_STATUS_CANCELLED;
    return status;
}

// ---- merging another catalogue

int CDBCatalog::MergeCatalog(const char* source, int options, int stepOffset, CDBProgressStepper* display,
                             int allowDisc, const char* myDocuments, const char* desktop)
{
    if (!source)
        return DB_STATUS_BAD_ARGUMENT;
    if (!allowDisc && IsDiscCatalog(source))
        return DB_STATUS_DISC_CATALOGUE;
    CDBConnectionCore other(nullptr);
    int status = other.Connect(source, DB_MODE_EXCLUSIVE, 1);
    if (status == DB_STATUS_SUCCESS)
        status = MergeCatalogFrom(*other.GetCatalog(), options, stepOffset, display, myDocuments, desktop);
    other.Disconnect(1);
    return status;
}

int CDBCatalog::MergeCatalogFrom(CDBCatalog& source, int options, int stepOffset, CDBProgressStepper* display,
                                 const char* myDocuments, const char* desktop)
{
    if (display)
        display->Begin(0, kMergeSteps + static_cast<int>(thumbOrder_.size()) + stepOffset, 1, nullptr);
    auto merge = [&](CDBTableBase* mine, CDBTableBase* theirs) { return mine->MergeFromTable(theirs, options, display); };
    int status = DB_STATUS_SUCCESS;
    const std::pair<CDBTableBase*, CDBTableBase*> first[] = {
        {config_.get(), &source.Config()},
        {thumbDefn_.get(), &source.ThumbDefn()},
        {assetType_.get(), &source.AssetType()},
        {fileType_.get(), &source.FileType()},
        {joinAssetTypeFileType_.get(), &source.JoinAssetTypeFileType()},
        {fieldSetDefn_.get(), &source.FieldSetDefn()},
        {joinFieldSetFileType_.get(), &source.JoinFieldSetFileType()},
        {lookupList_.get(), &source.LookupList()},
        {lookupListItem_.get(), &source.LookupListItem()},
        {fieldSetField_.get(), &source.FieldSetField()},
        {fieldSetTable_.get(), source.fieldSetTable_.get()},
        {joinFieldDefn_.get(), &source.JoinFieldDefn()},
        {categoryRoot_.get(), &source.CategoryRoot()},
        {category_.get(), &source.Category()},
        {folderRoot_.get(), &source.FolderRoot()},
    };
    for (const auto& [mine, theirs] : first)
        if (status == DB_STATUS_SUCCESS)
            status = merge(mine, theirs);
    // The other catalogue's fields that kept their values there (a field of the same name and
    // another type here, or one that could not be added) are the merge's warnings in the log.
    for (const CDBFieldSetFieldTable::MergeNote& note : fieldSetField_->MergeReport())
        LogDatabaseError(core_->GetCodeBase(), note.status, DB_SEVERITY_WARNING, note.text.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = folder_->MergeFolders(&source.Folder(), myDocuments, desktop, display);
    if (status == DB_STATUS_SUCCESS)
        status = merge(asset_.get(), &source.Asset());
    // Each thumbnail table takes the source's table of the same definition.
    for (const auto& [definitionId, thumbs] : thumbs_) {
        if (status != DB_STATUS_SUCCESS)
            break;
        CDBThumbTable* theirs = source.FindThumbTable(definitionId);
        status = theirs ? merge(thumbs.get(), theirs) : DB_STATUS_SUCCESS;
    }
    const std::pair<CDBTableBase*, CDBTableBase*> last[] = {
        {syncDevice_.get(), &source.SyncDevice()},
        {joinSyncDeviceAsset_.get(), &source.JoinSyncDeviceAsset()},
        {shareDefinition_.get(), &source.ShareDefinition()},
        {joinCategoryAsset_.get(), &source.JoinCategoryAsset()},
        {lookupValueItem_.get(), &source.LookupValueItem()},
        {backupRoot_.get(), source.backupRoot_.get()},
        {backupUnit_.get(), source.backupUnit_.get()},
        {joinBackupAsset_.get(), source.joinBackupAsset_.get()},
    };
    for (const auto& [mine, theirs] : last)
        if (status == DB_STATUS_SUCCESS)
            status = merge(mine, theirs);
    return status;
}
