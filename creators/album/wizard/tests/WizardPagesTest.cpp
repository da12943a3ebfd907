// The album wizard's frame and first pages: the page sequence each output kind installs, the
// start page's projects, the picture page's first fill, its Next rule and Add, the album table
// that follows the list, and the burn request's path when the browser is gone.

#include "creators/album/wizard/tests/WizardTestSupport.h"

#include "creators/album/wizard/CorvantineOutputPages.h"
#include "creators/album/wizard/WizardResources.h"
#include "core/ProgramHelp.h"
#include "platform/ui/LayoutCheck.h"
#include "testsupport/Tools.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>

#include <map>
#include <string>
#include <vector>

namespace wizardtest {
namespace {

// The start page's letters and the sheet's buttons' letters are all different, so that Alt+N
// goes to the next page (it once only moved to the new-show choice, which had N too).
TEST_F(WizardTest, TheStartPageSharesNoLetterWithTheSheetsButtons)
{
    auto wizard = Open();
    std::map<QChar, std::vector<std::string>> letters;
    for (QAbstractButton* button : wizard->findChildren<QAbstractButton*>()) {
        const QString text = button->text();
        const int at = text.indexOf(QLatin1Char('&'));
        if (at < 0 || at + 1 >= text.size() || !button->isVisibleTo(wizard.get()))
            continue;
        letters[text.at(at + 1).toUpper()].push_back(text.toStdString());
    }
    for (const auto& [letter, texts] : letters)
        EXPECT_EQ(texts.size(), 1u) << "the letter " << QString(letter).toStdString() << " is shared by "
                                    << testing::PrintToString(texts);
    EXPECT_EQ(letters.count(QLatin1Char('N')), 1u) << "Next keeps N";
}

// On every page of both sequences, and on each tab of the settings page, Alt and a letter reach
// one control with the sheet's own buttons: the Browse buttons took the B of 上一步 and the
// footer's font button the N of 下一步.
TEST_F(WizardTest, EachPageAndTheSheetsButtonsGiveEachLetterToOneControl)
{
    Select({Picture("a.png"), Picture("b.png")});
    for (const int kind : {IDC_CV_KIND_PROGRAM, IDC_CV_KIND_FLASH}) {
        SCOPED_TRACE(kind);
        auto wizard = Open();
        const auto clashes = [&wizard] {
            std::string found;
            for (const std::string& clash : AccessKeyClashes(wizard.get()))
                found += clash + "\n";
            return found;
        };
        CheckDlgButton(&wizard->IntroPage(), IDC_CV_KIND_PROGRAM, BST_UNCHECKED);
        CheckDlgButton(&wizard->IntroPage(), kind, BST_CHECKED);
        for (int step = 0; step < 5; ++step) {
            EXPECT_EQ(clashes(), "") << "page " << wizard->ActiveIndex();
            if (wizard->Page(wizard->ActiveIndex()) == &wizard->SettingsPage()) {
                auto* tabs = wizard->SettingsPage().findChild<QTabBar*>();
                ASSERT_TRUE(tabs);
                const QPointF at = tabs->tabRect(1).center();
                for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QMouseEvent click(type, at, tabs->mapToGlobal(at), Qt::LeftButton,
                                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                      Qt::NoModifier);
                    QCoreApplication::sendEvent(tabs, &click);
                }
                uitest::RunPending();
                ASSERT_EQ(tabs->currentIndex(), 1);
                EXPECT_EQ(clashes(), "") << "the text tab";
            }
            if (step < 4)
                Next(*wizard);
        }
        EXPECT_EQ(wizard->ActiveIndex(), 4) << "on the output page";
    }
}

TEST_F(WizardTest, LeavingTheStartPageInstallsOnlyTheLastKindsSequence)
{
    auto wizard = Open();
    CCorvantineIntroPage& intro = wizard->IntroPage();
    EXPECT_EQ(wizard->PageCount(), 4);
    EXPECT_FALSE(wizard->Button(ID_WIZBACK)->isEnabled());

    CheckDlgButton(&intro, IDC_CV_KIND_PROGRAM, BST_UNCHECKED);
    CheckDlgButton(&intro, IDC_CV_KIND_SAVER, BST_CHECKED);
    Next(*wizard);
    const std::vector<PropertyPage*> program{&intro,
                                             &wizard->FilesPage(),
                                             &wizard->FileSettingsPage(),
                                             &wizard->SettingsPage(),
                                             &wizard->OutputPage(),
                                             &wizard->BuildPage()};
    EXPECT_EQ(Pages(*wizard), program);
    EXPECT_EQ(wizard->GetOutputKind(), kCorvantineScreenSaver);

    Back(*wizard);
    CheckDlgButton(&intro, IDC_CV_KIND_SAVER, BST_UNCHECKED);
    CheckDlgButton(&intro, IDC_CV_KIND_FLASH, BST_CHECKED);
    Next(*wizard);
    const std::vector<PropertyPage*> flash{&intro,
                                           &wizard->FilesPage(),
                                           &wizard->FileSettingsPage(),
                                           &wizard->FlashSettingsPage(),
                                           &wizard->FlashOutputPage(),
                                           &wizard->BuildPage()};
    EXPECT_EQ(Pages(*wizard), flash);
    EXPECT_EQ(wizard->PageIndex(&wizard->SettingsPage()), -1);
    EXPECT_EQ(wizard->PageIndex(&wizard->OutputPage()), -1);

    std::vector<int> topics;
    SetProgramHelpOpener([&](int topic) {
        topics.push_back(topic);
        return LONG(0);
    });
    wizard->PressHelp();
    SetProgramHelpOpener({});
    EXPECT_EQ(topics, std::vector<int>{CCorvantineWizard::kHelpContext});

    // Back to a program again: the settings page returns, once.
    Back(*wizard);
    CheckDlgButton(&intro, IDC_CV_KIND_FLASH, BST_UNCHECKED);
    CheckDlgButton(&intro, IDC_CV_KIND_PROGRAM, BST_CHECKED);
    Next(*wizard);
    EXPECT_EQ(Pages(*wizard), program);
}

TEST_F(WizardTest, StartPageReportsMissingProjectsAndPicturesAndSelectsTheLoadedKind)
{
    const std::string project = dir_.file("show.vrk");
    {
        Select({Picture("p/a.png"), Picture("p/b.png"), Picture("p/c.png"), Picture("p/d.png")});
        auto wizard = Open();
        CheckDlgButton(&wizard->IntroPage(), IDC_CV_KIND_PROGRAM, BST_UNCHECKED);
        CheckDlgButton(&wizard->IntroPage(), IDC_CV_KIND_SAVER, BST_CHECKED);
        Next(*wizard);
        Next(*wizard);
        ASSERT_EQ(AlbumNames(*wizard).size(), 4u);
        ASSERT_TRUE(wizard->SaveProject(project.c_str()));
    }
    std::filesystem::remove(dir_.file("p/b.png"));
    std::filesystem::remove(dir_.file("p/d.png"));
    browser_->selection.clear();

    auto wizard = Open();
    CCorvantineIntroPage& intro = wizard->IntroPage();
    CheckDlgButton(&intro, IDC_CV_NEW_SHOW, BST_UNCHECKED);
    CheckDlgButton(&intro, IDC_CV_LOAD_SHOW, BST_CHECKED);
    intro.OnLoadShow();
    EXPECT_FALSE(IsWindowEnabled(WindowHandle(GetDlgItem(&intro, IDC_CV_KIND_PROGRAM))));

    const std::string gone = dir_.file("gone.vrk");
    SetDlgItemText(&intro, IDC_CV_RECENT, gone.c_str());
    Next(*wizard);
    EXPECT_EQ(wizard->ActiveIndex(), 0);
    EXPECT_EQ(messages_, std::vector<std::string>{"找不到專案檔 " + gone + "。"});

    messages_.clear();
    SetDlgItemText(&intro, IDC_CV_RECENT, project.c_str());
    Next(*wizard);
    EXPECT_EQ(messages_, std::vector<std::string>{"專案中有 2 個檔案已不存在，已從相簿中移除。"});
    EXPECT_EQ(wizard->ActiveIndex(), 1);
    EXPECT_EQ(Listed(*wizard), (std::vector<std::string>{"a.png", "c.png"}));
    EXPECT_EQ(IsDlgButtonChecked(&intro, IDC_CV_KIND_SAVER), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(&intro, IDC_CV_KIND_PROGRAM), BST_UNCHECKED);
    EXPECT_EQ(wizard->GetOutputKind(), kCorvantineScreenSaver);
    EXPECT_EQ(wizard->GetProjectPath(), project);
    EXPECT_STREQ(wizard->GetOptions().GetRecentFiles()[0], project.c_str());
}

TEST_F(WizardTest, FirstFillListsEachFoldersSortedPicturesThenTheSingleFiles)
{
    Picture("one/b.png");
    Picture("one/a.png");
    TextFile("one/notes.txt");
    Picture("two/d.bmp");
    Picture("two/c.png");
    Select({dir_.file("one"), Picture("z.png"), dir_.file("two")});
    Select({Picture("basket.png")}, 1);

    auto wizard = Open();
    Next(*wizard);
    EXPECT_EQ(Listed(*wizard), (std::vector<std::string>{"a.png", "b.png", "c.png", "d.bmp", "z.png"}));

    // From the image basket when the browser asks for it.
    auto basket = Open();
    basket->UseImageBasket();
    Next(*basket);
    EXPECT_EQ(Listed(*basket), std::vector<std::string>{"basket.png"});
}

TEST_F(WizardTest, NextNeedsTwoPicturesOrOneOfSeveralPages)
{
    const std::string single = Picture("single.png");
    const std::string page = Picture("page.png");
    const std::string tiff = dir_.file("three.tif");
    testsupport::RunTool({"convert", page, page, page, tiff}, "", dir_.file("convert.out"));
    struct Case {
        std::vector<std::string> pictures;
        bool next;
    } cases[] = {
        {{single}, false},
        {{tiff}, true},
        {{single, page}, true},
        {{}, false},
    };
    for (const Case& c : cases) {
        browser_->selection.clear();
        Select(c.pictures);
        auto wizard = Open();
        Next(*wizard);
        SCOPED_TRACE(c.pictures.empty() ? std::string("none") : c.pictures[0]);
        EXPECT_TRUE(wizard->Button(ID_WIZBACK)->isEnabled());
        EXPECT_EQ(wizard->Button(ID_WIZNEXT)->isEnabled(), c.next);
    }
}

TEST_F(WizardTest, AddSkipsListedPicturesSilentlyAndReportsUnsupportedOnes)
{
    const std::string a = Picture("a.png");
    Select({a});
    auto wizard = Open();
    Next(*wizard);
    CCorvantineFilesPage& files = wizard->FilesPage();

    files.itemChooser = [&](std::vector<std::string>* paths) {
        *paths = {a};
        return true;
    };
    files.OnAdd();
    uitest::RunPending();
    EXPECT_EQ(Listed(*wizard), std::vector<std::string>{"a.png"});
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(wizard->Button(ID_WIZNEXT)->isEnabled());

    const std::string b = Picture("b.png");
    const std::string text = TextFile("notes.txt");
    files.itemChooser = [&](std::vector<std::string>* paths) {
        *paths = {b, text, a, b};
        return true;
    };
    files.OnAdd();
    uitest::RunPending();
    EXPECT_EQ(Listed(*wizard), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(messages_, std::vector<std::string>{"部分選取的檔案不是支援的圖像格式，這些檔案沒有加入。"});
    EXPECT_TRUE(wizard->Button(ID_WIZNEXT)->isEnabled());
}

TEST_F(WizardTest, RemovingAPictureKeepsTheOthersSettings)
{
    Select({Picture("a.png"), Picture("b.png"), Picture("c.png")});
    auto wizard = Open();
    Next(*wizard);
    Next(*wizard);
    ASSERT_EQ(AlbumNames(*wizard), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    CorvantineFileTable& album = wizard->GetAlbumFiles();
    for (std::int32_t i = 0; i < album.GetCount(); ++i) {
        album[i]->caption = "caption " + album[i]->entry->GetName();
        album[i]->transition = 10 + i;
    }

    Back(*wizard);
    CQuivoFileList* list = wizard->FilesPage().List();
    list->GetListCtrl()->SetItemSelected(1, true);
    wizard->FilesPage().OnRemove();
    Next(*wizard);
    ASSERT_EQ(AlbumNames(*wizard), (std::vector<std::string>{"a.png", "c.png"}));
    EXPECT_EQ(album[0]->caption, "caption a.png");
    EXPECT_EQ(album[0]->transition, 10);
    EXPECT_EQ(album[1]->caption, "caption c.png");
    EXPECT_EQ(album[1]->transition, 12);
}

// The path to burn travels as an owned payload: the browser gets it, and when the browser is
// gone first it is freed, not leaked (the leak checker watches).
TEST_F(WizardTest, BurnRequestCarriesThePathAndFreesItWhenTheBrowserIsGone)
{
    auto parent = std::make_unique<QWidget>();
    std::vector<std::string> burnt;
    SetMessageProc(WindowHandle(parent.get()), [&](Message& message) -> LRESULT {
        if (const std::string* path = message.PayloadAs<std::string>(); path && message.message == kCorvantineBurnMessage)
            burnt.push_back(*path);
        return 0;
    });
    {
        CCorvantineWizard wizard(browser_.get(), parent.get());
        wizard.SetOutputPath("/tmp/show.exe");
        wizard.BurnOutput();
        uitest::RunPending();
        EXPECT_EQ(burnt, std::vector<std::string>{"/tmp/show.exe"});
        wizard.BurnOutput();
    }
    parent.reset();
    uitest::RunPending();
    EXPECT_EQ(burnt.size(), 1u);
}

} // namespace
} // namespace wizardtest

namespace wizardtest {
namespace {

// The per-picture page lists the album; a Flash movie shows no caption or sound links; a
// transition chosen for all reaches every picture, and a click past the album does nothing.
TEST_F(WizardTest, PerPicturePageListsTheAlbumAndSetsTransitions)
{
    Select({Picture("a.png"), Picture("b.png"), Picture("c.png")});
    for (int kind : {kCorvantineProgram, kCorvantineFlash}) {
        SCOPED_TRACE(kind);
        auto wizard = Open();
        CheckDlgButton(&wizard->IntroPage(), IDC_CV_KIND_PROGRAM, kind == kCorvantineProgram ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(&wizard->IntroPage(), IDC_CV_KIND_FLASH, kind == kCorvantineFlash ? BST_CHECKED : BST_UNCHECKED);
        Next(*wizard);
        Next(*wizard);
        CCorvantineFileSettingsPage& page = wizard->FileSettingsPage();
        ASSERT_TRUE(page.ListBox());
        EXPECT_EQ(page.ListBox()->count(), 3);
        EXPECT_EQ(page.ListBox()->IsLinkShown(kLinkCaption), kind != kCorvantineFlash);
        EXPECT_EQ(page.ListBox()->IsLinkShown(kLinkAudio), kind != kCorvantineFlash);
        EXPECT_TRUE(page.ListBox()->IsLinkShown(kLinkTransition));
        EXPECT_TRUE(wizard->Button(ID_WIZNEXT)->isEnabled());

        std::vector<int> modes;
        page.transitionDialog = [&](int mode, int* transition, bool* all, std::string* name) {
            modes.push_back(mode);
            *transition = 4;
            *all = modes.size() == 1;
            *name = "Wipe";
            return true;
        };
        CorvantineFileTable& album = wizard->GetAlbumFiles();
        EXPECT_EQ(SendMessage(WindowHandle(&page), kCorvantineLinkClickedMessage, 1, kLinkTransition), 0);
        for (std::int32_t i = 0; i < album.GetCount(); ++i)
            EXPECT_EQ(album[i]->transitionName, "Wipe");
        album[0]->transition = -1;
        page.transitionDialog = [&](int mode, int* transition, bool* all, std::string* name) {
            *transition = 7;
            *all = false;
            *name = "Fade";
            return true;
        };
        page.OnItemSetting(0, kLinkTransition);
        EXPECT_EQ(album[0]->transition, 7);
        EXPECT_EQ(album[1]->transition, 4);
        EXPECT_EQ(page.OnItemSetting(3, kLinkTransition), 0); // past the album: nothing
        EXPECT_EQ(modes, std::vector<int>{kind == kCorvantineFlash ? 1 : 0});
        EXPECT_EQ(page.OnItemSetting(0, 5), 1);
    }
}

} // namespace
} // namespace wizardtest
