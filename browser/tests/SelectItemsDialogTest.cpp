// The select-items dialog of the plug-ins' choose-items service: the available list shows the
// start folder's or a category's items that pass the request's filter; the chosen items come
// back in order as a list block the plug-in frees; Cancel hands back nothing; an item can be
// looked at over the whole window.

#include "BrowserTestSupport.h"

#include "browser/SelectItemsDialog.h"
#include "browser/filelist/SelectItemsFileList.h"
#include "browser/trees/BaseCategoryTreeCtrl.h"
#include "browser/trees/BaseFolderTreeCtrl.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/DBRecords.h"
#include "core/OptionsBrowser.h"
#include "core/ShellUtils.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/InMemoryCatalogue.h"
#include "model/EntryTree.h"
#include "model/FolderTree.h"
#include "platform/shell/ItemIdList.h"
#include "platform/shell/Shell.h"
#include "plugins/extensions/ExtensionServices.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace select_items_dialog_test {

namespace {

using browsertest::BrowserFixture;

// The window that opens the dialog: its catalogue context and its current folder.
class Owner : public IViewFilterBrowser {
public:
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
    CDataManagerContext* GetDataContext() override { return context; }
    void GetCurrentFolder(DirEntryRefCountPtr* folder) override { *folder = current; }
    void GetFilterSelection(CDirRefTable& folders, std::vector<CCategory>&, std::vector<CCalendarDateRange>&) override
    {
        for (const DirEntryRefCountPtr& folder : filterFolders)
            folders.Add(folder);
    }
    COptions* GetOptions() override { return options; }
    bool GetDatabaseFieldID(int group, int tag, std::int64_t* id) override
    {
        *id = group == 2 && tag == 21 ? 55 : 0;
        return *id != 0;
    }
    std::int64_t GetImageWellAssetTypeID() override { return 77; }

    CDataManagerContext* context = nullptr;
    DirEntryRefCountPtr current;
    std::vector<DirEntryRefCountPtr> filterFolders;
    COptions* options = nullptr;
};

std::vector<std::string> Names(const std::vector<std::string>& paths)
{
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(path.substr(path.rfind('/') + 1));
    return names;
}

class SelectItems : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // No encoder plug-ins here (an earlier test's manager may be gone).
        extensions::SetServiceManager(nullptr);
        plugIns_.AddDecoderFormat("jpg", 0);
        plugIns_.AddDecoderFormat("bmp", 0);
        for (const char* name : {"a.jpg", "b.BMP", "c.txt", "noext", "ro.jpg"})
            std::ofstream(folder_.file(name)) << "x";
        chmod(folder_.file("ro.jpg").c_str(), 0444);
        std::filesystem::create_directory(folder_.file("sub"));
        owner_.context = context_.get();
        owner_.current = Entry(folder_.path());
        owner_.filterFolders = {Entry(folder_.path())};
    }

    // The owner's entries belong to the context, which goes first.
    void TearDown() override
    {
        owner_.current = {};
        owner_.filterFolders.clear();
        BrowserFixture::TearDown();
    }

    // Runs the dialog; `drive` acts on it while it is open.
    int32_t Run(CxChooseRequest* request, const std::function<void(CCXSelectItemsDialog&)>& drive)
    {
        bool driven = false;
        QTimer::singleShot(0, [&] {
            uitest::RunUntil([] { return QApplication::activeModalWidget() != nullptr; });
            auto* dialog = dynamic_cast<CCXSelectItemsDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            driven = true;
            drive(*dialog);
        });
        const int32_t answer = RunSelectItemsDialog(&owner_, request);
        EXPECT_TRUE(driven);
        return answer;
    }

    // The folder reads end, and the list takes what the last one posted.
    static void WaitForReads(CSelectItemsDialog& dialog)
    {
        ASSERT_TRUE(uitest::RunUntil([&] { return dialog.RunningReads() == 0; }));
        uitest::RunPending();
    }

    static void Select(CSelectItemsFileList* list, std::initializer_list<const char*> names)
    {
        CDirRefTable entries;
        list->GetEntries(entries, true);
        CFileListCtrl* control = list->GetListCtrl();
        for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
            bool chosen = false;
            for (const char* name : names)
                chosen = chosen || entries.GetAtOrNull(i)->GetName() == name;
            control->SetItemSelected(i, chosen);
            if (chosen && control->GetFocusedItem() < 0)
                control->SetFocusedItem(i);
        }
    }

    testsupport::TempDir folder_{"select-items"};
    Owner owner_;
};

