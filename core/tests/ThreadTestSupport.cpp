#include "core/tests/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace threadtest {
namespace {

class ThreadLibEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_NE(ThreadLib::Initialize(), 0u); }
    void TearDown() override { ThreadLib::Shutdown(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ThreadLibEnvironment);

}  // namespace

LibThread::LibThread(std::function<void()> body, bool start) : body_(std::move(body))
{
    id_ = ThreadLib::CreateThread(&Run, this, true);
    if (start)
        Start();
}

LibThread::~LibThread()
{
    if (id_ && !ThreadLib::WaitForThreadEnd(id_, 0))
        ThreadLib::TerminateThread(id_);
}

unsigned LibThread::Run(void* self)
{
    static_cast<LibThread*>(self)->body_();
    return 0;
}

AdoptedThread::AdoptedThread(std::function<void()> body)
    : thread_([body = std::move(body)] {
          ThreadLib::AdoptCurrentThread();
          body();
          ThreadLib::ReleaseCurrentThread();
      })
{
}

}  // namespace threadtest
