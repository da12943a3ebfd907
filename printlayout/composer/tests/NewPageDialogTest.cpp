#include "ComposerFixture.h"

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Window.h"
#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/NewPageDialog.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Persist.h"
#include "printlayout/papersheet/PaperTypes.h"

#include <QComboBox>
#include <QPointer>

#include <algorithm>

using composertest::ComposerCase;

namespace {

class NewPage : public ComposerCase {
protected:
    void SetUp() override
    {
        ComposerCase::SetUp();
        // A paper-type catalogue of three styles, so that there is a choice besides Letter.
        CPersist(papersheet::kTessalineKey, CPersist::MACHINE).SetString("PageDir", folder.path() + "/");
        CPaperSheetPage catalogue;
        catalogue.AddPaperType(2, 210.0, 297.0, "A4");
        catalogue.AddPaperType(1, 8.5, 11.0, "Letter");
        catalogue.AddPaperType(1, 8.5, 14.0, "Legal");
        ASSERT_EQ(SavePaperTypes(catalogue), 1);
        ASSERT_TRUE(Start(""));
        manager = GetGlobalPageManager();
        for (int lib = 0; lib < manager->GetNumLibs(); ++lib)
            for (int style = 0; style < manager->GetPageNumStyles(lib); ++style) {
                char name[1024] = {};
                manager->GetPageStyleName(lib, style, name, sizeof name);
                styles.emplace_back(name);
            }
        ASSERT_GE(styles.size(), 3u) << "the page library offers too few styles for these tests";
    }
    void TearDown() override
    {
        SetDialogShownHook({});
        CPersist(papersheet::kTessalineKey, CPersist::MACHINE).SetString("PageDir", "");
        ComposerCase::TearDown();
    }

    static void SetLastStyle(const std::string& name)
    {
        ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, kProductKey, "LastNewPageStyle", name));
    }
    int IndexOf(const std::string& name) const
    {
        for (std::size_t i = styles.size(); i-- > 0;)
            if (styles[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    static void Choose(NewPageDialog& dialog, int index)
    {
        dialog.StyleList()->setCurrentIndex(index);
        dialog.OnControlNotify(1005, CBN_SELCHANGE);
    }

    CPageManager* manager = nullptr;
    std::vector<std::string> styles;
};

TEST_F(NewPage, TheLastStyleIsSelectedWhileInstalledElseTheDefault)
{
    const int letter = IndexOf("Letter");
    ASSERT_GE(letter, 0);
    const std::string other = styles[letter == 2 ? 1 : 2];
    const struct {
        const char* label;
        std::string last;
        int expected;
    } cases[] = {
        {"installed", other, IndexOf(other)},
        {"no longer installed", "Gone Style 99", letter},
        {"empty value", "", letter},
    };
    for (const auto& c : cases) {
        SetLastStyle(c.last);
        NewPageDialog dialog(manager);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.StyleList()->count(), static_cast<int>(styles.size())) << c.label;
        EXPECT_EQ(dialog.StyleList()->currentIndex(), c.expected) << c.label;
        ASSERT_NE(dialog.PreviewPage(), nullptr) << c.label;
        EXPECT_EQ(dialog.PreviewPage()->IsInEditor(), 1) << c.label;
        char name[1024] = {};
        EXPECT_EQ(std::string(dialog.PreviewPage()->GetName(name, sizeof name)), styles[c.expected]) << c.label;
    }
}

TEST_F(NewPage, EachSelectionDeletesThePreviousPreviewBeforeMakingTheNext)
{
    const int before = manager->GetNumPages();
    NewPageDialog dialog(manager);
    dialog.OnInitDialog();
    QPointer<CPage> first = dialog.PreviewPage();
    ASSERT_TRUE(first);
    int pagesWhenFirstWent = -1;
    QObject::connect(first.data(), &QObject::destroyed, [&] { pagesWhenFirstWent = manager->GetNumPages(); });
    Choose(dialog, 1);
    QPointer<CPage> second = dialog.PreviewPage();
    Choose(dialog, 2);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(pagesWhenFirstWent, before);
    EXPECT_EQ(manager->GetNumPages(), before + 1);
}

TEST_F(NewPage, TheDialogTakesTheSizeOfTheStylesForm)
{
    NewPageDialog dialog(manager);
    dialog.OnInitDialog();
    QWidget* form = dialog.PreviewPage()->GetPropertiesView();
    ASSERT_NE(form, nullptr);
    EXPECT_GT(form->y(), dialog.StyleList()->geometry().bottom());
    EXPECT_EQ(dialog.size(), QSize(form->width(), form->y() + form->height()));
    EXPECT_LE(dialog.StyleList()->geometry().right(), dialog.width()) << "the style list stays inside the dialog";
}

TEST_F(NewPage, AcceptanceNamesThePreviewsStyleAndCancelEndsTheDialog)
{
    NewPageDialog dialog(manager);
    dialog.OnInitDialog();
    Choose(dialog, 2);
    dialog.OnCommand(NewPageDialog::ID_ACCEPT);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.ChosenStyle(), styles[2]);

    NewPageDialog cancelled(manager);
    cancelled.OnInitDialog();
    cancelled.OnCancel();
    EXPECT_EQ(cancelled.result(), IDCANCEL);
    EXPECT_TRUE(cancelled.ChosenStyle().empty());
}

