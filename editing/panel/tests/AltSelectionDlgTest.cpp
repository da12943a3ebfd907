// The alternative category chooser: links coloured by availability (the wizard only for 24-bit
// pictures, a category only when its sheet has a page for the picture), the notice on hover, the
// wizard's command to the main window, a category opened by its link, and leaving a link
// recolouring them all; the bundled page's spans shown as anchors.

#include "editing/panel/AltSelectionDlg.h"
#include "editing/panel/PanelResources.h"
#include "editing/testing/RecordingFilterCB.h"

#include "platform/ui/Application.h"
#include "platform/ui/TestHarness.h"

#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kBlack = 0x000000;
constexpr unsigned kGrey = 0x808080;
constexpr unsigned kHot = 0xFF0000;

class AltChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        for (const char* category : {"EXPOSURE", "REDEYE", "NOISE", "CROP", "EFFECTS", "COLOR", "SHARPNESS", "RESIZE",
                                     "ROTATE", "BUBBLETEXT"})
            manager_.categoryFormats[category] = {40, 48, 72, 80};
        manager_.categoryFormats["REDEYE"] = {40, 48}; // no red-eye page for grey pictures
        dialog_ = std::make_unique<CAltSelectionDlg>();
        dialog_->SetEditMgr(&manager_);
        dialog_->Create(nullptr);
        previousMain_ = Application::Instance()->MainWindow();
        main_ = std::make_unique<QWidget>();
        SetMessageProc(WindowHandle(main_.get()), [this](Message& m) {
            if (m.message == WM_COMMAND)
                commands_.push_back(static_cast<int>(m.wParam));
            return LRESULT{0};
        });
        Application::Instance()->SetMainWindow(main_.get());
    }

    void TearDown() override { Application::Instance()->SetMainWindow(previousMain_); }

    void Hover(const char* id) { Q_EMIT dialog_->Browser()->highlighted(QUrl(QString("#") + id)); }
    void Leave() { Q_EMIT dialog_->Browser()->highlighted(QUrl()); }
    void Click(const char* id) { Q_EMIT dialog_->Browser()->anchorClicked(QUrl(QString("#") + id)); }

    RecordingFilterCB manager_;
    std::unique_ptr<CAltSelectionDlg> dialog_;
    std::unique_ptr<QWidget> main_;
    QWidget* previousMain_ = nullptr;
    std::vector<int> commands_;
};

TEST_F(AltChooser, TheWizardWorksOnlyOn24BitPictures)
{
    for (int format : {48, 72}) {
        dialog_->SetPixelFormat(format, TRUE);
        EXPECT_EQ(dialog_->ElementColour("photowizard"), kGrey) << format;
        Hover("photowizard");
        EXPECT_EQ(dialog_->ElementText("FILTER_NAME"), "圖片修正精靈");
        EXPECT_EQ(dialog_->ElementText("FILTER_DESCRIPTION"), PanelString(IDS_COLOUR_DEPTH_NOTICE));
        EXPECT_FALSE(dialog_->ElementShowsHand("photowizard"));
        Click("photowizard");
        EXPECT_TRUE(commands_.empty()) << format;
        Leave();
    }
    dialog_->SetPixelFormat(40, TRUE);
    EXPECT_EQ(dialog_->ElementColour("photowizard"), kBlack);
    Hover("photowizard");
    EXPECT_EQ(dialog_->ElementColour("photowizard"), kHot);
    EXPECT_TRUE(dialog_->ElementShowsHand("photowizard"));
    Click("photowizard");
    EXPECT_EQ(commands_, (std::vector<int>{1190}));
    EXPECT_TRUE(manager_.openedFilters.empty());
}

TEST_F(AltChooser, ACategoryWithoutAPageForThePictureIsGreyAndDoesNotOpen)
{
    dialog_->SetPixelFormat(72, TRUE);
    EXPECT_EQ(dialog_->ElementColour("REDEYE"), kGrey);
    EXPECT_EQ(dialog_->ElementColour("NOISE"), kBlack);
    Hover("REDEYE");
    EXPECT_EQ(dialog_->ElementText("FILTER_NAME"), "紅眼");
    EXPECT_EQ(dialog_->ElementText("FILTER_DESCRIPTION"), "由於色深的原因此濾鏡將不能作用於此圖像");
    Click("REDEYE");
    EXPECT_TRUE(manager_.openedFilters.empty());

    Hover("NOISE");
    EXPECT_EQ(dialog_->ElementText("FILTER_DESCRIPTION"), "移除或添加噪點到您的圖像。");
    Click("NOISE");
    ASSERT_EQ(manager_.openedFilters.size(), 1u);
    EXPECT_EQ(manager_.openedFilters[0], (std::pair<std::string, int>{"NOISE", -1}));
}

TEST_F(AltChooser, LeavingALinkRecoloursEveryLink)
{
    dialog_->SetPixelFormat(72, TRUE);
    Hover("NOISE");
    Hover("CROP");
    EXPECT_EQ(dialog_->ElementColour("NOISE"), kHot) << "until the pointer leaves the page's links";
    EXPECT_EQ(dialog_->ElementColour("CROP"), kHot);
    Leave();
    for (const char* id : {"EXPOSURE", "NOISE", "CROP", "EFFECTS", "COLOR", "SHARPNESS", "RESIZE", "ROTATE",
                           "BUBBLETEXT"})
        EXPECT_EQ(dialog_->ElementColour(id), kBlack) << id;
    EXPECT_EQ(dialog_->ElementColour("REDEYE"), kGrey);
    EXPECT_EQ(dialog_->ElementColour("photowizard"), kGrey);
    EXPECT_EQ(dialog_->ElementText("FILTER_NAME"), "圖片修正精靈") << "the wizard's texts come last";
}

TEST_F(AltChooser, ThePageShowsEveryFilterSpanAsAnAnchorWithItsName)
{
    dialog_->SetPixelFormat(40, TRUE);
    const QString html = dialog_->PageHtml();
    EXPECT_FALSE(html.contains(QStringLiteral("<span class=\"filter\"")));
    for (const char* id : {"photowizard", "EXPOSURE", "COLOR", "REDEYE", "SHARPNESS", "NOISE", "RESIZE", "CROP",
                           "ROTATE", "EFFECTS", "BUBBLETEXT"})
        EXPECT_TRUE(html.contains(QString("href=\"#%1\"").arg(id))) << id;
    const QString shown = dialog_->Browser()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("曝光")));
    EXPECT_TRUE(shown.contains(QStringLiteral("添加文字")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Exposure"))) << "the placeholders are replaced";
}

} // namespace
