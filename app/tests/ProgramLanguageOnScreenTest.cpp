// The program speaks one language on a real X server, also where the words are Qt's or the
// system's: the file chooser of File > Open, the error of a rename onto a name that is taken and
// the question of a delete show Chinese texts and buttons, the error with a warning icon. Every
// dialog an on-screen case meets is also read for foreign texts as it shows (TestHarness.h).

#include "AppTestSupport.h"
#include "BrowserSteps.h"

#include "platform/ui/LanguageCheck.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>
#include <string>
#include <vector>

namespace program_language_on_screen_test {

namespace {

TEST(ProgramLanguageOnScreen, ChoosersErrorsAndQuestionsSpeakTheProgramsLanguage)
{
    testsupport::RunOnScreenCase({.filter = "ProgramLanguageOnScreenRun.DISABLED_OpenRenameDelete",
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

bool HoldsChinese(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// What a box or chooser showed, read while it was on the screen.
struct Seen {
    std::string text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<std::string> foreignButtons;
    int buttons = 0;
};

Seen Read(QDialog* dialog)
{
    Seen seen;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        seen.text = box->text().toStdString();
        seen.icon = box->icon();
    }
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        ++seen.buttons;
        if (!HoldsChinese(button->text()))
            seen.foreignButtons.push_back(button->text().toStdString());
    }
    return seen;
}

template <typename T>
T* ShownModal()
{
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    return modal && modal->windowHandle() && modal->windowHandle()->isExposed() ? modal : nullptr;
}

// Run by the case above on its X server.
class ProgramLanguageOnScreenRun : public apptest::AppFixture {};

TEST_F(ProgramLanguageOnScreenRun, DISABLED_OpenRenameDelete)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-language-pictures");
    for (const char* name : {"a.jpg", "b.jpg"}) {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(QString::fromStdString(pictures.file(name)), "JPEG"));
    }
    // The boxes show on the screen as the user sees them, not answered by the fixture.
    SetMessageBoxHook({});
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    browser->NavigateToPath(pictures.path().c_str());
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    apptest::BrowserSteps on(browser);
    Seen chooser, renameError, deleteQuestion;
    QString chooserTitle;

    apptest::Steps steps(40000);
    steps.Then("the pictures", [&] { return on.Shows({"a.jpg", "b.jpg"}); });
    steps.PickMenu(browser->menuBar(), {QStringLiteral("檔案"), QStringLiteral("開啟")});
    steps.Then(
        "the file chooser", [] { return ShownModal<QFileDialog>() != nullptr; },
        [&] {
            QFileDialog* dialog = ShownModal<QFileDialog>();
            chooser = Read(dialog);
            chooserTitle = dialog->windowTitle();
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisible() && IsForeignText(label->text().toStdString()))
                    chooser.foreignButtons.push_back("label " + label->text().toStdString());
            return apptest::Keys("Escape");
        });
    steps.Then("the chooser closed", [] { return QApplication::activeModalWidget() == nullptr; },
               [&] { return on.ClickPicture("a.jpg"); });
    steps.Then(
        "a.jpg selected", [&] { return browser->GetCurrentList()->GetSelectedCount() == 1; },
        [&] { return apptest::PressKeys(browser, "F2"); });
    steps.Then(
        "the name's editor",
        [&] {
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            return editor && editor->isVisible() && editor->text().startsWith(QLatin1Char('a')) &&
                   apptest::HostedList(*browser)->isAncestorOf(editor);
        },
        [] { return apptest::Keys("ctrl+a") && apptest::Type("b.jpg") && apptest::Keys("Return"); });
    steps.Then(
        "the rename's error", [] { return ShownModal<QMessageBox>() != nullptr; },
        [&] {
            renameError = Read(ShownModal<QMessageBox>());
            return apptest::Keys("Return");
        });
    steps.Then(
        "the error closed", [] { return QApplication::activeModalWidget() == nullptr; },
        [&] { return on.ClickPicture("a.jpg") && apptest::PressKeys(browser, "Delete"); });
    steps.Then(
        "the delete's question", [] { return ShownModal<QMessageBox>() != nullptr; },
        [&] {
            deleteQuestion = Read(ShownModal<QMessageBox>());
            return apptest::Keys("Escape");
        });
    steps.Then("the question closed", [] { return QApplication::activeModalWidget() == nullptr; });
    ASSERT_TRUE(steps.Run()) << ::testing::PrintToString(on.Listed());

    EXPECT_TRUE(HoldsChinese(chooserTitle)) << chooserTitle.toStdString();
    EXPECT_GT(chooser.buttons, 1);
    EXPECT_EQ(chooser.foreignButtons, std::vector<std::string>());

    EXPECT_TRUE(HoldsChinese(QString::fromStdString(renameError.text))) << renameError.text;
    EXPECT_EQ(renameError.icon, QMessageBox::Warning);
    EXPECT_GT(renameError.buttons, 0);
    EXPECT_EQ(renameError.foreignButtons, std::vector<std::string>());

    EXPECT_TRUE(HoldsChinese(QString::fromStdString(deleteQuestion.text))) << deleteQuestion.text;
    EXPECT_GT(deleteQuestion.buttons, 1);
    EXPECT_EQ(deleteQuestion.foreignButtons, std::vector<std::string>());
    // Nothing was renamed or deleted.
    EXPECT_TRUE(on.Shows({"a.jpg", "b.jpg"}));
}

} // namespace

} // namespace program_language_on_screen_test
