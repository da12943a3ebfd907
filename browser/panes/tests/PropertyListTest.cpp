// The property grid: group states kept in the pane's options, the splitter, copying, tooltips
// and the editors.

#include "browser/panes/PropertyList.h"
#include "browser/panes/tests/PropertiesTestSupport.h"

#include <QScrollBar>

namespace {

using lumvex::CPropertyList;
using lumvex::CPropertyListItem;
using lumvex::CPropertyListItemHeader;

class PropertyGrid : public propstest::PropertiesTest {
protected:
    // A shown grid of 300 x 200 with two groups (8 and 9) of three rows each.
    CPropertyList& Grid(int summary = 0)
    {
        grid_ = new CPropertyList(browser_.get(), summary, &Host(300, 200));
        grid_->setGeometry(0, 0, 300, 200);
        Fill(*grid_);
        grid_->show();
        grid_->Refresh();
        grid_->viewport()->repaint();
        return *grid_;
    }

    static void Fill(CPropertyList& grid)
    {
        for (int group : {8, 9}) {
            auto* header = new CPropertyListItemHeader(group, "Group " + std::to_string(group));
            grid.AddRow(header);
            grid.AddRow(new CPropertyListItem(header, group, 38, "Name", "short", 1, 0));
            grid.AddRow(new CPropertyListItem(header, group, 58, "A longer name", "200", 1, 1));
            grid.AddRow(new CPropertyListItem(header, group, 40, "Model", std::string(200, 'x'), 0, 0));
        }
    }

    void Drag(CPropertyList& grid, int from, int to)
    {
        QWidget* view = grid.viewport();
        propstest::MouseTo(view, QEvent::MouseButtonPress, QPoint(from, 5), Qt::LeftButton);
        propstest::MouseTo(view, QEvent::MouseMove, QPoint(to, 5), Qt::LeftButton);
        propstest::MouseTo(view, QEvent::MouseButtonRelease, QPoint(to, 5), Qt::NoButton);
    }

