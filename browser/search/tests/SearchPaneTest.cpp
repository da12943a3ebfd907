// The search pane and its quick search over a recording browser: the request the quick group
// writes, the question when a search has no scope, Clear, the groups' stored state and the
// notices that end a search.

#include "browser/search/SearchBasicDlg.h"
#include "browser/search/SearchMainWnd.h"
#include "browser/search/SearchPaneMessages.h"
#include "browser/search/SearchQuickDlg.h"
#include "browser/testing/RecordingBrowser.h"
#include "browser/viewfilter/ViewFilter.h"
#include "catalogue/operations/search/Search.h"
#include "controls/Buttons.h"
#include "core/OptionsFeatures.h"
#include "core/WindowUtils.h"
#include "editing/widgets/GroupPanelCtrl.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SearchBrowser : public browsertest::RecordingBrowser {
public:
    SearchBrowser() : RecordingBrowser(nullptr) {}
    void StartSearch(const SearchRequestNotification& request) override { started.push_back(request); }
    void EndSearch() override { ++ended; }
    std::vector<SearchRequestNotification> started;
    int ended = 0;
};

class SearchPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        browser = std::make_unique<SearchBrowser>();
        SetMessageBoxHook([this](QMessageBox& box) {
            questions.push_back(box.text().toStdString());
            return answer;
        });
    }
    void TearDown() override
    {
        pane.reset();
        SetMessageBoxHook({});
    }
    void SetOptions(int quickFlags, int type)
    {
        LockHolder<CSearchOptions> hold(browser->GetOptions()->GetSearchOptions());
        hold->quickFlags = quickFlags;
        hold->type = type;
    }
    CSearchQuickDlg* MakePane()
    {
        pane = std::make_unique<CSearchMainWnd>(browser.get());
        pane->resize(240, 500);
        return pane->Quick();
    }
    bool StartEnabled() const
    {
        return pane->Buttons()->Button(IDC_SEARCH_START)->isEnabled();
    }

    std::unique_ptr<SearchBrowser> browser;
    std::unique_ptr<CSearchMainWnd> pane;
    std::vector<std::string> questions;
    int answer = IDYES;
};

constexpr int kAllWords = 1, kWholeWords = 2, kCaptions = 4, kKeywords = 8, kNotes = 16, kCategories = 32,
              kImagesOnly = 64, kFolders = 128;

