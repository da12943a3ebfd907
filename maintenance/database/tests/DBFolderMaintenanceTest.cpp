// The maintenance dialog over real catalogues: the tree marks renamed folders as orphans and
// shows removable roots without folders, the summary measures the catalogue folder, a relink
// keeps the folder's pictures but refuses a place catalogued already and takes a folder moved to
// another disk, the removals touch records only and leave the selection beside what went, and
// closing during the fill ends it. The user's ways in: the buttons, the tree's right-click menu,
// Help, F1 and the controls' pop-up help.
#include "maintenance/database/DBFolderMaintenance.h"
#include "maintenance/database/DBWizardResources.h"

#include "catalogue/service/BusinessConnection.h"
#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "core/ProgramHelp.h"
#include "core/ThreadLib.h"
#include "model/FolderIdentity.h"
#include "model/testing/TestContext.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/TempDir.h"

#include "platform/ui/TestHarness.h"
#include "platform/ui/TestLayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DBFolderMaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(ThreadLib::Initialize(), 0u);
        manager.SetConnectionFactory(BusinessConnectionFactory());
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 0;
        manager.SetTiming(timing);
        ASSERT_EQ(layer.Start(nullptr), 1);
        ASSERT_EQ(layer.CreateCatalog(&db), DB_SERVICE_SUCCESS);
    }
    void TearDown() override
    {
        layer.Shutdown();
        ThreadLib::Shutdown();
    }

    std::int64_t AddRoot(const std::string& path, const char* type)
    {
        CDBFolderRootRec root;
        root.name = path;
        root.systemPath = path;
        root.rootType = type;
        std::int64_t top = 0;
        EXPECT_EQ(layer.AddFolderRoot(&db, &root, &top), DB_SERVICE_SUCCESS);
        return root.folderRootId;
    }
    // A picture on disk and in the catalogue; its folder's id.
    std::int64_t AddPicture(std::int64_t rootId, const std::string& below, const std::string& name)
    {
        fs::create_directories(photos + below);
        std::ofstream(photos + below + "/" + name) << "picture";
        int created = 0;
        std::int64_t folderId = 0;
        EXPECT_EQ(layer.GetFolderID(&db, rootId, below.c_str(), 1, 0, &created, &folderId), DB_SERVICE_SUCCESS);
        CDBAssetRec asset;
        asset.folderId = folderId;
        asset.name = name;
        asset.fileTypeId = 2;
        EXPECT_EQ(layer.AddAsset(&db, &asset), DB_SERVICE_SUCCESS);
        return folderId;
    }
    static const DBMaintNode* Find(const DBMaintNode& node, const std::string& name)
    {
        if (node.IsFolder() && node.folder.name == name)
            return &node;
        for (const auto& child : node.children)
            if (const DBMaintNode* found = Find(*child, name))
                return found;
        return nullptr;
    }
    std::unique_ptr<DBMaintNode> Fill()
    {
        std::atomic<bool> closing{false};
        return FillMaintenanceTree(layer, db, closing);
    }

    static QTreeWidgetItem* Item(QTreeWidget& tree, const char* text)
    {
        const auto found = tree.findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    static QString Current(QTreeWidget& tree) { return tree.currentItem() ? tree.currentItem()->text(0) : QString(); }
    // A filled dialog on the screen.
    std::unique_ptr<CDBFolderMaintenance> OpenDialog()
    {
        uitest::TestApplication();
        auto dialog =
            std::make_unique<CDBFolderMaintenance>(folder.file("Main") + "/", layer, "Software\\Lumvex\\Test", nullptr);
        dialog->show();
        EXPECT_TRUE(uitest::RunUntil([&] { return !dialog->Filling(); }, 10000));
        dialog->Tree()->expandAll();
        uitest::RunPending();
        return dialog;
    }
    // A right click on the item; the ids its menu offered (0 for a separator), choosing the
    // item of id by the keyboard when it is offered, else closing the menu.
    static std::vector<UINT> RightClick(QTreeWidget& tree, QTreeWidgetItem* item, UINT choose)
    {
        std::vector<UINT> offered;
        QTimer::singleShot(0, [&offered, choose] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                offered.push_back(action->isSeparator() ? 0u : action->data().toUInt());
                if (!action->isSeparator() && action->data().toUInt() == choose)
                    chosen = action;
            }
            if (!chosen) {
                menu->close();
                return;
            }
            menu->setActiveAction(chosen);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &enter);
        });
        tree.scrollToItem(item);
        const QPoint at = tree.visualItemRect(item).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree.viewport(), &click);
        return offered;
    }
    static void Click(QWidget& dialog, int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(&dialog, id));
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
    }

    testsupport::TempDir folder{"lumvex-dbmaint"};
    std::string photos = folder.file("photos");
    ChangeNoticeQueue queue;
    CConnectionManager manager;
    CDBCommunicationLayer layer{manager, queue, false};
    CLocalDatabase db{folder.file("Main") + "/", &layer.GetProtocols()};
};

