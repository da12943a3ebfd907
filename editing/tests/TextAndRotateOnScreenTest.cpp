// The add-text and rotate sheets on a real X server: an Xvfb of its own runs this executable's
// on-screen cases, which open the sheet through the editing manager over a photo (ImageMagick's
// built-in rose) and grab the screen: a speech bubble with its text laid over the photo, and the
// thick XOR straightening line being drawn. Skipped with a message where Xvfb or ImageMagick is
// missing.

#include "editing/EditMgr.h"
#include "editing/manager/CommandDocument.h"
#include "editing/pages/BubbleTextDlg.h"
#include "editing/pages/RotatePages.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/EditPreviewBar.h"
#include "editing/testing/RecordingHost.h"
#include "editing/tools/BubbleTextTool.h"
#include "editing/tools/RotateAngleTool.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kViewWidth = 600;
constexpr int kViewHeight = 400;
// The photo, 420 x 276, centred in the view at zoom 1 (the view's centring rounds up).
constexpr int kLeft = (kViewWidth - 420) / 2 + 1;
constexpr int kTop = (kViewHeight - 276) / 2 + 1;

using Picture = std::unique_ptr<Dib, void (*)(Dib*)>;

Picture Photo()
{
    testsupport::TempDir folder("lumvex-photo");
    testsupport::RunTool({"convert", "rose:", "-resize", "420x276!", folder.file("rose.png")}, "",
                         folder.file("convert.out"));
    const QImage image = QImage(QString::fromStdString(folder.file("rose.png"))).convertToFormat(QImage::Format_BGR888);
    Picture picture(NewDib(image.width(), image.height(), 24), DeleteDib);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture->Row(y), image.constScanLine(y), static_cast<std::size_t>(3 * image.width()));
    return picture;
}

// The editing manager over a frameless view at the screen's top-left corner.
struct Editor {
    Editor()
    {
        SetMessageBoxHook([](QMessageBox&) { return IDOK; });
        panel.Create(nullptr);
        bar.Create(nullptr);
        view.setWindowFlags(Qt::FramelessWindowHint);
        view.setFrameStyle(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setGeometry(0, 0, kViewWidth, kViewHeight);
        view.show();
        manager = std::make_unique<CEditMgr>();
        manager->Attach(&view, &panel, &bar, &host, 0);
    }
    ~Editor()
    {
        manager.reset();
        uitest::RunPending();
        SetMessageBoxHook(nullptr);
    }
    void Show()
    {
        ASSERT_TRUE(photo);
        ASSERT_EQ(photo->GetWidth(), 420);
        ASSERT_TRUE(uitest::RunUntil([&] { return view.isVisible() && view.ClientWidth() == kViewWidth; }, 10000));
        manager->SetImage(photo.get(), nullptr, FALSE);
        view.SetZoom(1, 1, FALSE);
        const POINT corner = view.ImageToView(0, 0);
        ASSERT_EQ(corner.x, kLeft);
        ASSERT_EQ(corner.y, kTop);
    }
    QImage Screen()
    {
        uitest::RunUntilDrawn();
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    }

    Picture photo = Photo();
    RecordingHost host;
    CEditPanelDlg panel;
    CEditPreviewBar bar;
    CEditDIBView view;
    std::unique_ptr<CEditMgr> manager;
};

bool White(const QColor& c)
{
    return c.red() > 235 && c.green() > 235 && c.blue() > 235;
}

TEST(TextAndRotateOnScreen, ASpeechBubbleOnAPhotoShowsOnTheScreen)
{
    testsupport::RunOnScreenCase({.filter = "TextAndRotateOnScreenRun.DISABLED_SpeechBubble",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"convert"},
                                  .ignoreLeaks = true,
                                  .inspect = [](const QImage& shot) {
                                      const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
                                      // The bubble's white body beside its text, the photo around it.
                                      EXPECT_TRUE(White(screen.pixelColor(kLeft + 180, kTop + 105)));
                                      EXPECT_FALSE(White(screen.pixelColor(kLeft + 60, kTop + 200)));
                                  }});
}

