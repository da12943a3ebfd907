// The acquire wizard's pages (files from a drive or camera, a synchronised card, scanning), the
// phone wizard's and the dialogs they open, all made in code, at the default text size and at
// 125 and 150 %: every control inside its window, apart from the others and wide enough for
// its text.

#include "acquire/wizard/AcquireNameDlg.h"
#include "acquire/wizard/MobilePhoneWizard.h"
#include "acquire/wizard/SyncDeleteSettings.h"
#include "acquire/wizard/SyncSettingsDlg.h"
#include "acquire/wizard/tests/WizardTestSupport.h"
#include "platform/ui/TestLayout.h"

#include <QStackedWidget>

namespace acquirewizardtest {
namespace {

constexpr char kPhoneKey[] = "Software\\Lumvex Tests\\PhoneLayout";
constexpr int kDeletePage = -1;

class WizardLayoutTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        SetMessageBoxHook([](QMessageBox&) { return IDOK; });
        // Dialogs a page opens on its own are answered at once; the check opens its own.
        SetDialogShownHook([](HWND window) {
            if (auto* dialog = dynamic_cast<DialogBase*>(WindowFromHandle(window)))
                dialog->EndDialog(IDCANCEL);
        });
    }

    // The sheet as DoModal opens it, on the page made from the template. A page whose showing
    // starts work (a transfer) is put in front as it stands, under the header of the interior
    // page before it.
    std::unique_ptr<QWidget> Wizard(const AcquireRequest* request, int page, int twainFirst = 0)
    {
        auto wizard = std::make_unique<CAcquireWizard>(browser_.get(), request, twainFirst);
        wizard->OnInitDialog();
        // The card's files-to-delete page shares the files page's template.
        const int index =
            page == kDeletePage ? wizard->PageIndex(wizard->DeletePage()) : wizard->IndexOfTemplate(page);
        if (index < 0)
            return nullptr;
        if (page != IDD_ACQUIRE_PROGRESS) {
            wizard->SetActivePage(index);
        } else {
            wizard->SetActivePage(index - 1);
            wizard->findChild<QStackedWidget*>()->setCurrentIndex(index);
        }
        return wizard;
    }

    // The phone wizard on the page; its copy page is put in front as it stands, since showing
    // it starts the copy.
    std::unique_ptr<QWidget> PhoneWizard(MobilePhoneWizardState* state, int index)
    {
        auto sheet = std::make_unique<CMobilePhoneWizardSheet>(state, nullptr);
        sheet->OnInitDialog();
        if (index == 1)
            sheet->findChild<QStackedWidget*>()->setCurrentIndex(index);
        else
            sheet->SetActivePage(index);
        return sheet;
    }
};

TEST_F(WizardLayoutTest, EveryPageAndDialogKeepsItsControlsWholeAtEveryTextSize)
{
    uitest::CodeBuiltLayoutCheck check("acquire_wizard");
    check.AlsoAccessKeys();
    struct NamedPage {
        const char* name;
        int page;
    };
    const NamedPage pages[] = {
        {"welcome", IDD_ACQUIRE_WELCOME},      {"source", IDD_ACQUIRE_SOURCE},
        {"files", IDD_ACQUIRE_IMAGES},         {"naming", IDD_ACQUIRE_NAME},
        {"transfer", IDD_ACQUIRE_PROGRESS},    {"finish", IDD_ACQUIRE_FINISH},
        {"scan mode", IDD_TWAIN_MODE},         {"scan file names", IDD_TWAIN_FILENAME},
        {"scan organise", IDD_TWAIN_ORGANIZE},
    };
    for (const auto& p : pages)
        check.Expect(std::string("acquire wizard, ") + p.name + " page",
                     [&] { return Wizard(nullptr, p.page); });

    drives_.Add(card_.path(), true, false, 0x5EED1234, "CARD");
    Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
    const AcquireRequest card{0, card_.path()};
    const NamedPage cardPages[] = {
        {"card welcome", IDD_ACQUIRE_WELCOME_SYNC}, {"card settings", IDD_ACQUIRE_SYNC_SETTINGS},
        {"card files", IDD_ACQUIRE_IMAGES},         {"card naming", IDD_ACQUIRE_NAME},
        {"card transfer", IDD_ACQUIRE_PROGRESS},    {"card files to delete", kDeletePage},
        {"card finish", IDD_ACQUIRE_FINISH},
    };
    for (const auto& p : cardPages)
        check.Expect(std::string("acquire wizard, ") + p.name + " page", [&] { return Wizard(&card, p.page); });

    RegDeleteTree(HKEY_CURRENT_USER, kPhoneKey);
    MobilePhoneWizardState phone(browser_.get(), kPhoneKey);
    const char* phonePages[] = {"welcome", "copy", "finish"};
    for (int i = 0; i < 3; ++i)
        check.Expect(std::string("phone wizard, ") + phonePages[i] + " page", [&] { return PhoneWizard(&phone, i); });

    SyncDeviceSettings settings;
    const auto opened = [](auto dialog) {
        dialog->OnInitDialog();
        return std::unique_ptr<QWidget>(std::move(dialog));
    };
    check.Expect("card settings dialog", [&] {
        return opened(std::make_unique<CACQUIRE_SYNC_SETTINGSDIAG>(&settings, browser_.get()));
    });
    check.Expect("card storage dialog",
                 [&] { return opened(std::make_unique<CAcquireSyncDeleteSettings>(&settings, nullptr)); });
    check.Expect("card naming dialog", [&] {
        return opened(std::make_unique<CAcquireNameDlg>(browser_->GetOptions(), context_.get(), nullptr));
    });
    check.Expect("name template dialog",
                 [&] { return opened(std::make_unique<CAcquireEditTemplateDlg>(context_.get(), nullptr)); });
    check.Expect("taken name dialog", [&] { return opened(std::make_unique<CAcquireDuplicateNameDlg>(nullptr)); });
    check.Expect("failed files dialog", [&] {
        return opened(std::make_unique<CAquireErrorDlg>(nullptr, card_.file("DCIM/100ABCDE/IMG_0001.JPG")));
    });
    RegDeleteTree(HKEY_CURRENT_USER, kPhoneKey);
}

} // namespace
} // namespace acquirewizardtest
