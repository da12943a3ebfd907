// The database page and its worker: common values in their order, abandoned requests,
// shutdown of a busy worker, resets of multiple values, the date, shortcuts, keyword writes
// (with and without a catalogue) and edits in progress when the selection changes.

#include "browser/panes/PropsDatabaseDlg.h"
#include "browser/panes/PropertyResources.h"
#include "browser/panes/tests/KeywordTestSupport.h"
#include "browser/panes/DBDateCtrls.h"
#include "platform/base/Time.h"
#include "testsupport/Wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

using keywordtest::KeywordFixture;

// A reader whose keyword step can be held shut: the worker then waits inside the call.
class GatedReader : public CPropsDatabaseReader {
public:
    ~GatedReader() override
    {
        if (destroyed)
            destroyed->Add();
    }
    bool Keywords(CDirEntry& entry, KeywordRecords* records) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++inside_;
        changed_.notify_all();
        // Bounded, so that a worker nobody lets go cannot hold a failing case for ever.
        changed_.wait_for(lock, testsupport::kWaitDeadline, [this] { return open_; });
        --inside_;
        ++calls_;
        lock.unlock();
        return CPropsDatabaseReader::Keywords(entry, records);
    }
    void Close()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits until the worker is inside the call.
    bool WaitInside()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return inside_ > 0; });
    }
    int Calls()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
public:
    // Raised when the last owner lets the reader go.
    testsupport::CountedEvent* destroyed = nullptr;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int inside_ = 0;
    int calls_ = 0;
};

// The page, recording each result it takes with the caption and keywords it shows after it.
class RecordingPage : public CPropsDatabaseDlg {
public:
    using CPropsDatabaseDlg::CPropsDatabaseDlg;
    struct Shown {
        UINT message;
        std::string caption;
        std::string keywords;
    };
    LRESULT WindowProc(Message& message) override
    {
        const LRESULT result = CPropsDatabaseDlg::WindowProc(message);
        if (message.message >= WM_PROPS_CAPTION && message.message <= WM_PROPS_CATEGORIES)
            shown.push_back({message.message, Caption()->text().toStdString(), GetKeywordEdit()->GetText()});
        return result;
    }
    bool Has(UINT message) const
    {
        return std::any_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.message == message; });
    }
    std::vector<Shown> shown;
};

class PropsDatabase : public KeywordFixture {
protected:
    void TearDown() override
    {
        page_.reset();
        KeywordFixture::TearDown();
    }

    RecordingPage& Page(std::shared_ptr<CPropsDatabaseReader> reader = nullptr)
    {
        page_ = std::make_unique<RecordingPage>(bar_.get(), browser_.get(), std::move(reader));
        page_->Create(&Host(300, 600));
        page_->show();
        return *page_;
    }

    // Selects the entries and waits for the page to show all results of the request.
    void Show(std::initializer_list<DirEntryRefCountPtr> entries)
    {
        bar_->Select(entries);
        page_->shown.clear();
        page_->UpdateProperties();
        ASSERT_TRUE(uitest::RunUntil([&] { return page_->Has(WM_PROPS_CATEGORIES); }));
    }

    void Answer(std::initializer_list<int> answers)
    {
        answers_.assign(answers.begin(), answers.end());
        // A question the page asked on its own (the field took the focus as the window came
        // up) is not the one under test.
        boxes.clear();
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes.push_back(box.text().toStdString());
            const int answer = answers_.empty() ? IDNO : answers_.front();
            if (!answers_.empty())
                answers_.pop_front();
            return answer;
        });
    }

    std::unique_ptr<RecordingPage> page_;
    std::deque<int> answers_;
};

TEST_F(PropsDatabase, ResultsArriveInOrderWithTheCommonValues)
{
    DirEntryRefCountPtr a = Picture("a.jpg", {"sea", "sky"});
    DirEntryRefCountPtr b = Picture("b.jpg", {"sky"});
    a->SetCaption("Harbour", kSetCacheOnly);
    b->SetCaption("harbour", kSetCacheOnly);
    a->SetAuthor("Ann", kSetCacheOnly);
    b->SetAuthor("Bob", kSetCacheOnly);
    RecordingPage& page = Page();
    Show({a, b});
    std::vector<UINT> order;
    for (const RecordingPage::Shown& shown : page.shown)
        order.push_back(shown.message);
    EXPECT_EQ(order, (std::vector<UINT>{1034, 1035, 1036, 1037, 1038, 1039, 1040}));
    EXPECT_EQ(page.Caption()->text().toStdString(), "Harbour") << "captions compared without regard to case";
    EXPECT_FALSE(page.IsMultiple(CPropsDatabaseDlg::kCaption));
    EXPECT_EQ(page.Author()->text().toStdString(), PropertiesString(IDS_PROPS_MULTIPLE_VALUES));
    EXPECT_TRUE(page.Author()->font().italic());
    EXPECT_EQ(page.GetKeywordEdit()->GetRuns(),
              (std::vector<std::pair<std::string, bool>>{{"sea", true}, {", sky", false}}));
    EXPECT_EQ(page.PartialKeywords(), std::vector<std::string>{"sea"});
}

