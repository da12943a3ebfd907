#include "platform/ui/ValueStore.h"

#include "platform/base/Text.h"
#include "platform/settings/Registry.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

BinaryValueStore& Installed()
{
    static auto* store = new BinaryValueStore(RegistryValueStore());
    return *store;
}

std::string Folded(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = AsciiToLower(c);
    return out;
}

struct MemoryValues {
    std::mutex lock;
    std::map<std::pair<std::string, std::string>, std::vector<BYTE>> values;
};

}  // namespace

void SetUserValueStore(BinaryValueStore store)
{
    Installed() = store.load || store.save ? std::move(store) : RegistryValueStore();
}

BinaryValueStore RegistryValueStore()
{
    BinaryValueStore store;
    store.load = [](const std::string& key, const std::string& name, std::vector<BYTE>& data) {
        HKEY handle = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
            return false;
        DWORD type = 0;
        DWORD size = 0;
        LONG rc = RegQueryValueEx(handle, name.c_str(), &type, nullptr, &size);
        if (rc == ERROR_SUCCESS && type == REG_BINARY) {
            data.resize(size);
            rc = RegQueryValueEx(handle, name.c_str(), &type, data.data(), &size);
            data.resize(size);
        }
        RegCloseKey(handle);
        return rc == ERROR_SUCCESS && type == REG_BINARY;
    };
    store.save = [](const std::string& key, const std::string& name, const std::vector<BYTE>& data) {
        if (data.size() > 0xFFFFFFFFu)
            return false;
        HKEY handle = nullptr;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), KEY_SET_VALUE, &handle) != ERROR_SUCCESS)
            return false;
        const LONG rc =
            RegSetValueEx(handle, name.c_str(), REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
        RegCloseKey(handle);
        return rc == ERROR_SUCCESS;
    };
    return store;
}

const BinaryValueStore& UserValueStore()
{
    return Installed();
}

BinaryValueStore MakeMemoryValueStore()
{
    auto values = std::make_shared<MemoryValues>();
    BinaryValueStore store;
    store.load = [values](const std::string& key, const std::string& name, std::vector<BYTE>& data) {
        std::lock_guard<std::mutex> guard(values->lock);
        auto it = values->values.find({Folded(key), Folded(name)});
        if (it == values->values.end())
            return false;
        data = it->second;
        return true;
    };
    store.save = [values](const std::string& key, const std::string& name, const std::vector<BYTE>& data) {
        std::lock_guard<std::mutex> guard(values->lock);
        values->values[{Folded(key), Folded(name)}] = data;
        return true;
    };
    return store;
}
