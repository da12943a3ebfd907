#include "platform/sync/SystemThread.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(SystemThread, RunsJoinsAndKnowsItsId)
{
    struct Context {
        std::atomic<DWORD> id{0};
    } context;
    SystemThread thread;
    EXPECT_FALSE(thread.Join()) << "nothing to join yet";
    ASSERT_TRUE(thread.Start([](void* c) { static_cast<Context*>(c)->id = GetCurrentThreadId(); }, &context));
    EXPECT_FALSE(thread.Start([](void*) {}, nullptr)) << "one thread per object";
    EXPECT_TRUE(thread.Join());
    EXPECT_NE(context.id.load(), 0u);
    EXPECT_NE(context.id.load(), GetCurrentThreadId());
    EXPECT_FALSE(thread.IsHeld());
}

TEST(SystemThread, LoweringANiceValueAlwaysWorks)
{
    struct Context {
        std::atomic<int> before{0};
        std::atomic<int> after{0};
        std::atomic<bool> lowered{false};
    } context;
    SystemThread thread;
    ASSERT_TRUE(thread.Start(
        [](void* c) {
            auto* context = static_cast<Context*>(c);
            DWORD self = GetCurrentThreadId();
            context->before = GetThreadNiceValue(self);
            int target = context->before < 19 ? context->before + 1 : 19;
            context->lowered = SetThreadNiceValue(self, target);
            context->after = GetThreadNiceValue(self);
        },
        &context));
    ASSERT_TRUE(thread.Join());
    EXPECT_TRUE(context.lowered.load());
    EXPECT_EQ(context.after.load(), context.before.load() < 19 ? context.before.load() + 1 : 19);
}
