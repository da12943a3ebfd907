#pragma once
// The fixture of the tests of the browser frame's everyday commands: a frame with recording
// dialogs and tools and a browse manager that records the frame's scans, real files in a
// temporary folder listed in the file list, and the focus given to a pane or the list.

#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserJobs.h"
#include "browser/BrowserResources.h"
#include "browser/testing/FakeBrowseManager.h"
#include "browser/testing/RecordingTools.h"
#include "browser/tests/BrowserTestSupport.h"
#include "datamanager/BrowseAndScanManager.h"
#include "platform/ui/Dialogs.h"

#include <QMessageBox>

#include <fstream>

namespace browsertest {

// Folder browses as the view filter's tests make them; the frame's scans recorded.
class ScanRecorder : public FakeBrowseManager, public IBrowserJobs {
public:
    using FakeBrowseManager::FakeBrowseManager;
    void StartScan(const DataManager::CScanParam& request, HWND, const CDirRefTable& entries) override
    {
        scans.push_back(request);
        CDirRefTable copy(entries);
        scanned.push_back(std::vector<std::string>());
        for (std::int32_t i = 0; i < copy.GetCount(); ++i)
            scanned.back().push_back(copy[i]->GetPath());
    }
    void StartEntryScan(const DataManager::CScanParam& request, HWND, const CDirRefTable& entries) override
    {
        scans.push_back(request);
        CDirRefTable copy(entries);
        entryScanned.push_back(std::vector<std::string>());
        for (std::int32_t i = 0; i < copy.GetCount(); ++i)
            entryScanned.back().push_back(copy[i]->GetPath());
    }
    void StartScanThread(const DataManager::CScanParam&, LPARAM) override {}
    void QueueScan(const DataManager::CScanParam&, const CDirRefTable& entries) override
    {
        CDirRefTable copy(entries);
        queued.push_back(std::vector<std::string>());
        for (std::int32_t i = 0; i < copy.GetCount(); ++i)
            queued.back().push_back(copy[i]->GetPath());
    }
    bool FindMasterListEntries(const std::string&, CDirRefTable&) override { return false; }
    void RescanView(const DataManager::CScanParam&, HWND, IBrowseRequester*) override {}
    bool HasRunningJob() override { return running; }

    std::vector<DataManager::CScanParam> scans;
    std::vector<std::vector<std::string>> scanned;
    std::vector<std::vector<std::string>> entryScanned; // the entries of each scan of chosen entries
    std::vector<std::vector<std::string>> queued; // the entries of each immediate scan
    bool running = false;
};

class EverydayFixture : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        plugIns_.AddDecoderFormat("jpg", 0);
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return messageAnswer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        BrowserFixture::TearDown();
    }

    CBrowser& OpenFrame()
    {
        CBrowser& browser = Open(true, [this](CBrowser& frame) {
            auto jobs = std::make_unique<ScanRecorder>(context_.get());
            jobs_ = jobs.get();
            frame.SetBrowseManager(std::move(jobs));
        });
        browser.SetTools(tools_);
        return browser;
    }
    std::string WriteFile(const std::string& relative, std::size_t bytes = 10)
    {
        const std::string path = dir_.file(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }
    CDirRefTable Entries(const std::vector<std::string>& paths)
    {
        CDirRefTable table;
        for (const std::string& path : paths)
            table.Add(Entry(path));
        return table;
    }
    // The list shows the entries, the rows given are selected (the first focused).
    void List(CBrowser& browser, const CDirRefTable& entries, const std::vector<int>& rows = {})
    {
        CBrowserFileList* list = browser.GetFileList();
        list->SetEntries(entries);
        std::vector<int> keys;
        for (int row : rows)
            keys.push_back(static_cast<int>(entries[row]->GetSerial()));
        list->SelectItemsByKey(keys);
    }
    // On an X server the window becomes active a little later: the focus is given until it
    // has arrived.
    // A widget that passes its focus on (the calendar pane's content to the shown control)
    // counts as focused when the focus is inside it.
    void Focus(CBrowser& browser, QWidget* widget)
    {
        const auto focusedInside = [widget] {
            QWidget* focused = QApplication::focusWidget();
            return focused && (focused == widget || (widget->focusProxy() && widget->isAncestorOf(focused)));
        };
        uitest::RunUntil([&] {
            browser.activateWindow();
            widget->setFocus();
            uitest::RunPending();
            return focusedInside();
        });
        ASSERT_TRUE(focusedInside()) << "focus on " << (QApplication::focusWidget() ? "another widget" : "none");
    }
    // The pane shown and its content focused.
    void FocusPane(CBrowser& browser, CBrowserPane* pane)
    {
        pane->show();
        Focus(browser, pane->Content());
    }
    bool Enabled(CBrowser& browser, UINT id)
    {
        CmdUI ui(id);
        browser.RouteUpdate(ui);
        return ui.IsEnabled();
    }
    int Checked(CBrowser& browser, UINT id)
    {
        CmdUI ui(id);
        browser.RouteUpdate(ui);
        return ui.Check().value_or(-1);
    }

    std::shared_ptr<RecordingTools> tools_ = std::make_shared<RecordingTools>();
    ScanRecorder* jobs_ = nullptr;
    std::vector<std::string> messages;
    int messageAnswer = IDOK;
};

} // namespace browsertest
