// The library's windows on a private X server over real catalogues and pictures: the maintenance
// dialog marks an orphan folder where it can be seen and shows the catalogue's own counts and
// sizes; the scan wizard's folder page with its check-box folder tree; the scan progress page
// previewing real JPEG pictures; and the database wizard converting an earlier image database
// from its source page to its finish page, leaving the source as it was and no temporary folder.
// Off the screen, the scan over real pictures keeps their EXIF dates only when asked to.
#include "maintenance/database/DBFolderMaintenance.h"
#include "maintenance/database/DBWizardResources.h"
#include "maintenance/database/DBWizardSheet.h"
#include "maintenance/database/EarlierCatalogues.h"
#include "maintenance/database/ScanWizard.h"
#include "maintenance/exchange/LegacyConverters.h"
#include "model/ArchiveFolder.h"
#include "model/FolderFactory.h"

#include "browser/filelist/DropListCtrl.h"
#include "browser/trees/CheckBoxFolderTreeCtrl.h"
#include "browser/trees/tests/FolderTreeFixture.h"
#include "catalogue/operations/LegacyCatalogConverter.h"
#include "catalogue/service/BusinessConnection.h"
#include "catalogue/service/CommunicationLayer.h"
#include "core/DBNotificationHandlers.h"
#include "core/DBStatus.h"
#include "core/Formatting.h"
#include "core/Options.h"
#include "core/ThreadLib.h"
#include "datamanager/DataManagerContext.h"
#include "imageview/ImageView.h"
#include "model/testing/TestContext.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardItem>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Where the case leaves its screenshot; the case runs on X only.
const char* ScreenshotPath()
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    EXPECT_NE(shot, nullptr) << "run by DatabaseWindowsOnScreen";
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
    return shot;
}

// The colours of the scanned pictures.
const QColor kPictureColours[] = {QColor(200, 40, 40), QColor(40, 160, 60), QColor(40, 60, 200)};

// Pixels of the region close to the colour.
int CountNear(const QImage& image, const QRect& region, QColor colour, int tolerance)
{
    int count = 0;
    const QRect inside = region.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += std::abs(pixel.red() - colour.red()) <= tolerance &&
                     std::abs(pixel.green() - colour.green()) <= tolerance &&
                     std::abs(pixel.blue() - colour.blue()) <= tolerance;
        }
    return count;
}

// The four cases, each run on the shared X server by its disabled case below.
TEST(DatabaseWindowsOnScreen, TheMaintenanceDialogMarksTheOrphanAndMeasuresTheCatalogue)
{
    testsupport::RunOnScreenCase({.filter = "MaintenanceOnScreenRun.DISABLED_OrphanAndSummary",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = [](const QImage& shot) {
                                      EXPECT_GE(shot.width(), 780) << "the dialog's least width";
                                      EXPECT_GE(shot.height(), 520);
                                      // The pie's thumbnail slice and the orphan's cross.
                                      EXPECT_GT(CountNear(shot, shot.rect(), QColor(255, 0, 255), 10), 2000);
                                      EXPECT_GT(CountNear(shot, shot.rect(), QColor(220, 0, 0), 50), 4);
                                  }});
}

TEST(DatabaseWindowsOnScreen, TheScanWizardsFolderPageWithItsCheckBoxTree)
{
    testsupport::RunOnScreenCase({.filter = "ScanFolderPageOnScreenRun.DISABLED_CheckedFoldersAreListed",
                                  .width = 1280,
                                  .height = 800,
                                  .screenshot = testsupport::Screenshot::OfScreen,
                                  .inspect = [](const QImage& shot) {
                                      // The wizard on the left, the chooser on the right: both
                                      // halves hold more than a background.
                                      for (const QRect half : {QRect(0, 0, 600, 400), QRect(680, 0, 600, 400)}) {
                                          const QImage part = shot.copy(half);
                                          const QRgb first = part.pixel(0, 0);
                                          int other = 0;
                                          for (int y = 0; y < part.height(); y += 4)
                                              for (int x = 0; x < part.width(); x += 4)
                                                  other += part.pixel(x, y) != first;
                                          EXPECT_GT(other, 500) << half.x();
                                      }
                                  }});
}

