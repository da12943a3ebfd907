#pragma once
// The fixture of the category tree's tests: a browser window that records what the tree asks
// of it and answers the entries the user acts on, the folder model over a temporary folder,
// and a test context whose category store holds four roots (albums, people, places, burned
// discs).

#include "browser/trees/CategoryAssignment.h"
#include "browser/trees/CategoryResources.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "core/ThreadLib.h"
#include "model/testing/TestContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace categorytest {

using Node = CCategoryTree::Node;
using Item = CBaseTreeCtrl::Item;

class CategoryBrowser : public IBrowser {
public:
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
    CDataManagerContext* GetDataContext() override { return context; }
    COptions* GetOptions() override { return &options; }
    void* GetAuxPointer() override { return aux; }
    void SetAuxPointer(void* pointer) override
    {
        aux = pointer;
        auxSets.push_back(pointer != nullptr);
    }
    void BrowseCategories(const std::vector<CCategory>& categories, int value, int matchMode,
                          const std::vector<int>& ratings) override
    {
        ++browses;
        browsedNames.clear();
        for (const CCategory& category : categories)
            browsedNames.push_back(category.GetName());
        browsedRatings = ratings;
        browsedFlags = matchMode;
    }
    void GetEntries(int kind, CDirRefTable& entries, int) override
    {
        const CDirRefTable& source = kind == 5 ? acting : kind == 4 ? listed : CDirRefTable();
        for (std::int32_t i = 0; i < source.GetCount(); ++i)
            entries.Add(source.GetAtOrNull(i));
    }
    void GetEntryCount(int kind, int* count) override { *count = kind == 5 ? acting.GetCount() : 0; }
    void NotifyEntriesChanged(const CDirRefTable&) override { ++entriesChanged; }
    void RefreshCategoryCounts() override { ++countRefreshes; }
    void SetFilterCategories(const std::vector<CCategory>& categories) override
    {
        filterCategories.clear();
        for (const CCategory& category : categories)
            filterCategories.push_back(category.GetName());
        if (!filterNotices)
            return;
        // As an active view filter answers: its observers hear the released categories.
        CategoryNotification notice;
        notice.code = 40;
        notice.value = 1;
        AssignCategories(notice.categories, categories);
        Notify(&notice);
    }

    COptions options{"Software\\Qor Systems\\Lumvex\\CategoryTreeTests"};
    CDataManagerContext* context = nullptr;
    CDirRefTable acting;
    CDirRefTable listed; // what the window's lists show
    void* aux = nullptr;
    std::vector<bool> auxSets;
    int browses = 0;
    std::vector<std::string> browsedNames;
    std::vector<int> browsedRatings;
    int browsedFlags = 0;
    int entriesChanged = 0;
    int countRefreshes = 0;
    std::vector<std::string> filterCategories;
    bool filterNotices = false;
};

// The tree with the user's answers and the modifier keys in the test's hands.
class TestCategoryTree : public CCategoryTreeCtrl {
public:
    using CCategoryTreeCtrl::CCategoryTreeCtrl;

    DWORD ReadModifierKeys() const override { return keys; }
    bool AskExclusiveSelection(bool* dontShow) override
    {
        ++warnings;
        *dontShow = tickDontShow;
        return warningAnswer;
    }
    bool AskFolderMode(int* mode) override
    {
        ++folderQuestions;
        if (folderMode < 0)
            return false;
        *mode = folderMode;
        return true;
    }

    bool RunCreateDialog(Node* parent, UINT defaultNameId, Node** made, Node** chosenParent) override
    {
        createdWith.push_back({parent, defaultNameId});
        *made = nullptr;
        *chosenParent = parent;
        return false;
    }

    std::vector<std::pair<Node*, UINT>> createdWith;
    DWORD keys = 0;
    bool warningAnswer = true;
    bool tickDontShow = false;
    int warnings = 0;
    int folderMode = 0;
    int folderQuestions = 0;
};

class CategoryTreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        openedThreads_ = ThreadLib::Initialize() != 0;
        plugIns_.AddDecoderFormat("jpg", 4);
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        modelScope_ = std::make_unique<modeltest::FolderModelScope>(&plugIns_);
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        browser_.context = context_.get();
        albums_ = Store().AddRoot("Albums", 342, kCategoryAlbums | kCategoryBuiltIn);
        people_ = Store().AddRoot("People", 343);
        places_ = Store().AddRoot("Places", 344);
        burned_ = Store().AddRoot("Burned", 352, kCategoryBurnedDiscs | kCategoryBuiltIn);
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return answers.empty() ? IDOK : Next();
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        QGuiApplication::clipboard()->clear();
        tree_.reset();
        strip_.reset();
        browser_.acting.RemoveAll();
        context_.reset();
        modelScope_.reset();
        volumesScope_.reset();
        if (openedThreads_)
            ThreadLib::Shutdown();
    }
    int Next()
    {
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    modeltest::TestCategoryStore& Store() { return context_->Categories(); }
    CCategoryManager& Manager() { return *context_->GetCategoryManager(); }
    CCategoryTree& SharedTree() { return *Manager().LoadCategoryTree(0); }
    Node* NodeOf(std::int64_t id) { return SharedTree().FindNodeByID(SharedTree().GetRoot(), id, true); }

    // The tree over the manager's own tree, shown and populated.
    TestCategoryTree& Tree(int style = kCategoryStyleBrowsing, QWidget* companion = nullptr)
    {
        tree_ = std::make_unique<TestCategoryTree>(&browser_, &SharedTree(), companion, false, style);
        tree_->resize(300, 600);
        tree_->show();
        EXPECT_TRUE(tree_->Populate());
        tree_->expandAll();
        return *tree_;
    }
    Item ItemOf(std::int64_t id) { return tree_->FindNodeItem(NodeOf(id)); }
    std::vector<std::string> Texts(QStandardItem* under)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < under->rowCount(); ++row)
            texts.push_back(under->child(row)->text().toStdString());
        return texts;
    }
    std::vector<std::string> SelectedTexts()
    {
        std::vector<std::string> texts;
        for (const auto& [item, data] : tree_->Selection())
            texts.push_back(item->text().toStdString());
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    POINT PointOf(Item item)
    {
        const QPoint at = tree_->visualRect(item->index()).center();
        return POINT{at.x(), at.y()};
    }

    std::string Path(const std::string& name) const { return dir_.file(name); }
    std::string WriteFile(const std::string& name) const
    {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << "data";
        return Path(name);
    }
    DirEntryRefCountPtr Entry(const std::string& name) { return context_->GetEntry(Path(name)); }
    // A catalogued picture; its asset id.
    std::int64_t Catalogued(DirEntryRefCountPtr& entry, const std::string& name)
    {
        entry = context_->GetEntry(WriteFile(name));
        CDBAssetRec record;
        record.folderId = context_->BrowsedFolderID(entry);
        record.name = std::filesystem::path(name).filename().string();
        record.fileTypeId = 7;
        return context_->Catalogue().AddAssetRecord(record);
    }

    // The easy-select strip beside the tree (Shift and Ctrl extend the selection only with one).
    QWidget* Strip()
    {
        if (!strip_)
            strip_ = std::make_unique<QWidget>();
        return strip_.get();
    }
    std::unique_ptr<QWidget> strip_;
    std::vector<std::string> messages;
    std::vector<int> answers;
    modeltest::TestPlugIns plugIns_;
    modeltest::TestVolumes volumes_;
    testsupport::TempDir dir_{"lumvex-categories"};
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    CategoryBrowser browser_;
    std::unique_ptr<TestCategoryTree> tree_;
    std::int64_t albums_ = 0, people_ = 0, places_ = 0, burned_ = 0;

private:
    bool openedThreads_ = false;
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> modelScope_;
};

} // namespace categorytest
