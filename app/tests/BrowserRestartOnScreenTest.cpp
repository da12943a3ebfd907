// A picture's catalogue edits across a quit and a new start of the program, on a real X server,
// made as a new user makes them: in a browser on a folder of three pictures the first is rated
// 5 with Ctrl+5, given the keyword "seaside" in the properties pane (Ctrl+K) and a title there,
// and put in People from the Organize pane's menu. The program then quits the way the tray's
// exit does, and a new application starts on the same user data: browsing the folder shows the
// picture's badges, and the properties pane its title, rating, keyword and People ticked; the
// Organize pane's People lists the picture, marked in People, with the same fields. (After a
// restart the folder once showed no badges and an empty properties pane, and the People view
// had lost the keyword and the tick.)
// An Xvfb runs this executable's on-screen cases; skipped with a message where Xvfb or
// xdotool is missing.

#include "AppTestSupport.h"

#include "BrowserListSupport.h"
#include "app/TrayWnd.h"
#include "browser/BrowserPanes.h"
#include "browser/PropertyBar.h"
#include "browser/filelist/RatingPopup.h"
#include "browser/panes/KeywordEntry.h"
#include "browser/panes/PropsDatabaseDlg.h"
#include "browser/trees/CategoryResources.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "browser/viewfilter/ViewFilter.h"
#include "model/ModelResources.h"
#include "platform/xbase/XBase.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace browser_restart_on_screen_test {

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;
const char kTitle[] = "Sunset at the pier";
const char kKeyword[] = "seaside";

