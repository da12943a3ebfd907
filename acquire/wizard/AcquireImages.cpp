// The files page (copy and delete), the welcome and finish pages, and the wizard's small
// dialogs: the duplicate-name question, the name-template editor and the failed-file list.

#include "acquire/wizard/AcquirePages.h"

#include "acquire/wizard/AcquireResources.h"
#include "browser/filelist/FileListControl.h"
#include "browser/filelist/ThumbFetcher.h"
#include "browser/panes/PropertyPickers.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "core/ProgramHelp.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataUtility.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kWelcomeTitle = 3037;
constexpr int kSkipWelcome = 3392;
constexpr int kListPlace = 3091;
constexpr int kClearAll = 3129;
constexpr int kCheckAll = 3127;
constexpr int kFinishTitle = 3118;
constexpr int kBrowseImages = 3126;
constexpr int kDuplicateFirst = 3410;
constexpr int kTemplateEdit = 3409;
constexpr int kTemplatePreview = 3408;
constexpr int kInsertProperty = 3136;
constexpr int kInsertSequence = 3407;
constexpr int kFailedList = 3442;
constexpr int kTemplateHelpTopic = 13150;

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The exterior pages' title: bold Verdana of 12 points.
QLabel* TitleLabel(const char* text, int id)
{
    auto* label = WithId(new QLabel(Text(text)), id);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(12);
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

int BrowseImagesOption(COptions* options)
{
    if (!options)
        return 1;
    LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
    return acquire.Get() ? acquire->browseImages : 1;
}

} // namespace

// ---- CAcquireWelcome

CAcquireWelcome::CAcquireWelcome() : CAcquirePage(IDD_ACQUIRE_WELCOME, 0, 0)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TitleLabel("歡迎使用匯入精靈", kWelcomeTitle));
    layout->addStretch(1);
    skip_ = WithId(new QCheckBox(Text("下次略過這個步驟(&S)")), kSkipWelcome);
    layout->addWidget(skip_);
}

BOOL CAcquireWelcome::OnSetActive()
{
    SetButtons(BackIfNotFirst() | PSWIZB_NEXT);
    return TRUE;
}

LRESULT CAcquireWelcome::OnWizardNext()
{
    if (CAcquireWizard* wizard = Wizard()) {
        if (COptions* options = wizard->Options()) {
            LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
            if (acquire.Get())
                acquire->showWelcome = skip_->isChecked() ? 0 : 1;
        }
        return MoveOnTo(wizard->CheckDeviceDialog());
    }
    return 0;
}

// ---- CAcquireImages

CAcquireImages::CAcquireImages(bool deletePage)
    : CAcquirePage(IDD_ACQUIRE_IMAGES, deletePage ? IDS_DELETE_TITLE : IDS_ACQUIRE_IMAGES_TITLE,
                   deletePage ? IDS_DELETE_SUBTITLE : IDS_ACQUIRE_IMAGES_SUBTITLE),
      deletePage_(deletePage)
{
    auto* layout = new QVBoxLayout(this);
    place_ = WithId(new QWidget, kListPlace);
    place_->setLayout(new QVBoxLayout);
    place_->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(place_, 1);
    auto* buttons = new QHBoxLayout;
    auto* clear = WithId(new QPushButton(Text("全部清除(&C)")), kClearAll);
    auto* all = WithId(new QPushButton(Text("全選(&A)")), kCheckAll);
    buttons->addStretch(1);
    buttons->addWidget(clear);
    buttons->addWidget(all);
    layout->addLayout(buttons);
    QObject::connect(clear, &QPushButton::clicked, this, [this] {
        if (controller_)
            controller_->SetAllChecks(0);
        UpdateWizardButtons();
    });
    QObject::connect(all, &QPushButton::clicked, this, [this] {
        if (controller_)
            controller_->SetAllChecks(1);
        UpdateWizardButtons();
    });
}

CAcquireImages::~CAcquireImages()
{
    ResetList();
}

void CAcquireImages::ResetList()
{
    if (controller_) {
        controller_->SetImagesPage(nullptr);
        controller_->SetListCtrl(nullptr);
    }
    delete list_;
    list_ = nullptr;
    controller_ = nullptr;
}

