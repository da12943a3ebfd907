// DatebookGenerator.gen as the print-layout program uses it: its seven functions bound by name,
// the wizard run to Finish or cancelled, and the project it generates.

#include "printlayout/engine/Page.h"
#include "printlayout/engine/Persist.h"
#include "printlayout/generators/Datebook/CalendarLayout.h"
#include "printlayout/papersheet/tests/PaperSheetFixture.h"
#include "printlayout/testing/GeneratorModuleHarness.h"
#include "printlayout/testing/HarnessGeneratorHost.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include <array>
#include <string>
#include <vector>

namespace {

class DatebookModule : public papersheettest::PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        ASSERT_EQ(SavePaperTypes(*MakePage()), 1);
        ASSERT_TRUE(module.Loaded());
    }

    // Next, Next, Finish; inspect sees the wizard on its second page.
    void FinishWizard(std::function<void(QWidget*)> inspect = {})
    {
        OnModalWindow([inspect](QWidget* wizard) {
            ButtonWithId(wizard, ID_WIZNEXT)->click();
            if (inspect)
                inspect(wizard);
            ButtonWithId(wizard, ID_WIZNEXT)->click();
            ButtonWithId(wizard, ID_WIZFINISH)->click();
        });
    }

    static CPage* NewPage(int portrait)
    {
        CPage* page = GetGlobalPageManager()->New(0, 0, nullptr);
        page->SetData("Portrait", &portrait);
        return page;
    }

    static GeneratorModuleHarness module;
    HarnessGeneratorHost host;
};

GeneratorModuleHarness DatebookModule::module(std::string(PROGRAM_LAYOUT_DIR) + "/DatebookGenerator.gen");

TEST_F(DatebookModule, InformationExports)
{
    char name[64] = {};
    EXPECT_GT(module.GetGeneratorName(name, sizeof name), 0);
    EXPECT_STREQ(name, "月曆");
    char small[4] = {};
    // "月" is three bytes: a cut never splits the next character.
    EXPECT_EQ(module.GetGeneratorName(small, sizeof small), 3);
    EXPECT_EQ(module.GetGeneratorName(nullptr, 10), 0);
    void* handle = &host;
    int id = 0;
    EXPECT_EQ(module.GetIconData(&handle, &id), 1);
    EXPECT_EQ(id, 4008);
    EXPECT_EQ(module.GetSplashData(&handle, &id), 1);
    EXPECT_EQ(id, 4007);
}

TEST_F(DatebookModule, ValidateAnswersOneForAnyDocument)
{
    for (const auto& [answer, expected] : {std::array{7, 1}, std::array{1, 1}, std::array{0, 0}}) {
        host.answers[GC_GET_DOCUMENT] = answer;
        EXPECT_EQ(module.Validate(&host), expected) << answer;
    }
}

