// The rotate and flip sheet opened by the editing manager over a real edit view: the
// straightening line (its angle, what it consumes, what the page makes of it), quarter turns
// against free rotations at the edge of the slack, angles read from text brought into a turn,
// the custom radio, the background controls beside a second picture, and the renders against
// ImageMagick's -rotate, -flip and -flop.

#include "controls/SpinButton.h"
#include "editing/EditMgr.h"
#include "editing/manager/CommandDocument.h"
#include "editing/pages/RotatePages.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/EditPreviewBar.h"
#include "editing/testing/RecordingHost.h"
#include "editing/tools/RotateAngleTool.h"
#include "editing/widgets/ColorPicker.h"
#include "imaging/Geometry.h"
#include "imaging/tests/EffectTesting.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace rotate_test {

namespace {

using Picture = std::unique_ptr<Dib, void (*)(Dib*)>;

// A picture with no symmetry, so that every turn and mirror shows.
Picture Marked(int width, int height)
{
    Picture picture(NewDib(width, height, 24), DeleteDib);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* p = picture->Row(y) + 3 * x;
            p[0] = static_cast<BYTE>(x * 7 + y);
            p[1] = static_cast<BYTE>(y * 11);
            p[2] = static_cast<BYTE>((x * y) % 251);
        }
    return picture;
}

bool SameBits(const Dib& a, const Dib& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.GetImageSize() == b.GetImageSize() &&
           std::memcmp(a.bits, b.bits, a.GetImageSize()) == 0;
}

std::string RotateDocument(int radio, double angle, const char* custom, int colour = 0)
{
    CommandDocument document;
    document.CreateCommandDocument("AngleRotate");
    document.SetIntParameter("AngleRadio", radio);
    document.SetFloatParameter("Angle", angle);
    document.SetIntParameter("Color", colour);
    document.SetStringParameter("CustomAngle", custom);
    std::string text;
    document.Write(text);
    return text;
}

void Load(CTabFilterPage& page, const std::string& document)
{
    FilterSettings settings;
    settings.SetData(static_cast<int>(document.size() + 1), document.c_str());
    page.LoadSettings(&settings);
}

Picture Render(CTabFilterPage& page, const Dib& source)
{
    Dib* result = nullptr;
    if (!page.RenderFilter(const_cast<Dib*>(&source), &result, nullptr, 1, 1, nullptr, nullptr, nullptr))
        return Picture(nullptr, DeleteDib);
    return Picture(result, DeleteDib);
}

// ImageMagick's count of differing pixels between our render and its own of the source.
std::string MagickDifference(const Dib& source, const Dib& ours, const std::vector<std::string>& operators)
{
    testsupport::TempDir folder("lumvex-rotate");
    effecttest::WritePpm(source, folder.file("in.ppm"));
    effecttest::WritePpm(ours, folder.file("ours.ppm"));
    std::vector<std::string> convert = {"convert", folder.file("in.ppm")};
    convert.insert(convert.end(), operators.begin(), operators.end());
    convert.push_back(folder.file("magick.ppm"));
    testsupport::RunTool(convert, "", folder.file("convert.out"));
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(
        {"compare", "-metric", "AE", folder.file("ours.ppm"), folder.file("magick.ppm"), "null:"});
    return answer.output;
}

// The size ImageMagick gives the source turned by the angle.
std::pair<int, int> MagickRotatedSize(const Dib& source, double angle)
{
    testsupport::TempDir folder("lumvex-rotate");
    effecttest::WritePpm(source, folder.file("in.ppm"));
    std::ostringstream degrees;
    degrees << angle;
    const std::string out = testsupport::RunTool(
        {"convert", folder.file("in.ppm"), "-rotate", degrees.str(), "-format", "%w %h", "info:"}, "",
        folder.file("size.out"));
    std::istringstream in(out);
    int w = 0, h = 0;
    in >> w >> h;
    return {w, h};
}

