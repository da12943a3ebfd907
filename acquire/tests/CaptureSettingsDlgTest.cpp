// The screen-capture settings dialog: its checks at Start, the size list, the stored choices,
// and what a finished capture becomes (the BMP file and the editor's arguments).

#include "acquire/CaptureChoices.h"
#include "acquire/CaptureDelivery.h"
#include "acquire/CaptureSettingsDlg.h"
#include "acquire/HotKeyEdit.h"
#include "desktopgrab/CaptureGeometry.h"
#include "desktopgrab/DesktopGrab.h"
#include "desktopgrab/GrabHost.h"
#include "platform/shell/Shell.h"
#include "platform/sync/NamedSync.h"
#include "platform/sync/Sync.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/XServer.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

class NoTips : public desktopgrab::IGrabHost {
public:
    void ShowTip(const std::string&, const std::string&) override {}
    void RemoveIcon() override {}
    bool OfferToClipboard(const capture::Pixels&) override { return false; }
    void Pause(int) override {}
};

class CaptureSettingsDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            warnings.push_back(box.text().toStdString());
            return IDOK;
        });
        desktopgrab::SetGrabHost(&host);
        notify = WindowHandle(&receiver);
        SetMessageProc(notify, [this](Message& m) -> LRESULT {
            done += m.message == WM_DESKTOPGRAB_DONE;
            return 0;
        });
    }
    void TearDown() override
    {
        QuitPendingCapture();
        uitest::RunUntil([this] { return started == done; }, 5000);
        SetMessageBoxHook({});
        desktopgrab::SetGrabHost(nullptr);
        SetCaptureHiddenWindows({});
    }

    std::unique_ptr<CCaptureSettingsDlg> Dialog()
    {
        auto dialog = std::make_unique<CCaptureSettingsDlg>(nullptr);
        dialog->SetPassThroughValue2(notify);
        return dialog;
    }

    std::vector<std::string> Sizes(const CCaptureSettingsDlg& dialog)
    {
        std::vector<std::string> sizes;
        for (int i = 0; i < dialog.SizeList()->count(); ++i)
            sizes.push_back(dialog.SizeList()->itemText(i).toStdString());
        return sizes;
    }

    NoTips host;
    QObject receiver;
    HWND notify = nullptr;
    int done = 0;
    int started = 0;
    std::vector<std::string> warnings;
};

TEST_F(CaptureSettingsDlgTest, WithoutAKeyStartWarnsAndKeepsNothing)
{
    auto dialog = Dialog();
    dialog->HotKey()->SetHotKey(0, 0);
    dialog->accept();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "請指定擷取螢幕使用的快速鍵。");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    CaptureChoices stored;
    EXPECT_FALSE(LoadCaptureChoices(&stored)) << "nothing was saved";
    uitest::RunPending();
    EXPECT_EQ(done, 0) << "no capture started";
}

// An empty key box says so in the program's language (the toolkit's own text is English).
TEST_F(CaptureSettingsDlgTest, AnEmptyKeyBoxSaysNone)
{
    auto dialog = Dialog();
    dialog->HotKey()->SetHotKey(0, 0);
    auto* text = dialog->HotKey()->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "");
    EXPECT_EQ(text->placeholderText(), QString::fromUtf8("無"));
}

TEST_F(CaptureSettingsDlgTest, StartKeepsTheChoicesAndStartsTheCapture)
{
    unsetenv("DISPLAY"); // the capture ends at once, and says so
    auto dialog = Dialog();
    dialog->ChooseSource(FixedRegion);
    dialog->SizeList()->setCurrentIndex(2); // "800 x 600"
    dialog->HotKey()->SetHotKey(123, kHotKeyControlCtrl);
    dialog->accept();
    ++started;
    EXPECT_TRUE(warnings.empty()) << "Ctrl+F12 is a hot key like any other";
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_TRUE(uitest::RunUntil([this] { return done == 1; }));

    CaptureChoices stored;
    ASSERT_TRUE(LoadCaptureChoices(&stored));
    EXPECT_EQ(stored.source, FixedRegion);
    EXPECT_EQ(stored.destination, kToFile);
    EXPECT_EQ(stored.virtualKey, 123);
    EXPECT_EQ(stored.hotKeyModifiers, kHotKeyControlCtrl);
    EXPECT_EQ(stored.fixedWidth, 800);
    EXPECT_EQ(stored.fixedHeight, 600);
    ASSERT_FALSE(stored.sizes.empty());
    EXPECT_EQ(stored.sizes[0], "800 x 600") << "the size used moves to the top";
    EXPECT_EQ(stored.sizes.back(), kCustomSizeEntry);

    auto again = Dialog();
    EXPECT_EQ(again->SizeList()->currentText().toStdString(), "800 x 600");
    EXPECT_EQ(again->HotKey()->VirtualKey(), 123);
    EXPECT_TRUE(again->SizeList()->isEnabled());
}

