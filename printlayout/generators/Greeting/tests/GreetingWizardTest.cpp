// The greeting-card wizard over real pages, and GreetingGenerator.gen as the print-layout
// program uses it.

#include "printlayout/engine/Page.h"
#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/generators/Greeting/CardWizard.h"
#include "printlayout/papersheet/tests/PaperSheetFixture.h"
#include "printlayout/testing/GeneratorModuleHarness.h"
#include "printlayout/testing/HarnessGeneratorHost.h"

#include "platform/ui/TestLayout.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

namespace {

QString PageLabel(QWidget* wizard)
{
    for (QLabel* label : wizard->findChildren<QLabel*>())
        if (label->property("lumvexControlId").toInt() == CCardPageTemplate::IDC_PAGE_LABEL && label->isVisible())
            return label->text();
    return {};
}

QListWidget* List(QWidget* wizard, int id)
{
    for (QListWidget* list : wizard->findChildren<QListWidget*>())
        if (list->property("lumvexControlId").toInt() == id && list->isVisible())
            return list;
    return nullptr;
}

void SelectStyle(QWidget* wizard, int style)
{
    QListWidget* styles = List(wizard, CCardPageOne::IDC_STYLE);
    for (int row = 0; row < styles->count(); ++row)
        if (styles->item(row)->data(Qt::UserRole).toInt() == style)
            styles->setCurrentRow(row);
}

class CardWizardCase : public papersheettest::PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        ASSERT_EQ(SavePaperTypes(*MakePage()), 1);
    }

    static CPage* NewPage(int portrait)
    {
        CPage* page = GetGlobalPageManager()->New(0, 0, nullptr);
        page->SetData("Portrait", &portrait);
        return page;
    }

    // The wizard run in this process with its pages kept for a look afterwards.
    bool RunWizard(std::function<void(QWidget*)> act)
    {
        wizard = std::make_unique<CCardWizard>(&settings, &host.document);
        if (!wizard->CreatePendingPages())
            return false;
        OnModalWindow(std::move(act));
        return wizard->RunWizard();
    }

    void TearDown() override
    {
        for (CPage*& page : shownPages)
            DiscardPendingPage(page);
        if (wizard) {
            CPage* page1 = wizard->GetCardPreview()->GetPage1();
            CPage* page2 = wizard->GetCardPreview()->GetPage2();
            wizard.reset();
            DiscardPendingPage(page1);
            DiscardPendingPage(page2);
        }
        PaperSheetCase::TearDown();
    }

    // A wizard of its own on the page, as Next brings the user there; its preview pages are
    // discarded at the end of the case.
    std::unique_ptr<QWidget> WizardOnPage(int index)
    {
        auto shown = std::make_unique<CCardWizard>(&settings, &host.document);
        EXPECT_TRUE(shown->CreatePendingPages());
        shownPages.push_back(shown->GetCardPreview()->GetPage1());
        shownPages.push_back(shown->GetCardPreview()->GetPage2());
        shown->OnInitDialog();
        for (int i = 0; i < index; ++i)
            shown->PressNext();
        EXPECT_EQ(shown->ActiveIndex(), index);
        return shown;
    }

    CardSettings settings;
    HarnessGeneratorHost host;
    std::unique_ptr<CCardWizard> wizard;
    std::vector<CPage*> shownPages;
};

TEST_F(CardWizardCase, EveryPageFitsAtEveryTextScale)
{
    uitest::CodeBuiltLayoutCheck check("printlayout_generators_Greeting");
    for (int page = 0; page < 2; ++page)
        check.Expect("card wizard page " + std::to_string(page + 1), [this, page] { return WizardOnPage(page); });
}

TEST_F(CardWizardCase, AnotherStyleTurnsBackToTheFrontAndTheArrowStopsOnTheLastPage)
{
    QString onTwo, afterOther;
    bool nextOnTwo = true;
    EXPECT_FALSE(RunWizard([&](QWidget* w) {
        SelectStyle(w, 3);
        ButtonWithId(w, CCardPageTemplate::IDC_NEXT)->click();
        onTwo = PageLabel(w);
        nextOnTwo = ButtonWithId(w, CCardPageTemplate::IDC_NEXT)->isEnabled();
        SelectStyle(w, 4);
        afterOther = PageLabel(w);
        ButtonWithId(w, IDCANCEL)->click();
    }));
    EXPECT_EQ(onTwo, QStringLiteral("頁 2 之 2"));
    EXPECT_FALSE(nextOnTwo);
    EXPECT_EQ(afterOther, QStringLiteral("頁 1 之 2"));
    EXPECT_EQ(wizard->GetCardPreview()->GetShownPage(), 1);
}

