// The generation frame over real page-type pages: the calling order of Generate, the page
// warning's choices and the pages and templates it appends.

#include "printlayout/generators/common/GenerationContext.h"
#include "printlayout/engine/LayoutDoc.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/XMLTree.h"
#include "printlayout/testing/HarnessGeneratorHost.h"

#include "printlayout/papersheet/tests/PaperSheetFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string PageXml(CPage* page)
{
    std::unique_ptr<CXMLTreeNode> tree(page->BuildXMLTreeNode(2));
    std::string out;
    if (tree)
        tree->Write(out, 0);
    return out;
}

// Pages of the page type from a catalogue of Letter, A4 and Photo.
class GenerationFrame : public papersheettest::PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        ASSERT_EQ(SavePaperTypes(*MakePage()), 1);
        GenerationContext::SetPageWarningHook([this] {
            ++warnings;
            return choice;
        });
        pending.push_back(NewPage(1));
        CTool* text = GetGlobalToolManager()->New("Text");
        ASSERT_NE(text, nullptr);
        const CToolDim dim(1270, 1270, 5000, 2000, 0);
        ASSERT_EQ(text->PlaceOnPage(&dim, pending.front()), 1);
    }

    void TearDown() override
    {
        GenerationContext::SetPageWarningHook({});
        for (CPage*& page : pending)
            DiscardPendingPage(page);
        PaperSheetCase::TearDown();
    }

    static CPage* NewPage(int portrait)
    {
        CPage* page = GetGlobalPageManager()->New(0, 0, nullptr);
        EXPECT_NE(page, nullptr);
        if (page)
            page->SetData("Portrait", &portrait);
        return page;
    }

    // A document of n pages whose templates are landscape, unlike the pending page.
    void FillDocumentLandscape(int n)
    {
        for (int i = 0; i < n; ++i) {
            host->document.AddPage(NewPage(0));
            host->document.AddTemplate(NewPage(0));
        }
    }

    int Generate()
    {
        GenerateSteps steps;
        steps.layout = [this](CLayoutDoc* document) {
            GenerationContext context(host.get(), document, pending.front(), 0, 1);
            return context.Run();
        };
        steps.afterLayout = [this] { ++saved; };
        return RunGenerate(host.get(), pending, steps);
    }

    std::unique_ptr<HarnessGeneratorHost> host = std::make_unique<HarnessGeneratorHost>();
    std::vector<CPage*> pending;
    int choice = GenerationContext::WARNING_STOP;
    int warnings = 0;
    int saved = 0;
};

TEST_F(GenerationFrame, EmptyDocumentGetsThePageAndItsTemplateWithoutWarning)
{
    host->answers[GC_END_GENERATE] = 7;
    const std::string expected = PageXml(pending.front());

    EXPECT_EQ(Generate(), 7);

    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(host->commands, (std::vector<int>{GC_GET_DOCUMENT, GC_BEGIN_GENERATE, GC_PAGE_ADDED, GC_PAGES_DONE,
                                                GC_LAYOUT_DONE, GC_END_GENERATE}));
    ASSERT_EQ(host->pagesAdded.size(), 1u);
    EXPECT_EQ(host->pagesAdded[0], (std::array<int, 3>{0, -1, 0}));
    ASSERT_EQ(host->document.GetNumPages(), 1);
    ASSERT_EQ(host->document.GetNumTemplates(), 1);
    EXPECT_NE(host->document.GetPageAt(0), host->document.GetTemplateAt(0));
    EXPECT_EQ(PageXml(host->document.GetPageAt(0)), expected);
    EXPECT_EQ(PageXml(host->document.GetTemplateAt(0)), expected);
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(saved, 1);
}

