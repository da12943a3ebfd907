// The EXIF pages on pictures made by ImageMagick and tagged by exiftool: which rows they show,
// which can be edited, and edits written into the file as exiftool reads them.

#include "browser/panes/PropsMetadataDlg.h"
#include "browser/panes/PropertyResources.h"
#include "browser/panes/tests/PropertiesTestSupport.h"

#include "writing/PictureFiles.h"

#include <map>
#include <sys/stat.h>

namespace {

using lumvex::CPropertyList;
using lumvex::CPropertyListItem;

class ExifPage : public propstest::PropertiesTest {
protected:
    CPropsMetadataDlg& Page(int summary, const DirEntryRefCountPtr& entry)
    {
        page_ = std::make_unique<CPropsMetadataDlg>(bar_.get(), summary);
        page_->Create(&Host(320, 400));
        page_->setGeometry(0, 0, 320, 300);
        page_->show();
        bar_->Select({entry});
        page_->UpdateProperties();
        page_->GetGrid()->viewport()->repaint();
        return *page_;
    }

    void TearDown() override
    {
        page_.reset();
        PropertiesTest::TearDown();
    }

    // The index of the row of the field, -1 when none.
    static int RowOf(const CPropertyList& grid, int field)
    {
        for (int i = 0; i < grid.GetRowCount(); ++i)
            if (!grid.GetRow(i)->IsHeader() && grid.GetRow(i)->GetField() == field)
                return i;
        return -1;
    }

    static std::vector<int> Fields(const CPropertyList& grid)
    {
        std::vector<int> fields;
        for (int i = 0; i < grid.GetRowCount(); ++i)
            fields.push_back(grid.GetRow(i)->GetField());
        return fields;
    }

