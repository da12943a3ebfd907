// The red-eye sheet opened by the editing manager over a real edit view: its tool's ellipse in
// the overlay layer (drawn, grabbed near its edge, shown as an outline while it moves), the
// progress display it opens and closes, the page's colours and document, and the correction
// checked against the imaging library's on the same rectangle.

#include "editing/EditMgr.h"
#include "editing/manager/CommandDocument.h"
#include "editing/pages/RedeyeDlg.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/EditPreviewBar.h"
#include "editing/testing/RecordingHost.h"
#include "editing/tools/RedeyeTool.h"
#include "editing/widgets/ColorPicker.h"
#include "imaging/Geometry.h"
#include "imaging/Operations.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/TestHarness.h"

#include <QComboBox>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using Picture = std::unique_ptr<Dib, void (*)(Dib*)>;

// Grey skin with a small red pupil around (60, 40).
Picture Face(int width, int height)
{
    Picture picture(NewDib(width, height, 24), DeleteDib);
    for (int y = 0; y < height; ++y) {
        BYTE* row = picture->Row(y);
        for (int x = 0; x < width; ++x) {
            const bool pupil = (x - 60) * (x - 60) + (y - 40) * (y - 40) < 25;
            row[3 * x] = pupil ? 30 : 150;
            row[3 * x + 1] = pupil ? 20 : 160;
            row[3 * x + 2] = pupil ? 230 : 170;
        }
    }
    return picture;
}

class RedeyeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel_.Create(nullptr);
        bar_.Create(nullptr);
        view_.resize(240, 180);
        view_.show();
        SetMessageBoxHook([](QMessageBox&) { return IDOK; });
        manager_ = std::make_unique<CEditMgr>();
        manager_->Attach(&view_, &panel_, &bar_, &host_, 0);
        uitest::RunPending();
    }

    void TearDown() override
    {
        manager_.reset();
        uitest::RunPending();
        SetMessageBoxHook(nullptr);
        SetColorDialogRunner(nullptr);
    }

    CRedeyeDlg* Open()
    {
        manager_->SetImage(picture_.get(), nullptr, FALSE);
        view_.SetZoom(1, 1, FALSE);
        manager_->OpenFilter("REDEYE", -1);
        auto* sheet = dynamic_cast<CRedEyeDlgParent*>(manager_->GetCurrentSheet());
        return sheet ? &sheet->Page() : nullptr;
    }

    CRedeyeTool* Tool() { return dynamic_cast<CRedeyeTool*>(manager_->GetTool()); }
    POINT View(int x, int y) { return view_.ImageToView(x, y); }

    // A left drag between image points, as the view receives it.
    void Drag(POINT from, POINT to)
    {
        const POINT a = View(from.x, from.y), b = View(to.x, to.y);
        view_.OnLButtonDown(MK_LBUTTON, a.x, a.y);
        view_.OnMouseMove(MK_LBUTTON, (a.x + b.x) / 2, (a.y + b.y) / 2);
        view_.OnMouseMove(MK_LBUTTON, b.x, b.y);
        view_.OnLButtonUp(0, b.x, b.y);
    }

    bool application_ = (uitest::TestApplication(), true);
    Picture picture_ = Face(120, 80);
    RecordingHost host_;
    CEditPanelDlg panel_;
    CEditPreviewBar bar_;
    CEditDIBView view_;
    std::unique_ptr<CEditMgr> manager_;
};

TEST_F(RedeyeTest, GreyPicturesGetNoPage)
{
    for (const auto& [format, pages] :
         {std::pair{PF_GREY8, 0}, std::pair{PF_GREY16, 0}, std::pair{PF_RGB24, 1}, std::pair{PF_RGB48, 1}}) {
        CRedEyeDlgParent sheet(format);
        EXPECT_EQ(sheet.GetPageCount(), pages) << format;
    }
    EXPECT_FALSE(manager_->CategorySupportsPixelFormat("REDEYE", PF_GREY8));
}

