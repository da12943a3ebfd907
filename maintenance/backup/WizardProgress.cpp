#include "maintenance/backup/WizardProgress.h"

#include "core/ThreadLib.h"
#include "discs/burner/BurnerWrapper.h"
#include "maintenance/backup/BackupWizard.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/ImageResources.h"

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <climits>

namespace backup {
namespace {

constexpr DWORD kChild = WS_VISIBLE;

const StringResource kProgressStrings[] = {
    {6322, "複製檔案"},
    {6324, "壓縮資料庫"},
    {11008, "燒錄光碟"},
    {11409, "請在碟片上寫下這個名稱。還原時，Lumvex 可能會以此名稱要求您插入這張碟片。"},
    {11430, "退出目前的碟片，並插入另一張碟片。"},
    {11431, "退出碟片"},
    {11432, "快速清除碟片上的資料。只清除目錄，所需時間較短。"},
    {11433, "快速清除"},
    {11434, "完整清除碟片上的所有資料。所需時間較長。"},
    {11435, "完整清除"},
    {11436, "將備份新增到碟片上已有的資料之後。"},
    {11437, "新增到碟片"},
    {11445, "碟片快速清除中。請稍候..."},
    {11448, "碟片完整清除中。這可能要花幾分鐘時間..."},
    {11450, "警告!目前碟片上包含有備份資訊。若非確信不再需要這些資訊， 請不要清除此碟片。"},
};

const DialogItemResource kBackupProgressItems[] = {
    {"Static", "", IDC_COPY_STEP_ICON, 10, 10, 12, 12, kChild},
    {"Static", "複製檔案", IDC_COPY_STEP_TEXT, 28, 12, 200, 10, kChild},
    {"Static", "", IDC_COMPRESS_STEP_ICON, 10, 28, 12, 12, kChild},
    {"Static", "壓縮資料庫", IDC_COMPRESS_STEP_TEXT, 28, 30, 200, 10, kChild},
    {"Static", "", IDC_BURN_STEP_ICON, 10, 46, 12, 12, kChild},
    {"Static", "燒錄光碟", IDC_BURN_STEP_TEXT, 28, 48, 200, 10, kChild},
    {"Static", "", IDC_BACKUP_TASK, 10, 72, 290, 10, kChild},
    {"msctls_progress32", "", IDC_BACKUP_PROGRESS, 10, 86, 290, 12, kChild},
};
const DialogItemResource kRestoreProgressItems[] = {
    {"Static", "", 6353, 10, 10, 12, 12, kChild},
    {"Static", "還原檔案", 6368, 28, 12, 200, 10, kChild},
    {"Static", "", 6355, 10, 28, 12, 12, kChild},
    {"Static", "還原資料庫", 6369, 28, 30, 200, 10, kChild},
    {"Static", "", 6356, 10, 46, 12, 12, 0},
    {"Static", "", 6370, 28, 48, 200, 10, 0},
    {"Static", "", 6361, 10, 64, 12, 12, 0},
    {"Static", "", 6371, 28, 66, 200, 10, 0},
    {"msctls_progress32", "", IDC_RESTORE_PROGRESS, 10, 86, 290, 12, kChild},
};
const DialogItemResource kEraseItems[] = {
    {"Static", "", IDC_ERASE_TEXT, 7, 7, 200, 20, kChild},
    {"msctls_progress32", "", IDC_ERASE_PROGRESS, 7, 32, 200, 12, kChild},
};
const DialogItemResource kDiscOptionItems[] = {
    {"Static", "", IDC_DISC_MESSAGE, 7, 7, 230, 24, kChild},
    {"ListBox", "", IDC_DISC_OPTIONS, 7, 34, 230, 48, kChild | WS_TABSTOP},
    {"Static", "", IDC_DISC_OPTION_TEXT, 7, 86, 230, 24, kChild},
    {"Static", "", IDC_DISC_WARNING, 7, 112, 230, 24, kChild},
    {"Button", "確定", IDOK, 130, 140, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 187, 140, 50, 14, kChild | WS_TABSTOP},
};
const DialogItemResource kNameItems[] = {
    {"Static", "", IDC_DISC_NAME, 7, 7, 200, 12, kChild},
    {"Static", "", IDC_DISC_NAME_NOTE, 7, 24, 200, 30, kChild},
    {"Button", "確定", IDOK, 157, 60, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
};

const DialogResource kBackupProgressDialog{"備份進度", 0, 0, 310, 110, DS_SETFONT, "MS Shell Dlg", 8,
                                           kBackupProgressItems, std::size(kBackupProgressItems)};
const DialogResource kRestoreProgressDialog{"還原進度", 0, 0, 310, 110, DS_SETFONT, "MS Shell Dlg", 8,
                                            kRestoreProgressItems, std::size(kRestoreProgressItems)};
const DialogResource kEraseDialog{"清除碟片", 0, 0, 214, 52, DS_SETFONT, "MS Shell Dlg", 8, kEraseItems,
                                  std::size(kEraseItems)};
const DialogResource kDiscOptionDialog{"碟片選項", 0, 0, 244, 161, DS_SETFONT, "MS Shell Dlg", 8,
                                       kDiscOptionItems, std::size(kDiscOptionItems)};
const DialogResource kNameDialog{"碟片名稱", 0, 0, 214, 81, DS_SETFONT, "MS Shell Dlg", 8, kNameItems,
                                 std::size(kNameItems)};

// The step icons: a grey dot waiting, a blue arrow running, a green tick done, a red cross failed.
QImage StepIcon(UINT id)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (id) {
    case IDI_STEP_RUNNING:
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x5f, 0xbf));
        painter.drawPolygon(QPolygon({QPoint(4, 2), QPoint(13, 8), QPoint(4, 14)}));
        break;
    case IDI_STEP_DONE:
        painter.setPen(QPen(QColor(0x1f, 0x8f, 0x2f), 2.5));
        painter.drawPolyline(QPolygon({QPoint(2, 8), QPoint(6, 12), QPoint(14, 3)}));
        break;
    case IDI_STEP_FAILED:
        painter.setPen(QPen(QColor(0xc0, 0x20, 0x20), 2.5));
        painter.drawLine(3, 3, 13, 13);
        painter.drawLine(13, 3, 3, 13);
        break;
    default:
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xa0, 0xa0, 0xa0));
        painter.drawEllipse(QPointF(8, 8), 3.5, 3.5);
        break;
    }
    return image;
}

