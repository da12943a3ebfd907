// The browser's create-slide-show command in the started program: the album creator opens
// modally over the browser and its picture page takes the browser's selection.

#include "AppTestSupport.h"

#include "browser/BrowserFileListHost.h"
#include "creators/album/QuivoFileList.h"
#include "creators/album/wizard/CorvantinePages.h"
#include "model/DirEntry.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/TempDir.h"

#include <QImage>

using apptest::AppFixture;

namespace {

constexpr UINT kCreateSlideShowCommand = 2193;

class BrowserSlideShowCreator : public AppFixture {
protected:
    void TearDown() override
    {
        SetDialogShownHook({});
        AppFixture::TearDown();
    }
};

TEST_F(BrowserSlideShowCreator, TheCommandRunsTheAlbumCreatorOnTheSelection)
{
    testsupport::TempDir folder{"lumvex-app-album"};
    for (const char* name : {"a.png", "b.png"}) {
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        ASSERT_TRUE(picture.save(QString::fromStdString(folder.file(name))));
    }
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    browser->NavigateToPath(folder.path().c_str());
    ASSERT_TRUE(uitest::RunUntil(
        [&] {
            CDirRefTable entries;
            browser->GetFileListController()->GetEntries(entries, true);
            return entries.GetCount() == 2;
        },
        10000));

    int shown = 0;
    std::size_t listed = 0;
    QWidget* owner = nullptr;
    SetDialogShownHook([&](HWND dialog) {
        auto* wizard = dynamic_cast<CCorvantineWizard*>(WidgetFromHandle(dialog));
        if (!wizard)
            return;
        ++shown;
        owner = wizard->parentWidget();
        wizard->PressNext();
        if (CQuivoFileList* list = wizard->FilesPage().List())
            listed = static_cast<std::size_t>(list->GetItemCount(true));
        wizard->PressButton(PSBTN_CANCEL);
    });
    browser->GetFileListController()->SelectAll();
    browser->RouteCommand(kCreateSlideShowCommand);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(owner, browser);
    EXPECT_EQ(listed, 2u);
}

} // namespace
