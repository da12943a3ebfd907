#include "maintenance/exchange/ImageDBConverter.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/FileTypeInterface.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/LookupListInterface.h"
#include "catalogue/tables/ProgressQueue.h"
#include "core/DBStatus.h"
#include "core/DBTypedValue.h"
#include "maintenance/exchange/LegacyRecords.h"
#include "platform/base/Time.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::int64_t kFolderFileType = 1;
constexpr std::int64_t kUnknownFileType = 2;
// Column widths of the asset row, in bytes.
constexpr std::size_t kNameWidth = 255;
constexpr std::size_t kTextWidth = 255;
constexpr std::size_t kKeywordWidth = 255;
constexpr const char* kConvertingImageDBText = "轉換 Lumvex 資料庫中";

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// A name the conversion passes over: empty, or with a drive or stream colon after its first
// character.
bool Unusable(const std::string& name)
{
    return name.empty() || name.find(':', 1) != std::string::npos;
}

std::vector<std::string> SplitBackslashes(const std::string& name)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t slash = name.find('\\', at);
        parts.push_back(name.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
        if (slash == std::string::npos)
            return parts;
        at = slash + 1;
    }
}

// A database date of the 5.x conversion is shown on the timeline in local time.
std::uint64_t UtcToLocal(std::uint64_t fileTime)
{
    const FILETIME utc = U64ToFileTime(fileTime);
    FILETIME local{};
    return FileTimeToLocalFileTime(&utc, &local) ? FileTimeToU64(local) : fileTime;
}

} // namespace

CImageDBConverter::CImageDBConverter(CDBConnectionCore* connection, std::string path, LegacyConversionIds ids,
                                     bool halfScale, std::vector<std::string>* albums, ProgressQueue* queue,
                                     LegacyPathTable* pathTable)
    : connection_(connection), path_(std::move(path)), ids_(ids), halfScale_(halfScale), albums_(albums),
      queue_(queue), pathTable_(pathTable), decoder_(std::make_unique<LegacyTextDecoder>())
{
}

CImageDBConverter::~CImageDBConverter() { Close(); }

void CImageDBConverter::SetCodePage(const char* codePage)
{
    decoder_ = std::make_unique<LegacyTextDecoder>(codePage);
}

int CImageDBConverter::Open()
{
    if (cacheBudget_ != 0)
        database_.SetCacheBudget(cacheBudget_);
    if (database_.Open(path_)) {
        opened_ = true;
        router_.Load(*connection_, ids_);
        return DB_STATUS_SUCCESS;
    }
    if (messages_)
        messages_->push_back(path_ + ": " + database_.LastError());
    return database_.Damaged() ? DB_STATUS_ENGINE_ERROR : DB_STATUS_NO_CATALOGUE;
}

void CImageDBConverter::Close()
{
    if (opened_)
        database_.Close();
    opened_ = false;
}

int CImageDBConverter::Fail(int status)
{
    if (status == DB_STATUS_ENGINE_ERROR && messages_ && !database_.LastError().empty())
        messages_->push_back(path_ + ": " + database_.LastError());
    return status;
}

std::string CImageDBConverter::Text(const std::string& bytes, std::size_t width) const
{
    return CutUtf8(decoder_->ToUtf8(bytes), width);
}

std::string CImageDBConverter::Name(const std::string& bytes) const
{
    return CutUtf8(PathComponent(decoder_->ToUtf8(bytes)), kNameWidth);
}

void CImageDBConverter::CountSteps(std::int32_t node)
{
    // The sibling chain is walked in a loop so that a long chain cannot exhaust the stack; the
    // visited set ends a chain that comes back to a node already counted.
    for (const CImageDBNode* at = database_.GetNode(node); at; at = database_.GetNode(at->nextSibling)) {
        if (!visited_.insert(at->block).second)
            return;
        total_ += 1;
        if (at->block != -1)
            if (CImageDBFolder* folder = database_.OpenFolder(node))
                total_ += std::int64_t(folder->Size());
        CountSteps(at->firstChild);
        node = at->nextSibling;
    }
}

