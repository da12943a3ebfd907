// The Colour management page over a folder of real profiles: names listed in order, the sRGB
// default, full paths stored, details read from the profiles' headers, the enabling rules and
// the page on its own.

#include "options/tests/OptionsFixture.h"

#include "core/OptionsFeatures.h"
#include "options/OptionsPages.h"
#include "options/OptionsResources.h"
#include "platform/print/Printers.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace {

using optionstest::OptionsFixture;

constexpr char kSystemProfiles[] = "/usr/share/color/icc";

class ColorPage : public OptionsFixture {
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        if (!std::filesystem::exists(std::string(kSystemProfiles) + "/sRGB.icc"))
            GTEST_SKIP() << "the free ICC profiles are not installed";
        folder_ = dir_.path().toStdString();
        for (auto [from, to] : {std::pair{"sRGB.icc", "sRGB.icc"}, std::pair{"sRGB.icc", "sRGB_v2.icc"},
                                std::pair{"Gray.icc", "Gray.icc"}, std::pair{"LCMSXYZI.ICM", "LCMSXYZI.ICM"}})
            std::filesystem::copy_file(std::string(kSystemProfiles) + "/" + from, folder_ + "/" + to);
        std::ofstream(folder_ + "/broken.icc") << "not a profile";
        std::ofstream(folder_ + "/notes.ti3") << "CTI3";
        const std::string folder = folder_;
        COptionsColorMgtDlg::ProfileFolderSource() = [folder] { return std::vector<std::string>{folder}; };
    }
    void TearDown() override
    {
        COptionsColorMgtDlg::ProfileFolderSource() = source_;
        COptionsColorMgtDlg::ProfileListDialog() = listDialog_;
        OptionsFixture::TearDown();
    }
    COptionsColorMgtDlg* Page() { return static_cast<COptionsColorMgtDlg*>(dialog_->FindPage(IDD_OPTIONS_COLOR)); }
    QComboBox* Combo(int id) { return qobject_cast<QComboBox*>(Page()->Item(id)); }
    void Click(int id) { qobject_cast<QAbstractButton*>(Page()->Item(id))->click(); }
    std::vector<std::string> Names(int id)
    {
        std::vector<std::string> names;
        for (int i = 0; i < Combo(id)->count(); ++i)
            names.push_back(Combo(id)->itemText(i).toStdString());
        return names;
    }

    QTemporaryDir dir_;
    std::string folder_;
    std::function<std::vector<std::string>()> source_ = COptionsColorMgtDlg::ProfileFolderSource();
    std::function<void(QWidget*, const std::string&)> listDialog_ = COptionsColorMgtDlg::ProfileListDialog();
};

TEST_F(ColorPage, ProfilesAreListedByNameWithTheLastSrgbChosenAndStoredAsFullPaths)
{
    Open(IDD_OPTIONS_COLOR);
    const std::vector<std::string> names{"broken.icc", "Gray.icc", "LCMSXYZI.ICM", "sRGB.icc", "sRGB_v2.icc"};
    for (int id : {3890, 3893, 3894, 3895}) {
        EXPECT_EQ(Names(id), names) << id;
        EXPECT_EQ(Combo(id)->currentText().toStdString(), "sRGB_v2.icc") << id;
    }
    EXPECT_EQ(Combo(3891)->currentIndex(), 0);
    EXPECT_EQ(Combo(3892)->currentIndex(), 1);
    Click(3901);
    Combo(3893)->setCurrentIndex(1);
    dialog_->OnOK();
    EXPECT_EQ(dialog_->ChangeFlags(), 0x10000);
    WithArea(options_->GetColorMgtOptions(), [this](CColorMgtOptions& c) {
        EXPECT_EQ(c.enabled, 1);
        EXPECT_EQ(c.monitorProfile, folder_ + "/Gray.icc");
        EXPECT_EQ(c.inputProfile, folder_ + "/sRGB_v2.icc");
    });
}

TEST_F(ColorPage, DetailsComeFromTheProfilesHeaderAndAnUnreadableFileHasNone)
{
    const std::string srgb = ProfileDetailsText(folder_ + "/sRGB.icc");
    EXPECT_NE(srgb.find(folder_ + "/sRGB.icc"), std::string::npos) << srgb;
    EXPECT_NE(srgb.find(std::string(OptionsString(897))), std::string::npos) << "a display profile: " << srgb;
    EXPECT_NE(srgb.find("RGB"), std::string::npos);
    const std::string gray = ProfileDetailsText(folder_ + "/Gray.icc");
    EXPECT_NE(gray.find("Gray"), std::string::npos) << gray;
    EXPECT_EQ(ProfileDetailsText(folder_ + "/broken.icc"), "");
    Open(IDD_OPTIONS_COLOR);
    Combo(3890)->setCurrentIndex(0);
    Q_EMIT Combo(3890)->activated(0);
    EXPECT_EQ(Page()->ToolTipOf(3890), "");
    EXPECT_EQ(Page()->ToolTipOf(3893).find('\t'), std::string::npos) << "tabs become spaces in tips";
    EXPECT_NE(Page()->ToolTipOf(3893), "");
    std::string shown;
    COptionsColorMgtDlg::ProfileListDialog() = [&shown](QWidget*, const std::string& text) { shown = text; };
    Click(3906);
    for (const char* name : {"/Gray.icc", "/sRGB.icc", "/sRGB_v2.icc", "/LCMSXYZI.ICM"})
        EXPECT_NE(shown.find(folder_ + name), std::string::npos) << name;
}

