// The edit history, the quick edits with undo and redo, the progress of the editing library and
// its pictures handed back.

#include "viewer/ViewerEditing.h"

#include "core/ProgressDialog.h"
#include "editing/pages/TabFilterSheet.h"
#include "imaging/Dib.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/Tools.h"
#include "viewer/tests/ViewerFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstring>
#include <fstream>

using namespace viewertest;

namespace {

Dib* Picture(int width, int height, BYTE value)
{
    Dib* dib = NewDib(width, height, 24);
    std::memset(dib->bits, value, dib->GetImageSize());
    return dib;
}

BYTE FirstByte(const Dib* dib)
{
    return dib ? dib->bits[0] : 0;
}

constexpr std::uint64_t kPlenty = std::uint64_t{1} << 40;

} // namespace

// ---- The history alone ---------------------------------------------------------------------------

TEST(EditHistoryTest, FiftyEditsKeepTheLastFortyNine)
{
    EditHistory history;
    history.SetMemoryProbe([] { return kPlenty; });
    for (int i = 0; i < 50; ++i)
        history.Push(Picture(2, 2, static_cast<BYTE>(i)), "step " + std::to_string(i));
    EXPECT_EQ(history.GetPosition(), 49);
    EXPECT_EQ(history.GetCount(), 49);
    EXPECT_EQ(FirstByte(history.GetCurrent()), 49);
    EXPECT_EQ(history.GetUndoDescription(), "step 49");
    // Undoing every step reaches the oldest kept edit (step 1), then the unedited picture.
    Dib* last = nullptr;
    for (int i = 0; i < 48; ++i)
        last = history.UndoStep();
    EXPECT_EQ(FirstByte(last), 1);
    EXPECT_EQ(history.UndoStep(), nullptr);
    EXPECT_EQ(history.GetPosition(), 0);
    EXPECT_EQ(history.UndoStep(), nullptr);
    EXPECT_EQ(history.GetPosition(), 0);
}

TEST(EditHistoryTest, EditingAfterTwoUndosDropsTheTwoRedoSteps)
{
    EditHistory history;
    history.SetMemoryProbe([] { return kPlenty; });
    for (int i = 1; i <= 4; ++i)
        history.Push(Picture(2, 2, static_cast<BYTE>(i)), "s" + std::to_string(i));
    EXPECT_EQ(FirstByte(history.UndoStep()), 3);
    EXPECT_EQ(FirstByte(history.UndoStep()), 2);
    EXPECT_TRUE(history.CanRedo());
    EXPECT_EQ(history.GetRedoDescription(), "s3");

    history.Push(Picture(2, 2, 9), "new");
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.GetCount(), 3);
    EXPECT_EQ(history.GetUndoDescription(), "new");
    EXPECT_EQ(FirstByte(history.UndoStep()), 2);
    EXPECT_EQ(FirstByte(history.RedoStep()), 9);
    EXPECT_EQ(history.RedoStep(), nullptr); // nothing further to redo
}

TEST(EditHistoryTest, ShortMemoryDropsTheOldestOnlyWhileTwoAreHeld)
{
    EditHistory history;
    std::uint64_t available = 0;
    history.SetMemoryProbe([&] { return available; });
    history.Push(Picture(4, 4, 1), "a");
    history.Push(Picture(4, 4, 2), "b");
    EXPECT_EQ(history.GetPosition(), 2); // one edit alone is never dropped
    history.Push(Picture(4, 4, 3), "c");
    EXPECT_EQ(history.GetPosition(), 2); // "a" went first
    EXPECT_EQ(FirstByte(history.UndoStep()), 2);

    available = kPlenty;
    history.RedoStep();
    history.Push(Picture(4, 4, 4), "d");
    EXPECT_EQ(history.GetPosition(), 3);
    const std::string longName(400, 'x');
    history.Push(Picture(4, 4, 5), longName);
    EXPECT_EQ(history.GetUndoDescription().size(), 299u);
    history.Clear();
    EXPECT_EQ(history.GetCount(), 0);
    EXPECT_EQ(history.GetCurrent(), nullptr);
}

