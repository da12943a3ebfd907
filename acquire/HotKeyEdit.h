#pragma once
// The hot-key control: one key with its modifiers, held as a virtual-key code and the
// control's modifier flags (kHotKeyControlShift, ...Ctrl, ...Alt).
//
// Threads: the user-interface thread.

#include "platform/base/Types.h"

#include <QKeySequenceEdit>

class HotKeyEdit : public QKeySequenceEdit {
public:
    explicit HotKeyEdit(QWidget* parent = nullptr);
    void SetHotKey(WORD virtualKey, WORD modifiers);
    WORD VirtualKey() const;
    WORD Modifiers() const;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The toolkit puts back its own English prompt whenever the edit starts over.
    void ShowPrompt();
};

// The virtual-key code of a Qt key, 0 for one the hot key cannot hold; and back.
WORD VirtualKeyFromQtKey(int key);
int QtKeyFromVirtualKey(WORD virtualKey);
