// The writer and medium page: names the disc, picks the writer, polls its medium once a second
// after the sheet's build measured the sources, offers erase and write speeds.

#include "discs/wizard/pages/BurnPages.h"

#include "controls/SmallControls.h"
#include "core/ShellUtils.h"
#include "core/WindowUtils.h"
#include "discs/wizard/BurnWizardResources.h"
#include "discs/wizard/BurnWizardSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

enum : UINT_PTR { kPollTimer = 90, kAnimationTimer = 91 };

std::string MediaPageText(UINT id)
{
    return BurnWizardString(id);
}

QString QStr(const std::string& text)
{
    return QString::fromStdString(text);
}

template <class T> T* WithMediaPageId(int id, T* control)
{
    SetDlgCtrlID(control, id);
    return control;
}

COLORREF ColorOf(const QColor& color)
{
    return RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()), static_cast<BYTE>(color.blue()));
}

std::string Formatted(UINT id, long long value)
{
    char text[256];
    std::snprintf(text, sizeof text, BurnWizardString(id), static_cast<int>(value));
    return text;
}

} // namespace

void SetUpAnimation(CEZSnakeCtrl* animation)
{
    const QPalette palette = QApplication::palette();
    const COLORREF highlight = ColorOf(palette.color(QPalette::Highlight));
    animation->SetBackgroundColor(ColorOf(palette.color(QPalette::Button)));
    animation->SetColors(LightenColor(highlight, 0.5), highlight);
    animation->SetLength(40);
    animation->SetMax(150);
    animation->setFixedHeight(12);
}

CBurnSelMediaPage::CBurnSelMediaPage()
{
    SetHeader(BurnWizardString(IDS_BURN_WRITER_TITLE), BurnWizardString(IDS_BURN_WRITER_SUBTITLE));
    auto* layout = new QGridLayout(this);
    label = WithMediaPageId(3068, new QLineEdit);
    writers = WithMediaPageId(3029, new QComboBox);
    statusLabel = WithMediaPageId(3077, new QLabel);
    statusLabel->setWordWrap(true);
    statusLabel->setMinimumHeight(48);
    note = WithMediaPageId(3285, new QLabel);
    speedLabel = WithMediaPageId(3078, new QLabel(QString::fromUtf8("寫入速度(&S)：")));
    speeds = WithMediaPageId(3033, new QComboBox);
    animation = WithMediaPageId(3737, new CEZSnakeCtrl);
    erase = WithMediaPageId(3079, new QPushButton(QString::fromUtf8("清除(&E)")));
    sourceSize = WithMediaPageId(3644, new QLabel);
    freeSpace = WithMediaPageId(3645, new QLabel);
    int row = 0;
    layout->addWidget(new QLabel(QString::fromUtf8("光碟標簽(&L)：")), row, 0);
    layout->addWidget(label, row++, 1);
    layout->addWidget(new QLabel(QString::fromUtf8("光碟燒錄機(&W)：")), row, 0);
    layout->addWidget(writers, row++, 1);
    layout->addWidget(statusLabel, row++, 0, 1, 2);
    layout->addWidget(animation, row++, 0, 1, 2);
    layout->addWidget(erase, row++, 1, Qt::AlignRight);
    layout->addWidget(speedLabel, row, 0);
    layout->addWidget(speeds, row++, 1);
    layout->addWidget(sourceSize, row, 0);
    layout->addWidget(freeSpace, row++, 1);
    layout->addWidget(note, row++, 0, 1, 2);
    layout->setRowStretch(row, 1);
    QObject::connect(writers, &QComboBox::activated, this, [this] { OnWriterChanged(); });
    QObject::connect(erase, &QPushButton::clicked, this, [this] { OnErase(); });
    speedLabel->hide();
    speeds->hide();
    erase->hide();
    animation->hide();
}

void CBurnSelMediaPage::Initialise()
{
    initialised_ = true;
    label->setMaxLength(16);
    label->setText(QStr(MediaPageText(IDS_BURN_DEFAULT_LABEL)));
    label->selectAll();
    SetSourceSize(0);
    SetFreeSpace(0);
    SetUpAnimation(animation);
}

BOOL CBurnSelMediaPage::OnSetActive()
{
    if (!initialised_)
        Initialise();
    PostButtons(0);
    backOnlyPosted_ = backAndNextPosted_ = 0;
    ShowSpeedControls(false);
    erase->hide();
    animation->hide();
    if (FillWriters()) {
        busy = 1;
        Wizard()->StartBuildThread();
        StartAnimation();
    } else {
        PostBackOnly();
        ShowStatus(MediaPageText(IDS_BURN_NO_WRITER_AVAILABLE), false);
    }
    return TRUE;
}

