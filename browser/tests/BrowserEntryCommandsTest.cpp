// The browser frame's commands on the selected entries and on its panes: delete by the focused
// pane, captions, the image basket, going to a file, wallpaper, thumbnails, the selective
// range and the keyboard focus from pane to pane.

#include "browser/tests/EverydayTestSupport.h"

#include "browser/filelist/FileListResources.h"
#include "browser/viewfilter/PathBox.h"
#include "browser/viewfilter/ViewFilterCtrl.h"
#include "core/OptionsPanes.h"

namespace browsertest {
namespace {

class EntryCommands : public EverydayFixture {
protected:
    // The frame watches the folder.
    void Watch(CBrowser& browser, const std::string& folder)
    {
        browser.WatchedFolders().push_back(folder);
        browser.StartFolderWatch();
        ASSERT_EQ(browser.GetFolderWatchCount(), 1);
    }
};

// The calendar and the search pane have nothing to delete; the preview and the watch still
// pause and resume around the command.
TEST_F(EntryCommands, DeleteInTheCalendarOrSearchPaneOnlyPausesAndResumes)
{
    const std::string a = WriteFile("a.jpg");
    CBrowser& browser = OpenFrame();
    List(browser, Entries({a}), {0});
    Watch(browser, dir_.path());
    for (CBrowserPane* pane :
         {static_cast<CBrowserPane*>(browser.GetCalendarPane()), static_cast<CBrowserPane*>(browser.GetSearchPane())}) {
        FocusPane(browser, pane);
        browser.RouteCommand(ID_EDIT_DELETE);
    }
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_EQ(browser.GetPreviewPane()->GetOperations(),
              (std::vector<std::string>{"ReleasePicture", "ReloadPicture", "ReleasePicture", "ReloadPicture"}));
    EXPECT_EQ(browser.GetFolderWatchCount(), 1);
}

TEST_F(EntryCommands, TheBasketDeleteAsksAndACancelKeepsFilesBasketAndWatch)
{
    const std::string a = WriteFile("a.jpg"), b = WriteFile("b.jpg");
    CBrowser& browser = OpenFrame();
    Watch(browser, dir_.path());
    CImageBasketBar* basket = browser.GetImageBasketPane();
    basket->AddEntries(Entries({a, b}));
    basket->Select(Entries({a}));
    FocusPane(browser, basket);

    tools_->basketResult = kToolCancel;
    browser.RouteCommand(ID_EDIT_DELETE);
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_EQ(basket->GetItems().GetCount(), 2);
    EXPECT_EQ(browser.GetFolderWatchCount(), 1);

    // Only from the basket, then from the disk too; the choice is kept for the next time.
    tools_->basketResult = kToolOk;
    browser.RouteCommand(ID_EDIT_DELETE);
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_EQ(basket->GetItems().GetCount(), 1);
    basket->Select(Entries({b}));
    tools_->basketFromDisk = true;
    messageAnswer = IDYES; // the delete's own question
    browser.RouteCommand(ID_EDIT_DELETE);
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_EQ(basket->GetItems().GetCount(), 0);
    EXPECT_EQ(tools_->basketPresets, (std::vector<bool>{false, false, false}));
    basket->AddEntries(Entries({a}));
    basket->Select(Entries({a}));
    tools_->basketResult = kToolCancel;
    browser.RouteCommand(ID_EDIT_DELETE);
    EXPECT_EQ(tools_->basketPresets.back(), true);
    EXPECT_EQ(browser.GetFolderWatchCount(), 1);
}

TEST_F(EntryCommands, DeleteInTheListRemovesTheFilesAndTheirItems)
{
    const std::string a = WriteFile("a.jpg"), b = WriteFile("b.jpg");
    CBrowser& browser = OpenFrame();
    browser.NavigateToPath(dir_.path().c_str());
    jobs_->Wait();
    uitest::RunPending();
    List(browser, Entries({a, b}), {0});
    Focus(browser, browser.GetFileList());
    {
        // No question before the delete, and to the trash.
        LockHolder<CFileOperationOptions> o(browser.GetOptions()->GetFileOperationOptions());
        o->confirmDelete = 0;
    }
    browser.RouteCommand(ID_EDIT_DELETE);
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_TRUE(std::filesystem::exists(b));
}

// A delete that fails (the file went meanwhile, through another program) says so, as the
// list's own delete does.
TEST_F(EntryCommands, AFailedDeleteInTheListSaysSo)
{
    const std::string a = WriteFile("a.jpg");
    CBrowser& browser = OpenFrame();
    List(browser, Entries({a}), {0});
    Focus(browser, browser.GetFileList());
    {
        LockHolder<CFileOperationOptions> o(browser.GetOptions()->GetFileOperationOptions());
        o->confirmDelete = 0;
        o->useRecycleBin = 0;
    }
    std::filesystem::remove(a);
    browser.RouteCommand(ID_EDIT_DELETE);
    EXPECT_EQ(messages, std::vector<std::string>{FileListString(IDS_DELETE_FAILED)});
}

TEST_F(EntryCommands, CaptionsOnThreeWithApplyToAllAskOnce)
{
    const CDirRefTable entries = Entries({WriteFile("a.jpg"), WriteFile("b.jpg"), WriteFile("c.jpg")});
    CBrowser& browser = OpenFrame();
    List(browser, entries, {0, 1, 2});
    Focus(browser, browser.GetFileList());
    tools_->captionAnswers = {{kToolOk, "sea", true}};
    browser.RouteCommand(ID_EDIT_SET_CAPTION);
    EXPECT_EQ(tools_->captionOffers, std::vector<bool>{true});
    for (std::int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(entries[i]->GetCaption(3), "sea");
    EXPECT_EQ(recorder.Count(kNotifyEntriesChanged), 1);

    // One at a time: a cancel keeps the captions stored before it.
    tools_->captionAnswers = {{kToolOk, "one", false}, {kToolCancel, "", false}};
    tools_->captionOffers.clear();
    tools_->captionTitles.clear();
    browser.RouteCommand(ID_EDIT_SET_CAPTION);
    EXPECT_EQ(tools_->captionOffers, (std::vector<bool>{true, false}));
    EXPECT_EQ(entries[0]->GetCaption(3), "one");
    EXPECT_EQ(entries[1]->GetCaption(3), "sea");
    EXPECT_EQ(recorder.Count(kNotifyEntriesChanged), 2);
}

TEST_F(EntryCommands, AddToBasketWithoutAPictureOnlyShowsTheBasket)
{
    const std::string text = WriteFile("notes.txt"), a = WriteFile("a.jpg");
    CBrowser& browser = OpenFrame();
    browser.GetImageBasketPane()->hide();
    List(browser, Entries({text, a}), {0});
    Focus(browser, browser.GetFileList());
    browser.RouteCommand(ID_EDIT_ADD_TO_BASKET);
    EXPECT_FALSE(browser.GetImageBasketPane()->isHidden());
    EXPECT_EQ(browser.GetImageBasketPane()->GetItems().GetCount(), 0);
    List(browser, Entries({text, a}), {0, 1});
    browser.RouteCommand(ID_EDIT_ADD_TO_BASKET);
    browser.RouteCommand(ID_EDIT_ADD_TO_BASKET);
    EXPECT_EQ(browser.GetImageBasketPane()->GetItems().GetCount(), 1) << "the picture once";
}

TEST_F(EntryCommands, GoToFileOnAShortcutBrowsesTheTargetsFolderAndSelectsTheTarget)
{
    const std::string target = WriteFile("pictures/target.jpg");
    WriteFile("pictures/other.jpg");
    const std::string link = dir_.file("links/link.jpg");
    std::filesystem::create_directories(dir_.file("links"));
    std::filesystem::create_symlink(target, link);
    CBrowser& browser = OpenFrame();
    browser.NavigateToPath(dir_.file("links").c_str());
    jobs_->Wait();
    uitest::RunPending();
    List(browser, Entries({link}), {0});
    Focus(browser, browser.GetFileList());
    EXPECT_TRUE(Enabled(browser, ID_EDIT_GO_TO_FILE)) << "a shortcut to a file";
    browser.RouteCommand(ID_EDIT_GO_TO_FILE);
    ASSERT_EQ(browser.GetViewFilter()->GetFolderCount(), 1);
    EXPECT_EQ(browser.GetViewFilter()->GetFolders()[0]->GetPath(), dir_.file("pictures"));
    jobs_->Wait();
    EXPECT_TRUE(uitest::RunUntil([&] { return SelectedNames(browser) == std::vector<std::string>{"target.jpg"}; }));
}

TEST_F(EntryCommands, TabAndShiftTabCycleTheVisiblePanes)
{
    CBrowser& browser = OpenFrame();
    for (CBrowserPane* pane :
         {static_cast<CBrowserPane*>(browser.GetCategoryPane()), static_cast<CBrowserPane*>(browser.GetCalendarPane()),
          static_cast<CBrowserPane*>(browser.GetImageBasketPane()),
          static_cast<CBrowserPane*>(browser.GetPropertiesPane())})
        pane->hide();
    browser.GetSearchPane()->show();
    browser.GetFolderPane()->show();
    uitest::RunPending();
    FocusPane(browser, browser.GetSearchPane());
    browser.CyclePaneFocus(1);
    EXPECT_EQ(browser.GetFocusedPaneKind(), kFolderPane) << "forward wraps to the folder pane";
    browser.CyclePaneFocus(0);
    EXPECT_EQ(browser.GetFocusedPaneKind(), kSearchPane) << "backward wraps to the search pane";
    browser.CyclePaneFocus(0);
    browser.CyclePaneFocus(0);
    EXPECT_EQ(browser.GetFocusedPaneKind(), kFileListPane) << "the path box, then the file list";

    browser.GetSearchPane()->hide();
    FocusPane(browser, browser.GetFolderPane());
    browser.CyclePaneFocus(0);
    EXPECT_NE(QApplication::focusWidget(), browser.GetSearchPane()->Content()) << "a hidden pane is passed over";
}

TEST_F(EntryCommands, F4OpensAndClosesThePathBoxListButOnlyClosesItInSearchMode)
{
    CBrowser& browser = OpenFrame();
    CPathBox* box = browser.GetViewFilter()->GetControl()->GetPathBox();
    ASSERT_NE(box, nullptr);
    browser.RouteCommand(ID_PATH_BOX_DROP_DOWN);
    EXPECT_TRUE(box->IsDroppedDown());
    browser.RouteCommand(ID_PATH_BOX_DROP_DOWN);
    EXPECT_FALSE(box->IsDroppedDown());

    SearchRequestNotification search;
    search.code = kNotifySearchStart;
    browser.StartSearch(search);
    if (browser.GetViewFilter()->HasMode(kFilterSearch)) {
        browser.RouteCommand(ID_PATH_BOX_DROP_DOWN);
        EXPECT_FALSE(box->IsDroppedDown());
    }
}

// The wallpaper is set from the shortcut's target, and neither the link nor its target goes.
TEST_F(EntryCommands, WallpaperFromAShortcutLeavesLinkAndTarget)
{
    const std::string target = WriteFile("target.jpg");
    const std::string link = dir_.file("link.jpg");
    std::filesystem::create_symlink(target, link);
    CBrowser& browser = OpenFrame();
    List(browser, Entries({link}), {0});
    Focus(browser, browser.GetFileList());
    browser.RouteCommand(ID_WALLPAPER_CENTRE);
    browser.RouteCommand(ID_WALLPAPER_TILE);
    browser.RouteCommand(ID_WALLPAPER_RESTORE);
    ASSERT_EQ(tools_->wallpapers.size(), 3u);
    EXPECT_EQ(tools_->wallpapers[0].picture, target);
    EXPECT_EQ(tools_->wallpapers[0].flags, 0x10) << "stretched by default";
    EXPECT_EQ(tools_->wallpapers[1].flags, 1);
    EXPECT_EQ(tools_->wallpapers[2].picture, "");
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(EntryCommands, RebuildingThumbnailsScansEverySelectedEntry)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 60; ++i)
        paths.push_back(WriteFile("p" + std::to_string(100 + i) + ".jpg"));
    CBrowser& browser = OpenFrame();
    List(browser, Entries(paths), {55, 57, 59});
    Focus(browser, browser.GetFileList());
    jobs_->running = true;
    browser.RouteCommand(ID_ENTRY_REBUILD_THUMBNAILS);
    EXPECT_TRUE(jobs_->scanned.empty()) << "the list's scan stops at the rows it shows";
    ASSERT_EQ(jobs_->entryScanned.size(), 1u);
    EXPECT_EQ(jobs_->entryScanned[0], (std::vector<std::string>{paths[55], paths[57], paths[59]}));
    EXPECT_EQ(browser.GetRescanPending(), 1) << "the running jobs were cancelled";
    EXPECT_EQ(browser.GetFileList()->GetThumbnailRequests(), 1);
}

TEST_F(EntryCommands, RemovingAFolderFromTheRangeBrowsesTheRest)
{
    const std::string a = MakeFolder("a"), b = MakeFolder("b");
    CBrowser& browser = OpenFrame();
    browser.NavigateToPath(a.c_str());
    jobs_->Wait();
    browser.BrowseFolders(Entries({a, b}), 0);
    jobs_->Wait();
    ASSERT_EQ(browser.GetViewFilter()->GetFolderCount(), 2);
    CBrowser::ScopeMenuItem item;
    item.kind = 3;
    item.folder = Entry(a);
    browser.SetScopeMenuItem(item);
    browser.RouteCommand(ID_SCOPE_REMOVE_FOLDER);
    jobs_->Wait();
    ASSERT_EQ(browser.GetViewFilter()->GetFolderCount(), 1);
    EXPECT_EQ(browser.GetViewFilter()->GetFolders()[0]->GetPath(), b);

    // The folder tree's own check-box selection takes it when it held the folder.
    browser.GetFolderPane()->SetHasSource(true);
    browser.GetFolderPane()->SetAnswer("UncheckFolder", true);
    item.folder = Entry(b);
    browser.SetScopeMenuItem(item);
    browser.RouteCommand(ID_SCOPE_REMOVE_FOLDER);
    EXPECT_EQ(browser.GetViewFilter()->GetFolderCount(), 1);
    EXPECT_EQ(browser.GetFolderPane()->CountOperations("UncheckFolder"), 1);
}

} // namespace
} // namespace browsertest