struct Heard : IObserver {
    void OnSubjectChanged(int code, const void* data) override
    {
        if (code == 0)
            angles.push_back(*static_cast<const double*>(data));
    }
    std::vector<double> angles;
};

class RotateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel_.Create(nullptr);
        bar_.Create(nullptr);
        view_.resize(240, 200);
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
    }

    CRotateDlg* Open(Dib* mask = nullptr)
    {
        manager_->SetImage(picture_.get(), mask, FALSE);
        view_.SetZoom(1, 1, FALSE);
        manager_->OpenFilter("ROTATE", 0);
        auto* sheet = dynamic_cast<CRotateDlg*>(manager_->GetCurrentSheet());
        // The rotate tab, shown first, has put in its line tool.
        EXPECT_NE(dynamic_cast<CRotateAngleTool*>(manager_->GetTool()), nullptr);
        return sheet;
    }

    CRotateAngleTool* Tool() { return dynamic_cast<CRotateAngleTool*>(manager_->GetTool()); }

    // A left-button line from one client point to another, as the view hands it on.
    void DrawLine(POINT from, POINT to)
    {
        view_.OnLButtonDown(MK_LBUTTON, from.x, from.y);
        view_.OnMouseMove(MK_LBUTTON, to.x, to.y);
        view_.OnLButtonUp(0, to.x, to.y);
    }

    bool application_ = (uitest::TestApplication(), true);
    Picture picture_ = Marked(40, 30);
    RecordingHost host_;
    CEditPanelDlg panel_;
    CEditPreviewBar bar_;
    CEditDIBView view_;
    std::unique_ptr<CEditMgr> manager_;
};

// ---- The straightening line ---------------------------------------------------------------------