bool CBurnSelMediaPage::FillWriters()
{
    CBurnerWrapper::DeviceList list;
    if (!Wizard()->Burner().EnumerateDevices(list, false) || list.empty()) {
        writers->clear();
        speeds->clear();
        return false;
    }
    if (writers->count() != static_cast<int>(list.size())) {
        writers->clear();
        speeds->clear();
        for (const CBurnerWrapper::CDstDeviceInfo& info : list)
            writers->addItem(QStr(info.name + " (" + info.driveRoot + ")"), static_cast<qulonglong>(info.deviceIndex));
    }
    const int preferred = writers->findData(static_cast<qulonglong>(Wizard()->LoadWriterDeviceID()));
    if (preferred >= 0 && preferred != writers->currentIndex())
        writers->setCurrentIndex(preferred);
    return SelectWriter();
}

// Selects the combo's writer; one that cannot be opened leaves the list and the first one
// left is tried.
bool CBurnSelMediaPage::SelectWriter()
{
    CBurnerWrapper& burner = Wizard()->Burner();
    while (writers->count() > 0) {
        if (writers->currentIndex() < 0)
            writers->setCurrentIndex(0);
        if (burner.SelectDevice(static_cast<DWORD>(writers->currentData().toULongLong()), false, true)) {
            SetPolling(true);
            return true;
        }
        speeds->clear();
        writers->removeItem(writers->currentIndex());
        writers->setCurrentIndex(writers->count() > 0 ? 0 : -1);
    }
    return false;
}

void CBurnSelMediaPage::OnWriterChanged()
{
    SetPolling(false);
    PostButtons(0);
    backOnlyPosted_ = backAndNextPosted_ = 0;
    Wizard()->Burner().CloseAllWriters();
    speeds->clear();
    if (SelectWriter())
        return;
    PostBackOnly();
    ShowStatus(MediaPageText(IDS_BURN_NO_WRITER_AVAILABLE), false);
}

void CBurnSelMediaPage::SetPolling(bool on, UINT firstMs)
{
    polling = on;
    if (on)
        SetTimer(WindowHandle(this), kPollTimer, firstMs);
    else
        KillTimer(WindowHandle(this), kPollTimer);
}

void CBurnSelMediaPage::PostBackOnly()
{
    if (backOnlyPosted_)
        return;
    PostButtons(PSWIZB_BACK);
    backOnlyPosted_ = 1;
    backAndNextPosted_ = 0;
}

void CBurnSelMediaPage::PostBackAndNext()
{
    if (backAndNextPosted_)
        return;
    PostButtons(PSWIZB_BACK | PSWIZB_NEXT);
    backAndNextPosted_ = 1;
    backOnlyPosted_ = 0;
}

void CBurnSelMediaPage::ShowSpeedControls(bool show)
{
    speedLabel->setVisible(show);
    speeds->setVisible(show);
}

void CBurnSelMediaPage::ShowStatus(const std::string& text, bool animate)
{
    status = text;
    statusLabel->setText(QStr(text));
    if (animate)
        StartAnimation();
}

void CBurnSelMediaPage::StartAnimation()
{
    animating = true;
    animation->Reset();
    animation->show();
    SetTimer(WindowHandle(this), kAnimationTimer, 10);
}

void CBurnSelMediaPage::StopAnimation()
{
    animating = false;
    KillTimer(WindowHandle(this), kAnimationTimer);
    animation->hide();
}

void CBurnSelMediaPage::SetSourceSize(std::uint64_t bytes)
{
    sourceSize->setText(QStr(Formatted(IDS_BURN_SOURCE_SIZE, static_cast<long long>(std::max<std::uint64_t>(bytes / 1048576, 1)))));
}

void CBurnSelMediaPage::SetFreeSpace(std::uint32_t blocks)
{
    freeSpace->setText(QStr(Formatted(IDS_BURN_FREE_SPACE, static_cast<long long>(std::uint64_t(blocks) * 2048 / 1048576))));
}

bool CBurnSelMediaPage::PostIfCancelled()
{
    if (!cancelPending)
        return false;
    PostMessage(WindowHandle(this), kCancelPendingMessage, 0, 0);
    return true;
}

