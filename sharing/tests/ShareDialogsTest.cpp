// The share properties dialog and the set-password dialog, driven as a user would: what the
// password fields show for a stored hash, what an untouched, new or cleared password hands back,
// and the refusal of two different entries or of characters other than letters and digits.

#include "sharing/ShareDialogs.h"

#include "platform/ui/TestHarness.h"
#include "sharing/ShareCommands.h"
#include "sharing/SharingResources.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr const char* kStoredHash = "$s1$AAAAAAAAAAAAAAAAAAAAAAAAAAAA";

class ShareDialogs : public ::testing::Test {
protected:
    ShareDialogs()
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    ~ShareDialogs() override { SetMessageBoxHook({}); }

    // Runs the dialog modally; the user's part runs once it is up. A dialog the user's part
    // left open (a refusal, or a failed assertion that returned early) is cancelled then, so
    // that the modal loop cannot wait for ever.
    static int Run(DialogBase& dialog, std::function<void(DialogBase&)> user)
    {
        QTimer::singleShot(0, &dialog, [&dialog, user] {
            user(dialog);
            if (dialog.isVisible())
                dialog.OnCancel();
        });
        return dialog.DoModal();
    }
    static std::string Text(DialogBase& dialog, int id) { return GetDlgItemText(&dialog, id); }
    static void Type(DialogBase& dialog, int id, const char* text) { SetDlgItemText(&dialog, id, text); }

    std::vector<std::string> messages;
};

TEST_F(ShareDialogs, AStoredPasswordShowsAsAPlaceholderAndComesBackAsTheUserLeftIt)
{
    const struct {
        const char* name;
        const char* stored;
        const char* typed; // nullptr: both fields left as shown
        std::string result;
    } cases[] = {
        {"untouched hash", kStoredHash, nullptr, kStoredHash},
        {"new password", kStoredHash, "secret1", "secret1"},
        {"cleared", kStoredHash, "", ""},
        {"none kept", "", nullptr, ""},
        {"first password", "", "abc", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown, shownAgain;
        CPhotoServerSharesChildPropertiesDlg dialog;
        dialog.password = c.stored;
        const int result = Run(dialog, [&](DialogBase& d) {
            shown = Text(d, IDC_SHARE_PASSWORD);
            shownAgain = Text(d, IDC_SHARE_PASSWORD_AGAIN);
            if (c.typed) {
                Type(d, IDC_SHARE_PASSWORD, c.typed);
                Type(d, IDC_SHARE_PASSWORD_AGAIN, c.typed);
            }
            d.OnOK();
        });
        ASSERT_EQ(result, IDOK);
        EXPECT_EQ(shown, *c.stored ? CPhotoServerSharesChildPropertiesDlg::kPasswordPlaceholder : "");
        EXPECT_EQ(shownAgain, shown);
        if (*c.stored) {
            EXPECT_NE(shown, c.stored) << "a hash is never shown";
        }
        EXPECT_EQ(dialog.password, c.result);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(ShareDialogs, DifferentPasswordsAreRefusedAndTheDialogStays)
{
    CPhotoServerSharesChildPropertiesDlg dialog;
    dialog.password = kStoredHash;
    bool stayed = false;
    const int result = Run(dialog, [&](DialogBase& d) {
        Type(d, IDC_SHARE_PASSWORD, "one");
        Type(d, IDC_SHARE_PASSWORD_AGAIN, "two");
        d.OnOK();
        stayed = d.isVisible();
        Type(d, IDC_SHARE_PASSWORD_AGAIN, "one");
        d.OnOK();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages, std::vector<std::string>{"Passwords do not match!"});
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dialog.password, "one");
}

TEST_F(ShareDialogs, TheRunnerCarriesTheFieldsBothWaysAndCancelChangesNothing)
{
    SharePropertiesRequest request;
    request.name = "Summer";
    request.pageTitle = "My summer";
    request.location = "/pictures/Summer/";
    request.password = kStoredHash;
    request.recursive = true;
    request.fullResolution = false;
    std::vector<std::string> seen;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<DialogBase*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        for (int id : {IDC_SHARE_NAME, IDC_SHARE_LOCATION, IDC_SHARE_PAGE_TITLE})
            seen.push_back(Text(*d, id));
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_SHARE_RECURSIVE), UINT(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_SHARE_FULL_RESOLUTION), UINT(BST_UNCHECKED));
        auto* password = qobject_cast<QLineEdit*>(d->Item(IDC_SHARE_PASSWORD));
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->maxLength(), 15);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        Type(*d, IDC_SHARE_NAME, "Beach");
        CheckDlgButton(d, IDC_SHARE_RECURSIVE, BST_UNCHECKED);
        d->OnOK();
    });
    ASSERT_EQ(RunSharePropertiesDialog(request), IDOK);
    EXPECT_EQ(seen, (std::vector<std::string>{"Summer", "/pictures/Summer/", "My summer"}));
    EXPECT_EQ(request.name, "Beach");
    EXPECT_FALSE(request.recursive);
    EXPECT_EQ(request.password, kStoredHash);

    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<DialogBase*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        Type(*d, IDC_SHARE_NAME, "Lost");
        d->OnCancel();
    });
    EXPECT_EQ(RunSharePropertiesDialog(request), IDCANCEL);
    EXPECT_EQ(request.name, "Beach");
}

