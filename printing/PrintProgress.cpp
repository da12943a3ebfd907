#include "printing/PrintProgress.h"

#include "core/ProgressDialog.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

void PrintProgress::SetMessage(const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    message_ = text;
}

std::string PrintProgress::Message() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return message_;
}

void PrintProgress::SetBar(int position, int total)
{
    total_.store(total > 0 ? total : 1);
    position_.store(position);
}

int PrintProgress::Callback(void* context, int done, int total)
{
    auto* progress = static_cast<PrintProgress*>(context);
    if (!progress)
        return 1;
    progress->SetBar(done, total);
    return progress->IsCancelled() ? 0 : 1;
}

void PrintProgress::Mirror(ProgressDialog& dialog)
{
    dialog.SetMessage(Message().c_str());
    dialog.SetProgress(position_.load(), total_.load());
    if (dialog.IsCancelled())
        Cancel();
}

int AskOnUserInterfaceThread(const std::function<int()>& ask)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return ask();
    int answer = IDCANCEL;
    QMetaObject::invokeMethod(application, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
    return answer;
}

int AskUser(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    return AskOnUserInterfaceThread([&] { return MessageBox(owner, text.c_str(), caption.c_str(), type); });
}
