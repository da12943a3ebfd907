#include "maintenance/exchange/Catalog6Converter.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/FileTypeInterface.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/LookupListInterface.h"
#include "catalogue/operations/QueryInterface.h"
#include "catalogue/operations/ThumbnailInterface.h"
#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/TableRecords.h"
#include "core/DBStatus.h"
#include "maintenance/exchange/LegacyText.h"
#include "platform/base/Time.h"
#include "platform/xbase/XBase.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace {

constexpr const char* kConvertingText = "轉換 Lumvex 資料庫中";
constexpr const char* kDiscRootType = "Ambryx";
constexpr std::uint32_t kCopiedAssetFields = 0x87FFFFFF;
constexpr std::int64_t kImageTypeField = 14;
constexpr std::int64_t kOldKeywordsField = 20;
constexpr std::int64_t kOldImageTypeList = 2;
constexpr int kThumbDefinitions[] = {1, 2};

// The table numbers of KeepGivenRecordIds.
enum KeptTable {
    kAssets = 0,
    kCategories,
    kCategoryRoots,
    kFolders,
    kFolderRoots,
    kFileTypes,
    kListItems,
    kAssetTypes
};

std::string TrimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

std::string Trim(const std::string& text)
{
    std::string out = TrimRight(text);
    out.erase(0, std::min(out.find_first_not_of(' '), out.size()));
    return out;
}

// A keyword as one word: ";", "," and blanks would split it when the keywords are read back.
std::string KeywordText(const std::string& value)
{
    std::string out = Trim(value);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == ';' || c == ',' || c == ' '; }, '_');
    return out;
}

} // namespace

