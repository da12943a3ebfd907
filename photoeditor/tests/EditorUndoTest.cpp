#include "core/RegKey.h"
#include "editing/EditMgr.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/FilterDlg.h"
#include "editing/panel/ViewTabManager.h"
#include "editing/pages/ColorPages.h"
#include "editing/pages/ExposureDlg.h"
#include "editing/view/LayerView.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"
#include "imaging/Geometry.h"
#include "imaging/Operations.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/UndoPopup.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace editor_undo_test {

namespace {

Dib* Gradient(int width, int height, int seed)
{
    Dib* dib = NewDib(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib->SetPixel24(x, y, (x * 7 + y * 13 + seed * 31) & 0xFFFFFF);
    return dib;
}

std::vector<BYTE> BitsOf(const Dib* dib)
{
    return std::vector<BYTE>(dib->bits, dib->bits + dib->GetImageSize());
}

// A copy of the picture with the rectangle filled by one colour.
Dib* Filled(const Dib* picture, RECT r, int colour)
{
    Dib* copy = NewDib(picture->GetWidth(), picture->GetHeight(), 24, 0, nullptr, picture->bits);
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            copy->SetPixel24(x, y, colour);
    return copy;
}

std::unique_ptr<SelectionMask> RectangleSelection(const Dib* picture, RECT r)
{
    auto selection = std::make_unique<SelectionMask>();
    selection->Init(picture->GetWidth(), picture->GetHeight());
    selection->ApplyShape(r.left, r.top, r.right, r.bottom, SelectionMask::kReplace, SelectionMask::kRectangle);
    return selection;
}

bool Enabled(CQORPhotoEditorFrame* frame, UINT id)
{
    CmdUI ui(id);
    frame->OnUpdateCommand(ui);
    return ui.IsEnabled();
}

} // namespace

class EditorUndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            asked.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        list.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    // A window with a 40 x 30 picture of its own, unmodified.
    CQORPhotoEditorFrame* Window(int seed = 1)
    {
        CQORPhotoEditorFrame* frame = list->OpenNewWindow();
        frame->resize(800, 600);
        frame->AttachPicture(PictureHolder(Gradient(40, 30, seed)));
        frame->SetModified(false);
        return frame;
    }

    std::unique_ptr<EditorWindowList> list = std::make_unique<EditorWindowList>();
    std::vector<std::string> asked;
};

// Whole and rectangle snapshots, packed or not, bring the picture back byte for byte, and a
// redo brings the change back; the page is as modified as it was at each step.
TEST_F(EditorUndoTest, PictureChangesUndoAndRedo)
{
    struct Case {
        const char* name;
        bool rectangle;
        int compress;
    };
    for (const Case& c : {Case{"rectangle", true, 0}, Case{"rectangle packed", true, 1}, Case{"whole", false, 0},
                          Case{"whole packed", false, 1}}) {
        CQORPhotoEditorFrame* frame = Window();
        frame->Options().CompressUndoBuffer = c.compress;
        const std::vector<BYTE> original = BitsOf(frame->Picture());
        const RECT r{5, 4, 20, 12};
        ASSERT_EQ(
            frame->RecordPictureChange(Filled(frame->Picture(), r, 0x00FF00), c.rectangle ? &r : nullptr, "Fill", true),
            1)
            << c.name;
        const std::vector<BYTE> changed = BitsOf(frame->Picture());
        EXPECT_NE(changed, original) << c.name;
        EXPECT_TRUE(frame->IsModified()) << c.name;
        EXPECT_TRUE(Enabled(frame, ID_PE_UNDO)) << c.name;
        EXPECT_FALSE(Enabled(frame, ID_PE_REDO)) << c.name;

        frame->RouteCommand(ID_PE_UNDO);
        EXPECT_EQ(BitsOf(frame->Picture()), original) << c.name;
        EXPECT_FALSE(frame->IsModified()) << c.name;
        EXPECT_EQ(frame->History().RedoDescription(), "Fill") << c.name;

        frame->RouteCommand(ID_PE_REDO);
        EXPECT_EQ(BitsOf(frame->Picture()), changed) << c.name;
        EXPECT_TRUE(frame->IsModified()) << c.name;
        EXPECT_EQ(frame->History().UndoDescription(), "Fill") << c.name;
        EXPECT_TRUE(frame->History().Redos().empty()) << c.name;
        frame->close();
    }
}

TEST_F(EditorUndoTest, ColourDepthChangeComesBackWithItsFormat)
{
    CQORPhotoEditorFrame* frame = Window();
    const std::vector<BYTE> original = BitsOf(frame->Picture());
    RGBQUAD grey[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    Dib* eight = NewDib(40, 30, 8, 256, grey);
    std::memset(eight->bits, 77, eight->GetImageSize());
    // A rectangle cannot hold a change of format: the whole picture is kept.
    const RECT r{0, 0, 5, 5};
    ASSERT_EQ(frame->RecordPictureChange(eight, &r, "8 bits", true), 1);
    EXPECT_EQ(frame->History().Undos().back()->fullSnapshot, 1);

    ASSERT_TRUE(frame->Undo());
    EXPECT_EQ(frame->Picture()->header->biBitCount, 24);
    EXPECT_EQ(BitsOf(frame->Picture()), original);
    ASSERT_TRUE(frame->Redo());
    EXPECT_EQ(frame->Picture()->header->biBitCount, 8);
    EXPECT_EQ(frame->Picture()->bits[0], 77);
}

TEST_F(EditorUndoTest, SizeChangeDropsTheSelection)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->RecordSelectionChange(RectangleSelection(frame->Picture(), RECT{2, 2, 10, 10}), "Rectangle");
    ASSERT_TRUE(frame->Selection()->Contains(3, 3));

    ASSERT_EQ(frame->RecordPictureChange(Gradient(20, 15, 2), nullptr, "Resize", true), 1);
    ASSERT_NE(frame->Selection(), nullptr);
    EXPECT_EQ(frame->Selection()->GetWidth(), 20);
    EXPECT_FALSE(frame->Selection()->Contains(3, 3));

    ASSERT_TRUE(frame->Undo());
    EXPECT_EQ(frame->Picture()->GetWidth(), 40);
    EXPECT_EQ(frame->Selection()->GetWidth(), 40);
    ASSERT_TRUE(frame->Redo());
    EXPECT_EQ(frame->Picture()->GetWidth(), 20);
    EXPECT_EQ(frame->Selection()->GetWidth(), 20);
    EXPECT_FALSE(frame->Selection()->Contains(3, 3));
}