TEST_F(GenerationFrame, PageWarningChoices)
{
    struct Case {
        const char* name;
        int choice;
        int hostContinues;
        int pagesAfter;
        std::vector<std::array<int, 3>> announced;
        int emptied;
    };
    const Case cases[] = {
        {"stop", GenerationContext::WARNING_STOP, 1, 2, {}, 0},
        {"continue", GenerationContext::WARNING_CONTINUE, 1, 3, {{0, -1, 2}}, 0},
        {"continue vetoed by the host", GenerationContext::WARNING_CONTINUE, 0, 2, {}, 0},
        {"empty the document", GenerationContext::WARNING_EMPTY, 1, 1, {{0, -1, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        host = std::make_unique<HarnessGeneratorHost>();
        pending.clear();
        warnings = 0;
        saved = 0;
        SetUp();
        FillDocumentLandscape(2);
        host->document.SetTitle("Album");
        choice = c.choice;
        host->continueAfterWarning = c.hostContinues;

        Generate();

        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(host->document.GetNumPages(), c.pagesAfter);
        EXPECT_EQ(host->document.GetNumTemplates(), c.pagesAfter);
        EXPECT_EQ(host->pagesAdded, c.announced);
        EXPECT_EQ(host->Count(GC_DOCUMENT_EMPTIED), c.emptied);
        EXPECT_EQ(host->document.GetTitle().empty(), c.emptied == 1);
        // Whatever the choice, the run ends properly: pending page gone, settings saved, end sent.
        EXPECT_TRUE(pending.empty());
        EXPECT_EQ(saved, 1);
        ASSERT_FALSE(host->commands.empty());
        EXPECT_EQ(host->commands.back(), GC_END_GENERATE);
    }
}

TEST_F(GenerationFrame, SameStyleAndOrientationAppendsAfterTheExistingPages)
{
    for (int i = 0; i < 2; ++i) {
        host->document.AddPage(NewPage(1));
        host->document.AddTemplate(NewPage(1));
    }
    Generate();
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(host->pagesAdded, (std::vector<std::array<int, 3>>{{0, -1, 2}}));
}

TEST_F(GenerationFrame, NothingIsSentOrConsumedWhenGenerateCannotRun)
{
    // Without a finished wizard: no pending page, no command at all.
    std::vector<CPage*> none;
    EXPECT_EQ(RunGenerate(host.get(), none, {}), 0);
    EXPECT_TRUE(host->commands.empty());

    // No document, or the host refuses to begin: 0, and the pending page stays for a retry.
    host->giveDocument = false;
    host->answers[GC_GET_DOCUMENT] = 0;
    EXPECT_EQ(Generate(), 0);
    host->giveDocument = true;
    host->answers.erase(GC_GET_DOCUMENT);
    host->answers[GC_BEGIN_GENERATE] = 0;
    EXPECT_EQ(Generate(), 0);
    EXPECT_EQ(host->commands, (std::vector<int>{GC_GET_DOCUMENT, GC_GET_DOCUMENT, GC_BEGIN_GENERATE}));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_NE(pending.front(), nullptr);
    EXPECT_EQ(host->document.GetNumPages(), 0);
    EXPECT_EQ(saved, 0);
}

TEST_F(GenerationFrame, NoPageWarningDialogStopsRatherThanMixingPapers)
{
    GenerationContext::SetPageWarningHook({});
    FillDocumentLandscape(1);
    host->answers[GC_END_GENERATE] = 5;
    EXPECT_EQ(Generate(), 5);
    EXPECT_EQ(host->document.GetNumPages(), 1);
    EXPECT_TRUE(host->pagesAdded.empty());
}

} // namespace

namespace {

// A page whose tree no page type reads: the copies for the document cannot be made.
class UnreadablePage : public CPage {
public:
    CXMLTreeNode* BuildXMLTreeNode(int) override { return NewNode("Junk", "", "", nullptr); }
};

TEST_F(GenerationFrame, APageThatCannotBeCopiedIsSkippedAndTheLayoutGoesOn)
{
    UnreadablePage unreadable;
    GenerationContext context(host.get(), &host->document, &unreadable, 0, 1);
    EXPECT_EQ(context.AppendPage(), -1);
    EXPECT_EQ(host->document.GetNumPages(), 0);
    EXPECT_EQ(host->document.GetNumTemplates(), 0);
    EXPECT_TRUE(host->pagesAdded.empty());

    // The next page that can be copied is still appended as page 0.
    GenerationContext good(host.get(), &host->document, pending.front(), 0, 1);
    EXPECT_EQ(good.AppendPage(), 0);
    EXPECT_EQ(host->pagesAdded, (std::vector<std::array<int, 3>>{{0, -1, 0}}));
    EXPECT_EQ(GetGlobalPageManager()->GetNumPages(), 3); // the pending page and the two copies
}

} // namespace
