// The levels page: typed points kept in order, the clipping shares, the markers, the droppers,
// the automatic commands with their tolerance dialog, and what counts as modified.

#include "editing/pages/ExposureLevelsDlg.h"

#include "editing/manager/CommandDocument.h"
#include "editing/testing/RecordingFilterCB.h"
#include "editing/widgets/HistogramCtrl.h"
#include "editing/widgets/HistogramMarker.h"
#include "imaging/Color.h"
#include "imaging/Operations.h"
#include "imaging/Quantize.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace exposure_levels_test {

namespace {

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using Picture = std::unique_ptr<Dib, FreeDib>;

// Ten columns at each of the levels 10, 20, ... 100 in every channel of a 24-bit picture; a deep
// picture holds the same levels times 257.
Picture Steps(WORD bits)
{
    const int width = 100, height = 4;
    Picture picture(NewDib(width, height, bits));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int level = 10 * (x / 10 + 1);
            if (bits == 24) {
                std::memset(picture->Row(y) + 3 * x, level, 3);
            } else {
                auto* sample = reinterpret_cast<WORD*>(picture->Row(y)) + 4 * x;
                sample[0] = sample[1] = sample[2] = static_cast<WORD>(level * 257);
                sample[3] = 0xFFFF;
            }
        }
    return picture;
}

std::vector<BYTE> Pixels(const Dib* picture)
{
    return std::vector<BYTE>(picture->bits, picture->bits + picture->GetImageSize());
}

struct HistogramHost : RecordingFilterCB {
    Histogram* GetHistogram(Dib* dib) override
    {
        Dib* counted = dib ? dib : source;
        if (!counted)
            return nullptr;
        histogram.Compute(counted, nullptr, nullptr);
        return &histogram;
    }
    Histogram histogram;
};

class ExposureLevelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteExposureWarningValue(0);
        Open(picture_.get());
    }

    void Open(Dib* source)
    {
        host_.source = source;
        page_ = std::make_unique<CExposureLevelsDlg>();
        FilterInfo info{};
        page_->GetPageInfo(&info, &host_);
        page_->CreatePage(&parent_);
        page_->SetSourceImage(source);
    }

    void Type(int id, const char* text) { Edit(id)->setText(QString::fromUtf8(text)); }
    std::string Shown(int id) { return Edit(id)->text().toStdString(); }
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(page_->Item(id)); }

    // The list entry of that text chosen as the user does.
    void Choose(const char* entry)
    {
        auto* list = qobject_cast<QComboBox*>(page_->Item(IDC_LEVELS_CHANNEL));
        list->setCurrentIndex(list->findText(QString::fromUtf8(entry)));
        page_->OnControlNotify(IDC_LEVELS_CHANNEL, CBN_SELCHANGE);
    }

    void Load(const std::string& document)
    {
        FilterSettings settings;
        settings.SetData(static_cast<int>(document.size() + 1), document.c_str());
        page_->LoadSettings(&settings);
    }

    Picture Render(Dib* source)
    {
        Dib* result = nullptr;
        const RenderOptions options{0, 0};
        if (!page_->RenderFilter(source, &result, nullptr, 1, 1, nullptr, nullptr, &options))
            return nullptr;
        return Picture(result);
    }

    void Pick(int dropper, BYTE blue, BYTE green, BYTE red)
    {
        if (page_->PickMode() != dropper - int{IDC_LEVELS_PICK_BLACK} + 1)
            page_->OnCommand(dropper);
        const BYTE bgr[3] = {blue, green, red};
        page_->OnSubjectChanged(0, bgr);
    }

    bool application_ = (uitest::TestApplication(), true);
    QWidget parent_;
    HistogramHost host_;
    Picture picture_ = Steps(24);
    std::unique_ptr<CExposureLevelsDlg> page_;
};

