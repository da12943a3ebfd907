// The Asset table's part in the catalogue exchange document: the asset list written from a
// selection of assets with their folders in portable form, their keywords and categories by
// name and the removable roots they lie on, and read back into this catalogue by path and name.

#include "catalogue/tables/AssetExchange.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/ExchangeDocument.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/FolderPathCache.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/LookupListTables.h"
#include "catalogue/tables/TempTable.h"
#include "platform/base/Time.h"
#include "platform/files/Volumes.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Every column of an asset row; categories are read through the join table.
constexpr std::uint32_t kAssetColumnsMask = 0x87FFFFFF & ~std::uint32_t(ASSET_FIELD_CATEGORISED);
// The lookup lists a catalogue makes first: image types (by KEY) and keywords (by VALUE).
constexpr std::int64_t kImageTypeList = 1;
constexpr std::int64_t kKeywordList = 3;
// The file type of assets whose type the document does not tell.
constexpr std::int64_t kUnknownFileType = 2;
// The file type of folder entries, the catalogue's first.
constexpr std::int64_t kFolderFileType = 1;

// The tables the exchange reads and writes beside the Asset table; null when the catalogue lacks one.
struct ExchangeTables {
    explicit ExchangeTables(ITableConnection* c)
        : folders(dynamic_cast<CDBFolderTable*>(c->GetTable(DBTableKind::Folder))),
          roots(dynamic_cast<CDBFolderRootTable*>(c->GetTable(DBTableKind::FolderRoot))),
          fileTypes(dynamic_cast<CDBFileTypeTable*>(c->GetTable(DBTableKind::FileType))),
          items(dynamic_cast<CDBLookupListItemTable*>(c->GetTable(DBTableKind::LookupListItem))),
          joins(dynamic_cast<CDBJoinCategoryAssetTable*>(c->GetTable(DBTableKind::JoinCategoryAsset))),
          categories(dynamic_cast<CDBCategoryTable*>(c->GetTable(DBTableKind::Category)))
    {
    }
    bool Complete() const
    {
        for (const CDBTableBase* t :
             std::initializer_list<const CDBTableBase*>{folders, roots, fileTypes, items, joins, categories}) {
            if (!t || !t->IsOpen())
                return false;
        }
        return true;
    }

    CDBFolderTable* folders;
    CDBFolderRootTable* roots;
    CDBFileTypeTable* fileTypes;
    CDBLookupListItemTable* items;
    CDBJoinCategoryAssetTable* joins;
    CDBCategoryTable* categories;
};

std::string ExtensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// A file name from a document names one entry of its folder.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// ---- writing

class AssetListWriter {
public:
    AssetListWriter(ITableConnection* connection, ExchangeTables& tables, ILookupValueItemTable* values,
                    std::int64_t keywordField, const std::string& myDocuments, const std::string& desktop)
        : tables_(tables), values_(values), keywordField_(keywordField), myDocuments_(myDocuments), desktop_(desktop),
          paths_(connection)
    {
    }

    int Prepare()
    {
        FileTypeRecCollection types;
        int status = tables_.roots->GetRootList(&removable_, true);
        if (status == DB_STATUS_SUCCESS)
            status = tables_.fileTypes->GetRecordList(nullptr, types);
        for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < types.GetCount(); ++i)
            typeNames_[types.GetAt(i)->fileTypeId] = types.GetAt(i)->name;
        return status;
    }

    // The element of the asset record read from the Asset table's current row.
    int Append(CDBAssetRec& record, xmlQORDB& document)
    {
        int status = paths_.FillAssetPath(record);
        if (status != DB_STATUS_SUCCESS)
            return status;
        auto element = std::make_unique<xmlAsset>();
        element->name = record.name;
        element->folder = PortableFolder(record.folderPath);
        if (auto it = typeNames_.find(record.fileTypeId); it != typeNames_.end())
            element->fileType = it->second;
        CDBLookupListItemRec item;
        if (record.imageType != 0 && tables_.items->GetRecordByID(record.imageType, item) == DB_STATUS_SUCCESS)
            element->imageType = item.key;
        element->sortOrder = record.sortOrder;
        element->crc = static_cast<std::uint32_t>(record.crc);
        if (!record.databaseDate.IsFileTimeZero())
            element->dbDate = record.databaseDate.Format();
        if (!record.caption.empty())
            element->caption = record.caption;
        if (!record.author.empty())
            element->author = record.author;
        if (!record.notes.empty())
            element->notes = record.notes;
        element->rating = record.rating;
        element->categories = CategoryPaths(record.assetId);
        element->keywords = Keywords(record.assetId);
        document.AddAsset(element.release());
        return DB_STATUS_SUCCESS;
    }

    // One element per removable root met, in the order they were met.
    void AppendRoots(xmlQORDB& document) const
    {
        for (const CDBFolderRootRec* root : metRoots_) {
            auto element = std::make_unique<xmlRemovableRoot>();
            element->name = root->name;
            element->discId = root->discId;
            element->rootType = root->rootType;
            element->systemPath = root->systemPath;
            element->catalogueRootPath = root->catalogueRootPath;
            document.AddRemovableRoot(element.release());
        }
    }