TEST_F(NewPage, WithoutAPageLibraryTheDialogWarnsAndEndsCancelled)
{
    NewPageDialog dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(dialog.PreviewPage(), nullptr);
}

TEST_F(NewPage, TheRefillMessageSelectsTheLastLibrarysLastStyle)
{
    NewPageDialog dialog(manager);
    dialog.OnInitDialog();
    Message refill;
    refill.message = NewPageDialog::WM_REFILL_STYLES;
    dialog.WindowProc(refill);
    const int lastLib = manager->GetNumLibs() - 1;
    EXPECT_EQ(dialog.StyleList()->count(), static_cast<int>(styles.size()));
    EXPECT_EQ(dialog.StyleList()->currentIndex(), manager->GetPageNumStyles(lastLib) - 1);
    ASSERT_NE(dialog.PreviewPage(), nullptr);
}

// Accepts the dialog on the style at index once it is shown.
void AcceptWhenShown(int index)
{
    SetDialogShownHook([index](HWND window) {
        if (auto* dialog = dynamic_cast<NewPageDialog*>(WidgetFromHandle(window))) {
            dialog->StyleList()->setCurrentIndex(index);
            dialog->OnControlNotify(1005, CBN_SELCHANGE);
            dialog->OnCommand(NewPageDialog::ID_ACCEPT);
        }
    });
}

TEST_F(NewPage, TheNewCommandOpensAPageOfTheChosenStyleAndRemembersIt)
{
    AcceptWhenShown(2);
    const std::size_t windows = Frame()->Children().size();
    Frame()->RouteCommand(ID_TC_NEW);
    ASSERT_EQ(Frame()->Children().size(), windows + 1);
    CPage* page = Frame()->ActiveChild()->View()->GetPage();
    ASSERT_NE(page, nullptr);
    char name[1024] = {};
    EXPECT_EQ(std::string(page->GetName(name, sizeof name)), styles[2]);
    std::string last;
    ASSERT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kProductKey, "LastNewPageStyle", 1024, &last));
    EXPECT_EQ(last, styles[2]);
    EXPECT_TRUE(messages.empty());

    // The next dialog starts on the remembered style.
    NewPageDialog next(manager);
    next.OnInitDialog();
    EXPECT_EQ(next.StyleList()->currentIndex(), IndexOf(styles[2]));
}

TEST_F(NewPage, ACancelledDialogOpensNoWindowAndKeepsTheLastStyle)
{
    SetLastStyle("Kept");
    SetDialogShownHook([](HWND window) {
        if (auto* dialog = dynamic_cast<NewPageDialog*>(WidgetFromHandle(window)))
            dialog->OnCommand(NewPageDialog::ID_CANCEL);
    });
    const std::size_t windows = Frame()->Children().size();
    Frame()->RouteCommand(ID_TC_NEW);
    EXPECT_EQ(Frame()->Children().size(), windows);
    std::string last;
    ASSERT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kProductKey, "LastNewPageStyle", 1024, &last));
    EXPECT_EQ(last, "Kept");
}

TEST_F(NewPage, AnAcceptedDialogWithoutAPreviewReportsTheFailureAndOpensNoWindow)
{
    SetLastStyle("Kept");
    AcceptWhenShown(-1);
    const std::size_t windows = Frame()->Children().size();
    Frame()->RouteCommand(ID_TC_NEW);
    EXPECT_EQ(Frame()->Children().size(), windows);
    EXPECT_EQ(messages, std::vector<std::string>{ComposerString(IDS_TC_NEW_PAGE_FAILED)});
    std::string last;
    ASSERT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kProductKey, "LastNewPageStyle", 1024, &last));
    EXPECT_EQ(last, "Kept");
}

// With page libraries but no style among them (no page folder in the settings, as before the
// suite is registered), the dialog would show a bare list with nothing to choose and no button:
// it warns and ends.
TEST_F(NewPage, WithoutAPageStyleTheDialogWarnsAndEndsCancelled)
{
    CPersist(papersheet::kTessalineKey, CPersist::MACHINE).SetString("PageDir", "");
    int styles = 0;
    for (int lib = 0; lib < manager->GetNumLibs(); ++lib)
        styles += std::max(0, manager->GetPageNumStyles(lib));
    ASSERT_EQ(styles, 0) << "a library still offers a style";
    bool shown = false;
    SetDialogShownHook([&shown](HWND window) {
        shown = true;
        if (auto* dialog = dynamic_cast<NewPageDialog*>(WidgetFromHandle(window)))
            dialog->OnCommand(NewPageDialog::ID_CANCEL);
    });
    NewPageDialog dialog(manager);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(shown);
    EXPECT_EQ(messages, std::vector<std::string>{ComposerString(IDS_TC_NO_PAGE_TYPE)});
}

} // namespace