TEST_F(ExposureLevelsTest, AFreshPageShowsTheLuminanceDefaultsAndIsUnmodified)
{
    EXPECT_EQ(page_->Channel(), 3);
    EXPECT_EQ(Shown(IDC_LEVELS_BLACK), "0");
    EXPECT_EQ(Shown(IDC_LEVELS_WHITE), "255");
    EXPECT_EQ(Shown(IDC_LEVELS_GAMMA), " 1.00");
    EXPECT_FALSE(page_->IsModified());
    EXPECT_EQ(page_->HistogramControl()->GetData().valid, 1) << "the source picture was counted";
    EXPECT_EQ(page_->Markers()->mid, 127);
    Picture same = Render(picture_.get());
    ASSERT_TRUE(same);
    EXPECT_EQ(Pixels(same.get()), Pixels(picture_.get()));
}

TEST_F(ExposureLevelsTest, TypedPointsStayTwoLevelsApart)
{
    const struct {
        int edit;
        const char* text;
        int black, white;
    } steps[] = {
        {IDC_LEVELS_BLACK, "100", 100, 255}, {IDC_LEVELS_WHITE, "101", 100, 255}, // refused
        {IDC_LEVELS_WHITE, "102", 100, 102}, {IDC_LEVELS_BLACK, "101", 100, 102}, // refused
        {IDC_LEVELS_WHITE, "256", 100, 102},                                      // refused
    };
    for (const auto& s : steps) {
        Type(s.edit, s.text);
        EXPECT_EQ(page_->Values().black[3], s.black) << s.text;
        EXPECT_EQ(page_->Values().white[3], s.white) << s.text;
    }
    EXPECT_EQ(page_->Markers()->black, 100);
    EXPECT_EQ(page_->Markers()->white, 102);
    // Leaving a refused edit writes the nearest allowed value, which is then taken.
    Type(IDC_LEVELS_BLACK, "180");
    page_->CorrectEdit(IDC_LEVELS_BLACK);
    EXPECT_EQ(Shown(IDC_LEVELS_BLACK), "100");
    Type(IDC_LEVELS_GAMMA, "12");
    page_->CorrectEdit(IDC_LEVELS_GAMMA);
    EXPECT_EQ(Shown(IDC_LEVELS_GAMMA), "10.00");
    EXPECT_EQ(page_->Values().gamma[3], 10.0);
}

TEST_F(ExposureLevelsTest, SharesAndLevelsFollowEachOther)
{
    // Levels 10 .. 100 hold a tenth of the pixels each.
    Type(IDC_LEVELS_BLACK, "30");
    EXPECT_EQ(Shown(IDC_LEVELS_BLACK_SHARE), "20.00") << "the levels 10 and 20 lie below";
    Type(IDC_LEVELS_WHITE_SHARE, "35");
    EXPECT_EQ(page_->Values().white[3], 70) << "the first level from the top past 35 %";
    EXPECT_EQ(Shown(IDC_LEVELS_WHITE), "70");
    EXPECT_EQ(page_->Markers()->white, 70);
    // A share beyond what lies between the other point and the end is ignored.
    Type(IDC_LEVELS_BLACK_SHARE, "90");
    EXPECT_EQ(page_->Values().black[3], 30);
}

TEST_F(ExposureLevelsTest, ADraggedMidtoneKeepsTheGammaItsTextShows)
{
    CHistogramMarker* markers = page_->Markers();
    markers->SetMarker(kMarkerMid, 200);
    const LPARAM moved = (200 << 16) | kMarkerMid;
    SendMessage(WindowHandle(page_.get()), WM_MARKER_CHANGED, (200 << 16) | 1, moved);
    char text[16];
    std::snprintf(text, sizeof text, "%5.2f", std::pow(10.0, 2.0 * 199 / 253 - 1));
    EXPECT_EQ(Shown(IDC_LEVELS_GAMMA), text);
    EXPECT_DOUBLE_EQ(page_->Values().gamma[3], std::atof(text)) << "two decimals";
    // The black marker writes the black edit, whose handler takes the level.
    markers->SetMarker(kMarkerBlack, 40);
    SendMessage(WindowHandle(page_.get()), WM_MARKER_CHANGED, 0, (40 << 16) | kMarkerBlack);
    EXPECT_EQ(page_->Values().black[3], 40);
    EXPECT_EQ(Shown(IDC_LEVELS_BLACK_SHARE), "30.00");
}

