// The catalogue gateway, the file-type cache, the date manager and the context's window
// services: what is answered without a call, crash reports on the user-interface thread,
// folders inside archives, file types made once, the calendar's type filter, file operations
// and the catalogue connection.

#include "datamanager/DataManagerContext.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsPanes.h"
#include "core/ThreadLib.h"
#include "datamanager/DateManager.h"
#include "datamanager/FileTypeCache.h"
#include "datamanager/tests/DataManagerTestSupport.h"
#include "model/FileOperation.h"
#include "model/FileTransfer.h"
#include "model/ModelResources.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <thread>

namespace {

class CatalogueAccessTest : public ::testing::Test {
protected:
    CatalogueAccessTest() : modelScope(&plugIns)
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes.push_back(box.text().toStdString());
            boxThreads.push_back(QThread::currentThread());
            return IDOK;
        });
    }
    ~CatalogueAccessTest() override
    {
        context.Shutdown();
        SetMessageBoxHook({});
    }

    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope modelScope;
    dmtest::RecordingProtocols protocols;
    DataManager::CDataManagerContext context{"/catalogues/Main", "", &protocols};
    std::vector<std::string> boxes;
    std::vector<QThread*> boxThreads;
};

TEST_F(CatalogueAccessTest, ZeroIdsAreAnsweredWithoutACall)
{
    DataManager::CDBFSAccess* access = context.GetDBFSAccess();
    ASSERT_NE(access, nullptr);
    std::vector<CDBLookupListItemRec> items;
    EXPECT_TRUE(access->GetLookupListItems(0, &items));
    CDBFolderRec folder;
    EXPECT_FALSE(access->GetFolderInfoByID(0, &folder));
    EXPECT_EQ(protocols.AllCalls(), 0);
    EXPECT_TRUE(access->GetFolderInfoByID(5, &folder));
    EXPECT_EQ(protocols.Calls("GetFolderInfoById"), 1);
}

TEST_F(CatalogueAccessTest, AnUncataloguedFileIsSilentAndACrashIsToldOnTheUserInterfaceThread)
{
    DataManager::CDBFSAccess* access = context.GetDBFSAccess();
    std::int64_t assetId = 0;
    protocols.assetIdStatus = 1017;
    EXPECT_FALSE(access->GetAssetID(3, "a.jpg", &assetId));
    uitest::RunPending();
    EXPECT_TRUE(boxes.empty());

    protocols.assetIdStatus = 1513;
    bool found = true;
    std::thread scanner([&] { found = access->GetAssetID(3, "b.jpg", &assetId); });
    scanner.join();
    EXPECT_FALSE(found);
    ASSERT_TRUE(uitest::RunUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes[0], "Database crash\nError code: COMErrUnknown\nCall: GetAssetID\nFilename: b.jpg\n");
    EXPECT_EQ(boxThreads[0], QCoreApplication::instance()->thread());

    protocols.assetIdStatus = 513;
    EXPECT_TRUE(access->GetAssetID(3, "c.jpg", &assetId));
    EXPECT_EQ(assetId, 77);
}

TEST_F(CatalogueAccessTest, FoldersInsideArchivesHangBelowTheArchiveFolder)
{
    plugIns.ClaimArchive("zip");
    DataManager::CDBFSAccess* access = context.GetDBFSAccess();
    RefCountPtr<CVirtualFolder> folder;
    access->GetArchiveFolderForPath(folder, "/x.zip/sub/a.jpg");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetPath(), "/x.zip/sub");
    ASSERT_TRUE(folder->GetParentFolder());
    EXPECT_EQ(folder->GetParentFolder()->GetPath(), "/x.zip");

    access->GetArchiveFolderForPath(folder, "/p/a.jpg");
    EXPECT_FALSE(folder);
    access->GetArchiveFolderForPath(folder, "a.jpg");
    EXPECT_FALSE(folder);
}

