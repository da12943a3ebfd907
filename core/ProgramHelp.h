#pragma once
// The program's help: the folder of HTML pages that stands for a help file, and the topics
// that dialogs open by their context ids.
//
// Threads: any.

#include "platform/base/Types.h"

#include <cstddef>
#include <string>

// The folder of HTML pages that stands for a help file ("Lumvex7.chm"): "help/Lumvex7"
// beside the program.
std::string HelpFolderOf(const std::string& helpFile);

// Opens a topic of the program's own help file ("Lumvex7.chm"); ERROR_SUCCESS when a page
// was opened.
LONG OpenProgramHelp(int topic);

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
