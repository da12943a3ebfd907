// The browser window closed after the Organize views on a real X server, as a new user found it:
// a browser on a folder of pictures with every pane shown, the items of the Organize pane (the
// catalogue's People category among them) and a calendar range visited, back to the folder
// from the Folders pane, a click on a picture, and the window closed: by Ctrl+W, by the
// frame's own close, and by the program's exit. The frame's posted delete must end cleanly
// (a history item of the view filter released after the window's data-manager context had
// gone was a use after free, which AddressSanitizer reports; without it the program crashed
// at exit). And the Folders pane's tree below the folder holds its folders, labelled by name,
// never its plain files, and its archives only when "ShowArchivesInTree" says so. A window
// closed early does not undo at the program's end a setting changed later in another.
// An Xvfb runs this executable's on-screen cases; skipped with a message where Xvfb or
// xdotool is missing.

#include "AppTestSupport.h"

#include "BrowserListSupport.h"
#include "OnScreenSteps.h"
#include "browser/BrowserPanes.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "browser/trees/FolderTreeCtrl.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/OptionsBrowser.h"
#include "core/RegKey.h"
#include "model/FolderFactory.h"
#include "model/ModelResources.h"
#include "model/VirtualFolder.h"
#include "options/OptionsDlg.h"
#include "options/OptionsDlgTemplate.h"
#include "options/OptionsResources.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

