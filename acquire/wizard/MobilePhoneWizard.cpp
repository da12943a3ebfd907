#include "acquire/wizard/MobilePhoneWizard.h"

#include "acquire/wizard/AcquireResources.h"
#include "browser/filelist/FileListControl.h"
#include "core/ProgramHelp.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Window.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kPhoneWelcomeTitle = 3714;
constexpr int kPhoneFinishTitle = 3715;
constexpr int kPhoneWizardHelpTopic = 13300;
// The listing waits for the page to be drawn first, as the page's one-shot timers did.
constexpr int kListDelayMs = 100;

QString PhoneText(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString Str(UINT id)
{
    return QString::fromStdString(AcquireString(id));
}

QLabel* PhoneTitleLabel(const char* text, int id)
{
    auto* label = WithId(new QLabel(PhoneText(text)), id);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(12);
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

void ShowPath(QLabel* label, const std::string& path)
{
    const QString text = QString::fromStdString(path);
    label->setToolTip(text);
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideMiddle, 300));
}

std::string ChooseFolder(QWidget* parent, UINT title, const std::string& start)
{
    QFileDialog dialog(parent, Str(title), QString::fromStdString(start));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

void ShowCancel(PropertyPage* page, bool shown)
{
    if (QPushButton* cancel = page->Sheet() ? page->Sheet()->Button(IDCANCEL) : nullptr)
        cancel->setVisible(shown);
}

} // namespace

// ---- The list

CMobilePhoneFileList::CMobilePhoneFileList(IBrowser* browser, QWidget* page, const QRect& rect)
    : CTwainFileList(browser, page, rect)
{
}

// ---- Welcome

