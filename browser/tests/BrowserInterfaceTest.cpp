// The frame's IBrowser operations: the current folder, the entry sources, the empty-list texts,
// the pending paste, searches and the catalogue's change notices.

#include "browser/tests/BrowserTestSupport.h"
#include "browser/trees/FolderTreeCtrl.h"
#include "model/FolderTree.h"

#include <QClipboard>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace browsertest {
namespace {

class BrowserInterface : public BrowserFixture {
protected:
    void Focus(CBrowser& browser, QWidget* widget)
    {
        browser.activateWindow();
        widget->setFocus();
        uitest::RunPending();
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }
    std::vector<std::string> Paths(const CDirRefTable& table)
    {
        std::vector<std::string> paths;
        for (std::int32_t i = 0; i < table.GetCount(); ++i)
            paths.push_back(table[i]->GetPath());
        return paths;
    }
};

TEST_F(BrowserInterface, SetCurrentFolderNotifiesOnlyAChange)
{
    CBrowser& browser = Open();
    const DirEntryRefCountPtr folder = Entry(MakeFolder("current"));
    browser.SetCurrentFolder(folder);
    browser.SetCurrentFolder(Entry(folder->GetPath())); // the same entry object from the cache
    EXPECT_EQ(recorder.Count(kNotifyCurrentFolder), 1);
    DirEntryRefCountPtr current;
    browser.GetCurrentFolder(&current);
    EXPECT_TRUE(current == folder);

    browser.SetCurrentFolder(DirEntryRefCountPtr());
    ASSERT_EQ(recorder.Count(kNotifyCurrentFolder), 2);
    EXPECT_FALSE(recorder.entries.back()) << "code 13 with an empty entry";
    browser.GetCurrentFolder(&current);
    EXPECT_FALSE(current);
}

TEST_F(BrowserInterface, TheHotEntryIsTheCurrentEntryAndOnlyAChangeIsHeard)
{
    CBrowser& browser = Open();
    IBrowser& window = browser;
    const DirEntryRefCountPtr hovered = Entry(MakeFolder("hovered"));
    window.SetHotEntry(hovered);
    window.SetHotEntry(hovered);
    ASSERT_EQ(recorder.Count(kNotifyCurrentFolder), 1);
    EXPECT_TRUE(recorder.entries.back() == hovered);
    CDirRefTable current;
    browser.GetEntries(kSourceCurrentFolder, current, 1);
    ASSERT_EQ(current.GetCount(), 1);
    EXPECT_TRUE(current[0] == hovered);
    window.SetHotEntry(DirEntryRefCountPtr());
    EXPECT_EQ(recorder.Count(kNotifyCurrentFolder), 2);
    EXPECT_FALSE(recorder.entries.back());
}

// The Folders tree over the folder model with this browser as its own: the folder under the
// mouse while Ctrl is held is the browser's hot entry, and only a change is heard (code 13).
class HoverTree : public CFolderTreeCtrl {
public:
    using CFolderTreeCtrl::CFolderTreeCtrl;
    DWORD keys = MK_CONTROL;

protected:
    DWORD ReadModifierKeys() const override { return keys; }
};

TEST_F(BrowserInterface, TheFoldersTreesHoveredFolderIsTheHotEntry)
{
    const std::string root = MakeFolder("hover");
    MakeFolder("hover/one");
    MakeFolder("hover/two");
    CBrowser& browser = Open();
    DataManager::CFolderTree model(Entry(root), context_.get(), 0, 0, 1);
    HoverTree tree(&browser, &model, nullptr);
    model.SetNotifyWindow(tree.Handle());
    tree.resize(300, 400);
    tree.show();
    tree.Create();
    auto item = [&](const std::string& name) -> CBaseTreeCtrl::Item {
        const QList<QStandardItem*> found = tree.Model().findItems(QString::fromStdString(name), Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    };
    ASSERT_TRUE(uitest::RunUntil(
        [&] { return item("one") && item("two") && tree.isExpanded(item("one")->parent()->index()); }));
    auto hover = [&](const std::string& name) {
        const QPoint at = tree.visualRect(item(name)->index()).center();
        QMouseEvent move(QEvent::MouseMove, at, tree.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
    };
    struct Step {
        const char* over;
        DWORD keys;
        int heard;       // code 13 notices so far
        const char* hot; // the hot entry's name; null for none
    } steps[] = {
        {"one", MK_CONTROL, 1, "one"}, {"one", MK_CONTROL, 1, "one"}, // no change, no notice
        {"two", MK_CONTROL, 2, "two"}, {"two", 0, 3, nullptr},        // Ctrl let go: nothing is hot
        {"one", 0, 3, nullptr},
    };
    const int before = recorder.Count(kNotifyCurrentFolder);
    for (const Step& step : steps) {
        tree.keys = step.keys;
        hover(step.over);
        EXPECT_EQ(recorder.Count(kNotifyCurrentFolder) - before, step.heard) << step.over << " " << step.keys;
        DirEntryRefCountPtr current;
        browser.GetCurrentFolder(&current);
        if (step.hot) {
            ASSERT_TRUE(current) << step.over;
            EXPECT_EQ(current->GetPath(), root + "/" + step.hot);
            EXPECT_TRUE(recorder.entries.back() == current) << "the notice carries the entry";
        } else {
            EXPECT_FALSE(current) << step.over << " " << step.keys;
        }
    }
    tree.DetachFromModel();
}

TEST_F(BrowserInterface, CurrentFolderAndFocusedSources)
{
    CBrowser& browser = Open();
    int count = -1;
    CDirRefTable table;
    browser.GetEntries(kSourceCurrentFolder, table, 0);
    browser.GetEntryCount(kSourceCurrentFolder, &count);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(count, 0);
    browser.SetCurrentFolder(Entry(MakeFolder("here")));
    browser.GetEntries(kSourceCurrentFolder, table, 0);
    browser.GetEntryCount(kSourceCurrentFolder, &count);
    EXPECT_EQ(Paths(table), std::vector<std::string>{dir_.file("here")});
    EXPECT_EQ(count, 1);

    // Kind 5: a focused but empty basket gives the file list's selection.
    CDirRefTable listed;
    for (const char* name : {"a", "b", "c"})
        listed.Add(Entry(MakeFolder(std::string("list/") + name)));
    browser.GetFileList()->SetEntries(listed);
    browser.GetFileList()->item(1)->setSelected(true);
    CImageBasketBar& basket = *browser.GetImageBasketPane();
    basket.show();
    Focus(browser, basket.Content());
    CDirRefTable focused;
    browser.GetEntries(kSourceFocused, focused, 1);
    EXPECT_EQ(Paths(focused), std::vector<std::string>{dir_.file("list/b")});
    browser.GetEntryCount(kSourceFocused, &count);
    EXPECT_EQ(count, 1);
    // A focused basket with items but none selected gives nothing.
    CDirRefTable held;
    held.Add(Entry(MakeFolder("basket/x")));
    basket.AddEntries(held);
    basket.ClearSelection();
    CDirRefTable fromBasket;
    browser.GetEntries(kSourceFocused, fromBasket, 1);
    EXPECT_EQ(fromBasket.GetCount(), 0);
    browser.GetEntryCount(kSourceFocused, &count);
    EXPECT_EQ(count, 1) << "the basket's item count";
}

TEST_F(BrowserInterface, TheFocusedFolderTreeAnswersEveryKind)
{
    CBrowser& browser = Open();
    browser.GetFolderPane()->SetSelectedEntry(Entry(MakeFolder("tree")));
    CDirRefTable listed;
    listed.Add(Entry(MakeFolder("listed")));
    browser.GetFileList()->SetEntries(listed);
    browser.GetFileList()->setCurrentRow(0);
    Focus(browser, browser.GetFolderPane()->Content());
    for (int kind : {kSourceFileList, kSourceImageBasket, kSourceFocused}) {
        DirEntryRefCountPtr entry;
        browser.GetFocusedEntry(kind, &entry);
        ASSERT_TRUE(entry) << kind;
        EXPECT_EQ(entry->GetPath(), dir_.file("tree")) << kind;
    }
    Focus(browser, browser.GetFileList());
    DirEntryRefCountPtr entry;
    browser.GetFocusedEntry(kSourceFileList, &entry);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetPath(), dir_.file("listed"));
}

TEST_F(BrowserInterface, TheEmptyListTextFollowsTheFilter)
{
    CBrowser& browser = Open();
    browser.NavigateToPath(MakeFolder("start").c_str());
    CCategory category("people", 1, 2, 0);
    browser.BrowseCategories({category}, 0, 1, {});
    EXPECT_EQ(browser.GetFileList()->GetEmptyTextId(), 1330u);
    browser.GetViewFilter()->SetBusy(true);
    browser.ResetListAndReload();
    EXPECT_EQ(browser.GetFileList()->GetEmptyTextId(), 1373u) << "gathering, whatever the mode";
    browser.GetViewFilter()->SetBusy(false);
}

TEST_F(BrowserInterface, AStartedAndEndedSearchLeavesNothingToShow)
{
    CBrowser& browser = Open();
    browser.WatchedFolders().push_back(MakeFolder("watched"));
    SearchRequestNotification request;
    request.searchText = "beach";
    browser.StartSearch(request);
    EXPECT_EQ(browser.WatchedFolders().size(), 1u) << "the watched table stays";
    EXPECT_EQ(recorder.Count(kNotifySearchStart), 1);
    for (std::uint32_t bit : {kFilterFolders, kFilterCategories, kFilterCalendar, kFilterSearch, kFilterSelective})
        browser.GetViewFilter()->SetModeBit(bit, false);
    browser.EndSearch();
    EXPECT_EQ(recorder.Count(kNotifySearchEnd), 1);
    EXPECT_EQ(browser.GetFileList()->GetEmptyTextId(), 1319u);
}

TEST_F(BrowserInterface, PendingPasteKeepsItsTimerUntilAPasteSucceeds)
{
    CBrowser& browser = Open();
    QApplication::clipboard()->setText(QStringLiteral("/pictures/cut.jpg"));
    browser.SetPendingPasteText("/pictures/cut.jpg");
    EXPECT_TRUE(browser.IsTimerRunning(kPendingPasteTimer));
    browser.HandlePaste(0, 0);
    EXPECT_TRUE(browser.IsTimerRunning(kPendingPasteTimer));
    EXPECT_EQ(browser.GetPendingPasteText(), "/pictures/cut.jpg");
    SendMessage(browser.Handle(), WM_TIMER, kPendingPasteTimer, 0);
    EXPECT_TRUE(browser.IsTimerRunning(kPendingPasteTimer)) << "the clipboard still holds the text";

    QApplication::clipboard()->clear();
    SendMessage(browser.Handle(), WM_TIMER, kPendingPasteTimer, 0);
    EXPECT_FALSE(browser.IsTimerRunning(kPendingPasteTimer)) << "an empty clipboard finishes the paste";
    EXPECT_EQ(browser.GetPendingPasteText(), "");

    browser.SetPendingPasteText("x");
    browser.HandlePaste(1, 1);
    EXPECT_FALSE(browser.IsTimerRunning(kPendingPasteTimer));
}

TEST_F(BrowserInterface, ACatalogueChangeReachesTheObserversWithItsFlags)
{
    CBrowser& browser = Open();
    SendMessage(browser.Handle(), WM_CATALOGCHANGE, 0x21, 0);
    ASSERT_EQ(recorder.Count(kNotifyCatalogueChange), 1);
    EXPECT_EQ(recorder.words, std::vector<std::intptr_t>{0x21});
}

TEST_F(BrowserInterface, NotificationsOfTheSimpleOperations)
{
    CBrowser& browser = Open();
    recorder.codes.clear();
    CDirRefTable table;
    browser.ClearCalendarSelection();
    browser.ReloadCategoryTree();
    browser.RefreshCategoryCounts();
    browser.RefreshPreview();
    browser.NotifyEntriesChanged(table);
    browser.NotifyEntriesModified(table);
    browser.NotifyFolderNamesChanged(table);
    browser.NotifyCategoriesChanged(table);
    browser.ResetListAndReload();
    EXPECT_EQ(recorder.codes, (std::vector<std::int32_t>{37, 36, 43, 45, 17, 16, 19, 42, 39}));
    EXPECT_EQ(browser.GetPreviewPane()->GetReloads(), 1);
    int aux = 0;
    EXPECT_EQ(browser.GetAuxPointer(), nullptr);
    browser.SetAuxPointer(&aux);
    EXPECT_EQ(browser.GetAuxPointer(), &aux);
}

} // namespace
} // namespace browsertest