TEST(DatabaseWindowsOnScreen, TheScanProgressPagePreviewsRealPictures)
{
    testsupport::RunOnScreenCase({.filter = "ScanProgressOnScreenRun.DISABLED_PreviewOfAScannedPicture",
                                  .tools = {"ppmmake", "cjpeg"},
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = [](const QImage& shot) {
                                      // One picture fills a good part of the preview box.
                                      int shown = 0;
                                      for (const QColor& colour : kPictureColours)
                                          shown = std::max(shown, CountNear(shot, shot.rect(), colour, 30));
                                      EXPECT_GT(shown, 2000);
                                  }});
}

TEST(DatabaseWindowsOnScreen, TheConversionRunsFromTheSourcePageToTheFinishPage)
{
    testsupport::RunOnScreenCase({.filter = "ConvertWizardOnScreenRun.DISABLED_SourceToFinish",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = [](const QImage& shot) {
                                      EXPECT_GT(shot.width(), 300);
                                      EXPECT_GT(shot.height(), 200);
                                  }});
}

// A catalogue service over a catalogue of the case's own.
class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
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

    testsupport::TempDir folder{"lumvex-db-onscreen"};
    std::string catalogue = folder.file("Main") + "/";
    ChangeNoticeQueue queue;
    CConnectionManager manager;
    CDBCommunicationLayer layer{manager, queue, false};
    CLocalDatabase db{catalogue, &layer.GetProtocols()};
};

// ---- The maintenance dialog