namespace {

// Three browsers in turn, each closed its own way after the views: by Ctrl+W, by the frame's
// close, and by the program's exit (every window closed, then the program ends).
TEST(BrowserCloseOnScreen, EveryWayOfClosingABrowserAfterTheOrganizeViewsEndsCleanly)
{
    testsupport::RunOnScreenCase({.filter = "BrowserCloseOnScreenRun.DISABLED_CloseEachWay",
                                  .width = 1280,
                                  .height = 900,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

TEST(BrowserCloseOnScreen, ASlideShowWithSubfoldersPassesALinkToTheFolderAboveBy)
{
    testsupport::RunOnScreenCase({.filter = "BrowserCloseOnScreenRun.DISABLED_SlideShowWithSubfolders",
                                  .width = 1280,
                                  .height = 900,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// A second browser opened and closed, then the first one's view changed by F12 and the
// program ended: the view mode the user chose last is the one kept.
TEST(BrowserCloseOnScreen, TheLastChangeOfAnOptionWinsOverAWindowClosedBefore)
{
    testsupport::RunOnScreenCase({.filter = "BrowserCloseOnScreenRun.DISABLED_LastChangeWins",
                                  .width = 1280,
                                  .height = 900,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

TEST(BrowserCloseOnScreen, TheFoldersTreeHoldsFoldersByNameAndArchivesOnlyWhenAsked)
{
    testsupport::RunOnScreenCase({.filter = "BrowserCloseOnScreenRun.DISABLED_FoldersTree",
                                  .width = 1280,
                                  .height = 900,
                                  .screenshot = testsupport::Screenshot::None});
}

// The Folders page's "show archives" switch turned on and off in the Options dialog, and the
// filters dialog's hidden files switch turned off, each confirmed: the open browser's Folders
// tree shows or drops the archive and the hidden folder at once, without a new start.
TEST(BrowserCloseOnScreen, ArchivesAndHiddenFoldersFollowTheirSwitchesInTheFoldersTreeAtOnce)
{
    testsupport::RunOnScreenCase({.filter = "BrowserCloseOnScreenRun.DISABLED_FilterSwitchesTakeEffect",
                                  .width = 1280,
                                  .height = 900,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// Run by the cases above on their X server.
class BrowserCloseOnScreenRun : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by BrowserCloseOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        archiveExtensions.push_back("zip");
        SetShowArchivesInTree(false);
        // A folder of pictures with sub-folders, a text file and an archive, names with spaces
        // and Chinese among them.
        const Qt::GlobalColor colours[] = {Qt::darkCyan, Qt::darkRed, Qt::darkGreen};
        const char* names[] = {"p0.jpg", "sea view.jpg", "家人 合照.jpg"};
        for (int i = 0; i < 3; ++i) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(colours[i]);
            ASSERT_TRUE(image.save(QString::fromStdString(pictures.file(names[i])), "JPEG"));
        }
        for (const char* folder : {"Holiday 2024/inner", "家庭 照片", "plain"})
            std::filesystem::create_directories(pictures.file(folder));
        std::ofstream(pictures.file("notes.txt")) << "text";
        std::ofstream(pictures.file("plain/only.jpg")) << "not a picture";
        std::ofstream(pictures.file("Holiday 2024/sea.jpg")) << "not a picture";
        // A zip archive holding one picture.
        const std::string staged = pictures.file(".inside.jpg");
        QImage inside(64, 48, QImage::Format_RGB32);
        inside.fill(Qt::darkBlue);
        ASSERT_TRUE(inside.save(QString::fromStdString(staged), "JPEG"));
        const testsupport::ToolAnswer zipped = testsupport::RunToolAnswer(
            {"python3", "-c", "import sys, zipfile; zipfile.ZipFile(sys.argv[1], 'w').write(sys.argv[2], 'inside.jpg')",
             pictures.file("album one.zip"), staged});
        ASSERT_EQ(zipped.status, 0) << zipped.output;
        std::filesystem::remove(staged);
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        SetShowArchivesInTree(false);
    }

    static void SetShowArchivesInTree(bool on)
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.WriteDword("ShowArchivesInTree", on ? 1 : 0);
    }

    // A browser on the folder with every pane shown, once its three pictures are listed.
    CBrowser* OpenOnPictures()
    {
        CBrowser* browser = OpenBrowserOn(pictures.path(), 1200, 850,
                                          {ID_PANE_FOLDERS, ID_PANE_ORGANISE, ID_PANE_CALENDAR, ID_PANE_SEARCH,
                                           ID_PANE_PROPERTIES, ID_PANE_PREVIEW, ID_PANE_IMAGE_BASKET});
        if (!browser)
            return nullptr;
        browser->GetTaskPane()->show();
        // The Folders tree opens deep down to the folder: room for its labels, once the panes
        // shown have taken their initial sizes (which would undo a size given before).
        uitest::RunPending();
        browser->resizeDocks({browser->GetFolderPane()}, {640}, Qt::Horizontal);
        EXPECT_TRUE(Listed(browser));
        folderItems = browser->GetCurrentList()->GetItemCount();
        return browser;
    }
    // The list shows the browse's entries (the three pictures among them).
    static bool Listed(CBrowser* browser, int count = 3)
    {
        return uitest::RunUntil(
            [&] { return browser->GetCurrentList()->GetItemCount() >= count && !browser->GetViewFilter()->IsBusy(); },
            10000);
    }
    static void Settle(CBrowser* browser)
    {
        uitest::RunUntil([&] { return !browser->GetViewFilter()->IsBusy(); }, 10000);
        uitest::RunUntilDrawn();
    }
    // The switch (box) of the dialog that the keys open set as asked and the dialog confirmed;
    // with a page, the box is on the Options dialog's Folders page, reached by a click on its
    // name first.
    bool SetSwitch(CBrowser* browser, const char* keys, int page, int box, bool on)
    {
        const auto dialog = [] { return QApplication::activeModalWidget(); };
        const auto options = [&] { return dynamic_cast<COptionsDlg*>(dialog()); };
        // The page holding the box: the dialog itself outside the Options dialog.
        const auto boxes = [&]() -> QWidget* {
            if (!dialog())
                return nullptr;
            if (!page)
                return dialog();
            return options() && options()->CurrentPage() == options()->FindPage(page) ? options()->CurrentPage()
                                                                                       : nullptr;
        };
        const auto button = [&] {
            return boxes() ? qobject_cast<QAbstractButton*>(GetDlgItem(boxes(), box)) : nullptr;
        };
        apptest::Steps steps;
        steps
            .Then(
                "the browser", [] { return true; }, [&] { return apptest::PressKeys(browser, keys); })
            .Then(
                "the dialog",
                [&] {
                    return dialog() && dialog()->windowHandle() && dialog()->windowHandle()->isExposed() &&
                           (!page || (options() && options()->CurrentPage()));
                },
                [&] {
                    // Above its owner, where a window manager keeps a modal dialog; this server has none.
                    dialog()->raise();
                    return true;
                })
            .Then(
                "the dialog on top",
                [&] {
                    QWidget* under = QApplication::widgetAt(dialog()->mapToGlobal(dialog()->rect().center()));
                    return under && under->window() == dialog();
                },
                [&] {
                    if (!page)
                        return true;
                    auto* pages = dialog()->findChild<QTreeWidget*>();
                    const auto found = pages ? pages->findItems(QString::fromUtf8("資料夾"),
                                                                Qt::MatchRecursive | Qt::MatchExactly)
                                             : QList<QTreeWidgetItem*>();
                    if (found.empty())
                        return false;
                    pages->scrollToItem(found.front());
                    return apptest::ClickOn(pages->viewport(), pages->visualItemRect(found.front()).center());
                })
            .Then(
                "the page with the switch", [&] { return button() && button()->isVisible(); },
                [&] {
                    if (button()->isChecked() == on)
                        return true;
                    // On the box itself: the control reaches past its label, where a click does nothing.
                    return apptest::ClickOn(button(), QPoint(8, button()->height() / 2));
                })
            .Then(
                "the switch set", [&] { return button() && button()->isChecked() == on; },
                [&] { return apptest::ClickOn(GetDlgItem(dialog(), IDOK)); })
            .Then("the dialog closed", [&] { return !dialog(); });
        return steps.Run();
    }
    static QStandardItem* RowBelow(QStandardItem* folder, const std::string& label)
    {
        for (int row = 0; row < folder->rowCount(); ++row)
            if (folder->child(row)->text().toStdString() == label)
                return folder->child(row);
        return nullptr;
    }
    // A left click on the tree's item, as the mouse gives it.
    static void ClickItem(QTreeView* tree, QStandardItem* item)
    {
        tree->scrollTo(item->index());
        // On the label, just past the icon (a row is wider than its label).
        const QRect row = tree->visualRect(item->index());
        const QPoint at(row.left() + std::min(row.width() / 2, tree->iconSize().width() + 10), row.center().y());
        const QPoint global = tree->viewport()->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &press);
        QCoreApplication::sendEvent(tree->viewport(), &release);
    }
    static std::vector<QStandardItem*> AllItems(QStandardItemModel& model)
    {
        std::vector<QStandardItem*> items;
        std::function<void(QStandardItem*)> walk = [&](QStandardItem* under) {
            for (int row = 0; row < under->rowCount(); ++row) {
                items.push_back(under->child(row));
                walk(under->child(row));
            }
        };
        walk(model.invisibleRootItem());
        return items;
    }

    // Every item of the Organize pane in turn (People among them; with everyItem false
    // People and the first item only), a calendar range, the folder again from the Folders
    // pane, and a click on a picture.
    void VisitViews(CBrowser* browser, bool everyItem)
    {
        // The panes may share a tab group: the one clicked is brought to the front.
        browser->GetCategoryPane()->raise();
        CCategoryTreeCtrl* organize = browser->GetCategoryPane()->GetTree();
        ASSERT_NE(organize, nullptr);
        ASSERT_TRUE(uitest::RunUntil([&] { return organize->isVisible(); }, 10000));
        const QString people = QString::fromUtf8(ModelString(IDS_CATEGORY_PEOPLE));
        ASSERT_TRUE(uitest::RunUntil(
            [&] { return !organize->Model().findItems(people, Qt::MatchRecursive | Qt::MatchExactly).empty(); }, 10000))
            << "the Organize pane shows the People category";
        organize->expandAll();
        std::vector<QStandardItem*> items = AllItems(organize->Model());
        if (!everyItem)
            items.resize(1);
        int visited = 0;
        for (QStandardItem* item : items) {
            ClickItem(organize, item);
            Settle(browser);
            visited += browser->GetViewFilter()->HasMode(kFilterCategories) ? 1 : 0;
        }
        if (everyItem) {
            EXPECT_GT(visited, 0) << "the Organize items gave category views";
        }
        ClickItem(organize, organize->Model().findItems(people, Qt::MatchRecursive | Qt::MatchExactly).front());
        Settle(browser);
        EXPECT_TRUE(browser->GetViewFilter()->HasMode(kFilterCategories));

        SYSTEMTIME st{};
        st.wYear = 2024;
        st.wMonth = 5;
        st.wDay = 1;
        FILETIME start{}, end{};
        SystemTimeToFileTime(&st, &start);
        st.wDay = 31;
        SystemTimeToFileTime(&st, &end);
        browser->BrowseDateRanges({CCalendarDateRange{start, end}}, 0);
        Settle(browser);

        // Back to the folder, from its item in the Folders tree.
        browser->GetFolderPane()->raise();
        CFolderTreeCtrl* folders = browser->GetFolderPane()->GetTree();
        ASSERT_NE(folders, nullptr);
        ASSERT_TRUE(uitest::RunUntil([&] { return folders->isVisible(); }, 10000));
        QStandardItem* folder = nullptr;
        const QString name = QString::fromStdString(std::filesystem::path(pictures.path()).filename().string());
        ASSERT_TRUE(uitest::RunUntil(
            [&] {
                const auto found = folders->Model().findItems(name, Qt::MatchRecursive | Qt::MatchExactly);
                folder = found.empty() ? nullptr : found.front();
                return folder != nullptr;
            },
            10000));
        ClickItem(folders, folder);
        EXPECT_TRUE(Listed(browser, folderItems)) << "the folder is listed again";
        EXPECT_TRUE(browser->GetViewFilter()->HasMode(kFilterFolders));
        EXPECT_GT(browser->GetViewFilter()->GetBackCount(), 2) << "the views visited are in the history";

        browser->activateWindow();
        browser->GetCurrentList()->FocusList();
        ASSERT_TRUE(uitest::RunUntil([&] { return apptest::ListHasFocus(*browser); }, 10000));
        ASSERT_TRUE(apptest::ClickListItem(*browser, 1, false));
        uitest::RunUntilDrawn();
    }

    // The browser's window is gone and its object deleted (the frame's delete is posted).
    bool Gone(const QPointer<CBrowser>& browser, HWND window)
    {
        return uitest::RunUntil(
            [&] { return app->GetBrowsers().GetCount() == 0 && !IsWindow(window) && browser.isNull(); }, 10000);
    }

    testsupport::TempDir pictures{"lumvex-close-pictures"};
    int folderItems = 0;
};

TEST_F(BrowserCloseOnScreenRun, DISABLED_CloseEachWay)
{
    StartWithCatalogue();
    // A viewer stays open, so closing a browser does not end the program before the last way.
    Viewer* viewer = app->OpenViewer(true);
    ASSERT_NE(viewer, nullptr);
    viewer->show();
    {
        SCOPED_TRACE("Ctrl+W");
        CBrowser* browser = OpenOnPictures();
        ASSERT_NE(browser, nullptr);
        VisitViews(browser, true);
        const HWND window = browser->Handle();
        const QPointer<CBrowser> object(browser);
        const std::string id = std::to_string(browser->winId());
        ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "windowfocus", "--sync", id}).status, 0);
        uitest::RunPending();
        ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "key", "ctrl+w"}).status, 0);
        EXPECT_TRUE(Gone(object, window)) << "Ctrl+W closed the browser";
    }
    {
        SCOPED_TRACE("the frame's close");
        CBrowser* browser = OpenOnPictures();
        ASSERT_NE(browser, nullptr);
        VisitViews(browser, false);
        const HWND window = browser->Handle();
        const QPointer<CBrowser> object(browser);
        EXPECT_TRUE(browser->close());
        EXPECT_TRUE(Gone(object, window));
    }
    {
        SCOPED_TRACE("the program's exit");
        CBrowser* browser = OpenOnPictures();
        ASSERT_NE(browser, nullptr);
        VisitViews(browser, false);
        const HWND window = browser->Handle();
        const QPointer<CBrowser> object(browser);
        const HWND tray = app->GetTrayWnd().Handle();
        ASSERT_TRUE(IsWindow(tray));
        SendMessage(tray, WM_TRAY_CLOSE_ALL, 0, 0);
        EXPECT_TRUE(Gone(object, window));
        EXPECT_EQ(app->GetViewers().GetCount(), 0);
        EXPECT_TRUE(uitest::RunUntil([&] { return !IsWindow(tray); }, 10000)) << "the program ends";
    }
}

TEST_F(BrowserCloseOnScreenRun, DISABLED_LastChangeWins)
{
    constexpr DWORD kThumbnails = 0, kDetails = 1; // the list's styles
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.WriteDword("FLStyle", kThumbnails);
    }
    Start();
    CBrowser* first = OpenBrowserOn(pictures.path(), 1000, 700, {});
    CBrowser* second = OpenBrowserOn(pictures.path(), 1000, 700, {});
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(Listed(first) && Listed(second));
    const auto closeByKey = [&](CBrowser* browser) {
        const QPointer<CBrowser> object(browser);
        const std::string id = std::to_string(browser->winId());
        EXPECT_EQ(testsupport::RunToolAnswer({"xdotool", "windowfocus", "--sync", id}).status, 0);
        uitest::RunPending();
        EXPECT_EQ(testsupport::RunToolAnswer({"xdotool", "key", "ctrl+w"}).status, 0);
        EXPECT_TRUE(uitest::RunUntil([&] { return object.isNull(); }, 10000)) << "Ctrl+W closed the browser";
    };
    closeByKey(second);

    const std::string id = std::to_string(first->winId());
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "windowfocus", "--sync", id}).status, 0);
    uitest::RunPending();
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "key", "F12"}).status, 0);
    ASSERT_TRUE(uitest::RunUntil(
        [&] {
            LockedSharedPtr<CFileListOptions> area = first->GetOptions()->GetFileListOptions();
            LockHolder<CFileListOptions> list(area);
            return static_cast<DWORD>(list->flStyle) == kDetails;
        },
        10000))
        << "F12 showed the details";
    closeByKey(first);
    Finish(); // the program's end
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    EXPECT_EQ(key.ReadDword("FLStyle", 0), kDetails) << "the view chosen last";
}

