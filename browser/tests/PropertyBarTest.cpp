// The properties pane's bar: its tabs and caption, the preferred tab, the remembered scroll
// positions, the notifications it acts on while shown or hidden, the page keys, pending edits
// before a new selection, and leaving the browser's observable.

#include "browser/PropertyBar.h"
#include "browser/panes/PropertyResources.h"
#include "browser/panes/KeywordEntry.h"
#include "browser/panes/PropsDatabaseDlg.h"
#include "browser/testing/RecordingBrowser.h"
#include "core/OptionsPanes.h"
#include "core/ThreadLib.h"
#include "model/EntryTree.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The browser answers the entries the test sets: the selection for the focused source, the
// hot entry for source 2.
class BarBrowser : public browsertest::RecordingBrowser {
public:
    using RecordingBrowser::RecordingBrowser;
    void GetEntries(int kind, CDirRefTable& entries, int) override
    {
        const CDirRefTable& from = kind == 2 ? hot : selection;
        for (std::int32_t i = 0; i < from.GetCount(); ++i)
            entries.Add(from.GetAtOrNull(i));
    }
    void NotifyEntriesChanged(const CDirRefTable&) override { ++changes; }
    void Send(int code)
    {
        BrowserNotification notice;
        notice.code = code;
        Notify(&notice);
    }
    CDirRefTable selection;
    CDirRefTable hot;
    int changes = 0;
};

class PropertyBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        openedThreads_ = ThreadLib::Initialize() != 0;
        plugIns_.AddDecoderFormat("jpg", 0);
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        modelScope_ = std::make_unique<modeltest::FolderModelScope>(&plugIns_);
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        browser_ = std::make_unique<BarBrowser>(context_.get());
        frame_ = std::make_unique<QObject>();
        SetMessageProc(WindowHandle(frame_.get()), [this](Message& message) -> LRESULT {
            if (message.message == WM_COMMAND)
                commands.push_back(static_cast<UINT>(message.wParam));
            return 0;
        });
        browser_->SetFrame(WindowHandle(frame_.get()));
        {
            // Each test starts from the database tab, whatever an earlier one kept.
            LockHolder<CPropertiesOptions> options(browser_->GetOptions()->GetPropertiesOptions());
            options.Get()->defaultPropertyTab = kPropsDatabaseTab;
        }
        window_ = std::make_unique<QMainWindow>();
        window_->resize(400, 700);
    }
    void TearDown() override
    {
        if (bar_)
            bar_->DetachFromBrowser();
        window_.reset();
        browser_.reset();
        frame_.reset();
        context_.reset();
        modelScope_.reset();
        volumesScope_.reset();
        if (openedThreads_)
            ThreadLib::Shutdown();
    }

    CPropertyBar2& Bar()
    {
        bar_ = new CPropertyBar2(window_.get(), browser_.get());
        window_->addDockWidget(Qt::RightDockWidgetArea, bar_);
        window_->show();
        uitest::RunPending();
        return *bar_;
    }

    DirEntryRefCountPtr File(const std::string& name)
    {
        const std::string path = dir_.file(name);
        std::ofstream(path) << "x";
        return context_->GetEntry(path);
    }

    void Select(std::initializer_list<DirEntryRefCountPtr> entries)
    {
        browser_->selection = CDirRefTable();
        for (const DirEntryRefCountPtr& entry : entries)
            browser_->selection.Add(entry);
    }

    std::vector<int> TabIds()
    {
        std::vector<int> ids;
        for (int i = 0; i < bar_->GetTabCtrl()->GetTabCount(); ++i)
            ids.push_back(bar_->GetTabCtrl()->GetTab(i)->tabId_);
        return ids;
    }

    bool openedThreads_ = false;
    testsupport::TempDir dir_{"lumvex-property-bar"};
    modeltest::TestPlugIns plugIns_;
    modeltest::TestVolumes volumes_;
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> modelScope_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::unique_ptr<BarBrowser> browser_;
    std::unique_ptr<QObject> frame_;
    std::unique_ptr<QMainWindow> window_;
    CPropertyBar2* bar_ = nullptr;
    std::vector<UINT> commands;
};

