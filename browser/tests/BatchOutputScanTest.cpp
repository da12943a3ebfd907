// A file written by a batch tool is registered in the catalogue of the data manager's own
// context and scanned through its scan queue with the window's thumbnail and date options.

#include "browser/tests/BrowserTestSupport.h"

#include "browser/BatchOutputCatalogue.h"
#include "browser/testing/RecordingBrowser.h"
#include "catalogue/service/CommunicationLayer.h"
#include "core/DBRecords.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/InMemoryCatalogue.h"

#include <fstream>
#include <mutex>

namespace browsertest {
namespace {

// The in-memory catalogue with a JPEG file type, noting the thumbnail choice of each scan question.
class ScanCatalogue : public dmtest::InMemoryCatalogue {
public:
    ScanCatalogue() { AddFileTypeRecord("JPEG", "JPG"); }
    std::vector<int> EmbeddedAsked()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return embeddedAsked_;
    }

    int GetScanInfo(CLocalDatabase* db, AssetRecPointers* records, std::uint32_t fields, Int64IdList* ids,
                    int checkThumbnails, int useEmbeddedThumbnails, int flags, std::int32_t width,
                    std::int32_t height) override
    {
        {
            std::lock_guard<std::mutex> hold(lock_);
            embeddedAsked_.push_back(useEmbeddedThumbnails);
        }
        return InMemoryCatalogue::GetScanInfo(db, records, fields, ids, checkThumbnails, useEmbeddedThumbnails, flags,
                                              width, height);
    }

private:
    std::mutex lock_;
    std::vector<int> embeddedAsked_;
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
        const std::vector<CDBAssetRec> written = catalogue.WrittenRecords();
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