TEST_F(SelectItems, TheAvailableListShowsTheItemsThatPassTheFilter)
{
    const std::vector<std::string> all{"a.jpg", "b.BMP", "c.txt", "noext", "ro.jpg", "sub"};
    struct Case {
        uint32_t apply;
        uint32_t flags;
        uint32_t value;
        std::vector<std::string> names;
    } cases[] = {
        {0, LVX_CX_CHOOSE_NO_FILES, 0, all},
        {1, 0, 0, all},
        {1, LVX_CX_CHOOSE_NO_FOLDERS, 0, {"a.jpg", "b.BMP", "c.txt", "noext", "ro.jpg"}},
        {1, LVX_CX_CHOOSE_NO_FILES, 0, {"sub"}},
        {1, LVX_CX_CHOOSE_PICTURES_ONLY, 0, {"a.jpg", "b.BMP", "ro.jpg"}},
        {1, LVX_CX_CHOOSE_NO_READ_ONLY, 0, {"a.jpg", "b.BMP", "c.txt", "noext", "sub"}},
        {1, LVX_CX_CHOOSE_PICTURES_ONLY | LVX_CX_CHOOSE_NO_READ_ONLY, 0, {"a.jpg", "b.BMP"}},
        {1, LVX_CX_CHOOSE_BMP_JPG_ONLY, 0, all},
        {1, LVX_CX_CHOOSE_BMP_JPG_ONLY, 1, {"a.jpg", "b.BMP", "ro.jpg"}},
        // No encoder plug-in is loaded here, so no extension is one an encoder lists.
        {1, LVX_CX_CHOOSE_ENCODABLE_ONLY, 0, {}},
    };
    for (const Case& c : cases) {
        CxChooseFilter filter{12, c.flags, c.value};
        CxChooseRequest request{};
        request.applyFilter = c.apply;
        request.filter = &filter;
        CCXSelectItemsDialog dialog(nullptr, &owner_, &request);
        dialog.ShowFolder(folder_.path());
        WaitForReads(dialog);
        EXPECT_EQ(Names(dialog.AvailablePaths()), c.names) << c.apply << " " << c.flags << " " << c.value;
    }
}

TEST_F(SelectItems, OkHandsBackTheChosenItemsInTheirOrder)
{
    CxChooseFilter filter{12, LVX_CX_CHOOSE_PICTURES_ONLY, 0};
    CxChooseRequest request{};
    request.applyFilter = 1;
    request.filter = &filter;
    request.title = "Pick pictures";
    // Only the pictures among the paths shown as chosen start in the selected list.
    char* initial = extensions::MakePathList({folder_.file("a.jpg"), folder_.file("c.txt")});
    request.chosen = initial;
    const int32_t answer = Run(&request, [&](CCXSelectItemsDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pick pictures"));
        WaitForReads(dialog);
        EXPECT_EQ(Names(dialog.AvailablePaths()), (std::vector<std::string>{"a.jpg", "b.BMP", "ro.jpg"}))
            << "the first folder of the owner's view filter is shown first";
        EXPECT_EQ(Names(dialog.ChosenPaths()), std::vector<std::string>{"a.jpg"});
        Select(dialog.Available(), {"b.BMP", "ro.jpg"});
        dialog.OnCommand(CCXSelectItemsDialog::kAdd);
        Select(dialog.Selected(), {"ro.jpg"});
        dialog.OnCommand(CCXSelectItemsDialog::kMoveLeft);
        EXPECT_EQ(Names(dialog.ChosenPaths()), (std::vector<std::string>{"a.jpg", "ro.jpg", "b.BMP"}));
        Select(dialog.Selected(), {"a.jpg", "ro.jpg"});
        dialog.OnCommand(CCXSelectItemsDialog::kMoveRight);
        EXPECT_EQ(Names(dialog.ChosenPaths()), (std::vector<std::string>{"b.BMP", "a.jpg", "ro.jpg"}));
        Select(dialog.Selected(), {"a.jpg"});
        dialog.OnCommand(CCXSelectItemsDialog::kRemove);
        static_cast<QAbstractButton*>(dialog.Item(IDOK))->click();
    });
    std::free(initial);
    EXPECT_EQ(answer, 0);
    ASSERT_NE(request.result, nullptr);
    EXPECT_EQ(extensions::ReadPathList(request.result),
              (std::vector<std::string>{folder_.file("b.BMP"), folder_.file("ro.jpg")}));
    std::free(request.result);
}

