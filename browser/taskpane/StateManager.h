#pragma once
// Command states: which commands the task pane offers in each situation of the browser (the
// pane with the focus and what is selected there), numbered 0-41. The situations and the
// commands are named in "LumvexStates.xml", read once when the task pane is made; the names
// resolve through two fixed tables, state names to ids and command names to prototype buttons
// that know the command's id, text and icon. Names compare with exact case.
//
// The file is looked for in the program's data folder (<prefix>/share/lumvex beside the
// program's bin folder), else beside the program (the build tree). A missing or malformed file
// leaves the manager without states, and no message is shown.
//
// Threads: user-interface thread only.

#include "browser/taskpane/TaskButtons.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class IBrowser;

// A command of a state: the shared prototype button, shown only when visible.
class CLumvexCommand {
public:
    CLumvexCommand(CDDBarButton* button, int visible, std::string name)
        : button(button), visible(visible), name(std::move(name))
    {
    }
    CDDBarButton* button; // the command table's, not owned
    int visible;
    std::string name;
};

class CLumvexState {
public:
    CLumvexState(int stateId, std::string name) : stateId_(stateId), name_(std::move(name)) {}
    CLumvexState(const CLumvexState&) = delete;
    CLumvexState& operator=(const CLumvexState&) = delete;
    virtual ~CLumvexState() = default;

    // False, with nothing added, for none.
    bool AddCommand(std::unique_ptr<CLumvexCommand> command);
    // Measures the texts of every command, visible or not, in the default GUI font; once in
    // the state's life.
    void MeasureCommands();
    bool IsMeasured() const { return measured_ != 0; }

    // The walk over the visible commands (one cursor per state; not re-entrant).
    void MoveFirstVisible();
    void MoveNextVisible();
    bool IsAtEnd() const { return cursor_ >= static_cast<int>(commands_.size()); }
    CLumvexCommand* GetCurrentCommand() const { return commands_[static_cast<std::size_t>(cursor_)].get(); }
    // The visible commands in order (a walk of their own).
    std::vector<CLumvexCommand*> VisibleCommands() const;

    int GetStateId() const { return stateId_; }
    const std::string& GetName() const { return name_; }
    int GetCommandCount() const { return static_cast<int>(commands_.size()); }
    CLumvexCommand* GetCommand(int index) const { return commands_[static_cast<std::size_t>(index)].get(); }

private:
    void SkipHidden();

    std::vector<std::unique_ptr<CLumvexCommand>> commands_;
    int stateId_;
    std::string name_;
    int measured_ = 0;
    int cursor_ = 0;
};

class CStateManager {
public:
    enum CommandCategory : int {
        kFile = 0,
        kEdit = 1,
        kView = 2,
        kCreate = 3,
        kManage = 4,
        kDatabase = 5,
        kFolders = 6,
        kCategories = 7,
        kCalendar = 8,
    };

    // Builds the tables and reads the states file from its usual place.
    explicit CStateManager(IBrowser* owner);
    // The same with the states file at statesPath (tests).
    CStateManager(IBrowser* owner, const std::string& statesPath);
    CStateManager(const CStateManager&) = delete;
    CStateManager& operator=(const CStateManager&) = delete;
    ~CStateManager();

    // The first state of the file with that id, or none.
    CLumvexState* FindState(int id) const;
    // The state with that id becomes current (none when the file has none) and is measured.
    void SetCurrentState(int id);
    bool HasCurrentState() const { return current_ != nullptr; }
    CLumvexState* GetCurrentState() const { return current_; }
    int GetStateCount() const { return static_cast<int>(states_.size()); }
    CLumvexState* GetState(int index) const { return states_[static_cast<std::size_t>(index)].get(); }
    IBrowser* GetOwner() const { return owner_; }

    // The prototype button of a command name, none for an unknown name.
    CDDBarButton* FindCommand(const std::string& name) const;
    // The id of a state name, -1 for an unknown name.
    static int FindStateId(const std::string& name);
    // The state names of the table, by id (26 has none).
    static const std::map<std::string, int>& StateNameTable();
    const std::map<std::string, std::unique_ptr<CDDBarButton>>& GetCommandTable() const { return commands_; }
    const std::string& GetCategoryName(int category) const { return categoryNames_.at(category); }

    // Where the states file is read from: the data folder's file when it exists, else the
    // one beside the program.
    static std::string DefaultStatesPath();

private:
    void BuildCommandTable();
    void LoadStates(const std::string& path);

    std::vector<std::unique_ptr<CLumvexState>> states_;
    std::map<int, std::string> categoryNames_;
    IBrowser* owner_;
    std::map<std::string, std::unique_ptr<CDDBarButton>> commands_;
    CLumvexState* current_ = nullptr;
};
