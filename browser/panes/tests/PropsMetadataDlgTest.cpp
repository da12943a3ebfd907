// The EXIF pages on pictures made by ImageMagick and tagged by exiftool: which rows they show,
// which can be edited, and edits written into the file as exiftool reads them.

#include "browser/panes/PropsMetadataDlg.h"
#include "browser/panes/PropertyResources.h"
#include "browser/panes/tests/PropertiesTestSupport.h"

#include "writing/PictureFiles.h"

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

} // namespace