// A change over a rectangle that misses the picture keeps the old picture and frees the new
// one (the leak checker sees a leak otherwise).
TEST_F(EditorUndoTest, RectangleOutsideThePictureChangesNothing)
{
    CQORPhotoEditorFrame* frame = Window();
    const Dib* before = frame->Picture();
    const std::vector<BYTE> original = BitsOf(before);
    const RECT outside{50, 40, 60, 45};
    EXPECT_EQ(frame->RecordPictureChange(Gradient(40, 30, 9), &outside, "Nothing", true), 0);
    EXPECT_EQ(frame->Picture(), before);
    EXPECT_EQ(BitsOf(frame->Picture()), original);
    EXPECT_TRUE(frame->History().Undos().empty());
    EXPECT_FALSE(frame->IsModified());
}

// A selection step chained to the picture step before it (as a paste as a new selection makes
// them) is one line of the history and one Undo; redo brings both back.
TEST_F(EditorUndoTest, ChainedStepsUndoInOneGo)
{
    CQORPhotoEditorFrame* frame = Window();
    const std::vector<BYTE> original = BitsOf(frame->Picture());
    const RECT r{1, 1, 8, 8};
    frame->RecordPictureChange(Filled(frame->Picture(), r, 0x0000FF), &r, "Paste", true);
    frame->RecordSelectionChange(RectangleSelection(frame->Picture(), r), "Select");
    frame->ChainLastUndo();
    EXPECT_EQ(frame->History().UndoLines(), std::vector<std::string>{"Select"});

    ASSERT_TRUE(frame->Undo());
    EXPECT_TRUE(frame->History().Undos().empty());
    EXPECT_EQ(BitsOf(frame->Picture()), original);
    EXPECT_FALSE(frame->Selection()->Contains(2, 2));
    EXPECT_EQ(frame->History().RedoDescription(), "Select");

    ASSERT_TRUE(frame->Redo());
    EXPECT_TRUE(frame->History().Redos().empty());
    EXPECT_TRUE(frame->Selection()->Contains(2, 2));
    EXPECT_EQ(frame->Picture()->GetPixel(2, 2), 0x0000FFu);
    // Three lines of the undo drop-down undo three lines' worth of steps.
    frame->RecordSelectionChange(nullptr, "Clear");
    frame->RecordPictureChange(Filled(frame->Picture(), r, 0x00FFFF), &r, "Fill", true);
    EXPECT_EQ(frame->History().UndoLines(), (std::vector<std::string>{"Fill", "Clear", "Select"}));
    for (int i = 0; i < 3; ++i)
        frame->Undo();
    EXPECT_EQ(BitsOf(frame->Picture()), original);
    EXPECT_TRUE(frame->History().Undos().empty());
}

TEST_F(EditorUndoTest, SmallBufferOrInactiveHistoryKeepsNothing)
{
    struct Case {
        const char* name;
        int active;
        int size;
    };
    for (const Case& c : {Case{"tiny buffer", 1, 2048}, Case{"inactive", 0, 62914560}}) {
        CQORPhotoEditorFrame* frame = Window();
        frame->Options().UndoActive = c.active;
        frame->Options().UndoBufferSize = c.size;
        const Dib* fresh = Gradient(40, 30, 5);
        ASSERT_EQ(frame->RecordPictureChange(const_cast<Dib*>(fresh), nullptr, "Big", true), 1) << c.name;
        EXPECT_EQ(frame->Picture(), fresh) << c.name;
        EXPECT_TRUE(frame->History().Undos().empty()) << c.name;
        EXPECT_FALSE(Enabled(frame, ID_PE_UNDO)) << c.name;
        EXPECT_FALSE(frame->Undo()) << c.name;
        EXPECT_EQ(frame->Picture(), fresh) << c.name;
        frame->close();
    }
}

TEST_F(EditorUndoTest, NewStepEmptiesRedoAndOpeningEmptiesBoth)
{
    CQORPhotoEditorFrame* frame = Window();
    const RECT r{0, 0, 4, 4};
    frame->RecordPictureChange(Filled(frame->Picture(), r, 1), &r, "One", true);
    frame->RecordPictureChange(Filled(frame->Picture(), r, 2), &r, "Two", true);
    frame->Undo();
    ASSERT_EQ(frame->History().Redos().size(), 1u);
    frame->RecordPictureChange(Filled(frame->Picture(), r, 3), &r, "Three", true);
    EXPECT_TRUE(frame->History().Redos().empty());
    frame->Undo();
    frame->AttachPicture(PictureHolder(Gradient(10, 10, 3)));
    EXPECT_TRUE(frame->History().Undos().empty());
    EXPECT_TRUE(frame->History().Redos().empty());
}

// ---- Effects that run at once ------------------------------------------------------------------

using EditorEffectsTest = EditorUndoTest;

namespace {

bool WaitForJob(CQORPhotoEditorFrame* frame)
{
    return uitest::RunUntil([frame] { return !frame->Worker().IsBusy() && frame->ProgressPanePosition() == -1; });
}

} // namespace

// The effect changes the selected pixels only, exactly as blending the effect of the cut-out
// through the cut mask does; the selection stays, and one Undo takes the effect back.
TEST_F(EditorEffectsTest, EdgeDetectionInsideTheSelection)
{
    CQORPhotoEditorFrame* frame = Window();
    const std::vector<BYTE> original = BitsOf(frame->Picture());
    const RECT r{5, 4, 25, 19};
    frame->RecordSelectionChange(RectangleSelection(frame->Picture(), r), "Rectangle");
    const RECT bounds = frame->Selection()->GetBounds();

    PictureHolder cut(CropDib(frame->Picture(), bounds, nullptr, nullptr));
    PictureHolder cutMask(CropDib(frame->Selection()->GetMask(), bounds, nullptr, nullptr));
    PictureHolder edges(LaplacianEdgeDib(cut.get(), nullptr, nullptr));
    CompositeParams params;
    params.x = bounds.left;
    params.y = bounds.top;
    PictureHolder expected(CompositeDibsIntoNew(frame->Picture(), nullptr, edges.get(), cutMask.get(), params, 0, 0));
    ASSERT_TRUE(expected);

    ASSERT_TRUE(Enabled(frame, ID_PE_EDGE_DETECTION));
    frame->RouteCommand(ID_PE_EDGE_DETECTION);
    ASSERT_TRUE(WaitForJob(frame));
    EXPECT_EQ(BitsOf(frame->Picture()), BitsOf(expected.get()));
    EXPECT_NE(BitsOf(frame->Picture()), original);
    // Outside the selection nothing moved.
    EXPECT_EQ(std::vector<BYTE>(frame->Picture()->bits, frame->Picture()->bits + 60),
              std::vector<BYTE>(original.begin(), original.begin() + 60));
    EXPECT_EQ(frame->History().UndoDescription(), "邊緣偵測");
    EXPECT_TRUE(frame->Selection()->Contains(6, 5));

    ASSERT_TRUE(frame->Undo());
    EXPECT_EQ(BitsOf(frame->Picture()), original);
}

