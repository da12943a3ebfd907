// The folder and category group of the search pane: refusals through the choosers, the
// offline-media folder standing for its discs, a folder gone before the search, removal and
// the fill from the view filter.

#include "browser/search/SearchBasicDlg.h"
#include "browser/search/SearchMainWnd.h"
#include "browser/testing/RecordingBrowser.h"
#include "browser/viewfilter/ViewFilter.h"
#include "catalogue/operations/search/Search.h"
#include "controls/Buttons.h"
#include "model/tests/ModelTestSupport.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <unistd.h>

namespace {

class FilterSelectionBrowser : public browsertest::RecordingBrowser {
public:
    using RecordingBrowser::RecordingBrowser;
    void GetFilterSelection(CDirRefTable& folders, std::vector<CCategory>& categories,
                            std::vector<CCalendarDateRange>& ranges) override
    {
        for (std::int32_t i = 0; i < filterFolders.GetCount(); ++i)
            folders.Add(filterFolders.GetAtOrNull(i));
        for (const CCategory& category : filterCategories)
            categories.push_back(category);
    }
    CViewFilter* GetViewFilter() override { return &filter; }

    CDirRefTable filterFolders;
    std::vector<CCategory> filterCategories;
    CViewFilter filter;
};

class SearchBasicDlgTest : public ModelTest {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        ModelTest::SetUp();
        browser = std::make_unique<FilterSelectionBrowser>(&Context());
        dialog = std::make_unique<CSearchBasicDlg>(browser.get(), nullptr);
        dialog->OnInitDialog();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        dialog.reset();
        browser.reset();
        ModelTest::TearDown();
    }
    DirEntryRefCountPtr MakeFolder(const std::string& name)
    {
        std::filesystem::create_directories(Path(name));
        return Context().GetEntry(Path(name));
    }
    void Click(int id) { qobject_cast<QPushButton*>(dialog->Item(id))->click(); }
    std::string Label(int id) { return GetDlgItemText(dialog.get(), id); }

    std::unique_ptr<FilterSelectionBrowser> browser;
    std::unique_ptr<CSearchBasicDlg> dialog;
    std::vector<std::string> messages;
};

const char kAlreadyUsed[] = "此準則已被用於這次搜尋。";
const char kExcluded[] = "已被排除的資料夾不能做為一個搜尋準則。請選擇其他資料夾。";

TEST_F(SearchBasicDlgTest, AFolderAndAShortcutToItAreOneCriterion)
{
    DirEntryRefCountPtr album = MakeFolder("album");
    ASSERT_EQ(symlink(Path("album").c_str(), Path("album-link").c_str()), 0);
    std::vector<DirEntryRefCountPtr> chosen = {Context().GetEntry(Path("album-link")), album, {}};
    int runs = 0;
    dialog->chooseFolder = [&] { return chosen[runs++]; };
    Click(IDC_SEARCH_FOLDER_ADD);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialog->FolderList()->count(), 1);
    EXPECT_EQ(dialog->FolderList()->item(0)->text().toStdString(), Path("album"));
    EXPECT_EQ(Label(IDC_SEARCH_FOLDER_LABEL), "在以下任意(1)資料夾中:");
    Click(IDC_SEARCH_FOLDER_ADD);
    EXPECT_EQ(runs, 3) << "the refused folder brings the chooser back until Cancel";
    EXPECT_EQ(messages, std::vector<std::string>{kAlreadyUsed});
    EXPECT_EQ(dialog->FolderList()->count(), 1);
}

TEST_F(SearchBasicDlgTest, AnExcludedFolderIsRefusedAndTheChooserComesBack)
{
    DirEntryRefCountPtr hidden = MakeFolder("hidden");
    DirEntryRefCountPtr shown = MakeFolder("shown");
    Folder(Path("hidden"))->SetExcludedCache(1);
    std::vector<DirEntryRefCountPtr> chosen = {hidden, shown};
    int runs = 0;
    dialog->chooseFolder = [&] { return chosen[runs++]; };
    Click(IDC_SEARCH_FOLDER_ADD);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(messages, std::vector<std::string>{kExcluded});
    ASSERT_EQ(dialog->FolderList()->count(), 1);
    EXPECT_EQ(dialog->FolderList()->item(0)->text().toStdString(), Path("shown"));
    EXPECT_FALSE(dialog->AddFolder(hidden, false));
    EXPECT_EQ(messages.size(), 1u) << "the pane's own fills add silently";
}