TEST(BrowserRestartOnScreen, EditsMadeBeforeAQuitAreShownAfterANewStartFromTheFolderAndFromTheCategory)
{
    testsupport::RunOnScreenCase({.filter = "BrowserRestartOnScreenRun.DISABLED_EditQuitAndStartAgain",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// The same in a folder whose name holds a backslash ("AC\DC"): its picture's edits were shown,
// then gone after the new start, the catalogue having refused the folder without a word.
TEST(BrowserRestartOnScreen, EditsInAFolderNamedWithABackslashAreShownAfterANewStart)
{
    testsupport::RunOnScreenCase({.filter = "BrowserRestartOnScreenRun.DISABLED_EditQuitAndStartAgainInABackslashFolder",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// A rating and a title the catalogue cannot take (another program holds the picture's row) are
// told, and the picture keeps showing what the catalogue holds: both were shown as made, and
// gone after a new start, without a word.
TEST(BrowserRestartOnScreen, ARatingAndATitleTheCatalogueRefusesAreToldAndNotShown)
{
    testsupport::RunOnScreenCase({.filter = "BrowserRestartOnScreenRun.DISABLED_EditsTheCatalogueRefuses",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// The fills of the badges' pictures, which a selected cell draws opaque.
const QColor kRatingStar(255, 200, 40);
const QColor kTextBadge(40, 120, 200);
const QColor kCategoryBadge(60, 160, 60);

// What the browser shows of the selected picture's catalogue fields: the badges drawn on its
// cell, the properties pane's database page, and the Organize pane's mark on People.
struct Shown {
    bool ratingBadge = false;
    bool textBadge = false;
    bool categoryBadge = false;
    std::string title;
    int rating = 0;
    std::string keywords;
    bool peopleListed = false; // in the page's line of categories
    bool peopleTicked = false; // the page's People box
    int peopleMark = 0;        // the Organize pane's: 2 when the whole selection is in People

    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << "{badges: rating " << shown.ratingBadge << ", text " << shown.textBadge << ", category "
         << shown.categoryBadge << "; title \"" << shown.title << "\", rating " << shown.rating << ", keywords \""
         << shown.keywords << "\", People listed " << shown.peopleListed << ", ticked " << shown.peopleTicked
         << ", marked " << shown.peopleMark << "}";
}

const Shown kEdited{true, true, true, kTitle, 5, kKeyword, true, true, 2};

QImage GrabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

bool HasColour(const QImage& image, const QRect& rect, const QColor& colour)
{
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (std::abs(seen.red() - colour.red()) < 16 && std::abs(seen.green() - colour.green()) < 16 &&
                std::abs(seen.blue() - colour.blue()) < 16)
                return true;
        }
    return false;
}

// The mouse moved to the widget's point and its button clicked, through the X server.
bool ClickOn(QWidget* widget, const QPoint& at, int button = 1)
{
    const QPoint global = widget->mapToGlobal(at);
    return testsupport::RunToolAnswer({"xdotool", "mousemove", "--sync", std::to_string(global.x()),
                                       std::to_string(global.y()), "click", std::to_string(button)})
               .status == 0;
}

bool PressKeys(QWidget* window, const char* keys)
{
    const std::string id = std::to_string(window->winId());
    return testsupport::RunToolAnswer({"xdotool", "windowfocus", "--sync", id}).status == 0 &&
           testsupport::RunToolAnswer({"xdotool", "key", keys}).status == 0;
}

bool Type(const char* text)
{
    return testsupport::RunToolAnswer({"xdotool", "type", text}).status == 0;
}

// Clicks the action of that text in the next popup menu once the X server shows the menu. The
// menu runs an event loop of its own, in which the timer goes on.
class MenuPicker {
public:
    explicit MenuPicker(QString text) : text_(std::move(text))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Pick(); });
        timer_.start();
    }
    bool Picked() const { return picked_; }

private:
    void Pick()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->windowHandle() || !menu->windowHandle()->isExposed())
            return;
        timer_.stop();
        for (QAction* action : menu->actions())
            if (action->text() == text_ && action->isEnabled()) {
                picked_ = ClickOn(menu, menu->actionGeometry(action).center());
                return;
            }
        menu->close();
    }

    QString text_;
    QTimer timer_;
    bool picked_ = false;
};

// One asset's row of the catalogue locked by another opener of the table, as another program
// writing it holds it; let go when destroyed.
class HeldAssetRow {
public:
    HeldAssetRow(const std::string& catalogue, std::int64_t assetId)
    {
        code4init(&engine_);
        engine_.accessMode = OPEN4DENY_NONE;
        data_ = d4open(&engine_, (catalogue + "/Asset.dbf").c_str());
        FIELD4* id = data_ ? d4field(data_, "ASSET_ID") : nullptr;
        for (int rc = id ? d4top(data_) : -1; rc == 0 && !held_; rc = d4skip(data_, 1))
            if (static_cast<std::int64_t>(f4double(id)) == assetId)
                held_ = d4lock(data_, d4recNo(data_)) == 0;
    }
    ~HeldAssetRow()
    {
        if (data_) {
            d4unlock(data_);
            d4close(data_);
        }
        code4initUndo(&engine_);
    }
    HeldAssetRow(const HeldAssetRow&) = delete;
    HeldAssetRow& operator=(const HeldAssetRow&) = delete;
    bool Held() const { return held_; }

private:
    CODE4 engine_;
    DATA4* data_ = nullptr;
    bool held_ = false;
};

// Run by the cases above on their X server.
class BrowserRestartOnScreenRun : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by BrowserRestartOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // The user's choice: thumbnails show the badge of a title, notes or keywords too.
        apptest::WriteGlobalDword("ShowMetadataOverlay", 1);
        const QColor colours[] = {QColor(90, 90, 90), QColor(150, 150, 150), QColor(30, 30, 30)};
        const char* names[] = {"a pier.jpg", "b harbour.jpg", "c dunes.jpg"};
        for (int i = 0; i < 3; ++i) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(colours[i]);
            ASSERT_TRUE(image.save(QString::fromStdString(pictures.file(names[i])), "JPEG"));
        }
        picture = pictures.file(names[0]);
        people = QString::fromUtf8(ModelString(IDS_CATEGORY_PEOPLE));
    }

    // A browser on the folder with the Organize and properties panes shown, once its pictures
    // are listed.
    CBrowser* OpenOnPictures()
    {
        CBrowser* browser =
            OpenBrowserOn(folder, kScreenWidth - 40, kScreenHeight - 60, {ID_PANE_ORGANISE, ID_PANE_PROPERTIES});
        if (!browser)
            return nullptr;
        EXPECT_TRUE(Listed(browser, 3));
        return browser;
    }
    static bool Listed(CBrowser* browser, int count)
    {
        return uitest::RunUntil(
            [&] { return browser->GetCurrentList()->GetItemCount() == count && !browser->GetViewFilter()->IsBusy(); },
            10000);
    }
    // A click on the list's first item, which must be the picture.
    bool SelectPicture(CBrowser* browser)
    {
        browser->activateWindow();
        browser->GetCurrentList()->FocusList();
        return uitest::RunUntil([&] { return apptest::ListHasFocus(*browser); }, 10000) &&
               apptest::ClickListItem(*browser, 0, false) && uitest::RunUntil([&] {
                   DirEntryRefCountPtr focused = browser->GetCurrentList()->GetFocusedEntry();
                   return focused && focused->GetPath() == picture &&
                          browser->GetCurrentList()->GetSelectedCount() == 1;
               });
    }

    // The Organize pane's tree, brought to the front, once it holds People.
    CCategoryTreeCtrl* Organize(CBrowser* browser)
    {
        browser->GetCategoryPane()->raise();
        CCategoryTreeCtrl* tree = browser->GetCategoryPane()->GetTree();
        if (!tree || !uitest::RunUntil([&] { return tree->isVisible() && PeopleItem(tree); }, 10000))
            return nullptr;
        return tree;
    }
    QStandardItem* PeopleItem(CBaseCategoryTreeCtrl* tree) const
    {
        const auto found = tree->Model().findItems(people, Qt::MatchRecursive | Qt::MatchExactly);
        return found.empty() ? nullptr : found.front();
    }
    // A point on the item's label, past its icon.
    static QPoint OnLabel(QTreeView* tree, QStandardItem* item)
    {
        tree->scrollTo(item->index());
        const QRect row = tree->visualRect(item->index());
        return QPoint(row.left() + std::min(row.width() / 2, tree->iconSize().width() + 10), row.center().y());
    }

    // What the browser shows of the picture, selected in its list.
    Shown Read(CBrowser* browser) const
    {
        Shown shown;
        ReadBadges(browser, &shown);
        CPropsDatabaseDlg* page = browser->GetPropertiesPane()->GetDatabasePage();
        if (page && page->Caption()) {
            shown.title = page->Caption()->text().toStdString();
            shown.rating = page->Rating()->GetValue();
            shown.keywords = page->GetKeywordEdit()->GetText();
            shown.peopleListed = page->Categories()->toPlainText().contains(people);
            if (CCategoryTreeCtrl* boxes = page->GetCategoryTree())
                if (QStandardItem* item = PeopleItem(boxes))
                    shown.peopleTicked = boxes->GetItemStateImage(item) == 2;
        }
        CCategoryTreeCtrl* organize = browser->GetCategoryPane()->GetTree();
        if (QStandardItem* item = organize ? PeopleItem(organize) : nullptr)
            shown.peopleMark = organize->GetNodeStatus(organize->GetItemNode(item));
        return shown;
    }
    // The badges drawn on the cell of the list's first item, read from the screen.
    static void ReadBadges(CBrowser* browser, Shown* shown)
    {
        FileListControl* list = apptest::HostedList(*browser);
        CBrowserFileListController* controller = browser->GetFileListController();
        RECT cell{};
        if (!list || !controller || !list->GetItemBounds(0, &cell))
            return;
        const RECT area = list->GetOverlayAreaRect();
        QWidget* viewport = list->CurrentView()->viewport();
        const QImage screen = GrabScreen();
        auto drawn = [&](int record, const QColor& fill) {
            const RECT& at = controller->GetOverlayRecords()[std::size_t(record)].rect;
            const QPoint corner(cell.left + area.left + at.left, cell.top + area.top + at.top);
            return HasColour(screen, QRect(viewport->mapToGlobal(corner), QSize(16, 16)), fill);
        };
        // The records of the category, rating and text badges.
        shown->categoryBadge = drawn(2, kCategoryBadge);
        shown->ratingBadge = drawn(4, kRatingStar);
        shown->textBadge = drawn(6, kTextBadge);
    }
    // Waits until the browser shows the picture as edited.
    ::testing::AssertionResult ShowsEdited(CBrowser* browser) const
    {
        uitest::RunUntil([&] { return Read(browser) == kEdited; }, 15000);
        const Shown shown = Read(browser);
        if (shown == kEdited)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << ::testing::PrintToString(shown);
    }

    // The edits, by the keys and panes a user takes.
    void Edit(CBrowser* browser)
    {
        ASSERT_TRUE(SelectPicture(browser));
        DirEntryRefCountPtr entry = browser->GetCurrentList()->GetFocusedEntry();
        // Only a picture in the catalogue keeps a title or a keyword: the rating puts it there.
        ASSERT_TRUE(PressKeys(browser, "ctrl+5"));
        ASSERT_TRUE(uitest::RunUntil([&] { return entry->GetRating(kLoadCatalogueOnly) == 5; }, 10000))
            << "Ctrl+5 rates the picture 5";

        CPropertyBar2* properties = browser->GetPropertiesPane();
        ASSERT_TRUE(PressKeys(browser, "ctrl+k"));
        ASSERT_TRUE(uitest::RunUntil(
            [&] {
                return properties->GetKeywordEditor() && QApplication::focusWidget() == properties->GetKeywordEditor();
            },
            10000))
            << "Ctrl+K puts the caret in the keywords";
        CPropsDatabaseDlg* page = properties->GetDatabasePage();
        ASSERT_TRUE(uitest::RunUntil([&] { return page->CurrentRequest() > 0; }, 10000));
        ASSERT_TRUE(Type(kKeyword));
        ASSERT_TRUE(uitest::RunUntil([&] { return page->GetKeywordEdit()->GetText() == kKeyword; }, 10000));
        ASSERT_TRUE(PressKeys(browser, "Return"));
        ASSERT_TRUE(uitest::RunUntil([&] { return !page->IsEdited(CPropsDatabaseDlg::kKeywords); }, 10000))
            << "Enter writes the keywords";

        ASSERT_TRUE(ClickOn(page->Caption(), page->Caption()->rect().center()));
        ASSERT_TRUE(uitest::RunUntil([&] { return QApplication::focusWidget() == page->Caption(); }, 10000));
        ASSERT_TRUE(Type(kTitle));
        ASSERT_TRUE(uitest::RunUntil([&] { return page->Caption()->text() == QString::fromUtf8(kTitle); }, 10000));
        ASSERT_TRUE(PressKeys(browser, "Return"));
        ASSERT_TRUE(uitest::RunUntil([&] { return entry->GetCaption(kLoadCatalogueOnly) == kTitle; }, 10000))
            << "Enter writes the title";

        // People, from the Organize pane's menu of the category.
        CCategoryTreeCtrl* organize = Organize(browser);
        ASSERT_NE(organize, nullptr) << "the Organize pane shows People";
        QStandardItem* item = PeopleItem(organize);
        MenuPicker picker(QString::fromUtf8(CategoryString(ID_CATEGORY_ASSIGN)));
        ASSERT_TRUE(ClickOn(organize->viewport(), OnLabel(organize, item), 3));
        ASSERT_TRUE(uitest::RunUntil([&] { return picker.Picked(); }, 10000)) << "the menu's Assign item";
        ASSERT_TRUE(uitest::RunUntil([&] { return entry->IsInCategory(true) != 0; }, 10000))
            << "the picture is put in People";
        EXPECT_FALSE(browser->GetViewFilter()->HasMode(kFilterCategories)) << "the folder stays listed";
    }

    // Ends the program as the tray's exit does, and the application object with it.
    void QuitAsTheTrayDoes()
    {
        const HWND tray = app->GetTrayWnd().Handle();
        ASSERT_TRUE(IsWindow(tray));
        SendMessage(tray, WM_TRAY_CLOSE_ALL, 0, 0);
        ASSERT_TRUE(uitest::RunUntil([&] { return !IsWindow(tray); }, 10000)) << "the program ends";
        EXPECT_EQ(app->GetBrowsers().GetCount(), 0);
        Exit();
        app.reset();
        exited = false;
        uitest::RunPending();
    }

    // The three pictures moved into a folder of that name below the first folder.
    void MovePicturesInto(const std::string& name)
    {
        const std::string moved = pictures.file(name);
        std::filesystem::create_directories(moved);
        for (const char* file : {"a pier.jpg", "b harbour.jpg", "c dunes.jpg"})
            std::filesystem::rename(pictures.file(file), moved + "/" + file);
        folder = moved;
        picture = moved + "/a pier.jpg";
    }

    void EditQuitAndStartAgain();

    testsupport::TempDir pictures{"lumvex-restart-pictures"};
    std::string folder = pictures.path();
    std::string picture;
    QString people;
};

