#pragma once
// A keyring in memory for tests, put in place of the desktop's for its life; it can also play a
// desktop without any keyring.

#include "platform/secrets/SecretStore.h"

#include <map>
#include <string>

namespace secrets {

class FakeSecretStore : public SecretStore {
public:
    FakeSecretStore() { SetSecretStore(this); }
    ~FakeSecretStore() override { SetSecretStore(nullptr); }
    FakeSecretStore(const FakeSecretStore&) = delete;
    FakeSecretStore& operator=(const FakeSecretStore&) = delete;

    Result Read(const std::string& name, std::string* secret) override
    {
        if (!available)
            return Result::Unavailable;
        const auto found = secrets.find(name);
        if (found == secrets.end())
            return Result::NotFound;
        *secret = found->second;
        return Result::Done;
    }
    Result Write(const std::string& name, const std::string& secret) override
    {
        if (!available)
            return Result::Unavailable;
        secrets[name] = secret;
        return Result::Done;
    }
    Result Remove(const std::string& name) override
    {
        if (!available)
            return Result::Unavailable;
        return secrets.erase(name) ? Result::Done : Result::NotFound;
    }

    bool available = true;
    std::map<std::string, std::string> secrets;
};

} // namespace secrets
