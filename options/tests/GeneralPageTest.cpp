// The General and Dithering pages: the gamma and format checks that keep the page open, the
// up-down, the format filter, what the format radios store, and the dithering lists by depth.

#include "options/tests/OptionsFixture.h"

#include "controls/SpinButton.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsViewer.h"
#include "options/OptionsPages.h"
#include "options/OptionsResources.h"
#include "options/testing/PhotoServerStandIn.h"
#include "platform/locale/Locale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

using optionstest::OptionsFixture;

class GeneralPage : public OptionsFixture {
protected:
    void TearDown() override
    {
        SetUserLocaleForTesting(nullptr);
        OptionsFixture::TearDown();
    }
    COptionsDlgTemplate* General() { return dialog_->FindPage(IDD_OPTIONS_GENERAL); }
    void Click(int id) { qobject_cast<QAbstractButton*>(General()->Item(id))->click(); }
    void SetGammaText(const char* text) { SetDlgItemText(General(), 3268, text); }
    // Types into a format box as the user does, one key at a time.
    void Type(int id, const char* text)
    {
        auto* combo = qobject_cast<QComboBox*>(General()->Item(id));
        for (QChar c : QString::fromUtf8(text)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(combo->lineEdit(), &press);
        }
    }
    std::string FormatText(int id)
    {
        return qobject_cast<QComboBox*>(General()->Item(id))->currentText().toStdString();
    }
};

TEST_F(GeneralPage, GammaTextsOutsideTheRangeOrNotNumbersKeepThePage)
{
    struct Case {
        const char* locale;
        const char* text;
        bool passes;
    };
    const Case cases[] = {
        {"en_US", "0.09", false}, {"en_US", "3.01", false}, {"en_US", "0.10", true}, {"en_US", "3.00", true},
        {"en_US", "", false},     {"en_US", "1.5x", false}, {"en_US", "-1", false},  {"de_DE", "1,5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUserLocaleForTesting(c.locale);
        messages_.clear();
        Open(IDD_OPTIONS_GENERAL);
        SetGammaText(c.text);
        EXPECT_EQ(General()->ValidatePage() != 0, c.passes);
        EXPECT_EQ(messages_.size(), c.passes ? 0u : 1u);
    }
}

TEST_F(GeneralPage, ABadGammaBlocksSwitchingPagesAndOk)
{
    optionstest::PhotoServerScope server(true);
    COptionsDlg& dialog = Open(IDD_OPTIONS_GENERAL);
    Click(3267);
    SetGammaText("9");
    EXPECT_FALSE(dialog.SelectPage(IDD_OPTIONS_PHOTOSERVER));
    EXPECT_EQ(dialog.CurrentPage()->PageNumber(), IDD_OPTIONS_GENERAL);
    dialog.SelectPage(IDD_OPTIONS_GENERAL);
    dialog.OnOK();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0) << "the dialog has not ended";
    WithArea(options_->GetDisplayOptions(), [](CDisplayOptions& d) { EXPECT_EQ(d.useGamma, 0); });
    SetGammaText("2.50");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    WithArea(options_->GetDisplayOptions(), [](CDisplayOptions& d) {
        EXPECT_EQ(d.useGamma, 1);
        EXPECT_DOUBLE_EQ(d.gammaVal, 2.5);
    });
}

TEST_F(GeneralPage, AStoredGammaOutOfRangeIsShownWithinItAndPassesTheCheck)
{
    SetUserLocaleForTesting("en_US");
    WithArea(options_->GetDisplayOptions(), [](CDisplayOptions& d) { d.gammaVal = 0; });
    COptionsDlg& dialog = Open(IDD_OPTIONS_GENERAL);
    EXPECT_EQ(GetDlgItemText(General(), 3268), "0.10");
    EXPECT_TRUE(General()->ValidatePage());
    dialog.OnOK();
    EXPECT_TRUE(messages_.empty());
}

TEST_F(GeneralPage, OneUpDownClickFromOneShowsOnePointZeroOne)
{
    SetUserLocaleForTesting("en_US");
    Open(IDD_OPTIONS_GENERAL);
    Click(3267);
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(General()->Item(3269));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(GetDlgItemText(General(), 3268), "1.00");
    spin->Step(true);
    EXPECT_EQ(GetDlgItemText(General(), 3268), "1.01");
    EXPECT_EQ(spin->GetPos(), 101);
}

