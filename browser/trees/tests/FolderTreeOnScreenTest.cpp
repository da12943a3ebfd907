// The Folders tree beside the file list on a real X server: an Xvfb of its own runs this
// executable's on-screen case, which clicks a fixture folder and grabs the screen (the list
// shows the folder's files), then copies and pastes folders and files through the clipboard
// that other programs (xclip) read and write. Skipped with a message where Xvfb or xclip is
// missing.

#include "browser/filelist/FileListControl.h"
#include "browser/filelist/FileListControllerBase.h"
#include "browser/testing/RecordingBrowser.h"
#include "browser/trees/FolderTreeCtrl.h"
#include "browser/trees/tests/FolderTreeFixture.h"
#include "model/EntryClipboard.h"
#include "testsupport/Tools.h"
#include "testsupport/OnScreenCase.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>

#include <cstdlib>
#include <fstream>

namespace treetest {
namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

TEST(FolderTreeOnScreen, AClickedFolderFillsTheListAndTheClipboardIsShared)
{
    testsupport::RunOnScreenCase({.filter = "FolderTreeOnScreenRun.DISABLED_ClickCopyPaste",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xclip"},
                                  .ignoreLeaks = true});
}

// The list's controller: no drop target, no overlays.
class ListController : public CFileListControllerBase {
public:
    using CFileListControllerBase::CFileListControllerBase;
    DirEntryRefCountPtr HitTestDropTarget(const POINT*, int) override { return {}; }
    void DrawOverlayIcons(int, HDC, const RECT&, bool) override {}
    bool HandleOverlayClick(int, const RECT&, POINT) override { return false; }
};

// Browsing a folder lists its files, as the view filter and the browser's controller do.
class ListingBrowser : public BrowsingRecorder {
public:
    void BrowseFolders(const CDirRefTable& folders, int add) override
    {
        BrowsingRecorder::BrowseFolders(folders, add);
        CDirRefTable files;
        for (const std::string& path : browsed)
            for (const auto& file : std::filesystem::directory_iterator(path))
                if (file.is_regular_file())
                    files.Add(context->GetEntry(file.path().string()));
        controller->SetEntries(files);
        control->Reload(0);
    }
    ListController* controller = nullptr;
    FileListControl* control = nullptr;
};

// Runs xclip with the arguments (and the input) while the event loop serves the clipboard.
std::string Xclip(const QStringList& arguments, const std::string& input = {}, QProcess* keep = nullptr)
{
    QProcess own;
    QProcess& xclip = keep ? *keep : own;
    xclip.start(QStringLiteral("xclip"), arguments);
    if (!xclip.waitForStarted(5000))
        return "(xclip did not start)";
    if (!input.empty()) {
        xclip.write(input.data(), static_cast<qint64>(input.size()));
        xclip.closeWriteChannel();
    }
    if (keep) {
        // It serves the selection until the test ends it; wait until the clipboard is its.
        uitest::RunUntil(
            [&] {
                const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                return data && data->data(kGnomeCopiedFilesMime).toStdString() == input;
            },
            5000);
        return {};
    }
    QElapsedTimer clock;
    clock.start();
    while (!xclip.waitForFinished(10) && clock.elapsed() < 10000)
        QCoreApplication::processEvents();
    return xclip.readAllStandardOutput().toStdString();
}

class FolderTreeOnScreenRun : public FolderTreeFixture {};

TEST_F(FolderTreeOnScreenRun, DISABLED_ClickCopyPaste)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by FolderTreeOnScreen.AClickedFolderFillsTheListAndTheClipboardIsShared";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    for (const char* name : {"one.jpg", "two.jpg", "three.jpg"})
        std::ofstream(dir_.file(std::string("root/Alpha/") + name)) << "jpeg";
    std::ofstream(dir_.file("moved.txt")) << "moved";
    std::ofstream(dir_.file("copied.txt")) << "copied";

    ListingBrowser browser;
    browser.context = context_.get();
    browsertest::RecordingBrowser listBrowser(context_.get());
    ListController controller(&listBrowser, 1);
    QWidget window;
    window.setGeometry(0, 0, kScreenWidth, kScreenHeight);
    auto* layout = new QHBoxLayout(&window);
    model_ = std::make_unique<CFolderTree>(context_->GetEntry(dir_.file("root")), context_.get(), 0, 0, 1);
    auto* tree = new CFolderTreeCtrl(&browser, model_.get(), nullptr, &window);
    model_->SetNotifyWindow(tree->Handle());
    auto* control = new FileListControl;
    ASSERT_TRUE(control->Create(&window, 1, &controller, false));
    layout->addWidget(tree, 1);
    layout->addWidget(control, 2);
    browser.controller = &controller;
    browser.control = control;
    window.show();
    tree->Create();
    ASSERT_TRUE(uitest::RunUntil([&] { return window.isVisible() && tree->Model().rowCount() == 1; }, 10000));
    CBaseTreeCtrl::Item root = tree->Model().item(0);
    ASSERT_TRUE(uitest::RunUntil([&] { return root->rowCount() == 4 && tree->isExpanded(root->index()); }, 10000));
    CBaseTreeCtrl::Item alpha = root->child(0);
    ASSERT_EQ(alpha->text().toStdString(), "Alpha");

    const QRect cell = tree->visualRect(alpha->index());
    const QPoint label(cell.left() + 8, cell.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, label, tree->viewport()->mapToGlobal(label), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, label, tree->viewport()->mapToGlobal(label), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &release);
    EXPECT_EQ(browser.browsed, (std::vector<std::string>{dir_.file("root/Alpha")}));
    EXPECT_EQ(controller.GetItemCount(true), 3);
    EXPECT_EQ(control->GetItemCount(), 3);
    uitest::RunUntilDrawn();
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_EQ(image.size(), QSize(kScreenWidth, kScreenHeight));
    image.save(QString::fromUtf8(shot));

    // Copy: other programs read the folder from the clipboard.
    tree->SetCaretItem(alpha);
    ASSERT_TRUE(tree->CopyCurrentFolder());
    const std::string uris = Xclip({"-o", "-selection", "clipboard", "-t", kUriListMime});
    EXPECT_NE(uris.find("file://" + dir_.file("root/Alpha")), std::string::npos) << uris;

    // A cut and a copy made by another program, pasted on a folder.
    const std::pair<const char*, const char*> marks[] = {{"cut", "moved.txt"}, {"copy", "copied.txt"}};
    for (const auto& [mark, name] : marks) {
        SCOPED_TRACE(mark);
        QProcess owner;
        Xclip({"-quiet", "-i", "-selection", "clipboard", "-t", kGnomeCopiedFilesMime},
              std::string(mark) + "\nfile://" + dir_.file(name), &owner);
        tree->SetCaretItem(root->child(1));
        EXPECT_TRUE(tree->PasteIntoCurrentFolder());
        owner.kill();
        owner.waitForFinished(5000);
        EXPECT_TRUE(std::filesystem::exists(dir_.file(std::string("root/beta/") + name)));
        EXPECT_EQ(std::filesystem::exists(dir_.file(name)), std::string(mark) == "copy");
    }
    tree->DetachFromModel();
}

} // namespace
} // namespace treetest
