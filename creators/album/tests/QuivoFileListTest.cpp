// The show's picture list: block moves by the step buttons and to an insertion index, a drag
// inside the list, drops from outside (pictures only, never in plain mode), activation that
// browses only a single folder, removal of the selection and the selection message.

#include "creators/album/QuivoFileList.h"
#include "creators/album/QuivoData.h"
#include "creators/album/QuivoScreenSaver.h"

#include "browser/filelist/tests/FileListTestSupport.h"
#include "model/EntryClipboard.h"
#include "model/VirtualFolder.h"

#include <QMimeData>
#include <QUrl>

namespace filelisttest {
namespace {

class TestQuivoList : public CQuivoFileList {
public:
    using CQuivoFileList::CQuivoFileList;
    std::function<void()> dragLoop;

protected:
    DWORD RunDragLoop(QMimeData*, DWORD) override
    {
        if (dragLoop)
            dragLoop();
        return 0;
    }
};

class FolderRecorder : public browsertest::RecordingBrowser {
public:
    using RecordingBrowser::RecordingBrowser;
    void BrowseFolders(const CDirRefTable& folders, int) override
    {
        for (std::int32_t i = 0; i < folders.GetCount(); ++i)
            browsed.push_back(folders[i]->GetName());
    }
    std::vector<std::string> browsed;
};

class QuivoFileListTest : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        for (const char* extension : {"bmp", "png"})
            plugIns_.AddDecoderFormat(extension, 0);
    }
    std::unique_ptr<TestQuivoList> Make(bool ordering, IBrowser* browser = nullptr)
    {
        auto list = std::make_unique<TestQuivoList>(browser ? browser : browser_.get(), nullptr, QRect(0, 0, 300, 200),
                                                    ordering);
        list->SetListCtrl(list_.get());
        return list;
    }
    std::unique_ptr<TestQuivoList> MakeWith(const std::vector<std::string>& names, bool ordering = true)
    {
        auto list = Make(ordering);
        CDirRefTable table;
        for (const std::string& name : names)
            table.Add(Entry(WriteFile(name)));
        list->SetQuivoEntries(table);
        Held(*list);
        return list;
    }
    std::vector<std::string> Held(CQuivoFileList& list)
    {
        CDirRefTable entries;
        list.CopyEntries(entries);
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            names.push_back(entries[i]->GetName());
        list_->count = static_cast<int>(names.size());
        return names;
    }
    static std::unique_ptr<QMimeData> Files(const std::vector<std::string>& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        data->setUrls(urls);
        return data;
    }
    void Select(const std::vector<int>& items)
    {
        list_->selected.clear();
        for (int item : items)
            list_->selected[item] = true;
        list_->focused = items.empty() ? -1 : items.front();
    }
    const std::vector<std::string> five_ = {"0.bmp", "1.bmp", "2.bmp", "3.bmp", "4.bmp"};
};

TEST_F(QuivoFileListTest, StepMovesKeepTheSelectionAsOneBlock)
{
    struct Case {
        std::vector<int> selected;
        bool up;
        std::vector<std::string> order;
        std::vector<int> after;
    };
    const Case cases[] = {
        {{1, 3}, false, {"0.bmp", "2.bmp", "4.bmp", "1.bmp", "3.bmp"}, {3, 4}},
        {{1, 3}, true, {"1.bmp", "3.bmp", "0.bmp", "2.bmp", "4.bmp"}, {0, 1}},
        {{0}, true, {"0.bmp", "1.bmp", "2.bmp", "3.bmp", "4.bmp"}, {0}},
        {{4}, false, {"0.bmp", "1.bmp", "2.bmp", "3.bmp", "4.bmp"}, {4}},
        {{2}, false, {"0.bmp", "1.bmp", "3.bmp", "2.bmp", "4.bmp"}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.selected) + (c.up ? " up" : " down"));
        auto list = MakeWith(five_);
        Select(c.selected);
        list->MoveSelectionStep(c.up);
        EXPECT_EQ(Held(*list), c.order);
        EXPECT_EQ(list_->Selection(), c.after);
        EXPECT_EQ(list_->focused, c.after.front()) << "the focused item moved with the block";
    }
}

TEST_F(QuivoFileListTest, FocusOutsideTheMovedBlockKeepsItsOldIndex)
{
    auto list = MakeWith(five_);
    Select({3});
    list_->focused = 1;
    list->MoveSelectionTo(0);
    EXPECT_EQ(Held(*list), (std::vector<std::string>{"3.bmp", "0.bmp", "1.bmp", "2.bmp", "4.bmp"}));
    EXPECT_EQ(list_->focused, 1);
    EXPECT_EQ(list_->mark, 1);
}