TEST_F(DBFolderMaintenanceTest, TreeMarksRenamedFoldersAsOrphansAndShowsRemovableRootsBare)
{
    const std::int64_t root = AddRoot(photos, "Local");
    AddPicture(root, "/Trip", "a.jpg");
    AddPicture(root, "/Home", "b.jpg");
    AddRoot(folder.file("card"), "Removable");
    fs::rename(photos + "/Trip", photos + "/Trip 2026");

    const auto top = Fill();
    ASSERT_TRUE(top);
    ASSERT_EQ(top->children.size(), 2u);
    EXPECT_EQ(top->children[0]->image, kMaintLocalGroup);
    EXPECT_EQ(top->children[1]->image, kMaintRemovableGroup);
    ASSERT_EQ(top->children[1]->children.size(), 1u);
    EXPECT_TRUE(top->children[1]->children[0]->children.empty());
    ASSERT_TRUE(Find(*top, "Trip"));
    EXPECT_EQ(Find(*top, "Trip")->image, kMaintOrphan);
    EXPECT_EQ(Find(*top, "Home")->image, kMaintFolder);
    // Two groups, two roots, two folders.
    EXPECT_EQ(top->CountBelow(), 6);
}

TEST_F(DBFolderMaintenanceTest, RelinkKeepsThePicturesAndRefusesACataloguedPlace)
{
    const std::int64_t root = AddRoot(photos, "Local");
    const std::int64_t trip = AddPicture(root, "/Trip", "a.jpg");
    AddPicture(root, "/Home", "b.jpg");
    fs::rename(photos + "/Trip", photos + "/Trip 2026");
    CDBFolderRec orphan;
    ASSERT_EQ(layer.GetFolderInfoById(&db, trip, &orphan), DB_SERVICE_SUCCESS);

    // Another catalogued folder, or a place that does not exist, is refused and changes nothing.
    EXPECT_FALSE(RebindFolderChecked(layer, db, orphan, photos + "/Home"));
    EXPECT_FALSE(RebindFolderChecked(layer, db, orphan, photos + "/Nowhere"));
    std::int64_t asset = 0;
    int created = 0;
    std::int64_t home = 0;
    ASSERT_EQ(layer.GetFolderID(&db, root, "/Home", 0, 0, &created, &home), DB_SERVICE_SUCCESS);
    EXPECT_EQ(layer.GetAssetID(&db, home, "b.jpg", &asset), DB_SERVICE_SUCCESS);

    ASSERT_TRUE(RebindFolderChecked(layer, db, orphan, photos + "/Trip 2026"));
    asset = 0;
    EXPECT_EQ(layer.GetAssetID(&db, trip, "a.jpg", &asset), DB_SERVICE_SUCCESS);
    EXPECT_NE(asset, 0);
    const auto top = Fill();
    ASSERT_TRUE(Find(*top, "Trip 2026"));
    EXPECT_EQ(Find(*top, "Trip 2026")->image, kMaintFolder);
}

