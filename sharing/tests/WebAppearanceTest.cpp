// The web appearance sheet: the sizes derived from page, rows and labels, the header's height,
// and the sheet driven as a user would - a page never shown hands back what it was given, sizes
// that do not fit keep the sheet open or reset it, range messages keep their page, and Cancel
// undoes a preview and nothing else.

#include "sharing/WebAppearanceDlg.h"

#include "platform/service/testing/FakeServices.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "sharing/ServerCommands.h"
#include "sharing/ShareNames.h"
#include "sharing/SharingResources.h"
#include "sharing/WebLayout.h"
#include "testsupport/OpenerStub.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

PhotoServerHtmlSettings Page(DWORD width, DWORD height, DWORD tree, bool autoHeight)
{
    PhotoServerHtmlSettings html;
    html.pageWidth = width;
    html.pageHeight = height;
    html.treeWidth = tree;
    html.autoHeight = autoHeight;
    return html;
}

TEST(WebLayout, SizesFollowThePageTheRowsAndTheLabels)
{
    struct Case {
        const char* what;
        PhotoServerHtmlSettings in;
        DWORD thumbWidth, thumbHeight, imageWidth, imageHeight, pageHeight, treeWidth;
    } cases[] = {
        {"the initial fixed page", Page(800, 600, 300, false), 62, 64, 390, 409, 600, 240},
        {"the same page once the tree took its width", Page(800, 600, 240, false), 77, 64, 450, 409, 600, 240},
        {"a large page: thumbnails too wide", Page(1600, 1200, 270, false), 270, 214, 640, 480, 1200, 300},
        {"automatic height", Page(800, 600, 300, true), 62, 62, 440, 440, 647, 240},
        {"a narrow page's tree", Page(600, 400, 200, false), 37, 14, 290, 209, 400, 200},
    };
    for (const Case& c : cases) {
        const PhotoServerHtmlSettings out = ComputeWebLayout(c.in);
        EXPECT_EQ(out.thumbWidth, c.thumbWidth) << c.what;
        EXPECT_EQ(out.thumbHeight, c.thumbHeight) << c.what;
        EXPECT_EQ(out.imageWidth, c.imageWidth) << c.what;
        EXPECT_EQ(out.imageHeight, c.imageHeight) << c.what;
        EXPECT_EQ(out.pageHeight, c.pageHeight) << c.what;
        EXPECT_EQ(out.treeWidth, c.treeWidth) << c.what;
    }
    EXPECT_EQ(ThumbLabelHeight(0xFF), 111);
    EXPECT_EQ(ImageLabelHeight(0xFF), 143);
    EXPECT_FALSE(IsThumbnailSizeValid(270, 214));
    EXPECT_TRUE(IsThumbnailSizeValid(25, 240));
    EXPECT_FALSE(IsThumbnailSizeValid(24, 100));
}

TEST(WebLayout, APageNarrowerThanItsTreeLimitsThePictureToItsMaximum)
{
    // Negative room reads as a huge unsigned value, which the limit catches.
    const PhotoServerHtmlSettings out = ComputeWebLayout(Page(200, 150, 300, false));
    EXPECT_EQ(out.imageWidth, 640u);
    EXPECT_EQ(out.imageHeight, 480u);
}

TEST(WebLayout, TheHeaderIsAsHighAsItsPictureWithinItsBounds)
{
    struct Case {
        DWORD current;
        bool background;
        std::int64_t picture;
        bool text;
        DWORD height;
    } cases[] = {{100, true, 100, false, 110}, {100, true, 300, false, 200}, {100, true, 0, false, 90},
                 {100, true, 79, false, 90},   {50, false, 0, false, 90},    {150, false, 0, true, 150},
                 {250, false, 0, false, 200},  {100, true, 3000000000LL, false, 90}};
    for (const Case& c : cases)
        EXPECT_EQ(HeaderHeightFor(c.current, c.background, c.picture, c.text), c.height)
            << c.current << " " << c.picture;
}