private:
    // An absolute path lies on a local or network root and may travel with a token; any other
    // begins with the name of a removable or offline root, which the document then describes.
    std::string PortableFolder(const std::string& path)
    {
        if (!path.empty() && path[0] == '/')
            return MakePortablePath(path, myDocuments_, desktop_);
        const std::string name = path.substr(0, path.find_first_of("/\\"));
        for (std::int32_t i = 0; i < removable_.GetCount(); ++i) {
            const CDBFolderRootRec* root = removable_.GetAt(i);
            if (root->name != name)
                continue;
            if (std::find(metRoots_.begin(), metRoots_.end(), root) == metRoots_.end())
                metRoots_.push_back(root);
            break;
        }
        return path;
    }

    // The first failure ends the list.
    std::vector<std::string> CategoryPaths(std::int64_t assetId)
    {
        std::vector<std::string> paths;
        Int64IdList ids;
        if (tables_.joins->GetCategoriesOfAsset(assetId, ids, 0) != DB_STATUS_SUCCESS)
            return paths;
        for (std::int32_t i = 0; i < ids.Count(); ++i) {
            std::string path;
            if (tables_.categories->GetCategoryPath(ids.Data()[i], path) != DB_STATUS_SUCCESS)
                break;
            paths.push_back(path);
        }
        return paths;
    }

    std::vector<std::string> Keywords(std::int64_t assetId)
    {
        std::vector<std::string> keywords;
        Int64IdList ids;
        if (keywordField_ == 0 || values_->GetItemsOfAssetField(assetId, keywordField_, ids) != DB_STATUS_SUCCESS)
            return keywords;
        for (std::int32_t i = 0; i < ids.Count(); ++i) {
            CDBLookupListItemRec item;
            if (tables_.items->GetRecordByID(ids.Data()[i], item) != DB_STATUS_SUCCESS)
                break;
            keywords.push_back(item.value);
        }
        return keywords;
    }

    ExchangeTables& tables_;
    ILookupValueItemTable* values_;
    std::int64_t keywordField_;
    const std::string& myDocuments_;
    const std::string& desktop_;
    FolderPathCache paths_;
    FolderRootRecCollection removable_;
    std::vector<const CDBFolderRootRec*> metRoots_;
    std::map<std::int64_t, std::string> typeNames_;
};

// ---- reading

// Where a document's folder path lies in this catalogue.
struct ImportPlace {
    std::int64_t rootId = 0;
    std::string directory; // below the root, POSIX form
    bool removable = false;
};

class AssetListReader {
public:
    AssetListReader(CDBAssetTable& asset, ExchangeTables& tables, std::int64_t keywordField, std::int32_t rootValue,
                    const std::string& myDocuments, const std::string& desktop,
                    const std::map<std::string, std::int64_t>& rootMap)
        : asset_(asset), tables_(tables), keywordField_(keywordField), rootValue_(rootValue), myDocuments_(myDocuments),
          desktop_(desktop), rootMap_(rootMap)
    {
        GetSystemTimeAsFileTime(&importTime_);
        tables_.fileTypes->BuildExtensionMap();
    }

