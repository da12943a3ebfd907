// The property views and the page-content dialog on a real X server, each kept as a
// screenshot of its window.
#include "PaperSheetFixture.h"

#include "printlayout/papersheet/PropertyViews.h"

#include "platform/ui/TestGrab.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>

namespace papersheettest {
namespace {

using namespace papersheet;

void Inspect(const QImage& shot)
{
    // Labels, buttons and frames: far more than a blank window's few colours.
    EXPECT_GT(uitest::DistinctColours(shot.convertToFormat(QImage::Format_RGB32), shot.rect()), 8u);
}

testsupport::OnScreenCase Case(const char* filter)
{
    return {.filter = filter,
            .width = 800,
            .height = 600,
            .screenshot = testsupport::Screenshot::OfWindow,
            .inspect = Inspect};
}

TEST(PropertyViewsOnScreen, FullView)
{
    testsupport::RunOnScreenCase(Case("PropertyViewsOnScreenRun.DISABLED_FullView"));
}

TEST(PropertyViewsOnScreen, CustomView)
{
    testsupport::RunOnScreenCase(Case("PropertyViewsOnScreenRun.DISABLED_CustomView"));
}

TEST(PropertyViewsOnScreen, PageContentDialog)
{
    testsupport::RunOnScreenCase(Case("PropertyViewsOnScreenRun.DISABLED_PageContentDialog"));
}

class PropertyViewsOnScreenRun : public PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        page_ = MakePage();
    }

    // Shows the window, waits until it is drawn and keeps its grab as the screenshot.
    void ShowAndKeep(QWidget& window)
    {
        const char* shot = std::getenv("LUMVEX_SCREENSHOT");
        ASSERT_TRUE(shot) << "run by PropertyViewsOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        window.show();
        ASSERT_TRUE(
            uitest::RunUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000));
        uitest::RunUntilDrawn();
        uitest::GrabKept(&window, shot);
    }

    void ShowView()
    {
        QSize size(0, 0);
        ASSERT_NE(page_->CreatePropertiesFormView(&holder_, size), nullptr);
        holder_.resize(size);
        ShowAndKeep(holder_);
    }

    std::unique_ptr<CPaperSheetPage> page_;
    QWidget holder_;
};

TEST_F(PropertyViewsOnScreenRun, DISABLED_FullView)
{
    page_->SetIsInEditor(1);
    ShowView();
    EXPECT_TRUE(GetDlgItem(page_->GetPropertiesView(), IDC_NEW_SIZE)->isEnabled());
}

TEST_F(PropertyViewsOnScreenRun, DISABLED_CustomView)
{
    page_->SetIsInEditor(1);
    page_->AddPaperType(1, 1.0, 1.0, CPaperSheetPage::PlaceholderName());
    page_->SetCurrentStyle(3);
    ShowView();
    EXPECT_NE(dynamic_cast<CCustomPagePropView*>(page_->GetPropertiesView()), nullptr);
}

TEST_F(PropertyViewsOnScreenRun, DISABLED_PageContentDialog)
{
    GetGlobalPageManager()->GetSettings().usePrinterMargin = 1;
    page_->SetMargins(CMarginDim(6.35, 6.35, 6.35, 12.7, 2));
    PageContentDialog dialog(page_.get(), nullptr);
    ASSERT_TRUE(dialog.OnInitDialog());
    ShowAndKeep(dialog);
    GetGlobalPageManager()->GetSettings().usePrinterMargin = 0;
}

} // namespace
} // namespace papersheettest
