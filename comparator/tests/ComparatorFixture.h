#pragma once
// A compare-images window over pictures of the scripted decoder, with a browser that records
// what the window hands back, private options and every message box answered by the case.

#include "comparator/ComparatorResources.h"
#include "comparator/ImageComparator.h"
#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "model/testing/TestContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QMessageBox>
#include <QPointer>

#include <gtest/gtest.h>

#include <fstream>

namespace comparatortest {

class RecordingBrowser : public IBrowser {
public:
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
    int ShowFrame() override
    {
        ++shown;
        return 1;
    }
    void CollectEntryIds(const CDirRefTable& entries) override
    {
        collected.clear();
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            collected.push_back(entries.GetAtOrNull(i)->GetPath());
    }
    int shown = 0;
    std::vector<std::string> collected;
};

class ComparatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(),
                                                  {LUMVEX_SCRIPT_MODULE, LUMVEX_QORSTD_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        modelPlugIns_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        scope_ = std::make_unique<modeltest::FolderModelScope>(modelPlugIns_.get());
        options_ = std::make_unique<COptions>(kOptionsKeyPath);
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            return answer_;
        });
    }

    void TearDown() override
    {
        delete comparator_.data();
        uitest::DeleteDeferred();
        SetMessageBoxHook(nullptr);
        scope_.reset();
        modelPlugIns_.reset();
        manager_.reset();
    }

    std::string Picture(const std::string& name, int width = 100, int height = 50)
    {
        const std::string path = files_.file(name);
        std::ofstream(path, std::ios::binary) << "LVXS w=" << width << " h=" << height;
        return path;
    }

    // n pictures p0 .. p(n-1) of the given size, opened as the browser opens them.
    CImageComparator& Open(int n, int width = 100, int height = 50)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < n; ++i)
            paths.push_back(Picture("p" + std::to_string(i) + ".lvs", width, height));
        return OpenPaths(paths);
    }

    CImageComparator& OpenPaths(const std::vector<std::string>& paths)
    {
        CDirRefTable entries;
        for (const std::string& path : paths)
            entries.Add(context_.GetEntry(path));
        comparator_ = new CImageComparator(&entries, &context_, &browser_, options_.get());
        comparator_->Create(*manager_);
        comparator_->resize(1000, 700);
        comparator_->show();
        if (entries.GetCount() > 0)
            comparator_->LoadEntries();
        uitest::RunPending();
        return *comparator_;
    }

    CmdUI Update(UINT id)
    {
        CmdUI ui(id);
        comparator_->RouteUpdate(ui);
        return ui;
    }

    bool Enabled(UINT id) { return Update(id).IsEnabled(); }
    bool Checked(UINT id) { return Update(id).Check().value_or(0) == 1; }

    std::vector<int> ViewEntries()
    {
        std::vector<int> entries;
        for (int i = 0; i < 4; ++i)
            entries.push_back(comparator_->Bar().GetViewEntry(i));
        return entries;
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<modeltest::TestPlugIns> modelPlugIns_;
    std::unique_ptr<modeltest::FolderModelScope> scope_;
    modeltest::TestDataManagerContext context_;
    std::unique_ptr<COptions> options_;
    RecordingBrowser browser_;
    QPointer<CImageComparator> comparator_;
    std::vector<std::string> boxes_;
    int answer_ = IDYES;
};

} // namespace comparatortest
