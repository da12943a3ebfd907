#pragma once
// The photo editor's own small controls: the hover button, the reset of the colour buttons'
// shared pop-up colours, the progress dialog that shows itself only after a delay, and the
// docking test of the text-label tool bar.
//
// Threads: the user-interface thread.

#include "platform/base/Types.h"

#include <QPushButton>

#include <memory>

class ProgressDialog;
class QToolBar;

// A push button that knows when the mouse is over it and that clicks on Enter; Tab moves on to
// the next control of its dialog.
class CHoverButton : public QPushButton {
public:
    explicit CHoverButton(QWidget* parent = nullptr);

    bool IsHovered() const { return hover_ != 0; }
    bool IsMouseTracked() const { return tracked_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int hover_ = 0;
    bool tracked_ = false;
};

// The colour buttons' pop-up gets its standard twenty colours and their standard order of use.
void ResetColorPopupTable();

// A progress dialog over the owner that appears only after delay milliseconds (at once for 0),
// so that short work never flashes it; while shown the owner is disabled.
std::unique_ptr<ProgressDialog> CreateDelayedProgress(QWidget* owner, DWORD delay);
// Moves the bar to position of range, then lets waiting events run; false once cancelled.
bool DelayedProgressCallback(ProgressDialog& dialog, int position, int range);

// True when the bar is docked along the top or the bottom of its window, not floating.
bool IsDockedHorizontally(const QToolBar* bar);
