// The select-items lists: the request's filter on the available list, plain pictures only (and
// duplicates kept) on the chosen list, block moves with the move operations and a drag, and
// drops from outside inserted at the mark as links (refused on the available list and for
// anything that is not a picture).

#include "browser/filelist/SelectItemsFileList.h"
#include "browser/filelist/tests/FileListTestSupport.h"
#include "model/EntryClipboard.h"

#include <QMimeData>
#include <QUrl>

namespace filelisttest {
namespace {

class TestSelectList : public CSelectItemsFileList {
public:
    using CSelectItemsFileList::CSelectItemsFileList;
    std::function<void()> dragLoop;

protected:
    DWORD RunDragLoop(QMimeData*, DWORD) override
    {
        if (dragLoop)
            dragLoop();
        return 0;
    }
};

class SelectItemsListTest : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        // Pictures with a plain decoder; the fixture's "jpg" carries decoder flag 4.
        for (const char* extension : {"bmp", "png"})
            plugIns_.AddDecoderFormat(extension, 0);
    }
    std::unique_ptr<TestSelectList> Make(int mode, const CxChooseRequest* request = nullptr)
    {
        auto list = std::make_unique<TestSelectList>(request, browser_.get(), nullptr, mode);
        list->SetListCtrl(list_.get());
        return list;
    }
    CDirRefTable Table(const std::vector<std::string>& paths)
    {
        CDirRefTable table;
        for (const std::string& path : paths)
            table.Add(Entry(path));
        return table;
    }
    std::vector<std::string> Held(CSelectItemsFileList& list)
    {
        CDirRefTable entries;
        list.GetEntries(entries, true);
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
    void Select(std::initializer_list<int> items)
    {
        list_->selected.clear();
        for (int item : items)
            list_->selected[item] = true;
    }
    std::vector<std::string> Pictures(std::initializer_list<const char*> names)
    {
        std::vector<std::string> paths;
        for (const char* name : names)
            paths.push_back(WriteFile(name));
        return paths;
    }
};

TEST_F(SelectItemsListTest, TheRequestsFilterAppliesOnlyWhileTheRequestAsksForIt)
{
    const std::vector<std::string> all = {MakeFolder("sub"), WriteFile("a.bmp"), WriteFile("notes.txt")};
    CxChooseFilter filter{0, LVX_CX_CHOOSE_PICTURES_ONLY, 0};
    for (const std::uint32_t apply : {0u, 1u}) {
        SCOPED_TRACE(apply);
        CxChooseRequest request{};
        request.applyFilter = apply;
        request.filter = &filter;
        auto list = Make(0, &request);
        list->SetRequestFilter([](CDirEntry& entry) { return entry.IsImage(); });
        list->SetEntriesFiltered(Table(all));
        const std::vector<std::string> kept =
            apply ? std::vector<std::string>{"a.bmp"} : std::vector<std::string>{"sub", "a.bmp", "notes.txt"};
        EXPECT_EQ(Held(*list), kept);
    }
}

TEST_F(SelectItemsListTest, ChosenListAppendsPlainPicturesAndKeepsDuplicates)
{
    const std::string folder = MakeFolder("sub"), text = WriteFile("notes.txt");
    const std::vector<std::string> p = Pictures({"a.bmp", "b.png"});
    auto chosen = Make(1);
    chosen->SetEntriesFiltered(Table({p[0], folder, text}));
    chosen->SetEntriesFiltered(Table({p[0], p[1]}));
    EXPECT_EQ(Held(*chosen), (std::vector<std::string>{"a.bmp", "a.bmp", "b.png"}));
    auto available = Make(0);
    available->SetEntriesFiltered(Table({p[1], folder}));
    available->SetEntriesFiltered(Table({p[0]}));
    EXPECT_EQ(Held(*available), std::vector<std::string>{"a.bmp"}) << "a browse replaces";
}

TEST_F(SelectItemsListTest, BlockMovesFollowTheTargetCountedBeforeTheMove)
{
    struct Case {
        std::vector<int> selected;
        int target;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {{2, 3}, 4, {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}}, // the two last to the end
        {{1}, 1, {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}},    // the mark before its own place
        {{1}, 2, {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}},    // the mark after its own place
        {{1, 3}, 0, {"b.bmp", "d.bmp", "a.bmp", "c.bmp"}},
        {{0}, 3, {"b.bmp", "c.bmp", "a.bmp", "d.bmp"}}, // the mark between c and d
        {{0}, 2, {"b.bmp", "a.bmp", "c.bmp", "d.bmp"}},
        {{0, 2}, 4, {"b.bmp", "d.bmp", "a.bmp", "c.bmp"}},
        {{0, 3}, 2, {"b.bmp", "a.bmp", "d.bmp", "c.bmp"}}, // the mark between b and c
    };
    for (const Case& c : cases) {
        auto chosen = Make(1);
        chosen->SetEntriesFiltered(Table(Pictures({"a.bmp", "b.bmp", "c.bmp", "d.bmp"})));
        Held(*chosen);
        list_->selected.clear();
        for (int item : c.selected)
            list_->selected[item] = true;
        list_->focused = c.selected.front();
        chosen->MoveSelectionTo(c.target);
        EXPECT_EQ(Held(*chosen), c.order) << c.target;
        EXPECT_EQ(list_->Selection().size(), c.selected.size());
    }
}

TEST_F(SelectItemsListTest, MoveButtonsGoOnePlaceFromTheFirstSelected)
{
    auto chosen = Make(1);
    chosen->SetEntriesFiltered(Table(Pictures({"a.bmp", "b.bmp", "c.bmp"})));
    Held(*chosen);
    Select({1});
    list_->focused = 1;
    chosen->MoveSelection(true);
    EXPECT_EQ(Held(*chosen), (std::vector<std::string>{"b.bmp", "a.bmp", "c.bmp"}));
    EXPECT_TRUE(chosen->IsFirstItemSelected());
    chosen->MoveSelection(true);
    EXPECT_EQ(Held(*chosen), (std::vector<std::string>{"b.bmp", "a.bmp", "c.bmp"}));
    Select({1});
    list_->focused = 1;
    chosen->MoveSelection(false);
    EXPECT_EQ(Held(*chosen), (std::vector<std::string>{"b.bmp", "c.bmp", "a.bmp"}));
    EXPECT_TRUE(chosen->IsLastItemSelected());
    Select({1, 2});
    list_->focused = 1;
    chosen->MoveSelection(false);
    EXPECT_EQ(Held(*chosen), (std::vector<std::string>{"b.bmp", "c.bmp", "a.bmp"})) << "a block at the end stays";
}

TEST_F(SelectItemsListTest, DropsFromOutsideAreLinkedAtTheMarkAndOnlyPictures)
{
    const std::vector<std::string> p = Pictures({"a.bmp", "b.bmp", "x.bmp", "y.bmp"});
    const std::string folder = MakeFolder("sub");
    auto chosen = Make(1);
    chosen->SetEntriesFiltered(Table({p[0], p[1]}));
    Held(*chosen);
    auto mixed = Files({p[2], folder});
    EXPECT_EQ(chosen->OnDragOver(nullptr, mixed.get(), 1, POINT{15, 50}), DWORD(DROPEFFECT_NONE));
    auto pictures = Files({p[2], p[3]});
    list_->hitItem = 1;
    EXPECT_EQ(chosen->OnDragOver(nullptr, pictures.get(), 1, POINT{15, 50}), DWORD(DROPEFFECT_LINK));
    EXPECT_EQ(chosen->InsertionIndex(), 1) << "before the middle of item 1";
    EXPECT_TRUE(chosen->OnDrop(nullptr, pictures.get(), DROPEFFECT_LINK, POINT{15, 50}));
    EXPECT_EQ(Held(*chosen), (std::vector<std::string>{"a.bmp", "x.bmp", "y.bmp", "b.bmp"}));

    auto available = Make(0);
    EXPECT_EQ(available->OnDragOver(nullptr, pictures.get(), 1, POINT{15, 50}), DWORD(DROPEFFECT_NONE));
    EXPECT_FALSE(available->OnDrop(nullptr, pictures.get(), DROPEFFECT_LINK, POINT{15, 50}));
}

TEST_F(SelectItemsListTest, ADragInsideTheChosenListReordersIt)
{
    const std::vector<std::string> p = Pictures({"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
    auto chosen = Make(1);
    chosen->SetEntriesFiltered(Table(p));
    Held(*chosen);
    Select({0});
    list_->focused = 0;
    chosen->dragLoop = [&] {
        auto data = Files({p[0]});
        list_->hitItem = -1;
        EXPECT_EQ(chosen->OnDragOver(nullptr, data.get(), 1, POINT{900, 900}), DWORD(DROPEFFECT_LINK));
        EXPECT_EQ(chosen->InsertionIndex(), 4) << "off the items: after the last";
        EXPECT_TRUE(chosen->OnDrop(nullptr, data.get(), DROPEFFECT_LINK, POINT{900, 900}));
    };
    chosen->BeginDrag();
    EXPECT_EQ(Held(*chosen), (std::vector<std::string>{"b.bmp", "c.bmp", "d.bmp", "a.bmp"}));
}

} // namespace
} // namespace filelisttest
