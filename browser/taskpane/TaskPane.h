#pragma once
// The task pane: a 55-pixel bar under the browser's tool bars. On the left the navigation bar
// (Back, Forward, Up, the Import menu) with large buttons; in the middle the task list, the
// commands of the current command state in columns of two rows, with a chevron for those that
// do not fit; on the right a second list with the online-services button. A click sends the
// button's command to the browser frame, as a menu command would.
//
// The pane and its lists never take the keyboard focus: the pane that had it keeps it.
//
// Threads: user-interface thread only.

#include "browser/panes/DockingShells.h"
#include "browser/taskpane/StateManager.h"

#include <QBasicTimer>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class CommandFrame;
class IBrowser;

// The state that no file holds and the answer when none is current ("FileList_NoSelection").
enum : int {
    kFixedStateId = 26,
    kNoCurrentStateId = 18,
};

class CMyTaskList : public QWidget {
public:
    CMyTaskList(CommandFrame* target, bool measureOnShow, bool leftSeparator, QWidget* parent);
    ~CMyTaskList() override;

    // The state becomes current (measured and the width recalculated when the list measures
    // on show) and the list is redrawn.
    void ShowState(CLumvexState* state);
    CLumvexState* GetCurrentState() const { return state_; }
    virtual void RecalcWidth();
    // The button at the point: the chevron first, then the visible commands; none.
    virtual CDDBarButton* HitTest(int x, int y);
    // Greys the buttons whose commands the frame's update handlers disable; 0.
    int UpdateButtonStates();

    int GetNeededWidth() const { return width_; }
    bool IsPressed() const { return pressed_ != 0; }
    bool IsInClick() const { return inClick_ != 0; }
    CDDBarButton* GetHotButton() const { return hot_; }
    CDDBarCustomizeButton* GetOverflowButton() const { return overflow_.get(); }
    CommandFrame* GetCommandTarget() const { return target_; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    void SetHot(CDDBarButton* button);
    // Mouse presses and releases queued while a click ran are dropped.
    bool IsStale(const QMouseEvent* event) const;

    std::unique_ptr<CIconRenderer> icons_;
    int tracking_ = 0;
    int pressed_ = 0;
    CommandFrame* target_;
    CDDBarButton* hot_ = nullptr;
    int width_ = 0;
    int measureOnShow_;
    int leftSeparator_;
    int inClick_ = 0;
    CLumvexState* state_ = nullptr;
    std::unique_ptr<CDDBarCustomizeButton> overflow_;
    QBasicTimer leaveTimer_;
    // Event time (ms) before which presses and releases were queued during a click; 0: none.
    quint64 staleBefore_ = 0;
};

class CNavigationBar : public CMyTaskList {
public:
    CNavigationBar(CommandFrame* target, QWidget* parent);

    void RecalcWidth() override;
    CDDBarButton* HitTest(int x, int y) override;
    int GetTextHeight() const { return textHeight_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textHeight_ = 0;
};

class CDynamicDataBar : public CLumvexDockingControlBar {
public:
    static constexpr int kHeight = 55;

    // frame: where the buttons send their commands; browser: the state manager's owner (may
    // be none). statesPath: the states file ("" for its usual place).
    CDynamicDataBar(CommandFrame* frame, IBrowser* browser, QWidget* parent, const std::string& statesPath = {});
    ~CDynamicDataBar() override;

    // Nothing while a button of the task list is held; else the state becomes current and
    // the task list shows it.
    void SetState(int id);
    // The current state's id; 18 when none is current.
    int GetCurrentStateId() const;
    // The navigation buttons and the task list's commands greyed as the frame's update
    // handlers say, so that a command that cannot run now shows it before it is clicked.
    int UpdateNavigationButtons();

    CMyTaskList* GetTaskList() const { return taskList_; }
    CNavigationBar* GetNavigationBar() const { return navigationBar_; }
    CMyTaskList* GetRightList() const { return rightList_; }
    CStateManager* GetStateManager() const { return stateManager_.get(); }
    // Every id handed to SetState, oldest first (the held-button ones too).
    const std::vector<int>& GetStatesSet() const { return statesSet_; }

    // Places the three lists in the pane's content area of that size.
    void LayOut(int cx, int cy);

private:
    void MakeFixedButtons();

    std::unique_ptr<CStateManager> stateManager_;
    std::unique_ptr<CLumvexState> navigationState_;
    std::unique_ptr<CLumvexState> rightState_;
    std::vector<std::unique_ptr<CDDBarButton>> buttons_;
    CMyTaskList* taskList_ = nullptr;
    CNavigationBar* navigationBar_ = nullptr;
    CMyTaskList* rightList_ = nullptr;
    std::vector<int> statesSet_;
};