TEST_F(PropsDatabase, ANewSelectionMidWayNeverShowsTheOldKeywords)
{
    DirEntryRefCountPtr oldA = Picture("old1.jpg", {"harbour"});
    DirEntryRefCountPtr oldB = Picture("old2.jpg", {"harbour"});
    DirEntryRefCountPtr fresh = Picture("new.jpg", {"sky"});
    oldA->SetCaption("old", kSetCacheOnly);
    fresh->SetCaption("new", kSetCacheOnly);
    auto reader = std::make_shared<GatedReader>();
    RecordingPage& page = Page(reader);
    // Phase 1: the worker holds in the old selection's keywords.
    reader->Close();
    bar_->Select({oldA, oldB});
    page.UpdateProperties();
    ASSERT_TRUE(reader->WaitInside());
    // Phase 2: a new selection arrives while it waits, then the worker goes on.
    bar_->Select({fresh});
    page.UpdateProperties();
    reader->Open();
    ASSERT_TRUE(uitest::RunUntil([&] { return page.Has(WM_PROPS_CATEGORIES); }));
    bool newCaption = false;
    for (const RecordingPage::Shown& shown : page.shown) {
        newCaption = newCaption || shown.caption == "new";
        if (newCaption) {
            EXPECT_EQ(shown.keywords.find("harbour"), std::string::npos) << "message " << shown.message;
        }
    }
    EXPECT_TRUE(newCaption);
    EXPECT_EQ(page.GetKeywordEdit()->GetText(), "sky");
}

TEST_F(PropsDatabase, ShutdownWaitsWithinItsLimitForTheCatalogueCallUnderWay)
{
    DirEntryRefCountPtr a = Picture("a.jpg", {"sea"});
    auto reader = std::make_shared<GatedReader>();
    QObject page;
    std::vector<UINT> posted;
    SetMessageProc(WindowHandle(&page), [&](Message& message) -> LRESULT {
        posted.push_back(message.message);
        return 0;
    });
    CPropsDatabaseRequestManager manager(&metadataScope_->context, reader);
    manager.SetShutdownWait(60000);
    ASSERT_TRUE(manager.Start(WindowHandle(&page)));
    reader->Close();
    auto table = std::make_unique<CDirRefTable>();
    table->Add(a);
    manager.SetRequest(std::move(table));
    ASSERT_TRUE(reader->WaitInside());
    // Opened once this thread sleeps in the shutdown, which must wait for the call to end.
    const pid_t shutting = testsupport::ThisThread();
    std::thread opener([&] {
        testsupport::WaitUntil([&] { return testsupport::ThreadSleeps(shutting); });
        reader->Open();
    });
    manager.Shutdown();
    opener.join();
    EXPECT_EQ(reader->Calls(), 1) << "the call ended before the worker did";
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_EQ(manager.SetRequest(std::make_unique<CDirRefTable>()), 0) << "no request after shutdown";
    uitest::RunPending();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), WM_PROPS_KEYWORDS), 0) << "the abandoned step posts nothing";
}