TEST_F(CaptureSettingsDlgTest, CustomSizesAreCheckedAndAddedAtTheTop)
{
    auto dialog = Dialog();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    struct Case {
        int width, height;
        const char* warning; // null: added
    } cases[] = {{800, 600, nullptr},
                 {800, 600, "輸入值已經存在。"},
                 {320, 200, nullptr},
                 {screen.width() + 1, 100, "輸入值不在有效範圍內。"},
                 {100, 0, "輸入值不在有效範圍內。"},
                 {9, 9, nullptr}};
    for (const Case& c : cases) {
        warnings.clear();
        const std::vector<std::string> before = Sizes(*dialog);
        dialog->SetSizeAsker([&c](int* width, int* height) {
            *width = c.width;
            *height = c.height;
            return true;
        });
        Q_EMIT dialog->SizeList()->activated(dialog->SizeList()->count() - 1);
        EXPECT_EQ(dialog->SizeList()->currentIndex(), 0);
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], c.warning);
            EXPECT_EQ(Sizes(*dialog), before);
        } else {
            EXPECT_TRUE(warnings.empty());
            EXPECT_EQ(Sizes(*dialog).size(), before.size() + 1);
        }
    }
    EXPECT_EQ(Sizes(*dialog)[0], "      9 x 9");
    EXPECT_EQ(Sizes(*dialog)[1], "  320 x 200") << "added although \"320 x 200\" is listed";
    EXPECT_EQ(Sizes(*dialog)[2], "  800 x 600");
}

TEST_F(CaptureSettingsDlgTest, DeleteKeepsOneSizeAndTheCustomEntry)
{
    auto dialog = Dialog();
    while (dialog->SizeList()->count() > 2) {
        dialog->SizeList()->setCurrentIndex(1);
        dialog->DeleteSelectedSize();
    }
    dialog->SizeList()->setCurrentIndex(0);
    dialog->DeleteSelectedSize();
    EXPECT_EQ(Sizes(*dialog), (std::vector<std::string>{"320 x 200", kCustomSizeEntry}));
}

TEST_F(CaptureSettingsDlgTest, SourcesAndTriggersSetWhatIsEnabled)
{
    auto dialog = Dialog();
    auto* cursor = dialog->findChild<QWidget*>(QString::number(IDC_CAPTURE_INCLUDE_CURSOR));
    auto* delay = dialog->findChild<QWidget*>(QString::number(IDC_CAPTURE_DELAY));
    struct Case {
        int source;
        bool sizes, cursor;
    } cases[] = {{Desktop, false, true}, {FixedRegion, true, false}, {SelectedRegion, false, false}, {ChildWindow, false, true}};
    for (const Case& c : cases) {
        dialog->ChooseSource(c.source);
        EXPECT_EQ(dialog->SizeList()->isEnabled(), c.sizes) << c.source;
        EXPECT_EQ(cursor->isEnabled(), c.cursor) << c.source;
    }
    dialog->ChooseTrigger(kTriggerTimer);
    EXPECT_TRUE(delay->isEnabled());
    EXPECT_FALSE(dialog->HotKey()->isEnabled());
}

TEST(HotKeyKeys, QtKeysAndVirtualKeysGoBothWays)
{
    const WORD codes[] = {'A', 'Z', '0', 112, 123, 33, 188, 221};
    for (WORD vk : codes)
        EXPECT_EQ(VirtualKeyFromQtKey(QtKeyFromVirtualKey(vk)), vk);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_F12), 123);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Launch0), 0);
}

TEST(EditorArguments, ThePathIsAnArgumentOfItsOwnWithItsSwitchBeside)
{
    const std::string file = "/home/a b/Cap.bmp";
    EXPECT_EQ(EditorArguments("/opt/LumVex/bin/lumvex7", file, false),
              (std::vector<std::string>{"/opt/LumVex/bin/lumvex7", file, "/ee"}));
    EXPECT_EQ(EditorArguments("/usr/bin/gimp", file, false), (std::vector<std::string>{"/usr/bin/gimp", file}));
    EXPECT_EQ(EditorArguments("/opt/qorphotoeditor", file, true),
              (std::vector<std::string>{"/opt/qorphotoeditor", "/[TEMP]", file}));
}

