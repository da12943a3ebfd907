// The list control on the offscreen platform: keys and ranges, type-ahead on a fake clock, hot
// tracking, renames of real files, repaints of arrived thumbnails, view modes and the empty
// text.

#include "browser/filelist/FileListControl.h"
#include "browser/filelist/ThumbFetcher.h"
#include "controls/SmallControls.h"
#include "browser/filelist/tests/FileListTestSupport.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "model/ShellGlobals.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/KeyState.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTreeView>

#include <unistd.h>

#include <climits>
#include <filesystem>

namespace filelisttest {
namespace {

class ControlTest : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        SetMode(0);
        control_ = std::make_unique<FileListControl>();
        ASSERT_TRUE(control_->Create(nullptr, 1, controller_.get(), false));
        control_->SetClock([this] { return now_; });
        control_->resize(800, 600);
        control_->show();
        Settle();
    }
    void TearDown() override
    {
        control_.reset();
        FileListTest::TearDown();
    }
    void SetMode(int mode, bool filmstrip = false)
    {
        LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
        options->flStyle = mode;
        options->filmstripMode = filmstrip ? 1 : 0;
    }
    void Fill(int n)
    {
        ListFiles(n);
        control_->Reload(0);
        Settle();
    }
    void Settle() { QApplication::processEvents(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(control_->CurrentView(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(control_->CurrentView(), &release);
    }
    void Type(const std::string& letters)
    {
        for (char c : letters)
            Key(Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
        controller_->OnIdle();
    }
    void Click(int item, Qt::KeyboardModifiers modifiers)
    {
        RECT bounds{};
        ASSERT_TRUE(control_->GetItemBounds(item, &bounds));
        const QPointF at(bounds.left + 3, bounds.top + 3);
        QWidget* viewport = control_->CurrentView()->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            modifiers);
        QApplication::sendEvent(viewport, &release);
    }
    std::vector<int> Selected()
    {
        std::vector<int> items;
        for (int i = 0; i < control_->GetItemCount(); ++i)
            if (control_->IsItemSelected(i))
                items.push_back(i);
        return items;
    }

    std::unique_ptr<FileListControl> control_;
    qint64 now_ = 1000;
};

TEST(MoveFocus, TargetsOfTheKeys)
{
    struct Case {
        const char* name;
        int key, from, rows, perRow, count;
        bool filmstrip;
        int expected;
    };
    const Case cases[] = {
        {"page up from the first page", Qt::Key_PageUp, 5, 2, 4, 40, false, 0},
        {"page up", Qt::Key_PageUp, 20, 2, 4, 40, false, 12},
        {"page down", Qt::Key_PageDown, 5, 2, 4, 40, false, 13},
        {"page down past the end", Qt::Key_PageDown, 35, 2, 4, 40, false, 39},
        {"home", Qt::Key_Home, 17, 2, 4, 40, false, 0},
        {"end", Qt::Key_End, 3, 2, 4, 40, false, 39},
        {"left at the start", Qt::Key_Left, 0, 2, 4, 40, false, 0},
        {"left", Qt::Key_Left, 9, 2, 4, 40, false, 8},
        {"right at the end", Qt::Key_Right, 39, 2, 4, 40, false, 39},
        {"up in the first row stays", Qt::Key_Up, 2, 2, 4, 40, false, 2},
        {"up", Qt::Key_Up, 6, 2, 4, 40, false, 2},
        {"down", Qt::Key_Down, 6, 2, 4, 40, false, 10},
        {"down in the last row stays", Qt::Key_Down, 38, 2, 4, 40, false, 38},
        {"filmstrip up", Qt::Key_Up, 6, 1, 4, 40, true, 6},
        {"filmstrip down", Qt::Key_Down, 6, 1, 4, 40, true, 6},
        {"filmstrip page up", Qt::Key_PageUp, 20, 1, 4, 40, true, 0},
        {"filmstrip page down", Qt::Key_PageDown, 6, 1, 4, 40, true, 39},
        {"filmstrip right", Qt::Key_Right, 6, 1, 4, 40, true, 7},
        {"empty list", Qt::Key_Down, 0, 2, 4, 0, false, -1},
        {"empty list home", Qt::Key_Home, -1, 2, 4, 0, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileListControl::MoveFocusTarget(c.key, c.from, c.rows, c.perRow, c.count, c.filmstrip), c.expected)
            << c.name;
}

TEST_F(ControlTest, ArrowsMoveTheSelectionAndShiftSelectsRanges)
{
    Fill(40);
    const int perRow = control_->GetItemsPerRow();
    ASSERT_GT(perRow, 1);
    control_->SetFocusedItem(0);
    Key(Qt::Key_Down);
    EXPECT_EQ(control_->GetFocusedItem(), perRow);
    EXPECT_EQ(Selected(), std::vector<int>{perRow});
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{perRow, perRow + 1, perRow + 2}));
    // Ctrl+Shift adds a range and keeps what was selected.
    Click(0, Qt::NoModifier);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    Click(2, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    Click(6, Qt::ControlModifier);
    Click(8, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 6, 7, 8}));
    // Shift alone replaces the selection with the range from the anchor.
    Click(4, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{4, 5, 6}));
}