TEST_F(SelectItems, WithoutAFilterFolderTheDefaultFolderServesOnlyOnALocalDiskThatHasIt)
{
    LPITEMIDLIST picturesList = nullptr;
    GetMyPicturesIDList(&picturesList);
    const std::string pictures = shell::PathFromItemIdList(picturesList);
    shell::FreeItemIdList(picturesList);
    std::filesystem::create_directories(pictures);
    std::ofstream(pictures + "/p.jpg") << "x";
    testsupport::TempDir share{"select-items-share"};
    std::ofstream(share.file("s.jpg")) << "x";
    files::VolumeInfo network;
    network.root = share.path();
    network.network = true;
    volumes_.AddVolume(network);

    COptions options(kOptionsKeyPath);
    owner_.options = &options;
    owner_.filterFolders.clear();
    auto storedDefault = [&] {
        LockHolder<CBrowserOptions> browser(options.GetBrowserOptions());
        LPITEMIDLIST list = nullptr;
        browser->GetDefaultFolderIDList(&list);
        const std::string path = list ? shell::PathFromItemIdList(list) : std::string();
        shell::FreeItemIdList(list);
        return path;
    };
    struct Case {
        std::string stored;
        std::string shown;
        std::string storedAfter;
    } cases[] = {
        {folder_.path(), "a.jpg", folder_.path()},
        {share.path(), "p.jpg", pictures},         // a network share is not used
        {folder_.file("gone"), "p.jpg", pictures}, // nor a folder that is not there
        {"", "p.jpg", pictures},                   // nor no default at all
    };
    for (const Case& c : cases) {
        {
            LockHolder<CBrowserOptions> browser(options.GetBrowserOptions());
            LPITEMIDLIST list = c.stored.empty() ? nullptr : shell::ItemIdListFromPath(c.stored);
            browser->SetDefaultFolderIDList(list);
            shell::FreeItemIdList(list);
        }
        CxChooseRequest request{};
        Run(&request, [&](CCXSelectItemsDialog& dialog) {
            WaitForReads(dialog);
            const std::vector<std::string> names = Names(dialog.AvailablePaths());
            EXPECT_NE(std::find(names.begin(), names.end(), c.shown), names.end()) << c.stored;
            CBaseFolderTreeCtrl* tree = dialog.FolderTree();
            DirEntryRefCountPtr caret = tree ? tree->GetItemEntry(tree->GetCaretItem()) : DirEntryRefCountPtr();
            EXPECT_EQ(caret ? caret->GetPath() : std::string(), c.storedAfter) << "the tree shows the start folder";
            static_cast<QAbstractButton*>(dialog.Item(IDCANCEL))->click();
        });
        EXPECT_EQ(storedDefault(), c.storedAfter) << c.stored;
    }
    owner_.options = nullptr;
}

TEST_F(SelectItems, TheOwnersFolderTreeHearsWhereTheDialogBrowses)
{
    struct Recorder : Observer {
        bool Update(Observable*, void* hint) override
        {
            auto* notice = static_cast<BrowserNotification*>(hint);
            for (std::int32_t i = 0; notice->entries && i < notice->entries->GetCount(); ++i)
                heard.push_back({notice->code, notice->entries->GetAtOrNull(i)->GetPath()});
            return true;
        }
        std::vector<std::pair<int, std::string>> heard;
    } recorder;
    {
        CSelectItemsDialog dialog(nullptr, &owner_, nullptr);
        dialog.Attach(&recorder);
        // The user clicks the folder in the dialog's tree.
        CBaseFolderTreeCtrl* tree = dialog.FolderTree();
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(tree->RevealEntry(Entry(folder_.file("sub"))));
        ASSERT_TRUE(tree->SelectItemByClick(tree->GetCaretItem(), false));
        WaitForReads(dialog);
        EXPECT_EQ(recorder.heard, (std::vector<std::pair<int, std::string>>{{18, folder_.file("sub")}}));
    }

    // With the catalogue's own context, the folder tree of its folder panes is the observer.
    dmtest::InMemoryCatalogue catalogue;
    DataManager::CDataManagerContext context{"/catalogues/Main", "", &catalogue};
    Owner owner;
    owner.context = &context;
    owner.current = context.GetEntry(folder_.path());
    {
        CSelectItemsDialog dialog(nullptr, &owner, nullptr);
        dialog.OnInitDialog();
        WaitForReads(dialog);
        EXPECT_TRUE(dialog.Detach(context.GetFolderTree()));
        EXPECT_FALSE(dialog.Detach(context.GetFolderTree())) << "attached once";
    }
    owner.current = {};
    context.Shutdown();
}