TEST_F(DatebookModule, GenerateWithoutAFinishedWizardSendsNothing)
{
    EXPECT_EQ(module.Generate(&host), 0);
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(DatebookModule, PreferencesWithoutADocumentShowsNoWizard)
{
    host.giveDocument = false;
    EXPECT_EQ(module.Preferences(&host), 0);
    EXPECT_EQ(module.Generate(&host), 0);
}

TEST_F(DatebookModule, CancelledWizardLeavesNothingToGenerate)
{
    OnModalWindow([](QWidget* wizard) { ButtonWithId(wizard, IDCANCEL)->click(); });
    EXPECT_EQ(module.Preferences(&host), 0);
    host.commands.clear();
    EXPECT_EQ(module.Generate(&host), 0);
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(DatebookModule, FinishedWizardGeneratesTheSavedProject)
{
    const CPersist key(CalendarKey());
    key.SetInt("Calendar Wizard Num Months", 16);
    key.SetInt("Calendar Wizard Cal Style", 13);
    key.SetInt("Calendar Style", 0x00010000);
    QStringList months;
    FinishWizard([&months](QWidget* wizard) {
        for (QComboBox* c : wizard->findChildren<QComboBox*>())
            if (c->property("lumvexControlId").toInt() == 4002)
                for (int i = 0; i < c->count(); ++i)
                    months << c->itemText(i);
    });
    ASSERT_EQ(module.Preferences(&host), 1);
    // The saved style asks for month numbers.
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.front(), "1");
    EXPECT_EQ(months.back(), "12");
    host.commands.clear();
    EXPECT_EQ(module.Generate(&host), 1);
    // Twelve months to a page: sixteen months on two pages, each a page and a template.
    EXPECT_EQ(host.document.GetNumPages(), 2);
    EXPECT_NE(host.document.GetTemplateAt(1), nullptr);
    EXPECT_EQ(host.pagesAdded, (std::vector<std::array<int, 3>>{{0, -1, 0}, {0, -1, 1}}));
    EXPECT_EQ(host.commands.back(), GC_END_GENERATE);
    // Consumed: a second Generate has nothing.
    EXPECT_EQ(module.Generate(&host), 0);
}

TEST_F(DatebookModule, LandscapeDocumentOpensTheWizardInLandscape)
{
    CPersist(CalendarKey()).SetInt("Generator Portrait", 1);
    host.document.AddPage(NewPage(0));
    host.document.AddTemplate(NewPage(0));
    bool landscapeChecked = false;
    FinishWizard([&landscapeChecked](QWidget* wizard) {
        for (QRadioButton* radio : wizard->findChildren<QRadioButton*>())
            if (radio->property("lumvexControlId").toInt() == 4010)
                landscapeChecked = radio->isChecked();
    });
    ASSERT_EQ(module.Preferences(&host), 1);
    EXPECT_TRUE(landscapeChecked);
    EXPECT_EQ(module.Generate(&host), 1);
    // The pages match the document's orientation, so no warning stood in the way.
    ASSERT_GE(host.document.GetNumPages(), 2);
    const int* portrait = static_cast<const int*>(host.document.GetTemplateAt(1)->GetData("Portrait"));
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(*portrait, 0);
    EXPECT_EQ(CPersist(CalendarKey()).GetInt("Generator Portrait", -1), 0);
}

// The engine's page warning answered with the radio button of that text.
void AnswerPageWarning(const QString& choice)
{
    OnModalWindow([choice](QWidget* warning) {
        for (QRadioButton* radio : warning->findChildren<QRadioButton*>())
            if (radio->text() == choice)
                radio->click();
        ButtonWithId(warning, IDOK)->click();
    });
}

TEST_F(DatebookModule, PageWarningStopsOrEmptiesTheDocument)
{
    CPersist(CalendarKey()).SetInt("Calendar Wizard Num Months", 2);
    CPersist(CalendarKey()).SetInt("Calendar Wizard Cal Style", 0);
    // The wizard follows the document's paper, so the document turns landscape only after it.
    auto turnDocument = [this](int portrait) {
        for (int i = 0; i < host.document.GetNumTemplates(); ++i)
            host.document.GetTemplateAt(i)->SetData("Portrait", &portrait);
    };
    auto generateOverLandscape = [this, turnDocument](const QString& choice) {
        turnDocument(1);
        FinishWizard();
        EXPECT_EQ(module.Preferences(&host), 1);
        turnDocument(0);
        host.commands.clear();
        host.pagesAdded.clear();
        AnswerPageWarning(choice);
        return module.Generate(&host);
    };
    host.document.AddPage(NewPage(1));
    host.document.AddTemplate(NewPage(1));

    EXPECT_EQ(generateOverLandscape(QStringLiteral("不加入頁面")), 1);
    EXPECT_EQ(host.document.GetNumPages(), 1);
    EXPECT_TRUE(host.pagesAdded.empty());
    EXPECT_EQ(host.commands.back(), GC_END_GENERATE);

    EXPECT_EQ(generateOverLandscape(QStringLiteral("先清除目前專案，再加入頁面")), 1);
    EXPECT_EQ(host.Count(GC_DOCUMENT_EMPTIED), 1);
    EXPECT_EQ(host.document.GetNumPages(), 2);
    EXPECT_EQ(host.pagesAdded, (std::vector<std::array<int, 3>>{{0, -1, 0}, {0, -1, 1}}));
}

} // namespace