// One source table, opened read-only in the converter's engine instance and walked in record
// order, deleted records included (each is one progress step; only live ones are copied).
class CCatalog6Converter::Table {
public:
    Table(CODE4& engine, const std::string& path) : data_(d4open(&engine, path.c_str())) { error4set(&engine, 0); }
    ~Table()
    {
        if (data_)
            d4close(data_);
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    bool IsOpen() const { return data_ != nullptr; }
    long Count() const { return data_ ? d4recCount(data_) : 0; }
    bool Has(const char* column) const { return data_ && d4field(data_, column); }
    long RecNo() const { return d4recNo(data_); }
    bool Go(long recNo) { return d4go(data_, recNo) == r4success; }

    // Visits every record; a visit answering anything but success stops the walk with it.
    int ForEach(const std::function<int(bool live)>& visit)
    {
        d4tagSelect(data_, nullptr);
        int rc = d4top(data_);
        for (; rc == r4success; rc = d4skip(data_, 1)) {
            const int status = visit(!d4deleted(data_));
            if (status != DB_STATUS_SUCCESS)
                return status;
        }
        return rc < 0 ? DB_STATUS_ENGINE_ERROR : DB_STATUS_SUCCESS;
    }

    std::string Raw(const char* column) const
    {
        FIELD4* field = data_ ? d4field(data_, column) : nullptr;
        if (!field)
            return {};
        if (f4type(field) == r4memo || f4type(field) == r4memoBin)
            return std::string(f4memoPtr(field), f4memoLen(field));
        return TrimRight(std::string(f4ptr(field), f4len(field)));
    }
    // Ids and other numbers, whatever numeric kind the column has.
    std::int64_t Number(const char* column) const
    {
        FIELD4* field = data_ ? d4field(data_, column) : nullptr;
        if (!field)
            return 0;
        const double value = f4double(field);
        return std::isfinite(value) && std::fabs(value) < 9.2e18 ? std::llround(value) : 0;
    }
    // Logical columns by their text: 1 true, 255 false, 0 blank.
    BYTE Logical(const char* column) const
    {
        const std::string text = Trim(Raw(column));
        if (text == "T" || text == "t" || text == "Y" || text == "y")
            return 1;
        if (text == "F" || text == "f" || text == "N" || text == "n")
            return 255;
        return 0;
    }
    DBFileTime Time(const char* column) const
    {
        return DBFileTime(CDBTableBase::DateTimeOf(data_ ? d4field(data_, column) : nullptr));
    }

private:
    DATA4* data_;
};

CCatalog6Converter::CCatalog6Converter(CDBConnectionCore* connection, std::string folder, LegacyConversionIds ids,
                                       std::vector<std::string>* albums, ProgressQueue* queue)
    : connection_(connection), folder_((std::filesystem::path(folder) / "").string()), ids_(ids), albums_(albums),
      queue_(queue)
{
}

CCatalog6Converter::~CCatalog6Converter()
{
    if (engine_)
        code4initUndo(engine_.get());
}

int CCatalog6Converter::RunDisc(const char*, const char*, int)
{
    return DB_STATUS_NOT_SUPPORTED;
}

int CCatalog6Converter::Fail(int status, const std::string& message)
{
    if (messages_)
        messages_->push_back(message);
    return status;
}

std::string CCatalog6Converter::Text(const std::string& bytes) const
{
    return decoder_->ToUtf8(bytes);
}

std::unique_ptr<CCatalog6Converter::Table> CCatalog6Converter::OpenTable(const char* name)
{
    auto table = std::make_unique<Table>(*engine_, folder_ + name);
    if (!table->IsOpen()) {
        Fail(DB_STATUS_TABLE_MISSING, folder_ + name + ": cannot be opened");
        return nullptr;
    }
    return table;
}

void CCatalog6Converter::Step()
{
    if (total_ <= 0)
        return;
    ++done_;
    const int percent = static_cast<int>((std::min(done_, total_) * 100 + total_ / 2) / total_);
    if (queue_ && percent != lastPercent_) {
        lastPercent_ = percent;
        queue_->Post(nullptr, 0, percent);
    }
}

int CCatalog6Converter::Run()
{
    if (!connection_ || !connection_->GetCatalog())
        return DB_STATUS_BAD_ARGUMENT;
    if (queue_)
        queue_->PostText(kConvertingText, 0, 0);
    engine_ = std::make_unique<CODE4>();
    code4init(engine_.get());
    engine_->readOnly = 1;
    engine_->autoOpen = 1;
    engine_->errOpen = 0;
    decoder_ = std::make_unique<LegacyTextDecoder>(codePage_.c_str());
    router_.Load(*connection_, ids_);
    using StepFn = int (CCatalog6Converter::*)();
    static constexpr StepFn kSteps[] = {
        &CCatalog6Converter::CheckVersion,        &CCatalog6Converter::CountRecords,
        &CCatalog6Converter::CopyFolderRoots,     &CCatalog6Converter::CopyFolders,
        &CCatalog6Converter::CopyFileTypes,       &CCatalog6Converter::CopyAssetTypes,
        &CCatalog6Converter::CopyLookupListItems, &CCatalog6Converter::CopyAssets,
        &CCatalog6Converter::CopyFieldSetJoins,   &CCatalog6Converter::CopyAssetTypeJoins,
        &CCatalog6Converter::CopyLookupValues,    &CCatalog6Converter::CopyCategoryRoots,
        &CCatalog6Converter::CopyCategories,      &CCatalog6Converter::CopyCategoryJoins,
    };
    int status = DB_STATUS_SUCCESS;
    for (StepFn step : kSteps)
        if ((status = (this->*step)()) != DB_STATUS_SUCCESS)
            break;
    if (status == DB_STATUS_SUCCESS) {
        // The thumbnails are a bonus: their failures leave the conversion as it was.
        const std::int64_t before = done_;
        CopyDiscThumbnails();
        done_ = before + thumbRecords_ - 1;
        Step();
    }
    if (queue_)
        queue_->Post(nullptr, status == DB_STATUS_SUCCESS ? DB_SERVICE_SUCCESS : status, 100);
    return status;
}

int CCatalog6Converter::CheckVersion()
{
    auto config = OpenTable("Config.dbf");
    if (!config)
        return DB_STATUS_TABLE_MISSING;
    bool first = false;
    std::int64_t major = 0;
    config->ForEach([&](bool) {
        first = true;
        major = config->Number("MAJOR_VER");
        return DB_STATUS_TERMINATED;
    });
    if (!first)
        return Fail(DB_STATUS_ENGINE_ERROR, folder_ + "Config.dbf: no record");
    if (major < 0)
        return Fail(DB_STATUS_VERSION_OLDER, "the catalogue is of an older version");
    if (major > 0)
        return Fail(DB_STATUS_VERSION_NEWER, "the catalogue is of a newer version");
    return DB_STATUS_SUCCESS;
}

int CCatalog6Converter::CountRecords()
{
    {
        Table thumbs(*engine_, folder_ + "Thumb.dbf");
        thumbRecords_ = thumbs.Count();
        total_ = thumbRecords_;
    }
    for (const char* name : {"FolderRoot.dbf", "Folder.dbf", "FileType.dbf", "AssetType.dbf", "Asset.dbf",
                             "JoinFieldSetFileType.dbf", "JoinAssetTypeFileType.dbf", "LookupListItem.dbf",
                             "LookupValueItem.dbf", "CategoryRoot.dbf", "Category.dbf", "JoinCategoryAsset.dbf"}) {
        auto table = OpenTable(name);
        if (!table)
            return DB_STATUS_TABLE_MISSING;
        total_ += table->Count();
    }
    return DB_STATUS_SUCCESS;
}

int CCatalog6Converter::CopyFolderRoots()
{
    auto roots = OpenTable("FolderRoot.dbf");
    if (!roots)
        return DB_STATUS_TABLE_MISSING;
    KeepGivenRecordIds(*connection_, kFolderRoots);
    return roots->ForEach([&](bool live) {
        Step();
        if (!live)
            return DB_STATUS_SUCCESS;
        CDBFolderRootRec root;
        root.folderRootId = roots->Number("FOLD_RT_ID");
        root.name = Text(roots->Raw("NAME"));
        root.discId = Text(roots->Raw("DISC_ID"));
        root.rootType = Text(roots->Raw("ROOT_TYPE"));
        root.systemPath = Text(roots->Raw("SYS_PATH"));
        root.catalogueRootPath = Text(roots->Raw("DB_RT_PATH"));
        if (connection_->GetFolderInterface()->AddFolderRootDirect(&root) == DB_STATUS_SUCCESS &&
            root.rootType == kDiscRootType)
            discRoots_.push_back(root.folderRootId);
        return DB_STATUS_SUCCESS;
    });
}

std::map<std::int64_t, std::int64_t> CCatalog6Converter::Parents(std::vector<Node> nodes)
{
    // In left order an interval that ends before a node starts holds neither it nor any later
    // node; what is left on the stack then holds the node, the innermost last.
    std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) {
        return a.root != b.root ? a.root < b.root : a.left != b.left ? a.left < b.left : a.right > b.right;
    });
    std::map<std::int64_t, std::int64_t> parents;
    std::vector<const Node*> open;
    for (const Node& node : nodes) {
        while (!open.empty() &&
               (open.back()->root != node.root || !(open.back()->left < node.left && open.back()->right > node.right)))
            open.pop_back();
        if (!open.empty())
            parents.emplace(node.id, open.back()->id);
        open.push_back(&node);
    }
    return parents;
}

