#pragma once
// The desktop keyring, where the program keeps secrets that it must give back in the clear later
// (the photo-sharing account's password) instead of the settings store: QtKeychain over the Secret
// Service (libsecret) or KWallet, never a file of our own. With no keyring every call answers
// Unavailable and nothing is written. Tests put a store of their own in its place
// (FakeSecretStore.h).
//
// Threads: the user-interface thread. The desktop store waits for each answer in a local event
// loop, so it needs the application object.

#include <string>

namespace secrets {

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

} // namespace secrets
