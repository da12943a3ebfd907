#pragma once
// The business connection's adapters, one per area of the service's calls. Each area's base
// answers DB_STATUS_NOT_SUPPORTED for every call, and its adapter overrides the calls the business
// layer offers. The adapters reach the interface objects through the connection at each call,
// since a new connect makes them anew.
//
// Threads: as ServiceConnection.

#include "catalogue/service/ServiceConnection.h"
#include "core/DBStatus.h"

#include <memory>

class CDBConnection;

// Every call of an area answers that the business layer does not offer it; the adapters below
// override the calls it does offer.
#define LUMVEX_UNBUILT_CALL(area, id, call, params, args)                                                              \
    int call params override                                                                                           \
    {                                                                                                                  \
        return DB_STATUS_NOT_SUPPORTED;                                                                                \
    }
#define LUMVEX_UNBUILT_AREA(area)                                                                                      \
    class Unbuilt##area##Calls : public area##Calls {                                                                  \
    public:                                                                                                            \
        LUMVEX_CALLS_OF(area, LUMVEX_UNBUILT_CALL)                                                                     \
    };
LUMVEX_BUSINESS_AREAS(LUMVEX_UNBUILT_AREA)
#undef LUMVEX_UNBUILT_AREA
#undef LUMVEX_UNBUILT_CALL

std::unique_ptr<AssetCalls> MakeAssetAdapter(CDBConnection& connection);
std::unique_ptr<QueryCalls> MakeQueryAdapter(CDBConnection& connection);
std::unique_ptr<FieldSetCalls> MakeFieldSetAdapter(CDBConnection& connection);
std::unique_ptr<ThumbnailCalls> MakeThumbnailAdapter(CDBConnection& connection);
std::unique_ptr<FolderCalls> MakeFolderAdapter(CDBConnection& connection);
std::unique_ptr<CategoryCalls> MakeCategoryAdapter(CDBConnection& connection);
std::unique_ptr<FileTypeCalls> MakeFileTypeAdapter(CDBConnection& connection);
std::unique_ptr<LookupListCalls> MakeLookupListAdapter(CDBConnection& connection);
std::unique_ptr<SyncDeviceCalls> MakeSyncDeviceAdapter(CDBConnection& connection);
std::unique_ptr<PhotoShareCalls> MakePhotoShareAdapter(CDBConnection& connection);
std::unique_ptr<MaintenanceCalls> MakeMaintenanceAdapter(CDBConnection& connection);