TEST_F(SelectItems, ClosingDuringASlowFolderReadWaitsForIt)
{
    std::mutex lock;
    std::condition_variable changed;
    bool started = false, release = false;
    context_->SetBrowseHook([&](const std::string&, const BrowseSwitches&) {
        std::unique_lock<std::mutex> held(lock);
        started = true;
        changed.notify_all();
        changed.wait(held, [&] { return release; });
    });
    CxChooseRequest request{};
    auto dialog = std::make_unique<CCXSelectItemsDialog>(nullptr, &owner_, &request);
    dialog->ShowFolder(folder_.path());
    {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return started; });
    }
    EXPECT_EQ(dialog->RunningReads(), 1);
    // The read is let go only once the dialog is being destroyed.
    std::atomic<bool> destroying{false};
    std::thread releaser([&] {
        while (!destroying.load())
            std::this_thread::yield();
        std::lock_guard<std::mutex> held(lock);
        release = true;
        changed.notify_all();
    });
    destroying = true;
    dialog.reset();
    releaser.join();
    context_->SetBrowseHook({});
    uitest::RunPending();
}

TEST_F(SelectItems, CancelHandsBackNothingAndAnOwnerWithoutCatalogueContextCannotRun)
{
    CxChooseRequest request{};
    request.result = reinterpret_cast<char*>(1);
    EXPECT_EQ(Run(&request,
                  [](CCXSelectItemsDialog& dialog) {
                      dialog.OnCommand(CCXSelectItemsDialog::kSelectAllAvailable);
                      dialog.OnCommand(CCXSelectItemsDialog::kAdd);
                      static_cast<QAbstractButton*>(dialog.Item(IDCANCEL))->click();
                  }),
              -6);
    EXPECT_EQ(request.result, nullptr);

    Owner nobody;
    EXPECT_EQ(RunSelectItemsDialog(&nobody, &request), -1);
    EXPECT_EQ(RunSelectItemsDialog(nullptr, &request), -1);
    EXPECT_EQ(RunSelectItemsDialog(&owner_, nullptr), -1);
}

TEST_F(SelectItems, TheCategoryPageFillsTheAvailableListFromTheCatalogue)
{
    const std::int64_t albums = context_->Categories().AddRoot("Albums", 342);
    CxChooseFilter filter{12, LVX_CX_CHOOSE_PICTURES_ONLY, 0};
    CxChooseRequest request{};
    request.applyFilter = 1;
    request.filter = &filter;
    CCXSelectItemsDialog dialog(nullptr, &owner_, &request);
    CBaseCategoryTreeCtrl* tree = dialog.CategoryTree();
    ASSERT_NE(tree, nullptr);
    std::vector<DataManager::AssetListQuery> asked;
    bool fails = false;
    dialog.categoryQuery = [&](const DataManager::AssetListQuery& query, CDirRefTable* entries) {
        asked.push_back(query);
        if (fails)
            return false;
        for (const char* name : {"a.jpg", "c.txt"})
            entries->Add(Entry(folder_.file(name)));
        return true;
    };
    CCategoryTree* categories = tree->GetTree();
    const auto itemOf = [&](std::int64_t id) {
        return tree->FindNodeItem(categories->FindNodeByID(categories->GetRoot(), id, true));
    };
    struct Case {
        const char* what;
        CBaseCategoryTreeCtrl::Item item;
        std::uint16_t flags;
        std::vector<std::int64_t> ids;
        std::string phraseField; // empty: no phrase
        std::string phraseValue;
    } cases[] = {
        {"category", itemOf(albums), 0x2, {albums}, "", ""},
        {"image well", tree->GetImageWellItem(), 0x200, {}, "AssetTypeID", "77"},
        {"uncategorized", tree->GetUncategorizedItem(), 0x8, {}, "", ""},
        {"rating", tree->GetRatingItem(3), 0, {}, "55", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.item, nullptr);
        asked.clear();
        dialog.ShowPage(1);
        tree->setCurrentIndex(c.item->index());
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].queryFlags, c.flags);
        EXPECT_EQ(asked[0].categoryIds, c.ids);
        ASSERT_EQ(asked[0].phrases.size(), c.phraseField.empty() ? 0u : 1u);
        if (!c.phraseField.empty()) {
            EXPECT_EQ(asked[0].phrases[0].fieldName, c.phraseField);
            EXPECT_EQ(asked[0].phrases[0].GetValue(1), c.phraseValue);
        }
        EXPECT_EQ(Names(dialog.AvailablePaths()), std::vector<std::string>{"a.jpg"}) << "the request's filter holds";
    }
    // A query that fails leaves the list empty.
    fails = true;
    tree->setCurrentIndex(itemOf(albums)->index());
    EXPECT_TRUE(dialog.AvailablePaths().empty());
}