HINSTANCE Register()
{
    HINSTANCE module = RegisterStringTable("LumvexBackup", kProgressStrings);
    RegisterDialog(module, IDD_BACKUP_PROGRESS, kBackupProgressDialog);
    RegisterDialog(module, IDD_RESTORE_PROGRESS, kRestoreProgressDialog);
    RegisterDialog(module, IDD_ERASE_DISC, kEraseDialog);
    RegisterDialog(module, IDD_LOAD_DISC_OPTIONS, kDiscOptionDialog);
    RegisterDialog(module, IDD_NAME_DISC_REMINDER, kNameDialog);
    for (UINT id : {IDI_STEP_NOT_STARTED, IDI_STEP_RUNNING, IDI_STEP_DONE, IDI_STEP_FAILED})
        RegisterIconGroup(module, id, {StepIcon(id)});
    return module;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { Register(); });

std::string ProgressText(UINT id)
{
    const char* text = FindResourceString(BackupResources(), id);
    return text ? text : "";
}

} // namespace

HINSTANCE BackupResources()
{
    BackupModule();
    static HINSTANCE module = Register();
    return module;
}

} // namespace backup

using namespace backup;

void PumpPendingMessages(QWidget* dialog)
{
    // A run without a window (a benchmark, a tool) has no events to serve.
    if (!QCoreApplication::instance())
        return;
    PumpDialogMessages(dialog ? WindowHandle(dialog) : nullptr);
}

void SetStepIcon(QWidget* window, int control, UINT iconId)
{
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(window, control)))
        label->setPixmap(QPixmap::fromImage(LoadIconImage(BackupResources(), iconId, 16, 16)));
    PumpPendingMessages(window);
}

