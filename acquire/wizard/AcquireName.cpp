// The naming and destination page: keep the device's names or rename by the template, the
// destination folder from a short history, a sub-folder (today's date or a name used before),
// rotation and deleting from the device afterwards; leaving it checks the folder.

#include "acquire/wizard/AcquirePages.h"

#include "acquire/wizard/AcquireResources.h"
#include "acquire/wizard/DestinationLists.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <memory>

namespace {

constexpr int kKeepNames = 3400;
constexpr int kRenameFiles = 3401;
constexpr int kTemplate = 3099;
constexpr int kEditTemplate = 3135;
constexpr int kSample = 3404;
constexpr int kFolder = 3403;
constexpr int kBrowse = 3093;
constexpr int kSubFolder = 3402;
constexpr int kRotate = 3427;
constexpr int kDelete = 3094;

// Room the folder must have beyond the pictures themselves.
constexpr std::uint64_t kSpareBytes = 50000;

const acquire::DestinationValueNames kDestinationValues = {"AcquireNewFolder", "AcquireNewFolderMode",
                                                           "AcquireWithinFolder"};

// The key below which the acquire options keep their values.
void OpenAcquireKey(COptions* options, RegKey& key)
{
    if (!options)
        return;
    LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
    if (acquire.Get())
        key.Open(acquire->GetRootKey(), acquire->GetKeyPath().c_str());
}

} // namespace

CAcquireName::CAcquireName(COptions* options, CDataManagerContext* context)
    : CAcquirePage(IDD_ACQUIRE_NAME, IDS_ACQUIRE_NAME_TITLE, IDS_ACQUIRE_NAME_SUBTITLE), options_(options),
      context_(context)
{
    auto* layout = new QGridLayout(this);
    keep_ = WithId(new QRadioButton(QString::fromUtf8("保留原始檔名(&K)")), kKeepNames);
    rename_ = WithId(new QRadioButton(QString::fromUtf8("更名檔案(&R):")), kRenameFiles);
    auto* group = new QButtonGroup(this);
    group->addButton(keep_);
    group->addButton(rename_);
    template_ = WithId(new QLineEdit, kTemplate);
    auto* edit = WithId(new QPushButton(QString::fromUtf8("編輯(&E)...")), kEditTemplate);
    sampleText_ = WithId(new QLabel, kSample);
    folders_ = WithId(new QComboBox, kFolder);
    auto* browse = WithId(new QPushButton(QString::fromUtf8("瀏覽(&O)...")), kBrowse);
    subFolder_ = WithId(new QComboBox, kSubFolder);
    subFolder_->setEditable(true);
    rotate_ = WithId(new QCheckBox(QString::fromUtf8("自動旋轉圖像(&A)")), kRotate);
    delete_ = WithId(new QCheckBox(QString::fromUtf8("將圖像放到硬碟之後從裝置中刪除之(&D)")), kDelete);
    layout->addWidget(keep_, 0, 0, 1, 3);
    layout->addWidget(rename_, 1, 0);
    layout->addWidget(template_, 1, 1);
    layout->addWidget(edit, 1, 2);
    layout->addWidget(sampleText_, 2, 1, 1, 2);
    layout->addWidget(new QLabel(QString::fromUtf8("目的地資料夾:")), 3, 0);
    layout->addWidget(folders_, 3, 1);
    layout->addWidget(browse, 3, 2);
    layout->addWidget(new QLabel(QString::fromUtf8("子資料夾:")), 4, 0);
    layout->addWidget(subFolder_, 4, 1);
    layout->addWidget(rotate_, 5, 0, 1, 3);
    layout->addWidget(delete_, 6, 0, 1, 3);
    layout->setRowStretch(7, 1);
    QObject::connect(edit, &QPushButton::clicked, this, [this] { OnEditTemplate(); });
    QObject::connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    QObject::connect(template_, &QLineEdit::textChanged, this, [this] { UpdateSample(); });
}

CAcquireName::~CAcquireName()
{
    if (initialised_)
        SaveLists();
}

void CAcquireName::Initialise()
{
    initialised_ = true;
    CAcquireWizard* wizard = Wizard();
    std::string nameTemplate;
    int renameFiles = 0, autoRotate = 1, deleteFiles = 0;
    if (options_) {
        LockHolder<CAcquireOptions> acquire(options_->GetAcquireOptions());
        if (acquire.Get()) {
            nameTemplate = acquire->nameTemplate;
            renameFiles = acquire->renameFiles;
            autoRotate = acquire->autoRotate;
            deleteFiles = acquire->deleteFiles;
        }
    }
    if (nameTemplate.empty())
        nameTemplate = acquire::DefaultNameTemplate(context_);
    CAcquireFLController* controller = wizard ? wizard->GetController() : nullptr;
    sample_ = controller ? controller->GetFirstEntry() : DirEntryRefCountPtr();
    template_->setText(QString::fromStdString(nameTemplate));
    (renameFiles ? rename_ : keep_)->setChecked(true);
    rotate_->setChecked(autoRotate != 0);
    delete_->setChecked(deleteFiles != 0);
    delete_->setVisible(!(wizard && wizard->IsSyncMode()));
    UpdateSample();

    RegKey key;
    OpenAcquireKey(options_, key);
    acquire::LoadDestinationLists(key, kDestinationValues, subFolder_, folderPaths_);
    ShowFolders(0);
}

void CAcquireName::ShowFolders(int selected)
{
    acquire::ShowDestinationFolders(folders_, folderPaths_, selected);
}

