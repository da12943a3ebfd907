#pragma once
// What the capture thread asks of the program it runs in: the notification icon with its
// tips, the clipboard, and the pauses between flashes and tips. The program's form
// (QtGrabHost) hands each to the user-interface thread by a queued call; tests set their own.
//
// Threads: every operation is called on the capture thread.

#include "platform/capture/XCapture.h"

#include <string>

namespace desktopgrab {

class IGrabHost {
public:
    virtual ~IGrabHost() = default;
    // Shows the icon (once) and the tip for 15 s.
    virtual void ShowTip(const std::string& text, const std::string& title) = 0;
    virtual void RemoveIcon() = 0;
    // True when the clipboard took the picture.
    virtual bool OfferToClipboard(const capture::Pixels& picture) = 0;
    // A pause of the capture thread alone.
    virtual void Pause(int milliseconds) = 0;
};

// The icon is a QSystemTrayIcon whose menu holds the quit command; the clipboard is the
// application's. Without a Qt application, or without a notification area, the tips go
// nowhere and the clipboard refuses.
class QtGrabHost : public IGrabHost {
public:
    void ShowTip(const std::string& text, const std::string& title) override;
    void RemoveIcon() override;
    bool OfferToClipboard(const capture::Pixels& picture) override;
    void Pause(int milliseconds) override;
};

// The host the captures use; null restores QtGrabHost. Set before a capture starts.
void SetGrabHost(IGrabHost* host);
IGrabHost& GrabHost();

} // namespace desktopgrab
