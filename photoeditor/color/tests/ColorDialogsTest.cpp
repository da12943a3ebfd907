#include "photoeditor/color/ColorResources.h"
#include "photoeditor/color/ColorSettingsDlg.h"
#include "photoeditor/color/PaletteEditDlg.h"

#include "core/ProgramHelp.h"
#include "imaging/Dib.h"
#include "platform/icm/Profiles.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMessageBox>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr char kSettingsPath[] = "Software\\Qor Systems\\QOR Photo Editor\\31";

class MessageBoxes {
public:
    explicit MessageBoxes(int answer)
    {
        SetMessageBoxHook([this, answer](QMessageBox& box) {
            texts.push_back(box.text().toStdString());
            return answer;
        });
    }
    ~MessageBoxes() { SetMessageBoxHook({}); }
    std::vector<std::string> texts;
};

QComboBox* Combo(DialogBase& dialog, int id)
{
    return qobject_cast<QComboBox*>(dialog.Item(id));
}

// Profile folders of the test alone: the user's holds the given profiles, the system's none.
class ProfileFolders {
public:
    ProfileFolders()
    {
        user_ = std::string(std::getenv("XDG_DATA_HOME")) + "/icc";
        std::filesystem::create_directories(user_);
        oldDirs_ = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
        setenv("XDG_DATA_DIRS", system_.path().c_str(), 1);
    }
    ~ProfileFolders()
    {
        std::filesystem::remove_all(user_);
        setenv("XDG_DATA_DIRS", oldDirs_.c_str(), 1);
    }
    std::string Add(const std::string& name)
    {
        const std::string path = user_ + "/" + name;
        icm::Profile::SRGB().SaveToFile(path);
        return path;
    }

private:
    std::string user_;
    std::string oldDirs_;
    testsupport::TempDir system_;
};

Dib* PalettePicture(WORD bits, DWORD declared)
{
    std::vector<RGBQUAD> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(255 - i), 0};
    Dib* dib = NewDib(4, 4, bits, declared, table.data());
    return dib;
}

} // namespace

TEST(ColorSettingsDialog, ListsProfilesAndAnswersTheChosenFiles)
{
    uitest::TestApplication();
    ProfileFolders folders;
    const std::string adobe = folders.Add("AdobeLike.icc");
    const std::string srgb = folders.Add("sRGB Color Space.icm");
    const std::string mysrgb = folders.Add("MysRGB.icc");
    ColorMgmtSettings settings;
    settings.monitorProfile = "/anywhere/AdobeLike.icc";
    settings.enabled = 1;
    settings.proofIntent = 3;
    CMSColorSettingsDlg dialog(nullptr, settings, "/x.jpg", "help");
    dialog.OnInitDialog();
    ASSERT_EQ(dialog.Profiles(), (std::vector<std::string>{adobe, mysrgb, srgb}));
    EXPECT_EQ(Combo(dialog, IDC_PE_CM_INPUT)->currentText().toStdString(), "sRGB Color Space.icm");
    EXPECT_EQ(Combo(dialog, IDC_PE_CM_MONITOR)->currentText().toStdString(), "AdobeLike.icc");
    EXPECT_EQ(Combo(dialog, IDC_PE_CM_PROOF_INTENT)->currentIndex(), 3);
    // Basic management: the proofing controls stay off until proofing is chosen.
    EXPECT_TRUE(dialog.Item(IDC_PE_CM_MONITOR)->isEnabled());
    EXPECT_FALSE(dialog.Item(IDC_PE_CM_PROOF)->isEnabled());
    CheckDlgButton(&dialog, IDC_PE_CM_BASIC, BST_UNCHECKED);
    CheckDlgButton(&dialog, IDC_PE_CM_PROOFING, BST_CHECKED);
    dialog.OnCommand(IDC_PE_CM_PROOFING);
    EXPECT_TRUE(dialog.Item(IDC_PE_CM_PROOF)->isEnabled());
    CheckDlgButton(&dialog, IDC_PE_CM_ENABLE, BST_UNCHECKED);
    dialog.OnCommand(IDC_PE_CM_ENABLE);
    EXPECT_FALSE(dialog.Item(IDC_PE_CM_PROOF)->isEnabled());
    EXPECT_FALSE(dialog.Item(IDC_PE_CM_MONITOR)->isEnabled());

    Combo(dialog, IDC_PE_CM_PRINTER)->setCurrentIndex(1);
    dialog.OnOK();
    const ColorMgmtSettings& result = dialog.Result();
    EXPECT_EQ(result.enabled, 0);
    EXPECT_EQ(result.proofing, 1);
    EXPECT_EQ(result.inputProfile, srgb);
    EXPECT_EQ(result.monitorProfile, adobe);
    EXPECT_EQ(result.printerProfile, mysrgb);

    const std::string details = dialog.BuildProfileDetails();
    EXPECT_EQ(details.rfind("Windows Color Directory:\r\n", 0), 0u);
    EXPECT_NE(details.find("檔案:\t\t" + adobe + "\r\n"), std::string::npos);
    EXPECT_NE(details.find("色彩空間:\tRGB\r\n"), std::string::npos);
    EXPECT_NE(details.find("類型:\t\t顯示裝置\r\n"), std::string::npos);
}

