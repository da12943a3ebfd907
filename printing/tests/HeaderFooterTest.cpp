// The header, footer and caption editors of the print dialog's text tab, offscreen: the
// delayed refresh while typing, the printed box's enabling, the caption positions of a contact
// sheet, the font in points, the page macros by menu and by key, metadata placeholders, the
// photo editor's caption fields, and a grab of the caption tab.

#include "printing/DeviceUnits.h"
#include "printing/HeaderFooterDlg.h"
#include "printing/PrintDlg.h"
#include "printing/PrintResources.h"
#include "printing/tests/FakePrinters.h"

#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <map>

namespace header_footer_test {

namespace {

// A key pressed and released on the widget, as the keyboard would send it.
void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

const char kSettingsKey[] = "Software\\Qor Systems\\Lumvex\\70\\HeaderFooterTest";

class TextEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        threadsOpened_ = ThreadLib::Initialize() != 0;
        printers_.printers = {printtest::Printer("Office")};
        printers_.defaultPrinter = "Office";
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kSettingsKey);
    }

    void TearDown() override
    {
        if (dialog_)
            dialog_->OnCancel();
        dialog_.reset();
        if (threadsOpened_)
            ThreadLib::Shutdown();
    }

    // The print dialog in the mode; the editor of the kind, its refreshes counted.
    CHeaderFooterDlg* Open(int kind, int mode = 1)
    {
        PrintDialogRequest request;
        request.title = "Lumvex";
        request.settingsKey = kSettingsKey;
        request.show = 1;
        dialog_ = std::make_unique<CPrintDlg>(request, kPrintKindBoth);
        dialog_->OnInitDialog();
        if (mode != dialog_->State().mode)
            dialog_->ApplyMode(mode);
        CHeaderFooterDlg* editor = dialog_->TextEditor(kind);
        EXPECT_TRUE(editor && editor->IsReady());
        editor->refreshLayout = [this] { ++refreshes_; };
        editor->resize(320, 220);
        editor->show();
        return editor;
    }

    static QPlainTextEdit* Text(CHeaderFooterDlg* editor)
    {
        return qobject_cast<QPlainTextEdit*>(GetDlgItem(editor, IDC_TEXT_EDIT));
    }
    static QComboBox* Combo(CHeaderFooterDlg* editor, int id) { return qobject_cast<QComboBox*>(GetDlgItem(editor, id)); }
    // A list entry chosen as the user chooses it.
    static void Choose(CHeaderFooterDlg* editor, int id, int index)
    {
        QComboBox* combo = Combo(editor, id);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    static void Click(CHeaderFooterDlg* editor, int id)
    {
        qobject_cast<QAbstractButton*>(GetDlgItem(editor, id))->click();
    }

    bool threadsOpened_ = false;
    printtest::FakePrinters printers_;
    std::unique_ptr<CPrintDlg> dialog_;
    int refreshes_ = 0;
};

