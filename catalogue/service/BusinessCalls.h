#pragma once
// The business-layer calls that the catalogue service makes, one table per area of the
// connection, one line per call:
//   X(area, id, call, (parameters), (arguments))
// area names the interface object of the connection that offers the call (ServiceConnection.h),
// id is unique among the lines (overloads of one call differ in it), call is the operation's
// name and the last two are its parameter list and the same names as an argument list. Every
// call answers a catalogue status (core/DBStatus.h): 1013 for success.
//
// The tables declare the area interfaces that the business layer's connection implements and
// the scripted connection the tests run the service with, so that both always agree with what
// the service calls. Parameters are values or pointers only (no references), so a call can be
// made with value-initialised arguments.

#include <cstdint>

#define LUMVEX_ASSET_CALLS(X) \
    X(Asset, GetAssetInfoForRecords, GetAssetInfo,                                                                     \
      (AssetRecPointers * records, std::uint32_t mask, Int64IdList * fieldIds), (records, mask, fieldIds))             \
    X(Asset, GetAssetInfoList, GetAssetInfo,                                                                           \
      (const std::int64_t* assetIds, std::int32_t assetCount, const std::int64_t* fieldIds, std::int32_t fieldCount,   \
       const std::uint32_t* mask, CollectionClass<CDBAssetRec>* records),                                              \
      (assetIds, assetCount, fieldIds, fieldCount, mask, records))                                                     \
    X(Asset, GetAssetInfoOne, GetAssetInfo,                                                                            \
      (std::int64_t assetId, Int64IdList * fieldIds, CDBAssetRec * record, std::uint32_t mask),                        \
      (assetId, fieldIds, record, mask))                                                                               \
    X(Asset, GetAssetBasicInfo, GetAssetBasicInfo,                                                                     \
      (const std::int64_t* assetIds, std::int32_t count, AssetBasicInfoVector* records), (assetIds, count, records))   \
    X(Asset, AddAsset, AddAsset, (CDBAssetRec * record), (record))                                                     \
    X(Asset, EditAsset, EditAsset, (CDBAssetRec * record), (record))                                                   \
    X(Asset, UpdateAssets, UpdateAssets,                                                                               \
      (CDBAssetRec * records, std::int32_t count, std::int32_t * notFound, std::int32_t unused, int addMissing),       \
      (records, count, notFound, unused, addMissing))                                                                  \
    X(Asset, DeleteAsset, DeleteAsset, (std::int64_t assetId), (assetId))                                              \
    X(Asset, SetAssetFolder, SetAssetFolder, (std::int64_t assetId, std::int64_t folderId), (assetId, folderId))       \
    X(Asset, InitFields, InitFields, (CDBAssetRec * record, Int64IdList * fieldIds), (record, fieldIds))               \
    X(Asset, InitFieldsFromArray, InitFields,                                                                          \
      (CDBAssetRec * record, const std::int64_t* fieldIds, std::int32_t count), (record, fieldIds, count))             \
    X(Asset, CopyAsset, CopyAsset,                                                                                     \
      (std::int64_t assetId, std::int64_t folderId, const char* name, CDBAssetRec* copy),                              \
      (assetId, folderId, name, copy))                                                                                 \
    X(Asset, FireUpdateAssetsNotification, FireUpdateAssetsNotification, (), ())                                       \
    X(Asset, GetScanInfo, GetScanInfo,                                                                                 \
      (AssetRecPointers * records, std::uint32_t mask, Int64IdList * fieldIds, int makeThumbnails,                     \
       int useEmbeddedThumbnails, int readMetadata, std::int32_t thumbWidth, std::int32_t thumbHeight),                \
      (records, mask, fieldIds, makeThumbnails, useEmbeddedThumbnails, readMetadata, thumbWidth, thumbHeight))         \
    X(Asset, GetRatingStatusList, GetRatingStatusList,                                                                 \
      (const std::int64_t* assetIds, std::int32_t count, Int64Map<std::int32_t>* ratings),                             \
      (assetIds, count, ratings))                                                                                      \
    X(Asset, UpdateFileAndImageTypes, UpdateFileAndImageTypes,                                                         \
      (CollectionClass<CDBUpdateFileAndImageTypeRec> * changes), (changes))