TEST_F(ControlTest, DetailsModesLeaveTheKeysToTheView)
{
    SetMode(1);
    control_->ApplyViewMode();
    Fill(10);
    control_->SetFocusedItem(0);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_FALSE(control_->HandleKeyPress(&down));
    Key(Qt::Key_Down);
    EXPECT_EQ(control_->GetFocusedItem(), 1);
}

TEST_F(ControlTest, TypeAheadCyclesAndRefinesWithinTheDelay)
{
    List({WriteFile("apple.jpg"), WriteFile("Avocado.jpg"), WriteFile("banana.jpg"), WriteFile("abacus.jpg"),
          WriteFile("cherry.jpg")});
    control_->Reload(0);
    control_->SetFocusedItem(0);
    Type("a");
    EXPECT_EQ(control_->GetFocusedItem(), 1) << "the next item that starts with a, case ignored";
    now_ += 700;
    Type("a");
    EXPECT_EQ(control_->GetFocusedItem(), 3);
    now_ += 700;
    Type("a");
    EXPECT_EQ(control_->GetFocusedItem(), 0) << "wraps to the start";
    now_ += 700;
    Type("a");
    now_ += 100;
    Type("b");
    EXPECT_EQ(control_->TypeAheadPrefix(), "ab");
    EXPECT_EQ(control_->GetFocusedItem(), 3);
    EXPECT_EQ(Selected(), std::vector<int>{3});
}

TEST_F(ControlTest, HotTrackingOnlyWhileCtrlIsHeld)
{
    Fill(10);
    RECT bounds{};
    ASSERT_TRUE(control_->GetItemBounds(2, &bounds));
    QWidget* viewport = control_->CurrentView()->viewport();
    auto move = [&](int dx, Qt::KeyboardModifiers modifiers) {
        const QPointF at(bounds.left + 5 + dx, bounds.top + 5);
        QMouseEvent event(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(viewport, &event);
    };
    move(0, Qt::NoModifier);
    EXPECT_TRUE(controller_->hotChanges.empty());
    move(1, Qt::ControlModifier);
    ASSERT_EQ(controller_->hotChanges.size(), 1u);
    EXPECT_EQ(controller_->hotChanges[0], (std::pair<int, int>(-1, 2)));
    Key(Qt::Key_Control, Qt::NoModifier);
    ASSERT_EQ(controller_->hotChanges.size(), 2u);
    EXPECT_EQ(controller_->hotChanges[1], (std::pair<int, int>(2, -1)));
}

TEST_F(ControlTest, CtrlWheelZoomsAndScrolls)
{
    Fill(200);
    QWidget* viewport = control_->CurrentView()->viewport();
    const QPointF at(10, 10);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(controller_->zooms, std::vector<bool>{false});
}

class RenameTest : public ControlTest {
protected:
    void SetUp() override
    {
        modeltest::SetHideExtensions(true);
        ControlTest::SetUp();
        controller_->realOperations = true;
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        ControlTest::TearDown();
        modeltest::SetHideExtensions(false);
    }
    bool Rename(const std::string& text)
    {
        if (!control_->EditLabel(0))
            return false;
        control_->GetEditControl()->setText(QString::fromStdString(text));
        return control_->EndLabelEdit(false);
    }
    bool EditorReopens()
    {
        return uitest::RunUntil([this] { return control_->GetEditControl() != nullptr; }, 2000);
    }
    std::vector<std::string> messages;
};

TEST_F(RenameTest, TheHiddenExtensionIsKept)
{
    List({WriteFile("holiday.jpg")});
    control_->Reload(0);
    ASSERT_EQ(controller_->GetItemTitle(0), "holiday");
    EXPECT_TRUE(Rename("summer"));
    EXPECT_TRUE(std::filesystem::exists(dir_.file("summer.jpg")));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("holiday.jpg")));
    EXPECT_TRUE(messages.empty());
}