void CAcquireImages::UpdateWizardButtons()
{
    CAcquireWizard* wizard = Wizard();
    DWORD flags = deletePage_ ? 0 : BackIfNotFirst();
    bool any = false;
    for (int i = 0; controller_ && i < controller_->GetItemCount(true) && !any; ++i)
        any = controller_->IsItemChecked(i) != 0;
    if (any || (deletePage_ && wizard && wizard->IsSyncMode()))
        flags |= PSWIZB_NEXT;
    SetButtons(flags);
}

BOOL CAcquireImages::OnSetActive()
{
    CAcquireWizard* wizard = Wizard();
    const bool sync = wizard && wizard->IsSyncMode();
    // Both lists of a card show the same controller: the copy page lets go of it first.
    if (deletePage_ && sync && !controller_)
        wizard->DetachCopyPageList();
    // A card's copy page opens with its new files ticked, once.
    if (!deletePage_ && sync && !marked_) {
        marked_ = true;
        wizard->MarkNewFiles();
    }
    if (!controller_ && wizard && (controller_ = wizard->GetController())) {
        list_ = new FileListControl;
        list_->Create(place_, kListPlace + 1, controller_, true);
        place_->layout()->addWidget(list_);
        controller_->SetImagesPage(this);
        controller_->AttachList(list_);
        controller_->StartThumbnails();
    }
    UpdateWizardButtons();
    return TRUE;
}

LRESULT CAcquireImages::OnWizardNext()
{
    CAcquireWizard* wizard = Wizard();
    if (wizard && wizard->IsSyncMode()) {
        if (deletePage_) {
            wizard->DeleteChosenFiles();
            return MoveOnTo(0);
        }
        if (wizard->SyncSettings().namingChoice != 0)
            return MoveOnTo(IDD_ACQUIRE_PROGRESS);
    }
    return MoveOnTo(0);
}

LRESULT CAcquireImages::OnMessage(Message& message)
{
    int item = -1;
    if (message.message == WM_THUMBNAIL_ARRIVED && controller_ && list_ &&
        controller_->FindItemById(static_cast<LONG>(message.lParam), &item))
        SendMessage(list_->GetSafeHwnd(), LVM_REDRAWITEMS, static_cast<WPARAM>(item), item);
    return 0;
}

// ---- CAcquireFinish

CAcquireFinish::CAcquireFinish(COptions* options) : CAcquirePage(IDD_ACQUIRE_FINISH, 0, 0), options_(options)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TitleLabel("完成匯入精靈", kFinishTitle));
    auto* text = new QLabel(Text("您的圖像已從被選的裝置中匯入，並被儲存在硬碟中。"));
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch(1);
    browse_ = WithId(new QCheckBox(Text("瀏覽新進的圖像(&R)")), kBrowseImages);
    layout->addWidget(browse_);
}

BOOL CAcquireFinish::OnSetActive()
{
    browse_->setChecked(BrowseImagesOption(options_) != 0);
    SetButtons(PSWIZB_FINISH);
    return TRUE;
}

BOOL CAcquireFinish::OnWizardFinish()
{
    if (options_) {
        LockHolder<CAcquireOptions> acquire(options_->GetAcquireOptions());
        if (acquire.Get())
            acquire->browseImages = browse_->isChecked() ? 1 : 0;
    }
    return TRUE;
}

// ---- CAcquireDuplicateNameDlg

CAcquireDuplicateNameDlg::CAcquireDuplicateNameDlg(QWidget* parent) : DialogBase(parent)
{
    setWindowTitle(Text("檔案重名之解決辦法"));
    auto* layout = new QVBoxLayout(this);
    const char* const texts[] = {"自動指派特別的名稱給新進的檔案(&A)", "略過新進的檔案(&S)",
                                 "用新進檔案替換已有的檔案(&R)"};
    for (int i = 0; i < 3; ++i) {
        radios_.push_back(WithId(new QRadioButton(Text(texts[i])), kDuplicateFirst + i));
        layout->addWidget(radios_.back());
    }
    radios_[0]->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    layout->addWidget(buttons);
}

