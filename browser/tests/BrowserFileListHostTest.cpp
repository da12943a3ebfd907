// The browser window hosting the file-list controller: the area's windows, the browse batches
// and the inserted files reaching the controller through the frame's notices, and the frame's
// entry sources answered from it.

#include "browser/tests/BrowserTestSupport.h"

#include "browser/BrowserFileList.h"
#include "browser/BrowserFileListHost.h"
#include "browser/filelist/FileListControl.h"
#include "browser/panes/DockingShells.h"
#include "browser/tests/MasterListJobs.h"
#include "browser/viewfilter/BrowseRequest.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/Wait.h"

#include <QAbstractScrollArea>
#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace browsertest {
namespace {

class HostedFileList : public HostedBrowserFixture {
protected:
    CBrowser& OpenWithBrowses()
    {
        CBrowser& browser = Open(true, [this](CBrowser& frame) {
            auto manager = std::make_unique<MasterListJobs>(context_.get());
            manager_ = manager.get();
            frame.SetBrowseManager(std::move(manager));
        });
        manager_->filter = browser.GetViewFilter();
        return browser;
    }
    std::string Write(const std::string& folder, const std::string& name)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << "data";
        return path;
    }
    static std::vector<std::string> Names(const CDirRefTable& entries)
    {
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            names.push_back(entries[i]->GetName());
        return names;
    }
    static std::vector<std::string> Listed(CBrowser& browser)
    {
        CDirRefTable entries;
        browser.GetFileListController()->GetEntries(entries, true);
        return Names(entries);
    }

    MasterListJobs* manager_ = nullptr;
};

TEST_F(HostedFileList, TheAreaHoldsTheListsWindowsInTheWrapper)
{
    CBrowser& browser = Open();
    CBrowserFileListController* controller = browser.GetFileListController();
    ASSERT_NE(controller, nullptr);
    CWrapperWnd* wrapper = controller->GetWrapper();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->objectName(), "Wrapper");
    EXPECT_TRUE(wrapper->isVisibleTo(&browser));
    EXPECT_EQ(browser.GetFileList(), nullptr) << "the plain list is not made";

    FileListControl* list = controller->GetListControl();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), wrapper);
    EXPECT_TRUE(list->isVisibleTo(&browser));
    auto* strip = reinterpret_cast<QWidget*>(browser.GetViewFilter()->GetControl());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->parentWidget(), wrapper);

    CLumvexToolBar* bar = controller->GetToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->windowTitle().toStdString(), "檔案清單工具列");
    EXPECT_FALSE(bar->actions().isEmpty()) << "tool bar 475 is loaded with the frame's commands";
    EXPECT_EQ(bar->actions().front(), browser.Action(2014));
    EXPECT_EQ(controller->GetViewPane()->parentWidget(), wrapper);
    EXPECT_EQ(controller->GetSelectivePane()->objectName(), "SelectiveBrowsingPane");
    EXPECT_EQ(controller->GetThumbSizeCtrl()->objectName(), "ThumbSizeCtrl");
    EXPECT_EQ(controller->GetThumbSizeCtrl()->parentWidget(), wrapper);
}

TEST_F(HostedFileList, BrowseBatchesReachTheControllerAsBrowserNotices)
{
    const std::string folder = MakeFolder("batches");
    CBrowser& browser = Open();
    struct Step {
        UINT message;
        std::vector<std::string> names;
        std::vector<std::string> listed;
    };
    const Step steps[] = {
        {WM_BROWSE_BATCH, {"b.jpg", "a.jpg"}, {"b.jpg", "a.jpg"}},
        {WM_BROWSE_BATCH, {"c.jpg"}, {"b.jpg", "a.jpg", "c.jpg"}},
        {WM_BROWSE_LAST_BATCH, {"d.jpg"}, {"b.jpg", "a.jpg", "c.jpg", "d.jpg"}},
        {WM_BROWSE_LAST_BATCH, {"e.jpg"}, {"e.jpg"}}, // a browse in one batch replaces the list
    };
    for (const Step& step : steps) {
        CDirRefTable batch;
        for (const std::string& name : step.names)
            batch.Add(Entry(Write(folder, name)));
        PostMessage(browser.Handle(), step.message, 0, std::make_unique<PayloadOf<CDirRefTable>>(batch));
        uitest::RunPending();
        EXPECT_EQ(Listed(browser), step.listed) << step.names.front();
    }
}

