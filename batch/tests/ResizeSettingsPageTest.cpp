// The resize settings page: the groups shown per operation and the fitted side disabled, the
// unit change with its rounding, the print-size spins, and what Next refuses.

#include "BatchTestSupport.h"

#include "batch/BatchResources.h"
#include "batch/ResizeJob.h"
#include "batch/ResizePages.h"
#include "controls/SpinButton.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using batchtest::MessageBoxes;

class ResizeSettingsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        wizard_ = std::make_unique<ResizeWizard>(job_);
        wizard_->sheet->OnInitDialog();
    }
    CBatchResizeDialog& Page() { return *wizard_->settings; }
    void Select(int combo, int index)
    {
        auto* box = qobject_cast<QComboBox*>(GetDlgItem(&Page(), combo));
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    void Click(int id) { qobject_cast<QAbstractButton*>(GetDlgItem(&Page(), id))->click(); }
    bool Shown(int id) { return !GetDlgItem(&Page(), id)->isHidden(); }
    bool Enabled(int id) { return GetDlgItem(&Page(), id)->isEnabled(); }

    ResizeJob job_{nullptr, nullptr, nullptr, nullptr, ""};
    std::unique_ptr<ResizeWizard> wizard_;
};

TEST_F(ResizeSettingsPage, EachOperationShowsItsGroupAndTheFittedSideIsDisabled)
{
    EXPECT_EQ(wizard_->sheet->Button(ID_WIZNEXT)->text().toStdString(), BatchString(IDS_START_RESIZE));
    EXPECT_TRUE(Shown(4451));  // pixel size by default
    EXPECT_FALSE(Shown(4306));
    EXPECT_FALSE(Shown(4453));
    Click(4472);
    EXPECT_TRUE(Shown(4306));
    EXPECT_FALSE(Shown(4451));
    EXPECT_EQ(job_.Operation, ResizeJob::kPercentage);
    Click(4470);
    Select(4469, ResizeJob::kFitWidth);
    EXPECT_TRUE(Enabled(4451));
    EXPECT_FALSE(Enabled(4452));
    EXPECT_FALSE(Enabled(4455));
    Select(4469, ResizeJob::kFitHeight);
    EXPECT_FALSE(Enabled(4451));
    EXPECT_TRUE(Enabled(4452));
    Click(4467);  // aspect off: both sides, no fit mode
    EXPECT_TRUE(Enabled(4451));
    EXPECT_TRUE(Enabled(4452));
    EXPECT_FALSE(Enabled(4469));
}

TEST_F(ResizeSettingsPage, UnitChangeConvertsAndRoundsToHundredths)
{
    Click(4473);
    Select(4468, 1);
    EXPECT_EQ(GetDlgItemText(&Page(), 4453), "15.24");
    EXPECT_EQ(GetDlgItemText(&Page(), 4456), "10.16");
    Select(4468, 0);
    EXPECT_EQ(job_.PrintWidth, 6.0);  // 6.0000002 rounds back
    EXPECT_EQ(job_.PrintHeight, 4.0);
    SetDlgItemText(&Page(), 4453, "152.4");
    Select(4468, 2);  // inches to millimetres first, then to centimetres
    SetDlgItemText(&Page(), 4453, "152.4");
    Select(4468, 1);
    EXPECT_EQ(GetDlgItemText(&Page(), 4453), "15.24");
}

TEST_F(ResizeSettingsPage, PrintSizeSpinsStepByHundredthsAndStopAtZero)
{
    Click(4473);
    SetDlgItemText(&Page(), 4453, "0");
    auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(&Page(), 4474));
    spin->Step(false);
    EXPECT_EQ(GetDlgItemText(&Page(), 4453), "0.00");
    spin->Step(true);
    spin->Step(true);
    EXPECT_EQ(GetDlgItemText(&Page(), 4453), "0.02");
}

TEST_F(ResizeSettingsPage, NextRefusesValuesOutOfRange)
{
    const struct {
        const char* name;
        int radio;
        int edit;
        const char* text;
        UINT refusal;
        const char* good;
    } cases[] = {
        {"empty percentage", 4472, 4306, "", IDS_PERCENT_RANGE, "50"},
        {"percentage 5001", 4472, 4306, "5001", IDS_PERCENT_RANGE, "50"},
        {"pixel height 0 while fitting the width", 4470, 4452, "0", IDS_PIXEL_RANGE, "600"},
        {"print width 0.5", 4473, 4453, "0.5", IDS_PIXEL_RANGE, "6"},
        {"print width 20001", 4473, 4453, "20001", IDS_PIXEL_RANGE, "6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Click(c.radio);
        Select(4469, ResizeJob::kFitWidth);
        SetDlgItemText(&Page(), c.edit, c.text);
        MessageBoxes boxes;
        EXPECT_EQ(Page().OnWizardNext(), -1);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{BatchString(c.refusal)}));
        SetDlgItemText(&Page(), c.edit, c.good);
    }
    MessageBoxes none;
    EXPECT_EQ(Page().OnWizardNext(), 0);
    EXPECT_TRUE(none.texts.empty());
}

} // namespace
