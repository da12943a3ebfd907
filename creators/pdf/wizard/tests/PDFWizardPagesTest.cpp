// The wizard's pages: the sequence each choice installs, the picture list and its buttons, the
// slide-show and file options with their checks, the transition list, and a whole run to the
// build page with the sheet held open while it builds.
#include "creators/pdf/wizard/tests/PdfWizardTestSupport.h"

#include "creators/album/CorvantineListLinks.h"
#include "creators/album/QuivoFileList.h"
#include "creators/pdf/wizard/PDFWizardResources.h"
#include "platform/ui/LayoutCheck.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QFontMetrics>
#include <QTimer>

namespace pdfwizardtest {
namespace {

class PdfPagesTest : public PdfWizardTest {
protected:
    static void Next(PDFWizard& wizard)
    {
        wizard.PressNext();
        uitest::RunPending();
    }
    static void Back(PDFWizard& wizard)
    {
        wizard.PressBack();
        uitest::RunPending();
    }
    static void Choose(PDFWizard& wizard, int radio)
    {
        for (int id : {IDC_PDF_SLIDE_SHOW, IDC_PDF_ALL_IN_ONE, IDC_PDF_ONE_EACH})
            CheckDlgButton(&wizard.IntroPage(), id, id == radio ? BST_CHECKED : BST_UNCHECKED);
    }
    static std::vector<std::string> Listed(PDFWizard& wizard)
    {
        std::vector<std::string> names;
        CDirRefTable entries;
        if (CQuivoFileList* list = wizard.FilesPage().List())
            list->CopyEntries(entries);
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            names.push_back(entries[i]->GetName());
        return names;
    }
    static std::vector<PropertyPage*> Pages(PDFWizard& wizard)
    {
        std::vector<PropertyPage*> pages;
        for (int i = 0; i < wizard.PageCount(); ++i)
            pages.push_back(wizard.Page(i));
        return pages;
    }
    static bool NextEnabled(PDFWizard& wizard) { return wizard.Button(ID_WIZNEXT)->isEnabled(); }
    static void TypeInto(PropertyPage& page, int id, const std::string& text)
    {
        SetDlgItemText(&page, id, text.c_str());
        uitest::RunPending();
    }
};

TEST_F(PdfPagesTest, EachChoiceInstallsItsPagesAndTheListKeepsOnlyStillPictures)
{
    browser_->selection = {Entry(Picture("a.png")), Entry(TextFile("clip.mp4")), Entry(Picture("b.png")),
                           Entry(Picture("c.png"))};
    auto wizard = Open();
    EXPECT_EQ(wizard->PageCount(), 5);
    Next(*wizard);
    EXPECT_EQ(Pages(*wizard), (std::vector<PropertyPage*>{&wizard->IntroPage(), &wizard->FilesPage(),
                                                           &wizard->FileSettingsPage(), &wizard->TransitionPage(),
                                                           &wizard->BuildPage()}));
    EXPECT_EQ(Listed(*wizard), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_TRUE(GetDlgItem(&wizard->FilesPage(), IDC_PDF_UP)->isVisibleTo(&wizard->FilesPage()));

    // One file per picture: no order to set, so no move buttons; the list comes back from the
    // wizard's pictures.
    Back(*wizard);
    Choose(*wizard, IDC_PDF_ONE_EACH);
    Next(*wizard);
    EXPECT_EQ(Pages(*wizard), (std::vector<PropertyPage*>{&wizard->IntroPage(), &wizard->FilesPage(),
                                                           &wizard->ConvertPage(), &wizard->BuildPage()}));
    EXPECT_EQ(Listed(*wizard), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_FALSE(GetDlgItem(&wizard->FilesPage(), IDC_PDF_UP)->isVisibleTo(&wizard->FilesPage()));
    EXPECT_FALSE(GetDlgItem(&wizard->FilesPage(), IDC_PDF_DOWN)->isVisibleTo(&wizard->FilesPage()));
}

// On every page of both sequences Alt and a letter reach one control with the sheet's own
// buttons: the Browse buttons of the last options pages took the B of 上一步.
TEST_F(PdfPagesTest, EachPageAndTheSheetsButtonsGiveEachLetterToOneControl)
{
    struct Sequence {
        int choice; // 0: the choice the wizard starts with
        int pages;
    };
    browser_->selection = {Entry(Picture("a.png")), Entry(Picture("b.png"))};
    for (const Sequence sequence : {Sequence{0, 4}, Sequence{IDC_PDF_ONE_EACH, 3}}) {
        SCOPED_TRACE(sequence.choice);
        auto wizard = Open();
        if (sequence.choice)
            Choose(*wizard, sequence.choice);
        for (int page = 0; page < sequence.pages; ++page) {
            if (page)
                Next(*wizard);
            ASSERT_EQ(wizard->ActiveIndex(), page);
            std::string found;
            for (const std::string& clash : AccessKeyClashes(wizard.get()))
                found += clash + "\n";
            EXPECT_EQ(found, "") << "page " << page;
        }
    }
}

TEST_F(PdfPagesTest, AddSkipsListedPicturesAndTellsOnceOfUnsupportedOnes)
{
    const std::string a = Picture("a.png");
    browser_->selection = {Entry(a)};
    auto wizard = Open();
    Next(*wizard);
    wizard->FilesPage().itemChooser = [&](std::vector<std::string>* paths) {
        *paths = {a, TextFile("one.txt"), Picture("b.png"), TextFile("two.mp4"), a};
        return true;
    };
    wizard->FilesPage().OnAdd();
    EXPECT_EQ(Listed(*wizard), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(messages_, std::vector<std::string>{PDFWizardString(IDS_PDF_UNSUPPORTED_FILES)});

    // An empty list cannot go on.
    wizard->FilesPage().List()->SelectAll();
    wizard->FilesPage().OnRemove();
    uitest::RunPending();
    EXPECT_FALSE(NextEnabled(*wizard));
}

TEST_F(PdfPagesTest, SlideShowOptionsCorrectTimeAndPathAndRefuseAMissingFolderOnNo)
{
    browser_->selection = {Entry(Picture("a.png")), Entry(Picture("b.png"))};
    auto wizard = Open();
    Next(*wizard);
    Next(*wizard);
    Next(*wizard);
    PDFTransitionPage& page = wizard->TransitionPage();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), &page);

    TypeInto(page, IDC_PDF_DELAY, "0");
    EXPECT_EQ(page.delay, 1);
    EXPECT_EQ(page.transitionTime, 1);
    EXPECT_EQ(GetDlgItemText(&page, IDC_PDF_DELAY), "1");
    EXPECT_EQ(messages_, std::vector<std::string>{PDFWizardString(IDS_PDF_TIME_AT_LEAST_ONE)});

    TypeInto(page, IDC_PDF_OUTPUT, "");
    EXPECT_FALSE(NextEnabled(*wizard));

    messages_.clear();
    const std::string missing = out_.file("new/show");
    TypeInto(page, IDC_PDF_OUTPUT, missing);
    EXPECT_TRUE(NextEnabled(*wizard));
    answers_ = {IDNO};
    Next(*wizard);
    EXPECT_EQ(wizard->Page(wizard->ActiveIndex()), &page);
    EXPECT_EQ(GetDlgItemText(&page, IDC_PDF_OUTPUT), missing + ".pdf");
    EXPECT_EQ(messages_, std::vector<std::string>{PDFWizardString(IDS_PDF_CREATE_FOLDER)});
    EXPECT_FALSE(std::filesystem::exists(out_.file("new")));

    // Yes makes the folder and the page lets the user on.
    messages_.clear();
    answers_ = {IDYES};
    Next(*wizard);
    EXPECT_EQ(wizard->Page(wizard->ActiveIndex()), &wizard->BuildPage());
    EXPECT_TRUE(std::filesystem::is_directory(out_.file("new")));
    EXPECT_EQ(wizard->TransitionPage().outputPath, missing + ".pdf");
}

TEST_F(PdfPagesTest, FolderModeMakesAMissingFolderAndTakesItBackOnNo)
{
    browser_->selection = {Entry(Picture("a.png"))};
    auto wizard = Open();
    Choose(*wizard, IDC_PDF_ONE_EACH);
    Next(*wizard);
    Next(*wizard);
    PDFConvertPage& page = wizard->ConvertPage();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), &page);
    EXPECT_EQ(page.mode, PDFConvertPage::kFolderMode);