// A catalogue call that does not return does not hold the window: Shutdown gives up at its limit
// and the manager goes; the worker keeps what it uses and ends on its own once the call returns,
// posting nothing for the abandoned request.
TEST_F(PropsDatabase, AWorkerStuckInACatalogueCallIsLeftToEndOnItsOwn)
{
    DirEntryRefCountPtr a = Picture("a.jpg", {"sea"});
    testsupport::CountedEvent readerGone;
    auto reader = std::make_shared<GatedReader>();
    GatedReader* gate = reader.get();
    gate->destroyed = &readerGone;
    QObject page;
    std::vector<UINT> posted;
    SetMessageProc(WindowHandle(&page), [&](Message& message) -> LRESULT {
        posted.push_back(message.message);
        return 0;
    });
    auto manager = std::make_unique<CPropsDatabaseRequestManager>(&metadataScope_->context, std::move(reader));
    manager->SetShutdownWait(50);
    ASSERT_TRUE(manager->Start(WindowHandle(&page)));
    gate->Close();
    auto table = std::make_unique<CDirRefTable>();
    table->Add(a);
    manager->SetRequest(std::move(table));
    ASSERT_TRUE(gate->WaitInside());

    manager->Shutdown();
    EXPECT_EQ(gate->Calls(), 0) << "Shutdown waited for the call";
    EXPECT_TRUE(manager->IsRunning());
    manager.reset();
    EXPECT_EQ(readerGone.Count(), 0) << "the worker's reader went with the manager";

    // The call returns into what the worker kept; the worker finds the request abandoned and
    // ends, letting the reader go last.
    gate->Open();
    ASSERT_TRUE(readerGone.WaitFor(1));
    uitest::RunPending();
    for (UINT message : {UINT{WM_PROPS_KEYWORDS}, UINT{WM_PROPS_CATEGORIES}})
        EXPECT_EQ(std::count(posted.begin(), posted.end(), message), 0) << message;
}

TEST_F(PropsDatabase, DifferingCaptionsAreResetOnlyWhenTheUserSaysYes)
{
    DirEntryRefCountPtr a = Picture("a.jpg", {});
    DirEntryRefCountPtr b = Picture("b.jpg", {});
    a->SetCaption("one", kSetCacheOnly);
    b->SetCaption("two", kSetCacheOnly);
    RecordingPage& page = Page();
    Show({a, b});
    EXPECT_EQ(page.Caption()->text().toStdString(), PropertiesString(IDS_PROPS_MULTIPLE_VALUES));
    EXPECT_TRUE(page.Caption()->font().italic());

    Answer({IDNO});
    const int focused = bar_->focused;
    page.OnFieldFocus(CPropsDatabaseDlg::kCaption);
    EXPECT_EQ(boxes, std::vector<std::string>{PropertiesString(IDS_PROPS_RESET_CAPTION)});
    EXPECT_EQ(bar_->focused, focused + 1) << "No gives the focus to the bar";
    page.OnFieldLeft(CPropsDatabaseDlg::kCaption);
    EXPECT_EQ(a->GetCaption(kLoadCacheOnly), "one");
    EXPECT_EQ(b->GetCaption(kLoadCacheOnly), "two");

    Answer({IDYES});
    page.OnFieldFocus(CPropsDatabaseDlg::kCaption);
    EXPECT_TRUE(page.Caption()->text().isEmpty());
    EXPECT_FALSE(page.Caption()->font().italic());
    page.OnFieldLeft(CPropsDatabaseDlg::kCaption);
    EXPECT_EQ(a->GetCaption(kLoadCacheOnly), "");
    EXPECT_EQ(b->GetCaption(kLoadCacheOnly), "");
    EXPECT_GT(bar_->changes, 0);
}

TEST_F(PropsDatabase, ADateControlWithoutDateWritesAZeroDate)
{
    DirEntryRefCountPtr a = Picture("a.jpg", {});
    DirEntryRefCountPtr b = Picture("b.jpg", {});
    SYSTEMTIME when{2020, 5, 0, 17, 10, 30, 0, 0};
    FILETIME date{};
    SystemTimeToFileTime(&when, &date);
    a->SetDatabaseDate(date, kSetCacheOnly);
    b->SetDatabaseDate(date, kSetCacheOnly);
    RecordingPage& page = Page();
    Show({a, b});
    ASSERT_TRUE(page.Date()->GetDate().has_value());
    page.OnDateFocus();
    uitest::RunPending();
    page.Date()->SetDate(std::nullopt);
    for (const DirEntryRefCountPtr& entry : {a, b}) {
        const FILETIME written = entry->GetDatabaseDate(kLoadCacheOnly);
        EXPECT_EQ(written.dwLowDateTime | written.dwHighDateTime, 0u);
    }
}

TEST_F(PropsDatabase, AShortcutIsShownByItsTargetAndADeadOneIsSkipped)
{
    DirEntryRefCountPtr target = Picture("target.jpg", {});
    target->SetCaption("seen through the link", kSetCacheOnly);
    std::filesystem::create_symlink(dir_.file("target.jpg"), dir_.file("link.jpg"));
    std::filesystem::create_symlink(dir_.file("gone.jpg"), dir_.file("dead.jpg"));
    DirEntryRefCountPtr link = Entry(dir_.file("link.jpg"));
    DirEntryRefCountPtr dead = Entry(dir_.file("dead.jpg"));
    ASSERT_TRUE(link->IsShortcut());
    RecordingPage& page = Page();
    Show({link, dead});
    EXPECT_EQ(page.Caption()->text().toStdString(), "seen through the link");
    EXPECT_FALSE(page.IsMultiple(CPropsDatabaseDlg::kCaption));
}

