#include "datamanager/metadata/MetadataManager.h"

#include "datamanager/DBFSAccess.h"
#include "datamanager/metadata/FileTypeRegistration.h"
#include "datamanager/metadata/MetadataTables.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace DataManager {

namespace {

constexpr int kKeywordsTag = 22;
constexpr int kImageTypeTag = 28;
constexpr std::int32_t kTextType = 5;

constexpr std::uint32_t Bit(int bit)
{
    return bit < 0 ? 0u : 1u << bit;
}

// Fields 34 and above are numbered in build order; of the first 34, fields 0-4 take 0 and five
// take fixed numbers, the others the counter's next value.
int FixedNumber(int tag)
{
    switch (tag) {
    case 0: case 1: case 2: case 3: case 4:
        return 0;
    case 9:
        return 1;
    case 28:
        return 2;
    case 18:
        return 3;
    case 31:
        return 4;
    case 19:
        return 5;
    default:
        return -1;
    }
}

} // namespace

// One of the fields 0-33, made one by one.
struct CMetadataManager::FieldSpec {
    std::int32_t tag;
    std::int32_t group;
    UINT nameId;
    std::int32_t viewBits;
    std::int32_t readOnly;
    std::int32_t editorKind;
    std::int32_t sizeFlag;
    std::int32_t shownWhenEmpty;
    int assetBit; // -1 none
    bool text;    // made as a text field (type 5, limit 80)
};

namespace {

// In build order: the groupless keys, group 1, group 3, group 2.
struct FileFieldRow {
    std::int32_t tag, group;
    UINT nameId;
    std::int32_t viewBits, readOnly, editorKind, sizeFlag, shownWhenEmpty;
    int assetBit;
    bool text;
};
constexpr FileFieldRow kFileFields[] = {
    {0, -1, 0, 0, 1, 0, 0, 0, 1, false},
    {1, -1, 0, 0, 1, 0, 0, 0, 0, false},
    {2, -1, 0, 0, 1, 0, 0, 0, 4, false},
    {3, -1, 0, 0, 1, 0, 0, 0, 3, false},
    {4, 1, 1172, 1, 0, 0, 0, 1, 2, false},
    {5, 1, 1497, 0, 1, 0, 0, 1, -1, false},
    {6, 1, 1196, 0, 1, 0, 0, 1, -1, true},
    {7, 1, 1325, 0, 1, 0, 0, 1, -1, true},
    {8, 1, 1173, 4, 1, 0, 1, 1, 16, false},
    {9, 1, 1179, 25, 1, 0, 1, 1, -1, true},
    {10, 1, 1174, 29, 1, 1, 0, 1, 10, false},
    {11, 1, 1175, 4, 1, 1, 0, 1, 11, false},
    {12, 1, 1176, 4, 1, 1, 0, 1, 12, false},
    {13, 1, 1177, 4, 0, 2, 0, 1, 5, false},
    {14, 1, 1178, 4, 0, 2, 0, 1, 6, false},
    {15, 1, 1354, 4, 0, 2, 0, 1, 7, false},
    {16, 1, 1355, 4, 0, 2, 0, 1, 8, false},
    {29, 3, 1180, 4, 1, 0, 1, 1, 17, false},
    {26, 3, 1181, 4, 1, 0, 1, 1, 18, false},
    {24, 3, 1182, 4, 1, 0, 1, 1, 19, false},
    {27, 3, 1183, 4, 1, 0, 1, 1, 20, false},
    {25, 3, 1184, 0, 1, 0, 1, 1, 9, false},
    {28, 3, 1185, 13, 1, 2, 0, 1, 21, false},
    {30, 3, 1186, 0, 1, 0, 1, 1, -1, true},
    {31, 3, 1187, 25, 1, 0, 1, 1, -1, true},
    {32, 3, 1400, 0, 1, 0, 1, 1, -1, true},
    {33, 3, 1404, 0, 1, 0, 1, 1, -1, true},
    {18, 2, 1188, 4, 0, 1, 0, 1, 13, false},
    {19, 2, 1189, 13, 0, 0, 0, 1, 22, false},
    {20, 2, 1190, 4, 0, 0, 0, 1, 24, false},
    {17, 2, 1191, 4, 0, 0, 0, 1, 23, false},
    {21, 2, 1192, 5, 0, 2, 0, 1, 25, false},
    {22, 2, 1193, 4, 0, 3, 0, 1, -1, false},
    {23, 2, 1496, 0, 1, 0, 0, 1, -1, false},
};

// The four-character codes of the formats whose pictures carry EXIF data.
constexpr char kExifFormats[][5] = {"MRW", "PEF", "RAF", "CR2", "X3F", "NEF", "DCR", "ORF", "JPG",
                                    "CRW", "CRAW", "KTIF", "TIFF", "CTIF", "PH1T", "LRAW", "PRAW", "CNTX"};

DWORD CodeOf(const char* text)
{
    DWORD code = 0;
    for (int i = 0; i < 4 && text[i]; ++i)
        code |= static_cast<DWORD>(static_cast<unsigned char>(text[i])) << (8 * i);
    return code;
}

} // namespace