TEST_F(ExposureLevelsTest, ModifiedByAnyChannelTheRenderUsesNotOnlyTheShownOne)
{
    Choose("紅");
    EXPECT_EQ(page_->Channel(), 0);
    EXPECT_FALSE(page_->IsModified());
    Type(IDC_LEVELS_WHITE, "200");
    Choose("綠");
    EXPECT_EQ(Shown(IDC_LEVELS_WHITE), "255") << "green shows its own";
    EXPECT_TRUE(page_->IsModified()) << "red still differs, so Done renders";
    Choose("亮度");
    EXPECT_FALSE(page_->IsModified()) << "the luminance render does not use red";
    Type(IDC_LEVELS_GAMMA, "2");
    EXPECT_TRUE(page_->IsModified());
    page_->OnCommand(IDC_LEVELS_RESET);
    EXPECT_FALSE(page_->IsModified());
    EXPECT_EQ(page_->Values().white[0], 255);
}

TEST_F(ExposureLevelsTest, DeepPicturesRenderWithSixteenBitLevels)
{
    Picture deep = Steps(64);
    Open(deep.get());
    Type(IDC_LEVELS_BLACK, "10");
    Picture made = Render(deep.get());
    ASSERT_TRUE(made);
    ToneMapParams params;
    params.black = 2570;
    params.white = 65535;
    Picture expected(ApplyToneMapDib(deep.get(), params, false, nullptr, nullptr));
    ASSERT_TRUE(expected);
    EXPECT_EQ(Pixels(made.get()), Pixels(expected.get()));
}

TEST_F(ExposureLevelsTest, DroppersSetTheShownChannelThenRedGreenAndBlue)
{
    ExposureLevelsSettings values;
    for (int c = 0; c < 4; ++c)
        values.white[c] = 200;
    values.luminanceMode = false;
    Load(values.Document(0));
    EXPECT_EQ(page_->Channel(), 0) << "not luminance: red is shown";
    Pick(IDC_LEVELS_PICK_WHITE, 255, 255, 255);
    EXPECT_EQ(page_->PickMode(), 3);
    const int whites[4] = {255, 255, 255, 200};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(page_->Values().white[c], whites[c]) << c;
    EXPECT_EQ(Shown(IDC_LEVELS_WHITE), "255");

    // The midtone dropper: each channel's gamma puts its midtone on the picked component.
    Pick(IDC_LEVELS_PICK_MID, 64, 128, 192);
    EXPECT_NEAR(page_->Values().gamma[0], CExposureLevelsDlg::LevelsGammaFromPick(0, 192, 255), 1e-12);
    EXPECT_NEAR(page_->Values().gamma[2], CExposureLevelsDlg::LevelsGammaFromPick(0, 128, 255), 1e-12);
    EXPECT_NEAR(CExposureLevelsDlg::LevelsGammaFromPick(0, 127, 255), 1.0, 0.01);

    // Pure white picked as the black point would pass the white point: each channel stays in order.
    Pick(IDC_LEVELS_PICK_BLACK, 255, 255, 255);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(page_->Values().black[c], page_->Values().white[c] - 2) << c;
    ASSERT_TRUE(Render(picture_.get()));
    // The active dropper's button turns picking off.
    page_->OnCommand(IDC_LEVELS_PICK_BLACK);
    EXPECT_EQ(page_->PickMode(), 0);
    const BYTE black[3] = {0, 0, 0};
    page_->OnSubjectChanged(0, black);
    EXPECT_EQ(page_->Values().black[0], 253) << "no dropper, no change";
}

TEST_F(ExposureLevelsTest, TheToleranceDialogOpensAtHalfAPercentAndItsValueMovesTheShares)
{
    std::vector<std::string> opened;
    page_->SetToleranceRunner([&](CExposureLevelsToleranceDlg& dialog) {
        dialog.OnInitDialog();
        opened.push_back(GetDlgItemText(&dialog, IDC_TOLERANCE_EDIT));
        SetDlgItemText(&dialog, IDC_TOLERANCE_EDIT, "25");
        dialog.TakeEdit();
        return opened.size() == 1 ? IDOK : IDCANCEL;
    });
    page_->OnCommand(ID_LEVELS_TOLERANCE);
    EXPECT_EQ(page_->ClipTolerance(), 10.0) << "at most the limit";
    EXPECT_EQ(page_->Values().black[3], 20) << "past the darkest tenth";
    EXPECT_EQ(page_->Values().white[3], 90);
    page_->OnCommand(ID_LEVELS_TOLERANCE);
    EXPECT_EQ(opened, (std::vector<std::string>{" 0.50", " 0.50"}));
    EXPECT_EQ(page_->ClipTolerance(), 10.0) << "Cancel keeps the tolerance";
}