class WebAppearance : public ::testing::Test {
protected:
    WebAppearance()
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return answer;
        });
        PhotoServerSettings empty;
        SavePhotoServerSettings(empty);
    }
    ~WebAppearance() override
    {
        SetMessageBoxHook({});
        WebAppearancePictures() = {};
        COptionsPhotoServerWebDlg::RememberedPage() = 0;
    }

    // Runs user on the sheet once it is up.
    static void WhenUp(std::function<void(COptionsPhotoServerWebDlg&)> user)
    {
        QTimer::singleShot(0, [user] {
            auto* sheet = dynamic_cast<COptionsPhotoServerWebDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            user(*sheet);
        });
    }
    static PhotoServerSettings Stored()
    {
        PhotoServerSettings settings;
        LoadPhotoServerSettings(settings);
        return settings;
    }
    static void Type(QWidget* page, int id, const char* text) { SetDlgItemText(page, id, text); }

    std::vector<std::string> messages;
    int answer = IDNO;
};

TEST_F(WebAppearance, OkOnTheImagesPageKeepsTheHomePageAndStoresTheDerivedSizes)
{
    PhotoServerSettings record;
    record.html.homePageType = 1;
    record.html.homePageShareId = 77;
    COptionsPhotoServerWebDlg::RememberedPage() = 2;
    bool custom = false;
    std::string sizeText;
    WhenUp([&](COptionsPhotoServerWebDlg& sheet) {
        EXPECT_EQ(sheet.ActiveIndex(), 2);
        custom = !sheet.Images().PresetChosen();
        sizeText = GetDlgItemText(&sheet.Images(), IDC_WEB_IMAGE_SIZE_TEXT);
        sheet.OnOK();
    });
    ASSERT_TRUE(EditWebAppearance(nullptr, &record, nullptr));
    EXPECT_TRUE(custom) << "640 x 480 is no preset";
    EXPECT_NE(sizeText.find("390 x 409"), std::string::npos) << sizeText;
    const PhotoServerHtmlSettings stored = Stored().html;
    EXPECT_EQ(stored.homePageType, 1u);
    EXPECT_EQ(stored.homePageShareId, 77);
    EXPECT_EQ(record.html.homePageShareId, 77);
    EXPECT_EQ(stored.thumbWidth, 77u) << "the collect at OK uses the tree width of the first";
    EXPECT_EQ(stored.treeWidth, 240u);
    EXPECT_EQ(COptionsPhotoServerWebDlg::RememberedPage(), 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(WebAppearance, ThumbnailsThatDoNotFitOfferTheResetAndYesRestoresTheSizes)
{
    PhotoServerSettings record;
    record.html.pageWidth = 1600;
    record.html.pageHeight = 1200;
    record.html.treeWidth = 270;
    record.html.headerText = "Mine";
    answer = IDYES;
    bool stayed = false;
    WhenUp([&](COptionsPhotoServerWebDlg& sheet) {
        sheet.OnOK();
        stayed = sheet.isVisible();
        EXPECT_TRUE(sheet.Working().autoHeight);
        EXPECT_EQ(sheet.Working().pageWidth, 800u);
        sheet.OnOK();
    });
    ASSERT_TRUE(EditWebAppearance(nullptr, &record, nullptr));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages, std::vector<std::string>{SharingString(IDS_WEB_RESET_QUESTION)});
    const PhotoServerHtmlSettings stored = Stored().html;
    EXPECT_TRUE(stored.autoHeight);
    EXPECT_EQ(stored.pageWidth, 800u);
    EXPECT_EQ(stored.thumbWidth, stored.thumbHeight);
    EXPECT_TRUE(IsThumbnailSizeValid(static_cast<std::int32_t>(stored.thumbWidth),
                                     static_cast<std::int32_t>(stored.thumbHeight)));
    EXPECT_EQ(stored.headerText, "Mine") << "the reset touches sizes only";
}

TEST_F(WebAppearance, OutOfRangeNumbersKeepTheirPageWithTheRangeMessage)
{
    COptionsPhotoServerWebDlg::RememberedPage() = 1;
    std::vector<int> pagesAfter;
    WhenUp([&](COptionsPhotoServerWebDlg& sheet) {
        auto& pages = sheet.Pages();
        pages.Commands().Run(IDC_WEB_SIZE_CUSTOM);
        Type(&pages, IDC_WEB_PAGE_WIDTH, "500");
        sheet.OnOK();
        pagesAfter.push_back(sheet.ActiveIndex());
        Type(&pages, IDC_WEB_PAGE_WIDTH, "1024");
        Type(&pages, IDC_WEB_PAGE_HEIGHT, "7000");
        sheet.OnOK();
        Type(&pages, IDC_WEB_PAGE_HEIGHT, "700");
        sheet.SetActivePage(3);
        Type(&sheet.Thumbnails(), IDC_WEB_THUMB_ROWS, "30");
        sheet.OnOK();
        pagesAfter.push_back(sheet.ActiveIndex());
        Type(&sheet.Thumbnails(), IDC_WEB_THUMB_ROWS, "3");
        sheet.OnOK();
    });
    ASSERT_TRUE(EditWebAppearance(nullptr, nullptr, nullptr));
    EXPECT_EQ(messages, (std::vector<std::string>{"Page width must be between 600 and 1600.",
                                                  "Page height must be between 400 and 6000.",
                                                  SharingString(IDS_WEB_BAD_ROWS)}));
    EXPECT_EQ(pagesAfter, (std::vector<int>{1, 3}));
    const PhotoServerHtmlSettings stored = Stored().html;
    EXPECT_EQ(stored.pageWidth, 1024u);
    EXPECT_EQ(stored.pageHeight, 700u);
    EXPECT_FALSE(stored.autoHeight);
    EXPECT_EQ(stored.thumbRows, 3u);
}

TEST_F(WebAppearance, TheHeaderTakesItsPicturesHeightAndWithoutSharesTheHomePageWelcomes)
{
    WebAppearancePictures().height = [](const std::string& path) -> std::int64_t {
        return path == "/pictures/band.png" ? 100 : 0;
    };
    PhotoServerSettings record;
    record.html.homePageType = 1;
    record.html.headerUseBackground = true;
    record.html.headerBackground = "/pictures/band.png";
    bool redirectEnabled = true;
    WhenUp([&](COptionsPhotoServerWebDlg& sheet) {
        redirectEnabled = GetDlgItem(&sheet.Homepage(), IDC_WEB_REDIRECT)->isEnabled();
        sheet.OnOK();
    });
    ASSERT_TRUE(EditWebAppearance(nullptr, &record, nullptr));
    EXPECT_FALSE(redirectEnabled);
    EXPECT_EQ(Stored().html.headerHeight, 110u);
    EXPECT_EQ(Stored().html.homePageType, 0u);
}

TEST_F(WebAppearance, CancelUndoesAPreviewAndOtherwiseWritesNothing)
{
    service::FakeServices services;
    services.Add(kShareServiceName).state = service::SERVICE_RUNNING;
    testsupport::OpenerStub opener;
    PhotoServerSettings start;
    start.html.thumbRows = 4;
    ASSERT_TRUE(SavePhotoServerSettings(start));
    COptionsPhotoServerWebDlg::RememberedPage() = 3;
    DWORD previewed = 0;
    WhenUp([&](COptionsPhotoServerWebDlg& sheet) {
        Type(&sheet.Thumbnails(), IDC_WEB_THUMB_ROWS, "3");
        sheet.Preview();
        previewed = Stored().html.thumbRows;
        sheet.OnCancel();
    });
    EXPECT_FALSE(EditWebAppearance(nullptr, nullptr, nullptr));
    EXPECT_EQ(previewed, 3u) << "the running server reads the previewed settings";
    EXPECT_EQ(Stored().html.thumbRows, 4u) << "Cancel writes the untouched settings back";

    WhenUp([&](COptionsPhotoServerWebDlg& sheet) {
        PhotoServerHtmlSettings elsewhere = Stored().html;
        elsewhere.thumbRows = 5;
        SavePhotoServerHtmlSettings(elsewhere);
        Type(&sheet.Thumbnails(), IDC_WEB_THUMB_ROWS, "2");
        sheet.OnCancel();
    });
    EXPECT_FALSE(EditWebAppearance(nullptr, nullptr, nullptr));
    EXPECT_EQ(Stored().html.thumbRows, 5u) << "no preview, nothing written";
    EXPECT_TRUE(messages.empty());
}

} // namespace
