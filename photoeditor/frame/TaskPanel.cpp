#include "photoeditor/frame/TaskPanel.h"

#include "photoeditor/frame/EditorResources.h"
#include "platform/ui/Window.h"

#include <QAction>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace {

const StringResource kTaskPanelStrings[] = {
    {IDS_PE_EDIT_TASKS, "編輯工作"}, {IDS_PE_EDIT_TOOLS, "編輯工具"},    {IDS_PE_COMMON_TASKS, "一般工作"},
    {IDS_PE_FILE_TASKS, "檔案工作"}, {IDS_PE_STARTUP_TASKS, "開始工作"},
};

HINSTANCE PanelResources()
{
    static HINSTANCE instance = [] {
        EditorFrameResources();
        return RegisterStringTable("QORPhotoEditor3", kTaskPanelStrings);
    }();
    return instance;
}

std::string TaskPanelText(UINT id)
{
    const char* text = FindResourceString(PanelResources(), id);
    return text ? text : "";
}

struct TaskEntry {
    const char* id;
    const char* text;
    const char* startupText; // null: not on the start-up page
    TaskTarget::Kind kind;
    UINT command;
    int connection; // the start-up page's online-service kind, -1 none
};

const TaskEntry kEntries[] = {
    {"New", "新增", "新增", TaskTarget::Command, 1062, -1},
    {"Open", "開啟", "開啟", TaskTarget::Command, 1065, -1},
    {"OpenRecent", "開啟最近使用的圖像", "開啟最近使用的圖像", TaskTarget::OpenRecent, 0, -1},
    {"Acquire", "匯入", "匯入", TaskTarget::Command, 1096, -1},
    {"Paste", "貼上", "從剪貼簿貼上", TaskTarget::Command, 1067, -1},
    {"DesktopGrab", "螢幕擷取", "螢幕擷取", TaskTarget::Command, 1124, -1},
    {"Print", "列印", nullptr, TaskTarget::Command, 1110, -1},
    {"Save", "儲存", nullptr, TaskTarget::Command, 1081, -1},
    {"Veltora", "QORVeltora", "QORVeltora", TaskTarget::Command, 1069, 0},
    {"CheckforUpdate", "檢查更新資訊", "檢查更新資訊", TaskTarget::Command, 1021, 3},
    {"Help", "說明", "說明", TaskTarget::Command, 1045, -1},
};

std::string LowerElementId(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Span(const TaskEntry& entry, bool startup, bool hovered)
{
    return std::string("<tr><td><span class=\"filetask\" id=\"") + entry.id + "\"><a href=\"" + entry.id +
           "\" style=\"color:" + (hovered ? "#ff0000" : "#000000") + "\">" +
           (startup ? entry.startupText : entry.text) + "</a></span></td></tr>";
}

} // namespace

TaskTarget TaskTargetOf(const std::string& elementId, bool startupPage)
{
    const std::string id = LowerElementId(elementId);
    for (const TaskEntry& entry : kEntries) {
        if (LowerElementId(entry.id) != id)
            continue;
        if (startupPage && !entry.startupText)
            return {};
        if (startupPage && entry.connection >= 0)
            return {TaskTarget::OnlineService, entry.command, entry.connection};
        return {entry.kind, entry.command, 0};
    }
    return {};
}

std::string TaskPageHtml(bool startupPage, const std::string& hovered)
{
    std::string html = "<html><head><style>"
                       ".filetask a { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 11px; "
                       "font-weight: normal; text-decoration: underline; color: black; }"
                       "</style></head><body><table>";
    for (const TaskEntry& entry : kEntries) {
        if (startupPage && !entry.startupText)
            continue;
        html += Span(entry, startupPage, hovered == entry.id);
        const std::string id = entry.id;
        // The pages group their entries with an empty row between the groups.
        if (startupPage ? (id == "OpenRecent" || id == "DesktopGrab") : (id == "DesktopGrab" || id == "Save"))
            html += "<tr><td>&nbsp;</td></tr>";
    }
    return html + "</table></body></html>";
}

// ---- Groups --------------------------------------------------------------------------------