TEST_F(DBFolderMaintenanceTest, RemovalsChangeRecordsOnlyAndOrphanRemovalSparesTheRest)
{
    const std::int64_t root = AddRoot(photos, "Local");
    AddPicture(root, "/Trip", "a.jpg");
    AddPicture(root, "/Home", "b.jpg");
    fs::rename(photos + "/Trip", photos + "/Gone");

    auto top = Fill();
    RemoveOrphanFolders(layer, db, top.get());
    top = Fill();
    EXPECT_FALSE(Find(*top, "Trip"));
    ASSERT_TRUE(Find(*top, "Home"));

    RemoveAllInformation(layer, db, top.get());
    EXPECT_TRUE(top->children.empty());
    EXPECT_TRUE(Fill()->children.empty());
    // The pictures stay on disk.
    EXPECT_TRUE(fs::exists(photos + "/Home/b.jpg"));
    EXPECT_TRUE(fs::exists(photos + "/Gone/a.jpg"));
}

TEST_F(DBFolderMaintenanceTest, SummaryMeasuresTheCatalogueFolder)
{
    const std::string catalogue = folder.file("Sizes");
    fs::create_directories(catalogue + "/sub");
    std::ofstream(catalogue + "/Asset.dbf") << std::string(300, 'a');
    std::ofstream(catalogue + "/thumb0.fpt") << std::string(100, 't');
    std::ofstream(catalogue + "/thumbs.txt") << std::string(600, 'x');
    std::ofstream(catalogue + "/sub/thumb1.fpt") << std::string(50, 't'); // not directly inside
    const DBMaintSummary summary = MeasureCatalogueFolder(catalogue);
    EXPECT_EQ(summary.totalSize, 1000);
    EXPECT_EQ(summary.thumbnailSize, 100);
    EXPECT_EQ(summary.informationSize, 900);
    EXPECT_DOUBLE_EQ(summary.share, 0.1);
}

// The catalogue writes "Thumb1.fpt" and "Thumb2.fpt": they are the thumbnail cache whatever the
// case of their names; other memo files and the thumbnail tables themselves are not.
TEST(DBFolderMaintenanceSummary, ThumbnailFilesAreMatchedWithoutRegardToCase)
{
    testsupport::TempDir catalogue("lumvex-dbmaint-sizes");
    const struct {
        const char* name;
        bool thumbnails;
    } files[] = {{"Thumb2.fpt", true},  {"THUMB1.FPT", true}, {"thumb0.fpt", true},
                 {"Thumb2.dbf", false}, {"Asset.fpt", false}, {"MyThumb.fpt", false}};
    std::int64_t size = 10, expected = 0, total = 0;
    for (const auto& file : files) {
        std::ofstream(catalogue.file(file.name)) << std::string(static_cast<std::size_t>(size), 'x');
        total += size;
        expected += file.thumbnails ? size : 0;
        size *= 2; // each file its own bit of the sums
    }
    const DBMaintSummary summary = MeasureCatalogueFolder(catalogue.path());
    EXPECT_EQ(summary.totalSize, total);
    EXPECT_EQ(summary.thumbnailSize, expected);
    EXPECT_EQ(summary.informationSize, total - expected);
}

TEST(DBFolderMaintenancePie, EndPointWalksTheBoxCounterClockwiseFromTheLeftMiddle)
{
    const QRectF box(0, 0, 80, 40);
    const struct {
        double share;
        QPointF point;
    } cases[] = {{0, {0, 20}},      {0.125, {0, 40}}, {0.25, {40, 40}},  {0.375, {80, 40}},
                 {0.5, {80, 20}},   {0.625, {80, 0}}, {0.75, {40, 0}},   {1, {0, 20}}};
    for (const auto& c : cases)
        EXPECT_EQ(PieEndPoint(box, c.share), c.point) << c.share;
}

