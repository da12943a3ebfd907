#include "platform/resources/Resources.h"

#include "platform/base/Text.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct ModuleInstance {
    std::string name;
    std::map<UINT, const char*> strings;
    std::map<std::pair<std::string, UINT>, BinaryResource> blobs;
};

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<ModuleInstance>> modules;
    std::vector<StringClash> clashes;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;  // lives to the end, for late lookups
    return *registry;
}

}  // namespace

namespace {

// Under the registry's lock.
ModuleInstance& ModuleNamed(Registry& r, const char* moduleName)
{
    auto& module = r.modules[moduleName ? moduleName : ""];
    if (!module) {
        module = std::make_unique<ModuleInstance>();
        module->name = moduleName ? moduleName : "";
    }
    return *module;
}

}  // namespace

HINSTANCE RegisterStringTable(const char* moduleName, const StringResource* table, std::size_t count)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    ModuleInstance* module = &ModuleNamed(r, moduleName);
    for (std::size_t i = 0; i < count; ++i) {
        const char*& text = module->strings[table[i].id];
        if (text && std::strcmp(text, table[i].text) != 0)
            r.clashes.push_back({module->name, table[i].id, text, table[i].text});
        text = table[i].text;
    }
    return module;
}

HINSTANCE RegisterBinaryResources(const char* moduleName, const BinaryResource* table, std::size_t count)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    ModuleInstance* module = &ModuleNamed(r, moduleName);
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].type)
            module->blobs[{table[i].type, table[i].id}] = table[i];
    return module;
}

const BinaryResource* FindBinaryResource(HINSTANCE instance, const char* type, UINT id)
{
    if (!instance || !type)
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = instance->blobs.find({type, id});
    return it == instance->blobs.end() ? nullptr : &it->second;
}

std::vector<StringClash> StringTableClashes()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.clashes;
}

HINSTANCE FindModuleInstance(const char* moduleName)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.modules.find(moduleName ? moduleName : "");
    return it == r.modules.end() ? nullptr : it->second.get();
}

std::string ModuleInstanceName(HINSTANCE instance)
{
    // Modules live as long as the program and their names never change.
    return instance ? instance->name : std::string();
}

const char* FindResourceString(HINSTANCE instance, UINT id)
{
    if (!instance)
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = instance->strings.find(id);
    return it == instance->strings.end() ? nullptr : it->second;
}

int LoadString(HINSTANCE instance, UINT id, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const char* text = FindResourceString(instance, id);
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    std::size_t n = Utf8CutLength(text, std::strlen(text), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
