#include "comparator/addfile/AddFileView.h"

#include "comparator/addfile/ThumbLoader.h"
#include "model/testing/TestContext.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QTreeView>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

namespace add_file_view_test {

namespace {

// Saving goes through the Save As dialog; here each save answers as the case scripts it.
class ScriptedSaveView : public CAddFileView {
public:
    using CAddFileView::CAddFileView;
    int SaveItem(int index) override
    {
        saves.push_back(index);
        return saveResult;
    }
    std::vector<int> saves;
    int saveResult = 1;
};

// A context whose captions are a fixed text, whatever the template.
class CaptionContext : public modeltest::TestDataManagerContext {
public:
    std::string GetFieldText(const DirEntryRefCountPtr&, const std::string&) override { return caption; }
    std::string caption;
};

class AddFileViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_SCRIPT_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        view_ = std::make_unique<ScriptedSaveView>(*manager_);
        view_->resize(500, 400);
        view_->show();
        SetMessageProc(WindowHandle(&parent_), [this](Message& m) {
            if (m.message == WM_ADDFILE_REMOVED)
                removed_.push_back({reinterpret_cast<const char*>(m.wParam), int(m.lParam)});
            return LRESULT{0};
        });
        view_->SetNotifyWindow(WindowHandle(&parent_));
    }

    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        view_.reset();
    }

    std::string Picture(const std::string& name, const std::string& script = "w=8 h=8")
    {
        const std::string path = files_.file(name);
        std::ofstream(path, std::ios::binary) << "LVXS " << script;
        return path;
    }

    // Answers every message box with the next answer and counts the boxes.
    void Answer(std::deque<int> answers)
    {
        answers_ = std::move(answers);
        SetMessageBoxHook([this](QMessageBox&) {
            ++boxes_;
            const int answer = answers_.empty() ? IDCANCEL : answers_.front();
            if (!answers_.empty())
                answers_.pop_front();
            return answer;
        });
    }

    std::vector<std::string> Paths() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < view_->GetItemCount(); ++i)
            out.push_back(view_->GetItemPath(i));
        return out;
    }

    // An item whose current file is a copy in the list's work folder.
    std::string ModifiedCopy(int index)
    {
        const std::string copy = files::Join(view_->GetWorkFolder(), "copy" + std::to_string(index) + ".lvs");
        std::ofstream(copy, std::ios::binary) << "LVXS w=8 h=8";
        view_->SetItemFile(index, copy, true);
        return copy;
    }

    struct Removal {
        std::string path;
        int flag;
    };

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<ScriptedSaveView> view_;
    QObject parent_;
    std::vector<Removal> removed_;
    std::deque<int> answers_;
    int boxes_ = 0;
};

TEST_F(AddFileViewTest, AddsDecodablePictureFilesOncePerExactPath)
{
    const std::string a = Picture("a.lvs"), upper = Picture("A.lvs");
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::vector<std::string> listed;
    } const cases[] = {
        {"same path twice", {a, a}, {a}},
        {"names differing in case are two files", {a, upper}, {a, upper}},
        {"layout project", {Picture("page.PLP")}, {}},
        {"no decoder", {Picture("notes.xyz")}, {}},
        {"missing file", {files_.file("gone.lvs")}, {}},
        {"a folder", {files_.path()}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view_->ClearList();
        EXPECT_EQ(view_->AddFiles(c.paths, false), 1);
        EXPECT_EQ(Paths(), c.listed);
    }
    EXPECT_TRUE(CAddFileView::IsLayoutProjectFile("/x/y.plp2"));
    EXPECT_FALSE(CAddFileView::IsLayoutProjectFile("/x.plp/y"));
}

