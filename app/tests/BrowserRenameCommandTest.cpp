// The batch rename command in the started program: the browser's selection goes through the
// real wizard, the files on disk take their new names, and the list shows them.

#include "AppTestSupport.h"

#include "batch/rename/RenamePages.h"
#include "browser/BrowserFileListHost.h"
#include "model/DirEntry.h"
#include "platform/files/Paths.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/TempDir.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <fstream>

using apptest::AppFixture;

namespace {

constexpr UINT kRenameCommand = 2220;

class BrowserRenameCommand : public AppFixture {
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
};

// Runs once the sheet's Finish is there to press.
void WhenFinishable(PropertySheet* sheet)
{
    QTimer::singleShot(0, [sheet] {
        if (sheet->Button(ID_WIZFINISH)->isEnabled())
            sheet->Button(ID_WIZFINISH)->click();
        else
            WhenFinishable(sheet);
    });
}

TEST_F(BrowserRenameCommand, TheWizardRenamesTheSelectionAndTheListFollows)
{
    testsupport::TempDir folder{"lumvex-app-rename"};
    for (const char* name : {"IMG_0012.jpg", "IMG_0013.jpg", "b.jpg"})
        std::ofstream(folder.file(name)) << name;
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    browser->NavigateToPath(folder.path().c_str());
    ASSERT_TRUE(uitest::RunUntil([&] { return Listed(*browser).size() == 3; }, 10000))
        << ::testing::PrintToString(Listed(*browser));

    int shown = 0;
    SetDialogShownHook([&](HWND dialog) {
        auto* sheet = dynamic_cast<PropertySheet*>(WidgetFromHandle(dialog));
        if (!sheet)
            return;
        ++shown;
        auto* main = static_cast<CRenameMainDialog*>(sheet->Page(0));
        main->TemplateTab()->TemplateBox()->setEditText("Trip_##");
        qobject_cast<QLineEdit*>(GetDlgItem(main->TemplateTab(), 4424))->setText("1");
        WhenFinishable(sheet);
        sheet->PressNext();
    });
    browser->GetFileListController()->SelectAll();
    browser->RouteCommand(kRenameCommand);
    EXPECT_EQ(shown, 1);
    std::vector<std::string> onDisk;
    files::ListFolder(folder.path(), &onDisk);
    std::sort(onDisk.begin(), onDisk.end());
    const std::vector<std::string> renamed{"Trip_01.jpg", "Trip_02.jpg", "Trip_03.jpg"};
    EXPECT_EQ(onDisk, renamed);
    EXPECT_TRUE(uitest::RunUntil([&] { return Listed(*browser) == renamed; }, 10000))
        << ::testing::PrintToString(Listed(*browser));
}

} // namespace
