// Drops of real files: the effects for folder targets on one mount and across two (the
// temporary folder and /dev/shm), the keys, the drop menu, failed operations, programs that
// receive one file per start, and the auto-scroll clock.

#include "browser/filelist/tests/FileListTestSupport.h"
#include "platform/files/Volumes.h"
#include "testsupport/Wait.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <sys/stat.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace filelisttest {
namespace {

std::unique_ptr<QMimeData> FilesData(const std::vector<std::string>& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    data->setUrls(urls);
    return data;
}

std::string MountOf(const std::string& path)
{
    std::vector<files::MountEntry> mounts;
    files::ReadMountTable(&mounts);
    const files::MountEntry* mount = files::FindMountFor(mounts, path);
    return mount ? mount->mountPoint : "";
}

// A folder in /dev/shm, a memory file system beside the temporary folder's.
struct ShmFolder {
    ShmFolder()
    {
        char name[] = "/dev/shm/lumvex-drop-XXXXXX";
        if (mkdtemp(name))
            path = name;
    }
    ~ShmFolder()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::string path;
};

class DropTest : public FileListTest {
protected:
    DWORD Enter(const std::vector<std::string>& files, const std::string& target, DWORD keys = MK_LBUTTON)
    {
        controller_->dropTarget = Entry(target);
        auto data = FilesData(files);
        const DWORD effect = controller_->OnDragEnter(nullptr, data.get(), keys, POINT{50, 50});
        controller_->OnDragLeave(nullptr);
        return effect;
    }
};

TEST_F(DropTest, EffectsFollowTheFoldersTheMountsAndTheKeys)
{
    const std::string folder = MakeFolder("target"), sub = MakeFolder("source/sub");
    const std::string source = dir_.file("source"), local = WriteFile("local.jpg");
    ShmFolder shm;
    ASSERT_FALSE(shm.path.empty());
    const std::string far = shm.path + "/far.jpg";
    std::ofstream(far) << "x";
    const bool twoMounts = MountOf(far) != MountOf(local);

    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::string target;
        DWORD keys;
        DWORD effect;
        bool needsTwoMounts;
    };
    const Case cases[] = {
        {"onto itself", {source}, source, MK_LBUTTON, DROPEFFECT_NONE, false},
        {"onto its parent", {sub}, source, MK_LBUTTON, DROPEFFECT_NONE, false},
        {"into its own subfolder", {source}, sub, MK_LBUTTON, DROPEFFECT_LINK, false},
        {"same mount", {local}, folder, MK_LBUTTON, DROPEFFECT_MOVE, false},
        {"other mount", {far}, folder, MK_LBUTTON, DROPEFFECT_COPY, true},
        {"one of two on another mount", {local, far}, folder, MK_LBUTTON, DROPEFFECT_COPY, true},
        {"Ctrl", {local}, folder, MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY, false},
        {"Shift", {far}, folder, MK_LBUTTON | MK_SHIFT, DROPEFFECT_MOVE, false},
        {"Ctrl+Shift", {local}, folder, MK_LBUTTON | MK_CONTROL | MK_SHIFT, DROPEFFECT_LINK, false},
        {"Alt", {local}, folder, MK_LBUTTON | MK_ALT, DROPEFFECT_LINK, false},
        {"a plain file", {local}, far, MK_LBUTTON, DROPEFFECT_NONE, false},
        {"a name beginning like the folder", {dir_.file("target2")}, folder, MK_LBUTTON, DROPEFFECT_MOVE, false},
    };
    MakeFolder("target2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsTwoMounts && !twoMounts) {
            std::printf("skipped \"%s\": /dev/shm and the temporary folder share one mount\n", c.name);
            continue;
        }
        EXPECT_EQ(Enter(c.files, c.target, c.keys), c.effect);
    }
}

