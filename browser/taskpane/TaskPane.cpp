#include "browser/taskpane/TaskPane.h"

#include "browser/filelist/PaneColors.h"
#include "browser/taskpane/TaskPaneResources.h"
#include "platform/ui/Frame.h"
#include "platform/ui/SystemLook.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>

namespace {

enum : UINT {
    ID_NAV_BACK = 2172,
    ID_NAV_FORWARD = 2021,
    ID_NAV_UP = 2022,
    ID_NAV_IMPORT = 2859,
    ID_ONLINE_SERVICES = 2203,
};

// The pane's content: a line in the highlight colour along the top, the three lists below.
class TaskPaneArea : public QWidget {
public:
    explicit TaskPaneArea(CDynamicDataBar* bar) : QWidget(bar), bar_(bar)
    {
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(CDynamicDataBar::kHeight);
    }

protected:
    void resizeEvent(QResizeEvent*) override { bar_->LayOut(width(), height()); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(GetTabAreaColor()));
        painter.setPen(ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
        painter.drawLine(0, 0, width() - 1, 0);
    }

private:
    CDynamicDataBar* bar_;
};

RECT MakeRect(int left, int top, int right, int bottom)
{
    return RECT{left, top, right, bottom};
}

} // namespace

// ---- CMyTaskList ----------------------------------------------------------------------------

CMyTaskList::CMyTaskList(CommandFrame* target, bool measureOnShow, bool leftSeparator, QWidget* parent)
    : QWidget(parent),
      icons_(std::make_unique<CIconRenderer>(TaskPaneResources())),
      target_(target),
      measureOnShow_(measureOnShow ? 1 : 0),
      leftSeparator_(leftSeparator ? 1 : 0),
      overflow_(std::make_unique<CDDBarCustomizeButton>(this))
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CMyTaskList::~CMyTaskList() = default;

void CMyTaskList::ShowState(CLumvexState* state)
{
    state_ = state;
    if (measureOnShow_ && state_) {
        state_->MeasureCommands();
        RecalcWidth();
    }
    update();
}

void CMyTaskList::RecalcWidth()
{
    width_ = 15;
    if (!state_)
        return;
    const std::vector<CLumvexCommand*> visible = state_->VisibleCommands();
    for (std::size_t i = 0; i < visible.size(); i += 2) {
        int column = visible[i]->button->GetWidth();
        if (i + 1 < visible.size())
            column = std::max(column, visible[i + 1]->button->GetWidth());
        width_ += column + 10;
    }
}

CDDBarButton* CMyTaskList::HitTest(int x, int y)
{
    if (!state_)
        return nullptr;
    const QPoint point(x, y);
    if (overflow_->HitTest(point) != kHitNone)
        return overflow_.get();
    for (CLumvexCommand* command : state_->VisibleCommands())
        if (command->button->HitTest(point) != kHitNone)
            return command->button;
    return nullptr;
}

void CMyTaskList::SetHot(CDDBarButton* button)
{
    if (hot_ == button)
        return;
    if (hot_)
        hot_->SetHot(false);
    hot_ = button;
    if (hot_)
        hot_->SetHot(true);
}

bool CMyTaskList::IsStale(const QMouseEvent* event) const
{
    return staleBefore_ != 0 && event->timestamp() != 0 && event->timestamp() < staleBefore_;
}

void CMyTaskList::mouseMoveEvent(QMouseEvent* event)
{
    tracking_ = 1;
    if (!pressed_) {
        const QPoint at = event->position().toPoint();
        SetHot(HitTest(at.x(), at.y()));
    }
    update();
    leaveTimer_.start(50, this);
}

void CMyTaskList::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != leaveTimer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (!rect().contains(mapFromGlobal(QCursor::pos())) && hot_) {
        SetHot(nullptr);
        update();
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
        leaveTimer_.stop();
    }
}

void CMyTaskList::leaveEvent(QEvent* event)
{
    update();
    tracking_ = 0;
    pressed_ = 0;
    SetHot(nullptr);
    QWidget::leaveEvent(event);
}

