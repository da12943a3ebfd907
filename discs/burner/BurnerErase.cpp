#include "discs/burner/BurnerErase.h"

#include "core/ThreadLib.h"
#include "platform/disc/Disc.h"

struct CBurnerErase::BurnThreadParam {
    HWND window;
    UINT message;
    disc::Writer* writer;
    int mode;
    std::shared_ptr<CWhenZero<unsigned char>> busy;
    RefCountPtr<CThreadStore::CQuitThread> quit;
};

CBurnerErase::CBurnerErase() : busy_(std::make_shared<CWhenZero<unsigned char>>())
{
    busy_->Set(0);
}

CBurnerErase::~CBurnerErase()
{
    threads_.QuitAll(false);
    WaitIdle();
}

void CBurnerErase::WaitIdle()
{
    busy_->ZeroEvent().Wait(INFINITE);
}

bool CBurnerErase::Start(HWND window, UINT message, disc::Writer* writer, int mode)
{
    window_ = window;
    message_ = message;
    writer_ = writer;
    mode_ = mode;
    threads_.QuitAll(false);
    RefCountPtr<CThreadStore::CQuitThread> quit(new CThreadStore::CQuitThread);
    busy_->Increment();
    // The thread gets copies: the wrapper may forget its values once the result is posted.
    auto* param = new BurnThreadParam{window, message, writer, mode, busy_, quit};
    const DWORD id = ThreadLib::CreateThread(&CBurnerErase::ThreadMain, param);
    if (!id) {
        delete param;
        busy_->Decrement();
        return false;
    }
    threads_.Add(quit, id);
    if (ThreadLib::StartThread(id))
        return true;
    // A thread made but never started ends without running: what it was given is ours again,
    // and the busy count it would have lowered is lowered here, or the destructor would wait
    // for ever.
    ThreadLib::TerminateThread(id);
    quit->Unregister();
    delete param;
    busy_->Decrement();
    return false;
}

unsigned CBurnerErase::ThreadMain(void* argument)
{
    if (!argument)
        return 1;
    std::unique_ptr<BurnThreadParam> param(static_cast<BurnThreadParam*>(argument));
    const bool erased = param->writer->Erase(param->mode != 0);
    param->busy->Decrement();
    PostMessage(param->window, param->message, erased ? 1 : 0, 0);
    param->quit->Unregister();
    return 0;
}
