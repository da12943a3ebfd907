#include "core/WindowUtils.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/ValueStore.h"
#include "testsupport/TempDir.h"

#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPaintEvent>
#include <QImageWriter>
#include <QScreen>

#include <cmath>
#include <cstring>
#include <limits>

namespace window_utils_test {

namespace {

using uitest::RunUntil;

const char kKey[] = "Software\\Qor Systems\\Lumvex\\70\\Test";

std::string Repeat(const char* piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

int Characters(const QString& text)
{
    return static_cast<int>(text.toStdU32String().size());
}

class WindowUtils : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetUserValueStore(MakeMemoryValueStore());
        SetMessageBoxHook([this](QMessageBox& box) {
            shown.push_back({box.text().toStdString(), box.windowTitle().toStdString(), box.icon()});
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        SetUserValueStore({});
        SetLastError(0);
    }

    struct Shown {
        std::string text;
        std::string caption;
        QMessageBox::Icon icon;
    };
    std::vector<Shown> shown;
};

// ---- Message boxes -------------------------------------------------------------------------

TEST_F(WindowUtils, MessageBoxesTakeTheirTextsFromTheStringTable)
{
    static const std::string longText = Repeat("圖", 300);
    static const std::string longCaption = Repeat("標", 100);
    static const StringResource strings[] = {
        {10, longText.c_str()},
        {11, longCaption.c_str()},
        {3002, "名稱不可包含下列任何字元：: * ? \" < > |"},
    };
    HINSTANCE module = RegisterStringTable("WindowUtilsTest", strings);

    EXPECT_EQ(MessageBoxResText(module, nullptr, 10, "Lumvex", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxResCaption(module, nullptr, "text", 11, MB_OK), IDOK);
    EXPECT_EQ(MessageBoxRes(module, nullptr, 10, 11, MB_OK), IDOK);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(Characters(QString::fromStdString(shown[0].text)), 256);
    EXPECT_EQ(shown[0].caption, "Lumvex");
    EXPECT_EQ(shown[1].text, "text");
    EXPECT_EQ(Characters(QString::fromStdString(shown[1].caption)), 100);  // within 256
    EXPECT_EQ(Characters(QString::fromStdString(shown[2].text)), 256);
    EXPECT_EQ(Characters(QString::fromStdString(shown[2].caption)), 80);
    EXPECT_EQ(QString::fromStdString(shown[2].caption), QString::fromStdString(Repeat("標", 80)));

    // File-operation errors: an invalid name has its own text; others the system's.
    shown.clear();
    SetLastError(ERROR_INVALID_NAME);
    EXPECT_TRUE(ShowFileOperationError(module, nullptr, 11));
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(ShowFileOperationError(module, nullptr, 11));
    SetLastError(0xDEAD);
    EXPECT_FALSE(ShowFileOperationError(module, nullptr, 11));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, strings[2].text);
    EXPECT_EQ(shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(shown[1].text, "存取被拒。");
    EXPECT_EQ(shown[1].icon, QMessageBox::Warning);
    EXPECT_EQ(Characters(QString::fromStdString(shown[1].caption)), 100);
}

TEST_F(WindowUtils, SystemErrorTexts)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(ShowSystemErrorMessage(nullptr, "Lumvex"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "系統找不到指定的檔案。");
    EXPECT_EQ(shown[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(DebugPrintLastError("opening %s", "a.jpg"));
    SetLastError(0xDEAD);
    EXPECT_FALSE(ShowSystemErrorMessage(nullptr, "Lumvex"));
    EXPECT_FALSE(DebugPrintLastError("nothing"));
    EXPECT_EQ(shown.size(), 1u);
}

// ---- Placement -----------------------------------------------------------------------------

void StorePlacement(const char* value, UINT showCmd, RECT normal)
{
    WINDOWPLACEMENT p{sizeof p, 0, showCmd, {-1, -1}, {-1, -1}, normal};
    std::vector<BYTE> data(sizeof p);
    std::memcpy(data.data(), &p, sizeof p);
    ASSERT_TRUE(UserValueStore().Save(kKey, value, data));
}

TEST_F(WindowUtils, PlacementIsSavedAndRestored)
{
    {
        QWidget window;
        window.setGeometry(40, 50, 300, 200);
        window.show();
        ASSERT_TRUE(SaveWindowPlacement(kKey, "Placement", WindowHandle(&window)));
    }
    std::vector<BYTE> data;
    ASSERT_TRUE(UserValueStore().Load(kKey, "Placement", data));
    EXPECT_EQ(data.size(), 44u);

    QWidget again;
    EXPECT_EQ(RestoreWindowPlacement(kKey, "Placement", WindowHandle(&again), SW_SHOWDEFAULT), SW_SHOWNORMAL);
    EXPECT_EQ(again.geometry(), QRect(40, 50, 300, 200));
    EXPECT_TRUE(again.isVisible());
}

TEST_F(WindowUtils, RestoredPlacementShowCommands)
{
    StorePlacement("Minimised", SW_SHOWMINIMIZED, {10, 10, 210, 110});
    struct Case {
        int given;
        int expected;
        bool maximised;
    } cases[] = {
        {SW_SHOWDEFAULT, SW_SHOWNORMAL, false},  // a stored minimised state comes back normal
        {SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED, true},
    };
    for (const Case& c : cases) {
        QWidget window;
        EXPECT_EQ(RestoreWindowPlacement(kKey, "Minimised", WindowHandle(&window), c.given), c.expected);
        EXPECT_FALSE(window.isMinimized());
        EXPECT_EQ(window.isMaximized(), c.maximised);
        EXPECT_EQ(window.normalGeometry().topLeft(), QPoint(10, 10));
    }

    // Nothing stored, or a value that is not a placement: shown with the given command.
    std::vector<BYTE> shortValue(40, 0);
    UserValueStore().Save(kKey, "Short", shortValue);
    for (const char* value : {"Missing", "Short"}) {
        QWidget window;
        EXPECT_EQ(RestoreWindowPlacement(kKey, value, WindowHandle(&window), SW_SHOWNORMAL), SW_SHOWNORMAL);
        EXPECT_TRUE(window.isVisible());
    }

    // A placement wholly off the screens is brought back onto them.
    StorePlacement("FarAway", SW_SHOWNORMAL, {30000, 30000, 30300, 30200});
    QWidget window;
    RestoreWindowPlacement(kKey, "FarAway", WindowHandle(&window), SW_SHOWDEFAULT);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->virtualGeometry().intersects(window.geometry()));
    EXPECT_EQ(window.size(), QSize(300, 200));
}

// ---- Centring ------------------------------------------------------------------------------

TEST_F(WindowUtils, CentringStaysOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    QWidget parent;
    parent.setGeometry(0, 100, 100, 100);  // at the screen's left edge
    parent.show();
    QWidget window;
    window.resize(300, 80);
    CenterWindowOverParent(WindowHandle(&window), WindowHandle(&parent));
    EXPECT_EQ(window.pos(), QPoint(0, 150 - 40));

    parent.setGeometry(200, 200, 200, 100);
    CenterWindowOverParent(WindowHandle(&window), WindowHandle(&parent));
    EXPECT_EQ(window.pos(), QPoint(300 - 150, 250 - 40));

    // No parent: the desktop; a minimised parent counts as none.
    CenterWindowOverParent(WindowHandle(&window), nullptr);
    EXPECT_EQ(window.pos(), QPoint(screen.width() / 2 - 150, screen.height() / 2 - 40));
    parent.showMinimized();
    CenterWindowOverParent(WindowHandle(&window), WindowHandle(&parent));
    EXPECT_EQ(window.pos(), QPoint(screen.width() / 2 - 150, screen.height() / 2 - 40));

    // Wider than the screen: the left edge stays at 0.
    window.resize(screen.width() + 50, 80);
    CenterWindowOverParent(WindowHandle(&window), nullptr);
    EXPECT_EQ(window.pos().x(), 0);
}

// ---- Combo-box history ---------------------------------------------------------------------

TEST_F(WindowUtils, ComboHistoryLimits)
{
    struct Case {
        int entries;
        int mostEntries;
        int mostBytes;
        const char* text;
        std::size_t expectedTexts;
    } cases[] = {
        {12, 10, 0, "entry%02d", 10},
        {12, 0, 20, "abcdefgh", 2},  // 8 characters: two of them and the final zero fit in 20 bytes
        {12, 0, 0, "e%d", 12},
        {5, 10, 0, "e%d", 5},
    };
    for (const Case& c : cases) {
        QComboBox combo;
        for (int i = 0; i < c.entries; ++i)
            combo.addItem(QString::asprintf(c.text, i));
        ASSERT_TRUE(SaveComboHistory(&combo, FALSE, c.mostEntries, c.mostBytes, kKey, "History"));
        QComboBox loaded;
        ASSERT_TRUE(LoadComboHistory(&loaded, kKey, "History"));
        ASSERT_EQ(static_cast<std::size_t>(loaded.count()), c.expectedTexts) << c.mostEntries << "/" << c.mostBytes;
        for (int i = 0; i < loaded.count(); ++i)
            EXPECT_EQ(loaded.itemText(i), combo.itemText(i));
        std::vector<BYTE> block;
        UserValueStore().Load(kKey, "History", block);
        if (c.mostBytes) {
            EXPECT_LE(block.size(), static_cast<std::size_t>(c.mostBytes));
        }
        EXPECT_EQ(block.back(), 0);
    }
}

TEST_F(WindowUtils, ComboHistoryMovesTheCurrentTextToTheTop)
{
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({"C:/相片", "D:/Photos", "E:/舊檔"});
    combo.setCurrentIndex(2);
    ASSERT_TRUE(SaveComboHistory(&combo, TRUE, 0, 0, kKey, "History"));
    EXPECT_EQ(combo.itemText(0), QString::fromUtf8("E:/舊檔"));
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 0);

    // The first entry selected: the edit text counts, and its old place (any case) goes.
    combo.setEditText("d:/photos");
    ASSERT_TRUE(SaveComboHistory(&combo, TRUE, 0, 0, kKey, "History"));
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "d:/photos");

    // An empty edit text adds nothing.
    combo.setEditText("");
    combo.setCurrentIndex(-1);
    ASSERT_TRUE(SaveComboHistory(&combo, TRUE, 0, 0, kKey, "History"));
    EXPECT_EQ(combo.count(), 3);

    QComboBox loaded;
    ASSERT_TRUE(LoadComboHistory(&loaded, kKey, "History"));
    EXPECT_EQ(loaded.count(), 3);
    EXPECT_FALSE(LoadComboHistory(&loaded, kKey, "Nothing"));

    // A stored block without its final zeros ends where the block ends.
    const char raw[] = {'a', 0, 'b', 'c'};
    UserValueStore().Save(kKey, "Raw", std::vector<BYTE>(raw, raw + sizeof raw));
    QComboBox fromRaw;
    ASSERT_TRUE(LoadComboHistory(&fromRaw, kKey, "Raw"));
    ASSERT_EQ(fromRaw.count(), 2);
    EXPECT_EQ(fromRaw.itemText(1), "bc");
}

// ---- Dialog templates ----------------------------------------------------------------------

std::intptr_t EndAtInit(HWND dialog, UINT message, WPARAM, LPARAM param)
{
    if (message == WM_INITDIALOG) {
        EndDialog(dialog, param);
        return TRUE;
    }
    return FALSE;
}

TEST_F(WindowUtils, DialogTemplatesGetTheUserInterfaceFont)
{
    static const DialogItemResource items[] = {{"Button", "確定", IDOK, 10, 10, 50, 14, 0x50010001}};
    static const DialogResource shellDialog = {"對話", 0, 0, 100, 40, DS_SETFONT, "MS Shell Dlg", 8, items, 1};
    static const DialogResource ownFont = {"對話", 0, 0, 100, 40, DS_SETFONT, "Tahoma", 8, items, 1};
    static const StringResource strings[] = {{1, "x"}};
    HINSTANCE module = RegisterStringTable("WindowUtilsDialogs", strings);
    RegisterDialog(module, 100, shellDialog);
    RegisterDialog(module, 101, ownFont);

    const DialogFont ui = UserInterfaceFont();
    std::unique_ptr<DialogTemplate> fixed = LoadDialogTemplateWithGuiFont(module, 100);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->font, ui);
    fixed = LoadDialogTemplateWithGuiFont(module, 101);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->font, (DialogFont{"Tahoma", 8}));
    EXPECT_EQ(LoadDialogTemplateWithGuiFont(module, 102), nullptr);