void CMyTaskList::mousePressEvent(QMouseEvent* event)
{
    if (IsStale(event) || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (CDDBarButton* button = HitTest(at.x(), at.y())) {
        SetHot(button);
        pressed_ = 1;
        update();
    }
}

void CMyTaskList::mouseReleaseEvent(QMouseEvent* event)
{
    if (IsStale(event) || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    CDDBarButton* under = HitTest(at.x(), at.y());
    if (!under) {
        SetHot(nullptr);
    } else if (!inClick_ && hot_ && under->GetCommandId() == hot_->GetCommandId()) {
        QPointer<CMyTaskList> alive(this);
        QElapsedTimer running;
        running.start();
        inClick_ = 1;
        hot_->OnClick(target_, this, at.x(), at.y());
        if (!alive)
            return;
        inClick_ = 0;
        // Presses and releases the user made while the command ran are not replayed.
        if (event->timestamp() != 0)
            staleBefore_ = event->timestamp() + static_cast<quint64>(running.elapsed()) + 1;
    }
    pressed_ = 0;
    update();
}

void CMyTaskList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, ToQColor(GetTabAreaColor()));
    if (!state_)
        return;
    painter.setFont(QApplication::font());
    const int top = client.top();
    const int right = client.left() + client.width();
    int x = client.left() + 5;
    if (leftSeparator_) {
        painter.setPen(ToQColor(GetSysColor(COLOR_GRAYTEXT)));
        painter.drawLine(2, top + 5, 2, top + 45);
    }
    std::vector<CLumvexCommand*> overflow;
    const std::vector<CLumvexCommand*> visible = state_->VisibleCommands();
    for (std::size_t i = 0; i < visible.size(); i += 2) {
        CDDBarButton* first = visible[i]->button;
        CLumvexCommand* secondCommand = i + 1 < visible.size() ? visible[i + 1] : nullptr;
        first->Draw(painter, MakeRect(x, top + 5, x + first->GetWidth(), top + 25), pressed_ != 0, *icons_, true);
        int advance = first->GetWidth() + 5;
        const bool clipped = x + advance > right;
        if (clipped)
            overflow.push_back(visible[i]);
        if (secondCommand) {
            CDDBarButton* second = secondCommand->button;
            second->Draw(painter, MakeRect(x, top + 25, x + second->GetWidth(), top + 45), pressed_ != 0, *icons_, true);
            if (clipped)
                overflow.push_back(secondCommand);
            advance = std::max(advance, second->GetWidth() + 5);
        }
        x += advance;
    }
    if (overflow.empty()) {
        overflow_->ClearRect();
        overflow_->SetOverflowCommands({});
    } else {
        overflow_->DrawOverflow(painter, MakeRect(right - 10, top + 5, right, client.top() + client.height() - 5),
                                pressed_ != 0, *icons_);
        overflow_->SetOverflowCommands(overflow);
    }
}

// ---- CNavigationBar -------------------------------------------------------------------------

CNavigationBar::CNavigationBar(CommandFrame* target, QWidget* parent) : CMyTaskList(target, true, false, parent)
{
    textHeight_ = QFontMetrics(QApplication::font()).height();
}

void CNavigationBar::RecalcWidth()
{
    width_ = 10;
    if (!state_)
        return;
    for (CLumvexCommand* command : state_->VisibleCommands())
        width_ += command->button->GetWidth() + 5;
}

CDDBarButton* CNavigationBar::HitTest(int x, int y)
{
    if (!state_)
        return nullptr;
    for (CLumvexCommand* command : state_->VisibleCommands())
        if (command->button->HitTest(QPoint(x, y)) != kHitNone)
            return command->button;
    return nullptr;
}

void CNavigationBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(GetTabAreaColor()));
    if (!state_)
        return;
    painter.setFont(QApplication::font());
    int x = 5;
    for (CLumvexCommand* command : state_->VisibleCommands()) {
        CDDBarButton* button = command->button;
        button->Draw(painter, MakeRect(x, 5, x + button->GetWidth(), 5 + textHeight_ + 28), pressed_ != 0, *icons_, true);
        x += button->GetWidth() + 5;
    }
}