TEST_F(PropsDatabase, AnEditInProgressGoesToTheSelectionItWasMadeOn)
{
    DirEntryRefCountPtr first = Picture("first.jpg", {});
    DirEntryRefCountPtr second = Picture("second.jpg", {});
    first->SetCaption("first", kSetCacheOnly);
    second->SetCaption("second", kSetCacheOnly);
    RecordingPage& page = Page();
    Show({first});
    page.Caption()->setFocus();
    page.Caption()->end(false);
    propstest::Key(page.Caption(), Qt::Key_X, "x");
    ASSERT_TRUE(page.IsEdited(CPropsDatabaseDlg::kCaption));
    Show({second});
    EXPECT_EQ(first->GetCaption(kLoadCacheOnly), "firstx");
    EXPECT_EQ(second->GetCaption(kLoadCacheOnly), "second");
    EXPECT_EQ(page.Caption()->text().toStdString(), "second");
}

TEST_F(PropsDatabase, KeywordWritesOnThreePictures)
{
    struct Case {
        const char* name;
        const char* typed;
        std::vector<std::string> a, b, c;
    };
    const Case cases[] = {
        {"unchanged", "sea, sky", {"sea", "sky"}, {"sea", "sky"}, {"sky"}},
        {"partial one removed", "sky", {"sky"}, {"sky"}, {"sky"}},
        {"a new one with a blank", "sea, sky, New York", {"New York", "sea", "sky"}, {"New York", "sea", "sky"},
         {"New York", "sky"}},
    };
    RecordingPage& page = Page();
    int round = 0;
    for (const Case& c : cases) {
        const std::string n = std::to_string(round++);
        DirEntryRefCountPtr a = Picture("a" + n + ".jpg", {"sea", "sky"});
        DirEntryRefCountPtr b = Picture("b" + n + ".jpg", {"sea", "sky"});
        DirEntryRefCountPtr third = Picture("c" + n + ".jpg", {"sky"});
        Show({a, b, third});
        page.GetKeywordEdit()->setPlainText(QString::fromUtf8(c.typed));
        ASSERT_TRUE(page.IsEdited(CPropsDatabaseDlg::kKeywords));
        page.CommitAll();
        EXPECT_EQ(KeywordsOf(a), c.a) << c.name;
        EXPECT_EQ(KeywordsOf(b), c.b) << c.name;
        EXPECT_EQ(KeywordsOf(third), c.c) << c.name;
    }
    int newYork = 0;
    for (const CDBLookupListItemRec& record : ReadMasterKeywords(&metadataScope_->context)) {
        EXPECT_NE(KeywordText(record), "New") << "a blank never splits a keyword";
        newYork += KeywordText(record) == "New York" ? 1 : 0;
    }
    EXPECT_EQ(newYork, 1);

    // With one picture nothing is partial and the written list replaces its keywords.
    DirEntryRefCountPtr single = Picture("single.jpg", {"sea", "harbour"});
    Show({single});
    EXPECT_TRUE(page.PartialKeywords().empty());
    page.GetKeywordEdit()->setPlainText(QStringLiteral("sky"));
    page.CommitAll();
    EXPECT_EQ(KeywordsOf(single), std::vector<std::string>{"sky"});
}

TEST_F(PropsDatabase, TheKeywordPickerRefillsTheEdit)
{
    class PickingPage : public RecordingPage {
    public:
        using RecordingPage::RecordingPage;
        std::function<bool(bool*)> pick;

    protected:
        bool RunKeywordPicker(bool* changed) override { return pick(changed); }
    };
    DirEntryRefCountPtr a = Picture("a.jpg", {"sea"});
    auto page = std::make_unique<PickingPage>(bar_.get(), browser_.get());
    page->Create(&Host());
    bar_->Select({a});
    page->UpdateProperties();
    ASSERT_TRUE(uitest::RunUntil([&] { return page->Has(WM_PROPS_CATEGORIES); }));
    page->pick = [&](bool* changed) {
        Store(a, {"sea", "harbour"}, kSetCacheOnly);
        *changed = false;
        return true;
    };
    const int changes = bar_->changes;
    page->OnKeywordPicker();
    EXPECT_EQ(page->GetKeywordEdit()->GetText(), "harbour, sea");
    EXPECT_FALSE(page->IsEdited(CPropsDatabaseDlg::kKeywords));
    EXPECT_EQ(bar_->changes, changes + 1);
}