TEST_F(CatalogueAccessTest, AnOptimizedConnectionServesEveryCallUntilItCloses)
{
    DataManager::CDBFSAccess* access = context.GetDBFSAccess();
    CDBFolderRec folder;
    ASSERT_TRUE(access->OpenOptimizedConnection(0));
    access->GetFolderInfoByID(5, &folder);
    EXPECT_EQ(protocols.lastTicket, 7);
    ASSERT_TRUE(access->CloseOptimizedConnection());
    access->GetFolderInfoByID(5, &folder);
    EXPECT_EQ(protocols.lastTicket, 0);

    // The folder record is written back, with new attributes only when given.
    const std::int32_t attributes = 9;
    EXPECT_TRUE(access->SetFolderAttributes(5, nullptr));
    EXPECT_EQ(protocols.editedAttributes, 3);
    EXPECT_TRUE(access->SetFolderAttributes(5, &attributes));
    EXPECT_EQ(protocols.editedAttributes, 9);
}

TEST_F(CatalogueAccessTest, DestructionReleasesTheIdleConnections)
{
    ASSERT_NE(context.GetDBFSAccess(), nullptr);
    EXPECT_EQ(protocols.Calls("ReleaseIdleConnections"), 0);
    context.Shutdown();
    EXPECT_EQ(protocols.Calls("ReleaseIdleConnections"), 1);
}

TEST_F(CatalogueAccessTest, AWindowlessContextMakesOptionsOfItsOwn)
{
    DataManager::CDBFSAccess* access = context.GetDBFSAccess();
    ASSERT_NE(access, nullptr);
    EXPECT_NE(access->GetOptions(), nullptr);
    EXPECT_TRUE(access->OwnsOptions());

    dmtest::RecordingWindow window;
    DataManager::CDataManagerContext windowed("/catalogues/Main", "", &protocols);
    windowed.SetWindow(&window);
    EXPECT_EQ(windowed.GetDBFSAccess()->GetOptions(), window.GetOptions());
    EXPECT_FALSE(windowed.GetDBFSAccess()->OwnsOptions());
    windowed.Shutdown();
}

TEST(ExtensionListTest, MatchesWholeNamesInAnyCase)
{
    struct Case {
        const char* list;
        const char* extension;
        bool match;
    } cases[] = {
        {"JPG,JPEG,JPE", "jpe", true}, {"JPG,JPEG,JPE", "PE", false}, {"JPG,JPEG,JPE", "JPEG", true},
        {"JPG, JPEG", "jpeg", true},   {"TIF", "TIFF", false},        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataManager::ExtensionListHas(c.list, c.extension), c.match) << c.list << " " << c.extension;
}

TEST_F(CatalogueAccessTest, FileTypesComeFromMemoryAfterTheFirstQuestion)
{
    CDBFileTypeRec jpeg;
    jpeg.fileTypeId = 9;
    jpeg.extensionList = "JPG,JPEG,JPE";
    protocols.fileTypes = {jpeg};
    protocols.groups = {{1, 101}, {2, 102}, {3, 103}};

    EXPECT_EQ(context.GetFileTypeID("jpg"), 9);
    EXPECT_EQ(context.GetFileTypeID("JPG"), 9);
    EXPECT_EQ(protocols.Calls("GetFileTypeList"), 1);

    // "PE" is inside "JPE" but names no listed extension.
    const std::int64_t pe = context.GetFileTypeID("PE");
    EXPECT_NE(pe, 9);
    EXPECT_NE(pe, 0);

    std::vector<std::thread> threads;
    std::vector<std::int64_t> answers(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { answers[i] = context.GetFileTypeID(i % 2 ? "xyz" : "XYZ"); });
    for (std::thread& thread : threads)
        thread.join();
    for (std::int64_t answer : answers)
        EXPECT_EQ(answer, answers[0]);
    EXPECT_EQ(protocols.addedTypeNames, (std::vector<std::string>{"PE Files", "XYZ Files"}));
    EXPECT_EQ(protocols.addedTypeExtensions, (std::vector<std::string>{"PE", "XYZ"}));
    const std::vector<std::pair<std::int64_t, std::int64_t>> joins = {
        {101, pe}, {102, pe}, {101, answers[0]}, {102, answers[0]}};
    EXPECT_EQ(protocols.joins, joins);
    const int calls = protocols.AllCalls();
    EXPECT_EQ(context.GetFileTypeID("Xyz"), answers[0]);
    EXPECT_EQ(protocols.AllCalls(), calls);
}

