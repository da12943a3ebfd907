// The browser frame's batch tools (the entries each may work on, and what the list does with
// the paths a tool reports), quick rotation, automatic exposure, the command-extension and
// pane-extension plug-in items, the print-layout plug-in and the help topics.

#include "browser/BatchOutputCatalogue.h"
#include "browser/BrowserExternal.h"
#include "browser/tests/EverydayTestSupport.h"
#include "platform/ui/Accelerators.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <QDockWidget>
#include <QKeyEvent>

#include <cstring>
#include <map>
#include <string_view>

namespace browsertest {
namespace {

// Command-extension plug-ins as the frame sees them: records by id, modules by name; every
// run recorded (id or module, and the entries' paths).
class FakeCommandExtensions : public IBrowserCommandExtensions {
public:
    const CxpCommandRecord* GetRecord(UINT id) override
    {
        const auto found = records.find(id);
        return found == records.end() ? nullptr : &found->second;
    }
    int Run(HWND, const CDirRefTable& entries, UINT id, IBrowser*) override
    {
        Record(std::to_string(id), entries);
        return changes;
    }
    bool Knows(const char* fileName) override
    {
        return std::find(modules.begin(), modules.end(), fileName) != modules.end();
    }
    int RunByFileName(HWND, const CDirRefTable& entries, const char* fileName, IBrowser*) override
    {
        Record(fileName, entries);
        return 0;
    }
    void Record(const std::string& what, const CDirRefTable& entries)
    {
        runs.push_back(what);
        std::vector<std::string> paths;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            paths.push_back(entries[i]->GetPath());
        runPaths.push_back(paths);
    }

    std::map<UINT, CxpCommandRecord> records;
    std::vector<std::string> modules;
    std::vector<std::string> runs;
    std::vector<std::vector<std::string>> runPaths;
    int changes = 0;
};

class BatchTools : public EverydayFixture {
protected:
    CBrowser& OpenTools()
    {
        CBrowser& browser = OpenFrame();
        auto extensions = std::make_unique<FakeCommandExtensions>();
        extensions_ = extensions.get();
        browser.SetCommandExtensions(std::move(extensions));
        // JPEG pictures have an encoder; nothing else does.
        browser.SetEncoderTest([](CDirEntry& entry) { return entry.GetPath().ends_with(".jpg"); });
        browser.SetPictureOperations(
            [this](const std::string& path, int degrees) {
                rotations.emplace_back(path, degrees);
                return true;
            },
            [this](const std::string& path) {
                exposures.push_back(path);
                return false; // answered No
            });
        return browser;
    }
    void Browse(CBrowser& browser, const std::string& folder)
    {
        browser.NavigateToPath(folder.c_str());
        jobs_->Wait();
        EXPECT_TRUE(uitest::RunUntil([&] {
            uitest::RunPending();
            return browser.GetFileList()->count() > 0;
        }));
    }
    std::vector<std::string> SortedNames(CBrowser& browser)
    {
        std::vector<std::string> names = ListedNames(browser);
        std::sort(names.begin(), names.end());
        return names;
    }
    static CxpCommandRecord Record(DWORD enable, std::vector<DWORD> types = {})
    {
        CxpCommandRecord record{};
        record.enable = enable;
        for (std::size_t i = 0; i < types.size() && i < 16; ++i)
            record.imageTypes[i] = types[i];
        return record;
    }

