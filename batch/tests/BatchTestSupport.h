#pragma once
// What the batch tests share: a step taken once the running modal loop reaches a state, and
// the message boxes answered in order while their texts are kept.

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QMessageBox>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace batchtest {

// Runs action once condition holds, checked on every turn of whichever event loop runs (a
// modal wizard's or the one a tool's work pumps).
inline void When(std::function<bool()> condition, std::function<void()> action)
{
    QTimer::singleShot(0, [condition = std::move(condition), action = std::move(action)]() mutable {
        if (condition())
            action();
        else
            When(std::move(condition), std::move(action));
    });
}

// Message boxes answered from a list (IDOK when it runs out); their texts are kept.
class MessageBoxes {
public:
    explicit MessageBoxes(std::deque<int> answers = {}) : answers_(std::move(answers))
    {
        SetMessageBoxHook([this](QMessageBox& box) {
            texts.push_back(box.text().toStdString());
            if (answers_.empty())
                return int(IDOK);
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }
    ~MessageBoxes() { SetMessageBoxHook(nullptr); }
    std::vector<std::string> texts;

private:
    std::deque<int> answers_;
};

} // namespace batchtest