    const std::string folder = out_.file("pictures");
    // The folder exists while the question is asked.
    bool existedWhileAsked = false;
    SetMessageBoxHook([&](QMessageBox& box) {
        messages_.push_back(box.text().toStdString());
        existedWhileAsked = std::filesystem::is_directory(folder);
        return int(IDNO);
    });
    TypeInto(page, IDC_PDF_OUTPUT, folder);
    Next(*wizard);
    EXPECT_TRUE(existedWhileAsked);
    EXPECT_EQ(messages_, std::vector<std::string>{PDFWizardString(IDS_PDF_CREATE_FOLDER)});
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(wizard->Page(wizard->ActiveIndex()), &page);
}

TEST_F(PdfPagesTest, FileOptionsRefuseAnEmptyNameAtOnce)
{
    browser_->selection = {Entry(Picture("a.png"))};
    auto wizard = Open();
    Choose(*wizard, IDC_PDF_ALL_IN_ONE);
    Next(*wizard);
    Next(*wizard);
    PDFConvertPage& page = wizard->ConvertPage();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), &page);
    EXPECT_EQ(page.mode, PDFConvertPage::kFileMode);

    // No question of overwriting: an empty name is no path at all.
    TypeInto(page, IDC_PDF_OUTPUT, "");
    Next(*wizard);
    EXPECT_EQ(messages_, std::vector<std::string>{PDFWizardString(IDS_PDF_INVALID_PATH)});
    EXPECT_EQ(wizard->Page(wizard->ActiveIndex()), &page);
}