TEST(EditHistoryTest, TheHeldPicturesStayWithinTheMemoryLimit)
{
    EditHistory history;
    history.SetMemoryProbe([] { return kPlenty; });
    history.SetMemoryLimit(3 * 48); // three pictures of 4 x 4 at 24 bits
    for (int i = 1; i <= 6; ++i)
        history.Push(Picture(4, 4, static_cast<BYTE>(i)), "s");
    EXPECT_EQ(history.GetPosition(), 3);
    EXPECT_EQ(history.GetHeldBytes(), 3u * 48u);
    EXPECT_EQ(FirstByte(history.GetCurrent()), 6);
    // One edit alone is kept whatever its size.
    history.Clear();
    history.SetMemoryLimit(1);
    history.Push(Picture(4, 4, 7), "big");
    history.Push(Picture(4, 4, 8), "bigger");
    EXPECT_EQ(history.GetPosition(), 2);
    EXPECT_EQ(FirstByte(history.GetCurrent()), 8);
    EXPECT_GT(TotalPhysicalMemory(), 0u);
}

TEST(EditHistoryTest, PixelBytesPadRowsToFourBytes)
{
    std::unique_ptr<Dib, void (*)(Dib*)> dib(NewDib(3, 5, 24), DeleteDib);
    EXPECT_EQ(DibPixelBytes(dib.get()), 12u * 5u);
    EXPECT_EQ(DibPixelBytes(nullptr), 0u);
    EXPECT_GT(AvailablePhysicalMemory(), 0u);
}

TEST(EditHistoryTest, ToolCommandsOpenTheirPagesWithTheFallbacksWithoutThePhotoEditor)
{
    struct Case {
        UINT id;
        bool photoEditor;
        const char* page;
        int index;
    } cases[] = {
        {2355, true, "CROP", -1},      {2360, true, "SHARPNESS", 1}, {2530, true, "EXPOSURE", 3},
        {2518, true, "ARTISTIC", 4},   {2518, false, "ARTISTIC", 0}, {2520, false, "ARTISTIC", 1},
        {2526, false, "ARTISTIC", 11}, {2504, true, "DISTORT", 2},
    };
    for (const Case& c : cases) {
        std::string page;
        int index = 0;
        ASSERT_TRUE(ToolPageOfCommand(c.id, c.photoEditor, &page, &index)) << c.id;
        EXPECT_EQ(page, c.page) << c.id;
        EXPECT_EQ(index, c.index) << c.id;
    }
    std::string page;
    int index = 0;
    for (UINT none : {2497u, 2499u, 2511u, 2512u, 2527u})
        EXPECT_FALSE(ToolPageOfCommand(none, true, &page, &index)) << none;
}

// ---- Through the viewer --------------------------------------------------------------------------

namespace {

// A frame whose edit-history hooks are the editing host's, with a status bar's progress pane.
class EditingFrame : public ViewerHost, public ViewerEditingFrame {
public:
    ViewerEditing* editing = nullptr;
    bool statusBar = true;
    int progress = 0;
    int redraws = 0;
    int immediateRedraws = 0;
    int resets = 0;
    bool editMode = false;
    int leaves = 0;
    int enters = 0;

    Dib* GetEditedPicture() override { return editing ? editing->History().GetCurrent() : nullptr; }
    void ClearEditHistory() override
    {
        if (editing)
            editing->ClearHistory();
    }
    bool IsStatusBarVisible() const override { return statusBar; }
    int GetProgressValue() const override { return progress; }
    void SetProgressValue(int value, bool repaintNow) override
    {
        progress = value;
        ++redraws;
        immediateRedraws += repaintNow ? 1 : 0;
    }
    void ResetProgressBar() override
    {
        progress = 0;
        ++resets;
    }
    bool IsEditMode() const override { return editMode; }
    void EnterEditMode() override
    {
        ++enters;
        editMode = true;
    }
    int LeaveEditMode() override
    {
        ++leaves;
        editMode = false;
        return 1;
    }
};

class EditingTest : public ViewerFixture {
protected:
    void MakeEditingViewer()
    {
        MakeViewer();
        pictures_->SetHost(&host_);
        editing_ = std::make_unique<ViewerEditing>(*pictures_, &host_);
        host_.editing = editing_.get();
        editing_->History().SetMemoryProbe([] { return kPlenty; });
    }

    void TearDown() override
    {
        editing_.reset();
        ViewerFixture::TearDown();
    }

