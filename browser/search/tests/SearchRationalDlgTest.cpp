// The fraction dialog: OK waits for a denominator, a 0 typed as denominator puts the previous
// one back, and the negative tick signs the preview and the result.

#include "browser/search/SearchRationalDlg.h"
#include "platform/ui/TestHarness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class SearchRationalDlgTest : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }

    static QLineEdit* Edit(CSearchRationalDlg& dialog, int id) { return qobject_cast<QLineEdit*>(dialog.Item(id)); }
    static std::string Preview(CSearchRationalDlg& dialog)
    {
        return qobject_cast<QLabel*>(dialog.Item(IDC_RATIONAL_PREVIEW))->text().toStdString();
    }
    static bool OkEnabled(CSearchRationalDlg& dialog) { return dialog.Item(IDOK)->isEnabled(); }
};

TEST_F(SearchRationalDlgTest, NoDenominatorKeepsOkDisabledUntilOneIsTyped)
{
    CSearchRationalDlg dialog(nullptr, 0, 0, false);
    dialog.OnInitDialog();
    EXPECT_FALSE(OkEnabled(dialog));
    EXPECT_EQ(Preview(dialog), "");
    Edit(dialog, IDC_RATIONAL_NUMERATOR)->setText("3");
    EXPECT_FALSE(OkEnabled(dialog));
    Edit(dialog, IDC_RATIONAL_DENOMINATOR)->setText("");
    EXPECT_FALSE(OkEnabled(dialog));
    Edit(dialog, IDC_RATIONAL_DENOMINATOR)->setText("8");
    EXPECT_TRUE(OkEnabled(dialog));
    EXPECT_EQ(Preview(dialog), "3/8");
    EXPECT_EQ(dialog.Numerator(), 3);
    EXPECT_EQ(dialog.Denominator(), 8);
}

TEST_F(SearchRationalDlgTest, AZeroDenominatorPutsThePreviousOneBack)
{
    CSearchRationalDlg dialog(nullptr, 1, 250, false);
    dialog.OnInitDialog();
    EXPECT_TRUE(OkEnabled(dialog));
    Edit(dialog, IDC_RATIONAL_DENOMINATOR)->setText("0");
    EXPECT_EQ(Edit(dialog, IDC_RATIONAL_DENOMINATOR)->text().toStdString(), "250");
    EXPECT_EQ(dialog.Denominator(), 250);
    EXPECT_TRUE(OkEnabled(dialog));
    EXPECT_EQ(Preview(dialog), "1/250");
}

TEST_F(SearchRationalDlgTest, TheNegativeTickSignsThePreviewAndTheResult)
{
    CSearchRationalDlg dialog(nullptr, -1, 250, false);
    dialog.OnInitDialog();
    EXPECT_EQ(Edit(dialog, IDC_RATIONAL_NUMERATOR)->text().toStdString(), "1");
    qobject_cast<QAbstractButton*>(dialog.Item(IDC_RATIONAL_NEGATIVE))->click();
    EXPECT_EQ(Preview(dialog), "-1/250");
    EXPECT_TRUE(dialog.IsNegative());
    const int value = (dialog.IsNegative() ? -1 : 1) * dialog.Numerator();
    EXPECT_EQ(value, -1);
    EXPECT_EQ(dialog.Denominator(), 250);
}

} // namespace
