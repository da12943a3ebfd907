#pragma once
// The acquire controllers' test fixture: the folder model over a test context, a recording
// browser, a list window that keeps the selection in a set and counts the repaint requests
// posted to it, and a progress page whose cancel the test sets.

#include "acquire/devices/AcquireFLController.h"
#include "browser/testing/RecordingBrowser.h"
#include "core/ThreadLib.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/Window.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace acquiretest {

class FakeList : public CFileListCtrl {
public:
    FakeList() : object_(std::make_unique<QObject>()), handle_(WindowHandle(object_.get()))
    {
        SetMessageProc(handle_, [this](Message& m) {
            if (m.message == LVM_REDRAWITEMS)
                redrawPosts.push_back(int(m.wParam));
            return LRESULT(0);
        });
    }
    HWND GetSafeHwnd() override { return handle_; }
    int GetItemCount() override { return count; }
    bool IsItemSelected(int item) override { return selected.count(item) != 0; }
    void SetItemSelected(int item, bool on) override { on ? void(selected.insert(item)) : void(selected.erase(item)); }
    int GetFocusedItem() override { return focused; }
    void SetFocusedItem(int item) override { focused = item; }
    void EnsureVisible(int) override {}
    void SelectRange(int) override {}
    void SetSelectionAnchor(int) override {}
    void SetSelectionMark(int) override {}
    int GetTopIndex() override { return 0; }
    int GetItemsPerRow() override { return 4; }
    int GetRowsPerPage() override { return 4; }
    bool IsItemInClientArea(int) override { return true; }
    void RedrawItem(int, bool) override {}
    void RedrawWindow() override { ++windowRedraws; }
    void Reload(int focusedItem) override
    {
        ++reloads;
        focused = focusedItem;
    }
    bool GetItemBounds(int, RECT*) override { return false; }
    int GetItemSpacing() override { return 0; }
    bool IsReportOrListView() override { return false; }
    void PaintInsertMark(const RECT (&)[3], bool) override {}
    void SetEmptyTextId(int) override {}
    void SetFocus() override {}
    void OnIdle() override {}
    void AutoSizeAllColumns() override {}
    void StoreColumnOrder() override {}
    bool IsEditingLabel() override { return false; }
    int HitTest(POINT) override { return -1; }
    bool IsOnHeader(POINT) override { return false; }
    POINT ClientToScreen(POINT point) override { return point; }
    bool IsF10Down() override { return false; }
    // The overlay area of a 100 x 100 cell: its top 20 pixels.
    RECT GetOverlayAreaRect() override { return RECT{0, 0, 100, 20}; }

    int count = 0, focused = -1, windowRedraws = 0, reloads = 0;
    std::set<int> selected;
    std::vector<int> redrawPosts;

private:
    std::unique_ptr<QObject> object_;
    HWND handle_;
};

class TestProgress : public IAcquireProgress {
public:
    void SetBytePosition(std::uint64_t position) override { positions.push_back(position); }
    bool IsCancelled() override { return cancelled.load(); }
    std::vector<std::uint64_t> positions;
    std::atomic<bool> cancelled{false};
};

class TestPage : public IAcquireImagesPage {
public:
    void UpdateWizardButtons() override { ++updates; }
    int updates = 0;
};

// Runs the event loop until the condition holds or five seconds pass.
inline bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::TestApplication();
        ThreadLib::Initialize();
    }
    void SetUp() override
    {
        plugIns_.AddDecoderFormat("jpg", 4);
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        model_ = std::make_unique<modeltest::FolderModelScope>(&plugIns_);
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        browser_ = std::make_unique<browsertest::RecordingBrowser>(context_.get());
    }
    void TearDown() override
    {
        browser_.reset();
        context_.reset();
        model_.reset();
        volumesScope_.reset();
    }

    std::string Write(const std::string& relative, const std::string& text)
    {
        const std::string path = dir_.file(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    modeltest::TestPlugIns plugIns_;
    modeltest::TestVolumes volumes_;
    testsupport::TempDir dir_{"lumvex-acquire"};
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> model_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::unique_ptr<browsertest::RecordingBrowser> browser_;
};

} // namespace acquiretest