TEST_F(EditorEffectsTest, EffectsWithoutSelectionChangeTheWholePicture)
{
    struct Case {
        UINT command;
        Dib* (*effect)(const Dib*, ProgressCallback, void*);
    };
    for (const Case& c : {Case{ID_PE_NEGATIVE, InvertDib}, Case{ID_PE_EDGE_DETECTION, LaplacianEdgeDib},
                          Case{ID_PE_PENCIL_SKETCH, PencilSketchDib}}) {
        CQORPhotoEditorFrame* frame = Window();
        PictureHolder expected(c.effect(frame->Picture(), nullptr, nullptr));
        frame->RouteCommand(c.command);
        ASSERT_TRUE(WaitForJob(frame)) << c.command;
        EXPECT_EQ(BitsOf(frame->Picture()), BitsOf(expected.get())) << c.command;
        EXPECT_EQ(frame->History().Undos().size(), 1u) << c.command;
        frame->close();
    }
}

TEST_F(EditorEffectsTest, EscapeLeavesThePictureUnchanged)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    Dib* big = NewDib(4000, 3000, 24);
    for (std::size_t i = 0; i < big->GetImageSize(); ++i)
        big->bits[i] = static_cast<BYTE>(i * 7);
    frame->AttachPicture(PictureHolder(big));
    frame->SetModified(false);
    frame->RouteCommand(ID_PE_EDGE_DETECTION);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(frame->centralWidget(), &esc);
    ASSERT_TRUE(WaitForJob(frame));
    EXPECT_EQ(frame->Picture(), big);
    EXPECT_EQ(big->bits[7], static_cast<BYTE>(49));
    EXPECT_TRUE(frame->History().Undos().empty());
    EXPECT_FALSE(frame->IsModified());
}

// ---- The window as host of the editing library ------------------------------------------------

using EditorHostTest = EditorUndoTest;

TEST_F(EditorHostTest, ProgressMovesThePaneInStepsAboveTwoPercent)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->show();
    IHostAppCB& host = *frame;
    host.BeginProgress(FALSE, "Levels");
    EXPECT_EQ(frame->ProgressPanePosition(), 1);
    EXPECT_EQ(host.ReportProgress(1, 300), 1);
    EXPECT_EQ(frame->ProgressPanePosition(), 1);
    EXPECT_EQ(host.ReportProgress(7, 300), 1);
    EXPECT_EQ(frame->ProgressPanePosition(), 233);
    host.ReportProgress(300, 300); // the full bar is left to EndProgress
    EXPECT_EQ(frame->ProgressPanePosition(), 233);
    host.ReportProgress(0, 300);
    EXPECT_EQ(frame->ProgressPanePosition(), 0);
    host.EndProgress();
    EXPECT_EQ(frame->ProgressPanePosition(), -1);
}

TEST_F(EditorHostTest, PreviewZoomIsClampedOrFits)
{
    CQORPhotoEditorFrame* frame = Window();
    IHostAppCB& host = *frame;
    struct Case {
        int level;
        int kept;
    };
    for (const Case& c : {Case{50, 34}, Case{-3, 0}, Case{17, 17}, Case{kPreviewFit, kPreviewFit}, Case{5, 5}}) {
        host.QueryPanel(c.level);
        EXPECT_EQ(host.GetPreviewLimit(), c.kept) << c.level;
    }
}

TEST_F(EditorHostTest, HistoryThroughTheHost)
{
    CQORPhotoEditorFrame* frame = Window();
    IHostAppCB& host = *frame;
    const RECT r{0, 0, 6, 6};
    frame->RecordPictureChange(Filled(frame->Picture(), r, 1), &r, "Fill", true);
    frame->RecordSelectionChange(RectangleSelection(frame->Picture(), r), "Select");
    frame->ChainLastUndo();
    frame->RecordPictureChange(Filled(frame->Picture(), r, 2), &r, "Paint", true);
    EXPECT_EQ(host.GetUndoCount(), 3);
    EXPECT_STREQ(host.GetUndoDescription(), "Paint");
    host.HostUndo();
    host.HostUndo();
    EXPECT_EQ(host.GetUndoCount(), 0);
    EXPECT_EQ(host.GetRedoCount(), 3);
    // The next Redo performs the chain Fill + Select, named by its newest step.
    EXPECT_STREQ(host.GetRedoDescription(), "Select");
    host.HostRedo();
    EXPECT_EQ(host.GetUndoCount(), 2);
    EXPECT_STREQ(host.GetRedoDescription(), "Paint");
}

// An adjustment applied by the editing library is one step, and the selection survives it.
TEST_F(EditorHostTest, EditedPictureKeepsTheSelection)
{
    CQORPhotoEditorFrame* frame = Window();
    IHostAppCB& host = *frame;
    const RECT r{3, 3, 12, 9};
    frame->RecordSelectionChange(RectangleSelection(frame->Picture(), r), "Rectangle");
    host.ShowEditTabAndFocus("Levels");
    EXPECT_TRUE(frame->IsEditingBusy());
    Dib* adjusted = Gradient(40, 30, 7);
    host.SetEditedImage(adjusted, nullptr, "Levels", FALSE);
    EXPECT_EQ(frame->Picture(), adjusted);
    EXPECT_FALSE(frame->IsEditingBusy());
    EXPECT_STREQ(host.GetUndoDescription(), "Levels");
    ASSERT_NE(frame->Selection(), nullptr);
    EXPECT_TRUE(frame->Selection()->Contains(4, 4));
    EXPECT_FALSE(frame->Selection()->Contains(20, 20));
}

