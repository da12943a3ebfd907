// The synchronisation wizard's own pages: the welcome page where a new card is named, and the
// settings page where its choices are made.

#include "acquire/wizard/AcquirePages.h"

#include "acquire/wizard/AcquireResources.h"
#include "acquire/wizard/SyncDeviceBook.h"
#include "core/ProgramHelp.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kWelcomeSyncTitle = 3581;
constexpr int kDeviceName = 3441;
constexpr int kWelcomeSyncHelp = 14500;
constexpr int kSettingsHelp = 14540;

} // namespace

// ---- CAcquireWelcomeSync

CAcquireWelcomeSync::CAcquireWelcomeSync() : CAcquirePage(IDD_ACQUIRE_WELCOME_SYNC, 0, 0)
{
    auto* layout = new QVBoxLayout(this);
    auto* title = WithId(new QLabel(QString::fromUtf8("歡迎使用裝置同步化精靈")), kWelcomeSyncTitle);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(12);
    font.setBold(true);
    title->setFont(font);
    title->setWordWrap(true);
    layout->addWidget(title);
    layout->addStretch(1);
    // N is the wizard's Next.
    auto* nameLabel = new QLabel(QString::fromUtf8("裝置名稱(&D):"));
    layout->addWidget(nameLabel);
    name_ = WithId(new QLineEdit, kDeviceName);
    nameLabel->setBuddy(name_);
    layout->addWidget(name_);
}

BOOL CAcquireWelcomeSync::OnSetActive()
{
    if (!initialised_) {
        initialised_ = true;
        bool read = false;
        CAcquireWizard* wizard = Wizard();
        const std::vector<std::string> names = syncbook::DeviceNames(wizard ? wizard->SyncAccess() : nullptr, &read);
        name_->setText(QString::fromStdString(DefaultDeviceName(names, read)));
    }
    SetButtons(BackIfNotFirst() | PSWIZB_NEXT);
    return TRUE;
}

LRESULT CAcquireWelcomeSync::OnWizardNext()
{
    CAcquireWizard* wizard = Wizard();
    if (!wizard)
        return -1;
    const std::string name = name_->text().toStdString();
    bool read = false;
    const std::vector<std::string> names = syncbook::DeviceNames(wizard->SyncAccess(), &read);
    if (std::find(names.begin(), names.end(), name) != names.end()) {
        MessageBox(WindowHandle(this), AcquireString(IDS_DEVICE_NAME_TAKEN).c_str(),
                   AcquireString(IDS_SYNC_WIZARD_TITLE).c_str(), MB_OK | MB_ICONERROR);
        name_->setFocus();
        return -1;
    }
    wizard->SetDeviceName(name);
    return MoveOnTo(0);
}

void CAcquireWelcomeSync::OnHelp()
{
    OpenProgramHelp(kWelcomeSyncHelp);
}

// ---- CACQUIRE_SYNC_SETTINGS

CACQUIRE_SYNC_SETTINGS::CACQUIRE_SYNC_SETTINGS()
    : CAcquirePage(IDD_ACQUIRE_SYNC_SETTINGS, IDS_SYNC_SETTINGS_TITLE, IDS_SYNC_SETTINGS_SUBTITLE),
      controls_(std::make_unique<SyncSettingsControls>(this, new QVBoxLayout(this)))
{
}

void CACQUIRE_SYNC_SETTINGS::SetRecord(SyncDeviceSettings* settings, IBrowser* browser)
{
    controls_->SetRecord(settings, browser);
}

BOOL CACQUIRE_SYNC_SETTINGS::OnSetActive()
{
    if (!initialised_) {
        initialised_ = true;
        controls_->Load();
    }
    SetButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

LRESULT CACQUIRE_SYNC_SETTINGS::OnWizardNext()
{
    CAcquireWizard* wizard = Wizard();
    if (!wizard)
        return -1;
    controls_->Store();
    const SyncDeviceSettings& settings = wizard->SyncSettings();
    if (settings.fileChoice == 1)
        return MoveOnTo(IDD_ACQUIRE_IMAGES);
    if (settings.namingChoice == 0)
        return MoveOnTo(IDD_ACQUIRE_NAME);
    return MoveOnTo(IDD_ACQUIRE_PROGRESS);
}

void CACQUIRE_SYNC_SETTINGS::OnHelp()
{
    OpenProgramHelp(kSettingsHelp);
}
