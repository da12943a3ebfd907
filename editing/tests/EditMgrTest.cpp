// The editing manager with a recording host, the real edit panel, edit view and preview bar, and
// sheets of test pages: when previews are rendered and from what, Apply and its undo text, and
// what happens when the host or the user acts while a render runs.

#include "editing/EditMgr.h"

#include "editing/pages/ConvolutionPage.h"
#include "editing/pages/ExposureDlg.h"
#include "editing/pages/NoisePages.h"
#include "editing/pages/SharpnessPages.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/EditPreviewBar.h"
#include "editing/testing/RecordingHost.h"
#include "editing/testing/TestSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace edit_mgr_test {

namespace {

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using Picture = std::unique_ptr<Dib, FreeDib>;


class EditMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        panel_.Create(nullptr);
        bar_.Create(nullptr);
        view_.resize(200, 150);
        view_.show();
        manager_ = std::make_unique<CEditMgr>();
        manager_->SetClock([this] { return now_; });
        manager_->SetSheetMaker([this](const std::string& category, int format) -> IFilterBase* {
            auto* sheet = new TestSheet(category.c_str(), format, {{40, 48}});
            sheet->pages[0]->previewFlags = previewFlags_;
            sheet->pages[0]->modified = modified_;
            sheet->destroyed = &destroyed_[category];
            sheets_.push_back(sheet);
            return sheet;
        });
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            return IDOK;
        });
        manager_->Attach(&view_, &panel_, &bar_, &host_, kind_);
        uitest::RunPending();
    }

    void TearDown() override
    {
        manager_.reset();
        uitest::RunPending();
        SetMessageBoxHook(nullptr);
    }

    // The picture becomes the working picture, the test category's sheet opens.
    TestPage* Open(Dib* picture, const char* category = "TEST")
    {
        manager_->SetImage(picture, nullptr, FALSE);
        manager_->OpenFilter(category, -1);
        auto* sheet = dynamic_cast<TestSheet*>(manager_->GetCurrentSheet());
        return sheet ? sheet->pages[0].get() : nullptr;
    }

    // A picture the fixture keeps until the views that show it are gone.
    Dib* MakePicture(int width, int height, int bits = 24)
    {
        pictures_.emplace_back(NewDib(width, height, static_cast<WORD>(bits)));
        Dib* picture = pictures_.back().get();
        if (picture)
            std::memset(picture->bits, 0x40, picture->GetImageSize());
        return picture;
    }

    // One preview tick after a change of the page.
    void Tick(int id = CEditMgr::kPreviewTimer) { manager_->OnTimer(id); }

    // Before the widgets below.
    bool application_ = (uitest::TestApplication(), true);
    std::vector<Picture> pictures_;
    RecordingHost host_;
    CEditPanelDlg panel_;
    CEditPreviewBar bar_;
    CEditDIBView view_;
    std::unique_ptr<CEditMgr> manager_;
    std::vector<TestSheet*> sheets_;
    std::vector<std::string> boxes_;
    DWORD now_ = 1000;
    int previewFlags_ = FI_PREVIEW_VISIBLE_PART | FI_PREVIEW_SCALED_COPY;
    BOOL modified_ = TRUE;
    // Sheets deleted, by category (the choosers make and delete sheets of their own).
    std::map<std::string, int> destroyed_;
    int kind_ = 0;
};

// ---- Previews ------------------------------------------------------------------------------------

TEST_F(EditMgrTest, AChangeDuringARenderStopsItAndOneRenderFollowsOnTheNextTick)
{
    Dib* picture = MakePicture(120, 90);
    TestPage* page = Open(picture);
    ASSERT_NE(page, nullptr);
    bool changed = false;
    page->whileRendering = [&](ProgressFn progress, void* context) {
        if (changed)
            return progress(context, 1, 2) != 0;
        changed = true;
        now_ += 300; // past the quiet start: progress now dispatches and reports
        page->SetStrength(page->Strength() + 1);
        EXPECT_TRUE(manager_->IsCancelRequested());
        return progress(context, 1, 2) != 0;
    };
    page->SetStrength(10);
    const int before = page->renders;
    Tick();
    EXPECT_EQ(page->renders, before + 1);
    EXPECT_FALSE(view_.HasPreview()) << "the stopped render shows nothing";
    Tick();
    EXPECT_EQ(page->renders, before + 2);
    EXPECT_TRUE(view_.HasPreview());
    Tick();
    EXPECT_EQ(page->renders, before + 2) << "nothing new was asked for";
}

