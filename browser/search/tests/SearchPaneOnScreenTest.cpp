// The search pane on a private X server with a date, a rating and a keyword condition, grabbed
// as the user would see it.

#include "browser/search/SearchAdvancedDlg.h"
#include "browser/search/SearchMainWnd.h"
#include "browser/testing/RecordingBrowser.h"
#include "editing/widgets/GroupPanelCtrl.h"
#include "model/tests/ModelTestSupport.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>

#include <cstdlib>

namespace {

// More than one colour in the lower half, where the conditions are.
void ExpectDrawnConditions(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(image.height(), 300);
    const QRgb first = image.pixel(image.width() / 2, image.height() * 3 / 4);
    bool varied = false;
    for (int y = image.height() / 2; y < image.height() - 4 && !varied; y += 2)
        for (int x = 4; x < image.width() - 4 && !varied; x += 2)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied);
}

TEST(SearchPaneOnScreen, ThreeConditionsReadAsSentences)
{
    testsupport::RunOnScreenCase({.filter = "SearchPaneOnScreenRun.DISABLED_Conditions",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = ExpectDrawnConditions});
}

class SearchPaneOnScreenRun : public ModelTest {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        ModelTest::SetUp();
    }
};

TEST_F(SearchPaneOnScreenRun, DISABLED_Conditions)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by the SearchPaneOnScreen case";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    MetadataField* date = Context().AddMetadataField(1, 11, 4, 0x10B);
    date->name = "File Created Time";
    MetadataField* rating = Context().AddMetadataField(2, kRatingTag, 0, 0x115);
    rating->name = "Rating";
    MetadataField* keywords = Context().AddMetadataField(2, 22, 9, 0x116);
    keywords->name = "Keywords";
    browsertest::RecordingBrowser browser(&Context());
    CSearchMainWnd pane(&browser);
    pane.resize(260, 560);
    CSearchAdvancedDlg& advanced = *pane.Advanced();
    ASSERT_TRUE(advanced.AddCondition(1, 11, false));
    ASSERT_TRUE(advanced.AddCondition(2, kRatingTag, false));
    ASSERT_TRUE(advanced.AddCondition(2, 22, false));
    auto& between = static_cast<CDateSearchProperty&>(*advanced.Condition(0));
    between.value1.time = {2004, 3, 0, 1, 0, 0, 0, 0};
    between.value2.time = {2004, 3, 0, 31, 23, 59, 59, 0};
    between.SetOperator(QP_BETWEEN);
    auto& stars = static_cast<CIntSearchProperty&>(*advanced.Condition(1));
    stars.SetOperator(QP_GREATER_EQUAL);
    stars.value1 = 3;
    pane.Panel()->ExpandGroup(pane.AdvancedGroup(), 1);
    pane.Panel()->Refresh();
    pane.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return pane.isVisible() && advanced.isVisible(); }, 10000));
    uitest::RunUntilDrawn();
    ASSERT_TRUE(pane.grab().toImage().save(QString::fromUtf8(shot)));
}

} // namespace
