#pragma once
// The four-answer question (Yes, Yes to all, No, No to all) that the output rules ask about an
// output that exists and a source that is read-only: dialog 4205. Only its four buttons end
// it; Esc and the close box do nothing.
//
// Threads: user-interface thread only.

#include "platform/resources/Resources.h"
#include "platform/ui/Window.h"

#include <string>

struct ConfirmRecord {
    enum : int { kYes = 0, kYesToAll = 1, kNo = 2, kNoToAll = 3 };

    int answer = kNo;
    std::string text;     // at most 256 bytes
    std::string caption;  // at most 80 bytes
    HINSTANCE instance = nullptr;

    void Set(const std::string& text, const std::string& caption, HINSTANCE instance);
};

// Runs dialog 4205 of the record's module over the parent; the answer is left in the record.
void RunConfirmDialog(ConfirmRecord& record, HWND parent);