TEST_F(EditMgrTest, ScrollingAWholePicturePreviewRendersNothingAndZoomingPastAScaledOneRendersAgain)
{
    previewFlags_ = FI_PREVIEW_SCALED_COPY;
    Dib* picture = MakePicture(800, 600);
    view_.SetZoom(1, 4, FALSE);
    TestPage* page = Open(picture);
    page->SetStrength(20);
    Tick();
    EXPECT_EQ(page->lastSourceWidth, 200) << "a quarter-size copy";
    const int renders = page->renders;

    view_.ScrollBy(10, 10);
    Tick();
    EXPECT_EQ(page->renders, renders) << "the same zoom: the whole-picture preview stands";

    view_.SetZoom(1, 2, FALSE);
    manager_->RefreshPreviewIfIdle(TRUE, FALSE);
    Tick();
    EXPECT_EQ(page->renders, renders + 1);
    EXPECT_EQ(page->lastSourceWidth, 400);
}

TEST_F(EditMgrTest, AViewZoomedInRendersAtOneToOneOnTheVisibleArea)
{
    Dib* picture = MakePicture(400, 300);
    view_.SetZoom(2, 1, FALSE);
    TestPage* page = Open(picture);
    page->SetStrength(30);
    Tick();
    EXPECT_EQ(page->lastNum, 1);
    EXPECT_EQ(page->lastDen, 1);
    RECT visible{};
    view_.GetVisibleImageRect(&visible);
    EXPECT_EQ(page->lastArea.left, visible.left);
    EXPECT_EQ(page->lastArea.right, visible.right + 1);
    EXPECT_LT(page->lastSourceWidth, 400) << "only the visible part is rendered";
    EXPECT_EQ(page->lastOptions.preview, 1);
}

TEST_F(EditMgrTest, TimerIdsOtherThanTwoThreeAndFourActAsThePreviewTimer)
{
    Dib* picture = MakePicture(60, 40);
    TestPage* page = Open(picture);
    for (int id : {1, 5, 77}) {
        page->SetStrength(page->Strength() + 1);
        const int renders = page->renders;
        Tick(id);
        EXPECT_EQ(page->renders, renders + 1) << id;
    }
}

TEST_F(EditMgrTest, ADeepPicturePreviewsItsTwentyFourBitCopyWhileApplyGetsTheStoredOne)
{
    Dib* picture = MakePicture(64, 48, 64);
    TestPage* page = Open(picture);
    page->SetStrength(40);
    Tick();
    EXPECT_EQ(page->lastSourceFormat, PF_RGB24);
    manager_->ApplyFilter(TRUE);
    EXPECT_EQ(page->lastSourceFormat, PF_RGB48);
    EXPECT_EQ(page->lastOptions.preview, 0);
}

TEST_F(EditMgrTest, TheWorkingHistogramAnswersForAPictureOfTheSameWidth)
{
    Dib* picture = MakePicture(50, 40);
    manager_->SetImage(picture, nullptr, FALSE);
    Histogram* working = manager_->GetHistogram(nullptr);
    ASSERT_NE(working, nullptr);
    Dib* sameWidth = MakePicture(50, 10);
    EXPECT_EQ(manager_->GetHistogram(sameWidth), working);
    Dib* other = MakePicture(20, 10);
    Histogram* alternate = manager_->GetHistogram(other);
    ASSERT_NE(alternate, nullptr);
    EXPECT_NE(alternate, working);
    EXPECT_EQ(manager_->GetHistogram(other), alternate) << "kept for that size";
}

// ---- Apply ---------------------------------------------------------------------------------------

