#pragma once
// The file list's test fixture: the folder model started with picture answers from tables, a
// context whose thumbnail store is a scripted producer, a recording browser, a list window of
// the tests' own, a controller over them, and a temporary folder of files.

#include "browser/filelist/FileListControllerBase.h"
#include "browser/testing/RecordingBrowser.h"
#include "browser/testing/ScriptedProducer.h"
#include "core/ThreadLib.h"
#include "model/FileOperation.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QObject>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace filelisttest {

// A list window that keeps the selection and focus in vectors and records its repaints; its
// handle records the messages it is sent.
class FakeListCtrl : public CFileListCtrl {
public:
    FakeListCtrl() : object_(std::make_unique<QObject>()), handle_(WindowHandle(object_.get()))
    {
        SetMessageProc(handle_, [this](Message& m) {
            messages.emplace_back(m.message, m.lParam);
            return LRESULT(0);
        });
    }
    HWND GetSafeHwnd() override { return handle_; }
    void DestroyWindow() { object_.reset(); }

    int GetItemCount() override { return count; }
    bool IsItemSelected(int item) override { return selected.count(item) && selected[item]; }
    void SetItemSelected(int item, bool on) override { selected[item] = on; }
    int GetFocusedItem() override { return focused; }
    void SetFocusedItem(int item) override { focused = item; }
    void EnsureVisible(int item) override { ensuredVisible.push_back(item); }
    void SelectRange(int item) override { ranges.push_back(item); }
    void SetSelectionAnchor(int item) override { anchor = item; }
    void SetSelectionMark(int item) override { mark = item; }
    int GetTopIndex() override { return top; }
    int GetItemsPerRow() override { return perRow; }
    int GetRowsPerPage() override { return rows; }
    bool IsItemInClientArea(int item) override { return item >= top && item < top + perRow * rows; }
    void RedrawItem(int item, bool now) override { redraws.emplace_back(item, now); }
    void RedrawWindow() override { ++windowRedraws; }
    void Reload(int focusedItem) override
    {
        ++reloads;
        selected.clear();
        focused = focusedItem;
    }
    bool GetItemBounds(int item, RECT* bounds) override
    {
        if (item < 0 || item >= count)
            return false;
        *bounds = RECT{10 + 100 * item, 20, 90 + 100 * item, 120};
        return true;
    }
    int GetItemSpacing() override { return 100; }
    bool IsReportOrListView() override { return rowsView; }
    void PaintInsertMark(const RECT (&parts)[3], bool erase) override
    {
        marks.push_back({parts[0], parts[1], parts[2]});
        markErased.push_back(erase);
    }
    void SetEmptyTextId(int textId) override { emptyText = textId; }
    void SetFocus() override { ++focusCalls; }
    void OnIdle() override { ++idleSteps; }
    void AutoSizeAllColumns() override { ++autoSizes; }
    void StoreColumnOrder() override { ++columnOrderStores; }
    bool IsEditingLabel() override { return editing; }
    int HitTest(POINT) override { return hitItem; }
    bool IsOnHeader(POINT) override { return onHeader; }
    POINT ClientToScreen(POINT point) override { return POINT{point.x + 1000, point.y + 2000}; }
    bool IsF10Down() override { return f10Down; }

    std::vector<int> Selection()
    {
        std::vector<int> items;
        for (auto& [item, on] : selected)
            if (on)
                items.push_back(item);
        return items;
    }

    int count = 0, focused = -1, anchor = -1, mark = -1, top = 0, perRow = 2, rows = 2;
    int windowRedraws = 0, emptyText = 0, reloads = 0;
    int focusCalls = 0, idleSteps = 0, autoSizes = 0, columnOrderStores = 0;
    bool rowsView = false, editing = false, onHeader = false, f10Down = false;
    int hitItem = -1;
    std::vector<std::vector<RECT>> marks;
    std::vector<bool> markErased;
    std::map<int, bool> selected;
    std::vector<int> ensuredVisible, ranges;
    std::vector<std::pair<int, bool>> redraws;
    std::vector<std::pair<UINT, LPARAM>> messages;

private:
    std::unique_ptr<QObject> object_;
    HWND handle_;
};

// A controller whose open operations answer from the test: the drop target, field names,
// property texts and dates, file operations, programs, messages and the scroll clock.
class TestController : public CFileListControllerBase {
public:
    using CFileListControllerBase::CFileListControllerBase;
    ~TestController() override { StopFetchThread(INFINITE); }

    DirEntryRefCountPtr HitTestDropTarget(const POINT* point, int effect) override
    {
        if (point && effect != -1)
            highlights.push_back(effect);
        return point ? dropTarget : DirEntryRefCountPtr();
    }
    void DrawOverlayIcons(int, HDC, const RECT&, bool) override {}
    bool HandleOverlayClick(int, const RECT&, POINT) override { return false; }
    void OnHotItemChanged(int previous, int item) override { hotChanges.emplace_back(previous, item); }
    void ZoomThumbnails(bool larger) override { zooms.push_back(larger); }
    void OnSelectionChanged() override { ++selectionChanges; }

