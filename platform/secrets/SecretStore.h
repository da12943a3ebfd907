#pragma once
// The desktop keyring, where the program keeps secrets that it must give back in the clear later
// (the photo-sharing account's password) instead of the settings store: QtKeychain over the Secret
// Service (libsecret) or KWallet, never a file of our own. With no keyring, or one that does not
// answer within a few seconds, every call answers Unavailable and nothing is written. Tests put a
// store of their own in its place (FakeSecretStore.h).
//
// Threads: any. The desktop store runs its jobs on a keyring thread of its own, which needs the
// application object, and the caller waits (without serving its own events) until the answer
// comes or the few seconds have passed.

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
