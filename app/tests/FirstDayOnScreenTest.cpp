// A new user's first day with the suite, on a real X server, from an empty home and an empty
// catalogue with three pictures in a folder of the home, through the menus, the keys and clicks
// on what the windows show: the folder is browsed from the address bar; a PDF is made of two
// selected pictures and a stand-alone show of them; the photo editor, started from the browser's
// Tools menu, saves the picture with an effect as a PNG and is quit from its File menu; a picture
// gets a keyword (Ctrl+K); the folder is catalogued by the wizard; a quick search finds a picture
// by its name and one by the keyword; the calendar shows their month; a click in the Folders
// tree leaves the search for the folder; a picture is seen in the viewer with its properties
// and the browser comes back; the browser is quit from its File menu and the program ends. The
// machine's settings file was made by another user (a program run as root left it holding its
// plug-in cache, read-only for this user). Skipped where Xvfb or xdotool is missing.

#include "AppTestSupport.h"
#include "BrowserSteps.h"
#include "OnScreenSteps.h"

#include "core/RegKey.h"
#include "creators/album/QuivoFileList.h"
#include "creators/album/wizard/CorvantineOutputPages.h"
#include "creators/album/wizard/CorvantineWizard.h"
#include "creators/album/wizard/WizardResources.h"
#include "creators/pdf/wizard/PDFPages.h"
#include "creators/pdf/wizard/PDFWizard.h"
#include "creators/pdf/wizard/PDFWizardResources.h"
#include "platform/base/Time.h"
#include "platform/ui/DialogTemplates.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/RunningProgram.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace first_day_on_screen_test {

namespace {

namespace fs = std::filesystem;
using apptest::ClickOn;
using apptest::Keys;
using apptest::Steps;
using apptest::Type;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;
const char kKeyword[] = "seaside";
const char kEditorName[] = "QORPhotoEditor3";
const char kEditorTitle[] = "QOR Photo Editor";

TEST(FirstDayOnScreen, ANewUsersDayFromTheFirstBrowseToTheLastExit)
{
    testsupport::RunOnScreenCase({.filter = "FirstDayOnScreenRun.DISABLED_TheWholeDay",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None,
                                  // About 25 s alone; room for a machine busy with other entries.
                                  .limitSeconds = 240});
}

bool StartsWith(const std::string& file, const std::string& bytes)
{
    return testsupport::ReadFile(file).rfind(bytes, 0) == 0;
}

// Run by the case above on its X server.
class FirstDayOnScreenRun : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by FirstDayOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(apptest::CarryThePlayer());
        const fs::path home = std::getenv("HOME");
        fs::create_directories(home / "Pictures");
        holiday = (home / "Holiday").string();
        made = (home / "Made").string();
        fs::create_directories(holiday);
        fs::create_directories(made);
        const struct {
            const char* name;
            QColor colour;
        } pictures[] = {{"harbour.jpg", QColor(40, 90, 200)},
                        {"dunes.jpg", QColor(220, 180, 60)},
                        {"cliffs.jpg", QColor(120, 70, 40)}};
        for (const auto& picture : pictures) {
            QImage image(96, 72, QImage::Format_RGB32);
            image.fill(picture.colour);
            ASSERT_TRUE(image.save(QString::fromStdString(holiday + "/" + picture.name), "JPEG"));
        }
        // The machine's settings file made by another user, read-only for this one.
        const char* machine = std::getenv("LUMVEX_MACHINE_SETTINGS");
        ASSERT_TRUE(machine);
        machineFile = machine;
        {
            RegKey cache;
            cache.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Qor Systems\\Lumvex\\70\\PlugIns\\InfoCache");
            cache.WriteString("IDP", "root's");
        }
        RegCloseStores();
        ASSERT_EQ(chmod(machine, 0444), 0);
        // The photo editor installed beside the program, as its installation registers it.
        RegKey editor;
        editor.Open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\QORPhotoEditor3.exe");
        editor.WriteString("", QORPHOTOEDITOR3_PROGRAM);
        // The editor is started detached; as the adopter of orphans this process learns how it
        // ends. The X and font libraries keep caches until it ends, which its leak check counts.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        const char* asan = std::getenv("ASAN_OPTIONS");
        savedAsan = asan ? asan : "";
        setenv("ASAN_OPTIONS", (savedAsan + ":detect_leaks=0").c_str(), 1);

