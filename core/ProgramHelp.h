#pragma once
// The program's help: the folder of HTML pages that stands for a help file, the topics that
// windows open by their context ids, and the F1 and Help-button plumbing of dialogs.
//
// Threads: HelpFolderOf, OpenProgramHelp and SetProgramHelpOpener from any thread (the opener
// is swapped under a lock and called outside it); ControlHelp and ConnectHelpButton on the
// user-interface thread.

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The folder of HTML pages that stands for a help file ("Lumvex7.chm"): "help/Lumvex7"
// beside the program.
std::string HelpFolderOf(const std::string& helpFile);

// Opens a topic of the program's own help file ("Lumvex7.chm") through the current opener;
// ERROR_SUCCESS when a page was opened.
LONG OpenProgramHelp(int topic);

// Who opens the program's help topics: by default the topic's page in the desktop's browser
// (shell::OpenHelpPage). An empty opener restores the default. Answers the previous opener
// (empty when it was the default).
using ProgramHelpOpener = std::function<LONG(int topic)>;
ProgramHelpOpener SetProgramHelpOpener(ProgramHelpOpener opener);

class QAbstractButton;
class QWidget;

// A dialog's pop-up help: the topic of each control id.
struct ControlHelpTopic {
    int control;
    int topic;
};

// The topic of the control, or of its nearest parent whose id the table lists; 0 when none.
int FindControlHelpTopic(const QWidget* control, const ControlHelpTopic* table, std::size_t count);
template <std::size_t N>
int FindControlHelpTopic(const QWidget* control, const ControlHelpTopic (&table)[N])
{
    return FindControlHelpTopic(control, table, N);
}

// F1 pressed on any control of the window opens the topic of that control (or of its nearest
// listed parent); when the table lists none of them, `fallback` (0: nothing opens). The key is
// taken only when the control itself leaves it unused. The topics are the program's, unless an
// opener of another help file (a plug-in's own) is given.
void ControlHelp(QWidget* window, std::vector<ControlHelpTopic> table, int fallback = 0,
                 ProgramHelpOpener opener = {});
template <std::size_t N>
void ControlHelp(QWidget* window, const ControlHelpTopic (&table)[N], int fallback = 0, ProgramHelpOpener opener = {})
{
    ControlHelp(window, std::vector<ControlHelpTopic>(table, table + N), fallback, std::move(opener));
}

// A dialog's Help button opens the topic (of the program's help unless an opener is given).
void ConnectHelpButton(QAbstractButton* button, int topic, ProgramHelpOpener opener = {});

// The commands a library's dialog hands to its host's help callback (window, command, data).
enum : int {
    HELP_CONTEXT = 1,  // data: the topic
    HELP_FINDER = 11,  // data: unused; the contents
    HELP_WM_HELP = 12, // window: the control asked about; data: its dialog's help table
};

// A dialog's help table as a help command's data: the address of ControlHelpTopic records
// ended by one whose control is 0.
inline std::uintptr_t HelpTableData(const ControlHelpTopic* table)
{
    return reinterpret_cast<std::uintptr_t>(table);
}

// The program's help callback for the dialogs of libraries that take one (the plug-in
// settings sheet): HELP_CONTEXT opens the topic, HELP_FINDER the contents, HELP_WM_HELP the
// topic the table gives the control (or its nearest listed parent). Command 0, any other
// command and a control the table does not list open nothing.
void ProgramHelpCallback(QWidget* window, int command, std::uintptr_t data);

// For tests: while it lives, the program's help topics are recorded instead of opened (each
// answers ERROR_SUCCESS); the earlier opener returns when it goes.
class ProgramHelpRecorder {
public:
    ProgramHelpRecorder();
    ~ProgramHelpRecorder();
    ProgramHelpRecorder(const ProgramHelpRecorder&) = delete;
    ProgramHelpRecorder& operator=(const ProgramHelpRecorder&) = delete;

    std::vector<int> Topics() const;
    void Clear();

private:
    mutable std::mutex lock_;
    std::vector<int> topics_;
    ProgramHelpOpener previous_;
};
