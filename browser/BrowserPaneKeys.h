#pragma once
// CPaneKeyRelay: the browser frame's message pre-translation for pane plug-ins. Every key
// aimed at the frame's windows (its own and its floating bars, never a dialog it owns) is
// offered to the visible panes of the pane plug-ins before the frame's shortcuts and the
// focused window see it; a key a pane takes goes no further.
//
// Threads: the user-interface thread.

#include "plugins/interface/LumvexPlugIn.h"

#include <QObject>

#include <functional>
#include <vector>

class CPaneExtensions;
class QKeyEvent;
class QMainWindow;

// The messages a key event stands for: key down (system key down with Alt) and, for a press
// that types text, the character; key up (system key up with Alt) for a release.
std::vector<LvxMessage> PaneKeyMessages(const QKeyEvent& event);

class CPaneKeyRelay : public QObject {
public:
    // Installs itself as an application-wide filter; goes with the frame.
    CPaneKeyRelay(QMainWindow* frame, std::function<CPaneExtensions*()> panes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsAimedAtFrame(QObject* watched) const;
    // True when a pane took one of the event's messages.
    bool Offer(const QKeyEvent& event);

    QMainWindow* frame_;
    std::function<CPaneExtensions*()> panes_;
    // A press whose shortcut check already asked the panes: the press itself is not offered
    // again, and a taken one is swallowed.
    struct Pending {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool taken = false;
    };
    bool hasPending_ = false;
    Pending pending_;
};