TEST_F(RedeyeTest, OpensWithNoEyeTheOutlineShownAndTheProgressClosedAgain)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Qor Systems\\Fenwork\\Version 1.0", KEY_ALL_ACCESS, &key) ==
        ERROR_SUCCESS) {
        RegDeleteValue(key, "Redeye-ShowOutline");
        RegCloseKey(key);
    }
    CRedeyeDlg* page = Open();
    ASSERT_NE(page, nullptr);
    CRedeyeTool* tool = Tool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->showOutline, 1) << "no stored value: the outline is shown";
    EXPECT_EQ(tool->amount, 128);
    EXPECT_FALSE(page->IsModified()) << "no eye yet";
    ASSERT_NE(manager_->GetOverlay(), nullptr);
    EXPECT_EQ(view_.GetDib(), manager_->GetOverlay()->GetCanvas());

    Drag({50, 30}, {72, 50});
    EXPECT_TRUE(page->IsModified());
    // From where the press landed to where the button went up, as the view maps them.
    const POINT from = view_.ViewToImage(View(50, 30).x, View(50, 30).y);
    const POINT to = view_.ViewToImage(View(72, 50).x, View(72, 50).y);
    const RECT eye = tool->GetEyeRect();
    // The ellipse starts as one pixel at the press, so its far side turns round past it.
    EXPECT_NEAR(eye.left, from.x, 1);
    EXPECT_NEAR(eye.top, from.y, 1);
    EXPECT_NEAR(eye.right - eye.left, to.x - from.x, 1);
    EXPECT_NEAR(eye.bottom - eye.top, to.y - from.y, 1);
    EXPECT_GT(host_.Count("BeginProgress(0)"), 0);
    EXPECT_EQ(host_.Count("BeginProgress(0)"), host_.Count("EndProgress"))
        << "every progress display the correction opens is closed";

    manager_->RemoveTool();
    EXPECT_EQ(manager_->GetOverlay(), nullptr);
    EXPECT_EQ(view_.GetDib(), picture_.get());
}

TEST_F(RedeyeTest, APressNearTheEllipseMovesItAndOnlyItsOutlineShowsMeanwhile)
{
    Open();
    CRedeyeTool* tool = Tool();
    ASSERT_NE(tool, nullptr);
    Drag({50, 30}, {70, 50});
    ASSERT_EQ(tool->showCorrection, 1);
    const RECT before = tool->GetEyeRect();

    // 3 pixels left of the rectangle: not a new ellipse.
    const POINT near = View(before.left, before.top + 10);
    EXPECT_FALSE(tool->OnButtonDown(MK_LBUTTON, near.x - 3, near.y));
    // Far away: a new one.
    const POINT far = View(100, 70);
    EXPECT_TRUE(tool->OnButtonDown(MK_LBUTTON, far.x, far.y));
    EXPECT_EQ(tool->showCorrection, 0) << "resizing shows the outline only";
    view_.OnLButtonUp(0, far.x, far.y);
    EXPECT_EQ(tool->showCorrection, 1);

    // A move through the tracker: outline while it goes, correction when it stops.
    Drag({20, 20}, {40, 20});
    const POINT inside = View(tool->GetEyeRect().left + 1, tool->GetEyeRect().top + 1);
    view_.OnLButtonDown(MK_LBUTTON, inside.x, inside.y);
    EXPECT_EQ(tool->showCorrection, 0);
    view_.OnMouseMove(MK_LBUTTON, inside.x + 5, inside.y);
    view_.OnLButtonUp(0, inside.x + 5, inside.y);
    EXPECT_EQ(tool->showCorrection, 1);
}

TEST_F(RedeyeTest, AZeroSizeKeepsOnePixelAndACustomColourIsIndexFour)
{
    CRedeyeDlg* page = Open();
    CRedeyeTool* tool = Tool();
    ASSERT_NE(tool, nullptr);
    tool->SetSize(0, 0);
    EXPECT_EQ(tool->GetWidth(), 1);
    EXPECT_EQ(tool->GetHeight(), 1);

    tool->SetCustomColor(0);
    tool->SetEyeColor(1);
    tool->SetCustomColor(0); // the same colour again
    EXPECT_EQ(tool->eyeColor, 4);

    // The page: Cancel keeps the method, OK hands the colour over.
    page->ChooseColor(2);
    SetColorDialogRunner([](QWidget*, COLORREF, COLORREF&) { return false; });
    page->ChooseColor(CRedeyeDlg::kCustomColor);
    EXPECT_EQ(tool->eyeColor, 2);
    EXPECT_EQ(qobject_cast<QComboBox*>(GetDlgItem(page, 26369))->currentIndex(), 2);
    SetColorDialogRunner([](QWidget*, COLORREF, COLORREF& chosen) {
        chosen = RGB(10, 200, 30);
        return true;
    });
    page->ChooseColor(CRedeyeDlg::kCustomColor);
    EXPECT_EQ(tool->eyeColor, 4);
    EXPECT_EQ(tool->customColor, RGB(10, 200, 30));
}

