#pragma once
// Settings under one key path of the registry (platform/settings): the composer's and the
// page type's switches, the product's installation folders. Reads answer the fallback when
// the key or the value is missing or of another type; writes create the key.
//
// A value, usable from any thread (the registry layer locks).

#include <string>

class CPersist {
public:
    enum Hive { USER = 0, MACHINE = 1 };

    explicit CPersist(std::string keyPath, Hive hive = USER) : keyPath_(std::move(keyPath)), hive_(hive) {}

    const std::string& GetKeyPath() const { return keyPath_; }

    int GetInt(const char* name, int fallback) const;
    // 1 when written, 0 when the key could not be created or written.
    int SetInt(const char* name, int value) const;
    // A string value of at most maxBytes bytes with its terminating zero; fallback when it is
    // missing, not a string or longer.
    std::string GetString(const char* name, const std::string& fallback, int maxBytes = 4096) const;
    int SetString(const char* name, const std::string& value) const;

private:
    std::string keyPath_;
    Hive hive_;
};