    std::unique_ptr<CPropsMetadataDlg> page_;
};

TEST_F(ExifPage, OnlyAPlainYesOfTheWriterMakesRowsEditable)
{
    const std::string writable = Jpeg("open.jpg", {"-Artist=A"})->GetPath();
    const std::string readOnly = Jpeg("locked.jpg", {"-Artist=A"})->GetPath();
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    // A file without extension: the writer answers -3, which is no permission to write.
    const std::string bare = dir_.file("noextension");
    ASSERT_EQ(testsupport::RunToolAnswer({"cp", writable, bare}).status, 0);
    EXPECT_EQ(CanWriteMetadata(*manager_, bare.c_str()), -3);
    EXPECT_FALSE(CPropsMetadataDlg::IsWritable(*Entry(bare).Get()));
    EXPECT_FALSE(CPropsMetadataDlg::IsWritable(*Entry(readOnly).Get()));
    EXPECT_TRUE(CPropsMetadataDlg::IsWritable(*Entry(writable).Get()));
}

TEST_F(ExifPage, TheSummaryKeepsTenRows)
{
    CPropsMetadataDlg& page = Page(1, Jpeg("ten.jpg", {"-ISO=100"}));
    const int height = page.GetPageHeight();
    EXPECT_EQ(height, GetDlgItem(&page, CPropsMetadataDlg::IDC_GRID_TOP)->y() + 10 * page.GetGrid()->GetRowHeight());
    CPropsMetadataDlg& more = Page(1, Jpeg("more.jpg", {"-ISO=100", "-ExposureTime=1/60", "-FNumber=2.8"}));
    EXPECT_EQ(more.GetPageHeight(), height);
}

TEST_F(ExifPage, PageDownGoesToTheNextFileAndEscDoesNothing)
{
    CPropsMetadataDlg& page = Page(0, Jpeg("keys.jpg", {"-Artist=A"}));
    const int rows = page.GetGrid()->GetRowCount();
    propstest::Key(page.GetGrid(), Qt::Key_PageDown);
    propstest::Key(page.GetGrid(), Qt::Key_Escape);
    propstest::Key(page.GetGrid(), Qt::Key_PageUp);
    EXPECT_EQ(commands, std::vector<UINT>({ID_PROPS_NEXT_FILE, ID_PROPS_PREVIOUS_FILE}));
    EXPECT_EQ(page.GetGrid()->GetRowCount(), rows);
}

TEST_F(ExifPage, APictureWithoutExifDataGetsNeitherPage)
{
    const DirEntryRefCountPtr plain = Typed(Netpbm("plain.ppm", "P6", 4, 4));
    const DirEntryRefCountPtr tagged = Jpeg("tagged.jpg", {"-Artist=Someone"});
    CPropsMetadataDlg full(bar_.get(), 0), summary(bar_.get(), 1);
    CDirRefTable selection;
    selection.Add(plain);
    EXPECT_FALSE(full.IsApplicable(selection));
    EXPECT_FALSE(summary.IsApplicable(selection));
    selection.Add(tagged);
    EXPECT_FALSE(full.IsApplicable(selection)) << "two entries";
    CDirRefTable one;
    one.Add(tagged);
    EXPECT_TRUE(full.IsApplicable(one));
    EXPECT_TRUE(summary.IsApplicable(one));
}

TEST_F(ExifPage, TheFullPageShowsGroupsWithTheirRows)
{
    CPropsMetadataDlg& page = Page(0, Jpeg("full.jpg", {"-Artist=Qor Tester", "-ISO=200"}));
    CPropertyList& grid = *page.GetGrid();
    const int artist = RowOf(grid, 47);
    ASSERT_GE(artist, 0);
    std::string text;
    grid.GetRow(artist)->GetValueText(text);
    EXPECT_EQ(text, "Qor Tester");
    ASSERT_NE(grid.GetRow(artist)->GetHeader(), nullptr);
    EXPECT_TRUE(grid.GetRow(artist)->IsEditable());
    EXPECT_TRUE(grid.GetRow(RowOf(grid, 58))->IsIntegerOnly());
    // Every header is followed by a row of its group.
    for (int i = 0; i < grid.GetRowCount(); ++i)
        if (grid.GetRow(i)->IsHeader()) {
            ASSERT_LT(i + 1, grid.GetRowCount());
            EXPECT_FALSE(grid.GetRow(i + 1)->IsHeader()) << "a group without rows has no header";
        }
    EXPECT_EQ(page.GetPageHeight(), -1);
}

TEST_F(ExifPage, EnumeratedFieldsShowTheirOwnItemsTexts)
{
    // The value read from the picture is stored as its item's id and read back from there:
    // the row shows that item's text, never another list's.
    struct Case {
        const char* picture;
        int field;
        const char* text;
    };
    const std::map<std::string, std::vector<std::string>> pictures = {
        {"plain.jpg", {"-Orientation#=1", "-XResolution=72", "-ColorSpace#=1"}},
        {"turned.jpg", {"-Orientation#=6", "-XResolution=300", "-ColorSpace#=65535"}},
    };
    const Case cases[] = {
        {"plain.jpg", 41, "上左"},  {"plain.jpg", 42, "72/1"},   {"plain.jpg", 81, "sRGB"},
        {"turned.jpg", 41, "右上"}, {"turned.jpg", 42, "300/1"}, {"turned.jpg", 81, "未校準"},
    };
    for (const auto& [name, tags] : pictures) {
        CPropertyList& grid = *Page(0, Jpeg(name, tags)).GetGrid();
        for (const Case& c : cases) {
            if (name != c.picture)
                continue;
            const int row = RowOf(grid, c.field);
            ASSERT_GE(row, 0) << name << " field " << c.field;
            std::string text;
            grid.GetRow(row)->GetValueText(text);
            EXPECT_EQ(text, c.text) << name << " field " << c.field;
        }
    }
}

TEST_F(ExifPage, EnterWritesTheValueIntoThePictureAndEscLeavesIt)
{
    const DirEntryRefCountPtr entry = Jpeg("edit.jpg", {"-Artist=Before"});
    CPropsMetadataDlg& page = Page(0, entry);
    CPropertyList& grid = *page.GetGrid();
    const int artist = RowOf(grid, 47);
    ASSERT_GE(artist, 0);

    grid.SelectRow(artist);
    grid.BeginEdit();
    ASSERT_TRUE(grid.GetTextEditor()->isVisible());
    grid.GetTextEditor()->setText("Discarded");
    propstest::Key(grid.GetTextEditor(), Qt::Key_Escape);
    EXPECT_FALSE(grid.IsEditing());
    std::string text;
    grid.GetRow(artist)->GetValueText(text);
    EXPECT_EQ(text, "Before");
    EXPECT_EQ(Exiftool("Artist", entry->GetPath()), "Before");

    grid.BeginEdit();
    grid.GetTextEditor()->setText("After");
    propstest::Key(grid.GetTextEditor(), Qt::Key_Return);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(Exiftool("Artist", entry->GetPath()), "After");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(browser_->WatchStops(), 1);
    EXPECT_EQ(browser_->WatchStarts(), 1);
}

TEST_F(ExifPage, AWriteTheFileRefusesShowsTheMessageAndKeepsTheText)
{
    const DirEntryRefCountPtr entry = Jpeg("refused.jpg", {"-Artist=Before"});
    CPropsMetadataDlg& page = Page(0, entry);
    CPropertyList& grid = *page.GetGrid();
    const int artist = RowOf(grid, 47);
    ASSERT_GE(artist, 0);
    // The file becomes read-only after the page was filled.
    ASSERT_EQ(chmod(entry->GetPath().c_str(), 0444), 0);
    grid.SelectRow(artist);
    grid.BeginEdit();
    grid.GetTextEditor()->setText("Refused");
    propstest::Key(grid.GetTextEditor(), Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], PropertiesString(IDS_PROPS_EXIF_UPDATE_FAILED));
    std::string text;
    grid.GetRow(artist)->GetValueText(text);
    EXPECT_EQ(text, "Refused");
    EXPECT_EQ(Exiftool("Artist", entry->GetPath()), "Before");
}