TEST_F(DBFolderMaintenanceTest, DialogFillsTheTreeAndClosingDuringTheFillEndsIt)
{
    const std::int64_t root = AddRoot(photos, "Local");
    uitest::TestApplication();
    for (int i = 0; i < 20; ++i)
        AddPicture(root, "/F" + std::to_string(i), "a.jpg");
    {
        CDBFolderMaintenance dialog(folder.file("Main") + "/", layer, "Software\\Lumvex\\Test", nullptr);
        // The fill announces itself with a queued call to the dialog.
        ASSERT_TRUE(uitest::RunUntil([&] { return !dialog.Filling(); }));
        ASSERT_EQ(dialog.Tree()->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.Summary().items, 22);
        EXPECT_GT(dialog.Summary().totalSize, 0);
    }
    CDBFolderMaintenance closing(folder.file("Main") + "/", layer, "Software\\Lumvex\\Test", nullptr);
    closing.accept();
    EXPECT_FALSE(closing.Filling());
    EXPECT_EQ(closing.Tree()->topLevelItemCount(), 0);
}

// The tree's right click: every node offers the three removals, an orphan folder the relink
// too; a chosen removal asks as its button does, and the selection moves to the removed node's
// previous sibling, or its next one when it was the first.
TEST_F(DBFolderMaintenanceTest, TheTreesMenuRunsTheActionsAndTheSelectionStaysBesideWhatWent)
{
    const std::int64_t root = AddRoot(photos, "Local");
    AddPicture(root, "/Alpha", "a.jpg");
    AddPicture(root, "/Home", "b.jpg");
    AddPicture(root, "/Trip", "c.jpg");
    fs::rename(photos + "/Trip", photos + "/Elsewhere");
    std::vector<std::string> asked;
    SetMessageBoxHook([&asked](QMessageBox& box) {
        asked.push_back(box.windowTitle().toStdString());
        return IDYES;
    });
    auto dialog = OpenDialog();
    QTreeWidget& tree = *dialog->Tree();
    ASSERT_TRUE(Item(tree, "Alpha") && Item(tree, "Home") && Item(tree, "Trip"));

    const std::vector<UINT> removals = {ID_MAINT_REMOVE_THUMBNAILS, ID_MAINT_REMOVE_ALL, ID_MAINT_REMOVE_ORPHANS};
    std::vector<UINT> withRelink = removals;
    withRelink.insert(withRelink.end(), {0u, ID_MAINT_CHANGE_LINK});
    EXPECT_EQ(RightClick(tree, Item(tree, "Home"), 0), removals);
    EXPECT_EQ(Current(tree), "Home") << "the right click selects";
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(RightClick(tree, Item(tree, "Trip"), ID_MAINT_REMOVE_ORPHANS), withRelink);
    EXPECT_EQ(asked, std::vector<std::string>{"移除孤立的資料夾"});
    EXPECT_FALSE(Item(tree, "Trip"));
    EXPECT_EQ(Current(tree), "Home");
    EXPECT_TRUE(dialog->RestartNeeded());

    tree.setCurrentItem(Item(tree, "Alpha"));
    Click(*dialog, 6377);
    EXPECT_FALSE(Item(tree, "Alpha"));
    EXPECT_EQ(Current(tree), "Home") << "the first one's next sibling";
    std::int64_t alpha = 0;
    int created = 0;
    const int found = layer.GetFolderID(&db, root, "/Alpha", 0, 0, &created, &alpha);
    EXPECT_TRUE(found != DB_SERVICE_SUCCESS || alpha == 0) << "its records went";
    EXPECT_TRUE(fs::exists(photos + "/Alpha/a.jpg")) << "its files stay";

    // Answered No, nothing goes.
    SetMessageBoxHook([](QMessageBox&) { return IDNO; });
    RightClick(tree, Item(tree, "Home"), ID_MAINT_REMOVE_ALL);
    EXPECT_TRUE(Item(tree, "Home"));
    SetMessageBoxHook({});
}

