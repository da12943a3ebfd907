#pragma once
// CMetadataManager: the description of the 236 metadata fields (METADATA_TAG 0-235) that the
// browser shows, sorts, searches, prints and edits, the 18 groups (METADATA_GROUP 0-17) they
// are shown under, their binding to the catalogue's field and group records, and the lookup
// lists of the enumerated fields, the image types and the keywords. A data-manager context
// makes one on first use and keeps it for its lifetime.
//
// Also here: MetadataFieldTable and MetadataFieldTree, the fields of groups picked by a view
// mask, which the properties dialog, the search and the property pickers show.
//
// Threads: Build runs once, under the context's lock; afterwards the table does not change and
// every thread reads it. Only the user-interface thread changes lookup lists (through the
// catalogue; the loaded item collections are not reloaded by those operations). The name
// tables are filled once, on the first look-up by name, from whichever thread asks.

#include "core/MetadataValue.h"
#include "core/OptionsBrowser.h"
#include "core/Table.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDirEntry;

namespace DataManager {

class CDataManagerContext;
class CDBFSAccess;
class MetadataPlugIns;

constexpr int kMetadataFieldCount = 236;
constexpr int kMetadataGroupCount = 18;

using IntList = std::vector<std::int32_t>;

struct MetadataFieldEntry {
    std::int32_t group = -1;
    std::int64_t fieldId = 0; // the catalogue's field record; 0 until bound
    std::unique_ptr<MetadataField> field;
};

struct MetadataGroupInfo {
    IntList fields;            // tags in the order they were added
    std::int64_t databaseId = 0;
    UINT iconId = 0;           // the icon resource (333-335), 0 for none
    std::int32_t number = 0;
    std::string name;
    std::int32_t nameId = 0;
    std::int32_t parent = -1;
    IntList children;
};

// The fields of one group that passed a view mask, in the group's order; the table does not
// own them.
class MetadataFieldTable {
public:
    MetadataFieldTable(int group, std::string name) : group_(group), name_(std::move(name)) {}
    int GetGroup() const { return group_; }
    const std::string& GetName() const { return name_; }
    void Add(const MetadataField* field) { fields_.push_back(field); }
    int GetCount() const { return static_cast<int>(fields_.size()); }
    const MetadataField* GetAt(int index) const { return fields_.at(static_cast<std::size_t>(index)); }
    // Null when the table lacks the tag.
    const MetadataField* FindField(int tag) const;

private:
    int group_;
    std::string name_;
    std::vector<const MetadataField*> fields_;
};

class MetadataFieldTree {
public:
    struct MetadataFieldTreeNode {
        std::unique_ptr<MetadataFieldTable> table; // null for a node without fields
        std::vector<std::unique_ptr<MetadataFieldTreeNode>> children;
    };

    MetadataFieldTreeNode* GetRoot() { return &root_; }
    MetadataFieldTreeNode* AddNode(MetadataFieldTreeNode* parent, std::unique_ptr<MetadataFieldTable> table);
    // Depth first from the node (the root when null): the first table of the group.
    const MetadataFieldTable* FindTable(int group, const MetadataFieldTreeNode* from = nullptr) const;
    const MetadataField* FindField(int group, int tag) const;

private:
    MetadataFieldTreeNode root_;
};

class CMetadataManager {
public:
    struct GroupDisplayNameInfo {
        std::int32_t group;
        std::string name;
    };
    struct TagDisplayNameInfo {
        std::int32_t tag;
        std::string fieldName;
        std::string groupName;
    };

    // access may be null (no catalogue): the table is then built unbound. plugIns gives the
    // installed formats, for the type registration and the media test.
    CMetadataManager(CDataManagerContext* context, CDBFSAccess* access, MetadataPlugIns* plugIns);
    CMetadataManager(const CMetadataManager&) = delete;
    CMetadataManager& operator=(const CMetadataManager&) = delete;

    // Makes the table and binds it to the catalogue; once, right after construction.
    void Build();