    int Import(const xmlAsset& element)
    {
        if (!IsPlainName(element.name))
            return DB_STATUS_BAD_ARGUMENT;
        ImportPlace place;
        std::int64_t folderId = 0;
        int status = FindPlace(ExpandPortablePath(element.folder, myDocuments_, desktop_), place);
        if (status == DB_STATUS_SUCCESS)
            status = FindFolder(place, folderId);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (tables_.folders->IsExcluded(folderId))
            return DB_STATUS_SUCCESS;
        CDBAssetRec record;
        std::int64_t assetId = 0;
        status = asset_.FindAssetByName(folderId, element.name.c_str(), assetId);
        if (status == DB_STATUS_NOT_FOUND && IsFolderEntry(element))
            status = MakeEntrysFolder(place, folderId, element.name, assetId);
        const bool existing = status == DB_STATUS_SUCCESS;
        if (existing)
            status = asset_.ReadAssetRecord(record, kAssetColumnsMask, 0);
        else if (status == DB_STATUS_NOT_FOUND)
            status = DescribeNewAsset(element, folderId, place.removable, record);
        if (status == DB_STATUS_SUCCESS)
            status = TakeAnnotations(element, record);
        if (status != DB_STATUS_SUCCESS)
            return status;
        // An asset that cannot be written is passed over.
        if ((existing ? asset_.EditRecord(record) : asset_.AddRecord(record)) != DB_STATUS_SUCCESS)
            return DB_STATUS_SUCCESS;
        return element.categories.empty() ? DB_STATUS_SUCCESS : ReplaceCategories(element, record.assetId);
    }

private:
    bool IsFolderEntry(const xmlAsset& element)
    {
        std::int64_t fileTypeId = 0;
        return FileTypeOf(element, fileTypeId) == DB_STATUS_SUCCESS && fileTypeId == kFolderFileType;
    }

    // A folder's entry is the asset its folder is made with: the folder is made now, so that
    // files later in the document find the folder and its asset rather than adding the asset a
    // second time. Answers as FindAssetByName on the entry made.
    int MakeEntrysFolder(const ImportPlace& place, std::int64_t parentId, const std::string& name,
                         std::int64_t& assetId)
    {
        ImportPlace own = place;
        if (own.directory.empty() || (own.directory.back() != '/' && own.directory.back() != '\\'))
            own.directory += '/';
        own.directory += name + "/";
        std::int64_t made = 0;
        const int status = FindFolder(own, made);
        return status == DB_STATUS_SUCCESS ? asset_.FindAssetByName(parentId, name.c_str(), assetId) : status;
    }

    int FindPlace(const std::string& path, ImportPlace& place)
    {
        std::string posix = path;
        std::replace(posix.begin(), posix.end(), '\\', '/');
        const std::size_t serverEnd = posix.compare(0, 2, "//") == 0 ? posix.find('/', 2) : std::string::npos;
        if (serverEnd != std::string::npos && serverEnd > 2) {
            const std::string server = posix.substr(2, serverEnd - 2);
            place.directory = posix.substr(serverEnd);
            return FindOrAddRoot("//" + server, "Remote", "00000000", "Remote\\" + server, place.rootId);
        }
        if (!posix.empty() && posix[0] == '/' && posix.compare(0, 2, "//") != 0)
            return FindLocalRoot(posix, place);
        // A removable or offline root, by the name the document gave it.
        const std::size_t separator = path.find_first_of("/\\");
        auto it = rootMap_.find(path.substr(0, separator));
        place.rootId = it == rootMap_.end() ? 0 : it->second;
        place.directory = separator == std::string::npos ? std::string() : path.substr(separator);
        place.removable = true;
        return place.rootId == 0 ? DB_STATUS_REFERENCE_MISSING : DB_STATUS_SUCCESS;
    }

    // The catalogue's root above the path, else a new one at the path's mount point.
    int FindLocalRoot(const std::string& path, ImportPlace& place)
    {
        int status = tables_.folders->FindRootAbove(path, place.rootId, place.directory);
        if (status != DB_STATUS_NOT_FOUND)
            return status;
        const std::string mount = files::GetVolumeRoot(path);
        place.directory = path.substr(std::min(mount.size(), path.size()));
        return FindOrAddRoot(mount, "Local", "", "Local\\", place.rootId);
    }