CMobilePhoneWelcomePage::CMobilePhoneWelcomePage(MobilePhoneWizardState* state)
    : PropertyPage(""), state_(state)
{
    SetExterior(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PhoneTitleLabel("歡迎使用行動電話匯入精靈", kPhoneWelcomeTitle));
    auto* intro = new QLabel(PhoneText("此精靈可協助您將行動電話資料夾中的圖像複製到硬碟中的資料夾。"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* phoneGroup = new QGroupBox(PhoneText("行動電話資料夾"));
    auto* phoneGrid = new QGridLayout(phoneGroup);
    phone_ = WithId(new QLabel, IDC_PHONE_FOLDER);
    auto* browsePhone = WithId(new QPushButton(PhoneText("瀏覽(&R)...")), IDC_PHONE_BROWSE);
    phoneGrid->addWidget(new QLabel(PhoneText("查看位置:")), 0, 0);
    phoneGrid->addWidget(phone_, 0, 1);
    phoneGrid->addWidget(browsePhone, 0, 2);
    layout->addWidget(phoneGroup);

    auto* destGroup = new QGroupBox(PhoneText("目的地資料夾"));
    auto* destGrid = new QGridLayout(destGroup);
    destination_ = WithId(new QLabel, IDC_PHONE_DEST);
    auto* browseDest = WithId(new QPushButton(PhoneText("瀏覽(&W)...")), IDC_PHONE_DEST_BROWSE);
    subfolder_ = WithId(new QCheckBox(PhoneText("使用日期和時間建立新的子資料夾(&P)")), IDC_PHONE_SUBFOLDER);
    destGrid->addWidget(new QLabel(PhoneText("位置:")), 0, 0);
    destGrid->addWidget(destination_, 0, 1);
    destGrid->addWidget(browseDest, 0, 2);
    destGrid->addWidget(subfolder_, 1, 0, 1, 3);
    layout->addWidget(destGroup);
    remove_ = WithId(new QCheckBox(PhoneText("將圖像放到硬碟之後從裝置中刪除之(&D)")), IDC_PHONE_REMOVE);
    layout->addWidget(remove_);
    layout->addStretch(1);

    const MobilePhoneSettings& settings = state_->Settings();
    if (!settings.sourceFolder.empty())
        SetPhoneFolder(settings.sourceFolder);
    if (!settings.destinationFolder.empty()) {
        destinationPath_ = settings.destinationFolder;
        ShowPath(destination_, destinationPath_);
    }
    remove_->setChecked(settings.removePhotos != 0);
    subfolder_->setChecked(settings.createSubfolder != 0);
    QObject::connect(browsePhone, &QPushButton::clicked, this, [this] { OnBrowsePhone(); });
    QObject::connect(browseDest, &QPushButton::clicked, this, [this] { OnBrowseDestination(); });
    QObject::connect(subfolder_, &QCheckBox::clicked, this, [this] { changed_ = true; });
}

void CMobilePhoneWelcomePage::SetPhoneFolder(const std::string& folder)
{
    phonePath_ = folder;
    ShowPath(phone_, folder);
    UpdateButtons();
}

void CMobilePhoneWelcomePage::SetDestination(const std::string& folder)
{
    if (folder != state_->Settings().destinationFolder)
        changed_ = true;
    destinationPath_ = folder;
    ShowPath(destination_, folder);
    UpdateButtons();
}

void CMobilePhoneWelcomePage::OnBrowsePhone()
{
    const std::string start = phonePath_.empty() ? shell::GetSpecialFolder(shell::SpecialFolder::Pictures) : phonePath_;
    const std::string chosen = ChooseFolder(this, IDS_PHONE_CHOOSE_PHONE, start);
    if (!chosen.empty())
        SetPhoneFolder(chosen);
}

void CMobilePhoneWelcomePage::OnBrowseDestination()
{
    const std::string start =
        destinationPath_.empty() ? shell::GetSpecialFolder(shell::SpecialFolder::Pictures) : destinationPath_;
    const std::string chosen = ChooseFolder(this, IDS_PHONE_CHOOSE_DEST, start);
    if (!chosen.empty())
        SetDestination(chosen);
}

void CMobilePhoneWelcomePage::UpdateButtons()
{
    if (Sheet() && Sheet()->ActiveIndex() == 0)
        Sheet()->SetWizardButtons(!phonePath_.empty() && !destinationPath_.empty() ? DWORD{PSWIZB_NEXT} : DWORD{0});
}

BOOL CMobilePhoneWelcomePage::OnSetActive()
{
    ShowCancel(this, true);
    Sheet()->SetWizardButtons(!phonePath_.empty() && !destinationPath_.empty() ? DWORD{PSWIZB_NEXT} : DWORD{0});
    changed_ = false;
    return TRUE;
}

LRESULT CMobilePhoneWelcomePage::OnWizardNext()
{
    std::string error;
    const std::string message = state_->CheckFolders(phonePath_, destinationPath_, &error);
    if (!message.empty()) {
        const std::string text = error.empty() ? message : message + "\n" + error;
        MessageBox(WindowHandle(this), text.c_str(), AcquireString(IDS_PHONE_WIZARD_TITLE).c_str(),
                   MB_OK | MB_ICONERROR);
        return -1;
    }
    state_->AcceptFolders(phonePath_, destinationPath_, subfolder_->isChecked(), remove_->isChecked(), changed_);
    return 0;
}

void CMobilePhoneWelcomePage::OnHelp()
{
    OpenProgramHelp(kPhoneWizardHelpTopic);
}

// ---- Copy

CMobilePhoneCopyPhotosPage::CMobilePhoneCopyPhotosPage(MobilePhoneWizardState* state)
    : PropertyPage(""), state_(state)
{
    SetHeader(AcquireString(IDS_PHONE_COPY_TITLE).c_str(), AcquireString(IDS_PHONE_COPY_SUBTITLE).c_str());
    auto* layout = new QGridLayout(this);
    place_ = WithId(new QGroupBox, IDC_PHONE_LIST_PLACE);
    place_->setMinimumSize(320, 200);
    progress_ = WithId(new QProgressBar, IDC_PHONE_PROGRESS);
    stop_ = WithId(new QPushButton(Str(IDS_PHONE_STOP)), IDC_PHONE_STOP);
    stop_->setEnabled(false);
    layout->addWidget(place_, 0, 0, 1, 3);
    layout->addWidget(new QLabel(PhoneText("下載中:")), 1, 0);
    layout->addWidget(progress_, 1, 1);
    layout->addWidget(stop_, 1, 2);
    QObject::connect(stop_, &QPushButton::clicked, this, [this] { OnStopResume(); });
}

CMobilePhoneCopyPhotosPage::~CMobilePhoneCopyPhotosPage()
{
    // The copy thread may still post to this page: it stops before the list goes.
    state_->Pause();
    list_.reset();
}

BOOL CMobilePhoneCopyPhotosPage::OnSetActive()
{
    if (!list_) {
        list_ = std::make_unique<CMobilePhoneFileList>(state_->Browser(), place_, place_->contentsRect());
        if (list_->Control())
            place_->setLayout(new QVBoxLayout), place_->layout()->addWidget(list_->Control());
    }
    ShowCancel(this, true);
    Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    if (state_->IsPaused() && !state_->CopyAll()) {
        OnStopResume();
        return TRUE;
    }
    stop_->setText(Str(IDS_PHONE_STOP));
    progress_->setValue(0);
    const bool all = state_->NextCopyMode() == MobilePhoneWizardState::kNewRun;
    if (all && list_)
        list_->ClearEntries();
    QTimer::singleShot(kListDelayMs, this, [this, all] { StartListing(all); });
    return TRUE;
}

void CMobilePhoneCopyPhotosPage::StartListing(bool all)
{
    const int listed = all ? state_->ListAll() : state_->ListNew();
    if (listed == 0) {
        state_->RemoveEmptyTarget();
        PassDone();
        return;
    }
    progress_->setRange(0, listed);
    stop_->setEnabled(true);
    copying_ = true;
    state_->StartPass(WindowHandle(this));
    Sheet()->SetWizardButtons(0);
}

LRESULT CMobilePhoneCopyPhotosPage::OnMessage(Message& message)
{
    if (message.message == WM_PHONE_COPIED) {
        const int copied = static_cast<int>(message.wParam);
        progress_->setValue(copied - 1);
        CDataManagerContext* context = state_->Browser() ? state_->Browser()->GetDataContext() : nullptr;
        const std::string path = state_->CopiedPath(copied - 1);
        if (DirEntryRefCountPtr entry = context && list_ ? context->GetEntry(path) : DirEntryRefCountPtr()) {
            CDirRefTable entries;
            entries.Add(entry);
            list_->AddEntries(entries);
        }
    } else if (message.message == WM_PHONE_PASS_DONE) {
        PassDone();
    }
    return 0;
}

void CMobilePhoneCopyPhotosPage::PassDone()
{
    copying_ = false;
    ++passesEnded_;
    if (state_->CopiedCount() > 0)
        progress_->setValue(std::min(state_->CopiedCount(), progress_->maximum()));
    stop_->setEnabled(false);
    Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

void CMobilePhoneCopyPhotosPage::OnStopResume()
{
    if (state_->IsPaused()) {
        state_->SetCopyAll(false);
        stop_->setText(Str(IDS_PHONE_STOP));
        copying_ = true;
        stop_->setEnabled(true);
        state_->StartPass(WindowHandle(this));
        Sheet()->SetWizardButtons(0);
        return;
    }
    if (!copying_)
        return;
    state_->Pause();
    if (!state_->IsPaused())
        return;  // the pass had ended; its message is on its way
    stop_->setText(Str(IDS_PHONE_RESUME));
    Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

bool CMobilePhoneCopyPhotosPage::QueryCancel()
{
    if (!stop_->isEnabled() || !state_->IsCopying())
        return true;
    state_->Pause();
    if (!state_->IsPaused())
        return true;
    const int answer = MessageBox(WindowHandle(this), AcquireString(IDS_PHONE_CANCEL_QUESTION).c_str(),
                                  AcquireString(IDS_PHONE_WIZARD_TITLE).c_str(), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES)
        return true;
    state_->StartPass(WindowHandle(this));
    return false;
}

void CMobilePhoneCopyPhotosPage::OnHelp()
{
    OpenProgramHelp(kPhoneWizardHelpTopic);
}

// ---- Finish

CMobilePhoneFinishPage::CMobilePhoneFinishPage(MobilePhoneWizardState* state) : PropertyPage(""), state_(state)
{
    SetExterior(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PhoneTitleLabel("行動電話精靈完成中", kPhoneFinishTitle));
    auto* text = new QLabel(PhoneText("您的圖像已從行動電話資料夾複製到硬碟中。"));
    text->setWordWrap(true);
    layout->addWidget(text);
    count_ = WithId(new QLabel, IDC_PHONE_COUNT);
    layout->addWidget(count_);
    failed_ = WithId(new QLabel, IDC_PHONE_FAILED);
    failed_->setWordWrap(true);
    layout->addWidget(failed_);
    layout->addStretch(1);
    browse_ = WithId(new QCheckBox(PhoneText("瀏覽新進的圖像(&R)")), IDC_PHONE_BROWSE_IMAGES);
    browse_->setChecked(state_->Settings().browseToFolder != 0);
    layout->addWidget(browse_);
}

BOOL CMobilePhoneFinishPage::OnSetActive()
{
    ShowCancel(this, false);
    Sheet()->SetWizardButtons(PSWIZB_FINISH);
    count_->setText(Str(IDS_PHONE_COPIED_COUNT).replace(QStringLiteral("%d"), QString::number(state_->CopiedCount())));
    QString failed;
    for (const std::string& path : state_->FailedFiles())
        failed += QStringLiteral("\n") + QString::fromStdString(path);
    failed_->setText(failed.isEmpty() ? QString() : Str(IDS_PHONE_COPY_FAILED) + failed);
    failed_->setVisible(!failed.isEmpty());
    return TRUE;
}

BOOL CMobilePhoneFinishPage::OnWizardFinish()
{
    state_->Finish(browse_->isChecked());
    return TRUE;
}

void CMobilePhoneFinishPage::OnHelp()
{
    OpenProgramHelp(kPhoneWizardHelpTopic);
}

// ---- Sheet

CMobilePhoneWizardSheet::CMobilePhoneWizardSheet(MobilePhoneWizardState* state, QWidget* parent)
    : PropertySheet(AcquireString(IDS_PHONE_WIZARD_TITLE).c_str(), parent)
{
    AddPage(welcome_ = new CMobilePhoneWelcomePage(state));
    AddPage(copy_ = new CMobilePhoneCopyPhotosPage(state));
    AddPage(finish_ = new CMobilePhoneFinishPage(state));
    SetWizardMode();
    SetWizard97(LoadAcquireBitmap(IDB_ACQUIRE_WATERMARK), LoadAcquireBitmap(IDB_ACQUIRE_HEADER));
    ShowHelpButton();
    setWindowTitle(Str(IDS_PHONE_WIZARD_TITLE));
}

void CMobilePhoneWizardSheet::OnCancel()
{
    if (ActiveIndex() == 1 && !copy_->QueryCancel())
        return;
    PropertySheet::OnCancel();
}

// ---- The run

int MobilePhoneWizardState::Run(QWidget* parent)
{
    CMobilePhoneWizardSheet sheet(this, parent);
    const int result = sheet.DoModal();
    // The thread may not post to the pages once they are gone.
    Pause();
    return result;
}