TEST_F(RedeyeTest, TheDocumentHandsAStoredCustomColourToTheToolOnly)
{
    CRedeyeDlg* page = Open();
    CommandDocument document;
    document.CreateCommandDocument("Redeye");
    document.SetIntParameter("Amount", 77);
    document.SetIntParameter("Color", 4);
    document.SetIntParameter("ShowOutline", 0);
    document.SetIntParameter("CustomColor", static_cast<int>(RGB(1, 2, 3)));
    std::string text;
    document.Write(text);
    FilterSettings settings;
    settings.SetData(static_cast<int>(text.size() + 1), text.c_str());
    page->LoadSettings(&settings);
    EXPECT_EQ(Tool()->customColor, RGB(1, 2, 3));
    EXPECT_EQ(Tool()->amount, 77);
    EXPECT_EQ(Tool()->showOutline, 0);

    std::string written;
    page->WriteSettingsDocument(&written);
    CommandDocument back;
    FilterSettings again;
    again.SetData(static_cast<int>(written.size() + 1), written.c_str());
    ASSERT_TRUE(back.ReadSettings(again));
    int colour = -1;
    back.GetIntParameter("CustomColor", &colour);
    EXPECT_EQ(static_cast<COLORREF>(colour), page->CustomColor()) << "the page's own colour";
    EXPECT_NE(static_cast<COLORREF>(colour), RGB(1, 2, 3));
}

TEST_F(RedeyeTest, TheCorrectedPatchIsTheLibrarysCorrectionOfTheSameRectangle)
{
    CRedeyeDlg* page = Open();
    CRedeyeTool* tool = Tool();
    ASSERT_NE(tool, nullptr);
    tool->SetShowOutline(FALSE);
    Drag({48, 28}, {72, 52});
    const RECT eye = tool->GetEyeRect();
    const int w = eye.right - eye.left, h = eye.bottom - eye.top;

    Picture patch(CropDib(picture_.get(), eye, nullptr, nullptr), DeleteDib);
    Picture expected(RemoveRedEyeDib(patch.get(), 128, RECT{0, 0, w, h}, 0, 0, nullptr, nullptr), DeleteDib);
    ASSERT_TRUE(expected);

    Dib* rendered = nullptr;
    ASSERT_TRUE(page->RenderFilter(picture_.get(), &rendered, nullptr, 1, 1, nullptr, nullptr, nullptr));
    Picture result(rendered, DeleteDib);
    bool changed = false;
    for (int y = 0; y < picture_->GetHeight(); ++y) {
        for (int x = 0; x < picture_->GetWidth(); ++x) {
            const bool in = x >= eye.left && x < eye.right && y >= eye.top && y < eye.bottom;
            const BYTE* got = result->Row(y) + 3 * x;
            const BYTE* want = in ? expected->Row(y - eye.top) + 3 * (x - eye.left) : picture_->Row(y) + 3 * x;
            ASSERT_EQ(std::memcmp(got, want, 3), 0) << x << "," << y;
            changed = changed || (in && std::memcmp(got, picture_->Row(y) + 3 * x, 3) != 0);
        }
    }
    EXPECT_TRUE(changed) << "the red pupil was corrected";

    // The tool's own preview of the eye is the same correction.
    const OverlayObject* circle = manager_->GetOverlay()->GetObject(1);
    ASSERT_NE(circle, nullptr);
    ASSERT_TRUE(circle->image);
    EXPECT_EQ(std::memcmp(circle->image->bits, expected->bits, expected->GetImageSize()), 0);

    if (const char* folder = std::getenv("LUMVEX_SCREENSHOTS")) {
        tool->SetShowOutline(TRUE);
        view_.SetZoom(3, 1, FALSE);
        view_.InvalidateAll();
        view_.viewport()->grab().save(QString(folder) + "/redeye-circle.png");
    }
}

} // namespace