    int FindOrAddRoot(const std::string& name, const char* type, const char* discId, const std::string& rootPath,
                      std::int64_t& rootId)
    {
        if (tables_.roots->FindRootByName(name, rootId) == DB_STATUS_SUCCESS)
            return DB_STATUS_SUCCESS;
        CDBFolderRootRec root;
        root.name = root.systemPath = name;
        root.rootType = type;
        root.discId = discId;
        root.catalogueRootPath = rootPath;
        std::int64_t topFolderId = 0;
        int status = tables_.roots->AddFolderRoot(tables_.folders, &root, topFolderId);
        rootId = root.folderRootId;
        return status;
    }

    int FindFolder(const ImportPlace& place, std::int64_t& folderId)
    {
        std::string directory;
        int status = NormaliseImportedDirectory(place.directory, directory);
        if (status == DB_STATUS_SUCCESS &&
            tables_.folders->FindRootFolder(place.rootId, folderId) == DB_STATUS_NOT_FOUND)
            status = tables_.folders->AddRootFolder(place.rootId, folderId);
        int created = 0;
        if (status == DB_STATUS_SUCCESS)
            status = tables_.folders->ResolvePath(place.rootId, directory, true, false, created, folderId, &asset_);
        return status;
    }

    int DescribeNewAsset(const xmlAsset& element, std::int64_t folderId, bool removable, CDBAssetRec& record)
    {
        record.name = element.name;
        record.folderId = folderId;
        record.modifiedMask |= ASSET_FIELD_NAME | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_FILE_TYPE_ID;
        int status = FileTypeOf(element, record.fileTypeId);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (removable) {
            record.isReadOnly = 1;
            record.hasExifScan = 1;
            record.modifiedMask |= ASSET_FIELD_READ_ONLY | ASSET_FIELD_HAS_EXIF_SCAN;
        }
        record.modifiedMask |= ASSET_FIELD_IMAGE_TYPE;
        if (element.imageType.empty())
            return asset_.GetImageTypeIDForFile(element.name.c_str(), record.imageType);
        status = tables_.items->GetItemIDByKey(kImageTypeList, element.imageType.c_str(), record.imageType);
        if (status == DB_STATUS_NOT_FOUND) {
            record.imageType = 0;
            status = DB_STATUS_SUCCESS;
        }
        return status;
    }

    // The type of the document's name, else the first type listing the file's extension, else
    // the unknown type.
    int FileTypeOf(const xmlAsset& element, std::int64_t& fileTypeId)
    {
        CDBFileTypeRec type;
        int status = tables_.fileTypes->FindByName(element.fileType, type);
        if (status == DB_STATUS_SUCCESS) {
            fileTypeId = type.fileTypeId;
            return status;
        }
        if (status != DB_STATUS_NOT_FOUND)
            return status;
        const std::string extension = ExtensionOf(element.name);
        fileTypeId = extension.empty() ? 0 : tables_.fileTypes->FileTypeOfExtension(extension);
        if (fileTypeId == 0)
            fileTypeId = kUnknownFileType;
        return DB_STATUS_SUCCESS;
    }

    int TakeAnnotations(const xmlAsset& element, CDBAssetRec& record)
    {
        auto take = [&](const std::optional<std::string>& text, std::string& member, std::uint32_t bit) {
            if (text) {
                member = *text;
                record.modifiedMask |= bit;
            }
        };
        take(element.caption, record.caption, ASSET_FIELD_CAPTION);
        take(element.author, record.author, ASSET_FIELD_AUTHOR);
        take(element.notes, record.notes, ASSET_FIELD_NOTES);
        record.sortOrder = element.sortOrder;
        record.crc = static_cast<std::int32_t>(element.crc);
        record.rating = RatingFromDocument(element.rating);
        record.modifiedMask |= ASSET_FIELD_SORT_ORDER | ASSET_FIELD_CRC | ASSET_FIELD_RATING;
        if (element.dbDate) {
            record.databaseDate.FileTimeFromDigitString(element.dbDate->c_str());
            record.modifiedMask |= ASSET_FIELD_DATABASE_DATE;
        }
        record.lastScanComplete = DBFileTime(importTime_);
        record.modifiedMask |= ASSET_FIELD_LAST_SCAN_COMPLETE;
        return element.keywords.empty() || keywordField_ == 0 ? DB_STATUS_SUCCESS : TakeKeywords(element, record);
    }