TEST_F(SearchBasicDlgTest, CategoriesAreKeyedByTheirIdAndRemovalSelectsTheNeighbour)
{
    CCategory family("Family", 1, 7, 0), trips("Trips", 1, 8, 0), again("Family again", 1, 7, 0);
    EXPECT_TRUE(dialog->AddCategory(&family, true));
    EXPECT_TRUE(dialog->AddCategory(&trips, true));
    EXPECT_FALSE(dialog->AddCategory(&again, true));
    EXPECT_EQ(messages, std::vector<std::string>{kAlreadyUsed});
    EXPECT_EQ(Label(IDC_SEARCH_CATEGORY_LABEL), "在以下任意(2)類別目錄中:");
    EXPECT_FALSE(dialog->Item(IDC_SEARCH_CATEGORY_REMOVE)->isEnabled());
    dialog->CategoryList()->setCurrentRow(0);
    EXPECT_TRUE(dialog->Item(IDC_SEARCH_CATEGORY_REMOVE)->isEnabled());
    Click(IDC_SEARCH_CATEGORY_REMOVE);
    ASSERT_EQ(dialog->CategoryList()->count(), 1);
    EXPECT_EQ(dialog->CategoryList()->currentRow(), 0);
    EXPECT_TRUE(dialog->AddCategory(&again, true)) << "a removed category may come back";
    dialog->CategoryList()->selectAll();
    Click(IDC_SEARCH_CATEGORY_REMOVE);
    EXPECT_EQ(dialog->CategoryList()->count(), 0);
    EXPECT_FALSE(dialog->Item(IDC_SEARCH_CATEGORY_REMOVE)->isEnabled());
    EXPECT_EQ(Label(IDC_SEARCH_CATEGORY_LABEL), "在以下任意(0)類別目錄中:");
}

TEST_F(SearchBasicDlgTest, TheRequestGetsTheFlagsCategoriesAndFolders)
{
    CCategory family("Family", 1, 7, 0);
    dialog->AddCategory(&family, false);
    ASSERT_TRUE(dialog->AddFolder(MakeFolder("kept"), false));
    dialog->FolderOptions()->SetChoice(0, 1);
    dialog->CategoryOptions()->SetChoice(0, 0);
    SearchRequestNotification request;
    EXPECT_TRUE(dialog->FillRequest(request));
    EXPECT_EQ(request.flags, SEARCH_FOLDER_SUBTREE);
    ASSERT_EQ(request.categories.size(), 1u);
    EXPECT_EQ(request.categories[0].GetID(), 7);
    ASSERT_EQ(request.scope.GetCount(), 1);
    EXPECT_EQ(request.scope.GetAtOrNull(0)->GetPath(), Path("kept"));

    dialog->ClearLists();
    SearchRequestNotification empty;
    EXPECT_FALSE(dialog->FillRequest(empty));
}

TEST_F(SearchBasicDlgTest, TheOfflineMediaFolderStandsForItsDiscs)
{
    DirEntryRefCountPtr offline = Context().GetEntry(kOfflineMediaPath);
    ASSERT_TRUE(offline);
    ASSERT_TRUE(dialog->AddFolder(offline, false));
    std::vector<std::string> listed;
    Context().SetBrowseHook([&](const std::string& path, const BrowseSwitches&) { listed.push_back(path); });
    SearchRequestNotification request;
    EXPECT_TRUE(dialog->FillRequest(request));
    EXPECT_EQ(listed, std::vector<std::string>{kOfflineMediaPath});
    for (std::int32_t i = 0; i < request.scope.GetCount(); ++i)
        EXPECT_NE(request.scope.GetAtOrNull(i)->GetPath(), kOfflineMediaPath) << "never the container itself";
}

TEST_F(SearchBasicDlgTest, TheFilterFillAddsWhatTheFilterBrowses)
{
    browser->filterFolders.Add(MakeFolder("a"));
    browser->filterCategories.emplace_back("Family", 1, 7, 0);
    browser->filter.SetModeBit(2, false);
    browser->filter.SetModeBit(1, true);
    dialog->FillFromBrowser(kFillFilter);
    EXPECT_EQ(dialog->FolderList()->count(), 1);
    EXPECT_EQ(dialog->CategoryList()->count(), 0) << "the filter browses folders only";
    dialog->ClearLists();
    browser->filter.SetModeBit(2, true);
    dialog->FillFromBrowser(kFillFilterCategories);
    EXPECT_EQ(dialog->CategoryList()->count(), 1);
    EXPECT_EQ(dialog->FolderList()->count(), 0);
}

} // namespace