void CAcquireName::AddFolder(const std::string& folder, bool atTop)
{
    ShowFolders(acquire::AddRecentFolder(folderPaths_, folder, atTop));
}

void CAcquireName::UpdateSample()
{
    std::string text;
    acquire::ExpandNameTemplate(context_, template_->text().toStdString(), &text, sample_, 1);
    sampleText_->setText(QString::fromStdString(text));
}

void CAcquireName::OnEditTemplate()
{
    CAcquireEditTemplateDlg dialog(context_, this);
    dialog.SetTemplate(template_->text().toStdString());
    dialog.SetSampleEntry(sample_);
    if (dialog.DoModal() != IDOK)
        return;
    template_->setText(QString::fromStdString(dialog.Template()));
    UpdateSample();
}

void CAcquireName::OnBrowse()
{
    const std::string chosen = acquire::ChooseDestinationFolder(this, folders_->currentData().toString().toStdString());
    if (!chosen.empty())
        AddFolder(chosen, true);
}

BOOL CAcquireName::OnSetActive()
{
    if (!initialised_)
        Initialise();
    CAcquireWizard* wizard = Wizard();
    CAcquireFLController* controller = wizard ? wizard->GetController() : nullptr;
    const bool canDelete = controller && controller->GetItemCount(true) > 0 && controller->CanDeleteItems();
    delete_->setEnabled(canDelete);
    if (!canDelete)
        delete_->setChecked(false);
    SetButtons(BackIfNotFirst() | PSWIZB_NEXT);
    return TRUE;
}

bool CAcquireName::Refuse(UINT text, QWidget* focus)
{
    MessageBox(WindowHandle(this), AcquireString(text).c_str(), AcquireString(IDS_ACQUIRE_WIZARD_TITLE).c_str(),
               MB_OK | MB_ICONERROR);
    if (focus)
        focus->setFocus();
    return false;
}

bool CAcquireName::CheckSpace(const std::string& destination, bool made)
{
    CAcquireWizard* wizard = Wizard();
    CAcquireFLController* controller = wizard ? wizard->GetController() : nullptr;
    std::uint64_t needed = kSpareBytes;
    for (int i = 0; controller && i < controller->GetItemCount(true); ++i)
        if (controller->IsItemChecked(i))
            needed += static_cast<std::uint64_t>(std::max<std::int64_t>(0, controller->GetItemSize(i)));
    std::uint64_t free = 0;
    if (acquire::FreeBytes(destination, &free) && free >= needed)
        return true;
    if (made) {
        std::error_code error;
        std::filesystem::remove(destination, error);
    }
    return Refuse(IDS_NOT_ENOUGH_SPACE, GetDlgItem(this, kBrowse));
}

void CAcquireName::StoreOptions()
{
    if (!options_)
        return;
    LockHolder<CAcquireOptions> acquire(options_->GetAcquireOptions());
    if (!acquire.Get())
        return;
    acquire->renameFiles = rename_->isChecked() ? 1 : 0;
    acquire->nameTemplate = template_->text().toStdString();
    acquire->autoRotate = rotate_->isChecked() ? 1 : 0;
    acquire->deleteFiles = delete_->isChecked() ? 1 : 0;
}

LRESULT CAcquireName::OnWizardNext()
{
    const std::string sub = subFolder_->currentText().toStdString();
    if (!acquire::IsValidName(sub) || sub == "." || sub == "..")
        return Refuse(IDS_BAD_FOLDER_CHARACTERS, subFolder_), -1;
    const std::string folder = folders_->currentData().toString().toStdString();
    QWidget* browse = GetDlgItem(this, kBrowse);
    // The desktop's own pictures folder is offered even where it was never made: it is made now,
    // as the desktop would make it, rather than refused.
    std::error_code missing;
    if (!folder.empty() && folder == shell::GetSpecialFolder(shell::SpecialFolder::Pictures) &&
        !std::filesystem::exists(folder, missing))
        files::CreateFolders(folder);
    if (folder.empty() || !acquire::IsFolderWritable(folder))
        return Refuse(IDS_DRIVE_NOT_WRITABLE, browse), -1;
    std::string destination = folder;
    if (!sub.empty())
        destination += (destination.back() == '/' ? "" : "/") + sub;
    std::error_code error;
    bool made = false;
    if (!std::filesystem::exists(destination, error)) {
        if (destination.size() > acquire::kMaxPathBytes || files::CreateFolder(destination) != ERROR_SUCCESS)
            return Refuse(IDS_DRIVE_NOT_WRITABLE, browse), -1;
        made = true;
    }
    CAcquireWizard* wizard = Wizard();
    if (wizard && wizard->IsSyncMode()) {
        SyncDeviceSettings& settings = wizard->SyncSettings();
        settings.autoRotate = rotate_->isChecked() ? 1 : 0;
        settings.rename = rename_->isChecked() ? 1 : 0;
        settings.subfolder = acquire::CutToBytes(sub, SyncDeviceSettings::kSubfolderSize - 1);
        settings.nameTemplate =
            acquire::CutToBytes(template_->text().toStdString(), SyncDeviceSettings::kTemplateSize - 1);
        settings.destination = acquire::CutToBytes(folder, SyncDeviceSettings::kDestinationSize - 1);
    } else {
        if (!CheckSpace(destination, made))
            return -1;
        StoreOptions();
    }
    destination_ = destination;
    return MoveOnTo(0);
}

void CAcquireName::SaveLists()
{
    RegKey key;
    OpenAcquireKey(options_, key);
    acquire::SaveDestinationLists(key, kDestinationValues, subFolder_, folders_, folderPaths_);
}
