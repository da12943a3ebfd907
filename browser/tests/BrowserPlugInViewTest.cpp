// The frame's plug-in view: whether a file shows in its decoder's own view, learnt by showing
// it in a hidden view that the frame keeps under its file list.

#include "browser/BrowserList.h"
#include "browser/tests/BrowserTestSupport.h"
#include "imageview/PlugInView.h"
#include "plugins/host/testing/TestPlugInManager.h"

#include <fstream>

namespace browsertest {
namespace {

class BrowserPlugInView : public HostedBrowserFixture {
protected:
    void SetUp() override
    {
        HostedBrowserFixture::SetUp();
        manager_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_VIEW_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        // The folder model opens files through this manager from now on.
        context_.reset();
        model_.reset();
        viewPlugIns_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        model_ = std::make_unique<modeltest::FolderModelScope>(viewPlugIns_.get());
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
    }

    void TearDown() override
    {
        HostedBrowserFixture::TearDown();
        viewPlugIns_.reset();
        manager_.reset();
    }

    std::string Write(const std::string& name, const char* text)
    {
        std::ofstream(dir_.file(name), std::ios::binary) << text;
        return dir_.file(name);
    }

    static std::vector<CPlugInView*> Views(CBrowser& browser)
    {
        std::vector<CPlugInView*> views;
        for (QObject* child : browser.GetCurrentList()->ListWindow()->children())
            if (auto* view = dynamic_cast<CPlugInView*>(child))
                views.push_back(view);
        return views;
    }

    testsupport::TempDir plugInFolder_{"lumvex-browser-plugins"}, journal_{"lumvex-browser-journal"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<modeltest::TestPlugIns> viewPlugIns_;
};

TEST_F(BrowserPlugInView, AFileThatADecoderViewsIsShownInOneHiddenViewUnderTheList)
{
    CBrowser& browser = Open();
    // The frame's view is no preview: the preview's media switch does not hold it back.
    {
        LockHolder<CBrowserOptions> options(browser.GetOptions()->GetBrowserOptions());
        options->previewMCI = 0;
    }
    const std::string first = Write("first.lvv", "LVXS w=4 h=4");
    const std::string second = Write("second.lvv", "LVXS w=4 h=4");

    EXPECT_EQ(browser.CreatePlugInView(Entry(first)), 1);
    std::vector<CPlugInView*> views = Views(browser);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_FALSE(views[0]->isVisible());
    EXPECT_EQ(views[0]->GetEntry(), first);
    ASSERT_NE(views[0]->GetViewWindow(), nullptr);
    EXPECT_EQ(views[0]->GetViewWindow()->property("lvxPath").toString().toStdString(), first);

    EXPECT_EQ(browser.CreatePlugInView(Entry(second)), 1);
    EXPECT_EQ(Views(browser), views) << "the frame keeps its one view";
    EXPECT_EQ(views[0]->GetEntry(), second);
}

TEST_F(BrowserPlugInView, WhatNoDecoderViewsAnswersNothing)
{
    CBrowser& browser = Open();
    const struct {
        const char* name;
        DirEntryRefCountPtr entry;
    } cases[] = {
        {"a file no decoder reads", Entry(Write("notes.txt", "text"))},
        {"a folder named like a viewed file", Entry(MakeFolder("folder.lvv"))},
        {"no entry", DirEntryRefCountPtr()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(browser.CreatePlugInView(c.entry), 0);
    }
    for (CPlugInView* view : Views(browser))
        EXPECT_TRUE(view->GetEntry().empty());
}

} // namespace
} // namespace browsertest