#define LUMVEX_QUERY_CALLS(X) \
    X(Query, GetAssetList, GetAssetList,                                                                               \
      (const AssetListCriteria* criteria, CollectionClass<CDBAssetRec>* records, AssetListBatchSink* sink),            \
      (criteria, records, sink))                                                                                       \
    X(Query, GetAssetID, GetAssetID, (std::int64_t folderId, const char* name, std::int64_t* assetId),                 \
      (folderId, name, assetId))                                                                                       \
    X(Query, GetDateCount, GetDateCount,                                                                               \
      (std::int64_t scopeId, std::int64_t hiddenFieldId, int flag, FILETIME start, FILETIME end, std::int32_t word,    \
       const std::int64_t* assetTypeIds, std::int32_t typeCount, CollectionClass<CDBDateCountRec>* counts,             \
       std::int32_t extra1, std::int32_t extra2),                                                                      \
      (scopeId, hiddenFieldId, flag, start, end, word, assetTypeIds, typeCount, counts, extra1, extra2))               \
    X(Query, GetDateRange, GetDateRange,                                                                               \
      (std::int64_t scopeId, std::int64_t hiddenFieldId, int flag, FILETIME start, FILETIME end,                       \
       const std::int64_t* assetTypeIds, std::int32_t typeCount, FILETIME* first, FILETIME* last,                      \
       std::int32_t extra1, std::int32_t extra2),                                                                      \
      (scopeId, hiddenFieldId, flag, start, end, assetTypeIds, typeCount, first, last, extra1, extra2))                \
    X(Query, GetNextDate, GetNextDate,                                                                                 \
      (std::int64_t scopeId, std::int64_t hiddenFieldId, int flag, const std::int64_t* assetTypeIds,                   \
       std::int32_t typeCount, FILETIME from, FILETIME* next, std::int32_t extra1, std::int32_t extra2),               \
      (scopeId, hiddenFieldId, flag, assetTypeIds, typeCount, from, next, extra1, extra2))                             \
    X(Query, GetPreviousDate, GetPreviousDate,                                                                         \
      (std::int64_t scopeId, std::int64_t hiddenFieldId, int flag, const std::int64_t* assetTypeIds,                   \
       std::int32_t typeCount, FILETIME from, FILETIME* previous, std::int32_t extra1, std::int32_t extra2),           \
      (scopeId, hiddenFieldId, flag, assetTypeIds, typeCount, from, previous, extra1, extra2))                         \
    X(Query, GetAssetIDList, GetAssetIDList, (CDBAssetRec * records, std::int32_t count, int addMissing),              \
      (records, count, addMissing))                                                                                    \
    X(Query, GetBrowseInfo, GetBrowseInfo,                                                                             \
      (std::int64_t folderId, std::uint32_t mask, AssetBasicInfoVector* records), (folderId, mask, records))           \
    X(Query, AreAssetsInCategories, AreAssetsInCategories,                                                             \
      (Int64IdList * assetIds, std::vector<std::int32_t>* results, Int64IdList* categoryIds, std::int32_t word),       \
      (assetIds, results, categoryIds, word))                                                                          \
    X(Query, GetReScanVector, GetReScanVector, (std::unique_ptr<Int64IdList> * list), (list))                           \
    X(Query, GetAmbryxVersion, GetAmbryxVersion, (int* version, const char* path), (version, path))

