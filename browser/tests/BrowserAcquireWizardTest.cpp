// The import commands of the File menu reach the acquire wizard itself: the camera command
// opens it on its first page, the scanner command with TWAIN chosen on its source page.

#include "browser/tests/DatabaseTestSupport.h"

#include "acquire/wizard/AcquirePages.h"
#include "core/OptionsFeatures.h"
#include "platform/ui/DialogTemplates.h"

#include <QTreeWidget>

namespace browsertest {

TEST_F(DatabaseFixture, TheImportCommandsRunTheAcquireWizard)
{
    struct Case {
        UINT command;
        int firstPage;
        int selectedKind;
    } const cases[] = {
        {ID_IMPORT_FROM_CAMERA, IDD_ACQUIRE_WELCOME, -1},
        {ID_IMPORT_FROM_SCANNER, IDD_ACQUIRE_SOURCE, kKindTwain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CBrowser& browser = OpenFrame();
        browser.SetDatabaseTools(MakeDesktopDatabaseTools());
        {
            LockHolder<CAcquireOptions> acquire(browser.GetOptions()->GetAcquireOptions());
            acquire->showWelcome = c.firstPage == IDD_ACQUIRE_WELCOME ? 1 : 0;
        }
        int shown = 0, kind = -1;
        SetDialogShownHook([&](HWND window) {
            auto* wizard = dynamic_cast<CAcquireWizard*>(WindowFromHandle(window));
            if (!wizard)
                return;
            ++shown;
            auto* page = dynamic_cast<CAcquirePage*>(wizard->Page(wizard->ActiveIndex()));
            EXPECT_EQ(page ? page->TemplateId() : 0, c.firstPage);
            if (CAcquireSource* source = wizard->SourcePage())
                kind = source->KindAt(source->KindList()->indexOfTopLevelItem(source->KindList()->currentItem()));
            wizard->OnCancel();
        });
        browser.RouteCommand(c.command);
        SetDialogShownHook({});
        EXPECT_EQ(shown, 1);
        if (c.selectedKind >= 0) {
            EXPECT_EQ(kind, c.selectedKind);
        }
    }
}

} // namespace browsertest
