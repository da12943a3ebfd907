// The filters dialog reached through the browser's command in the started program: what the
// dialog switches on or off is shown or hidden by the file list at once.

#include "AppTestSupport.h"

#include "browser/BrowserFileListHost.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "model/DirEntry.h"
#include "platform/ui/DialogTemplates.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>

#include <algorithm>
#include <filesystem>

using apptest::AppFixture;
using apptest::WriteBmp;

namespace {

constexpr UINT kFilterCommand = 2061;

class BrowserFiltersDialog : public AppFixture {
protected:
    void TearDown() override
    {
        SetDialogShownHook({});
        AppFixture::TearDown();
    }
    static std::vector<std::string> Listed(CBrowser& browser)
    {
        CDirRefTable entries;
        browser.GetFileListController()->GetEntries(entries, true);
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            names.push_back(entries[i]->GetName());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Every kind shown, hidden files too, whatever an earlier run left.
    static void ShowEverything(CBrowser& browser)
    {
        LockHolder<CFileListOptions> list(browser.GetOptions()->GetFileListOptions());
        list->showAllFiles = list->showImageFiles = list->showFolders = list->showHiddenFiles = 1;
    }
    // The dialog is answered by clicking the boxes given, then OK.
    static void AnswerWith(std::vector<int> clicks)
    {
        SetDialogShownHook([clicks](HWND dialog) {
            for (int id : clicks)
                qobject_cast<QAbstractButton*>(WidgetFromHandle(GetDlgItem(dialog, id)))->click();
            qobject_cast<QAbstractButton*>(WidgetFromHandle(GetDlgItem(dialog, IDOK)))->click();
        });
    }
};

TEST_F(BrowserFiltersDialog, TheListShowsAndHidesWhatTheSwitchesGovernAtOnce)
{
    testsupport::TempDir folder{"lumvex-app-filters"};
    WriteBmp(folder.file("a.bmp"), 8, 8);
    WriteBmp(folder.file(".hidden.bmp"), 8, 8);
    std::filesystem::create_directories(folder.file("sub"));
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(browser->GetFileListController(), nullptr);
    ShowEverything(*browser);
    browser->NavigateToPath(folder.path().c_str());
    const std::vector<std::string> everything{".hidden.bmp", "a.bmp", "sub"};
    ASSERT_TRUE(uitest::RunUntil([&] { return Listed(*browser) == everything; }, 10000))
        << ::testing::PrintToString(Listed(*browser));

    const struct {
        std::vector<int> clicks;
        std::vector<std::string> listed;
    } cases[] = {
        {{3125}, {"a.bmp", "sub"}},            // hidden files off
        {{3125}, everything},                  // and on again
        {{3121, 3123}, {".hidden.bmp", "a.bmp"}}, // the chosen kinds, folders not among them
        {{3120}, everything},                  // every kind again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.clicks));
        AnswerWith(c.clicks);
        browser->RouteCommand(kFilterCommand);
        EXPECT_TRUE(uitest::RunUntil([&] { return Listed(*browser) == c.listed; }, 10000))
            << ::testing::PrintToString(Listed(*browser));
    }
}

} // namespace
