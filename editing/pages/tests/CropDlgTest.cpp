// The crop page over a real crop tool in an edit view: the frame it opens with, sizes shown in
// every unit and typed back, the ratio list with landscape and the custom entry, the outside
// brightness kept in the settings store, the double click that applies, the document, and
// crops checked against ImageMagick's identify.

#include "editing/pages/CropDlg.h"

#include "controls/SpinButton.h"
#include "core/RegKey.h"
#include "editing/manager/CommandDocument.h"
#include "editing/pages/SizePageResources.h"
#include "editing/testing/RecordingFilterCB.h"
#include "editing/tools/CropTool.h"
#include "editing/view/EditDIBView.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QComboBox>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace crop_dlg_test {

namespace {

using Picture = std::unique_ptr<Dib, void (*)(Dib*)>;

Picture Plain(int width, int height)
{
    Picture picture(NewDib(width, height, 24), DeleteDib);
    for (int y = 0; y < height; ++y)
        std::fill(picture->Row(y), picture->Row(y) + 3 * width, BYTE{90});
    return picture;
}

// The host hands out the tool the test installed in its view.
class ToolHost : public RecordingFilterCB {
public:
    void SelectTool(const GUID&) override { Record("SelectTool"); }
};

class CropDlgTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        page_.reset();
        if (view_)
            view_->SetTool(nullptr);
        tool_.reset();
        view_.reset();
        uitest::RunPending();
    }

    CCropDlg& Open(int width, int height)
    {
        picture_ = Plain(width, height);
        host_.source = picture_.get();
        view_ = std::make_unique<CEditDIBView>();
        view_->resize(400, 300);
        view_->SetDib(picture_.get(), TRUE);
        tool_ = std::make_unique<CCropTool>();
        view_->SetTool(tool_.get());
        host_.tool = tool_.get();
        page_ = std::make_unique<CCropDlg>();
        FilterInfo info{};
        page_->GetPageInfo(&info, &host_);
        page_->CreatePage(&parent_);
        return *page_;
    }

    std::string Text(int id) { return GetDlgItemText(page_.get(), id); }
    QComboBox* List(int id) { return qobject_cast<QComboBox*>(GetDlgItem(page_.get(), id)); }
    void Check(int id, bool on) { CheckDlgButton(page_.get(), id, on ? BST_CHECKED : BST_UNCHECKED); }
    bool Checked(int id) { return IsDlgButtonChecked(page_.get(), id) == BST_CHECKED; }

    // The tool reports a frame as a drag would.
    void Frame(RECT r)
    {
        tool_->SetCropRect(r.left, r.top, r.right, r.bottom);
        tool_->Notify(0, &r);
    }

    bool application_ = (uitest::TestApplication(), true);
    QWidget parent_;
    ToolHost host_;
    Picture picture_{nullptr, DeleteDib};
    std::unique_ptr<CEditDIBView> view_;
    std::unique_ptr<CCropTool> tool_;
    std::unique_ptr<CCropDlg> page_;
};

TEST_F(CropDlgTest, OpensOnTheMiddleHalfInPixelsWithTheStoredBrightness)
{
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, SizeString(IDS_OUTSIDE_BRIGHTNESS_KEY).c_str());
    CCropDlg& page = Open(800, 600);
    EXPECT_EQ(host_.Count("SelectTool"), 1);
    EXPECT_TRUE(tool_->GetCropRect().left == 200 && tool_->GetCropRect().top == 150 &&
                tool_->GetCropRect().right == 600 && tool_->GetCropRect().bottom == 450);
    EXPECT_EQ(Text(IDC_CROP_WIDTH), "  400");
    EXPECT_EQ(Text(IDC_CROP_HEIGHT), "  300");
    EXPECT_EQ(Text(IDC_ESTIMATE_RESULT), "---");
    EXPECT_DOUBLE_EQ(page.Ratio(), 0.75);
    EXPECT_EQ(page.OutsideSlider().GetPos(), -40) << "nothing stored";
    EXPECT_EQ(tool_->GetOutsideBrightness(), -40);

    // A new value is kept for the next opening.
    page.OutsideSlider().SetPos(-12);
    SendMessage(WindowHandle(page_.get()), WM_SLIDEREDIT_CHANGED, 0, 0);
    EXPECT_EQ(tool_->GetOutsideBrightness(), -12);
    page_.reset();
    CCropDlg& again = Open(800, 600);
    EXPECT_EQ(again.OutsideSlider().GetPos(), -12);
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, SizeString(IDS_OUTSIDE_BRIGHTNESS_KEY).c_str());
}