TEST(ColorSettingsDialog, WithoutProfilesTheListsStayEmpty)
{
    uitest::TestApplication();
    ProfileFolders folders;
    ColorMgmtSettings settings;
    settings.enabled = 1;
    settings.inputProfile = "/kept.icc";
    CMSColorSettingsDlg dialog(nullptr, settings, "", "help");
    dialog.OnInitDialog();
    EXPECT_EQ(Combo(dialog, IDC_PE_CM_INPUT)->count(), 0);
    EXPECT_EQ(IsDlgButtonChecked(&dialog, IDC_PE_CM_ENABLE), BST_UNCHECKED);
    std::vector<int> topics;
    const ProgramHelpOpener before = SetProgramHelpOpener([&](int topic) {
        topics.push_back(topic);
        return LONG(0);
    });
    dialog.OnCommand(IDC_PE_CM_HELP);
    SetProgramHelpOpener(before);
    EXPECT_EQ(topics, std::vector<int>{kColorSettingsHelpTopic});
}

TEST(PaletteEditor, GridCellsFollowThePicture)
{
    uitest::TestApplication();
    struct Case {
        WORD bits;
        DWORD declared;
        int cells;
    };
    for (const Case& c : {Case{1, 0, 2}, Case{4, 0, 16}, Case{8, 16, 256}}) {
        SCOPED_TRACE(c.bits);
        Dib* picture = PalettePicture(c.bits, c.declared);
        CPalEditCtrl grid;
        grid.SetFromPicture(*picture);
        EXPECT_EQ(grid.ColorCount(), c.cells);
        if (c.declared) {
            // Entries beyond the declared count come in black.
            EXPECT_EQ(CPalEditCtrl::ColorOf(grid.Colors()[20]), 0u);
        }
        DeleteDib(picture);
    }
    std::vector<RGBQUAD> many(300, RGBQUAD{1, 2, 3, 0});
    CPalEditCtrl grid;
    grid.SetColors(many.data(), 300);
    EXPECT_EQ(grid.ColorCount(), 256);
    grid.SetColors(many.data(), 0);
    EXPECT_EQ(grid.ColorCount(), 0);
}

TEST(PaletteEditor, CellsEditAndHover)
{
    uitest::TestApplication();
    Dib* picture = PalettePicture(8, 0);
    CPaletteEditDlg dialog(nullptr, *picture, kSettingsPath);
    dialog.OnInitDialog();
    CPalEditCtrl* grid = dialog.Grid();
    grid->resize(322, 322);
    EXPECT_EQ(grid->CellRect(17), QRect(2 + 1 * 20, 2 + 1 * 20, 18, 18));
    EXPECT_EQ(grid->CellAt(grid->CellRect(17).center()), 17);
    grid->SetColorAsker([](COLORREF, COLORREF* chosen) {
        *chosen = RGB(1, 2, 3);
        return true;
    });
    grid->EditCell(17);
    EXPECT_EQ(CPalEditCtrl::ColorOf(grid->Colors()[17]), RGB(1, 2, 3));
    EXPECT_EQ(grid->modified, 1);
    DeleteDib(picture);
}