    void OpenAndWait(const std::string& path)
    {
        ASSERT_EQ(Open({path}, 0), 1);
        ASSERT_TRUE(WaitForLoad());
    }

    // The pixels of the picture the image view shows (24 bits, right way up).
    std::vector<BYTE> ShownPixels(int* width, int* height)
    {
        Image* shown = pictures_->GetImageView()->GetImage();
        Dib dib;
        std::vector<BYTE> pixels;
        if (!shown || !dib.FromBitmapShared(shown->GetPageBitmap(-1), false))
            return pixels;
        *width = dib.GetWidth();
        *height = dib.GetHeight();
        for (LONG y = 0; y < dib.GetHeight(); ++y)
            pixels.insert(pixels.end(), dib.Row(y), dib.Row(y) + dib.GetWidth() * 3);
        dib.Free();
        return pixels;
    }

    bool Enabled(UINT id) { return pictures_->IsCommandEnabled(id); }
    CmdUI Update(UINT id)
    {
        CmdUI ui(id);
        pictures_->Commands().Update(ui);
        return ui;
    }

    EditingFrame host_;
    std::unique_ptr<ViewerEditing> editing_;
};

// The picture as a binary PPM, right way up.
void WritePpm(const Dib& dib, const std::string& path)
{
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << dib.GetWidth() << " " << dib.GetHeight() << "\n255\n";
    for (LONG y = 0; y < dib.GetHeight(); ++y) {
        const BYTE* row = dib.Row(y);
        for (LONG x = 0; x < dib.GetWidth(); ++x) {
            const char rgb[3] = {static_cast<char>(row[3 * x + 2]), static_cast<char>(row[3 * x + 1]),
                                 static_cast<char>(row[3 * x])};
            file.write(rgb, 3);
        }
    }
}

} // namespace

TEST_F(EditingTest, TurningRightTwiceAndUndoingTwiceShowsTheUneditedPixels)
{
    MakeEditingViewer();
    OpenAndWait(Ppm("turn.ppm", 7, 4));
    int w0 = 0, h0 = 0;
    const std::vector<BYTE> before = ShownPixels(&w0, &h0);
    ASSERT_EQ(w0, 7);
    EXPECT_FALSE(Enabled(ID_VIEWER_UNDO));

    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_ROTATE_RIGHT));
    int w = 0, h = 0;
    ShownPixels(&w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 7);
    EXPECT_TRUE(pictures_->ShowsEditedPicture());
    EXPECT_EQ(pictures_->BuildStatusTexts().texts[kStatusDescription].rfind("4x7x", 0), 0u)
        << "the status bar gives the turned picture's size";
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_ROTATE_RIGHT));
    EXPECT_EQ(editing_->History().GetPosition(), 2);
    EXPECT_EQ(Update(ID_VIEWER_UNDO).Text(), std::string("復原(&N) 右轉       Ctrl+Z"));

    pictures_->RunCommand(ID_VIEWER_UNDO);
    pictures_->RunCommand(ID_VIEWER_UNDO);
    EXPECT_EQ(ShownPixels(&w, &h), before);
    EXPECT_EQ(w, 7);
    EXPECT_FALSE(pictures_->ShowsEditedPicture());
    EXPECT_EQ(pictures_->BuildStatusTexts().texts[kStatusDescription].rfind("7x4x", 0), 0u);
    const CmdUI undo = Update(ID_VIEWER_UNDO);
    EXPECT_EQ(undo.Text(), std::string("復原(&N)"));
    EXPECT_FALSE(undo.IsEnabled());
    const CmdUI redo = Update(ID_VIEWER_REDO);
    EXPECT_EQ(redo.Text(), std::string("重做(&E) 右轉       Ctrl+Y"));
    EXPECT_TRUE(redo.IsEnabled());

    pictures_->RunCommand(ID_VIEWER_REDO);
    ShownPixels(&w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(Update(ID_VIEWER_UNDO).Text(), std::string("復原(&N) 右轉       Ctrl+Z"));
}

