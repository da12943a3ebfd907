// The scan wizard's folder list on a private X server, driven with the mouse and the keys as a
// user drives it: the wizard runs as the browser runs it, the welcome page is left for the chosen
// folders, two folders are added, one is told by the drop-down of its subfolders cell not to
// take its subfolders, the other is removed, and the scan that starts holds what the list said.
// (The list had no drop-down: a subfolders answer could be given only through the Properties
// box.) Skipped with a message where Xvfb or xdotool is missing.

#include "maintenance/database/ScanWizard.h"

#include "browser/filelist/DropListCtrl.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsFeatures.h"
#include "core/ShellUtils.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/OnScreenSteps.h"
#include "testsupport/Tools.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace scan_folder_list_on_screen_test {

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "Software\\Qor Systems\\Lumvex\\ScanFolderListOnScreen";

TEST(ScanFolderListOnScreen, FoldersAreAddedAnsweredAndRemovedThroughTheList)
{
    testsupport::RunOnScreenCase({.filter = "ScanFolderListOnScreenRun.DISABLED_AddAnswerAndRemove",
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// The widget's point clicked through the X server, its window given the keyboard first.
bool ClickAt(QWidget* widget, const QPoint& at)
{
    return widget && widget->isVisible() && onscreen::FocusWindow(widget) && onscreen::ClickOn(widget, at);
}

bool Click(QWidget* widget)
{
    return widget && ClickAt(widget, widget->rect().center());
}

// A cell of the list clicked where the user sees it.
bool ClickCell(CDropListCtrl* list, int row, int column)
{
    if (!list || row < 0 || row >= list->rowCount())
        return false;
    return ClickAt(list->viewport(), list->visualRect(list->model()->index(row, column)).center());
}

class TestBrowser : public IBrowser {
public:
    HWND GetFrameWndFromIBrowser() override { return WindowHandle(&frame); }
    COptions* GetOptions() override { return options; }
    CDataManagerContext* GetDataContext() override { return nullptr; }

    QWidget frame;
    COptions* options = nullptr;
};

// Run by the case above on its X server.
class ScanFolderListOnScreenRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by ScanFolderListOnScreen";
        uitest::TestApplication();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        const fs::path home = std::getenv("HOME");
        fs::create_directories(home / "Pictures");
        LPITEMIDLIST list = nullptr;
        ASSERT_TRUE(GetMyPicturesIDList(&list));
        pictures = shell::PathFromItemIdList(list);
        shell::FreeItemIdList(list);
        for (const char* name : {"Trips", "Scans"}) {
            folders.push_back((home / name).string());
            fs::create_directories(folders.back());
        }
        CScanWiz2Tab1Dlg::SetFolderChooser([this](QWidget*) { return folders; });
        browser.options = &options;
    }
    void TearDown() override { CScanWiz2Tab1Dlg::SetFolderChooser({}); }

    static CScanWizard* Wizard()
    {
        auto* sheet = dynamic_cast<CScanWizard*>(QApplication::activeModalWidget());
        return sheet && sheet->windowHandle() && sheet->windowHandle()->isExposed() ? sheet : nullptr;
    }
    static CScanWiz2Tab1Dlg* FolderTab()
    {
        CScanWizard* sheet = Wizard();
        auto* page = sheet ? dynamic_cast<CScanPage2*>(sheet->Page(sheet->ActiveIndex())) : nullptr;
        return page && page->FolderTab()->isVisible() ? page->FolderTab() : nullptr;
    }
    static int RowOf(const std::string& path)
    {
        CScanWiz2Tab1Dlg* tab = FolderTab();
        for (int row = 0; tab && row < tab->List()->rowCount(); ++row)
            if (tab->List()->item(row, 1)->text().toStdString() == path)
                return row;
        return -1;
    }
    static std::string SubfoldersText(const std::string& path)
    {
        const int row = RowOf(path);
        return row < 0 ? std::string() : FolderTab()->List()->item(row, 2)->text().toStdString();
    }
    static bool ClickButton(int id)
    {
        CScanWizard* sheet = Wizard();
        QWidget* button = sheet ? GetDlgItem(sheet->Page(sheet->ActiveIndex()), id) : nullptr;
        // A radio button answers on its mark and text, not on the rest of its row.
        if (qobject_cast<QRadioButton*>(button))
            return ClickAt(button, QPoint(8, button->height() / 2));
        return Click(button);
    }
    // The scan's folders as the progress page stored them: path and whether its subfolders go.
    std::vector<std::pair<std::string, int>> StoredFolders()
    {
        LockHolder<CScannerOptions> scanner(options.GetScannerOptions());
        std::vector<std::pair<std::string, int>> stored;
        for (int i = 0; i < scanner.Get()->GetFolderCount(); ++i)
            stored.emplace_back(shell::PathFromItemIdList(scanner.Get()->GetFolder(i)->idList),
                                scanner.Get()->GetFolder(i)->includeSubfolders);
        return stored;
    }

    bool app = (uitest::TestApplication(), true);
    COptions options{kKey};
    TestBrowser browser;
    std::string pictures;
    std::vector<std::string> folders;
};

TEST_F(ScanFolderListOnScreenRun, DISABLED_AddAnswerAndRemove)
{
    const std::string trips = folders[0];
    const std::string scans = folders[1];
    const std::string no = ScanWizardText(IDS_SCAN_NO);
    auto onPage = [](int page) {
        return [page] { return Wizard() && Wizard()->ActiveIndex() == page && Wizard()->Button(ID_WIZNEXT)->isVisible(); };
    };
    auto next = [] { return Click(Wizard()->Button(ID_WIZNEXT)); };
    onscreen::Steps steps;
    // As the browser's command does; the wizard's modal loop runs the steps that follow.
    steps.Then(
        "the wizard run", [] { return true; },
        [this] {
            QTimer::singleShot(0, [this] { RunScanWizard(&browser); });
            return true;
        });
    steps.Then("the welcome page", onPage(0), [] { return ClickButton(IDC_SCAN_CHOSEN_FOLDERS); })
        .Then("the chosen folders", [] { return IsDlgButtonChecked(Wizard()->Page(0), IDC_SCAN_CHOSEN_FOLDERS); }, next)
        .Then(
            "the folder list with My Pictures", [&] { return FolderTab() && RowOf(pictures) == 0; },
            [] { return ClickButton(IDC_SCAN_ADD); })
        .Then(
            "the added folders with their subfolders",
            [&] { return SubfoldersText(trips) == ScanWizardText(IDS_SCAN_YES) && RowOf(scans) > 0; },
            [&] { return ClickCell(FolderTab()->List(), RowOf(trips), 2); })
        .Then(
            "the subfolders drop-down open",
            [] {
                auto* combo = FolderTab()->List()->viewport()->findChild<CComboItem*>();
                return combo && combo->view()->isVisible() && combo->view()->window()->windowHandle()->isExposed();
            },
            [] { return onscreen::Keys("Down Return"); })
        .Then(
            "the answer in the cell",
            [&] { return SubfoldersText(trips) == no && !FolderTab()->List()->viewport()->findChild<CComboItem*>(); },
            [&] { return ClickCell(FolderTab()->List(), RowOf(scans), 0); })
        .Then(
            "the second folder selected",
            [&] { return FolderTab()->List()->selectionModel()->isRowSelected(RowOf(scans), QModelIndex()) &&
                         GetDlgItem(FolderTab(), IDC_SCAN_REMOVE)->isEnabled(); },
            [] { return ClickButton(IDC_SCAN_REMOVE); })
        .Then("the folder removed", [&] { return FolderTab()->List()->rowCount() == 2 && RowOf(scans) < 0; }, next)
        .Then("the advanced page", onPage(2), next)
        .Then(
            "the progress page", [] { return Wizard() && Wizard()->ActiveIndex() == 3; },
            [] { return Click(Wizard()->Button(IDCANCEL)); })
        .Then("the wizard closed", [] { return !QApplication::activeModalWidget(); });
    EXPECT_TRUE(steps.Run());
    EXPECT_EQ(StoredFolders(), (std::vector<std::pair<std::string, int>>{{pictures, 1}, {trips, 0}}));
}

} // namespace

} // namespace scan_folder_list_on_screen_test