// ---- Field tables and trees

const MetadataField* MetadataFieldTable::FindField(int tag) const
{
    for (const MetadataField* field : fields_)
        if (field->tag == tag)
            return field;
    return nullptr;
}

MetadataFieldTree::MetadataFieldTreeNode* MetadataFieldTree::AddNode(MetadataFieldTreeNode* parent,
                                                                     std::unique_ptr<MetadataFieldTable> table)
{
    auto node = std::make_unique<MetadataFieldTreeNode>();
    node->table = std::move(table);
    MetadataFieldTreeNode* made = node.get();
    (parent ? parent : &root_)->children.push_back(std::move(node));
    return made;
}

const MetadataFieldTable* MetadataFieldTree::FindTable(int group, const MetadataFieldTreeNode* from) const
{
    const MetadataFieldTreeNode* node = from ? from : &root_;
    if (node->table && node->table->GetGroup() == group)
        return node->table.get();
    for (const auto& child : node->children)
        if (const MetadataFieldTable* found = FindTable(group, child.get()))
            return found;
    return nullptr;
}

const MetadataField* MetadataFieldTree::FindField(int group, int tag) const
{
    const MetadataFieldTable* table = FindTable(group);
    return table ? table->FindField(tag) : nullptr;
}

// ---- Construction and build

CMetadataManager::CMetadataManager(CDataManagerContext* context, CDBFSAccess* access, MetadataPlugIns* plugIns)
    : access_(access), plugIns_(plugIns)
{
}

void CMetadataManager::Build()
{
    groups_[0].parent = -1;
    groups_[0].children = {1, 2, 3, 4, 5};
    counter_ = 6;
    BuildFileFields();
    BuildExifFields();
    if (access_)
        BindToCatalogue();
}

void CMetadataManager::MakeGroup(int group, UINT nameId, UINT iconId, int parent)
{
    MetadataGroupInfo& info = groups_[group];
    info.number = counter_++;
    info.nameId = static_cast<std::int32_t>(nameId);
    info.name = MetadataString(nameId);
    info.iconId = iconId;
    info.parent = parent;
}

MetadataField* CMetadataManager::MakeField(const FieldSpec& spec)
{
    auto field = std::make_unique<MetadataField>();
    field->tag = spec.tag;
    field->group = spec.group;
    field->viewBits = spec.viewBits;
    const int fixed = spec.tag < 34 ? FixedNumber(spec.tag) : -1;
    field->number = fixed >= 0 ? fixed : counter_++;
    field->readOnly = spec.readOnly;
    field->editorKind = spec.editorKind;
    field->sizeFlag = spec.sizeFlag;
    field->shownWhenEmpty = spec.shownWhenEmpty;
    field->assetMask = Bit(spec.assetBit);
    if (spec.nameId)
        field->name = MetadataString(spec.nameId);
    if (spec.text)
        field->SetType(kTextType);
    MetadataFieldEntry& entry = entries_[spec.tag];
    if (spec.group >= 0) {
        entry.group = spec.group;
        groups_[spec.group].fields.push_back(spec.tag);
    }
    entry.field = std::move(field);
    return entry.field.get();
}