TEST_F(DropTest, DropReportsOnlyTheEffectPerformed)
{
    const std::string folder = MakeFolder("target"), file = WriteFile("a.jpg");
    controller_->dropTarget = Entry(folder);
    auto data = FilesData({file});
    struct Case {
        int result;
        bool done;
        int failures;
    };
    const Case cases[] = {{0, true, 0}, {-1, false, 1}, {-8, false, 1}, {-7, false, 0}, {-11, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        controller_->operationResult = c.result;
        controller_->failures.clear();
        controller_->DroppedEntries().RemoveAll();
        EXPECT_EQ(controller_->OnDrop(nullptr, data.get(), DROPEFFECT_MOVE, POINT{1, 1}), c.done);
        EXPECT_EQ(controller_->failures.size(), static_cast<std::size_t>(c.failures));
        if (c.failures) {
            EXPECT_EQ(controller_->failures[0], folder);
        }
        EXPECT_EQ(controller_->DroppedEntries().GetCount(), c.done ? 1 : 0);
    }
    EXPECT_EQ(controller_->operations.back(), FILEOP_MOVE);
    EXPECT_TRUE(controller_->OnDrop(nullptr, data.get(), DROPEFFECT_NONE, POINT{1, 1})) << "nothing to do";
    controller_->dropTarget = Entry(file);
    EXPECT_FALSE(controller_->OnDrop(nullptr, data.get(), DROPEFFECT_COPY, POINT{1, 1})) << "onto a plain file";
}

TEST_F(DropTest, RightButtonDropOffersTheAllowedCommands)
{
    const std::string folder = MakeFolder("target"), file = WriteFile("a.jpg");
    const std::string program = WriteFile("run.sh", "#!/bin/sh\n");
    chmod(program.c_str(), 0755);
    auto data = FilesData({file});

    controller_->dropTarget = Entry(folder);
    EXPECT_EQ(controller_->OnDropEx(nullptr, data.get(), DROPEFFECT_MOVE, 7, POINT{1, 1}), -1) << "left button";
    controller_->OnDragEnter(nullptr, data.get(), MK_RBUTTON, POINT{1, 1});
    controller_->menuChoice = ID_DROP_COPY_HERE;
    EXPECT_EQ(controller_->OnDropEx(nullptr, data.get(), DROPEFFECT_MOVE, 7, POINT{1, 1}), DROPEFFECT_COPY);
    EXPECT_EQ(controller_->menuItems,
              (std::vector<UINT>{ID_DROP_MOVE_HERE, ID_DROP_COPY_HERE, ID_DROP_LINK_HERE, ID_DROP_CANCEL}));
    EXPECT_EQ(controller_->menuDefault, UINT(ID_DROP_MOVE_HERE));
    EXPECT_EQ(controller_->operations.back(), FILEOP_COPY);

    controller_->OnDragEnter(nullptr, data.get(), MK_RBUTTON, POINT{1, 1});
    controller_->operationResult = -1;
    controller_->menuChoice = ID_DROP_LINK_HERE;
    EXPECT_EQ(controller_->OnDropEx(nullptr, data.get(), DROPEFFECT_NONE, 7, POINT{1, 1}), DROPEFFECT_NONE)
        << "a failed link performed nothing";
    EXPECT_EQ(controller_->menuDefault, UINT(ID_DROP_CANCEL));

    controller_->dropTarget = Entry(program);
    controller_->OnDragEnter(nullptr, data.get(), MK_RBUTTON, POINT{1, 1});
    controller_->menuChoice = ID_DROP_SEND_TO;
    EXPECT_EQ(controller_->OnDropEx(nullptr, data.get(), DROPEFFECT_COPY, 7, POINT{1, 1}), DROPEFFECT_COPY);
    EXPECT_EQ(controller_->menuItems, (std::vector<UINT>{ID_DROP_SEND_TO, ID_DROP_CANCEL}));
    EXPECT_EQ(controller_->menuDefault, UINT(ID_DROP_SEND_TO));
    EXPECT_EQ(controller_->started.size(), 1u);
}

TEST_F(DropTest, ProgramStartsOncePerFileWithOneWholeArgument)
{
    const std::string log = dir_.file("log.txt");
    const std::string program = WriteFile("record.sh", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + log + "'\n");
    chmod(program.c_str(), 0755);
    const std::vector<std::string> files{WriteFile("one.jpg"), WriteFile("two words.jpg"), WriteFile("it's.jpg")};
    controller_->dropTarget = Entry(program);
    controller_->useRealPrograms = true;
    auto data = FilesData(files);
    EXPECT_EQ(Enter(files, program), DROPEFFECT_COPY);
    EXPECT_TRUE(controller_->OnDrop(nullptr, data.get(), DROPEFFECT_COPY, POINT{1, 1}));

    // The programs run detached: only their log says they have run.
    std::vector<std::string> lines;
    testsupport::WaitUntil([&] {
        lines.clear();
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines.size() >= 3;
    });
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected;
    for (const std::string& file : files)
        expected.push_back("1|" + file);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

TEST(DropProgram, DesktopEntryStartsItsExecLineWithTheFile)
{
    testsupport::TempDir dir("lumvex-desktop");
    const std::string entry = dir.file("viewer.desktop");
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=V\nExec=\"/opt/my viewer\" --open %f %i\n";
    EXPECT_TRUE(IsDropProgram(entry));
    EXPECT_EQ(DropProgramArguments(entry, "/p/a b.jpg"),
              (std::vector<std::string>{"/opt/my viewer", "--open", "/p/a b.jpg"}));
    const std::string noCode = dir.file("plain.desktop");
    std::ofstream(noCode) << "[Desktop Entry]\nType=Application\nExec=tool\n";
    EXPECT_EQ(DropProgramArguments(noCode, "/x"), (std::vector<std::string>{"tool", "/x"}));
    const std::string link = dir.file("link.desktop");
    std::ofstream(link) << "[Desktop Entry]\nType=Link\nURL=file:///tmp\n";
    EXPECT_FALSE(IsDropProgram(link));
    EXPECT_FALSE(IsDropProgram(dir.path()));
}

TEST_F(DropTest, AutoScrollWaitsThenSpeedsUpNearTheEdge)
{
    controller_->client = SIZE{200, 200};
    controller_->OnDragScroll(nullptr, 0, POINT{50, 50});
    EXPECT_TRUE(controller_->timers.empty()) << "inside the margin";

    controller_->OnDragScroll(nullptr, 0, POINT{10, 100});
    controller_->OnDragScroll(nullptr, 0, POINT{10, 100});
    EXPECT_EQ(controller_->timers, std::vector<UINT>{300}) << "one pending timer";

    struct Step {
        POINT cursor;
        std::vector<std::pair<bool, bool>> scrolls;
        int next; // 0: the chain ends
    };
    const Step steps[] = {
        {{10, 100}, {{true, false}}, 150 - 3 * 23},
        {{0, 100}, {{true, false}}, 51},
        {{199, 100}, {{true, true}}, 150 - 3 * 32},
        {{100, 190}, {{false, true}}, 150 - 3 * 23},
        {{5, 5}, {{true, false}, {false, false}}, 150 - 3 * 28},
        {{100, 100}, {}, 0},
    };
    for (const Step& step : steps) {
        controller_->timers.clear();
        controller_->scrolls.clear();
        controller_->cursor = step.cursor;
        controller_->OnAutoScrollTimer();
        EXPECT_EQ(controller_->scrolls, step.scrolls) << step.cursor.x << "," << step.cursor.y;
        EXPECT_EQ(controller_->timers, step.next ? std::vector<UINT>{UINT(step.next)} : std::vector<UINT>{});
    }

    controller_->OnDragScroll(nullptr, 0, POINT{10, 100});
    controller_->OnDragLeave(nullptr);
    controller_->timers.clear();
    controller_->cursor = POINT{10, 100};
    controller_->OnAutoScrollTimer();
    EXPECT_TRUE(controller_->scrolls.empty()) << "no scrolling handler after the drag left";
}

} // namespace
} // namespace filelisttest

