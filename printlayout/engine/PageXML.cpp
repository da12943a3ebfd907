// Reading a page's tools from its XML tree.
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/XMLTree.h"

int CPage::ReadToolList(const CXMLTreeNode& root)
{
    const CXMLTreeNode* list = root.FindChild("ToolList");
    CToolManager* tools = GetGlobalToolManager();
    if (!list)
        return 0;
    int made = 0;
    for (int g = 0; g < list->GetNumChildren(); ++g) {
        const CXMLTreeNode* group = list->GetChild(g);
        if (group->GetName() != "Group")
            continue;
        CTool* previous = nullptr;
        for (int i = 0; i < group->GetNumChildren(); ++i) {
            CTool* tool = tools->New(group->GetChild(i));
            if (!tool)
                continue; // a tool no library makes, or one that does not read, is left out
            if (!tool->PlaceOnPage(nullptr, this)) {
                tools->Delete(tool);
                continue;
            }
            tool->LinkToGroup(previous);
            previous = tool;
            ++made;
        }
    }
    return made;
}

int CPage::LoadFromXMLTreeNode(const CXMLTreeNode* tree, QWidget* parent)
{
    if (!tree || tree->GetName() != "Page")
        return 0;
    DeleteAllTools();
    if (parent && !Create(parent))
        return 0;
    ReadToolList(*tree);
    SaveUndoState();
    return 1;
}
