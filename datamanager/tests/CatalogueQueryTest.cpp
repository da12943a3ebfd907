// Catalogue queries of the browse thread over a real catalogue: the data-manager context's
// browse-and-scan manager runs them as the catalogue's background asset-list query, whose
// batches become the view filter's entries.

#include "datamanager/BrowseAndScanManager.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "model/Category.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

using namespace DataManager;
using dmtest::Day;

// The view filter as far as a catalogue query fills it: it passes every entry.
class ResultFilter : public IBrowseViewFilter {
public:
    void SetBrowsing(int flag) override { browsing = flag; }
    void FilterEntries(const CDirRefTable& source, CDirRefTable& destination) override
    {
        for (std::int32_t i = 0; i < source.GetCount(); ++i)
            destination.Add(source[i]);
    }
    void SetEntries(const CDirRefTable& entries) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        entries_ = entries;
    }
    void AppendEntries(const CDirRefTable& entries) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            entries_.Add(entries[i]);
    }
    void CopyFilterEntries(CDirRefTable& destination) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        destination = entries_;
    }
    void SetFolderCustomOrder(int) override {}
    void Rebrowse(int, int, WPARAM) override {}
    int GetSortField() override { return 4; }

    std::vector<std::string> Paths()
    {
        std::lock_guard<std::mutex> hold(lock_);
        std::vector<std::string> paths;
        for (std::int32_t i = 0; i < entries_.GetCount(); ++i)
            paths.push_back(entries_[i]->GetPath());
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    std::atomic<int> browsing{0};

private:
    std::mutex lock_;
    CDirRefTable entries_;
};

class CatalogueQueryTest : public ::testing::Test {
protected:
    CatalogueQueryTest() : modelScope(&plugIns) { uitest::TestApplication(); }

    void SetUp() override
    {
        openedThreads = ThreadLib::Initialize() != 0; // the model may have opened them
        ASSERT_TRUE(catalogue.Open());
        context =
            std::make_unique<DataManager::CDataManagerContext>(catalogue.Folder(), "", &catalogue.layer.GetProtocols());
    }
    void TearDown() override
    {
        if (context)
            context->Shutdown();
        context.reset();
        if (requestsStarted)
            CDBCommunicationLayer::Instance().Shutdown();
        catalogue.Close();
        if (openedThreads)
            ThreadLib::Shutdown();
    }

    // Background queries are requests of the process's asynchronous request service.
    void StartRequestService()
    {
        ASSERT_EQ(CDBCommunicationLayer::Instance().Start(nullptr), 1);
        requestsStarted = true;
    }

    // A category holding the pictures given.
    CCategory Category(const std::string& name, const std::vector<std::string>& pictures)
    {
        if (!categories)
            categories = context->OpenCategoryDatabase("");
        return catalogue.AddCategory(*categories, name, pictures);
    }
    // The request of a catalogue query (kind 1) with the flags the view filter gives.
    CBrowseParam Query()
    {
        CBrowseParam request;
        request.browseKind = 1;
        request.viewFilter = &filter;
        request.queryFlags = 0x0400;
        return request;
    }
    // What the browse of the request put into the view filter.
    std::vector<std::string> Browse(const CBrowseParam& request)
    {
        context->GetBrowseAndScanManager()->Browse(request, nullptr);
        EXPECT_TRUE(uitest::RunUntil([&] { return filter.browsing.load() == 0; }));
        return filter.Paths();
    }

    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope modelScope;
    testsupport::TempDir folder{"lumvex-catalogue-query"};
    dmtest::PictureCatalogue catalogue{folder.path()};
    std::unique_ptr<DataManager::CDataManagerContext> context;
    std::unique_ptr<CategoryDatabase> categories;
    ResultFilter filter;
    bool openedThreads = false;
    bool requestsStarted = false;
};

TEST_F(CatalogueQueryTest, CategoriesAndDateRangesListTheirPictures)
{
    StartRequestService();
    const std::string a = catalogue.AddPicture("trips/a.jpg", Day(2004, 3, 10));
    const std::string b = catalogue.AddPicture("trips/b.jpg", Day(2004, 5, 1));
    const std::string c = catalogue.AddPicture("home/c.jpg", Day(2004, 3, 20));
    const CCategory trips = Category("Trips", {a, b});
    const CCategory empty = Category("Empty", {});
    std::int64_t created = 0;
    ASSERT_NE(context->GetMetadataManager(), nullptr);
    context->GetMetadataManager()->GetDatabaseFieldID(11, &created); // the file's creation time
    ASSERT_NE(created, 0);

    const struct {
        const char* label;
        std::vector<CCategory> categories;
        std::vector<CCalendarDateRange> ranges;
        std::vector<std::string> found;
    } cases[] = {
        {"the category's pictures, from both folders' records", {trips}, {}, {a, b}},
        {"a category without pictures", {empty}, {}, {}},
        {"the pictures of March", {}, {{Day(2004, 3, 1), Day(2004, 3, 31)}}, {c, a}},
        {"the category in March", {trips}, {{Day(2004, 3, 1), Day(2004, 3, 31)}}, {a}},
    };
    for (const auto& one : cases) {
        CBrowseParam request = Query();
        request.categories = std::vector<CCategory>(one.categories.begin(), one.categories.end());
        request.dateRanges = one.ranges;
        request.queryValueA = static_cast<int>(static_cast<std::uint32_t>(created));
        request.queryValueB = static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(created) >> 32));
        std::vector<std::string> expected = one.found;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Browse(request), expected) << one.label;
    }
}

TEST_F(CatalogueQueryTest, AQueryTheCatalogueRefusesEndsEmptyAndACancelledOneStopsIt)
{
    const std::string a = catalogue.AddPicture("trips/a.jpg", Day(2004, 3, 10));
    CBrowseParam request = Query();
    request.categories.push_back(Category("Trips", {a}));
    // Without the request service nothing is started: the browse ends with nothing.
    EXPECT_TRUE(Browse(request).empty());

    StartRequestService();
    EXPECT_EQ(Browse(request), std::vector<std::string>{a});
    // Cancelled at once: whether the catalogue had begun or not, the job ends without a result.
    filter.SetEntries(CDirRefTable());
    CBrowseAndScanManager* scans = context->GetBrowseAndScanManager();
    scans->Browse(request, nullptr);
    scans->CancelAllJobs();
    EXPECT_EQ(scans->CancelAndWait(), 1);
    EXPECT_TRUE(filter.Paths().empty());
}

} // namespace
