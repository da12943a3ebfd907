#pragma once
// The editor window's common-tasks panel: a start-up face (ways to get a picture, while the
// window has none) and an editing face of three collapsible groups (the editing library's edit
// panel, three tool bars of painting and selection tools, and the file tasks or the current
// tool's options). The task lists are small HTML pages; a click on an entry posts a command to
// the editor window.
//
// Threads: the user-interface thread.

#include "platform/base/Types.h"

#include <QWidget>

#include <functional>
#include <string>

class QAction;
class QLabel;
class QTextBrowser;
class QToolBar;
class QToolButton;
class QUrl;
class QVBoxLayout;

enum : UINT {
    IDS_PE_EDIT_TASKS = 546,
    IDS_PE_EDIT_TOOLS = 547,
    IDS_PE_COMMON_TASKS = 548,
    IDS_PE_FILE_TASKS = 549,
    IDS_PE_STARTUP_TASKS = 551,
    IDS_PE_TOOL_OPTIONS_CAPTION = 670,
    IDR_PE_FILE_TASKS_PAGE = 209,
    IDR_PE_STARTUP_TASKS_PAGE = 210,
};

// What a click on a task entry does: a command posted to the window, the open-recent message,
// or a call of the window's online-services routine with a connection kind (0 the service's
// home, 3 check for updates) and the display code 13.
struct TaskTarget {
    enum Kind { None, Command, OpenRecent, OnlineService } kind = None;
    UINT command = 0;
    int connection = 0;
};
// The element id is matched lower-cased; the start-up page has no Print or Save.
TaskTarget TaskTargetOf(const std::string& elementId, bool startupPage);

// The HTML of the two pages, one span of class "filetask" per entry, its id the link target;
// the entry under the pointer (hovered, an id) is drawn red, the others black.
std::string TaskPageHtml(bool startupPage, const std::string& hovered = {});

// One collapsible group: a caption that opens and closes it, over one window.
class CTaskGroup : public QWidget {
public:
    CTaskGroup(const std::string& caption, QWidget* parent);
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // The group shows this window (the earlier one is hidden, not deleted).
    void SetWindow(QWidget* window);
    QWidget* Window() const { return window_; }
    void Open(bool open);
    bool IsOpen() const;
    QToolButton* Header() const { return header_; }

private:
    QToolButton* header_;
    QVBoxLayout* body_;
    QWidget* window_ = nullptr;
};

// One HTML task page; a click on an entry runs its target for the page.
class CTaskPage : public QWidget {
public:
    CTaskPage(bool startupPage, QWidget* parent);
    QTextBrowser* Browser() const { return browser_; }
    bool IsStartupPage() const { return startup_; }
    // What a click on an element with that id does; the panel's dispatcher runs it.
    std::function<void(const TaskTarget&)> onTask;
    void Click(const std::string& elementId);
    // The pointer entered the entry with that id ("" when it left every entry).
    void Hover(const std::string& elementId);
    const std::string& Hovered() const { return hovered_; }

private:
    bool startup_;
    QTextBrowser* browser_;
    std::string hovered_;
};

class CTaskPanel : public QWidget {
public:
    explicit CTaskPanel(QWidget* parent = nullptr);

    // Builds both faces for the frame, which receives the commands. actionOf gives the frame's
    // action of a tool command (null: the panel posts the command itself).
    bool Create(QWidget* frame, std::function<QAction*(UINT)> actionOf = {});
    void ShowStartupFace(bool startup);
    bool IsStartupFaceShown() const { return startupShown_; }
    void ShowToolOptions(bool show);
    void SetToolOptionsCaption(const std::string& toolName);
    bool IsToolOptionsShown() const { return toolOptionsShown_; }

    // The window shown in the edit-tasks group (the editing library's edit panel).
    void SetEditPanel(QWidget* panel);
    // The tool options bar the third group shows while a tool with options is active.
    void SetToolOptionsBar(QWidget* bar);
    // The window's online-services routine (kind, display code); unset, the page posts the
    // commands 1069 or 1021 instead.
    void SetOnlineServices(std::function<void(int connection, int display)> run) { onlineServices_ = std::move(run); }

    CTaskGroup* EditTasksGroup() const { return groups_[0]; }
    CTaskGroup* EditToolsGroup() const { return groups_[1]; }
    CTaskGroup* FileTasksGroup() const { return groups_[2]; }
    CTaskGroup* StartupGroup() const { return startupGroup_; }
    CTaskPage* FileTasksPage() const { return fileTasks_; }
    CTaskPage* StartupPage() const { return startupTasks_; }
    QWidget* EditingFace() const { return editingFace_; }
    QWidget* StartupFace() const { return startupFace_; }
    QToolBar* ToolBar(int index) const { return toolBars_[index]; }

private:
    void RunTask(const TaskTarget& target);
    void Post(UINT message, UINT wParam);

    QWidget* frame_ = nullptr;
    QWidget* editingFace_ = nullptr;
    QWidget* startupFace_ = nullptr;
    CTaskGroup* groups_[3] = {nullptr, nullptr, nullptr};
    CTaskGroup* startupGroup_ = nullptr;
    CTaskPage* fileTasks_ = nullptr;
    CTaskPage* startupTasks_ = nullptr;
    QWidget* toolOptions_ = nullptr;
    QToolBar* toolBars_[3] = {nullptr, nullptr, nullptr};
    std::string toolOptionsCaption_ = " ";
    bool toolOptionsShown_ = false;
    bool startupShown_ = false;
    std::function<void(int, int)> onlineServices_;
};