TEST_F(PdfPagesTest, TransitionListShowsRandomAndNothingForNone)
{
    browser_->selection = {Entry(Picture("a.png")), Entry(Picture("b.png"))};
    auto wizard = Open();
    Next(*wizard);
    Next(*wizard);
    PDFFileSettingsPage& page = wizard->FileSettingsPage();
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), &page);
    page.transitionDialog = [](int* transition, bool* applyToAll, std::string* name) {
        *transition = -2;
        *applyToAll = false;
        name->clear();
        return true;
    };
    page.OnTransitionLink(0);
    EXPECT_EQ(wizard->GetPictures()[0]->transition, -2);
    EXPECT_EQ(wizard->GetPictures()[1]->transition, -1);

    CCorvantineListBox* list = page.ListBox();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    const QFontMetrics metrics(list->font());
    EXPECT_EQ(list->LinkValue(*list->GetFile(0), kLinkTransition, metrics, 200), "<Random>");
    EXPECT_EQ(list->LinkValue(*list->GetFile(1), kLinkTransition, metrics, 200), "");
    EXPECT_FALSE(list->IsLinkShown(kLinkCaption));

    // The apply-to-all box gives every picture the choice and its name.
    page.transitionDialog = [](int* transition, bool* applyToAll, std::string* name) {
        *transition = 3;
        *applyToAll = true;
        *name = "Wipe";
        return true;
    };
    page.OnTransitionLink(1);
    for (std::int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(wizard->GetPictures()[i]->transition, 3);
        EXPECT_EQ(list->LinkValue(*list->GetFile(i), kLinkTransition, metrics, 200), "Wipe");
    }
    EXPECT_FALSE(list->IsLinkShown(kLinkAudio));
    if (const char* shots = std::getenv("LUMVEX_PDF_SCREENSHOTS")) {
        wizard->show();
        uitest::RunPending();
        wizard->grab().save(QString::fromUtf8(shots) + "-picture-settings.png");
    }
}

TEST_F(PdfPagesTest, AWholeRunBuildsAndTheSheetStaysOpenWhileItDoes)
{
    browser_->selection = {Entry(Picture("a.png")), Entry(Picture("b.png"))};
    auto wizard = Open();
    wizard->show();
    Choose(*wizard, IDC_PDF_ALL_IN_ONE);
    Next(*wizard);
    Next(*wizard);
    const std::string output = out_.file("all.pdf");
    TypeInto(wizard->ConvertPage(), IDC_PDF_OUTPUT, output);

    bool closedDuringBuild = true;
    bool done = false;
    bool ok = false;
    QEventLoop loop;
    // Once the build has begun, the next picture's pump lets this through: the user presses
    // Escape and the close box.
    auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(&wizard->BuildPage(), IDC_PDF_PROGRESS));
    ASSERT_TRUE(bar);
    bool asked = false;
    QObject::connect(bar, &QProgressBar::valueChanged, wizard.get(), [&] {
        if (asked || !wizard->IsBuilding())
            return;
        asked = true;
        QTimer::singleShot(0, wizard.get(), [&] {
            EXPECT_TRUE(wizard->IsBuilding());
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(wizard.get(), &escape);
            wizard->close();
        });
    });
    wizard->BuildPage().built = [&](bool result) {
        ok = result;
        done = true;
        loop.quit();
    };
    std::vector<std::string> opened;
    wizard->BuildPage().opener = [&](const std::string& path) { opened.push_back(path); };
    Next(*wizard);
    if (!done)
        loop.exec();
    uitest::RunPending();
    closedDuringBuild = !wizard->isVisible();
    EXPECT_TRUE(wizard->Button(ID_WIZFINISH)->isEnabled());
    EXPECT_TRUE(wizard->Button(ID_WIZBACK)->isEnabled());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(closedDuringBuild);
    EXPECT_TRUE(std::filesystem::exists(output));
    CheckWithTools(output);
    QWidget* launch = GetDlgItem(&wizard->BuildPage(), IDC_PDF_LAUNCH);
    EXPECT_TRUE(launch->isVisibleTo(&wizard->BuildPage()));
    wizard->BuildPage().OnLaunch();
    EXPECT_EQ(opened, std::vector<std::string>{output});
    EXPECT_EQ(GetDlgItemText(&wizard->BuildPage(), IDC_PDF_STATUS), PDFWizardString(IDS_PDF_STATUS_DONE));
    if (const char* shots = std::getenv("LUMVEX_PDF_SCREENSHOTS"))
        wizard->grab().save(QString::fromUtf8(shots) + "-build.png");
}

} // namespace
} // namespace pdfwizardtest
