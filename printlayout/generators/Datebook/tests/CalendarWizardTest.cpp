// The calendar wizard over a real preview page: the period's spins and typed values, the
// special days read back, and fonts chosen for every calendar of the page.

#include "printlayout/generators/Datebook/CalendarWizard.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Persist.h"
#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/generators/Datebook/CalendarPreview.h"
#include "printlayout/generators/Datebook/ModFontDialog.h"
#include "printlayout/papersheet/tests/PaperSheetFixture.h"
#include "printlayout/testing/GeneratorModuleHarness.h"
#include "printlayout/testing/HarnessGeneratorHost.h"

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>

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

// The text typed into the spin and Return pressed.
int Typed(QSpinBox* spin, const QString& text)
{
    spin->findChild<QLineEdit*>()->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(spin, &press);
    return spin->value();
}

class CalendarWizardCase : public papersheettest::PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        ASSERT_EQ(SavePaperTypes(*MakePage()), 1);
    }

    void TearDown() override
    {
        for (CPage*& page : shownPages)
            DiscardPendingPage(page);
        if (wizard) {
            CPage* page = wizard->GetCalendarPreview()->GetPage();
            wizard.reset();
            DiscardPendingPage(page);
        }
        PaperSheetCase::TearDown();
    }

    bool RunWizard(std::function<void(QWidget*)> act)
    {
        wizard = std::make_unique<CCalendarWizard>(&settings, &host.document);
        if (!wizard->CreatePendingPage())
            return false;
        OnModalWindow(std::move(act));
        return wizard->RunWizard();
    }

    // A wizard of its own on the page, as Next brings the user there; its preview page is
    // discarded at the end of the case.
    std::unique_ptr<QWidget> WizardOnPage(int index)
    {
        auto shown = std::make_unique<CCalendarWizard>(&settings, &host.document);
        shownPages.push_back(shown->CreatePendingPage());
        shown->OnInitDialog();
        for (int i = 0; i < index; ++i)
            shown->PressNext();
        EXPECT_EQ(shown->ActiveIndex(), index);
        return shown;
    }

    CalendarSettings settings;
    HarnessGeneratorHost host;
    std::unique_ptr<CCalendarWizard> wizard;
    std::vector<CPage*> shownPages;
};

TEST_F(CalendarWizardCase, EveryPageAndTheFontChooserFitAtEveryTextScale)
{
    uitest::CodeBuiltLayoutCheck check("printlayout_generators_Datebook");
    for (int page = 0; page < 3; ++page)
        check.Expect("calendar wizard page " + std::to_string(page + 1), [this, page] { return WizardOnPage(page); });
    check.Expect("font chooser", [] { return std::make_unique<CModFontDialog>(); });
}

TEST_F(CalendarWizardCase, PeriodSpinsWrapAndTypedValuesAreCorrected)
{
    settings.SetDefaults();
    settings.startYear = 2037;
    struct Seen {
        int up, down, low, high, none, many;
    } seen{};
    ASSERT_TRUE(RunWizard([&](QWidget* w) {
        ButtonWithId(w, ID_WIZNEXT)->click();
        auto* year = Control<QSpinBox>(w, CCWPageTwo::IDC_YEAR);
        auto* months = Control<QSpinBox>(w, CCWPageTwo::IDC_MONTHS);
        year->stepBy(1);
        seen.up = settings.startYear;
        year->stepBy(-1);
        seen.down = settings.startYear;
        seen.low = Typed(year, "1969");
        seen.high = Typed(year, "2100");
        seen.none = Typed(months, "0");
        seen.many = Typed(months, "65");
        ButtonWithId(w, ID_WIZNEXT)->click();
        ButtonWithId(w, ID_WIZFINISH)->click();
    }));
    EXPECT_EQ(seen.up, 1970);
    EXPECT_EQ(seen.down, 2037);
    EXPECT_EQ(seen.low, 1970);
    EXPECT_EQ(seen.high, 2037);
    EXPECT_EQ(seen.none, 1);
    EXPECT_EQ(seen.many, 64);
    EXPECT_EQ(settings.startYear, 2037);
    EXPECT_EQ(settings.numMonths, 64);
}

