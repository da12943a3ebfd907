#include "sharing/PhotoServerPostDlg.h"

#include "sharing/SharingResources.h"

namespace {

constexpr UINT_PTR kTickTimer = 1;
// The worker's result, posted to the dialog.
constexpr UINT WM_SHARE_POSTED = WM_APP + 0x51;
constexpr UINT kTickMilliseconds = 1000;

UINT& DefaultTick()
{
    static UINT milliseconds = kTickMilliseconds;
    return milliseconds;
}

bool& BudgetHeld()
{
    static bool held = false;
    return held;
}

} // namespace

struct CPhotoServerPostDlg::Result {
    http::Outcome outcome;
    http::Answer answer;
};

void CPhotoServerPostDlg::SetDefaultTickMilliseconds(UINT milliseconds)
{
    DefaultTick() = milliseconds ? milliseconds : kTickMilliseconds;
}

void CPhotoServerPostDlg::HoldBudget(bool hold)
{
    BudgetHeld() = hold;
}

CPhotoServerPostDlg::CPhotoServerPostDlg(QWidget* parent) : DialogBase(parent), tickMilliseconds_(DefaultTick())
{
    LoadTemplate(SharingInstance(), IDD_SHARE_POST);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

CPhotoServerPostDlg::~CPhotoServerPostDlg()
{
    client_.Interrupt();
    if (worker_.joinable())
        worker_.join();
}

BOOL CPhotoServerPostDlg::OnInitDialog()
{
    countdown_ = tickBudget;
    SetTimer(WindowHandle(this), kTickTimer, tickMilliseconds_);
    return TRUE;
}

void CPhotoServerPostDlg::OnCancel()
{
    Finish(IDCANCEL);
}

LRESULT CPhotoServerPostDlg::WindowProc(Message& message)
{
    if (message.message == WM_TIMER && message.wParam == kTickTimer) {
        OnTick();
        return 0;
    }
    if (message.message == WM_SHARE_POSTED) {
        if (Result* result = message.PayloadAs<Result>())
            OnPosted(*result);
        return 0;
    }
    return DialogBase::WindowProc(message);
}

void CPhotoServerPostDlg::OnTick()
{
    if (finished_)
        return;
    ++ticks_;
    if (countdown_ == tickBudget && !worker_.joinable()) {
        --countdown_;
        Post();
    } else if (countdown_ > 0) {
        --countdown_;
    } else if (!BudgetHeld()) {
        Finish(IDCANCEL);
    }
}

void CPhotoServerPostDlg::Post()
{
    http::PostRequest request;
    request.url = url;
    request.contentType = "application/x-www-form-urlencoded";
    request.body = formBody;
    request.maxAnswer = kMaxAnswer;
    const HWND self = WindowHandle(this);
    worker_ = std::thread([this, self, request = std::move(request)] {
        Result result;
        result.outcome = client_.Post(request, &result.answer);
        PostMessage(self, WM_SHARE_POSTED, 0, std::make_unique<PayloadOf<Result>>(std::move(result)));
    });
}

void CPhotoServerPostDlg::OnPosted(Result& result)
{
    if (finished_)
        return;
    // An error status is no answer: its page is not the service's reply.
    if (result.outcome.ok() && result.answer.status < 400) {
        const std::string& body = result.answer.body;
        answerLength = static_cast<int>(body.size());
        answer = body.substr(0, body.find('\0'));
        secondText = result.answer.headers;
    }
    if (answer.empty() && secondText.empty()) {
        Finish(IDCANCEL);
        return;
    }
    Stop();
    OnOK();
}

void CPhotoServerPostDlg::Stop()
{
    finished_ = true;
    KillTimer(WindowHandle(this), kTickTimer);
    client_.Interrupt();
}

void CPhotoServerPostDlg::Finish(int result)
{
    Stop();
    EndDialog(result);
}