// A folder moved to another disk is relinked from the dialog: the relink dialog names the
// volume of the folder's root, the folder picker takes the new place, and the folder with its
// pictures comes back under the root of the disk it is on now.
TEST_F(DBFolderMaintenanceTest, AFolderMovedToAnotherDiskIsRelinkedUnderThatDisksRoot)
{
    const std::string disk = folder.file("disk2");
    fs::create_directories(disk);
    fs::create_directories(photos);
    modeltest::TestVolumes volumes;
    files::VolumeInfo photosVolume;
    photosVolume.root = photos;
    photosVolume.device = "/dev/test1";
    photosVolume.label = "PHOTOS";
    photosVolume.serial = 0x0012ABCD;
    volumes.AddVolume(photosVolume);
    files::VolumeInfo other = photosVolume;
    other.root = disk;
    other.device = "/dev/test2";
    other.label = "HOLIDAY";
    other.serial = 0xCAFE0001;
    volumes.AddVolume(other);
    modeltest::VolumesScope scope(&volumes);

    const std::int64_t root = AddRoot(photos, "Local");
    const std::int64_t trip = AddPicture(root, "/Trip", "a.jpg");
    fs::rename(photos + "/Trip", disk + "/Trip");
    std::vector<std::string> fields, boxes;
    SetMessageBoxHook([&boxes](QMessageBox& box) {
        boxes.push_back(box.text().toStdString());
        return IDOK;
    });
    auto dialog = OpenDialog();
    QTreeWidget& tree = *dialog->Tree();
    ASSERT_TRUE(Item(tree, "Trip"));
    EXPECT_EQ(Item(tree, "Trip")->data(0, Qt::UserRole + 1).toInt(), kMaintOrphan);

    // The relink dialog, then its folder picker, each answered as the user would.
    std::function<void()> answer = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* picker = qobject_cast<QFileDialog*>(modal)) {
            picker->setDirectory(QString::fromStdString(disk));
            picker->selectFile(QString::fromStdString(disk + "/Trip"));
            QMetaObject::invokeMethod(picker, "accept");
            return;
        }
        if (auto* relink = dynamic_cast<CDBFolderRebindDlg*>(modal)) {
            if (fields.empty()) {
                for (int id = 6396; id <= 6400; ++id)
                    fields.push_back(GetDlgItemText(relink, id));
                // The picker opens inside the click: its answer is waiting already.
                QTimer::singleShot(5, answer);
                Click(*relink, 6395);
                return;
            }
        }
        if (modal)
            QTimer::singleShot(5, answer);
    };
    QTimer::singleShot(0, answer);
    tree.setCurrentItem(Item(tree, "Trip"));
    Click(*dialog, 6380);
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], "Trip");
    EXPECT_EQ(fields[1], photos);
    EXPECT_EQ(fields[2], "PHOTOS");
    EXPECT_EQ(fields[3], "0012:ABCD");
    EXPECT_EQ(boxes, std::vector<std::string>{"資料庫資料夾已重新連結至指定的資料夾。"});
    EXPECT_TRUE(dialog->RestartNeeded());
    ASSERT_TRUE(uitest::RunUntil([&] { return !dialog->Filling(); }, 10000));
    dialog->Tree()->expandAll();

    QTreeWidgetItem* moved = Item(tree, "Trip");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->data(0, Qt::UserRole + 1).toInt(), kMaintFolder) << "no orphan any more";
    EXPECT_EQ(moved->parent()->text(0).toStdString(), disk + "/") << "under the other disk's root";
    std::int64_t asset = 0;
    EXPECT_EQ(layer.GetAssetID(&db, trip, "a.jpg", &asset), DB_SERVICE_SUCCESS);
    EXPECT_NE(asset, 0) << "the folder kept its pictures";
    ResultArray<CDBFolderRootRec> roots;
    ASSERT_EQ(layer.GetFolderRootList(&db, &roots), DB_SERVICE_SUCCESS);
    bool made = false;
    for (const CDBFolderRootRec& r : roots)
        made = made || (r.systemPath == disk && r.discId == "CAFE0001" && r.rootType == "Local");
    EXPECT_TRUE(made) << "the disk has its own root";
    SetMessageBoxHook({});
}

