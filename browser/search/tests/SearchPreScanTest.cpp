// The pre-scan before a search in folders, over a real catalogue: it catalogues the folders'
// pictures on a worker while the dialog shows progress, ends by itself when the work is done,
// and a Cancel during the scan stops it at the entry in hand without hanging.

#include "browser/search/SearchPreScanDlg.h"
#include "browser/testing/RecordingBrowser.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/ThreadLib.h"
#include "datamanager/BrowseAndScanManager.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

class SearchPreScan : public ::testing::Test {
protected:
    SearchPreScan() { uitest::TestApplication(); }
    void SetUp() override
    {
        openedThreads = ThreadLib::Initialize() != 0;
        plugIns.AddDecoderFormat("jpg", 0);
        model = std::make_unique<modeltest::FolderModelScope>(&plugIns);
        ASSERT_TRUE(catalogue.Open());
        context = std::make_unique<DataManager::CDataManagerContext>(catalogue.Folder(), "",
                                                                     &catalogue.layer.GetProtocols());
        browser = std::make_unique<browsertest::RecordingBrowser>(context.get());
    }
    void TearDown() override
    {
        browser.reset();
        if (context)
            context->Shutdown();
        context.reset();
        catalogue.Close();
        model.reset();
        if (openedThreads)
            ThreadLib::Shutdown();
    }
    // count uncatalogued pictures in a folder of its own, added to the request's folders.
    std::vector<std::string> AddFolder(const std::string& name, int count)
    {
        const std::filesystem::path dir = std::filesystem::path(folder.path()) / "unscanned" / name;
        std::filesystem::create_directories(dir);
        std::vector<std::string> pictures;
        for (int i = 0; i < count; ++i) {
            pictures.push_back((dir / ("p" + std::to_string(i) + ".jpg")).string());
            std::ofstream(pictures.back()) << "picture " << i;
        }
        request.scope.Add(context->GetEntry(dir.string()));
        return pictures;
    }
    int Catalogued(const std::vector<std::string>& pictures)
    {
        int known = 0;
        for (const std::string& picture : pictures)
            if (DirEntryRefCountPtr entry = context->GetEntry(picture); entry && entry->GetAssetID(1) != 0)
                ++known;
        return known;
    }

    testsupport::TempDir folder{"lumvex-search-prescan"};
    modeltest::TestPlugIns plugIns;
    std::unique_ptr<modeltest::FolderModelScope> model;
    dmtest::PictureCatalogue catalogue{folder.path()};
    std::unique_ptr<DataManager::CDataManagerContext> context;
    std::unique_ptr<browsertest::RecordingBrowser> browser;
    SearchRequestNotification request;
    bool openedThreads = false;
};

TEST_F(SearchPreScan, CataloguesTheFoldersShowsEachFolderOnceAndEndsWithOk)
{
    const std::vector<std::string> pictures = AddFolder("trip", 5);
    CSearchPreScanDlg dialog(browser.get(), true, request);
    std::vector<QString> shown;
    QObject::connect(dialog.FolderEdit(), &QLineEdit::textChanged,
                     [&shown](const QString& text) { shown.push_back(text); });

    EXPECT_EQ(dialog.DoModal(), IDOK);

    EXPECT_FALSE(dialog.IsScanning());
    EXPECT_EQ(Catalogued(pictures), 5);
    // Five entries of one folder change the field once.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains("trip") || shown[0].contains(QChar(0x2026))) << shown[0].toStdString();
}

TEST_F(SearchPreScan, CataloguesTheSubFoldersOfANeverBrowsedFolder)
{
    const std::vector<std::string> top = AddFolder("top", 1);
    const std::filesystem::path sub = std::filesystem::path(folder.path()) / "unscanned" / "top" / "sub" / "deeper";
    std::filesystem::create_directories(sub);
    const std::string picture = (sub / "s.jpg").string();
    std::ofstream(picture) << "picture";
    CSearchPreScanDlg dialog(browser.get(), true, request);

    EXPECT_EQ(dialog.DoModal(), IDOK);

    EXPECT_EQ(Catalogued(top), 1);
    EXPECT_EQ(Catalogued({picture}), 1);
}

TEST_F(SearchPreScan, WithNoFoldersEndsAtOnce)
{
    CSearchPreScanDlg dialog(browser.get(), false, request);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.FolderEdit()->text().isEmpty());
}

TEST_F(SearchPreScan, CancelDuringTheScanStopsAtTheEntryInHand)
{
    std::vector<std::string> pictures;
    for (const char* name : {"a", "b", "c", "d", "e"})
        for (const std::string& picture : AddFolder(name, 1))
            pictures.push_back(picture);
    CSearchPreScanDlg dialog(browser.get(), true, request);
    int changes = 0;
    // Cancel is pressed while the worker waits for the first entry to be answered: a Cancel
    // that waited for the worker here would never return.
    QObject::connect(dialog.FolderEdit(), &QLineEdit::textChanged, [&] {
        if (++changes == 1)
            static_cast<QPushButton*>(dialog.Item(IDCANCEL))->click();
    });

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    EXPECT_FALSE(dialog.IsScanning());
    EXPECT_EQ(changes, 1);
    EXPECT_LE(Catalogued(pictures), 1);
}

TEST_F(SearchPreScan, CancelBeforeAnyEntryEndsTheDialog)
{
    AddFolder("trip", 2);
    CSearchPreScanDlg dialog(browser.get(), true, request);
    QMetaObject::invokeMethod(
        &dialog, [&dialog] { static_cast<QPushButton*>(dialog.Item(IDCANCEL))->click(); }, Qt::QueuedConnection);
    const int result = dialog.DoModal();
    // The scan may have ended before the click arrived.
    EXPECT_TRUE(result == IDCANCEL || result == IDOK) << result;
    EXPECT_FALSE(dialog.IsScanning());
}

TEST_F(SearchPreScan, ClosingTheDialogDuringTheScanWaitsForTheWorkerWithoutHanging)
{
    for (const char* name : {"a", "b", "c", "d", "e"})
        AddFolder(name, 2);
    auto dialog = std::make_unique<CSearchPreScanDlg>(browser.get(), true, request);
    dialog->OnInitDialog();
    ASSERT_TRUE(dialog->IsScanning());
    // The worker may be blocked sending an entry to this thread while the dialog goes.
    dialog.reset();
    // The catalogue is still usable: no worker holds it.
    EXPECT_EQ(context->GetBrowseAndScanManager()->CancelAndWait(), 1);
}

} // namespace