TEST_F(EditMgrTest, ApplyHandsTheNewPictureWithTheFiltersNameAndShowsTheChooser)
{
    Dib* picture = MakePicture(30, 20);
    TestPage* page = Open(picture);
    page->SetStrength(5);
    manager_->ApplyFilter(FALSE);
    ASSERT_EQ(host_.history.size(), 1u);
    EXPECT_EQ(host_.descriptions[0], "頁面 0");
    EXPECT_EQ(host_.progressTexts.back(), "頁面 0");
    EXPECT_EQ(manager_->GetWorkingPicture(), host_.history[0]);
    EXPECT_EQ(manager_->GetCurrentSheet(), nullptr);
    EXPECT_EQ(panel_.GetShownPage(), CEditPanelDlg::kChooserPage);
    uitest::RunPending();
    EXPECT_EQ(destroyed_["TEST"], 1);
}

TEST_F(EditMgrTest, ApplyWithoutAModificationActsAsCancel)
{
    modified_ = FALSE;
    Dib* picture = MakePicture(30, 20);
    TestPage* page = Open(picture);
    const int renders = page->renders;
    manager_->ApplyFilter(FALSE);
    EXPECT_EQ(page->renders, renders);
    EXPECT_TRUE(host_.history.empty());
    EXPECT_EQ(host_.Count("EndEditSession"), 1);
    EXPECT_EQ(manager_->GetCurrentSheet(), nullptr);
}

TEST_F(EditMgrTest, AHostThatAnswersZeroStopsTheRenderAndLeavesThePicture)
{
    Dib* picture = MakePicture(30, 20);
    TestPage* page = Open(picture);
    page->whileRendering = [&](ProgressFn progress, void* context) {
        now_ += 300;
        return progress(context, 1, 2) != 0;
    };
    host_.progressAnswer = 0;
    manager_->ApplyFilter(FALSE);
    EXPECT_TRUE(host_.history.empty());
    EXPECT_EQ(manager_->GetWorkingPicture(), picture);
    EXPECT_NE(manager_->GetCurrentSheet(), nullptr) << "the filter stays open";
}

TEST_F(EditMgrTest, AnUnknownCategorySaysSoAndOpensNothing)
{
    manager_->SetSheetMaker(nullptr);
    Dib* picture = MakePicture(30, 20);
    EXPECT_EQ(Open(picture, "NOPE"), nullptr);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Not implemented yet!"});
    EXPECT_EQ(host_.Count("OnFilterOpened(NOPE)"), 0);
}

TEST_F(EditMgrTest, TheExposureLinkOpensTheBrightnessPageAndApplyNamesTheStep)
{
    manager_->SetSheetMaker(&CEditMgr::CreateCategorySheet);
    Dib* picture = MakePicture(40, 30);
    manager_->SetImage(picture, nullptr, FALSE);
    panel_.GetSelectionDlg()->OnLink(26438); // the chooser's exposure link
    auto* sheet = dynamic_cast<CExposureDlg*>(manager_->GetCurrentSheet());
    ASSERT_NE(sheet, nullptr);
    sheet->SelectPage(1); // the brightness page, after the automatic exposure page
    EXPECT_EQ(host_.Count("OnFilterOpened(EXPOSURE)"), 1);
    EXPECT_EQ(panel_.GetShownPage(), CEditPanelDlg::kFilterPage);
    sheet->BrightnessPage().GammaSlider().SetPos(70);
    Tick();
    EXPECT_TRUE(view_.HasPreview());
    panel_.GetFilterDlg()->OnApply();
    ASSERT_EQ(host_.history.size(), 1u);
    EXPECT_EQ(host_.descriptions[0], "亮度");
    EXPECT_GT(host_.history[0]->Row(0)[0], 0x40) << "the mid-tones brightened";
    EXPECT_EQ(manager_->GetCurrentSheet(), sheet) << "Apply keeps the sheet open";
    EXPECT_EQ(sheet->BrightnessPage().Gamma(), 50) << "and starts it afresh";
}