TEST_F(CatalogueAccessTest, AFileTypeWithoutFieldSetsHasNone)
{
    DataManager::CFileTypeCache* cache = context.GetFileTypeCache();
    EXPECT_FALSE(cache->HasFieldSet(9, 101));
    EXPECT_FALSE(cache->HasFieldSet(9, 101));
}

class DateManagerTest : public CatalogueAccessTest {
protected:
    void SetFileList(int all, int images, int folders, int media, int archives, int hidden)
    {
        LockedSharedPtr<CFileListOptions> area = window.GetOptions()->GetFileListOptions();
        LockHolder<CFileListOptions> list(area);
        list->showAllFiles = all;
        list->showImageFiles = images;
        list->showFolders = folders;
        list->showMediaFiles = media;
        list->showArchiveFiles = archives;
        list->showHiddenFiles = hidden;
    }

    dmtest::RecordingWindow window;
};

TEST_F(DateManagerTest, OnlyFoldersSelectNothingAndAskNothing)
{
    SetFileList(0, 0, 1, 0, 0, 1);
    ResultArray<CDBDateCountRec> counts;
    counts.Allocate(3);
    EXPECT_EQ(context.GetDateManager()->GetDateCount(0, 0, &window, {}, {}, 0, &counts), 1);
    EXPECT_EQ(counts.Data(), nullptr);
    EXPECT_EQ(counts.Count(), 0);
    EXPECT_EQ(protocols.Calls("GetDateCount"), 0);
}

TEST_F(DateManagerTest, TheAllTypesFlagStillLeavesHiddenFilesOut)
{
    protocols.fields = {{14, 414}};
    SetFileList(0, 0, 1, 0, 0, 0);
    DataManager::CDBFSAccess* access = context.GetDBFSAccess();
    access->SetAssetTypeID(DataManager::CDBFSAccess::AssetKind::Image, 11);
    access->SetAssetTypeID(DataManager::CDBFSAccess::AssetKind::Media, 12);
    ResultArray<CDBDateCountRec> counts;
    EXPECT_EQ(context.GetDateManager()->GetDateCount(0, 1, &window, {}, {}, 0, &counts), 1);
    EXPECT_EQ(protocols.Calls("GetDateCount"), 1);
    EXPECT_EQ(protocols.lastAssetTypes, (std::vector<std::int64_t>{11, 12}));
    EXPECT_EQ(protocols.lastHiddenFieldId, 414);

    SetFileList(1, 0, 0, 0, 0, 1);
    EXPECT_EQ(context.GetDateManager()->GetDateCount(0, 0, &window, {}, {}, 0, &counts), 1);
    EXPECT_TRUE(protocols.lastAssetTypes.empty()) << "every file";
    EXPECT_EQ(protocols.lastHiddenFieldId, 0);
}

// A target folder that answers a fixed code.
class CodeFolder : public CVirtualFolder {
public:
    explicit CodeFolder(int code) : CVirtualFolder({}, "/target", "target", kFileSystem), code_(code) {}
    int EnumerateChildren(AssetRecordTable&, ItemIDListTable&, ::CDataManagerContext*, int) override { return 1; }
    int DoFileOperation(FileOperationRequest* request, ::CDataManagerContext*) override
    {
        hadProgress = request->progressCallback != nullptr;
        return code_;
    }
    bool hadProgress = false;

private:
    int code_;
};