TEST(TextAndRotateOnScreen, TheStraighteningLineShowsOnTheScreen)
{
    testsupport::RunOnScreenCase({.filter = "TextAndRotateOnScreenRun.DISABLED_StraighteningLine",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"convert"},
                                  .ignoreLeaks = true});
}

TEST(TextAndRotateOnScreenRun, DISABLED_SpeechBubble)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by TextAndRotateOnScreen.ASpeechBubbleOnAPhotoShowsOnTheScreen";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    Editor editor;
    editor.Show();
    ASSERT_FALSE(HasFatalFailure());
    editor.manager->OpenFilter("BUBBLETEXT", -1);
    auto* sheet = dynamic_cast<CBubbleTextDlgParent*>(editor.manager->GetCurrentSheet());
    ASSERT_NE(sheet, nullptr);
    CBubbleTextDlg& page = sheet->Page();
    CommandDocument document;
    document.CreateCommandDocument("TextTool");
    document.SetIntParameter("Border", 3);
    document.SetIntParameter("FontSize", 16);
    document.SetIntParameter("Angle", 300);
    document.SetIntParameter("TextStyle", 1);
    document.SetIntParameter("BorderColor", 0x202020);
    document.SetIntParameter("BubbleColor", 0xFFFFFF);
    document.SetIntParameter("TextColor", 0x800000);
    document.SetIntParameter("Opacity", 100);
    document.SetIntParameter("StemLength", 3);
    document.SetStringParameter("FontName", "DejaVu Sans");
    document.SetStringParameter("Text", "你好！ Hello");
    document.SetStringParameter("Rect", "150,40,330,170");
    std::string text;
    document.Write(text);
    FilterSettings settings;
    settings.SetData(static_cast<int>(text.size() + 1), text.c_str());
    page.LoadSettings(&settings);
    ASSERT_TRUE(uitest::RunUntil([&] { return !page.IsPushPending(); }));
    auto* tool = dynamic_cast<CBubbleTextTool*>(editor.manager->GetTool());
    ASSERT_NE(tool, nullptr);
    const RECT where = tool->GetBubbleRect();
    ASSERT_EQ(where.left, 150);
    ASSERT_EQ(where.bottom, 170);
    const QImage screen = editor.Screen();
    EXPECT_TRUE(White(screen.pixelColor(kLeft + 180, kTop + 105)));
    ASSERT_TRUE(screen.save(QString::fromUtf8(shot)));
}

TEST(TextAndRotateOnScreenRun, DISABLED_StraighteningLine)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by TextAndRotateOnScreen.TheStraighteningLineShowsOnTheScreen";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    Editor editor;
    editor.Show();
    ASSERT_FALSE(HasFatalFailure());
    editor.manager->OpenFilter("ROTATE", 0);
    auto* sheet = dynamic_cast<CRotateDlg*>(editor.manager->GetCurrentSheet());
    ASSERT_NE(sheet, nullptr);
    sheet->RotatePage().StartStraighten(false);
    auto* tool = dynamic_cast<CRotateAngleTool*>(editor.manager->GetTool());
    ASSERT_TRUE(tool && tool->IsActive());
    const QImage before = editor.Screen();
    // A line falling to the right, held: it stays drawn until the button goes up.
    editor.view.OnLButtonDown(MK_LBUTTON, 200, 120);
    editor.view.OnMouseMove(MK_LBUTTON, 330, 300);
    const QImage after = editor.Screen();
    // On the line every channel is turned over; well beside it nothing changed.
    for (const QPoint p : {QPoint(265, 210), QPoint(232, 165), QPoint(298, 255)}) {
        const QColor was = before.pixelColor(p), is = after.pixelColor(p);
        EXPECT_EQ(is.red(), 255 - was.red()) << p.x() << "," << p.y();
        EXPECT_EQ(is.green(), 255 - was.green());
        EXPECT_EQ(is.blue(), 255 - was.blue());
    }
    EXPECT_EQ(after.pixelColor(300, 150), before.pixelColor(300, 150));
    ASSERT_TRUE(after.save(QString::fromUtf8(shot)));
    editor.view.OnLButtonUp(0, 330, 300);
}

} // namespace
