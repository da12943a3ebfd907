#include "editing/manager/CommandDocument.h"
#include "editing/manager/EditViewTool.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- Subject and observers -----------------------------------------------------------------------

struct Heard {
    int observer;
    int code;
    const void* data;
};

class Listener : public IObserver {
public:
    Listener(int id, std::vector<Heard>& log) : id_(id), log_(log) {}
    void OnSubjectChanged(int code, const void* data) override { log_.push_back({id_, code, data}); }

private:
    int id_;
    std::vector<Heard>& log_;
};

TEST(SubjectTest, ObserversHearEachNoticeInTheOrderTheyWereAttached)
{
    std::vector<Heard> log;
    Listener one(1, log), two(2, log);
    CSubject subject;
    subject.Attach(&two);
    subject.Attach(&one);
    subject.Attach(&two);
    const RECT frame{1, 2, 3, 4};
    subject.Notify(0, &frame);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].observer, 2);
    EXPECT_EQ(log[1].observer, 1);
    EXPECT_EQ(log[2].observer, 2);
    for (const Heard& h : log) {
        EXPECT_EQ(h.code, 0);
        EXPECT_EQ(h.data, &frame);
    }

    // Detach takes out every entry of the observer; one never attached is no error.
    log.clear();
    Listener stranger(3, log);
    subject.Detach(&stranger);
    subject.Detach(&two);
    subject.Notify(1, nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].observer, 1);
    EXPECT_EQ(log[0].code, 1);
}

TEST(EditViewToolTest, TheBaseToolLeavesEveryEventToTheView)
{
    CEditViewTool tool;
    tool.AttachView(nullptr);
    tool.SetPointPicking(TRUE);
    tool.SetColorPickMode(2);
    EXPECT_FALSE(tool.OnButtonDown(1, 5, 5));
    EXPECT_FALSE(tool.OnButtonUp(0, 5, 5));
    EXPECT_FALSE(tool.OnDoubleClick(1, 5, 5));
    EXPECT_FALSE(tool.OnMouseMove(1, 6, 6));
    EXPECT_FALSE(tool.OnPaint());
    EXPECT_FALSE(tool.OnSetCursor(nullptr, 1, 0x200));
}

} // namespace