void* Block(const std::vector<std::uint8_t>& bytes)
{
    void* block = std::malloc(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

TEST(BmpWriter, TheHeaderMustFitTheBlock)
{
    testsupport::TempDir folder("lumvex-capture-bmp");
    const capture::Pixels picture{5, 3, std::vector<std::uint32_t>(15, 0xff336699u)};
    const std::vector<std::uint8_t> dib = desktopgrab::PackDib(picture);
    std::vector<std::uint8_t> tall = dib;
    tall[8] = 200; // biHeight far past the rows in the block
    std::vector<std::uint8_t> core = dib;
    core[0] = 12;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t size;
        int result;
        std::uintmax_t fileSize;
    } cases[] = {{"good.bmp", dib, dib.size(), 0, 14 + dib.size()},
                 {"tall.bmp", tall, tall.size(), 3, 0},
                 {"short.bmp", dib, 30, 3, 0},
                 {"core.bmp", core, core.size(), 0, 0}};
    for (const Case& c : cases) {
        const std::string path = folder.file(c.name);
        std::ofstream(path).close();
        EXPECT_EQ(WriteDibToBmpFile(Block(c.bytes), c.size, path), c.result) << c.name;
        EXPECT_EQ(std::filesystem::file_size(path), c.fileSize) << c.name;
    }
    EXPECT_EQ(WriteDibToBmpFile(nullptr, 0, folder.file("none.bmp")), 7);
}

// An editor that writes each argument it gets on a line of the record.
void MakeEditor(const std::string& editor, const std::string& record)
{
    std::ofstream(editor) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << record << "'\n";
    chmod(editor.c_str(), 0700);
    SetCaptureEditorPath(editor);
}

std::ptrdiff_t Lines(const std::string& path)
{
    const std::string text = testsupport::ReadFile(path);
    return std::count(text.begin(), text.end(), '\n');
}

TEST(CaptureEditor, TwoCapturesGoToCapAndCap2InTheEditorWithTheirSwitch)
{
    testsupport::TempDir folder("lumvex-capture-editor");
    const std::string record = folder.file("arguments.txt");
    MakeEditor(folder.file("LumvexEditor.sh"), record);
    const std::string desktop = shell::GetSpecialFolder(shell::SpecialFolder::Desktop);
    std::filesystem::create_directories(desktop);
    const capture::Pixels picture{40, 30, std::vector<std::uint32_t>(1200, 0xff102030u)};
    for (int i = 0; i < 2; ++i) {
        const std::vector<std::uint8_t> dib = desktopgrab::PackDib(picture);
        OpenCaptureInEditor(Block(dib), dib.size());
    }
    ASSERT_TRUE(uitest::RunUntil([&] { return Lines(record) >= 4; }));
    const std::string first = desktop + "/Cap.bmp";
    const std::string second = desktop + "/Cap_2.bmp";
    const std::string arguments = testsupport::ReadFile(record);
    EXPECT_NE(arguments.find(first + "\n/ee\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find(second + "\n/ee\n"), std::string::npos) << arguments;
    if (testsupport::Installed("identify")) {
        for (const std::string& path : {first, second})
            EXPECT_EQ(testsupport::RunTool({"identify", "-format", "%w %h %m", path}, "", folder.file("size.txt")),
                      "40 30 BMP3");
    }
    SetCaptureEditorPath({});
}

TEST(CaptureEditor, TheTemporaryModeWritesIntoTheUsersOwnRuntimeFolder)
{
    testsupport::TempDir folder("lumvex-capture-temp");
    const std::string record = folder.file("arguments.txt");
    MakeEditor(folder.file("QORPhotoEditor.sh"), record);
    const std::vector<std::uint8_t> dib = desktopgrab::PackDib({2, 2, std::vector<std::uint32_t>(4, 0xff000000u)});
    OpenCaptureInEditor(Block(dib), dib.size());
    ASSERT_TRUE(uitest::RunUntil([&] { return Lines(record) >= 2; }));
    const std::string expected = "/[TEMP]\n" + NamedObjectFolder() + "/Cap";
    EXPECT_EQ(testsupport::ReadFile(record).rfind(expected, 0), 0u) << testsupport::ReadFile(record);
    SetCaptureEditorPath({});
}

TEST_F(CaptureSettingsDlgTest, ARefusedStartRestoresTheFramesItMinimised)
{
    if (!testsupport::PrivateXServer::Available())
        GTEST_SKIP() << "Xvfb is missing";
    const std::string display = testsupport::SharedXServerDisplay(640, 480);
    ASSERT_FALSE(display.empty());
    setenv("DISPLAY", display.c_str(), 1);
    GrabberSettings pending{};
    pending.nInitCapture = kTriggerHotKey;
    pending.dwHotKey = 123u << 16 | kHotKeyAlt | kHotKeyShift;
    pending.hwndNotify = notify;
    ASSERT_NE(StartDesktopGrab(&pending), 0u);
    ++started;

    QWidget frame;
    frame.show();
    SetCaptureHiddenWindows({WindowHandle(&frame)});
    auto dialog = Dialog();
    dialog->ChooseTrigger(kTriggerTimer);
    dialog->accept();
    uitest::RunPending();
    EXPECT_FALSE(frame.isMinimized());
    EXPECT_TRUE(frame.isVisible());
}

} // namespace
