// The contact-sheet wizard over a real preview page: the grid, the unit switch, gaps that
// rebuild the page only when they changed, and typed margins.

#include "printlayout/generators/ProofSheet/ContactSheetWizard.h"
#include "printlayout/engine/Frame.h"
#include "printlayout/engine/Page.h"
#include "printlayout/papersheet/tests/PaperSheetFixture.h"
#include "printlayout/testing/GeneratorModuleHarness.h"
#include "printlayout/testing/HarnessGeneratorHost.h"

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSlider>

#include <memory>
#include <vector>

namespace {

template <typename T> T* Control(QWidget* wizard, int id)
{
    for (T* control : wizard->findChildren<T*>())
        if (control->property("lumvexControlId").toInt() == id && control->isVisible())
            return control;
    return nullptr;
}

class ContactSheetWizardCase : public papersheettest::PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        ASSERT_EQ(SavePaperTypes(*MakePage()), 1);
        settings.SetDefaults();
        for (int i = 1; i <= 26; ++i) {
            CImageSignature image;
            image.SetFile(std::to_string(i));
            images.push_back(image);
        }
    }

    void TearDown() override
    {
        for (CPage*& page : shownPages)
            DiscardPendingPage(page);
        if (wizard) {
            CPage* page = wizard->GetSheetPreview()->GetPage();
            wizard.reset();
            DiscardPendingPage(page);
        }
        PaperSheetCase::TearDown();
    }

    // The wizard on its page one (grid, gaps, margins, unit) or later; act, then Cancel.
    void OnPageOne(std::function<void(QWidget*)> act, int page = 1)
    {
        wizard = std::make_unique<CCSWizard>(&settings, &images, &host.document, &host);
        ASSERT_NE(wizard->CreatePendingPage(), nullptr);
        OnModalWindow([act, page](QWidget* w) {
            for (int i = 0; i < page; ++i)
                ButtonWithId(w, ID_WIZNEXT)->click();
            act(w);
            ButtonWithId(w, IDCANCEL)->click();
        });
        wizard->RunWizard();
    }

    CTool* FirstTool() const
    {
        CPage* page = wizard->GetSheetPreview()->GetPage();
        return page->GetNumTools() ? page->GetToolAt(0) : nullptr;
    }

    // A wizard of its own on the page, as Next brings the user there; its preview page is
    // discarded at the end of the case.
    std::unique_ptr<QWidget> WizardOnPage(int index)
    {
        auto shown = std::make_unique<CCSWizard>(&settings, &images, &host.document, &host);
        shownPages.push_back(shown->CreatePendingPage());
        EXPECT_NE(shownPages.back(), nullptr);
        shown->OnInitDialog();
        for (int i = 0; i < index; ++i)
            shown->PressNext();
        EXPECT_EQ(shown->ActiveIndex(), index);
        return shown;
    }

    ContactSheetSettings settings;
    std::vector<CImageSignature> images;
    HarnessGeneratorHost host;
    std::unique_ptr<CCSWizard> wizard;
    std::vector<CPage*> shownPages;
};

TEST_F(ContactSheetWizardCase, EveryPageFitsAtEveryTextScale)
{
    uitest::CodeBuiltLayoutCheck check("printlayout_generators_ProofSheet");
    for (int page = 0; page < 3; ++page)
        check.Expect("contact sheet wizard page " + std::to_string(page + 1),
                     [this, page] { return WizardOnPage(page); });
}

TEST_F(ContactSheetWizardCase, TenByTenHoldsAHundredToAPage)
{
    OnPageOne([](QWidget* w) {
        Control<QSlider>(w, CCSPageOne::IDC_ROWS)->setValue(10);
        Control<QSlider>(w, CCSPageOne::IDC_COLUMNS)->setValue(10);
    });
    EXPECT_EQ(settings.perPage, 100);
    EXPECT_EQ(wizard->GetSheetPreview()->GetPager().GetPageCount(), 1);
}