TEST(PaletteEditor, SaveAsWritesTheChosenFormat)
{
    uitest::TestApplication();
    MessageBoxes boxes(IDOK);
    testsupport::TempDir folder;
    Dib* picture = PalettePicture(4, 0);
    CPaletteEditDlg dialog(nullptr, *picture, kSettingsPath);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.palettePath, ".pal");
    EXPECT_TRUE(dialog.IsUnsaved());
    std::string target = folder.file("mine.txt");
    int chosenFilter = 3;
    dialog.SetFileAsker([&](bool save, std::string* path, int* filter) {
        EXPECT_TRUE(save);
        *path = target;
        *filter = chosenFilter;
        return true;
    });
    // The third filter (all files) writes RIFF whatever the name.
    dialog.OnCommand(IDC_PE_PAL_SAVE_AS);
    EXPECT_EQ(testsupport::ReadFile(target).substr(0, 4), "RIFF");
    EXPECT_EQ(dialog.format, PaletteFile::kRiff);
    EXPECT_FALSE(dialog.IsUnsaved());
    chosenFilter = 2;
    target = folder.file("mine.pal");
    dialog.OnCommand(IDC_PE_PAL_SAVE_AS);
    EXPECT_EQ(testsupport::ReadFile(target).substr(0, 8), "JASC-PAL");

    // One colour cannot be saved: the user is told and the palette stays unsaved.
    RGBQUAD one{1, 2, 3, 0};
    dialog.Grid()->SetColors(&one, 1);
    dialog.Grid()->modified = 1;
    target = folder.file("one.pal");
    dialog.OnCommand(IDC_PE_PAL_SAVE_AS);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], ColorString(IDS_PE_PALETTE_NOT_SAVED));
    EXPECT_TRUE(dialog.IsUnsaved());
    DeleteDib(picture);
}

TEST(PaletteEditor, RecentPalettesLoadAndAreKept)
{
    uitest::TestApplication();
    testsupport::TempDir folder;
    std::vector<RGBQUAD> colors(4, RGBQUAD{9, 8, 7, 0});
    const std::string kept = folder.file("kept.pal");
    PaletteFile().Save(kept, colors.data(), 4, PaletteFile::kText);
    Dib* picture = PalettePicture(8, 0);
    {
        CPaletteEditDlg dialog(nullptr, *picture, kSettingsPath);
        dialog.palettePath = kept;
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.Grid()->ColorCount(), 4);
        EXPECT_EQ(dialog.format, PaletteFile::kText);
        CheckDlgButton(&dialog, IDC_PE_PAL_DITHER, BST_CHECKED);
        dialog.OnOK();
        EXPECT_EQ(dialog.dither, 1);
    }
    MessageBoxes boxes(IDNO);
    CPaletteEditDlg dialog(nullptr, *picture, kSettingsPath);
    dialog.OnInitDialog();
    QComboBox* recent = Combo(dialog, IDC_PE_PAL_RECENT);
    ASSERT_EQ(recent->count(), 2);
    EXPECT_EQ(recent->itemText(0).toStdString(), kept);
    // The new palette is unsaved: the user is asked first, then the file's colours come in.
    dialog.ChooseRecent(0);
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(dialog.palettePath, kept);
    EXPECT_EQ(dialog.Grid()->ColorCount(), 4);
    EXPECT_FALSE(dialog.IsUnsaved());
    // A listed file that is gone is reported and leaves the list.
    recent->addItem(QString::fromStdString(folder.file("gone.pal")));
    dialog.ChooseRecent(recent->count() - 1);
    EXPECT_EQ(boxes.texts.back(), ColorString(IDS_PE_PALETTE_GONE));
    EXPECT_EQ(recent->findText(QString::fromStdString(folder.file("gone.pal"))), -1);
    EXPECT_EQ(dialog.Grid()->ColorCount(), 4);
    DeleteDib(picture);
}
