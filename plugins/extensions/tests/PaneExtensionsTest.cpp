// The pane-extension host: identifiers, starting and closing panes, notifications, keys and
// the services the test plug-in calls back.

#include "plugins/extensions/PaneExtensions.h"

#include "core/DBNotificationHandlers.h"
#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "model/testing/TestContext.h"
#include "plugins/extensions/tests/ExtensionTestSupport.h"

#include <algorithm>

namespace {

using namespace extensiontest;

// A browser window as the panes see it: a selection, a focused entry and the entries it was
// asked to open.
class TestBrowser : public IBrowser {
public:
    explicit TestBrowser(CDataManagerContext* context) : context_(context) {}
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
    CDataManagerContext* GetDataContext() override { return context_; }
    void GetEntries(int kind, CDirRefTable& entries, int) override
    {
        entries.RemoveAll();
        if (kind == 0)
            for (std::int32_t i = 0; i < selection.GetCount(); ++i)
                entries.Add(selection[i]);
    }
    void GetFocusedEntry(int, DirEntryRefCountPtr* entry) override
    {
        if (focused.GetOrNull())
            *entry = focused;
    }
    void OpenEntries(const CDirRefTable& entries, int, int, int, int) override
    {
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            opened.push_back(entries[i]->GetPath());
    }

    CDirRefTable selection;
    DirEntryRefCountPtr focused;
    std::vector<std::string> opened;

private:
    CDataManagerContext* context_;
};

class PaneHost : public ExtensionTest {
protected:
    void Open(std::vector<std::pair<std::string, std::string>> renamed = {})
    {
        Start({"PX_Panes"}, std::move(renamed), LVX_FAMILY_PANE);
        plugIns_ = std::make_unique<FolderModelPlugIns>(manager_.get());
        scope_ = std::make_unique<modeltest::FolderModelScope>(plugIns_.get());
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        browser_ = std::make_unique<TestBrowser>(context_.get());
        panes_ = std::make_unique<CPaneExtensions>(*manager_);
        panes_->Build(browser_.get());
        parent_ = std::make_unique<QWidget>();
        parent_->resize(320, 240);
        parent_->show();
    }
    void TearDown() override
    {
        panes_.reset();
        parent_.reset();
        if (browser_) {
            browser_->selection.RemoveAll();
            browser_->focused = DirEntryRefCountPtr();
        }
        browser_.reset();
        context_.reset();
        scope_.reset();
        plugIns_.reset();
        if (manager_)
            manager_->Shutdown();
        ExtensionTest::TearDown();
    }

    PX_PlugIn* Panes() { return Pane(*manager_, "PX_Panes.zpm"); }

    std::unique_ptr<FolderModelPlugIns> plugIns_;
    std::unique_ptr<modeltest::FolderModelScope> scope_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::unique_ptr<TestBrowser> browser_;
    std::unique_ptr<CPaneExtensions> panes_;
    std::unique_ptr<QWidget> parent_;
};

TEST_F(PaneHost, TwoPlugInsWithTwoPanesEachTake2601To2604)
{
    Open({{"PX_Panes", "PX_Second.zpm"}});
    ASSERT_EQ(panes_->GetCount(), 4);
    std::vector<std::string> rows;
    for (int i = 0; i < 4; ++i) {
        CPaneInfo& entry = *panes_->GetAt(i);
        rows.push_back(std::to_string(panes_->GetId(entry)) + " " + panes_->GetMenuText(entry) + " " +
                       std::to_string(entry.placement) + " " + std::to_string(entry.iconIndex));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"2601 PX_Panes pane 0 1 10", "2602 PX_Panes pane 1 2 11",
                                               "2603 PX_Panes pane 0 1 10", "2604 PX_Panes pane 1 2 11"}));
    EXPECT_EQ(panes_->StartById(parent_.get(), 2621), 0);
    EXPECT_EQ(panes_->GetWindowById(2603), nullptr);
}

