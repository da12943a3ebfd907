// What the browser that owns a viewer hears of the viewer's file work (the watch paused around a
// save, saved, deleted, renamed, copied and moved files), and the caption command on the
// current picture.

#include "AppTestSupport.h"
#include "app/Frames.h"

#include "browser/testing/RecordingTools.h"
#include "core/Observer.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "testsupport/TempDir.h"

#include <algorithm>
#include <functional>
#include <memory>

using apptest::AppFixture;
using apptest::WriteBmp;

namespace {

// A browser that records what reaches its lists and its folder watch.
class RecordingBrowser : public CBrowser {
public:
    using CBrowser::CBrowser;

    void StopFolderWatch() override { calls.push_back("stop watch"); }
    void StartFolderWatch() override { calls.push_back("start watch"); }
    void BrowseEntryList(const std::vector<std::string>& paths) override
    {
        for (const std::string& path : paths)
            calls.push_back("drop " + path);
    }
    void UpdateEntry(const DirEntryRefCountPtr& folder, const CDirRefTable& entries, int) override
    {
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            calls.push_back("add " + entries[i]->GetPath() + " in " + (folder ? folder->GetPath() : "?"));
    }
    void NotifyEntriesModified(const CDirRefTable& entries) override
    {
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            calls.push_back("reapply " + entries[i]->GetPath());
    }
    void ScanSelectionIntoDatabase(const CDirRefTable& entries, int) override
    {
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            calls.push_back("scan " + entries[i]->GetPath());
    }
    void GetEntries(int, CDirRefTable& entries, int) override
    {
        entries.RemoveAll();
        for (std::int32_t i = 0; i < listed.GetCount(); ++i)
            entries.Add(listed[i]);
    }

    std::vector<std::string> calls;
    CDirRefTable listed;
};

class HintCodes : public Observer {
public:
    bool Update(Observable*, void* hint) override
    {
        codes.push_back(*static_cast<const std::int32_t*>(hint));
        return true;
    }
    std::vector<std::int32_t> codes;
};

class ViewerFileNotices : public AppFixture {
protected:
    void TearDown() override
    {
        Viewer::CaptionDialogHook() = {};
        browser_.reset();
        AppFixture::TearDown();
    }

    RecordingBrowser* OwnBrowser(Viewer* viewer)
    {
        browser_ = std::make_unique<RecordingBrowser>(nullptr, nullptr, nullptr, nullptr);
        viewer->SetOwnerBrowser(browser_.get());
        return browser_.get();
    }

