// The card's storage options dialog: what it shows, what OK stores and what Cancel keeps.

#include "acquire/wizard/SyncDeleteSettings.h"

#include "platform/ui/TestHarness.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class SyncDeleteSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::TestApplication(); }
    void TearDown() override { SetMessageBoxHook({}); }
    template <typename T> static T* Control(QWidget* dialog, int id) { return dynamic_cast<T*>(GetDlgItem(dialog, id)); }
};

TEST_F(SyncDeleteSettingsTest, AutomaticControlsFollowTheirButtonAndOkStores)
{
    SyncDeviceSettings settings;  // delete all after copying, rule 0 at 80 %
    CAcquireSyncDeleteSettings dialog(&settings, nullptr);
    dialog.OnInitDialog();
    EXPECT_TRUE(Control<QRadioButton>(&dialog, IDC_SYNC_DELETE_ALL)->isChecked());
    EXPECT_FALSE(Control<QLineEdit>(&dialog, IDC_SYNC_PERCENT)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(&dialog, IDC_SYNC_PERCENT)->text(), "80");

    Control<QRadioButton>(&dialog, IDC_SYNC_AUTOMATIC)->click();
    EXPECT_TRUE(Control<QLineEdit>(&dialog, IDC_SYNC_PERCENT)->isEnabled());
    EXPECT_TRUE(Control<QComboBox>(&dialog, IDC_SYNC_AGE_UNIT)->isEnabled());
    Control<QRadioButton>(&dialog, IDC_SYNC_RULE_AGE)->click();
    Control<QLineEdit>(&dialog, IDC_SYNC_AGE)->setText("14");
    Control<QComboBox>(&dialog, IDC_SYNC_AGE_UNIT)->setCurrentIndex(2);
    dialog.OnOK();
    EXPECT_EQ(settings.deleteOption, 3);
    EXPECT_EQ(settings.automaticRule, 2);
    EXPECT_EQ(settings.age, 14);
    EXPECT_EQ(settings.ageUnit, 2);
}

TEST_F(SyncDeleteSettingsTest, CancelAndBadNumbersKeepTheRecord)
{
    SyncDeviceSettings settings;
    {
        CAcquireSyncDeleteSettings dialog(&settings, nullptr);
        dialog.OnInitDialog();
        Control<QRadioButton>(&dialog, IDC_SYNC_KEEP)->click();
        dialog.OnCancel();
    }
    EXPECT_EQ(settings.deleteOption, 2);
    int boxes = 0;
    SetMessageBoxHook([&](QMessageBox&) {
        ++boxes;
        return IDOK;
    });
    CAcquireSyncDeleteSettings dialog(&settings, nullptr);
    dialog.OnInitDialog();
    Control<QRadioButton>(&dialog, IDC_SYNC_AUTOMATIC)->click();
    Control<QLineEdit>(&dialog, IDC_SYNC_PICTURES)->setText("");
    dialog.OnOK();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(settings.deleteOption, 2);
}

} // namespace