TEST_F(ContactSheetWizardCase, MillimetresShowTheSameGapAndOnlyAChangedGapRebuilds)
{
    double shownInches = 0, shownMillimetres = 0;
    bool sameKept = false, changedRebuilt = false;
    OnPageOne([&](QWidget* w) {
        auto* gap = Control<QDoubleSpinBox>(w, CCSPageOne::IDC_HORIZONTAL);
        shownInches = gap->value();
        Q_EMIT Control<QComboBox>(w, CCSPageOne::IDC_UNIT)->activated(1);
        shownMillimetres = gap->value();
        // A rebuilt page has new tools, without this mark.
        int mark = 1;
        FirstTool()->SetData("TestMark", &mark);
        gap->setValue(6.35);
        sameKept = FirstTool()->GetData("TestMark") != nullptr;
        gap->setValue(6.5);
        changedRebuilt = FirstTool()->GetData("TestMark") == nullptr;
    });
    EXPECT_DOUBLE_EQ(shownInches, 0.25);
    EXPECT_DOUBLE_EQ(shownMillimetres, 6.35);
    EXPECT_TRUE(sameKept);
    EXPECT_TRUE(changedRebuilt);
    EXPECT_EQ(settings.metric, 1);
    EXPECT_NEAR(settings.horizontalSpace, 650, 0.01);
}

TEST_F(ContactSheetWizardCase, TypedMarginsNeedThePrinterBoxCleared)
{
    bool enabledWithPrinter = true, enabledWithout = false;
    OnPageOne([&](QWidget* w) {
        auto* top = Control<QDoubleSpinBox>(w, CCSPageOne::IDC_TOP);
        enabledWithPrinter = top->isEnabled();
        Control<QCheckBox>(w, CCSPageOne::IDC_PRINTER_MARGINS)->click();
        enabledWithout = top->isEnabled();
        top->setValue(1.0);
    });
    EXPECT_FALSE(enabledWithPrinter);
    EXPECT_TRUE(enabledWithout);
    EXPECT_EQ(settings.usePrinterMargins, 0);
    EXPECT_NEAR(settings.margins.GetRealTop(), 2540, 0.01);
    EXPECT_NEAR(wizard->GetSheetPreview()->GetPage()->GetMargins().GetRealTop(), 2540, 0.01);
}

TEST_F(ContactSheetWizardCase, FrameStyleReachesEveryThumbnail)
{
    OnPageOne(
        [](QWidget* w) {
            // The thumbnail's own property dialog.
            OnModalWindowOf<QDialog>([](QDialog* dialog) {
                for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
                    if (box->text() == QStringLiteral("邊框"))
                        box->setChecked(true);
                dialog->findChild<QDoubleSpinBox*>()->setValue(3);
                dialog->accept();
            });
            ButtonWithId(w, CCSPageTwo::IDC_FRAME_STYLE)->click();
        },
        2);
    EXPECT_EQ(settings.border, 1);
    EXPECT_DOUBLE_EQ(settings.borderWidth, 3);
    CPage* page = wizard->GetSheetPreview()->GetPage();
    int frames = 0;
    for (int i = 0; i < page->GetNumTools(); ++i) {
        CTool* tool = page->GetToolAt(i);
        if (!tool->GetFrame())
            continue;
        ++frames;
        EXPECT_EQ(*static_cast<const int*>(tool->GetData("Border")), 1) << i;
        EXPECT_DOUBLE_EQ(*static_cast<const double*>(tool->GetData("BorderWidth")), 3) << i;
    }
    EXPECT_EQ(frames, 25);
}

TEST_F(ContactSheetWizardCase, CancelledFrameStyleChangesNothing)
{
    OnPageOne(
        [](QWidget* w) {
            OnModalWindowOf<QDialog>([](QDialog* dialog) {
                for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
                    box->setChecked(true);
                dialog->reject();
            });
            ButtonWithId(w, CCSPageTwo::IDC_FRAME_STYLE)->click();
        },
        2);
    EXPECT_EQ(settings.border, 0);
    EXPECT_EQ(settings.dropShadow, 0);
    CPage* page = wizard->GetSheetPreview()->GetPage();
    for (int i = 0; i < page->GetNumTools(); ++i) {
        if (CTool* tool = page->GetToolAt(i); tool->GetFrame()) {
            EXPECT_EQ(*static_cast<const int*>(tool->GetData("Border")), 0) << i;
        }
    }
}

} // namespace