// The rows below the browsed folder in the Folders tree, once the tree is idle.
std::vector<std::string> RowsBelow(CFolderTreeCtrl* tree, QStandardItem* folder)
{
    std::vector<std::string> rows;
    if (tree->BusyCount() != 0)
        return rows;
    for (int row = 0; row < folder->rowCount(); ++row)
        rows.push_back(folder->child(row)->text().toStdString());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The filter switches changed while the browser is open, each confirmed in its dialog, with
// the browsed folder expanded in the Folders tree: the archive comes and goes with the Options
// dialog's switch, the hidden folder with the filters dialog's, at once and without a new
// start. The archive selected in the tree when it goes leaves the tree's caret on a row that is
// still there.
TEST_F(BrowserCloseOnScreenRun, DISABLED_FilterSwitchesTakeEffect)
{
    std::filesystem::create_directories(pictures.file(".hidden"));
    Start();
    CBrowser* browser = OpenOnPictures();
    ASSERT_NE(browser, nullptr);
    browser->GetFolderPane()->raise();
    CFolderTreeCtrl* tree = browser->GetFolderPane()->GetTree();
    ASSERT_NE(tree, nullptr);
    const QString name = QString::fromStdString(std::filesystem::path(pictures.path()).filename().string());
    QStandardItem* folder = nullptr;
    ASSERT_TRUE(uitest::RunUntil(
        [&] {
            const auto found = tree->Model().findItems(name, Qt::MatchRecursive | Qt::MatchExactly);
            folder = found.empty() ? nullptr : found.front();
            return tree->isVisible() && folder != nullptr;
        },
        10000));
    tree->expand(folder->index());
    const std::string archive = browser->GetDataContext()->GetEntry(pictures.file("album one.zip"))->GetTitle();
    const auto rows = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    ASSERT_TRUE(uitest::RunUntil(
        [&] { return RowsBelow(tree, folder) == rows({".hidden", "Holiday 2024", "plain", "家庭 照片"}); }, 10000))
        << "the archive is left out while its switch is off";

    const struct {
        const char* change;
        const char* keys;    // the dialog's
        int page;            // of the Options dialog; 0 for the filters dialog
        int box;
        bool on;
        std::vector<std::string> rows;
    } cases[] = {
        {"archives on", "alt+o", IDD_OPTIONS_FOLDERS, 3209, true,
         rows({".hidden", "Holiday 2024", "plain", "家庭 照片", archive})},
        {"hidden folders off", "alt+i", 0, 3125, false, rows({"Holiday 2024", "plain", "家庭 照片", archive})},
        {"archives off", "alt+o", IDD_OPTIONS_FOLDERS, 3209, false, rows({"Holiday 2024", "plain", "家庭 照片"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        if (!c.on && c.box == 3209) {
            QStandardItem* shown = RowBelow(folder, archive);
            ASSERT_NE(shown, nullptr);
            ClickItem(tree, shown);
            ASSERT_TRUE(uitest::RunUntil([&] { return tree->currentIndex() == shown->index(); }, 10000));
        }
        ASSERT_TRUE(SetSwitch(browser, c.keys, c.page, c.box, c.on));
        EXPECT_TRUE(uitest::RunUntil([&] { return RowsBelow(tree, folder) == c.rows; }, 10000))
            << "the tree holds " << ::testing::PrintToString(RowsBelow(tree, folder)) << ", busy "
            << tree->BusyCount();
        EXPECT_TRUE(tree->isExpanded(folder->index())) << "the folder stays open";
        EXPECT_EQ(tree->viewport()->cursor().shape(), Qt::ArrowCursor) << "the wait cursor went with the rebuild";
    }
    EXPECT_TRUE(tree->currentIndex().isValid()) << "the caret stays on a row of the tree";
    EXPECT_EQ(messageBoxes, std::vector<std::string>{});
}

// The Folders tree below the folder: its three folders by name, neither its pictures nor its
// text file; the archive only in a browser opened with "ShowArchivesInTree" on. A click on a
// folder lists that folder, and a click on the archive lists the picture inside it.
TEST_F(BrowserCloseOnScreenRun, DISABLED_FoldersTree)
{
    Start();
    ASSERT_NE(app->OpenViewer(true), nullptr);
    for (bool archives : {false, true}) {
        SCOPED_TRACE(archives ? "archives shown" : "archives hidden");
        SetShowArchivesInTree(archives);
        CBrowser* browser = OpenOnPictures();
        ASSERT_NE(browser, nullptr);
        browser->GetFolderPane()->raise();
        CFolderTreeCtrl* tree = browser->GetFolderPane()->GetTree();
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(uitest::RunUntil([&] { return tree->isVisible(); }, 10000));
        const QString name = QString::fromStdString(std::filesystem::path(pictures.path()).filename().string());
        QStandardItem* folder = nullptr;
        ASSERT_TRUE(uitest::RunUntil(
            [&] {
                const auto found = tree->Model().findItems(name, Qt::MatchRecursive | Qt::MatchExactly);
                folder = found.empty() ? nullptr : found.front();
                return folder != nullptr;
            },
            10000))
            << "the Folders tree opens down to the browsed folder";
        tree->expand(folder->index());
        const int expected = archives ? 4 : 3;
        uitest::RunUntil([&] { return folder->rowCount() >= expected && tree->BusyCount() == 0; }, 10000);
        uitest::RunUntilDrawn();
        std::vector<std::string> labels;
        for (int row = 0; row < folder->rowCount(); ++row)
            labels.push_back(folder->child(row)->text().toStdString());
        std::sort(labels.begin(), labels.end());
        std::vector<std::string> wanted{"Holiday 2024", "plain", "家庭 照片"};
        if (archives) {
            DirEntryRefCountPtr archive = browser->GetDataContext()->GetEntry(pictures.file("album one.zip"));
            ASSERT_TRUE(archive);
            wanted.push_back(archive->GetTitle());
            EXPECT_EQ(archive->GetTitle().find('/'), std::string::npos);
        }
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(labels, wanted);

        // A folder picked in the tree is listed, never an empty list.
        QStandardItem* holiday = nullptr;
        for (int row = 0; row < folder->rowCount(); ++row)
            if (folder->child(row)->text() == QStringLiteral("Holiday 2024"))
                holiday = folder->child(row);
        ASSERT_NE(holiday, nullptr);
        ClickItem(tree, holiday);
        EXPECT_TRUE(uitest::RunUntil(
            [&] {
                return browser->GetViewFilter()->GetFolderCount() == 1 &&
                       browser->GetViewFilter()->GetFolders()[0]->GetPath() == pictures.file("Holiday 2024") &&
                       browser->GetCurrentList()->GetItemCount() >= 1;
            },
            10000))
            << "Holiday 2024 lists its folder";
        if (archives) {
            // The archive opens like a folder (its node listed no files and opened nothing).
            QStandardItem* archiveItem = nullptr;
            for (int row = 0; row < folder->rowCount(); ++row)
                if (tree->GetItemEntry(folder->child(row)) &&
                    tree->GetItemEntry(folder->child(row))->GetPath() == pictures.file("album one.zip"))
                    archiveItem = folder->child(row);
            ASSERT_NE(archiveItem, nullptr);
            ClickItem(tree, archiveItem);
            EXPECT_TRUE(uitest::RunUntil(
                [&] {
                    CDirRefTable listed;
                    browser->GetCurrentList()->GetEntries(listed, true);
                    return !browser->GetViewFilter()->IsBusy() && listed.GetCount() == 1 &&
                           listed[0]->GetPath() == pictures.file("album one.zip") + "/inside.jpg";
                },
                10000))
                << "the archive lists its picture";
        }

        const HWND window = browser->Handle();
        const QPointer<CBrowser> object(browser);
        EXPECT_TRUE(browser->close());
        EXPECT_TRUE(Gone(object, window));
    }
}

// A slide show of the folder and its sub-folders, asked for by Ctrl+S and chosen in the show's
// dialog, where a sub-folder holds a link to the folder above: the show starts with the
// pictures of the tree, and Esc ends it. (The walk went round through the link until the
// program crashed.)
TEST_F(BrowserCloseOnScreenRun, DISABLED_SlideShowWithSubfolders)
{
    std::filesystem::create_directory_symlink("..", pictures.file("Holiday 2024/inner/up"));
    Start();
    ASSERT_NE(app->OpenViewer(true), nullptr);
    CBrowser* browser = OpenOnPictures();
    ASSERT_NE(browser, nullptr);
    auto dialog = [] {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->windowHandle() && modal->windowHandle()->isExposed() ? modal : nullptr;
    };
    auto shown = [] {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && (window->isFullScreen() || window->geometry() == screen))
                return window;
        return static_cast<QWidget*>(nullptr);
    };
    // The show's choice of the folder with its sub-folders.
    const QString withSubfolders = QString::fromUtf8("目前資料夾及其子資料夾中的所有媒體");
    QComboBox* contents = nullptr;
    QElapsedTimer moved;
    apptest::Steps steps;
    steps
        .Then(
            "the listed folder", [] { return true; }, [&] { return apptest::PressKeys(browser, "ctrl+s"); })
        .Then(
            "the show's dialog",
            [&] {
                QWidget* modal = dialog();
                for (QComboBox* combo : modal ? modal->findChildren<QComboBox*>() : QList<QComboBox*>())
                    if (combo->isVisible() && combo->findText(withSubfolders) >= 0)
                        contents = combo;
                return contents != nullptr;
            },
            [&] {
                moved.start();
                return apptest::FocusWindow(contents);
            })
        .Then(
            "the contents box",
            [&] {
                if (contents->hasFocus())
                    return true;
                // Tab goes from control to control until the box has the caret.
                if (moved.elapsed() > 300) {
                    moved.start();
                    apptest::Keys("Tab");
                }
                return false;
            },
            [&] {
                return apptest::Keys(contents->findText(withSubfolders) > contents->currentIndex() ? "Down" : "Up");
            })
        .Then(
            "the folder and its sub-folders chosen",
            [&] {
                return !QApplication::activePopupWidget() &&
                       contents->currentText() == withSubfolders;
            },
            [&] {
                // Without a window manager the dialog may lie under the browser: it is raised
                // before its OK is clicked.
                QWidget* modal = dialog();
                const std::string id = std::to_string(modal->winId());
                if (testsupport::RunToolAnswer({"xdotool", "windowraise", id}).status != 0)
                    return false;
                for (QPushButton* button : modal->findChildren<QPushButton*>())
                    if (button->isVisible() && button->text() == QString::fromUtf8("確定"))
                        return apptest::ClickOn(button);
                return false;
            })
        .Then(
            "the show", [&] { return shown() != nullptr; }, [&] { return apptest::PressKeys(shown(), "Escape"); })
        .Then("the show ended", [&] { return shown() == nullptr; });
    EXPECT_TRUE(steps.Run());
}

} // namespace
