// The naming and destination dialog of a synchronised card.

#include "acquire/wizard/AcquireNameDlg.h"

#include "acquire/wizard/AcquireNaming.h"
#include "acquire/wizard/AcquirePages.h"
#include "acquire/wizard/AcquireResources.h"
#include "acquire/wizard/DestinationLists.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "platform/shell/Shell.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kHelpTopic = 14520;
constexpr const char* kFoldersValue = "AcquireWithinFolder";

QString NameDlgText(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

void OpenNameDlgOptionsKey(COptions* options, RegKey& key)
{
    if (!options)
        return;
    LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
    if (acquire.Get())
        key.Open(acquire->GetRootKey(), acquire->GetKeyPath().c_str());
}

} // namespace

CAcquireNameDlg::CAcquireNameDlg(COptions* options, CDataManagerContext* context, QWidget* parent)
    : DialogBase(parent), options_(options), context_(context)
{
    setWindowTitle(NameDlgText("目的地和命名選項"));
    auto* outer = new QVBoxLayout(this);
    auto* layout = new QGridLayout;
    outer->addLayout(layout);
    keep_ = WithId(new QRadioButton(NameDlgText("保留原始檔名(&K)")), IDC_NAME_KEEP);
    rename_ = WithId(new QRadioButton(NameDlgText("更名檔案(&R):")), IDC_NAME_RENAME);
    auto* group = new QButtonGroup(this);
    group->addButton(keep_);
    group->addButton(rename_);
    template_ = WithId(new QLineEdit, IDC_NAME_TEMPLATE);
    auto* edit = WithId(new QPushButton(NameDlgText("編輯(&E)...")), IDC_NAME_EDIT);
    sample_ = WithId(new QLabel, IDC_NAME_SAMPLE);
    folders_ = WithId(new QComboBox, IDC_NAME_FOLDER);
    auto* browse = WithId(new QPushButton(NameDlgText("瀏覽(&O)...")), IDC_NAME_BROWSE);
    subFolder_ = WithId(new QComboBox, IDC_NAME_SUBFOLDER);
    subFolder_->addItem(QString::fromStdString(AcquireString(IDS_SUBFOLDER_TODAY)));
    subFolder_->addItem(QString::fromStdString(AcquireString(IDS_SUBFOLDER_ROOT)));
    rotate_ = WithId(new QCheckBox(NameDlgText("自動旋轉圖像(&A)")), IDC_NAME_ROTATE);
    // Carried with the settings; nothing acts on it, so the user never sees it.
    keywords_ = WithId(new QCheckBox(NameDlgText("提示添加關鍵字給圖像(&P)")), IDC_NAME_KEYWORDS);
    keywords_->setVisible(false);
    keywords_->setEnabled(false);
    layout->addWidget(keep_, 0, 0, 1, 3);
    layout->addWidget(rename_, 1, 0);
    layout->addWidget(template_, 1, 1);
    layout->addWidget(edit, 1, 2);
    layout->addWidget(sample_, 2, 1, 1, 2);
    layout->addWidget(new QLabel(NameDlgText("目的地資料夾:")), 3, 0);
    layout->addWidget(folders_, 3, 1);
    layout->addWidget(browse, 3, 2);
    layout->addWidget(new QLabel(NameDlgText("子資料夾:")), 4, 0);
    layout->addWidget(subFolder_, 4, 1);
    layout->addWidget(rotate_, 5, 0, 1, 3);
    layout->addWidget(keywords_, 6, 0, 1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Help), IDC_NAME_HELP);
    QObject::connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
                     [] { OpenProgramHelp(kHelpTopic); });
    outer->addWidget(buttons);
    QObject::connect(edit, &QPushButton::clicked, this, [this] { OnEditTemplate(); });
    QObject::connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    QObject::connect(template_, &QLineEdit::textChanged, this, [this] { UpdateSample(); });
}

CAcquireNameDlg::~CAcquireNameDlg()
{
    if (initialised_)
        SaveFolders();
}

