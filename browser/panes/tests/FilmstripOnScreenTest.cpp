// The file-list area on a real X server: an Xvfb of its own runs this executable's on-screen
// case, which lays out the area in filmstrip mode (strip, tool bar with the size control, view
// pane, list), points the mouse at a JPEG picture and grabs the X screen once the view pane's
// preview has decoded it. Skipped with a message where Xvfb is missing.

#include "browser/panes/DockingShells.h"
#include "browser/panes/WrapperWnd.h"
#include "browser/panes/tests/PreviewTestSupport.h"
#include "platform/ui/Frame.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QScreen>

namespace panestest {
namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

const StringResource kStrings[] = {
    {2154, "Previous image\nPrevious"}, {2153, "Next image\nNext"},     {2156, "Rotate left\nLeft"},
    {2155, "Rotate right\nRight"},      {2138, "Edit the image\nEdit"},
};
const ToolBarResource kViewBar[] = {
    {2154, "go-previous"},         {2153, "go-next"},       {ID_SEPARATOR, nullptr}, {2156, "object-rotate-left"},
    {2155, "object-rotate-right"}, {ID_SEPARATOR, nullptr}, {2138, "document-edit"},
};

HINSTANCE Module()
{
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterStringTable("FilmstripOnScreenTest", kStrings);
        RegisterToolBar(m, CViewPane2::kToolBarResource, kViewBar);
        return m;
    }();
    return module;
}

TEST(FilmstripOnScreen, TheViewPanePreviewsAJpeg)
{
    testsupport::RunOnScreenCase(
        {.filter = "FilmstripOnScreenRun.DISABLED_PreviewAndGrab", .width = kScreenWidth, .height = kScreenHeight});
}

// Run by the case above on its X server.
class FilmstripOnScreenRun : public PreviewTest {};

class FilmstripHost : public WrapperHost {
public:
    int ListStyle() const override { return 0; }
    bool FilmstripMode() const override { return true; }
    int CellHeight() const override { return 100; }
    bool IsSelectiveBrowsing() const override { return false; }
    bool IsPaneAutoHide() const override { return false; }
    int PaneWidth() const override { return 120; }
};

TEST_F(FilmstripOnScreenRun, DISABLED_PreviewAndGrab)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by FilmstripOnScreen.TheViewPanePreviewsAJpeg";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // A fixture picture: orange on the left half, blue on the right.
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(QColor(240, 140, 20));
    for (int y = 0; y < 240; ++y)
        for (int x = 160; x < 320; ++x)
            picture.setPixelColor(x, y, QColor(20, 60, 220));
    const std::string path = dir_.file("fixture.jpg");
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "JPEG", 95));
    SetBrowserOption([](CBrowserOptions& o) { o.previewDelay = 50; });

    CommandFrame frame(Module());
    browser_->SetFrame(frame.Handle());
    FilmstripHost host;
    CWrapperWnd wrapper(host, nullptr);
    wrapper.setGeometry(0, 0, kScreenWidth, kScreenHeight);
    QWidget strip(&wrapper);
    strip.setAutoFillBackground(true);
    CLumvexToolBar toolBar("List", &wrapper);
    toolBar.addAction("Sort");
    CThumbSizeCtrl size(browser_.get(), &wrapper);
    CViewPane2 viewPane(browser_.get(), nullptr, &wrapper);
    QListWidget list(&wrapper);
    list.addItem("fixture.jpg");
    wrapper.SetChildren(&strip, &toolBar, &list, &viewPane, nullptr, &size);
    wrapper.show();
    wrapper.LayoutChildren();
    ASSERT_TRUE(uitest::RunUntil([&] { return viewPane.GetPreviewCtrl() && viewPane.isVisible(); }, 10000));

    BrowserNotification hot;
    hot.code = 13;
    hot.entry = context_->GetEntry(path);
    browser_->Notify(&hot);
    CPreviewCtrl& preview = *viewPane.GetPreviewCtrl();
    ASSERT_TRUE(uitest::RunUntil(
        [&] {
            Image* image = preview.GetImageView()->GetImage();
            return image && !preview.GetImageView()->IsLoading() && image->IsPageReady(-1);
        },
        10000));
    uitest::RunUntilDrawn();

    const QImage image =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(kScreenWidth, kScreenHeight));
    image.save(QString::fromUtf8(shot));
    // The picture is centred in the preview, fitted without enlarging: 320 x 240 in the pane.
    const QRect shown =
        preview.GetImageView()->GetImageWindow()->geometry().translated(preview.mapTo(&wrapper, QPoint(0, 0)));
    EXPECT_EQ(shown.size(), QSize(320, 240));
    const auto near = [](QColor seen, QColor wanted) {
        return std::abs(seen.red() - wanted.red()) < 24 && std::abs(seen.green() - wanted.green()) < 24 &&
               std::abs(seen.blue() - wanted.blue()) < 24;
    };
    const QPoint left = shown.center() - QPoint(80, 0);
    const QPoint right = shown.center() + QPoint(80, 0);
    EXPECT_TRUE(near(image.pixelColor(left), QColor(240, 140, 20))) << image.pixelColor(left).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(right), QColor(20, 60, 220))) << image.pixelColor(right).name().toStdString();
    // Around the picture, the preview's background.
    const QPoint outside(shown.left() - 10, shown.center().y());
    EXPECT_EQ(image.pixelColor(outside), preview.BackgroundColour());
}

} // namespace
} // namespace panestest