TEST_F(SearchPane, QuickGroupWritesWordsFieldsAndFlags)
{
    const QuickSearchIds ids{101, 102, 0x700000103LL, 7};
    struct Case {
        const char* text;
        int choices;
        std::vector<std::string> words;
        std::vector<std::int64_t> fields;
        std::int64_t keywordField;
        std::uint16_t flags;
    };
    const Case cases[] = {
        {"   ", kAllWords | kWholeWords | kCaptions, {}, {}, 0, SEARCH_ALL_WORDS | SEARCH_WHOLE_WORDS},
        {"  sun   sea ", kCaptions | kNotes, {"sun", "sea"}, {101, 102}, 0, SEARCH_WORDS},
        {"sun", kCategories, {"sun"}, {}, 0, SEARCH_WORDS | SEARCH_WORDS_IN_CATEGORIES},
        {"sun", kKeywords | kFolders, {"sun"}, {}, 0x700000103LL, SEARCH_WORDS | SEARCH_WORDS_IN_FOLDERS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetOptions(c.choices, 1);
        CSearchQuickDlg* quick = MakePane();
        quick->TextCombo()->setEditText(QString::fromUtf8(c.text));
        SearchRequestNotification request;
        quick->FillRequest(request, ids);
        EXPECT_EQ(request.strings, c.words);
        EXPECT_EQ(request.ids, c.fields);
        const std::int64_t keyword = static_cast<std::int64_t>(static_cast<std::uint32_t>(request.value1)) |
                                     (static_cast<std::int64_t>(request.value2) << 32);
        EXPECT_EQ(keyword, c.keywordField);
        EXPECT_EQ(request.flags, c.flags);
        EXPECT_TRUE(request.phrases.empty());
    }
}

TEST_F(SearchPane, ImagesOnlyAddsTheAssetTypePhraseWithoutTextAndWholeDatabaseIsFlagged)
{
    SetOptions(kImagesOnly, 0);
    CSearchQuickDlg* quick = MakePane();
    quick->FileNameCombo()->setEditText("*.jpg");
    SearchRequestNotification request;
    quick->FillRequest(request, QuickSearchIds{1, 2, 3, 4000000001LL});
    ASSERT_EQ(request.phrases.size(), 1u);
    EXPECT_EQ(request.phrases[0].fieldName, "AssetTypeID");
    EXPECT_EQ(request.phrases[0].valueText, "4000000001");
    EXPECT_EQ(request.searchText, "*.jpg");
    EXPECT_EQ(request.flags, SEARCH_WORDS_EVERYWHERE);
    EXPECT_TRUE(request.strings.empty());
}

TEST_F(SearchPane, HistoriesKeepTheNewestHundred)
{
    SetOptions(kAllWords, 0);
    CSearchQuickDlg* quick = MakePane();
    for (int i = 0; i < 105; ++i) {
        quick->TextCombo()->setEditText(QString::number(i));
        quick->FileNameCombo()->setEditText(QString("f%1").arg(i));
        SearchRequestNotification request;
        quick->FillRequest(request, {});
    }
    QComboBox text, names;
    LoadComboHistory(&text, kOptionsKeyPath, kQuickTextHistory);
    LoadComboHistory(&names, kOptionsKeyPath, kFileNameHistory);
    ASSERT_EQ(text.count(), 100);
    EXPECT_EQ(text.itemText(0), "104");
    EXPECT_EQ(text.itemText(99), "5");
    ASSERT_EQ(names.count(), 100);
    EXPECT_EQ(names.itemText(0), "f104");
}

TEST_F(SearchPane, StartWithoutScopeAsksAndYesSearchesTheWholeDatabase)
{
    SetOptions(kAllWords | kCaptions, 1);
    CSearchQuickDlg* quick = MakePane();
    quick->TextCombo()->setEditText("sun");
    answer = IDNO;
    EXPECT_EQ(pane->OnSearchCommand(kSearchStart), 0);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("您還沒有選擇任何資料夾或類別目錄"), std::string::npos);
    EXPECT_TRUE(browser->started.empty());
    EXPECT_TRUE(StartEnabled());

    answer = IDYES;
    EXPECT_EQ(pane->OnSearchCommand(kSearchStart), 1);
    ASSERT_EQ(browser->started.size(), 1u);
    EXPECT_EQ(browser->started[0].code, 28);
    EXPECT_TRUE(browser->started[0].flags & SEARCH_WORDS_EVERYWHERE);
    EXPECT_EQ(browser->started[0].strings, std::vector<std::string>{"sun"});
    EXPECT_TRUE(qobject_cast<QRadioButton*>(GetDlgItem(quick, IDC_SEARCH_WHOLE_DATABASE))->isChecked());
    EXPECT_FALSE(StartEnabled());
    QCoreApplication::processEvents(); // the scope change posted to the pane
    EXPECT_FALSE(pane->Panel()->IsItemVisible(pane->BasicGroup()));

    pane->OnSearchCommand(kSearchStop);
    EXPECT_EQ(browser->ended, 1);
    EXPECT_FALSE(StartEnabled()); // until the browser's notice
    SearchRequestNotification end;
    end.code = 29;
    browser->Notify(&end);
    EXPECT_TRUE(StartEnabled());
}

// The scope radio buttons clicked set the search's scope: the whole catalogue ticked by the user
// after the file list's search command searches it without the no-scope question (the buttons
// once only changed their look, and the question came though 整個資料庫 showed ticked), and
// the other button brings the scope group back.
TEST_F(SearchPane, AClickOnAScopeButtonSetsTheScope)
{
    SetOptions(kAllWords | kCaptions, 0);
    CSearchQuickDlg* quick = MakePane();
    pane->PrepareSearch(4);
    ASSERT_EQ(quick->GetSearchType(), 1);
    auto* whole = qobject_cast<QRadioButton*>(GetDlgItem(quick, IDC_SEARCH_WHOLE_DATABASE));
    auto* specified = qobject_cast<QRadioButton*>(GetDlgItem(quick, IDC_SEARCH_SPECIFIED));
    whole->click();
    EXPECT_EQ(quick->GetSearchType(), 0);
    quick->TextCombo()->setEditText("sun");
    EXPECT_EQ(pane->OnSearchCommand(kSearchStart), 1);
    EXPECT_TRUE(questions.empty());
    ASSERT_EQ(browser->started.size(), 1u);
    EXPECT_TRUE(browser->started[0].flags & SEARCH_WORDS_EVERYWHERE);

    specified->click();
    EXPECT_EQ(quick->GetSearchType(), 1);
    QCoreApplication::processEvents(); // the scope change posted to the pane
    EXPECT_TRUE(pane->Panel()->IsItemVisible(pane->BasicGroup()));
}

