// A browser window over a real catalogue: the category and calendar selections reach the
// catalogue through the window's view filter and data-manager context, and the pictures the
// catalogue finds fill the file list.

#include "browser/tests/BrowserTestSupport.h"

#include "browser/BrowserPanes.h"
#include "browser/calendar/CalendarMonthCtrl.h"
#include "browser/calendar/CalendarView.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "core/OptionsPanes.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "model/Category.h"
#include "platform/base/Time.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestGrab.h"
#include "testsupport/OnScreenCase.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>

#include <cstdlib>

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

// The test catalogue's files are not of the catalogue's picture or media types, which the calendar
// counts by default: it counts them by the file list's filters, which show every file.
void CountCataloguedFiles()
{
    COptions options(kOptionsKeyPath);
    {
        LockHolder<CCalendarViewOptions> hold(options.GetCalendarViewOptions());
        hold->useFileListFilters = 1;
    }
    options.SaveAll();
}

// The calendar pane end to end: a click on a day in the month control lists that day's pictures;
// a picture catalogued later on that day is counted once the catalogue's change notice reached
// the window and the view reloaded its counts.
TEST_F(BrowserCatalogueQuery, ACalendarDayListsItsPicturesAndANewPictureIsCounted)
{
    const std::string a = Picture("trips/a.jpg", Day(2004, 3, 10));
    Picture("trips/b.jpg", Day(2004, 3, 11)); // the next day
    Picture("home/c.jpg", Day(2004, 5, 1));
    CountCataloguedFiles();
    CBrowser& browser = OpenOnCatalogue();
    browser.NavigateToPath(MakeFolder("start").c_str());
    ASSERT_TRUE(Listed(browser, 0).empty());

    browser.GetCalendarPane()->show();
    CCalendarView* view = browser.GetCalendarPane()->GetView();
    ASSERT_NE(view, nullptr);
    view->resize(3 * view->Control(1)->CellWidth() + 10, 2 * view->Control(1)->CellHeight() + 40);
    browser.RouteCommand(2147); // the month control
    auto* months = static_cast<CCalendarMonthCtrl*>(view->Control(1));
    ASSERT_TRUE(uitest::RunUntil([&] { return months->HasExtent() && months->Columns() > 0; }, 20000));
    months->SetPage(CalendarDateTime(2004, 3, 1, 0, 0, 0));
    const CalendarDateTime day(2004, 3, 10, 0, 0, 0);
    ASSERT_TRUE(uitest::RunUntil([&] { return months->GetCount(day) == 1; }, 20000));

    const RECT sheet = months->GetCellRect(0, 0);
    const int e = (sheet.right - sheet.left - 2) / 7, f = (sheet.bottom - sheet.top - 2) / 8;
    const int row = (day.day - months->FirstCellDay(2004, 3)) / 7;
    const QPoint at(sheet.left + 1 + months->ColumnOf(day) * e + e / 2, sheet.top + 1 + (2 + row) * f + f / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), months->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(months, &event);
    }
    EXPECT_EQ(ListedAs(browser, {a}), (std::vector<std::string>{a}));
    EXPECT_TRUE(browser.GetViewFilter()->HasMode(kFilterCalendar));

    Picture("trips/d.jpg", Day(2004, 3, 10));
    ASSERT_TRUE(PostMessage(WindowHandle(&browser), WM_CATALOGCHANGE, 1, 0));
    EXPECT_TRUE(uitest::RunUntil([&] { return months->GetCount(day) == 2; }, 20000));
}

// The calendar pane on a real X server, in the month and in the day control: a few days selected,
// the days holding pictures drawn bold. Each case grabs the screen.
TEST(CalendarPaneOnScreen, TheMonthControlShowsSelectedDaysAndDaysWithPictures)
{
    testsupport::RunOnScreenCase(
        {.filter = "BrowserCatalogueQuery.DISABLED_CalendarPaneInMonthMode", .ignoreLeaks = true});
}

TEST(CalendarPaneOnScreen, TheDayControlShowsTheSelectedDaysHours)
{
    testsupport::RunOnScreenCase(
        {.filter = "BrowserCatalogueQuery.DISABLED_CalendarPaneInDayMode", .ignoreLeaks = true});
}

void CalendarPaneOnScreen(CBrowser& browser, int mode)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by CalendarPaneOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    browser.resize(1000, 740);
    browser.show();
    CCalendarBar* bar = browser.GetCalendarPane();
    bar->show();
    bar->raise();
    CCalendarView* view = bar->GetView();
    ASSERT_NE(view, nullptr);
    browser.RouteCommand(2146 + mode);
    CCalendarBaseCtrl* control = view->Control(mode);
    ASSERT_TRUE(uitest::RunUntil([&] { return control->isVisible() && control->HasExtent() && control->Columns() > 0; },
                                 20000));
    control->SetPage(CalendarDateTime(2004, 3, mode == 1 ? 1 : 10, 0, 0, 0));
    view->Selection() = {
        CalendarRange(CalendarDateTime(2004, 3, 10, 0, 0, 0), CalendarDateTime(2004, 3, 11, 23, 59, 59))};
    ASSERT_TRUE(uitest::RunUntil(
        [&] { return control->GetCount(CalendarDateTime(2004, 3, 10, mode == 1 ? 0 : 12, 0, 0)) > 0; }, 20000));
    control->update();
    uitest::RunUntilDrawn();
    const QImage image =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QString::fromUtf8(shot));
    const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
    EXPECT_TRUE(image.rect().intersects(onScreen));
    EXPECT_GT(uitest::DistinctColours(image, onScreen), 6u) << "sheets, selection and texts drawn";
}

TEST_F(BrowserCatalogueQuery, DISABLED_CalendarPaneInMonthMode)
{
    Picture("trips/a.jpg", Day(2004, 3, 10));
    Picture("trips/b.jpg", Day(2004, 3, 22));
    CountCataloguedFiles();
    CalendarPaneOnScreen(OpenOnCatalogue(), 1);
}

TEST_F(BrowserCatalogueQuery, DISABLED_CalendarPaneInDayMode)
{
    Picture("trips/a.jpg", Day(2004, 3, 10));
    Picture("trips/b.jpg", Day(2004, 3, 22));
    CountCataloguedFiles();
    CalendarPaneOnScreen(OpenOnCatalogue(), 2);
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
