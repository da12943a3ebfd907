#pragma once
// InMemoryCatalogue: the catalogue's type classification held in memory behind the catalogue
// service's protocol interface: asset types, file types with their asset types and field sets,
// the metadata groups (field-set definitions) and fields, lookup lists and their items, and the
// asset moves that a type update asked for; with the folders and assets of InMemoryFolders.
// Every type request is counted by name; operations it does not hold answer as the protocol
// interface's base does (512).
//
// Threads: any; one lock guards everything.

#include "catalogue/service/CommunicationLayer.h"
#include "datamanager/testing/InMemoryFolders.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace dmtest {

class InMemoryCatalogue : public InMemoryFolders<CDBProtocolInterface> {
public:
    struct FileType {
        std::int64_t id;
        std::string name;
        std::string extensions;
        std::set<std::int64_t> assetTypes;
        std::vector<std::int64_t> fieldSets; // in the order they were attached
    };
    struct Field {
        std::int64_t id;
        std::int32_t type;
        std::int64_t lookupList; // 0 none
    };

    // ---- Filling and reading (tests)
    void AddAssetTypeRecord(const std::string& name, std::int64_t id);
    // Id 0 takes the next free one.
    std::int64_t AddFileTypeRecord(const std::string& name, const std::string& extensions,
                                   std::vector<std::int64_t> fieldSets = {}, std::int64_t id = 0);
    void SetGroup(std::int32_t group, std::int64_t definitionId);
    void SetField(std::int32_t tag, std::int64_t fieldId, std::int32_t type, std::int64_t lookupList = 0);
    void AddLookupItem(std::int64_t listId, const std::string& key, const std::string& value);

    std::vector<FileType> FileTypes();
    const FileType* FindFileType(const std::string& name); // valid until the next change
    std::vector<CDBAssetTypeRec> AssetTypes();
    std::vector<CDBLookupListItemRec> LookupItems(std::int64_t listId);
    std::vector<CDBUpdateFileAndImageTypeRec> Updates();
    int Calls(const std::string& name);

    // ---- The protocol
    int GetAssetTypeList(CLocalDatabase*, ResultArray<CDBAssetTypeRec>* types) override;
    int AddAssetType(CLocalDatabase*, CDBAssetTypeRec* type) override;
    int GetFileTypeList(CLocalDatabase*, const char* filter, ResultArray<CDBFileTypeRec>* types) override;
    int AddFileType(CLocalDatabase*, CDBFileTypeRec* type) override;
    int EditFileType(CLocalDatabase*, CDBFileTypeRec* type) override;
    int DeleteFileType(CLocalDatabase*, std::int64_t fileTypeId) override;
    int AddFileTypeToAssetType(CLocalDatabase*, std::int64_t fileTypeId, std::int64_t assetTypeId) override;
    int AddFieldSetDefnToFileType(CLocalDatabase*, std::int64_t definitionId, std::int64_t fileTypeId,
                                  std::int64_t* joinId) override;
    int RemoveAllFieldSetDefnForFileType(CLocalDatabase*, std::int64_t fileTypeId) override;
    int GetFieldSetDefnListForFileType(CLocalDatabase*, std::int64_t fileTypeId,
                                       ResultArray<std::int64_t>* definitionIds) override;
    int GetFieldSetDefnList(CLocalDatabase*, ResultArray<CDBFieldSetDefnRec>* definitions) override;
    int GetFieldSetFieldIDsOrderByClientID(CLocalDatabase*, ClientID2DBFSFMap* fields,
                                           vClientID2LookupListID* lookupLists) override;
    int GetLookupListItemArray(CLocalDatabase*, std::int64_t listId, ResultArray<CDBLookupListItemRec>* items) override;
    int GetLookupListItemCollection(CLocalDatabase*, std::int64_t listId,
                                    CollectionClass<CDBLookupListItemRec>* items) override;
    int GetLookupListItemInfo(CLocalDatabase*, std::int64_t itemId, CDBLookupListItemRec* item) override;
    int AddLookupListItem(CLocalDatabase*, CDBLookupListItemRec* item) override;
    int EditLookupListItem(CLocalDatabase*, CDBLookupListItemRec* item) override;
    int DeleteLookupListItem(CLocalDatabase*, std::int64_t itemId) override;
    int UpdateFileAndImageTypes(CLocalDatabase*, CollectionClass<CDBUpdateFileAndImageTypeRec>* changes) override;

private:
    int Count(const std::string& name); // under lock_
    FileType* FindType(std::int64_t id);

    std::mutex lock_;
    std::map<std::string, int> calls_;
    std::vector<CDBAssetTypeRec> assetTypes_;
    std::vector<FileType> fileTypes_;
    std::map<std::int32_t, std::int64_t> groups_;
    std::map<std::int32_t, Field> fields_;
    std::vector<CDBLookupListItemRec> items_;
    std::vector<CDBUpdateFileAndImageTypeRec> updates_;
    std::int64_t nextId_ = 1000;
};

} // namespace dmtest