class MaintenanceOnScreenRun : public CatalogueFixture {
protected:
    std::int64_t AddRoot(const std::string& path)
    {
        CDBFolderRootRec root;
        root.name = path;
        root.systemPath = path;
        root.rootType = "Local";
        std::int64_t top = 0;
        EXPECT_EQ(layer.AddFolderRoot(&db, &root, &top), DB_SERVICE_SUCCESS);
        return root.folderRootId;
    }
    // A picture on disk and in the catalogue, with a stored thumbnail of that many bytes when
    // thumbnailBytes is not 0.
    void AddPicture(std::int64_t rootId, const std::string& below, const std::string& name, int thumbnailBytes = 0)
    {
        fs::create_directories(photos + below);
        std::ofstream(photos + below + "/" + name) << "picture";
        int created = 0;
        std::int64_t folderId = 0;
        ASSERT_EQ(layer.GetFolderID(&db, rootId, below.c_str(), 1, 0, &created, &folderId), DB_SERVICE_SUCCESS);
        CDBAssetRec asset;
        asset.folderId = folderId;
        asset.name = name;
        asset.fileTypeId = 2;
        ASSERT_EQ(layer.AddAsset(&db, &asset), DB_SERVICE_SUCCESS);
        if (thumbnailBytes == 0)
            return;
        CDBThumbRec thumbnail;
        thumbnail.thumbDefinitionId = 2;
        thumbnail.assetId = asset.assetId;
        thumbnail.width = 120;
        thumbnail.height = 90;
        const std::string bytes(static_cast<std::size_t>(thumbnailBytes), 't');
        thumbnail.SetData(reinterpret_cast<const BYTE*>(bytes.data()), thumbnailBytes);
        ASSERT_EQ(layer.SetThumbnailInfo(&db, &thumbnail), DB_SERVICE_SUCCESS);
    }
    static QTreeWidgetItem* Find(QTreeWidget& tree, const QString& text)
    {
        const auto found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    static QString SizeText(std::int64_t bytes)
    {
        char text[64];
        FormatFileSize(bytes, text);
        return QString::fromUtf8(text);
    }

    std::string photos = folder.file("photos");
};

TEST_F(MaintenanceOnScreenRun, DISABLED_OrphanAndSummary)
{
    const char* shot = ScreenshotPath();
    ASSERT_TRUE(shot);
    const std::int64_t root = AddRoot(photos);
    for (const char* name : {"a.jpg", "b.jpg"})
        AddPicture(root, "/Trip", name);
    for (const char* name : {"c.jpg", "d.jpg", "e.jpg"})
        AddPicture(root, "/Home", name, 60000);
    fs::rename(photos + "/Trip", photos + "/Trip 2026");

    // What the catalogue folder holds, measured here file by file.
    std::int64_t total = 0, thumbnails = 0;
    for (const auto& entry : fs::directory_iterator(catalogue)) {
        if (!entry.is_regular_file())
            continue;
        total += static_cast<std::int64_t>(entry.file_size());
        const std::string name = entry.path().filename().string();
        if (name.rfind("Thumb", 0) == 0 && entry.path().extension() == ".fpt")
            thumbnails += static_cast<std::int64_t>(entry.file_size());
    }
    ASSERT_GT(total, 0);
    std::int32_t storedThumbnails = -1;
    ASSERT_EQ(layer.GetThumbnailCount(&db, &storedThumbnails, 1), DB_SERVICE_SUCCESS);
    ASSERT_EQ(storedThumbnails, 3);
    ASSERT_GT(thumbnails, 3 * 60000) << "the thumbnail cache holds the pictures' thumbnails";

    CDBFolderMaintenance dialog(catalogue, layer, "Software\\Qor Systems\\Lumvex\\OnScreenTests", nullptr);
    dialog.show();
    QTreeWidget& tree = *dialog.Tree();
    ASSERT_TRUE(uitest::RunUntil([&] { return !dialog.Filling() && tree.topLevelItemCount() == 1; }, 10000));
    QTreeWidgetItem* trip = Find(tree, "Trip");
    QTreeWidgetItem* home = Find(tree, "Home");
    ASSERT_TRUE(trip && home);
    tree.expandAll();
    uitest::RunUntilDrawn();

    // The local group, its root and the two folders.
    const QString expected = QStringLiteral("項目: %1\n縮圖: %2\n目錄資訊: %3\n縮圖快取: %4\n總計: %5")
                                 .arg(4)
                                 .arg(storedThumbnails)
                                 .arg(SizeText(total - thumbnails), SizeText(thumbnails), SizeText(total));
    bool shown = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        shown = shown || (label->isVisible() && label->text() == expected);
    EXPECT_TRUE(shown) << expected.toStdString();

    // The orphan is marked where it can be seen: a red cross over its folder, none on the folder
    // with thumbnails, which has a picture of its own.
    EXPECT_EQ(trip->data(0, Qt::UserRole + 1).toInt(), kMaintOrphan);
    EXPECT_EQ(home->data(0, Qt::UserRole + 1).toInt(), kMaintFolderThumbs);
    const QImage drawn = tree.viewport()->grab().toImage();
    auto crossPixels = [&](QTreeWidgetItem* item) {
        const QRect row = tree.visualItemRect(item);
        return CountNear(drawn, QRect(row.left(), row.top(), 24, row.height()), QColor(220, 0, 0), 50);
    };
    EXPECT_GT(crossPixels(trip), 4);
    EXPECT_EQ(crossPixels(home), 0);
    const QRect homeRow = tree.visualItemRect(home);
    EXPECT_GT(CountNear(drawn, QRect(homeRow.left(), homeRow.top(), 24, homeRow.height()), QColor(40, 90, 200), 30), 10)
        << "the thumbnails' mark";
    tree.setCurrentItem(trip);
    uitest::RunUntilDrawn();
    bool relink = false;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        relink = relink || (button->text() == QStringLiteral("變更連結") && button->isEnabled());
    EXPECT_TRUE(relink) << "the orphan can be relinked";

    ASSERT_TRUE(dialog.grab().toImage().save(QString::fromUtf8(shot)));
    dialog.accept();
}

// ---- The scan wizard's folder page

class ScanFolderPageOnScreenRun : public treetest::FolderTreeFixture {
protected:
    static QStandardItem* Child(QStandardItem* under, const char* name)
    {
        for (int row = 0; row < under->rowCount(); ++row)
            if (under->child(row)->text() == QString::fromUtf8(name))
                return under->child(row);
        return nullptr;
    }
};

TEST_F(ScanFolderPageOnScreenRun, DISABLED_CheckedFoldersAreListed)
{
    const char* shot = ScreenshotPath();
    ASSERT_TRUE(shot);
    auto owned = std::make_unique<ScanSettings>();
    owned->browser = &browser_;
    owned->Load(&browser_.options);
    ScanSettings& settings = *owned;
    CScanWizard sheet("將檔案編入資料庫", nullptr, std::move(owned));
    sheet.AddPage(new CScanPage1(settings));
    auto* page = new CScanPage2(settings);
    sheet.AddPage(page);
    sheet.AddPage(new CScanAdv(settings));
    sheet.AddPage(new CScanPage3(settings));
    sheet.OnInitDialog();
    sheet.SetActivePage(1);
    sheet.move(0, 0);
    sheet.show();

    CScanWizardAddFoldersDialog chooser(settings, page->FolderTab(), nullptr, context_->GetEntry(dir_.file("root")));
    chooser.OnInitDialog();
    chooser.resize(500, 400);
    chooser.move(700, 0);
    chooser.show();
    CScanFoldersCtrl& tree = *chooser.Tree();
    QStandardItem* top = tree.Model().invisibleRootItem();
    ASSERT_TRUE(uitest::RunUntil([&] { return top->rowCount() == 4; }, 10000));
    QStandardItem* alpha = Child(top, "Alpha");
    QStandardItem* gamma = Child(top, "Gamma");
    ASSERT_TRUE(alpha && gamma);
    tree.expand(gamma->index());
    ASSERT_TRUE(uitest::RunUntil([&] { return gamma->rowCount() == 1; }, 10000));
    tree.SetItemCheckState(alpha, 2 << CCheckBoxFolderTreeCtrl::kStateShift);
    tree.SetItemCheckState(gamma->child(0), 2 << CCheckBoxFolderTreeCtrl::kStateShift);
    ASSERT_TRUE(uitest::RunUntil([&] { return sheet.isVisible() && chooser.isVisible(); }));
    uitest::RunUntilDrawn();

    // The boxes are drawn left of each name: a checked one differs from an unchecked one, and
    // two unchecked ones look alike.
    const QImage drawn = tree.viewport()->grab().toImage();
    auto box = [&](QStandardItem* item) {
        const QRect cell = tree.visualRect(item->index());
        return drawn.copy(QRect(cell.left() - 16, cell.top() + (cell.height() - 14) / 2, 14, 14));
    };
    QStandardItem* beta = Child(top, "beta");
    QStandardItem* lower = Child(top, "gamma");
    ASSERT_TRUE(beta && lower);
    EXPECT_EQ(box(beta), box(lower));
    EXPECT_NE(box(alpha), box(beta)) << "the checked box shows its mark";

    ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(QString::fromUtf8(shot)));

