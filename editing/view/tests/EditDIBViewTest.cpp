// The edit view: mouse input offered to the tool, then the host, then the layer view; previews
// drawn exactly over the part they replace (visible part, scaled copy, own size); the twin view
// scrolled in step; new previews asked for after scrolling and resizing.

#include "editing/view/EditDIBView.h"

#include "editing/view/OverlayTracker.h"
#include "editing/view/testing/ViewTestSupport.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/XServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPalette>

using viewtest::Bgr;
using viewtest::MakePicture;

namespace {

class RecordingHost : public IHostAppCB {
public:
    int ReportProgress(int, int) override { return 1; }
    int BeginProgress(BOOL, const char*) override { return 1; }
    void EndProgress() override {}
    void SetEditedImage(Dib*, Dib*, const char*, BOOL) override {}
    int EndEditSession() override { return 0; }
    void HostUndo() override {}
    void HostRedo() override {}
    int GetUndoCount() override { return 0; }
    int GetRedoCount() override { return 0; }
    const char* GetUndoDescription() override { return ""; }
    const char* GetRedoDescription() override { return ""; }
    void ShowPanes(BOOL) override {}
    void ShowEditTabAndFocus(const char*) override {}
    void OnFilterOpened(const char*) override {}
    void SelectEditTabPage() override {}
    void SelectViewTabPage() override {}
    void ShowEditTab(const char*) override {}
    void OnViewMouseUp(UINT flags, int, int) override { ups.push_back(flags); }
    void OnViewMouseDown(UINT flags, int, int) override { downs.push_back(flags); }
    const QCursor* SetToolCursor(UINT, int, int) override
    {
        ++cursorCalls;
        return nullptr;
    }
    void OnViewSetCursor(UINT, UINT) override { ++setCursorCalls; }
    int GetPreviewLimit() override { return kPreviewFit; }
    int QueryPanel(int level) override { return level; }
    void FitImage() override {}

    std::vector<UINT> downs, ups;
    int cursorCalls = 0;
    int setCursorCalls = 0;
};

class RecordingManager : public IEditViewManager {
public:
    explicit RecordingManager(IHostAppCB* host) : host_(host) {}
    BOOL RequestPreview(BOOL) override { return TRUE; }
    Dib* GetSourceDib(BOOL) override { return nullptr; }
    void SelectTool(const GUID&) override {}
    CEditViewTool* GetTool() override { return nullptr; }
    void RemoveTool() override {}
    void SetFilterInfo(FilterInfo, BOOL) override {}
    void SavePresets() override {}
    void ApplyFilter(BOOL) override {}
    void ClearPreview() override {}
    void SetAcceleratorId(int) override {}
    int GetAcceleratorId() override { return 0; }
    int IsEmbedded() override { return 0; }
    int GetHostKind() override { return 0; }
    Histogram* GetHistogram(Dib*) override { return nullptr; }
    void SavePreviewBarState() override {}
    void RestorePreviewBarState() override {}
    void SetOwnerWindow(void*) override {}
    void* GetOwnerWindow() override { return nullptr; }
    void OpenFilter(const char*, int) override {}
    void SetScriptMode(BOOL, BOOL) override {}
    IHostAppCB* GetHost() override { return host_; }
    FilterCatalogue* GetFilterCatalogue() override { return nullptr; }
    int IsPhotoEditorInstalled() override { return 0; }
    void ShowEditPage(BOOL) override {}
    void SetShowWarning(BOOL) override {}
    void RefreshPreview(BOOL editView, BOOL previewBar, BOOL repaint, BOOL force) override
    {
        refreshes.push_back({editView, previewBar, repaint, force});
    }
    void RefreshPreviewIfIdle(BOOL editView, BOOL previewBar) override { idleRefreshes.push_back({editView, previewBar}); }

    std::vector<std::vector<BOOL>> refreshes, idleRefreshes;

private:
    IHostAppCB* host_;
};

class AnsweringTool : public CEditViewTool {
public:
    BOOL OnButtonDown(UINT, int, int) override { return answer; }
    BOOL OnMouseMove(UINT, int, int) override { return FALSE; }
    BOOL answer = FALSE;
};

class EditDIBViewTest : public viewtest::ViewFixture<CEditDIBView> {
protected:
    void SetUp() override
    {
        viewtest::ViewFixture<CEditDIBView>::SetUp();
        view_->SetEditMgr(&manager_);
        view_->SetForwardToHost(TRUE);
    }

