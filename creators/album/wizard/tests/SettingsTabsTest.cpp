// The settings page's tabs: the general tab's kind and advance rules and its audio chooser's
// start folder, the text tab's enabling, tag insertion and fonts, a project that brings every
// tab back, and pictures of the picture page and the text tab.

#include "creators/album/wizard/tests/WizardTestSupport.h"

#include "creators/album/AlbumItemDialogs.h"
#include "creators/album/wizard/WizardResources.h"
#include "platform/shell/Shell.h"
#include "platform/ui/TestGrab.h"
#include "slideshow/SlideShowDlg.h"

#include <cstdlib>
#include <cstring>

#include <QAbstractButton>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace wizardtest {
namespace {

bool Enabled(QWidget* page, int id)
{
    QWidget* control = GetDlgItem(page, id);
    EXPECT_TRUE(control) << id;
    return control && control->isEnabled();
}

class SettingsTabs : public WizardTest {
protected:
    // The wizard on its settings page for the kind.
    std::unique_ptr<CCorvantineWizard> OpenSettings(int kind)
    {
        Select({Picture("a.png"), Picture("b.png")});
        auto wizard = Open();
        for (int id : {IDC_CV_KIND_PROGRAM, IDC_CV_KIND_SAVER})
            CheckDlgButton(&wizard->IntroPage(), id, BST_UNCHECKED);
        CheckDlgButton(&wizard->IntroPage(), kind == 1 ? IDC_CV_KIND_SAVER : IDC_CV_KIND_PROGRAM, BST_CHECKED);
        for (int i = 0; i < 3; ++i)
            Next(*wizard);
        EXPECT_EQ(wizard->Page(wizard->ActiveIndex()), &wizard->SettingsPage());
        return wizard;
    }
};

TEST_F(SettingsTabs, ScreenSaverForcesRepeatAndAutomaticAndGreysTheirControls)
{
    const struct {
        int kind;
        bool editable;
    } cases[] = {{kCorvantineScreenSaver, false}, {kCorvantineProgram, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        browser_->selection.clear();
        auto wizard = OpenSettings(c.kind);
        CCorvantineGeneralTab& general = wizard->SettingsPage().GeneralTab();
        general.repeat = 0;
        general.manual = 1;
        general.OnSetActive();
        EXPECT_EQ(general.repeat, c.editable ? 0 : 1);
        EXPECT_EQ(general.manual, c.editable ? 1 : 0);
        for (int id : {IDC_CV_MANUAL, IDC_CV_REPEAT, IDC_CV_AUTO_HIDE})
            EXPECT_EQ(Enabled(&general, id), c.editable) << id;
        EXPECT_EQ(IsDlgButtonChecked(&general, IDC_CV_REPEAT), c.editable ? BST_UNCHECKED : BST_CHECKED);
    }
}

TEST_F(SettingsTabs, ManualGreysTimeAndSoundAndAutomaticRestoresThem)
{
    auto wizard = OpenSettings(kCorvantineProgram);
    CCorvantineGeneralTab& general = wizard->SettingsPage().GeneralTab();
    const int timing[] = {IDC_CV_DELAY,     IDC_CV_DELAY_SPIN,        IDC_CV_AUDIO_LOOP, IDC_CV_AUDIO_ONCE,
                          IDC_CV_AUDIO_FIT, IDC_CV_AUDIO_LOOP_SLIDES, IDC_CV_AUDIO_FILE, IDC_CV_BROWSE_AUDIO};
    for (int id : timing)
        EXPECT_TRUE(Enabled(&general, id)) << id;
    static_cast<QAbstractButton*>(GetDlgItem(&general, IDC_CV_MANUAL))->click();
    for (int id : timing)
        EXPECT_FALSE(Enabled(&general, id)) << id;
    EXPECT_TRUE(Enabled(&general, IDC_CV_ORDER));
    static_cast<QAbstractButton*>(GetDlgItem(&general, IDC_CV_AUTOMATIC))->click();
    for (int id : timing)
        EXPECT_TRUE(Enabled(&general, id)) << id;
}

TEST_F(SettingsTabs, AudioChooserStartsInTheLastFolderOrInDocumentsWhenItVanished)
{
    auto wizard = OpenSettings(kCorvantineProgram);
    CCorvantineGeneralTab& general = wizard->SettingsPage().GeneralTab();
    std::vector<std::string> folders;
    const std::string sound = dir_.file("music/song.wav");
    std::filesystem::create_directories(dir_.file("music"));
    general.audioChooser = [&](const std::string& folder, std::string* path) {
        folders.push_back(folder);
        *path = sound;
        return true;
    };
    const std::string last = dir_.file("sounds");
    std::filesystem::create_directories(last);
    LastAudioFolder() = last;
    static_cast<QAbstractButton*>(GetDlgItem(&general, IDC_CV_BROWSE_AUDIO))->click();
    EXPECT_EQ(GetDlgItemText(&general, IDC_CV_AUDIO_FILE), sound);
    EXPECT_EQ(LastAudioFolder(), dir_.file("music"));

    LastAudioFolder() = dir_.file("gone");
    general.OnBrowseAudio();
    EXPECT_EQ(folders, (std::vector<std::string>{last, shell::GetSpecialFolder(shell::SpecialFolder::Documents)}));
    LastAudioFolder().clear();
}

TEST_F(SettingsTabs, TextTabEnablesHeaderControlsAndColourButtonFromBothBoxes)
{
    auto wizard = OpenSettings(kCorvantineProgram);
    CCorvantineTextTab& text = wizard->SettingsPage().TextTab();
    wizard->SettingsPage().InnerSheet()->SetActivePage(1);
    auto click = [&](int id) { static_cast<QAbstractButton*>(GetDlgItem(&text, id))->click(); };
    const int header[] = {IDC_SS_HEADER_ALIGN, IDC_SS_HEADER_USE_BG, IDC_SS_HEADER_BG, IDC_SS_HEADER_TEXT,
                          IDC_SS_HEADER_FONT, IDC_SS_HEADER_TAG};
    ASSERT_EQ(IsDlgButtonChecked(&text, IDC_SS_SHOW_HEADER), BST_UNCHECKED);
    for (int id : header)
        EXPECT_FALSE(Enabled(&text, id)) << id;
    EXPECT_TRUE(Enabled(&text, IDC_SS_SHOW_HEADER));

    // The colour button wants both the show box and the background box.
    CheckDlgButton(&text, IDC_SS_HEADER_USE_BG, BST_UNCHECKED);
    const struct {
        int click;
        bool colourEnabled;
    } steps[] = {{IDC_SS_SHOW_HEADER, false}, {IDC_SS_HEADER_USE_BG, true}, {IDC_SS_SHOW_HEADER, false},
                 {IDC_SS_SHOW_HEADER, true}, {IDC_SS_HEADER_USE_BG, false}};
    for (const auto& step : steps) {
        click(step.click);
        EXPECT_EQ(Enabled(&text, IDC_SS_HEADER_BG), step.colourEnabled) << step.click;
    }
    EXPECT_TRUE(Enabled(&text, IDC_SS_HEADER_TEXT));
    EXPECT_FALSE(Enabled(&text, IDC_SS_FOOTER_TEXT)); // the footer keeps its own box

    // The caption's colour button follows its background box once that is clicked.
    CheckDlgButton(&text, IDC_CV_CAPTION_USE_BG, BST_CHECKED);
    click(IDC_CV_CAPTION_USE_BG);
    EXPECT_FALSE(Enabled(&text, IDC_CV_CAPTION_BG));
}

TEST_F(SettingsTabs, InsertedTagsReplaceTheSelectionAsOneUndoableStep)
{
    auto wizard = OpenSettings(kCorvantineProgram);
    CCorvantineTextTab& text = wizard->SettingsPage().TextTab();
    wizard->SettingsPage().InnerSheet()->SetActivePage(1);
    text.footer.show = 1;
    text.footer.text = "Taken on DATE here";
    text.DoDataExchange(false);
    CSlideShowTextPage::OnShowFooter(&text);
    text.tagPicker = [](std::string* tags) {
        *tags = "<Date Taken>";
        return true;
    };
    auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(&text, IDC_SS_FOOTER_TEXT));
    ASSERT_TRUE(edit);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(9);
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    static_cast<QAbstractButton*>(GetDlgItem(&text, IDC_SS_FOOTER_TAG))->click();
    EXPECT_EQ(edit->toPlainText().toStdString(), "Taken on <Date Taken> here");
    EXPECT_EQ(GetDlgItemText(&text, IDC_SS_HEADER_TEXT), "");
    edit->undo();
    EXPECT_EQ(edit->toPlainText().toStdString(), "Taken on DATE here");

    // A cancelled picker changes nothing.
    text.tagPicker = [](std::string*) { return false; };
    text.OnInsertFooterTag();
    EXPECT_EQ(edit->toPlainText().toStdString(), "Taken on DATE here");
}

TEST_F(SettingsTabs, FontDialogChangesOnlyItsOwnGroup)
{
    auto wizard = OpenSettings(kCorvantineProgram);
    CCorvantineTextTab& text = wizard->SettingsPage().TextTab();
    const CorvantineTextBand header = text.header, footer = text.footer, caption = text.caption;
    text.fontChooser = [](LOGFONT* font, COLORREF* colour) {
        font->lfHeight = -40;
        font->lfWeight = 700;
        *colour = RGB(200, 10, 10);
        return true;
    };
    text.OnCaptionFont();
    EXPECT_EQ(text.caption.font.lfHeight, -40);
    EXPECT_EQ(text.caption.fontColor, RGB(200, 10, 10));
    EXPECT_EQ(std::memcmp(&text.header.font, &header.font, sizeof(LOGFONT)), 0);
    EXPECT_EQ(text.header.fontColor, header.fontColor);
    EXPECT_EQ(std::memcmp(&text.footer.font, &footer.font, sizeof(LOGFONT)), 0);
    EXPECT_EQ(text.footer.fontColor, footer.fontColor);

    text.fontChooser = [](LOGFONT* font, COLORREF* colour) { return false; };
    text.OnCaptionFont();
    EXPECT_EQ(text.caption.font.lfHeight, -40);
    (void)caption;
}

TEST_F(SettingsTabs, AProjectSavedAfterThePagesBringsEveryTabBack)
{
    const std::string project = dir_.file("tabs.vrk");
    {
        auto wizard = OpenSettings(kCorvantineProgram);
        CCorvantineGeneralTab& general = wizard->SettingsPage().GeneralTab();
        static_cast<QAbstractButton*>(GetDlgItem(&general, IDC_CV_MANUAL))->click();
        SetDlgItemText(&general, IDC_CV_DELAY, "7");
        qobject_cast<QComboBox*>(GetDlgItem(&general, IDC_CV_ORDER))->setCurrentIndex(2);
        CheckDlgButton(&general, IDC_CV_AUTO_HIDE, BST_CHECKED);
        general.backgroundColor = RGB(1, 2, 3);
        CCorvantineTextTab& text = wizard->SettingsPage().TextTab();
        wizard->SettingsPage().InnerSheet()->SetActivePage(1);
        CheckDlgButton(&text, IDC_SS_SHOW_HEADER, BST_CHECKED);
        SetDlgItemText(&text, IDC_SS_HEADER_TEXT, "Holiday <File Name>");
        qobject_cast<QComboBox*>(GetDlgItem(&text, IDC_CV_CAPTION_ALIGN))->setCurrentIndex(2);
        text.footer.fontColor = RGB(9, 8, 7);
        text.footer.font.lfHeight = -21;
        ASSERT_TRUE(wizard->SaveProject(project.c_str()));
    }
    browser_->selection.clear();
    auto wizard = Open();
    int kind = -1, missing = -1;
    ASSERT_EQ(wizard->LoadProject(project.c_str(), &kind, &missing), 1);
    EXPECT_EQ(kind, kCorvantineProgram);
    EXPECT_EQ(missing, 0);
    CCorvantineGeneralTab& general = wizard->SettingsPage().GeneralTab();
    EXPECT_EQ(general.manual, 1);
    EXPECT_EQ(general.delay, 7);
    EXPECT_EQ(general.order, 2);
    EXPECT_EQ(general.autoHide, 1);
    EXPECT_EQ(general.backgroundColor, RGB(1, 2, 3));
    CCorvantineTextTab& text = wizard->SettingsPage().TextTab();
    EXPECT_EQ(text.header.show, 1);
    EXPECT_EQ(text.header.text, "Holiday <File Name>");
    EXPECT_EQ(text.caption.align, 2);
    EXPECT_EQ(text.footer.fontColor, RGB(9, 8, 7));
    EXPECT_EQ(text.footer.font.lfHeight, -21);
    EXPECT_EQ(AlbumNames(*wizard), (std::vector<std::string>{"a.png", "b.png"}));
}

// Pictures of the picture page with its thumbnails and of the text tab, kept beside the test's
// files for a look.
TEST_F(SettingsTabs, PicturePageAndTextTabDraw)
{
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue};
    std::vector<std::string> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back(Picture("shot" + std::to_string(i) + ".png", colours[i]));
    Select(pictures);
    context_->Producer().MakeThumbnails(true);
    auto wizard = Open();
    wizard->resize(700, 520);
    wizard->show();
    Next(*wizard);
    EXPECT_TRUE(uitest::RunUntil([&] { return context_->Producer().ThumbnailCount() == 3; }));
    wizard->update();
    uitest::RunUntilDrawn();
    const QImage page = uitest::GrabKept(wizard.get(), dir_.file("picture-page.png"));
    EXPECT_GT(uitest::DistinctColours(page, page.rect(), 4), 8u);

    Next(*wizard);
    Next(*wizard);
    wizard->SettingsPage().InnerSheet()->SetActivePage(1);
    uitest::RunUntilDrawn();
    const QImage tab = uitest::GrabKept(wizard.get(), dir_.file("text-tab.png"));
    EXPECT_GT(uitest::DistinctColours(tab, tab.rect(), 4), 4u);
    if (const char* keep = std::getenv("LUMVEX_KEEP_SHOTS")) {
        page.save(QString::fromUtf8(keep) + "/corvantine-picture-page.png");
        tab.save(QString::fromUtf8(keep) + "/corvantine-text-tab.png");
    }
}

} // namespace
} // namespace wizardtest