TEST_F(TextEditors, TypingRefreshesOnceHalfASecondAfterTheLastKey)
{
    CHeaderFooterDlg* header = Open(CHeaderFooterDlg::kHeader);
    Click(header, IDC_TEXT_PRINTED);
    refreshes_ = 0;
    QPlainTextEdit* text = Text(header);
    text->setFocus();
    QElapsedTimer clock;
    clock.start();
    for (char c : std::string("abcdefghij"))
        Key(text, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
    const qint64 typed = clock.elapsed();
    EXPECT_EQ(refreshes_, 0) << "nothing while typing";
    ASSERT_TRUE(uitest::RunUntil([&] { return refreshes_ > 0; }, 5000));
    EXPECT_GE(clock.elapsed() - typed, 450) << "about half a second after the last key";
    EXPECT_EQ(refreshes_, 1);
    EXPECT_EQ(dialog_->State().fullPage.strHdrText, "abcdefghij");
}

TEST_F(TextEditors, ThePrintedBoxEnablesTheOthersAndPutsTheFocusInTheText)
{
    CHeaderFooterDlg* footer = Open(CHeaderFooterDlg::kFooter);
    const int others[] = {IDC_TEXT_EDIT, IDC_TEXT_INSERT, IDC_TEXT_FONT, IDC_TEXT_ALIGNMENT_LABEL,
                          IDC_TEXT_FIXED_LINES, IDC_TEXT_ALIGNMENT, IDC_TEXT_LINE_COUNT};
    ASSERT_EQ(dialog_->State().fullPage.fUseFooter, 0);
    for (int id : others)
        EXPECT_FALSE(GetDlgItem(footer, id)->isEnabled()) << id;
    Click(footer, IDC_TEXT_PRINTED);
    EXPECT_EQ(dialog_->State().fullPage.fUseFooter, 1);
    EXPECT_EQ(footer->window()->focusWidget(), Text(footer));
    for (int id : others)
        EXPECT_EQ(GetDlgItem(footer, id)->isEnabled(), id != IDC_TEXT_LINE_COUNT) << id;
    Click(footer, IDC_TEXT_FIXED_LINES);
    EXPECT_TRUE(GetDlgItem(footer, IDC_TEXT_LINE_COUNT)->isEnabled());
    EXPECT_EQ(dialog_->State().fullPage.bFooterNumLines, 1);
    Click(footer, IDC_TEXT_PRINTED);
    for (int id : others)
        EXPECT_FALSE(GetDlgItem(footer, id)->isEnabled()) << id;
    EXPECT_EQ(refreshes_, 3);
}

TEST_F(TextEditors, AContactSheetCaptionTakesItsPlaceFromTheSixPositions)
{
    CHeaderFooterDlg* caption = Open(CHeaderFooterDlg::kCaption, 2);
    ContactSheetFormat& sheet = dialog_->State().contactSheet;
    EXPECT_FALSE(Combo(caption, IDC_TEXT_ALIGNMENT)->isVisibleTo(caption));
    ASSERT_TRUE(Combo(caption, IDC_TEXT_POSITION)->isVisibleTo(caption));
    ASSERT_EQ(Combo(caption, IDC_TEXT_POSITION)->count(), 6);
    Click(caption, IDC_TEXT_PRINTED);
    refreshes_ = 0;
    Choose(caption, IDC_TEXT_POSITION, 4);
    EXPECT_EQ(sheet.capAlign, 7);
    EXPECT_EQ(refreshes_, 1);
    Choose(caption, IDC_TEXT_POSITION, 4);
    EXPECT_EQ(refreshes_, 1) << "no change, no refresh";

    sheet.capAlign = 2;
    caption->UpdateFromFormat();
    EXPECT_EQ(Combo(caption, IDC_TEXT_POSITION)->currentIndex(), 2);

    // In the full-page layout the caption has the alignment list again.
    dialog_->ApplyMode(1);
    EXPECT_TRUE(Combo(caption, IDC_TEXT_ALIGNMENT)->isVisibleTo(caption));
    EXPECT_FALSE(Combo(caption, IDC_TEXT_POSITION)->isVisibleTo(caption));
}

TEST_F(TextEditors, TheFontIsKeptInPointsAndAnEmptyTextIsNotRefreshed)
{
    CHeaderFooterDlg* header = Open(CHeaderFooterDlg::kHeader);
    Click(header, IDC_TEXT_PRINTED);
    std::vector<LONG> offered;
    header->chooseFont = [&](LOGFONTA& font, COLORREF& colour) {
        offered.push_back(font.lfHeight);
        font.lfHeight = 14;
        colour = RGB(200, 0, 0);
        return true;
    };
    refreshes_ = 0;
    Click(header, IDC_TEXT_FONT);
    EXPECT_EQ(dialog_->State().fullPage.fntHeader.lfHeight, 14);
    EXPECT_EQ(dialog_->State().fullPage.clrHeader, RGB(200, 0, 0));
    EXPECT_EQ(refreshes_, 0) << "an empty text is not refreshed";
    Text(header)->setPlainText("x");
    refreshes_ = 0;
    Click(header, IDC_TEXT_FONT);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1], 14) << "the dialog opens again at 14 points";
    EXPECT_EQ(refreshes_, 1);

    header->chooseFont = [](LOGFONTA&, COLORREF&) { return false; };
    Click(header, IDC_TEXT_FONT);
    EXPECT_EQ(dialog_->State().fullPage.fntHeader.lfHeight, 14) << "cancelled: nothing changes";
}

