// The browser's copy and cut on a private X server, as other programs read the clipboard
// (xclip), and a cut pasted back into another folder.

#include "browser/tests/EverydayTestSupport.h"

#include "testsupport/XServer.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>

#include <unistd.h>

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
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xclip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or xclip is missing";
    testsupport::PrivateXServer server(800, 600);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The X libraries keep caches until the process ends, which the leak checker would count.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan ? asan : "") + ":detect_leaks=0";
    const testsupport::ToolAnswer run = testsupport::RunToolAnswer(
        {"env", "DISPLAY=" + server.Display(), "LUMVEX_TEST_PLATFORM=xcb", "ASAN_OPTIONS=" + options, self,
         "--gtest_also_run_disabled_tests", "--gtest_filter=BrowserClipboardOnX11Run.DISABLED_*"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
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
