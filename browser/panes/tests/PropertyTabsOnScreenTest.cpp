// The file and EXIF tabs of a JPEG as the pane lays them out in the test host: the tab strip
// along the bottom and the scrolling host above it, each tab's pages stacked, the window grabbed
// into an image (kept beside the test's files) and the facts read from it where they are drawn.

#include "browser/panes/PropertyResources.h"
#include "browser/panes/PropsFileDlg.h"
#include "browser/panes/PropsImageDlgs.h"
#include "browser/panes/PropsMetadataDlg.h"
#include "browser/panes/tests/PropertiesTestSupport.h"
#include "platform/ui/TestGrab.h"

#include <QImage>

namespace {

using lumvex::CPropertyList;

constexpr int kWidth = 320;
constexpr int kHeight = 520;

class PropertyTabsOnScreen : public propstest::PropertiesTest {
protected:
    // The window of the pane: strip and host, with the file tab's pages and the EXIF tab's.
    void Build()
    {
        window_ = &Host(kWidth, kHeight);
        tabs_ = new CPropertyTabCtrl(window_);
        host_ = new CPropsScrollingWnd(bar_.get(), window_);
        const int strip = tabs_->GetStripHeight();
        tabs_->setGeometry(0, kHeight - strip, kWidth, strip);
        host_->setGeometry(0, 0, kWidth, kHeight - strip);
        file_ = new CPropsFileDlg(bar_.get());
        image_ = new CPropsImageDlg(bar_.get());
        summary_ = new CPropsMetadataDlg(bar_.get(), 1);
        full_ = new CPropsMetadataDlg(bar_.get(), 0);
        for (CPropertyDialog* page : std::initializer_list<CPropertyDialog*>{file_, image_, summary_, full_}) {
            page->Create(host_->PageParent());
            page->GetPageHeight();
            page->hide();
        }
        tabs_->AddTab(PropertiesString(IDS_PROPS_FILE_TAB), kPropsFileTab);
        tabs_->AddTab(PropertiesString(IDS_PROPS_EXIF_TAB), kPropsExifTab);
        tabs_->SetSelChangeHandler([this](int) { ShowTab(tabs_->GetSelectedTabId()); });
        tabs_->show();
        host_->show();
        tabs_->SelectTabById(kPropsFileTab);
        ShowTab(kPropsFileTab);
    }

    void ShowTab(int tab)
    {
        for (CPropertyDialog* page : host_->Pages())
            page->hide();
        host_->RemoveAllPages();
        if (tab == kPropsFileTab)
            for (CPropertyDialog* page : std::initializer_list<CPropertyDialog*>{file_, image_, summary_})
                host_->AddPage(page);
        else
            host_->AddPage(full_);
        for (CPropertyDialog* page : host_->Pages())
            page->UpdateProperties();
        host_->LayoutPages(0);
    }

    // The window as it is drawn now, also kept as a picture file.
    QImage Grab(const std::string& name)
    {
        uitest::RunPending();
        return uitest::GrabKept(window_, dir_.file(name));
    }

    // Where a control lies in the window, cut to the host's visible area.
    QRect InWindow(QWidget* control) const
    {
        const QRect visible(host_->viewport()->mapTo(window_, QPoint(0, 0)), host_->viewport()->size());
        return QRect(control->mapTo(window_, QPoint(0, 0)), control->size()).intersected(visible);
    }

    // The value cell of the field's row where the grid draws it, in window coordinates, cut to
    // the visible area; empty when the row is not on screen.
    QRect ValueCell(CPropertyList& grid, int field) const
    {
        QWidget* viewport = grid.viewport();
        for (int i = 0; i < grid.GetRowCount(); ++i) {
            const lumvex::CPropertyListItem* row = grid.GetRow(i);
            if (row->IsHeader() || row->GetField() != field)
                continue;
            const QRect cell =
                row->GetValueRect(grid.GetScrollPosition() * grid.GetRowHeight()).intersected(viewport->rect());
            if (cell.isEmpty())
                return {};
            return QRect(viewport->mapTo(window_, cell.topLeft()), cell.size()).intersected(InWindow(viewport));
        }
        return {};
    }

    QWidget* window_ = nullptr;
    CPropertyTabCtrl* tabs_ = nullptr;
    CPropsScrollingWnd* host_ = nullptr;
    CPropsFileDlg* file_ = nullptr;
    CPropsImageDlg* image_ = nullptr;
    CPropsMetadataDlg* summary_ = nullptr;
    CPropsMetadataDlg* full_ = nullptr;
};

TEST_F(PropertyTabsOnScreen, TheFileAndExifTabsOfAJpegShowItsFacts)
{
    const DirEntryRefCountPtr entry = Jpeg("shot.jpg", {"-Artist=Qor Tester", "-ISO=200"});
    bar_->Select({entry});
    Build();

    // The file tab: the file's name and size on the file page, the picture's facts below.
    ASSERT_TRUE(file_->isVisible());
    QWidget* name = GetDlgItem(file_, CPropsFileDlg::IDC_FILE_NAME);
    QWidget* size = GetDlgItem(file_, CPropsFileDlg::IDC_SIZE);
    ASSERT_TRUE(name && size);
    EXPECT_NE(GetDlgItemText(file_, CPropsFileDlg::IDC_FILE_NAME).find("shot"), std::string::npos);
    EXPECT_FALSE(GetDlgItemText(file_, CPropsFileDlg::IDC_SIZE).empty());
    EXPECT_TRUE(image_->isVisible()) << "a picture shows its image facts on the file tab";
    const QImage fileTab = Grab("file-tab.png");
    ASSERT_FALSE(InWindow(name).isEmpty()) << "the name lies in the visible part of the tab";
    EXPECT_GT(uitest::DistinctColours(fileTab, InWindow(name)), 1u) << "the name is drawn";
    EXPECT_GT(uitest::DistinctColours(fileTab, InWindow(size)), 1u) << "the size is drawn";
    EXPECT_GT(uitest::DistinctColours(fileTab, tabs_->geometry()), 1u) << "the strip is drawn";

    // The EXIF tab, by the strip's next-tab step: the grid with the picture's tagged fields.
    tabs_->SelectNextTab();
    ASSERT_EQ(tabs_->GetSelectedTabId(), kPropsExifTab);
    EXPECT_FALSE(file_->isVisible());
    ASSERT_TRUE(full_->isVisible());
    CPropertyList& grid = *full_->GetGrid();
    int artistRow = -1;
    for (int i = 0; i < grid.GetRowCount(); ++i)
        if (!grid.GetRow(i)->IsHeader() && grid.GetRow(i)->GetField() == 47)
            artistRow = i;
    ASSERT_GE(artistRow, 0);
    std::string value;
    grid.GetRow(artistRow)->GetValueText(value);
    EXPECT_EQ(value, "Qor Tester");
    // Selecting the row brings it into view, as the keyboard would.
    grid.SelectRow(artistRow);
    const QImage exifTab = Grab("exif-tab.png");
    const QRect artist = ValueCell(grid, 47);
    ASSERT_FALSE(artist.isEmpty()) << "the artist's row is on screen";
    EXPECT_GT(uitest::DistinctColours(exifTab, artist), 1u) << "its value is drawn";
    EXPECT_NE(exifTab, fileTab);
}

} // namespace