void CBurnSelMediaPage::OnBuildEnded(bool built, std::uint64_t totalSize, int errorCode, const std::string& errorPath)
{
    buildResult = built ? 1 : 0;
    builtSize = totalSize;
    buildError = errorCode;
    buildErrorPath = errorPath;
    PostBackOnly();
    if (!built) {
        UINT text = IDS_BURN_PREPARE_FAILED;
        switch (errorCode) {
        case 2:
        case 3: text = IDS_BURN_FILE_NOT_FOUND; break;
        case 4: text = IDS_BURN_FILE_ON_DISC; break;
        case 7: text = IDS_BURN_INVALID_NAME; break;
        case 5: text = IDS_BURN_STOPPED; break;
        case 6: text = IDS_BURN_ERROR_BEFORE_DISC; break;
        default: break;
        }
        std::string message = MediaPageText(text);
        if (errorCode == 2 || errorCode == 3 || errorCode == 4 || errorCode == 7)
            message += "\n\n" + ShortenedPath(errorPath);
        status = message;
    }
    SetSourceSize(totalSize);
    sourcesMeasured = built ? 1 : 0;
    StopAnimation();
    statusLabel->setText(QStr(status));
    busy = 0;
    if (cancelPending) {
        SetPolling(false);
        if (CBurnWizardSheet* sheet = Wizard())
            sheet->FinishCancelled();
    } else if (!built) {
        SetPolling(false);
        label->setEnabled(false);
        writers->setEnabled(false);
        if (CBurnWizardSheet* sheet = Wizard())
            sheet->CancelToClose();
        PostButtons(PSWIZB_FINISH);
    }
}

void CBurnSelMediaPage::ShowReady()
{
    ShowSpeedControls(true);
    erase->hide();
    ShowStatus(MediaPageText(Wizard()->IsAlbumDisc() ? IDS_BURN_ALBUM_SET_SPEED : IDS_BURN_SET_SPEED), false);
}

void CBurnSelMediaPage::ShowTooSmall()
{
    Wizard()->Burner().ReleaseMedium();
    PostBackOnly();
    ShowSpeedControls(false);
    erase->hide();
    ShowStatus(MediaPageText(Wizard()->IsAlbumDisc() ? IDS_BURN_ALBUM_TOO_LARGE : IDS_BURN_CONTENT_TOO_LARGE), false);
}

// Codes come newest first: each goes to the top, so the last of the list ends up selected.
bool CBurnSelMediaPage::OfferSpeeds(bool dvd)
{
    CBurnerWrapper& burner = Wizard()->Burner();
    std::vector<DWORD> codes;
    // A drive that lists no speeds (the burner then answers false) still writes at its own:
    // code 0 leaves the speed to it.
    if (!burner.GetWriteSpeeds(codes))
        codes.clear();
    for (DWORD code : codes)
        speeds->insertItem(0, QStr(SpeedText(static_cast<int>(code), dvd)), static_cast<qulonglong>(code));
    if (codes.empty())
        speeds->addItem(QStr(MediaPageText(IDS_BURN_DRIVE_SPEED)), static_cast<qulonglong>(0));
    burner.ReleaseMedium();
    speeds->setCurrentIndex(0);
    PostBackAndNext();
    return true;
}

void CBurnSelMediaPage::PollDrive()
{
    if (!sourcesMeasured)
        return;
    SetPolling(true, 1000);
    animation->hide();
    CBurnerWrapper& burner = Wizard()->Burner();
    if (!burner.LoadMedium()) {
        SetFreeSpace(0);
        burner.ReleaseMedium();
        PostBackOnly();
        ShowSpeedControls(false);
        speeds->clear();
        erase->hide();
        ShowStatus(MediaPageText(IDS_BURN_INSERT_BLANK), false);
        return;
    }
    DWORD freeBlocks = 0;
    DWORD used = 0;
    burner.GetDiscSpace(&freeBlocks, &used);
    usableFreeBlocks = UsableFreeBlocks(freeBlocks);
    int erasable = 0;
    int blank = 0;
    int dvd = 0;
    burner.IsErasableMedium(&erasable);
    burner.IsBlankMedium(&blank);
    burner.IsDvdMedium(&dvd);
    if (!blank) {
        SetFreeSpace(0);
        burner.ReleaseMedium();
        PostBackOnly();
        ShowSpeedControls(false);
        erase->setVisible(erasable != 0);
        ShowStatus(MediaPageText(erasable ? IDS_BURN_HOLDS_DATA : IDS_BURN_NOT_BLANK), false);
        return;
    }
    SetFreeSpace(usableFreeBlocks);
    if (!Wizard()->FitsOnMedium(usableFreeBlocks)) {
        ShowTooSmall();
        return;
    }
    if (speeds->count() > 0) {
        burner.ReleaseMedium();
        PostBackAndNext();
    } else if (!OfferSpeeds(dvd != 0)) {
        return;
    }
    ShowReady();
}

void CBurnSelMediaPage::OnErase()
{
    SetPolling(false);
    CBurnerWrapper& burner = Wizard()->Burner();
    if (!burner.LoadMedium()) {
        ResourceMessageBox(BurnWizardResources(), IDS_BURN_ERASE_LOAD_FAILED, MB_OK, WindowHandle(this));
        return;
    }
    ShowStatus(MediaPageText(IDS_BURN_ERASING), false);
    busy = 1;
    if (!burner.StartErase()) {
        busy = 0;
        return;
    }
    PostButtons(0);
    backOnlyPosted_ = backAndNextPosted_ = 0;
    erase->setEnabled(false);
    label->setEnabled(false);
    StartAnimation();
}

