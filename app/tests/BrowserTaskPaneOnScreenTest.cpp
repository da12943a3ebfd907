// The browser's panes and task pane on a real X server: Folders, Organize, Preview and the
// image basket docked around the list of pictures, and after one click on a picture the task
// pane holds the commands of a single selected picture. The window is saved as a picture for
// a look (LUMVEX_SCREENSHOT). The task pane's rotate button turns a picture of 16 bits a sample
// without losing them, turns a picture with a second name under both names, is greyed for a
// picture in a folder the user cannot write, and a turn that fails says so. An Xvfb of its own runs each on-screen case; skipped with a message where
// Xvfb is missing.

#include "AppTestSupport.h"

#include "BrowserListSupport.h"
#include "OnScreenSteps.h"
#include "browser/taskpane/StateManager.h"
#include "browser/taskpane/TaskButtons.h"
#include "browser/taskpane/TaskPane.h"
#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/OnScreenCase.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>


namespace {

TEST(BrowserTaskPaneOnScreen, APictureClickedShowsItsCommandsInTheTaskPane)
{
    testsupport::RunOnScreenCase({.filter = "BrowserTaskPaneOnScreenRun.DISABLED_ClickAPicture",
                                  .width = 1280,
                                  .height = 900,
                                  .screenshot = testsupport::Screenshot::OfWindow});
}

// Run by the case above on its X server.
class BrowserTaskPaneOnScreenRun : public apptest::AppFixture {};

TEST_F(BrowserTaskPaneOnScreenRun, DISABLED_ClickAPicture)
{
    const char* screenshot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(screenshot) << "run by BrowserTaskPaneOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-taskpane-pictures");
    const Qt::GlobalColor colours[] = {Qt::darkCyan, Qt::darkRed, Qt::darkGreen, Qt::darkYellow};
    for (int i = 0; i < 4; ++i) {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(colours[i]);
        ASSERT_TRUE(image.save(QString::fromStdString(pictures.file("p" + std::to_string(i) + ".jpg")), "JPEG"));
    }

    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    // The first browser loads the plug-ins. A .jpg that no decoder lists is no picture, and one
    // selected gives the mixed state.
    ASSERT_TRUE(GetFolderModelPlugIns().ListsDecoderExtension("p0.jpg"))
        << "the standard picture plug-in is missing from the program's plug-in folder";
    browser->NavigateToPath(pictures.path().c_str());
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    browser->resize(1200, 850);
    for (UINT id : {ID_PANE_FOLDERS, ID_PANE_ORGANISE, ID_PANE_PREVIEW, ID_PANE_IMAGE_BASKET})
        browser->GetPane(id)->show();
    browser->GetFolderPane()->raise();
    IBrowserList* list = browser->GetCurrentList();
    ASSERT_TRUE(uitest::RunUntil([&] { return list->GetItemCount() == 4; }, 10000));
    for (UINT id : {ID_PANE_FOLDERS, ID_PANE_ORGANISE, ID_PANE_PREVIEW, ID_PANE_IMAGE_BASKET}) {
        EXPECT_FALSE(browser->GetPane(id)->isHidden()) << id;
        EXPECT_FALSE(browser->GetPane(id)->isFloating()) << id << " is docked";
    }

    browser->activateWindow();
    list->FocusList();
    ASSERT_TRUE(uitest::RunUntil([&] { return apptest::ListHasFocus(*browser); }, 10000));
    ASSERT_TRUE(apptest::ClickListItem(*browser, 1, false));

    CDynamicDataBar* tasks = browser->GetTaskPane();
    ASSERT_TRUE(uitest::RunUntil([&] { return tasks->GetCurrentStateId() == 28; }, 10000))
        << "state " << tasks->GetCurrentStateId();
    CLumvexState* state = tasks->GetTaskList()->GetCurrentState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetName(), "FileList_SingleImageSelected");
    EXPECT_FALSE(state->VisibleCommands().empty());
    EXPECT_TRUE(tasks->isVisible());
    uitest::RunUntilDrawn();
    EXPECT_TRUE(uitest::Grab(browser).save(QString::fromUtf8(screenshot)));
}

