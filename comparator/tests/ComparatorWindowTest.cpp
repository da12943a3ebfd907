#include "comparator/tests/ComparatorFixture.h"

#include "platform/files/Trash.h"
#include "platform/ui/TestKeys.h"
#include "plugins/host/Image.h"
#include "viewer/ZoomToDlg.h"

#include <QPushButton>
#include <QTextEdit>

#include <QWidget>

namespace comparatortest {
namespace {

TEST_F(ComparatorTest, SixPicturesOpenFourUpWithTheFirstFour)
{
    CImageComparator& c = Open(6);
    EXPECT_EQ(c.GetViewCount(), 4);
    EXPECT_EQ(ViewEntries(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(c.Bar().GetActiveView(), 0);
    EXPECT_TRUE(c.Bar().ViewWindow(0).hasFocus() || QApplication::focusWidget() == &c.Bar().ViewWindow(0));
    EXPECT_EQ(c.List()->GetItemCount(), 6);
    EXPECT_TRUE(Checked(ID_COMPARE_4UP));
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(c.Bar().View(i)->GetPicture(), nullptr) << i;
}

TEST_F(ComparatorTest, TwoPicturesOpenTwoUpAndRefuseMoreViews)
{
    CImageComparator& c = Open(2);
    EXPECT_EQ(c.GetViewCount(), 2);
    EXPECT_TRUE(Enabled(ID_COMPARE_2UP));
    EXPECT_FALSE(Enabled(ID_COMPARE_3UP));
    EXPECT_FALSE(Enabled(ID_COMPARE_4UP));
}

TEST_F(ComparatorTest, HiddenViewsKeepTheirPictures)
{
    CImageComparator& c = Open(6);
    Image* third = c.Bar().View(2)->GetPicture();
    c.RouteCommand(ID_COMPARE_2UP);
    EXPECT_EQ(c.GetViewCount(), 2);
    EXPECT_TRUE(c.Bar().ViewWindow(2).isHidden());
    c.RouteCommand(ID_COMPARE_4UP);
    EXPECT_FALSE(c.Bar().ViewWindow(2).isHidden());
    EXPECT_EQ(c.Bar().View(2)->GetPicture(), third);
    EXPECT_EQ(ViewEntries(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ComparatorTest, KeysFollowTheTableOrder)
{
    CImageComparator& c = Open(6);
    QWidget* view = &c.Bar().ViewWindow(0);
    uitest::PressKey(view, Qt::Key_3, Qt::KeypadModifier, "3");
    EXPECT_EQ(c.GetViewCount(), 3) << "numeric-pad 3 is 3 Up, not next image";
    EXPECT_EQ(c.Bar().GetViewEntry(0), 0);

    c.Bar().SetActiveView(0, true);
    ASSERT_EQ(ViewEntries(), (std::vector<int>{0, 1, 2, 3}));
    uitest::PressKey(view, Qt::Key_PageDown);
    EXPECT_EQ(c.Bar().GetViewEntry(0), 3) << "the first picture no visible view shows";
    uitest::PressKey(view, Qt::Key_PageUp);
    EXPECT_EQ(c.Bar().GetViewEntry(0), 0);
}

TEST_F(ComparatorTest, ZoomLockDecidesWhichViewsZoom)
{
    struct Case {
        const char* name;
        bool lock;
        std::vector<bool> changed;
    } const cases[] = {
        {"locked: every shown view", true, {true, true, true}},
        {"unlocked: the active view", false, {false, true, false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CImageComparator& c = Open(3);
        c.RouteCommand(ID_COMPARE_ACTUAL_SIZE);
        if (c.IsZoomLocked() != k.lock)
            c.RouteCommand(ID_COMPARE_ZOOM_LOCK);
        c.Bar().SetActiveView(1, false);
        c.RouteCommand(ID_COMPARE_ZOOM_IN);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.Bar().GetZoom(i) > 1.0, k.changed[i]) << i;
        EXPECT_TRUE(c.IsUserZoom());
        EXPECT_NE(c.windowTitle().indexOf(QString::asprintf("(%3.1f%%)", c.Bar().GetZoom(1) * 100)), -1)
            << c.windowTitle().toStdString();
        delete comparator_.data();
        uitest::DeleteDeferred();
    }
}

TEST_F(ComparatorTest, ZoomStopsAtTheEndsOfTheRange)
{
    CImageComparator& c = Open(1);
    c.Bar().SetZoomPercent(10000, 0);
    EXPECT_FALSE(Enabled(ID_COMPARE_ZOOM_IN));
    EXPECT_TRUE(Enabled(ID_COMPARE_ZOOM_OUT));
    c.Bar().SetZoomPercent(1, 0);
    EXPECT_TRUE(Enabled(ID_COMPARE_ZOOM_IN));
    EXPECT_FALSE(Enabled(ID_COMPARE_ZOOM_OUT));
}

class ZoomToComparator : public CImageComparator {
public:
    using CImageComparator::CImageComparator;
    int RunZoomToDialog(CZoomToDlg& dialog) override
    {
        dialog.mode = 5;
        dialog.zoomText = "250";
        return IDOK;
    }
};

TEST_F(ComparatorTest, ZoomToAPercentageLeavesFitImageChecked)
{
    CDirRefTable entries;
    entries.Add(context_.GetEntry(Picture("a.lvs")));
    entries.Add(context_.GetEntry(Picture("b.lvs")));
    auto* c = new ZoomToComparator(&entries, &context_, &browser_, options_.get());
    comparator_ = c;
    c->Create(*manager_);
    c->resize(1000, 700);
    c->show();
    c->LoadEntries();
    c->RouteCommand(ID_COMPARE_ZOOM_TO);
    EXPECT_DOUBLE_EQ(c->Bar().GetZoom(0), 2.5);
    EXPECT_DOUBLE_EQ(c->Bar().GetZoom(1), 2.5) << "zoom lock is on by default";
    EXPECT_EQ(c->GetZoomMode(), kCompareFitImage);
    EXPECT_TRUE(Checked(ID_COMPARE_FIT_IMAGE));
    // The next resize of a view fits the pictures again.
    SendMessage(WindowHandle(c), WM_COMPARE_VIEWSIZED, 0, 0);
    EXPECT_DOUBLE_EQ(c->Bar().GetZoom(0), c->Bar().FitImageFactor(0));
}

TEST_F(ComparatorTest, WheelStepsOrZooms)
{
    CImageComparator& c = Open(3);
    c.RouteCommand(ID_COMPARE_1UP);
    c.Bar().SetActiveView(0, false);
    c.OnMouseWheel(-120, false);
    EXPECT_EQ(c.Bar().GetViewEntry(0), 1) << "towards the user: next";
    c.OnMouseWheel(120, false);
    EXPECT_EQ(c.Bar().GetViewEntry(0), 0) << "away: previous";
    const double before = c.Bar().GetZoom(0);
    c.OnMouseWheel(120, true);
    const double zoomed = c.Bar().GetZoom(0);
    EXPECT_GT(zoomed, before) << "with Control: zoom in";
    c.OnMouseWheel(-120, true);
    EXPECT_LT(c.Bar().GetZoom(0), zoomed);

    c.Bar().SetViewEntry(0, -1);
    EXPECT_TRUE(c.OnMouseWheel(-120, false)) << "no view with a picture: consumed, nothing else";
}

TEST_F(ComparatorTest, TitleNamesTheActivePictureAndItsZoom)
{
    CImageComparator& c = OpenPaths({Picture("sunset.lvs")});
    c.Bar().SetZoomPercent(37.5, 0);
    c.UpdateTitle();
    const std::string title = c.Entries().GetAtOrNull(0)->GetTitle();
    EXPECT_EQ(c.windowTitle().toStdString(), std::string(ComparatorString(IDS_COMPARE_TITLE)) + " - " + title + " (37.5%)");
    EXPECT_EQ(title.rfind("sunset", 0), 0u);
    c.Bar().SetViewCount(0);
    c.UpdateTitle();
    EXPECT_EQ(c.windowTitle().toStdString(), ComparatorString(IDS_COMPARE_TITLE));
}

TEST_F(ComparatorTest, SteppingSkipsPicturesOtherVisibleViewsShow)
{
    CImageComparator& c = Open(4);
    c.RouteCommand(ID_COMPARE_2UP);
    // Views 0 and 1 show 0 and 1; 2 and 3 are hidden and count as free.
    EXPECT_EQ(c.Bar().NextFreeEntry(0), 2);
    c.Bar().SetViewEntry(1, 2);
    EXPECT_EQ(c.Bar().NextFreeEntry(0), 1);
    c.Bar().ShowNextInView(1);
    EXPECT_EQ(c.Bar().GetViewEntry(1), 3);
    c.Bar().UpdateNavigationButtons();
    EXPECT_FALSE(c.Bar().Strip(1).NextButton()->isEnabled()) << "nothing after 3";
    EXPECT_TRUE(c.Bar().Strip(1).PreviousButton()->isEnabled());
}

TEST_F(ComparatorTest, PanLockStopsAnAxisAViewCannotMove)
{
    // 400 x 100 pictures at 100 %: each can scroll sideways but not up and down.
    CImageComparator& c = Open(2, 900, 100);
    c.RouteCommand(ID_COMPARE_ACTUAL_SIZE);
    c.RouteCommand(ID_COMPARE_PAN_LOCK);
    ASSERT_TRUE(c.IsPanLocked());
    CCImageView* left = c.Bar().View(0);
    CCImageView* right = c.Bar().View(1);
    left->ScrollByPlain(-10000, 0);
    right->ScrollByPlain(-10000, 0);
    ASSERT_GT(left->GetScrollLimits().x, 30);
    ASSERT_EQ(left->GetScrollLimits().y, 0);
    left->ScrollBy(30, 30);
    EXPECT_EQ(left->GetOrigin().x, 30);
    EXPECT_EQ(right->GetOrigin().x, 30) << "both move together";
    EXPECT_EQ(left->GetOrigin().y, 0);

    // One at its right edge: neither moves sideways.
    right->ScrollByPlain(right->GetScrollLimits().x, 0);
    const LONG leftBefore = left->GetOrigin().x;
    left->ScrollBy(10, 0);
    EXPECT_EQ(left->GetOrigin().x, leftBefore);
}

TEST_F(ComparatorTest, SmallPictureSitsInTheInsetArea)
{
    CImageComparator& c = Open(1);
    c.RouteCommand(ID_COMPARE_ACTUAL_SIZE);
    CComparatorViewWnd& window = c.Bar().ViewWindow(0);
    window.setGeometry(0, 0, 308, 208);
    c.Bar().View(0)->FitImageWindow();
    EXPECT_EQ(c.Bar().View(0)->GetImageWindow()->geometry(), QRect(100, 75, 100, 50));
    // Larger than the view: the image window covers the inset area.
    c.Bar().SetZoomPercent(1000, 0);
    EXPECT_EQ(c.Bar().View(0)->GetImageWindow()->geometry(), QRect(4, 4, 300, 200));
}

TEST_F(ComparatorTest, ActiveViewHasTheRedFrame)
{
    CImageComparator& c = Open(2);
    c.Bar().ViewWindow(1).setFocus();
    c.Bar().SetActiveView(1, false);
    EXPECT_EQ(c.Bar().ViewWindow(1).FrameColour(), QColor(255, 0, 0));
    EXPECT_EQ(c.Bar().ViewWindow(0).FrameColour(), c.Bar().BackgroundColour());
}

TEST_F(ComparatorTest, OkHandsBackTheTaggedPicturesAndShowsTheBrowser)
{
    CImageComparator& c = Open(5);
    c.List()->SetTag(1, true, false);
    c.List()->SetTag(3, true, false);
    SendMessage(WindowHandle(&c), WM_ADDFILE_CONFIRM, 0, 0);
    EXPECT_EQ(browser_.collected, (std::vector<std::string>{files_.file("p1.lvs"), files_.file("p3.lvs")}));
    ASSERT_TRUE(uitest::RunUntil([&] { return comparator_.isNull() || !comparator_->isVisible(); }));
    EXPECT_EQ(browser_.shown, 1);
}

TEST_F(ComparatorTest, TagCommandTogglesTheActiveEntry)
{
    CImageComparator& c = Open(3);
    c.Bar().SetActiveView(1, false);
    c.RouteCommand(ID_COMPARE_TAG);
    EXPECT_TRUE(c.List()->IsTagged(1));
    EXPECT_TRUE(Checked(ID_COMPARE_TAG));
    c.RouteCommand(ID_COMPARE_TAG);
    EXPECT_FALSE(c.List()->IsTagged(1));
}

TEST_F(ComparatorTest, DeleteMovesTheFileToTheTrashAndRenumbersTheViews)
{
    CImageComparator& c = Open(4);
    const std::string victim = files_.file("p1.lvs");
    c.Bar().SetActiveView(1, false);
    answer_ = IDNO;
    c.RouteCommand(ID_COMPARE_DELETE);
    EXPECT_TRUE(std::ifstream(victim).good()) << "No keeps everything";
    EXPECT_EQ(c.Entries().GetCount(), 4);

    answer_ = IDYES;
    c.RouteCommand(ID_COMPARE_DELETE);
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_FALSE(std::ifstream(victim).good());
    EXPECT_EQ(c.Entries().GetCount(), 3);
    EXPECT_EQ(ViewEntries(), (std::vector<int>{0, -1, 1, 2}));
    EXPECT_EQ(c.Bar().View(1)->GetPicture(), nullptr);
    EXPECT_EQ(c.List()->GetItemCount(), 3);
    std::vector<files::TrashEntry> trash;
    ASSERT_EQ(files::ListTrash(&trash), 0);
    bool found = false;
    for (const files::TrashEntry& entry : trash)
        found |= entry.originalPath == victim;
    EXPECT_TRUE(found) << "recoverable from the trash";
}

TEST_F(ComparatorTest, RemoveFromViewKeepsTheFile)
{
    CImageComparator& c = Open(3);
    c.Bar().SetActiveView(0, false);
    c.RouteCommand(ID_COMPARE_REMOVE);
    EXPECT_TRUE(std::ifstream(files_.file("p0.lvs")).good());
    EXPECT_EQ(c.Entries().GetCount(), 2);
    EXPECT_EQ(ViewEntries()[0], -1);
    EXPECT_EQ(ViewEntries()[1], 0);
}

TEST_F(ComparatorTest, AFileNotAmongTheEntriesIsNeverDeleted)
{
    CImageComparator& c = Open(2);
    const std::string stranger = Picture("stranger.lvs");
    SendMessage(WindowHandle(&c), WM_ADDFILE_REMOVED, reinterpret_cast<WPARAM>(stranger.c_str()), 1);
    EXPECT_TRUE(std::ifstream(stranger).good());
    EXPECT_EQ(c.Entries().GetCount(), 2);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ComparatorTest, SendToViewShowsOnlyListedPictures)
{
    CImageComparator& c = Open(5);
    const std::string fourth = files_.file("p4.lvs");
    SendMessage(WindowHandle(&c), WM_ADDFILE_SENDTOVIEW, reinterpret_cast<WPARAM>(fourth.c_str()), 2);
    EXPECT_EQ(c.Bar().GetViewEntry(2), 4);
    const std::string stranger = Picture("stranger.lvs");
    SendMessage(WindowHandle(&c), WM_ADDFILE_SENDTOVIEW, reinterpret_cast<WPARAM>(stranger.c_str()), 2);
    EXPECT_EQ(c.Bar().GetViewEntry(2), 4);
    c.Bar().SetActiveView(3, false);
    const std::string first = files_.file("p0.lvs");
    SendMessage(WindowHandle(&c), WM_ADDFILE_SENDTOVIEW, reinterpret_cast<WPARAM>(first.c_str()), -1);
    EXPECT_EQ(c.Bar().GetViewEntry(3), 0) << "-1 is the active view";
}

TEST_F(ComparatorTest, PropertyStripShowsTitlesLiterally)
{
    CImageComparator& c = OpenPaths({Picture("a{b}\\par.lvs"), Picture("plain.lvs")});
    ThumbDisplayOptions names;
    names.showFileName = 1;
    names.showMetadata = 0;
    c.SetImageTextSettings(names);
    c.RouteCommand(ID_COMPARE_PROPERTIES);
    c.RefreshCaptions();
    const QString shown = c.Bar().Strip(0).Edit()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("a{b}\\par"))) << shown.toStdString();
    EXPECT_TRUE(c.Bar().Strip(0).Edit()->toHtml().contains(QStringLiteral("font-weight")))
        << "the differing title is bold";
    EXPECT_FALSE(c.Bar().Strip(0).isHidden());
}

TEST_F(ComparatorTest, ClosingStoresTheSettingsAndShowsTheBrowser)
{
    CImageComparator& c = Open(2);
    c.RouteCommand(ID_COMPARE_FIT_WIDTH);
    c.RouteCommand(ID_COMPARE_PAN_LOCK);
    c.RouteCommand(ID_COMPARE_ZOOM_LOCK);
    c.RouteCommand(ID_COMPARE_CLOSE);
    uitest::RunPending();
    EXPECT_EQ(browser_.shown, 1);
    LockedSharedPtr<CCompareOptions> shared = options_->GetCompareOptions();
    LockHolder<CCompareOptions> o(shared);
    EXPECT_EQ(o.Get()->zoomMode, kCompareFitWidth);
    EXPECT_EQ(o.Get()->panLock, 1);
    EXPECT_EQ(o.Get()->zoomLock, 0);
}

} // namespace
} // namespace comparatortest

namespace comparatortest {
namespace {

TEST_F(ComparatorTest, FourUpWithStripsHistogramsAndWarningsDraws)
{
    CImageComparator& c = Open(4, 64, 48);
    c.RouteCommand(ID_COMPARE_ACTUAL_SIZE);
    c.RouteCommand(ID_COMPARE_HISTOGRAM);
    c.RouteCommand(ID_COMPARE_PROPERTIES);
    uitest::RunPending();
    QWidget* image = c.Bar().View(3)->GetImageWindow();
    const QImage plain = uitest::Grab(image);
    // Thresholds in the middle of the picture's tones, so that both warnings show.
    c.Bar().SetUnderexposureThreshold(100);
    c.Bar().SetOverexposureThreshold(160);
    c.RouteCommand(ID_COMPARE_UE_WARNING);
    c.RouteCommand(ID_COMPARE_OE_WARNING);
    const QImage warned = uitest::Grab(image);
    ASSERT_EQ(plain.size(), QSize(64, 48));
    EXPECT_NE(plain, warned) << "the warnings mark the dark and bright pixels";
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(c.Bar().Histogram(i).isHidden()) << i;
        EXPECT_FALSE(c.Bar().Strip(i).isHidden()) << i;
        EXPECT_TRUE(c.Bar().Histogram(i).GetData().valid) << i;
    }
    // A picture of the whole window for the eye, when asked for.
    if (const char* shot = std::getenv("LUMVEX_COMPARATOR_SCREENSHOT"))
        uitest::Grab(&c).save(QString::fromLocal8Bit(shot));
}

} // namespace
} // namespace comparatortest

namespace comparatortest {
namespace {

TEST_F(ComparatorTest, FirstUseOpensMaximisedThenTheStoredPlacementHolds)
{
    const auto open = [&] {
        CDirRefTable entries;
        entries.Add(context_.GetEntry(Picture("a.lvs")));
        comparator_ = new CImageComparator(&entries, &context_, &browser_, options_.get());
        comparator_->Create(*manager_);
        comparator_->LoadEntries();
        uitest::RunPending();
    };
    open();
    EXPECT_TRUE(comparator_->isMaximized());
    EXPECT_EQ(comparator_->normalGeometry().size(), QSize(700, 525));

    comparator_->showNormal();
    comparator_->setGeometry(50, 60, 640, 480);
    comparator_->RouteCommand(ID_COMPARE_CLOSE);
    uitest::RunPending();
    ASSERT_TRUE(comparator_.isNull());

    open();
    EXPECT_FALSE(comparator_->isMaximized());
    EXPECT_TRUE(comparator_->isVisible());
    EXPECT_EQ(comparator_->geometry(), QRect(50, 60, 640, 480));
}

} // namespace
} // namespace comparatortest