TEST_F(CatalogueAccessTest, FileOperationResults)
{
    struct Case {
        int code;
        int operation;
        bool result;
        bool box;
        bool progress;
    } cases[] = {
        {FILEOP_DONE, FILEOP_COPY, true, false, true},       {-9, FILEOP_MOVE, false, false, true},
        {FILEOP_NO_PATH, FILEOP_DELETE, false, true, false}, {FILEOP_PATH_TOO_LONG, FILEOP_COPY, false, true, true},
        {FILEOP_FAILED, FILEOP_RENAME, false, false, false},
    };
    for (const Case& c : cases) {
        boxes.clear();
        auto* folder = new CodeFolder(c.code);
        FileOperationRequest request;
        request.operation = c.operation;
        request.target = RefCountPtr<CVirtualFolder>(folder);
        const auto before = DataManager::FileOperationProgressWindow::GetRecord();
        int result = 1;
        EXPECT_EQ(context.RunFileOperation(&request, true, &result), c.result) << c.code;
        EXPECT_EQ(result, c.code);
        EXPECT_EQ(folder->hadProgress, c.progress) << c.code;
        const auto after = DataManager::FileOperationProgressWindow::GetRecord();
        EXPECT_EQ(after.made - before.made, c.progress ? 1 : 0);
        EXPECT_EQ(after.closed - before.closed, after.made - before.made) << "every window is closed";
        ASSERT_EQ(boxes.size(), c.box ? 1u : 0u) << c.code;
        if (c.box) {
            EXPECT_EQ(boxes[0], ModelString(IDS_PATH_OUT_OF_REACH));
        }
    }
    FileOperationRequest noTarget;
    int result = 0;
    EXPECT_FALSE(context.RunFileOperation(&noTarget, false, &result));
    EXPECT_EQ(result, -1);
}

TEST_F(CatalogueAccessTest, TheProgressWindowGoesOnAndAsksBeforeReplacingAFile)
{
    DataManager::FileOperationProgressWindow window(nullptr, FILEOP_COPY, &context, nullptr);
    std::string name = "a.jpg";
    TransferProgress progress;
    progress.context = &window;
    progress.name = &name;
    progress.targetFolder = "/pictures/to";
    EXPECT_NE(DataManager::FileOperationProgressWindow::ProgressCallback(&progress), int(kAnswerCancel))
        << "progress goes on";
    EXPECT_TRUE(boxes.empty());
    const std::pair<int, int> answers[] = {{IDYES, kAnswerUseName}, {IDNO, kAnswerSkip}, {IDCANCEL, kAnswerCancel}};
    for (const auto& [button, answer] : answers) {
        SetMessageBoxHook([&, button = button](QMessageBox& box) {
            boxes.push_back(box.text().toStdString());
            return button;
        });
        progress.state = kTransferConflict;
        EXPECT_EQ(DataManager::FileOperationProgressWindow::ProgressCallback(&progress), answer) << button;
        EXPECT_EQ(name, "a.jpg") << "replacing keeps the name";
    }
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].find("a.jpg"), std::string::npos);
    EXPECT_NE(boxes[0].find("/pictures/to"), std::string::npos);
    progress.state = kTransferProgress;
    EXPECT_EQ(DataManager::FileOperationProgressWindow::ProgressCallback(&progress), int(kAnswerCancel))
        << "after Cancel the next report stops the operation";
}