void CBurnSelMediaPage::OnEraseResult(bool erased)
{
    CBurnerWrapper& burner = Wizard()->Burner();
    if (erased) {
        DWORD freeBlocks = 0;
        DWORD used = 0;
        burner.GetDiscSpace(&freeBlocks, &used);
        usableFreeBlocks = UsableFreeBlocks(freeBlocks);
        SetFreeSpace(usableFreeBlocks);
        burner.ReleaseMedium();
        if (Wizard()->FitsOnMedium(usableFreeBlocks)) {
            ShowReady();
            PostBackAndNext();
        } else {
            ShowTooSmall();
        }
    } else {
        burner.ReleaseMedium();
        ShowStatus(MediaPageText(IDS_BURN_ERASE_FAILED), false);
        ShowSpeedControls(false);
        erase->hide();
        PostBackOnly();
    }
    erase->setEnabled(true);
    label->setEnabled(true);
    StopAnimation();
    busy = 0;
    if (cancelPending) {
        SetPolling(false);
        Wizard()->FinishCancelled();
    } else {
        SetPolling(true);
    }
}

void CBurnSelMediaPage::StoreChoice()
{
    BurnChoices& c = Wizard()->Choices();
    c.discLabel = label->text().toStdString();
    if (writers->currentIndex() >= 0) {
        c.deviceIndex = static_cast<int>(writers->currentData().toULongLong());
        c.writerName = writers->currentText().toStdString();
        c.deviceChosen = 1;
    }
    if (speeds->currentIndex() >= 0) {
        c.speed = static_cast<int>(speeds->currentData().toULongLong());
        c.speedText = speeds->currentText().toStdString();
    }
}

void CBurnSelMediaPage::LeaveWriters()
{
    SetPolling(false);
    StoreChoice();
    Wizard()->SaveWriterDeviceID();
    Wizard()->Burner().CloseAllWriters();
}

LRESULT CBurnSelMediaPage::OnWizardBack()
{
    sourcesMeasured = 0;
    StoreChoice();
    if (writers->count() > 0)
        LeaveWriters();
    CBurnWizardSheet* sheet = Wizard();
    if (sheet->IsAlbumDisc() || !sheet->WantsHtmlSlideshow())
        return kOptionsPageIndex;
    return 0;
}

LRESULT CBurnSelMediaPage::OnWizardNext()
{
    const QString trimmed = label->text().trimmed();
    label->setText(trimmed);
    if (!ValidateFileName(nullptr, trimmed.toUtf8().constData())) {
        ResourceMessageBox(BurnWizardResources(), IDS_BURN_BAD_LABEL, MB_OK | MB_ICONEXCLAMATION, WindowHandle(this));
        label->setFocus();
        label->selectAll();
        return -1;
    }
    StoreChoice();
    if (writers->count() > 0) {
        SetPolling(false);
        CBurnerWrapper& burner = Wizard()->Burner();
        if (!burner.LoadMedium()) {
            ResourceMessageBox(BurnWizardResources(), IDS_BURN_LOAD_FAILED, MB_OK, WindowHandle(this));
            return -1;
        }
        int dvd = 0;
        if (!burner.IsDvdMedium(&dvd)) {
            ResourceMessageBox(BurnWizardResources(), IDS_BURN_KIND_UNKNOWN, MB_OK, WindowHandle(this));
            return -1;
        }
        BurnChoices& c = Wizard()->Choices();
        c.mediumIsDvd = dvd;
        c.sizeLimit = usableFreeBlocks;
        Wizard()->SaveWriterDeviceID();
        burner.ReleaseMedium();
        burner.CloseAllWriters();
    }
    return 0;
}

bool CBurnSelMediaPage::OnQueryCancel()
{
    StoreChoice();
    if (busy) {
        note->setText(QStr(MediaPageText(IDS_BURN_WAIT_TO_STOP)));
        cancelPending = 1;
        Wizard()->Choices().cancel = 1;
        return false;
    }
    SetPolling(false);
    Wizard()->StartCleanupThread();
    return true;
}

LRESULT CBurnSelMediaPage::OnMessage(Message& message)
{
    if (message.message == WM_TIMER) {
        if (message.wParam == kPollTimer)
            PollDrive();
        else if (message.wParam == kAnimationTimer)
            animation->Step();
        return 0;
    }
    if (message.message == kCancelPendingMessage) {
        Wizard()->FinishCancelled();
        return 0;
    }
    return 0;
}