TEST_F(SelectItems, AFolderReadThatEndsAfterACategoryBrowseIsNotShown)
{
    std::mutex lock;
    std::condition_variable changed;
    bool started = false, release = false;
    context_->SetBrowseHook([&](const std::string&, const BrowseSwitches&) {
        std::unique_lock<std::mutex> held(lock);
        started = true;
        changed.notify_all();
        changed.wait(held, [&] { return release; });
    });
    CxChooseRequest request{};
    CCXSelectItemsDialog dialog(nullptr, &owner_, &request);
    dialog.categoryQuery = [&](const DataManager::AssetListQuery&, CDirRefTable* entries) {
        entries->Add(Entry(folder_.file("b.BMP")));
        return true;
    };
    dialog.ShowFolder(folder_.path());
    {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return started; });
    }
    dialog.BrowseCategories({}, kCategoryTypeUncategorized, 0, {});
    {
        std::lock_guard<std::mutex> held(lock);
        release = true;
        changed.notify_all();
    }
    WaitForReads(dialog);
    context_->SetBrowseHook({});
    EXPECT_EQ(Names(dialog.AvailablePaths()), std::vector<std::string>{"b.BMP"});
}

TEST_F(SelectItems, APreviewCoversTheDialogUntilAKeyAClickOrTheCloseBox)
{
    CxChooseRequest request{};
    CCXSelectItemsDialog dialog(nullptr, &owner_, &request);
    dialog.resize(500, 400);
    dialog.show();
    CDirRefTable chosen;
    chosen.Add(Entry(folder_.file("a.jpg")));
    dialog.Selected()->SetEntriesFiltered(chosen);
    Select(dialog.Selected(), {"a.jpg"});
    using End = std::function<void(QWidget * preview)>;
    const std::pair<const char*, End> ends[] = {
        {"key",
         [](QWidget* preview) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
             QApplication::sendEvent(preview, &press);
             EXPECT_TRUE(preview->isVisible()) << "a key ends the preview at its release";
             QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
             QApplication::sendEvent(preview, &release);
         }},
        {"right click",
         [](QWidget* preview) {
             QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                                 Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(preview, &release);
         }},
        {"double click",
         [](QWidget* preview) {
             QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(preview, &click);
         }},
        {"close box", [&dialog](QWidget*) { dialog.close(); }},
    };
    for (const auto& [what, end] : ends) {
        SCOPED_TRACE(what);
        bool seen = false;
        QTimer::singleShot(0, [&, end = end] {
            QWidget* preview = dialog.PreviewWindow();
            ASSERT_NE(preview, nullptr);
            seen = dialog.PreviewRunning() && preview->isVisible() && !dialog.Selected()->isVisible() &&
                   preview->geometry() == dialog.rect();
            end(preview);
        });
        dialog.OnCommand(CCXSelectItemsDialog::kViewSelected);
        EXPECT_TRUE(seen);
        EXPECT_FALSE(dialog.PreviewRunning());
        EXPECT_EQ(dialog.PreviewWindow(), nullptr);
        EXPECT_TRUE(dialog.isVisible()) << "only the preview ends";
        EXPECT_TRUE(dialog.Selected()->isVisible());
    }
    // Nothing to view: no preview.
    Select(dialog.Selected(), {});
    dialog.Selected()->GetListCtrl()->SetFocusedItem(-1);
    dialog.OnCommand(CCXSelectItemsDialog::kViewSelected);
    EXPECT_EQ(dialog.PreviewWindow(), nullptr);
}

