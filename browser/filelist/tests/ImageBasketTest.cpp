// The image basket: adding without duplicates, drops from outside and reordering inside,
// removals, and its fixed small thumbnails.

#include "browser/filelist/ImageBasket.h"
#include "browser/filelist/FileListControl.h"
#include "browser/filelist/tests/FileListTestSupport.h"
#include "core/OptionsBrowser.h"
#include "model/EntryTree.h"

#include <QMimeData>
#include <QUrl>

namespace filelisttest {
namespace {

// The basket with the drag loop and the question answered by the test.
class TestBasket : public CImageBasket {
public:
    using CImageBasket::CImageBasket;

    std::function<void()> dragLoop;
    bool answer = false;
    int questions = 0;

protected:
    DWORD RunDragLoop(QMimeData*, DWORD) override
    {
        if (dragLoop)
            dragLoop();
        return 0;
    }
    bool ConfirmRemoveAll() override
    {
        ++questions;
        return answer;
    }
};

class BasketTest : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        basket_ = std::make_unique<TestBasket>(browser_.get(), nullptr);
        basket_->resize(400, 300);
        basket_->SetListCtrl(list_.get());
    }
    void TearDown() override
    {
        basket_.reset();
        FileListTest::TearDown();
    }
    CDirRefTable Table(const std::vector<std::string>& paths)
    {
        CDirRefTable table;
        for (const std::string& path : paths)
            table.Add(Entry(path));
        return table;
    }
    std::vector<std::string> Held()
    {
        CDirRefTable entries;
        basket_->GetEntries(entries, true);
        std::vector<std::string> paths;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            paths.push_back(entries.GetAtOrNull(i)->GetPath());
        list_->count = static_cast<int>(paths.size());
        return paths;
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

    std::unique_ptr<TestBasket> basket_;
};

TEST_F(BasketTest, APictureAddedTwiceIsKeptOnce)
{
    const std::string a = WriteFile("a.jpg"), b = WriteFile("b.jpg");
    basket_->AddEntries(Table({a}));
    basket_->AddEntries(Table({a, b, b}));
    EXPECT_EQ(Held(), (std::vector<std::string>{a, b}));
    EXPECT_TRUE(basket_->Contains(Table({a, b})));
    EXPECT_EQ(list_->Selection(), (std::vector<int>{1})) << "the appended picture is selected";

    // Another file whose name differs only in case is another picture.
    const std::string upper = WriteFile("A.jpg");
    EXPECT_FALSE(basket_->Contains(Table({upper})));
    basket_->AddEntries(Table({upper}));
    EXPECT_EQ(Held().size(), 3u);
}

TEST_F(BasketTest, DropsOfKnownPicturesAreRefusedAndNewOnesLinked)
{
    const std::string a = WriteFile("a.jpg"), b = WriteFile("b.jpg");
    basket_->AddEntries(Table({a}));
    auto known = Files({a});
    EXPECT_EQ(basket_->OnDragOver(nullptr, known.get(), 1, POINT{5, 5}), DWORD(DROPEFFECT_NONE));
    auto mixed = Files({a, b});
    EXPECT_EQ(basket_->OnDragOver(nullptr, mixed.get(), 1, POINT{5, 5}), DWORD(DROPEFFECT_LINK));
    EXPECT_TRUE(basket_->OnDrop(nullptr, mixed.get(), DROPEFFECT_LINK, POINT{5, 5}));
    EXPECT_EQ(Held(), (std::vector<std::string>{a, b}));
    QMimeData nothing;
    EXPECT_EQ(basket_->OnDragOver(nullptr, &nothing, 1, POINT{5, 5}), DWORD(DROPEFFECT_NONE));
    EXPECT_FALSE(basket_->OnDrop(nullptr, &nothing, DROPEFFECT_LINK, POINT{5, 5}));
}

TEST_F(BasketTest, TwoItemsDraggedToTheFrontKeepTheirOrder)
{
    const std::vector<std::string> p = {WriteFile("a.jpg"), WriteFile("b.jpg"), WriteFile("c.jpg"), WriteFile("d.jpg")};
    basket_->AddEntries(Table(p));
    Held();
    list_->selected = {{1, true}, {3, true}};
    basket_->dragLoop = [&] {
        auto data = Files({p[1], p[3]});
        list_->hitItem = 0;
        EXPECT_EQ(basket_->OnDragOver(nullptr, data.get(), 1, POINT{15, 50}), DWORD(DROPEFFECT_LINK));
        EXPECT_EQ(basket_->GetInsertionIndex(), 0);
        EXPECT_TRUE(basket_->OnDrop(nullptr, data.get(), DROPEFFECT_LINK, POINT{15, 50}));
    };
    basket_->BeginDrag();
    EXPECT_EQ(Held(), (std::vector<std::string>{p[1], p[3], p[0], p[2]}));
    EXPECT_EQ(list_->Selection(), (std::vector<int>{0, 1}));
    EXPECT_EQ(basket_->GetInsertionIndex(), -1);
}

TEST_F(BasketTest, RemovingWithoutASelectionAsksFirst)
{
    const std::string a = WriteFile("a.jpg"), b = WriteFile("b.jpg"), c = WriteFile("c.jpg");
    basket_->AddEntries(Table({a, b, c}));
    list_->selected.clear();
    basket_->answer = false;
    basket_->RemoveSelectedOrAll();
    EXPECT_EQ(basket_->questions, 1);
    EXPECT_EQ(Held().size(), 3u) << "No keeps every entry";

    list_->selected = {{1, true}};
    basket_->RemoveSelectedOrAll();
    EXPECT_EQ(basket_->questions, 1);
    EXPECT_EQ(Held(), (std::vector<std::string>{a, c}));

    StringTable paths;
    paths.SetOwnsItems(true);
    paths.Add(NewStringCopy(dir_.file("A.jpg").c_str()));
    paths.Add(NewStringCopy(c.c_str()));
    BrowserNotification notice;
    notice.code = 15;
    notice.value = reinterpret_cast<std::intptr_t>(&paths);
    basket_->Update(nullptr, &notice);
    EXPECT_EQ(Held(), (std::vector<std::string>{a})) << "paths are compared exactly";

    list_->selected.clear();
    basket_->answer = true;
    basket_->RemoveSelectedOrAll();
    EXPECT_TRUE(Held().empty());
}

TEST_F(BasketTest, OpeningOpensEveryPictureFromTheFocusedOne)
{
    const std::string a = WriteFile("a.jpg"), b = WriteFile("b.jpg");
    basket_->AddEntries(Table({a, b}));
    list_->selected = {{1, true}};
    list_->focused = 1;
    basket_->OpenSelection();
    ASSERT_EQ(browser_->opened.size(), 1u);
    EXPECT_EQ(browser_->opened[0], (std::vector<std::string>{a, b}));
}

TEST_F(BasketTest, ViewModesLeaveTheBasketInSmallThumbnails)
{
    for (int mode : {0, 1, 2, 3, 4, 5}) {
        {
            LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
            options->flStyle = mode;
        }
        EXPECT_EQ(basket_->GetViewMode(), 0) << mode;
        EXPECT_EQ(basket_->GetThumbCellSize().cx, 80) << mode;
        EXPECT_EQ(basket_->GetThumbSpacing().cx, 5);
        EXPECT_EQ(basket_->GetThumbSpacing().cy, 5);
    }
    EXPECT_FALSE(basket_->HasOverlayIcons());
    EXPECT_FALSE(basket_->ShowInfoLines());
    basket_->AddEntries(Table({WriteFile("a.jpg")}));
    EXPECT_EQ(basket_->GetSchemeColor2(0), RGB(255, 0, 0));
    EXPECT_EQ(basket_->GetListControl()->objectName(), QStringLiteral("100"));
}

} // namespace
} // namespace filelisttest
