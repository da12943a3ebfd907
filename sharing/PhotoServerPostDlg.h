#pragma once
// CPhotoServerPostDlg: posts one form to a web address while a small waiting box is shown. The
// caller sets the address and the body (and perhaps the tick budget), runs it, and after IDOK
// reads the answer body and the second text (the answer's header block); a derived dialog that
// reads the answer itself overrides OnOK, which runs once an answer arrived. IDCANCEL means that
// nothing usable came back: no answer, an HTTP error status, a refused certificate, or a
// request still running when the budget of one-second ticks ran out (it is then interrupted).
//
// The request starts on the first tick and runs on a worker thread, which posts its result to
// the dialog; the ticks go on counting on the user-interface thread meanwhile. Certificates are
// verified, redirects go only to https addresses and answers over 1 MB are refused.
//
// Threads: the user-interface thread; the destructor interrupts the request and waits for it.

#include "platform/http/Http.h"
#include "platform/ui/Dialogs.h"

#include <memory>
#include <string>
#include <thread>

class CPhotoServerPostDlg : public DialogBase {
public:
    static constexpr std::size_t kMaxAnswer = std::size_t(1) << 20;

    explicit CPhotoServerPostDlg(QWidget* parent = nullptr);
    ~CPhotoServerPostDlg() override;

    std::string url;
    std::string formBody;
    // Ends at the answer body's first NUL byte.
    std::string answer;
    std::string secondText;
    int answerLength = 0;
    int tickBudget = 10;

    // Tests shorten the ticks; the program keeps one second.
    void SetTickMilliseconds(UINT milliseconds) { tickMilliseconds_ = milliseconds; }
    // The same for the dialogs that other calls make; 0 restores one second.
    static void SetDefaultTickMilliseconds(UINT milliseconds);
    // Tests of what the answers do hold the budget so that it never runs out: their short ticks
    // would otherwise race the exchange on a loaded machine. The request's own connect and
    // transfer limits still end an exchange that stalls.
    static void HoldBudget(bool hold);
    int TicksRun() const { return ticks_; }

    BOOL OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(Message& message) override;

private:
    struct Result;
    void OnTick();
    void Post();
    void OnPosted(Result& result);
    void Stop();
    void Finish(int result);

    http::Client client_;
    std::thread worker_;
    int countdown_ = 0;
    int ticks_ = 0;
    bool finished_ = false;
    UINT tickMilliseconds_;
};