// The folder watch's refresh reaches the controller through the view filter's notice; with
// "select new files" off the selection made before stays, else the new file is selected.
TEST_F(HostedFileList, AFileCreatedOnDiskJoinsTheControllersList)
{
    for (const int selectNew : {0, 1}) {
        const std::string folder = MakeFolder("grow" + std::to_string(selectNew));
        Write(folder, "a.jpg");
        Write(folder, "b.jpg");
        CBrowser& browser = OpenWithBrowses();
        {
            LockHolder<CFileListOptions> o(browser.GetOptions()->GetFileListOptions());
            o->autoSelectNewFiles = selectNew;
        }
        browser.NavigateToPath(folder.c_str());
        manager_->Wait();
        ASSERT_TRUE(uitest::RunUntil([&] { return Listed(browser).size() == 2; }));
        SendMessage(browser.Handle(), WM_BROWSE_COMPLETED, 1, 0);
        CBrowserFileListController& controller = *browser.GetFileListController();
        CDirRefTable all;
        controller.GetEntries(all, true);
        controller.SelectEntries({all[0]->GetSerial()});

        Write(folder, "new.jpg");
        ASSERT_TRUE(uitest::RunUntil([&] { return Listed(browser).size() == 3; }, 5000)) << selectNew;
        EXPECT_EQ(Listed(browser).back(), "new.jpg");
        CDirRefTable selected;
        controller.GetEntries(selected, false);
        EXPECT_EQ(Names(selected), std::vector<std::string>{selectNew ? "new.jpg" : "a.jpg"}) << selectNew;
    }
}

// With two folders browsed, a file created on disk in the second joins the controller's list
// as well; a file that the frame reports in a folder it does not browse does not.
TEST_F(HostedFileList, AFileCreatedInOneOfTwoBrowsedFoldersJoinsTheControllersList)
{
    const std::string first = MakeFolder("first"), second = MakeFolder("second"), other = MakeFolder("other");
    Write(first, "a.jpg");
    Write(second, "b.jpg");
    CBrowser& browser = OpenWithBrowses();
    browser.NavigateToPath(first.c_str());
    manager_->Wait();
    CDirRefTable both;
    both.Add(Entry(first));
    both.Add(Entry(second));
    browser.BrowseFolders(both, 0);
    manager_->Wait();
    ASSERT_TRUE(uitest::RunUntil([&] { return Listed(browser).size() == 2; }));
    SendMessage(browser.Handle(), WM_BROWSE_COMPLETED, 1, 0);
    ASSERT_EQ(browser.GetViewFilter()->GetFolderCount(), 2);

    Write(second, "new.jpg");
    ASSERT_TRUE(uitest::RunUntil([&] { return Listed(browser).size() == 3; }, 5000)) << "the second folder's file";
    EXPECT_EQ(Listed(browser).back(), "new.jpg");

    browser.ApplyFileChanges({}, {Write(other, "stray.jpg")}, {});
    uitest::RunPending();
    EXPECT_EQ(Listed(browser).size(), 3u) << "a folder that is not browsed";
}

// The controller's total is the frame's size count of the listed entries, made off the
// user-interface thread, and follows the list when a file joins it.
TEST_F(HostedFileList, TheControllersTotalIsTheFramesSizeCount)
{
    const std::string folder = MakeFolder("total");
    std::ofstream(folder + "/a.jpg") << std::string(100, 'x');
    std::ofstream(folder + "/b.jpg") << std::string(30, 'x');
    CBrowser& browser = OpenWithBrowses();
    browser.NavigateToPath(folder.c_str());
    manager_->Wait();
    ASSERT_TRUE(uitest::RunUntil([&] { return Listed(browser).size() == 2; }));
    SendMessage(browser.Handle(), WM_BROWSE_COMPLETED, 1, 0);
    CBrowserFileListController& controller = *browser.GetFileListController();
    EXPECT_TRUE(uitest::RunUntil([&] { return controller.GetTotalSize() == 130u; })) << controller.GetTotalSize();

    std::ofstream(folder + "/c.jpg") << std::string(7, 'x');
    ASSERT_TRUE(uitest::RunUntil([&] { return Listed(browser).size() == 3; }, 5000));
    EXPECT_TRUE(uitest::RunUntil([&] { return controller.GetTotalSize() == 137u; })) << controller.GetTotalSize();
}

