#pragma once
// The browser frame's test fixture: the folder model with picture answers from tables, a
// context of the tests, a host that records what the frames tell it, a frame made as the
// application makes it, and a recorder of the notification codes its observers hear.

#include "browser/AnimateControl.h"
#include "browser/Browser.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserHost.h"
#include "core/OptionsBrowser.h"
#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace browsertest {

class RecordingHost : public IBrowserHost {
public:
    void OnBrowserClosed(CBrowser* browser, CDataManagerContext*) override { closedBrowsers.push_back(browser); }
    void OnViewerClosed(CLumvexFrame* viewer) override { closedViewers.push_back(viewer); }
    int CountVisibleFrames() override { return visibleFrames; }
    bool IsFirstUserRun() override { return firstUserRun; }
    void SetRestartFlag(int restart) override { restartFlag = restart; }
    std::string GetLanguage() override { return language; }

    std::vector<CBrowser*> closedBrowsers;
    std::vector<CLumvexFrame*> closedViewers;
    int visibleFrames = 1;
    int restartFlag = 0;
    bool firstUserRun = false;
    std::string language = "CHT";
};

// Keeps every code, and the word of the records that carry one after the code.
class CodeRecorder : public Observer {
public:
    bool Update(Observable*, void* hint) override
    {
        const std::int32_t code = *static_cast<std::int32_t*>(hint);
        codes.push_back(code);
        if (code == kNotifyCatalogueChange)
            words.push_back(static_cast<FlagsNotification*>(hint)->value);
        if (code == kNotifyCurrentFolder)
            entries.push_back(static_cast<BrowserNotification*>(hint)->entry);
        return false;
    }
    int Count(std::int32_t code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }

    std::vector<std::int32_t> codes;
    std::vector<std::intptr_t> words;
    std::vector<DirEntryRefCountPtr> entries;
};

class BrowserFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::TestApplication();
        ThreadLib::Initialize();
    }

    void SetUp() override
    {
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kOptionsKeyPath);
        SetBrowserHost(&host);
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        model_ = std::make_unique<modeltest::FolderModelScope>(&plugIns_);
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
    }

    void TearDown() override
    {
        for (auto& browser : browsers_)
            if (browser) {
                browser->Detach(&recorder);
                browser->setAttribute(Qt::WA_DeleteOnClose, false);
            }
        browsers_.clear();
        uitest::RunPending();
        context_.reset();
        model_.reset();
        volumesScope_.reset();
        SetBrowserHost(nullptr);
    }

    // A frame as the application makes it: created from resource 2, then the default layout.
    CBrowser& Open(bool ensureDefault = true, const std::function<void(CBrowser&)>& beforeCreate = {})
    {
        options_.push_back(std::make_unique<COptions>(kOptionsKeyPath));
        auto browser = std::make_unique<CBrowser>(context_.get(), nullptr, options_.back().get(), nullptr);
        browser->setAttribute(Qt::WA_DeleteOnClose, false);
        if (beforeCreate)
            beforeCreate(*browser);
        EXPECT_TRUE(browser->LoadFrame());
        if (ensureDefault)
            browser->EnsureDefaultLayout();
        browser->Attach(&recorder);
        uitest::RunPending();
        browsers_.push_back(std::move(browser));
        return *browsers_.back();
    }
    // Closes the frame as the user does (its window goes).
    void Close(CBrowser& browser)
    {
        browser.Detach(&recorder);
        browser.close();
        uitest::RunPending();
    }

    DirEntryRefCountPtr Entry(const std::string& path) { return context_->GetEntry(path); }
    std::string MakeFolder(const std::string& name)
    {
        std::filesystem::create_directories(dir_.file(name));
        return dir_.file(name);
    }
    std::vector<bool> PaneVisibility(CBrowser& browser)
    {
        std::vector<bool> shown;
        for (UINT id : {ID_PANE_FOLDERS, ID_PANE_ORGANISE, ID_PANE_PROPERTIES, ID_PANE_CALENDAR, ID_PANE_PREVIEW,
                        ID_PANE_SEARCH, ID_PANE_IMAGE_BASKET})
            shown.push_back(!browser.GetPane(id)->isHidden());
        return shown;
    }
    static void SetAutoOpenPaneExtensions(CBrowser& browser, int on)
    {
        LockedSharedPtr<CBrowserOptions> area = browser.GetOptions()->GetBrowserOptions();
        LockHolder<CBrowserOptions> options(area);
        options->autoOpenPX = on;
    }
    // The names of the file list's entries in the list's order: all of them, or the selected ones.
    static std::vector<std::string> ListedNames(CBrowser& browser) { return EntryNames(browser, true); }
    static std::vector<std::string> SelectedNames(CBrowser& browser) { return EntryNames(browser, false); }
    static std::vector<std::string> EntryNames(CBrowser& browser, bool all)
    {
        CDirRefTable entries;
        browser.GetFileList()->GetEntries(entries, all);
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            names.push_back(entries[i]->GetName());
        return names;
    }

    RecordingHost host;
    CodeRecorder recorder;
    modeltest::TestPlugIns plugIns_;
    modeltest::TestVolumes volumes_;
    testsupport::TempDir dir_{"lumvex-browser"};
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> model_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::vector<std::unique_ptr<COptions>> options_;
    std::vector<std::unique_ptr<CBrowser>> browsers_;
};

// Browsers that host the file-list controller, as the program's do, over JPEG pictures.
class HostedBrowserFixture : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        plugIns_.AddDecoderFormat("jpg", 4);
        CBrowser::SetHostsFileListController(true);
    }
    void TearDown() override
    {
        CBrowser::SetHostsFileListController(false);
        BrowserFixture::TearDown();
    }
};

} // namespace browsertest