TEST_F(EditingTest, TwentyFourBitsToTwoHundredFiftySixGreysChecksThatItem)
{
    MakeEditingViewer();
    OpenAndWait(Ppm("grey.ppm", 9, 5));
    EXPECT_EQ(Update(2321).Check(), 1);
    EXPECT_EQ(Update(ID_VIEWER_DEPTH_GREY8).Check(), 0);
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_DEPTH_GREY8));
    ASSERT_NE(editing_->History().GetCurrent(), nullptr);
    EXPECT_EQ(editing_->History().GetCurrent()->GetPixelFormat(), PF_GREY8);
    EXPECT_EQ(editing_->History().GetUndoDescription(), kColourDepthText);
    EXPECT_EQ(Update(ID_VIEWER_DEPTH_GREY8).Check(), 1);
    EXPECT_EQ(Update(2321).Check(), 0);
    // The same depth again changes nothing.
    pictures_->RunCommand(ID_VIEWER_DEPTH_GREY8);
    EXPECT_EQ(editing_->History().GetPosition(), 1);
}

TEST_F(EditingTest, QuickEffectsWorkOnTwentyFourBitPicturesOnly)
{
    MakeEditingViewer();
    OpenAndWait(Ppm("effect.ppm", 8, 6));
    for (UINT id : {ID_VIEWER_NEGATIVE, ID_VIEWER_SEPIA, ID_VIEWER_EDGE_DETECT, ID_VIEWER_CROSS_EMBOSS,
                    ID_VIEWER_PENCIL_SKETCH, ID_VIEWER_AUTO_EXPOSURE})
        EXPECT_TRUE(Enabled(id)) << id;
    const struct {
        UINT id;
        const char* text;
    } steps[] = {{ID_VIEWER_NEGATIVE, kNegativeText},         {ID_VIEWER_SEPIA, kSepiaText},
                 {ID_VIEWER_EDGE_DETECT, kEdgeDetectText},    {ID_VIEWER_CROSS_EMBOSS, kCrossEmbossText},
                 {ID_VIEWER_PENCIL_SKETCH, kPencilSketchText}, {ID_VIEWER_AUTO_EXPOSURE, kAutoExposureText}};
    int position = 0;
    for (const auto& step : steps) {
        pictures_->RunCommand(step.id);
        EXPECT_EQ(editing_->History().GetPosition(), ++position) << step.id;
        EXPECT_EQ(editing_->History().GetUndoDescription(), step.text);
    }

    pictures_->RunCommand(ID_VIEWER_DEPTH_GREY8);
    ++position;
    for (UINT id : {ID_VIEWER_NEGATIVE, ID_VIEWER_SEPIA, ID_VIEWER_EDGE_DETECT, ID_VIEWER_CROSS_EMBOSS,
                    ID_VIEWER_PENCIL_SKETCH, ID_VIEWER_AUTO_EXPOSURE}) {
        EXPECT_FALSE(Enabled(id)) << id;
        pictures_->RunCommand(id); // and does nothing when run all the same
    }
    EXPECT_EQ(editing_->History().GetPosition(), position);
}

TEST_F(EditingTest, NegativeAndRightTurnEqualImageMagicksOfThePng)
{
    const std::string png = files_.file("plasma.png");
    testsupport::RunTool({"convert", "-seed", "3", "-size", "23x17", "plasma:", "-depth", "8", "png:-"}, "", png);
    MakeEditingViewer();
    OpenAndWait(png);
    const struct {
        UINT id;
        const char* option;
        const char* value;
    } cases[] = {{ID_VIEWER_NEGATIVE, "-negate", nullptr}, {ID_VIEWER_ROTATE_RIGHT, "-rotate", "90"}};
    for (const auto& c : cases) {
        pictures_->RunCommand(c.id);
        Dib* edited = editing_->History().GetCurrent();
        ASSERT_NE(edited, nullptr);
        const std::string ours = files_.file(std::string("ours") + c.option + ".ppm");
        WritePpm(*edited, ours);
        const std::string theirs = files_.file(std::string("theirs") + c.option + ".ppm");
        std::vector<std::string> convert = {"convert", png, c.option};
        if (c.value)
            convert.push_back(c.value);
        convert.push_back("ppm:-");
        testsupport::RunTool(convert, "", theirs);
        const testsupport::ToolAnswer answer = testsupport::RunToolAnswer({"compare", "-metric", "AE", ours, theirs, "null:"});
        EXPECT_EQ(answer.status, 0) << c.option << ": " << answer.output;
        EXPECT_EQ(answer.output.substr(0, 1), "0") << c.option;
        pictures_->RunCommand(ID_VIEWER_UNDO);
    }
}