        StartWithCatalogue();
        browser = app->OpenBrowser(nullptr);
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
        browser->resize(kScreenWidth - 40, kScreenHeight - 60);
        browser->move(10, 10);
        uitest::RunUntilDrawn();
        on = std::make_unique<apptest::BrowserSteps>(browser);
    }

    void TearDown() override
    {
        for (pid_t left : testsupport::ProcessesRunning(QORPHOTOEDITOR3_PROGRAM)) {
            kill(left, SIGKILL);
            waitpid(left, nullptr, 0);
        }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        setenv("ASAN_OPTIONS", savedAsan.c_str(), 1);
        AppFixture::TearDown();
        if (!machineFile.empty())
            chmod(machineFile.c_str(), 0644);
    }

    static std::vector<std::string> AllPictures() { return {"cliffs.jpg", "dunes.jpg", "harbour.jpg"}; }

    // ---- Wizards

    // The modal sheet of that class, once it shows on the screen.
    template <class Sheet> static Sheet* ShownSheet()
    {
        auto* sheet = dynamic_cast<Sheet*>(QApplication::activeModalWidget());
        return sheet && sheet->windowHandle() && sheet->windowHandle()->isExposed() ? sheet : nullptr;
    }
    // A click on the radio button's round box.
    static bool ClickRadio(QWidget* radio) { return radio && ClickOn(radio, QPoint(8, radio->height() / 2)); }
    // The text typed into the edit box, over what it held.
    static void TypeInto(Steps& steps, const std::string& what, std::function<QWidget*()> field,
                         const std::string& text)
    {
        steps
            .Then(
                "a click in " + what, [field] { return field() != nullptr; }, [field] { return ClickOn(field()); })
            .Then(
                "the caret in " + what, [field] { return QApplication::focusWidget() == field(); },
                [text] { return Keys("ctrl+a BackSpace") && Type(text); })
            .Then("the text in " + what, [field, text] {
                auto* edit = qobject_cast<QLineEdit*>(field());
                return edit && edit->text().toStdString() == text;
            });
    }
    // Next clicked on each page until the sheet shows the page that arrived names (Alt+N is also
    // the show wizard's first choice). A click waits until the page before has gone; one that a
    // page coming up let pass is given again after a while.
    static void NextUntil(Steps& steps, const std::string& what, std::function<PropertySheet*()> sheet,
                          std::function<bool(PropertySheet&)> arrived)
    {
        struct Clicked {
            PropertyPage* page = nullptr;
            QElapsedTimer since;
        };
        auto clicked = std::make_shared<Clicked>();
        steps.Then("the " + what, [=] {
            PropertySheet* shown = sheet();
            if (!shown)
                return false;
            if (arrived(*shown))
                return true;
            PropertyPage* page = shown->Page(shown->ActiveIndex());
            QPushButton* next = shown->Button(ID_WIZNEXT);
            const bool again = page != clicked->page || clicked->since.elapsed() > 3000;
            if (again && next->isVisible() && next->isEnabled() && ClickOn(next)) {
                clicked->page = page;
                clicked->since.start();
            }
            return false;
        });
    }
    static void Finish(Steps& steps, const std::string& what, std::function<PropertySheet*()> sheet)
    {
        steps
            .Then(
                what + " made", [sheet] { return sheet() && sheet()->Button(ID_WIZFINISH)->isEnabled(); },
                [sheet] { return ClickOn(sheet()->Button(ID_WIZFINISH)); })
            .Then(what + " closed", [] { return QApplication::activeModalWidget() == nullptr; });
    }

    // ---- The photo editor, a program of its own, seen through the X server

    pid_t Editor() const
    {
        const std::vector<pid_t> running = testsupport::ProcessesRunning(QORPHOTOEDITOR3_PROGRAM);
        return running.size() == 1 ? running.front() : 0;
    }
    std::string EditorTitle() const
    {
        return editorWindow.empty() ? std::string()
                                    : testsupport::Xdotool({}, {"getwindowname", editorWindow}).output;
    }
    std::set<std::string> EditorWindows() const
    {
        std::set<std::string> ids;
        for (const testsupport::ProgramWindow& window : testsupport::VisibleWindows({}, Editor()))
            ids.insert(window.id);
        return ids;
    }
    // The keys pressed one after the other in the editor's window, each once the menu the key
    // before opened shows.
    void EditorMenu(Steps& steps, const std::string& what, std::vector<std::string> keys)
    {
        auto before = std::make_shared<std::set<std::string>>();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string key = keys[i];
            const bool first = i == 0;
            steps.Then(
                what + ": " + key,
                [this, before, first] {
                    if (first)
                        return true;
                    // The menu opened by the key before shows as a window of its own.
                    for (const std::string& id : EditorWindows())
                        if (!before->count(id))
                            return true;
                    return false;
                },
                [this, before, key, first] {
                    *before = EditorWindows();
                    if (first && testsupport::Xdotool({}, {"windowfocus", "--sync", editorWindow}).status != 0)
                        return false;
                    return Keys(key.c_str());
                });
        }
    }

    std::string holiday, made, editorWindow, savedAsan, machineFile;
    CBrowser* browser = nullptr;
    std::unique_ptr<apptest::BrowserSteps> on;
};

