#include "printlayout/engine/Libraries.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/XMLTree.h"

#include <cstring>

namespace {

struct Located {
    const engine::ToolLibrary* lib = nullptr;
    int local = -1;
};

// The library and its own number of a global tool type.
Located Locate(int type)
{
    if (type < 0)
        return {};
    for (const engine::ToolLibrary& lib : engine::ToolLibraries()) {
        const int count = lib.count();
        if (type < count)
            return {&lib, type};
        type -= count;
    }
    return {};
}

} // namespace

int CToolManager::GetNumLibs() const
{
    return static_cast<int>(engine::ToolLibraries().size());
}

int CToolManager::GetNumToolTypes() const
{
    int total = 0;
    for (const engine::ToolLibrary& lib : engine::ToolLibraries())
        total += lib.count();
    return total;
}

std::string CToolManager::GetToolTypeName(int type) const
{
    const Located at = Locate(type);
    const char* name = at.lib ? at.lib->typeName(at.local) : nullptr;
    return name ? name : "";
}

int CToolManager::FindToolType(const char* name) const
{
    if (!name)
        return -1;
    for (int type = 0; type < GetNumToolTypes(); ++type)
        if (GetToolTypeName(type) == name)
            return type;
    return -1;
}

CTool* CToolManager::New(int type)
{
    const Located at = Locate(type);
    return at.lib ? at.lib->newTool(at.local) : nullptr;
}

CTool* CToolManager::New(const char* name)
{
    return New(FindToolType(name));
}

CTool* CToolManager::New(const CXMLTreeNode* element)
{
    if (!element)
        return nullptr;
    CTool* tool = New(element->GetName().c_str());
    if (tool && !tool->LoadFromXMLTreeNode(element)) {
        Delete(tool);
        return nullptr;
    }
    return tool;
}

int CToolManager::Delete(CTool* tool)
{
    if (!tool)
        return 0;
    if (CPage* page = tool->GetPage())
        page->RemoveTool(tool, 0);
    const Located at = Locate(FindToolType(tool->GetTypeName().c_str()));
    if (at.lib)
        at.lib->deleteTool(tool);
    else
        delete tool;
    return 1;
}