TEST_F(HostedFileList, TheFileListSourceIsTheControllersSelection)
{
    const std::string folder = MakeFolder("source");
    CBrowser& browser = Open();
    CDirRefTable batch;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        batch.Add(Entry(Write(folder, name)));
    PostMessage(browser.Handle(), WM_BROWSE_LAST_BATCH, 0, std::make_unique<PayloadOf<CDirRefTable>>(batch));
    uitest::RunPending();
    CBrowserFileListController& controller = *browser.GetFileListController();
    controller.SelectEntries({batch[1]->GetSerial(), batch[2]->GetSerial()});

    CDirRefTable selected;
    browser.GetEntries(kSourceFileList, selected, 1);
    EXPECT_EQ(Names(selected), (std::vector<std::string>{"b.jpg", "c.jpg"}));
    int count = 0;
    browser.GetEntryCount(kSourceFileList, &count);
    EXPECT_EQ(count, 2);
}

// ---- On a real X server: a few JPEG files shown, two of them dragged onto a sub-folder's item
// with the mouse (xdotool), moved, and with Ctrl held copied.

TEST(HostedFileListOnX11, TwoItemsDraggedOntoASubFolderMoveOrWithCtrlCopy)
{
    testsupport::RunOnScreenCase(
        {.filter = "HostedFileListOnX11Run.DISABLED_*", .tools = {"xdotool"}, .ignoreLeaks = true});
}