    EXPECT_EQ(DialogBoxWithGuiFont(module, 100, nullptr, &EndAtInit, 5), 5);
    EXPECT_EQ(DialogBoxWithGuiFont(module, 102, nullptr, &EndAtInit, 5), -1);
}

// ---- Small routines ------------------------------------------------------------------------

TEST(WindowRoutines, LightenColor)
{
    const COLORREF c = RGB(0, 100, 255);
    struct Case {
        double factor;
        COLORREF expected;
    } cases[] = {
        {0.0, c},
        {1.5, c},
        {-0.5, c},
        {std::numeric_limits<double>::quiet_NaN(), c},
        {1.0, RGB(255, 255, 255)},
        {0.5, RGB(128, 178, 255)},
        {0.1, RGB(26, 116, 255)},
    };
    for (const Case& k : cases)
        EXPECT_EQ(LightenColor(c, k.factor), k.expected) << k.factor;
}

TEST(WindowRoutines, Rectangles)
{
    RECT r;
    MakeNormalizedRect(&r, 30, 40, 10, 5);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{10, 5, 30, 40}));
    ClipNormalizedRect(&r, 130, -40, -10, 50, 0, 0, 100, 20);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{0, 0, 100, 20}));
    ClipNormalizedRect(&r, 10, 5, 30, 15, 0, 0, 100, 20);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{10, 5, 30, 15}));
}