// A failed file: a system error asks Abort, Retry or Ignore with the system's text; any other
// error passes the file over without a question.
TEST_F(CatalogueAccessTest, TheProgressWindowAsksAboutASystemErrorOnly)
{
    const struct {
        int error;
        int systemError;
        int button;
        int answer;
        bool asked;
    } cases[] = {
        {FILEOP_SYSTEM_ERROR, ENOSPC, IDRETRY, kAnswerRetry, true},
        {FILEOP_SYSTEM_ERROR, ENOSPC, IDIGNORE, kAnswerSkip, true},
        {FILEOP_SYSTEM_ERROR, ENOSPC, IDABORT, kAnswerCancel, true},
        {FILEOP_FAILED, 0, IDRETRY, kAnswerUseName, false},
    };
    for (const auto& c : cases) {
        boxes.clear();
        SetMessageBoxHook([&](QMessageBox& box) {
            boxes.push_back(box.text().toStdString());
            return c.button;
        });
        DataManager::FileOperationProgressWindow window(nullptr, FILEOP_COPY, &context, nullptr);
        TransferProgress progress;
        progress.context = &window;
        progress.state = kTransferError;
        progress.error = c.error;
        progress.systemError = c.systemError;
        EXPECT_EQ(DataManager::FileOperationProgressWindow::ProgressCallback(&progress), c.answer) << c.button;
        ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_NE(boxes[0].find(std::strerror(ENOSPC)), std::string::npos);
        }
    }
}

namespace {

struct ConfirmScript {
    std::vector<std::pair<int, int>> answers; // answer, apply to all
    std::vector<std::string> asked;           // the colliding names
    std::string renameTo;
};
ConfirmScript* g_script = nullptr;

int ScriptedConfirmation(HWND, DataManager::ReplaceConfirmRequest& request)
{
    const std::size_t turn = g_script->asked.size();
    g_script->asked.push_back(request.fileName);
    const auto [answer, all] = turn < g_script->answers.size() ? g_script->answers[turn] : std::pair{2, 0};
    *request.applyToAll = all;
    if (answer == DataManager::kRenameFile)
        request.target += "/" + g_script->renameTo;
    return answer;
}

} // namespace

// Three collisions in a row: the collision mode of the options answers without asking, and an
// answer given with apply-to-all answers every later collision.
TEST_F(CatalogueAccessTest, CollisionsAreAnsweredByTheModeOrTheConfirmation)
{
    testsupport::TempDir folder("lumvex-collisions");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        std::ofstream(folder.file(name)) << "old";
    const struct {
        const char* label;
        int collideAction;
        std::vector<std::pair<int, int>> answers;
        std::vector<int> results;
        std::vector<std::string> names; // after each answer
        std::size_t asked;
    } cases[] = {
        {"replace, apply to all", 0, {{DataManager::kReplaceFile, 1}}, {2, 2, 2}, {"a.jpg", "b.jpg", "c.jpg"}, 1},
        {"skip, apply to all", 0, {{DataManager::kSkipFile, 1}}, {-1, -1, -1}, {"a.jpg", "b.jpg", "c.jpg"}, 1},
        {"skip once each", 0, {{DataManager::kSkipFile, 0}, {DataManager::kReplaceFile, 0}, {DataManager::kSkipFile, 0}},
         {-1, 2, -1}, {"a.jpg", "b.jpg", "c.jpg"}, 3},
        {"rename to the given name", 0, {{DataManager::kRenameFile, 0}, {DataManager::kCancelFiles, 0}}, {2, 0, 0},
         {"new.jpg", "b.jpg", "c.jpg"}, 2},
        {"rename mode", 1, {}, {2, 2, 2}, {"a#2.jpg", "b#2.jpg", "c#2.jpg"}, 0},
        {"replace mode", 2, {}, {2, 2, 2}, {"a.jpg", "b.jpg", "c.jpg"}, 0},
        {"skip mode", 3, {}, {-1, -1, -1}, {"a.jpg", "b.jpg", "c.jpg"}, 0},
    };
    for (const auto& c : cases) {
        COptions options("Software\\Qor Systems\\Lumvex\\CollisionTests");
        {
            LockHolder<CMoveCopyOptions> moveCopy(options.GetMoveCopyOptions());
            moveCopy->collideAction = c.collideAction;
            LockHolder<CFileOperationOptions> operations(options.GetFileOperationOptions());
            operations->renameSeparator = '#';
        }
        ConfirmScript script;
        script.answers = c.answers;
        script.renameTo = "new.jpg";
        g_script = &script;
        DataManager::SetReplaceConfirmation(&ScriptedConfirmation);
        DataManager::FileOperationProgressWindow window(nullptr, FILEOP_COPY, &context, &options);
        for (std::size_t i = 0; i < 3; ++i) {
            std::string name = std::string(1, char('a' + i)) + ".jpg";
            TransferProgress progress;
            progress.context = &window;
            progress.state = kTransferConflict;
            progress.name = &name;
            progress.targetFolder = folder.path() + "/";
            EXPECT_EQ(DataManager::FileOperationProgressWindow::ProgressCallback(&progress), c.results[i])
                << c.label << " " << i;
            EXPECT_EQ(name, c.names[i]) << c.label;
        }
        EXPECT_EQ(script.asked.size(), c.asked) << c.label;
        EXPECT_TRUE(boxes.empty()) << "the program's confirmation, not the plain question";
        DataManager::SetReplaceConfirmation(nullptr);
        g_script = nullptr;
        for (const char* name : {"a#2.jpg", "b#2.jpg", "c#2.jpg"})
            std::filesystem::remove(folder.file(name));
    }
}

