#include "PaperSheetFixture.h"

#include "printlayout/engine/XMLTree.h"
#include "printlayout/papersheet/PaperSheetStrings.h"

#include <QImage>
#include <QPainter>

namespace papersheettest {
namespace {

using PaperSheetPage = PaperSheetCase;

TEST_F(PaperSheetPage, PaperTypesRefuseBadEntriesAndCheckIndexes)
{
    auto page = MakePage();
    struct Case {
        const char* name;
        double width, height;
        int index;
        int accepted;
    };
    const Case cases[] = {
        {"", 1, 1, 0, 0},     {"Wide", 0, 1, 0, 0},  {"Tall", 1, -2, 0, 0}, {"letter", 5, 5, 0, 0},
        {"Card", 5, 7, 4, 0}, {"Card", 5, 7, -1, 0}, {"Card", 5, 7, 1, 1},  {"CARD", 5, 7, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page->InsertPaperType(c.name, 1, c.width, c.height, c.index), c.accepted) << c.name << c.index;
    EXPECT_EQ(page->GetPaperTypeName(1), "Card");
    EXPECT_EQ(page->GetNumStyles(), 4);

    char name[8] = "x";
    EXPECT_EQ(page->GetStyleNameAt(4, name, sizeof name), 0);
    EXPECT_EQ(page->GetStyleNameAt(-1, name, sizeof name), 0);
    EXPECT_EQ(page->SetCurrentStyle(4), 0);
    EXPECT_EQ(page->RemovePaperType(4), 0);
    EXPECT_EQ(page->RemovePaperType(1), 1);
    EXPECT_EQ(page->GetPaperTypeName(1), "A4");
}

TEST_F(PaperSheetPage, DataKeys)
{
    auto page = MakePage();
    int size = -7;
    const int* use = static_cast<int*>(page->GetData("UseBGColor", &size));
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(*use, 0);
    EXPECT_EQ(size, -7) << "UseBGColor leaves the size alone";
    EXPECT_EQ(*static_cast<int*>(page->GetData("Orientation", &size)), 1);
    EXPECT_EQ(size, 4);

    // Unused, the colour is the engine's key: nothing is stored under it yet.
    EXPECT_EQ(page->GetData("BGColor"), nullptr);
    int red = 0x0000FF;
    EXPECT_EQ(page->SetData("BGColor", &red), 1);
    EXPECT_EQ(page->GetUseBGColor(), 1);
    size = 0;
    EXPECT_EQ(*static_cast<int*>(page->GetData("BGColor", &size)), 0x0000FF);
    EXPECT_EQ(size, 4);

    // "Orientation" is only read here; setting it goes to the engine's named data.
    int landscape = 0;
    EXPECT_EQ(page->SetData("Orientation", &landscape), 1);
    EXPECT_EQ(page->IsPortrait(), 1);
    EXPECT_EQ(page->SetData("Portrait", &landscape), 1);
    EXPECT_EQ(page->IsPortrait(), 0);
    int off = 0;
    page->SetData("UseBGColor", &off);
    EXPECT_EQ(page->GetData("BGColor"), nullptr);
}

TEST_F(PaperSheetPage, LandscapeTurnsTheSize)
{
    auto page = MakePage();
    int landscape = 0;
    page->SetData("Portrait", &landscape);
    ASSERT_EQ(page->SetCurrentStyle(1), 1);
    EXPECT_EQ(page->GetPageDim(), CPageDim(297.0, 210.0, 2));
    char name[32];
    EXPECT_STREQ(page->GetName(name, sizeof name), "A4");
}

TEST_F(PaperSheetPage, ASmallerPaperAsksOnceForAllToolsOutside)
{
    for (int reply : {IDYES, IDNO}) {
        auto page = MakePage();
        messages.clear();
        answer = reply;
        AddTool(*page, "Image", 12000, 0, 2540, 2540); // outside Photo (10160 x 15240)
        AddTool(*page, "Text", 0, 0, 2540, 2540);      // inside
        AddTool(*page, "Image", 0, 10000, 2540, 2540); // inside
        AddTool(*page, "Image", 0, 20000, 2540, 2540); // outside
        ASSERT_EQ(page->SetCurrentStyle(2), 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], papersheet::Text(papersheet::IDS_TOOLS_OUTSIDE));
        if (reply == IDYES) {
            EXPECT_EQ(page->GetNumTools(), 2);
        } else {
            ASSERT_EQ(page->GetNumTools(), 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(page->GetToolAt(i)->IsOutsidePage(), 0) << i;
            EXPECT_DOUBLE_EQ(page->GetToolAt(0)->GetDim().GetRealXPos(), 10160 - 2540);
        }
        // Choosing the paper it has never asks.
        messages.clear();
        AddTool(*page, "Image", 50000, 0, 2540, 2540);
        EXPECT_EQ(page->SetCurrentStyle(2), 1);
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(PaperSheetPage, CopyFromPageTakesSettingsOfTheSamePaperTypes)
{
    auto page = MakePage();
    auto other = MakePage();
    int landscape = 0, fill = 1, colour = 0x123456;
    other->SetData("Portrait", &landscape);
    other->SetData("AutoFill", &fill);
    other->SetData("BGColor", &colour);
    other->SetAuthor("Ann");
    other->SetCurrentStyle(1);
    ASSERT_EQ(page->CopyFromPage(other.get()), 1);
    EXPECT_EQ(page->IsPortrait(), 0);
    EXPECT_EQ(page->GetAutoFill(), 1);
    EXPECT_EQ(page->GetBGColor(), 0x123456u);
    EXPECT_EQ(page->GetAuthor(), "Ann");
    EXPECT_EQ(page->GetCurrentStyle(), 1);
    EXPECT_EQ(page->GetPageDim(), CPageDim(297.0, 210.0, 2));

    // Sizes turned by 90 degrees count as the same paper.
    auto turned = MakePage();
    turned->SetPaperTypeSize(2, 1, 6.0, 4.0);
    EXPECT_EQ(page->CopyFromPage(turned.get()), 1);

    auto resized = MakePage();
    resized->SetPaperTypeSize(2, 1, 6.0, 5.0);
    EXPECT_EQ(page->CopyFromPage(resized.get()), 0);
    auto renamed = MakePage();
    renamed->RemovePaperType(2);
    renamed->AddPaperType(1, 4.0, 6.0, "Postcard");
    EXPECT_EQ(page->CopyFromPage(renamed.get()), 0);
    auto fewer = MakePage();
    fewer->RemovePaperType(2);
    EXPECT_EQ(page->CopyFromPage(fewer.get()), 0);
    CPaperSheetPage foreign;
    foreign.AddPaperType(1, 8.5, 11.0, "Letter");
    EXPECT_EQ(page->CopyFromPage(&foreign), 0) << "a page of another manager";
    EXPECT_EQ(page->CopyFromPage(nullptr), 0);
}

TEST_F(PaperSheetPage, UndoHistoryHoldsAHundredSnapshots)
{
    auto page = MakePage();
    for (int i = 0; i < CPaperSheetPage::kMaxUndoSnapshots + 1; ++i) {
        AddTool(*page, "Image", i * 10.0, 0, 100, 100);
        page->SaveUndoState();
    }
    EXPECT_EQ(page->GetNumUndoSnapshots(), 100);
    EXPECT_EQ(page->GetUndoPosition(), 99);
    // The oldest (one tool) went: stepping all the way back shows two tools.
    while (page->CanUndo())
        page->Undo();
    EXPECT_EQ(page->GetUndoPosition(), 0);
    EXPECT_EQ(page->GetNumTools(), 2);
    EXPECT_TRUE(page->CanRedo());
    page->Redo();
    EXPECT_EQ(page->GetNumTools(), 3);

    // A new change after an undo drops the redo branch.
    AddTool(*page, "Text", 0, 0, 100, 100);
    page->SaveUndoState();
    EXPECT_FALSE(page->CanRedo());
    EXPECT_EQ(page->GetNumUndoSnapshots(), 3);

    page->DisableUndo(1);
    EXPECT_EQ(page->SaveUndoState(), 1);
    EXPECT_EQ(page->GetNumUndoSnapshots(), 3);
}

TEST_F(PaperSheetPage, QualitiesDrawTheBackgroundAsTheyShould)
{
    auto page = MakePage();
    int blue = 0xFF0000;
    page->SetData("BGColor", &blue);
    page->ViewHasSized(200, 200);
    const QPoint inside = page->GetPageDrawRect().center();
    auto drawn = [&](int quality) {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter painter(&image);
        page->Draw(quality, painter);
        return image;
    };
    EXPECT_EQ(drawn(1).pixelColor(inside), QColor(Qt::blue));
    EXPECT_EQ(drawn(3).pixelColor(inside), QColor(Qt::blue));
    EXPECT_EQ(drawn(4).pixelColor(inside), QColor(Qt::white));
    QImage nothing(200, 200, QImage::Format_RGB32);
    nothing.fill(Qt::green);
    EXPECT_EQ(drawn(5), nothing);
    EXPECT_EQ(drawn(9), nothing);
    // Print qualities fill the print rectangle, at the origin without one.
    EXPECT_EQ(drawn(7).pixelColor(1, 1), QColor(Qt::blue));
}

TEST_F(PaperSheetPage, ContextMenuOutsideTheEditorHasThePageContentEntry)
{
    auto page = MakePage();
    std::vector<ContextMenuEntry> entries;
    page->FillContextMenuStrings(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "頁面內容...");
    EXPECT_EQ(entries[0].a, 0);
    EXPECT_EQ(entries[0].b, 1);
    page->SetIsInEditor(1);
    entries.clear();
    page->FillContextMenuStrings(entries);
    EXPECT_TRUE(entries.empty());
}

} // namespace
} // namespace papersheettest

namespace papersheettest {
namespace {

using PaperSheetLibrary = PaperSheetCase;

TEST_F(PaperSheetLibrary, MakesPagesForThePageManager)
{
    CPageManager* pages = GetGlobalPageManager();
    char name[32] = {};
    ASSERT_GE(pages->GetNumLibs(), 1);
    ASSERT_EQ(pages->GetLibName(0, name, sizeof name), 1);
    EXPECT_STREQ(name, "PaperSheet");

    CPaperSheetPage source;
    source.AddPaperType(2, 100, 150, "Card");
    source.SetCurrentStyle(0);
    ASSERT_EQ(SavePaperTypes(source), 1);
    EXPECT_EQ(pages->GetPageNumStyles(0), 1);
    CPage* byName = pages->New("Card", nullptr);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetPageDim(), CPageDim(100, 150, 2));
    EXPECT_EQ(pages->Delete(byName), 1);

    std::unique_ptr<CXMLTreeNode> tree(source.BuildXMLTreeNode(0));
    CPage* byTree = pages->New(tree.get(), nullptr);
    ASSERT_NE(byTree, nullptr);
    EXPECT_EQ(byTree->GetCurrentStyle(), 0);
    EXPECT_EQ(pages->Delete(byTree), 1);
}

} // namespace
} // namespace papersheettest