namespace filelisttest {
namespace {

TEST_F(DropTest, QtDragEventsReachTheHandler)
{
    const std::string folder = MakeFolder("target"), file = WriteFile("a.jpg");
    controller_->dropTarget = Entry(folder);
    QWidget window;
    window.resize(200, 200);
    CMyDropTarget::RegisterFor(&window, controller_.get());
    EXPECT_TRUE(window.acceptDrops());
    auto data = FilesData({file});
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    QDragEnterEvent enter(QPoint(100, 100), offered, data.get(), Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << "Ctrl copies";

    QDragMoveEvent move(QPoint(100, 100), offered, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_EQ(move.dropAction(), Qt::MoveAction) << "same mount moves";
    EXPECT_TRUE(controller_->timers.empty()) << "far from the edges";
    QDragMoveEvent nearEdge(QPoint(5, 100), offered, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &nearEdge);
    EXPECT_EQ(controller_->timers, std::vector<UINT>{300});

    controller_->operationResult = -1;
    QDropEvent failed(QPointF(100, 100), offered, data.get(), Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &failed);
    EXPECT_FALSE(failed.isAccepted()) << "a failed move performed nothing";
    EXPECT_EQ(controller_->operations, std::vector<int>{FILEOP_MOVE});

    controller_->operationResult = 0;
    QCoreApplication::sendEvent(&window, &enter);
    QCoreApplication::sendEvent(&window, &move);
    QDropEvent dropped(QPointF(100, 100), offered, data.get(), Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    EXPECT_EQ(dropped.dropAction(), Qt::MoveAction);
    EXPECT_EQ(controller_->operations.size(), 2u);
}

} // namespace
} // namespace filelisttest