TEST(RotateAngleToolLine, AngleOfTheDrawnLine)
{
    struct Case {
        int x0, y0, x1, y1;
        double angle;
    };
    const Case cases[] = {
        {10, 10, 10, 80, 90.0},   // vertical: exactly 90
        {10, 10, 10, 10, 90.0},   // no movement: no x difference, 90
        {0, 0, 10, 10, 45.0},     // falling to the right (y grows downwards): positive
        {0, 0, 10, -10, -45.0},   // rising to the right
        {10, 0, 0, 10, -45.0},    // drawn leftwards the other way round
        {0, 0, 100, 0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CRotateAngleTool::LineAngle(c.x0, c.y0, c.x1, c.y1), c.angle, 1e-9)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
}

TEST_F(RotateTest, TheLineToolConsumesTheMouseOnlyWhileActive)
{
    ASSERT_NE(Open(), nullptr);
    CRotateAngleTool* tool = Tool();
    ASSERT_NE(tool, nullptr);
    Heard heard;
    tool->Attach(&heard);
    EXPECT_FALSE(tool->OnButtonDown(MK_LBUTTON, 5, 5));
    EXPECT_FALSE(tool->OnMouseMove(MK_LBUTTON, 9, 9));
    EXPECT_FALSE(tool->OnButtonUp(0, 9, 9));
    EXPECT_FALSE(tool->OnPaint()) << "the view paints itself";
    EXPECT_TRUE(heard.angles.empty());

    tool->SetActive(TRUE);
    EXPECT_TRUE(tool->OnButtonDown(MK_LBUTTON, 20, 20));
    EXPECT_TRUE(tool->OnMouseMove(0, 60, 60)) << "moves without the button are consumed";
    EXPECT_TRUE(tool->OnButtonUp(0, 30, 30));
    ASSERT_EQ(heard.angles.size(), 1u);
    EXPECT_NEAR(heard.angles[0], 45.0, 1e-9);
    tool->Detach(&heard);
    tool->SetActive(FALSE);
}

TEST_F(RotateTest, AVerticalLineInVerticalModeGives360AndAnUnchangedPicture)
{
    CRotateDlg* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    CRotateAngleDlg& page = sheet->RotatePage();
    page.StartStraighten(false);
    ASSERT_TRUE(Tool() && Tool()->IsActive());
    EXPECT_EQ(Tool()->lineMode, CRotateAngleTool::kVerticalLine);
    EXPECT_EQ(page.RadioIndex(), CRotateAngleDlg::kCustom);
    EXPECT_EQ(IsDlgButtonChecked(&page, 26448), UINT{BST_CHECKED});

    DrawLine({50, 20}, {50, 120});
    EXPECT_EQ(GetDlgItemText(&page, 26431), "360.00");
    EXPECT_FALSE(Tool()->IsActive()) << "the straightening ends with the report";
    EXPECT_EQ(Tool()->lineMode, CRotateAngleTool::kNoLine);
    EXPECT_EQ(IsDlgButtonChecked(&page, 26448), UINT{BST_UNCHECKED});
    const Picture turned = Render(page, *picture_);
    ASSERT_TRUE(turned);
    EXPECT_TRUE(SameBits(*turned, *picture_));
}

TEST_F(RotateTest, FiveDegreesInHorizontalModeGives365WhichRendersAs5)
{
    CRotateDlg* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    CRotateAngleDlg& page = sheet->RotatePage();
    page.StartStraighten(true);
    EXPECT_EQ(Tool()->lineMode, CRotateAngleTool::kHorizontalLine);
    const double five = 5.0;
    page.OnSubjectChanged(0, &five);
    EXPECT_EQ(GetDlgItemText(&page, 26431), "365.00");
    EXPECT_NEAR(page.Angle(), 5.0, 1e-9) << "a whole turn more is the same turn";
    const Picture at365 = Render(page, *picture_);
    Load(page, RotateDocument(4, 5.0, "5.00"));
    const Picture at5 = Render(page, *picture_);
    ASSERT_TRUE(at365 && at5);
    EXPECT_TRUE(SameBits(*at365, *at5));
}

// ---- Angles and renders ---------------------------------------------------------------------------

TEST(RotateAngleText, AnglesReadFromTextAreBroughtIntoATurn)
{
    struct Case {
        const char* text;
        double angle;
    };
    const Case cases[] = {
        {"45.5", 45.5}, {"45,5", 45.5}, {"360", 0.0},  {"725", 5.0},   {"-90", 270.0},
        {"", 0.0},      {"abc", 0.0},   {"nan", 0.0},  {"inf", 0.0},   {" 12.25x", 12.25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ReadAngleText(c.text), c.angle, 1e-9) << c.text;
    // A huge value stays a finite angle of the turn rather than overflowing an int later.
    const double huge = ReadAngleText("1e300");
    EXPECT_GE(huge, 0.0);
    EXPECT_LT(huge, 360.0);
}

TEST_F(RotateTest, QuarterTurnSlackAndHugeStoredAngles)
{
    CRotateDlg* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    CRotateAngleDlg& page = sheet->RotatePage();
    const Picture right(RotateDibQuarterTurns(picture_.get(), 270, nullptr, nullptr), DeleteDib);

    Load(page, RotateDocument(4, 90.005, "90.01"));
    const Picture quarter = Render(page, *picture_);
    ASSERT_TRUE(quarter);
    EXPECT_TRUE(SameBits(*quarter, *right)) << "90.005 is a quarter turn";

    Load(page, RotateDocument(4, 89.995, "89.99"));
    const Picture free = Render(page, *picture_);
    const Picture byAngle(RotateDibByAngle(picture_.get(), 270.005, true, 0, nullptr, nullptr), DeleteDib);
    ASSERT_TRUE(free && byAngle);
    EXPECT_TRUE(SameBits(*free, *byAngle)) << "89.995 turns freely";
    EXPECT_FALSE(SameBits(*free, *right));

    for (const char* custom : {"1e300", "-1e300"}) {
        Load(page, RotateDocument(4, 1e300, custom));
        EXPECT_GE(page.Angle(), 0.0);
        EXPECT_LT(page.Angle(), 360.0);
        EXPECT_TRUE(Render(page, *picture_)) << custom;
    }
}

TEST_F(RotateTest, TypingACustomAngleSelectsCustomAndTurnsLikeImageMagick)
{
    CRotateDlg* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    CRotateAngleDlg& page = sheet->RotatePage();
    Load(page, RotateDocument(0, 0, "0", 0x0000FF));
    EXPECT_EQ(page.RadioIndex(), CRotateAngleDlg::kNoTurn);
    SetDlgItemText(&page, 26431, "45.5");
    EXPECT_EQ(page.RadioIndex(), CRotateAngleDlg::kCustom);
    EXPECT_EQ(IsDlgButtonChecked(&page, 26387), UINT{BST_CHECKED});
    EXPECT_NEAR(page.Angle(), 45.5, 1e-9);
    const Picture turned = Render(page, *picture_);
    ASSERT_TRUE(turned);
    // The box that holds the turned picture, as the imaging library sizes it (whole pixels of
    // the exact box). ImageMagick's -rotate (counter-clockwise 45.5 is its clockwise 314.5)
    // holds the same box plus a border of a pixel or so for its antialiased edges.
    const double r = 45.5 * 3.14159265358979323846 / 180;
    const int exactW = static_cast<int>(std::sin(r) * 30 + std::cos(r) * 40);
    const int exactH = static_cast<int>(std::sin(r) * 40 + std::cos(r) * 30);
    EXPECT_EQ(turned->GetWidth(), exactW);
    EXPECT_EQ(turned->GetHeight(), exactH);
    const auto [w, h] = MagickRotatedSize(*picture_, 314.5);
    EXPECT_GE(w, exactW);
    EXPECT_LE(w, exactW + 3);
    EXPECT_GE(h, exactH);
    EXPECT_LE(h, exactH + 3);
    const BYTE* corner = turned->Row(0);
    EXPECT_EQ(corner[2], 255) << "the red background fills the corners";
    EXPECT_EQ(corner[1], 0);
}

TEST_F(RotateTest, QuarterTurnsAndFlipsEqualImageMagick)
{
    CRotateDlg* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    struct Turn {
        int radio;
        double angle;
        const char* magick;
    };
    for (const Turn t : {Turn{1, 90, "270"}, Turn{2, 180, "180"}, Turn{3, 270, "90"}}) {
        Load(sheet->RotatePage(), RotateDocument(t.radio, t.angle, ""));
        const Picture ours = Render(sheet->RotatePage(), *picture_);
        ASSERT_TRUE(ours);
        EXPECT_EQ(MagickDifference(*picture_, *ours, {"-rotate", t.magick}), "0") << t.angle;
    }
    struct Flip {
        int vertical, horizontal;
        std::vector<std::string> magick;
    };
    const Flip flips[] = {{1, 0, {"-flip"}}, {0, 1, {"-flop"}}, {1, 1, {"-flip", "-flop"}}};
    CFlipDlg& flip = sheet->FlipPage();
    for (const Flip& f : flips) {
        CommandDocument document;
        document.CreateCommandDocument("Flip");
        document.SetIntParameter("Vertical", f.vertical);
        document.SetIntParameter("Horizontal", f.horizontal);
        std::string text;
        document.Write(text);
        Load(flip, text);
        EXPECT_TRUE(flip.IsModified());
        const Picture ours = Render(flip, *picture_);
        ASSERT_TRUE(ours);
        EXPECT_EQ(MagickDifference(*picture_, *ours, f.magick), "0") << f.vertical << f.horizontal;
    }
    flip.ResetSettings();
    EXPECT_FALSE(flip.IsModified());
}

TEST_F(RotateTest, AGreyPictureTurnsFreelyThroughColourAndComesBackGrey)
{
    RGBQUAD ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    Picture grey(NewDib(30, 20, 8, 256, ramp), DeleteDib);
    std::memset(grey->bits, 120, grey->GetImageSize());
    CRotateDlg sheet(PF_GREY8);
    ASSERT_EQ(sheet.GetPageCount(), 2);
    CRotateAngleDlg& page = sheet.RotatePage();
    Load(page, RotateDocument(4, 30, "30"));
    const Picture turned = Render(page, *grey);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->GetPixelFormat(), PF_GREY8);
    EXPECT_GT(turned->GetWidth(), 30);
}

TEST_F(RotateTest, ASecondPictureDisablesTheBackgroundControls)
{
    for (const bool second : {false, true}) {
        // The manager takes the mask over.
        CRotateDlg* sheet = Open(second ? NewDib(40, 30, 8) : nullptr);
        ASSERT_NE(sheet, nullptr);
        CRotateAngleDlg& page = sheet->RotatePage();
        page.ChooseRadio(CRotateAngleDlg::kUpsideDown);
        EXPECT_EQ(dynamic_cast<ColorPicker*>(GetDlgItem(&page, 26412))->IsActive(), !second);
        EXPECT_EQ(GetDlgItem(&page, 26450)->isEnabled(), !second);
        manager_->CloseCurrentFilter();
        manager_->SetImage(picture_.get(), nullptr, FALSE);
    }
}

TEST_F(RotateTest, TheFirstPresetRendersByItsAngleAndKeepsItsRadio)
{
    CRotateDlg* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    CRotateAngleDlg& page = sheet->RotatePage();
    struct List : IDefaultConfigListSet {
        void AddPreset(const char* name, int size, const void* document) override
        {
            names.emplace_back(name);
            documents.emplace_back(static_cast<const char*>(document), static_cast<std::size_t>(size - 1));
        }
        std::vector<std::string> names, documents;
    } list;
    page.AddDefaultPresets(&list);
    ASSERT_EQ(list.names.size(), 3u);
    EXPECT_EQ(list.names[0], "90 度");
    Load(page, list.documents[0]);
    EXPECT_EQ(page.RadioIndex(), CRotateAngleDlg::kTurnRight);
    const Picture ours = Render(page, *picture_);
    const Picture left(RotateDibQuarterTurns(picture_.get(), 270, nullptr, nullptr), DeleteDib);
    ASSERT_TRUE(ours);
    EXPECT_TRUE(SameBits(*ours, *left)) << "Angle 90 wins over the turn-right radio";
}

} // namespace