    // The whole checked subtree is one row with its subfolders; the deep folder one without.
    chooser.OnOK();
    CDropListCtrl* list = page->FolderTab()->List();
    std::vector<std::pair<std::string, std::string>> rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows.emplace_back(list->item(row, 1)->text().toStdString(), list->item(row, 2)->text().toStdString());
    const std::string yes = ScanWizardText(IDS_SCAN_YES);
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::make_pair(dir_.file("root/Alpha"), yes)), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::make_pair(dir_.file("root/Gamma/deep"), yes)), rows.end());
    sheet.close();
}

// ---- The scan progress page

class TestBrowser : public IBrowser {
public:
    HWND GetFrameWndFromIBrowser() override { return WindowHandle(&frame); }
    COptions* GetOptions() override { return options; }
    CDataManagerContext* GetDataContext() override { return context; }

    QWidget frame;
    COptions* options = nullptr;
    CDataManagerContext* context = nullptr;
};

std::unique_ptr<PlugInManager> StartPictures(const std::string& plugIns, const std::string& journal)
{
    auto manager = plugintest::StartPlugInManager(plugIns, journal, {LUMVEX_QORSTD_MODULE, LUMVEX_ARCHIVE_MODULE});
    if (manager)
        manager->ScanFolders(PlugInManager::kAllFamilies);
    return manager;
}