#define LUMVEX_FIELDSET_CALLS(X) \
    X(FieldSet, GetFieldSetDefnList, GetFieldSetDefnList, (CollectionClass<CDBFieldSetDefnRec> * definitions),         \
      (definitions))                                                                                                   \
    X(FieldSet, GetFieldSetDefnIDsOrderByClientID, GetFieldSetDefnIDsOrderByClientID, (Int64IdList * ids), (ids))      \
    X(FieldSet, AddFieldSetDefn, AddFieldSetDefn, (CDBFieldSetDefnRec * definition), (definition))                     \
    X(FieldSet, EditFieldSetDefn, EditFieldSetDefn, (CDBFieldSetDefnRec * definition), (definition))                   \
    X(FieldSet, DeleteFieldSetDefn, DeleteFieldSetDefn, (std::int64_t definitionId), (definitionId))                   \
    X(FieldSet, AddFieldSetDefnToFileType, AddFieldSetDefnToFileType,                                                  \
      (std::int64_t definitionId, std::int64_t fileTypeId, std::int64_t* joinId), (definitionId, fileTypeId, joinId))  \
    X(FieldSet, RemoveFieldSetDefnFromFileType, RemoveFieldSetDefnFromFileType,                                        \
      (std::int64_t definitionId, std::int64_t fileTypeId), (definitionId, fileTypeId))                                \
    X(FieldSet, GetFieldSetDefnListForFileType, GetFieldSetDefnListForFileType,                                        \
      (std::int64_t fileTypeId, Int64IdList * definitionIds), (fileTypeId, definitionIds))                             \
    X(FieldSet, GetFieldSetFieldList, GetFieldSetFieldList,                                                            \
      (std::int64_t definitionId, CollectionClass<CDBFieldSetFieldRec>* fields), (definitionId, fields))               \
    X(FieldSet, GetFieldSetFieldIDsOrderByClientID, GetFieldSetFieldIDsOrderByClientID,                                \
      (ClientID2DBFSFMap * fields, vClientID2LookupListID * lookupLists), (fields, lookupLists))                       \
    X(FieldSet, GetFieldSetFieldInfo, GetFieldSetFieldInfo, (std::int64_t fieldId, CDBFieldSetFieldRec * field),       \
      (fieldId, field))                                                                                                \
    X(FieldSet, DeleteFieldSetFields, DeleteFieldSetFields, (CollectionClass<CDBFieldSetFieldRec> * fields), (fields)) \
    X(FieldSet, AddFieldToFieldDefn, AddFieldToFieldDefn, (std::int64_t definitionId, std::int64_t fieldId),           \
      (definitionId, fieldId))                                                                                         \
    X(FieldSet, RemoveFieldFromDefn, RemoveFieldFromDefn, (std::int64_t definitionId, std::int64_t fieldId),           \
      (definitionId, fieldId))                                                                                         \
    X(FieldSet, AddFieldSetFields, AddFieldSetFields, (CollectionClass<CDBFieldSetFieldRec> * fields), (fields))       \
    X(FieldSet, RemoveAllFieldSetDefnForFileType, RemoveAllFieldSetDefnForFileType, (std::int64_t fileTypeId),         \
      (fileTypeId))

#define LUMVEX_THUMBNAIL_CALLS(X) \
    X(Thumbnail, GetThumbDefnList, GetThumbDefnList, (CollectionClass<CDBThumbDefnRec> * definitions), (definitions))  \
    X(Thumbnail, AddThumbDefn, AddThumbDefn, (CDBThumbDefnRec * definition), (definition))                             \
    X(Thumbnail, EditThumbDefn, EditThumbDefn, (CDBThumbDefnRec * definition), (definition))                           \
    X(Thumbnail, DeleteThumbDefn, DeleteThumbDefn, (std::int64_t definitionId), (definitionId))                        \
    X(Thumbnail, GetThumbnailInfoByName, GetThumbnailInfo,                                                             \
      (std::int64_t definitionId, std::int64_t folderId, const char* name, CDBThumbRec* thumbnail),                    \
      (definitionId, folderId, name, thumbnail))                                                                       \
    X(Thumbnail, GetThumbnailInfoByAsset, GetThumbnailInfo,                                                            \
      (std::int64_t definitionId, std::int64_t assetId, CDBThumbRec* thumbnail), (definitionId, assetId, thumbnail))   \
    X(Thumbnail, GetThumbnailInfoById, GetThumbnailInfo, (CDBThumbRec * thumbnail), (thumbnail))                       \
    X(Thumbnail, AddThumbnail, AddThumbnail, (CDBThumbRec * thumbnail), (thumbnail))                                   \
    X(Thumbnail, EditThumbnail, EditThumbnail, (CDBThumbRec * thumbnail), (thumbnail))                                 \
    X(Thumbnail, DeleteThumbnail, DeleteThumbnail, (std::int64_t definitionId, std::int64_t thumbId),                  \
      (definitionId, thumbId))                                                                                         \
    X(Thumbnail, DoesThumbnailExist, DoesThumbnailExist,                                                               \
      (std::int64_t definitionId, std::int64_t assetId, int* exists), (definitionId, assetId, exists))                 \
    X(Thumbnail, GetThumbnailBatch, GetThumbnailBatch,                                                                 \
      (std::int64_t definitionId, const std::int64_t* assetIds, std::int32_t count,                                    \
       CollectionClass<CDBThumbRec>* thumbnails),                                                                      \
      (definitionId, assetIds, count, thumbnails))                                                                     \
    X(Thumbnail, SetThumbnailInfo, SetThumbnailInfo, (CDBThumbRec * thumbnail), (thumbnail))                           \
    X(Thumbnail, DoAnyThumbnailsExistInFolder, DoAnyThumbnailsExistInFolder,                                           \
      (std::int64_t folderId, int* exists, int recursive), (folderId, exists, recursive))                              \
    X(Thumbnail, DeleteThumbnailsInFolder, DeleteThumbnailsInFolder, (std::int64_t folderId, int recursive),           \
      (folderId, recursive))                                                                                           \
    X(Thumbnail, GetThumbnailCount, GetThumbnailCount, (std::int32_t * count, int flag), (count, flag))