// The Adjust and Filter menus open the library's sheets on the window's picture; Apply works
// inside the selection as one step, and undo hands the manager the restored picture.
TEST_F(EditorHostTest, MenuPagesApplyInsideTheSelectionAsOneStep)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->show();
    CEditMgr* manager = frame->EditMgr();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetWorkingPicture(), frame->Picture());

    ASSERT_TRUE(frame->RouteCommand(ID_PE_HUE_SATURATION));
    EXPECT_NE(dynamic_cast<CColorDlg*>(manager->GetCurrentSheet()), nullptr);
    // Another page closes the open one first.
    ASSERT_TRUE(frame->RouteCommand(ID_PE_LEVELS));
    auto* sheet = dynamic_cast<CExposureDlg*>(manager->GetCurrentSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetCurrentPage(), &sheet->LevelsPage());
    EXPECT_TRUE(frame->IsEditingBusy());
    EXPECT_EQ(frame->OpenPageName(), "EXPOSURE");
    EXPECT_EQ(manager->GetWorkingPicture(), frame->Picture());
    EXPECT_TRUE(frame->ViewTabs()->IsEditTabShown());
    manager->CloseCurrentFilter();
    frame->EndEditSession();

    const RECT r{4, 4, 20, 16};
    frame->RecordSelectionChange(RectangleSelection(frame->Picture(), r), "Rectangle");
    const std::vector<BYTE> before = BitsOf(frame->Picture());
    const Dib* original = frame->Picture();
    const std::size_t steps = frame->History().Undos().size();
    ASSERT_TRUE(frame->RouteCommand(ID_PE_AUTO_EXPOSURE));
    sheet = dynamic_cast<CExposureDlg*>(manager->GetCurrentSheet());
    ASSERT_NE(sheet, nullptr);
    sheet->SelectPage(1);
    sheet->BrightnessPage().GammaSlider().SetPos(75);
    manager->GetPanel()->GetFilterDlg()->OnApply();
    uitest::RunPending();

    ASSERT_EQ(frame->History().Undos().size(), steps + 1);
    EXPECT_STRNE(frame->GetUndoDescription(), "Rectangle");
    const Dib* edited = frame->Picture();
    ASSERT_NE(edited, original);
    EXPECT_EQ(manager->GetWorkingPicture(), edited);
    PictureHolder reference(Gradient(40, 30, 1));
    EXPECT_NE(edited->GetPixel(10, 10), reference->GetPixel(10, 10));
    for (const POINT p : {POINT{0, 0}, POINT{30, 20}, POINT{3, 10}, POINT{20, 16}})
        EXPECT_EQ(edited->GetPixel(p.x, p.y), reference->GetPixel(p.x, p.y)) << p.x << "," << p.y;
    ASSERT_NE(frame->Selection(), nullptr);
    EXPECT_TRUE(frame->Selection()->Contains(5, 5));

    ASSERT_TRUE(frame->Undo());
    EXPECT_EQ(BitsOf(frame->Picture()), before);
    EXPECT_EQ(manager->GetWorkingPicture(), frame->Picture());
    ASSERT_TRUE(frame->Redo());
    EXPECT_EQ(manager->GetWorkingPicture(), frame->Picture());
}

// Every page command opens its sheet; an undo while a rotate or resize page is open closes the
// page, since it works on a floating copy that the undo has taken away.
TEST_F(EditorHostTest, EveryPageCommandOpensItsSheet)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->show();
    const RECT r{0, 0, 6, 6};
    frame->RecordPictureChange(Filled(frame->Picture(), r, 1), &r, "Fill", true);
    CEditMgr* manager = frame->EditMgr();
    struct Case {
        UINT command;
        const char* sheet;
    };
    const Case cases[] = {
        {ID_PE_REMOVE_NOISE, "NOISE"},        {ID_PE_ADD_NOISE, "NOISE"},          {ID_PE_SHARPEN, "SHARPNESS"},
        {ID_PE_BLUR, "SHARPNESS"},            {ID_PE_GAUSSIAN_BLUR, "SHARPNESS"},  {ID_PE_HUE_SATURATION, "COLOR"},
        {ID_PE_RED_GREEN_BLUE, "COLOR"},      {ID_PE_COLOUR_CAST, "COLOR"},        {ID_PE_AUTO_COLOUR, "COLOR"},
        {ID_PE_AUTO_EXPOSURE, "EXPOSURE"},    {ID_PE_LEVELS, "EXPOSURE"},          {ID_PE_CURVES, "EXPOSURE"},
        {ID_PE_EFFECTS_BROWSER, "EFFECTS"},   {ID_PE_ROTATE_FLIP, "ROTATE"},       {ID_PE_RESIZE, "RESIZE"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(frame->RouteCommand(c.command)) << c.command;
        EXPECT_NE(manager->GetCurrentSheet(), nullptr) << c.command;
        EXPECT_EQ(frame->OpenPageName(), c.sheet) << c.command;
    }
    // The resize page is open now.
    ASSERT_TRUE(frame->Undo());
    EXPECT_TRUE(frame->OpenPageName().empty());
    EXPECT_FALSE(frame->IsEditingBusy());
    EXPECT_EQ(manager->GetWorkingPicture(), frame->Picture());
}

// E held while a page is open shows the clipping warning; without a page, or with Ctrl, the key
// is left to the window.
TEST_F(EditorHostTest, HeldEShowsTheWarningOnlyWhileAPageIsOpen)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->show();
    CEditMgr* manager = frame->EditMgr();
    const auto send = [frame](QEvent::Type type, Qt::KeyboardModifiers modifiers) {
        QKeyEvent key(type, Qt::Key_E, modifiers);
        QCoreApplication::sendEvent(frame->centralWidget(), &key);
    };
    send(QEvent::KeyPress, Qt::NoModifier);
    EXPECT_FALSE(manager->GetShowWarning());
    ASSERT_TRUE(frame->RouteCommand(ID_PE_LEVELS));
    send(QEvent::KeyPress, Qt::ControlModifier);
    EXPECT_FALSE(manager->GetShowWarning());
    send(QEvent::KeyPress, Qt::NoModifier);
    EXPECT_TRUE(manager->GetShowWarning());
    send(QEvent::KeyRelease, Qt::NoModifier);
    EXPECT_FALSE(manager->GetShowWarning());
}

// ---- Floating selections -----------------------------------------------------------------------

using EditorFloatingTest = EditorUndoTest;

namespace {

bool OnlyFullOrEmpty(const Dib* mask)
{
    for (std::size_t i = 0; i < mask->GetImageSize(); ++i)
        if (mask->bits[i] != 0 && mask->bits[i] != 255)
            return false;
    return true;
}

} // namespace