TEST_F(PropertyBar, TabsAndCaptionFollowTheSelectionAndThePreferredTabIsKept)
{
    CPropertyBar2& bar = Bar();
    ASSERT_TRUE(bar.IsContentCreated());
    const std::string pane = PropertiesString(IDS_PROPS_PANE);
    EXPECT_EQ(TabIds(), std::vector<int>{kPropsNoSelectionTab});
    EXPECT_EQ(bar.windowTitle().toStdString(), pane);

    Select({File("a.jpg")});
    browser_->Send(12);
    uitest::RunPending();
    EXPECT_EQ(TabIds(), (std::vector<int>{kPropsDatabaseTab, kPropsFileTab}));
    EXPECT_EQ(bar.GetCurrentTab(), kPropsDatabaseTab);
    EXPECT_EQ(bar.windowTitle().toStdString(), pane + " - " + PropertiesString(IDS_PROPS_DATABASE_TAB));

    bar.SelectNextTab();
    EXPECT_EQ(bar.GetPreferredTab(), kPropsFileTab);
    EXPECT_EQ(bar.windowTitle().toStdString(), pane + " - " + PropertiesString(IDS_PROPS_FILE_TAB));

    Select({});
    browser_->Send(12);
    uitest::RunPending();
    EXPECT_EQ(TabIds(), std::vector<int>{kPropsNoSelectionTab});
    bar.SelectNextTab(); // the only tab, chosen again
    EXPECT_EQ(bar.GetPreferredTab(), kPropsFileTab) << "the no-selection tab is never preferred";

    Select({File("b.jpg")});
    browser_->Send(12);
    uitest::RunPending();
    EXPECT_EQ(bar.GetCurrentTab(), kPropsFileTab);
    bar.SaveDefaultTab();
    LockHolder<CPropertiesOptions> options(browser_->GetOptions()->GetPropertiesOptions());
    EXPECT_EQ(options.Get()->defaultPropertyTab, kPropsFileTab);
}

TEST_F(PropertyBar, ScrollPositionsAreKeptPerTabUntilTheBarIsResized)
{
    window_->resize(400, 260);
    CPropertyBar2& bar = Bar();
    Select({File("a.jpg")});
    browser_->Send(12);
    uitest::RunPending();
    ASSERT_EQ(bar.GetCurrentTab(), kPropsDatabaseTab);
    QScrollBar* scroll = bar.GetScrollingWnd()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 40) << "the database page is taller than the bar";
    scroll->setValue(40);
    bar.SelectNextTab();
    ASSERT_EQ(bar.GetCurrentTab(), kPropsFileTab);
    EXPECT_EQ(bar.GetTabScrollPosition(kPropsDatabaseTab), 40);
    bar.SelectPreviousTab();
    EXPECT_EQ(scroll->value(), 40);

    window_->resize(420, 300);
    uitest::RunPending();
    EXPECT_EQ(bar.GetTabScrollPosition(kPropsDatabaseTab), 0);
    EXPECT_EQ(bar.GetTabScrollPosition(kPropsFileTab), 0);
}

TEST_F(PropertyBar, CodeTwelveRefreshesWhileHiddenTheOthersOnlyWhenShown)
{
    CPropertyBar2& bar = Bar();
    DirEntryRefCountPtr a = File("a.jpg");
    bar.hide();
    Select({a});
    for (int code : {11, 13, 20, 45}) {
        browser_->Send(code);
        uitest::RunPending();
        EXPECT_EQ(bar.GetShownEntryCount(), 0) << code;
    }
    browser_->Send(12);
    uitest::RunPending();
    EXPECT_EQ(bar.GetShownEntryCount(), 1);

    bar.show();
    uitest::RunPending();
    browser_->hot.Add(File("hot.jpg"));
    browser_->Send(13);
    uitest::RunPending();
    ASSERT_EQ(bar.GetShownEntryCount(), 1);
    EXPECT_EQ(bar.GetFirstShownEntry()->GetName(), "hot.jpg") << "code 13 shows the entry under the mouse";
}