int CCatalog6Converter::CopyFolders()
{
    auto folders = OpenTable("Folder.dbf");
    if (!folders)
        return DB_STATUS_TABLE_MISSING;
    std::vector<Node> nodes;
    folders->ForEach([&](bool live) {
        if (live)
            nodes.push_back({folders->Number("FOLDER_ID"), folders->Number("FOLD_RT_ID"), folders->Number("LEFT_WALK"),
                             folders->Number("RIGHT_WALK"), folders->RecNo()});
        return DB_STATUS_SUCCESS;
    });
    const auto parents = Parents(nodes);
    KeepGivenRecordIds(*connection_, kFolders);
    return folders->ForEach([&](bool live) {
        Step();
        if (!live)
            return DB_STATUS_SUCCESS;
        CDBFolderRec folder;
        folder.folderId = folders->Number("FOLDER_ID");
        folder.folderRootId = folders->Number("FOLD_RT_ID");
        folder.name = PathComponent(Text(folders->Raw("NAME")));
        folder.folderType = static_cast<std::int32_t>(folders->Number("FOLDR_TYPE"));
        folder.isExclude = folders->Logical("IS_EXCLUDE") == 1 ? 1 : 255;
        if (folders->Number("LEFT_WALK") > 1) {
            auto parent = parents.find(folder.folderId);
            if (parent == parents.end())
                return DB_STATUS_SUCCESS;
            folder.parentId = parent->second;
        }
        connection_->GetFolderInterface()->AddFolderDirect(&folder);
        return DB_STATUS_SUCCESS;
    });
}