    CPropertyList* grid_ = nullptr;
};

TEST_F(PropertyGrid, CollapsingAGroupHidesItsRowsAndShrinksTheScrollRange)
{
    CPropertyList& grid = Grid();
    EXPECT_EQ(grid.GetShownRowCount(), 8);
    ASSERT_EQ(grid.ToggleHeader(grid.GetRow(0)), 1);
    EXPECT_EQ(grid.GetShownRowCount(), 5);
    EXPECT_TRUE(grid.GetRow(1)->IsHidden());
    EXPECT_EQ(grid.ToggleHeader(grid.GetRow(1)), 0) << "not a header";
}

TEST_F(PropertyGrid, CollapsedGroupsSurviveARestart)
{
    {
        CPropertyList& grid = Grid();
        grid.ToggleHeader(grid.GetRow(4)); // group 9
        host_.reset();
    }
    browser_ = std::make_unique<browsertest::RecordingBrowser>(&metadataScope_->context);
    CPropertyList& grid = Grid();
    EXPECT_FALSE(grid.GetRow(0)->IsCollapsed());
    EXPECT_TRUE(grid.GetRow(4)->IsCollapsed());
    EXPECT_EQ(grid.GetShownRowCount(), 5);
}

TEST_F(PropertyGrid, GroupStatesOfAnotherLengthAreIgnored)
{
    // A block of five pairs that would collapse group 8.
    const std::int32_t pairs[10] = {8, 1, 9, 1, 10, 1, 11, 1, 12, 1};
    {
        RegKey key;
        ASSERT_EQ(key.CreateWriteKey(HKEY_CURRENT_USER, kOptionsKeyPath), ERROR_SUCCESS);
        ASSERT_EQ(key.WriteBinary("ExifGroupPropertyStates", pairs, sizeof pairs), ERROR_SUCCESS);
    }
    browser_ = std::make_unique<browsertest::RecordingBrowser>(&metadataScope_->context);
    CPropertyList& grid = Grid();
    EXPECT_FALSE(grid.GetRow(0)->IsCollapsed());
    EXPECT_FALSE(grid.GetRow(4)->IsCollapsed());
    EXPECT_EQ(grid.GetShownRowCount(), 8);
}

TEST_F(PropertyGrid, TheSplitterStopsNearTheEdgesAndItsWidthPersists)
{
    CPropertyList& grid = Grid();
    const int start = grid.GetNameWidth();
    const int edge = start + 2;
    Drag(grid, edge, edge + 30);
    EXPECT_EQ(grid.GetNameWidth(), start + 30);
    EXPECT_TRUE(grid.IsWidthFixed());
    // Closer than 10 pixels to the left edge or 12 to the right one: ignored.
    const int now = grid.GetNameWidth();
    Drag(grid, now + 2, 9);
    EXPECT_EQ(grid.GetNameWidth(), now);
    Drag(grid, now + 2, grid.viewport()->width() - 11);
    EXPECT_EQ(grid.GetNameWidth(), now);
    // A refill keeps the width, and a new grid of the mode reads it back.
    grid.RemoveAllRows();
    Fill(grid);
    grid.Refresh();
    EXPECT_EQ(grid.GetNameWidth(), now);
    host_.reset();
    EXPECT_EQ(Grid().GetNameWidth(), now);
    host_.reset();
    EXPECT_NE(Grid(1).GetNameWidth(), now) << "the summary keeps a width of its own";
}

TEST_F(PropertyGrid, CopyAllAlignsTheValuesInOneColumn)
{
    CPropertyList& grid = Grid();
    const std::string text = grid.CopyAllText();
    const std::string column(std::string("A longer name").size() + 3 + 3, ' ');
    EXPECT_NE(text.find("Group 8\r\n   Name" + std::string(13 - 4 + 3, ' ') + "short\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   A longer name   200\r\n"), std::string::npos) << text;
    grid.SelectRow(2);
    EXPECT_EQ(grid.CopyItemText(), "200");
}

TEST_F(PropertyGrid, TooltipsOnlyForCutTexts)
{
    CPropertyList& grid = Grid();
    const QRect shortValue = grid.GetRow(1)->GetValueRect(0);
    const QRect longValue = grid.GetRow(3)->GetValueRect(0);
    const QRect name = grid.GetRow(3)->GetNameRect(0);
    EXPECT_EQ(grid.ToolTipAt(shortValue.center()), "");
    EXPECT_EQ(grid.ToolTipAt(name.center()), "");
    EXPECT_EQ(grid.ToolTipAt(longValue.center()), std::string(200, 'x'));
}

TEST_F(PropertyGrid, KeysMoveOverShownRowsAndFoldHeaders)
{
    CPropertyList& grid = Grid();
    grid.setFocus();
    grid.SelectRow(0);
    propstest::Key(&grid, Qt::Key_Left);
    EXPECT_TRUE(grid.GetRow(0)->IsCollapsed());
    propstest::Key(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.GetSelectedIndex(), 4) << "hidden rows are passed over";
    propstest::Key(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.GetSelectedIndex(), 0);
    propstest::Key(&grid, Qt::Key_Right);
    EXPECT_FALSE(grid.GetRow(0)->IsCollapsed());
    propstest::Key(&grid, Qt::Key_End);
    EXPECT_EQ(grid.GetSelectedIndex(), 7);
    propstest::Key(&grid, Qt::Key_Home);
    EXPECT_EQ(grid.GetSelectedIndex(), 0);
}

TEST_F(PropertyGrid, ANumericFieldTakesDigitsOnly)
{
    CPropertyList& grid = Grid();
    grid.SelectRow(2);
    grid.BeginEdit();
    ASSERT_TRUE(grid.GetTextEditor()->isVisible());
    grid.GetTextEditor()->clear();
    for (const char* typed : {"1", "x", "2", "-", "."})
        propstest::Key(grid.GetTextEditor(), 0, QString::fromLatin1(typed));
    EXPECT_EQ(grid.GetTextEditor()->text().toStdString(), "12");
}

TEST_F(PropertyGrid, AReadOnlyRowIsNotEdited)
{
    CPropertyList& grid = Grid();
    grid.SelectRow(3);
    grid.BeginEdit();
    EXPECT_FALSE(grid.IsEditing());
}

} // namespace
