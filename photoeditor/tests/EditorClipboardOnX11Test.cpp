// The editor window's copy on a private X server, as other programs read the clipboard: the
// picture as a BMP file that ImageMagick's identify reads.

#include "core/RegKey.h"
#include "imaging/Dib.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/frame/EditorFrame.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Runs the program while the event loop serves the clipboard; its output.
QByteArray Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return "(did not start)";
    QElapsedTimer clock;
    clock.start();
    while (!process.waitForFinished(10) && clock.elapsed() < 10000)
        QCoreApplication::processEvents();
    return process.readAllStandardOutput();
}

TEST(EditorClipboardOnX11, OtherProgramsReadTheCopiedPicture)
{
    testsupport::RunOnScreenCase({.filter = "EditorClipboardOnX11Run.DISABLED_*",
                                  .width = 800,
                                  .height = 600,
                                  .tools = {"xclip", "identify"},
                                  .screenshot = testsupport::Screenshot::None,
                                  .ignoreLeaks = true});
}

TEST(EditorClipboardOnX11Run, DISABLED_CopyWithoutASelection)
{
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    auto list = std::make_unique<EditorWindowList>();
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    Dib* picture = NewDib(40, 30, 24);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture->SetPixel24(x, y, (x * 6) << 16 | (y * 8) << 8);
    frame->AttachPicture(PictureHolder(picture));
    frame->show();
    frame->RouteCommand(1027);

    const QString targets = QString::fromUtf8(Output("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"}));
    EXPECT_TRUE(targets.contains("image/bmp")) << targets.toStdString();
    EXPECT_FALSE(targets.contains("x-qor-photoeditor-mask")) << targets.toStdString();
    const QByteArray bmp = Output("xclip", {"-o", "-selection", "clipboard", "-t", "image/bmp"});
    testsupport::TempDir folder("lumvex-editor-clipboard");
    const QString file = QString::fromStdString(folder.file("copy.bmp"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bmp);
    out.close();
    const QString identified = QString::fromUtf8(Output("identify", {file}));
    EXPECT_TRUE(identified.contains(" BMP") && identified.contains(" 40x30 ")) << identified.toStdString();
    frame->close();
    list.reset();
    uitest::DeleteDeferred();
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
}

} // namespace