TEST_F(BrowserRestartOnScreenRun, DISABLED_EditQuitAndStartAgain)
{
    EditQuitAndStartAgain();
}

TEST_F(BrowserRestartOnScreenRun, DISABLED_EditQuitAndStartAgainInABackslashFolder)
{
    MovePicturesInto("AC\\DC");
    EditQuitAndStartAgain();
}

TEST_F(BrowserRestartOnScreenRun, DISABLED_EditsTheCatalogueRefuses)
{
    StartWithCatalogue();
    CBrowser* browser = OpenOnPictures();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(SelectPicture(browser));
    DirEntryRefCountPtr entry = browser->GetCurrentList()->GetFocusedEntry();
    ASSERT_TRUE(PressKeys(browser, "ctrl+2"));
    ASSERT_TRUE(uitest::RunUntil([&] { return entry->GetRating(kLoadCatalogueOnly) == 2; }, 10000))
        << "Ctrl+2 rates the picture 2 while the catalogue is free";
    ASSERT_EQ(messageBoxes, std::vector<std::string>{});
    CDataManagerContext* context = browser->GetDataContext();
    ASSERT_NE(context, nullptr);
    HeldAssetRow held(context->GetCataloguePath(), entry->GetAssetID(kLoadCacheOnly));
    ASSERT_TRUE(held.Held());
    const std::vector<std::string> told{ModelString(IDS_CATALOGUE_CHANGE_NOT_STORED)};

    ASSERT_TRUE(PressKeys(browser, "ctrl+5"));
    ASSERT_TRUE(uitest::RunUntil([&] { return !messageBoxes.empty(); }, 10000)) << "the refused rating is told";
    EXPECT_EQ(messageBoxes, told);
    EXPECT_EQ(entry->GetRating(kLoadCacheOnly), 2) << "the picture shows the rating the catalogue holds";
    CPropsDatabaseDlg* page = browser->GetPropertiesPane()->GetDatabasePage();
    EXPECT_TRUE(uitest::RunUntil([&] { return page->Rating()->GetValue() == 2; }, 10000))
        << "the properties pane shows " << page->Rating()->GetValue();

    messageBoxes.clear();
    ASSERT_TRUE(ClickOn(page->Caption(), page->Caption()->rect().center()));
    ASSERT_TRUE(uitest::RunUntil([&] { return QApplication::focusWidget() == page->Caption(); }, 10000));
    ASSERT_TRUE(Type(kTitle));
    ASSERT_TRUE(uitest::RunUntil([&] { return page->Caption()->text() == QString::fromUtf8(kTitle); }, 10000));
    ASSERT_TRUE(PressKeys(browser, "Return"));
    ASSERT_TRUE(uitest::RunUntil([&] { return !messageBoxes.empty(); }, 10000)) << "the refused title is told";
    EXPECT_EQ(messageBoxes, told);
    EXPECT_EQ(entry->GetCaption(kLoadCacheOnly), "");
}