// The application's side of the catalogue start-up.
class TestConnector : public DataManager::ICatalogueConnector {
public:
    bool IsCatalogueStarted() override { return started; }
    CDBNotificationHandlers* ConnectDatabase(::CDataManagerContext*) override
    {
        ++connects;
        return answer;
    }
    bool started = false;
    CDBNotificationHandlers* answer = nullptr;
    int connects = 0;
};

TEST_F(CatalogueAccessTest, AnUnreachableCatalogueLeavesTheWindowWithoutOne)
{
    TestConnector connector;
    DataManager::SetCatalogueConnector(&connector);
    dmtest::RecordingWindow window;
    DataManager::CDataManagerContext unreachable("/catalogues/Gone", "", &protocols);
    unreachable.SetWindow(&window);
    EXPECT_EQ(unreachable.GetDBFSAccess(), nullptr);
    EXPECT_EQ(unreachable.GetDBFSAccess(), nullptr);
    EXPECT_EQ(connector.connects, 1) << "asked once";
    EXPECT_EQ(window.handlerCalls, 1);
    EXPECT_EQ(unreachable.GetFileTypeID("JPG"), 0);
    unreachable.Shutdown();

    CDBNotificationHandlers handlers;
    connector.answer = &handlers;
    DataManager::CDataManagerContext reachable("/catalogues/Main", "", &protocols);
    reachable.SetWindow(&window);
    EXPECT_NE(reachable.GetDBFSAccess(), nullptr);
    EXPECT_EQ(window.handlers, &handlers);
    reachable.Shutdown();
    DataManager::SetCatalogueConnector(nullptr);
}

TEST_F(CatalogueAccessTest, CustomFormatsComeFromTheWindowsBrowserOptions)
{
    std::string text;
    context.GetCustomDateFormat(text);
    EXPECT_EQ(text, "yyyy/MM/dd");
    context.GetCustomTimeFormat(text);
    EXPECT_EQ(text, "HH:mm:ss");
    EXPECT_EQ(context.IsCustomDateFormatSelected(), 0);

    dmtest::RecordingWindow window;
    {
        LockedSharedPtr<CBrowserOptions> area = window.GetOptions()->GetBrowserOptions();
        LockHolder<CBrowserOptions> browser(area);
        browser->outputCustomFormatSelected = 1;
        browser->outputCustomDateFormat = "dd.MM.yyyy";
    }
    context.SetWindow(&window);
    EXPECT_EQ(context.IsCustomDateFormatSelected(), 1);
    context.GetCustomDateFormat(text);
    EXPECT_EQ(text, "dd.MM.yyyy");
    context.SetWindow(nullptr);
}

} // namespace

// Asset-list queries -----------------------------------------------------------------------------