void CImageDBConverter::Step()
{
    ++count_;
    if (!queue_ || disc_)
        return;
    const std::int64_t scale = halfScale_ ? 50 : 100;
    queue_->Post(nullptr, 0, total_ > 0 ? int(std::min<std::int64_t>(count_, total_) * scale / total_) : 0);
}

int CImageDBConverter::Run()
{
    int status = Open();
    if (status == DB_STATUS_SUCCESS && queue_) {
        visited_.clear();
        total_ = count_ = 0;
        for (std::int32_t kind : {CImageDB::kLocal, CImageDB::kRemote})
            if (const CImageDBNode* root = database_.GetNode(database_.GetTypeRoot(kind)))
                CountSteps(root->firstChild);
        queue_->PostText(kConvertingImageDBText, 0, 0);
    }
    visited_.clear();
    if (status == DB_STATUS_SUCCESS)
        status = ImportKindRoot(CImageDB::kLocal);
    if (status == DB_STATUS_SUCCESS)
        status = ImportKindRoot(CImageDB::kRemote);
    if (queue_) {
        if (status != DB_STATUS_SUCCESS)
            queue_->Post(nullptr, status, total_ > 0 ? int(count_ * (halfScale_ ? 50 : 100) / total_) : 0);
        else if (!halfScale_)
            queue_->Post(nullptr, DB_SERVICE_SUCCESS, 100);
    }
    Close();
    return status;
}

int CImageDBConverter::RunDisc(const char* discId, const char* discName, int /*value*/)
{
    return ImportDisc(discId ? discId : "", discName ? discName : "", nullptr);
}

int CImageDBConverter::AddRoot(const LegacyRootFields& fields, Root& root)
{
    CDBFolderRootRec record;
    record.name = fields.name;
    record.systemPath = fields.systemPath;
    record.rootType = fields.rootType;
    record.catalogueRootPath = fields.dbRootPath;
    record.discId = fields.discId;
    std::int64_t top = 0;
    const int status = connection_->GetFolderInterface()->AddFolderRoot(&record, &top);
    if (status == DB_STATUS_SUCCESS) {
        root.id = record.folderRootId;
        root.topFolder = top;
    }
    if (status == DB_STATUS_SUCCESS || status == DB_STATUS_ALREADY_EXISTS) {
        root.name = fields.name;
        Step();
    }
    return status;
}

