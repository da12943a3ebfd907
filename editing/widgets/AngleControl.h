#pragma once
// AngleControl: a dial whose needle shows an angle; dragging with the left button points the
// needle at the mouse and tells the parent WM_CTRL_CHANGED (wParam the control's handle, lParam
// whole degrees, or in pointer mode a pointer to a double valid during the call). Callers see
// degrees counter-clockwise from east; the control keeps the screen angle in radians, clockwise
// because screen y grows downwards. Angles are never reduced: a caller's 0 is kept as a full
// turn, and a fresh control reports 360. Setting the angle by message never notifies.
//
// Each control keeps its own angle and notification mode, so two dials on one screen (a page
// beside the rotate page, two editor windows) do not turn each other.
//
// Threads: user-interface thread only.

#include "editing/widgets/ControlNotices.h"
#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <QWidget>

enum : UINT {
    ANG_SETDEGREES = WM_USER + 10,
    ANG_GETDEGREES = WM_USER + 11,
    ANG_SETDEGREESF = WM_USER + 13,
    ANG_GETDEGREESF = WM_USER + 14,
    ANG_SETNOTIFYMODE = WM_USER + 15,
};

// Registers "AngleControl" for dialog templates; again does nothing.
void RegisterAngleControlClass();

class AngleControl : public QWidget, public MessageHandler {
public:
    explicit AngleControl(QWidget* parent = nullptr);

    LRESULT WindowProc(Message& message) override;

    // The needle's screen angle in radians, clockwise from east.
    double ScreenAngle() const { return theta_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int DialCentre() const;
    void SetDegrees(double degrees);
    int GetDegrees() const;
    double GetDegreesF() const;
    void PointAt(QPoint mouse);

    double theta_ = 0;
    bool notifyWithPointer_ = false;
    bool dragging_ = false;
};
