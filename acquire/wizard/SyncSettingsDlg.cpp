#include "acquire/wizard/SyncSettingsDlg.h"

#include "acquire/wizard/AcquireNameDlg.h"
#include "acquire/wizard/AcquireNaming.h"
#include "acquire/wizard/SyncDeleteSettings.h"
#include "core/DBNotificationHandlers.h"
#include "core/ProgramHelp.h"
#include "platform/ui/Window.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kSyncSettingsHelpTopic = 14540;

QString SyncSettingsText(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

int CheckedChoice(const std::vector<QRadioButton*>& group)
{
    for (std::size_t i = 0; i < group.size(); ++i)
        if (group[i]->isChecked())
            return static_cast<int>(i);
    return 0;
}

void CheckChoice(const std::vector<QRadioButton*>& group, int value)
{
    group[value >= 0 && static_cast<std::size_t>(value) < group.size() ? static_cast<std::size_t>(value) : 0]
        ->setChecked(true);
}

using Choice = std::pair<int, const char*>;

// One group box of radio buttons, with a settings button under them when asked.
std::vector<QRadioButton*> AddGroup(QWidget* owner, QBoxLayout* layout, const char* title,
                                    std::initializer_list<Choice> choices, QPushButton* settings)
{
    auto* box = new QGroupBox(SyncSettingsText(title));
    auto* inner = new QVBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    std::vector<QRadioButton*> radios;
    for (const auto& [id, text] : choices) {
        radios.push_back(WithId(new QRadioButton(SyncSettingsText(text)), id));
        group->addButton(radios.back());
        inner->addWidget(radios.back());
    }
    if (settings) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(settings);
        inner->addLayout(row);
    }
    layout->addWidget(box);
    return radios;
}

} // namespace

// ---- SyncSettingsControls

SyncSettingsControls::SyncSettingsControls(QWidget* owner, QBoxLayout* layout) : owner_(owner)
{
    namingSettings_ =
        WithId(new QPushButton(SyncSettingsText("設定值(&T)...")), IDC_SYNC_NAMING_SETTINGS);
    storageSettings_ =
        WithId(new QPushButton(SyncSettingsText("設定值(&I)...")), IDC_SYNC_STORAGE_SETTINGS);
    files_ = AddGroup(
        owner, layout, "檔案",
        {{IDC_SYNC_FILES_NEW, "自動選擇並複製新的檔案(&A)"}, {IDC_SYNC_FILES_ASK, "總是詢問要複製哪些檔案(&W)"}},
        nullptr);
    naming_ = AddGroup(owner, layout, "目的地和命名",
                       {{IDC_SYNC_NAMING_ASK, "每次詢問(&E)"},
                        {IDC_SYNC_NAMING_KEEP, "保留檔名並複製到「我的圖片」的子資料夾(&K)"},
                        {IDC_SYNC_NAMING_CUSTOM, "自訂(&C)"}},
                       namingSettings_);
    storage_ = AddGroup(owner, layout, "裝置儲存",
                        {{IDC_SYNC_STORAGE_ASK, "每次詢問(&S)"},
                         {IDC_SYNC_STORAGE_DELETE_ALL, "複製之後從裝置刪除全部檔案(&D)"},
                         {IDC_SYNC_STORAGE_CUSTOM, "自訂(&U)"}},
                        storageSettings_);
    for (auto* group : {&naming_, &storage_})
        for (QRadioButton* radio : *group)
            QObject::connect(radio, &QRadioButton::clicked, owner, [this] { UpdateButtons(); });
    QObject::connect(namingSettings_, &QPushButton::clicked, owner, [this] { OnNamingSettings(); });
    QObject::connect(storageSettings_, &QPushButton::clicked, owner, [this] { OnStorageSettings(); });
}

void SyncSettingsControls::SetRecord(SyncDeviceSettings* settings, IBrowser* browser)
{
    settings_ = settings;
    browser_ = browser;
}

void SyncSettingsControls::Load()
{
    if (settings_) {
        CheckChoice(files_, settings_->fileChoice);
        CheckChoice(naming_, settings_->namingChoice);
        CheckChoice(storage_, settings_->storageChoice);
    }
    UpdateButtons();
}

