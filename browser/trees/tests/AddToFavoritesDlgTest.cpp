// The favourites name: the proposal loses the characters a name may not hold, OK waits for a
// name, and a bad name keeps the dialog open with the message.

#include "browser/trees/AddToFavoritesDlg.h"

#include "platform/ui/TestHarness.h"

#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

TEST(FavoriteName, TheProposalLosesTheForbiddenCharacters)
{
    EXPECT_EQ(ProposedFavoriteName("What? Now: yes"), "What Now yes");
    EXPECT_EQ(ProposedFavoriteName("\"q\"<a>|b*/\\c"), "qabc");
    EXPECT_EQ(ProposedFavoriteName("beach.jpg"), "beach.jpg");
}

TEST(FavoriteName, OkWaitsForANameAndRefusesABadOne)
{
    uitest::TestApplication();
    std::vector<std::string> shown;
    SetMessageBoxHook([&](QMessageBox& box) {
        shown.push_back(box.text().toStdString());
        return IDOK;
    });
    CAddToFavoritesDlg dialog(nullptr, nullptr, DirEntryRefCountPtr());
    dialog.OnInitDialog();
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(&dialog, CAddToFavoritesDlg::IDC_FAVORITE_NAME));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(GetDlgItem(&dialog, IDOK)->isEnabled());
    edit->setText("..");
    EXPECT_TRUE(GetDlgItem(&dialog, IDOK)->isEnabled());
    dialog.OnOK();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find('|'), std::string::npos);
    EXPECT_TRUE(dialog.GetName().empty());
    edit->setText(" Trip ");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.GetName(), "Trip");
    SetMessageBoxHook({});
}

} // namespace