class ScanProgressOnScreenRun : public ::testing::Test {
protected:
    ScanProgressOnScreenRun()
    {
        openedThreads = ThreadLib::Initialize() != 0;
        manager.SetConnectionFactory(BusinessConnectionFactory());
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 0;
        manager.SetTiming(timing);
        EXPECT_EQ(layer.Start(nullptr), 1);
        fs::create_directories(temp.file("Main"));
        EXPECT_EQ(layer.CreateCatalog(&db), DB_SERVICE_SUCCESS);
        context = std::make_unique<DataManager::CDataManagerContext>(temp.file("Main"), "", &layer.GetProtocols());
        browser.options = &options;
        browser.context = context.get();
    }
    ~ScanProgressOnScreenRun() override
    {
        sheet.reset();
        uitest::RunPending();
        context->Shutdown();
        context.reset();
        layer.Shutdown();
        if (openedThreads)
            ThreadLib::Shutdown();
    }

    bool app = (uitest::TestApplication(), true);
    testsupport::TempDir temp{"lumvex-scan-onscreen"}, plugInFolder{"lumvex-scan-plugins"},
        journal{"lumvex-scan-journal"};
    std::unique_ptr<PlugInManager> pictures = StartPictures(plugInFolder.path(), journal.path());
    modeltest::TestPlugIns plugIns{pictures.get()};
    modeltest::TestVolumes volumes;
    modeltest::VolumesScope volumesScope{&volumes};
    modeltest::FolderModelScope modelScope{&plugIns};
    ChangeNoticeQueue queue;
    CConnectionManager manager;
    CDBCommunicationLayer layer{manager, queue, false};
    CLocalDatabase db{temp.file("Main"), &layer.GetProtocols()};
    std::unique_ptr<DataManager::CDataManagerContext> context;
    bool openedThreads = false;
    COptions options{"Software\\Qor Systems\\Lumvex\\ScanOnScreenTests"};
    TestBrowser browser;
    std::unique_ptr<CScanWizard> sheet;
};

TEST_F(ScanProgressOnScreenRun, DISABLED_PreviewOfAScannedPicture)
{
    const char* shot = ScreenshotPath();
    ASSERT_TRUE(shot && pictures);
    // Three JPEG pictures, each of one colour.
    const std::string photos = temp.file("photos");
    fs::create_directories(photos);
    const auto& colours = kPictureColours;
    for (int i = 0; i < 3; ++i) {
        char colour[32];
        std::snprintf(colour, sizeof colour, "rgb:%02x/%02x/%02x", colours[i].red(), colours[i].green(),
                      colours[i].blue());
        testsupport::RunTool({"ppmmake", colour, "320", "240"}, "", temp.file("p.ppm"));
        testsupport::RunTool({"cjpeg"}, temp.file("p.ppm"), photos + "/p" + std::to_string(i) + ".jpg");
        ASSERT_GT(fs::file_size(photos + "/p" + std::to_string(i) + ".jpg"), 100u);
    }

    auto owned = std::make_unique<ScanSettings>();
    owned->browser = &browser;
    owned->myPicturesMode = 0;
    owned->buildThumbnails = 1;
    LPITEMIDLIST list = shell::ItemIdListFromPath(photos);
    owned->AddFolder(list, 1, 0);
    shell::FreeItemIdList(list);
    ScanSettings& settings = *owned;
    sheet = std::make_unique<CScanWizard>("將檔案編入資料庫", nullptr, std::move(owned));
    auto* page = new CScanPage3(settings);
    sheet->AddPage(page);
    // The page previews at most once a calendar second, counted from its making, as the program
    // does; the scan of three pictures is over well within one, so it starts once the second
    // has turned.
    const std::time_t made = std::time(nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return std::time(nullptr) != made; }, 3000));
    sheet->OnInitDialog();
    sheet->show();
    sheet->SetActivePage(0);
    ImageView* view = page->Preview();
    ASSERT_NE(view, nullptr);

    // The preview shows one of the pictures: its middle holds one of their colours, not the
    // page's background.
    auto previewed = [&] {
        if (!view->GetImage() || !view->GetImageWindow()->isVisible())
            return false;
        const QImage drawn = view->GetImageWindow()->grab().toImage();
        const QRect middle(drawn.width() / 2 - 2, drawn.height() / 2 - 2, 5, 5);
        for (const QColor& colour : colours)
            if (CountNear(drawn, middle, colour, 30) == 25)
                return true;
        return false;
    };
    ASSERT_TRUE(uitest::RunUntil([&] { return page->IsDone() && previewed(); }, 30000));
    EXPECT_EQ(page->Catalogued(), 3);
    EXPECT_EQ(GetDlgItemText(page, IDC_SCAN_COUNT), "3");
    const QRect box = page->PreviewBox();
    EXPECT_TRUE(box.contains(view->GetImageWindow()->geometry())) << "the preview lies in its box";
    uitest::RunUntilDrawn();
    ASSERT_TRUE(sheet->grab().toImage().save(QString::fromUtf8(shot)));
}

