#pragma once
// The catalogue request protocol's operations, in their declared order, one line each:
//   X(position, name, form, area, call, facade, (parameters), (arguments))
// Every operation but the first two also takes the caller's CLocalDatabase first; the
// parameter lists here leave it out. form says where the body is:
//   REQUEST  the request pattern around one business call of the area: call with the same
//            arguments (bodies generated in LocalProtocols.cpp)
//   CUSTOM   a body of its own (LocalProtocols.cpp, ProtocolLists.cpp, ProtocolMaintenance.cpp,
//            ProtocolAsync.cpp: the asynchronous query and jobs, which answer nothing to anyone and
//            report through their callback)
//   BASE     the protocol interface's own body: 512, no request (placeholders that hold the
//            order)
//   BASE0    as BASE, answering 0 (the two spare entries that take a string)
//   NONE     not a request (the destructor and SetNotificationSink, declared by hand)
// area and call name the business call of REQUEST lines (None elsewhere); facade is 1 when
// CDBCommunicationLayer offers the operation under the same name and arguments.
//
// From this one table come the protocol interface, CLocalProtocols' declarations and REQUEST
// bodies, the facade's operations with their null-handle answer, and the tests that go
// through every operation.

#include <cstdint>

// (parameters) with the handle put first, for declarations; (arguments) likewise, for calls.
#define LUMVEX_WITH_DB(...) (CLocalDatabase * db __VA_OPT__(, ) __VA_ARGS__)
#define LUMVEX_WITH_DB_ARGS(...) (db __VA_OPT__(, ) __VA_ARGS__)