TEST_F(AddFileViewTest, AddedPathsKeepTheirOrderAtAPositionAndCanBeSelected)
{
    const std::string a = Picture("a.lvs"), b = Picture("b.lvs"), c = Picture("c.lvs"), d = Picture("d.lvs");
    view_->AddFiles({a, d}, false);
    view_->AddFiles({b, c}, true, 1);
    EXPECT_EQ(Paths(), (std::vector<std::string>{a, b, c, d}));
    EXPECT_EQ(view_->GetSelectedItems(), (std::vector<int>{1, 2}));
}

TEST_F(AddFileViewTest, SortingBySizeKeepsFoldersBeforeFiles)
{
    const std::string small = Picture("small.lvs", "w=1"), large = Picture("large.lvs", "w=1 h=1 pages=1 padding=xxxxxxxxxxxxxxxx");
    view_->AddFiles({small, large}, false);
    LPITEMIDLIST folder = shell::ItemIdListFromPath(files_.path());
    view_->AddItem(folder, shell::SFGAO_FILESYSTEM | shell::SFGAO_FOLDER, "folder", 1);
    shell::FreeItemIdList(folder);
    view_->SetViewMode(kViewReport); // empties the list
    EXPECT_EQ(view_->GetItemCount(), 0);

    view_->AddFiles({small, large}, false);
    folder = shell::ItemIdListFromPath(files_.path());
    view_->AddItem(folder, shell::SFGAO_FILESYSTEM | shell::SFGAO_FOLDER, "folder", 1);
    shell::FreeItemIdList(folder);
    QHeaderView* header = view_->ReportView()->header();
    Q_EMIT header->sectionClicked(CAddFileView::kSize);
    EXPECT_EQ(Paths(), (std::vector<std::string>{files_.path(), small, large}));
    Q_EMIT header->sectionClicked(CAddFileView::kSize);
    EXPECT_EQ(view_->GetSortState(), -2);
    EXPECT_EQ(Paths(), (std::vector<std::string>{files_.path(), large, small}));
    EXPECT_EQ(view_->GetSortArrowColumn(), CAddFileView::kSize);
}

TEST_F(AddFileViewTest, ClickingTheNameColumnShowsItsArrowAndKeepsTheOrder)
{
    const std::string b = Picture("b.lvs"), a = Picture("a.lvs"), c = Picture("c.lvs");
    view_->AddFiles({b, a, c}, false);
    Q_EMIT view_->ReportView()->header()->sectionClicked(CAddFileView::kName);
    EXPECT_EQ(view_->GetSortArrowColumn(), CAddFileView::kName);
    EXPECT_EQ(view_->GetSortState(), -1);
    EXPECT_EQ(Paths(), (std::vector<std::string>{b, a, c}));
}

