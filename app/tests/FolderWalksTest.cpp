// Every walk of the folder tree over one tree that holds links: one to the folder itself
// ("here" -> "."), one to the folder above ("up" -> ".."), and one to a folder outside the tree.
// Each walk must end, reach the tree's own two pictures and no more, take a link as the link
// itself, and leave the outside folder as it was. Through a link to a folder above, a walk went
// round for ever (copies copied the tree into itself level after level); through one outside
// it took in, or on a move took away, another tree's pictures.

#include "browser/panes/PropsFileDlg.h"
#include "core/OptionsViewer.h"
#include "core/ThreadLib.h"
#include "datamanager/BrowseAndScanManager.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "discs/wizard/BurnChoices.h"
#include "discs/wizard/DiscLayout.h"
#include "model/DataManagerContext.h"
#include "model/FileOperation.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "slideshow/SlideShow.h"
#include "slideshow/SlideShowDlg.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace folder_walks_test {

namespace {

namespace fs = std::filesystem;

constexpr char kSlideShowKey[] = "Software\\Qor Systems\\Lumvex\\70\\FolderWalksTest";

// The layout's sources: folders listed by the context.
class ContextSources : public LayoutSources {
public:
    explicit ContextSources(CDataManagerContext* context) : context_(context) {}
    void GetEntries(int, CDirRefTable&) override {}
    int GetEntryCount(int) override { return 0; }
    int BrowseFolder(const DirEntryRefCountPtr& folder, CDirRefTable& entries) override
    {
        return context_->BrowseFolder(folder->GetPath(), nullptr, entries, BrowseSwitches{}) == 0 ? 0 : -1;
    }
    bool GetEntriesInCategory(std::int64_t, bool, CDirRefTable&) override { return false; }
    bool CountAssetsInCategory(std::int64_t, std::int32_t*) override { return false; }
    DirEntryRefCountPtr GetEntry(const std::string& path) override { return context_->GetEntry(path); }

private:
    CDataManagerContext* context_;
};

class FolderWalks : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        answers_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        answers_->AddDecoderFormat("jpg", 4);
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        model_ = std::make_unique<modeltest::FolderModelScope>(answers_.get());
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        context_->SetFileType("JPG", 7);
        MakeTree();
    }
    void TearDown() override
    {
        context_.reset();
        model_.reset();
        volumesScope_.reset();
    }

    // tree/a.jpg, tree/sub/b.jpg, tree/sub/up -> .., tree/sub/here -> ., tree/out -> outside;
    // outside/c.jpg.
    void MakeTree()
    {
        fs::create_directories(files_.file("tree/sub"));
        fs::create_directories(files_.file("outside"));
        for (const char* name : {"tree/a.jpg", "tree/sub/b.jpg", "outside/c.jpg"}) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            ASSERT_TRUE(picture.save(QString::fromStdString(files_.file(name)), "JPEG"));
        }
        fs::create_directory_symlink("..", files_.file("tree/sub/up"));
        fs::create_directory_symlink(".", files_.file("tree/sub/here"));
        fs::create_directory_symlink(Outside(), files_.file("tree/out"));
    }
    std::string Tree() const { return files_.file("tree"); }
    std::string Outside() const { return files_.file("outside"); }
    std::uintmax_t PictureBytes(const std::string& name) const { return fs::file_size(files_.file(name)); }

    // What lies below the folder, without following links: files and links by their path
    // below it, links marked with "@".
    static std::vector<std::string> Below(const std::string& folder)
    {
        std::vector<std::string> found;
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string relative = it->path().lexically_relative(folder).string();
            if (it->is_symlink(error))
                found.push_back(relative + "@");
            else if (it->is_regular_file(error))
                found.push_back(relative);
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    // The paths below the tree, sorted.
    std::vector<std::string> InTree(const std::vector<std::string>& paths) const
    {
        std::vector<std::string> relative;
        for (const std::string& path : paths)
            relative.push_back(path.rfind(Tree() + "/", 0) == 0 ? path.substr(Tree().size() + 1) : path);
        std::sort(relative.begin(), relative.end());
        return relative;
    }

    std::unique_ptr<FileOperationRequest> Request(int operation, const std::string& target, std::uint32_t flags = 0)
    {
        auto request = std::make_unique<FileOperationRequest>();
        request->operation = operation;
        request->flags = flags;
        request->entries->Add(context_->GetEntry(Tree()));
        GetFolderForPath(request->target, target, nullptr, context_.get(), {}, 0);
        return request;
    }

public:
    // ---- The walks; each answers what it reached.
    std::vector<std::string> Copy()
    {
        const std::string target = files_.file("copies");
        fs::create_directories(target);
        auto request = Request(FILEOP_COPY, target);
        EXPECT_EQ(request->target->DoFileOperation(request.get(), context_.get()), FILEOP_DONE);
        return Below(target + "/tree");
    }
    std::vector<std::string> Move()
    {
        // A move to another file system copies and removes, walking the tree; on one file system
        // it renames the folder whole.
        std::string target = files_.file("moved");
        struct stat shm = {};
        struct stat here = {};
        if (stat("/dev/shm", &shm) == 0 && stat(files_.path().c_str(), &here) == 0 && shm.st_dev != here.st_dev)
            EXPECT_EQ(files::MakeTempFolder("/dev/shm", "lumvex-walks", &target), ERROR_SUCCESS);
        else
            fs::create_directories(target);
        auto request = Request(FILEOP_MOVE, target);
        EXPECT_EQ(request->target->DoFileOperation(request.get(), context_.get()), FILEOP_DONE);
        EXPECT_FALSE(fs::exists(fs::symlink_status(Tree()))) << "the tree moved";
        std::vector<std::string> reached = Below(target + "/tree");
        fs::remove_all(target);
        return reached;
    }
    std::vector<std::string> Delete()
    {
        auto request = Request(FILEOP_DELETE, files_.path(),
                               FILEOP_PERMANENT | FILEOP_NO_CONFIRM_FILES | FILEOP_NO_CONFIRM_FOLDERS);
        EXPECT_EQ(DeleteEntries(request.get(), context_.get()), 0);
        return fs::exists(fs::symlink_status(Tree())) ? Below(Tree()) : std::vector<std::string>{};
    }
    std::vector<std::string> SlideShowWithSubfolders()
    {
        RegDeleteTree(HKEY_CURRENT_USER, kSlideShowKey);
        CSlideShowOptions options(kSlideShowKey, "SlideShow");
        options.noSel = kContentsFolderTree;
        CSlideShow show;
        CSlideShowDlg dialog(nullptr, *manager_);
        dialog.SetOptions(&options);
        dialog.SetDataManagerContext(context_.get());
        dialog.SetSlideShow(&show);
        dialog.SetSelection(CDirRefTable(), false);
        CDirRefTable listing;
        EXPECT_EQ(context_->BrowseFolder(Tree(), nullptr, listing, BrowseSwitches{}), 0);
        dialog.SetFolderEntries(listing);
        EXPECT_EQ(dialog.BuildSlides(), 1);
        std::vector<std::string> slides;
        for (int i = 0; i < show.GetSlideCount(); ++i)
            slides.push_back(show.GetSlide(i)->GetPath());
        return InTree(slides);
    }
    // The walk of a browse or scan with subfolders: the catalogue scan, the search in folders,
    // the batch tools' folders with their subfolders.
    std::vector<std::string> ScanWithSubfolders()
    {
        const bool threads = ThreadLib::Initialize() != 0;
        std::vector<std::string> listed;
        {
            dmtest::PictureCatalogue catalogue{files_.file("catalogue")};
            EXPECT_TRUE(catalogue.Open());
            DataManager::CDataManagerContext context(catalogue.Folder(), "", &catalogue.layer.GetProtocols());
            DataManager::CBrowseParam walk;
            walk.recursive = 1;
            CDirRefTable destination;
            EXPECT_EQ(context.GetBrowseAndScanManager()->BrowseFolderNow(Tree(), walk, destination, {}, true), 1);
            for (std::int32_t i = 0; i < destination.GetCount(); ++i)
                listed.push_back(destination[i]->GetPath());
            context.Shutdown();
            catalogue.Close();
        }
        if (threads)
            ThreadLib::Shutdown();
        return InTree(listed);
    }
    std::vector<std::string> FolderSize()
    {
        std::uint64_t total = 0;
        std::time_t last = 0;
        EXPECT_TRUE(WalkFolderSize(
            Tree(), total, last, [] { return std::time_t(0); }, [](std::uint64_t) {}, [] { return false; }));
        // A link counts as itself: the length of what it names.
        const std::uint64_t links = 2 + 1 + Outside().size();
        const std::uint64_t pictures = PictureBytes("tree/a.jpg") + PictureBytes("tree/sub/b.jpg");
        return {total == pictures + links ? "the tree's bytes" : "bytes: " + std::to_string(total)};
    }
    std::vector<std::string> DiscContent()
    {
        ContextSources sources(context_.get());
        BurnChoices choices;
        DiscLayout layout(sources, choices);
        EXPECT_TRUE(layout.AddPathToTree(Tree(), kDiscNodeContent));
        std::vector<DiscLayout::CNode> nodes;
        layout.CollectFiles(nodes, layout.ActiveRootList(), true, "");
        std::vector<std::string> sources_;
        for (const DiscLayout::CNode& node : nodes)
            sources_.push_back(node.node->source);
        return InTree(sources_);
    }

protected:
    testsupport::TempDir files_{"lumvex-walks"};
    testsupport::TempDir plugIns_{"lumvex-walks-plugins"};
    testsupport::TempDir journal_{"lumvex-walks-journal"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<modeltest::TestPlugIns> answers_;
    modeltest::TestVolumes volumes_;
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> model_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
};

TEST_F(FolderWalks, EveryWalkEndsWithinTheTreeAndTakesLinksAsThemselves)
{
    using Reached = std::vector<std::string>;
    const Reached copied{"a.jpg", "out@", "sub/b.jpg", "sub/here@", "sub/up@"};
    const Reached pictures{"a.jpg", "sub/b.jpg"};
    const struct {
        const char* walk;
        std::function<Reached(FolderWalks&)> run;
        Reached reached;
    } cases[] = {
        {"copy", &FolderWalks::Copy, copied},
        {"move", &FolderWalks::Move, copied},
        {"delete", &FolderWalks::Delete, {}},
        {"slide show with subfolders", &FolderWalks::SlideShowWithSubfolders, pictures},
        // A browse lists the folders and links it meets as entries of their own.
        {"scan with subfolders",
         &FolderWalks::ScanWithSubfolders,
         {"a.jpg", "out", "sub", "sub/b.jpg", "sub/here", "sub/up"}},
        {"folder size", &FolderWalks::FolderSize, {"the tree's bytes"}},
        {"disc content", &FolderWalks::DiscContent, {"a.jpg", "sub/b.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.walk);
        fs::remove_all(Tree());
        fs::remove_all(Outside());
        MakeTree();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(c.run(*this), c.reached);
        EXPECT_EQ(Below(Outside()), Reached{"c.jpg"}) << "the folder outside stays as it was";
    }
}

} // namespace

} // namespace folder_walks_test