// The application's side of the catalogue start-up when the catalogue cannot be reached.
class NoCatalogueConnector : public DataManager::ICatalogueConnector {
public:
    bool IsCatalogueStarted() override { return false; }
    CDBNotificationHandlers* ConnectDatabase(::CDataManagerContext*) override { return nullptr; }
};

// Keywords typed into the edit, then the focus moved to a list beside it, as the user goes on
// to the file list (whose focus has the bar show the selection's stored keywords again). With
// a catalogue, the typed keywords, a new one too, are the picture's and are shown back.
// Without one nothing can keep them: the user is told, the text typed stays shown through
// the refresh, and the picture's keywords are not touched.
TEST_F(PropsDatabase, TypedKeywordsAreKeptOrToldWhenTheFocusMovesToTheList)
{
    NoCatalogueConnector refusing;
    struct Case {
        const char* name;
        bool catalogue;
        const char* shown;
        std::vector<std::string> stored;
        std::size_t told;
    };
    const Case cases[] = {
        {"with a catalogue", true, "lighthouse, sky", {"lighthouse", "sky"}, 0},
        {"without a catalogue", false, "sky, lighthouse", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DataManager::CDataManagerContext> bare;
        std::unique_ptr<browsertest::RecordingBrowser> bareBrowser;
        std::unique_ptr<propstest::TestBar> bareBar;
        DirEntryRefCountPtr picture;
        propstest::TestBar* bar = bar_.get();
        IBrowser* browser = browser_.get();
        if (c.catalogue) {
            picture = Picture("typed.jpg", {"sky"});
        } else {
            DataManager::SetCatalogueConnector(&refusing);
            bare =
                std::make_unique<DataManager::CDataManagerContext>("/catalogues/None", "", &metadataScope_->catalogue);
            bare->SetMetadataPlugIns(&metadataScope_->plugIns);
            ASSERT_EQ(bare->GetDBFSAccess(), nullptr) << "no catalogue open";
            bareBrowser = std::make_unique<browsertest::RecordingBrowser>(bare.get());
            bareBar = std::make_unique<propstest::TestBar>(bareBrowser.get());
            bar = bareBar.get();
            browser = bareBrowser.get();
            std::ofstream(dir_.file("untyped.jpg")) << "x";
            picture = bare->GetEntry(dir_.file("untyped.jpg"));
        }
        QWidget& host = Host(300, 700);
        auto page = std::make_unique<RecordingPage>(bar, browser);
        page->Create(&host);
        page->setGeometry(0, 0, 300, 600);
        page->show();
        auto* list = new QListWidget(&host);
        list->setGeometry(0, 600, 300, 100);
        list->show();
        host.activateWindow();
        QApplication::setActiveWindow(&host);
        auto showSelection = [&] {
            page->shown.clear();
            page->UpdateProperties();
            ASSERT_TRUE(uitest::RunUntil([&] { return page->Has(WM_PROPS_CATEGORIES); }));
        };
        bar->Select({picture});
        showSelection();
        Answer({});

        CKeywordRichEditCtrl* edit = page->GetKeywordEdit();
        edit->setFocus();
        ASSERT_TRUE(uitest::RunUntil([&] { return QApplication::focusWidget() == edit; }));
        edit->setPlainText(QStringLiteral("sky, lighthouse"));
        list->setFocus();
        ASSERT_TRUE(uitest::RunUntil([&] { return QApplication::focusWidget() == list; }));
        showSelection(); // the bar's refresh when the file list takes the focus

        EXPECT_EQ(edit->GetText(), c.shown);
        KeywordRecords records;
        ReadEntryKeywords(*picture.Get(), &records);
        std::vector<std::string> stored;
        for (const CDBLookupListItemRec& record : records)
            stored.push_back(KeywordText(record));
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, c.stored);
        ASSERT_EQ(boxes.size(), c.told);
        for (const std::string& box : boxes)
            EXPECT_NE(box.find("lighthouse"), std::string::npos) << box;
        page.reset();
        host_.reset();
        if (bare)
            bare->Shutdown();
        DataManager::SetCatalogueConnector(nullptr);
    }
}

} // namespace