// A thin selection, or one of a picture that is not 24-bit, floats with a hard mask.
TEST_F(EditorFloatingTest, ThinAndPaletteSelectionsNeverFeather)
{
    struct Case {
        const char* name;
        WORD bits;
        RECT selection;
        bool sizeKept;
    };
    for (const Case& c :
         {Case{"1 pixel wide", 24, RECT{10, 5, 11, 25}, false}, Case{"8-bit", 8, RECT{10, 5, 30, 25}, true}}) {
        CQORPhotoEditorFrame* frame = Window();
        if (c.bits == 8) {
            RGBQUAD grey[256] = {};
            Dib* eight = NewDib(40, 30, 8, 256, grey);
            std::memset(eight->bits, 9, eight->GetImageSize());
            frame->RecordPictureChange(eight, nullptr, "8 bits", true);
        }
        frame->CurrentTools().FeatherRadius = 6;
        frame->RecordSelectionChange(RectangleSelection(frame->Picture(), c.selection), "Rectangle");
        frame->FloatSelection(false);
        ASSERT_TRUE(frame->IsFloating()) << c.name;
        EXPECT_TRUE(OnlyFullOrEmpty(frame->FloatingMask())) << c.name;
        if (c.sizeKept) {
            EXPECT_EQ(frame->FloatingPicture()->GetWidth(), 20) << c.name;
            EXPECT_EQ(frame->FloatingPosition().x, 10) << c.name;
        }
        frame->close();
    }
}

// Moving the piece restores the rows it covered from the picture; a piece hanging over the
// edge is blended only where it overlaps.
TEST_F(EditorFloatingTest, MovingLeavesNoTraceAndOverhangsAreClipped)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->CurrentTools().FeatherRadius = 0;
    // The piece is a solid block of a colour the picture does not hold there.
    const RECT r{2, 2, 8, 8};
    frame->RecordPictureChange(Filled(frame->Picture(), r, 0xFF00FF), &r, "Fill", true);
    const std::vector<BYTE> filled = BitsOf(frame->Picture());
    frame->RecordSelectionChange(RectangleSelection(frame->Picture(), r), "Rectangle");
    frame->FloatSelection(false);
    ASSERT_TRUE(frame->IsFloating());
    ASSERT_NE(frame->Composite(), nullptr);

    frame->RecordFloatingMove(20, 10, "Move");
    const Dib* composite = frame->Composite();
    EXPECT_EQ(composite->GetPixel(3, 3), frame->Picture()->GetPixel(3, 3));
    EXPECT_EQ(composite->GetPixel(21, 11), 0xFF00FFu);

    frame->RecordFloatingMove(37, 27, "Move");
    composite = frame->Composite();
    EXPECT_EQ(composite->GetPixel(39, 29), 0xFF00FFu);
    EXPECT_EQ(composite->GetPixel(21, 11), frame->Picture()->GetPixel(21, 11));
    EXPECT_EQ(composite->GetPixel(36, 29), frame->Picture()->GetPixel(36, 29));
    // The picture itself never changes while the piece floats.
    EXPECT_EQ(BitsOf(frame->Picture()), filled);
}

TEST_F(EditorFloatingTest, AnchorThenUndoFloatsAgainAtTheSamePlace)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->CurrentTools().FeatherRadius = 0;
    const std::vector<BYTE> original = BitsOf(frame->Picture());
    const RECT r{2, 2, 8, 8};
    frame->RecordSelectionChange(RectangleSelection(frame->Picture(), r), "Rectangle");
    frame->FloatSelection(false);
    frame->RecordFloatingMove(20, 12, "Move");
    const DWORD piece = frame->FloatingPicture()->GetPixel(0, 0);

    frame->AnchorFloatingSelection();
    EXPECT_FALSE(frame->IsFloating());
    EXPECT_EQ(frame->Picture()->GetPixel(20, 12), piece);
    EXPECT_TRUE(frame->Selection()->Contains(21, 13));
    EXPECT_EQ(frame->History().UndoLines().front(), "固定選取範圍");

    ASSERT_TRUE(frame->Undo());
    EXPECT_TRUE(frame->IsFloating());
    EXPECT_EQ(frame->FloatingPosition().x, 20);
    EXPECT_EQ(frame->FloatingPosition().y, 12);
    EXPECT_EQ(BitsOf(frame->Picture()), original);
    ASSERT_NE(frame->Composite(), nullptr);
    EXPECT_EQ(frame->Composite()->GetPixel(20, 12), piece);

    // Undoing the move and the float brings back the plain picture and its selection.
    frame->Undo();
    EXPECT_EQ(frame->FloatingPosition().x, 2);
    frame->Undo();
    EXPECT_FALSE(frame->IsFloating());
    EXPECT_TRUE(frame->Selection()->Contains(3, 3));
}

// An effect, from the Filter menu or from the editing library, on a floating piece changes the
// piece only; the picture stays and the mover stays the tool.
TEST_F(EditorFloatingTest, EffectsChangeOnlyTheFloatingPiece)
{
    for (bool fromLibrary : {false, true}) {
        CQORPhotoEditorFrame* frame = Window();
        frame->CurrentTools().FeatherRadius = 0;
        const std::vector<BYTE> original = BitsOf(frame->Picture());
        frame->RecordSelectionChange(RectangleSelection(frame->Picture(), RECT{2, 2, 8, 8}), "Rectangle");
        frame->FloatSelection(false);
        frame->RecordFloatingMove(12, 9, "Move");
        PictureHolder expected(InvertDib(frame->FloatingPicture(), nullptr, nullptr));
        if (fromLibrary) {
            PictureHolder mask(SelectionMask::CopyShifted(frame->FloatingMask(), frame->FloatingMask(), POINT{0, 0}));
            static_cast<IHostAppCB&>(*frame).SetEditedImage(InvertDib(frame->FloatingPicture(), nullptr, nullptr),
                                                            mask.get(), "Negative", TRUE);
        } else {
            frame->RouteCommand(ID_PE_NEGATIVE);
            ASSERT_TRUE(WaitForJob(frame));
        }
        ASSERT_TRUE(frame->IsFloating()) << fromLibrary;
        EXPECT_EQ(BitsOf(frame->FloatingPicture()), BitsOf(expected.get())) << fromLibrary;
        EXPECT_EQ(frame->FloatingPosition().x, 12) << fromLibrary;
        EXPECT_EQ(BitsOf(frame->Picture()), original) << fromLibrary;
        EXPECT_EQ(frame->ToolKind(), 14) << fromLibrary;
        EXPECT_EQ(frame->Composite()->GetPixel(12, 9), expected->GetPixel(0, 0)) << fromLibrary;
        frame->close();
    }
}