int CMyTaskList::UpdateButtonStates()
{
    if (!state_ || !target_)
        return 0;
    bool changed = false;
    for (CLumvexCommand* command : state_->VisibleCommands()) {
        CDDBarButton* button = command->button;
        const bool wasDisabled = button->IsDisabled();
        CmdUI ui(button->GetCommandId());
        // Only an update handler greys a button: a command nobody updates stays enabled.
        const bool disabled = button->GetCommandId() != 0 && target_->RouteUpdate(ui, true) && !ui.IsEnabled();
        button->SetDisabled(disabled);
        changed |= wasDisabled != disabled;
    }
    if (changed)
        update();
    return 0;
}

// ---- CDynamicDataBar ------------------------------------------------------------------------

CDynamicDataBar::CDynamicDataBar(CommandFrame* frame, IBrowser* browser, QWidget* parent, const std::string& statesPath)
    : CLumvexDockingControlBar(QString(), parent)
{
    setObjectName(QStringLiteral("taskPane"));
    setFocusPolicy(Qt::NoFocus);
    stateManager_ = statesPath.empty() ? std::make_unique<CStateManager>(browser)
                                       : std::make_unique<CStateManager>(browser, statesPath);
    MakeFixedButtons();
    auto* area = new TaskPaneArea(this);
    taskList_ = new CMyTaskList(frame, false, false, area);
    taskList_->setObjectName(QStringLiteral("QORTaskList"));
    navigationBar_ = new CNavigationBar(frame, area);
    navigationBar_->setObjectName(QStringLiteral("QORNavigationBar"));
    navigationBar_->ShowState(navigationState_.get());
    rightList_ = new CMyTaskList(frame, true, true, area);
    rightList_->setObjectName(QStringLiteral("QORTaskList1"));
    rightList_->ShowState(rightState_.get());
    setWidget(area);
}

CDynamicDataBar::~CDynamicDataBar()
{
    // The lists go before the buttons they point to.
    delete widget();
}

void CDynamicDataBar::MakeFixedButtons()
{
    navigationState_ = std::make_unique<CLumvexState>(kFixedStateId, std::string());
    rightState_ = std::make_unique<CLumvexState>(kFixedStateId, std::string());
    auto add = [this](CLumvexState& state, std::unique_ptr<CDDBarButton> button) {
        CDDBarButton* raw = button.get();
        buttons_.push_back(std::move(button));
        state.AddCommand(std::make_unique<CLumvexCommand>(raw, 1, std::string()));
        return raw;
    };
    add(*navigationState_, std::make_unique<CNavBarButton>(ID_NAV_BACK));
    add(*navigationState_, std::make_unique<CNavBarButton>(ID_NAV_FORWARD));
    add(*navigationState_, std::make_unique<CNavBarButton>(ID_NAV_UP));
    CDDBarButton* separator = add(*navigationState_, std::make_unique<CNavBarSeperator>());
    add(*navigationState_,
        std::make_unique<CNavBarMenuButton>(ID_NAV_IMPORT, FindPopupMenu(TaskPaneResources(), IDR_IMPORT_MENU, 0)));
    navigationState_->AddCommand(std::make_unique<CLumvexCommand>(separator, 1, std::string()));
    add(*rightState_, std::make_unique<CDDBarButton>(ID_ONLINE_SERVICES, 0));
}

void CDynamicDataBar::SetState(int id)
{
    statesSet_.push_back(id);
    if (!taskList_ || taskList_->IsPressed())
        return;
    stateManager_->SetCurrentState(id);
    taskList_->ShowState(stateManager_->GetCurrentState());
}

int CDynamicDataBar::GetCurrentStateId() const
{
    const CLumvexState* state = stateManager_ ? stateManager_->GetCurrentState() : nullptr;
    return state ? state->GetStateId() : kNoCurrentStateId;
}

int CDynamicDataBar::UpdateNavigationButtons()
{
    if (taskList_)
        taskList_->UpdateButtonStates();
    return navigationBar_ ? navigationBar_->UpdateButtonStates() : 0;
}

void CDynamicDataBar::LayOut(int cx, int cy)
{
    if (!taskList_ || !navigationBar_ || !rightList_)
        return;
    const int navigation = navigationBar_->GetNeededWidth();
    const int right = rightList_->GetNeededWidth();
    navigationBar_->setGeometry(0, 1, navigation, cy - 1);
    rightList_->setGeometry(cx - right, 1, right, cy - 1);
    taskList_->setGeometry(navigation, 1, std::max(0, cx - right - navigation), cy - 1);
}