TEST_F(EditMgrTest, TheExposurePagesOpenByTheirIndex)
{
    manager_->SetSheetMaker(&CEditMgr::CreateCategorySheet);
    manager_->SetImage(MakePicture(40, 30), nullptr, FALSE);
    const char* names[] = {"自動曝光", "亮度", "色階調整", "曲線"};
    for (int page = 0; page < 4; ++page) {
        manager_->OpenFilter("EXPOSURE", page);
        auto* sheet = dynamic_cast<CExposureDlg*>(manager_->GetCurrentSheet());
        ASSERT_NE(sheet, nullptr) << page;
        char name[CTabFilterPage::kFilterNameSize] = {};
        sheet->GetCurrentPage()->GetFilterName(name, 0);
        EXPECT_STREQ(name, names[page]);
        manager_->CloseCurrentFilter();
    }
}

TEST_F(EditMgrTest, TheCategoriesOfThePagesOpenTheirSheets)
{
    manager_->SetSheetMaker(&CEditMgr::CreateCategorySheet);
    Dib* picture = MakePicture(40, 30);
    manager_->SetImage(picture, nullptr, FALSE);
    struct Case {
        const char* category;
        std::function<bool(IFilterBase*)> isItsSheet;
    };
    const Case cases[] = {
        {"SHARPNESS", [](IFilterBase* s) { return dynamic_cast<CSharpnessDlg*>(s) != nullptr; }},
        {"NOISE", [](IFilterBase* s) { return dynamic_cast<CNoiseDlg*>(s) != nullptr; }},
        {"USER_DEFINED", [](IFilterBase* s) { return dynamic_cast<CUserDefinedDlg*>(s) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        manager_->OpenFilter(c.category, -1);
        EXPECT_TRUE(c.isItsSheet(manager_->GetCurrentSheet()));
        EXPECT_EQ(host_.Count(std::string("OnFilterOpened(") + c.category + ")"), 1);
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(EditMgrTest, SofteningThroughTheSharpnessSheetNamesTheStepBlur)
{
    manager_->SetSheetMaker(&CEditMgr::CreateCategorySheet);
    Dib* picture = MakePicture(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40 * 3; ++x)
            picture->Row(y)[x] = static_cast<BYTE>((x / 3 + y) % 2 ? 0xF0 : 0x10);
    manager_->SetImage(picture, nullptr, FALSE);
    manager_->OpenFilter("SHARPNESS", 0);
    auto* sheet = dynamic_cast<CSharpnessDlg*>(manager_->GetCurrentSheet());
    ASSERT_NE(sheet, nullptr);
    sheet->SimplePage().StrengthSlider().SetPos(-60);
    Tick();
    EXPECT_TRUE(view_.HasPreview());
    panel_.GetFilterDlg()->OnApply();
    ASSERT_EQ(host_.history.size(), 1u);
    EXPECT_EQ(host_.descriptions[0], "模糊");
    const BYTE* row = host_.history[0]->Row(10);
    EXPECT_GT(row[3 * 10], 0x10);
    EXPECT_LT(row[3 * 10], 0xF0) << "the checkerboard softened";
}

// ---- Acting while a render runs ----------------------------------------------------------------------

TEST_F(EditMgrTest, OpeningAnotherFilterDuringARenderClosesTheFirstSheetOnly)
{
    Dib* picture = MakePicture(80, 60);
    TestPage* first = Open(picture, "FIRST");
    IFilterBase* firstSheet = manager_->GetCurrentSheet();
    first->whileRendering = [&](ProgressFn progress, void* context) {
        manager_->OpenFilter("SECOND", -1);
        // The first sheet is still the one rendering: it stays alive.
        first->Strength();
        return progress(context, 1, 2) != 0;
    };
    first->SetStrength(3);
    Tick();
    IFilterBase* second = manager_->GetCurrentSheet();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, firstSheet);
    EXPECT_EQ(destroyed_["FIRST"], 0);

    Tick(CEditMgr::kCloseTimer);
    uitest::RunPending();
    EXPECT_EQ(destroyed_["FIRST"], 1);
    EXPECT_EQ(destroyed_["SECOND"], 0);
    EXPECT_EQ(manager_->GetCurrentSheet(), second);
    std::string sheetName;
    second->GetSheetName(&sheetName);
    EXPECT_EQ(sheetName, "SECOND");
}

TEST_F(EditMgrTest, ANewPictureDuringARenderWaitsForItAndIsShownAfter)
{
    Dib* deep = MakePicture(64, 48, 64);
    Dib* next = MakePicture(32, 24);
    TestPage* page = Open(deep);
    page->whileRendering = [&](ProgressFn progress, void* context) {
        Dib* source = page->GetSourceImage();
        manager_->SetImage(next, nullptr, FALSE);
        // The 24-bit copy the render reads is the manager's: it must still be there.
        EXPECT_EQ(source->bits[0], 0x40);
        EXPECT_EQ(manager_->GetWorkingPicture(), deep);
        return progress(context, 1, 2) != 0;
    };
    page->SetStrength(8);
    Tick();
    EXPECT_EQ(manager_->GetWorkingPicture(), next);
    EXPECT_EQ(view_.GetDib(), next);
    EXPECT_FALSE(view_.HasPreview());
}

TEST_F(EditMgrTest, APreviewTickDuringAnApplyWaitsForIt)
{
    Dib* picture = MakePicture(40, 30);
    TestPage* page = Open(picture);
    page->SetStrength(9); // a preview is due
    int previewsInside = -1;
    page->whileRendering = [&](ProgressFn progress, void* context) {
        if (page->lastOptions.preview)
            return true;
        const int before = page->renders;
        Tick();
        previewsInside = page->renders - before;
        return progress(context, 1, 2) != 0;
    };
    manager_->ApplyFilter(TRUE);
    EXPECT_EQ(previewsInside, 0);
    EXPECT_EQ(host_.history.size(), 1u) << "the apply was not stopped";
}

TEST_F(EditMgrTest, ASheetClosedFromItsOwnHandlerLivesUntilTheHandlerReturns)
{
    Dib* picture = MakePicture(30, 20);
    TestPage* page = Open(picture);
    manager_->CloseCurrentFilter();
    EXPECT_EQ(manager_->GetCurrentSheet(), nullptr);
    EXPECT_EQ(destroyed_["TEST"], 0);
    page->Strength(); // the handler goes on with its page
    uitest::RunPending();
    EXPECT_EQ(destroyed_["TEST"], 1);
    EXPECT_EQ(host_.Count("EndEditSession"), 1);
}

// ---- The photo editor's kind of host -------------------------------------------------------------------

class PhotoEditorHostTest : public EditMgrTest {
protected:
    void SetUp() override
    {
        kind_ = 1;
        EditMgrTest::SetUp();
    }
};

TEST_F(PhotoEditorHostTest, TheAlternativeChooserIsShownAndTheThreeOperationsWork)
{
    EXPECT_EQ(panel_.GetShownPage(), CEditPanelDlg::kAltChooserPage);
    Dib* picture = MakePicture(30, 20);
    TestPage* page = Open(picture);
    ASSERT_NE(page, nullptr);
    page->SetStrength(4);
    manager_->CancelPreview();
    EXPECT_TRUE(manager_->IsCancelRequested());

    Dib* other = MakePicture(10, 10);
    manager_->GetHistogram(nullptr);
    manager_->ReplaceWorkingPicture(other);
    EXPECT_EQ(manager_->GetWorkingPicture(), other);
    EXPECT_EQ(view_.GetDib(), picture) << "only the working picture is replaced";
    Histogram* histogram = manager_->GetHistogram(nullptr);
    ASSERT_NE(histogram, nullptr);
    EXPECT_TRUE(histogram->IsValidFor(10, 10, false));
    manager_->UpdateUndoRedo();
    manager_->CloseCurrentFilter();
    EXPECT_EQ(panel_.GetShownPage(), CEditPanelDlg::kAltChooserPage);
}

} // namespace

} // namespace edit_mgr_test