// A removable disc is no place for catalogued folders, and a relink dialog for a root whose
// disc is not there shows no label and no serial.
TEST_F(DBFolderMaintenanceTest, ARemovableDiscIsRefusedAndAnAbsentDiscShowsNoVolume)
{
    const std::string card = folder.file("card");
    fs::create_directories(card + "/Trip");
    modeltest::TestVolumes volumes;
    files::VolumeInfo removable;
    removable.root = card;
    removable.removable = true;
    removable.serial = 0x11112222;
    volumes.AddVolume(removable);
    modeltest::VolumesScope scope(&volumes);
    uitest::TestApplication();
    const std::int64_t root = AddRoot(folder.file("gone"), "Local");
    int created = 0;
    std::int64_t trip = 0;
    ASSERT_EQ(layer.GetFolderID(&db, root, "/Trip", 1, 0, &created, &trip), DB_SERVICE_SUCCESS);
    CDBFolderRec orphan;
    ASSERT_EQ(layer.GetFolderInfoById(&db, trip, &orphan), DB_SERVICE_SUCCESS);
    EXPECT_FALSE(RebindFolderChecked(layer, db, orphan, card + "/Trip"));
    CDBFolderRebindDlg relink(layer, db, orphan, nullptr);
    ASSERT_EQ(relink.Fields().size(), 5u);
    EXPECT_EQ(relink.Fields()[1], folder.file("gone"));
    EXPECT_EQ(relink.Fields()[2], "");
    EXPECT_EQ(relink.Fields()[3], "");
}

// A volume without a serial number (most Linux file systems give none) shows its label and an
// empty serial, not "0000:0000".
TEST_F(DBFolderMaintenanceTest, AVolumeWithoutASerialShowsNone)
{
    fs::create_directories(photos + "/Trip");
    modeltest::TestVolumes volumes;
    files::VolumeInfo mounted;
    mounted.root = photos;
    mounted.device = "/dev/test1";
    mounted.label = "PHOTOS";
    mounted.serial = 0;
    volumes.AddVolume(mounted);
    modeltest::VolumesScope scope(&volumes);
    uitest::TestApplication();
    const std::int64_t root = AddRoot(photos, "Local");
    int created = 0;
    std::int64_t trip = 0;
    ASSERT_EQ(layer.GetFolderID(&db, root, "/Trip", 1, 0, &created, &trip), DB_SERVICE_SUCCESS);
    CDBFolderRec folderRecord;
    ASSERT_EQ(layer.GetFolderInfoById(&db, trip, &folderRecord), DB_SERVICE_SUCCESS);
    CDBFolderRebindDlg relink(layer, db, folderRecord, nullptr);
    ASSERT_EQ(relink.Fields().size(), 5u);
    EXPECT_EQ(relink.Fields()[2], "PHOTOS");
    EXPECT_EQ(relink.Fields()[3], "");
}