    FakeCommandExtensions* extensions_ = nullptr;
    std::vector<std::pair<std::string, int>> rotations;
    std::vector<std::string> exposures;
};

TEST_F(BatchTools, EachToolGetsOnlyTheEntriesItMayWorkOn)
{
    const std::string jpeg = WriteFile("a.jpg"), sound = WriteFile("note.wav"), folder = MakeFolder("folder");
    const std::string link = dir_.file("link.jpg");
    std::filesystem::create_symlink(jpeg, link);
    CBrowser& browser = OpenTools();
    Focus(browser, browser.GetFileList());
    struct Case {
        const char* what;
        UINT command;
        std::vector<std::string> selected;
        std::vector<std::string> handed;
    };
    const Case cases[] = {
        {"resize", 2045, {jpeg, folder, sound}, {jpeg}},
        {"convert a shortcut", 2043, {link}, {jpeg}},
        {"batch rename", 2220, {folder, jpeg}, {folder, jpeg}},
        {"time stamp", 2047, {folder, jpeg}, {jpeg}},
        {"rotate or flip without an encoder", 2044, {sound}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        tools_->batchRuns.clear();
        std::vector<int> rows(test.selected.size());
        std::iota(rows.begin(), rows.end(), 0);
        List(browser, Entries(test.selected), rows);
        browser.RouteCommand(test.command);
        if (test.handed.empty()) {
            EXPECT_TRUE(tools_->batchRuns.empty()) << "no eligible entry runs no tool";
            continue;
        }
        ASSERT_EQ(tools_->batchRuns.size(), 1u);
        EXPECT_EQ(tools_->batchRuns[0].command, test.command);
        EXPECT_EQ(tools_->batchRuns[0].paths, test.handed);
    }
    EXPECT_EQ(browser.GetFolderWatchCount(), 0) << "the watch stays as it was (none here)";
}

TEST_F(BatchTools, ARenamingToolsOldPathsLeaveTheListAndItsNewOnesJoin)
{
    const std::string folder = MakeFolder("shots");
    const std::string a = WriteFile("shots/a.jpg"), b = WriteFile("shots/b.jpg");
    CBrowser& browser = OpenTools();
    Browse(browser, folder);
    ASSERT_EQ(SortedNames(browser), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    CDirRefTable listed;
    browser.GetFileList()->GetEntries(listed, true);
    std::vector<int> keys;
    for (std::int32_t i = 0; i < listed.GetCount(); ++i)
        keys.push_back(static_cast<int>(listed[i]->GetSerial()));
    browser.GetFileList()->SelectItemsByKey(keys);
    Focus(browser, browser.GetFileList());
    const std::string renamed = dir_.file("shots/renamed.jpg");
    tools_->batchChange = [&](const CDirRefTable&, std::vector<std::string>&, std::vector<std::string>& created,
                              std::vector<std::string>& deleted) {
        std::filesystem::rename(b, renamed);
        deleted.push_back(b);
        created.push_back(renamed);
    };
    browser.RouteCommand(2220);
    ASSERT_EQ(tools_->batchRuns.size(), 1u);
    EXPECT_TRUE(uitest::RunUntil([&] {
        uitest::RunPending();
        return SortedNames(browser) == std::vector<std::string>{"a.jpg", "renamed.jpg"};
    })) << ::testing::PrintToString(SortedNames(browser));
}

TEST_F(BatchTools, QuickRotateTurnsOneWritablePictureAndScansItAtOnce)
{
    const std::string a = WriteFile("a.jpg"), b = WriteFile("b.jpg");
    CBrowser& browser = OpenTools();
    const CDirRefTable entries = Entries({a, b});
    List(browser, entries, {0, 1});
    Focus(browser, browser.GetFileList());
    browser.RouteCommand(2155);
    EXPECT_TRUE(rotations.empty()) << "two pictures: nothing happens";

    List(browser, entries, {0});
    browser.RouteCommand(2156);
    EXPECT_EQ(rotations, (std::vector<std::pair<std::string, int>>{{a, 270}}));
    ASSERT_FALSE(jobs_->queued.empty());
    EXPECT_EQ(jobs_->queued.back(), std::vector<std::string>{a});
    EXPECT_GE(recorder.Count(kNotifyEntriesModified), 1);

    const std::string locked = WriteFile("locked.jpg");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    List(browser, Entries({locked}), {0});
    browser.RouteCommand(2155);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], BrowserString(597));
    EXPECT_EQ(rotations.size(), 1u) << "a read-only picture is not turned";
    std::filesystem::permissions(locked, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST_F(BatchTools, AutomaticExposureAnsweredNoStillScansAndNotifies)
{
    const std::string a = WriteFile("a.jpg");
    CBrowser& browser = OpenTools();
    List(browser, Entries({a}), {0});
    Focus(browser, browser.GetFileList());
    const int before = recorder.Count(kNotifyEntriesModified);
    browser.RouteCommand(2163);
    EXPECT_EQ(exposures, std::vector<std::string>{a});
    EXPECT_EQ(std::filesystem::file_size(a), 10u) << "the file is unchanged";
    ASSERT_FALSE(jobs_->queued.empty());
    EXPECT_EQ(jobs_->queued.back(), std::vector<std::string>{a});
    EXPECT_GT(recorder.Count(kNotifyEntriesModified), before);
}

TEST_F(BatchTools, FindDuplicatesTakesTheTreesFolderWhileTheTreeHasTheFocus)
{
    const std::string a = WriteFile("a.jpg"), folder = MakeFolder("tree");
    CBrowser& browser = OpenTools();
    extensions_->records[2073] = Record(0);
    List(browser, Entries({a}), {0});
    browser.GetFolderPane()->SetSelectedEntry(Entry(folder));
    FocusPane(browser, browser.GetFolderPane());
    browser.RouteCommand(2073);
    Focus(browser, browser.GetFileList());
    browser.RouteCommand(2073);
    EXPECT_EQ(extensions_->runPaths, (std::vector<std::vector<std::string>>{{folder}, {a}}));

    // A command no plug-in carries runs nothing.
    browser.RouteCommand(2071);
    EXPECT_EQ(extensions_->runs.size(), 2u);
}

TEST_F(BatchTools, CommandExtensionItemsFollowTheirPlugInsFlags)
{
    const std::string a = WriteFile("a.jpg"), b = WriteFile("b.jpg");
    CBrowser& browser = OpenTools();
    extensions_->records[2548] = Record(LVX_CXP_WITHOUT_SELECTION);
    extensions_->records[2549] = Record(LVX_CXP_NOT_ONE);
    extensions_->records[2550] = Record(LVX_CXP_LISTED_TYPES_ONLY, {0x4A504547});
    Focus(browser, browser.GetFileList());
    struct Case {
        std::vector<int> selected;
        bool anyTime, notOne, listed;
    };
    const Case cases[] = {
        {{}, true, false, false},
        {{0}, true, false, false},
        {{0, 1}, true, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.selected.size());
        List(browser, Entries({a, b}), test.selected);
        EXPECT_EQ(Enabled(browser, 2548), test.anyTime);
        EXPECT_EQ(Enabled(browser, 2549), test.notOne);
        EXPECT_EQ(Enabled(browser, 2550), test.listed) << "an unlisted image type disables it";
    }
    EXPECT_FALSE(Enabled(browser, 2551)) << "no plug-in command";
    browser.RouteCommand(2549);
    EXPECT_EQ(extensions_->runs, std::vector<std::string>{"2549"});
}

TEST_F(BatchTools, ThePrintLayoutPrefersTheNewerPlugIn)
{
    const std::string a = WriteFile("a.jpg");
    CBrowser& browser = OpenTools();
    List(browser, Entries({a}), {0});
    Focus(browser, browser.GetFileList());
    browser.RouteCommand(2858);
    EXPECT_TRUE(extensions_->runs.empty()) << "neither installed";
    extensions_->modules = {"CX_Tessaline3.zpm", "CX_Tessaline31.zpm"};
    browser.RouteCommand(2858);
    extensions_->modules = {"CX_Tessaline3.zpm"};
    browser.RouteCommand(2858);
    EXPECT_EQ(extensions_->runs, (std::vector<std::string>{"CX_Tessaline31.zpm", "CX_Tessaline3.zpm"}));
    EXPECT_EQ(extensions_->runPaths[0], std::vector<std::string>{a});
}

TEST_F(BatchTools, PanePlugInsFloatAtMost800By600ButOneNeverFloats)
{
    EXPECT_EQ(CBrowser::FloatingPaneRect(QRect(10, 20, 1000, 700)), QRect(10, 20, 800, 600));
    EXPECT_EQ(CBrowser::FloatingPaneRect(QRect(0, 0, 500, 400)), QRect(0, 0, 500, 400));

    CBrowser& browser = OpenTools();
    browser.resize(1200, 900);
    const auto addPane = [&](UINT id, const char* fileName) {
        auto* bar = new QDockWidget(&browser);
        browser.addDockWidget(Qt::LeftDockWidgetArea, bar);
        bar->setFloating(true);
        bar->setGeometry(0, 0, 1100, 850);
        auto* window = new QWidget(bar);
        bar->setWidget(window);
        PaneExtension extension;
        extension.commandId = id;
        extension.fileName = fileName;
        extension.window = window;
        browser.PaneExtensions().push_back(extension);
        return bar;
    };
    QDockWidget* kept = addPane(2601, "wsftpqorpx.zpm");
    QDockWidget* floated = addPane(2602, "PX_Other.zpm");
    browser.RouteCommand(2601);
    browser.RouteCommand(2602);
    EXPECT_EQ(kept->size(), QSize(1100, 850)) << "that plug-in's pane is never moved";
    EXPECT_LE(floated->width(), 800);
    EXPECT_LE(floated->height(), 600);
    EXPECT_TRUE(floated->isVisible());
    browser.PaneExtensions().clear();
}

TEST_F(BatchTools, HelpOpensTheTopicOfTheFocusedPane)
{
    CBrowser& browser = OpenTools();
    struct Case {
        int pane;
        bool selective;
        int topic;
    };
    const Case cases[] = {
        {kFileListPane, true, 28}, {kFileListPane, false, 20}, {kFolderPane, false, 21}, {kCategoryPane, false, 22},
        {kCalendarPane, false, 23}, {kImageBasketPane, false, 27}, {kSearchPane, false, 24},
        {kPropertiesPane, false, 26}, {kNoPane, false, -1},
    };
    for (const Case& test : cases)
        EXPECT_EQ(HelpContextOfPane(test.pane, test.selective), test.topic) << test.pane;

    Focus(browser, browser.GetFileList());
    browser.RouteCommand(2211);
    browser.RouteCommand(2210);
    browser.RouteCommand(2872);
    EXPECT_EQ(tools_->helpPages, (std::vector<std::pair<std::string, int>>{
                                     {"Lumvex7.chm", 20}, {"Lumvex7.chm", 13}, {"Lumvex7.chm", -1}}));
}

// F1 and the Help menu's topic item run the browser's own help command, not the viewer's (2241).
TEST_F(BatchTools, F1AndTheHelpItemRunTheBrowsersHelp)
{
    const AcceleratorTable keys = FindAccelerators(BrowserResources(), IDR_BROWSER);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    EXPECT_EQ(TranslateAccelerator(keys, f1), 2211);
    const MenuTable menu = FindMenu(BrowserResources(), IDR_BROWSER);
    std::vector<UINT> f1Items;
    for (std::size_t i = 0; i < menu.count; ++i)
        if (menu.items[i].text && std::string_view(menu.items[i].text).ends_with("\tF1"))
            f1Items.push_back(menu.items[i].id);
    EXPECT_EQ(f1Items, std::vector<UINT>{2211});
}

TEST_F(BatchTools, ExcludingFromTheTreeSkipsTheSelectionTests)
{
    const std::string folder = MakeFolder("tree");
    CBrowser& browser = OpenTools();
    browser.GetFolderPane()->SetSelectedEntry(Entry(folder));
    FocusPane(browser, browser.GetFolderPane());
    browser.RouteCommand(ID_DATABASE_EXCLUDE_FOLDER);
    EXPECT_EQ(browser.GetFolderPane()->CountOperations("ExcludeFocusedFolder"), 1);
}

// The file list's exclude command reaches the catalogue: the folder is excluded once the question
// is answered, and taking it back through the browser's interface includes it again.
TEST_F(BatchTools, TheFileListsExcludeCommandExcludesTheSelectedFolderInTheCatalogue)
{
    const std::string folder = MakeFolder("trip");
    CBrowser& browser = OpenTools();
    List(browser, Entries({folder}), {0});
    Focus(browser, browser.GetFileList());
    const auto excluded = [&] {
        RefCountPtr<CVirtualFolder> opened;
        context_->GetEntry(folder)->OpenAsFolder(opened);
        return opened && opened->IsExcludedRecursive(context_.get(), 0);
    };
    messageAnswer = IDCANCEL;
    browser.RouteCommand(ID_DATABASE_EXCLUDE_FOLDER);
    EXPECT_FALSE(excluded()) << "the question was cancelled";
    messageAnswer = IDOK;
    browser.RouteCommand(ID_DATABASE_EXCLUDE_FOLDER);
    EXPECT_TRUE(excluded());
    EXPECT_TRUE(browser.ExcludeFolder(nullptr, 0, context_->GetEntry(folder), 0));
    EXPECT_FALSE(excluded());
}

} // namespace
} // namespace browsertest

namespace browsertest {
namespace {

// The availability rules read the focused selection's summary: each case presets the summary
// the file list shows and asks the items.
TEST_F(BatchTools, ToolsItemsFollowTheSelectionSummary)
{
    const std::string a = WriteFile("a.jpg");
    CBrowser& browser = OpenTools();
    List(browser, Entries({a}), {0});
    Focus(browser, browser.GetFileList());
    CSelectionProperties* s = browser.GetFileList()->GetSelectionProperties();
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* what;
        std::function<void(CSelectionProperties&)> set;
        std::vector<std::pair<UINT, bool>> items;
    };
    const Case cases[] = {
        {"one writable picture",
         [](CSelectionProperties& p) {
             p.itemCount = 1;
             p.someIsFile = 1;
             p.someIsPlainPicture = 1;
             p.everyIsPlainPicture = 1;
             p.someCanBeWritten = 1;
             p.someCanBeRenamed = 1;
             p.everyCanDelete = 1;
         },
         {{2043, true}, {2045, true}, {2435, false}, {2220, true}, {2047, true}, {2155, true}, {2106, true}, {2070, true}}},
        {"the same inside an archive",
         [](CSelectionProperties& p) { p.someInArchive = 1; },
         {{2043, true}, {2044, false}, {2046, false}, {2155, true}}},
        {"two, one of them missing",
         [](CSelectionProperties& p) {
             p.itemCount = 2;
             p.someInArchive = 0;
             p.everyFileSystemItemExists = 0;
         },
         {{2155, false}, {2106, false}, {2069, false}, {2070, false}, {2045, true}}},
        {"a folder that can be renamed",
         [](CSelectionProperties& p) {
             p.itemCount = 1;
             p.everyFileSystemItemExists = 1;
             p.someIsFile = 0;
             p.someIsContainer = 1;
             p.someIsPlainPicture = 0;
             p.everyIsPlainPicture = 0;
             p.someCanBeWritten = 0;
         },
         {{2220, true}, {2047, false}, {2043, false}, {2068, false}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        test.set(*s);
        for (const auto& [id, on] : test.items)
            EXPECT_EQ(Enabled(browser, id), on) << id;
    }
}

TEST_F(BatchTools, EditorItemsNeedAPictureAndSeveralFilesNeedAnEditorOfSeveral)
{
    const std::string a = WriteFile("a.jpg"), b = WriteFile("b.jpg"), sound = WriteFile("n.wav");
    CBrowser& browser = OpenTools();
    STable_PhotoEditor& editors = *browser.GetPhotoEditors();
    const std::string single = WriteFile("bin/single");
    editors.Add(new PhotoEditor{single, "single", 0, 0, 0, 0});
    const UINT singleId = kFirstEditorCommand + static_cast<UINT>(editors.GetCount() - 1);
    const UINT selfId = kFirstEditorCommand; // the program itself, an editor of several
    Focus(browser, browser.GetFileList());
    CSelectionProperties* s = browser.GetFileList()->GetSelectionProperties();
    struct Case {
        const char* what;
        std::vector<std::string> listed;
        std::vector<int> selected;
        bool self, one;
    };
    const Case cases[] = {
        {"one picture", {a, b}, {0}, true, true},
        {"two pictures", {a, b}, {0, 1}, true, false},
        {"a sound file", {sound}, {0}, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        List(browser, Entries(test.listed), test.selected);
        const bool pictures = test.listed[0] != sound;
        s->itemCount = static_cast<int>(test.selected.size());
        s->someIsFile = 1;
        s->someIsPlainPicture = pictures ? 1 : 0;
        EXPECT_EQ(Enabled(browser, selfId), test.self);
        EXPECT_EQ(Enabled(browser, singleId), test.one);
    }

    // The single-file editor starts with the first picture; the program's own editing mode
    // opens the pictures in the frame's viewer instead of starting a program.
    List(browser, Entries({a, b}), {0, 1});
    browser.RouteCommand(singleId);
    EXPECT_EQ(tools_->startedPrograms, (std::vector<std::vector<std::string>>{{single, a}}));
}

TEST_F(BatchTools, TheSharingServerItemStartsAStoppedServerAndStopsARunningOne)
{
    CBrowser& browser = OpenTools();
    int state = 0;
    std::vector<int> orders;
    tools_->dialogAnswer = [&](ExternalDialogRequest& request) -> int {
        if (request.kind != ExternalDialog::SharingServer)
            return kToolCancel;
        if (request.values[0] == -1)
            return state;
        orders.push_back(request.values[0]);
        return kToolOk;
    };
    EXPECT_FALSE(Enabled(browser, 2857)) << "no server";
    browser.RouteCommand(2857);
    state = 2;
    EXPECT_TRUE(Enabled(browser, 2857));
    browser.RouteCommand(2857);
    state = 1;
    CmdUI ui(2857);
    browser.RouteUpdate(ui);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_EQ(ui.Text(), std::optional<std::string>(BrowserString(IDS_STOP_SHARING_SERVER)));
    browser.RouteCommand(2857);
    EXPECT_EQ(orders, (std::vector<int>{1, 0}));
}


// The catalogue's side of a batch tool's output: a target other than the source takes over the
// source's record (a replaced target loses its own first); a written file gets its record.
class BatchCatalogue : public EverydayFixture {
protected:
    std::int64_t Catalogued(const DirEntryRefCountPtr& entry, std::int32_t sortOrder)
    {
        CDBAssetRec record;
        record.folderId = context_->BrowsedFolderID(entry);
        record.name = entry->GetName();
        record.fileTypeId = 7;
        record.sortOrder = sortOrder;
        return context_->Catalogue().AddAssetRecord(record);
    }
    CDBAssetRec RecordOf(const std::string& path)
    {
        DirEntryRefCountPtr entry = Entry(path);
        return context_->Catalogue().FindAsset(entry->GetFolderID(), entry->GetName());
    }
};

TEST_F(BatchCatalogue, ATargetTakesTheSourcesRecordAndAReplacedTargetLosesItsOwnFirst)
{
    CBrowser& browser = OpenFrame();
    BrowserBatchCatalogue catalogue(&browser);
    DirEntryRefCountPtr source = Entry(WriteFile("in/a.jpg"));
    Catalogued(source, 41);

    const std::string fresh = WriteFile("out/a.jpg");
    catalogue.CarryRecord(source, fresh, false);
    EXPECT_GT(RecordOf(fresh).assetId, 0);
    EXPECT_EQ(RecordOf(fresh).sortOrder, 41) << "the source's record";
    EXPECT_EQ(context_->Removals(), 0);

    const std::string old = WriteFile("out/b.jpg");
    const std::int64_t oldId = Catalogued(Entry(old), 9);
    catalogue.CarryRecord(source, old, true);
    EXPECT_EQ(context_->Removals(), 1) << "the old target's record goes first";
    EXPECT_NE(RecordOf(old).assetId, oldId);
    EXPECT_EQ(RecordOf(old).sortOrder, 41);
    EXPECT_EQ(RecordOf(WriteFile("in/a.jpg")).sortOrder, 41) << "the source keeps its own";
}

TEST_F(BatchCatalogue, AWrittenFileGetsItsRecordAndWithoutAWindowNothingHappens)
{
    context_->SetFileType("JPG", 7);
    CBrowser& browser = OpenFrame();
    const std::string written = WriteFile("out/new.jpg");
    ASSERT_EQ(RecordOf(written).assetId, 0);
    RegisterWrittenFile(written, nullptr);
    EXPECT_EQ(RecordOf(written).assetId, 0);
    BrowserBatchCatalogue(&browser).RegisterWrittenFile(written);
    EXPECT_GT(RecordOf(written).assetId, 0);
}

} // namespace
} // namespace browsertest
