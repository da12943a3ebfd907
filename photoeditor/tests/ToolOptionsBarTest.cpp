#include "photoeditor/tools/ToolOptionsBar.h"
#include "photoeditor/tools/ColorPanel.h"

#include "imaging/Dib.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

#include <memory>

namespace tool_options_bar_test {

namespace {

enum : int { kPencilPage = 0, kRectanglePage = 1, kClonePage = 11, kBurnPage = 14, kPlainPage = 17 };

struct DibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using DibPtr = std::unique_ptr<Dib, DibDeleter>;

DibPtr Palette(WORD bits, int colours)
{
    RGBQUAD table[256] = {};
    for (int i = 0; i < colours; ++i)
        table[i] = RGBQUAD{0, static_cast<BYTE>(40 * i + 10), static_cast<BYTE>(255 - 40 * i), 0};
    return DibPtr(NewDib(8, 8, bits, static_cast<DWORD>(colours), table));
}

class ToolOptionsBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        ProcessToolSettings() = SharedToolSettings{};
        bar = std::make_unique<CToolOptionsBar>(hooks);
        bar->SetSettings(&current);
    }
    void Type(int id, const char* text)
    {
        auto* edit = static_cast<QLineEdit*>(GetDlgItem(bar->Page(), id));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf8(text));
    }

    ToolSettings current;
    ToolPageHooks hooks;
    std::unique_ptr<CToolOptionsBar> bar;
};

TEST_F(ToolOptionsBarTest, EveryPageKeepsItsOwnValuesButTheBlendModeIsShared)
{
    bar->ShowPage(kPencilPage);
    Type(2127, "7");
    bar->ShowPage(kRectanglePage);
    Type(2127, "3");
    EXPECT_EQ(current.LineWidth, 3);
    bar->ShowPage(kPencilPage);
    EXPECT_EQ(current.LineWidth, 7);
    EXPECT_EQ(static_cast<QLineEdit*>(GetDlgItem(bar->Page(), 2127))->text(), "7");

    bar->ShowPage(kClonePage);
    auto* blend = static_cast<QComboBox*>(GetDlgItem(bar->Page(), CColorOptionsDlg::kBlendCombo));
    ASSERT_NE(blend, nullptr);
    blend->setCurrentIndex(4);
    Q_EMIT blend->activated(4);
    EXPECT_EQ(current.BlendMode, 6); // difference
    bar->ShowPage(kPencilPage);
    EXPECT_EQ(current.BlendMode, 6);
}

TEST_F(ToolOptionsBarTest, BurnReopensAtHalfOpacityWithItsOwnColours)
{
    bar->ShowPage(kBurnPage);
    EXPECT_EQ(current.Opacity, 50);
    current.Opacity = 80;
    EXPECT_EQ(bar->GetForegroundColor(), 0x000000u);
    EXPECT_EQ(bar->GetBackgroundColor(), 0xFFFFFFu);
    bar->ShowPage(kPencilPage);
    EXPECT_EQ(bar->GetForegroundColor(), 0xFFFFFFu);
    bar->ShowPage(kBurnPage);
    EXPECT_EQ(current.Opacity, 50);
}

TEST_F(ToolOptionsBarTest, TypedValuesAreHeldToTheirRange)
{
    bar->ShowPage(kPencilPage);
    Type(2127, "300");
    EXPECT_EQ(current.LineWidth, 100);
    EXPECT_EQ(static_cast<QSlider*>(GetDlgItem(bar->Page(), 2293))->value(), 100);
    Type(2127, "abc");
    EXPECT_EQ(current.LineWidth, 1);
    // The slider writes into its edit.
    static_cast<QSlider*>(GetDlgItem(bar->Page(), 2293))->setValue(42);
    EXPECT_EQ(current.LineWidth, 42);
}

TEST_F(ToolOptionsBarTest, AdditiveBlendingOnlyForTrueColour)
{
    bar->ShowPage(kPencilPage);
    DibPtr palette = Palette(8, 16);
    bar->SetImage(palette.get());
    bar->Page()->UpdateControls();
    EXPECT_FALSE(GetDlgItem(bar->Page(), CToolDlg::kAdditive)->isEnabled());
    DibPtr trueColour(NewDib(8, 8, 24));
    bar->SetImage(trueColour.get());
    bar->Page()->UpdateControls();
    EXPECT_TRUE(GetDlgItem(bar->Page(), CToolDlg::kAdditive)->isEnabled());
    // The command texts hold no fourth field: the caption is the title alone.
    EXPECT_EQ(bar->Caption(), "工具選項");
}

TEST_F(ToolOptionsBarTest, PagesAreDrawn)
{
    const std::string dir = ::testing::TempDir();
    for (int page : {kPencilPage, kBurnPage}) {
        bar->ShowPage(page);
        bar->resize(260, 360);
        const QImage shot = uitest::GrabKept(bar.get(), dir + "/options-page-" + std::to_string(page) + ".png");
        EXPECT_GT(uitest::DistinctColours(shot, shot.rect(), 2), 3u) << page;
    }
}

