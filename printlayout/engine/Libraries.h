#pragma once
// The loaded page and tool libraries (inside the engine; see Managers.h).

#include <string>
#include <vector>

class CPage;
class CTool;

namespace engine {

using NewPageFn = CPage* (*)();
using DeletePageFn = void (*)(CPage*);
using NumToolTypesFn = int (*)();
using ToolTypeNameFn = const char* (*)(int);
using NewToolFn = CTool* (*)(int);
using DeleteToolFn = void (*)(CTool*);

struct PageLibrary {
    std::string name;
    NewPageFn newPage;
    DeletePageFn deletePage;
};

struct ToolLibrary {
    std::string name;
    NumToolTypesFn count;
    ToolTypeNameFn typeName;
    NewToolFn newTool;
    DeleteToolFn deleteTool;
};

const std::vector<PageLibrary>& PageLibraries();
const std::vector<ToolLibrary>& ToolLibraries();
// Null for an index outside the libraries.
const PageLibrary* PageLibraryAt(int lib);

} // namespace engine