namespace {

// Swallows the close box and Esc of a sheet whose Cancel is disabled.
class CloseBlocker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

void EnableCancel(PropertyPage* page, bool enable)
{
    PropertySheet* sheet = page ? page->Sheet() : nullptr;
    if (!sheet)
        return;
    if (QPushButton* cancel = sheet->Button(IDCANCEL))
        cancel->setEnabled(enable);
    // The close box goes with the button: a sheet that cannot be cancelled cannot be closed.
    const QString name = QStringLiteral("backupCloseBlocker");
    QObject* blocker = sheet->findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
    if (!enable && !blocker) {
        blocker = new CloseBlocker(sheet);
        blocker->setObjectName(name);
        sheet->installEventFilter(blocker);
    } else if (enable && blocker) {
        delete blocker;
    }
    PumpPendingMessages(page);
}

} // namespace

void DisableSheetCancel(PropertyPage* page)
{
    EnableCancel(page, false);
}

void EnableSheetCancel(PropertyPage* page)
{
    EnableCancel(page, true);
}

// ---- Backup progress page ------------------------------------------------------------------

CBackupProgressPage::CBackupProgressPage() : PropertyPage("")
{
    LoadTemplate(BackupResources(), IDD_BACKUP_PROGRESS);
    bar_ = qobject_cast<QProgressBar*>(GetDlgItem(this, IDC_BACKUP_PROGRESS));
    if (bar_) {
        bar_->setRange(0, 100);
        bar_->setValue(0);
    }
    for (int icon : {IDC_COPY_STEP_ICON, IDC_COMPRESS_STEP_ICON, IDC_BURN_STEP_ICON})
        if (auto* label = qobject_cast<QLabel*>(GetDlgItem(this, icon)))
            label->setPixmap(QPixmap::fromImage(LoadIconImage(BackupResources(), IDI_STEP_NOT_STARTED, 16, 16)));
}

void CBackupProgressPage::OnReset()
{
    cancelled_ = true;
}

void CBackupProgressPage::SetTaskText(const std::string& text)
{
    SetDlgItemText(this, IDC_BACKUP_TASK, text.c_str());
    PumpPendingMessages(this);
}

bool CBackupProgressPage::SetProgress(int position)
{
    if (bar_)
        bar_->setValue(position);
    PumpPendingMessages(this);
    return !cancelled_;
}

int CBackupProgressPage::Position() const
{
    return bar_ ? bar_->value() : 0;
}

void CBackupProgressPage::HideBurnStep(bool writesDisc)
{
    if (!writesDisc) {
        for (int id : {IDC_BURN_STEP_ICON, IDC_BURN_STEP_TEXT})
            if (QWidget* control = GetDlgItem(this, id))
                control->hide();
        burnStepShown_ = false;
    }
    PumpPendingMessages(this);
}

void CBackupProgressPage::MarkStep(int running)
{
    for (int icon : {IDC_COPY_STEP_ICON, IDC_COMPRESS_STEP_ICON, IDC_BURN_STEP_ICON}) {
        if (icon == IDC_BURN_STEP_ICON && !burnStepShown_)
            continue;
        SetStepIcon(this, icon, icon == running ? IDI_STEP_RUNNING : IDI_STEP_NOT_STARTED);
    }
}

void CBackupProgressPage::MarkCopyStep()
{
    MarkStep(IDC_COPY_STEP_ICON);
}

void CBackupProgressPage::MarkCompressStep()
{
    MarkStep(IDC_COMPRESS_STEP_ICON);
}

void CBackupProgressPage::MarkBurnStep()
{
    MarkStep(IDC_BURN_STEP_ICON);
}