TEST_F(CalendarWizardCase, SavedSpecialDaysCheckSundayAndSaturday)
{
    CPersist(CalendarKey()).SetInt("Special Days", 0x41);
    settings.Load();
    std::vector<bool> checked;
    ASSERT_TRUE(RunWizard([&](QWidget* w) {
        ButtonWithId(w, ID_WIZNEXT)->click();
        ButtonWithId(w, ID_WIZNEXT)->click();
        for (int day = 0; day < 7; ++day)
            checked.push_back(Control<QCheckBox>(w, CCWPageThree::IDC_SUNDAY + day)->isChecked());
        ButtonWithId(w, ID_WIZFINISH)->click();
    }));
    EXPECT_EQ(checked, (std::vector<bool>{true, false, false, false, false, false, true}));
}

TEST_F(CalendarWizardCase, DayNumberFontReachesEveryCalendar)
{
    settings.SetDefaults();
    settings.calStyle = 13;
    ASSERT_TRUE(RunWizard([&](QWidget* w) {
        ButtonWithId(w, ID_WIZNEXT)->click();
        ButtonWithId(w, ID_WIZNEXT)->click();
        OnModalWindowOf<QFontDialog>([](QFontDialog* dialog) {
            auto* chooser = dynamic_cast<CModFontDialog*>(dialog);
            ASSERT_NE(chooser, nullptr);
            chooser->SetColor(0x123456);
            static_cast<QDialog*>(dialog)->accept();
        });
        ButtonWithId(w, CCWPageThree::IDC_DATE_FONT)->click();
        ButtonWithId(w, ID_WIZFINISH)->click();
    }));
    CPage* page = wizard->GetCalendarPreview()->GetPage();
    int calendars = 0;
    for (int i = 0; i < page->GetNumTools(); ++i) {
        int size = 0;
        auto* text = static_cast<CTextObject*>(page->GetToolAt(i)->GetData("DateTextObject", &size));
        if (!text || size != static_cast<int>(sizeof(CTextObject)))
            continue;
        ++calendars;
        EXPECT_EQ(text->GetColor(), 0x123456u) << i;
    }
    EXPECT_EQ(calendars, 12);
}

TEST_F(CalendarWizardCase, SpecialDayColourReachesEveryCalendarAndCustomColoursAreKept)
{
    const CPersist designer("Software\\Qor Systems\\Tessaline\\31\\Template Designer");
    designer.SetInt("CustomColor2", 0x00FF00);
    settings.SetDefaults();
    settings.calStyle = 4;
    QColor offered;
    ASSERT_TRUE(RunWizard([&](QWidget* w) {
        ButtonWithId(w, ID_WIZNEXT)->click();
        ButtonWithId(w, ID_WIZNEXT)->click();
        OnModalWindowOf<QColorDialog>([&offered](QColorDialog* dialog) {
            offered = QColorDialog::customColor(2);
            QColorDialog::setCustomColor(5, QColor(0x10, 0x20, 0x30));
            dialog->setCurrentColor(QColor(0x56, 0x34, 0x12));
            static_cast<QDialog*>(dialog)->accept();
        });
        ButtonWithId(w, CCWPageThree::IDC_COLOR)->click();
        ButtonWithId(w, ID_WIZFINISH)->click();
    }));
    EXPECT_EQ(offered, QColor(0, 0xFF, 0));
    EXPECT_EQ(settings.specialDayColor, 0x123456u);
    EXPECT_EQ(designer.GetInt("CustomColor5", 0), 0x302010);
    CPage* page = wizard->GetCalendarPreview()->GetPage();
    int calendars = 0;
    for (int i = 0; i < page->GetNumTools(); ++i) {
        int size = 0;
        const void* month = page->GetToolAt(i)->GetData("Month", &size);
        if (!month || size != 4)
            continue;
        ++calendars;
        EXPECT_EQ(*static_cast<const int*>(page->GetToolAt(i)->GetData("SpecDayColor")), 0x123456) << i;
    }
    EXPECT_EQ(calendars, 3);
}

} // namespace
