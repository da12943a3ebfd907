// A browser window over a real catalogue: the category and calendar selections reach the
// catalogue through the window's view filter and data-manager context, and the pictures the
// catalogue finds fill the file list.

#include "browser/tests/BrowserTestSupport.h"

#include "browser/BrowserPanes.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "model/Category.h"
#include "platform/base/Time.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>

#include <QMessageBox>

namespace browsertest {
namespace {

using dmtest::Day;

class BrowserCatalogueQuery : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        plugIns_.AddDecoderFormat("jpg", 0);
        ASSERT_TRUE(catalogue.Open());
        // Background queries are requests of the process's asynchronous request service.
        ASSERT_EQ(CDBCommunicationLayer::Instance().Start(nullptr), 1);
        catalogueContext =
            std::make_unique<DataManager::CDataManagerContext>(catalogue.Folder(), "", &catalogue.layer.GetProtocols());
    }
    void TearDown() override
    {
        frame.reset(); // its jobs stop with it
        uitest::RunPending();
        categories.reset();
        catalogueContext->Shutdown();
        catalogueContext.reset();
        CDBCommunicationLayer::Instance().Shutdown();
        catalogue.Close();
        BrowserFixture::TearDown();
    }

    // A frame on the catalogue's context, made as the application makes it.
    CBrowser& OpenOnCatalogue()
    {
        options_.push_back(std::make_unique<COptions>(kOptionsKeyPath));
        frame = std::make_unique<CBrowser>(catalogueContext.get(), nullptr, options_.back().get(), nullptr);
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(frame->LoadFrame());
        frame->EnsureDefaultLayout();
        uitest::RunPending();
        return *frame;
    }
    // A picture catalogued as scanned once, as the calendar lists pictures.
    std::string Picture(const std::string& relative, FILETIME created)
    {
        return catalogue.AddPicture(relative, created, PictureType());
    }
    // The image type a scan gives a picture: an item of the catalogue's image-type list (the
    // calendar lists pictures alone). Made before the context's metadata manager reads the list.
    std::int64_t PictureType()
    {
        if (imageType != 0)
            return imageType;
        DataManager::CDBFSAccess* access = catalogueContext->GetDBFSAccess();
        ClientID2DBFSFMap fields;
        vClientID2LookupListID lists;
        EXPECT_EQ(access->GetFieldSet(&fields, &lists), DB_SERVICE_SUCCESS);
        CDBLookupListItemRec item;
        for (const ClientLookupList& list : lists)
            if (list.clientId == kImageTypeField)
                item.listId = list.lookupListId;
        item.key = "2";
        item.value = "JPEG";
        EXPECT_TRUE(access->AddLookupListItem(&item));
        return imageType = item.itemId;
    }
    // A category holding the pictures given.
    CCategory Category(const std::string& name, const std::vector<std::string>& pictures)
    {
        if (!categories)
            categories = catalogueContext->OpenCategoryDatabase("");
        return catalogue.AddCategory(*categories, name, pictures);
    }
    // The file list once it shows count entries; their paths, sorted.
    std::vector<std::string> Listed(CBrowser& browser, std::size_t count)
    {
        std::vector<std::string> paths;
        uitest::RunUntil(
            [&] {
                CDirRefTable entries;
                browser.GetFileList()->GetEntries(entries, true);
                paths.clear();
                for (std::int32_t i = 0; i < entries.GetCount(); ++i)
                    paths.push_back(entries[i]->GetPath());
                return paths.size() == count && !browser.GetViewFilter()->IsBusy();
            },
            20000);
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    // The file list once it shows the expected entries (sorted), or what it shows at the
    // deadline: a count alone is met by the list of the browse before, while the next is posted.
    std::vector<std::string> ListedAs(CBrowser& browser, const std::vector<std::string>& expected)
    {
        std::vector<std::string> paths;
        uitest::RunUntil(
            [&] {
                paths = Listed(browser, expected.size());
                return paths == expected;
            },
            20000);
        return paths;
    }

    dmtest::PictureCatalogue catalogue{dir_.path()};
    std::unique_ptr<DataManager::CDataManagerContext> catalogueContext;
    std::unique_ptr<CategoryDatabase> categories;
    std::unique_ptr<CBrowser> frame;
    std::int64_t imageType = 0;
    static constexpr int kImageTypeField = 28;
};

TEST_F(BrowserCatalogueQuery, CategoryAndCalendarSelectionsListTheCataloguesPictures)
{
    const std::string a = Picture("trips/a.jpg", Day(2004, 3, 10));
    const std::string b = Picture("trips/b.jpg", Day(2004, 5, 1));
    const std::string c = Picture("home/c.jpg", Day(2004, 3, 20));
    const CCategory trips = Category("Trips", {a, b});
    CBrowser& browser = OpenOnCatalogue();
    browser.NavigateToPath(MakeFolder("start").c_str());
    ASSERT_TRUE(Listed(browser, 0).empty());

    // The calendar first: the scan that follows a browse writes the files' own times (their
    // creation today) into the records of what it listed.
    browser.BrowseDateRanges({{Day(2004, 3, 1), Day(2004, 3, 31)}}, 0);
    EXPECT_EQ(Listed(browser, 2), (std::vector<std::string>{c, a}));
    browser.BrowseCategories({trips}, 0, 0, {});
    EXPECT_EQ(ListedAs(browser, {a, b}), (std::vector<std::string>{a, b}));
}

// Deleting a category in the Organize pane lets the view filter go of it: the list keeps only
// the pictures of the categories left, the category's item leaves the tree, and Back returns
// to the selection before.
TEST_F(BrowserCatalogueQuery, ADeletedCategoryLeavesTheBrowsedSelection)
{
    const std::string a = Picture("trips/a.jpg", Day(2004, 3, 10));
    const std::string b = Picture("trips/b.jpg", Day(2004, 5, 1));
    const std::string c = Picture("home/c.jpg", Day(2004, 3, 20));
    const CCategory trips = Category("Trips", {a, b});
    const CCategory home = Category("Home", {c});
    CBrowser& browser = OpenOnCatalogue();
    browser.NavigateToPath(MakeFolder("start").c_str());
    ASSERT_TRUE(Listed(browser, 0).empty());
    browser.BrowseCategories({trips, home}, 0, 0, {});
    ASSERT_EQ(Listed(browser, 3), (std::vector<std::string>{c, a, b}));

    CCategoryTreeCtrl* tree = browser.GetCategoryPane()->GetTree();
    ASSERT_NE(tree, nullptr);
    const auto itemOf = [tree](std::int64_t id) {
        return tree->FindNodeItem(tree->GetTree()->FindNodeByID(tree->GetTree()->GetRoot(), id, true));
    };
    ASSERT_NE(itemOf(home.GetID()), nullptr);
    int questions = 0;
    SetMessageBoxHook([&questions](QMessageBox&) {
        ++questions;
        return IDYES;
    });
    tree->SetCaretItem(itemOf(home.GetID()));
    tree->DeleteCategory();
    SetMessageBoxHook({});
    EXPECT_EQ(questions, 1) << "the category has pictures";

    EXPECT_EQ(Listed(browser, 2), (std::vector<std::string>{a, b}));
    CViewFilter* filter = browser.GetViewFilter();
    ASSERT_EQ(filter->GetCategories().size(), 1u);
    EXPECT_EQ(filter->GetCategories()[0].GetID(), trips.GetID());
    EXPECT_EQ(itemOf(home.GetID()), nullptr);
    ASSERT_GE(filter->GetBackCount(), 1);
    EXPECT_EQ(filter->GetBackItem(filter->GetBackCount() - 1).categoryIds,
              (std::vector<std::int64_t>{trips.GetID(), home.GetID()}));
}

} // namespace
} // namespace browsertest