TEST_F(SelectItems, ThePlainDialogUsesTheRequestAsAFilterOnly)
{
    CxChooseFilter filter{12, LVX_CX_CHOOSE_PICTURES_ONLY, 0};
    CxChooseRequest request{};
    request.applyFilter = 1;
    request.filter = &filter;
    request.title = "not used";
    char* initial = extensions::MakePathList({folder_.file("a.jpg")});
    request.chosen = initial;
    CSelectItemsDialog dialog(&request, &owner_, nullptr);
    QTimer::singleShot(0, [&] {
        WaitForReads(dialog);
        EXPECT_TRUE(dialog.ChosenPaths().empty()) << "the paths of the request are not read";
        Select(dialog.Available(), {"b.BMP", "a.jpg"});
        dialog.OnCommand(CSelectItemsDialog::kAdd);
        static_cast<QAbstractButton*>(dialog.Item(IDOK))->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    std::free(initial);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("選擇物件"));
    EXPECT_EQ(request.result, nullptr) << "the plain dialog writes nothing into the request";
    std::vector<std::string> paths{"stale"};
    dialog.GetChosenPaths(paths);
    EXPECT_EQ(Names(paths), (std::vector<std::string>{"a.jpg", "b.BMP"}));
}

TEST_F(SelectItems, TheButtonsAreEnabledOnlyWithSomethingToActOn)
{
    // Formats whose decoder reads them as motion or sound (flags 4 and 8) are not viewed here.
    plugIns_.AddDecoderFormat("mov", 8);
    plugIns_.AddDecoderFormat("anm", 4);
    std::ofstream(folder_.file("m.mov")) << "x";
    std::ofstream(folder_.file("n.anm")) << "x";
    CxChooseRequest request{};
    CSelectItemsDialog dialog(&request, &owner_, nullptr);
    dialog.ShowFolder(folder_.path());
    WaitForReads(dialog);
    CDirRefTable chosen;
    for (const char* name : {"a.jpg", "b.BMP", "ro.jpg"})
        chosen.Add(Entry(folder_.file(name)));
    dialog.Selected()->SetEntriesFiltered(chosen);
    struct Case {
        std::initializer_list<const char*> available;
        std::initializer_list<const char*> selected;
        bool add, remove, left, right, viewAvailable, viewSelected;
    } cases[] = {
        {{}, {}, false, false, false, false, false, false},
        // A text file is no picture: the chosen list would not take it, nor can it be viewed.
        {{"c.txt"}, {}, false, false, false, false, false, false},
        {{"a.jpg", "c.txt"}, {"a.jpg"}, true, true, false, true, true, true},
        {{"sub"}, {"b.BMP"}, false, true, true, true, false, true},
        {{}, {"ro.jpg"}, false, true, true, false, false, true},
        {{"m.mov"}, {}, false, false, false, false, false, false},
        {{"n.anm"}, {}, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The first named item takes the focus.
        dialog.Available()->GetListCtrl()->SetFocusedItem(-1);
        Select(dialog.Available(), c.available);
        dialog.Selected()->GetListCtrl()->SetFocusedItem(-1);
        Select(dialog.Selected(), c.selected);
        dialog.UpdateButtons();
        const auto enabled = [&](int id) { return dialog.Item(id)->isEnabled(); };
        SCOPED_TRACE(std::to_string(&c - cases));
        EXPECT_EQ(enabled(CSelectItemsDialog::kAdd), c.add);
        EXPECT_EQ(enabled(CSelectItemsDialog::kRemove), c.remove);
        EXPECT_EQ(enabled(CSelectItemsDialog::kMoveLeft), c.left);
        EXPECT_EQ(enabled(CSelectItemsDialog::kMoveRight), c.right);
        EXPECT_EQ(enabled(CSelectItemsDialog::kViewAvailable), c.viewAvailable);
        EXPECT_EQ(enabled(CSelectItemsDialog::kViewSelected), c.viewSelected);
    }
}

} // namespace

} // namespace select_items_dialog_test
