#include "plugins/decoders/SpiBridge/SpiPlugins.h"

#include "platform/base/Text.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "plugins/decoders/skeleton/DecoderModule.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <dlfcn.h>

namespace spi {

const char* const kSettingsKey = "Software\\Qor Systems\\PlugIns\\ID_SpiBridge";

namespace {

std::atomic<std::int64_t> g_waitMs{10000};

// Copies text into a fixed field, cut on a character boundary and ended by a zero.
template <std::size_t N> void CopyField(char (&field)[N], const std::string& text, std::size_t limit = N - 1)
{
    const std::size_t length = Utf8CutLength(text.data(), text.size(), std::min(limit, N - 1));
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

template <class Fn> Fn Symbol(void* module, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(module, name));
}

bool HasSpiExtension(const std::string& name)
{
    return name.size() > 4 && AsciiEqualsNoCase(std::string_view(name).substr(name.size() - 4), ".spi");
}

// The plug-in of that file when it is a Susie import plug-in; null otherwise (unloaded).
std::shared_ptr<SpiPlugin> LoadPlugin(const std::string& path)
{
    auto plugin = std::make_shared<SpiPlugin>();
    plugin->module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!plugin->module)
        return nullptr;
    plugin->getPluginInfo = Symbol<SusieGetPluginInfo>(plugin->module, "GetPluginInfo");
    plugin->isSupported = Symbol<SusieIsSupported>(plugin->module, "IsSupported");
    plugin->getPictureInfo = Symbol<SusieGetPictureInfo>(plugin->module, "GetPictureInfo");
    plugin->getPicture = Symbol<SusieGetPicture>(plugin->module, "GetPicture");
    plugin->getPreview = Symbol<SusieGetPicture>(plugin->module, "GetPreview");
    if (!plugin->getPluginInfo || !plugin->isSupported || !plugin->getPicture)
        return nullptr;
    // An archive plug-in ("00AM") or anything else that is no import plug-in is refused.
    const std::string version = plugin->Info(0);
    if (version.size() < 4 || version.compare(0, 4, "00IN") != 0 || plugin->Filters().empty())
        return nullptr;
    plugin->path = path;
    for (const std::string& filter : plugin->Filters())
        for (std::string& extension : FilterExtensions(filter))
            plugin->extensions.push_back(std::move(extension));
    return plugin;
}

// The settings as read: a value of the user's key, else the machine's (where an administrator
// may have set them up for everyone).
class SettingsReader {
public:
    SettingsReader()
    {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            HKEY key = nullptr;
            if (RegOpenKeyEx(root, kSettingsKey, KEY_READ, &key) == ERROR_SUCCESS)
                keys_.push_back(key);
        }
    }
    ~SettingsReader()
    {
        for (HKEY key : keys_)
            RegCloseKey(key);
    }
    SettingsReader(const SettingsReader&) = delete;
    SettingsReader& operator=(const SettingsReader&) = delete;

    LONG Query(const char* name, DWORD* type, BYTE* data, DWORD* size) const
    {
        LONG rc = ERROR_FILE_NOT_FOUND;
        for (HKEY key : keys_) {
            DWORD room = *size;
            rc = RegQueryValueEx(key, name, type, data, &room);
            if (rc != ERROR_FILE_NOT_FOUND) {
                *size = room;
                return rc;
            }
        }
        return rc;
    }

private:
    std::vector<HKEY> keys_;
};

// The value the settings keep for a plug-in: position and flag.
void ReadPosition(const SettingsReader& settings, SpiPlugin& plugin)
{
    DWORD value = 0, type = 0, size = sizeof(value);
    if (settings.Query(plugin.path.c_str(), &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof(value)) {
        plugin.position = static_cast<std::uint16_t>(value & 0xFFFF);
        plugin.enabled = static_cast<std::uint16_t>(value >> 16);
    }
}

} // namespace

SpiPlugin::~SpiPlugin()
{
    if (module)
        dlclose(module);
}

std::string SpiPlugin::Info(int index) const
{
    char buffer[1024] = {};
    const int written = getPluginInfo(index, buffer, static_cast<int>(sizeof(buffer)));
    if (written <= 0)
        return {};
    buffer[sizeof(buffer) - 1] = '\0';
    return std::string(buffer, strnlen(buffer, std::min<std::size_t>(static_cast<std::size_t>(written),
                                                                      sizeof(buffer) - 1)));
}

std::vector<std::string> SpiPlugin::Filters() const
{
    std::vector<std::string> filters;
    // Index 2k and 2k + 1 for each filter; a plug-in that lists very many is cut off.
    for (int index = 2; index < 512; index += 2) {
        std::string filter = Info(index);
        if (filter.size() <= 2)
            break;
        filters.push_back(std::move(filter));
    }
    return filters;
}

