#pragma once
// The registering window: while a scan has to load modules (new or changed ones), a small
// window without caption names the module being registered, so that a slow start shows why.
//
// Threads: the user-interface thread only; without an application object (a program with no
// windows, or a test) nothing is shown.

#include "platform/ui/Window.h"

#include <memory>
#include <string>

class QDialog;

class RegisteringWindow {
public:
    static constexpr unsigned kDialogId = 6703;
    static constexpr int kIcon = 6721;
    static constexpr int kTitle = 6722;
    static constexpr int kFolder = 6727;
    static constexpr int kFileName = 6728;

    RegisteringWindow();
    ~RegisteringWindow();
    RegisteringWindow(const RegisteringWindow&) = delete;
    RegisteringWindow& operator=(const RegisteringWindow&) = delete;

    void SetParent(HWND parent) { parent_ = parent; }
    // Made on first use; shows the module's file name and folder and repaints at once, since
    // the scan runs without a message loop.
    void Show(const std::string& productName, const std::string& modulePath);
    void Destroy();
    // The window while it exists, for tests.
    QDialog* GetDialog() const { return dialog_.get(); }

private:
    HWND parent_ = nullptr;
    std::unique_ptr<QDialog> dialog_;
};