int CCatalog6Converter::CopyFileTypes()
{
    auto types = OpenTable("FileType.dbf");
    if (!types)
        return DB_STATUS_TABLE_MISSING;
    CDBFileTypeInterface* target = connection_->GetFileTypeInterface();
    target->DeleteAllFileTypes();
    KeepGivenRecordIds(*connection_, kFileTypes);
    return types->ForEach([&](bool live) {
        Step();
        if (live) {
            CDBFileTypeRec type;
            type.fileTypeId = types->Number("FILE_TP_ID");
            type.name = Text(types->Raw("NAME"));
            type.extensionList = Text(types->Raw("EXT_LIST"));
            target->AddFileType(&type);
        }
        return DB_STATUS_SUCCESS;
    });
}

int CCatalog6Converter::CopyAssetTypes()
{
    auto types = OpenTable("AssetType.dbf");
    if (!types)
        return DB_STATUS_TABLE_MISSING;
    CDBFileTypeInterface* target = connection_->GetFileTypeInterface();
    KeepGivenRecordIds(*connection_, kAssetTypes);
    target->DeleteAllAssetTypes();
    return types->ForEach([&](bool live) {
        Step();
        if (live) {
            CDBAssetTypeRec type;
            type.assetTypeId = types->Number("ASST_TP_ID");
            type.name = Text(types->Raw("NAME"));
            type.description = Text(types->Raw("DESCR"));
            target->AddAssetType(&type);
        }
        return DB_STATUS_SUCCESS;
    });
}

int CCatalog6Converter::CopyLookupListItems()
{
    auto items = OpenTable("LookupListItem.dbf");
    if (!items)
        return DB_STATUS_TABLE_MISSING;
    CDBLookupListInterface* target = connection_->GetLookupListInterface();
    KeepGivenRecordIds(*connection_, kListItems);
    target->DeleteAllLookupListItemsItems();
    // The image types (list 2) first, then the lists after it in list order; lists 0 and 1 held
    // nothing the catalogue keeps.
    struct Item {
        std::int64_t list, id;
        long recNo;
        bool live;
    };
    std::vector<Item> order;
    items->ForEach([&](bool live) {
        order.push_back({items->Number("LUL_ID"), items->Number("LLITEM_ID"), items->RecNo(), live});
        return DB_STATUS_SUCCESS;
    });
    std::stable_sort(order.begin(), order.end(), [](const Item& a, const Item& b) { return a.list < b.list; });
    for (const Item& entry : order) {
        if (entry.list < kOldImageTypeList)
            continue;
        Step();
        if (!entry.live || !items->Go(entry.recNo))
            continue;
        CDBLookupListItemRec item;
        item.itemId = entry.id;
        item.value = Text(items->Raw("VALUE"));
        if (entry.list == kOldImageTypeList) {
            item.listId = ids_.imageTypeList;
            item.key = Trim(Text(items->Raw("KEY")));
        } else {
            item.listId = entry.list;
            item.key = Text(items->Raw("KEY"));
        }
        if (entry.list != kOldImageTypeList && entry.list == ids_.keywordList) {
            item.value = KeywordText(item.value);
            auto kept = keywordByText_.find(item.value);
            if (kept != keywordByText_.end()) {
                keptKeyword_[entry.id] = kept->second;
                continue;
            }
            keywordByText_.emplace(item.value, entry.id);
        }
        target->AddLookupListItemRec(&item);
    }
    // Lists 0 and 1 are read too: one step each.
    for (const Item& entry : order)
        if (entry.list < kOldImageTypeList)
            Step();
    return DB_STATUS_SUCCESS;
}

