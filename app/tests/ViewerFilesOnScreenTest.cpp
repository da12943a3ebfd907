// The viewer's file commands and what its window says about the current picture, on a real X
// server with the keys a user presses: a rename (F2) and a move (Alt+M) keep the picture's
// catalogue data under its new name or place, a name that is taken is refused with the reason,
// and a copy (Alt+C) onto a taken name asks whether to replace it; after a picture fails to
// open, the window shows that failed file as the one the commands act on; the status bar's
// date and caption follow the picture shown; a viewer with no stored place opens inside the
// screen; a picture whose type has no program offers the programs that claim it; the folder
// synchronisation proposes the picture's folder, starts afresh in another
// one and stops when chosen again. Skipped where Xvfb or xdotool is missing.

#include "AppTestSupport.h"
#include "OnScreenSteps.h"

#include "app/Frames.h"
#include "dialogs/MoveCopyFilesToDlg.h"
#include "dialogs/ReplaceConfirmDialog.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "viewer/SyncFolderDlg.h"
#include "viewer/VImageView.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <filesystem>
#include <fstream>

#include <utime.h>

namespace viewer_files_on_screen_test {

namespace {

namespace fs = std::filesystem;

void RunViewerFilesCase(const char* filter)
{
    testsupport::RunOnScreenCase({.filter = filter,
                                  .width = 1024,
                                  .height = 768,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

TEST(ViewerFilesOnScreen, RenameKeepsTheCatalogueDataAndATakenNameIsRefusedWithItsReason)
{
    RunViewerFilesCase("ViewerFilesOnScreenRun.DISABLED_Rename");
}

TEST(ViewerFilesOnScreen, MoveKeepsTheCatalogueDataAndACopyOntoATakenNameAsksFirst)
{
    RunViewerFilesCase("ViewerFilesOnScreenRun.DISABLED_MoveAndCopy");
}

TEST(ViewerFilesOnScreen, AfterAFailedOpenTheWindowShowsTheFileTheCommandsActOn)
{
    RunViewerFilesCase("ViewerFilesOnScreenRun.DISABLED_FailedOpen");
}

TEST(ViewerFilesOnScreen, TheStatusBarsDateAndCaptionFollowThePictureShown)
{
    RunViewerFilesCase("ViewerFilesOnScreenRun.DISABLED_StatusBar");
}

TEST(ViewerFilesOnScreen, AViewerWithoutAStoredPlaceOpensInsideTheScreen)
{
    RunViewerFilesCase("ViewerFilesOnScreenRun.DISABLED_FirstPlace");
}

TEST(ViewerFilesOnScreen, OpeningAPictureWhoseTypeHasNoProgramOffersTheProgramsThatClaimIt)
{
    RunViewerFilesCase("ViewerFilesOnScreenRun.DISABLED_OpenWithoutAProgram");
}

TEST(ViewerFilesOnScreen, FolderSynchronisationProposesThePicturesFolderAndStopsWhenChosenAgain)
{
    RunViewerFilesCase("ViewerFilesOnScreenRun.DISABLED_SyncFolder");
}

class ViewerFilesOnScreenRun : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }

    static void WritePicture(const std::string& path, const QColor& colour)
    {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
    }

    // The application's viewer on the pictures, shown and drawn with the first one loaded.
    Viewer* ShowViewerOn(const std::vector<std::string>& paths)
    {
        Viewer* viewer = app->OpenViewer(true);
        if (!viewer)
            return nullptr;
        SendOpenRequest(viewer, paths);
        if (!uitest::RunUntil([&] { return viewer->isVisible(); }, 10000))
            return nullptr;
        uitest::RunUntil([&] { return !viewer->GetPictures()->GetImageView()->IsLoading(); }, 10000);
        uitest::RunUntilDrawn();
        return viewer;
    }

    static bool Titled(Viewer* viewer, const char* name)
    {
        return viewer->windowTitle().startsWith(QString::fromUtf8(name) + QStringLiteral(" - "));
    }

    // Whether the X server shows the colour anywhere in the picture area.
    static bool AreaShows(Viewer* viewer, const QColor& colour)
    {
        QWidget* area = viewer->GetPictures()->GetImageWindow();
        const QImage screen =
            QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const QRect rect(area->mapToGlobal(QPoint(0, 0)), area->size());
        for (int y = rect.top(); y < rect.bottom(); y += 2)
            for (int x = rect.left(); x < rect.right(); x += 2)
                if (screen.pixelColor(x, y) == colour)
                    return true;
        return false;
    }

    // F2, the name typed over the proposed one, and Enter.
    static void Rename(apptest::Steps& steps, Viewer* viewer, const std::string& name)
    {
        steps.Then("F2", [] { return true; }, [viewer] { return apptest::PressKeys(viewer, "F2"); })
            .Then(
                "the rename dialog",
                [] {
                    QWidget* box = QApplication::activeModalWidget();
                    return box && box->windowTitle() == QString::fromUtf8("更名檔案") && GetDlgItem(box, 3100);
                },
                [name] {
                    return apptest::FocusWindow(QApplication::activeModalWidget()) && apptest::Keys("ctrl+a") &&
                           apptest::Type(name) && apptest::Keys("Return");
                })
            .Then("the box closed", [] { return QApplication::activeModalWidget() == nullptr; });
    }

    // The copy-and-move dialog opened by the keys, the destination typed into it, and OK.
    static void Transfer(apptest::Steps& steps, Viewer* viewer, const char* keys, const std::string& destination)
    {
        const auto dialog = [] { return dynamic_cast<CMoveCopyFilesToDlg*>(QApplication::activeModalWidget()); };
        steps.Then(keys, [] { return true; }, [viewer, keys] { return apptest::PressKeys(viewer, keys); })
            .Then(
                "the copy-and-move dialog", [dialog] { return dialog() && dialog()->isVisible(); },
                [dialog, destination] {
                    QWidget* box = GetDlgItem(dialog(), 3062);
                    return box && apptest::FocusWindow(box) && apptest::ClickOn(box) && apptest::Keys("ctrl+a") &&
                           apptest::Type(destination);
                })
            .Then(
                "the destination typed",
                [dialog, destination] { return dialog() && dialog()->GetDestination() == destination; },
                [dialog] { return apptest::ClickOn(GetDlgItem(dialog(), IDOK)); });
    }

    testsupport::TempDir folder{"lumvex-viewer-files"};
};

TEST_F(ViewerFilesOnScreenRun, DISABLED_Rename)
{
    const std::string a = folder.file("a.bmp"), b = folder.file("b.bmp"), taken = folder.file("c.bmp");
    WritePicture(a, Qt::darkCyan);
    WritePicture(taken, Qt::darkYellow);
    StartWithCatalogue();
    Viewer* viewer = ShowViewerOn({a});
    ASSERT_NE(viewer, nullptr);
    CDataManagerContext* context = viewer->GetDataContext();
    DirEntryRefCountPtr entry = context->GetEntry(a);
    ASSERT_TRUE(uitest::RunUntil([&] { return entry->GetAssetID(2) != 0; }, 10000)) << "the picture is catalogued";
    const std::int64_t folderId = entry->GetFolderID();
    ASSERT_TRUE(apptest::PressKeys(viewer, "ctrl+4"));
    ASSERT_TRUE(uitest::RunUntil([&] { return entry->GetRating(kLoadCatalogueOnly) == 4; }, 10000))
        << "Ctrl+4 rates the picture 4";
    entry = DirEntryRefCountPtr();

    apptest::Steps steps(20000);
    Rename(steps, viewer, "b.bmp");
    steps.Then("the new name", [&] { return fs::exists(b) && Titled(viewer, "b.bmp"); });
    ASSERT_TRUE(steps.Run());
    std::int64_t asset = -1;
    context->GetDBFSAccess()->GetAssetID(folderId, "b.bmp", &asset);
    EXPECT_GT(asset, 0) << "the catalogue holds the picture under its new name";
    asset = -1;
    context->GetDBFSAccess()->GetAssetID(folderId, "a.bmp", &asset);
    EXPECT_EQ(asset, 0) << "and no longer under the old one";
    EXPECT_EQ(context->GetEntry(b)->GetRating(kLoadCatalogueOnly), 4) << "the rating stays with the picture";

    messageBoxes.clear();
    apptest::Steps clash(20000);
    Rename(clash, viewer, "c.bmp");
    ASSERT_TRUE(clash.Run());
    EXPECT_TRUE(fs::exists(b)) << "a taken name is not given";
    EXPECT_TRUE(Titled(viewer, "b.bmp"));
    ASSERT_EQ(messageBoxes.size(), 1u) << "the user is told why";
    EXPECT_FALSE(messageBoxes[0].empty());
}

TEST_F(ViewerFilesOnScreenRun, DISABLED_MoveAndCopy)
{
    const std::string a = folder.file("a.bmp"), b = folder.file("b.bmp"), moved = folder.file("moved"),
                      other = folder.file("other");
    WritePicture(a, Qt::darkCyan);
    WritePicture(b, Qt::darkMagenta);
    fs::create_directory(moved);
    fs::create_directory(other);
    WritePicture(other + "/b.bmp", Qt::darkYellow);
    StartWithCatalogue();
    Viewer* viewer = ShowViewerOn({a, b});
    ASSERT_NE(viewer, nullptr);
    CDataManagerContext* context = viewer->GetDataContext();
    DirEntryRefCountPtr entry = context->GetEntry(a);
    ASSERT_TRUE(uitest::RunUntil([&] { return entry->GetAssetID(2) != 0; }, 10000)) << "the picture is catalogued";
    ASSERT_TRUE(apptest::PressKeys(viewer, "ctrl+3"));
    ASSERT_TRUE(uitest::RunUntil([&] { return entry->GetRating(kLoadCatalogueOnly) == 3; }, 10000));
    entry = DirEntryRefCountPtr();

    apptest::Steps move(20000);
    Transfer(move, viewer, "alt+m", moved);
    move.Then("the moved file", [&] { return !fs::exists(a) && fs::exists(moved + "/a.bmp"); });
    ASSERT_TRUE(move.Run());
    EXPECT_EQ(context->GetEntry(moved + "/a.bmp")->GetRating(kLoadCatalogueOnly), 3)
        << "the rating went with the picture";

    // The moved picture left the list; the next one is copied onto a name taken there.
    ASSERT_TRUE(uitest::RunUntil([&] { return Titled(viewer, "b.bmp"); }, 10000));
    const auto replace = [] { return dynamic_cast<CReplaceConfirmDlg*>(QApplication::activeModalWidget()); };
    bool asked = false;
    apptest::Steps copy(20000);
    Transfer(copy, viewer, "alt+c", other);
    copy.Then(
            "the replace question", [&] { return replace() && replace()->isVisible(); },
            [&] {
                asked = true;
                return apptest::ClickOn(GetDlgItem(replace(), DataManager::kReplaceFile));
            })
        .Then("the copy", [&] { return QApplication::activeModalWidget() == nullptr; });
    ASSERT_TRUE(copy.Run());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(uitest::RunUntil(
        [&] { return QImage(QString::fromStdString(other + "/b.bmp")).pixelColor(0, 0) == QColor(Qt::darkMagenta); },
        10000))
        << "the copy replaced the picture there";
    EXPECT_TRUE(fs::exists(b));
}

TEST_F(ViewerFilesOnScreenRun, DISABLED_FailedOpen)
{
    const std::string a1 = folder.file("a1.bmp"), a2 = folder.file("a2.bmp"), a3 = folder.file("a3.bmp"),
                      a4 = folder.file("a4.bmp");
    const QColor shown(200, 30, 40);
    WritePicture(a1, Qt::darkCyan);
    WritePicture(a2, shown);
    std::ofstream{a3};
    WritePicture(a4, Qt::darkYellow);
    Start();
    Viewer* viewer = ShowViewerOn({a1, a2, a3, a4});
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(apptest::PressKeys(viewer, "Next"));
    ASSERT_TRUE(uitest::RunUntil([&] { return Titled(viewer, "a2.bmp") && AreaShows(viewer, shown); }, 10000));

    // The error box is answered by the fixture.
    ASSERT_TRUE(apptest::PressKeys(viewer, "Next"));
    ASSERT_TRUE(uitest::RunUntil([&] { return !messageBoxes.empty(); }, 10000)) << "the failure is told";
    uitest::RunUntilDrawn();
    EXPECT_TRUE(Titled(viewer, "a3.bmp")) << viewer->windowTitle().toStdString();
    EXPECT_FALSE(AreaShows(viewer, shown)) << "the picture before the failed one has left the window";
    EXPECT_NE(viewer->PaneLabel(kStatusFile)->text().indexOf(QStringLiteral("a3")), -1)
        << viewer->PaneLabel(kStatusFile)->text().toStdString();

    // Del asks about the file the window names (the fixture's answer keeps it).
    messageBoxes.clear();
    ASSERT_TRUE(apptest::PressKeys(viewer, "Delete"));
    ASSERT_TRUE(uitest::RunUntil([&] { return !messageBoxes.empty(); }, 10000)) << "Del asks first";
    EXPECT_NE(messageBoxes[0].find("a3.bmp"), std::string::npos) << messageBoxes[0];
    EXPECT_TRUE(fs::exists(a2));
    EXPECT_TRUE(fs::exists(a3));

    // A Ctrl or Shift pressed just after Del, while the window is still busy with it, changes
    // nothing: Ctrl+Del would skip the question, Shift+Del delete for good.
    for (const char* late : {"ctrl", "shift"}) {
        SCOPED_TRACE(late);
        messageBoxes.clear();
        ASSERT_TRUE(apptest::FocusWindow(viewer));
        ASSERT_TRUE(testsupport::RunToolAnswer({"xdotool", "key", "Delete", "keydown", late}).status == 0);
        const bool asked = uitest::RunUntil([&] { return !messageBoxes.empty(); }, 10000);
        ASSERT_TRUE(testsupport::RunToolAnswer({"xdotool", "keyup", late}).status == 0);
        ASSERT_TRUE(asked) << "Del asks first";
        EXPECT_NE(messageBoxes[0].find("移到垃圾桶"), std::string::npos) << messageBoxes[0];
        EXPECT_TRUE(fs::exists(a3));
    }
}

TEST_F(ViewerFilesOnScreenRun, DISABLED_StatusBar)
{
    const std::string first = folder.file("first.bmp"), second = folder.file("second.bmp");
    WritePicture(first, Qt::darkCyan);
    WritePicture(second, Qt::darkYellow);
    const auto dated = [](const std::string& path, int year) {
        const time_t at = QDateTime(QDate(year, 6, 15), QTime(12, 0)).toSecsSinceEpoch();
        const utimbuf times{at, at};
        return utime(path.c_str(), &times) == 0;
    };
    ASSERT_TRUE(dated(first, 2001));
    ASSERT_TRUE(dated(second, 2011));
    Start();
    Viewer* viewer = ShowViewerOn({first, second});
    ASSERT_NE(viewer, nullptr);
    CDataManagerContext* context = viewer->GetDataContext();
    // The captions the pictures' entries hold (kept while the test runs).
    const DirEntryRefCountPtr entries[] = {context->GetEntry(first), context->GetEntry(second)};
    entries[0]->SetCaption("the first caption", kSetCacheOnly);
    entries[1]->SetCaption("the second caption", kSetCacheOnly);
    QLabel* date = viewer->PaneLabel(kStatusDate);
    QLabel* caption = viewer->PaneLabel(kStatusCaption);
    ASSERT_TRUE(uitest::RunUntil([&] { return date->text().contains(QStringLiteral("2001")); }, 10000))
        << date->text().toStdString();

    ASSERT_TRUE(apptest::PressKeys(viewer, "Next"));
    ASSERT_TRUE(uitest::RunUntil([&] { return Titled(viewer, "second.bmp"); }, 10000));
    EXPECT_TRUE(uitest::RunUntil([&] { return date->text().contains(QStringLiteral("2011")); }, 10000))
        << date->text().toStdString();
    EXPECT_TRUE(uitest::RunUntil([&] { return caption->text() == QStringLiteral("the second caption"); }, 10000))
        << caption->text().toStdString();

    ASSERT_TRUE(apptest::PressKeys(viewer, "Prior"));
    ASSERT_TRUE(uitest::RunUntil([&] { return Titled(viewer, "first.bmp"); }, 10000));
    EXPECT_TRUE(uitest::RunUntil([&] { return date->text().contains(QStringLiteral("2001")); }, 10000))
        << date->text().toStdString();
    EXPECT_TRUE(uitest::RunUntil([&] { return caption->text() == QStringLiteral("the first caption"); }, 10000))
        << caption->text().toStdString();

    // Another program rewrote the file: F5 reads it again, and its date with it.
    ASSERT_TRUE(dated(first, 2021));
    ASSERT_TRUE(apptest::PressKeys(viewer, "F5"));
    EXPECT_TRUE(uitest::RunUntil([&] { return date->text().contains(QStringLiteral("2021")); }, 10000))
        << date->text().toStdString();
}

TEST_F(ViewerFilesOnScreenRun, DISABLED_FirstPlace)
{
    const std::string picture = folder.file("a.bmp");
    WritePicture(picture, Qt::darkCyan);
    Start();
    Viewer* viewer = app->OpenViewer(true);
    ASSERT_NE(viewer, nullptr);
    // Where a window system may put a new window: near the bottom of the screen.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    viewer->resize(800, 600);
    viewer->move(work.left() + 100, work.bottom() - 200);
    SendOpenRequest(viewer, {picture});
    ASSERT_TRUE(uitest::RunUntil([&] { return viewer->isVisible(); }, 10000));
    uitest::RunUntil([&] { return !viewer->GetPictures()->GetImageView()->IsLoading(); }, 10000);
    uitest::RunUntilDrawn();
    const QRect outer = viewer->frameGeometry();
    EXPECT_TRUE(work.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x"
                                      << outer.height();
}

// A desktop where one program claims BMP pictures but none is their default: Shift+L offers
// that program, and choosing it starts it on the picture.
TEST_F(ViewerFilesOnScreenRun, DISABLED_OpenWithoutAProgram)
{
    const std::string picture = folder.file("a.bmp"), started = folder.file("started");
    WritePicture(picture, Qt::darkCyan);
    const std::string data = folder.file("share"), config = folder.file("xdg");
    fs::create_directories(data + "/applications");
    fs::create_directories(config);
    // The types themselves stay the system's.
    std::error_code noTypes;
    fs::create_directory_symlink("/usr/share/mime", data + "/mime", noTypes);
    std::ofstream(data + "/applications/pictura.desktop")
        << "[Desktop Entry]\nType=Application\nName=Pictura\nExec=/usr/bin/touch " << started
        << "\nMimeType=image/bmp;\n";
    setenv("XDG_DATA_DIRS", data.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", config.c_str(), 1);
    // Were the picture handed to the desktop's opener after all, nothing would start.
    setenv("LUMVEX_OPEN_PROGRAM", "/bin/true", 1);
    Start();
    Viewer* viewer = ShowViewerOn({picture});
    ASSERT_NE(viewer, nullptr);

    apptest::Steps steps(20000);
    steps.Then("Shift+L", [] { return true; }, [viewer] { return apptest::PressKeys(viewer, "shift+l"); })
        .Then(
            "the programs that claim the picture",
            [] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu && menu->windowHandle() && menu->windowHandle()->isExposed() && !menu->actions().empty() &&
                       menu->actions().front()->text() == QStringLiteral("以 Pictura 開啟");
            },
            [] { return apptest::Keys("Down") && apptest::Keys("Return"); })
        .Then("the program started", [&] { return fs::exists(started); });
    ASSERT_TRUE(steps.Run());
}

TEST_F(ViewerFilesOnScreenRun, DISABLED_SyncFolder)
{
    const std::string picture = folder.file("a.bmp"), other = folder.file("incoming");
    WritePicture(picture, Qt::darkCyan);
    fs::create_directory(other);
    Start();
    Viewer* viewer = ShowViewerOn({picture});
    ASSERT_NE(viewer, nullptr);
    auto* bar = qobject_cast<QMenuBar*>(viewer->menuWidget());
    ASSERT_NE(bar, nullptr);
    const std::vector<QString> command = {QStringLiteral("檔案"), QStringLiteral("和資料夾同步化")};
    const auto dialog = [] { return dynamic_cast<CSyncFolderDlg*>(QApplication::activeModalWidget()); };
    std::string proposed;

    apptest::Steps start(20000);
    start.PickMenu(bar, command)
        .Then(
            "the synchronisation dialog", [&] { return dialog() && dialog()->isVisible(); },
            [&] {
                auto* box = qobject_cast<QComboBox*>(GetDlgItem(dialog(), IDC_SYNC_FOLDER));
                proposed = box ? box->currentText().toStdString() : std::string();
                return box && apptest::FocusWindow(box) && apptest::ClickOn(box) && apptest::Keys("ctrl+a") && apptest::Type(other) &&
                       apptest::Keys("Return");
            })
        .Then("the watch", [&] { return viewer->IsFolderSyncRunning(); });
    ASSERT_TRUE(start.Run());
    EXPECT_EQ(proposed, folder.path()) << "the picture's folder is proposed";
    EXPECT_EQ(viewer->GetSyncFolder(), other);
    EXPECT_EQ(viewer->GetPictures()->GetCount(), 0) << "another folder starts the list afresh";

    apptest::Steps stop(20000);
    stop.PickMenu(bar, command).Then("the watch stopped", [&] { return !viewer->IsFolderSyncRunning(); });
    ASSERT_TRUE(stop.Run());
    uitest::RunPending();
    EXPECT_EQ(dialog(), nullptr) << "choosing it again stops the watch without a dialog";
}

} // namespace

} // namespace viewer_files_on_screen_test