    // The keywords by value (any case), unknown ones added to the keyword list; they replace the
    // asset's keywords.
    int TakeKeywords(const xmlAsset& element, CDBAssetRec& record)
    {
        Int64IdList ids;
        std::set<std::int64_t> seen;
        for (const std::string& keyword : element.keywords) {
            if (keyword.empty())
                continue;
            std::int64_t itemId = 0;
            int status = tables_.items->FindByValueNoCase(kKeywordList, keyword.c_str(), itemId);
            if (status == DB_STATUS_NOT_FOUND) {
                CDBLookupListItemRec item;
                item.listId = kKeywordList;
                item.value = keyword;
                status = tables_.items->AddRecord(1, item);
                itemId = item.itemId;
            }
            if (status != DB_STATUS_SUCCESS)
                return status;
            if (seen.insert(itemId).second)
                ids.Add(itemId);
        }
        DBTypedValue* value = DBTypedValue::MakeOfType(DBTV_ID_LIST, keywordField_);
        record.GetOrCreateFieldValues()->AddValue(value);
        return value->CopyIdListFrom(ids);
    }

    int ReplaceCategories(const xmlAsset& element, std::int64_t assetId)
    {
        int status = tables_.joins->RemoveAsset(assetId);
        Int64IdList asset;
        asset.Add(assetId);
        for (const std::string& path : element.categories) {
            if (status != DB_STATUS_SUCCESS && status != DB_STATUS_NOT_FOUND)
                return status;
            int created = 0;
            std::int64_t categoryId = 0;
            status = tables_.categories->ResolveCategoryPath(path, true, rootValue_, created, categoryId);
            if (status == DB_STATUS_SUCCESS)
                status = tables_.joins->AddAssets(categoryId, asset);
        }
        return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
    }

    CDBAssetTable& asset_;
    ExchangeTables& tables_;
    std::int64_t keywordField_;
    std::int32_t rootValue_;
    const std::string& myDocuments_;
    const std::string& desktop_;
    const std::map<std::string, std::int64_t>& rootMap_;
    FILETIME importTime_{};
};

} // namespace

int CDBAssetTable::ExportAssetList(int kind, const std::int64_t* ids, int count, xmlQORDB* document,
                                   const std::string& myDocumentsPath, const std::string& desktopPath)
{
    if (!document || kind < 1 || kind > 3)
        return DB_STATUS_BAD_ARGUMENT;
    ExchangeTables tables(GetConnection());
    ILookupValueItemTable* values = catalogue_ ? catalogue_->GetLookupValueItemTable() : nullptr;
    if (!IsOpen() || !tables.Complete() || !values)
        return DB_STATUS_TABLE_MISSING;
    if (!ids || count <= 0)
        return DB_STATUS_SUCCESS;
    CDBTempTable listed(GetConnection());
    const char* expression = nullptr;
    int status = SelectAssets(kind, ids, count, listed, expression);
    AssetListWriter writer(GetConnection(), tables, values, KeywordsFieldId(), myDocumentsPath, desktopPath);
    if (status == DB_STATUS_SUCCESS)
        status = writer.Prepare();
    Int64IdList assetIds, folderIds;
    if (status == DB_STATUS_SUCCESS) {
        status = ForEachSelected(listed, expression, assetIds, folderIds, [&] {
            CDBAssetRec record;
            int read = ReadAssetRecord(record, kAssetColumnsMask, 0);
            return read == DB_STATUS_SUCCESS ? writer.Append(record, *document) : read;
        });
    }
    writer.AppendRoots(*document);
    return status;
}

int CDBAssetTable::ImportAssetList(MaintenanceProgress* progress, const xmlQORDB* document,
                                   std::int32_t rootValue, const std::string& myDocumentsPath,
                                   const std::string& desktopPath, const std::map<std::string, std::int64_t>& rootMap)
{
    if (!document)
        return DB_STATUS_BAD_ARGUMENT;
    ExchangeTables tables(GetConnection());
    if (!IsOpen() || !tables.Complete())
        return DB_STATUS_TABLE_MISSING;
    AssetListReader reader(*this, tables, KeywordsFieldId(), rootValue, myDocumentsPath, desktopPath, rootMap);
    for (const auto& element : document->Assets()) {
        if (progress && !progress->Step(1))
            return DB_STATUS_CANCELLED;
        int status = reader.Import(*element);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}