TEST_F(RenameTest, RefusedNamesKeepTheFileAndReopenTheEditor)
{
    List({WriteFile("holiday.jpg")});
    control_->Reload(0);
    struct Case {
        const char* text;
        const char* message; // a part of the message shown; null for none
    };
    const Case cases[] = {
        {"holiday", nullptr}, {"a/b", ":"}, {".", "無效"}, {"", "必須"}, {"   ", "必須"},
    };
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_FALSE(Rename(c.text)) << c.text;
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u) << c.text;
            EXPECT_NE(messages[0].find(c.message), std::string::npos) << c.text << ": " << messages[0];
        } else {
            EXPECT_TRUE(messages.empty()) << c.text;
        }
        EXPECT_TRUE(EditorReopens()) << c.text;
        control_->EndLabelEdit(true);
        EXPECT_TRUE(std::filesystem::exists(dir_.file("holiday.jpg"))) << c.text;
    }
}

TEST_F(ControlTest, AnArrivedThumbnailRepaintsOnlyItsVisibleCell)
{
    Fill(500);
    Settle();
    control_->RedrawWindow();
    const long long before = control_->PaintedCells();
    const LONG visible = controller_->GetEntryForFetch(1)->GetSerial();
    PostMessage(control_->GetSafeHwnd(), WM_THUMBNAIL_ARRIVED, 0, visible);
    Settle();
    EXPECT_EQ(control_->PaintedCells() - before, 1);
    const LONG hidden = controller_->GetEntryForFetch(480)->GetSerial();
    ASSERT_FALSE(control_->IsItemVisible(480));
    PostMessage(control_->GetSafeHwnd(), WM_THUMBNAIL_ARRIVED, 0, hidden);
    Settle();
    EXPECT_EQ(control_->PaintedCells() - before, 1);
}

TEST_F(ControlTest, EveryModeKeepsTheSelection)
{
    Fill(30);
    control_->SetItemSelected(1, true);
    control_->SetItemSelected(7, true);
    control_->SetFocusedItem(7);
    for (int mode : {1, 2, 3, 4, 5, 0}) {
        SetMode(mode);
        control_->ApplyViewMode();
        Settle();
        EXPECT_EQ(Selected(), (std::vector<int>{1, 7})) << "mode " << mode;
        EXPECT_EQ(control_->IsReportOrListView(), mode == 1 || mode == 2 || mode == 5) << mode;
    }
}