int CCatalog6Converter::CopyAssets()
{
    auto assets = OpenTable("Asset.dbf");
    if (!assets)
        return DB_STATUS_TABLE_MISSING;
    if (!assets->Has("COL0000001"))
        return Fail(DB_STATUS_ENGINE_ERROR, folder_ + "Asset.dbf: not a 6.x asset table");
    std::map<std::int64_t, std::int64_t> imageTypes;
    {
        auto values = OpenTable("LookupValueItem.dbf");
        if (!values)
            return DB_STATUS_TABLE_MISSING;
        values->ForEach([&](bool live) {
            if (live && values->Number("FLD_SET_ID") == kImageTypeField)
                imageTypes.emplace(values->Number("ASSET_ID"), values->Number("LLITEM_ID"));
            return DB_STATUS_SUCCESS;
        });
    }
    KeepGivenRecordIds(*connection_, kAssets);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return assets->ForEach([&](bool live) {
        Step();
        if (!live)
            return DB_STATUS_SUCCESS;
        CDBAssetRec asset;
        asset.assetId = assets->Number("ASSET_ID");
        asset.name = Text(assets->Raw("NAME"));
        asset.folderId = assets->Number("FOLDER_ID");
        asset.fileTypeId = assets->Number("FILE_TP_ID");
        asset.crc = static_cast<std::int32_t>(assets->Number("CRC"));
        asset.sortOrder = static_cast<std::int32_t>(assets->Number("SORT_ORDER"));
        asset.size = static_cast<double>(assets->Number("COL0000001"));
        asset.modified = assets->Time("COL0000002");
        if (asset.modified.value == 0)
            asset.modified = DBFileTime(now);
        asset.lastScanComplete = asset.modified;
        asset.created = assets->Time("COL0000003");
        asset.accessed = assets->Time("COL0000004");
        asset.isReadOnly = assets->Logical("COL0000005");
        asset.isHidden = assets->Logical("COL0000006");
        asset.width = static_cast<std::int32_t>(assets->Number("COL0000008"));
        asset.height = static_cast<std::int32_t>(assets->Number("COL0000009"));
        asset.bitsPerPixel = static_cast<std::int32_t>(assets->Number("COL0000010"));
        asset.pages = static_cast<std::int32_t>(assets->Number("COL0000011"));
        asset.databaseDate = assets->Time("COL0000015");
        asset.caption = Text(assets->Raw("COL0000016"));
        asset.notes = Text(assets->Raw("COL0000017"));
        asset.author = Text(assets->Raw("COL0000018"));
        asset.rating = static_cast<std::int32_t>(assets->Number("COL0000019"));
        asset.exifDate = assets->Time("COL0000047");
        auto type = imageTypes.find(asset.assetId);
        if (type != imageTypes.end())
            asset.imageType = type->second;
        asset.modifiedMask = kCopiedAssetFields;
        if (router_.Apply(asset) == DB_STATUS_SUCCESS)
            connection_->GetAssetInterface()->AddAsset(&asset);
        return DB_STATUS_SUCCESS;
    });
}

int CCatalog6Converter::CopyFieldSetJoins()
{
    auto joins = OpenTable("JoinFieldSetFileType.dbf");
    if (!joins)
        return DB_STATUS_TABLE_MISSING;
    CDBFieldSetInterface* target = connection_->GetFieldSetInterface();
    target->DeleteFSDefnFTJoinRecs();
    int last = DB_STATUS_SUCCESS;
    const int status = joins->ForEach([&](bool live) {
        Step();
        if (live)
            last = target->AddFieldSetDefnToFileTypeDirect(joins->Number("FSD_ID"), joins->Number("FILE_TP_ID"));
        return DB_STATUS_SUCCESS;
    });
    return status != DB_STATUS_SUCCESS ? status : last;
}

