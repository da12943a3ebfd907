#include "platform/ui/Frame.h"

#include "platform/ui/Application.h"
#include "platform/ui/CommandIcons.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace {

std::vector<CommandFrame*>& Frames()
{
    static std::vector<CommandFrame*> frames;
    return frames;
}

const char kLayoutValue[] = "Layout";
const char kPlacementValue[] = "Placement";
constexpr int kLayoutVersion = 0;

QString FrameText(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

std::vector<BYTE> Bytes(const QByteArray& data)
{
    return std::vector<BYTE>(data.begin(), data.end());
}

// A status pane: its text, with a small icon on its left and a progress bar over it when they
// are on. Its width is what it asks for, never what it insists on, so that the panes do not
// hold the frame wider than the user makes it.
class StatusPane : public QLabel {
public:
    explicit StatusPane(QWidget* parent) : QLabel(parent) {}

    void SetWidth(int width)
    {
        width_ = width;
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
        updateGeometry();
    }
    void SetIcon(const QIcon& icon)
    {
        const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
        if (icon.isNull()) {
            if (icon_)
                icon_->hide();
            setContentsMargins(0, 0, 0, 0);
            updateGeometry();
            return;
        }
        if (!icon_)
            icon_ = new QLabel(this);
        icon_->setPixmap(icon.pixmap(side, side));
        icon_->show();
        setContentsMargins(side + 5, 0, 0, 0);
        updateGeometry();
        Place();
    }
    QProgressBar* Progress(bool create)
    {
        if (!progress_ && create) {
            progress_ = new QProgressBar(this);
            progress_->setTextVisible(false);
            Place();
        }
        return progress_;
    }
    // The height stays the same whatever the text (a fallback font may be taller), so that
    // the frame's layout does not move when the texts change.
    QSize sizeHint() const override
    {
        // A width set for the text leaves the icon its room beside it.
        const QMargins margins = contentsMargins();
        return QSize(width_ >= 0 ? width_ + margins.left() + margins.right() : QLabel::sizeHint().width(), Height());
    }
    QSize minimumSizeHint() const override
    {
        return QSize(width_ >= 0 ? 0 : QLabel::minimumSizeHint().width(), Height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Place();
    }

private:
    int Height() const
    {
        const QMargins margins = contentsMargins();
        const int text = fontMetrics().height() + margins.top() + margins.bottom();
        return std::max(text, style()->pixelMetric(QStyle::PM_SmallIconSize)) + 2 * frameWidth();
    }
    void Place()
    {
        const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
        if (icon_)
            icon_->setGeometry(2, (height() - side) / 2, side, side);
        if (progress_)
            progress_->setGeometry(rect());
    }

    int width_ = -1;
    QLabel* icon_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

StatusPane* AsStatusPane(QLabel* label)
{
    return static_cast<StatusPane*>(label);
}

QByteArray ByteArray(const std::vector<BYTE>& data)
{
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

}  // namespace

CommandFrame::CommandFrame(HINSTANCE instance, QWidget* parent) : QMainWindow(parent), instance_(instance)
{
    Frames().push_back(this);
}

CommandFrame::~CommandFrame()
{
    auto& frames = Frames();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
}

QAction* CommandFrame::FindAction(UINT id) const
{
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QAction* CommandFrame::Action(UINT id)
{
    if (QAction* action = FindAction(id))
        return action;
    auto* action = new QAction(this);
    if (const char* text = FindResourceString(instance_, id)) {
        QString prompt = FrameText(text);
        int lineBreak = prompt.indexOf('\n');
        action->setStatusTip(lineBreak < 0 ? prompt : prompt.left(lineBreak));
        if (lineBreak >= 0) {
            // "prompt\ntip", possibly followed by more lines that are not the tip's.
            QString tip = prompt.mid(lineBreak + 1);
            tip.truncate(tip.indexOf('\n') < 0 ? tip.size() : tip.indexOf('\n'));
            action->setToolTip(tip);
            action->setText(tip);
            // A bar that labels its buttons shows the short name, not the menu's text with its
            // key ("Save", not "儲存(&S)\tCtrl+S"), whatever the menus make of the text.
            action->setIconText(tip);
        }
    }
    // Menus and bars show the same picture for a command.
    if (const QIcon icon = CommandIcon(instance_, id); !icon.isNull())
        action->setIcon(icon);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    actions_[id] = action;
    return action;
}

void CommandFrame::BuildMenu(QMenu* menu, const MenuTable& table, std::size_t& index)
{
    while (index < table.count) {
        const MenuResource& item = table.items[index++];
        if (item.flags & MF_END)
            return;
        if (item.flags & MF_SEPARATOR) {
            menu->addSeparator();
        } else if (item.flags & MF_POPUP) {
            QMenu* sub = menu->addMenu(FrameText(item.text));
            connect(sub, &QMenu::aboutToShow, this, [this, sub] { UpdateMenu(sub); });
            BuildMenu(sub, table, index);
        } else {
            QAction* action = Action(item.id);
            action->setText(FrameText(item.text));
            action->setEnabled(!(item.flags & MF_GRAYED));
            if (item.flags & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            menu->addAction(action);
        }
    }
}

bool CommandFrame::LoadFrame(UINT resourceId)
{
    bool found = false;
    if (const char* title = FindResourceString(instance_, resourceId)) {
        const QString text = FrameText(title);
        setWindowTitle(text.left(text.indexOf('\n')));
        found = true;
    }
    found |= LoadMenu(resourceId);
    found |= LoadAccelerators(resourceId);
    return found;
}

bool CommandFrame::LoadMenu(UINT menuId)
{
    MenuTable table = FindMenu(instance_, menuId);
    if (table.count == 0)
        return false;
    QMenuBar* bar = menuBar();
    bar->clear();
    std::size_t index = 0;
    while (index < table.count) {
        const MenuResource& item = table.items[index++];
        if (!(item.flags & MF_POPUP))
            continue;  // the bar holds only sub-menus
        QMenu* menu = bar->addMenu(FrameText(item.text));
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
        BuildMenu(menu, table, index);
    }
    YieldMnemonicsToAccelerators();
    return true;
}

bool CommandFrame::LoadAccelerators(UINT tableId)
{
    AcceleratorTable table = FindAccelerators(instance_, tableId);
    if (table.count == 0)
        return false;
    for (std::size_t i = 0; i < table.count; ++i) {
        std::string keys = AcceleratorKeyText(table.items[i]);
        if (keys.empty())
            continue;
        QAction* action = Action(table.items[i].id);
        QList<QKeySequence> shortcuts = action->shortcuts();
        // Two keys of a table may be one sequence here (Ctrl+0 and Ctrl with the keypad's 0):
        // an action that held a sequence twice would be ambiguous with itself and never run.
        const QKeySequence sequence(QString::fromStdString(keys));
        if (!shortcuts.contains(sequence)) {
            shortcuts.append(sequence);
            action->setShortcuts(shortcuts);
        }
        addAction(action);  // the shortcut works whether or not a menu shows the action
    }
    YieldMnemonicsToAccelerators();
    return true;
}

void CommandFrame::YieldMnemonicsToAccelerators()
{
    auto* bar = qobject_cast<QMenuBar*>(menuWidget());
    if (!bar)
        return;
    for (QAction* title : bar->actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(title->text());
        if (mnemonic.isEmpty())
            continue;
        const bool taken = std::any_of(actions_.begin(), actions_.end(),
                                       [&](const auto& entry) { return entry.second->shortcuts().contains(mnemonic); });
        if (!taken)
            continue;
        // The mark goes, the letter stays: "建立(&C)" shows as "建立(C)".
        QString text = title->text();
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '&')
                continue;
            if (text[i + 1] != '&') {
                text.remove(i, 1);
                break;
            }
            ++i; // "&&" is a plain ampersand
        }
        title->setText(text);
    }
}

QToolBar* CommandFrame::AddToolBar(const char* name, UINT toolBarId, Qt::ToolBarArea area)
{
    ToolBarTable table = FindToolBar(instance_, toolBarId);
    if (table.count == 0)
        return nullptr;
    auto* bar = new QToolBar(FrameText(name), this);
    bar->setObjectName(FrameText(name));
    for (std::size_t i = 0; i < table.count; ++i) {
        const ToolBarResource& button = table.items[i];
        if (button.id == ID_SEPARATOR) {
            bar->addSeparator();
            continue;
        }
        QAction* action = Action(button.id);
        if (action->icon().isNull())
            action->setIcon(CommandIcon(instance_, button.id, button.icon));
        bar->addAction(action);
    }
    QMainWindow::addToolBar(area, bar);
    toolBars_.push_back(bar);
    return bar;
}

void CommandFrame::SetIndicators(const UINT* ids, int count, int stretchIndex)
{
    for (auto& pane : panes_)
        delete pane.second;
    panes_.clear();
    for (int i = 0; i < count; ++i) {
        auto* label = new StatusPane(this);
        if (ids[i] != ID_SEPARATOR)
            label->setText(FrameText(FindResourceString(instance_, ids[i])));
        if (stretchIndex >= 0) {
            statusBar()->addWidget(label, i == stretchIndex ? 1 : 0);
        } else if (ids[i] != ID_SEPARATOR) {
            statusBar()->addPermanentWidget(label);
        } else {
            statusBar()->addWidget(label, 1);
        }
        panes_.emplace_back(ids[i], label);
    }
}

bool CommandFrame::SetPaneText(int index, const char* text)
{
    QLabel* label = PaneLabel(index);
    if (!label)
        return false;
    label->setText(FrameText(text));
    return true;
}

QLabel* CommandFrame::PaneLabel(int index) const
{
    if (index < 0 || index >= static_cast<int>(panes_.size()))
        return nullptr;
    return panes_[static_cast<std::size_t>(index)].second;
}

void CommandFrame::SetPaneWidth(int index, int width)
{
    if (QLabel* label = PaneLabel(index))
        AsStatusPane(label)->SetWidth(width);
}

void CommandFrame::SetPaneIcon(int index, const QIcon& icon)
{
    if (QLabel* label = PaneLabel(index))
        AsStatusPane(label)->SetIcon(icon);
}

void CommandFrame::SetPaneTip(int index, const char* tip)
{
    if (QLabel* label = PaneLabel(index))
        label->setToolTip(FrameText(tip));
}

void CommandFrame::EnablePaneProgress(int index, bool on, int total)
{
    QLabel* label = PaneLabel(index);
    QProgressBar* bar = label ? AsStatusPane(label)->Progress(on) : nullptr;
    if (!bar)
        return;
    if (on) {
        bar->setRange(0, std::max(total, 0));
        bar->setValue(0);
    }
    bar->setVisible(on);
}

void CommandFrame::SetPaneProgress(int index, int position)
{
    QLabel* label = PaneLabel(index);
    if (QProgressBar* bar = label ? AsStatusPane(label)->Progress(false) : nullptr)
        bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

int CommandFrame::GetPaneProgress(int index) const
{
    QLabel* label = PaneLabel(index);
    QProgressBar* bar = label ? AsStatusPane(label)->Progress(false) : nullptr;
    return bar && !bar->isHidden() ? bar->value() : -1;
}

QDockWidget* CommandFrame::AddPane(const char* name, const char* title, QWidget* content, Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(FrameText(title), this);
    dock->setObjectName(FrameText(name));
    dock->setWidget(content);
    addDockWidget(area, dock);
    return dock;
}

QDockWidget* CommandFrame::FindPane(const char* name) const
{
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        if (dock->objectName() == FrameText(name))
            return dock;
    return nullptr;
}

void CommandFrame::SetActiveView(QWidget* view)
{
    activeView_ = view;
}

std::vector<CommandTarget*> CommandFrame::Chain() const
{
    std::vector<CommandTarget*> chain;
    auto add = [&chain](CommandTarget* target) {
        if (target && std::find(chain.begin(), chain.end(), target) == chain.end())
            chain.push_back(target);
    };
    add(PriorityCommandTarget());
    QWidget* focus = QApplication::focusWidget();
    bool inFrame = false;
    for (QWidget* w = focus; w && !inFrame; w = w->parentWidget())
        inFrame = w == this;
    for (QWidget* w = inFrame ? focus : nullptr; w && w != this; w = w->parentWidget()) {
        if (auto* pane = dynamic_cast<CommandTarget*>(w)) {
            add(pane);
            break;
        }
    }
    if (activeView_)
        add(dynamic_cast<CommandTarget*>(activeView_.data()));
    add(const_cast<CommandFrame*>(this));
    add(Application::Instance());
    return chain;
}

bool CommandFrame::RouteCommand(UINT id)
{
    for (CommandTarget* target : Chain())
        if (target->OnCommand(id))
            return true;
    return false;
}

bool CommandFrame::RouteUpdate(CmdUI& ui, bool keepIfUnhandled)
{
    const std::vector<CommandTarget*> chain = Chain();
    for (CommandTarget* target : chain)
        if (target->OnUpdateCommand(ui))
            return true;
    if (keepIfUnhandled)
        return false;
    bool handled = std::any_of(chain.begin(), chain.end(),
                               [&ui](CommandTarget* target) { return target->HasCommandHandler(ui.Id()); });
    ui.Enable(handled);
    return true;
}

void CommandFrame::UpdateAction(QAction* action)
{
    bool known = false;
    UINT id = action->data().toUInt(&known);
    if (!known || FindAction(id) != action)
        return;
    CmdUI ui(id);
    RouteUpdate(ui);
    action->setEnabled(ui.IsEnabled());
    if (ui.Check()) {
        action->setCheckable(true);
        action->setChecked(*ui.Check() != 0);
    }
    if (ui.Text())
        action->setText(QString::fromStdString(*ui.Text()));
}

void CommandFrame::UpdateMenu(QMenu* menu)
{
    PreparePopupMenu(menu);
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && !action->menu())
            UpdateAction(action);
}

void CommandFrame::UpdateKeyActions(const QKeyCombination& key)
{
    const QKeySequence pressed(key);
    for (const auto& [id, action] : actions_)
        if (action->shortcuts().contains(pressed))
            UpdateAction(action);
}

void CommandFrame::UpdateToolBars()
{
    for (QToolBar* bar : toolBars_)
        if (bar->isVisible())
            for (QAction* action : bar->actions())
                if (!action->isSeparator())
                    UpdateAction(action);
    for (auto& [id, label] : panes_) {
        if (id == ID_SEPARATOR)
            continue;
        CmdUI ui(id);
        if (!RouteUpdate(ui, true))
            continue;
        label->setEnabled(ui.IsEnabled());
        if (ui.Text())
            label->setText(QString::fromStdString(*ui.Text()));
    }
}

void CommandFrame::UpdateAllFrames()
{
    const std::vector<CommandFrame*> frames = Frames();
    for (CommandFrame* frame : frames)
        if (frame->isVisible())
            frame->UpdateToolBars();
}

bool CommandFrame::SaveLayout(const BinaryValueStore& store, const std::string& keyPath) const
{
    return store.Save(keyPath, kLayoutValue, Bytes(saveState(kLayoutVersion))) &&
           store.Save(keyPath, kPlacementValue, Bytes(saveGeometry()));
}

bool CommandFrame::RestoreLayout(const BinaryValueStore& store, const std::string& keyPath)
{
    std::vector<BYTE> placement;
    if (store.Load(keyPath, kPlacementValue, placement))
        restoreGeometry(ByteArray(placement));
    std::vector<BYTE> layout;
    return store.Load(keyPath, kLayoutValue, layout) && restoreState(ByteArray(layout), kLayoutVersion);
}

LRESULT CommandFrame::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_COMMAND:
        RouteCommand(static_cast<UINT>(message.wParam & 0xFFFF));
        return 0;
    case WM_CLOSE:
        CloseWindow(Handle());
        return 0;
    default:
        return 0;
    }
}