// Choosing the third line of the undo drop-down undoes three lines, a chain being one line.
TEST_F(EditorUndoTest, HistoryDropDownUndoesUpToTheLineChosen)
{
    CQORPhotoEditorFrame* frame = Window();
    const std::vector<BYTE> original = BitsOf(frame->Picture());
    const RECT r{0, 0, 6, 6};
    frame->RecordPictureChange(Filled(frame->Picture(), r, 1), &r, "Paste", true);
    frame->RecordSelectionChange(RectangleSelection(frame->Picture(), r), "Paste as selection");
    frame->ChainLastUndo();
    frame->RecordPictureChange(Filled(frame->Picture(), r, 2), &r, "Fill", true);
    frame->RecordPictureChange(Filled(frame->Picture(), r, 3), &r, "Negative", true);

    QMenu* menu = frame->HistoryMenu(0);
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(0, 0));
    CUndoPopup* popup = menu->findChild<CUndoPopup*>();
    ASSERT_NE(popup, nullptr);
    CUndoListBox* list = popup->List();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text().toStdString(), "Paste as selection");
    const QPoint third = list->visualItemRect(list->item(2)).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(third), list->viewport()->mapToGlobal(QPointF(third)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
    EXPECT_EQ(popup->Caption().toStdString(), "復原 3 個動作");
    EXPECT_EQ(list->selectedItems().size(), 3);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(third), list->viewport()->mapToGlobal(QPointF(third)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &release);
    EXPECT_TRUE(frame->History().Undos().empty());
    EXPECT_EQ(BitsOf(frame->Picture()), original);
    EXPECT_EQ(frame->History().RedoLines(), (std::vector<std::string>{"Paste as selection", "Fill", "Negative"}));
}

TEST_F(EditorUndoTest, PaletteChangesUndoAndRedo)
{
    CQORPhotoEditorFrame* frame = Window();
    RGBQUAD grey[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    Dib* eight = NewDib(40, 30, 8, 256, grey);
    std::memset(eight->bits, 200, eight->GetImageSize());
    frame->RecordPictureChange(eight, nullptr, "8 bits", true);
    const std::vector<BYTE> pixels = BitsOf(frame->Picture());

    std::vector<RGBQUAD> red(256, RGBQUAD{0, 0, 255, 0});
    ASSERT_EQ(frame->RecordPaletteChange(red, false), 1);
    EXPECT_EQ(frame->Picture()->GetPixel(0, 0), 0xFF0000u);
    EXPECT_EQ(BitsOf(frame->Picture()), pixels);
    EXPECT_EQ(frame->History().UndoDescription(), "變更調色盤");
    ASSERT_TRUE(frame->Undo());
    EXPECT_EQ(frame->Picture()->GetPixel(0, 0), 0xC8C8C8u);
    ASSERT_TRUE(frame->Redo());
    EXPECT_EQ(frame->Picture()->GetPixel(0, 0), 0xFF0000u);

    // A 24-bit picture has no colours to change.
    CQORPhotoEditorFrame* full = Window();
    EXPECT_EQ(full->RecordPaletteChange(red, false), 0);
    EXPECT_TRUE(full->History().Undos().empty());
}

// A step whose packed snapshot does not come back whole is dropped with a message, never
// applied half-way.
TEST_F(EditorUndoTest, StepThatCannotBeRestoredIsDropped)
{
    CQORPhotoEditorFrame* frame = Window();
    const RECT r{0, 0, 6, 6};
    frame->RecordPictureChange(Filled(frame->Picture(), r, 5), &r, "Fill", true);
    const std::vector<BYTE> changed = BitsOf(frame->Picture());
    // The entry claims packed bits it does not hold.
    UndoInfo& entry = *frame->History().Undos().back();
    entry.imageCompressed = 1;
    entry.compressedImageSize = 12;
    EXPECT_FALSE(frame->Undo());
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(BitsOf(frame->Picture()), changed);
    EXPECT_TRUE(frame->History().Undos().empty());
    EXPECT_TRUE(frame->History().Redos().empty());
}

TEST_F(EditorUndoTest, InvertAndDropSelectionAreSteps)
{
    CQORPhotoEditorFrame* frame = Window();
    // Nothing to drop in a fresh window.
    EXPECT_EQ(frame->DropSelection(true), 0);
    frame->RecordSelectionChange(RectangleSelection(frame->Picture(), RECT{4, 4, 10, 10}), "Rectangle");
    ASSERT_TRUE(Enabled(frame, ID_PE_INVERT_SELECTION));
    frame->RouteCommand(ID_PE_INVERT_SELECTION);
    EXPECT_FALSE(frame->Selection()->Contains(5, 5));
    EXPECT_TRUE(frame->Selection()->Contains(30, 20));
    EXPECT_EQ(frame->History().UndoDescription(), "反向選取");

    EXPECT_EQ(frame->DropSelection(true), 1);
    EXPECT_FALSE(frame->Selection()->Contains(30, 20));
    EXPECT_EQ(frame->History().UndoDescription(), "清除選取範圍");
    frame->Undo();
    frame->Undo();
    EXPECT_TRUE(frame->Selection()->Contains(5, 5));

    // A floating piece dropped with commit is one step that brings it back.
    frame->CurrentTools().FeatherRadius = 0;
    frame->FloatSelection(false);
    ASSERT_TRUE(frame->IsFloating());
    EXPECT_EQ(frame->DropSelection(true), 1);
    EXPECT_FALSE(frame->IsFloating());
    EXPECT_EQ(frame->History().UndoLines().front(), "清除選取範圍");
    frame->Undo();
    EXPECT_TRUE(frame->IsFloating());
}

// A page opened on a selection works inside it; rotate and resize first lift the selection as
// an unsoftened floating piece, chained to the lift, and work on that piece.
TEST_F(EditorFloatingTest, PagesOpenInsideTheSelectionOrOnTheLiftedPiece)
{
    struct Case {
        UINT command;
        bool lifts;
    };
    for (const Case c : {Case{ID_PE_LEVELS, false}, Case{ID_PE_ROTATE_FLIP, true}, Case{ID_PE_RESIZE, true}}) {
        CQORPhotoEditorFrame* frame = Window();
        frame->show();
        frame->CurrentTools().FeatherRadius = 6;
        frame->RecordSelectionChange(RectangleSelection(frame->Picture(), RECT{2, 3, 12, 9}), "Rectangle");
        const std::size_t steps = frame->History().Undos().size();
        ASSERT_TRUE(frame->RouteCommand(c.command)) << c.command;
        CEditMgr* manager = frame->EditMgr();
        EXPECT_TRUE(manager->HasMask()) << c.command;
        EXPECT_EQ(frame->IsFloating(), c.lifts) << c.command;
        EXPECT_EQ(frame->CurrentTools().FeatherRadius, 6) << c.command;
        if (c.lifts) {
            const Dib* worked = manager->GetWorkingPicture();
            ASSERT_NE(worked, nullptr);
            EXPECT_NE(worked, frame->FloatingPicture()) << "the manager works on a copy";
            EXPECT_EQ(BitsOf(worked), BitsOf(frame->FloatingPicture())) << c.command;
            EXPECT_EQ(frame->FloatingPicture()->GetWidth(), 10) << "not grown by a feather";
            EXPECT_EQ(frame->FloatingMask()->GetPixel(0, 0), frame->FloatingMask()->GetPixel(5, 3)) << "not softened";
            EXPECT_TRUE(frame->History().Undos().back()->chained) << c.command;
            EXPECT_GT(frame->History().Undos().size(), steps);
        } else {
            EXPECT_EQ(manager->GetWorkingPicture(), frame->Picture());
        }
        frame->close();
    }
}

// A page applied through the library while a piece floats changes the piece only: the picture
// under it stays, the piece stays where it was and the mover stays the tool.
TEST_F(EditorFloatingTest, PageAppliedOnAFloatingPieceChangesOnlyThePiece)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->show();
    frame->CurrentTools().FeatherRadius = 0;
    const std::vector<BYTE> original = BitsOf(frame->Picture());
    frame->RecordSelectionChange(RectangleSelection(frame->Picture(), RECT{2, 2, 8, 8}), "Rectangle");
    frame->FloatSelection(false);
    frame->RecordFloatingMove(12, 9, "Move");
    const std::vector<BYTE> piece = BitsOf(frame->FloatingPicture());

    ASSERT_TRUE(frame->RouteCommand(ID_PE_AUTO_EXPOSURE));
    auto* sheet = dynamic_cast<CExposureDlg*>(frame->EditMgr()->GetCurrentSheet());
    ASSERT_NE(sheet, nullptr);
    sheet->SelectPage(1);
    sheet->BrightnessPage().GammaSlider().SetPos(75);
    frame->EditMgr()->GetPanel()->GetFilterDlg()->OnApply();
    uitest::RunPending();

    ASSERT_TRUE(frame->IsFloating());
    EXPECT_NE(BitsOf(frame->FloatingPicture()), piece);
    EXPECT_EQ(frame->FloatingPicture()->GetWidth(), 6);
    EXPECT_EQ(frame->FloatingPosition().x, 12);
    EXPECT_EQ(BitsOf(frame->Picture()), original);
    EXPECT_EQ(frame->ToolKind(), 14);
    // The step undoes to the piece as it floated.
    ASSERT_TRUE(frame->Undo());
    EXPECT_EQ(BitsOf(frame->FloatingPicture()), piece);
}