int CCatalog6Converter::CopyAssetTypeJoins()
{
    auto joins = OpenTable("JoinAssetTypeFileType.dbf");
    if (!joins)
        return DB_STATUS_TABLE_MISSING;
    CDBFileTypeInterface* target = connection_->GetFileTypeInterface();
    target->DeleteAllAssetTypeFileTypeJoins();
    int last = DB_STATUS_SUCCESS;
    const int status = joins->ForEach([&](bool live) {
        Step();
        if (live)
            last = target->AddFileTypeToAssetTypeDirect(joins->Number("FILE_TP_ID"), joins->Number("ASST_TP_ID"));
        return DB_STATUS_SUCCESS;
    });
    return status != DB_STATUS_SUCCESS ? status : last;
}

int CCatalog6Converter::CopyLookupValues()
{
    auto values = OpenTable("LookupValueItem.dbf");
    if (!values)
        return DB_STATUS_TABLE_MISSING;
    CDBLookupListInterface* target = connection_->GetLookupListInterface();
    return values->ForEach([&](bool live) {
        Step();
        if (!live)
            return DB_STATUS_SUCCESS;
        CDBLookupValueItemRec value;
        value.assetId = values->Number("ASSET_ID");
        value.fieldId = values->Number("FLD_SET_ID");
        value.itemId = values->Number("LLITEM_ID");
        if (value.fieldId == kOldKeywordsField) {
            // The 6.x keywords field is the keywords field of this catalogue, found by its role.
            if (ids_.keywordsField == 0)
                return DB_STATUS_SUCCESS;
            value.fieldId = ids_.keywordsField;
            auto kept = keptKeyword_.find(value.itemId);
            if (kept != keptKeyword_.end())
                value.itemId = kept->second;
        }
        target->AddLookupValueItemIfAbsent(&value);
        return DB_STATUS_SUCCESS;
    });
}

int CCatalog6Converter::CopyCategoryRoots()
{
    auto roots = OpenTable("CategoryRoot.dbf");
    auto categories = OpenTable("Category.dbf");
    if (!roots || !categories)
        return DB_STATUS_TABLE_MISSING;
    std::map<std::int64_t, std::int32_t> icons;
    categories->ForEach([&](bool live) {
        if (live)
            icons.emplace(categories->Number("CAT_ROOTID"), static_cast<std::int32_t>(categories->Number("ICON_ID")));
        return DB_STATUS_SUCCESS;
    });
    CDBCategoryInterface* target = connection_->GetCategoryInterface();
    target->DeleteAllCatRoots();
    target->DeleteAllCategories();
    KeepGivenRecordIds(*connection_, kCategoryRoots);
    KeepGivenRecordIds(*connection_, kCategories);
    return roots->ForEach([&](bool live) {
        Step();
        if (!live)
            return DB_STATUS_SUCCESS;
        CDBCategoryRootRec root;
        root.categoryRootId = roots->Number("CAT_ROOTID");
        root.name = Text(roots->Raw("NAME"));
        auto icon = icons.find(root.categoryRootId);
        if (icon != icons.end())
            root.iconId = icon->second;
        target->AddCategoryRootDirect(&root);
        return DB_STATUS_SUCCESS;
    });
}

int CCatalog6Converter::CopyCategories()
{
    auto categories = OpenTable("Category.dbf");
    if (!categories)
        return DB_STATUS_TABLE_MISSING;
    std::vector<Node> nodes;
    categories->ForEach([&](bool live) {
        if (live)
            nodes.push_back({categories->Number("CAT_ID"), categories->Number("CAT_ROOTID"),
                             categories->Number("LEFT_WALK"), categories->Number("RIGHT_WALK"), categories->RecNo()});
        return DB_STATUS_SUCCESS;
    });
    const auto parents = Parents(nodes);
    // The root's own top category is not copied: the root brought one of its own, which bears
    // the root's id, and the top's children go below that one.
    CDBCategoryInterface* target = connection_->GetCategoryInterface();
    return categories->ForEach([&](bool live) {
        Step();
        if (!live)
            return DB_STATUS_SUCCESS;
        CDBCategoryRec category;
        category.categoryId = categories->Number("CAT_ID");
        auto parent = parents.find(category.categoryId);
        if (parent == parents.end())
            return DB_STATUS_SUCCESS;
        category.categoryRootId = categories->Number("CAT_ROOTID");
        category.name = Text(categories->Raw("NAME"));
        category.attributes = static_cast<std::int32_t>(categories->Number("ATTRIBS"));
        const bool underTop = parents.find(parent->second) == parents.end();
        target->AddCategory(underTop ? category.categoryRootId : parent->second, &category);
        return DB_STATUS_SUCCESS;
    });
}