TEST_F(EditingTest, LeavingThePictureEmptiesTheHistory)
{
    MakeEditingViewer();
    OpenAndWait(Ppm("first.ppm", 6, 6));
    const std::string second = Ppm("second.ppm", 5, 5);
    ASSERT_EQ(Open({second}, 0, 0, 1), 1);
    pictures_->ShowPicture(0, false);
    ASSERT_TRUE(WaitForLoad());
    pictures_->RunCommand(ID_VIEWER_NEGATIVE);
    ASSERT_EQ(editing_->History().GetPosition(), 1);
    pictures_->saveAnswer = IDNO;
    pictures_->ShowPicture(1, false);
    EXPECT_EQ(pictures_->questions, 1);
    EXPECT_EQ(editing_->History().GetCount(), 0);
    EXPECT_FALSE(pictures_->ShowsEditedPicture());
}

// ---- Progress ------------------------------------------------------------------------------------

TEST_F(EditingTest, StatusBarProgressDrawsOnlyStepsAboveTwoPercentAndNeverTheEnd)
{
    MakeEditingViewer();
    editing_->BeginProgress(0, nullptr);
    EXPECT_EQ(host_.resets, 1);
    std::vector<int> drawn;
    for (int percent = 1; percent <= 100; ++percent) {
        const int before = host_.redraws;
        EXPECT_EQ(editing_->ReportProgress(percent, 100), 1);
        if (host_.redraws != before)
            drawn.push_back(host_.progress);
    }
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), 300);
    for (std::size_t i = 1; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i] - drawn[i - 1], 300);
    EXPECT_LT(host_.progress, 10000);
    EXPECT_EQ(host_.immediateRedraws, host_.redraws); // not locked: repainted at once

    // Below the bar nothing moves, except 0, which empties it.
    const int at = host_.progress;
    editing_->ReportProgress(10, 100);
    EXPECT_EQ(host_.progress, at);
    editing_->ReportProgress(0, 100);
    EXPECT_EQ(host_.progress, 0);

    host_.statusBar = false;
    const int redraws = host_.redraws;
    EXPECT_EQ(editing_->ReportProgress(50, 100), 1);
    EXPECT_EQ(host_.redraws, redraws);
    host_.statusBar = true;
    editing_->EndProgress();
    EXPECT_EQ(host_.resets, 2);
}

TEST_F(EditingTest, CancelInTheProgressDialogStopsTheNextReportAndClosesIt)
{
    MakeEditingViewer();
    pictures_->SetNavigationLocked(true);
    EXPECT_EQ(editing_->BeginProgress(1, "Blur"), 1);
    EXPECT_TRUE(editing_->IsEditOperationRunning());
    ProgressDialog* dialog = editing_->GetProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Dialog()->windowTitle().toStdString(), kEditProgressTitle);
    EXPECT_EQ(editing_->ReportProgress(30, 100), 1);
    EXPECT_EQ(dialog->BarPosition(), 30);

    auto* cancel = dialog->Dialog()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_EQ(editing_->ReportProgress(40, 100), 0);
    EXPECT_EQ(editing_->GetProgressDialog(), nullptr);
    EXPECT_FALSE(editing_->IsEditOperationRunning());
    // Without a dialog the reports go on.
    EXPECT_EQ(editing_->ReportProgress(50, 100), 1);
}

// ---- Pictures from the editing library -------------------------------------------------------------