TEST_F(AddFileViewTest, RemovingTheSelectedLastItemSelectsTheNewLastOne)
{
    const std::string a = Picture("a.lvs"), b = Picture("b.lvs"), c = Picture("c.lvs");
    view_->AddFiles({a, b, c}, false);
    view_->SelectItem(2);
    view_->RemoveSelected(1);
    EXPECT_EQ(Paths(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(view_->GetSelectedItems(), std::vector<int>{1});
    ASSERT_EQ(removed_.size(), 1u);
    EXPECT_EQ(removed_[0].path, c);
    EXPECT_EQ(removed_[0].flag, 1);
    EXPECT_TRUE(files::Exists(c)) << "the list itself deletes no file";

    view_->ClearSelection();
    view_->SelectItem(0);
    view_->SelectItem(1);
    view_->RemoveSelected(0);
    EXPECT_EQ(view_->GetItemCount(), 0);
    EXPECT_TRUE(view_->GetSelectedItems().empty());
    ASSERT_EQ(removed_.size(), 3u);
    EXPECT_EQ(removed_[1].path, a);
    EXPECT_EQ(removed_[2].path, b);
}

TEST_F(AddFileViewTest, NeighboursFollowTheReadingOrderOnTheScreen)
{
    EXPECT_EQ(view_->LastItem(), -1);
    view_->SetViewMode(kViewThumbnails);
    view_->AddFiles({Picture("0.lvs")}, false);
    EXPECT_EQ(view_->LastItem(), 0);
    EXPECT_EQ(view_->NextItem(0), -1);
    std::vector<std::string> more;
    for (int i = 1; i < 6; ++i)
        more.push_back(Picture(std::to_string(i) + ".lvs"));
    view_->AddFiles(more, false);

    struct Case {
        QSize size;
        int next2, previous3, last;
    } const cases[] = {
        {{3 * 130 + 30, 2 * 160 + 40}, 3, 2, 5}, // rows of three, top-aligned
        {{900, 150}, 3, 2, 5},                   // one row, the cells filling columns
    };
    for (const Case& c : cases) {
        view_->resize(c.size);
        uitest::RunPending();
        SCOPED_TRACE(view_->IsAlignedLeft() ? "aligned left" : "top-aligned");
        EXPECT_EQ(view_->NextItem(2), c.next2);
        EXPECT_EQ(view_->PreviousItem(3), c.previous3);
        EXPECT_EQ(view_->PreviousItem(0), -1);
        EXPECT_EQ(view_->NextItem(5), -1);
        EXPECT_EQ(view_->LastItem(), c.last);
    }
}

TEST_F(AddFileViewTest, UntaggingAModifiedItemAsksFirst)
{
    const std::string a = Picture("a.lvs");
    view_->AddFiles({a}, false);
    const std::string copy = ModifiedCopy(0);
    ASSERT_EQ(view_->SetTag(0, true, true), 1);

    Answer({IDCANCEL});
    EXPECT_EQ(view_->SetTag(0, false, true), 0);
    EXPECT_TRUE(view_->IsTagged(0));
    EXPECT_TRUE(view_->IsModified(0));
    EXPECT_TRUE(files::Exists(copy));

    view_->saveResult = 0;
    Answer({IDYES});
    EXPECT_EQ(view_->SetTag(0, false, true), 0) << "a failed save keeps the tag";
    EXPECT_TRUE(view_->IsTagged(0));
    EXPECT_TRUE(files::Exists(copy));

    Answer({IDNO});
    EXPECT_EQ(view_->SetTag(0, false, true), 1);
    EXPECT_FALSE(view_->IsTagged(0));
    EXPECT_FALSE(view_->IsModified(0));
    EXPECT_EQ(view_->GetItemPath(0), a);
    EXPECT_FALSE(files::Exists(copy));
    EXPECT_EQ(boxes_, 3);
}

TEST_F(AddFileViewTest, TagAllAndUntagAllReachEveryItem)
{
    view_->AddFiles({Picture("a.lvs"), Picture("b.lvs"), Picture("c.lvs")}, false);
    view_->TagAll();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(view_->IsTagged(i));
    view_->UntagAll();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(view_->IsTagged(i));
    EXPECT_EQ(view_->SetTag(3, true, false), 0) << "no item at the count";
}

TEST_F(AddFileViewTest, AFailedSaveWhileClearingKeepsItemsAndCopies)
{
    view_->AddFiles({Picture("a.lvs"), Picture("b.lvs")}, false);
    const std::string copy = ModifiedCopy(1);

    view_->saveResult = 0;
    Answer({IDYES});
    EXPECT_EQ(view_->ClearList(), 0);
    EXPECT_EQ(view_->GetItemCount(), 2);
    EXPECT_TRUE(files::Exists(copy));
    EXPECT_EQ(view_->saves, std::vector<int>{1});

    Answer({IDCANCEL});
    EXPECT_EQ(view_->ClearList(), 0);
    EXPECT_EQ(view_->GetItemCount(), 2);

    view_->saveResult = 1;
    Answer({IDYES});
    EXPECT_EQ(view_->ClearList(), 1);
    EXPECT_EQ(view_->GetItemCount(), 0);
    EXPECT_FALSE(files::Exists(copy)) << "a saved copy goes with its item";
}

TEST_F(AddFileViewTest, AUserFileSetAsAnItemsFileSurvivesTheItem)
{
    const std::string a = Picture("a.lvs"), users = Picture("mine.lvs");
    view_->AddFiles({a}, false);
    view_->SetItemFile(0, users, true);
    ASSERT_TRUE(view_->IsModified(0));
    EXPECT_EQ(view_->RestoreItem(0), 1);
    EXPECT_TRUE(files::Exists(users));

    view_->SetItemFile(0, users, true);
    Answer({IDNO});
    EXPECT_EQ(view_->ClearList(), 1);
    EXPECT_TRUE(files::Exists(users));
    EXPECT_TRUE(files::Exists(a));
}

TEST_F(AddFileViewTest, RestoreRefusesAnIndexPastTheItems)
{
    view_->AddFiles({Picture("a.lvs")}, false);
    ModifiedCopy(0);
    EXPECT_EQ(view_->RestoreItem(1), 0);
    EXPECT_EQ(view_->RestoreItem(-1), 0);
    EXPECT_TRUE(view_->IsModified(0));
}

TEST_F(AddFileViewTest, CaptionsAndRecordTextsAreCutOnCharacterBoundaries)
{
    CaptionContext context;
    std::string longCaption;
    for (int i = 0; i < 100; ++i)
        longCaption += "影"; // three bytes each
    context.caption = "  " + longCaption + "  ";
    view_->SetDataManagerContext(&context);
    ThumbDisplayOptions options;
    options.metadataTemplate = "<Image:ISO speed ratings>";
    view_->SetDisplayOptions(options);
    view_->AddFiles({Picture("a.lvs")}, false);

    ThumbItemInfo info;
    info.index = 0;
    info.flags = kThumbInfoCaption;
    ASSERT_EQ(view_->GetItemInfo(info), 1);
    const std::string caption = info.captionText;
    EXPECT_EQ(caption, longCaption.substr(0, 252)) << "254 bytes cut back to a whole character";
    EXPECT_EQ(view_->GetItemText(0).toStdString(), "a.lvs\n" + caption);

    struct Case {
        std::size_t size;
        std::string text;
        std::string expected;
    } const cases[] = {{4, "abcdef", "abc"}, {6, "ab影", "ab影"}, {5, "abc影", "abc"}, {1, "影", ""}};
    for (const Case& c : cases) {
        char field[8];
        CopyUtf8Field(field, c.size, c.text);
        EXPECT_EQ(std::string(field), c.expected) << c.text << " in " << c.size;
    }
    view_->SetDataManagerContext(nullptr);
    view_->ClearList();
}

TEST_F(AddFileViewTest, ThumbnailsArriveInTheCacheAndUndecodableItemsGo)
{
    CThumbLoader loader;
    view_->SetLoader(&loader);
    struct Detach {
        CAddFileView& view;
        ~Detach() { view.SetLoader(nullptr); }
    } detach{*view_};
    view_->SetViewMode(kViewThumbnails);
    const std::string good = Picture("good.lvs", "w=40 h=20"), bad = Picture("bad.lvs", "w=4 h=4 decodeerr=-7");
    view_->AddFiles({good, bad}, false);
    uitest::RunUntilDrawn();
    ASSERT_TRUE(uitest::RunUntil([&] { return view_->GetItemCount() == 1 && view_->GetCache().Lookup(good); }));
    EXPECT_EQ(view_->GetItemPath(0), good);
    ThumbItemInfo info;
    info.index = 0;
    info.flags = kThumbInfoPicture | kThumbInfoDimensions;
    view_->GetItemInfo(info);
    ASSERT_TRUE(info.flags & kThumbInfoPicture);
    EXPECT_EQ(info.width, 40);
    EXPECT_EQ(info.height, 20);
}

} // namespace

} // namespace add_file_view_test