    DirEntryRefCountPtr dropTarget;
    std::vector<std::pair<int, int>> hotChanges;
    std::vector<bool> zooms;
    int selectionChanges = 0;
    // File operations run for real (a rename on disk) instead of being recorded only.
    bool realOperations = false;
    std::vector<int> highlights;
    std::map<std::string, FILETIME> dates; // by path; while empty, the entries' own dates
    int operationResult = 0;
    std::vector<int> operations;
    std::vector<std::vector<std::string>> started;
    std::vector<std::string> failures;
    std::vector<UINT> timers;
    int timerKills = 0;
    POINT cursor{0, 0};
    SIZE client{200, 200};
    std::vector<std::pair<bool, bool>> scrolls; // horizontal, forward
    std::vector<UINT> menuItems;
    UINT menuDefault = 0, menuChoice = 0;
    bool useRealPrograms = false;
    bool namesAsProperties = false; // every field's text is the item's file name
    bool fieldNamesFromContext = false;

protected:
    // "F<tag>", or the context's own name of the field with fieldNamesFromContext.
    std::string GetFieldName(int group, int tag) override
    {
        if (fieldNamesFromContext)
            return CFileListControllerBase::GetFieldName(group, tag);
        return "F" + std::to_string(tag);
    }
    bool GetItemProperty(int item, int group, int tag, std::string* out) override
    {
        if (!namesAsProperties)
            return CFileListControllerBase::GetItemProperty(item, group, tag, out);
        *out = std::filesystem::path(GetItemPath(item)).filename().string();
        return true;
    }
    bool GetItemPropertyDate(int item, int group, int tag, FILETIME* out) override
    {
        if (dates.empty())
            return CFileListControllerBase::GetItemPropertyDate(item, group, tag, out);
        auto found = dates.find(GetItemPath(item));
        if (found == dates.end())
            return false;
        *out = found->second;
        return true;
    }
    int RunFileOperation(FileOperationRequest& request) override
    {
        operations.push_back(request.operation);
        return realOperations ? CFileListControllerBase::RunFileOperation(request) : operationResult;
    }
    bool StartProgram(const std::vector<std::string>& arguments, const std::string& folder) override
    {
        started.push_back(arguments);
        return useRealPrograms ? CFileListControllerBase::StartProgram(arguments, folder) : true;
    }
    void ReportDropFailure(HWND, const std::string& path) override { failures.push_back(path); }
    void StartScrollTimer(UINT ms) override { timers.push_back(ms); }
    void KillScrollTimer() override { ++timerKills; }
    bool GetScrollCursor(HWND, POINT* at, SIZE* size) override
    {
        if (at)
            *at = cursor;
        if (size)
            *size = client;
        return true;
    }
    void ScrollLine(HWND, bool horizontal, bool forward) override { scrolls.emplace_back(horizontal, forward); }
    UINT TrackDropMenu(QMenu& menu, UINT defaultCommand, HWND, POINT) override;
    DWORD GetMenuKeyState() override { return menuKeys; }
    bool ShowShellMenu(const std::vector<std::string>& paths, POINT screen) override
    {
        shellMenus.push_back(paths);
        return true;
    }
    // Records the shown menu's command ids (a sub-menu's after its own) and its place.
    UINT TrackContextMenu(QMenu& menu, POINT screen) override;

public:
    UINT GetContextMenuId() override { return contextMenuId; }
    UINT contextMenuId = 0;
    DWORD menuKeys = 0;
    std::vector<std::vector<std::string>> shellMenus;
    std::vector<std::vector<UINT>> contextMenus;
    std::vector<POINT> contextMenuPlaces;
    UINT contextChoice = 0;
};

class FileListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    std::string WriteFile(const std::string& name, const std::string& text = "data");
    std::string MakeFolder(const std::string& name);
    DirEntryRefCountPtr Entry(const std::string& path) { return context_->GetEntry(path); }
    // n files "f000.jpg" ... made and listed.
    void ListFiles(int n);
    void List(const std::vector<std::string>& paths);
    browsertest::ScriptedProducer& Producer() { return context_->Producer(); }

    modeltest::TestPlugIns plugIns_;
    modeltest::TestVolumes volumes_;
    testsupport::TempDir dir_{"lumvex-filelist"};
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> model_;
    std::unique_ptr<browsertest::ProducerContext> context_;
    std::unique_ptr<browsertest::RecordingBrowser> browser_;
    std::unique_ptr<FakeListCtrl> list_;
    std::unique_ptr<TestController> controller_;
    std::vector<std::string> paths_;
};

} // namespace filelisttest
