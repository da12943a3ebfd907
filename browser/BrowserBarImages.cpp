// The images of the frame's dynamic commands: each external editor's command (33000 and up)
// shows its program's icon, and each command of a command plug-in that the main tool bar does
// not carry already shows the plug-in's icon, in the menus and tool bars alike.

#include "browser/Browser.h"

#include "platform/shell/Shell.h"
#include "plugins/extensions/CommandExtensionTable.h"

#include <QAction>

void CBrowser::ApplyEditorImages()
{
    for (std::int32_t i = 0; i < photoEditors_.GetCount(); ++i) {
        const PhotoEditor* editor = photoEditors_[i];
        if (!editor)
            continue;
        QAction* action = Action(kFirstEditorCommand + static_cast<UINT>(i));
        // The program's own editing mode shows the program's icon.
        action->setIcon(editor->self || editor->path.empty() ? windowIcon() : shell::FileTypeIcon(editor->path));
    }
}

// The plug-ins of the static command table have their buttons on the main tool bar already.
void CBrowser::ApplyPlugInImages()
{
    if (!ownCommandTable_)
        return;
    for (int i = 0; i < ownCommandTable_->GetCount(); ++i) {
        const CCmdExtInfo* entry = ownCommandTable_->GetAt(i);
        if (!entry || entry->known || entry->commandId == 0)
            continue;
        Action(entry->commandId)->setIcon(ownCommandTable_->GetIcon(*entry, false));
    }
}