#define LUMVEX_PROTOCOL_OPERATIONS(X)                                                                                 \
    X(0, Destructor, NONE, None, None, 0, (), ())                                                                      \
    X(1, SetNotificationSink, NONE, None, None, 0, (), ())                                                             \
    X(2, SpareEntry2, BASE, None, None, 0, (), ())                                                                     \
    /* Catalogue and connections */                                                                                    \
    X(3, CreateCatalog, CUSTOM, None, None, 1, (), ())                                                                 \
    X(4, OpenExclusiveConnection, CUSTOM, None, None, 1, (int* ticket), (ticket))                                      \
    X(5, OpenOptimizedConnection, CUSTOM, None, None, 1, (std::uint32_t optimizationFlags, int* ticket),               \
      (optimizationFlags, ticket))                                                                                     \
    X(6, CloseExclusiveConnection, CUSTOM, None, None, 1, (), ())                                                      \
    X(7, CloseOptimizedConnection, CUSTOM, None, None, 1, (), ())                                                      \
    X(8, DeleteCatalog, CUSTOM, None, None, 1, (), ())                                                                 \
    X(9, ReleaseIdleConnections, CUSTOM, None, None, 1, (), ())                                                        \
    /* Assets */                                                                                                       \
    X(10, GetAssetInfoForRecords, REQUEST, Asset, GetAssetInfo, 1,                                                     \
      (AssetRecPointers * records, std::uint32_t mask, Int64IdList * fieldIds), (records, mask, fieldIds))             \
    X(11, GetAssetInfoArray, CUSTOM, None, None, 0,                                                                    \
      (const std::int64_t* assetIds, std::int32_t assetCount, const std::int64_t* fieldIds, std::int32_t fieldCount,   \
       std::uint32_t mask, ResultArray<CDBAssetRec>* records),                                                         \
      (assetIds, assetCount, fieldIds, fieldCount, mask, records))                                                     \
    X(12, GetAssetListByFolder, CUSTOM, None, None, 1,                                                                 \
      (const std::int64_t* assetIds, std::int32_t assetCount, const std::int64_t* fieldIds, std::int32_t fieldCount,   \
       ResultArray<CDBAssetRec>* records, std::int32_t unused),                                                        \
      (assetIds, assetCount, fieldIds, fieldCount, records, unused))                                                   \
    X(13, GetAssetInfoCollection, REQUEST, Asset, GetAssetInfo, 1,                                                     \
      (const std::int64_t* assetIds, std::int32_t assetCount, const std::int64_t* fieldIds, std::int32_t fieldCount,   \
       const std::uint32_t* mask, CollectionClass<CDBAssetRec>* records),                                              \
      (assetIds, assetCount, fieldIds, fieldCount, mask, records))                                                     \
    X(14, GetAssetInfoById, CUSTOM, None, None, 0,                                                                     \
      (std::int64_t assetId, const std::int64_t* fieldIds, std::int32_t fieldCount, CDBAssetRec* record,               \
       std::uint32_t mask),                                                                                            \
      (assetId, fieldIds, fieldCount, record, mask))                                                                   \
    X(15, GetAssetBasicInfo, CUSTOM, None, None, 0,                                                                    \
      (const std::int64_t* assetIds, std::int32_t count, ResultArray<CDBAssetBasicInfoRec>* records),                  \
      (assetIds, count, records))                                                                                      \
    X(16, AddAsset, REQUEST, Asset, AddAsset, 1, (CDBAssetRec * record), (record))                                     \
    X(17, EditAsset, REQUEST, Asset, EditAsset, 1, (CDBAssetRec * record), (record))                                   \
    X(18, NoOperation18, CUSTOM, None, None, 0, (), ())                                                                \
    X(19, UpdateAssetSortOrders, CUSTOM, None, None, 0,                                                                \
      (const std::int64_t* assetIds, const std::int32_t* sortOrders, std::int32_t count),                              \
      (assetIds, sortOrders, count))                                                                                   \
    X(20, UpdateAssets, CUSTOM, None, None, 1,                                                                         \
      (CDBAssetRec * records, std::int32_t count, std::int32_t * notFound, int addMissing),                            \
      (records, count, notFound, addMissing))                                                                          \
    X(21, DeleteAsset, REQUEST, Asset, DeleteAsset, 1, (std::int64_t assetId), (assetId))                              \
    X(22, SetAssetFolder, REQUEST, Asset, SetAssetFolder, 1, (std::int64_t assetId, std::int64_t folderId),            \
      (assetId, folderId))                                                                                             \
    X(23, InitFields, CUSTOM, None, None, 0, (CDBAssetRec * record), (record))                                         \
    X(24, InitFieldsFromArray, REQUEST, Asset, InitFields, 0,                                                          \
      (CDBAssetRec * record, const std::int64_t* fieldIds, std::int32_t count), (record, fieldIds, count))             \
    X(25, CopyAsset, REQUEST, Asset, CopyAsset, 1,                                                                     \
      (std::int64_t assetId, std::int64_t folderId, const char* name, CDBAssetRec* copy),                              \
      (assetId, folderId, name, copy))                                                                                 \
    X(26, FireUpdateAssetsNotification, CUSTOM, None, None, 0,                                                         \
      (const std::int64_t* assetIds, std::int32_t count, CDBAssetRec* values), (assetIds, count, values))              \
    X(27, GetScanInfo, REQUEST, Asset, GetScanInfo, 1,                                                                 \
      (AssetRecPointers * records, std::uint32_t mask, Int64IdList * fieldIds, int makeThumbnails,                     \
       int useEmbeddedThumbnails, int readMetadata, std::int32_t thumbWidth, std::int32_t thumbHeight),                \
      (records, mask, fieldIds, makeThumbnails, useEmbeddedThumbnails, readMetadata, thumbWidth, thumbHeight))         \
    X(28, GetRatingStatusList, REQUEST, Asset, GetRatingStatusList, 0,                                                 \
      (const std::int64_t* assetIds, std::int32_t count, Int64Map<std::int32_t>* ratings),                             \
      (assetIds, count, ratings))                                                                                      \
    X(29, UpdateFileAndImageTypes, REQUEST, Asset, UpdateFileAndImageTypes, 1,                                         \
      (CollectionClass<CDBUpdateFileAndImageTypeRec> * changes), (changes))                                            \
    /* Asynchronous asset list */                                                                                      \
    X(30, GetAssetListAsync, CUSTOM, None, None, 0,                                                                    \
      (AssetListCallback callback, void* context, std::shared_ptr<AssetListArguments> criteria),                       \
      (callback, context, criteria))                                                                                   \
    /* Queries */                                                                                                      \
    X(31, GetAssetList, CUSTOM, None, None, 1,                                                                         \
      (const AssetListCriteria* criteria, CollectionClass<CDBAssetRec>* records), (criteria, records))                 \
    X(32, GetAssetID, REQUEST, Query, GetAssetID, 1, (std::int64_t folderId, const char* name, std::int64_t* assetId), \
      (folderId, name, assetId))                                                                                       \
    X(33, GetDateCount, CUSTOM, None, None, 1,                                                                         \
      (std::int64_t scopeId, std::int64_t hiddenFieldId, int flag, FILETIME start, FILETIME end, std::int32_t word,    \
       const std::int64_t* assetTypeIds, std::int32_t typeCount, ResultArray<CDBDateCountRec>* counts,                 \
       std::int32_t extra1, std::int32_t extra2),                                                                      \
      (scopeId, hiddenFieldId, flag, start, end, word, assetTypeIds, typeCount, counts, extra1, extra2))               \
    X(34, GetDateRange, REQUEST, Query, GetDateRange, 1,                                                               \
      (std::int64_t scopeId, std::int64_t hiddenFieldId, int flag, FILETIME start, FILETIME end,                       \
       const std::int64_t* assetTypeIds, std::int32_t typeCount, FILETIME* first, FILETIME* last,                      \
       std::int32_t extra1, std::int32_t extra2),                                                                      \
      (scopeId, hiddenFieldId, flag, start, end, assetTypeIds, typeCount, first, last, extra1, extra2))                \
    X(35, GetNextDate, REQUEST, Query, GetNextDate, 1,                                                                 \
      (std::int64_t scopeId, std::int64_t hiddenFieldId, int flag, const std::int64_t* assetTypeIds,                   \
       std::int32_t typeCount, FILETIME from, FILETIME* next, std::int32_t extra1, std::int32_t extra2),               \
      (scopeId, hiddenFieldId, flag, assetTypeIds, typeCount, from, next, extra1, extra2))                             \
    X(36, GetPreviousDate, REQUEST, Query, GetPreviousDate, 1,                                                         \
      (std::int64_t scopeId, std::int64_t hiddenFieldId, int flag, const std::int64_t* assetTypeIds,                   \
       std::int32_t typeCount, FILETIME from, FILETIME* previous, std::int32_t extra1, std::int32_t extra2),           \
      (scopeId, hiddenFieldId, flag, assetTypeIds, typeCount, from, previous, extra1, extra2))                         \
    X(37, GetAssetIDList, CUSTOM, None, None, 0, (CDBAssetRec * records, std::int32_t count, int addMissing),          \
      (records, count, addMissing))                                                                                    \
    X(38, GetBrowseInfo, CUSTOM, None, None, 0,                                                                        \
      (std::int64_t folderId, std::uint32_t mask, ResultArray<CDBAssetBasicInfoRec>* records),                         \
      (folderId, mask, records))                                                                                       \
    X(39, AreAssetsInCategories, REQUEST, Query, AreAssetsInCategories, 1,                                             \
      (Int64IdList * assetIds, std::vector<std::int32_t>* results, Int64IdList* categoryIds, std::int32_t word),       \
      (assetIds, results, categoryIds, word))                                                                          \
    /* Field sets */                                                                                                   \
    X(40, GetFieldSetDefnList, CUSTOM, None, None, 0, (ResultArray<CDBFieldSetDefnRec> * definitions), (definitions))  \
    X(41, GetFieldSetDefnIDsOrderByClientID, REQUEST, FieldSet, GetFieldSetDefnIDsOrderByClientID, 1,                  \
      (Int64IdList * ids), (ids))                                                                                      \
    X(42, AddFieldSetDefn, REQUEST, FieldSet, AddFieldSetDefn, 0, (CDBFieldSetDefnRec * definition), (definition))     \
    X(43, EditFieldSetDefn, REQUEST, FieldSet, EditFieldSetDefn, 0, (CDBFieldSetDefnRec * definition), (definition))   \
    X(44, DeleteFieldSetDefn, REQUEST, FieldSet, DeleteFieldSetDefn, 0, (std::int64_t definitionId), (definitionId))   \
    X(45, AddFieldSetDefnToFileType, REQUEST, FieldSet, AddFieldSetDefnToFileType, 1,                                  \
      (std::int64_t definitionId, std::int64_t fileTypeId, std::int64_t* joinId), (definitionId, fileTypeId, joinId))  \
    X(46, RemoveFieldSetDefnFromFileType, REQUEST, FieldSet, RemoveFieldSetDefnFromFileType, 0,                        \
      (std::int64_t definitionId, std::int64_t fileTypeId), (definitionId, fileTypeId))                                \
    X(47, GetFieldSetDefnListForFileType, CUSTOM, None, None, 1,                                                       \
      (std::int64_t fileTypeId, ResultArray<std::int64_t>* definitionIds), (fileTypeId, definitionIds))               \
    X(48, GetFieldSetFieldList, CUSTOM, None, None, 0,                                                                 \
      (std::int64_t definitionId, ResultArray<CDBFieldSetFieldRec>* fields), (definitionId, fields))                   \
    X(49, GetFieldSetFieldIDsOrderByClientID, REQUEST, FieldSet, GetFieldSetFieldIDsOrderByClientID, 1,                \
      (ClientID2DBFSFMap * fields, vClientID2LookupListID * lookupLists), (fields, lookupLists))                       \
    X(50, GetFieldSetFieldInfo, REQUEST, FieldSet, GetFieldSetFieldInfo, 0,                                            \
      (std::int64_t fieldId, CDBFieldSetFieldRec * field), (fieldId, field))                                           \
    X(51, DeleteFieldSetFields, CUSTOM, None, None, 0, (CollectionClass<CDBFieldSetFieldRec> * fields), (fields))      \
    X(52, AddFieldToFieldDefn, REQUEST, FieldSet, AddFieldToFieldDefn, 0,                                              \
      (std::int64_t definitionId, std::int64_t fieldId), (definitionId, fieldId))                                      \
    X(53, RemoveFieldFromDefn, REQUEST, FieldSet, RemoveFieldFromDefn, 0,                                              \
      (std::int64_t definitionId, std::int64_t fieldId), (definitionId, fieldId))                                      \
    X(54, AddFieldSetFields, CUSTOM, None, None, 0, (CollectionClass<CDBFieldSetFieldRec> * fields), (fields))         \
    X(55, RemoveAllFieldSetDefnForFileType, REQUEST, FieldSet, RemoveAllFieldSetDefnForFileType, 1,                    \
      (std::int64_t fileTypeId), (fileTypeId))                                                                         \
    /* Thumbnails */                                                                                                   \
    X(56, GetThumbDefnList, CUSTOM, None, None, 0, (ResultArray<CDBThumbDefnRec> * definitions), (definitions))        \
    X(57, AddThumbDefn, REQUEST, Thumbnail, AddThumbDefn, 0, (CDBThumbDefnRec * definition), (definition))             \
    X(58, EditThumbDefn, REQUEST, Thumbnail, EditThumbDefn, 0, (CDBThumbDefnRec * definition), (definition))           \
    X(59, DeleteThumbDefn, REQUEST, Thumbnail, DeleteThumbDefn, 0, (std::int64_t definitionId), (definitionId))        \
    X(60, GetThumbnailInfoByName, REQUEST, Thumbnail, GetThumbnailInfo, 1,                                             \
      (std::int64_t definitionId, std::int64_t folderId, const char* name, CDBThumbRec* thumbnail),                    \
      (definitionId, folderId, name, thumbnail))                                                                       \
    X(61, GetThumbnailInfoByAsset, REQUEST, Thumbnail, GetThumbnailInfo, 1,                                            \
      (std::int64_t definitionId, std::int64_t assetId, CDBThumbRec* thumbnail), (definitionId, assetId, thumbnail))   \
    X(62, GetThumbnailInfoById, CUSTOM, None, None, 0, (std::int64_t thumbId, CDBThumbRec * thumbnail),                \
      (thumbId, thumbnail))                                                                                            \
    X(63, AddThumbnail, REQUEST, Thumbnail, AddThumbnail, 0, (CDBThumbRec * thumbnail), (thumbnail))                   \
    X(64, EditThumbnail, REQUEST, Thumbnail, EditThumbnail, 0, (CDBThumbRec * thumbnail), (thumbnail))                 \
    X(65, DeleteThumbnail, REQUEST, Thumbnail, DeleteThumbnail, 1, (std::int64_t definitionId, std::int64_t thumbId),  \
      (definitionId, thumbId))                                                                                         \
    X(66, DoesThumbnailExist, REQUEST, Thumbnail, DoesThumbnailExist, 0,                                               \
      (std::int64_t definitionId, std::int64_t assetId, int* exists), (definitionId, assetId, exists))                 \
    X(67, GetThumbnailBatch, REQUEST, Thumbnail, GetThumbnailBatch, 0,                                                 \
      (std::int64_t definitionId, const std::int64_t* assetIds, std::int32_t count,                                    \
       CollectionClass<CDBThumbRec>* thumbnails),                                                                      \
      (definitionId, assetIds, count, thumbnails))                                                                     \
    X(68, SetThumbnailInfo, REQUEST, Thumbnail, SetThumbnailInfo, 1, (CDBThumbRec * thumbnail), (thumbnail))           \
    X(69, DoAnyThumbnailsExistInFolder, REQUEST, Thumbnail, DoAnyThumbnailsExistInFolder, 1,                           \
      (std::int64_t folderId, int* exists, int recursive), (folderId, exists, recursive))                              \
    X(70, DeleteThumbnailsInFolder, REQUEST, Thumbnail, DeleteThumbnailsInFolder, 1,                                   \
      (std::int64_t folderId, int recursive), (folderId, recursive))                                                   \
    X(71, GetThumbnailCount, REQUEST, Thumbnail, GetThumbnailCount, 1, (std::int32_t * count, int flag),               \
      (count, flag))                                                                                                   \
    /* Folders */                                                                                                      \
    X(72, GetFolderRootList, CUSTOM, None, None, 1, (ResultArray<CDBFolderRootRec> * roots), (roots))                  \
    X(73, AddFolderRoot, REQUEST, Folder, AddFolderRoot, 1, (CDBFolderRootRec * root, std::int64_t * folderId),        \
      (root, folderId))                                                                                                \
    X(74, EditFolderRoot, REQUEST, Folder, EditFolderRoot, 1, (CDBFolderRootRec * root), (root))                       \
    X(75, DeleteFolderRoot, REQUEST, Folder, DeleteFolderRoot, 1, (std::int64_t rootId), (rootId))                     \
    X(76, GetFolderID, REQUEST, Folder, GetFolderID, 1,                                                                \
      (std::int64_t rootId, const char* path, int create, int exclude, int* created, std::int64_t* folderId),          \
      (rootId, path, create, exclude, created, folderId))                                                              \
    X(77, GetFolderInfoByPath, REQUEST, Folder, GetFolderInfo, 1,                                                      \
      (std::int64_t rootId, const char* path, int create, int exclude, int* created, CDBFolderRec* folder),            \
      (rootId, path, create, exclude, created, folder))                                                                \
    X(78, GetFolderInfoByParent, REQUEST, Folder, GetFolderInfo, 1,                                                    \
      (std::int64_t rootId, std::int64_t parentId, const char* path, int create, int exclude, int* created,            \
       CDBFolderRec* folder),                                                                                          \
      (rootId, parentId, path, create, exclude, created, folder))                                                      \
    X(79, GetFolderInfoById, REQUEST, Folder, GetFolderInfo, 1, (std::int64_t folderId, CDBFolderRec * folder),        \
      (folderId, folder))                                                                                              \
    X(80, GetFolderPath, REQUEST, Folder, GetFolderPath, 1, (std::int64_t folderId, std::string * path),               \
      (folderId, path))                                                                                                \
    X(81, AddFolder, REQUEST, Folder, AddFolder, 0, (CDBFolderRec * folder), (folder))                                 \
    X(82, EditFolder, REQUEST, Folder, EditFolder, 1, (CDBFolderRec * folder), (folder))                               \
    X(83, DeleteFolder, REQUEST, Folder, DeleteFolder, 1, (std::int64_t folderId, int allowAssets),                    \
      (folderId, allowAssets))                                                                                         \
    X(84, GetFolderTree, REQUEST, Folder, GetFolderTree, 0,                                                            \
      (std::int64_t folderId, CollectionClass<CDBFolderRec> * folders), (folderId, folders))                           \
    X(85, MoveFolderTree, REQUEST, Folder, MoveFolderTree, 1,                                                          \
      (std::int64_t folderId, std::int64_t rootId, std::int64_t parentId), (folderId, rootId, parentId))               \
    X(86, GetFolderIDByParent, REQUEST, Folder, GetFolderID, 0,                                                        \
      (std::int64_t rootId, std::int64_t parentId, const char* path, int create, int exclude, int* created,            \
       std::int64_t* folderId),                                                                                        \
      (rootId, parentId, path, create, exclude, created, folderId))                                                    \
    X(87, SetFolderExclusionState, REQUEST, Folder, SetFolderExclusionState, 1,                                        \
      (std::int64_t folderId, int excluded), (folderId, excluded))                                                     \
    X(88, GetChildList, REQUEST, Folder, GetChildList, 1,                                                              \
      (std::int64_t folderId, CollectionClass<CDBFolderRec> * children), (folderId, children))                         \
    X(89, GetExclusionPaths, REQUEST, Folder, GetExclusionPaths, 1,                                                    \
      (std::int64_t folderId, std::vector<std::string> * paths), (folderId, paths))                                    \
    X(90, RebindFolder, REQUEST, Folder, RebindFolder, 1,                                                              \
      (std::int64_t folderId, std::int64_t rootId, const char* path), (folderId, rootId, path))                        \
    /* File and asset types */                                                                                         \
    X(91, GetFileTypeList, CUSTOM, None, None, 1, (const char* filter, ResultArray<CDBFileTypeRec>* types),            \
      (filter, types))                                                                                                 \
    X(92, AddFileType, REQUEST, FileType, AddFileType, 1, (CDBFileTypeRec * type), (type))                             \
    X(93, EditFileType, REQUEST, FileType, EditFileType, 1, (CDBFileTypeRec * type), (type))                           \
    X(94, DeleteFileType, REQUEST, FileType, DeleteFileType, 1, (std::int64_t fileTypeId), (fileTypeId))               \
    X(95, GetAssetTypeList, CUSTOM, None, None, 1, (ResultArray<CDBAssetTypeRec> * types), (types))                    \
    X(96, AddAssetType, REQUEST, FileType, AddAssetType, 1, (CDBAssetTypeRec * type), (type))                          \
    X(97, EditAssetType, REQUEST, FileType, EditAssetType, 0, (CDBAssetTypeRec * type), (type))                        \
    X(98, DeleteAssetType, REQUEST, FileType, DeleteAssetType, 0, (std::int64_t assetTypeId), (assetTypeId))           \
    X(99, AddFileTypeToAssetType, REQUEST, FileType, AddFileTypeToAssetType, 1,                                        \
      (std::int64_t fileTypeId, std::int64_t assetTypeId), (fileTypeId, assetTypeId))                                  \
    X(100, RemoveFileTypeFromAssetType, REQUEST, FileType, RemoveFileTypeFromAssetType, 0,                             \
      (std::int64_t fileTypeId, std::int64_t assetTypeId), (fileTypeId, assetTypeId))                                  \
    X(101, GetFileTypeListForAssetType, CUSTOM, None, None, 0,                                                         \
      (std::int64_t assetTypeId, ResultArray<CDBFileTypeRec>* types), (assetTypeId, types))                            \
    /* Categories */                                                                                                   \
    X(102, GetCategoryRootList, CUSTOM, None, None, 1, (ResultArray<CDBCategoryRootRec> * roots), (roots))             \
    X(103, AddCategoryRoot, REQUEST, Category, AddCategoryRoot, 1,                                                     \
      (CDBCategoryRootRec * root, std::int64_t * topCategoryId, int addTopCategory),                                   \
      (root, topCategoryId, addTopCategory))                                                                           \
    X(104, EditCategoryRoot, REQUEST, Category, EditCategoryRoot, 1, (CDBCategoryRootRec * root), (root))              \
    X(105, DeleteCategoryRoot, REQUEST, Category, DeleteCategoryRoot, 1, (std::int64_t rootId), (rootId))              \
    X(106, GetCategoryIDByRootID, REQUEST, Category, GetCategoryIDByRootID, 1,                                         \
      (std::int64_t rootId, std::int64_t * categoryId), (rootId, categoryId))                                          \
    X(107, GetCategoryInfo, REQUEST, Category, GetCategoryInfo, 1, (std::int64_t categoryId, CDBCategoryRec * category), \
      (categoryId, category))                                                                                          \
    X(108, AddCategory, REQUEST, Category, AddCategory, 1,                                                             \
      (std::int64_t parentId, std::int32_t unused1, std::int32_t unused2, CDBCategoryRec* category),                   \
      (parentId, unused1, unused2, category))                                                                          \
    X(109, EditCategory, REQUEST, Category, EditCategory, 1, (CDBCategoryRec * category), (category))                  \
    X(110, DeleteCategory, REQUEST, Category, DeleteCategory, 1, (std::int64_t categoryId, int allowChildren),         \
      (categoryId, allowChildren))                                                                                     \
    X(111, GetCategoryTree, REQUEST, Category, GetCategoryTree, 1,                                                     \
      (std::int32_t unused1, std::int32_t unused2, std::int64_t categoryId, std::int32_t depth,                        \
       CollectionClass<CDBCategoryRec>* categories),                                                                   \
      (unused1, unused2, categoryId, depth, categories))                                                               \
    X(112, MoveCategoryTree, REQUEST, Category, MoveCategoryTree, 1,                                                   \
      (std::int64_t categoryId, std::int64_t rootId, std::int64_t parentId, std::int32_t unused1,                      \
       std::int32_t unused2),                                                                                          \
      (categoryId, rootId, parentId, unused1, unused2))                                                                \
    X(113, AddAssetsToCategory, REQUEST, Category, AddAssetsToCategory, 1,                                             \
      (std::int64_t categoryId, const std::int64_t* assetIds, std::int32_t count), (categoryId, assetIds, count))      \
    X(114, RemoveAssetsFromCategory, REQUEST, Category, RemoveAssetsFromCategory, 1,                                   \
      (std::int64_t categoryId, const std::int64_t* assetIds, std::int32_t count), (categoryId, assetIds, count))      \
    X(115, GetSortOrder, REQUEST, Category, GetSortOrder, 0, (std::int64_t categoryId, Int64IdList * order),           \
      (categoryId, order))                                                                                             \
    X(116, SetSortOrder, REQUEST, Category, SetSortOrder, 0, (std::int64_t categoryId, Int64IdList * order),           \
      (categoryId, order))                                                                                             \
    X(117, GetCategoryStatusList, CUSTOM, None, None, 1,                                                               \
      (std::int32_t unused1, std::int32_t unused2, const std::int64_t* assetIds, std::int32_t count,                   \
       ResultArray<CategoryStatusEntry>* statuses),                                                                    \
      (unused1, unused2, assetIds, count, statuses))                                                                   \
    X(118, CopyCategoryTree, REQUEST, Category, CopyCategoryTree, 1,                                                   \
      (std::int64_t categoryId, std::int64_t rootId, std::int64_t parentId, std::int64_t beforeId,                     \
       std::int64_t* copyId),                                                                                          \
      (categoryId, rootId, parentId, beforeId, copyId))                                                                \
    X(119, MergeCategories, REQUEST, Category, MergeCategories, 1, (std::int64_t categoryId, std::int64_t intoId),     \
      (categoryId, intoId))                                                                                            \
    X(120, IsAssetCategorized, REQUEST, Category, IsAssetCategorized, 1,                                               \
      (const std::int64_t* assetIds, std::int32_t* flags, std::int32_t count), (assetIds, flags, count))               \
    X(121, UncategorizeAssets, REQUEST, Category, UncategorizeAssets, 1,                                               \
      (const std::int64_t* assetIds, std::int32_t count), (assetIds, count))                                          \
    /* Lookup lists */                                                                                                 \
    X(122, GetLookupListList, CUSTOM, None, None, 0, (ResultArray<CDBLookupListRec> * lists), (lists))                 \
    X(123, AddLookupList, REQUEST, LookupList, AddLookupList, 0, (CDBLookupListRec * list), (list))                    \
    X(124, EditLookupList, REQUEST, LookupList, EditLookupList, 0, (CDBLookupListRec * list), (list))                  \
    X(125, DeleteLookupList, REQUEST, LookupList, DeleteLookupList, 0, (std::int64_t listId), (listId))                \
    X(126, GetLookupListItemArray, CUSTOM, None, None, 1,                                                              \
      (std::int64_t listId, ResultArray<CDBLookupListItemRec>* items), (listId, items))                                \
    X(127, GetLookupListItemCollection, REQUEST, LookupList, GetLookupListItemList, 1,                                 \
      (std::int64_t listId, CollectionClass<CDBLookupListItemRec>* items), (listId, items))                            \
    X(128, GetLookupListItemInfo, REQUEST, LookupList, GetLookupListItemInfo, 1,                                       \
      (std::int64_t itemId, CDBLookupListItemRec * item), (itemId, item))                                              \
    X(129, AddLookupListItem, REQUEST, LookupList, AddLookupListItem, 1, (CDBLookupListItemRec * item), (item))        \
    X(130, EditLookupListItem, REQUEST, LookupList, EditLookupListItem, 1, (CDBLookupListItemRec * item), (item))      \
    X(131, DeleteLookupListItem, REQUEST, LookupList, DeleteLookupListItem, 1, (std::int64_t itemId), (itemId))        \
    /* Asynchronous jobs */                                                                                            \
    X(132, AsyncGetOrphanAssetCheckRecMap, CUSTOM, None, None, 0, (AsyncOrphanCallback callback, void* userData),      \
      (callback, userData))                                                                                            \
    X(133, AsyncRestoreGenerateRestoreRecs, CUSTOM, None, None, 0,                                                     \
      (AsyncCountCallback callback, void* userData, std::shared_ptr<RestoreRecordArguments> arguments),                \
      (callback, userData, arguments))                                                                                 \
    X(134, AsyncOptimizeDB, CUSTOM, None, None, 0,                                                                     \
      (AsyncTextCallback callback, void* userData, std::shared_ptr<OptimizeArguments> arguments),                      \
      (callback, userData, arguments))                                                                                 \
    X(135, AsyncExportCatalog, CUSTOM, None, None, 0,                                                                  \
      (AsyncTextCallback callback, void* userData, std::shared_ptr<ExportArguments> arguments),                        \
      (callback, userData, arguments))                                                                                 \
    X(136, AsyncImportCatalog, CUSTOM, None, None, 0,                                                                  \
      (AsyncTextCallback callback, void* userData, std::shared_ptr<ImportArguments> arguments),                        \
      (callback, userData, arguments))                                                                                 \
    X(137, AsyncBackupCatalog, CUSTOM, None, None, 0,                                                                  \
      (AsyncTextCallback callback, void* userData, std::shared_ptr<BackupArguments> arguments),                        \
      (callback, userData, arguments))                                                                                 \
    X(138, AsyncRestoreCatalog, CUSTOM, None, None, 0,                                                                 \
      (AsyncTextCallback callback, void* userData, std::shared_ptr<RestoreArguments> arguments),                       \
      (callback, userData, arguments))                                                                                 \
    X(139, AsyncConvertDatabase, CUSTOM, None, None, 0,                                                                \
      (AsyncConversionCallback callback, void* userData, std::shared_ptr<ConversionArguments> arguments),              \
      (callback, userData, arguments))                                                                                 \
    X(140, AsyncImportCatalogFromConnection, CUSTOM, None, None, 0,                                                    \
      (AsyncTextCallback callback, void* userData, std::shared_ptr<ImportFromConnectionArguments> arguments),          \
      (callback, userData, arguments))                                                                                 \
    X(141, AsyncBackupGenerateBackupRecs, CUSTOM, None, None, 0,                                                       \
      (AsyncCountCallback callback, void* userData, std::shared_ptr<BackupRecordArguments> arguments),                 \
      (callback, userData, arguments))                                                                                 \
    X(142, AsyncConvertAmbryx, CUSTOM, None, None, 0,                                                                  \
      (AsyncMapCallback callback, void* userData, std::shared_ptr<AmbryxArguments> arguments),                         \
      (callback, userData, arguments))                                                                                 \
    /* Queries and conversion */                                                                                       \
    X(143, GetReScanVector, REQUEST, Query, GetReScanVector, 1, (std::unique_ptr<Int64IdList> * list), (list))          \
    X(144, SetImageTypeMap, REQUEST, Maintenance, SetImageTypeMap, 1, (const ImageTypeMap* map), (map))                \
    X(145, GetAmbryxVersion, REQUEST, Query, GetAmbryxVersion, 1, (int* version, const char* path), (version, path))   \
    X(146, ConvertDatabase, CUSTOM, None, None, 1,                                                                     \
      (int version, CDBCatalogInfoRec* info, const char* sourcePath), (version, info, sourcePath))                     \
    /* Maintenance and backup */                                                                                       \
    X(147, BackupInit, CUSTOM, None, None, 1, (int* ticket), (ticket))                                                 \
    X(148, BackupUninit, CUSTOM, None, None, 1, (int closeConnection), (closeConnection))                              \
    X(149, CopyCatalogFiles, CUSTOM, None, None, 0,                                                                    \
      (std::int64_t backupValue, const char* destination, std::int32_t number), (backupValue, destination, number))    \
    X(150, BackupCatalog, CUSTOM, None, None, 1,                                                                       \
      (const char* target, std::int32_t flags, std::int32_t word1, std::int32_t word2),                                \
      (target, flags, word1, word2))                                                                                   \
    X(151, ExportCatalog, CUSTOM, None, None, 0,                                                                       \
      (const char* file, std::int32_t number, std::int32_t format, const char* text, const std::int64_t* ids,          \
       std::int32_t count, const char* text2, const char* text3),                                                      \
      (file, number, format, text, ids, count, text2, text3))                                                          \
    X(152, BackupAddAssetBackupRecs, CUSTOM, None, None, 1, (CDBBackupAssetRec * records, std::int32_t count),         \
      (records, count))                                                                                                \
    X(153, BackupGenerateBackupRecs, CUSTOM, None, None, 0, (ResultArray<CDBBackupAssetRec> * records), (records))     \
    X(154, GetLastFullBackupInfo, REQUEST, Maintenance, GetLastFullBackupInfo, 0,                                      \
      (DBFileTime * when, std::string * where), (when, where))                                                         \
    X(155, GetLastIncrementalBackupInfo, REQUEST, Maintenance, GetLastIncrementalBackupInfo, 0,                        \
      (DBFileTime * when, std::string * where), (when, where))                                                         \
    X(156, OptimizeDB, CUSTOM, None, None, 0, (std::int32_t options), (options))                                       \
    X(157, RemoveOrphans, CUSTOM, None, None, 1,                                                                       \
      (const std::int64_t* assetIds, std::int32_t assetCount, const std::int64_t* folderIds,                           \
       std::int32_t folderCount),                                                                                      \
      (assetIds, assetCount, folderIds, folderCount))                                                                  \
    X(158, ReplaceCatalogFolder, CUSTOM, None, None, 0, (const char* restoredFolder), (restoredFolder))                \
    X(159, RestoreCatalog, CUSTOM, None, None, 0, (const char* path, std::int32_t number), (path, number))             \
    X(160, ImportCatalog, CUSTOM, None, None, 0,                                                                       \
      (const char* file, const char* text, std::int32_t format, std::int32_t number, const char* text2,                \
       const char* text3),                                                                                             \
      (file, text, format, number, text2, text3))                                                                      \
    X(161, ConvertDatabaseExclusive, CUSTOM, None, None, 0,                                                            \
      (int version, CDBCatalogInfoRec* info, const char* sourcePath, ResultArray<std::string>* texts),                 \
      (version, info, sourcePath, texts))                                                                              \
    X(162, ImportCatalogFromCD, CUSTOM, None, None, 1,                                                                 \
      (const char* source, CDBFolderRootRec* root, std::int32_t word), (source, root, word))                           \
    X(163, RemoveFolderContents, CUSTOM, None, None, 0, (std::int64_t folderId), (folderId))                           \
    X(164, UpgradeDatabase, CUSTOM, None, None, 1, (), ())                                                             \
    X(165, GetBackupSize, CUSTOM, None, None, 1,                                                                       \
      (CDBBackupUnitRec * unit, double* databaseBytes, double* thumbnailBytes, double* pictureBytes,                   \
       std::int32_t* pictureCount),                                                                                    \
      (unit, databaseBytes, thumbnailBytes, pictureBytes, pictureCount))                                               \
    X(166, GetBackupList, REQUEST, Maintenance, GetBackupList, 1, (std::vector<CDBBackupUnitRec> * units), (units))    \
    X(167, AddBackupUnit, CUSTOM, None, None, 1, (std::int64_t existingRunId, CDBBackupUnitRec * unit),                \
      (existingRunId, unit))                                                                                           \
    X(168, RemoveBackupUnit, CUSTOM, None, None, 1, (std::int64_t unitId), (unitId))                                   \
    X(169, GetBackupAssets, CUSTOM, None, None, 1,                                                                     \
      (std::int64_t unitId, CollectionClass<CDBBackupAssetRec>* assets), (unitId, assets))                             \
    X(170, AddBackupAssetInfo, CUSTOM, None, None, 1, (std::int64_t unitId, CDBBackupAssetRec * asset),                \
      (unitId, asset))                                                                                                 \
    X(171, GetRestoreAssets, REQUEST, Maintenance, GetRestoreAssets, 1,                                                \
      (CDBIDVector * runs, std::vector<CDBBackupAssetRec>* assets), (runs, assets))                                    \
    X(172, AddBackupSpanDiscID, CUSTOM, None, None, 1, (std::int64_t unitId, std::int64_t discId), (unitId, discId))   \
    X(173, RebindSpecialFolder, REQUEST, Maintenance, RebindSpecialFolder, 1,                                          \
      (const char* oldPath, const char* newPath), (oldPath, newPath))                                                  \
    /* Sync devices */                                                                                                 \
    X(174, GetSyncDeviceList, REQUEST, SyncDevice, GetSyncDeviceList, 1,                                               \
      (CollectionClass<CDBSyncDeviceRec> * devices), (devices))                                                        \
    X(175, AddSyncDevice, REQUEST, SyncDevice, AddSyncDevice, 1, (CDBSyncDeviceRec * device), (device))                \
    X(176, EditSyncDevice, REQUEST, SyncDevice, EditSyncDevice, 1, (CDBSyncDeviceRec * device), (device))              \
    X(177, DeleteSyncDevice, REQUEST, SyncDevice, DeleteSyncDevice, 1, (std::int64_t deviceId), (deviceId))            \
    X(178, GetJoinSyncDeviceAssetListBySyncDevice, REQUEST, SyncDevice, GetJoinSyncDeviceAssetListBySyncDevice, 1,     \
      (std::int64_t deviceId, std::int32_t word, CollectionClass<CDBJoinSyncDeviceAssetRec>* joins),                  \
      (deviceId, word, joins))                                                                                         \
    X(179, GetJoinSyncDeviceAssetInfo, REQUEST, SyncDevice, GetJoinSyncDeviceAssetInfo, 0,                             \
      (std::int64_t joinId, CDBJoinSyncDeviceAssetRec * join), (joinId, join))                                         \
    X(180, AddJoinSyncDeviceAsset, REQUEST, SyncDevice, AddJoinSyncDeviceAsset, 1,                                     \
      (CDBJoinSyncDeviceAssetRec * join), (join))                                                                      \
    X(181, EditJoinSyncDeviceAsset, REQUEST, SyncDevice, EditJoinSyncDeviceAsset, 0,                                   \
      (CDBJoinSyncDeviceAssetRec * join), (join))                                                                      \
    X(182, DeleteJoinSyncDeviceAsset, REQUEST, SyncDevice, DeleteJoinSyncDeviceAsset, 1, (std::int64_t joinId),        \
      (joinId))                                                                                                        \
    X(183, DeleteJoinRecsMarkedForDeletion, REQUEST, SyncDevice, DeleteJoinRecsMarkedForDeletion, 0,                   \
      (std::int64_t deviceId), (deviceId))                                                                             \
    /* Photo shares */                                                                                                 \
    X(184, GetShareDefinitionList, REQUEST, PhotoShare, GetShareDefinitionList, 1,                                     \
      (CollectionClass<CDBShareDefinitionRec> * shares), (shares))                                                     \
    X(185, AddShareDefinition, REQUEST, PhotoShare, AddShareDefinition, 1, (CDBShareDefinitionRec * share), (share))   \
    X(186, EditShareDefinition, REQUEST, PhotoShare, EditShareDefinition, 1, (CDBShareDefinitionRec * share), (share)) \
    X(187, DeleteShareDefinition, REQUEST, PhotoShare, DeleteShareDefinition, 1, (std::int64_t shareId), (shareId))    \
    X(188, GetShareDefinitionFolderID, REQUEST, PhotoShare, GetShareDefinitionFolderID, 1,                             \
      (std::int64_t shareId, std::int64_t * folderId), (shareId, folderId))                                            \
    X(189, GetShareDefinitionCategoryID, REQUEST, PhotoShare, GetShareDefinitionCategoryID, 1,                         \
      (std::int64_t shareId, std::int64_t * categoryId), (shareId, categoryId))                                        \
    /* Spare and diagnostic */                                                                                         \
    X(190, SpareEntry190, BASE0, None, None, 0, (std::string text), (text))                                            \
    X(191, SpareEntry191, BASE0, None, None, 0, (std::string text), (text))                                            \
    X(192, CCOMDBLocalServerCreatePooledConnection, CUSTOM, None, None, 0, (), ())                                     \
    X(193, CreatePooledExclusiveConnection, CUSTOM, None, None, 0, (), ())                                             \
    X(194, CreatePooledConnection, CUSTOM, None, None, 0, (), ())                                                      \
    X(195, NoOperation195, CUSTOM, None, None, 0, (), ())                                                              \
    X(196, CheckPooledConnection, CUSTOM, None, None, 0, (), ())

