#include "comparator/PropertySettingsDlg.h"

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"

#include <QPlainTextEdit>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

class PropertySettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        image_.showFileName = 1;
        image_.showFileSize = 1;
        image_.metadataTemplate = "<Image:ISO speed ratings>";
        thumb_.showFileName = 1;
        thumb_.showMetadata = 0;
        dialog = std::make_unique<CDlgComparePropsMain>(nullptr, nullptr);
        dialog->SetImageSettings(image_);
        dialog->SetThumbSettings(thumb_);
        dialog->OnInitDialog();
    }

    ThumbDisplayOptions image_;
    ThumbDisplayOptions thumb_;
    std::unique_ptr<CDlgComparePropsMain> dialog;
};

TEST_F(PropertySettingsTest, EditsSurviveTabSwitchesAndOkReadsBoth)
{
    CDlgComparePropSetup* page = dialog->ImagePage();
    EXPECT_TRUE(IsDlgButtonChecked(page, IDC_PROP_FILE_SIZE));
    EXPECT_TRUE(GetDlgItem(page, IDC_PROP_CLEAR)->isEnabled()) << "a template is there";
    CheckDlgButton(page, IDC_PROP_FILE_SIZE, 0);
    dialog->Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(dialog->ImagePage()->isHidden());
    CheckDlgButton(dialog->ThumbPage(), IDC_PROP_DATE, 1);
    dialog->Tabs()->setCurrentIndex(0);
    EXPECT_FALSE(IsDlgButtonChecked(page, IDC_PROP_FILE_SIZE)) << "the image tab keeps its edit";

    dialog->OnOK();
    EXPECT_EQ(dialog->GetImageSettings().showFileSize, 0);
    EXPECT_EQ(dialog->GetImageSettings().metadataTemplate, "<Image:ISO speed ratings>");
    EXPECT_EQ(dialog->GetThumbSettings().showDate, 1);
    EXPECT_EQ(dialog->GetThumbSettings().showMetadata, 0) << "not on the page: passed through";
}

TEST_F(PropertySettingsTest, ClearEmptiesTheTemplate)
{
    CDlgComparePropSetup* page = dialog->ImagePage();
    page->OnCommand(IDC_PROP_CLEAR);
    EXPECT_TRUE(GetDlgItemText(page, IDC_PROP_TEMPLATE).empty());
    EXPECT_FALSE(GetDlgItem(page, IDC_PROP_CLEAR)->isEnabled());
    qobject_cast<QPlainTextEdit*>(GetDlgItem(page, IDC_PROP_TEMPLATE))->setPlainText("<Image:F-number>");
    EXPECT_TRUE(GetDlgItem(page, IDC_PROP_CLEAR)->isEnabled()) << "typing enables it again";
}

} // namespace
