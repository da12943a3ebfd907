#pragma once
// Where the framework keeps binary values by key path and value name: docking layouts,
// window placements, combo-box histories. Unless another store is installed, it is the
// current user's hive of the settings store (REG_BINARY values under HKEY_CURRENT_USER);
// tests may install a store in memory.
//
// Threads: install a store before windows exist; the stores' calls are safe from any thread.

#include "platform/base/Types.h"

#include <functional>
#include <string>
#include <vector>

struct BinaryValueStore {
    // Fills data and answers true when the value exists.
    std::function<bool(const std::string& keyPath, const std::string& valueName, std::vector<BYTE>& data)> load;
    // Creates the key when missing; true when written.
    std::function<bool(const std::string& keyPath, const std::string& valueName, const std::vector<BYTE>& data)> save;

    bool Load(const std::string& keyPath, const std::string& valueName, std::vector<BYTE>& data) const
    {
        return load && load(keyPath, valueName, data);
    }
    bool Save(const std::string& keyPath, const std::string& valueName, const std::vector<BYTE>& data) const
    {
        return save && save(keyPath, valueName, data);
    }
};

// An empty store puts the settings store back.
void SetUserValueStore(BinaryValueStore store);
const BinaryValueStore& UserValueStore();

// REG_BINARY values under the current user's key path, the key made when missing; a value
// of another type does not load.
BinaryValueStore RegistryValueStore();

// A store in memory; key paths and value names compare without ASCII case, as in the
// settings store.
BinaryValueStore MakeMemoryValueStore();