TEST_F(ShareDialogs, TheSetPasswordDialogTakesOnlyEqualEntriesOfLettersAndDigits)
{
    const std::string differ = SharingString(IDS_SHARE_PASSWORDS_DIFFER);
    const std::string characters = SharingString(IDS_SHARE_PASSWORD_CHARACTERS);
    const struct {
        const char* name;
        const char* entry;
        const char* again;
        std::vector<std::string> said;
        std::string password; // the text afterwards; "old" when refused
    } cases[] = {
        {"differs only in case", "new1", "NEW1", {differ}, "old"},
        // The comparison comes first: differing entries with a bad character say only that.
        {"differ and bad", "ab-c", "ab-d", {differ}, "old"},
        {"hyphen", "ab-c", "ab-c", {characters}, "old"},
        {"space", "a b", "a b", {characters}, "old"},
        {"not ASCII", "密碼1", "密碼1", {characters}, "old"},
        {"letters and digits", "New1", "New1", {}, "New1"},
        {"empty", "", "", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        COptionsPhotoServerWebserverSetpassDlg dialog;
        dialog.password = "old";
        const int result = Run(dialog, [&](DialogBase& d) {
            EXPECT_EQ(Text(d, IDC_SETPASS_NEW), "old");
            EXPECT_EQ(Text(d, IDC_SETPASS_AGAIN), "old");
            Type(d, IDC_SETPASS_NEW, c.entry);
            Type(d, IDC_SETPASS_AGAIN, c.again);
            d.OnOK();
        });
        EXPECT_EQ(result, c.said.empty() ? IDOK : IDCANCEL);
        EXPECT_EQ(messages, c.said);
        EXPECT_EQ(dialog.password, c.password);
    }
}

TEST_F(ShareDialogs, TheSetPasswordFieldsTakeFifteenTypedCharacters)
{
    COptionsPhotoServerWebserverSetpassDlg dialog;
    std::vector<std::string> shown;
    Run(dialog, [&](DialogBase& d) {
        for (int id : {IDC_SETPASS_NEW, IDC_SETPASS_AGAIN}) {
            QWidget* edit = GetDlgItem(&d, id);
            ASSERT_NE(edit, nullptr);
            for (char c : std::string("abcdefghijklmnop")) {
                const QString text(QChar::fromLatin1(c));
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, text);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (c - 'a'), Qt::NoModifier, text);
                QCoreApplication::sendEvent(edit, &press);
                QCoreApplication::sendEvent(edit, &release);
            }
            shown.push_back(Text(d, id));
        }
        d.OnOK();
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"abcdefghijklmno", "abcdefghijklmno"}));
    EXPECT_EQ(dialog.password, "abcdefghijklmno");
}

} // namespace