TEST_F(PropertyBar, AnEditInProgressIsWrittenBeforeTheSelectionChanges)
{
    CPropertyBar2& bar = Bar();
    DirEntryRefCountPtr first = File("first.jpg");
    DirEntryRefCountPtr second = File("second.jpg");
    Select({first});
    browser_->Send(11);
    uitest::RunPending();
    CPropsDatabaseDlg* page = bar.GetDatabasePage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(uitest::RunUntil([&] { return page->CurrentRequest() > 0; }));
    QLineEdit* caption = page->Caption();
    caption->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(caption, &press);
    ASSERT_TRUE(page->IsEdited(CPropsDatabaseDlg::kCaption));
    Select({second});
    browser_->Send(11);
    uitest::RunPending();
    EXPECT_EQ(first->GetCaption(kLoadCacheOnly), "a");
    EXPECT_EQ(second->GetCaption(kLoadCacheOnly), "");
}

TEST_F(PropertyBar, PageKeysGoToTheFrameAndAreAlwaysConsumed)
{
    CPropertyBar2& bar = Bar();
    EXPECT_TRUE(bar.FilterPageKeys(Qt::Key_PageDown));
    EXPECT_TRUE(bar.FilterPageKeys(Qt::Key_PageUp));
    EXPECT_FALSE(bar.FilterPageKeys(Qt::Key_Down));
    EXPECT_EQ(commands, (std::vector<UINT>{2153, 2154}));

    CPropertyBar2 lone(nullptr, nullptr);
    EXPECT_TRUE(lone.FilterPageKeys(Qt::Key_PageDown)) << "consumed without a browser";
    EXPECT_EQ(commands.size(), 2u);
}

TEST_F(PropertyBar, NoNotificationReachesABarThatIsGone)
{
    Bar();
    delete bar_;
    bar_ = nullptr;
    browser_->Send(12);
    browser_->Send(17);
    uitest::RunPending();
    SUCCEED();
}

// The bar as it is drawn (offscreen platform, the window grabbed into an image kept beside the
// test's files): the database tab of the selected picture with the user's caption and keywords
// on screen, and Ctrl+K's step bringing the tab back from another with the caret after the
// keywords.
TEST_F(PropertyBar, OnScreenTheDatabaseTabShowsItsFieldsAndCtrlKPutsTheCaretAfterTheKeywords)
{
    CPropertyBar2& bar = Bar();
    Select({File("harbour.jpg")});
    browser_->Send(11);
    uitest::RunPending();
    CPropsDatabaseDlg* page = bar.GetDatabasePage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(uitest::RunUntil([&] { return page->CurrentRequest() > 0; }));
    uitest::RunPending();
    ASSERT_EQ(bar.GetCurrentTab(), kPropsDatabaseTab);
    page->Caption()->setText(QStringLiteral("Harbour at dusk"));
    CKeywordRichEditCtrl* keywords = bar.GetKeywordEditor();
    ASSERT_TRUE(keywords);
    keywords->setPlainText(QStringLiteral("sea, New York"));
    uitest::RunPending();

    const QImage shot = uitest::GrabKept(window_.get(), dir_.file("database-tab.png"));
    const auto inWindow = [this](QWidget* widget) {
        return QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size());
    };
    ASSERT_TRUE(page->Caption()->isVisible());
    ASSERT_TRUE(keywords->isVisible());
    EXPECT_GT(uitest::DistinctColours(shot, inWindow(page->Caption())), 2u) << "the caption is drawn";
    EXPECT_GT(uitest::DistinctColours(shot, inWindow(keywords)), 2u) << "the keywords are drawn";
    EXPECT_GT(uitest::DistinctColours(shot, inWindow(bar.GetTabCtrl())), 1u) << "the strip is drawn";

    // On another tab, with the caret at the start: Ctrl+K's step.
    QTextCursor start = keywords->textCursor();
    start.movePosition(QTextCursor::Start);
    keywords->setTextCursor(start);
    bar.SelectNextTab();
    ASSERT_NE(bar.GetCurrentTab(), kPropsDatabaseTab);
    EXPECT_FALSE(keywords->isVisible());
    bar.FocusKeywordEditor();
    uitest::RunPending();
    EXPECT_EQ(bar.GetCurrentTab(), kPropsDatabaseTab);
    EXPECT_TRUE(keywords->isVisible());
    EXPECT_EQ(keywords->toPlainText().toStdString(), "sea, New York") << "the edit in progress is kept";
    EXPECT_EQ(keywords->textCursor().position(), keywords->toPlainText().size());
}

} // namespace
