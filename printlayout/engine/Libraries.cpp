// Finding and loading the page and tool libraries.
#include "printlayout/engine/Libraries.h"

#include "printlayout/engine/Managers.h"

#include "platform/modules/Module.h"

#include <algorithm>
#include <filesystem>

namespace engine {
namespace {

std::vector<PageLibrary>& PageLibs()
{
    static std::vector<PageLibrary> libs;
    return libs;
}

std::vector<ToolLibrary>& ToolLibs()
{
    static std::vector<ToolLibrary> libs;
    return libs;
}

// The "*.so" files of a folder (symbolic links not followed), in name order.
std::vector<std::string> ModuleFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code statError;
        if (entry.path().extension() == ".so" && entry.is_regular_file(statError) && !entry.is_symlink(statError))
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

template <class T> T Export(modules::ModuleHandle module, const char* name)
{
    return reinterpret_cast<T>(modules::FindExport(module, name));
}

bool AdoptModule(modules::ModuleHandle module, const std::string& path)
{
    const std::string name = std::filesystem::path(path).stem().string();
    PageLibrary page{name, Export<NewPageFn>(module, "NewPage"), Export<DeletePageFn>(module, "DeletePage")};
    ToolLibrary tool{name, Export<NumToolTypesFn>(module, "GetNumToolTypes"),
                     Export<ToolTypeNameFn>(module, "GetToolTypeName"), Export<NewToolFn>(module, "NewTool"),
                     Export<DeleteToolFn>(module, "DeleteTool")};
    const bool isPage = page.newPage && page.deletePage;
    const bool isTool = tool.count && tool.typeName && tool.newTool && tool.deleteTool;
    if (isPage)
        PageLibs().push_back(page);
    if (isTool)
        ToolLibs().push_back(tool);
    return isPage || isTool;
}

int LoadFolders(const std::vector<std::string>& folders, CQuery* query)
{
    for (const std::string& folder : folders) {
        if (query)
            query->Query(QUERY_LOAD_LIBRARIES, const_cast<char*>(folder.c_str()));
        for (const std::string& path : ModuleFiles(folder)) {
            modules::ModuleHandle module = modules::LoadModule(path);
            const bool adopted = module && AdoptModule(module, path);
            if (module && !adopted)
                modules::FreeModule(module);
            if (query)
                query->Query(adopted ? QUERY_LIBRARY_LOADED : QUERY_LIBRARY_REFUSED, const_cast<char*>(path.c_str()));
        }
    }
    return PageLibs().empty() && ToolLibs().empty() ? 0 : 1;
}

} // namespace

const std::vector<PageLibrary>& PageLibraries()
{
    return PageLibs();
}

const std::vector<ToolLibrary>& ToolLibraries()
{
    return ToolLibs();
}

const PageLibrary* PageLibraryAt(int lib)
{
    if (lib < 0 || lib >= static_cast<int>(PageLibs().size()))
        return nullptr;
    return &PageLibs()[static_cast<std::size_t>(lib)];
}

} // namespace engine

int LoadPageAndToolPluginsFrom(const std::vector<std::string>& folders, CQuery* query)
{
    static const int loaded = engine::LoadFolders(folders, query);
    GetGlobalPageManager()->SetQueryObject(query);
    return loaded;
}

int LoadPageAndToolPlugins(CQuery* query)
{
    return LoadPageAndToolPluginsFrom({modules::ProgramFolder() + "/Layout"}, query);
}

// The project decoder loads the libraries in whichever program reads a project; a program
// that loaded them for its own pages stays their host, or its edits would be told to the decoder.
int PlpLoadPageAndToolPlugins(CQuery* query)
{
    CPageManager* manager = GetGlobalPageManager();
    CQuery* host = manager->GetQueryObject();
    const int loaded = LoadPageAndToolPlugins(query);
    if (host)
        manager->SetQueryObject(host);
    return loaded;
}