TEST_F(PaneHost, APaneClosesAsItsAnswersToTheTwoQueriesSay)
{
    Open();
    struct Case {
        const char* first;
        const char* second;
        int closed;
        std::vector<std::string> notices;
    } cases[] = {
        {"0", "0", 1, {"notify pane0 1"}},
        {"1", "0", 0, {"notify pane0 1", "notify pane0 2"}},
        {"1", "1", 1, {"notify pane0 1", "notify pane0 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + c.second);
        EnvScope first("LUMVEX_TEST_ANSWER1", c.first);
        EnvScope second("LUMVEX_TEST_ANSWER2", c.second);
        ASSERT_EQ(panes_->StartById(parent_.get(), 2601), 1);
        QPointer<QWidget> window = panes_->GetWindowById(2601);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->parentWidget(), parent_.get());
        EXPECT_EQ(window->geometry(), QRect(0, 0, 320, 240));
        EXPECT_TRUE(Panes()->IsLoaded());
        TakeReport();
        EXPECT_EQ(panes_->ClosePaneOfWindow(window), c.closed);
        EXPECT_EQ(TakeReport(), c.notices);
        EXPECT_EQ(window.isNull(), c.closed == 1);
        EXPECT_EQ(Panes()->IsLoaded(), c.closed == 0) << "unloaded with its last pane";
        if (!c.closed) {
            EnvScope yes("LUMVEX_TEST_ANSWER1", "0");
            EXPECT_EQ(panes_->ClosePaneOfWindow(window), 1);
        }
    }
    QWidget stranger;
    EXPECT_EQ(panes_->ClosePaneOfWindow(&stranger), 1);
    EXPECT_EQ(panes_->ClosePane(*panes_->GetAt(1)), 0) << "a pane without window";
}

TEST_F(PaneHost, HiddenPanesHearNeitherChangesNorKeys)
{
    Open();
    ASSERT_EQ(panes_->StartById(parent_.get(), 2601), 1);
    ASSERT_EQ(panes_->StartById(parent_.get(), 2602), 1);
    panes_->GetWindowById(2602)->hide();
    TakeReport();
    std::int32_t hint[4] = {11, 0, 0, 0};
    browser_->Notify(hint);
    hint[0] = 12;
    browser_->Notify(hint);
    EXPECT_EQ(TakeReport(), (std::vector<std::string>{"notify pane0 3"}));
    EXPECT_EQ(panes_->PreTranslateMessage(LvxMessage{0x100, 'K', 1}), 1);
    EXPECT_EQ(panes_->PreTranslateMessage(LvxMessage{0x100, 'A', 1}), 0);
    EXPECT_EQ(TakeReport(), (std::vector<std::string>{"key pane0 75", "key pane0 65"}));
    // Closing the table closes what is still open, and the plug-in goes with it.
    panes_.reset();
    EXPECT_FALSE(Panes()->IsLoaded());
}

TEST_F(PaneHost, AFailedStartOpensNothingAndUnloads)
{
    Open();
    EnvScope fails("LUMVEX_TEST_START_FAILS", "1");
    EXPECT_EQ(panes_->StartById(parent_.get(), 2602), 0);
    EXPECT_EQ(panes_->GetWindowById(2602), nullptr);
    EXPECT_FALSE(Panes()->IsLoaded());
}

TEST_F(PaneHost, ThePlugInsServiceCallsAreAnswered)
{
    Open();
    // A selected path longer than the old fixed room of 260 bytes comes back whole.
    std::string deep = folder_.path() + "/" + std::string(150, 'a');
    std::filesystem::create_directory(deep);
    deep += "/" + std::string(150, 'b');
    std::filesystem::create_directory(deep);
    const std::string file = deep + "/picture.ppm";
    std::ofstream(file) << "P6\n1 1\n255\nabc";
    const std::string other = folder_.file("other.ppm");
    std::ofstream(other) << "P6\n1 1\n255\nabc";
    browser_->selection.Add(context_->GetEntry(file));
    browser_->selection.Add(context_->GetEntry(other));
    browser_->focused = context_->GetEntry(other);
    EnvScope services("LUMVEX_TEST_RUN_SERVICES", "1");
    ASSERT_EQ(panes_->StartById(parent_.get(), 2601), 1);
    std::vector<std::string> report = TakeReport();
    auto line = [&](const std::string& head) {
        auto it = std::find_if(report.begin(), report.end(),
                               [&](const std::string& l) { return l.rfind(head + " ", 0) == 0; });
        return it == report.end() ? std::string("missing") : it->substr(head.size() + 1);
    };
    for (const char* head : {"nullSelected", "nullFocused", "nullProperty", "nullThumbnail", "nullOpen"})
        EXPECT_EQ(line(head), "-3") << head;
    EXPECT_EQ(line("nullList"), "-1");
    EXPECT_EQ(line("slot3"), "-4");
    EXPECT_EQ(line("selected"), "0 " + file + " " + other);
    EXPECT_EQ(line("focused"), "0 " + other);
    EXPECT_EQ(line("decodeMissing"), "-11");
}

} // namespace