void CMetadataManager::BuildFileFields()
{
    int lastGroup = -1;
    for (const FileFieldRow& row : kFileFields) {
        if (row.group != lastGroup && row.group > 0) {
            constexpr UINT kNames[] = {0, 1157, 1158, 1159};
            constexpr UINT kIcons[] = {0, 334, 335, 333};
            MakeGroup(row.group, kNames[row.group], kIcons[row.group], 0);
        }
        lastGroup = row.group;
        MakeField({row.tag, row.group, row.nameId, row.viewBits, row.readOnly, row.editorKind, row.sizeFlag,
                   row.shownWhenEmpty, row.assetBit, row.text});
    }
}

void CMetadataManager::BuildExifFields()
{
    MakeGroup(4, 1160, 333, 0);
    groups_[4].children = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    for (int group = 6; group <= 10; ++group)
        MakeGroup(group, 1164 + static_cast<UINT>(group - 6), 0, 4);
    MakeGroup(11, 1170, 0, 4);
    MakeGroup(12, 1171, 0, 4);
    MakeGroup(5, 1163, 0, 0);
    std::size_t count = 0;
    const ExifRow* rows = ExifRows(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ExifRow& row = rows[i];
        const bool media = row.rowClass == 5;
        const int viewBits = media ? 4 : IsEnumeratedExifTag(row.exifTag) ? 2 : 6;
        MetadataField* field = MakeField({row.tag, GroupOfRowClass(row.rowClass), row.nameId, viewBits, row.readOnly,
                                          0, 0, row.shownWhenEmpty, row.tag == 61 ? 14 : -1, false});
        field->exifTag = media ? 0 : row.exifTag;
    }
    constexpr UINT kMakerNames[] = {1303, 1304, 1306, 1307, 1305};
    const MakerNoteTable* tables = MakerNoteTables(count);
    for (std::size_t t = 0; t < count; ++t) {
        MakeGroup(tables[t].group, kMakerNames[t], 0, 4);
        for (std::size_t i = 0; i < tables[t].count; ++i)
            MakeField({tables[t].rows[i].tag, tables[t].group, tables[t].rows[i].nameId, 6, 1, 0, 0, 0, -1, false});
    }
    // The tag index is made once for the program (see FindFieldByExifTag).
    std::int32_t ignored = 0;
    FindFieldByExifTag(0, &ignored);
}

void CMetadataManager::BindToCatalogue()
{
    std::vector<std::pair<std::int32_t, std::int64_t>> groupIds;
    access_->GetMetadataGroupIds(&groupIds);
    const std::map<std::int32_t, std::int64_t> byGroup(groupIds.begin(), groupIds.end());
    for (int group = 1; group < kMetadataGroupCount; ++group) {
        auto found = byGroup.find(group);
        groups_[group].databaseId = found == byGroup.end() ? 0 : found->second;
    }
    ClientID2DBFSFMap fields;
    vClientID2LookupListID lookupLists;
    access_->GetFieldSet(&fields, &lookupLists);
    for (const auto& [tag, info] : fields) {
        MetadataField* field = GetField(tag);
        if (!field)
            continue;
        entries_[tag].fieldId = info.fieldId;
        field->SetDatabaseFieldID(info.fieldId);
        field->SetType(info.dataType);
    }
    for (const ClientLookupList& binding : lookupLists) {
        MetadataField* field = GetField(binding.clientId);
        if (!field)
            continue;
        field->SetLookupListID(binding.lookupListId);
        if (field->lookupItems)
            access_->LoadLookupListItems(binding.lookupListId, field->lookupItems.get());
    }
    access_->RegisterFileTypes(groups_, entries_, this);
    // The registration may have added image types.
    MetadataField* imageType = GetField(kImageTypeTag);
    if (imageType->lookupItems) {
        imageType->lookupItems->RemoveAll();
        access_->LoadLookupListItems(imageType->lookupListId, imageType->lookupItems.get());
    }
}

// ---- Answers