std::string SpiPlugin::Title() const
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> FilterExtensions(const std::string& filter)
{
    std::vector<std::string> extensions;
    std::string current;
    for (char c : filter + ";") {
        if (c == '*' || c == '.')
            continue;
        if (c != ';') {
            current += c;
            continue;
        }
        if (!current.empty())
            extensions.push_back(current);
        current.clear();
    }
    return extensions;
}

std::string PluginFolder()
{
    std::string folder;
    char text[4096] = {};
    DWORD type = 0, size = sizeof(text) - 1;
    if (SettingsReader().Query("Folder", &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ))
        folder.assign(text, strnlen(text, size));
    if (folder.empty()) {
        folder = ThisModulePath();
        folder.resize(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/'));
    }
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool WritePluginFolder(const std::string& folder)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kSettingsKey, KEY_WRITE, &key) != ERROR_SUCCESS)
        return false;
    const bool written = RegSetValueEx(key, "Folder", REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                       static_cast<DWORD>(folder.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

void SortByPosition(PluginTable& plugins)
{
    std::stable_sort(plugins.begin(), plugins.end(),
                     [](const auto& a, const auto& b) { return a->position < b->position; });
    for (std::size_t i = 0; i < plugins.size(); ++i)
        plugins[i]->position = static_cast<std::uint16_t>(i);
}

PluginTable LoadPlugins(const std::string& folder)
{
    PluginTable plugins;
    std::vector<std::string> names;
    if (files::ListFolder(folder, &names) != ERROR_SUCCESS)
        return plugins;
    // By name, so that new plug-ins line up the same way every time.
    std::sort(names.begin(), names.end());
    const SettingsReader settings;
    for (const std::string& name : names) {
        if (!HasSpiExtension(name))
            continue;
        std::shared_ptr<SpiPlugin> plugin = LoadPlugin(folder + name);
        if (!plugin)
            continue;
        ReadPosition(settings, *plugin);
        plugins.push_back(std::move(plugin));
    }
    SortByPosition(plugins);
    return plugins;
}

bool WritePluginSettings(const PluginTable& plugins)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kSettingsKey, KEY_WRITE, &key) != ERROR_SUCCESS)
        return false;
    bool written = true;
    for (const auto& plugin : plugins) {
        const DWORD value = static_cast<DWORD>(plugin->enabled) << 16 | plugin->position;
        written = RegSetValueEx(key, plugin->path.c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                sizeof(value)) == ERROR_SUCCESS &&
                  written;
    }
    RegCloseKey(key);
    return written;
}

void FormatRecords::Build(const PluginTable& plugins)
{
    std::vector<IDP_FormatInfoS> records;
    std::vector<std::string> lists;
    for (const auto& plugin : plugins) {
        if (!plugin->enabled)
            continue;
        const std::vector<std::string> filters = plugin->Filters();
        for (std::size_t k = 0; k < filters.size(); ++k) {
            const std::vector<std::string> extensions = FilterExtensions(filters[k]);
            std::string list;
            for (const std::string& extension : extensions)
                list.append(extension).push_back('\0');
            lists.push_back(list);
            IDP_FormatInfoS record{};
            const std::string first = extensions.empty() ? std::string() : extensions.front();
            CopyField(record.defaultExtension, first);
            CopyField(record.shortName, first);
            CopyField(record.longName, plugin->Info(static_cast<int>(2 * k + 3)), 38);
            char code[4] = {0, 0, 0, 0};
            std::memcpy(code + 1, first.data(), std::min<std::size_t>(3, first.size()));
            std::memcpy(&record.formatCode, code, 4);
            record.colour = 0xA0A0FF;
            record.formatNumber = 0;
            records.push_back(record);
        }
    }
    // The lists are kept first, then pointed at: their storage no longer moves.
    lists_ = std::move(lists);
    records_ = std::move(records);
    for (std::size_t i = 0; i < records_.size(); ++i)
        records_[i].extensions = lists_[i].c_str();
}

Bridge& TheBridge()
{
    static Bridge bridge;
    return bridge;
}

PluginTable PluginSnapshot()
{
    Bridge& bridge = TheBridge();
    std::lock_guard<std::mutex> hold(bridge.lock);
    return bridge.plugins;
}

void RebuildFormats()
{
    Bridge& bridge = TheBridge();
    std::lock_guard<std::mutex> hold(bridge.lock);
    bridge.formats.Build(bridge.plugins);
    SetDecoderModuleFormats(bridge.formats.Data(), bridge.formats.Count());
}

void ReloadPlugins()
{
    PluginTable plugins = LoadPlugins(PluginFolder());
    Bridge& bridge = TheBridge();
    {
        std::lock_guard<std::mutex> hold(bridge.lock);
        bridge.plugins = std::move(plugins);
    }
    RebuildFormats();
}

std::chrono::milliseconds CallWait()
{
    return std::chrono::milliseconds(g_waitMs.load());
}

void SetCallWait(std::chrono::milliseconds wait)
{
    g_waitMs.store(wait.count());
}

} // namespace spi