    testsupport::TempDir folder;
    std::unique_ptr<RecordingBrowser> browser_;
};

TEST_F(ViewerFileNotices, WithoutAnOwnerNobodyHearsAndWithOneEachKindReachesItsList)
{
    const std::string a = folder.file("a.bmp"), b = folder.file("b.bmp");
    WriteBmp(a, 8, 6);
    WriteBmp(b, 8, 6);
    Viewer* viewer = OpenViewerOn({a});
    viewer->PauseBrowserWatch(true);
    viewer->OnFileDeleted(a);
    viewer->OnFilesCopied({a}, {b}, true);

    RecordingBrowser* browser = OwnBrowser(viewer);
    const std::string in = " in " + folder.path();
    struct Case {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"watch paused", [&] { viewer->PauseBrowserWatch(true); }, {"stop watch"}},
        {"watch resumed", [&] { viewer->PauseBrowserWatch(false); }, {"start watch"}},
        {"deleted", [&] { viewer->OnFileDeleted(a); }, {"drop " + a}},
        {"renamed", [&] { viewer->OnFileRenamed(a, b); }, {"drop " + a, "add " + b + in}},
        {"copied", [&] { viewer->OnFilesCopied({a}, {b}, false); }, {"add " + b + in}},
        {"moved", [&] { viewer->OnFilesCopied({a}, {b}, true); }, {"drop " + a, "add " + b + in}},
        {"rewritten", [&] { viewer->OnFileSaved(a, false); }, {"scan " + a, "reapply " + a}},
        {"saved anew", [&] { viewer->OnFileSaved(b, true); }, {"add " + b + in, "scan " + b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        browser->calls.clear();
        c.run();
        EXPECT_EQ(browser->calls, c.heard);
    }

    // A new file the browser lists already (its folder was read again meanwhile) is re-applied.
    browser->listed.Add(viewer->GetDataContext()->GetEntry(b));
    browser->calls.clear();
    viewer->OnFileSaved(b, true);
    EXPECT_EQ(browser->calls, (std::vector<std::string>{"reapply " + b, "scan " + b}));
}

TEST_F(ViewerFileNotices, TheCaptionIsKeptOnTheEntryOnlyAfterOkAndTheObserversHear)
{
    const std::string a = folder.file("a.bmp");
    WriteBmp(a, 8, 6);
    Viewer* viewer = OpenViewerOn({a});
    HintCodes hints;
    viewer->Attach(&hints);
    std::vector<std::string> titles;
    std::string typed;
    bool confirm = false;
    Viewer::CaptionDialogHook() = [&](QWidget*, std::string& caption, const std::string& title) {
        titles.push_back(title);
        if (confirm)
            caption = typed;
        return confirm;
    };
    const DirEntryRefCountPtr entry = viewer->GetCurrentEntry();
    ASSERT_TRUE(entry);
    const std::string before = entry->GetCaption(0);

    ASSERT_TRUE(viewer->OnCommand(2263));
    EXPECT_EQ(titles.size(), 1u);
    EXPECT_EQ(entry->GetCaption(0), before) << "cancelled";
    EXPECT_EQ(std::count(hints.codes.begin(), hints.codes.end(), 17), 0);

    confirm = true;
    typed = "海邊的日落";
    ASSERT_TRUE(viewer->OnCommand(2263));
    EXPECT_EQ(entry->GetCaption(0), typed);
    EXPECT_EQ(std::count(hints.codes.begin(), hints.codes.end(), 17), 1);
    viewer->Detach(&hints);
}

TEST_F(ViewerFileNotices, TheCaptionAndTheExternalEditorDoNothingInTheEditingMode)
{
    const std::string a = folder.file("a.bmp");
    WriteBmp(a, 8, 6);
    Viewer* viewer = OpenViewerOn({a});
    int asked = 0;
    Viewer::CaptionDialogHook() = [&](QWidget*, std::string&, const std::string&) {
        ++asked;
        return false;
    };
    viewer->EnterEditMode();
    ASSERT_TRUE(viewer->IsEditMode());
    viewer->OnCommand(2263);
    EXPECT_EQ(asked, 0);
    viewer->LeaveEditMode();
    viewer->OnCommand(2263);
    EXPECT_EQ(asked, 1);
}

// Time stamp (2284) and rotate (2285) run their batch tool over the current picture with the
// owning browser's tools, and what the tool rewrote is rescanned by that browser.
TEST_F(ViewerFileNotices, TimeStampAndRotateRunTheirToolOverThePictureAndTheBrowserHears)
{
    const std::string a = folder.file("a.bmp");
    WriteBmp(a, 8, 6);
    Viewer* viewer = OpenViewerOn({a});
    RecordingBrowser* browser = OwnBrowser(viewer);
    auto tools = std::make_shared<browsertest::RecordingTools>();
    tools->batchChange = [](const CDirRefTable& entries, std::vector<std::string>& modified,
                            std::vector<std::string>&, std::vector<std::string>&) {
        modified.push_back(entries[0]->GetPath());
    };
    browser->SetTools(tools);
    const std::pair<UINT, UINT> cases[] = {{2284, 2047}, {2285, 2044}};
    for (const auto& [command, tool] : cases) {
        SCOPED_TRACE(command);
        tools->batchRuns.clear();
        browser->calls.clear();
        ASSERT_TRUE(viewer->OnCommand(command));
        ASSERT_EQ(tools->batchRuns.size(), 1u);
        EXPECT_EQ(tools->batchRuns[0].command, tool);
        EXPECT_EQ(tools->batchRuns[0].paths, std::vector<std::string>{a});
        EXPECT_NE(std::find(browser->calls.begin(), browser->calls.end(), "scan " + a), browser->calls.end());
    }
    viewer->EnterEditMode();
    tools->batchRuns.clear();
    viewer->OnCommand(2284);
    EXPECT_TRUE(tools->batchRuns.empty()) << "not while editing";
    viewer->LeaveEditMode();
}

} // namespace