// Off the screen, over the same real pictures: with EXIF import on, each catalogued picture keeps
// the date exiftool reads from it; with it off, none is stored.
class ScanRealPictures : public ScanProgressOnScreenRun {
protected:
    ScanRealPictures()
    {
        plugIns.ClaimArchive("zip");
        SetArchiveFolderMaker(&MakeArchiveFolder);
    }
    ~ScanRealPictures() override
    {
        sheet.reset();
        uitest::RunPending();
        context->Shutdown();
        ShutdownFolderModel(); // closes every open archive
        SetArchiveFolderMaker(nullptr);
    }

    // Scans folder with the import choice; the number catalogued.
    int Scan(const std::string& folder, int importExif, int includeArchives = 0)
    {
        auto owned = std::make_unique<ScanSettings>();
        owned->browser = &browser;
        owned->myPicturesMode = 0;
        owned->buildThumbnails = 0;
        owned->importExif = importExif;
        owned->includeArchives = includeArchives;
        LPITEMIDLIST list = shell::ItemIdListFromPath(folder);
        owned->AddFolder(list, 1, 0);
        shell::FreeItemIdList(list);
        ScanSettings& settings = *owned;
        sheet = std::make_unique<CScanWizard>("將檔案編入資料庫", nullptr, std::move(owned));
        auto* page = new CScanPage3(settings);
        sheet->AddPage(page);
        sheet->OnInitDialog();
        // Shown: a hidden wizard is one sent to the background, which ends itself with its scan.
        sheet->show();
        sheet->SetActivePage(0);
        EXPECT_TRUE(uitest::RunUntil([&] { return page->IsDone(); }, 30000));
        const int catalogued = page->Catalogued();
        sheet.reset();
        uitest::RunPending();
        return catalogued;
    }

    // The names of the catalogue's items, one a line.
    std::string CataloguedNames()
    {
        return testsupport::RunTool(
            {"/usr/bin/perl", "/usr/bin/dbf_dump", "--fields", "NAME", temp.file("Main") + "/Asset.dbf"}, "",
            temp.file("names.txt"));
    }

    // The date the catalogue holds for the picture, as exiftool writes it; empty when none.
    std::string StoredDate(const std::string& path)
    {
        DirEntryRefCountPtr entry = context->GetEntry(path);
        FILETIME date{};
        SYSTEMTIME time{};
        if (!entry || !entry->GetExifDate(&date, kLoadCatalogueOnly) || !FileTimeToSystemTime(&date, &time))
            return {};
        char text[64];
        std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay,
                      time.wHour, time.wMinute, time.wSecond);
        return text;
    }
};