TEST_F(CropDlgTest, SizesAreShownInTheChosenUnit)
{
    CCropDlg& page = Open(1000, 800);
    struct Case {
        RECT frame;
        int units;
        const char* width;
        const char* height;
    };
    const Case cases[] = {
        {{0, 0, 600, 300}, CCropDlg::kInches, "    2.00", "    1.00"},
        {{0, 0, 300, 300}, CCropDlg::kCentimetres, "    2.5", "    2.5"},
        {{0, 0, 300, 600}, CCropDlg::kMillimetres, "   25", "   51"},
        {{0, 0, 300, 600}, CCropDlg::kPixels, "  300", "  600"},
    };
    for (const Case& c : cases) {
        page.ChooseUnits(c.units);
        Frame(c.frame);
        EXPECT_EQ(Text(IDC_CROP_WIDTH), c.width);
        EXPECT_EQ(Text(IDC_CROP_HEIGHT), c.height);
        EXPECT_EQ(Checked(IDC_CROP_LANDSCAPE), c.frame.right > c.frame.bottom);
    }
}

TEST_F(CropDlgTest, ATypedWidthMovesTheFrameOnlyInsideThePicture)
{
    Open(1000, 800);
    Frame({100, 100, 300, 300});
    SetDlgItemText(page_.get(), IDC_CROP_WIDTH, "400");
    EXPECT_EQ(tool_->GetCropSize().cx, 400);
    SetDlgItemText(page_.get(), IDC_CROP_WIDTH, "901");
    EXPECT_EQ(tool_->GetCropSize().cx, 400) << "past the right edge: nothing changes";

    // Held to 1.5: the height follows; a height past the bottom changes nothing at all.
    Check(IDC_CROP_LOCK, true);
    page_->ClickLock();
    Check(IDC_CROP_LANDSCAPE, false);
    page_->ChooseProportion(2); // "2 x 3"
    SetDlgItemText(page_.get(), IDC_CROP_WIDTH, "100");
    EXPECT_EQ(Text(IDC_CROP_HEIGHT), "  150");
    EXPECT_EQ(tool_->GetCropSize().cx, 100);
    EXPECT_EQ(tool_->GetCropSize().cy, 150);
    SetDlgItemText(page_.get(), IDC_CROP_WIDTH, "500");
    EXPECT_EQ(tool_->GetCropSize().cx, 100);
    EXPECT_EQ(Text(IDC_CROP_HEIGHT), "  150");
}

TEST_F(CropDlgTest, TheSizeSpinsStepByTheUnitsSmallestShownAmount)
{
    CCropDlg& page = Open(1000, 800);
    Frame({0, 0, 600, 300});
    const auto spin = [this](int id, int delta) {
        NMUPDOWN step{};
        step.hdr.idFrom = static_cast<UINT_PTR>(id);
        step.hdr.code = UDN_DELTAPOS;
        step.iDelta = delta;
        return SendMessage(WindowHandle(page_.get()), WM_NOTIFY, static_cast<WPARAM>(id),
                           reinterpret_cast<LPARAM>(&step));
    };
    EXPECT_EQ(spin(IDC_CROP_WIDTH_SPIN, 5), 1) << "the spin's own position stays";
    EXPECT_EQ(tool_->GetCropSize().cx, 605);
    page.ChooseUnits(CCropDlg::kInches);
    spin(IDC_CROP_HEIGHT_SPIN, 1);
    EXPECT_EQ(Text(IDC_CROP_HEIGHT), "    1.01");
    EXPECT_EQ(tool_->GetCropSize().cy, 303);
    // Past the picture's bottom: nothing.
    spin(IDC_CROP_HEIGHT_SPIN, 200);
    EXPECT_EQ(Text(IDC_CROP_HEIGHT), "    1.01");
}