CTaskGroup::CTaskGroup(const std::string& caption, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new QToolButton(this);
    header_->setCheckable(true);
    header_->setChecked(true);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setArrowType(Qt::DownArrow);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(header_);
    auto* body = new QWidget(this);
    body_ = new QVBoxLayout(body);
    body_->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(body);
    connect(header_, &QToolButton::toggled, this, [this, body](bool open) {
        header_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        body->setVisible(open);
    });
    SetCaption(caption);
}

void CTaskGroup::SetCaption(const std::string& caption)
{
    header_->setText(QString::fromStdString(caption));
}

std::string CTaskGroup::Caption() const
{
    return header_->text().toStdString();
}

void CTaskGroup::SetWindow(QWidget* window)
{
    if (window == window_)
        return;
    if (window_) {
        body_->removeWidget(window_);
        window_->hide();
    }
    window_ = window;
    if (window_) {
        body_->addWidget(window_);
        window_->show();
    }
}

void CTaskGroup::Open(bool open)
{
    header_->setChecked(open);
}

bool CTaskGroup::IsOpen() const
{
    return header_->isChecked();
}

// ---- Task pages ----------------------------------------------------------------------------

CTaskPage::CTaskPage(bool startupPage, QWidget* parent) : QWidget(parent), startup_(startupPage)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    browser_ = new QTextBrowser(this);
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    browser_->setAcceptDrops(false);
    browser_->setContextMenuPolicy(Qt::NoContextMenu);
    browser_->setFrameShape(QFrame::NoFrame);
    QPalette look = browser_->palette();
    look.setColor(QPalette::Base, look.color(QPalette::Button));
    browser_->setPalette(look);
    browser_->setHtml(QString::fromStdString(TaskPageHtml(startupPage)));
    layout->addWidget(browser_);
    // Only the element's id leaves the page; the link text is never followed as an address.
    connect(browser_, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { Click(url.toString(QUrl::PrettyDecoded).toStdString()); });
    // Queued: the page is redrawn after the browser has finished with the mouse move that
    // reported the link, never under its feet.
    connect(
        browser_, &QTextBrowser::highlighted, this,
        [this](const QUrl& url) { Hover(url.toString(QUrl::PrettyDecoded).toStdString()); }, Qt::QueuedConnection);
}

void CTaskPage::Hover(const std::string& elementId)
{
    if (elementId == hovered_)
        return;
    hovered_ = elementId;
    QScrollBar* bar = browser_->verticalScrollBar();
    const int at = bar->value();
    browser_->setHtml(QString::fromStdString(TaskPageHtml(startup_, hovered_)));
    bar->setValue(at);
}

void CTaskPage::Click(const std::string& elementId)
{
    if (elementId.empty() || !onTask)
        return;
    const TaskTarget target = TaskTargetOf(elementId, startup_);
    if (target.kind != TaskTarget::None)
        onTask(target);
}

// ---- The panel -----------------------------------------------------------------------------

CTaskPanel::CTaskPanel(QWidget* parent) : QWidget(parent)
{
    PanelResources();
}