BOOL CAcquireNameDlg::OnInitDialog()
{
    initialised_ = true;
    std::string text = nameTemplate;
    if (text.empty() && options_) {
        LockHolder<CAcquireOptions> acquire(options_->GetAcquireOptions());
        if (acquire.Get())
            text = acquire->nameTemplate;
    }
    if (text.empty())
        text = acquire::DefaultNameTemplate(context_);
    template_->setText(QString::fromStdString(text));
    (rename ? rename_ : keep_)->setChecked(true);
    rotate_->setChecked(autoRotate != 0);
    keywords_->setChecked(keywordPrompt != 0);
    subFolder_->setCurrentIndex(subfolderChoice == 1 ? 1 : 0);
    UpdateSample();

    RegKey key;
    OpenNameDlgOptionsKey(options_, key);
    DWORD size = 0;
    std::unique_ptr<BYTE[]> bytes(key.ReadValueAlloc(kFoldersValue, &size));
    folderPaths_.clear();
    for (const std::string& path : acquire::UnpackFolders(bytes.get(), bytes ? size : 0))
        acquire::AddRecentFolder(folderPaths_, path, false);
    if (folderPaths_.empty())
        folderPaths_.push_back(shell::GetSpecialFolder(shell::SpecialFolder::Pictures));
    acquire::ShowDestinationFolders(folders_, folderPaths_, 0);
    if (!folder.empty())
        AddFolder(folder, true);
    return TRUE;
}

void CAcquireNameDlg::AddFolder(const std::string& path, bool atTop)
{
    acquire::ShowDestinationFolders(folders_, folderPaths_, acquire::AddRecentFolder(folderPaths_, path, atTop));
}

void CAcquireNameDlg::UpdateSample()
{
    // There is no device entry behind the dialog: the sample says so.
    std::string text;
    acquire::ExpandNameTemplate(context_, template_->text().toStdString(), &text, DirEntryRefCountPtr(), 1);
    sample_->setText(QString::fromStdString(text));
}

void CAcquireNameDlg::OnEditTemplate()
{
    CAcquireEditTemplateDlg dialog(context_, this);
    dialog.SetTemplate(template_->text().toStdString());
    if (dialog.DoModal() != IDOK)
        return;
    template_->setText(QString::fromStdString(dialog.Template()));
    UpdateSample();
}

void CAcquireNameDlg::OnBrowse()
{
    const std::string chosen = acquire::ChooseDestinationFolder(this, folders_->currentData().toString().toStdString());
    if (!chosen.empty())
        AddFolder(chosen, true);
}

void CAcquireNameDlg::OnOK()
{
    const std::string path = folders_->currentData().toString().toStdString();
    if (path.empty() || !acquire::IsFolderWritable(path)) {
        MessageBox(WindowHandle(this), AcquireString(IDS_DRIVE_NOT_WRITABLE).c_str(),
                   windowTitle().toUtf8().constData(), MB_OK | MB_ICONERROR);
        if (QWidget* browse = GetDlgItem(this, IDC_NAME_BROWSE))
            browse->setFocus();
        return;
    }
    rename = rename_->isChecked() ? 1 : 0;
    nameTemplate = template_->text().toStdString();
    autoRotate = rotate_->isChecked() ? 1 : 0;
    keywordPrompt = keywords_->isChecked() ? 1 : 0;
    subfolderChoice = subFolder_->currentIndex() == 1 ? 1 : 0;
    chosenFolder = path;
    DialogBase::OnOK();
}

void CAcquireNameDlg::SaveFolders()
{
    RegKey key;
    OpenNameDlgOptionsKey(options_, key);
    std::vector<std::string> ordered;
    const int selected = folders_->currentIndex();
    if (selected >= 0 && static_cast<std::size_t>(selected) < folderPaths_.size())
        ordered.push_back(folderPaths_[static_cast<std::size_t>(selected)]);
    for (std::size_t i = 0; i < folderPaths_.size(); ++i)
        if (static_cast<int>(i) != selected)
            ordered.push_back(folderPaths_[i]);
    const std::vector<std::uint8_t> bytes = acquire::PackFolders(ordered);
    key.WriteBinary(kFoldersValue, bytes.data(), static_cast<DWORD>(bytes.size()));
}
