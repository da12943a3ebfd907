// The Viewer window and Display pages: the three-way radios, the resize list's two switches,
// the zoom rule that enables it, and the background choices.

#include "options/tests/OptionsFixture.h"

#include "controls/Buttons.h"
#include "options/OptionsPages.h"
#include "options/OptionsResources.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QComboBox>

namespace {

using optionstest::OptionsFixture;

class ViewerPages : public OptionsFixture {
protected:
    void TearDown() override
    {
        COptionsNewViewerWndDlg::ImagePicker() = picker_;
        OptionsFixture::TearDown();
    }
    COptionsDlgTemplate* Page(int number) { return dialog_->FindPage(number); }
    void Click(int page, int id) { qobject_cast<QAbstractButton*>(Page(page)->Item(id))->click(); }
    // A choice in a list, as the user makes it.
    void Choose(int page, int id, int index)
    {
        auto* combo = qobject_cast<QComboBox*>(Page(page)->Item(id));
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    std::function<bool(QWidget*, const std::string&, std::string*)> picker_ = COptionsNewViewerWndDlg::ImagePicker();
};

TEST_F(ViewerPages, EachViewerRadioStoresItsValueAndNothingElse)
{
    struct Case {
        int radio;
        std::string value;
        int stored;
    };
    for (const Case& c : {Case{3167, "ViewerStartupMode", 0}, Case{3272, "ViewingResampleLevel", 2},
                          Case{3164, "ViewingResampleLevel", 1}, Case{3168, "ViewerDropTargetMode", 1}}) {
        SCOPED_TRACE(c.value);
        Open(IDD_OPTIONS_VIEWER, 0);
        const optionstest::Store before = SavedStore();
        Click(IDD_OPTIONS_VIEWER, c.radio);
        dialog_->OnOK();
        EXPECT_EQ(dialog_->ChangeFlags(), 0x4000);
        const std::vector<std::string> written = WithoutLastPage(optionstest::Diff(before, SavedStore()));
        ASSERT_EQ(written.size(), 1u);
        EXPECT_NE(written.front().find(c.value), std::string::npos) << written.front();
        // Back to the defaults for the next case.
        WithArea(options_->GetViewerOptions(), [](CViewerOptions& v) {
            v.startupMode = 1;
            v.dropTargetMode = 2;
        });
        WithArea(options_->GetDisplayOptions(), [](CDisplayOptions& d) { d.viewingResampleLevel = 0; });
    }
}

TEST_F(ViewerPages, NoStoredResizeChoiceShowsNoneAndIsKept)
{
    WithArea(options_->GetViewerOptions(), [](CViewerOptions& v) {
        v.autoShrink = 0;
        v.autoZoom = 0;
    });
    Open(IDD_OPTIONS_VIEWERWND, 0);
    EXPECT_EQ(qobject_cast<QComboBox*>(Page(IDD_OPTIONS_VIEWERWND)->Item(3181))->currentIndex(), -1);
    dialog_->OnOK();
    EXPECT_EQ(dialog_->result(), IDCANCEL);
    WithArea(options_->GetViewerOptions(), [](CViewerOptions& v) {
        EXPECT_EQ(std::pair(v.autoShrink, v.autoZoom), std::pair(0, 0));
    });
}

TEST_F(ViewerPages, TheResizeListSetsBothSwitchesAndFollowsTheZoomMode)
{
    struct Case {
        int index;
        int shrink;
        int enlarge;
    };
    for (const Case c : {Case{1, 0, 1}, Case{2, 1, 1}, Case{0, 1, 0}}) {
        SCOPED_TRACE(c.index);
        Open(IDD_OPTIONS_VIEWERWND, 0);
        Choose(IDD_OPTIONS_VIEWERWND, 3181, c.index);
        dialog_->OnOK();
        WithArea(options_->GetViewerOptions(), [&c](CViewerOptions& v) {
            EXPECT_EQ(std::pair(v.autoShrink, v.autoZoom), std::pair(c.shrink, c.enlarge));
        });
    }
    Open(IDD_OPTIONS_VIEWERWND, 0);
    QWidget* resize = Page(IDD_OPTIONS_VIEWERWND)->Item(3181);
    EXPECT_TRUE(resize->isEnabled());
    Choose(IDD_OPTIONS_VIEWERWND, 3180, 0); // actual size
    EXPECT_FALSE(resize->isEnabled());
    EXPECT_FALSE(Page(IDD_OPTIONS_VIEWERWND)->Item(3188)->isEnabled());
    Choose(IDD_OPTIONS_VIEWERWND, 3180, 1); // fit width
    EXPECT_TRUE(resize->isEnabled());
    dialog_->OnOK();
    EXPECT_EQ(dialog_->ChangeFlags(), 0x8000);
    WithArea(options_->GetViewerOptions(), [](CViewerOptions& v) { EXPECT_EQ(v.zoomMode, 1); });
}

TEST_F(ViewerPages, TheWindowSizeRadiosEnableTheirOwnSwitch)
{
    Open(IDD_OPTIONS_VIEWERWND, 0);
    COptionsDlgTemplate* page = Page(IDD_OPTIONS_VIEWERWND);
    EXPECT_TRUE(page->Item(3179)->isEnabled());
    EXPECT_FALSE(page->Item(3177)->isEnabled());
    Click(IDD_OPTIONS_VIEWERWND, 3176);
    EXPECT_FALSE(page->Item(3179)->isEnabled());
    EXPECT_TRUE(page->Item(3177)->isEnabled());
    dialog_->OnOK();
    WithArea(options_->GetViewerOptions(), [](CViewerOptions& v) { EXPECT_EQ(v.autoSizeWindow, 1); });
}

TEST_F(ViewerPages, APickedImageStaysWhenTheDefaultColourIsChosenAndThroughReset)
{
    COptionsNewViewerWndDlg::ImagePicker() = [](QWidget*, const std::string&, std::string* chosen) {
        *chosen = "/pictures/tile.png";
        return true;
    };
    Open(IDD_OPTIONS_VIEWERWND, 0);
    Click(IDD_OPTIONS_VIEWERWND, 3186);
    EXPECT_EQ(IsDlgButtonChecked(Page(IDD_OPTIONS_VIEWERWND), 3185), BST_CHECKED);
    Click(IDD_OPTIONS_VIEWERWND, 3182);
    dialog_->OnOK();
    WithArea(options_->GetViewerOptions(), [](CViewerOptions& v) {
        EXPECT_EQ(v.backgroundImage, "/pictures/tile.png");
        EXPECT_EQ(v.backgroundStyle, 0);
        v.backgroundStyle = 2;
        v.backgroundColour = RGB(10, 20, 30);
    });
    answer_ = IDYES;
    Open(IDD_OPTIONS_VIEWERWND, 0);
    dialog_->ResetAllPages();
    dialog_->OnOK();
    WithArea(options_->GetViewerOptions(), [](CViewerOptions& v) {
        EXPECT_EQ(v.backgroundImage, "/pictures/tile.png");
        EXPECT_EQ(v.backgroundStyle, 0);
        EXPECT_EQ(v.backgroundColour, RGB(0, 0, 0));
    });
}

TEST_F(ViewerPages, PressingTheColourButtonChoosesTheCustomColour)
{
    WithArea(options_->GetViewerOptions(), [](CViewerOptions& v) { v.backgroundColour = RGB(1, 2, 3); });
    Open(IDD_OPTIONS_VIEWERWND, 0);
    auto* button = dynamic_cast<CColorBtn*>(Page(IDD_OPTIONS_VIEWERWND)->Item(3184));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetColor(), RGB(1, 2, 3));
    Q_EMIT button->pressed();
    button->SetColor(RGB(200, 100, 50));
    EXPECT_EQ(IsDlgButtonChecked(Page(IDD_OPTIONS_VIEWERWND), 3183), BST_CHECKED);
    dialog_->OnOK();
    WithArea(options_->GetViewerOptions(), [](CViewerOptions& v) {
        EXPECT_EQ(v.backgroundStyle, 1);
        EXPECT_EQ(v.backgroundColour, RGB(200, 100, 50));
    });
}

} // namespace