TEST(ColourPanel, FieldsFollowThePicture)
{
    // A 4-bit picture with 6 colours: 6 cells of the 4 x 4 grid, black for the rest.
    DibPtr six = Palette(4, 6);
    EXPECT_EQ(PickerColourAt(six.get(), 5, 5, 40, 40), RGB(255, 10, 0));
    EXPECT_EQ(PickerColourAt(six.get(), 15, 15, 40, 40), RGB(255 - 200, 210, 0)); // cell 5
    EXPECT_EQ(PickerColourAt(six.get(), 25, 15, 40, 40), 0u);                     // cell 6
    DibPtr two = Palette(1, 2);
    EXPECT_EQ(PickerColourAt(two.get(), 0, 25, 40, 40), RGB(215, 50, 0));
    // Without a picture: hue down, lightness across.
    EXPECT_EQ(PickerColourAt(nullptr, 0, 10, 40, 40), 0u);
    const COLORREF nearWhite = PickerColourAt(nullptr, 39, 0, 40, 40);
    EXPECT_EQ(GetRValue(nearWhite), 255);
    EXPECT_GT(GetBValue(nearWhite), 230);
    EXPECT_EQ(SnapColourToPicture(six.get(), RGB(250, 20, 3)), RGB(255, 10, 0));
    DibPtr deep(NewDib(8, 8, 24));
    EXPECT_EQ(SnapColourToPicture(deep.get(), RGB(250, 20, 3)), RGB(250, 20, 3));
}

TEST(ColourPanel, PickerHidesForDeepPicturesAndExchanges)
{
    uitest::TestApplication();
    ToolSettings settings;
    CColorOptionsDlg panel;
    panel.SetSettings(&settings);
    panel.show();
    DibPtr deep(NewDib(8, 8, 48));
    panel.SetImage(deep.get());
    EXPECT_FALSE(panel.Picker()->isVisibleTo(&panel));
    panel.SetImage(nullptr);
    EXPECT_TRUE(panel.Picker()->isVisibleTo(&panel));

    int reports = 0;
    panel.onColourPicked = [&](bool, COLORREF) { ++reports; };
    panel.SetPrimaryColor(0x123456);
    panel.SetSecondaryColor(0x654321);
    panel.Picker()->Exchange();
    EXPECT_EQ(panel.Picker()->Foreground(), 0x654321u);
    panel.Picker()->Exchange();
    EXPECT_EQ(panel.Picker()->Foreground(), 0x123456u);
    EXPECT_EQ(panel.Picker()->Background(), 0x654321u);
    EXPECT_EQ(reports, 4);

    DibPtr six = Palette(4, 6);
    panel.SetImage(six.get());
    panel.SetPrimaryColor(RGB(250, 20, 3));
    EXPECT_EQ(panel.Picker()->Foreground(), RGB(255, 10, 0));
}

TEST(ColourPanel, BlendListMapsToCodes)
{
    EXPECT_EQ(BlendModeFromListIndex(2), 2);
    EXPECT_EQ(BlendModeFromListIndex(3), 5);
    EXPECT_EQ(BlendModeFromListIndex(13), 15);
    EXPECT_EQ(BlendModeFromListIndex(14), 0);
    EXPECT_EQ(ListIndexFromBlendMode(4), 0);
    EXPECT_EQ(ListIndexFromBlendMode(15), 13);
    EXPECT_EQ(ListIndexFromBlendMode(16), -1);
}

} // namespace

namespace {

// The next widget Tab reaches after from: the next visible, enabled tab stop of the chain.
QWidget* NextTabStop(QWidget* from)
{
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(from->window()) && w->isEnabled())
            return w;
    return nullptr;
}

} // namespace

// Tab from a page's last control goes on into the colour panel before it wraps to the page's
// first control.
TEST_F(ToolOptionsBarTest, TabFromThePageLastControlReachesTheColourPanel)
{
    for (int page : {kPencilPage, kRectanglePage, kBurnPage}) {
        bar->ShowPage(page);
        bar->show();
        CToolDlg* dialog = bar->Page();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->ColourPanel(), nullptr) << page;
        QWidget* first = NextTabStop(dialog);
        ASSERT_NE(first, nullptr) << page;
        QWidget* last = first;
        while (QWidget* next = NextTabStop(last)) {
            if (dialog->ColourPanel()->isAncestorOf(next) || next == first || !dialog->isAncestorOf(next))
                break;
            last = next;
        }
        QWidget* after = NextTabStop(last);
        ASSERT_NE(after, nullptr) << page;
        EXPECT_TRUE(dialog->ColourPanel()->isAncestorOf(after)) << page;
    }
}

} // namespace tool_options_bar_test
