#include "sharing/PhotoServerStartDlg.h"

#include "sharing/PhotoServer.h"
#include "sharing/SharingResources.h"

namespace {

constexpr UINT_PTR kStartTickTimer = 1;
constexpr UINT kSecond = 1000;

UINT& DefaultStartTick()
{
    static UINT milliseconds = kSecond;
    return milliseconds;
}

} // namespace

CPhotoServerStartDlg::CPhotoServerStartDlg(PhotoServerStartMode mode, const PhotoServerSettings& settings,
                                           QWidget* parent)
    : DialogBase(parent), mode_(mode), settings_(settings), tickMilliseconds_(DefaultStartTick())
{
    LoadTemplate(SharingInstance(), IDD_SHARE_START);
}

void CPhotoServerStartDlg::SetDefaultTickMilliseconds(UINT milliseconds)
{
    DefaultStartTick() = milliseconds ? milliseconds : kSecond;
}

void CPhotoServerStartDlg::ShowText(int id)
{
    if (QWidget* text = Item(id))
        text->setVisible(true);
}

BOOL CPhotoServerStartDlg::OnInitDialog()
{
    awaited_ = kShareRunning;
    restartPending_ = false;
    bool done = false;
    switch (mode_) {
    case kShareStart:
        if (PhotoServer::GetRunState() == kShareRunning) {
            done = true;
        } else {
            ShowText(IDC_SHARE_START_STARTING);
            PhotoServer::Start();
        }
        break;
    case kShareRestart:
        ShowText(IDC_SHARE_START_RESTARTING);
        restartPending_ = true;
        awaited_ = kShareStopped;
        PhotoServer::Stop();
        break;
    case kShareStop:
        awaited_ = kShareStopped;
        if (PhotoServer::GetRunState() == kShareStopped) {
            done = true;
        } else {
            ShowText(IDC_SHARE_START_STOPPING);
            PhotoServer::Stop();
        }
        break;
    }
    if (done) {
        EndDialog(IDOK);
        return TRUE;
    }
    SetTimer(WindowHandle(this), kStartTickTimer, tickMilliseconds_);
    return TRUE;
}

void CPhotoServerStartDlg::OnOK()
{
    if (PhotoServer::GetRunState() == awaited_)
        EndDialog(IDOK);
}

void CPhotoServerStartDlg::OnCancel()
{
    if (countdown_ == 0)
        EndDialog(IDCANCEL);
}

LRESULT CPhotoServerStartDlg::WindowProc(Message& message)
{
    if (message.message == WM_TIMER && message.wParam == kStartTickTimer) {
        OnTick();
        return 0;
    }
    return DialogBase::WindowProc(message);
}

void CPhotoServerStartDlg::OnTick()
{
    if (PhotoServer::GetRunState() == awaited_) {
        if (restartPending_) {
            PhotoServer::Start();
            restartPending_ = false;
            awaited_ = kShareRunning;
            return;
        }
        KillTimer(WindowHandle(this), kStartTickTimer);
        EndDialog(IDOK);
        return;
    }
    if (--countdown_ <= 0) {
        countdown_ = 0;
        KillTimer(WindowHandle(this), kStartTickTimer);
        EndDialog(IDCANCEL);
    }
}
