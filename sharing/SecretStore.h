#pragma once
// SecretStore: where the sharing code keeps its secrets (the registration-service account's
// password) instead of the settings tree: the desktop keyring through QtKeychain (the Secret
// Service over D-Bus), never a file of our own. Tests put a store of their own in its place.
//
// Threads: the user-interface thread. The desktop store waits for each answer in a local event
// loop, so it needs the application object.

#include <string>

class SecretStore {
public:
    enum class Result { Done, NotFound, Unavailable };

    virtual ~SecretStore() = default;
    // *secret is written only with Done.
    virtual Result Read(const std::string& name, std::string* secret) = 0;
    virtual Result Write(const std::string& name, const std::string& secret) = 0;
    // NotFound when there was nothing to remove.
    virtual Result Remove(const std::string& name) = 0;
};

// The store in use: the desktop keyring unless one was set.
SecretStore& GetSecretStore();
// Null gives back the desktop keyring. The store must outlive its use.
void SetSecretStore(SecretStore* store);