TEST_F(GeneralPage, AForeignLetterInAFormatPutsTheLastAcceptedFormatBack)
{
    Open(IDD_OPTIONS_GENERAL);
    Click(3698);
    auto* combo = qobject_cast<QComboBox*>(General()->Item(3438));
    combo->lineEdit()->selectAll();
    Type(3438, "yyyy-MM dd");
    EXPECT_EQ(FormatText(3438), "yyyy-MM dd");
    Type(3438, "x");
    EXPECT_EQ(FormatText(3438), "yyyy-MM dd");
}

TEST_F(GeneralPage, AFormatThatDoesNotRenderKeepsThePage)
{
    COptionsDlg& dialog = Open(IDD_OPTIONS_GENERAL);
    Click(3698);
    auto* combo = qobject_cast<QComboBox*>(General()->Item(3438));
    combo->lineEdit()->selectAll();
    Type(3438, "yyyy 'at"); // an unclosed quote
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(messages_.size(), 1u);
    WithArea(options_->GetBrowserOptions(), [](CBrowserOptions& b) { EXPECT_EQ(b.outputCustomFormatSelected, 0); });
}

TEST_F(GeneralPage, AFormatEditedUnderTheSystemFormatIsStoredWithoutCounting)
{
    COptionsDlg& dialog = Open(IDD_OPTIONS_GENERAL);
    Click(3698);
    qobject_cast<QComboBox*>(General()->Item(3438))->lineEdit()->selectAll();
    Type(3438, "dd/MM");
    Click(3563);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDCANCEL);
    WithArea(options_->GetBrowserOptions(), [](CBrowserOptions& b) {
        EXPECT_EQ(b.outputCustomDateFormat, "dd/MM");
        EXPECT_EQ(b.outputCustomFormatSelected, 0);
    });
}

TEST_F(GeneralPage, TheSampleFollowsTheCustomFormats)
{
    Open(IDD_OPTIONS_GENERAL);
    Click(3698);
    qobject_cast<QComboBox*>(General()->Item(3438))->lineEdit()->selectAll();
    Type(3438, "yyyy");
    const std::string sample = static_cast<COptionsNewDisplayDlg*>(General())->SampleText();
    EXPECT_EQ(sample.rfind(std::to_string(QDate::currentDate().year()) + " ", 0), 0u) << sample;
    EXPECT_EQ(sample.size(), 4 + 1 + 8) << "the year, one space and the time";
    EXPECT_NE(GetDlgItemText(General(), 3703).find(sample), std::string::npos);
}

TEST_F(GeneralPage, TheExifRotationIsWrittenOnEveryOkWithoutCounting)
{
    COptionsDlg& dialog = Open(IDD_OPTIONS_GENERAL);
    EXPECT_EQ(IsDlgButtonChecked(General(), 3727), BST_CHECKED); // missing reads on
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDCANCEL);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Qor Systems\\PlugIns\\IDE_QORStd", KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "ExifRotate", &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    RegCloseKey(key);
}

class DitherPage : public OptionsFixture {};

TEST_F(DitherPage, ListsFollowTheDepthAndStoreTheirMethods)
{
    struct Case {
        int depth;
        int viewItems;
        int thumbItems;
        bool enabled;
    };
    for (const Case c : {Case{8, 3, 2, true}, Case{16, 2, 2, true}, Case{4, 1, 1, false}}) {
        SCOPED_TRACE(c.depth);
        OptionsScreenDepth() = [c] { return c.depth; };
        COptionsDlg& dialog = Open(IDD_OPTIONS_DITHER);
        COptionsDlgTemplate* page = dialog.CurrentPage();
        ASSERT_NE(page, nullptr);
        auto* view = qobject_cast<QComboBox*>(page->Item(3146));
        auto* thumbs = qobject_cast<QComboBox*>(page->Item(3148));
        EXPECT_EQ(view->count(), c.viewItems);
        EXPECT_EQ(thumbs->count(), c.thumbItems);
        EXPECT_EQ(view->isEnabled(), c.enabled);
    }
}

TEST_F(DitherPage, EightBitsStoreTheChosenMethodAndTheChangeBit)
{
    OptionsScreenDepth() = [] { return 8; };
    WithArea(options_->GetDisplayOptions(), [](CDisplayOptions& d) { d.dither8 = 7; }); // not a method
    COptionsDlg& dialog = Open(IDD_OPTIONS_DITHER);
    auto* view = qobject_cast<QComboBox*>(dialog.CurrentPage()->Item(3146));
    EXPECT_EQ(view->currentIndex(), 0);
    view->setCurrentIndex(2);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.ChangeFlags(), 0x10);
    WithArea(options_->GetDisplayOptions(), [](CDisplayOptions& d) {
        EXPECT_EQ(d.dither8, 3);
        EXPECT_EQ(d.dither8PV, 1);
    });
}

} // namespace