// The library shows and hides the preview pane.
TEST_F(EditorHostTest, ShowPanesShowsAndHidesThePreviewPane)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->show();
    ASSERT_NE(frame->PreviewPane(), nullptr);
    EXPECT_FALSE(frame->PreviewPane()->isVisible());
    static_cast<IHostAppCB&>(*frame).ShowPanes(TRUE);
    EXPECT_TRUE(frame->PreviewPane()->isVisible());
    static_cast<IHostAppCB&>(*frame).ShowPanes(FALSE);
    EXPECT_FALSE(frame->PreviewPane()->isVisible());
}

// The preview pane floats beside the window until a page shows it, and goes when the page
// ends; both tabs keep the window's zoom, so a page opens at the zoom the picture had.
TEST_F(EditorHostTest, PreviewPaneAndEditViewFollowTheWindow)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->show();
    QDockWidget* pane = frame->PreviewPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isFloating());
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(pane->width(), 200);

    ASSERT_TRUE(frame->RouteCommand(ID_PE_LEVELS));
    static_cast<IHostAppCB&>(*frame).ShowPanes(TRUE);
    EXPECT_TRUE(pane->isVisible());
    frame->EditMgr()->CloseCurrentFilter();
    frame->EndEditSession();
    EXPECT_FALSE(pane->isVisible());

    for (int index : {20, 12}) {
        frame->SetZoomIndex(index);
        EXPECT_EQ(frame->GetEditView()->GetZoom(), frame->GetImageView()->GetZoom()) << index;
        EXPECT_NE(frame->GetEditView()->GetZoom(), 1.0) << index;
    }
}

// A drag of the selection in move mode lifts it as it starts: the place it leaves takes the
// background colour unless Alt makes it a copy; the mover pressed outside drops the selection,
// and outside a floating piece anchors the piece.
TEST_F(EditorFloatingTest, SelectionDragStartLiftsDropsOrAnchors)
{
    struct Case {
        const char* name;
        int tool;
        POINT press;
        bool copy;
        bool floatsBefore;
        bool floats;
        bool vacatedFilled;
    };
    const Case cases[] = {
        {"pencil inside", 1, {4, 4}, false, false, true, true},
        {"pencil inside with Alt", 1, {4, 4}, true, false, true, false},
        {"pencil outside: lifted, then anchored", 1, {30, 20}, false, false, false, false},
        {"mover inside", 14, {4, 4}, false, false, true, true},
        {"mover outside", 14, {30, 20}, false, false, false, false},
        {"floating, inside", 14, {4, 4}, false, true, true, false},
        {"floating, outside", 14, {30, 20}, false, true, false, false},
    };
    for (const Case& c : cases) {
        CQORPhotoEditorFrame* frame = Window();
        frame->show();
        frame->CurrentTools().FeatherRadius = 0;
        frame->PickToolBackgroundColor(0x0000FF);
        frame->RecordSelectionChange(RectangleSelection(frame->Picture(), RECT{2, 2, 8, 8}), "Rectangle");
        if (c.floatsBefore)
            frame->FloatSelection(false);
        frame->SelectTool(c.tool);
        const PictureHolder before(NewDib(40, 30, 24, 0, nullptr, frame->Picture()->bits));
        CLayerView* view = frame->GetImageView();
        const POINT at = view->ImageToView(c.press.x, c.press.y);
        frame->OnSelectionMoveStarted(at, c.copy);

        EXPECT_EQ(frame->IsFloating(), c.floats) << c.name;
        EXPECT_EQ(frame->ToolKind(), 14) << c.name;
        const Dib* picture = frame->Picture();
        const bool filled = picture->GetPixel(4, 4) != before->GetPixel(4, 4) &&
                            picture->GetPixel(4, 4) == picture->GetPixel(6, 6) &&
                            picture->GetPixel(4, 4) != picture->GetPixel(9, 9);
        if (!c.floatsBefore || c.floats) {
            EXPECT_EQ(filled, c.vacatedFilled) << c.name;
        }
        if (c.vacatedFilled) {
            EXPECT_STREQ(frame->GetUndoDescription(), "剪下浮動選取範圍") << c.name;
        }
        if (!c.floats && !c.floatsBefore) {
            EXPECT_EQ(BitsOf(picture), BitsOf(before.get())) << c.name;
        }
        if (c.tool == 14 && !c.floats && !c.floatsBefore) {
            EXPECT_TRUE(frame->Selection()->GetBounds().right <= frame->Selection()->GetBounds().left) << c.name;
        }
        // The floating piece keeps the pixels that were there.
        if (c.floats) {
            EXPECT_EQ(frame->FloatingPicture()->GetPixel(2, 2), before->GetPixel(4, 4)) << c.name;
        }
        frame->close();
    }
}