// Help opens the dialog's topic; F1 and a right click on a control open the control's pop-up
// help; the action buttons say what they do, and the legend shows the pie's two colours.
TEST_F(DBFolderMaintenanceTest, HelpPopUpHelpToolTipsAndTheLegend)
{
    AddPicture(AddRoot(photos, "Local"), "/Home", "b.jpg");
    ProgramHelpRecorder help;
    auto dialog = OpenDialog();
    Click(*dialog, 11020);
    EXPECT_EQ(help.Topics(), std::vector<int>{CDBFolderMaintenance::kHelpTopic});
    help.Clear();

    QWidget* thumbnails = GetDlgItem(dialog.get(), 6375);
    const QPoint middle = thumbnails->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, middle, thumbnails->mapToGlobal(middle));
    QApplication::sendEvent(thumbnails, &click);
    dialog->Tree()->setFocus();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(dialog->Tree(), &f1);
    EXPECT_EQ(help.Topics(), (std::vector<int>{4602, 4601}));

    std::set<QString> tips;
    for (int id : {6375, 6377, 6379, 6380})
        tips.insert(GetDlgItem(dialog.get(), id)->toolTip());
    EXPECT_EQ(tips.size(), 4u);
    EXPECT_EQ(tips.count(QString()), 0u);

    const QImage face = uitest::Grab(dialog.get());
    const struct {
        int box, button;
        QColor colour;
    } legend[] = {{6382, 6389, QColor(0, 0, 255)}, {6383, 6393, QColor(255, 0, 255)}};
    for (const auto& entry : legend) {
        QWidget* box = GetDlgItem(dialog.get(), entry.box);
        ASSERT_NE(box, nullptr);
        const QPoint centre = box->mapTo(dialog.get(), box->rect().center());
        EXPECT_EQ(QColor(face.pixel(centre)), entry.colour) << entry.box;
        auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(dialog.get(), entry.button));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull());
    }
}

// The sizes and the thumbnail count are shown from the start, while the tree is still filled.
TEST_F(DBFolderMaintenanceTest, TheSummaryShowsWhileTheTreeIsFilled)
{
    const std::int64_t root = AddRoot(photos, "Local");
    AddPicture(root, "/Home", "b.jpg");
    uitest::TestApplication();
    CDBFolderMaintenance dialog(folder.file("Main") + "/", layer, "Software\\Lumvex\\Test", nullptr);
    ASSERT_TRUE(dialog.Filling()) << "the fill's end is delivered by the event loop";
    EXPECT_EQ(dialog.Summary().totalSize, MeasureCatalogueFolder(folder.file("Main") + "/").totalSize);
    EXPECT_GT(dialog.Summary().totalSize, 0);
    EXPECT_NE(GetDlgItemText(&dialog, 6384).find("總計"), std::string::npos);
    ASSERT_TRUE(uitest::RunUntil([&] { return !dialog.Filling(); }));
    EXPECT_EQ(dialog.Summary().items, 3);
}

// The folder maintenance dialog once its tree is filled, and the relink box of a folder that
// moved, at the default text size and at 125 and 150 %.
TEST_F(DBFolderMaintenanceTest, TheDialogsKeepTheirControlsWholeAtEveryTextSize)
{
    const std::int64_t root = AddRoot(photos, "Local");
    const std::int64_t trip = AddPicture(root, "/Trip", "a.jpg");
    fs::rename(photos + "/Trip", photos + "/Trip 2026");
    CDBFolderRec orphan;
    ASSERT_EQ(layer.GetFolderInfoById(&db, trip, &orphan), DB_SERVICE_SUCCESS);
    uitest::CodeBuiltLayoutCheck check("maintenance_database, folder maintenance");
    check.AlsoAccessKeys();
    check.Expect("folder maintenance", [&] {
        auto dialog =
            std::make_unique<CDBFolderMaintenance>(folder.file("Main") + "/", layer, "Software\\Lumvex\\Test", nullptr);
        EXPECT_TRUE(uitest::RunUntil([&] { return !dialog->Filling(); }));
        return std::unique_ptr<QWidget>(std::move(dialog));
    });
    check.Expect("relink folder", [&] { return std::make_unique<CDBFolderRebindDlg>(layer, db, orphan, nullptr); });
}

} // namespace
