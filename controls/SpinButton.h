#pragma once
// CSpinButtonCtrl: the up-down control, a pair of arrow buttons holding a position in a range.
// A press on an arrow first asks the parent (WM_NOTIFY, UDN_DELTAPOS with the position and the
// step; a non-zero answer refuses the step), then moves the position one step toward that
// arrow's end of the range and, with the buddy-integer style, writes it into the buddy edit.
// Setting the position by program asks nobody and leaves the buddy alone. With the buddy-integer
// style the control takes its position from a whole number in the buddy's text whenever it is
// asked for it or stepped, as the user may have typed another one there.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

enum : DWORD {
    UDS_SETBUDDYINT = 0x0002,
};

enum : UINT {
    UDN_DELTAPOS = 0U - 721U - 1U,
};

struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};

class CSpinButtonCtrl : public QWidget {
public:
    explicit CSpinButtonCtrl(QWidget* parent = nullptr);

    // The up arrow moves toward upper, which may be below lower.
    void SetRange(int lower, int upper);
    int GetLower() const { return lower_; }
    int GetUpper() const { return upper_; }
    // The position is kept inside the range; answers the previous one.
    int SetPos(int position);
    int GetPos() const;
    void SetBuddy(QLineEdit* buddy) { buddy_ = buddy; }
    QLineEdit* GetBuddy() const { return buddy_; }
    void SetBuddyInt(bool on) { buddyInt_ = on; }

    // What a press on the up (true) or down arrow does.
    void Step(bool up);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int Clamp(int position) const;
    void ReadBuddy() const;

    int lower_ = 100;
    int upper_ = 0;
    mutable int position_ = 0;
    bool buddyInt_ = false;
    int pressed_ = 0; // 1 up, -1 down
    QPointer<QLineEdit> buddy_;
};