TEST_F(ScanRealPictures, EachPictureKeepsTheExifDateExiftoolReadsOnlyWhenAsked)
{
    for (const char* tool : {"ppmmake", "cjpeg", "exiftool"})
        if (!testsupport::Installed(tool))
            GTEST_SKIP() << tool << " is missing";
    ASSERT_TRUE(pictures);
    testsupport::RunTool({"ppmmake", "rgb:80/90/a0", "64", "48"}, "", temp.file("p.ppm"));
    const char* const dates[] = {"2019:02:03 04:05:06", "2021:11:12 13:14:15"};
    for (const char* choice : {"on", "off"}) {
        const std::string folder = temp.file(choice);
        fs::create_directories(folder);
        for (int i = 0; i < 2; ++i) {
            const std::string path = folder + "/p" + std::to_string(i) + ".jpg";
            testsupport::RunTool({"cjpeg"}, temp.file("p.ppm"), path);
            testsupport::RunTool(
                {"exiftool", "-q", "-q", "-overwrite_original", std::string("-DateTimeOriginal=") + dates[i], path}, "",
                temp.file("exiftool.out"));
        }
    }
    struct Case {
        const char* folder;
        int importExif;
    } cases[] = {{"on", 1}, {"off", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_EQ(Scan(temp.file(c.folder), c.importExif), 2);
        for (int i = 0; i < 2; ++i) {
            const std::string path = temp.file(c.folder) + "/p" + std::to_string(i) + ".jpg";
            std::string read =
                testsupport::RunTool({"exiftool", "-s3", "-DateTimeOriginal", path}, "", temp.file("date.out"));
            while (!read.empty() && (read.back() == '\n' || read.back() == '\r'))
                read.pop_back();
            ASSERT_EQ(read, dates[i]);
            EXPECT_EQ(StoredDate(path), c.importExif ? read : std::string()) << path;
        }
    }
}

// A picture, a text file and an archive holding a picture: the text file is never catalogued,
// the archive and its picture only when archives are included (the walk opens the archive as
// the folder of its contents).
TEST_F(ScanRealPictures, ArchivesAreOpenedOnlyWhenIncludedAndTextFilesNever)
{
    for (const char* tool : {"ppmmake", "cjpeg", "zip", "dbf_dump"})
        if (!testsupport::Installed(tool))
            GTEST_SKIP() << tool << " is missing";
    ASSERT_TRUE(pictures);
    testsupport::RunTool({"ppmmake", "rgb:80/90/a0", "64", "48"}, "", temp.file("p.ppm"));
    testsupport::RunTool({"cjpeg"}, temp.file("p.ppm"), temp.file("inner.jpg"));
    struct Case {
        int includeArchives;
        int catalogued;
    } cases[] = {{0, 1}, {1, 3}}; // with archives: the archive is an item, and so is its picture
    for (const Case& c : cases) {
        SCOPED_TRACE(c.includeArchives);
        const std::string folder = temp.file("mixed" + std::to_string(c.includeArchives));
        fs::create_directories(folder);
        testsupport::RunTool({"cjpeg"}, temp.file("p.ppm"), folder + "/p.jpg");
        std::ofstream(folder + "/notes.txt") << "not a picture";
        testsupport::RunTool({"zip", "-q", "-j", folder + "/pack.zip", temp.file("inner.jpg")}, "",
                             temp.file("zip.out"));
        ASSERT_TRUE(fs::exists(folder + "/pack.zip"));
        EXPECT_EQ(Scan(folder, 1, c.includeArchives), c.catalogued);
        const std::string names = CataloguedNames();
        EXPECT_EQ(names.find("notes.txt"), std::string::npos) << names;
        EXPECT_EQ(names.find("inner.jpg") != std::string::npos, c.includeArchives != 0) << names;
    }
}

// ---- The database wizard converting an earlier catalogue

// The conversion's private temporary folders go below a temporary folder of the case's own.
class ConvertWizardOnScreenRun : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        RegisterLegacyConverters();
        fs::create_directories(temp);
        setenv("TMPDIR", temp.c_str(), 1);
        SetDBWizardCatalogueMakerForTesting(
            [this](DBWizardState& state, DBWizardPoster post) { return MakeServiceCatalogue(state, post, layer); });
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        SetDBWizardCatalogueMakerForTesting({});
        SetLegacyConverterFactory(nullptr);
        CatalogueFixture::TearDown();
    }
    static QWidget* Page(PropertySheet& sheet) { return sheet.Page(sheet.ActiveIndex()); }

    std::string temp = folder.file("tmp");
    std::vector<std::string> boxes;
};