int CCatalog6Converter::CopyCategoryJoins()
{
    auto joins = OpenTable("JoinCategoryAsset.dbf");
    if (!joins)
        return DB_STATUS_TABLE_MISSING;
    CDBCategoryInterface* target = connection_->GetCategoryInterface();
    return joins->ForEach([&](bool live) {
        Step();
        if (live) {
            CDBJoinCategoryAssetRec join;
            join.categoryId = joins->Number("CAT_ID");
            join.assetId = joins->Number("ASSET_ID");
            join.sortOrder = static_cast<std::int32_t>(joins->Number("SORT_ORDER"));
            target->AddCategoryJoinRecord(&join);
        }
        return DB_STATUS_SUCCESS;
    });
}

int CCatalog6Converter::CopyDiscThumbnails()
{
    if (discRoots_.empty())
        return DB_STATUS_SUCCESS;
    Table folders(*engine_, folder_ + "Folder.dbf");
    Table thumbs(*engine_, folder_ + "Thumb.dbf");
    if (!folders.IsOpen() || !thumbs.IsOpen())
        return DB_STATUS_TABLE_MISSING;
    std::map<std::int64_t, std::vector<std::int64_t>> foldersOfRoot;
    folders.ForEach([&](bool live) {
        if (live)
            foldersOfRoot[folders.Number("FOLD_RT_ID")].push_back(folders.Number("FOLDER_ID"));
        return DB_STATUS_SUCCESS;
    });
    std::map<std::int64_t, long> thumbOfAsset;
    thumbs.ForEach([&](bool live) {
        if (live)
            thumbOfAsset.emplace(thumbs.Number("ASSET_ID"), thumbs.RecNo());
        return DB_STATUS_SUCCESS;
    });
    CDBThumbnailInterface* target = connection_->GetThumbnailInterface();
    for (std::int64_t root : discRoots_) {
        for (std::int64_t folder : foldersOfRoot[root]) {
            CollectionClass<CDBAssetRec> assets(true);
            if (connection_->GetQueryInterface()->GetAssetListByFolder(folder, 1, &assets) != DB_STATUS_SUCCESS)
                continue;
            for (std::int32_t i = 0; i < assets.GetCount(); ++i) {
                const std::int64_t assetId = assets.GetAt(i)->assetId;
                auto found = thumbOfAsset.find(assetId);
                if (found == thumbOfAsset.end() || !thumbs.Go(found->second))
                    continue;
                const std::string data = thumbs.Raw("THUMBNAIL");
                const auto size = static_cast<std::size_t>(std::max<std::int64_t>(0, thumbs.Number("SIZE")));
                for (int definition : kThumbDefinitions) {
                    CDBThumbRec thumb;
                    thumb.thumbDefinitionId = definition;
                    thumb.assetId = assetId;
                    thumb.crc = static_cast<std::int32_t>(thumbs.Number("CRC"));
                    thumb.width = static_cast<std::int32_t>(thumbs.Number("WIDTH"));
                    thumb.height = static_cast<std::int32_t>(thumbs.Number("HEIGHT"));
                    thumb.SetData(reinterpret_cast<const BYTE*>(data.data()),
                                  static_cast<std::int32_t>(std::min(size, data.size())));
                    target->AddThumbnail(&thumb);
                }
            }
        }
    }
    return DB_STATUS_SUCCESS;
}