TEST_F(EditingTest, SharpnessNoiseAndUserDefinedCommandsOpenTheirSheets)
{
    MakeEditingViewer();
    OpenAndWait(Ppm("tools.ppm", 12, 10));
    editing_->HandCurrentToEditor();
    std::vector<std::string> boxes;
    SetMessageBoxHook([&boxes](QMessageBox& box) {
        boxes.push_back(box.text().toStdString());
        return IDOK;
    });
    struct Case {
        UINT id;
        const char* sheet;
        int pages;
    };
    for (const Case c : {Case{2359, "Sharpness", 3}, Case{2361, "Sharpness", 3}, Case{2370, "Noise", 2},
                         Case{2369, "Noise", 2}, Case{2503, "UserDefined", 1}}) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(pictures_->RunCommand(c.id));
        auto* sheet = dynamic_cast<CTabFilterSheet*>(editing_->EditMgr().GetCurrentSheet());
        ASSERT_NE(sheet, nullptr);
        std::string name;
        sheet->GetSheetName(&name);
        EXPECT_EQ(name, c.sheet);
        EXPECT_EQ(sheet->GetPageCount(), c.pages);
    }
    SetMessageBoxHook(nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditingTest, ColourLightDistortionAndArtisticCommandsOpenTheirSheets)
{
    MakeEditingViewer();
    OpenAndWait(Ppm("effects.ppm", 12, 10));
    editing_->HandCurrentToEditor();
    std::vector<std::string> boxes;
    SetMessageBoxHook([&boxes](QMessageBox& box) {
        boxes.push_back(box.text().toStdString());
        return IDOK;
    });
    const int artistic = editing_->EditMgr().IsPhotoEditorInstalled() ? 12 : 2;
    struct Case {
        UINT id;
        const char* sheet;
        int pages;
    };
    for (const Case c : {Case{2367, "Color", 4}, Case{2500, "Effects Color", 2}, Case{2502, "Light", 1},
                         Case{2508, "Distort", 7}, Case{2513, "Artistic", artistic}}) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(pictures_->RunCommand(c.id));
        auto* sheet = dynamic_cast<CTabFilterSheet*>(editing_->EditMgr().GetCurrentSheet());
        ASSERT_NE(sheet, nullptr);
        std::string name;
        sheet->GetSheetName(&name);
        EXPECT_EQ(name, c.sheet);
        EXPECT_EQ(sheet->GetPageCount(), c.pages);
    }
    SetMessageBoxHook(nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditingTest, AToolOpenedDirectlyLeavesTheModeWhenItsPictureComesBack)
{
    MakeEditingViewer();
    OpenAndWait(Ppm("crop.ppm", 10, 8));
    editing_->HandCurrentToEditor();
    std::vector<std::pair<std::string, int>> opened;
    editing_->EditMgr().SetSheetMaker([&opened](const std::string& category, int format) -> IFilterBase* {
        opened.emplace_back(category, format);
        return nullptr;
    });
    std::vector<std::string> boxes;
    SetMessageBoxHook([&boxes](QMessageBox& box) {
        boxes.push_back(box.text().toStdString());
        return IDOK;
    });
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_CROP));
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(host_.enters, 1);
    EXPECT_TRUE(editing_->GetApplyEditOnEnd());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, "CROP");
    // No crop sheet yet: the manager says so and opens nothing.
    EXPECT_EQ(boxes, std::vector<std::string>{"Not implemented yet!"});
    EXPECT_EQ(editing_->EditMgr().GetCurrentSheet(), nullptr);

    editing_->ShowEditTab("裁剪");
    EXPECT_TRUE(editing_->IsEditTabShown());
    EXPECT_TRUE(pictures_->IsNavigationLocked());
    // What the manager's Apply hands over.
    editing_->SetEditedImage(Picture(4, 3, 77), nullptr, "裁剪", FALSE);
    EXPECT_EQ(host_.leaves, 1);
    EXPECT_FALSE(editing_->IsEditTabShown());
    EXPECT_FALSE(pictures_->IsNavigationLocked());
    EXPECT_EQ(editing_->GetUndoCount(), 1);
    EXPECT_STREQ(editing_->GetUndoDescription(), "裁剪");
    EXPECT_EQ(FirstByte(editing_->History().GetCurrent()), 77);
}

TEST_F(EditingTest, AResultThatKeepsTheEditTabStaysInTheMode)
{
    MakeEditingViewer();
    OpenAndWait(Ppm("keep.ppm", 10, 8));
    host_.EnterEditMode();
    editing_->SetApplyEditOnEnd(true);
    editing_->ShowEditTab("x");
    host_.progress = 4000;
    editing_->SetEditedImage(Picture(3, 3, 5), nullptr, "step", TRUE);
    EXPECT_EQ(host_.leaves, 0);
    EXPECT_EQ(host_.progress, 0);
    EXPECT_TRUE(editing_->IsEditTabShown());
    editing_->EndEditSession();
    EXPECT_EQ(host_.leaves, 1);
    EXPECT_FALSE(editing_->IsEditTabShown());
}
