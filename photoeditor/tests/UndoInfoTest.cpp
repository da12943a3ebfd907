#include "photoeditor/frame/UndoInfo.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace undo_info_test {

namespace {

Dib* Noise(int width, int height, unsigned seed)
{
    Dib* dib = NewDib(width, height, 24);
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < dib->GetImageSize(); ++i)
        dib->bits[i] = static_cast<BYTE>(random());
    return dib;
}

Dib* Flat(int width, int height, BYTE value)
{
    Dib* dib = NewDib(width, height, 24);
    std::memset(dib->bits, value, dib->GetImageSize());
    return dib;
}

std::vector<BYTE> BitsOf(const Dib* dib)
{
    return std::vector<BYTE>(dib->bits, dib->bits + dib->GetImageSize());
}

UndoEntry Entry(Dib* image, const std::string& description, int chained = 0)
{
    auto entry = std::make_unique<UndoInfo>();
    entry->kind = UndoInfo::kPicture;
    entry->image = image;
    entry->description = description;
    entry->chained = chained;
    return entry;
}

} // namespace

// Packing must never lose a snapshot: noise that zlib cannot shrink stays as it is, a flat
// picture shrinks, and both come back byte for byte.
TEST(UndoInfoTest, SnapshotsComeBackByteIdentically)
{
    struct Case {
        const char* name;
        Dib* picture;
        bool shrinks;
    };
    for (const Case& c : {Case{"noise", Noise(97, 31, 5), false}, Case{"flat", Flat(97, 31, 200), true}}) {
        const std::vector<BYTE> before = BitsOf(c.picture);
        UndoInfo entry;
        entry.image = c.picture;
        entry.compressImage = 1;
        entry.Compress();
        EXPECT_EQ(entry.imageCompressed, c.shrinks ? 1 : 0) << c.name;
        if (c.shrinks)
            EXPECT_LT(entry.GetSize(), before.size()) << c.name;
        else
            EXPECT_EQ(entry.GetSize(), before.size()) << c.name;
        ASSERT_TRUE(entry.Decompress()) << c.name;
        ASSERT_NE(entry.image->bits, nullptr) << c.name;
        EXPECT_EQ(BitsOf(entry.image), before) << c.name;
        EXPECT_EQ(entry.GetSize(), before.size()) << c.name;
    }
}

TEST(UndoInfoTest, SelectionIsAlwaysPackedAndKeepsItsShape)
{
    UndoInfo entry;
    entry.selection = new SelectionMask;
    ASSERT_TRUE(entry.selection->Init(300, 200));
    ASSERT_TRUE(entry.selection->ApplyShape(10, 20, 60, 90, SelectionMask::kReplace, SelectionMask::kRectangle));
    const std::vector<BYTE> mask(entry.selection->GetMask()->bits,
                                 entry.selection->GetMask()->bits + entry.selection->GetMask()->GetImageSize());
    entry.Compress();
    EXPECT_EQ(entry.selectionCompressed, 1);
    EXPECT_LT(entry.GetSize(), 300u * 200u);
    ASSERT_TRUE(entry.Decompress());
    ASSERT_NE(entry.selection, nullptr);
    EXPECT_EQ(entry.selection->GetWidth(), 300);
    EXPECT_EQ(std::vector<BYTE>(entry.selection->GetMask()->bits, entry.selection->GetMask()->bits + mask.size()),
              mask);
    EXPECT_TRUE(entry.selection->Contains(10, 20));
    EXPECT_FALSE(entry.selection->Contains(60, 90));
    const RECT bounds = entry.selection->GetBounds();
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.bottom, 90);
}

TEST(UndoListsTest, BothListsStayInsideTheBudget)
{
    // Each noise snapshot of 100 x 100 is 30,000 bytes; the budget holds two of them.
    const std::size_t budget = 65000;
    UndoLists lists;
    for (int i = 0; i < 5; ++i)
        lists.PushUndo(Entry(Noise(100, 100, i), "step " + std::to_string(i)), true, true, budget);
    ASSERT_EQ(lists.Undos().size(), 2u);
    EXPECT_EQ(lists.UndoDescription(), "step 4");
    EXPECT_EQ(lists.Undos().front()->description, "step 3");

    for (int i = 0; i < 5; ++i)
        lists.PushRedo(Entry(Noise(100, 100, 10 + i), "redo " + std::to_string(i)), false, budget);
    EXPECT_EQ(lists.Redos().size(), 2u);
    EXPECT_LE(UndoLists::TotalSize(lists.Redos()), budget);

    // A snapshot larger than the whole budget removes itself.
    UndoLists tiny;
    tiny.PushUndo(Entry(Noise(100, 100, 1), "big"), true, false, 4096);
    EXPECT_TRUE(tiny.Undos().empty());
    // An inactive history keeps nothing.
    tiny.PushUndo(Entry(Flat(2, 2, 0), "small"), false, false, 4096);
    EXPECT_TRUE(tiny.Undos().empty());
}

// A chained entry is one line of the history, named by its newest step in both lists.
TEST(UndoListsTest, ChainsAreOneLine)
{
    UndoLists lists;
    const std::size_t budget = 1 << 20;
    lists.PushUndo(Entry(Flat(2, 2, 0), "a"), true, false, budget);
    lists.PushUndo(Entry(Flat(2, 2, 0), "b"), true, false, budget);
    lists.PushUndo(Entry(Flat(2, 2, 0), "c", 1), true, false, budget);
    lists.PushUndo(Entry(Flat(2, 2, 0), "d"), true, false, budget);
    EXPECT_EQ(lists.UndoLines(), (std::vector<std::string>{"d", "c", "a"}));

    // The redo list as undoing d and then the chain c+b leaves it: d at the bottom, then the
    // inverse of c (chained), then b on top.
    lists.PushRedo(Entry(Flat(2, 2, 0), "d"), false, budget);
    lists.PushRedo(Entry(Flat(2, 2, 0), "c", 1), false, budget);
    lists.PushRedo(Entry(Flat(2, 2, 0), "b"), false, budget);
    EXPECT_EQ(lists.RedoLines(), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(lists.RedoDescription(), "c");
    lists.Clear();
    EXPECT_EQ(lists.RedoDescription(), "");
    EXPECT_EQ(lists.UndoDescription(), "");
}

} // namespace undo_info_test