#define LUMVEX_FOLDER_CALLS(X) \
    X(Folder, GetFolderRootList, GetFolderRootList, (CollectionClass<CDBFolderRootRec> * roots), (roots))              \
    X(Folder, AddFolderRoot, AddFolderRoot, (CDBFolderRootRec * root, std::int64_t * folderId), (root, folderId))      \
    X(Folder, EditFolderRoot, EditFolderRoot, (CDBFolderRootRec * root), (root))                                       \
    X(Folder, DeleteFolderRoot, DeleteFolderRoot, (std::int64_t rootId), (rootId))                                     \
    X(Folder, GetFolderID, GetFolderID,                                                                                \
      (std::int64_t rootId, const char* path, int create, int exclude, int* created, std::int64_t* folderId),          \
      (rootId, path, create, exclude, created, folderId))                                                              \
    X(Folder, GetFolderInfoByPath, GetFolderInfo,                                                                      \
      (std::int64_t rootId, const char* path, int create, int exclude, int* created, CDBFolderRec* folder),            \
      (rootId, path, create, exclude, created, folder))                                                                \
    X(Folder, GetFolderInfoByParent, GetFolderInfo,                                                                    \
      (std::int64_t rootId, std::int64_t parentId, const char* path, int create, int exclude, int* created,            \
       CDBFolderRec* folder),                                                                                          \
      (rootId, parentId, path, create, exclude, created, folder))                                                      \
    X(Folder, GetFolderInfoById, GetFolderInfo, (std::int64_t folderId, CDBFolderRec * folder), (folderId, folder))    \
    X(Folder, GetFolderPath, GetFolderPath, (std::int64_t folderId, std::string * path), (folderId, path))             \
    X(Folder, AddFolder, AddFolder, (CDBFolderRec * folder), (folder))                                                 \
    X(Folder, EditFolder, EditFolder, (CDBFolderRec * folder), (folder))                                               \
    X(Folder, DeleteFolder, DeleteFolder, (std::int64_t folderId, int allowAssets), (folderId, allowAssets))           \
    X(Folder, GetFolderTree, GetFolderTree, (std::int64_t folderId, CollectionClass<CDBFolderRec> * folders),          \
      (folderId, folders))                                                                                             \
    X(Folder, MoveFolderTree, MoveFolderTree, (std::int64_t folderId, std::int64_t rootId, std::int64_t parentId),     \
      (folderId, rootId, parentId))                                                                                    \
    X(Folder, GetFolderIDByParent, GetFolderID,                                                                        \
      (std::int64_t rootId, std::int64_t parentId, const char* path, int create, int exclude, int* created,            \
       std::int64_t* folderId),                                                                                        \
      (rootId, parentId, path, create, exclude, created, folderId))                                                    \
    X(Folder, SetFolderExclusionState, SetFolderExclusionState, (std::int64_t folderId, int excluded),                 \
      (folderId, excluded))                                                                                            \
    X(Folder, GetChildList, GetChildList, (std::int64_t folderId, CollectionClass<CDBFolderRec> * children),           \
      (folderId, children))                                                                                            \
    X(Folder, GetExclusionPaths, GetExclusionPaths, (std::int64_t folderId, std::vector<std::string> * paths),         \
      (folderId, paths))                                                                                               \
    X(Folder, RebindFolder, RebindFolder, (std::int64_t folderId, std::int64_t rootId, const char* path),              \
      (folderId, rootId, path))

#define LUMVEX_FILETYPE_CALLS(X) \
    X(FileType, GetFileTypeList, GetFileTypeList, (const char* filter, CollectionClass<CDBFileTypeRec>* types),        \
      (filter, types))                                                                                                 \
    X(FileType, AddFileType, AddFileType, (CDBFileTypeRec * type), (type))                                             \
    X(FileType, EditFileType, EditFileType, (CDBFileTypeRec * type), (type))                                           \
    X(FileType, DeleteFileType, DeleteFileType, (std::int64_t fileTypeId), (fileTypeId))                               \
    X(FileType, GetAssetTypeList, GetAssetTypeList, (CollectionClass<CDBAssetTypeRec> * types), (types))               \
    X(FileType, AddAssetType, AddAssetType, (CDBAssetTypeRec * type), (type))                                          \
    X(FileType, EditAssetType, EditAssetType, (CDBAssetTypeRec * type), (type))                                        \
    X(FileType, DeleteAssetType, DeleteAssetType, (std::int64_t assetTypeId), (assetTypeId))                           \
    X(FileType, AddFileTypeToAssetType, AddFileTypeToAssetType, (std::int64_t fileTypeId, std::int64_t assetTypeId),   \
      (fileTypeId, assetTypeId))                                                                                       \
    X(FileType, RemoveFileTypeFromAssetType, RemoveFileTypeFromAssetType,                                              \
      (std::int64_t fileTypeId, std::int64_t assetTypeId), (fileTypeId, assetTypeId))                                 \
    X(FileType, GetFileTypeListForAssetType, GetFileTypeListForAssetType,                                              \
      (std::int64_t assetTypeId, CollectionClass<CDBFileTypeRec>* types), (assetTypeId, types))