namespace {

CDBAssetRec Listed(std::int64_t id, const std::string& folderPath, const std::string& name)
{
    CDBAssetRec record;
    record.assetId = id;
    record.folderPath = folderPath;
    record.name = name;
    return record;
}

} // namespace

TEST_F(CatalogueAccessTest, AssetCountsPassTheCriteriaAsTheyStandAndKeepTheCountOnFailure)
{
    DataManager::CDBFSAccess* access = context.GetDBFSAccess();
    DataManager::AssetListQuery query;
    query.categoryIds = {4, 5};
    query.dateRanges.resize(1);
    query.phrases.resize(1);
    query.strings = {"sea"};
    query.ids = {-7};
    query.queryFlags = 0x10;
    protocols.assetListAnswer = {Listed(1, "/p/", "a.jpg"), Listed(2, "/p/", "b.jpg")};
    std::int32_t count = -1;
    ASSERT_TRUE(access->CountAssets(query, &count));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(protocols.asked.scope.empty()) << "no scope reaches the catalogue as null";
    EXPECT_EQ(protocols.asked.categories, (std::vector<std::int64_t>{4, 5}));
    EXPECT_EQ(protocols.asked.ids, (std::vector<std::int64_t>{-7}));
    EXPECT_EQ(protocols.asked.dateRanges, 1);
    EXPECT_EQ(protocols.asked.phrases, 1);
    EXPECT_EQ(protocols.asked.strings, 1);
    EXPECT_EQ(protocols.asked.flags, 0x10);
    EXPECT_EQ(protocols.asked.mask, 0x40000017u);

    protocols.assetListStatus = 1015;
    count = -1;
    EXPECT_FALSE(access->CountAssets(query, &count));
    EXPECT_EQ(count, -1);
}

TEST_F(CatalogueAccessTest, AFolderListAsksForItsFolderWithTheDisplayedColumnsAndFields)
{
    DataManager::CDBFSAccess* access = context.GetDBFSAccess();
    protocols.assetListAnswer = {Listed(3, "/p/", "c.jpg")};
    CollectionClass<CDBAssetRec> records(true);
    ASSERT_TRUE(access->ListFolderAssets(12, 0x8, {31, 32}, &records));
    EXPECT_EQ(records.GetCount(), 1);
    EXPECT_EQ(protocols.asked.scope, (std::vector<std::int64_t>{12}));
    EXPECT_EQ(protocols.asked.furtherIds, (std::vector<std::int64_t>{31, 32}));
    EXPECT_EQ(protocols.asked.mask, 0x20041Fu);
}