void CAcquireDuplicateNameDlg::SetChoice(int choice)
{
    if (choice >= 0 && choice < static_cast<int>(radios_.size()))
        radios_[static_cast<std::size_t>(choice)]->setChecked(true);
}

void CAcquireDuplicateNameDlg::OnOK()
{
    int choice = 0;
    for (std::size_t i = 0; i < radios_.size(); ++i)
        if (radios_[i]->isChecked())
            choice = static_cast<int>(i);
    if (choice == acquire::kConflictReplace &&
        MessageBox(WindowHandle(this), "目標驅動器中的檔案將被永久覆寫。您確定要這樣做?",
                   windowTitle().toUtf8().constData(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    choice_ = choice;
    EndDialog(IDOK);
}

// ---- CAcquireEditTemplateDlg

CAcquireEditTemplateDlg::CAcquireEditTemplateDlg(CDataManagerContext* context, QWidget* parent)
    : DialogBase(parent), context_(context)
{
    setWindowTitle(Text("編輯檔名模版"));
    auto* layout = new QGridLayout(this);
    edit_ = WithId(new QLineEdit, kTemplateEdit);
    preview_ = WithId(new QLabel, kTemplatePreview);
    layout->addWidget(edit_, 0, 0, 1, 3);
    layout->addWidget(preview_, 1, 0, 1, 3);
    layout->addWidget(WithId(new QPushButton(Text("插入內容(&P)...")), kInsertProperty), 2, 0);
    layout->addWidget(WithId(new QPushButton(Text("插入序號(&S)")), kInsertSequence), 2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Help), IDHELP);
    buttons->button(QDialogButtonBox::Help)->setText(Text("說明"));
    layout->addWidget(buttons, 3, 0, 1, 3);
    QObject::connect(edit_, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
}

void CAcquireEditTemplateDlg::SetTemplate(const std::string& text)
{
    edit_->setText(QString::fromStdString(text));
}

std::string CAcquireEditTemplateDlg::Template() const
{
    return edit_->text().toStdString();
}

std::string CAcquireEditTemplateDlg::PreviewText() const
{
    return preview_->text().toStdString();
}

BOOL CAcquireEditTemplateDlg::OnInitDialog()
{
    UpdatePreview();
    return TRUE;
}

bool CAcquireEditTemplateDlg::OnCommand(UINT id)
{
    switch (id) {
    case kInsertProperty:
        InsertProperty();
        return true;
    case kInsertSequence:
        InsertAtCaret("#");
        return true;
    case IDHELP:
        OpenProgramHelp(kTemplateHelpTopic);
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}

void CAcquireEditTemplateDlg::UpdatePreview()
{
    std::string text;
    acquire::ExpandNameTemplate(context_, Template(), &text, sample_, 1);
    preview_->setText(QString::fromStdString(text));
}

void CAcquireEditTemplateDlg::InsertProperty()
{
    auto* full = dynamic_cast<DataManager::CDataManagerContext*>(context_);
    DataManager::CMetadataManager* manager = full ? full->GetMetadataManager() : nullptr;
    if (!manager)
        return;
    CMultiplePropertyPickerDialog picker(full, this, 0);
    if (picker.exec() != QDialog::Accepted)
        return;
    InsertAtCaret(DataManager::CMetadataUtility::FormatFieldList(*manager, picker.Groups(), picker.Tags()));
    UpdatePreview();
}

void CAcquireEditTemplateDlg::InsertAtCaret(const std::string& text)
{
    // insert() replaces the selection and stays on the edit's undo stack.
    edit_->insert(QString::fromStdString(text));
}

// ---- CAquireErrorDlg

CAquireErrorDlg::CAquireErrorDlg(QWidget* parent, const std::string& failed) : DialogBase(parent)
{
    setWindowTitle(Text("匯入錯誤"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Text("以下檔案未被匯入：")));
    auto* list = WithId(new QPlainTextEdit(QString::fromStdString(failed)), kFailedList);
    list->setReadOnly(true);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Ok), IDOK);
    layout->addWidget(buttons);
}
