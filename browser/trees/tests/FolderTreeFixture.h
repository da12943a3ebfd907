#pragma once
// The fixture of the folder trees' tests: a folder tree over the real folder model on a
// temporary tree, with the model's own workers sending their notices from their threads.

#include "browser/trees/BaseFolderTreeCtrl.h"

#include "browser/viewfilter/ViewFilter.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/ThreadLib.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace treetest {

using DataManager::CFolderTree;

// Records the folders it is asked to browse.
class BrowsingRecorder : public IViewFilterBrowser {
public:
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
    void ApplyFilterState(const CHistoryItem&) override {}
    void BrowseFolders(const CDirRefTable& folders, int add) override
    {
        ++browses;
        addFlags.push_back(add);
        browsed.clear();
        for (std::int32_t i = 0; i < folders.GetCount(); ++i)
            browsed.push_back(folders[i]->GetPath());
    }
    CDataManagerContext* GetDataContext() override { return context; }
    COptions* GetOptions() override { return &options; }
    void UpdateSelectionProperties(const CDirRefTable& entries) override { selectionCounts.push_back(entries.GetCount()); }
    bool ExcludeFolder(HWND, int exclude, const DirEntryRefCountPtr& folder, int interactive) override
    {
        excluded.push_back(folder->GetPath() + " " + std::to_string(exclude) + " " + std::to_string(interactive));
        return true;
    }
    void OpenEntries(const CDirRefTable& entries, int start, int, int, int) override
    {
        opened.clear();
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            opened.push_back(entries[i]->GetPath());
        openedAt = start;
    }
    // The options live under a key of their own below the program's, so tests may change them.
    COptions options{"Software\\Qor Systems\\Lumvex\\TreeTests"};
    std::vector<int> selectionCounts;
    std::vector<std::string> browsed;
    std::vector<int> addFlags;
    int browses = 0;
    std::vector<std::string> excluded;
    std::vector<std::string> opened;
    int openedAt = -1;
    CDataManagerContext* context = nullptr;
};

class FolderTreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        openedThreads_ = ThreadLib::Initialize() != 0;
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        modelScope_ = std::make_unique<modeltest::FolderModelScope>(&plugIns_);
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        browser_.context = context_.get();
        for (const char* folder : {"root/Alpha/inner", "root/beta", "root/Gamma/deep/deeper", "root/gamma"})
            std::filesystem::create_directories(dir_.file(folder));
    }
    void TearDown() override
    {
        if (tree_)
            tree_->DetachFromModel();
        tree_.reset();
        model_.reset();
        context_.reset();
        modelScope_.reset();
        volumesScope_.reset();
        if (openedThreads_)
            ThreadLib::Shutdown();
    }
    template <class T = CBaseFolderTreeCtrl>
    T& Tree(QWidget* companion = nullptr)
    {
        model_ = std::make_unique<CFolderTree>(context_->GetEntry(dir_.file("root")), context_.get(), showArchives_,
                                               skipContainerTest_, 1);
        if constexpr (std::is_same_v<T, CBaseFolderTreeCtrl>)
            tree_ = std::make_unique<T>(&browser_, model_.get(), companion, 0);
        else
            tree_ = std::make_unique<T>(&browser_, model_.get(), companion);
        // The tree is the model's notify window, as the Folders pane makes it.
        model_->SetNotifyWindow(tree_->Handle());
        tree_->resize(300, 400);
        tree_->show();
        tree_->Create();
        return static_cast<T&>(*tree_);
    }
    // Waits for the root's four folders.
    bool WaitForTop()
    {
        return uitest::RunUntil([&] { return Top("gamma") && tree_->isExpanded(Top("gamma")->parent()->index()); });
    }
    std::vector<std::string> TopNames()
    {
        std::vector<std::string> names;
        for (int row = 0; row < tree_->Model().rowCount(); ++row)
            names.push_back(tree_->Model().item(row)->text().toStdString());
        return names;
    }
    // The item of a file or folder of the root (by name, or by path for a file): at the top,
    // or under the root's own item.
    CBaseTreeCtrl::Item Top(const std::string& name)
    {
        QStandardItem* top = tree_->Model().invisibleRootItem();
        for (QStandardItem* under : {top, top->child(0)}) {
            for (int row = 0; under && row < under->rowCount(); ++row)
                if (under->child(row)->text().toStdString() == name ||
                    under->child(row)->text().endsWith(QString::fromStdString("/" + name)))
                    return under->child(row);
        }
        return nullptr;
    }
    // The visible row of an item, -1 when it is not shown.
    int RowOf(CBaseTreeCtrl::Item item)
    {
        for (int row = 0; tree_->GetItemAtRow(row); ++row)
            if (tree_->GetItemAtRow(row) == item)
                return row;
        return -1;
    }

    // The model's switches, as the tree of a Favorites-like folder sets them.
    int showArchives_ = 0;
    int skipContainerTest_ = 0;
    modeltest::TestPlugIns plugIns_;
    modeltest::TestVolumes volumes_;
    testsupport::TempDir dir_{"lumvex-trees"};
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::unique_ptr<CFolderTree> model_;
    BrowsingRecorder browser_;
    std::unique_ptr<CBaseFolderTreeCtrl> tree_;

private:
    bool openedThreads_ = false;
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> modelScope_;
};

} // namespace treetest