#define LUMVEX_CATEGORY_CALLS(X) \
    X(Category, GetCategoryRootList, GetCategoryRootList, (CollectionClass<CDBCategoryRootRec> * roots), (roots))      \
    X(Category, AddCategoryRoot, AddCategoryRoot,                                                                      \
      (CDBCategoryRootRec * root, std::int64_t * topCategoryId, int addTopCategory),                                   \
      (root, topCategoryId, addTopCategory))                                                                           \
    X(Category, EditCategoryRoot, EditCategoryRoot, (CDBCategoryRootRec * root), (root))                               \
    X(Category, DeleteCategoryRoot, DeleteCategoryRoot, (std::int64_t rootId), (rootId))                               \
    X(Category, GetCategoryIDByRootID, GetCategoryIDByRootID, (std::int64_t rootId, std::int64_t * categoryId),        \
      (rootId, categoryId))                                                                                            \
    X(Category, GetCategoryInfo, GetCategoryInfo, (std::int64_t categoryId, CDBCategoryRec * category),                \
      (categoryId, category))                                                                                          \
    X(Category, AddCategory, AddCategory,                                                                              \
      (std::int64_t parentId, std::int32_t unused1, std::int32_t unused2, CDBCategoryRec* category),                   \
      (parentId, unused1, unused2, category))                                                                          \
    X(Category, EditCategory, EditCategory, (CDBCategoryRec * category), (category))                                   \
    X(Category, DeleteCategory, DeleteCategory, (std::int64_t categoryId, int allowChildren),                          \
      (categoryId, allowChildren))                                                                                     \
    X(Category, GetCategoryTree, GetCategoryTree,                                                                      \
      (std::int32_t unused1, std::int32_t unused2, std::int64_t categoryId, std::int32_t depth,                        \
       CollectionClass<CDBCategoryRec>* categories),                                                                   \
      (unused1, unused2, categoryId, depth, categories))                                                               \
    X(Category, MoveCategoryTree, MoveCategoryTree,                                                                    \
      (std::int64_t categoryId, std::int64_t rootId, std::int64_t parentId, std::int32_t unused1,                      \
       std::int32_t unused2),                                                                                          \
      (categoryId, rootId, parentId, unused1, unused2))                                                                \
    X(Category, AddAssetsToCategory, AddAssetsToCategory,                                                              \
      (std::int64_t categoryId, const std::int64_t* assetIds, std::int32_t count), (categoryId, assetIds, count))      \
    X(Category, RemoveAssetsFromCategory, RemoveAssetsFromCategory,                                                    \
      (std::int64_t categoryId, const std::int64_t* assetIds, std::int32_t count), (categoryId, assetIds, count))      \
    X(Category, GetSortOrder, GetSortOrder, (std::int64_t categoryId, Int64IdList * order), (categoryId, order))       \
    X(Category, SetSortOrder, SetSortOrder, (std::int64_t categoryId, Int64IdList * order), (categoryId, order))       \
    X(Category, GetCategoryStatusList, GetCategoryStatusList,                                                          \
      (std::int32_t unused1, std::int32_t unused2, std::int32_t count, const std::int64_t* assetIds,                   \
       Int64Map<std::int32_t>* statuses),                                                                              \
      (unused1, unused2, count, assetIds, statuses))                                                                   \
    X(Category, CopyCategoryTree, CopyCategoryTree,                                                                    \
      (std::int64_t categoryId, std::int64_t rootId, std::int64_t parentId, std::int64_t beforeId,                     \
       std::int64_t* copyId),                                                                                          \
      (categoryId, rootId, parentId, beforeId, copyId))                                                                \
    X(Category, MergeCategories, MergeCategories, (std::int64_t categoryId, std::int64_t intoId),                      \
      (categoryId, intoId))                                                                                            \
    X(Category, IsAssetCategorized, IsAssetCategorized,                                                                \
      (const std::int64_t* assetIds, std::int32_t* flags, std::int32_t count), (assetIds, flags, count))               \
    X(Category, UncategorizeAssets, UncategorizeAssets, (const std::int64_t* assetIds, std::int32_t count),            \
      (assetIds, count))