void SyncSettingsControls::Store()
{
    if (!settings_)
        return;
    settings_->fileChoice = files_[0]->isChecked() ? 0 : 1;
    settings_->namingChoice = CheckedChoice(naming_);
    settings_->storageChoice = CheckedChoice(storage_);
}

void SyncSettingsControls::UpdateButtons()
{
    namingSettings_->setEnabled(naming_[2]->isChecked());
    storageSettings_->setEnabled(storage_[2]->isChecked());
}

void SyncSettingsControls::OnNamingSettings()
{
    if (!settings_)
        return;
    CAcquireNameDlg dialog(browser_ ? browser_->GetOptions() : nullptr, browser_ ? browser_->GetDataContext() : nullptr,
                           owner_);
    dialog.rename = settings_->rename;
    dialog.autoRotate = settings_->autoRotate;
    dialog.keywordPrompt = settings_->keywordPrompt;
    dialog.subfolderChoice = settings_->subfolderChoice;
    dialog.nameTemplate = settings_->nameTemplate;
    dialog.folder = settings_->destination;
    if (dialog.DoModal() != IDOK)
        return;
    settings_->keywordPrompt = dialog.keywordPrompt;
    settings_->rename = dialog.rename;
    settings_->nameTemplate = acquire::CutToBytes(dialog.nameTemplate, SyncDeviceSettings::kTemplateSize - 1);
    settings_->autoRotate = dialog.autoRotate;
    settings_->destination = acquire::CutToBytes(dialog.chosenFolder, SyncDeviceSettings::kDestinationSize - 1);
    settings_->subfolderChoice = dialog.subfolderChoice;
    naming_[2]->setChecked(true);
    UpdateButtons();
}

void SyncSettingsControls::OnStorageSettings()
{
    if (!settings_)
        return;
    CAcquireSyncDeleteSettings dialog(settings_, owner_);
    if (dialog.DoModal() != IDOK)
        return;
    storage_[2]->setChecked(true);
    UpdateButtons();
}

// ---- CACQUIRE_SYNC_SETTINGSDIAG

namespace {

QVBoxLayout* NewLayout(QWidget* owner)
{
    return new QVBoxLayout(owner);
}

} // namespace

CACQUIRE_SYNC_SETTINGSDIAG::CACQUIRE_SYNC_SETTINGSDIAG(SyncDeviceSettings* settings, IBrowser* browser, QWidget* parent)
    : DialogBase(parent ? parent : (browser ? WidgetFromHandle(browser->GetFrameWndFromIBrowser()) : nullptr)),
      controls_(this, NewLayout(this))
{
    setWindowTitle(SyncSettingsText("編輯裝置之同步化專案"));
    controls_.SetRecord(settings, browser);
    auto* buttons = new QDialogButtonBox;
    // Kept for the layout of the dialog; it has nothing to offer.
    auto* more = WithId(new QPushButton(SyncSettingsText("更多選項(&M)")), IDC_SYNC_MORE_OPTIONS);
    more->setEnabled(false);
    more->setVisible(false);
    auto* ok = WithId(buttons->addButton(QDialogButtonBox::Ok), IDC_SYNC_SETTINGS_OK);
    WithId(buttons->addButton(QDialogButtonBox::Cancel), IDC_SYNC_SETTINGS_CANCEL);
    auto* help = WithId(buttons->addButton(QDialogButtonBox::Help), IDC_SYNC_HELP);
    ok->setDefault(true);
    QObject::connect(help, &QPushButton::clicked, this, [] { OpenProgramHelp(kSyncSettingsHelpTopic); });
    auto* row = new QHBoxLayout;
    row->addWidget(more);
    row->addWidget(buttons, 1);
    static_cast<QBoxLayout*>(layout())->addLayout(row);
}

BOOL CACQUIRE_SYNC_SETTINGSDIAG::OnInitDialog()
{
    controls_.Load();
    return TRUE;
}

void CACQUIRE_SYNC_SETTINGSDIAG::OnOK()
{
    controls_.Store();
    EndDialog(IDC_SYNC_SETTINGS_OK);
}

bool CACQUIRE_SYNC_SETTINGSDIAG::OnCommand(UINT id)
{
    if (id == IDC_SYNC_SETTINGS_OK) {
        OnOK();
        return true;
    }
    if (id == IDC_SYNC_SETTINGS_CANCEL) {
        OnCancel();
        return true;
    }
    return DialogBase::OnCommand(id);
}