    RecordingHost host_;
    RecordingManager manager_{&host_};
};

const Bgr kBlue{250, 0, 0};
const Bgr kRed{0, 0, 250};
const QColor kRedColour(250, 0, 0);

} // namespace

TEST_F(EditDIBViewTest, AToolThatTakesTheClickHidesItFromTheHostAndFromPanning)
{
    OwnedDib picture = MakePicture(1000, 1000, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    AnsweringTool tool;
    view_->SetTool(&tool);
    for (BOOL answer : {TRUE, FALSE}) {
        tool.answer = answer;
        host_.downs.clear();
        view_->UpdateScrollRanges(nullptr, FALSE);
        view_->OnLButtonDown(MK_LBUTTON, 100, 50);
        view_->OnMouseMove(MK_LBUTTON, 60 + answer, 30);
        view_->OnLButtonUp(0, 60 + answer, 30);
        EXPECT_EQ(host_.downs.size(), answer ? 0u : 1u) << answer;
        EXPECT_EQ(view_->GetScrollPosition().x, answer ? 0 : 40) << answer;
    }
    ASSERT_EQ(host_.ups.size(), 2u) << "the release is the tool's to take only by answering TRUE";
    EXPECT_EQ(host_.ups[0], UINT{MK_LBUTTON});
}

TEST_F(EditDIBViewTest, TheHostSetsTheCursorOncePerDifferentMoveAndOnlyWithoutAWorkingTool)
{
    view_->OnMouseMove(0, 10, 10);
    view_->OnMouseMove(0, 10, 10);
    EXPECT_EQ(host_.cursorCalls, 1);
    view_->OnMouseMove(MK_CONTROL, 10, 10);
    EXPECT_EQ(host_.cursorCalls, 2);
    AnsweringTool tool;
    view_->SetTool(&tool);
    view_->OnMouseMove(0, 20, 20);
    EXPECT_EQ(host_.cursorCalls, 2) << "the tool has the cursor";
    view_->SetToolSuspended(TRUE);
    view_->OnMouseMove(0, 30, 20);
    EXPECT_EQ(host_.cursorCalls, 3) << "a suspended tool leaves it to the host";
    EXPECT_TRUE(view_->OnSetCursor(view_->viewport(), HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(host_.setCursorCalls, 1);
}

TEST_F(EditDIBViewTest, ARightDoubleClickReachesTheHostAsDownAndUp)
{
    view_->OnLButtonDblClk(MK_LBUTTON, 5, 5);
    EXPECT_EQ(host_.downs.size(), 1u);
    EXPECT_EQ(host_.ups.size(), 1u);
    view_->SetForwardToHost(FALSE);
    view_->OnLButtonDown(MK_LBUTTON, 5, 5);
    EXPECT_EQ(host_.downs.size(), 1u) << "not forwarded";
}

// A preview rendered on a quarter-size copy keeps covering exactly the picture's place while
// the view zooms out further, until a new preview arrives.
TEST_F(EditDIBViewTest, AQuarterScalePreviewKeepsCoveringThePictureWhileZoomingOut)
{
    OwnedDib picture = MakePicture(800, 400, [](int, int) { return kBlue; });
    view_->SetDib(picture.get(), TRUE);
    view_->SetZoomAndPreviewZoom(1, 4, FALSE);
    const int cw = view_->ClientWidth(), ch = view_->ClientHeight();
    view_->SetPreviewDib(MakePicture(200, 100, [](int, int) { return kRed; }).release(), TRUE, TRUE, FALSE, TRUE);
    view_->SetBackgroundColor(RGB(0, 255, 0));
    QImage shown = Paint();
    EXPECT_EQ(shown.pixelColor(cw / 2, ch / 2), kRedColour);

    view_->SetZoomAndPreviewZoom(1, 8, FALSE);
    shown = Paint();
    const POINT origin{-view_->GetScrollPosition().x, -view_->GetScrollPosition().y};
    EXPECT_EQ(shown.pixelColor(origin.x + 1, origin.y + 1), kRedColour);
    EXPECT_EQ(shown.pixelColor(origin.x + 98, origin.y + 48), kRedColour);
    EXPECT_EQ(shown.pixelColor(origin.x + 102, origin.y + 25), QColor(0, 255, 0)) << "no wider than the picture";
    EXPECT_EQ(shown.pixelColor(origin.x + 50, origin.y + 52), QColor(0, 255, 0)) << "no taller";
    EXPECT_EQ(shown.pixelColor(origin.x - 2, origin.y + 25), QColor(0, 255, 0));

    view_->SetPreviewDib(nullptr, TRUE, TRUE, FALSE, TRUE);
    EXPECT_EQ(Paint().pixelColor(origin.x + 50, origin.y + 25), QColor(0, 0, 250)) << "the picture again";
}

TEST_F(EditDIBViewTest, APreviewOfItsOwnSizeIsCentredOnThePicturesPlace)
{
    OwnedDib picture = MakePicture(100, 50, [](int, int) { return kBlue; });
    view_->SetDib(picture.get(), TRUE);
    view_->SetBackgroundColor(RGB(0, 255, 0));
    view_->SetPreviewDib(MakePicture(50, 100, [](int, int) { return kRed; }).release(), TRUE, TRUE, TRUE, TRUE);
    view_->SetPreviewOwnSize(TRUE);
    view_->SetPreviewScale(0.5, 2.0);
    const QImage shown = Paint();
    const POINT centre{view_->ClientWidth() / 2, view_->ClientHeight() / 2};
    EXPECT_EQ(shown.pixelColor(centre.x - 24, centre.y), kRedColour);
    EXPECT_EQ(shown.pixelColor(centre.x + 24, centre.y), kRedColour);
    EXPECT_EQ(shown.pixelColor(centre.x - 30, centre.y), QColor(0, 255, 0));
    EXPECT_EQ(shown.pixelColor(centre.x, 2), kRedColour) << "taller than the picture";
}

TEST_F(EditDIBViewTest, ScrollingOneTwinScrollsTheOtherExactlyOnce)
{
    OwnedDib picture = MakePicture(1000, 1000, viewtest::Grey);
    CEditDIBView& before = *view_;
    CEditDIBView after;
    after.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    after.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    after.resize(before.size());
    after.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return after.ClientWidth() == before.ClientWidth(); }));
    RecordingManager afterManager(&host_);
    after.SetEditMgr(&afterManager);
    for (CEditDIBView* view : {&before, &after}) {
        view->SetDib(picture.get(), TRUE);
        view->SetPreviewBarView(TRUE);
    }
    before.SetTwinView(&after);
    after.SetTwinView(&before);
    before.ScrollBy(10, 5);
    EXPECT_EQ(after.GetScrollPosition().x, 10);
    EXPECT_EQ(after.GetScrollPosition().y, 5);
    EXPECT_EQ(before.GetScrollPosition().x, 10) << "not scrolled back";
    ASSERT_EQ(manager_.idleRefreshes.size(), 1u);
    EXPECT_EQ(manager_.idleRefreshes[0], (std::vector<BOOL>{FALSE, TRUE})) << "the preview bar's preview";
    EXPECT_EQ(afterManager.idleRefreshes.size(), 1u);
    after.ScrollBy(-4, 0);
    EXPECT_EQ(before.GetScrollPosition().x, 6);
    before.ScrollByLinked(20, 0, FALSE);
    EXPECT_EQ(after.GetScrollPosition().x, 6) << "unlinked for this call";
    before.ScrollBy(1, 0);
    EXPECT_EQ(after.GetScrollPosition().x, 7) << "linked again";
    before.SetTwinView(nullptr);
    after.SetTwinView(nullptr);
}