// Dispatch on the form and the facade flag.
#define LUMVEX_IF_FACADE_1(...) __VA_ARGS__
#define LUMVEX_IF_FACADE_0(...)
#define LUMVEX_IF_INTERFACE_REQUEST(...) __VA_ARGS__
#define LUMVEX_IF_INTERFACE_CUSTOM(...) __VA_ARGS__
#define LUMVEX_IF_INTERFACE_BASE(...) __VA_ARGS__
#define LUMVEX_IF_INTERFACE_BASE0(...) __VA_ARGS__
#define LUMVEX_IF_INTERFACE_NONE(...)
#define LUMVEX_IF_OVERRIDE_REQUEST(...) __VA_ARGS__
#define LUMVEX_IF_OVERRIDE_CUSTOM(...) __VA_ARGS__
#define LUMVEX_IF_OVERRIDE_BASE(...)
#define LUMVEX_IF_OVERRIDE_BASE0(...)
#define LUMVEX_IF_OVERRIDE_NONE(...)
#define LUMVEX_IF_REQUEST_REQUEST(...) __VA_ARGS__
#define LUMVEX_IF_REQUEST_CUSTOM(...)
#define LUMVEX_IF_REQUEST_BASE(...)
#define LUMVEX_IF_REQUEST_BASE0(...)
#define LUMVEX_IF_REQUEST_NONE(...)
// What the protocol interface's own body answers.
#define LUMVEX_BASE_ANSWER_REQUEST 512
#define LUMVEX_BASE_ANSWER_CUSTOM 512
#define LUMVEX_BASE_ANSWER_BASE 512
#define LUMVEX_BASE_ANSWER_BASE0 0
#define LUMVEX_BASE_ANSWER_NONE 512