#define LUMVEX_LOOKUPLIST_CALLS(X) \
    X(LookupList, GetLookupListList, GetLookupListList, (CollectionClass<CDBLookupListRec> * lists), (lists))          \
    X(LookupList, AddLookupList, AddLookupList, (CDBLookupListRec * list), (list))                                     \
    X(LookupList, EditLookupList, EditLookupList, (CDBLookupListRec * list), (list))                                   \
    X(LookupList, DeleteLookupList, DeleteLookupList, (std::int64_t listId), (listId))                                 \
    X(LookupList, GetLookupListItemList, GetLookupListItemList,                                                        \
      (std::int64_t listId, CollectionClass<CDBLookupListItemRec>* items), (listId, items))                            \
    X(LookupList, GetLookupListItemInfo, GetLookupListItemInfo, (std::int64_t itemId, CDBLookupListItemRec * item),    \
      (itemId, item))                                                                                                  \
    X(LookupList, AddLookupListItem, AddLookupListItem, (CDBLookupListItemRec * item), (item))                         \
    X(LookupList, EditLookupListItem, EditLookupListItem, (CDBLookupListItemRec * item), (item))                       \
    X(LookupList, DeleteLookupListItem, DeleteLookupListItem, (std::int64_t itemId), (itemId))

#define LUMVEX_MAINTENANCE_CALLS(X) \
    X(Maintenance, GetOrphanAssetCheckRecMap, GetOrphanAssetCheckRecMap, (ProgressQueue * progress), (progress))       \
    X(Maintenance, RestoreGenerateRestoreRecs, RestoreGenerateRestoreRecs,                                             \
      (const char* path, std::int32_t number, ProgressQueue* progress), (path, number, progress))                      \
    X(Maintenance, ImportCatalogFromConnection, ImportCatalogFromConnection,                                           \
      (std::int32_t number, const char* path, std::int32_t* outNumber, ProgressQueue* progress),                       \
      (number, path, outNumber, progress))                                                                             \
    X(Maintenance, ConvertAmbryx, ConvertAmbryx, (const char* path, CDBCatalogInfoRec* info, ProgressQueue* progress), \
      (path, info, progress))                                                                                          \
    X(Maintenance, SetImageTypeMap, SetImageTypeMap, (const ImageTypeMap* map), (map))                                 \
    X(Maintenance, ConvertDatabase, ConvertDatabase,                                                                   \
      (int version, const char* sourcePath, std::int32_t unused, CDBCatalogInfoRec* info, ProgressQueue* progress,     \
       std::vector<std::string>* texts, int synchronous, const char* secondPath),                                      \
      (version, sourcePath, unused, info, progress, texts, synchronous, secondPath))                                   \
    X(Maintenance, BackupInit, BackupInit, (), ())                                                                     \
    X(Maintenance, BackupUninit, BackupUninit, (), ())                                                                 \
    X(Maintenance, CopyCatalogFiles, CopyCatalogFiles,                                                                 \
      (std::int64_t backupValue, const char* destination, std::int32_t* number, ProgressQueue* progress),              \
      (backupValue, destination, number, progress))                                                                    \
    X(Maintenance, BackupCatalog, BackupCatalog,                                                                       \
      (const char* target, std::int32_t flags, std::int32_t word1, std::int32_t word2),                                \
      (target, flags, word1, word2))                                                                                   \
    X(Maintenance, ExportCatalog, ExportCatalog,                                                                       \
      (const char* file, std::int32_t number, std::int32_t format, const char* text, const std::int64_t* ids,          \
       std::int32_t count, const char* text2, const char* text3, ProgressQueue* progress),                             \
      (file, number, format, text, ids, count, text2, text3, progress))                                                \
    X(Maintenance, BackupAddAssetBackupRecs, BackupAddAssetBackupRecs,                                                 \
      (CDBBackupAssetRec * records, std::int32_t count), (records, count))                                             \
    X(Maintenance, BackupGenerateBackupRecs, BackupGenerateBackupRecs,                                                 \
      (CollectionClass<CDBBackupAssetRec> * records, ProgressQueue * progress), (records, progress))                   \
    X(Maintenance, GetLastFullBackupInfo, GetLastFullBackupInfo, (DBFileTime * when, std::string * where),             \
      (when, where))                                                                                                   \
    X(Maintenance, GetLastIncrementalBackupInfo, GetLastIncrementalBackupInfo,                                         \
      (DBFileTime * when, std::string * where), (when, where))                                                         \
    X(Maintenance, OptimizeDB, OptimizeDB, (std::int32_t options, ProgressQueue * progress), (options, progress))      \
    X(Maintenance, RemoveOrphans, RemoveOrphans,                                                                       \
      (const std::int64_t* assetIds, std::int32_t assetCount, const std::int64_t* folderIds,                           \
       std::int32_t folderCount),                                                                                      \
      (assetIds, assetCount, folderIds, folderCount))                                                                  \
    X(Maintenance, ReplaceCatalogFolder, ReplaceCatalogFolder, (const char* restoredFolder), (restoredFolder))         \
    X(Maintenance, RestoreCatalog, RestoreCatalog,                                                                     \
      (const char* path, std::int32_t number, ProgressQueue* progress), (path, number, progress))                      \
    X(Maintenance, ImportCatalog, ImportCatalog,                                                                       \
      (const char* file, const char* text, std::int32_t format, std::int32_t number, const char* text2,                \
       const char* text3, ProgressQueue* progress),                                                                    \
      (file, text, format, number, text2, text3, progress))                                                            \
    X(Maintenance, ImportCatalogFromCD, ImportCatalogFromCD,                                                           \
      (const char* source, CDBFolderRootRec* root, std::int32_t word), (source, root, word))                           \
    X(Maintenance, RemoveFolderContents, RemoveFolderContents, (std::int64_t folderId), (folderId))                    \
    X(Maintenance, UpgradeDatabase, UpgradeDatabase, (), ())                                                           \
    X(Maintenance, GetBackupSize, GetBackupSize,                                                                       \
      (CDBBackupUnitRec * unit, double* databaseBytes, double* thumbnailBytes, double* pictureBytes,                   \
       std::int32_t* pictureCount),                                                                                    \
      (unit, databaseBytes, thumbnailBytes, pictureBytes, pictureCount))                                               \
    X(Maintenance, GetBackupList, GetBackupList, (std::vector<CDBBackupUnitRec> * units), (units))                     \
    X(Maintenance, AddBackupUnit, AddBackupUnit, (std::int64_t existingRunId, CDBBackupUnitRec * unit),                \
      (existingRunId, unit))                                                                                           \
    X(Maintenance, RemoveBackupUnit, RemoveBackupUnit, (std::int64_t unitId), (unitId))                                \
    X(Maintenance, GetBackupAssets, GetBackupAssets,                                                                   \
      (std::int64_t unitId, CollectionClass<CDBBackupAssetRec>* assets), (unitId, assets))                             \
    X(Maintenance, AddBackupAssetInfo, AddBackupAssetInfo, (std::int64_t unitId, CDBBackupAssetRec * asset),           \
      (unitId, asset))                                                                                                 \
    X(Maintenance, GetRestoreAssets, GetRestoreAssets,                                                                 \
      (CDBIDVector * runs, std::vector<CDBBackupAssetRec>* assets), (runs, assets))                                    \
    X(Maintenance, AddBackupSpanDiscID, AddBackupSpanDiscID, (std::int64_t unitId, std::int64_t discId),               \
      (unitId, discId))                                                                                                \
    X(Maintenance, RebindSpecialFolder, RebindSpecialFolder, (const char* oldPath, const char* newPath),               \
      (oldPath, newPath))