TEST_F(EditDIBViewTest, AResizeAsksTheManagerForANewPreview)
{
    OwnedDib picture = MakePicture(300, 300, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    manager_.refreshes.clear();
    view_->resize(view_->width() + 60, view_->height() + 40);
    ASSERT_TRUE(uitest::RunUntil([&] { return !manager_.refreshes.empty(); }));
    EXPECT_EQ(manager_.refreshes.back(), (std::vector<BOOL>{TRUE, TRUE, FALSE, FALSE}));
}

// A full-resolution preview of the visible part of a scrolled view replaces exactly what it
// changed: everything else of the window is the picture, as ImageMagick's count of differing
// pixels tells.
TEST_F(EditDIBViewTest, AFullResolutionPreviewOverAScrolledViewChangesOnlyWhatItChanged)
{
    if (!testsupport::Installed("compare"))
        GTEST_SKIP() << "ImageMagick's compare is missing";
    OwnedDib picture = MakePicture(600, 300, [](int x, int y) {
        return Bgr{static_cast<BYTE>(x), static_cast<BYTE>(y), static_cast<BYTE>((x + y) / 3)};
    });
    view_->SetDib(picture.get(), TRUE);
    view_->ScrollBy(137, 61);
    const POINT scroll = view_->GetScrollPosition();
    const QImage plain = Paint();
    // The render of the visible part: the picture from the first visible column and row, with
    // a 20 x 10 block changed.
    const int cw = view_->ClientWidth() + 2, ch = view_->ClientHeight() + 2;
    OwnedDib preview = MakePicture(cw, ch, [&](int x, int y) {
        const bool changed = x >= 30 && x < 50 && y >= 20 && y < 30;
        const int px = x + scroll.x, py = y + scroll.y;
        return changed ? Bgr{0, 255, 255}
                       : Bgr{static_cast<BYTE>(px), static_cast<BYTE>(py), static_cast<BYTE>((px + py) / 3)};
    });
    view_->SetPreviewDib(preview.release(), FALSE, FALSE, TRUE, TRUE);
    const QImage withPreview = Paint();
    testsupport::TempDir dir;
    ASSERT_TRUE(plain.save(QString::fromStdString(dir.file("plain.png"))));
    ASSERT_TRUE(withPreview.save(QString::fromStdString(dir.file("preview.png"))));
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(
        {"compare", "-metric", "AE", dir.file("plain.png"), dir.file("preview.png"), dir.file("diff.png")});
    EXPECT_NE(answer.status, 2) << answer.output;
    EXPECT_NE(answer.output.find("200"), std::string::npos) << answer.output;
    EXPECT_EQ(withPreview.pixelColor(40, 25), QColor(255, 255, 0));
    EXPECT_EQ(withPreview.pixelColor(29, 25), plain.pixelColor(29, 25));
}

// While the photo editor's own tool has the mouse, the overlay handler hears nothing from the
// layer view; otherwise it does, and forwarding is on again after every event.
TEST_F(EditDIBViewTest, ASuspendedToolKeepsTheOverlayHandlerOutOfTheLayerViewsHandling)
{
    OwnedDib picture = MakePicture(300, 200, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    OverlayLayer layer(view_.get());
    viewtest::InputCounter input;
    layer.GetTracker()->SetListener(&input);
    AnsweringTool tool;
    view_->SetTool(&tool);
    view_->SetToolSuspended(TRUE);
    view_->OnLButtonDown(MK_LBUTTON, 20, 20);
    view_->OnLButtonUp(0, 20, 20);
    EXPECT_EQ(input.calls, 0);
    EXPECT_EQ(host_.downs.size(), 1u) << "the host still hears the click";
    view_->SetToolSuspended(FALSE);
    view_->OnLButtonDown(MK_LBUTTON, 30, 20);
    EXPECT_EQ(input.calls, 1);
    EXPECT_EQ(input.last.x, 30);
    view_->OnLButtonUp(0, 30, 20);
}

TEST_F(EditDIBViewTest, TheCaptionBoxIsDrawnOverThePreview)
{
    OwnedDib picture = MakePicture(400, 200, [](int, int) { return kBlue; });
    view_->SetDib(picture.get(), TRUE);
    view_->SetPreviewDib(MakePicture(400, 200, [](int, int) { return kRed; }).release(), TRUE, TRUE, TRUE, TRUE);
    EXPECT_EQ(Paint().pixelColor(kWidth / 2, 2), kRedColour);
    view_->SetCaption("Before");
    view_->ShowCaption(TRUE);
    const QImage shown = Paint();
    EXPECT_EQ(shown.pixelColor(kWidth / 2, 2), QApplication::palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(shown.pixelColor(4, kHeight - 4), kRedColour) << "the preview around it";
}