TEST_F(QuivoFileListTest, DraggingTheFirstOntoTheRightHalfOfTheLastMovesItToTheEnd)
{
    auto list = MakeWith({"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
    const std::string first = dir_.file("a.bmp");
    Select({0});
    list->dragLoop = [&] {
        auto data = Files({first});
        list_->hitItem = 3;  // item 3 spans x 310..390
        EXPECT_EQ(list->OnDragOver(nullptr, data.get(), 1, POINT{370, 50}), DWORD(DROPEFFECT_LINK));
        EXPECT_EQ(list->DropIndex(), 4);
        EXPECT_EQ(list->OnDropEx(nullptr, data.get(), DROPEFFECT_LINK, DROPEFFECT_LINK, POINT{370, 50}),
                  int(DROPEFFECT_COPY));
    };
    list->BeginDrag();
    EXPECT_EQ(Held(*list), (std::vector<std::string>{"b.bmp", "c.bmp", "d.bmp", "a.bmp"}));
}

TEST_F(QuivoFileListTest, OnlyPicturesDropAndOnlyInOrderingMode)
{
    auto list = MakeWith({"a.bmp", "b.bmp"});
    const std::string x = WriteFile("x.png"), text = WriteFile("notes.txt");
    auto mixed = Files({x, text});
    EXPECT_EQ(list->OnDragOver(nullptr, mixed.get(), 1, POINT{15, 50}), DWORD(DROPEFFECT_NONE));
    EXPECT_FALSE(list->OnDrop(nullptr, mixed.get(), DROPEFFECT_LINK, POINT{15, 50}));
    auto picture = Files({x});
    list_->hitItem = 1;
    EXPECT_EQ(list->OnDragOver(nullptr, picture.get(), 1, POINT{115, 50}), DWORD(DROPEFFECT_LINK));
    EXPECT_TRUE(list->OnDrop(nullptr, picture.get(), DROPEFFECT_LINK, POINT{115, 50}));
    EXPECT_EQ(Held(*list), (std::vector<std::string>{"a.bmp", "x.png", "b.bmp"}));

    auto plain = MakeWith({"c.bmp"}, false);
    EXPECT_EQ(plain->OnDragOver(nullptr, picture.get(), 1, POINT{15, 50}), DWORD(DROPEFFECT_NONE));
    EXPECT_FALSE(plain->OnDrop(nullptr, picture.get(), DROPEFFECT_LINK, POINT{15, 50}));
    EXPECT_EQ(Held(*plain), std::vector<std::string>{"c.bmp"});
}

TEST_F(QuivoFileListTest, PlainModeReplacesAndOrderingModeAppends)
{
    auto ordering = MakeWith({"a.bmp"});
    auto plain = MakeWith({"a.bmp"}, false);
    CDirRefTable more;
    more.Add(Entry(WriteFile("b.bmp")));
    ordering->SetQuivoEntries(more);
    plain->SetQuivoEntries(more);
    EXPECT_EQ(Held(*ordering), (std::vector<std::string>{"a.bmp", "b.bmp"}));
    EXPECT_EQ(Held(*plain), std::vector<std::string>{"b.bmp"});
}

TEST_F(QuivoFileListTest, ActivatingBrowsesOnlyASingleSelectedFolder)
{
    FolderRecorder recorder(context_.get());
    auto list = Make(true, &recorder);
    CDirRefTable table;
    table.Add(Entry(WriteFile("a.bmp")));
    table.Add(Entry(MakeFolder("sub")));
    list->SetQuivoEntries(table);
    Held(*list);
    for (const std::vector<int>& selection : std::vector<std::vector<int>>{{0}, {0, 1}, {1}}) {
        Select(selection);
        list->OpenSelection();
    }
    EXPECT_EQ(recorder.browsed, std::vector<std::string>{"sub"});
}

TEST_F(QuivoFileListTest, RemovingTheSelectionAndTheEndsOfTheList)
{
    auto list = MakeWith(five_);
    Select({0, 2, 4});
    EXPECT_TRUE(list->IsFirstItemSelected());
    EXPECT_TRUE(list->IsLastItemSelected());
    list->RemoveSelected();
    EXPECT_EQ(Held(*list), (std::vector<std::string>{"1.bmp", "3.bmp"}));
    EXPECT_FALSE(list->IsFirstItemSelected());
    EXPECT_FALSE(list->IsLastItemSelected());
}

TEST_F(QuivoFileListTest, ThumbnailCellsUseTheFixedWidthAndNoRenames)
{
    auto list = MakeWith({"a.bmp"});
    const SIZE cell = list->GetThumbCellSize();
    EXPECT_EQ(cell.cx, 80);
    EXPECT_EQ(cell.cy, 60);
    EXPECT_FALSE(list->CanRenameItem(0));
    EXPECT_EQ(list->GetViewMode(), 0);
}

} // namespace
} // namespace filelisttest

namespace filelisttest {
namespace {

TEST_F(QuivoFileListTest, StoredPicturesFollowTheSelectionOnceAndOnlyWhileTheyExist)
{
    const std::string a = WriteFile("a.bmp"), b = WriteFile("b.bmp"), c = WriteFile("c.bmp");
    const std::string gone = dir_.file("gone.bmp");
    const std::string data = dir_.file("quivo.data");
    ASSERT_TRUE(WriteQuivoData(data, {{c, "", ""}, {gone, "", ""}, {a, "", ""}}));
    CDirRefTable list;
    list.Add(Entry(a));
    list.Add(Entry(b));
    LoadQuivoPictures(data, context_.get(), list);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        names.push_back(list[i]->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
}

} // namespace
} // namespace filelisttest