// The first row from `from` that holds a pixel darker than the background between the columns.
int FirstTextRow(const QImage& image, int from, int to, int left = 0, int right = INT_MAX)
{
    for (int y = from; y < to && y < image.height(); ++y)
        for (int x = left; x < image.width() && x < right; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return -1;
}

TEST_F(ControlTest, EmptyTextStandsBelowTheHeaderUntilItemsCome)
{
    SetMode(1);
    control_->ApplyViewMode();
    control_->Reload(0);
    auto* tree = static_cast<QTreeView*>(control_->CurrentView());
    tree->viewport()->repaint();
    QImage shot = tree->viewport()->grab().toImage();
    const int first = FirstTextRow(shot, 0, 40);
    EXPECT_GE(first, 10);
    EXPECT_LE(first, 16);
    // With items the band no longer shows the text (the rows' names stand in the first
    // column, left of where the centred text stood).
    Fill(3);
    shot = tree->viewport()->grab().toImage();
    EXPECT_EQ(FirstTextRow(shot, 10, 30, 200, 600), -1);
    SetMode(0);
    control_->ApplyViewMode();
    control_->Reload(0);
    ListFiles(0);
    control_->Reload(0);
    control_->CurrentView()->viewport()->repaint();
    shot = control_->CurrentView()->viewport()->grab().toImage();
    const int top = FirstTextRow(shot, 0, 40);
    EXPECT_GE(top, 10);
    EXPECT_LE(top, 16);
    EXPECT_EQ(FirstTextRow(shot, 0, 10), -1);
}

// Pixels near the colour (each channel within 40) within the rectangle of the image.
int CountColour(const QImage& image, const QRect& area, QRgb colour)
{
    int found = 0;
    for (int y = std::max(area.top(), 0); y <= area.bottom() && y < image.height(); ++y)
        for (int x = std::max(area.left(), 0); x <= area.right() && x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            found += std::abs(qRed(pixel) - qRed(colour)) <= 40 && std::abs(qGreen(pixel) - qGreen(colour)) <= 40 &&
                     std::abs(qBlue(pixel) - qBlue(colour)) <= 40;
        }
    return found;
}

TEST_F(ControlTest, InsertMarkShowsOverEveryView)
{
    Fill(20);
    for (int mode : {0, 1, 2, 3, 5}) {
        SetMode(mode);
        control_->ApplyViewMode();
        Settle();
        controller_->DrawInsertMark(2, false);
        QWidget* viewport = control_->CurrentView()->viewport();
        viewport->repaint();
        RECT bounds{};
        ASSERT_TRUE(control_->GetItemBounds(2, &bounds));
        const QImage shot = viewport->grab().toImage();
        const QRect around = QRect(QPoint(bounds.left, bounds.top), QPoint(bounds.right - 1, bounds.bottom - 1)).adjusted(-4, -4, 4, 4);
        EXPECT_GT(CountColour(shot, around, qRgb(255, 0, 0)), 10) << "mode " << mode;
        controller_->DrawInsertMark(2, true);
        viewport->repaint();
        EXPECT_EQ(CountColour(viewport->grab().toImage(), around, qRgb(255, 0, 0)), 0) << "erased, mode " << mode;
    }
}

TEST_F(ControlTest, ShortcutsShowTheArrowOnTheirIcons)
{
    const std::string target = WriteFile("there.jpg");
    const std::string link = dir_.file("link.jpg");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    List({link, target});
    control_->Reload(0);
    ASSERT_TRUE(controller_->IsItemShortcut(0));
    ASSERT_FALSE(controller_->IsItemShortcut(1));
    const QRgb arrow = qRgb(0, 0, 160);
    for (int mode : {1, 2, 3}) {
        SetMode(mode);
        control_->ApplyViewMode();
        Settle();
        QWidget* viewport = control_->CurrentView()->viewport();
        viewport->repaint();
        const QImage shot = viewport->grab().toImage();
        RECT shortcut{}, plain{};
        ASSERT_TRUE(control_->GetItemBounds(0, &shortcut));
        ASSERT_TRUE(control_->GetItemBounds(1, &plain));
        const auto iconArea = [&](const RECT& r) {
            // Small icons stand at the row's left end, the large icon over the title.
            return mode == 3 ? QRect(r.left, r.top, r.right - r.left, 40) : QRect(r.left, r.top, 24, r.bottom - r.top);
        };
        EXPECT_GT(CountColour(shot, iconArea(shortcut), arrow), 3) << "mode " << mode;
        EXPECT_EQ(CountColour(shot, iconArea(plain), arrow), 0) << "mode " << mode;
    }
}

TEST_F(ControlTest, WithoutFullRowSelectOnlyTheNameColumnSelects)
{
    {
        LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
        ColumnInfoTable columns;
        columns.Add(new ColumnInfo{4, 1, 0});
        columns.Add(new ColumnInfo{8, 1, 1});
        options->SetDetailsColumns(columns);
        options->fullRowSelect = 0;
    }
    SetMode(1);
    control_->ApplyViewMode();
    Fill(5);
    auto* tree = static_cast<QTreeView*>(control_->CurrentView());
    const auto press = [&](int item, int column) {
        const QRect cell = tree->visualRect(tree->model()->index(item, column));
        const QPointF at = cell.center();
        QMouseEvent down(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &up);
        Settle();
    };
    press(2, 0);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    press(3, 1);
    EXPECT_EQ(Selected(), std::vector<int>{}) << "a press beside the name hits no item";
    {
        LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
        options->fullRowSelect = 1;
    }
    press(3, 1);
    EXPECT_EQ(Selected(), std::vector<int>{3});
}

TEST_F(ControlTest, MenuKeyAndHeaderReachTheControllersMenu)
{
    SetMode(1);
    control_->ApplyViewMode();
    Fill(3);
    control_->SetItemSelected(0, true);
    control_->SetFocusedItem(0);
    auto* tree = static_cast<QTreeView*>(control_->CurrentView());
    const auto rightClick = [&](QWidget* widget, QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
    };
    // Shift with a right click picks the file manager's menu; Shift+F10 is the menu key.
    controller_->menuKeys = MK_SHIFT;
    rightClick(tree->viewport(), QPoint(5, 5));
    EXPECT_EQ(controller_->shellMenus.size(), 1u);
    Key(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(controller_->shellMenus.size(), 1u) << "Shift+F10 asks for the list's own menu";
    EXPECT_FALSE(control_->IsF10Down());
    // On the header the header's popup is wanted, whatever is selected.
    rightClick(tree->header(), QPoint(5, 5));
    EXPECT_EQ(controller_->shellMenus.size(), 1u);
    EXPECT_TRUE(control_->IsOnHeader(POINT{5, 5}));
    EXPECT_FALSE(control_->IsOnHeader(POINT{5, tree->header()->height() + 5}));
    EXPECT_EQ(control_->HitTest(POINT{5, tree->header()->height() + 3}), 0);
}

TEST_F(ControlTest, HiddenViewsHoldNoRowsAndTheColumnsSurviveTheModes)
{
    {
        LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
        ColumnInfoTable columns;
        columns.Add(new ColumnInfo{4, 1, 0});
        columns.Add(new ColumnInfo{8, 1, 1});
        options->SetDetailsColumns(columns);
    }
    Fill(50);
    SetMode(1);
    control_->ApplyViewMode();
    auto* tree = static_cast<QTreeView*>(control_->CurrentView());
    tree->header()->moveSection(1, 0);
    tree->setColumnWidth(0, 140);
    control_->SetItemSelected(3, true);
    for (int mode : {0, 2, 1}) {
        SetMode(mode);
        control_->ApplyViewMode();
        Settle();
        QAbstractScrollArea* shown = control_->CurrentView();
        std::vector<QAbstractItemView*> views;
        for (auto* view : control_->findChildren<QAbstractItemView*>())
            if (!qobject_cast<QHeaderView*>(view))
                views.push_back(view);
        ASSERT_EQ(views.size(), 2u) << "the details and the list views";
        for (auto* view : views)
            EXPECT_EQ(view->model() != nullptr && view->model()->rowCount() > 0, view == shown) << "mode " << mode;
        EXPECT_EQ(Selected(), std::vector<int>{3}) << "mode " << mode;
    }
    EXPECT_EQ(tree->header()->logicalIndex(0), 1) << "the moved column stays first";
    EXPECT_EQ(tree->columnWidth(0), 140);
    EXPECT_EQ(controller_->GetColumnOrderArray(), (std::vector<int>{1, 0}));
}

// With "ColumnAutoWidth" on, the rows a browse's further batch appends are measured alone; the
// columns still end as wide as a measure of every row gives, and a count that is no append
// (a new list) measures every row again, so a shorter list narrows them.
TEST_F(ControlTest, AutoSizedColumnsAfterAppendedRowsMatchAMeasureOfEveryRow)
{
    {
        LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
        options->columnAutoWidth = 1;
        ColumnInfoTable columns;
        columns.Add(new ColumnInfo{4, 1, 0});
        columns.Add(new ColumnInfo{8, 1, 1});
        options->SetDetailsColumns(columns);
    }
    controller_->namesAsProperties = true;
    SetMode(1);
    control_->ApplyViewMode();
    List({WriteFile("a.jpg"), WriteFile("b.jpg")});
    control_->Reload(0);
    auto* tree = static_cast<QTreeView*>(control_->CurrentView());
    const int columns = controller_->GetColumnCount();
    ASSERT_GT(columns, 0);
    const auto widths = [&] {
        std::vector<int> all;
        for (int column = 0; column < columns; ++column)
            all.push_back(tree->columnWidth(column));
        return all;
    };
    const std::vector<int> narrow = widths();
    std::vector<int> wide;
    const std::string longName = "a-picture-with-a-name-far-longer-than-the-others-in-this-folder.jpg";
    struct Step {
        std::vector<std::string> names;
        bool append;
        bool wide; // the long name is among the rows
    };
    const Step steps[] = {
        {{longName}, true, true},
        {{"c.jpg"}, true, true},
        {{"d.jpg", "e.jpg", "f.jpg", "g.jpg", "h.jpg"}, false, false},
    };
    for (const Step& step : steps) {
        CDirRefTable entries;
        for (const std::string& name : step.names)
            entries.Add(Entry(WriteFile(name)));
        if (step.append) {
            controller_->AppendEntries(entries);
            control_->UpdateItemCountAppended();
        } else {
            controller_->SetEntries(entries);
            control_->UpdateItemCount();
        }
        const std::vector<int> counted = widths();
        control_->AutoSizeAllColumns();
        EXPECT_EQ(counted, widths()) << step.names.front();
        if (!step.wide)
            EXPECT_NE(counted, wide) << "the long name's width went with it";
        else if (wide.empty())
            EXPECT_NE(counted, narrow) << "the appended long name widened a column";
        else
            EXPECT_EQ(counted, wide) << "the long name counts after a later batch";
        if (step.wide && wide.empty())
            wide = counted;
    }
}

TEST_F(ControlTest, BusyBarRunsCentredBelowTheTop)
{
    control_->ShowBusyIndicator(true);
    auto* bar = control_->CurrentView()->viewport()->findChild<CEZSnakeCtrl*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), QRect(control_->CurrentView()->viewport()->width() / 2 - 50, 30, 100, 10));
    ASSERT_TRUE(uitest::RunUntil([&] { return bar->GetHead() > 0; }, 2000)) << "the snake moves on its timer";
    control_->ShowBusyIndicator(false);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ControlTest, ControllerPassesThroughToTheList)
{
    Fill(5);
    Settle();
    controller_->selectionChanges = 0;
    control_->SetItemSelected(2, true);
    control_->OnIdle();
    EXPECT_EQ(controller_->selectionChanges, 1);
    EXPECT_FALSE(controller_->IsEditingLabel());
    controller_->SetListFocus();
    Settle();
    EXPECT_TRUE(control_->CurrentView()->hasFocus() || !QApplication::focusWindow());
}

} // namespace
} // namespace filelisttest