bool CTaskPanel::Create(QWidget* frame, std::function<QAction*(UINT)> actionOf)
{
    frame_ = frame;
    setWindowTitle(QString::fromStdString(TaskPanelText(IDS_PE_COMMON_TASKS)));
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);

    editingFace_ = new QWidget(this);
    auto* faceLayout = new QVBoxLayout(editingFace_);
    faceLayout->setContentsMargins(0, 0, 0, 0);
    const UINT captions[] = {IDS_PE_EDIT_TASKS, IDS_PE_EDIT_TOOLS, IDS_PE_FILE_TASKS};
    for (int i = 0; i < 3; ++i) {
        groups_[i] = new CTaskGroup(TaskPanelText(captions[i]), editingFace_);
        faceLayout->addWidget(groups_[i]);
    }
    faceLayout->addStretch(1);

    // Selection, drawing and retouching tools; the bars stay out of the window's bar
    // customisation and saved bar state, as they are not the window's own.
    static const std::vector<UINT> kTools[] = {
        {1084, 1176, 1049, 1056, 1059},
        {1038, 1070, 1054, 1017, 1033, 1151, 1013, 1040},
        {1071, 1150, 1111, 1090, 1016},
    };
    auto* tools = new QWidget(editingFace_);
    auto* toolsLayout = new QVBoxLayout(tools);
    toolsLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        toolBars_[i] = new QToolBar(tools);
        toolBars_[i]->setIconSize(QSize(16, 16));
        for (UINT id : kTools[i]) {
            QAction* action = actionOf ? actionOf(id) : nullptr;
            if (!action) {
                action = new QAction(QString::number(id), toolBars_[i]);
                connect(action, &QAction::triggered, this, [this, id] { Post(WM_COMMAND, id); });
            }
            toolBars_[i]->addAction(action);
        }
        toolsLayout->addWidget(toolBars_[i]);
    }
    groups_[1]->SetWindow(tools);

    fileTasks_ = new CTaskPage(false, editingFace_);
    fileTasks_->onTask = [this](const TaskTarget& target) { RunTask(target); };
    groups_[2]->SetWindow(fileTasks_);
    toolOptionsCaption_ = TaskPanelText(IDS_PE_TOOL_OPTIONS_CAPTION);
    for (CTaskGroup* group : groups_)
        group->Open(true);
    stack->addWidget(editingFace_);

    startupFace_ = new QWidget(this);
    auto* startupLayout = new QVBoxLayout(startupFace_);
    startupLayout->setContentsMargins(0, 0, 0, 0);
    startupGroup_ = new CTaskGroup(TaskPanelText(IDS_PE_STARTUP_TASKS), startupFace_);
    startupTasks_ = new CTaskPage(true, startupGroup_);
    startupTasks_->onTask = [this](const TaskTarget& target) { RunTask(target); };
    startupGroup_->SetWindow(startupTasks_);
    startupGroup_->Open(true);
    startupLayout->addWidget(startupGroup_);
    startupLayout->addStretch(1);
    stack->addWidget(startupFace_);
    stack->setCurrentWidget(editingFace_);
    return true;
}

void CTaskPanel::ShowStartupFace(bool startup)
{
    if (!editingFace_)
        return;
    auto* stack = static_cast<QStackedLayout*>(layout());
    stack->setCurrentWidget(startup ? startupFace_ : editingFace_);
    startupShown_ = startup;
}

void CTaskPanel::SetToolOptionsCaption(const std::string& toolName)
{
    std::string caption = TaskPanelText(IDS_PE_TOOL_OPTIONS_CAPTION);
    if (toolName != " ")
        caption += " - " + toolName;
    toolOptionsCaption_ = caption;
    if (groups_[2])
        groups_[2]->SetCaption(caption);
}

void CTaskPanel::ShowToolOptions(bool show)
{
    CTaskGroup* group = groups_[2];
    if (!group)
        return;
    if (!show) {
        group->SetCaption(TaskPanelText(IDS_PE_FILE_TASKS));
        group->SetWindow(fileTasks_);
        group->Open(true);
        toolOptionsShown_ = false;
        return;
    }
    if (toolOptionsShown_) {
        editingFace_->updateGeometry();
        return;
    }
    if (!toolOptions_)
        SetToolOptionsBar(new QWidget(this));
    if (group->Window() == fileTasks_) {
        group->SetCaption(toolOptionsCaption_);
        group->SetWindow(toolOptions_);
    }
    group->Open(true);
    toolOptions_->show();
    toolOptionsShown_ = true;
}

void CTaskPanel::SetEditPanel(QWidget* panel)
{
    if (groups_[0])
        groups_[0]->SetWindow(panel);
}

void CTaskPanel::SetToolOptionsBar(QWidget* bar)
{
    toolOptions_ = bar;
    if (bar && groups_[2] && groups_[2]->Window() != bar) {
        bar->setParent(groups_[2]);
        bar->hide();
    }
}

void CTaskPanel::Post(UINT message, UINT wParam)
{
    if (frame_)
        PostMessage(WindowHandle(frame_), message, wParam, 0);
}

void CTaskPanel::RunTask(const TaskTarget& target)
{
    switch (target.kind) {
    case TaskTarget::Command:
        Post(WM_COMMAND, target.command);
        break;
    case TaskTarget::OpenRecent:
        Post(WM_PE_PICK_RECENT_IMAGES, 0);
        break;
    case TaskTarget::OnlineService:
        if (onlineServices_)
            onlineServices_(target.connection, 13);
        else
            Post(WM_COMMAND, target.command);
        break;
    case TaskTarget::None:
        break;
    }
}