TEST_F(CatalogueAccessTest, EntriesInCategoriesBecomeEntriesOfTheirFoldersWithExactPaths)
{
    testsupport::TempDir tree("lumvex-category-entries");
    std::filesystem::create_directories(tree.file("p"));
    std::filesystem::create_directories(tree.file("Q"));
    DataManager::CDBFSAccess* access = context.GetDBFSAccess();
    protocols.assetListAnswer = {Listed(1, tree.file("p") + "/", "a.jpg"), Listed(2, tree.file("Q"), "A.jpg"),
                                 Listed(3, tree.file("p") + "/", "b.jpg")};
    DataManager::AssetListQuery query;
    query.categoryIds = {9};
    query.queryFlags = 0x2;
    CDirRefTable entries;
    ASSERT_TRUE(access->GetEntriesInCategories(query, &entries));
    EXPECT_EQ(protocols.asked.flags, 0x402);
    ASSERT_EQ(entries.GetCount(), 3);
    EXPECT_EQ(entries[0]->GetPath(), tree.file("p/a.jpg"));
    EXPECT_EQ(entries[1]->GetPath(), tree.file("Q/A.jpg"));
    EXPECT_EQ(entries[2]->GetPath(), tree.file("p/b.jpg"));
    EXPECT_EQ(entries[0]->GetAssetID(0), 1);

    protocols.assetListStatus = 1015;
    CDirRefTable none;
    EXPECT_FALSE(access->GetEntriesInCategories(query, &none));
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(CatalogueAccessTest, ABackgroundAssetListQueryReachesTheServiceWithItsOwnCopyOfTheCriteria)
{
    const bool openedThreads = ThreadLib::Initialize() != 0; // the context may have opened them
    ASSERT_EQ(CDBCommunicationLayer::Instance().Start(nullptr), 1);
    DataManager::CDBFSAccess* access = context.GetDBFSAccess();
    struct Result {
        std::atomic<int> status{0};
        std::atomic<int> finished{0};
        static int Callback(void* context, const AsyncStatusRecord* status, ProgressPayload* batch, int finished)
        {
            delete batch;
            auto* self = static_cast<Result*>(context);
            self->status = status->status;
            self->finished = finished;
            return 0;
        }
    } result;
    {
        DataManager::AssetListQuery query;
        query.searchText = "harbour";
        query.categoryIds = {4};
        const std::int64_t fields[] = {31, 32};
        ASSERT_TRUE(access->StartAssetListQuery(&Result::Callback, &result, query, fields, 2, 0x17));
    } // the caller's criteria are gone before the work reads them
    ASSERT_TRUE(uitest::RunUntil([&] { return result.finished.load() == 1; }));
    EXPECT_EQ(result.status.load(), 513);
    ASSERT_NE(protocols.askedInBackground, nullptr);
    EXPECT_EQ(protocols.askedInBackground->searchText, "harbour");
    EXPECT_EQ(protocols.askedInBackground->categoryIds, (std::vector<std::int64_t>{4}));
    EXPECT_EQ(protocols.askedInBackground->furtherIds, (std::vector<std::int64_t>{31, 32}));
    EXPECT_EQ(protocols.askedInBackground->fieldMask, 0x17u);
    CDBCommunicationLayer::Instance().Shutdown();
    if (openedThreads)
        ThreadLib::Shutdown();
}

namespace {

// The copy window shows the file, where it goes, the bars and the files left; its Cancel
// stops the operation at the next report, and the owner is usable again once it closes.
TEST_F(CatalogueAccessTest, TheCopyWindowShowsProgressAndItsCancelStopsTheOperation)
{
    QWidget owner;
    owner.show();
    auto window = std::make_unique<DataManager::FileOperationProgressWindow>(WindowHandle(&owner), FILEOP_MOVE,
                                                                              &context, nullptr);
    window->Show();
    ASSERT_NE(window->Window(), nullptr);
    EXPECT_FALSE(owner.isEnabled()) << "the owner waits for the operation";
    EXPECT_EQ(window->Window()->windowTitle().toStdString(), "移動檔案中...");
    TransferProgress progress;
    progress.context = window.get();
    progress.state = kTransferProgress;
    progress.targetFolder = "/pictures/holiday/";
    progress.index = 1;
    progress.count = 4;
    progress.bytesDone = 50;
    progress.fileSize = 200;
    EXPECT_EQ(DataManager::FileOperationProgressWindow::ProgressCallback(&progress), int(kAnswerRetry));
    EXPECT_EQ(GetDlgItemText(window->Window(), 3741), "holiday");
    EXPECT_EQ(GetDlgItemText(window->Window(), 3743), "剩餘檔案: 3");
    EXPECT_EQ(static_cast<QProgressBar*>(GetDlgItem(window->Window(), 3744))->value(), 250);
    EXPECT_EQ(static_cast<QProgressBar*>(GetDlgItem(window->Window(), 3740))->value(), 250);

    static_cast<QPushButton*>(GetDlgItem(window->Window(), IDCANCEL))->click();
    EXPECT_EQ(DataManager::FileOperationProgressWindow::ProgressCallback(&progress), int(kAnswerCancel));
    window.reset();
    EXPECT_TRUE(owner.isEnabled());
}

} // namespace