QFont CreateTitleFont()
{
    QFont font(QStringLiteral("Verdana"), 12, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// ---- Restore progress page -----------------------------------------------------------------

CRestoreProgressPage::CRestoreProgressPage() : PropertyPage("")
{
    LoadTemplate(BackupResources(), IDD_RESTORE_PROGRESS);
    bar_ = qobject_cast<QProgressBar*>(GetDlgItem(this, IDC_RESTORE_PROGRESS));
    const HINSTANCE module = BackupResources();
    int line = 0;
    for (int icon : {6353, 6355, 6356, 6361})
        if (auto* label = qobject_cast<QLabel*>(GetDlgItem(this, icon)))
            label->setPixmap(QPixmap::fromImage(
                LoadIconImage(module, line++ == 0 ? IDI_STEP_RUNNING : IDI_STEP_NOT_STARTED, 16, 16)));
}

void CRestoreProgressPage::OnReset()
{
    cancelled_ = true;
}

void CRestoreProgressPage::SetProgressRange(int low, int high)
{
    // The range travels as two 16-bit halves.
    if (bar_)
        bar_->setRange(static_cast<std::int16_t>(low), static_cast<std::int16_t>(high));
    PumpPendingMessages(this);
}

bool CRestoreProgressPage::SetProgress(int position)
{
    if (bar_)
        bar_->setValue(position);
    PumpPendingMessages(this);
    return !cancelled_;
}

// ---- Erase dialog --------------------------------------------------------------------------

namespace {

constexpr UINT kEraseEndedMessage = WM_USER + 105;

} // namespace

CBackupEraseDlg::CBackupEraseDlg(CBurnerWrapper* burner, bool quick, QWidget* owner)
    : DialogBase(owner), burner_(burner), quick_(quick)
{
    LoadTemplate(BackupResources(), IDD_ERASE_DISC);
}

CBackupEraseDlg::~CBackupEraseDlg()
{
    // The worker erases through the burner the caller owns: it must be gone before the
    // caller may touch the burner again.
    if (worker_)
        ThreadLib::WaitForThreadEnd(worker_, INFINITE);
}

int CBackupEraseDlg::ExpectedSeconds(int speed, bool quick)
{
    if (speed <= 0 || speed >= 80)
        speed = 1;
    return (quick ? 480 : 9600) / speed;
}

int CBackupEraseDlg::NextPosition(int elapsedSeconds, int* expectedSeconds)
{
    while (elapsedSeconds > *expectedSeconds && *expectedSeconds < INT_MAX / 2)
        *expectedSeconds = std::max(*expectedSeconds + 1, *expectedSeconds * 3 / 2);
    return *expectedSeconds > 0 ? static_cast<int>(static_cast<long long>(elapsedSeconds) * 100 / *expectedSeconds)
                                : 100;
}

BOOL CBackupEraseDlg::OnInitDialog()
{
    SetDlgItemText(this, IDC_ERASE_TEXT, ProgressText(quick_ ? 11445 : 11448).c_str());
    if (auto* bar = qobject_cast<QProgressBar*>(Item(IDC_ERASE_PROGRESS))) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    PostMessage(WindowHandle(this), kStartMessage, 0, 0);
    return TRUE;
}

void CBackupEraseDlg::OnOK()
{
    if (ended_)
        DialogBase::OnOK();
}

void CBackupEraseDlg::OnCancel()
{
    if (ended_)
        DialogBase::OnCancel();
}

LRESULT CBackupEraseDlg::WindowProc(Message& message)
{
    if (message.message == kStartMessage) {
        RunErase();
        return 0;
    }
    if (message.message == kEraseEndedMessage) {
        if (worker_)
            ThreadLib::WaitForThreadEnd(worker_, INFINITE);
        worker_ = 0;
        ended_ = true;
        EndDialog(erased_ ? IDOK : IDCANCEL);
        return 0;
    }
    return DialogBase::WindowProc(message);
}

namespace {

struct EraseJob {
    CBurnerWrapper* burner;
    bool quick;
    std::atomic<bool>* erased;
    std::atomic<bool>* done;
    HWND dialog;
};

unsigned RunEraseJob(void* user)
{
    std::unique_ptr<EraseJob> job(static_cast<EraseJob*>(user));
    job->erased->store(job->burner->Erase(job->quick ? 1 : 0));
    job->done->store(true);
    PostMessage(job->dialog, kEraseEndedMessage, 0, 0);
    return 0;
}

} // namespace

void CBackupEraseDlg::RunErase()
{
    PumpPendingMessages(this);
    int expected = ExpectedSeconds(burner_ ? burner_->GetWriteSpeedRange(0, 0) : 0, quick_);
    auto* job = new EraseJob{burner_, quick_, &erased_, &workerDone_, WindowHandle(this)};
    worker_ = burner_ ? ThreadLib::CreateThread(&RunEraseJob, job) : 0;
    if (!worker_ || !ThreadLib::StartThread(worker_)) {
        delete job;
        worker_ = 0;
        ended_ = true;
        EndDialog(IDCANCEL);
        return;
    }
    // The bar follows the clock, not the drive, which cannot tell how far an erase has come.
    auto* timer = new QTimer(this);
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, this, [this, timer, elapsed, expected]() mutable {
        if (workerDone_) {
            timer->stop();
            return;
        }
        const int position = NextPosition(++*elapsed, &expected);
        if (auto* bar = qobject_cast<QProgressBar*>(Item(IDC_ERASE_PROGRESS)); bar && bar->value() != position)
            bar->setValue(std::min(position, 100));
    });
    timer->start(1000);
}

// ---- Disc options dialog -------------------------------------------------------------------

CBackupLoadDiscOptions::CBackupLoadDiscOptions(const std::string& message, bool appendable, bool holdsBackup,
                                               QWidget* owner)
    : DialogBase(owner), message_(message), appendable_(appendable), holdsBackup_(holdsBackup)
{
    LoadTemplate(BackupResources(), IDD_LOAD_DISC_OPTIONS);
}

BOOL CBackupLoadDiscOptions::OnInitDialog()
{
    SetDlgItemText(this, IDC_DISC_MESSAGE, message_.c_str());
    if (QWidget* warning = Item(IDC_DISC_WARNING)) {
        SetDlgItemText(this, IDC_DISC_WARNING, ProgressText(11450).c_str());
        warning->setVisible(holdsBackup_);
    }
    auto* list = qobject_cast<QListWidget*>(Item(IDC_DISC_OPTIONS));
    if (list) {
        list->clear();
        for (UINT id : {11431u, 11433u, 11435u})
            list->addItem(QString::fromStdString(ProgressText(id)));
        if (appendable_)
            list->addItem(QString::fromStdString(ProgressText(11437)));
        list->setCurrentRow(appendable_ ? 3 : 0);
    }
    ShowDescription();
    return TRUE;
}

int CBackupLoadDiscOptions::Selected() const
{
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(const_cast<CBackupLoadDiscOptions*>(this), IDC_DISC_OPTIONS));
    return list ? list->currentRow() : -1;
}

void CBackupLoadDiscOptions::ShowDescription()
{
    constexpr UINT kDescriptions[] = {11430, 11432, 11434, 11436};
    const int selected = Selected();
    SetDlgItemText(this, IDC_DISC_OPTION_TEXT,
                   selected >= 0 && selected < 4 ? ProgressText(kDescriptions[selected]).c_str() : "");
}

void CBackupLoadDiscOptions::OnControlNotify(int id, WORD code)
{
    if (id == IDC_DISC_OPTIONS && code == LBN_SELCHANGE)
        ShowDescription();
}

void CBackupLoadDiscOptions::OnOK()
{
    choice_ = Selected();
    DialogBase::OnOK();
}

// ---- Disc name reminder --------------------------------------------------------------------

CNameDiscReminderDlg::CNameDiscReminderDlg(const std::string& name, QWidget* owner) : DialogBase(owner), name_(name)
{
    LoadTemplate(BackupResources(), IDD_NAME_DISC_REMINDER);
}

BOOL CNameDiscReminderDlg::OnInitDialog()
{
    SetDlgItemText(this, IDC_DISC_NAME, name_.c_str());
    SetDlgItemText(this, IDC_DISC_NAME_NOTE, ProgressText(11409).c_str());
    return TRUE;
}