int CImageDBConverter::ImportKindRoot(std::int32_t kind)
{
    const CImageDBNode* kindRoot = database_.GetNode(database_.GetTypeRoot(kind));
    if (!kindRoot)
        return DB_STATUS_SUCCESS;
    bool first = true;
    std::set<std::int32_t> seen; // the node tree was checked on open; this only guards the walk
    for (std::int32_t index = kindRoot->firstChild; database_.GetNode(index) && seen.insert(index).second;
         index = database_.GetNode(index)->nextSibling) {
        const CImageDBNode& volume = *database_.GetNode(index);
        Root root;
        if ((volume.flags & 3) == 3) {
            const int status = AddRoot(RootFieldsFor(volume, *decoder_), root);
            if (status != DB_STATUS_SUCCESS && (first || status != DB_STATUS_ALREADY_EXISTS))
                return status;
        }
        first = false;
        // A volume whose root exists already (same name, another serial) gives no ids: its
        // folders and files have no place to go and are left out.
        if (root.topFolder == 0)
            continue;
        int status = ImportFolderChain(volume.firstChild, root.topFolder, root, root.name);
        if (status == DB_STATUS_SUCCESS)
            status = ImportFiles(index, root.topFolder, root, root.name);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CImageDBConverter::ImportFolderChain(std::int32_t node, std::int64_t parentFolder, const Root& root,
                                         const std::string& parentPath)
{
    for (const CImageDBNode* at = database_.GetNode(node); at; at = database_.GetNode(node)) {
        if (!visited_.insert(at->block).second)
            return DB_STATUS_SUCCESS;
        // A folder node without an entry list has nothing to convert; one whose list is damaged
        // ends the conversion.
        if (at->block == -1)
            return DB_STATUS_SUCCESS;
        if (!database_.OpenFolder(node))
            return Fail(DB_STATUS_ENGINE_ERROR);
        const std::string name = Name(at->name);
        bool descend = true;
        std::int64_t folderId = 0;
        if (at->flags & 1) {
            CDBFolderRec folder;
            folder.folderRootId = root.id;
            folder.name = name;
            const int status = connection_->GetFolderInterface()->AddFolder(parentFolder, &folder);
            if (status == DB_STATUS_BAD_ARGUMENT || status == DB_STATUS_ALREADY_EXISTS)
                descend = false;
            else if (status != DB_STATUS_SUCCESS)
                return status;
            folderId = folder.folderId;
        }
        const std::string path = parentPath + "/" + name;
        CImageDBEntry entry;
        if (const CImageDBFolder* parent = database_.OpenFolder(at->parent))
            if (parent->GetEntry(at->name, entry) && descend && folderId != 0) {
                const int status = ImportFolderAsset(entry, parentFolder);
                if (status != DB_STATUS_SUCCESS)
                    return status;
            }
        if (descend && folderId != 0) {
            int status = ImportFolderChain(at->firstChild, folderId, root, path);
            if (status == DB_STATUS_SUCCESS)
                status = ImportFiles(node, folderId, root, path);
            if (status != DB_STATUS_SUCCESS)
                return status;
        }
        node = at->nextSibling;
    }
    return DB_STATUS_SUCCESS;
}

int CImageDBConverter::ImportFolderAsset(const CImageDBEntry& entry, std::int64_t parentFolder)
{
    if (Unusable(entry.name()))
        return DB_STATUS_SUCCESS;
    CDBAssetRec record;
    record.folderId = parentFolder;
    record.name = Name(entry.name());
    record.fileTypeId = kFolderFileType;
    record.modifiedMask = kAllAssetColumns;
    record.caption = Text(entry.strings[1], kTextWidth);
    record.notes = decoder_->ToUtf8(entry.strings[2]);
    record.author = Text(entry.strings[3], kTextWidth);
    record.databaseDate = DBFileTime(halfScale_ ? UtcToLocal(entry.databaseDate) : entry.databaseDate);
    int status = SetKeywords(entry, record);
    if (status == DB_STATUS_SUCCESS)
        status = router_.Apply(record);
    if (status == DB_STATUS_SUCCESS)
        status = connection_->GetAssetInterface()->AddAsset(&record);
    if (status == DB_STATUS_SUCCESS)
        Step();
    return status;
}

int CImageDBConverter::ImportFiles(std::int32_t node, std::int64_t folder, const Root& root, const std::string& path)
{
    const CImageDBNode* at = database_.GetNode(node);
    if (!at || at->block == -1)
        return DB_STATUS_SUCCESS;
    CImageDBFolder* entries = database_.OpenFolder(node);
    if (!entries)
        return Fail(DB_STATUS_ENGINE_ERROR);
    int status = DB_STATUS_SUCCESS;
    entries->ForEach([&](const CImageDBEntry& entry) {
        if (status == DB_STATUS_SUCCESS)
            status = ImportFile(entry, folder, root, path);
    });
    return status;
}

int CImageDBConverter::ResolveSubFolders(const std::vector<std::string>& parts, const Root& root,
                                         std::int64_t& folder, std::string& path)
{
    CDBFolderInterface& folders = *connection_->GetFolderInterface();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string name = Name(parts[i]);
        if (name.empty())
            continue;
        int created = 0;
        std::int64_t child = 0;
        const int status = folders.GetFolderID(root.id, folder, name.c_str(), 1, 0, &created, &child);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (created) {
            CImageDBEntry bare;
            bare.strings[0] = parts[i];
            const int added = ImportFolderAsset(bare, folder);
            if (added != DB_STATUS_SUCCESS)
                return added;
        }
        folder = child;
        path += "/" + name;
    }
    return DB_STATUS_SUCCESS;
}

int CImageDBConverter::ImportFile(const CImageDBEntry& entry, std::int64_t folder, const Root& root,
                                  const std::string& folderPath)
{
    if (!entry.has[0] || Unusable(entry.name()))
        return DB_STATUS_SUCCESS;
    const std::vector<std::string> parts = SplitBackslashes(entry.name());
    std::string path = folderPath;
    int status = ResolveSubFolders(parts, root, folder, path);
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBAssetRec record;
    record.folderId = folder;
    record.name = Name(parts.back());
    if (record.name.empty())
        return DB_STATUS_SUCCESS;
    if (entry.sortOrder)
        record.sortOrder = *entry.sortOrder;
    status = ImageTypeOf(entry.imageType, record.imageType);
    if (status != DB_STATUS_SUCCESS)
        return status;
    const std::string fullPath = path + "/" + record.name;
    if (connection_->GetAssetInterface()->IsAssetCatalogued(folder, record.name.c_str()))
        return DB_STATUS_SUCCESS;
    record.fileTypeId = kUnknownFileType;
    const std::size_t dot = record.name.rfind('.');
    if (dot != std::string::npos) {
        if (dot + 1 == record.name.size())
            return DB_STATUS_SUCCESS;
        status = FileTypeOf(Upper(record.name.substr(dot + 1)), fullPath, record.fileTypeId);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    record.size = double(entry.fileSize);
    record.width = entry.width;
    record.height = entry.height;
    record.bitsPerPixel = entry.bitsPerPixel;
    record.pages = entry.pages;
    record.caption = Text(entry.strings[1], kTextWidth);
    record.author = Text(entry.strings[3], kTextWidth);
    record.notes = decoder_->ToUtf8(entry.strings[2]);
    if (entry.attributes)
        record.attributes = std::int32_t(*entry.attributes);
    record.databaseDate = DBFileTime(halfScale_ ? UtcToLocal(entry.databaseDate) : entry.databaseDate);
    record.modifiedMask = kAllAssetColumns;
    status = SetKeywords(entry, record);
    if (status == DB_STATUS_SUCCESS)
        status = router_.Apply(record);
    if (status == DB_STATUS_SUCCESS)
        status = connection_->GetAssetInterface()->AddAsset(&record);
    if (status != DB_STATUS_SUCCESS)
        return status;
    Step();
    if (disc_ && discMap_)
        (*discMap_)[fullPath] = record.assetId;
    if (pathTable_)
        pathTable_->emplace_back(record.assetId, Upper(fullPath));
    return DB_STATUS_SUCCESS;
}

int CImageDBConverter::FileTypeOf(const std::string& extension, const std::string& fullPath, std::int64_t& fileTypeId)
{
    if (extension == "QSX" && albums_)
        albums_->push_back(fullPath);
    auto known = fileTypes_.find(extension);
    if (known != fileTypes_.end()) {
        fileTypeId = known->second;
        return DB_STATUS_SUCCESS;
    }
    CDBFileTypeInterface& types = *connection_->GetFileTypeInterface();
    FileTypeRecCollection list(true);
    int status = types.GetFileTypeList(&list, nullptr);
    if (status != DB_STATUS_SUCCESS && status != DB_STATUS_NOT_FOUND)
        return status;
    fileTypeId = 0;
    for (std::int32_t i = 0; i < list.GetCount() && fileTypeId == 0; ++i)
        if (Upper(list.GetAt(i)->extensionList).find(extension) != std::string::npos)
            fileTypeId = list.GetAt(i)->fileTypeId;
    if (fileTypeId == 0) {
        CDBFileTypeRec type;
        type.name = extension + " Files";
        type.extensionList = extension;
        status = types.AddFileType(&type);
        if (status != DB_STATUS_SUCCESS)
            return status;
        fileTypeId = type.fileTypeId;
        for (std::int64_t set : ids_.fieldSets) {
            std::int64_t join = 0;
            if (set != 0 && (status = connection_->GetFieldSetInterface()->AddFieldSetDefnToFileType(
                                 set, fileTypeId, &join)) != DB_STATUS_SUCCESS)
                return status;
        }
    }
    fileTypes_[extension] = fileTypeId;
    return DB_STATUS_SUCCESS;
}

int CImageDBConverter::ImageTypeOf(std::int32_t code, std::int64_t& itemId)
{
    itemId = 0;
    if (code >= 0 && code <= 2)
        return DB_STATUS_SUCCESS;
    auto known = imageTypes_.find(code);
    if (known != imageTypes_.end()) {
        itemId = known->second;
        return DB_STATUS_SUCCESS;
    }
    const std::string key = std::to_string(code);
    int status = connection_->GetLookupListInterface()->GetLookupListItemIDByKey(ids_.imageTypeList, key.c_str(),
                                                                                 &itemId);
    // A code the catalogue's list does not know leaves the image type empty.
    if (status == DB_STATUS_NOT_FOUND) {
        itemId = 0;
        status = DB_STATUS_SUCCESS;
    }
    if (status == DB_STATUS_SUCCESS)
        imageTypes_[code] = itemId;
    return status;
}

int CImageDBConverter::SetKeywords(const CImageDBEntry& entry, CDBAssetRec& record)
{
    if (ids_.keywordsField == 0 || ids_.keywordList == 0 || !entry.has[4])
        return DB_STATUS_SUCCESS;
    CDBLookupListItemTable& items = connection_->GetCatalog()->LookupListItem();
    Int64IdList ids;
    std::set<std::int64_t> seen;
    for (const std::string& keyword : SplitLegacyKeywords(decoder_->ToUtf8(entry.strings[4]))) {
        const std::string value = CutUtf8(keyword, kKeywordWidth);
        std::int64_t itemId = 0;
        int status = items.FindByValueNoCase(ids_.keywordList, value.c_str(), itemId);
        if (status == DB_STATUS_NOT_FOUND) {
            CDBLookupListItemRec item;
            item.listId = ids_.keywordList;
            item.value = value;
            status = connection_->GetLookupListInterface()->AddLookupListItem(&item);
            itemId = item.itemId;
        }
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (seen.insert(itemId).second)
            ids.Add(itemId);
    }
    if (ids.Count() == 0)
        return DB_STATUS_SUCCESS;
    DBTypedValue* value = DBTypedValue::MakeOfType(DBTV_ID_LIST, ids_.keywordsField);
    record.GetOrCreateFieldValues()->AddValue(value);
    return value->CopyIdListFrom(ids);
}

int CImageDBConverter::ImportDisc(const std::string& discId, const std::string& discName,
                                  std::map<std::string, std::int64_t>* map)
{
    disc_ = true;
    discMap_ = map;
    int status = Open();
    std::int32_t node = -1;
    if (status == DB_STATUS_SUCCESS) {
        node = database_.FindDiscNode(discName.substr(0, 7) + " 0000-0000");
        const CImageDBNode* found = database_.GetNode(node);
        if (!found || found->kind != 22) {
            database_.SetError("no catalogued disc matches " + discName);
            status = Fail(DB_STATUS_ENGINE_ERROR);
        }
    }
    if (status == DB_STATUS_SUCCESS && queue_) {
        visited_.clear();
        total_ = count_ = 0;
        CountSteps(node);
        queue_->Post(nullptr, 0, 0);
    }
    Root root;
    if (status == DB_STATUS_SUCCESS)
        status = AddRoot(DiscRootFields(discId, decoder_->ToUtf8(discName)), root);
    if (status == DB_STATUS_SUCCESS)
        status = ImportFiles(node, root.topFolder, root, root.name);
    if (queue_)
        queue_->Post(nullptr, status == DB_STATUS_SUCCESS ? DB_SERVICE_SUCCESS : status,
                     status == DB_STATUS_SUCCESS ? 100 : (total_ > 0 ? int(count_ * 100 / total_) : 0));
    Close();
    return status;
}
