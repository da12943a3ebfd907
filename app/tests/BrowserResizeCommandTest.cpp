// The resize command in the started program: the browser's selection goes through the real
// wizard to the files on disk, and the list keeps showing the changed pictures; a selection
// without a picture shows no wizard.

#include "AppTestSupport.h"

#include "browser/BrowserFileListHost.h"
#include "model/DirEntry.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/TempDir.h"

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <filesystem>

using apptest::AppFixture;
using apptest::WriteGlobalDword;

namespace {

constexpr UINT kResizeCommand = 2045;

class BrowserResizeCommand : public AppFixture {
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
    static QSize SizeOf(const std::string& path) { return QImageReader(QString::fromStdString(path)).size(); }
};

TEST_F(BrowserResizeCommand, TheWizardResizesTheSelectedPicturesOnDisk)
{
    testsupport::TempDir folder{"lumvex-app-resize"};
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("a.jpg")), "JPG"));
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("b.jpg")), "JPG"));
    std::filesystem::create_directories(folder.file("sub"));
    // Half the size, over the sources, the wizard closing by itself.
    WriteGlobalDword("BatchResizeOperation", 0);
    WriteGlobalDword("BatchResizeFileOutput", 0);
    WriteGlobalDword("BatchResizeAutoClose", 1);
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    browser->NavigateToPath(folder.path().c_str());
    const std::vector<std::string> everything{"a.jpg", "b.jpg", "sub"};
    ASSERT_TRUE(uitest::RunUntil([&] { return Listed(*browser) == everything; }, 10000))
        << ::testing::PrintToString(Listed(*browser));

    // Only the folder selected: no picture, no wizard.
    int shown = 0;
    SetDialogShownHook([&](HWND dialog) {
        ++shown;
        if (auto* sheet = dynamic_cast<PropertySheet*>(WidgetFromHandle(dialog)))
            sheet->PressNext();
    });
    CDirRefTable entries;
    browser->GetFileListController()->GetEntries(entries, false);
    std::vector<LONG> folderOnly;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        if (entries[i]->GetName() == "sub")
            folderOnly.push_back(static_cast<LONG>(entries[i]->GetSerial()));
    browser->GetFileListController()->SelectEntries(folderOnly);
    browser->RouteCommand(kResizeCommand);
    EXPECT_EQ(shown, 0);

    browser->GetFileListController()->SelectAll();
    browser->RouteCommand(kResizeCommand);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(SizeOf(folder.file("a.jpg")), QSize(32, 24));
    EXPECT_EQ(SizeOf(folder.file("b.jpg")), QSize(32, 24));
    EXPECT_TRUE(uitest::RunUntil([&] { return Listed(*browser) == everything; }, 10000))
        << ::testing::PrintToString(Listed(*browser));
}

} // namespace