    int GetFieldArray(const MetadataFieldEntry** entries, int* count) const;
    int GetGroupArray(const MetadataGroupInfo** groups, int* count) const;
    const MetadataFieldEntry& GetEntry(int tag) const { return entries_[tag]; }
    const MetadataGroupInfo& GetGroup(int group) const { return groups_[group]; }
    // Null for a tag outside 0-235.
    MetadataField* GetField(int tag) const;
    int GetDatabaseFieldID(int tag, std::int64_t* id) const;
    int GetGroupDatabaseID(int group, std::int64_t* id) const;
    int GetLookupListID(int tag, std::int64_t* id) const;
    // Field-set definition 1 or 2: the catalogue records of the file-properties and catalogue
    // groups, which every file type carries.
    int GetFieldSetID(int index, std::int64_t* id) const { return GetGroupDatabaseID(index, id); }
    std::int32_t GetFieldType(int tag) const;
    std::int32_t GetFieldSizeFlag(int tag) const;
    void GetFieldNameByIndex(int tag, std::string* name) const;
    void GetGroupName(int group, std::string* name) const;
    static bool IsExifGroup(int group) { return group == 4 || (group >= 6 && group <= 17); }
    // Exact, case-sensitive names; -1 when nothing matches. The root group is stored as -1
    // with an empty name.
    int GetGroupByName(const std::string& name);
    int GetFieldByName(const std::string& groupName, const std::string& fieldName);
    static bool GetSourceFields(int tag, IntList* tags);
    static bool IsFileAttributeTag(int tag);
    static bool IsTypeOrSizeTextTag(int tag) { return tag == 7 || tag == 9; }
    static bool IsComputedTag(int tag);

    // The keyword list (the lookup list of field 22).
    bool GetLookupListItems(std::vector<CDBLookupListItemRec>* items);
    int AddLookupListItem(const std::string& text, std::int64_t* itemId);
    int RenameLookupListItem(std::int64_t itemId, const std::string& text);
    bool DeleteLookupListItem(std::int64_t itemId);
    // The image types (the lookup list of field 28).
    bool GetImageTypeItem(std::int64_t itemId, CDBLookupListItemRec* item) const;
    bool GetImageTypeItemByCode(int code, CDBLookupListItemRec* item) const;

    // The formats whose pictures carry EXIF data, compared as whole four-byte codes.
    static bool IsExifFormat(DWORD formatCode);
    // Whether the enabled decoder of the format is the media decoder "ID_Motion.zpm".
    bool IsMotionFormat(DWORD formatCode) const;
    MetadataPlugIns* GetPlugIns() const { return plugIns_; }

    // Adds the group's node under parent (the root when null) and its children's below it;
    // with ids, only groups whose record id is among them get a node. A mask of 0 keeps every
    // field.
    void BuildFieldTree(MetadataFieldTree* tree, int viewMask, const std::int64_t* ids, int idCount, int group,
                        MetadataFieldTree::MetadataFieldTreeNode* parent) const;
    void AddColumnInfos(Table<ColumnInfo>& columns) const;
    void AddTileInfos(Table<CTilesInfo>& tiles) const;
    void AddThumbnailInfos(Table<CTilesInfo>& tiles) const;

private:
    struct FieldSpec;
    void MakeGroup(int group, UINT nameId, UINT iconId, int parent);
    MetadataField* MakeField(const FieldSpec& spec);
    void BuildFileFields();
    void BuildExifFields();
    void BindToCatalogue();
    void FillNameTables();
    void AddTiles(Table<CTilesInfo>& tiles, int viewBit) const;

    CDBFSAccess* access_;
    MetadataPlugIns* plugIns_;
    std::int32_t counter_ = 6;
    MetadataFieldEntry entries_[kMetadataFieldCount];
    MetadataGroupInfo groups_[kMetadataGroupCount];
    std::once_flag namesFilled_;
    std::vector<GroupDisplayNameInfo> groupNames_;
    std::vector<TagDisplayNameInfo> tagNames_;
};

} // namespace DataManager
