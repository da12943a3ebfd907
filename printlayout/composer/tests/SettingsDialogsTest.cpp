#include "printlayout/composer/SettingsDialogs.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Units.h"

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

#include <string>
#include <vector>

namespace {

class SettingsDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    static void Type(DialogBase& dialog, int id, const char* text)
    {
        auto* edit = qobject_cast<QLineEdit*>(dialog.Item(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(text);
    }
    static std::string Text(DialogBase& dialog, int id)
    {
        auto* edit = qobject_cast<QLineEdit*>(dialog.Item(id));
        return edit ? edit->text().toStdString() : std::string("(none)");
    }
    static void ChooseUnit(GridDialog& dialog, int unit)
    {
        auto* combo = qobject_cast<QComboBox*>(dialog.Item(1002));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findData(unit));
        dialog.OnControlNotify(1002, CBN_SELCHANGE);
    }

    std::vector<std::string> messages;
};

TEST_F(SettingsDialogs, GridStepsBelowTheUnitsMinimumAreRaisedToIt)
{
    struct Case {
        const char* typed;
        int unit;
        double stored;
    };
    const Case cases[] = {
        {"0.01", engine::UNIT_INCH, 0.038}, {"0.5", engine::UNIT_MILLIMETRE, 1.0},
        {"-3", engine::UNIT_INCH, 0.038},   {"nan", engine::UNIT_MILLIMETRE, 1.0},
        {"0.25", engine::UNIT_INCH, 0.25},  {"12.5", engine::UNIT_MILLIMETRE, 12.5},
    };
    for (const Case& c : cases) {
        CLayoutSettings settings;
        settings.grid = CPageDim(1, 1, c.unit);
        GridDialog dialog(settings);
        dialog.OnInitDialog();
        Type(dialog, 1000, c.typed);
        Type(dialog, 1001, c.typed);
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_DOUBLE_EQ(settings.grid.GetWidth(), c.stored) << c.typed;
        EXPECT_DOUBLE_EQ(settings.grid.GetHeight(), c.stored) << c.typed;
        EXPECT_EQ(settings.grid.GetUnitType(), c.unit);
    }
}

TEST_F(SettingsDialogs, AUnitChangeConvertsTheStepAndACancelKeepsIt)
{
    CLayoutSettings settings;
    settings.grid = CPageDim(0.25, 0.5, engine::UNIT_INCH);
    settings.showGrid = 1;
    GridDialog dialog(settings);
    dialog.OnInitDialog();
    EXPECT_EQ(Text(dialog, 1000), "0.250");
    ChooseUnit(dialog, engine::UNIT_MILLIMETRE);
    EXPECT_EQ(Text(dialog, 1000), "6.35");
    EXPECT_EQ(Text(dialog, 1001), "12.70");
    dialog.OnCancel();
    EXPECT_EQ(settings.grid.GetUnitType(), engine::UNIT_MILLIMETRE);
    EXPECT_NEAR(settings.grid.GetWidth(), 6.35, 1e-9);
    EXPECT_EQ(settings.showGrid, 1);
}

TEST_F(SettingsDialogs, MarginsMustLeaveRoomOnThePaperAndNoneMayBeNegative)
{
    struct Case {
        const char *left, *top, *right, *bottom;
        bool accepted;
    };
    const Case cases[] = {
        {"1", "1", "1", "9", false}, {"1", "1", "1", "8.9", true}, {"1", "1", "-0.1", "1", false},
        {"4", "1", "4", "1", true},  {"4", "1", "6", "1", false},  {"1", "nan", "1", "1", false},
    };
    for (const Case& c : cases) {
        messages.clear();
        CPage page;
        page.SetPageDim(CPageDim(10, 10, engine::UNIT_INCH));
        const CMarginDim before(0.5, 0.5, 0.5, 0.5, engine::UNIT_INCH);
        page.SetMargins(before);
        MarginDialog dialog(page);
        dialog.OnInitDialog();
        Type(dialog, 1125, c.left);
        Type(dialog, 1131, c.top);
        Type(dialog, 1126, c.right);
        Type(dialog, 1132, c.bottom);
        dialog.OnOK();
        const std::string label = std::string(c.left) + " " + c.top + " " + c.right + " " + c.bottom;
        if (c.accepted) {
            EXPECT_EQ(dialog.result(), IDOK) << label;
            EXPECT_TRUE(messages.empty()) << label;
            EXPECT_DOUBLE_EQ(page.GetMargins().GetBottom(), std::atof(c.bottom)) << label;
        } else {
            EXPECT_NE(dialog.result(), IDOK) << label;
            ASSERT_EQ(messages.size(), 1u) << label;
            EXPECT_EQ(page.GetMargins(), before) << label;
            EXPECT_EQ(Text(dialog, 1132), "0.500") << "the page's margins shown again: " << label;
        }
    }
}

} // namespace