TEST(ExposureLevelsToleranceDlg, TypedValuesAreClampedAndTheSpinStepsByAHundredth)
{
    uitest::TestApplication();
    const struct {
        const char* typed;
        double value;
        const char* shown;
    } cases[] = {{"3.5", 3.5, "3.5"}, {"12", 10.0, "10.00"}, {"-1", 0.0, " 0.00"}};
    for (const auto& c : cases) {
        CExposureLevelsToleranceDlg dialog(0.5, 10);
        dialog.OnInitDialog();
        SetDlgItemText(&dialog, IDC_TOLERANCE_EDIT, c.typed);
        dialog.TakeEdit();
        EXPECT_EQ(dialog.Value(), c.value) << c.typed;
        EXPECT_EQ(GetDlgItemText(&dialog, IDC_TOLERANCE_EDIT), c.shown) << c.typed;
    }
    CExposureLevelsToleranceDlg dialog(0.5, 10);
    dialog.OnInitDialog();
    NMUPDOWN notice{{nullptr, static_cast<UINT_PTR>(IDC_TOLERANCE_SPIN), UDN_DELTAPOS}, 0, 1};
    SendMessage(WindowHandle(&dialog), WM_NOTIFY, IDC_TOLERANCE_SPIN, reinterpret_cast<LPARAM>(&notice));
    EXPECT_EQ(GetDlgItemText(&dialog, IDC_TOLERANCE_EDIT), " 0.51");
}

TEST_F(ExposureLevelsTest, AutomaticCommandsSetTheirChannels)
{
    // Half a percent: the points just inside the darkest and the lightest level.
    page_->OnCommand(ID_LEVELS_COLOUR_BRIGHTNESS);
    EXPECT_EQ(page_->Channel(), 0);
    EXPECT_EQ(page_->Values().black[0], 11);
    EXPECT_EQ(page_->Values().white[0], 99);
    page_->OnCommand(ID_LEVELS_CONTRAST);
    EXPECT_EQ(page_->Channel(), 3);
    EXPECT_EQ(page_->Values().black[3], 11);
    EXPECT_EQ(page_->Values().white[3], 99);

    // A deep picture's histogram has 65536 levels; the page keeps 0..255.
    Picture deep = Steps(64);
    Open(deep.get());
    page_->OnCommand(ID_LEVELS_COLOUR_BRIGHTNESS);
    EXPECT_EQ(page_->Values().black[1], 10) << "2571 of 65535";
    EXPECT_EQ(page_->Values().white[1], 99);
    page_->OnCommand(ID_LEVELS_COLOUR_CONTRAST); // 8- and 24-bit pictures only
    EXPECT_EQ(page_->Values().black[1], 10);
}

TEST_F(ExposureLevelsTest, StoredDocumentsAreShownAndBroughtIntoRange)
{
    CommandDocument document;
    document.CreateCommandDocument("ExposureLevels");
    document.SetIntParameter("Luminance", 1);
    document.SetIntParameter("LuminanceBlack", 300);
    document.SetFloatParameter("LuminanceGamma", 0.0);
    document.SetIntParameter("LuminanceWhite", 999);
    document.SetIntParameter("Warning", 1);
    std::string text;
    document.Write(text);
    Load(text);
    EXPECT_EQ(Shown(IDC_LEVELS_BLACK), "253");
    EXPECT_EQ(Shown(IDC_LEVELS_WHITE), "255");
    EXPECT_EQ(Shown(IDC_LEVELS_GAMMA), " 0.10");
    EXPECT_TRUE(page_->IsWarningTicked());
    EXPECT_TRUE(Render(picture_.get())) << "no gamma of 0 reaches the tone map";
    std::string written;
    page_->WriteSettingsDocument(&written);
    EXPECT_NE(written.find("\"LuminanceBlack\""), std::string::npos);
}

} // namespace

} // namespace exposure_levels_test
