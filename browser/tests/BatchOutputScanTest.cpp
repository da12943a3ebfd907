// A file written by a batch tool is registered in the catalogue of the data manager's own
// context and scanned through its scan queue with the window's thumbnail and date options.

#include "browser/tests/BrowserTestSupport.h"

#include "browser/BatchOutputCatalogue.h"
#include "browser/testing/RecordingBrowser.h"
#include "catalogue/service/CommunicationLayer.h"
#include "core/DBRecords.h"
#include "datamanager/DataManagerContext.h"

#include <fstream>
#include <map>
#include <mutex>

namespace browsertest {
namespace {

// The catalogue as far as registering and scanning one file use it: folders and assets get ids,
// JPEG files have a type; each written record and each scan question is kept.
class ScanCatalogue : public CDBProtocolInterface {
public:
    struct Written {
        std::string name;
        DBFileTime databaseDate;
    };
    std::vector<Written> WrittenRecords()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return written_;
    }
    std::vector<int> EmbeddedAsked()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return embeddedAsked_;
    }

    int GetFolderRootList(CLocalDatabase*, ResultArray<CDBFolderRootRec>* roots) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        roots->Allocate(static_cast<std::int32_t>(roots_.size()));
        for (std::size_t i = 0; i < roots_.size(); ++i)
            (*roots)[static_cast<std::int32_t>(i)] = roots_[i];
        return 513;
    }
    int AddFolderRoot(CLocalDatabase*, CDBFolderRootRec* root, std::int64_t* folderId) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        root->folderRootId = static_cast<std::int64_t>(roots_.size()) + 1;
        roots_.push_back(*root);
        *folderId = Id(folders_, {root->folderRootId, "/"});
        return 513;
    }
    int GetFolderInfoByPath(CLocalDatabase*, std::int64_t rootId, const char* path, int, int, int* created,
                            CDBFolderRec* folder) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        folder->folderId = Id(folders_, {rootId, path ? path : ""});
        folder->folderRootId = rootId;
        if (created)
            *created = 0;
        return 513;
    }
    int GetFolderInfoByParent(CLocalDatabase*, std::int64_t rootId, std::int64_t parentId, const char* name, int, int,
                              int* created, CDBFolderRec* folder) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        folder->folderId = Id(folders_, {rootId, std::to_string(parentId) + "/" + (name ? name : "")});
        folder->folderRootId = rootId;
        folder->parentId = parentId;
        if (created)
            *created = 0;
        return 513;
    }
    int GetFileTypeList(CLocalDatabase*, const char*, ResultArray<CDBFileTypeRec>* types) override
    {
        types->Allocate(1);
        (*types)[0].fileTypeId = 7;
        (*types)[0].extensionList = "JPG";
        return 513;
    }
    int GetAssetID(CLocalDatabase*, std::int64_t folderId, const char* name, std::int64_t* assetId) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        const auto found = assets_.find({folderId, name ? name : ""});
        if (found == assets_.end())
            return 1014;
        *assetId = found->second;
        return 513;
    }
    int GetScanInfo(CLocalDatabase*, AssetRecPointers* records, std::uint32_t, Int64IdList*, int,
                    int useEmbeddedThumbnails, int, std::int32_t, std::int32_t) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        embeddedAsked_.push_back(useEmbeddedThumbnails);
        for (CDBAssetRec* record : *records) {
            const bool known = assets_.count({record->folderId, record->name}) != 0;
            record->lookupStatus = known ? 1 : 3;
        }
        return 513;
    }
    int UpdateAssets(CLocalDatabase*, CDBAssetRec* records, std::int32_t count, std::int32_t* notFound, int) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (std::int32_t i = 0; i < count; ++i) {
            CDBAssetRec& record = records[i];
            record.assetId = Id(assets_, {record.folderId, record.name});
            record.lookupStatus = 1;
            written_.push_back({record.name, record.databaseDate});
        }
        if (notFound)
            *notFound = 0;
        return 513;
    }

private:
    using Key = std::pair<std::int64_t, std::string>;
    std::int64_t Id(std::map<Key, std::int64_t>& ids, const Key& key)
    {
        std::int64_t& id = ids[key];
        if (id == 0)
            id = next_++;
        return id;
    }

    std::mutex lock_;
    std::vector<CDBFolderRootRec> roots_;
    std::map<Key, std::int64_t> folders_, assets_;
    std::vector<Written> written_;
    std::vector<int> embeddedAsked_;
    std::int64_t next_ = 100;
};

class WrittenFileScan : public BrowserFixture {
protected:
    void TearDown() override
    {
        window_.reset();
        context.Shutdown();
        BrowserFixture::TearDown();
    }
    RecordingBrowser& Window(int embedded, int dateMode, FILETIME date)
    {
        window_ = std::make_unique<RecordingBrowser>(&context);
        LockedSharedPtr<CFileListOptions> area = window_->GetOptions()->GetFileListOptions();
        LockHolder<CFileListOptions> options(area);
        options->useEmbeddedThumbnails = embedded;
        options->dateMode = dateMode;
        options->specificDateTime = date;
        return *window_;
    }
    std::string Write(const std::string& name)
    {
        const std::string path = MakeFolder("out") + "/" + name;
        std::ofstream(path) << "written";
        return path;
    }

    ScanCatalogue catalogue;
    DataManager::CDataManagerContext context{"/catalogues/Main", "", &catalogue};

private:
    std::unique_ptr<RecordingBrowser> window_;
};

TEST_F(WrittenFileScan, TheWrittenFileIsCataloguedAndScannedWithTheWindowsOptions)
{
    const FILETIME fixed{0x12345678, 0x01D00000};
    struct Row {
        const char* name;
        int embedded;
        int dateMode;
        bool dated; // the record carries the fixed date (the EXIF date mode finds none here)
    } rows[] = {
        {"fixed.jpg", 0, 3, true},
        {"exif.jpg", 1, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingBrowser& window = Window(row.embedded, row.dateMode, fixed);
        const std::string path = Write(row.name);
        // Held, so that the context's cache keeps the entry the registration works on.
        DirEntryRefCountPtr entry = context.GetEntry(path);
        ASSERT_TRUE(entry);
        RegisterWrittenFile(path, &window);

        EXPECT_GT(entry->GetAssetID(kLoadCacheOnly), 0) << "the file has its record";
        const FILETIME scanned = entry->GetLastScanTime();
        EXPECT_TRUE(scanned.dwLowDateTime != 0 || scanned.dwHighDateTime != 0) << "the queued scan ran";
        const std::vector<ScanCatalogue::Written> written = catalogue.WrittenRecords();
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back().name, row.name) << "the scan wrote its record";
        EXPECT_EQ(written.back().databaseDate == DBFileTime(fixed), row.dated);

        // Registered again unchanged: the scan only asks the catalogue, with the window's
        // thumbnail choice.
        const std::size_t asked = catalogue.EmbeddedAsked().size();
        RegisterWrittenFile(path, &window);
        ASSERT_EQ(catalogue.EmbeddedAsked().size(), asked + 1);
        EXPECT_EQ(catalogue.EmbeddedAsked().back(), row.embedded);
        EXPECT_EQ(catalogue.WrittenRecords().size(), written.size()) << "nothing new to write";
    }
}

} // namespace
} // namespace browsertest
