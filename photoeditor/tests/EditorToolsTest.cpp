#include "core/RegKey.h"
#include "editing/EditMgr.h"
#include "editing/view/LayerView.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Convert.h"
#include "imaging/Dib.h"
#include "imaging/Operations.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/frame/EditorFrame.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <vector>

namespace editor_tools_test {

namespace {

enum : UINT {
    kPencil = 1070,
    kBurn = 1150,
    kRectangleSelection = 1084,
    kPalette256 = 1007,
};

Dib* Gradient(int width, int height)
{
    Dib* dib = NewDib(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib->SetPixel24(x, y, RGB(static_cast<BYTE>(x * 5), static_cast<BYTE>(y * 7), 200));
    return dib;
}

bool NoSelection(const SelectionMask* selection)
{
    const RECT r = selection->GetBounds();
    return r.right <= r.left || r.bottom <= r.top;
}

std::vector<BYTE> BitsOf(const Dib* dib)
{
    return std::vector<BYTE>(dib->bits, dib->bits + dib->GetImageSize());
}

class EditorToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetMessageBoxHook([](QMessageBox&) { return IDOK; });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        list.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    CQORPhotoEditorFrame* Window(Dib* picture)
    {
        CQORPhotoEditorFrame* frame = list->OpenNewWindow();
        frame->resize(800, 600);
        frame->AttachPicture(PictureHolder(picture));
        frame->SetModified(false);
        return frame;
    }

    std::unique_ptr<EditorWindowList> list = std::make_unique<EditorWindowList>();
};

TEST_F(EditorToolsTest, BurnOnAPalettePictureLeavesTheHand)
{
    CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
    frame->RouteCommand(kBurn);
    EXPECT_EQ(frame->ToolKind(), kToolBurn);
    frame->RouteCommand(kPalette256);
    EXPECT_EQ(frame->Picture()->GetPixelFormat(), PF_PALETTE8);
    EXPECT_EQ(frame->ToolKind(), kToolHand);
    frame->RouteCommand(kBurn);
    EXPECT_EQ(frame->ToolKind(), kToolHand);
    ViewState state;
    frame->GetImageView()->GetViewState(&state);
    EXPECT_EQ(state.mouseMode, kModePan);
    // The tools' own pointers: the fill's bucket, the eyedropper's pipette.
    frame->RouteCommand(1040);
    const QPoint middle = frame->GetImageView()->viewport()->rect().center();
    frame->ChooseToolCursor(middle, 0);
    const QCursor shown = frame->GetImageView()->viewport()->cursor();
    const QCursor bucket = frame->Cursors().At(EditorCursors::IndexOf(2114));
    EXPECT_EQ(shown.shape(), bucket.shape());
    EXPECT_EQ(shown.pixmap().toImage(), bucket.pixmap().toImage());
    EXPECT_EQ(shown.hotSpot(), bucket.hotSpot());
}

TEST_F(EditorToolsTest, ColourDepthIsOneStepAndOnlyOnce)
{
    CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
    frame->RouteCommand(kPalette256);
    EXPECT_EQ(frame->History().UndoLines(), std::vector<std::string>{"變更色深"});
    frame->RouteCommand(kPalette256);
    EXPECT_EQ(frame->History().Undos().size(), 1u);
    ASSERT_TRUE(frame->Undo());
    EXPECT_EQ(frame->Picture()->GetPixelFormat(), PF_RGB24);
}

TEST_F(EditorToolsTest, APencilStrokeThroughTheViewIsOneUndoStep)
{
    CQORPhotoEditorFrame* frame = Window(NewDib(60, 40, 24));
    FillDib24(const_cast<Dib*>(frame->Picture()), 0xFFFFFF);
    const std::vector<BYTE> original = BitsOf(frame->Picture());
    frame->show();
    frame->RouteCommand(kPencil);
    frame->CurrentTools().LineWidth = 3;
    frame->PickToolForegroundColor(RGB(255, 0, 0));
    CLayerView* view = frame->GetImageView();
    ASSERT_NE(view, nullptr);
    // The view's point of picture pixel (10, 20) and (40, 20).
    int num = 1, den = 1;
    view->GetZoomRatio(&num, &den);
    const POINT origin = view->ViewToImage(0, 0);
    auto at = [&](int x, int y) { return QPointF((x - origin.x) * num / den + 0.5, (y - origin.y) * num / den + 0.5); };
    QWidget* viewport = view->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at(10, 20), viewport->mapToGlobal(at(10, 20)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent move(QEvent::MouseMove, at(40, 20), viewport->mapToGlobal(at(40, 20)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, at(40, 20), viewport->mapToGlobal(at(40, 20)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);

    EXPECT_EQ(frame->Picture()->GetPixel(25, 20) >> 16, 0xFFu);
    EXPECT_LT(frame->Picture()->GetPixel(25, 20) & 0xFFFF, 0x0202u);
    EXPECT_EQ(frame->Picture()->GetPixel(25, 30), 0xFFFFFFu);
    EXPECT_EQ(frame->History().UndoLines(), std::vector<std::string>{"鉛筆"});
    EXPECT_EQ(view->GetDib(), frame->Picture());
    frame->RouteCommand(1098);
    EXPECT_EQ(BitsOf(frame->Picture()), original);
}

TEST_F(EditorToolsTest, AStrokeBesideThePictureLeavesEverythingOnThePicture)
{
    CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
    frame->show();
    frame->SetUpEditingViews();
    frame->RouteCommand(kPencil);
    frame->CurrentTools().LineWidth = 3;
    const std::vector<BYTE> original = BitsOf(frame->Picture());
    frame->ToolButtonDown(-100, -100, kToolLButton);
    frame->ToolButtonUp(-90, -100, kToolLButton);
    EXPECT_EQ(BitsOf(frame->Picture()), original);
    EXPECT_EQ(frame->GetImageView()->GetDib(), frame->Picture());
    EXPECT_EQ(frame->EditMgr()->GetWorkingPicture(), frame->Picture());
}

TEST_F(EditorToolsTest, ZoomAndPolygonRouting)
{
    CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
    frame->SetToolKind(kToolZoom);
    const int zoom = frame->ZoomIndex();
    frame->ToolButtonDown(5, 5, kToolLButton);
    frame->ToolButtonUp(5, 5, kToolLButton);
    EXPECT_NE(frame->ZoomIndex(), zoom);
    EXPECT_EQ(frame->History().Undos().size(), 0u);

    frame->SelectTool(kToolPolygon);
    frame->ToolButtonDown(5, 5, kToolLButton);
    frame->ToolButtonUp(5, 5, kToolLButton);
    EXPECT_TRUE(frame->IsToolButtonHeld());
    frame->SelectTool(kToolPencil);
    frame->ToolButtonDown(5, 5, kToolLButton);
    frame->ToolButtonUp(5, 5, kToolLButton);
    EXPECT_FALSE(frame->IsToolButtonHeld());
}

TEST_F(EditorToolsTest, PencilAnchorsAFloatingSelectionAndDropsIt)
{
    CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
    auto selection = std::make_unique<SelectionMask>();
    selection->Init(40, 30);
    selection->ApplyShape(2, 2, 10, 10, SelectionMask::kReplace, SelectionMask::kRectangle);
    frame->RecordSelectionChange(std::move(selection), "Select");
    frame->FloatSelection(false);
    ASSERT_TRUE(frame->IsFloating());
    const std::size_t before = frame->History().Undos().size();
    frame->RouteCommand(kPencil);
    EXPECT_FALSE(frame->IsFloating());
    EXPECT_TRUE(NoSelection(frame->Selection()));
    EXPECT_GT(frame->History().Undos().size(), before);
    // The rectangle selection keeps a selection that no longer floats.
    selection = std::make_unique<SelectionMask>();
    selection->Init(40, 30);
    selection->ApplyShape(2, 2, 10, 10, SelectionMask::kReplace, SelectionMask::kRectangle);
    frame->RecordSelectionChange(std::move(selection), "Select");
    frame->RouteCommand(kRectangleSelection);
    EXPECT_FALSE(NoSelection(frame->Selection()));
}

TEST_F(EditorToolsTest, CanvasAnchors)
{
    struct Case {
        int anchor;
        int width;
        int height;
        POINT from; // a picture pixel ...
        POINT to;   // ... and where it lands
    } cases[] = {
        {4, 30, 20, POINT{5, 5}, POINT{0, 0}},     // 10 columns and rows cut, half on each side
        {8, 30, 20, POINT{39, 29}, POINT{29, 19}}, // the bottom-right corner stays
        {0, 50, 40, POINT{0, 0}, POINT{0, 0}},
        {4, 50, 40, POINT{0, 0}, POINT{5, 5}},
    };
    for (const Case& c : cases) {
        CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
        const DWORD pixel = frame->Picture()->GetPixel(c.from.x, c.from.y);
        ASSERT_EQ(frame->ResizeCanvas(c.width, c.height, RGB(0, 255, 0), c.anchor), 1) << c.anchor;
        EXPECT_EQ(frame->Picture()->GetWidth(), c.width);
        EXPECT_EQ(frame->Picture()->GetPixel(c.to.x, c.to.y), pixel) << c.anchor;
        EXPECT_EQ(frame->History().UndoDescription(), "畫布大小");
        frame->close();
    }
}

TEST_F(EditorToolsTest, CropAndRedEyePagesOpenWithoutTheSelection)
{
    CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
    frame->show();
    auto selection = std::make_unique<SelectionMask>();
    selection->Init(40, 30);
    selection->ApplyShape(2, 2, 10, 10, SelectionMask::kReplace, SelectionMask::kRectangle);
    frame->RecordSelectionChange(std::move(selection), "Select");
    ASSERT_TRUE(frame->RouteCommand(1028));
    EXPECT_EQ(frame->OpenPageName(), "CROP");
    EXPECT_TRUE(NoSelection(frame->Selection()));
    ASSERT_TRUE(frame->RouteCommand(1057));
    EXPECT_EQ(frame->OpenPageName(), "REDEYE");
}

TEST_F(EditorToolsTest, CanvasSizeOnAPalettePictureOffersItsColours)
{
    RGBQUAD table[16];
    for (int i = 0; i < 16; ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(i * 16), 0, static_cast<BYTE>(255 - i * 16), 0};
    CQORPhotoEditorFrame* frame = Window(NewDib(20, 10, 4, 16, table));
    CanvasSizeRequest seen;
    SetCanvasSizeRunner([&](QWidget*, CanvasSizeRequest& request) {
        seen = request;
        request.newWidth = 30;
        request.anchor = 8;
        return true;
    });
    frame->RouteCommand(1020);
    ASSERT_EQ(seen.offeredColours.size(), 20u);
    EXPECT_EQ(seen.offeredColours[0], RGB(255, 0, 0));
    EXPECT_EQ(seen.offeredColours[15], RGB(255 - 240, 0, 240));
    EXPECT_EQ(seen.offeredColours[16], 0xFFFFFFu);
    EXPECT_FALSE(seen.otherAllowed);
    EXPECT_EQ(seen.colour, RGB(255, 0, 0));
    EXPECT_EQ(frame->Picture()->GetWidth(), 30);
    EXPECT_EQ(frame->Picture()->header->biBitCount, 4);
    // A cancelled dialog changes nothing.
    SetCanvasSizeRunner([](QWidget*, CanvasSizeRequest& request) {
        request.newWidth = 50;
        return false;
    });
    frame->RouteCommand(1020);
    SetCanvasSizeRunner(nullptr);
    EXPECT_EQ(frame->Picture()->GetWidth(), 30);
}

TEST_F(EditorToolsTest, ACanvasTooLargeForMemoryIsRefused)
{
    CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
    // 200000 x 200000 x 3 bytes does not fit in 32 bits.
    EXPECT_EQ(frame->ResizeCanvas(200000, 200000, 0, 0), 0);
    EXPECT_EQ(frame->Picture()->GetWidth(), 40);
}

} // namespace

// A tool that throws in the middle of a stroke ends the stroke: nothing is committed, the
// canvas shows the picture again, the button counts as released and the next stroke gets a
// fresh tool of the same kind.
TEST_F(EditorToolsTest, AToolThatThrowsEndsItsStrokeWithoutCommitting)
{
    class ThrowingTool : public CDrawingTool {
    public:
        ThrowingTool(IToolHost& host, bool onDown) : CDrawingTool(host), host_(host), onDown_(onDown) {}
        ~ThrowingTool() override { DeleteDib(copy_); }
        void OnButtonDown(int, int, UINT) override
        {
            copy_ = NewDib(40, 30, 24);
            host_.ShowOnCanvas(copy_);
            if (onDown_)
                throw std::runtime_error("down");
        }
        void OnMouseMove(int, int, UINT) override { throw std::runtime_error("move"); }

    private:
        IToolHost& host_;
        bool onDown_;
        Dib* copy_ = nullptr;
    };
    for (bool onDown : {true, false}) {
        CQORPhotoEditorFrame* frame = Window(Gradient(40, 30));
        frame->show();
        frame->SelectTool(kToolPencil);
        const std::vector<BYTE> original = BitsOf(frame->Picture());
        auto tool = std::make_unique<ThrowingTool>(*frame, onDown);
        const CDrawingTool* thrower = tool.get();
        frame->InstallTool(std::move(tool));
        frame->ToolButtonDown(5, 5, kToolLButton);
        frame->ToolMouseMove(9, 9, kToolLButton);
        EXPECT_NE(frame->Tool(), thrower) << onDown;
        EXPECT_FALSE(frame->IsToolButtonHeld()) << onDown;
        EXPECT_EQ(frame->GetImageView()->GetDib(), frame->Picture()) << onDown;
        frame->ToolButtonUp(9, 9, kToolLButton);
        EXPECT_EQ(BitsOf(frame->Picture()), original) << onDown;
        EXPECT_TRUE(frame->History().Undos().empty()) << onDown;
        frame->close();
    }
}

} // namespace editor_tools_test