#define LUMVEX_SYNCDEVICE_CALLS(X) \
    X(SyncDevice, GetSyncDeviceList, GetSyncDeviceList, (CollectionClass<CDBSyncDeviceRec> * devices), (devices))      \
    X(SyncDevice, AddSyncDevice, AddSyncDevice, (CDBSyncDeviceRec * device), (device))                                 \
    X(SyncDevice, EditSyncDevice, EditSyncDevice, (CDBSyncDeviceRec * device), (device))                               \
    X(SyncDevice, DeleteSyncDevice, DeleteSyncDevice, (std::int64_t deviceId), (deviceId))                             \
    X(SyncDevice, GetJoinSyncDeviceAssetListBySyncDevice, GetJoinSyncDeviceAssetListBySyncDevice,                      \
      (std::int64_t deviceId, std::int32_t word, CollectionClass<CDBJoinSyncDeviceAssetRec>* joins),                  \
      (deviceId, word, joins))                                                                                         \
    X(SyncDevice, GetJoinSyncDeviceAssetInfo, GetJoinSyncDeviceAssetInfo,                                              \
      (std::int64_t joinId, CDBJoinSyncDeviceAssetRec * join), (joinId, join))                                         \
    X(SyncDevice, AddJoinSyncDeviceAsset, AddJoinSyncDeviceAsset, (CDBJoinSyncDeviceAssetRec * join), (join))          \
    X(SyncDevice, EditJoinSyncDeviceAsset, EditJoinSyncDeviceAsset, (CDBJoinSyncDeviceAssetRec * join), (join))        \
    X(SyncDevice, DeleteJoinSyncDeviceAsset, DeleteJoinSyncDeviceAsset, (std::int64_t joinId), (joinId))               \
    X(SyncDevice, DeleteJoinRecsMarkedForDeletion, DeleteJoinRecsMarkedForDeletion, (std::int64_t deviceId),           \
      (deviceId))

