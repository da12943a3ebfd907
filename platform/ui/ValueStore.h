#pragma once
// Where the framework keeps binary values by key path and value name: docking layouts,
// window placements, combo-box histories. In the programs it is the current user's hive
// of the settings store (installed once at start-up with SetUserValueStore); tests use a
// store in memory. Until a store is installed, every load and save fails.
//
// Threads: install the store before windows exist; the store's calls must be safe from
// the user-interface thread (the memory store locks itself).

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

void SetUserValueStore(BinaryValueStore store);
const BinaryValueStore& UserValueStore();

// A store in memory; key paths and value names compare without ASCII case, as in the
// settings store.
BinaryValueStore MakeMemoryValueStore();
