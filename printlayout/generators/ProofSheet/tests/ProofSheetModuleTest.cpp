// ProofSheetGenerator.gen as the print-layout program uses it: the pictures handed over, the
// wizard stepping through the pages of thumbnails, and the project it generates.

#include "printlayout/engine/Frame.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Persist.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/generators/ProofSheet/ContactSheetSettings.h"
#include "printlayout/papersheet/tests/PaperSheetFixture.h"
#include "printlayout/testing/GeneratorModuleHarness.h"
#include "printlayout/testing/HarnessGeneratorHost.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <string>
#include <vector>

namespace {

class ProofSheetModule : public papersheettest::PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        ASSERT_EQ(SavePaperTypes(*MakePage()), 1);
        ASSERT_TRUE(module.Loaded());
        for (int i = 1; i <= 26; ++i)
            host.pictures.push_back(std::to_string(i));
    }

    // Next, Next, Finish; onFirstPage sees the wizard before the first Next.
    void FinishWizard(std::function<void(QWidget*)> onFirstPage = {})
    {
        OnModalWindow([onFirstPage](QWidget* wizard) {
            if (onFirstPage)
                onFirstPage(wizard);
            ButtonWithId(wizard, ID_WIZNEXT)->click();
            ButtonWithId(wizard, ID_WIZNEXT)->click();
            ButtonWithId(wizard, ID_WIZFINISH)->click();
        });
    }

    static std::vector<std::string> Pictures(CPage* page)
    {
        std::vector<std::string> files;
        for (int i = 0; i < page->GetNumTools(); ++i)
            if (CFrame* frame = page->GetToolAt(i)->GetFrame())
                files.push_back(frame->GetSignature().GetFile());
        return files;
    }

    static QString PageLabel(QWidget* wizard)
    {
        for (QLabel* label : wizard->findChildren<QLabel*>())
            if (label->property("lumvexControlId").toInt() == 5021 && label->isVisible())
                return label->text();
        return {};
    }

    static GeneratorModuleHarness module;
    HarnessGeneratorHost host;
};

GeneratorModuleHarness ProofSheetModule::module(std::string(PROGRAM_LAYOUT_DIR) + "/ProofSheetGenerator.gen");

TEST_F(ProofSheetModule, InformationExportsAndValidate)
{
    int id = 0;
    EXPECT_EQ(module.GetIconData(nullptr, &id), 1);
    EXPECT_EQ(id, 5014);
    EXPECT_EQ(module.GetSplashData(nullptr, &id), 1);
    EXPECT_EQ(id, 5015);
    // The host's answer unchanged.
    host.answers[GC_GET_DOCUMENT] = 7;
    EXPECT_EQ(module.Validate(&host), 7);
}

TEST_F(ProofSheetModule, NoPicturesFromTheHostShowsNoWizard)
{
    host.answers[GC_GET_IMAGES] = 0;
    EXPECT_EQ(module.Preferences(&host), 0);
    EXPECT_EQ(module.Generate(&host), 0);
}

TEST_F(ProofSheetModule, WizardStepsThroughThePagesAndGenerateMakesThem)
{
    CLayoutSettings& flags = GetGlobalPageManager()->GetSettings();
    flags.showMargin = 0;
    flags.usePrinterMargin = 0;
    QString first, second;
    bool nextEnabledOnLast = true;
    FinishWizard([&](QWidget* wizard) {
        first = PageLabel(wizard);
        ButtonWithId(wizard, 5022)->click();
        second = PageLabel(wizard);
        nextEnabledOnLast = ButtonWithId(wizard, 5022)->isEnabled();
    });
    ASSERT_EQ(module.Preferences(&host), 1);
    EXPECT_EQ(first, QStringLiteral("第 1 頁，共 2 頁"));
    EXPECT_EQ(second, QStringLiteral("第 2 頁，共 2 頁"));
    EXPECT_FALSE(nextEnabledOnLast);
    EXPECT_EQ(host.Count(GC_APPLY_PRINTER_MARGINS), 1);
    // The wizard's margin flags are put back.
    EXPECT_EQ(flags.showMargin, 0);
    EXPECT_EQ(flags.usePrinterMargin, 0);

    host.commands.clear();
    EXPECT_EQ(module.Generate(&host), 1);
    ASSERT_EQ(host.document.GetNumPages(), 2);
    const std::vector<std::string> last = Pictures(host.document.GetPageAt(1));
    ASSERT_EQ(last.size(), 25u);
    EXPECT_EQ(last.front(), "26");
    EXPECT_EQ(last.back(), "");
    EXPECT_EQ(host.commands.back(), GC_END_GENERATE);
    EXPECT_EQ(CPersist(ContactSheetKey()).GetInt("Use Printer Margins", -1), 1);
}

TEST_F(ProofSheetModule, AddedPicturesMakeAnotherPage)
{
    host.pictures.resize(25);
    host.morePictures = {"extra"};
    QString before, after;
    FinishWizard([&](QWidget* wizard) {
        before = PageLabel(wizard);
        ButtonWithId(wizard, 5029)->click();
        after = PageLabel(wizard);
    });
    ASSERT_EQ(module.Preferences(&host), 1);
    EXPECT_EQ(before, QStringLiteral("第 1 頁，共 1 頁"));
    EXPECT_EQ(after, QStringLiteral("第 1 頁，共 2 頁"));
    EXPECT_EQ(host.Count(GC_ADD_IMAGES), 1);
    EXPECT_EQ(module.Generate(&host), 1);
    EXPECT_EQ(host.document.GetNumPages(), 2);
}

TEST_F(ProofSheetModule, LongHeaderTextIsSavedCutOnFinish)
{
    CPersist(ContactSheetKey()).SetString("Header Content", std::string(3000, 'h'));
    FinishWizard();
    ASSERT_EQ(module.Preferences(&host), 1);
    EXPECT_EQ(CPersist(ContactSheetKey()).GetString("Header Content", "", 8192), std::string(2048, 'h'));
    EXPECT_EQ(module.Generate(&host), 1);
}

TEST_F(ProofSheetModule, CancelledWizardDropsThePictures)
{
    OnModalWindow([](QWidget* wizard) { ButtonWithId(wizard, IDCANCEL)->click(); });
    EXPECT_EQ(module.Preferences(&host), 0);
    EXPECT_EQ(module.Generate(&host), 0);
    EXPECT_EQ(host.document.GetNumPages(), 0);
}

} // namespace
