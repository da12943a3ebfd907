// The browser's copy and cut on a private X server, as other programs read the clipboard
// (xclip), and a cut pasted back into another folder.

#include "browser/tests/EverydayTestSupport.h"

#include "testsupport/OnScreenCase.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>


namespace browsertest {
namespace {

// Runs xclip on the clipboard with the target while the event loop serves the clipboard.
std::string Xclip(const char* target)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", QString::fromLatin1(target)});
    if (!xclip.waitForStarted(5000))
        return "(xclip did not start)";
    QElapsedTimer clock;
    clock.start();
    while (!xclip.waitForFinished(10) && clock.elapsed() < 10000)
        QCoreApplication::processEvents();
    return xclip.readAllStandardOutput().toStdString();
}

TEST(BrowserClipboardOnX11, OtherProgramsReadTheCopyAndACutPastesBack)
{
    testsupport::RunOnScreenCase({.filter = "BrowserClipboardOnX11Run.DISABLED_*",
                                  .width = 800,
                                  .height = 600,
                                  .tools = {"xclip"},
                                  .screenshot = testsupport::Screenshot::None,
                                  .ignoreLeaks = true});
}

// Run by the case above on its X server.
class BrowserClipboardOnX11Run : public EverydayFixture {};

TEST_F(BrowserClipboardOnX11Run, DISABLED_CopyCutAndPaste)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const std::string a = WriteFile("from/a.jpg"), b = WriteFile("from/with blank/b.jpg"), c = WriteFile("from/c.jpg");
    const std::string to = MakeFolder("to");
    CBrowser& browser = OpenFrame();
    browser.show();
    List(browser, Entries({a, b, c}), {0, 1, 2});
    Focus(browser, browser.GetFileList());
    ASSERT_EQ(browser.CopyToClipboard(0), 1);

    const std::string targets = Xclip("TARGETS");
    for (const char* type : {"text/uri-list", "text/plain", "text/html", "application/x-lumvex-files-to-category",
                             "x-special/gnome-copied-files"})
        EXPECT_NE(targets.find(type), std::string::npos) << type << " in " << targets;
    EXPECT_EQ(Xclip("text/plain"), a + "\r\n" + b + "\r\n" + c);
    const std::string uris = Xclip("text/uri-list");
    EXPECT_NE(uris.find("with%20blank/b.jpg"), std::string::npos) << uris;
    const std::string html = Xclip("text/html");
    EXPECT_NE(html.find("<IMG src=\"file://" + dir_.file("from/with%20blank/b.jpg") + "\">"), std::string::npos)
        << html;

    // A cut, pasted into the folder the browser shows next, moves the files and ends the cut.
    ASSERT_EQ(browser.OnCut(), 1);
    EXPECT_EQ(Xclip("x-special/gnome-copied-files").substr(0, 4), "cut\n");
    browser.NavigateToPath(to.c_str());
    jobs_->Wait();
    uitest::RunPending();
    Focus(browser, browser.GetFileList());
    browser.RouteCommand(ID_EDIT_PASTE);
    EXPECT_TRUE(std::filesystem::exists(to + "/a.jpg"));
    EXPECT_TRUE(std::filesystem::exists(to + "/b.jpg"));
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_TRUE(browser.GetPendingPasteText().empty());
}

} // namespace
} // namespace browsertest