#define LUMVEX_PHOTOSHARE_CALLS(X) \
    X(PhotoShare, GetShareDefinitionList, GetShareDefinitionList,                                                      \
      (CollectionClass<CDBShareDefinitionRec> * shares), (shares))                                                     \
    X(PhotoShare, AddShareDefinition, AddShareDefinition, (CDBShareDefinitionRec * share), (share))                    \
    X(PhotoShare, EditShareDefinition, EditShareDefinition, (CDBShareDefinitionRec * share), (share))                  \
    X(PhotoShare, DeleteShareDefinition, DeleteShareDefinition, (std::int64_t shareId), (shareId))                     \
    X(PhotoShare, GetShareDefinitionFolderID, GetShareDefinitionFolderID,                                              \
      (std::int64_t shareId, std::int64_t * folderId), (shareId, folderId))                                            \
    X(PhotoShare, GetShareDefinitionCategoryID, GetShareDefinitionCategoryID,                                          \
      (std::int64_t shareId, std::int64_t * categoryId), (shareId, categoryId))

// Every call of every area.
#define LUMVEX_BUSINESS_CALLS(X)                                                                                      \
    LUMVEX_ASSET_CALLS(X) LUMVEX_QUERY_CALLS(X) LUMVEX_FIELDSET_CALLS(X) LUMVEX_THUMBNAIL_CALLS(X)                    \
    LUMVEX_FOLDER_CALLS(X) LUMVEX_FILETYPE_CALLS(X) LUMVEX_CATEGORY_CALLS(X) LUMVEX_LOOKUPLIST_CALLS(X)              \
    LUMVEX_MAINTENANCE_CALLS(X) LUMVEX_SYNCDEVICE_CALLS(X) LUMVEX_PHOTOSHARE_CALLS(X)

// Applies M(area) to every area.
#define LUMVEX_BUSINESS_AREAS(M)                                                                                      \
    M(Asset) M(Query) M(FieldSet) M(Thumbnail) M(Folder) M(FileType) M(Category) M(LookupList) M(Maintenance)        \
    M(SyncDevice) M(PhotoShare)

// Applies X to the calls of one area.
#define LUMVEX_CALLS_OF(area, X) LUMVEX_CALLS_OF_##area(X)
#define LUMVEX_CALLS_OF_Asset(X) LUMVEX_ASSET_CALLS(X)
#define LUMVEX_CALLS_OF_Query(X) LUMVEX_QUERY_CALLS(X)
#define LUMVEX_CALLS_OF_FieldSet(X) LUMVEX_FIELDSET_CALLS(X)
#define LUMVEX_CALLS_OF_Thumbnail(X) LUMVEX_THUMBNAIL_CALLS(X)
#define LUMVEX_CALLS_OF_Folder(X) LUMVEX_FOLDER_CALLS(X)
#define LUMVEX_CALLS_OF_FileType(X) LUMVEX_FILETYPE_CALLS(X)
#define LUMVEX_CALLS_OF_Category(X) LUMVEX_CATEGORY_CALLS(X)
#define LUMVEX_CALLS_OF_LookupList(X) LUMVEX_LOOKUPLIST_CALLS(X)
#define LUMVEX_CALLS_OF_Maintenance(X) LUMVEX_MAINTENANCE_CALLS(X)
#define LUMVEX_CALLS_OF_SyncDevice(X) LUMVEX_SYNCDEVICE_CALLS(X)
#define LUMVEX_CALLS_OF_PhotoShare(X) LUMVEX_PHOTOSHARE_CALLS(X)