TEST(WindowRoutines, DibPaletteSize)
{
    struct Case {
        WORD bits;
        DWORD used;
        bool core;
        WORD expected;
    } cases[] = {
        {1, 0, false, 8},   {4, 0, false, 64},  {8, 0, false, 1024}, {8, 20, false, 80},
        {24, 0, false, 0},  {16, 0, false, 0},  {8, 0, true, 768},   {1, 0, true, 6},
        {32, 0, false, 0},  {24, 3, false, 12},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER info{sizeof info, 4, 4, 1, c.bits, BI_RGB, 0, 0, 0, c.used, 0};
        BITMAPCOREHEADER core{sizeof core, 4, 4, 1, c.bits};
        EXPECT_EQ(DibPaletteSize(c.core ? static_cast<const void*>(&core) : &info), c.expected) << c.bits;
    }
}

TEST(WindowRoutines, OperatingSystemAndLibraries)
{
    EXPECT_EQ(GetPlatformId(), static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_TRUE(IsOsMajorAtLeast(5));
    EXPECT_FALSE(IsOsMajorAtLeast(6));
    EXPECT_TRUE(IsOsMajorAbove3());
    DWORD major = 0, minor = 9;
    EXPECT_EQ(GetDllVersion("C:\\Windows\\System32\\COMCTL32.DLL", &major, &minor), S_OK);
    EXPECT_EQ(major, 6u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(GetDllVersion("comctl32.dll", nullptr, &minor), E_INVALIDARG);
    EXPECT_EQ(GetDllVersion("nothing.dll", &major, &minor), E_FAIL);
}

TEST_F(WindowUtils, ScreenQueries)
{
    EXPECT_EQ(GetScreenColorDepth(), 24);  // the offscreen screen has 32 bits
    int number = -1;
    char text[8];
    QWidget window;
    EXPECT_TRUE(GetWindowMonitorDescription(WindowHandle(&window), &number, text, sizeof text));
    EXPECT_GE(number, 0);
    EXPECT_LT(std::strlen(text), sizeof text);
}

TEST_F(WindowUtils, StyleBitsAndClipboard)
{
    QWidget window;
    window.show();
    HWND hwnd = WindowHandle(&window);
    EXPECT_TRUE(ChangeWindowStyleBits(hwnd, 0x00C00000, 0x00C00000));
    EXPECT_EQ(GetWindowStyle(hwnd) & 0x00C00000, 0x00C00000u);
    EXPECT_TRUE(ChangeWindowStyleBits(hwnd, WS_VISIBLE | WS_DISABLED, WS_DISABLED));
    EXPECT_TRUE(window.isHidden());
    EXPECT_FALSE(window.isEnabled());
    EXPECT_EQ(GetWindowStyle(hwnd) & 0x00C00000, 0x00C00000u);  // bits outside the mask stay

    auto* gone = new QWidget;
    HWND goneHandle = WindowHandle(gone);
    delete gone;
    EXPECT_FALSE(ChangeWindowStyleBits(goneHandle, WS_VISIBLE, 0));

    EXPECT_FALSE(CopyTextToClipboard(nullptr));
    EXPECT_TRUE(CopyTextToClipboard("路徑 C:/相片"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("路徑 C:/相片"));
}

TEST_F(WindowUtils, ListViewCentresTheFocusedItem)
{
    QListWidget list;
    for (int i = 0; i < 100; ++i)
        list.addItem(QString::number(i));
    list.resize(200, 200);
    list.show();
    uitest::RunPending();
    list.setCurrentIndex(QModelIndex());
    EXPECT_FALSE(ListViewCenterFocusedItem(&list));  // no focused item

    list.setCurrentRow(40);
    list.scrollToItem(list.item(40), QAbstractItemView::PositionAtTop);
    const int perPage = list.viewport()->height() / list.sizeHintForRow(0);
    ASSERT_GT(perPage, 2);
    ASSERT_TRUE(ListViewCenterFocusedItem(&list));
    const QRect below = list.visualItemRect(list.item(40 + perPage / 2));
    EXPECT_TRUE(list.viewport()->rect().contains(below)) << perPage;
    EXPECT_TRUE(list.viewport()->rect().intersects(list.visualItemRect(list.item(40))));

    list.setCurrentRow(99);  // near the end: never past the last item
    ASSERT_TRUE(ListViewCenterFocusedItem(&list));
    EXPECT_TRUE(list.viewport()->rect().intersects(list.visualItemRect(list.item(99))));
}

class PaintLog : public QWidget {
public:
    std::vector<QRect> painted;

protected:
    void paintEvent(QPaintEvent* e) override { painted.push_back(e->rect()); }
};

TEST_F(WindowUtils, ScrollRepaintsTheUncoveredStripsAtOnce)
{
    PaintLog window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(RunUntil([&] { return !window.painted.empty(); }));
    window.painted.clear();
    ScrollWindowAndRepaint(WindowHandle(&window), 10, -5);
    // Painted before the event loop ran again.
    ASSERT_FALSE(window.painted.empty());
    QRegion covered;
    for (const QRect& r : window.painted)
        covered += r;
    EXPECT_TRUE(covered.contains(QRect(0, 0, 10, 100)));
    EXPECT_TRUE(covered.contains(QRect(0, 95, 200, 5)));
}

}  // namespace

namespace {

TEST_F(WindowUtils, FileIcons)
{
    const std::string folder = testsupport::RunFolder();
    // An icon file: its picture, at the size asked for.
    const std::string ico = folder + "/red.ico";
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(QImageWriter(QString::fromStdString(ico), "ico").write(red));
    QImage large = ExtractFileIcon(ico.c_str(), 0, true);
    ASSERT_FALSE(large.isNull());
    EXPECT_EQ(large.size(), QSize(32, 32));
    EXPECT_EQ(QColor(large.pixel(5, 5)), QColor(Qt::red));
    EXPECT_TRUE(ExtractFileIcon(ico.c_str(), 1, true).isNull());

    const std::string picture = folder + "/photo.jpg";
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(picture), "JPG");
    QImage typeIcon = ExtractFileIcon(picture.c_str(), 0, false);
    ASSERT_FALSE(typeIcon.isNull());
    EXPECT_EQ(typeIcon.size(), QSize(16, 16));
    EXPECT_TRUE(ExtractFileIcon(nullptr, 0, false).isNull());
}

}  // namespace

} // namespace window_utils_test