// The scope group's category goes into the request without the no-scope question; the
// catalogued-only choice leaves out the pre-scan.
TEST_F(SearchPane, StartTakesTheScopeGroupsCategories)
{
    SetOptions(kAllWords | kCaptions, 1);
    MakePane();
    pane->Basic()->FolderOptions()->SetChoice(1, 1);
    CCategory family("Family", 1, 7, 0);
    ASSERT_TRUE(pane->Basic()->AddCategory(&family, false));
    EXPECT_EQ(pane->OnSearchCommand(kSearchStart), 1);
    EXPECT_TRUE(questions.empty());
    ASSERT_EQ(browser->started.size(), 1u);
    ASSERT_EQ(browser->started[0].categories.size(), 1u);
    EXPECT_EQ(browser->started[0].categories[0].GetID(), 7);
}

TEST_F(SearchPane, ClearAsksAndYesEmptiesTextsAndScope)
{
    SetOptions(kAllWords | kNotes, 0);
    CSearchQuickDlg* quick = MakePane();
    CCategory family("Family", 1, 7, 0);
    pane->Basic()->AddCategory(&family, false);
    pane->Panel()->ExpandGroup(pane->AdvancedGroup(), 0);
    quick->TextCombo()->setEditText("sun");
    quick->FileNameCombo()->setEditText("*.png");
    answer = IDNO;
    pane->OnSearchCommand(kSearchClear);
    EXPECT_EQ(quick->TextCombo()->currentText(), "sun");
    answer = IDYES;
    pane->OnSearchCommand(kSearchClear);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_TRUE(quick->TextCombo()->currentText().isEmpty());
    EXPECT_TRUE(quick->FileNameCombo()->currentText().isEmpty());
    EXPECT_EQ(pane->Basic()->CategoryList()->count(), 0);
    EXPECT_EQ(quick->OptionsButton()->GetChoice(4), 1);
    EXPECT_FALSE(pane->Panel()->IsGroupExpanded(pane->AdvancedGroup()));
}

TEST_F(SearchPane, GroupStatesSurviveARestartAndNoticesWhileIdleOnlyEnableStart)
{
    MakePane();
    for (int group : {pane->QuickGroup(), pane->BasicGroup(), pane->AdvancedGroup()})
        EXPECT_TRUE(pane->Panel()->IsGroupExpanded(group));
    pane->Panel()->ExpandGroup(pane->BasicGroup(), 0);
    pane.reset();
    {
        LockHolder<CSearchOptions> hold(browser->GetOptions()->GetSearchOptions());
        EXPECT_EQ(hold->paneFlags, 5);
    }
    MakePane();
    EXPECT_FALSE(pane->Panel()->IsGroupExpanded(pane->BasicGroup()));
    EXPECT_TRUE(pane->Panel()->IsGroupExpanded(pane->AdvancedGroup()));

    SearchRequestNotification end;
    end.code = 29;
    browser->Notify(&end);
    EXPECT_TRUE(StartEnabled());
    EXPECT_TRUE(browser->started.empty());
    EXPECT_EQ(browser->ended, 0);
}

TEST_F(SearchPane, CalendarSearchCommandSetsTheWholeDatabase)
{
    SetOptions(kAllWords, 1);
    CSearchQuickDlg* quick = MakePane();
    quick->TextCombo()->setEditText("old");
    pane->PrepareSearch(3);
    EXPECT_EQ(quick->GetSearchType(), 0);
    EXPECT_TRUE(quick->TextCombo()->currentText().isEmpty());
    EXPECT_TRUE(pane->Panel()->IsGroupExpanded(pane->AdvancedGroup()));
    pane->PrepareSearch(4);
    EXPECT_EQ(quick->GetSearchType(), 1);
    EXPECT_TRUE(pane->Panel()->IsItemVisible(pane->BasicGroup()));
}

} // namespace