TEST_F(TextEditors, MacrosAndPlaceholdersGoInAtTheCaretAndCanBeUndone)
{
    CHeaderFooterDlg* header = Open(CHeaderFooterDlg::kHeader);
    Click(header, IDC_TEXT_PRINTED);
    QPlainTextEdit* text = Text(header);
    text->setPlainText("Page  of");
    QTextCursor at = text->textCursor();
    at.setPosition(5);
    text->setTextCursor(at);
    std::vector<std::string> offered;
    header->runMenu = [&](QMenu& menu, const QPoint&) {
        for (QAction* action : menu.actions())
            offered.push_back(action->text().toStdString());
        return UINT{ID_INSERT_PAGE_NUMBER};
    };
    Click(header, IDC_TEXT_INSERT);
    EXPECT_EQ(offered, (std::vector<std::string>{"插入頁碼(&I)\tCtrl+Shift+P", "插入頁數(&N)\tCtrl+Shift+N"}));
    EXPECT_EQ(text->toPlainText().toStdString(), "Page <頁碼> of");
    text->undo();
    EXPECT_EQ(text->toPlainText().toStdString(), "Page  of");

    // Ctrl+Shift+P and Ctrl+Shift+N, in the caption too.
    CHeaderFooterDlg* caption = dialog_->TextEditor(CHeaderFooterDlg::kCaption);
    caption->refreshLayout = [] {};
    Click(caption, IDC_TEXT_PRINTED);
    QPlainTextEdit* captionText = Text(caption);
    captionText->setPlainText("");
    Key(captionText, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    Key(captionText, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(captionText->toPlainText().toStdString(), "<頁碼><頁數>");

    // The caption's button inserts what the picker gives, over the selection.
    caption->pickProperties = [](std::string* placeholders) {
        *placeholders = "<Camera:Make><Date:Short>";
        return true;
    };
    captionText->selectAll();
    Click(caption, IDC_TEXT_INSERT);
    EXPECT_EQ(captionText->toPlainText().toStdString(), "<Camera:Make><Date:Short>");
    captionText->undo();
    EXPECT_EQ(captionText->toPlainText().toStdString(), "<頁碼><頁數>");
}

TEST_F(TextEditors, TheLineCountIsKeptAsTypedAndTheBandStaysOnThePage)
{
    CHeaderFooterDlg* header = Open(CHeaderFooterDlg::kHeader);
    Click(header, IDC_TEXT_PRINTED);
    Click(header, IDC_TEXT_FIXED_LINES);
    Text(header)->setPlainText("Holiday");
    SetDlgItemText(header, IDC_TEXT_LINE_COUNT, "99999999");
    CPrintDlgState& state = dialog_->State();
    EXPECT_EQ(state.fullPage.HeaderNumLines, 99999999);
    // Such a count of 50-pixel lines is measured in 64 bits and held to the page.
    EXPECT_EQ(printing::BandHeight(50, 0, true, state.fullPage.HeaderNumLines, 3000), 3000);
    SetDlgItemText(header, IDC_TEXT_LINE_COUNT, "");
    EXPECT_EQ(state.fullPage.HeaderNumLines, 0);
}

// The photo editor's caption fields: no catalogue fields, metadata fields only for what the
// pictures carry.
TEST_F(TextEditors, ThePhotoEditorsCaptionFieldsFollowThePictures)
{
    CHeaderFooterDlg* caption = Open(CHeaderFooterDlg::kCaption);
    Click(caption, IDC_TEXT_PRINTED);
    caption->photoEditorMenu = true;
    caption->pictureCarries = [](int id) { return id == 271; };
    std::vector<std::string> popups;
    std::map<UINT, bool> enabled;
    caption->runMenu = [&](QMenu& menu, const QPoint&) {
        for (QAction* popup : menu.actions()) {
            popups.push_back(popup->text().toStdString());
            if (QMenu* sub = popup->menu())
                for (QAction* item : sub->actions())
                    enabled[item->data().toUInt()] = item->isEnabled();
        }
        return UINT{13032};
    };
    Text(caption)->setPlainText("");
    Click(caption, IDC_TEXT_INSERT);
    EXPECT_EQ(popups.size(), 3u) << "the catalogue's fields are taken out";
    EXPECT_EQ(enabled.count(13058), 0u);
    EXPECT_TRUE(enabled[13026]) << "file information always";
    EXPECT_TRUE(enabled[13032]) << "a picture carries 271";
    EXPECT_FALSE(enabled[13033]);
    EXPECT_FALSE(enabled[13051]);
    EXPECT_EQ(Text(caption)->toPlainText().toStdString(), "<廠牌>");
}

TEST_F(TextEditors, TheCaptionTabGrabs)
{
    CHeaderFooterDlg* caption = Open(CHeaderFooterDlg::kCaption, 2);
    Click(caption, IDC_TEXT_PRINTED);
    Text(caption)->setPlainText("<頁碼>");
    uitest::RunPending();
    const QImage shot = caption->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(320, 220));
    const QRect edit = Text(caption)->geometry();
    EXPECT_EQ(edit.left(), 5);
    EXPECT_GT(edit.height(), 40) << "the text takes what the rows leave";
    const QRect position = GetDlgItem(caption, IDC_TEXT_POSITION)->geometry();
    EXPECT_LT(position.bottom(), GetDlgItem(caption, IDC_TEXT_FIXED_LINES)->geometry().top());
}

}  // namespace

} // namespace header_footer_test