TEST_F(CropDlgTest, TheRatioListWithLandscapeAndACustomEntry)
{
    CCropDlg& page = Open(1000, 800);
    Check(IDC_CROP_LOCK, true);
    page.ClickLock();
    Check(IDC_CROP_LANDSCAPE, true);
    page.ChooseProportion(4); // "4 x 3"
    EXPECT_NEAR(page.Ratio(), 1.3333, 1e-4);
    EXPECT_DOUBLE_EQ(tool_->GetAspectRatio(), page.Ratio());

    Check(IDC_CROP_LANDSCAPE, false);
    SetDialogShownHook([](HWND dialog) {
        SetDlgItemText(dialog, IDC_RATIO_WIDTH, "4");
        SetDlgItemText(dialog, IDC_RATIO_HEIGHT, "3");
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    page.ChooseProportion(11);
    SetDialogShownHook({});
    EXPECT_DOUBLE_EQ(page.Ratio(), 0.75);
    EXPECT_EQ(List(IDC_CROP_PROPORTION)->itemText(11).toStdString(), "自訂...(4x3)");
    page.ChooseProportion(1);
    EXPECT_EQ(List(IDC_CROP_PROPORTION)->itemText(11).toStdString(), "自訂...");
    EXPECT_DOUBLE_EQ(page.Ratio(), 1.0);
}

TEST_F(CropDlgTest, AResolutionOfZeroLeavesFrameAndTextsAlone)
{
    CCropDlg& page = Open(1000, 800);
    Frame({0, 0, 600, 300});
    page.ChooseUnits(CCropDlg::kInches);
    SetDlgItemText(page_.get(), IDC_CROP_RESOLUTION, "0");
    EXPECT_EQ(tool_->GetCropSize().cx, 600);
    EXPECT_EQ(Text(IDC_CROP_WIDTH), "    2.00");
    double a = 1;
    EXPECT_FALSE(page.ConvertUnits(&a, nullptr, CCropDlg::kPixels, CCropDlg::kInches));
    Frame({0, 0, 300, 300});
    EXPECT_EQ(Text(IDC_CROP_WIDTH), "    2.00");

    // 150 dpi: the frame keeps its physical size.
    SetDlgItemText(page_.get(), IDC_CROP_RESOLUTION, "150");
    EXPECT_EQ(tool_->GetCropSize().cx, 300);
}

TEST_F(CropDlgTest, ADoubleClickInsideTheFramePostsApplyToTheFilterPanel)
{
    QWidget panel;
    panel.setObjectName("CFilterDlg");
    std::vector<UINT> heard;
    SetMessageProc(WindowHandle(&panel), [&heard](Message& m) -> LRESULT {
        heard.push_back(m.message);
        return 0;
    });
    QWidget holder(&panel);
    parent_.setParent(&holder);
    Open(400, 300);
    tool_->Notify(1, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<UINT>{CCropDlg::kApplyMessage});
    page_.reset();
    parent_.setParent(nullptr);
}

TEST_F(CropDlgTest, TheDocumentRestoresTheFrameAndAFlatFrameFreesTheRatio)
{
    CCropDlg& page = Open(1000, 800);
    Frame({10, 20, 310, 220});
    std::string text;
    page.WriteSettingsDocument(&text);
    Frame({0, 0, 50, 50});
    FilterSettings settings;
    settings.SetData(static_cast<int>(text.size() + 1), text.c_str());
    page.LoadSettings(&settings);
    const RECT r = tool_->GetCropRect();
    EXPECT_TRUE(r.left == 10 && r.top == 20 && r.right == 310 && r.bottom == 220);
    EXPECT_NEAR(tool_->GetAspectRatio(), 200.0 / 300, 1e-9);

    CommandDocument document;
    document.CreateCommandDocument("Crop");
    document.SetIntParameter("RectLeft", 40);
    document.SetIntParameter("RectRight", 40);
    document.SetIntParameter("RectBottom", 90);
    std::string flat;
    document.Write(flat);
    FilterSettings flatSettings;
    flatSettings.SetData(static_cast<int>(flat.size() + 1), flat.c_str());
    page.LoadSettings(&flatSettings);
    EXPECT_DOUBLE_EQ(tool_->GetAspectRatio(), 0.0);
}

TEST_F(CropDlgTest, AppliedCropsHaveTheFramesSizeAsIdentifySeesIt)
{
    CCropDlg& page = Open(640, 480);
    testsupport::TempDir folder("crop-identify");
    struct Case {
        RECT frame;
        const char* size;
    };
    for (const Case c :
         {Case{{10, 20, 110, 70}, "100x50"}, Case{{600, 400, 700, 500}, "40x80"}, Case{{0, 0, 640, 480}, "640x480"}}) {
        tool_->SetCropRect(c.frame.left, c.frame.top, c.frame.right, c.frame.bottom);
        Dib* result = nullptr;
        ASSERT_TRUE(page.RenderFilter(picture_.get(), &result, nullptr, 1, 1, nullptr, nullptr, nullptr));
        Picture made(result, DeleteDib);
        QImage image(made->GetWidth(), made->GetHeight(), QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), made->Row(y), static_cast<std::size_t>(3 * image.width()));
        const std::string path = folder.file("crop.png");
        ASSERT_TRUE(image.save(QString::fromStdString(path)));
        const testsupport::ToolAnswer answer = testsupport::RunToolAnswer({"identify", "-format", "%wx%h", path});
        EXPECT_EQ(answer.status, 0);
        EXPECT_EQ(answer.output, c.size);
    }
    EXPECT_EQ(Text(IDC_CROP_ORIGINAL_SIZE), "原始尺寸: 640 x 480");
}

} // namespace

} // namespace crop_dlg_test