// Dragging the selection with the mover in the image view lifts it as the drag starts and moves
// the piece by the drag as one step when it ends, through the view's notifications to its own
// window.
TEST_F(EditorFloatingTest, DraggingTheSelectionLiftsAndMovesIt)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->show();
    frame->CurrentTools().FeatherRadius = 0;
    frame->RecordSelectionChange(RectangleSelection(frame->Picture(), RECT{2, 2, 8, 8}), "Rectangle");
    frame->SelectTool(14);
    CLayerView* view = frame->GetImageView();
    const POINT from = view->ImageToView(4, 4), to = view->ImageToView(14, 9);
    view->OnLButtonDown(MK_LBUTTON, from.x, from.y);
    ASSERT_TRUE(uitest::RunUntil([&] { return frame->IsFloating(); }));
    view->OnMouseMove(MK_LBUTTON, to.x, to.y);
    view->OnLButtonUp(0, to.x, to.y);
    ASSERT_TRUE(uitest::RunUntil([&] { return frame->FloatingPosition().x != 2; }));
    EXPECT_EQ(frame->FloatingPosition().x, 12);
    EXPECT_EQ(frame->FloatingPosition().y, 7);
    EXPECT_STREQ(frame->GetUndoDescription(), "移動選取範圍");
    EXPECT_EQ(view->GetMoveOffset().x, 0);
    ASSERT_TRUE(frame->Undo());
    EXPECT_EQ(frame->FloatingPosition().x, 2);
}

// A piece that already floats (after Float, a paste or an undo) is dragged in the view itself,
// whether the view is still in the selection tool's mode or in the mover's: it follows the
// pointer while the button is held, and moves as one step when the drag ends.
TEST_F(EditorFloatingTest, DraggingAFloatingPieceMovesIt)
{
    const struct {
        const char* name;
        int tool;
    } cases[] = {{"after the rectangle selection tool", 2}, {"with the mover", 14}};
    for (const auto& c : cases) {
        CQORPhotoEditorFrame* frame = Window();
        frame->show();
        frame->CurrentTools().FeatherRadius = 0;
        frame->SelectTool(c.tool);
        frame->RecordSelectionChange(RectangleSelection(frame->Picture(), RECT{2, 2, 8, 8}), "Rectangle");
        frame->FloatSelection(false);
        ASSERT_TRUE(frame->IsFloating()) << c.name;
        const DWORD piece = frame->FloatingPicture()->GetPixel(2, 2);
        const DWORD below = frame->Picture()->GetPixel(14, 9);
        ASSERT_NE(piece, below);
        CLayerView* view = frame->GetImageView();
        const POINT from = view->ImageToView(4, 4), to = view->ImageToView(14, 9);
        view->OnLButtonDown(MK_LBUTTON, from.x, from.y);
        view->OnMouseMove(MK_LBUTTON, to.x, to.y);
        // While held, the window shows the piece at the pointer's place.
        EXPECT_TRUE(uitest::RunUntil([&] { return frame->Composite()->GetPixel(14, 9) == piece; })) << c.name;
        EXPECT_TRUE(frame->IsFloating()) << c.name << ": a press on the piece does not anchor it";
        view->OnLButtonUp(0, to.x, to.y);
        ASSERT_TRUE(uitest::RunUntil([&] { return frame->FloatingPosition().x != 2; })) << c.name;
        EXPECT_EQ(frame->FloatingPosition().x, 12) << c.name;
        EXPECT_EQ(frame->FloatingPosition().y, 7) << c.name;
        EXPECT_STREQ(frame->GetUndoDescription(), "移動選取範圍") << c.name;
        EXPECT_EQ(view->GetMoveOffset().x, 0) << c.name;
        EXPECT_EQ(frame->Composite()->GetPixel(14, 9), piece) << c.name;
        ASSERT_TRUE(frame->Undo()) << c.name;
        EXPECT_EQ(frame->FloatingPosition().x, 2) << c.name;
        EXPECT_TRUE(frame->IsFloating()) << c.name;
        EXPECT_EQ(frame->Composite()->GetPixel(14, 9), below) << c.name << ": no trace at the dragged place";
        frame->close();
    }
}

// While a piece floats the outline is drawn red and white; once anchored, black and white again.
TEST_F(EditorFloatingTest, IdleWorkColoursTheOutlineOfAFloatingPiece)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->show();
    frame->RecordSelectionChange(RectangleSelection(frame->Picture(), RECT{2, 2, 8, 8}), "Rectangle");
    frame->FloatSelection(false);
    ASSERT_TRUE(uitest::RunUntil([&] { return frame->Selection()->GetOutlineColourA() == RGB(255, 0, 0); }));
    EXPECT_EQ(frame->Selection()->GetOutlineColourB(), RGB(255, 255, 255));
    frame->AnchorFloatingSelection();
    ASSERT_TRUE(uitest::RunUntil([&] { return frame->Selection()->GetOutlineColourA() == RGB(0, 0, 0); }));
}

} // namespace editor_undo_test
