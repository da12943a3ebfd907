#pragma once
// The view filter's test fixture: the folder model started with picture answers from tables,
// a context of the tests, the fake browse manager, a browser window that records, a filter
// whose messages and CD notice are answered by the test, and a temporary folder of files.

#include "browser/testing/FakeBrowseManager.h"
#include "browser/testing/FilterBrowser.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsPanes.h"
#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "model/testing/TestContext.h"
#include "platform/base/Time.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace viewfiltertest {

class TestViewFilter : public CViewFilter {
public:
    std::vector<std::string> shownMessages;
    bool tickDiscNotice = false;
    int discNotices = 0;

protected:
    bool RunDiscNotice() override
    {
        ++discNotices;
        return tickDiscNotice;
    }
    int ShowMessage(const std::string& text, UINT) override
    {
        shownMessages.push_back(text);
        return 1;
    }
};

class ViewFilterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::TestApplication();
        ThreadLib::Initialize();
    }

    void SetUp() override
    {
        // The options and the saved selection start from their defaults in every test.
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kOptionsKeyPath);
        plugIns_.AddDecoderFormat("jpg", 4);
        plugIns_.AddDecoderFormat("avi", 8);
        plugIns_.ClaimArchive("zip");
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        model_ = std::make_unique<modeltest::FolderModelScope>(&plugIns_);
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        manager_ = std::make_unique<browsertest::FakeBrowseManager>(context_.get());
        browser_ = std::make_unique<browsertest::FilterBrowser>(context_.get(), manager_.get());
        browser_->fieldIds[{1, 11}] = 0x100000011;
    }

    void TearDown() override
    {
        // The browse job calls the filter's virtual functions: it ends before the filter's
        // destructors start rewriting its vtable pointer.
        if (manager_)
            manager_->StopAndWait();
        filter_.reset();
        browser_.reset();
        manager_.reset();
        context_.reset();
        model_.reset();
        volumesScope_.reset();
    }

    // A filter made as the browser makes it, made active, with its history emptied.
    TestViewFilter& MakeFilter(bool makeControl = false, QWidget* parent = nullptr)
    {
        filter_ = std::make_unique<TestViewFilter>();
        browser_->SetViewFilter(filter_.get());
        filter_->LoadSettings(browser_.get(), parent, makeControl);
        browser_->Attach(filter_.get());
        return *filter_;
    }
    TestViewFilter& ActiveFilter(const std::string& start)
    {
        TestViewFilter& filter = MakeFilter();
        filter.BrowseToPath(start);
        WaitIdle();
        return filter;
    }
    void DropFilter()
    {
        if (filter_) {
            browser_->Detach(filter_.get());
            filter_->Shutdown();
        }
        filter_.reset();
    }
    // Waits for the running job and delivers the messages it posted.
    void WaitIdle()
    {
        manager_->Wait();
        uitest::RunPending();
    }

    std::string WriteFile(const std::string& name, const std::string& text = "data")
    {
        std::filesystem::create_directories(std::filesystem::path(dir_.file(name)).parent_path());
        std::ofstream(dir_.file(name), std::ios::binary) << text;
        return dir_.file(name);
    }
    std::string MakeFolder(const std::string& name)
    {
        std::filesystem::create_directories(dir_.file(name));
        return dir_.file(name);
    }
    DirEntryRefCountPtr Entry(const std::string& path) { return context_->GetEntry(path); }
    CDirRefTable Table(const std::vector<std::string>& paths)
    {
        CDirRefTable table;
        for (const std::string& path : paths)
            table.Add(Entry(path));
        return table;
    }
    std::vector<std::string> Paths(const CDirRefTable& table)
    {
        std::vector<std::string> paths;
        for (std::int32_t i = 0; i < table.GetCount(); ++i)
            paths.push_back(table.GetAtOrNull(i)->GetPath());
        return paths;
    }
    std::vector<std::string> Results()
    {
        CDirRefTable table;
        filter_->CopyFilterEntries(table);
        return Paths(table);
    }
    template <class Area, class Change>
    void SetOption(LockedSharedPtr<Area> (COptions::*area)(), Change change)
    {
        LockHolder<Area> holder((browser_->GetOptions()->*area)());
        change(*holder.Get());
    }
    // A category of the context's store, as the tree holds it.
    CCategory MakeCategory(const std::string& name)
    {
        if (!rootCategory_)
            rootCategory_ = context_->Categories().AddRoot("Root", 0);
        const std::int64_t id = context_->Categories().AddCategory(rootCategory_, name);
        return CCategory(name, context_->Categories().RootIDOf(id), id, 0);
    }
    static FILETIME Time(int year, int month, int day, int hour, int minute = 0)
    {
        SYSTEMTIME st{};
        st.wYear = static_cast<WORD>(year);
        st.wMonth = static_cast<WORD>(month);
        st.wDay = static_cast<WORD>(day);
        st.wHour = static_cast<WORD>(hour);
        st.wMinute = static_cast<WORD>(minute);
        FILETIME time{};
        SystemTimeToFileTime(&st, &time);
        return time;
    }

    modeltest::TestPlugIns plugIns_;
    modeltest::TestVolumes volumes_;
    testsupport::TempDir dir_{"lumvex-viewfilter"};
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> model_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::unique_ptr<browsertest::FakeBrowseManager> manager_;
    std::unique_ptr<browsertest::FilterBrowser> browser_;
    std::unique_ptr<TestViewFilter> filter_;
    std::int64_t rootCategory_ = 0;
};

} // namespace viewfiltertest