TEST(BrowserTaskPaneOnScreen, TheRotateButtonKeepsDeepPicturesAndSaysWhyItCannotTurnOne)
{
    testsupport::RunOnScreenCase({.filter = "BrowserTaskPaneOnScreenRun.DISABLED_QuickRotate",
                                  .width = 1280,
                                  .height = 900,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// A picture with a second name in another folder, turned by the rotate button: the second name
// shows the turned picture too.
TEST(BrowserTaskPaneOnScreen, TheRotateButtonTurnsAPictureUnderBothItsNames)
{
    testsupport::RunOnScreenCase({.filter = "BrowserTaskPaneOnScreenRun.DISABLED_QuickRotateTwoNames",
                                  .width = 1280,
                                  .height = 900,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

namespace browser_task_pane_on_screen_test {

// The task pane's button of the command in the state shown now, when it has been drawn.
CDDBarButton* TaskButton(CBrowser& browser, UINT id)
{
    CLumvexState* state = browser.GetTaskPane()->GetTaskList()->GetCurrentState();
    if (!state)
        return nullptr;
    for (CLumvexCommand* command : state->VisibleCommands())
        if (command->button && command->button->GetCommandId() == id) {
            const RECT& r = command->button->GetRect();
            return r.right > r.left ? command->button : nullptr;
        }
    return nullptr;
}

// The picture clicked in the list, and then the single-picture state with its rotate button.
CDDBarButton* SelectPicture(CBrowser& browser, const std::string& folder, int count)
{
    browser.NavigateToPath(folder.c_str());
    IBrowserList* list = browser.GetCurrentList();
    // The list of the folder left may hold as many items: wait for the new folder's own.
    const auto listsTheFolder = [&] {
        CDirRefTable entries;
        list->GetEntries(entries, true);
        if (entries.GetCount() != count)
            return false;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            if (entries[i]->GetPath().rfind(folder + "/", 0) != 0)
                return false;
        return true;
    };
    if (!uitest::RunUntil(listsTheFolder, 10000))
        return nullptr;
    list->FocusList();
    if (!uitest::RunUntil([&] { return apptest::ListHasFocus(browser); }, 10000) ||
        !apptest::ClickListItem(browser, 0, false))
        return nullptr;
    CDDBarButton* button = nullptr;
    uitest::RunUntil(
        [&] {
            button = browser.GetTaskPane()->GetCurrentStateId() == 28 ? TaskButton(browser, 2155) : nullptr;
            return button != nullptr;
        },
        10000);
    return button;
}

bool ClickTaskButton(CBrowser& browser, CDDBarButton* button)
{
    const RECT& r = button->GetRect();
    return apptest::ClickOn(browser.GetTaskPane()->GetTaskList(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

QSize PictureSize(const std::string& path)
{
    return QImageReader(QString::fromStdString(path)).size();
}

// A folder the user cannot write while it lives (for root, which writes everywhere, made
// immutable where the file system allows it), writable again (to be removed) afterwards.
class LockedFolder {
public:
    explicit LockedFolder(std::string path) : path_(std::move(path))
    {
        std::filesystem::create_directory(path_);
    }
    ~LockedFolder()
    {
        SetImmutable(false);
        std::error_code error;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                     error);
    }
    // Whether the folder is now closed to the user.
    bool Lock()
    {
        std::error_code error;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove, error);
        if (access(path_.c_str(), W_OK) == 0)
            SetImmutable(true);
        return access(path_.c_str(), W_OK) != 0;
    }

private:
    void SetImmutable(bool on)
    {
        const int descriptor = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        if (descriptor < 0)
            return;
        int flags = 0;
        if (ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            (void)ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
        }
        close(descriptor);
    }
    std::string path_;
};

} // namespace browser_task_pane_on_screen_test

TEST_F(BrowserTaskPaneOnScreenRun, DISABLED_QuickRotate)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-quick-rotate");
    namespace self = browser_task_pane_on_screen_test;
    const std::string deepFolder = pictures.file("deep"), lockedFolder = pictures.file("locked"),
                      damagedFolder = pictures.file("damaged");
    for (const std::string& folder : {deepFolder, damagedFolder})
        std::filesystem::create_directory(folder);
    self::LockedFolder locked(lockedFolder);
    QImage deep(40, 20, QImage::Format_RGBX64);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y)
            deep.setPixelColor(x, y, QColor::fromRgba64(x * 1000 + 7, y * 3000 + 11, 40000, 65535));
    const std::string deepPicture = deepFolder + "/deep.png";
    ASSERT_TRUE(deep.save(QString::fromStdString(deepPicture), "PNG"));
    const std::string lockedPicture = lockedFolder + "/locked.png";
    ASSERT_TRUE(QImage(40, 20, QImage::Format_RGB32).save(QString::fromStdString(lockedPicture), "PNG"));
    const bool lockedForUser = locked.Lock();
    const std::string damagedPicture = damagedFolder + "/damaged.png";
    {
        // A picture cut short in its data: its header names a picture (so nothing greys the button
        // beforehand) but its rows cannot be read.
        QImage noise(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * y) & 255, (x ^ y) * 5 & 255));
        QByteArray whole;
        QBuffer buffer(&whole);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && noise.save(&buffer, "PNG"));
        std::ofstream(damagedPicture, std::ios::binary).write(whole.constData(), whole.size() / 2);
    }

    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    browser->resize(1200, 850);
    browser->activateWindow();

    // A 16-bit PNG turned to the right: its sides swap and its samples stay 16 bits.
    CDDBarButton* rotate = self::SelectPicture(*browser, deepFolder, 1);
    ASSERT_NE(rotate, nullptr) << "the rotate button of a single picture";
    EXPECT_FALSE(rotate->IsDisabled());
    ASSERT_TRUE(self::ClickTaskButton(*browser, rotate));
    ASSERT_TRUE(uitest::RunUntil([&] { return self::PictureSize(deepPicture) == QSize(20, 40); }, 10000))
        << "the picture was turned";
    const QImage turned(QString::fromStdString(deepPicture));
    EXPECT_EQ(turned.depth(), 64) << "16 bits a sample kept";
    EXPECT_EQ(turned.pixelColor(19, 0).rgba64(), deep.pixelColor(0, 0).rgba64());
    EXPECT_EQ(turned.pixelColor(0, 39).rgba64(), deep.pixelColor(39, 19).rgba64());
    EXPECT_TRUE(messageBoxes.empty());

    // In a folder the user cannot write, the button is greyed and a click turns nothing.
    if (lockedForUser) {
        rotate = self::SelectPicture(*browser, lockedFolder, 1);
        ASSERT_NE(rotate, nullptr);
        EXPECT_TRUE(uitest::RunUntil([&] { return rotate->IsDisabled(); }, 5000)) << "greyed beforehand";
        ASSERT_TRUE(self::ClickTaskButton(*browser, rotate));
        uitest::RunPending();
        EXPECT_EQ(self::PictureSize(lockedPicture), QSize(40, 20));
        EXPECT_TRUE(messageBoxes.empty());
    } else {
        std::fprintf(stderr, "The folder could not be closed to this user: its part is left out.\n");
    }

    // A picture whose rows cannot be read: the list may learn it while it reads the picture, and
    // grey the button; otherwise the turn fails and tells the user why. Either way the user knows.
    rotate = self::SelectPicture(*browser, damagedFolder, 1);
    ASSERT_NE(rotate, nullptr);
    const std::size_t told = messageBoxes.size();
    const std::uintmax_t damagedBytes = std::filesystem::file_size(damagedPicture);
    ASSERT_TRUE(self::ClickTaskButton(*browser, rotate));
    ASSERT_TRUE(uitest::RunUntil([&] { return messageBoxes.size() > told || rotate->IsDisabled(); }, 10000))
        << "neither told nor greyed";
    if (messageBoxes.size() > told)
        EXPECT_NE(messageBoxes.back().find("damaged.png"), std::string::npos) << messageBoxes.back();
    EXPECT_EQ(std::filesystem::file_size(damagedPicture), damagedBytes) << "nothing was written over the picture";
}

TEST_F(BrowserTaskPaneOnScreenRun, DISABLED_QuickRotateTwoNames)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-quick-rotate-names");
    namespace self = browser_task_pane_on_screen_test;
    const std::string shared = pictures.file("shared"), elsewhere = pictures.file("elsewhere");
    for (const std::string& folder : {shared, elsewhere})
        std::filesystem::create_directory(folder);
    const std::string picture = shared + "/shared.png", secondName = elsewhere + "/same.png";
    ASSERT_TRUE(QImage(40, 20, QImage::Format_RGB32).save(QString::fromStdString(picture), "PNG"));
    std::filesystem::create_hard_link(picture, secondName);

    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    browser->resize(1200, 850);
    browser->activateWindow();

    CDDBarButton* rotate = self::SelectPicture(*browser, shared, 1);
    ASSERT_NE(rotate, nullptr) << "the rotate button of a single picture";
    ASSERT_TRUE(self::ClickTaskButton(*browser, rotate));
    ASSERT_TRUE(uitest::RunUntil([&] { return self::PictureSize(picture) == QSize(20, 40); }, 10000))
        << "the picture was turned; told: " << testing::PrintToString(messageBoxes);
    EXPECT_EQ(self::PictureSize(secondName), QSize(20, 40)) << "its second name shows it turned";
    EXPECT_EQ(std::filesystem::hard_link_count(picture), 2u);
    EXPECT_TRUE(messageBoxes.empty());
}

} // namespace