TEST_F(ColorPage, ADeletedStoredProfileSelectsNothingAndIsKept)
{
    const std::string gone = folder_ + "/Removed.icc";
    WithArea(options_->GetColorMgtOptions(), [&gone](CColorMgtOptions& c) { c.printerProfile = gone; });
    Open(IDD_OPTIONS_COLOR);
    EXPECT_EQ(Combo(3894)->currentIndex(), -1);
    dialog_->OnOK();
    WithArea(options_->GetColorMgtOptions(), [&gone](CColorMgtOptions& c) { EXPECT_EQ(c.printerProfile, gone); });
}

TEST_F(ColorPage, ProofingControlsFollowTheRadiosOnlyWhileManagementIsOn)
{
    Open(IDD_OPTIONS_COLOR);
    auto enabled = [this](int id) { return Page()->Item(id)->isEnabled(); };
    EXPECT_FALSE(enabled(3890));
    EXPECT_FALSE(enabled(3895));
    EXPECT_TRUE(enabled(3906)) << "the details button stays";
    Click(3901);
    EXPECT_TRUE(enabled(3890));
    EXPECT_TRUE(enabled(3458));
    EXPECT_FALSE(enabled(3895));
    Click(3897);
    for (int id : {3898, 3895, 3899, 3892})
        EXPECT_TRUE(enabled(id)) << id;
    Click(3896);
    EXPECT_FALSE(enabled(3892));
}

TEST_F(ColorPage, ResetClearsTheEmbeddedSwitchAndChoosesSrgbAgain)
{
    WithArea(options_->GetColorMgtOptions(), [this](CColorMgtOptions& c) {
        c.useEmbedded = 1;
        c.inputProfile = folder_ + "/Gray.icc";
    });
    answer_ = IDYES;
    Open(IDD_OPTIONS_COLOR);
    EXPECT_EQ(Combo(3890)->currentText().toStdString(), "Gray.icc");
    dialog_->ResetAllPages();
    EXPECT_EQ(IsDlgButtonChecked(Page(), 3908), BST_UNCHECKED);
    EXPECT_EQ(Combo(3890)->currentText().toStdString(), "sRGB_v2.icc");
}

// Two printers, the second the default.
class TwoPrinters : public IPrinterSource {
public:
    TwoPrinters() { SetPrinterSource(this); }
    ~TwoPrinters() override { SetPrinterSource(nullptr); }
    std::vector<PrinterInfo> Printers() override
    {
        PrinterInfo hall, office;
        hall.name = "Hall";
        hall.driverName = "Generic PostScript";
        office.name = "Office";
        office.driverName = "Acme LaserJet 5";
        return {hall, office};
    }
    std::string DefaultPrinter() override { return defaultPrinter; }
    bool Metrics(const char*, const DEVMODE&, DeviceMetrics*) override { return false; }
    std::string MediaDisplayName(const char*, const DEVMODE&) override { return {}; }
    std::string defaultPrinter = "Office";
};

// The printer profile's label names the driver of the default printer, and stays as it is
// without one.
TEST_F(ColorPage, ThePrinterLabelNamesTheDefaultPrintersDriver)
{
    TwoPrinters printers;
    for (const char* chosen : {"Office", ""}) {
        SCOPED_TRACE(chosen);
        printers.defaultPrinter = chosen;
        Open(IDD_OPTIONS_COLOR);
        EXPECT_EQ(GetDlgItemText(Page(), 3903), *chosen ? "印表機設定檔 (Acme LaserJet 5)" : "印表機設定檔");
        dialog_.reset();
    }
}

TEST_F(ColorPage, OnItsOwnThePageKeepsTheViewSwitchesDisabledAndStoresOnOk)
{
    QTimer::singleShot(0, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* page = dynamic_cast<COptionsColorMgtDlg*>(window); page && page->isVisible()) {
                qobject_cast<QAbstractButton*>(page->Item(3901))->click();
                EXPECT_FALSE(page->Item(3482)->isEnabled());
                EXPECT_TRUE(page->Item(IDOK)->isVisible());
                page->OnOK();
            }
    });
    EXPECT_EQ(COptionsColorMgtDlg::RunStandAlone(nullptr, options_.get()), IDOK);
    WithArea(options_->GetColorMgtOptions(), [](CColorMgtOptions& c) { EXPECT_EQ(c.enabled, 1); });
}

} // namespace