int CMetadataManager::GetFieldArray(const MetadataFieldEntry** entries, int* count) const
{
    *entries = entries_;
    *count = kMetadataFieldCount;
    return 1;
}

int CMetadataManager::GetGroupArray(const MetadataGroupInfo** groups, int* count) const
{
    *groups = groups_;
    *count = kMetadataGroupCount;
    return 1;
}

MetadataField* CMetadataManager::GetField(int tag) const
{
    return tag >= 0 && tag < kMetadataFieldCount ? entries_[tag].field.get() : nullptr;
}

int CMetadataManager::GetDatabaseFieldID(int tag, std::int64_t* id) const
{
    *id = tag >= 0 && tag < kMetadataFieldCount ? entries_[tag].fieldId : 0;
    return 1;
}

int CMetadataManager::GetGroupDatabaseID(int group, std::int64_t* id) const
{
    *id = group >= 0 && group < kMetadataGroupCount ? groups_[group].databaseId : 0;
    return 1;
}

int CMetadataManager::GetLookupListID(int tag, std::int64_t* id) const
{
    const MetadataField* field = GetField(tag);
    *id = field ? field->lookupListId : 0;
    return 1;
}

std::int32_t CMetadataManager::GetFieldType(int tag) const
{
    const MetadataField* field = GetField(tag);
    return field ? field->dataType : kTextType;
}

std::int32_t CMetadataManager::GetFieldSizeFlag(int tag) const
{
    const MetadataField* field = GetField(tag);
    return field ? field->sizeFlag : 0;
}

void CMetadataManager::GetFieldNameByIndex(int tag, std::string* name) const
{
    const MetadataField* field = GetField(tag);
    *name = field ? field->name : std::string();
}

void CMetadataManager::GetGroupName(int group, std::string* name) const
{
    *name = group >= 0 && group < kMetadataGroupCount ? groups_[group].name : std::string();
}

void CMetadataManager::FillNameTables()
{
    std::call_once(namesFilled_, [this] {
        for (int group = 0; group < kMetadataGroupCount; ++group)
            groupNames_.push_back({group == 0 ? -1 : group, groups_[group].name});
        for (int tag = 4; tag < kMetadataFieldCount; ++tag) {
            const int group = entries_[tag].group;
            tagNames_.push_back({tag, entries_[tag].field ? entries_[tag].field->name : std::string(),
                                 group >= 0 ? groups_[group].name : std::string()});
        }
    });
}

int CMetadataManager::GetGroupByName(const std::string& name)
{
    FillNameTables();
    for (const GroupDisplayNameInfo& info : groupNames_)
        if (info.name == name)
            return info.group;
    return -1;
}

int CMetadataManager::GetFieldByName(const std::string& groupName, const std::string& fieldName)
{
    FillNameTables();
    for (const TagDisplayNameInfo& info : tagNames_)
        if (info.fieldName == fieldName && info.groupName == groupName)
            return info.tag;
    return -1;
}

bool CMetadataManager::GetSourceFields(int tag, IntList* tags)
{
    switch (tag) {
    case 9:
        *tags = {8};
        return true;
    case 30:
        *tags = {26, 29, 24};
        return true;
    case 31:
        *tags = {26, 29, 24, 27};
        return true;
    case 32:
    case 33:
        *tags = {26, 29};
        return true;
    default:
        return false;
    }
}

bool CMetadataManager::IsFileAttributeTag(int tag)
{
    return tag == 4 || tag == 8 || (tag >= 10 && tag <= 14);
}

bool CMetadataManager::IsComputedTag(int tag)
{
    return (tag >= 4 && tag <= 7) || tag == 9 || (tag >= 30 && tag <= 33);
}

// ---- Lookup lists

bool CMetadataManager::GetLookupListItems(std::vector<CDBLookupListItemRec>* items)
{
    const std::int64_t listId = GetField(kKeywordsTag)->lookupListId;
    if (listId == 0 || !access_)
        return true;
    return access_->GetLookupListItems(listId, items);
}