TEST_F(FirstDayOnScreenRun, DISABLED_TheWholeDay)
{
    SYSTEMTIME today{};
    GetLocalTime(&today);
    Steps steps(220000);
    const std::string pdf = made + "/holiday.pdf";
    const std::string show = made + "/holiday.exe";
    const std::string png = made + "/harbour-negative.png";

    // The folder browsed from the address bar.
    on->TypeAddress(steps, holiday);
    steps.Then("the folder's pictures", [this] { return on->ShowsFolder(holiday, AllPictures()); });

    // A PDF of two pictures selected with the mouse. A list still laying out its new thumbnails
    // can move a picture from under a click; the user then clicks again, and so does the step.
    auto lastClick = std::make_shared<QElapsedTimer>();
    steps
        .Then(
            "the harbour clicked", [] { return true; }, [this] { return on->ClickPicture("harbour.jpg"); })
        .Then(
            "the dunes added", [this] { return browser->GetCurrentList()->GetSelectedCount() == 1; },
            [this, lastClick] {
                lastClick->start();
                return on->ClickPicture("dunes.jpg", "ctrl");
            })
        .Then("two selected", [this, lastClick] {
            const int selected = browser->GetCurrentList()->GetSelectedCount();
            if (selected == 2)
                return true;
            if (lastClick->elapsed() > 3000) {
                lastClick->restart();
                selected == 0 ? on->ClickPicture("harbour.jpg") : on->ClickPicture("dunes.jpg", "ctrl");
            }
            return false;
        });
    steps.PickMenu(browser->menuBar(), {QStringLiteral("建立"), QStringLiteral("PDF")});
    auto pdfWizard = [] { return ShownSheet<PDFWizard>(); };
    steps.Then(
        "the PDF wizard", [=] { return pdfWizard() != nullptr; },
        [=] { return ClickRadio(GetDlgItem(&pdfWizard()->IntroPage(), IDC_PDF_ALL_IN_ONE)); });
    NextUntil(steps, "PDF wizard's pictures", pdfWizard, [](PropertySheet& sheet) {
        auto& wizard = static_cast<PDFWizard&>(sheet);
        return sheet.Page(sheet.ActiveIndex()) == &wizard.FilesPage();
    });
    steps.Then("the two pictures listed", [=] {
        CQuivoFileList* list = pdfWizard()->FilesPage().List();
        CDirRefTable entries;
        if (list)
            list->CopyEntries(entries);
        return entries.GetCount() == 2;
    });
    NextUntil(steps, "PDF wizard's file page", pdfWizard, [](PropertySheet& sheet) {
        auto& wizard = static_cast<PDFWizard&>(sheet);
        return sheet.Page(sheet.ActiveIndex()) == &wizard.ConvertPage();
    });
    TypeInto(
        steps, "the PDF's name", [=] { return GetDlgItem(&pdfWizard()->ConvertPage(), IDC_PDF_OUTPUT); }, pdf);
    NextUntil(steps, "PDF wizard's build", pdfWizard, [](PropertySheet& sheet) {
        auto& wizard = static_cast<PDFWizard&>(sheet);
        return sheet.Page(sheet.ActiveIndex()) == &wizard.BuildPage();
    });
    Finish(steps, "the PDF", pdfWizard);

    // A stand-alone show of the selection.
    steps.PickMenu(browser->menuBar(), {QStringLiteral("建立"), QStringLiteral("Corvantine 投影片")});
    auto showWizard = [] { return ShownSheet<CCorvantineWizard>(); };
    steps.Then(
        "the show wizard", [=] { return showWizard() != nullptr; },
        [=] { return ClickRadio(GetDlgItem(showWizard()->Page(0), IDC_CV_KIND_PROGRAM)); });
    NextUntil(steps, "show wizard's output page", showWizard, [](PropertySheet& sheet) {
        auto& wizard = static_cast<CCorvantineWizard&>(sheet);
        return sheet.Page(sheet.ActiveIndex()) == &wizard.OutputPage();
    });
    TypeInto(
        steps, "the show's name", [=] { return GetDlgItem(&showWizard()->OutputPage(), IDC_CV_OUTPUT_PATH); },
        made + "/holiday");
    NextUntil(steps, "show wizard's build", showWizard, [](PropertySheet& sheet) {
        auto& wizard = static_cast<CCorvantineWizard&>(sheet);
        return sheet.Page(sheet.ActiveIndex()) == &wizard.BuildPage();
    });
    Finish(steps, "the show", showWizard);

    // The harbour opened in the photo editor from the Tools menu; an effect; Save As a PNG; Exit.
    steps
        .Then(
            "the harbour alone", [] { return true; }, [this] { return on->ClickPicture("harbour.jpg"); })
        .Then("the harbour selected", [this] { return browser->GetCurrentList()->GetSelectedCount() == 1; });
    steps.PickMenu(browser->menuBar(), {QStringLiteral("工具"), QStringLiteral("以編輯器開啟")});
    steps.Then(
        "the editor in the menu",
        [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->windowHandle() || !menu->windowHandle()->isExposed())
                return false;
            for (QAction* action : menu->actions())
                if (apptest::ReadText(action->text()).startsWith(QLatin1String(kEditorName)))
                    return true;
            return false;
        },
        [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* action : menu->actions())
                if (apptest::ReadText(action->text()).startsWith(QLatin1String(kEditorName)))
                    return ClickOn(menu, menu->actionGeometry(action).center());
            return false;
        });
    // The editor's process is taken while its window shows: once it has ended it can no longer
    // be found by its program, only waited for.
    auto editorStatus = std::make_shared<int>(-1);
    auto editorPid = std::make_shared<pid_t>(0);
    steps.Then("the editor's window", [=, this] {
        const pid_t editor = Editor();
        editorWindow = editor ? testsupport::MainWindowAlone({}, editor, kEditorTitle) : std::string();
        *editorPid = editorWindow.empty() ? 0 : editor;
        return !editorWindow.empty();
    });
    steps.Then("the harbour in the editor", [this] { return EditorTitle().find("harbour") != std::string::npos; });
    EditorMenu(steps, "the negative", {"alt+i", "e", "n"});
    // The title marks the picture changed once the effect has been applied.
    steps.Then("the harbour changed", [this] { return EditorTitle().find('*') != std::string::npos; });
    // Save As has the File menu's letter A to itself: A chooses it.
    EditorMenu(steps, "Save As", {"alt+f", "a"});
    steps.Then(
        "the Save As dialog",
        [this] {
            for (const testsupport::ProgramWindow& window : testsupport::VisibleWindows({}, Editor()))
                // The menu has closed: the other window large enough to be a dialog is the dialog.
                if (window.id != editorWindow && window.Area() > 300 * 200)
                    return true;
            return false;
        },
        [png] { return Keys("ctrl+a BackSpace") && Type(png) && Keys("Return"); });
    steps.Then("the PNG written", [png] { return fs::exists(png) && StartsWith(png, "\x89PNG"); });
    steps.Then("the editor on the PNG", [this] {
        const std::string title = EditorTitle();
        return testsupport::MainWindowAlone({}, Editor(), kEditorTitle) == editorWindow &&
               title.find("harbour-negative") != std::string::npos && title.find('*') == std::string::npos;
    });
    EditorMenu(steps, "Exit", {"alt+f", "x"});
    steps.Then("the editor ended",
               [=] { return waitpid(*editorPid, editorStatus.get(), WNOHANG) == *editorPid; });

    // A keyword given, the folder catalogued.
    on->AddKeyword(steps, "dunes.jpg", kKeyword);
    on->CatalogueFolder(steps, holiday);

    // A picture found by its name, one by the keyword; their month in the calendar.
    on->OpenSearch(steps);
    on->QuickSearch(steps, "harbour", "");
    steps.Then("the harbour found", [this] { return on->InSearch() && on->Shows({"harbour.jpg"}); });
    on->QuickSearch(steps, "", kKeyword);
    steps.Then("the dunes found", [this] { return on->Shows({"dunes.jpg"}); });
    on->SeeMonthCount(steps, today.wYear, today.wMonth, 3);

    // The search left for the folder by a click in the Folders tree.
    on->ClickFolderInTree(steps, holiday, "after the search");
    steps.Then("the folder after the search", [this] { return on->ShowsFolder(holiday, AllPictures()); });

    // The harbour in the viewer with its properties, and back.
    on->ViewWithProperties(steps, "harbour.jpg");

    // The browser quit from its File menu; the program ends with its last window.
    const HWND tray = app->GetTrayWnd().Handle();
    steps.PickMenu(browser->menuBar(), {QStringLiteral("檔案"), QStringLiteral("結束")});
    steps.Then("the program's end", [tray] { return !IsWindow(tray); });

    ASSERT_TRUE(steps.Run());
    EXPECT_TRUE(WIFEXITED(*editorStatus) && WEXITSTATUS(*editorStatus) == 0) << "status " << *editorStatus;
    EXPECT_TRUE(StartsWith(pdf, "%PDF-"));
    struct stat built {};
    EXPECT_EQ(stat(show.c_str(), &built), 0);
    EXPECT_TRUE(built.st_mode & S_IXUSR) << "the show is a program";
    const QImage saved(QString::fromStdString(png));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(96, 72));
    // The harbour's blue, inverted.
    EXPECT_GT(qRed(saved.pixel(48, 36)), 180);
    EXPECT_LT(qBlue(saved.pixel(48, 36)), 90);
    EXPECT_EQ(messageBoxes, std::vector<std::string>{});
}

} // namespace

} // namespace first_day_on_screen_test