namespace {

TEST_F(RotateTest, TheDocumentsKeepTheirValues)
{
    CRotateDlg* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    const std::string rotate = RotateDocument(4, 33.25, "33.25", 0x00FF00);
    Load(sheet->RotatePage(), rotate);
    std::string written;
    sheet->RotatePage().WriteSettingsDocument(&written);
    EXPECT_EQ(written, rotate);
    EXPECT_TRUE(sheet->RotatePage().IsModified());
    sheet->RotatePage().ResetSettings();
    EXPECT_FALSE(sheet->RotatePage().IsModified());
    EXPECT_EQ(sheet->RotatePage().RadioIndex(), CRotateAngleDlg::kNoTurn);
}

} // namespace

namespace {

TEST_F(RotateTest, TheUpDownControlStepsTheBoxInWholeDegreesAndGoesRound)
{
    CRotateDlg* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    CRotateAngleDlg& page = sheet->RotatePage();
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(&page, 26433));
    ASSERT_NE(spin, nullptr);
    SetDlgItemText(&page, 26431, "358");
    spin->Step(true);
    EXPECT_EQ(GetDlgItemText(&page, 26431), "359");
    EXPECT_NEAR(page.Angle(), 359.0, 1e-9);
    spin->Step(true);
    EXPECT_EQ(GetDlgItemText(&page, 26431), "0") << "past 359 it goes round";
    EXPECT_NEAR(page.Angle(), 0.0, 1e-9);
    spin->Step(false);
    EXPECT_EQ(GetDlgItemText(&page, 26431), "359");
    EXPECT_EQ(page.RadioIndex(), CRotateAngleDlg::kCustom);
}

} // namespace

} // namespace rotate_test
