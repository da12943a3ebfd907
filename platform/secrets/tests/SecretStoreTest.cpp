// The desktop keyring where there is none: every call answers Unavailable at once (nothing hangs
// and nothing is written to a file in its place), and a test's store takes its place.

#include "platform/secrets/FakeSecretStore.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(SecretStoreTest, WithoutKeyringServiceEveryCallIsUnavailable)
{
    uitest::TestApplication();
    // A session bus that is not there: neither the Secret Service nor KWallet answers.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumvex-bus", 1);
    secrets::SecretStore& desktop = secrets::GetSecretStore();
    std::string secret = "untouched";
    EXPECT_EQ(desktop.Write("test/secret", "Zq7-secret"), secrets::SecretStore::Result::Unavailable);
    EXPECT_EQ(desktop.Read("test/secret", &secret), secrets::SecretStore::Result::Unavailable);
    EXPECT_EQ(secret, "untouched");
    EXPECT_EQ(desktop.Remove("test/secret"), secrets::SecretStore::Result::Unavailable);
    // No fallback file of secrets appeared in the private home.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::getenv("HOME")))
        EXPECT_EQ(entry.path().string().find("keychain"), std::string::npos) << entry.path();

    secrets::FakeSecretStore fake;
    EXPECT_EQ(&secrets::GetSecretStore(), &fake);
    EXPECT_EQ(secrets::GetSecretStore().Write("test/secret", "s"), secrets::SecretStore::Result::Done);
}

} // namespace
