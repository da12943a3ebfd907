#include "platform/ui/ValueStore.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

BinaryValueStore& Installed()
{
    static auto* store = new BinaryValueStore;
    return *store;
}

std::string Folded(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct MemoryValues {
    std::mutex lock;
    std::map<std::pair<std::string, std::string>, std::vector<BYTE>> values;
};

}  // namespace

void SetUserValueStore(BinaryValueStore store)
{
    Installed() = std::move(store);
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