int CMetadataManager::AddLookupListItem(const std::string& text, std::int64_t* itemId)
{
    CDBLookupListItemRec item;
    item.listId = GetField(kKeywordsTag)->lookupListId;
    item.key = text;
    item.value = text;
    if (access_)
        access_->AddLookupListItem(&item);
    *itemId = item.itemId;
    return 1;
}

int CMetadataManager::RenameLookupListItem(std::int64_t itemId, const std::string& text)
{
    CDBLookupListItemRec item;
    if (access_ && access_->GetLookupListItemInfo(itemId, &item)) {
        item.key = text;
        item.value = text;
        access_->UpdateLookupListItem(&item);
    }
    return 1;
}

bool CMetadataManager::DeleteLookupListItem(std::int64_t itemId)
{
    return access_ && access_->DeleteLookupListItem(itemId);
}

bool CMetadataManager::GetImageTypeItem(std::int64_t itemId, CDBLookupListItemRec* item) const
{
    const CDBLookupListItemRec* found = GetField(kImageTypeTag)->FindLookupItemById(itemId);
    if (!found)
        return false;
    *item = *found;
    return true;
}

bool CMetadataManager::GetImageTypeItemByCode(int code, CDBLookupListItemRec* item) const
{
    const CDBLookupListItemRec* found = GetField(kImageTypeTag)->FindLookupItemByText(std::to_string(code));
    if (!found)
        return false;
    *item = *found;
    return true;
}

// ---- Formats

bool CMetadataManager::IsExifFormat(DWORD formatCode)
{
    return std::any_of(std::begin(kExifFormats), std::end(kExifFormats),
                       [formatCode](const char* text) { return CodeOf(text) == formatCode; });
}

bool CMetadataManager::IsMotionFormat(DWORD formatCode) const
{
    return plugIns_ && IsMotionPlugIn(plugIns_->FindDecoderFileByFormat(formatCode));
}

// ---- Trees and view lists

void CMetadataManager::BuildFieldTree(MetadataFieldTree* tree, int viewMask, const std::int64_t* ids, int idCount,
                                      int group, MetadataFieldTree::MetadataFieldTreeNode* parent) const
{
    if (group < 0 || group >= kMetadataGroupCount)
        return;
    if (!parent)
        parent = tree->GetRoot();
    const MetadataGroupInfo& info = groups_[group];
    MetadataFieldTree::MetadataFieldTreeNode* node = nullptr;
    if (group == 0 || (info.fields.empty() && info.children.empty())) {
        node = tree->AddNode(parent, nullptr);
    } else if (!ids || std::find(ids, ids + idCount, info.databaseId) != ids + idCount) {
        auto table = std::make_unique<MetadataFieldTable>(group, info.name);
        for (std::int32_t tag : info.fields) {
            const MetadataField* field = GetField(tag);
            if (field && (viewMask == 0 || (field->viewBits & viewMask) != 0))
                table->Add(field);
        }
        node = tree->AddNode(parent, std::move(table));
    }
    for (std::int32_t child : info.children)
        BuildFieldTree(tree, viewMask, ids, idCount, child, node ? node : tree->GetRoot());
}

void CMetadataManager::AddColumnInfos(Table<ColumnInfo>& columns) const
{
    for (int tag = 4; tag < kMetadataFieldCount; ++tag) {
        const MetadataField* field = GetField(tag);
        if (field && (field->viewBits & 1))
            columns.Add(new ColumnInfo{tag, entries_[tag].group, field->number});
    }
}

void CMetadataManager::AddTiles(Table<CTilesInfo>& tiles, int viewBit) const
{
    for (int tag = 4; tag < kMetadataFieldCount; ++tag) {
        const MetadataField* field = GetField(tag);
        if (field && (field->viewBits & viewBit))
            tiles.Add(new CTilesInfo{tag, entries_[tag].group, 1});
    }
}

void CMetadataManager::AddTileInfos(Table<CTilesInfo>& tiles) const
{
    AddTiles(tiles, 8);
}

void CMetadataManager::AddThumbnailInfos(Table<CTilesInfo>& tiles) const
{
    AddTiles(tiles, 16);
}

} // namespace DataManager