TEST_F(ExifPage, AFileThatCannotBeWrittenGivesNoEditableRow)
{
    // A file without extension (the writer's -3) is covered by IsWritable above; a page shows
    // only pictures, and such a file is none by its name.
    const std::string readOnly = Jpeg("locked.jpg", {"-Artist=A"})->GetPath();
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    DirEntryRefCountPtr entry = Typed(readOnly);
    EXPECT_FALSE(CPropsMetadataDlg::IsWritable(*entry.Get()));
    CPropsMetadataDlg& page = Page(0, entry);
    CPropertyList& grid = *page.GetGrid();
    ASSERT_GE(RowOf(grid, 47), 0);
    for (int i = 0; i < grid.GetRowCount(); ++i)
        EXPECT_FALSE(grid.GetRow(i)->IsEditable()) << "row " << i;
}

TEST_F(ExifPage, TheSummaryPutsItsFieldsInTheirPlaces)
{
    // 54 stands in for 65 when the picture lacks 65.
    CPropsMetadataDlg& page = Page(1, Jpeg("summary.jpg", {"-ExposureTime=1/60", "-ISO=200",
                                                            "-DateTimeOriginal=2022:12:31 23:59:58", "-Artist=X"}));
    std::vector<int> fields = Fields(*page.GetGrid());
    EXPECT_EQ(fields, std::vector<int>({61, 54, 58})) << "no headers, no other fields";

    CPropsMetadataDlg& both = Page(1, Jpeg("both.jpg", {"-ExposureTime=1/60", "-ShutterSpeedValue=1/64", "-ISO=100"}));
    fields = Fields(*both.GetGrid());
    // The date row is shown even when the picture has no date of its own.
    EXPECT_EQ(fields, std::vector<int>({61, 65, 58})) << "with 65, 54 gets no row";
}

} // namespace