TEST_F(CardWizardCase, LandscapeDocumentTurnsTheCardBeforeItsFirstBuild)
{
    host.document.AddPage(NewPage(0));
    host.document.AddTemplate(NewPage(0));
    bool landscape = false;
    ASSERT_TRUE(RunWizard([&](QWidget* w) {
        for (QRadioButton* radio : w->findChildren<QRadioButton*>())
            if (radio->property("lumvexControlId").toInt() == CCardPageOne::IDC_LANDSCAPE)
                landscape = radio->isChecked();
        ButtonWithId(w, ID_WIZNEXT)->click();
        ButtonWithId(w, ID_WIZFINISH)->click();
    }));
    EXPECT_TRUE(landscape);
    EXPECT_EQ(settings.portrait, 0);
    const CPageDim& dim = wizard->GetCardPreview()->GetPage1()->GetPageDim();
    EXPECT_GT(dim.GetRealWidth(), dim.GetRealHeight());
}

TEST_F(CardWizardCase, AddedFrameEnablesRemoveAndEmptiedTextShowsItsName)
{
    testsupport::TempDir folder;
    const std::string frameFile = folder.file("frame.png");
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(frameFile));
    bool removeBefore = true, removeAfter = false;
    ASSERT_TRUE(RunWizard([&](QWidget* w) {
        ButtonWithId(w, ID_WIZNEXT)->click();
        removeBefore = ButtonWithId(w, CCardPageTwo::IDC_REMOVE_FRAME)->isEnabled();
        OnModalWindowOf<QFileDialog>([&frameFile](QFileDialog* dialog) {
            dialog->selectFile(QString::fromStdString(frameFile));
            static_cast<QDialog*>(dialog)->accept();
        });
        ButtonWithId(w, CCardPageTwo::IDC_ADD_FRAME)->click();
        removeAfter = ButtonWithId(w, CCardPageTwo::IDC_REMOVE_FRAME)->isEnabled();
        OnModalWindowOf<QDialog>([](QDialog* entry) {
            entry->findChild<QPlainTextEdit*>()->setPlainText(QString());
            entry->accept();
        });
        ButtonWithId(w, CCardPageTwo::IDC_EDIT_TEXT)->click();
        ButtonWithId(w, ID_WIZFINISH)->click();
    }));
    EXPECT_FALSE(removeBefore);
    EXPECT_TRUE(removeAfter);
    CardPreviewWnd* preview = wizard->GetCardPreview();
    ASSERT_FALSE(preview->GetTextNames().empty());
    CTool* text = FindToolByName(preview->GetPage1(), preview->GetTextNames().front());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(static_cast<CTextObject*>(text->GetData("TextObject"))->GetText(), "");
    EXPECT_EQ(text->GetShowDisplayName(), 1);
}

// ---- The module ----------------------------------------------------------------------------

class GreetingModule : public CardWizardCase {
protected:
    static GeneratorModuleHarness module;
};

GeneratorModuleHarness GreetingModule::module(std::string(PROGRAM_LAYOUT_DIR) + "/GreetingGenerator.gen");

TEST_F(GreetingModule, InformationExportsAndValidate)
{
    ASSERT_TRUE(module.Loaded());
    int id = 0;
    EXPECT_EQ(module.GetIconData(nullptr, &id), 1);
    EXPECT_EQ(id, 6020);
    EXPECT_EQ(module.GetSplashData(nullptr, &id), 1);
    EXPECT_EQ(id, 6019);
    host.answers[GC_GET_DOCUMENT] = 7;
    EXPECT_EQ(module.Validate(&host), 7);
}

TEST_F(GreetingModule, GenerateAppendsOnePageOrTwoByStyle)
{
    ASSERT_TRUE(module.Loaded());
    struct Case {
        int style;
        int pages;
    };
    for (const Case c : {Case{0, 1}, Case{3, 2}}) {
        const int before = host.document.GetNumPages();
        host.pagesAdded.clear();
        OnModalWindow([c](QWidget* w) {
            SelectStyle(w, c.style);
            ButtonWithId(w, ID_WIZNEXT)->click();
            ButtonWithId(w, ID_WIZFINISH)->click();
        });
        ASSERT_EQ(module.Preferences(&host), 1) << c.style;
        EXPECT_EQ(module.Generate(&host), 1);
        EXPECT_EQ(host.document.GetNumPages(), before + c.pages) << c.style;
        ASSERT_EQ(static_cast<int>(host.pagesAdded.size()), c.pages);
        for (int i = 0; i < c.pages; ++i)
            EXPECT_EQ(host.pagesAdded[i][2], before + i);
        EXPECT_NE(host.document.GetTemplateAt(before + c.pages - 1), nullptr);
    }
}

TEST_F(GreetingModule, CancelledWizardLeavesNothingToGenerate)
{
    ASSERT_TRUE(module.Loaded());
    OnModalWindow([](QWidget* w) { ButtonWithId(w, IDCANCEL)->click(); });
    EXPECT_EQ(module.Preferences(&host), 0);
    EXPECT_EQ(module.Generate(&host), 0);
    EXPECT_EQ(host.document.GetNumPages(), 0);
}

} // namespace