TEST_F(ConvertWizardOnScreenRun, DISABLED_SourceToFinish)
{
    const char* shot = ScreenshotPath();
    ASSERT_TRUE(shot);
    // A damaged source first: it fails, on the finish page too, and leaves nothing behind.
    const struct {
        const char* sample;
        int result;
    } cases[] = {{"truncated.ddf", 1}, {"sample.ddf", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        const std::string source = folder.file(std::string("old-") + c.sample + "/ImageDB.ddf");
        fs::create_directories(fs::path(source).parent_path());
        fs::copy_file(std::string(LUMVEX_LEGACY_DATA_DIR) + "/" + c.sample, source);
        const std::string before = testsupport::ReadFile(source);
        ASSERT_FALSE(before.empty());

        DBWizardState state;
        state.mode = kDBWizardConvert;
        state.catalogueFolder = catalogue;
        state.registryKey = "Software\\Qor Systems\\Lumvex\\70\\DBMaint";
        state.foundPaths[kConvertImageDB] = source;
        auto sheet = MakeDBWizardSheet(state, nullptr);
        sheet->OnInitDialog();
        sheet->show();
        sheet->PressNext();
        // The source page offers the image database that was found.
        auto* kind = qobject_cast<QAbstractButton*>(GetDlgItem(Page(*sheet), 6278));
        ASSERT_NE(kind, nullptr);
        EXPECT_TRUE(kind->isChecked());
        EXPECT_EQ(GetDlgItemText(Page(*sheet), 6223), source);
        sheet->PressNext(); // the options
        sheet->PressNext(); // the summary
        EXPECT_NE(GetDlgItemText(Page(*sheet), 6081).find(source), std::string::npos);
        sheet->PressNext(); // the progress page, which goes on by itself
        ASSERT_TRUE(uitest::RunUntil([&] { return sheet->ActiveIndex() == sheet->PageCount() - 1; }, 30000));
        EXPECT_EQ(state.result, c.result) << state.errorText;
        EXPECT_EQ(GetDlgItemText(Page(*sheet), 6266),
                  DBWizardText((c.result == 0 ? IDS_COMPLETED_TITLE : IDS_FAILED_TITLE) +
                               static_cast<UINT>(kDBWizardConvert)));
        EXPECT_EQ(GetDlgItemText(Page(*sheet), 6059),
                  c.result == 0 ? DBWizardText(IDS_SUCCESS) : DBWizardText(IDS_CANNOT_CONVERT));
        EXPECT_TRUE(boxes.empty());
        if (c.result == 0) {
            ASSERT_TRUE(uitest::RunUntil([&] { return sheet->isVisible(); }));
            uitest::RunUntilDrawn();
            ASSERT_TRUE(sheet->grab().toImage().save(QString::fromUtf8(shot)));
        }
        sheet->close();
        sheet.reset();
        uitest::RunPending();

        EXPECT_EQ(testsupport::ReadFile(source), before) << "the source is only read";
        EXPECT_TRUE(fs::is_empty(temp)) << "the conversion's temporary folder is gone";
    }
    // The pictures came into the catalogue: the sample's folder root is there.
    ResultArray<CDBFolderRootRec> roots;
    ASSERT_EQ(layer.GetFolderRootList(&db, &roots), DB_SERVICE_SUCCESS);
    int count = 0;
    for (const CDBFolderRootRec& root : roots)
        count += !root.name.empty();
    EXPECT_GT(count, 0);
}

} // namespace
