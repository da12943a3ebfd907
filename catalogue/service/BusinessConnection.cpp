#include "catalogue/service/BusinessConnection.h"

#include "catalogue/operations/DBConnection.h"
#include "catalogue/service/BusinessAdapters.h"

#include <memory>

namespace {

class BusinessConnection : public ServiceConnection {
public:
    int Connect(const char* path, int connectType) override
    {
        path_ = path ? path : "";
        connectType_ = connectType;
        return connection_.Connect(path_.c_str(), connectType);
    }
    int CreateCatalog(const char* path, int unused, int initialise) override
    {
        return connection_.CreateCatalog(path, 0, 0);
    }
    int DeleteCatalog(const char* path) override { return connection_.DeleteCatalog(path); }
    void Disconnect() override { connection_.Disconnect(); }
    bool IsConnected() override { return connection_.IsConnected() != 0; }
    const std::string& GetDBPath() const override { return path_; }
    int GetConnectType() override { return connectType_; }

    void StartOptimization(std::uint32_t flags) override { connection_.StartOptimization(static_cast<int>(flags)); }
    int EndOptimization() override { return connection_.EndOptimization(); }
    int IsOptimizing() override { return connection_.IsOptimizationOn(); }

    AssetCalls* GetAssetInterface() override { return connection_.GetAssetInterface() ? assets_.get() : nullptr; }
    QueryCalls* GetQueryInterface() override { return connection_.IsConnected() ? queries_.get() : nullptr; }
    FieldSetCalls* GetFieldSetInterface() override
    {
        return connection_.GetFieldSetInterface() ? fieldSets_.get() : nullptr;
    }
    ThumbnailCalls* GetThumbnailInterface() override
    {
        return connection_.GetThumbnailInterface() ? thumbnails_.get() : nullptr;
    }
    FolderCalls* GetFolderInterface() override { return connection_.GetFolderInterface() ? folders_.get() : nullptr; }
    FileTypeCalls* GetFileTypeInterface() override
    {
        return connection_.GetFileTypeInterface() ? fileTypes_.get() : nullptr;
    }
    CategoryCalls* GetCategoryInterface() override
    {
        return connection_.GetCategoryInterface() ? categories_.get() : nullptr;
    }
    LookupListCalls* GetLookupListInterface() override
    {
        return connection_.GetLookupListInterface() ? lookupLists_.get() : nullptr;
    }
    MaintenanceCalls* GetMaintenanceInterface() override
    {
        return connection_.IsConnected() ? maintenance_.get() : nullptr;
    }
    SyncDeviceCalls* GetSyncDeviceInterface() override
    {
        return connection_.GetSyncDeviceInterface() ? syncDevices_.get() : nullptr;
    }
    PhotoShareCalls* GetPhotoShareInterface() override
    {
        return connection_.GetPhotoShareInterface() ? photoShares_.get() : nullptr;
    }

private:
    CDBConnection connection_;
    std::string path_;
    int connectType_ = 0;
    std::unique_ptr<AssetCalls> assets_ = MakeAssetAdapter(connection_);
    std::unique_ptr<QueryCalls> queries_ = MakeQueryAdapter(connection_);
    std::unique_ptr<FieldSetCalls> fieldSets_ = MakeFieldSetAdapter(connection_);
    std::unique_ptr<ThumbnailCalls> thumbnails_ = MakeThumbnailAdapter(connection_);
    std::unique_ptr<FolderCalls> folders_ = MakeFolderAdapter(connection_);
    std::unique_ptr<FileTypeCalls> fileTypes_ = MakeFileTypeAdapter(connection_);
    std::unique_ptr<CategoryCalls> categories_ = MakeCategoryAdapter(connection_);
    std::unique_ptr<LookupListCalls> lookupLists_ = MakeLookupListAdapter(connection_);
    std::unique_ptr<SyncDeviceCalls> syncDevices_ = MakeSyncDeviceAdapter(connection_);
    std::unique_ptr<PhotoShareCalls> photoShares_ = MakePhotoShareAdapter(connection_);
    std::unique_ptr<MaintenanceCalls> maintenance_ = MakeMaintenanceAdapter(connection_);
};

} // namespace

ConnectionFactory BusinessConnectionFactory()
{
    return []() -> std::unique_ptr<ServiceConnection> { return std::make_unique<BusinessConnection>(); };
}
