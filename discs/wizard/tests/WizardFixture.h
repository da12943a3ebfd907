#pragma once
// The wizard's tests: pictures in a private folder, their entries through the model's test
// context, and the layout's sources held in tables (selections, categories).

#include "discs/wizard/BurnChoices.h"
#include "discs/wizard/DiscLayout.h"
#include "model/testing/TestContext.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace wizardtest {

class TableSources : public LayoutSources {
public:
    explicit TableSources(::CDataManagerContext& context) : context_(context) {}

    void GetEntries(int kind, CDirRefTable& entries) override
    {
        for (const std::string& path : selections[kind])
            entries.Add(context_.GetEntry(path));
    }
    int GetEntryCount(int kind) override { return static_cast<int>(selections[kind].size()); }
    int BrowseFolder(const DirEntryRefCountPtr& folder, CDirRefTable& entries) override
    {
        const int result = context_.BrowseFolder(folder->GetPath(), nullptr, entries, BrowseSwitches());
        // Listings come in the file system's order; the tests want one of their own.
        std::vector<DirEntryRefCountPtr> sorted;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            sorted.push_back(entries[i]);
        std::sort(sorted.begin(), sorted.end(), [](const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) {
            return a->GetPath() < b->GetPath();
        });
        entries.RemoveAll();
        for (const DirEntryRefCountPtr& entry : sorted)
            entries.Add(entry);
        return result;
    }
    bool GetEntriesInCategory(std::int64_t categoryId, bool branch, CDirRefTable& entries) override
    {
        ++categoryQueries;
        if (failCategories)
            return false;
        for (const std::string& path : Branch(categoryId, branch))
            entries.Add(context_.GetEntry(path));
        return true;
    }
    bool CountAssetsInCategory(std::int64_t categoryId, std::int32_t* count) override
    {
        *count = static_cast<std::int32_t>(Branch(categoryId, true).size());
        return !failCategories;
    }
    DirEntryRefCountPtr GetEntry(const std::string& path) override { return context_.GetEntry(path); }

    std::map<int, std::vector<std::string>> selections;
    std::map<std::int64_t, std::vector<std::string>> categoryFiles;
    std::map<std::int64_t, std::vector<std::int64_t>> subCategories;
    bool failCategories = false;
    int categoryQueries = 0;

private:
    std::vector<std::string> Branch(std::int64_t id, bool branch)
    {
        std::vector<std::string> paths = categoryFiles[id];
        if (branch)
            for (std::int64_t child : subCategories[id]) {
                std::vector<std::string> below = Branch(child, true);
                paths.insert(paths.end(), below.begin(), below.end());
            }
        return paths;
    }

    ::CDataManagerContext& context_;
};

class WizardTest : public ::testing::Test {
protected:
    // A file of the size below the test folder; its path.
    std::string Make(const std::string& relative, std::size_t size = 4)
    {
        const std::string path = dir_.file(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
    std::string Folder(const std::string& relative)
    {
        const std::string path = dir_.file(relative);
        std::filesystem::create_directories(path);
        return path;
    }
    // The burn category (a top category with the burned-discs flag) and categories below it.
    CCategoryTree::Node* BurnCategory()
    {
        burnId_ = context_.Categories().AddRoot("Burn", 0, kCategoryBurnedDiscs);
        return Reload();
    }
    std::int64_t SubCategory(std::int64_t parent, const std::string& name)
    {
        const std::int64_t id = context_.Categories().AddCategory(parent, name);
        sources_.subCategories[parent].push_back(id);
        return id;
    }
    CCategoryTree::Node* Reload()
    {
        CCategoryTree* tree = context_.GetCategoryManager()->LoadCategoryTree(1);
        tree_.reset(tree);
        CCategoryTree::Node* burn = tree->FindTopLevelWithFlag4();
        layout_.SetBurnCategory(tree, burn);
        return burn;
    }
    // Disc names of a list, in order.
    static std::vector<std::string> Names(const DiscNodeList& list)
    {
        std::vector<std::string> names;
        for (const auto& node : list)
            names.push_back(node->discName);
        return names;
    }

    modeltest::TestPlugIns plugIns_;
    modeltest::FolderModelScope scope_{&plugIns_};
    modeltest::TestDataManagerContext context_;
    testsupport::TempDir dir_{"disc-wizard"};
    TableSources sources_{context_};
    BurnChoices choices_;
    DiscLayout layout_{sources_, choices_};
    std::unique_ptr<CCategoryTree> tree_;
    std::int64_t burnId_ = 0;
};

} // namespace wizardtest
