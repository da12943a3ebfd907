#include "core/ProgramHelp.h"

#include "platform/files/Paths.h"
#include "platform/modules/Module.h"
#include "platform/shell/Help.h"
#include "platform/ui/Dialogs.h"

#include <QWidget>

std::string HelpFolderOf(const std::string& helpFile)
{
    std::string name(files::FileName(helpFile));
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return files::Join(files::Join(modules::ProgramFolder(), "help"), name);
}

LONG OpenProgramHelp(int topic)
{
    return shell::OpenHelpPage(HelpFolderOf("Lumvex7.chm"), topic);
}

int FindControlHelpTopic(const QWidget* control, const ControlHelpTopic* table, std::size_t count)
{
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        const int id = GetDlgCtrlID(w);
        for (std::size_t i = 0; id != 0 && i < count; ++i)
            if (table[i].control == id)
                return table[i].topic;
        if (w->isWindow())
            break;
    }
    return 0;
}
