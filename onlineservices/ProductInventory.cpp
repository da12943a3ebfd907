#include "onlineservices/ProductInventory.h"

#include "core/RegKey.h"

#include <cstdlib>
#include <memory>

namespace veltora {

namespace {

const char kInventoryKey[] = "Software\\Qor Systems\\Inventory";
const char kTempKey[] = "Software\\Qor Systems\\Inventory TEMP";
const char kPluginsKey[] = "Software\\Qor Systems\\Plugins";
// The inventory is two levels deep; anything deeper in a damaged store is not followed far.
constexpr int kMaxCopyDepth = 16;

std::string Below(const std::string& path, const char* name)
{
    return path + "\\" + name;
}

void OpenForReading(RegKey& key, const std::string& path)
{
    key.OpenReadKey(HKEY_LOCAL_MACHINE, path.c_str());
    key.OpenFallbackReadKey(HKEY_CURRENT_USER, path.c_str());
}

void CreateForWriting(RegKey& key, const std::string& path)
{
    key.CreateWriteKey(HKEY_LOCAL_MACHINE, path.c_str());
    key.CreateFallbackWriteKey(HKEY_CURRENT_USER, path.c_str());
}

std::string ReadText(RegKey& key, const char* name)
{
    std::unique_ptr<char[]> text(key.ReadString(name));
    return text ? std::string(text.get()) : std::string();
}

StringTable SubKeyNames(RegKey& key)
{
    StringTable names;
    names.SetOwnsItems(true);
    key.EnumSubKeyNames(names);
    return names;
}

// The decimal number at the text's start; 0 without one.
long LeadingNumber(const std::string& text, std::size_t from)
{
    return from < text.size() ? std::strtol(text.c_str() + from, nullptr, 10) : 0;
}

void DeleteInBothHives(const char* path)
{
    DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, path);
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, path);
}

void CopyTree(RegKey& source, RegKey& destination, const std::string& sourcePath, const std::string& destinationPath,
              int depth)
{
    StringTable values;
    values.SetOwnsItems(true);
    source.ListValueNames(values);
    for (std::int32_t i = 0; i < values.GetCount(); ++i)
        destination.WriteString(values[i], ReadText(source, values[i]).c_str());
    if (depth >= kMaxCopyDepth)
        return;
    StringTable children = SubKeyNames(source);
    for (std::int32_t i = 0; i < children.GetCount(); ++i) {
        RegKey from;
        RegKey to;
        OpenForReading(from, Below(sourcePath, children[i]));
        CreateForWriting(to, Below(destinationPath, children[i]));
        CopyTree(from, to, Below(sourcePath, children[i]), Below(destinationPath, children[i]), depth + 1);
    }
}

} // namespace

bool SameMajorMinor(const std::string& a, const std::string& b)
{
    const std::size_t dotA = a.find('.');
    const std::size_t dotB = b.find('.');
    if (LeadingNumber(a, 0) != LeadingNumber(b, 0))
        return false;
    const long minorA = dotA == std::string::npos ? 0 : LeadingNumber(a, dotA + 1);
    const long minorB = dotB == std::string::npos ? 0 : LeadingNumber(b, dotB + 1);
    return minorA == minorB;
}

void CopyRegistryTree(RegKey& source, RegKey& destination)
{
    CopyTree(source, destination, source.GetKeyPath() ? source.GetKeyPath() : "",
             destination.GetKeyPath() ? destination.GetKeyPath() : "", 0);
}

ProductInventory::ProductInventory()
{
    CompleteUpdate();
    LoadInventory();
    LoadPlugins();
    changed_ = false;
}

void ProductInventory::Add(const InventoryEntry& entry)
{
    bool replaced = false;
    for (InventoryEntry& held : entries_) {
        if (held.name == entry.name && SameMajorMinor(held.version, entry.version)) {
            held = entry;
            replaced = true;
        }
    }
    if (!replaced)
        entries_.push_back(entry);
    changed_ = true;
}

void ProductInventory::Entries(std::vector<InventoryEntry>& out) const
{
    out.insert(out.end(), entries_.begin(), entries_.end());
}

void ProductInventory::CompleteUpdate()
{
    RegKey temp;
    // Both keys are opened: the fallback is read wherever the first lacks a value.
    const bool machine = temp.OpenReadKey(HKEY_LOCAL_MACHINE, kTempKey) == ERROR_SUCCESS;
    const bool user = temp.OpenFallbackReadKey(HKEY_CURRENT_USER, kTempKey) == ERROR_SUCCESS;
    if (!machine && !user)
        return;
    if (ReadText(temp, "Done") == "1") {
        DeleteInBothHives(kInventoryKey);
        RegKey inventory;
        const bool machineWritable = inventory.CreateWriteKey(HKEY_LOCAL_MACHINE, kInventoryKey) == ERROR_SUCCESS;
        const bool userWritable = inventory.CreateFallbackWriteKey(HKEY_CURRENT_USER, kInventoryKey) == ERROR_SUCCESS;
        if (machineWritable || userWritable)
            CopyTree(temp, inventory, kTempKey, kInventoryKey, 0);
    }
    temp.Close();
    DeleteInBothHives(kTempKey);
}

void ProductInventory::LoadInventory()
{
    RegKey inventory;
    OpenForReading(inventory, kInventoryKey);
    StringTable products = SubKeyNames(inventory);
    for (std::int32_t p = 0; p < products.GetCount(); ++p) {
        const std::string productPath = Below(kInventoryKey, products[p]);
        RegKey product;
        OpenForReading(product, productPath);
        StringTable versions = SubKeyNames(product);
        for (std::int32_t v = 0; v < versions.GetCount(); ++v) {
            RegKey version;
            OpenForReading(version, Below(productPath, versions[v]));
            InventoryEntry entry;
            entry.name = products[p];
            entry.type = static_cast<int>(LeadingNumber(ReadText(version, "Type"), 0));
            entry.version = ReadText(version, "Version");
            entry.regRoot = ReadText(version, "RegRoot");
            Add(entry);
        }
    }
}

void ProductInventory::LoadPlugins()
{
    RegKey plugins;
    plugins.OpenReadKey(HKEY_CURRENT_USER, kPluginsKey);
    StringTable names = SubKeyNames(plugins);
    for (std::int32_t i = 0; i < names.GetCount(); ++i) {
        RegKey plugin;
        plugin.OpenReadKey(HKEY_CURRENT_USER, Below(kPluginsKey, names[i]).c_str());
        InventoryEntry entry;
        entry.name = names[i];
        entry.type = 1;
        entry.version = ReadText(plugin, "Version");
        if (!entry.version.empty())
            Add(entry);
    }
}

} // namespace veltora
