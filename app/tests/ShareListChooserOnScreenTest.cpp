// The share list's choosers on a real X server, opened as a user opens them: File's 分享, 共用設定,
// then 新增資料夾 or 新增類別, over the browser the list was opened from. The folder chooser opened
// a second time shows a folder made after its first opening.

#include "AppTestSupport.h"
#include "BrowserSteps.h"

#include "browser/trees/CategoryDialogs.h"
#include "browser/trees/FolderTreeChooserDlg.h"
#include "platform/service/testing/FakeServices.h"
#include "platform/shell/Shell.h"
#include "sharing/ServerDialogs.h"
#include "sharing/ShareNames.h"
#include "sharing/ShareListDlg.h"
#include "sharing/SharingResources.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <filesystem>
#include <functional>
#include <string>

namespace share_list_chooser_on_screen_test {

using apptest::ClickOn;
using apptest::PressKeys;
using apptest::Steps;

TEST(ShareListChooserOnScreen, TheChoosersOpenAndTheFolderChooserShowsAFolderMadeMeanwhile)
{
    testsupport::RunOnScreenCase({.filter = "ShareListChooserOnScreenRun.DISABLED_ChooseAfterAFolderIsMade",
                                  .width = 1280,
                                  .height = 900,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

COptionsPhotoServerSharesDlg* ShownShareList()
{
    auto* dialog = dynamic_cast<COptionsPhotoServerSharesDlg*>(QApplication::activeModalWidget());
    return dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed() ? dialog : nullptr;
}

// The chooser once it shows its top items.
CFolderTreeChooserDlg* ShownChooser()
{
    auto* dialog = dynamic_cast<CFolderTreeChooserDlg*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed() || !dialog->Tree())
        return nullptr;
    QStandardItem* top = dialog->Tree()->Model().item(0);
    return top && top->rowCount() > 0 && dialog->Tree()->isExpanded(top->index()) ? dialog : nullptr;
}

// The chooser's item of the desktop folder, among the top items.
QStandardItem* DesktopItem(CFolderTreeChooserDlg* chooser)
{
    QStandardItem* top = chooser ? chooser->Tree()->Model().item(0) : nullptr;
    const std::string desktop = shell::GetSpecialFolder(shell::SpecialFolder::Desktop);
    for (int row = 0; top && row < top->rowCount(); ++row) {
        DirEntryRefCountPtr entry = chooser->Tree()->GetItemEntry(top->child(row));
        if (entry && entry->GetPath() == desktop)
            return top->child(row);
    }
    return nullptr;
}

// The share list's add-folder button clicked.
bool AddFolder()
{
    COptionsPhotoServerSharesDlg* list = ShownShareList();
    return list && ClickOn(GetDlgItem(list->Child(), IDC_SHARE_ADD_FOLDER));
}

// The chooser opened from the share list, its desktop folder opened by a click and the Right key,
// and, once the folder shows its children, what is checked then; the chooser is left by Escape.
void ChooseInDesktop(Steps& steps, const std::string& when, std::function<bool(CFolderTreeChooserDlg*)> check)
{
    steps.Then("the share list " + when, [] { return ShownShareList() != nullptr; }, AddFolder);
    steps.Then(
        "the folder chooser " + when, [] { return DesktopItem(ShownChooser()) != nullptr; },
        [] {
            CFolderTreeChooserDlg* chooser = ShownChooser();
            CBaseFolderTreeCtrl* tree = chooser->Tree();
            return ClickOn(tree->viewport(), apptest::OnLabel(tree, DesktopItem(chooser))) &&
                   PressKeys(chooser, "Right");
        });
    steps.Then(
        "the desktop folder open " + when,
        [check] {
            CFolderTreeChooserDlg* chooser = ShownChooser();
            QStandardItem* desktop = DesktopItem(chooser);
            return desktop && chooser->Tree()->isExpanded(desktop->index()) && check(chooser);
        },
        [] { return PressKeys(ShownChooser(), "Escape"); });
}

using ShareListChooserOnScreenRun = apptest::AppFixture;

TEST_F(ShareListChooserOnScreenRun, DISABLED_ChooseAfterAFolderIsMade)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-share-chooser-pictures");
    // The browser offers its sharing menu where a sharing server is installed.
    service::FakeServices services;
    services.Add(kShareServiceName);
    // The desktop holds a folder from the start, so that it opens in the chooser.
    const std::string desktop = shell::GetSpecialFolder(shell::SpecialFolder::Desktop);
    const std::string kept = desktop + "/kept", made = desktop + "/made while running";
    ASSERT_TRUE(std::filesystem::create_directories(kept));
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    browser->NavigateToPath(pictures.path().c_str());
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    uitest::RunUntilDrawn();

    Steps steps;
    steps.PickMenu(browser->menuBar(), {QStringLiteral("檔案"), QStringLiteral("分享"), QStringLiteral("共用設定")});
    ChooseInDesktop(steps, "at first", [kept](CFolderTreeChooserDlg* chooser) {
        return apptest::FindFolder(*chooser->Tree(), DesktopItem(chooser), kept) != nullptr;
    });
    steps.Then(
        "the chooser closed", [] { return ShownShareList() != nullptr; },
        [made] { return std::filesystem::create_directory(made); });
    ChooseInDesktop(steps, "again", [made](CFolderTreeChooserDlg* chooser) {
        return apptest::FindFolder(*chooser->Tree(), DesktopItem(chooser), made) != nullptr;
    });
    steps.Then(
        "the share list after the folders", [] { return ShownShareList() != nullptr; },
        [] { return ClickOn(GetDlgItem(ShownShareList()->Child(), IDC_SHARE_ADD_CATEGORY)); });
    steps.Then(
        "the category chooser",
        [] {
            QWidget* shown = QApplication::activeModalWidget();
            return dynamic_cast<CCategoryTreeChooserDlg*>(shown) && shown->windowHandle()->isExposed();
        },
        [] { return PressKeys(QApplication::activeModalWidget(), "Escape"); });
    steps.Then(
        "the share list to close", [] { return ShownShareList() != nullptr; },
        [] { return ClickOn(GetDlgItem(ShownShareList(), IDCANCEL)); });
    steps.Then("the share list closed", [] { return QApplication::activeModalWidget() == nullptr; });
    const ::testing::AssertionResult ran = steps.Run();
    std::filesystem::remove(made);
    std::filesystem::remove(kept);
    ASSERT_TRUE(ran);
}

} // namespace share_list_chooser_on_screen_test