void BrowserRestartOnScreenRun::EditQuitAndStartAgain()
{
    StartWithCatalogue();
    {
        SCOPED_TRACE("the run that edits");
        CBrowser* browser = OpenOnPictures();
        ASSERT_NE(browser, nullptr);
        Edit(browser);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(SelectPicture(browser));
        EXPECT_TRUE(ShowsEdited(browser));
    }
    QuitAsTheTrayDoes();
    ASSERT_FALSE(HasFatalFailure());

    StartWithCatalogue();
    CBrowser* browser = OpenOnPictures();
    ASSERT_NE(browser, nullptr);
    {
        SCOPED_TRACE("the folder after a new start");
        ASSERT_TRUE(SelectPicture(browser));
        EXPECT_TRUE(ShowsEdited(browser));
    }
    {
        SCOPED_TRACE("People after a new start");
        CCategoryTreeCtrl* organize = Organize(browser);
        ASSERT_NE(organize, nullptr);
        ASSERT_TRUE(ClickOn(organize->viewport(), OnLabel(organize, PeopleItem(organize))));
        ASSERT_TRUE(uitest::RunUntil([&] { return browser->GetViewFilter()->HasMode(kFilterCategories); }, 10000));
        ASSERT_TRUE(Listed(browser, 1)) << "People lists the picture alone";
        ASSERT_TRUE(SelectPicture(browser));
        EXPECT_TRUE(ShowsEdited(browser));
    }
    EXPECT_EQ(messageBoxes, std::vector<std::string>{});
}

} // namespace

} // namespace browser_restart_on_screen_test