// Run by the case above on its X server.
// The filter's new entries drop the thumbnail requests of the rows as they were; when it has
// dropped hidden files, the controller's list is filled again from what the filter kept.
TEST_F(HostedFileList, TheFiltersEntriesReachTheControllersThumbnailsAndList)
{
    const std::string folder = MakeFolder("filtered");
    CBrowser& browser = Open();
    CBrowserFileListController* controller = browser.GetFileListController();
    ASSERT_NE(controller, nullptr);
    // The fetch thread would take the request itself: without it the request waits.
    ASSERT_TRUE(controller->StopFetchThread(5000));
    controller->GetMailbox().Post(0, 40, 4, 5);
    ASSERT_TRUE(controller->GetMailbox().HasPending());
    CDirRefTable kept;
    kept.Add(Entry(Write(folder, "a.jpg")));
    kept.Add(Entry(Write(folder, "b.jpg")));
    browser.GetViewFilter()->SetEntries(kept);
    EXPECT_FALSE(controller->GetMailbox().HasPending());

    ASSERT_TRUE(Listed(browser).empty());
    browser.ReloadFileList();
    EXPECT_EQ(Listed(browser), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

class HostedFileListOnX11Run : public HostedFileList {
protected:
    static bool Xdotool(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command{"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return testsupport::RunToolAnswer(command).status == 0;
    }
    // Returns once the pointer is there; the X server hands the window the moves and the
    // button in the order they were made, so no gesture needs a pause between its steps.
    static std::vector<std::string> MoveTo(const QPoint& at)
    {
        return {"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())};
    }
    QPoint ItemCentre(FileListControl& list, int item)
    {
        RECT bounds{};
        EXPECT_TRUE(list.GetItemBounds(item, &bounds));
        return list.CurrentView()->viewport()->mapToGlobal(
            QPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2));
    }
    int ItemOf(CBrowser& browser, const std::string& name)
    {
        const std::vector<std::string> names = Listed(browser);
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }
    bool IsListed(CBrowser& browser, const std::string& name)
    {
        return ItemOf(browser, name) < int(Listed(browser).size());
    }

    // Selects the two items and drags the first onto the folder's item; Ctrl held copies.
    // Qt's drag loop holds this thread from the first move past the drag distance until the
    // button goes up, so the mouse is worked from a thread of its own, which waits for the loop
    // to run (seen by a timer of this thread, which the loop keeps serving) before it drops;
    // a loop still running after the drop is ended with Escape, so the case never hangs.
    // Answers what went wrong in the gesture, empty when nothing did.
    std::string Drag(CBrowser& browser, const std::string& a, const std::string& b, const std::string& onto, bool copy)
    {
        CBrowserFileListController& controller = *browser.GetFileListController();
        FileListControl& list = *controller.GetListControl();
        CDirRefTable all;
        controller.GetEntries(all, true);
        controller.SelectEntries({all[ItemOf(browser, a)]->GetSerial(), all[ItemOf(browser, b)]->GetSerial()});
        uitest::RunPending();
        const QPoint from = ItemCentre(list, ItemOf(browser, a));
        const QPoint to = ItemCentre(list, ItemOf(browser, onto));

        std::atomic<bool> dragging{false}, done{false};
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { dragging = list.findChild<QDrag*>() != nullptr; });
        watch.start(10);
        std::string fault;
        std::thread gesture([&] {
            // The drag loop is seen only by this test's timer.
            auto waitFor = [](const std::atomic<bool>& flag, bool value, int ms) {
                return testsupport::WaitUntil([&] { return flag == value; }, std::chrono::milliseconds(ms));
            };
            if (!Xdotool({"mousemove", "--sync", std::to_string(from.x()), std::to_string(from.y())}) ||
                !Xdotool({"mousedown", "1"}))
                fault = "xdotool could not press the button";
            if (copy)
                Xdotool({"keydown", "ctrl"});
            for (int step = 1; step <= 8; ++step)
                Xdotool(MoveTo(from + (to - from) * step / 8));
            // A loop that starts late under load still hears moves over the target.
            for (int wiggle = 0; !waitFor(dragging, true, 20) && wiggle < 500; ++wiggle)
                Xdotool(MoveTo(to + QPoint(wiggle % 2, 0)));
            if (!dragging && fault.empty())
                fault = "the drag loop did not start";
            // Moves the running loop hears over the target before the button goes up.
            for (int settle = 0; settle < 3; ++settle)
                Xdotool(MoveTo(to + QPoint(settle % 2, 1)));
            Xdotool({"mouseup", "1"});
            if (copy)
                Xdotool({"keyup", "ctrl"});
            if (!waitFor(dragging, false, 10000)) {
                Xdotool({"key", "Escape"});
                if (fault.empty())
                    fault = "the drag loop did not end at the drop";
            }
            done = true;
        });
        uitest::RunUntil([&] { return done.load(); }, 60000);
        gesture.join();
        return fault;
    }
};

TEST_F(HostedFileListOnX11Run, DISABLED_DragOntoASubFolder)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const std::string folder = MakeFolder("trip");
    const std::string sub = MakeFolder("trip/sub");
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i) {
        picture.fill(QColor::fromHsv(i * 70, 200, 220));
        ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/img-00" + std::to_string(i) + ".jpg"), "JPG"));
    }
    CBrowser& browser = OpenWithBrowses();
    browser.resize(1000, 740);
    browser.show();
    browser.NavigateToPath(folder.c_str());
    manager_->Wait();
    ASSERT_TRUE(uitest::RunUntil([&] { return Listed(browser).size() == 5; }, 10000));
    SendMessage(browser.Handle(), WM_BROWSE_COMPLETED, 1, 0);
    ASSERT_TRUE(uitest::RunUntil(
        [&] { return browser.isVisible() && browser.GetFileListController()->GetListControl()->isVisible(); }, 10000));
    if (const char* shot = std::getenv("LUMVEX_SCREENSHOT"); shot && *shot)
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(QString::fromUtf8(shot));

    namespace fs = std::filesystem;
    ASSERT_EQ(Drag(browser, "img-000.jpg", "img-001.jpg", "sub", false), "");
    ASSERT_TRUE(uitest::RunUntil([&] { return fs::exists(sub + "/img-001.jpg"); }, 10000)) << "moved";
    EXPECT_TRUE(fs::exists(sub + "/img-000.jpg"));
    EXPECT_FALSE(fs::exists(folder + "/img-000.jpg"));
    EXPECT_FALSE(fs::exists(folder + "/img-001.jpg"));

    ASSERT_TRUE(uitest::RunUntil([&] { return !IsListed(browser, "img-000.jpg"); }, 5000));
    ASSERT_EQ(Drag(browser, "img-002.jpg", "img-003.jpg", "sub", true), "");
    ASSERT_TRUE(uitest::RunUntil([&] { return fs::exists(sub + "/img-003.jpg"); }, 10000)) << "copied";
    EXPECT_TRUE(fs::exists(sub + "/img-002.jpg"));
    EXPECT_TRUE(fs::exists(folder + "/img-002.jpg"));
    EXPECT_TRUE(fs::exists(folder + "/img-003.jpg"));
}

} // namespace
} // namespace browsertest
